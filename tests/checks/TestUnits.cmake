# Fails when a test file keeps its names outside the namespace LV_TEST_UNIT:
# compiled eight to a unit, two files' helpers of one name would clash, or
# one file's using-directive would reach the next.
# Run: cmake -DSOURCE_DIR=<repository> -P TestUnits.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/tests/*Test.cpp)
list(FILTER files EXCLUDE REGEX "^tests/checks/")
set(failures 0)
foreach(rel IN LISTS files)
  file(STRINGS ${SOURCE_DIR}/${rel} lines REGEX "^namespace LV_TEST_UNIT {$")
  if(NOT lines)
    message(SEND_ERROR "${rel}: wrap what follows the includes in namespace LV_TEST_UNIT { ... }")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} test file(s) outside LV_TEST_UNIT")
endif()
list(LENGTH files count)
message(STATUS "${count} test files keep their names in LV_TEST_UNIT")
