cmake_minimum_required(VERSION 3.22)
# Fails when the layer rules point up (which would allow a cycle), when a
# source folder has no layer, or when a source file includes a header of a
# folder its own may not use or a header that does not exist. Run as:
#   cmake -DSOURCE_DIR=<src> [-DRULES=<rules.cmake>] -P check_layers.cmake

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
if(NOT RULES)
  set(RULES ${CMAKE_CURRENT_LIST_DIR}/layer_rules.cmake)
endif()
include(${RULES})

set(violations "")

# 1. Every rule points to a layer lower in the list.
set(below "")
foreach(layer IN LISTS layers)
  foreach(used IN LISTS allowed_${layer})
    if(NOT used IN_LIST below)
      string(APPEND violations "  rule ${layer} -> ${used} points up or to no layer: the rules may form a cycle\n")
    endif()
  endforeach()
  list(APPEND below ${layer})
endforeach()

# 2. Every folder is a layer.
file(GLOB folders RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY ${SOURCE_DIR}/${folder} AND NOT folder IN_LIST layers)
    string(APPEND violations "  ${folder}/: a folder without a layer; add it to the layer rules\n")
  endif()
endforeach()

# 3. Every include of a source folder's header is of its own layer or one it
#    may use, and names a header that is there.
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.c)
  set(permitted ${layer} ${allowed_${layer}})
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" header ${line})
      string(REGEX REPLACE "/.*" "" target ${header})
      if(NOT target IN_LIST layers)
        continue()  # a generated or system header
      endif()
      if(NOT target IN_LIST permitted)
        string(APPEND violations "  ${shown} includes ${target}/ (${layer}/ may use: ${permitted})\n")
      elseif(NOT EXISTS ${SOURCE_DIR}/${header})
        string(APPEND violations "  ${shown} includes ${header}, which is not there\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Layers broken:\n${violations}")
endif()
