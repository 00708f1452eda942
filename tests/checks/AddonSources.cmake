# The add-on's source folders and their floors, shared by the include checks.
# A folder may include its own floor and the floors below it; host/client is
# the add-on's side of the platform: it includes host/include only, and no
# other folder includes it.
set(LV_FLOORS
    "host/include=0"
    "foundation=1"
    "params=2"
    "terrain=3"
    "dialogs/settings=4" "dialogs/tools=4" "surface=4" "import=4" "elements/roads=4"
    "elements/site=4" "sosi=4"
    "shell=5")

function(lv_floor_of folder out)
  set(floor "")
  foreach(entry IN LISTS LV_FLOORS)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 name)
    if(name STREQUAL folder)
      list(GET pair 1 floor)
    endif()
  endforeach()
  set(${out} "${floor}" PARENT_SCOPE)
endfunction()

# Every header and source of the add-on (host/client included), relative to
# the repository root.
function(lv_addon_files root out)
  set(files "")
  foreach(dir foundation params terrain dialogs/settings dialogs/tools surface import import/text
              import/dxf import/shapefile import/gis elements/roads elements/site sosi shell
              host/client)
    file(GLOB found RELATIVE "${root}" "${root}/${dir}/*.h" "${root}/${dir}/*.cpp")
    list(APPEND files ${found})
  endforeach()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

# The folder a repository path is in: two components for dialogs, elements
# and host, one otherwise.
function(lv_folder_of path out)
  string(REPLACE "/" ";" parts "${path}")
  list(GET parts 0 first)
  list(LENGTH parts count)
  if(first MATCHES "^(dialogs|elements|host)$" AND count GREATER 2)
    list(GET parts 1 second)
    set(${out} "${first}/${second}" PARENT_SCOPE)
  else()
    set(${out} "${first}" PARENT_SCOPE)
  endif()
endfunction()

# The #include lines of a file as "line number|quote or angle|path" entries.
function(lv_includes file out)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
  set(result "")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      list(APPEND result "quote|${CMAKE_MATCH_1}")
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      list(APPEND result "angle|${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()
