# The fuzz targets, above everything like the tests (they use the test support in
# Client/Ferrolux/testing/). With clang and FERROLUX_FUZZ=ON each is a libFuzzer target (address and
# undefined-behaviour sanitisers, coverage for the code under test) that scripts/fuzz.sh runs for
# a bounded time; otherwise each is a replay program in the normal suite: its seed corpus and a
# bounded, seeded series of generated inputs.
option(FERROLUX_FUZZ "Build the fuzz targets as libFuzzer targets (needs clang)" OFF)
set(ferrolux_libfuzzer OFF)
if(FERROLUX_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(ferrolux_libfuzzer ON)
    # Coverage for the code under test, not only for the harness.
    target_compile_options(ferrolux_shared PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
endif()

# ferrolux_fuzz_target(<name> <source> [CORPUS <dir>] [REPLAY_ARGS <args>...])
function(ferrolux_fuzz_target name source)
    cmake_parse_arguments(arg "" "CORPUS" "REPLAY_ARGS" ${ARGN})
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ferrolux_shared ferrolux_warnings)
    target_compile_definitions(${name} PRIVATE FERROLUX_FUZZ_CORPUS="${arg_CORPUS}")
    if(ferrolux_libfuzzer)
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    else()
        target_compile_definitions(${name} PRIVATE FERROLUX_FUZZ_REPLAY_MAIN=1)
        add_test(NAME ${name}_replay COMMAND ${name} ${arg_REPLAY_ARGS})
        set_tests_properties(${name}_replay PROPERTIES TIMEOUT 300)
    endif()
endfunction()

# The frame reader of the server link and the Session's dispatcher.
ferrolux_fuzz_target(session_fuzz ${CMAKE_CURRENT_LIST_DIR}/SessionFrameFuzz.cpp
    REPLAY_ARGS --iterations 20000 --seed 20241216)
# The server file store's tree: status documents and property changes into CFSMgr.
ferrolux_fuzz_target(file_tree_fuzz ${CMAKE_CURRENT_LIST_DIR}/FileTreeFuzz.cpp
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/file_tree
    REPLAY_ARGS --iterations 20000 --seed 20241217)
# The ".peaks" side file reader.
ferrolux_fuzz_target(peaks_fuzz ${CMAKE_CURRENT_LIST_DIR}/PeaksFileFuzz.cpp
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/peaks
    REPLAY_ARGS --iterations 20000 --seed 20241218)
# The plug-in state a host hands back.
ferrolux_fuzz_target(state_fuzz ${CMAKE_CURRENT_LIST_DIR}/StateRestoreFuzz.cpp
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/state
    REPLAY_ARGS --iterations 3000 --seed 20241219)
# The track-source link: registrations and audio frames into AudioSourceMgr.
ferrolux_fuzz_target(source_fuzz ${CMAKE_CURRENT_LIST_DIR}/SourceLinkFuzz.cpp
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/source_link
    REPLAY_ARGS --iterations 10000 --seed 20241220)
