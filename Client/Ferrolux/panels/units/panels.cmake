# Equipment panels: one class per model, each a table of rows on the panel engine
# (panels/framework/PanelWidgets) plus the behaviour its front adds.
target_sources(ferrolux_shared PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PanelClasses.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UA_1176.cpp
    ${CMAKE_CURRENT_LIST_DIR}/API_5500.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BB_HG2.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EL_DIST.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MA_VAMU.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PU_EQP1A.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FreqRadio.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BM_PEQ.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MA_MAPA.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SSL_4000.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SSL_GCOMP.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SM_C2.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LG_AR1.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SSL_FUSION.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NEVE_33609N.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LTL_SB.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UA_LA2A.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HD_BG2.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DBX_165A.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CH_KOMP.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DA_FET3.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WA_EQPWA.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RND_MBP.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NEVE_1057.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NEVE_1058.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NEVE_1064.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NEVE_2057.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DA_COMP2.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PYE_LIM.cpp
    ${CMAKE_CURRENT_LIST_DIR}/STR_1660.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CHAND_LTD2.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ALT_RS124.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TT_CL1B.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SPL_VIT.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IA_LH95.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ALT_1567A.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AD_HAM2.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EAR_825Q.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MAS_MEA2.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MAS_MLA2.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IC_EE.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RND_MBT.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RND_NEWT.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RND_5254.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ELY_XFILT.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TEG_CREME.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TEG_MAG2.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HA_ZULU.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AS_XL305R.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AS_BCOMP.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MA_ELOPP.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RND_542.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ELY_XMAX.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UA_2_1176.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RND_SUM.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WESA_NG.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GR_MAQ2NV.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PDL1.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TELE_M15.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CounterFont.cpp
    ${CMAKE_CURRENT_LIST_DIR}/INFRA_CON.cpp
    ${CMAKE_CURRENT_LIST_DIR}/INFRA_TRANS.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DANG_BAX.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MA_VAMSTR.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ETEC_DK.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GT_GLORY.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OVER_3706.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SslBusPlusRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SSL_BUSPLUS.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MAAG_K.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ELY_ALPHA.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RND_MBC.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GYRAF_G24.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FR_315.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FA_TMEQ.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TC_CV.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CS_HEDD.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MA_VAMU_V9.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AV_VT737SP.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AS_ECOMP.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RND_OPFET.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LOOP_SA.cpp
    ${CMAKE_CURRENT_LIST_DIR}/API_2500P.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WA_T805.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CHAND_CB.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BIN_603M.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RND_5057.cpp)

# The tape counters' seven-segment font (DSEG7 Classic, SIL Open Font License, Debian's
# fonts-dseg), embedded as a byte array; regenerated when the font file changes.
set(counter_font_file /usr/share/fonts/truetype/dseg/DSEG7Classic-Regular.ttf)
if(NOT EXISTS ${counter_font_file})
    message(FATAL_ERROR "${counter_font_file} is missing: install fonts-dseg (scripts/install-deps.sh)")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${counter_font_file})
file(READ ${counter_font_file} counter_font_hex HEX)
file(SIZE ${counter_font_file} counter_font_size)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," counter_font_bytes "${counter_font_hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n    " counter_font_bytes "${counter_font_bytes}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/CounterFontData.cpp CONTENT
"// Generated from ${counter_font_file} by panels.cmake; do not edit.
extern const unsigned char ferroluxCounterFontData[];
extern const int ferroluxCounterFontSize;
alignas (8) const unsigned char ferroluxCounterFontData[] = {
    ${counter_font_bytes}
};
const int ferroluxCounterFontSize = ${counter_font_size};
" @ONLY)
target_sources(ferrolux_shared PRIVATE ${CMAKE_BINARY_DIR}/generated/CounterFontData.cpp)

# The panels' tests: every panel on the real catalogue, and each panel's own behaviour.
file(GLOB panel_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/Panel*Test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bm_lim2/tests/Panel*Test.cpp)
add_executable(panel_tests ${panel_test_sources}
    ${CMAKE_CURRENT_LIST_DIR}/tests/PanelTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/UnitPanelSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../framework/tests/TestFixtures.cpp)
target_link_libraries(panel_tests PRIVATE ferrolux_test_support ferrolux_imagelist ferrolux_test_main ferrolux_warnings)
target_compile_definitions(panel_tests PRIVATE
    FERROLUX_TEST_IMAGESET_DIR="${CMAKE_BINARY_DIR}/imageset"
    FERROLUX_TEST_ARTEFACT_DIR="${CMAKE_BINARY_DIR}/test-artefacts")
gtest_discover_tests(panel_tests DISCOVERY_TIMEOUT 60 TEST_FILTER "-PanelWindow.*"
    PROPERTIES ENVIRONMENT "FERROLUX_COMMON_DATA_DIR=${CMAKE_BINARY_DIR}/imageset")
# The window tests drive the real pointer: another test's window opening over the panel would
# take the drag, so they have the display to themselves.
gtest_discover_tests(panel_tests DISCOVERY_TIMEOUT 60 TEST_FILTER "PanelWindow.*"
    PROPERTIES ENVIRONMENT "FERROLUX_COMMON_DATA_DIR=${CMAKE_BINARY_DIR}/imageset" RUN_SERIAL TRUE)
