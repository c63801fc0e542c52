# Run by ctest (through the include file that lumivane_tests writes) before it runs anything: lists the test
# program's GoogleTest suites and writes one ctest test per suite, named <program>.<suite>, which runs that suite's
# tests in one process. GoogleTest's own output names every test that fails.
#
# Variables: TEST_PROGRAM, WORKING_DIR, SUITES_FILE, LABEL (the label of every suite), CHILD_SUITES (the suites that
# also carry the label child), PROPERTIES (property-value pairs given to every suite).

execute_process(COMMAND "${TEST_PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIR}"
                TIMEOUT 60
                RESULT_VARIABLE result
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE errors)
get_filename_component(program "${TEST_PROGRAM}" NAME)
if(NOT result EQUAL 0)
  # A program that cannot even list its tests becomes one test that fails and shows why.
  file(WRITE "${SUITES_FILE}"
       "add_test([==[${program}.ListTests]==] [==[${TEST_PROGRAM}]==] --gtest_list_tests)\n"
       "set_tests_properties([==[${program}.ListTests]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==])\n")
  return()
endif()

# Suite lines start in the first column and end in '.', followed by a comment for typed suites; test lines are
# indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(properties)
foreach(value IN LISTS PROPERTIES)
  string(APPEND properties " [==[${value}]==]")
endforeach()
set(content "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "^DISABLED_|/DISABLED_")
      continue()
    endif()
    set(name "${program}.${suite}")
    set(labels "${LABEL}")
    list(FIND CHILD_SUITES "${suite}" child)
    if(NOT child EQUAL -1)
      list(APPEND labels child)
    endif()
    string(APPEND content
           "add_test([==[${name}]==] [==[${TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
           "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==] "
           "LABELS [==[${labels}]==]${properties})\n")
  endif()
endforeach()
file(WRITE "${SUITES_FILE}" "${content}")
