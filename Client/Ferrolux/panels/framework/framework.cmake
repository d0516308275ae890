# Panel framework and widgets: the panel base, the control batching and every widget the
# equipment panels and tabs are built from.
set(framework_dir ${CMAKE_CURRENT_LIST_DIR})

target_sources(ferrolux_shared PRIVATE
    ${framework_dir}/BufferGraph.cpp
    ${framework_dir}/BuiltInImages.cpp
    ${framework_dir}/ComboBoxCustom.cpp
    ${framework_dir}/ControlMgr.cpp
    ${framework_dir}/EquipComp.cpp
    ${framework_dir}/EquipImages.cpp
    ${framework_dir}/EquipImagePreload.cpp
    ${framework_dir}/EquipMenuItem.cpp
    ${framework_dir}/FillBitMapIndicator.cpp
    ${framework_dir}/FillLEDIndicator.cpp
    ${framework_dir}/FrameMaths.cpp
    ${framework_dir}/Indicator.cpp
    ${framework_dir}/LED.cpp
    ${framework_dir}/LEDArray.cpp
    ${framework_dir}/MenuItem.cpp
    ${framework_dir}/MeterComp.cpp
    ${framework_dir}/MeterGainComp.cpp
    ${framework_dir}/MyLookAndFeel.cpp
    ${framework_dir}/OverlayDialog.cpp
    ${framework_dir}/PanelCreation.cpp
    ${framework_dir}/ParameterBinding.cpp
    ${framework_dir}/PanelRules.cpp
    ${framework_dir}/PanelWidgets.cpp
    ${framework_dir}/PopupMenuSupport.cpp
    ${framework_dir}/RadioButton.cpp
    ${framework_dir}/RGBIndicator.cpp
    ${framework_dir}/SliderContinuous.cpp
    ${framework_dir}/SliderCustom.cpp
    ${framework_dir}/SliderDiscrete.cpp
    ${framework_dir}/SliderTextBox.cpp
    ${framework_dir}/SwitchCustom.cpp
    ${framework_dir}/SwitchDiscrete.cpp
    ${framework_dir}/TextButtonCustom.cpp
    ${framework_dir}/WebLauncher.cpp)

add_executable(framework_tests
    ${framework_dir}/tests/FrameMathsTest.cpp
    ${framework_dir}/tests/PanelRulesTest.cpp
    ${framework_dir}/tests/EquipImagesTest.cpp
    ${framework_dir}/tests/WidgetTest.cpp
    ${framework_dir}/tests/OverlayDialogTest.cpp
    ${framework_dir}/tests/LookAndFeelTest.cpp
    ${framework_dir}/tests/GraphAndMeterTest.cpp
    ${framework_dir}/tests/PanelRenderTest.cpp
    ${framework_dir}/tests/ControlMgrTest.cpp
    ${framework_dir}/tests/EquipCompTest.cpp
    ${framework_dir}/tests/MeterGainTest.cpp
    ${framework_dir}/tests/MenuRowTest.cpp
    ${framework_dir}/tests/PanelWidgetsTest.cpp
    ${framework_dir}/tests/PanelCreationTest.cpp
    ${framework_dir}/tests/TestFixtures.cpp)
target_link_libraries(framework_tests PRIVATE ferrolux_test_support ferrolux_imagelist ferrolux_test_main ferrolux_warnings)
# The generated stand-in image set (tools/imagegen) lives here; tests resolve images below it.
set(FERROLUX_IMAGESET_DIR ${CMAKE_BINARY_DIR}/imageset)
target_compile_definitions(framework_tests PRIVATE
    FERROLUX_TEST_IMAGESET_DIR="${FERROLUX_IMAGESET_DIR}"
    FERROLUX_TEST_ARTEFACT_DIR="${CMAKE_BINARY_DIR}/test-artefacts")
gtest_discover_tests(framework_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "FERROLUX_COMMON_DATA_DIR=${FERROLUX_IMAGESET_DIR}")
