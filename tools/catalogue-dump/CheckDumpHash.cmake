# Runs catalogue-dump and compares the SHA-256 of what it prints with the expected one.
# The listing stays in OUTPUT so a mismatch can be read line by line.
execute_process(COMMAND ${TOOL} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "catalogue-dump failed: ${result}")
endif()
file(SHA256 ${OUTPUT} actual)
if(NOT actual STREQUAL EXPECTED)
    message(FATAL_ERROR "catalogue listing changed: sha256 ${actual}, expected ${EXPECTED}; listing in ${OUTPUT}")
endif()
message(STATUS "catalogue listing sha256 ${actual}")
