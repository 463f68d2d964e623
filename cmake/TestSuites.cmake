# korvanta_add_test_suites(<target> [TIMEOUT seconds] [ENVIRONMENT var=value...])
#
# TIMEOUT is the optimised tree's; an instrumented tree scales it (korvanta_test_timeout).
#
# One ctest entry per test suite of a GoogleTest program, in place of one process per test: a
# program start costs more than most tests, above all under the sanitizers. A failure names its
# suite, and --output-on-failure shows the failing test. The suites are listed when ctest starts,
# so a test added to any file is run without configuring again.
function(korvanta_add_test_suites target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "ENVIRONMENT" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  korvanta_test_timeout(ARG_TIMEOUT ${ARG_TIMEOUT})
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT ${script} CONTENT "
set(program [==[$<TARGET_FILE:${target}>]==])
set(directory [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(environment [==[${ARG_ENVIRONMENT}]==])
macro(add_program_test name)
  add_test(\"\${name}\" \"\${program}\" \${ARGN})
  set_tests_properties(\"\${name}\" PROPERTIES TIMEOUT ${ARG_TIMEOUT} WORKING_DIRECTORY \"\${directory}\"
                       ENVIRONMENT \"\${environment}\")
endmacro()
execute_process(COMMAND \"\${program}\" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors TIMEOUT 120)
if(NOT status EQUAL 0)
  # Runs the listing again as a test, so that ctest fails with the program's own message.
  add_program_test([==[${target}.list]==] --gtest_list_tests)
  return()
endif()
# Brackets and semicolons in test comments would split the list wrongly; suite names have none.
string(REGEX REPLACE \"[][;]\" \"_\" listing \"\${listing}\")
string(REPLACE \"\\n\" \";\" lines \"\${listing}\")
foreach(line IN LISTS lines)
  # Suites start in the first column and end with a dot; typed suites add a comment.
  if(line MATCHES \"^([^ #]+)\\\\.( .*)?$\")
    set(suite \"\${CMAKE_MATCH_1}\")
    add_program_test(\"\${suite}\" \"--gtest_filter=\${suite}.*\")
    # A suite named \"Group/Table\" is a part of a long table dealt out into groups; without timings
    # of an earlier run (a fresh tree), ctest starts those first, so that none ends the run alone.
    if(suite MATCHES \"/\")
      set_tests_properties(\"\${suite}\" PROPERTIES COST 1000)
    endif()
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
