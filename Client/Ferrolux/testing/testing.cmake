# Test support every Ferrolux test executable links: the message recorder, the session fixtures
# (a real processor with its messages recorded, or one logged in at the stand-in website and
# pointed at the stand-in server), and the session's test access.
add_library(ferrolux_test_support STATIC
    ${CMAKE_CURRENT_LIST_DIR}/SessionTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SessionFixture.cpp)
target_link_libraries(ferrolux_test_support
    PUBLIC  ferrolux_shared ferrolux_standins GTest::gtest GTest::gmock
    PRIVATE ferrolux_warnings)
