# The server session: framing, send queue, equipment records, Session and MainProcessor.
target_sources(ferrolux_shared PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FramedConnection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FramedConnection.h
    ${CMAKE_CURRENT_LIST_DIR}/SessionTypes.h
    ${CMAKE_CURRENT_LIST_DIR}/SessionOptions.h
    ${CMAKE_CURRENT_LIST_DIR}/Equip.h
    ${CMAKE_CURRENT_LIST_DIR}/Chain.h
    ${CMAKE_CURRENT_LIST_DIR}/Sender.h
    ${CMAKE_CURRENT_LIST_DIR}/Session.h
    ${CMAKE_CURRENT_LIST_DIR}/MainProcessor.h)
