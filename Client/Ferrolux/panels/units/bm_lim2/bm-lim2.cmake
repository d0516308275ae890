# The limiter panel with tab pages and code-drawn meters (BM_LIM2); its tests (bm_lim2/tests/) are globbed
# into panel_tests by panels.cmake.
target_sources(ferrolux_shared PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BMMeterModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BMPageRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BMPageWidgets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BMLookAndFeel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BMLevelMeter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BMGainReductionMeter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BMLimiterTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BMColorTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BMClipperTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BM_LIM2.cpp)
