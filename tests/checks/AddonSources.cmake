# The add-on's source folders and their floors, shared by the include checks.
# A folder may include its own floor and the floors below it; two folders of
# one floor include each other at most one way. host/client is the add-on's
# side of the platform: it includes host/include only, and no other folder
# includes it.
set(LV_FLOORS
    "host/include=0" "common=0"
    "foundation=1"
    "params=2"
    "terrain=3"
    "import=4" "import/sosi=4" "import/text=4" "import/dxf=4" "import/shapefile=4" "import/gis=4"
    "dialogs/framework=5"
    "dialogs/settings=6" "dialogs/import=6" "dialogs/tools=6"
    "surface=7" "sosi=7"
    "elements/roads=8" "elements/site=8"
    "shell=9")

# The floor of a folder in LV_FLOORS, or in the floors list named third.
function(lv_floor_of folder out)
  set(floors LV_FLOORS)
  if(ARGC GREATER 2)
    set(floors ${ARGV2})
  endif()
  set(floor "")
  foreach(entry IN LISTS ${floors})
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 name)
    if(name STREQUAL folder)
      list(GET pair 1 floor)
    endif()
  endforeach()
  set(${out} "${floor}" PARENT_SCOPE)
endfunction()

# Every header and source of the add-on (host/client included), relative to
# the repository root, in every folder below its top folders.
function(lv_addon_files root out)
  set(files "")
  foreach(dir common foundation params terrain dialogs surface import elements sosi shell
              host/client)
    file(GLOB_RECURSE found RELATIVE "${root}" "${root}/${dir}/*.h" "${root}/${dir}/*.cpp")
    list(APPEND files ${found})
  endforeach()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

# The folder a repository path is in: two components for dialogs, elements,
# host and the readers' folders of import, one otherwise.
function(lv_folder_of path out)
  string(REPLACE "/" ";" parts "${path}")
  list(GET parts 0 first)
  list(LENGTH parts count)
  if(first MATCHES "^(dialogs|elements|host|import)$" AND count GREATER 2)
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

# The substitute's floors: the host program (with its plan drawing) over the
# simulated host over the platform headers. Its files include by bare name
# (or a path below their folder) through the targets' include folders.
set(LV_HOST_FLOORS "host/include=0" "host/sim=1" "host/app=2")

# Every header and source of the substitute and the host program.
function(lv_host_files root out)
  set(files "")
  foreach(dir host/include host/sim host/app)
    file(GLOB_RECURSE found RELATIVE "${root}" "${root}/${dir}/*.h" "${root}/${dir}/*.cpp")
    list(APPEND files ${found})
  endforeach()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()
