# Runs the desktop's validator (desktop-file-validate of desktop-file-utils) over the desktop entry ENTRY. Any
# error, warning or hint it prints fails the test; without the validator the test is skipped (it prints
# "validator not installed", which the test's SKIP_REGULAR_EXPRESSION takes for a skip).
find_program(validator desktop-file-validate)
if(NOT validator)
  message("desktop-file-validate: validator not installed")
  return()
endif()
execute_process(COMMAND ${validator} ${ENTRY} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate rejects ${ENTRY} (exit ${result}):\n${output}")
endif()
message("desktop-file-validate: ${ENTRY} passes")
