# The main editor and its tabs: CONNECTION, SCHEDULE, PREFERENCES, the account dialog, the
# referral survey and the first-run tour.
set(editor_dir ${CMAKE_CURRENT_LIST_DIR})

target_sources(ferrolux_shared PRIVATE
    ${editor_dir}/ConnectionTab.cpp
    ${editor_dir}/CreateAccountDialog.cpp
    ${editor_dir}/Settings.cpp
    ${editor_dir}/RackModel.cpp
    ${editor_dir}/EquipTab.cpp
    ${editor_dir}/EquipPanelComp.cpp
    ${editor_dir}/MeterPanelComp.cpp
    ${editor_dir}/EquipFilter.cpp
    ${editor_dir}/FilterSelection.cpp
    ${editor_dir}/PresetFilter.cpp
    ${editor_dir}/ReferralSurvey.cpp
    ${editor_dir}/ScheduleComp.cpp
    ${editor_dir}/ScheduleRules.cpp
    ${editor_dir}/WizardComp.cpp
    ${editor_dir}/ManageMenuDialog.cpp
    ${editor_dir}/PanelFactory.cpp
    ${editor_dir}/TitleComp.cpp
    ${editor_dir}/SingleTitleComp.cpp
    ${editor_dir}/DualTitleComp.cpp
    ${editor_dir}/WatchComp.cpp)

# The main editor itself, and the processor's createEditor that makes it.
target_sources(ferrolux_shared PRIVATE
    ${editor_dir}/CreateEditor.cpp
    ${editor_dir}/EditorStatus.cpp
    ${editor_dir}/MainEditor.cpp
    ${editor_dir}/MyShapeButton.cpp)

# Every test of the editor's folder joins one executable.
file(GLOB editor_test_sources CONFIGURE_DEPENDS ${editor_dir}/tests/*.cpp)
add_executable(editor_tests ${editor_test_sources})
target_link_libraries(editor_tests PRIVATE ferrolux_test_support ferrolux_imagelist ferrolux_test_main ferrolux_warnings)
target_compile_definitions(editor_tests PRIVATE
    FERROLUX_TEST_IMAGESET_DIR="${CMAKE_BINARY_DIR}/imageset"
    FERROLUX_TEST_ARTEFACT_DIR="${CMAKE_BINARY_DIR}/test-artefacts")
gtest_discover_tests(editor_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "FERROLUX_COMMON_DATA_DIR=${CMAKE_BINARY_DIR}/imageset")
