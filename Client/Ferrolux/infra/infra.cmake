# Session infrastructure: folders, safe names, the protected password, user settings,
# rack presets, the log and the website client.
set(ferrolux_infra_dir ${CMAKE_CURRENT_LIST_DIR})

# The guards for outside names and texts need only JUCE's core, so they stand in a library of
# their own: Quellis reads its plug-in state through the same nesting check.
add_library(ferrolux_safenames STATIC ${ferrolux_infra_dir}/SafeNames.h ${ferrolux_infra_dir}/SafeNames.cpp)
target_include_directories(ferrolux_safenames PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ferrolux_safenames PUBLIC ferrolux_juce PRIVATE ferrolux_warnings)
set_target_properties(ferrolux_safenames PROPERTIES POSITION_INDEPENDENT_CODE ON VISIBILITY_INLINES_HIDDEN ON
                      C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden)
target_link_libraries(ferrolux_shared PUBLIC ferrolux_safenames)

target_sources(ferrolux_shared PRIVATE
    ${ferrolux_infra_dir}/JobPool.cpp
    ${ferrolux_infra_dir}/Paths.cpp
    ${ferrolux_infra_dir}/SecretStore.cpp
    ${ferrolux_infra_dir}/UserSettings.cpp
    ${ferrolux_infra_dir}/RackPresets.cpp
    ${ferrolux_infra_dir}/SettingsFile.cpp
    ${ferrolux_infra_dir}/TimestampLogger.cpp
    ${ferrolux_infra_dir}/WebsiteClient.cpp)

# The addresses of the built-in server listings are deployment configuration.
set(FERROLUX_LISTING_ADDR_HALVORIN "127.0.0.1" CACHE STRING "Address of the built-in listing \"Halvorin\"")
set(FERROLUX_LISTING_ADDR_ZEROVOVEVI "127.0.0.1" CACHE STRING "Address of the built-in listing \"Zerovovevi Veduvevir\"")
set(FERROLUX_LISTING_ADDR_RIRAZ "127.0.0.1" CACHE STRING "Address of the built-in listing \"Riraz Idodar\"")
set_property(SOURCE ${ferrolux_infra_dir}/UserSettings.cpp APPEND PROPERTY COMPILE_DEFINITIONS
    "FERROLUX_LISTING_ADDR_HALVORIN=\"${FERROLUX_LISTING_ADDR_HALVORIN}\""
    "FERROLUX_LISTING_ADDR_ZEROVOVEVI=\"${FERROLUX_LISTING_ADDR_ZEROVOVEVI}\""
    "FERROLUX_LISTING_ADDR_RIRAZ=\"${FERROLUX_LISTING_ADDR_RIRAZ}\"")

add_executable(session_infra_tests
    ${ferrolux_infra_dir}/tests/InfraSafeNamesTest.cpp
    ${ferrolux_infra_dir}/tests/InfraSecretStoreTest.cpp
    ${ferrolux_infra_dir}/tests/InfraUserSettingsTest.cpp
    ${ferrolux_infra_dir}/tests/InfraRackPresetsTest.cpp
    ${ferrolux_infra_dir}/tests/InfraSettingsFileTest.cpp
    ${ferrolux_infra_dir}/tests/InfraTimestampLoggerTest.cpp
    ${ferrolux_infra_dir}/tests/InfraWebsiteClientTest.cpp)
# The website client is tested against the stand-in website (tools/standins, defined later).
target_link_libraries(session_infra_tests PRIVATE ferrolux_test_support ferrolux_test_main ferrolux_warnings)
# Whatever a test forgets to point elsewhere lands in the build tree, never in a system or
# home folder.
set(ferrolux_infra_test_root ${CMAKE_BINARY_DIR}/test-data/session-infra)
gtest_discover_tests(session_infra_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "FERROLUX_USER_DATA_DIR=${ferrolux_infra_test_root}/user;FERROLUX_COMMON_DATA_DIR=${ferrolux_infra_test_root}/common;FERROLUX_DESKTOP_DIR=${ferrolux_infra_test_root}/desktop;FERROLUX_DOWNLOAD_DIR=${ferrolux_infra_test_root}/downloads;FERROLUX_HOME_DIR=${ferrolux_infra_test_root}/home")
