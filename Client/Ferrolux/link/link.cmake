# The link to the audio server: JUCE's interprocess framing on Boost.Asio and the "Sender" queue.
# Their tests run with the session tests (session/tests), against the stand-in server.
target_sources(ferrolux_shared PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FramedConnection.h
    ${CMAKE_CURRENT_LIST_DIR}/FramedConnection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Sender.h
    ${CMAKE_CURRENT_LIST_DIR}/Sender.cpp)
