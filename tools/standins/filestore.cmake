# The stand-in server's file store, for the stand-ins library (include() this fragment after
# the library target exists).
if(TARGET ferrolux_standins)
    target_sources(ferrolux_standins PRIVATE ${CMAKE_CURRENT_LIST_DIR}/StandinFileStore.cpp)
endif()
