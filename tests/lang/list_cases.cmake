# Run by ctest each time it reads the tests: one test per case file below
# CASES_DIR, each running CASES_PROGRAM on that file alone.
file(GLOB_RECURSE case_files RELATIVE "${CASES_DIR}" "${CASES_DIR}/*.mh")
list(SORT case_files)
foreach(case_file IN LISTS case_files)
  string(REGEX REPLACE "\\.mh$" "" name "${case_file}")
  string(REGEX REPLACE "[^A-Za-z0-9]" "_" name "${name}")
  set(test "Cases/LanguageCase.RunsAsWritten/${name}")
  add_test("${test}" "${CASES_PROGRAM}" "--gtest_filter=${test}")
  set_tests_properties("${test}" PROPERTIES FAIL_REGULAR_EXPRESSION "0 tests from 0 test suites ran")
endforeach()
