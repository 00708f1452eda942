# Fails when an add-on file reaches into the substitute's implementation
# (host/sim) or the host program (host/app), by path or by climbing out of
# its folder. Run: cmake -DSOURCE_DIR=<repository> -P PlatformIncludes.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/AddonSources.cmake)

lv_addon_files("${SOURCE_DIR}" files)
set(failures 0)
foreach(rel IN LISTS files)
  lv_includes("${SOURCE_DIR}/${rel}" includes)
  foreach(entry IN LISTS includes)
    string(REGEX REPLACE "^[a-z]+\\|" "" path "${entry}")
    if(path MATCHES "(^|/)host/(sim|app)(/|$)" OR path MATCHES "(^|/)\\.\\.(/|$)")
      message(SEND_ERROR "${rel}: includes \"${path}\"")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()
list(LENGTH files count)
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) of host/sim or host/app in the add-on")
endif()
message(STATUS "${count} add-on files include neither host/sim nor host/app")
