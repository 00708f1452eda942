# Fails when a test source other than tests/support/TextMatch.cpp includes
# <regex>: it costs each file seconds of compile time in every build.
# Run: cmake -DSOURCE_DIR=<repository> -P TestRegex.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h
     ${SOURCE_DIR}/fuzz/*.cpp ${SOURCE_DIR}/fuzz/*.h ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/bench/*.h)
set(failures 0)
foreach(rel IN LISTS files)
  if(rel STREQUAL "tests/support/TextMatch.cpp")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${rel} lines REGEX "^[ \t]*#[ \t]*include[ \t]*<regex>")
  if(lines)
    message(SEND_ERROR "${rel}: includes <regex>; match through tests/support/TextMatch.h")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} file(s) include <regex>")
endif()
list(LENGTH files count)
message(STATUS "${count} test, fuzz and benchmark files leave <regex> to TextMatch.cpp")
