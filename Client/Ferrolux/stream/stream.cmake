# The streaming paths: rings, rate conversion, codecs, the outbound "CTS" path, the inbound
# path and the local delay lines.
target_sources(ferrolux_shared PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AudioDecoders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AudioEncoders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InboundPath.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LocalDelay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OutboundPath.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RateConverter.cpp)

add_executable(stream_tests
    ${CMAKE_CURRENT_LIST_DIR}/tests/StreamAllocationTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/StreamCodecTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/StreamLoopbackTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/StreamPathTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/StreamRateConverterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/StreamRingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/StreamSessionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/StreamTestSignals.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/CountingAllocator.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/CountingAllocator.cpp)
# The loopback tests use the stand-in website and server (tools/standins, defined later).
target_link_libraries(stream_tests PRIVATE ferrolux_test_support ferrolux_test_main ferrolux_warnings)
gtest_discover_tests(stream_tests DISCOVERY_TIMEOUT 60)
