# Runs CheckIncludeLayers.cmake on small trees, one per case, and checks its verdict.
# Run as: cmake -DWORK_DIR=<scratch folder> -P CheckIncludeLayersTest.cmake
cmake_minimum_required(VERSION 3.22)
if(NOT WORK_DIR)
    message(FATAL_ERROR "WORK_DIR is not set")
endif()
set(checker ${CMAKE_CURRENT_LIST_DIR}/../CheckIncludeLayers.cmake)

# Each case: <file that includes>|<what it includes>|<pass or fail>. Every tree also holds
# base/Value.h, session/Session.h, session/tests/Helper.h and testing/Support.h.
set(cases
    "session/Session.cpp|base/Value.h|pass"
    "session/tests/SessionTests.cpp|testing/Support.h|pass"
    "testing/Support.cpp|session/Session.h|pass"
    "base/Value.cpp|session/Session.h|fail"
    "session/Session.cpp|testing/Support.h|fail"
    "session/Session.cpp|session/tests/Helper.h|fail"
    "plugin/fuzz/StateFuzz.cpp|testing/Support.h|fail"
    "plugin/fuzz/StateFuzz.cpp|plugin/Processor.h|pass"
    "session/Session.cpp|Support.h|fail")

set(failures 0)
set(index 0)
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 file)
    list(GET fields 1 inc)
    list(GET fields 2 expected)
    set(tree ${WORK_DIR}/case-${index})
    file(REMOVE_RECURSE ${tree})
    foreach(h base/Value.h session/Session.h session/tests/Helper.h testing/Support.h plugin/Processor.h)
        file(WRITE ${tree}/${h} "#pragma once\n")
    endforeach()
    file(WRITE ${tree}/${file} "#include \"${inc}\"\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -DFERROLUX_SOURCE_DIR=${tree} -P ${checker}
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(rc EQUAL 0)
        set(got pass)
    else()
        set(got fail)
    endif()
    if(NOT got STREQUAL expected)
        message(SEND_ERROR "${file} including \"${inc}\": expected ${expected}, the check said ${got}\n${err}")
        math(EXPR failures "${failures} + 1")
    endif()
    math(EXPR index "${index} + 1")
endforeach()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} case(s) judged wrongly")
endif()
