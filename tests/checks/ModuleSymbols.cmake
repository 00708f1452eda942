# Fails when the loadable module defines any dynamic symbol besides its two
# entry points, or lacks one of them. Run:
# cmake -DMODULE=<Lomvandor.so> -DNM=<nm> -P ModuleSymbols.cmake
cmake_minimum_required(VERSION 3.25)
set(expected GetExportedFuncAddrs SetImportedFuncAddrs)

execute_process(COMMAND "${NM}" -D --defined-only "${MODULE}" OUTPUT_VARIABLE listing
                ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${MODULE}: ${errors}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(found "")
set(extra "")
foreach(line IN LISTS lines)
  # "<value> <type> <name>", the name possibly with a version suffix.
  if(NOT line MATCHES "^[0-9a-fA-F]* *[A-Za-z] +([^ @]+)")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  if(name IN_LIST expected)
    list(APPEND found "${name}")
  else()
    list(APPEND extra "${name}")
  endif()
endforeach()

list(LENGTH extra extraCount)
if(extraCount GREATER 0)
  list(JOIN extra "\n  " shown)
  message(FATAL_ERROR "the module exports ${extraCount} symbol(s) besides its entry points:\n  ${shown}")
endif()
foreach(name IN LISTS expected)
  if(NOT name IN_LIST found)
    message(FATAL_ERROR "the module does not export ${name}")
  endif()
endforeach()
message(STATUS "the module exports exactly: ${expected}")
