# The include-layer check of one library, run at build time with
#   cmake -DCONFIG=<library>_includes.cmake -DSTAMP=<stamp> -P check_includes.cmake
# CONFIG sets LIBRARY (the library's name), ROOT (the source tree), FILES (every header and
# source of the library's folder, its tests among them) and ALLOWED (the folders, relative to
# ROOT, that the library may include from: its own and those of the libraries it links). Each
# include of one of our files must land in an allowed folder; the stamp is written only when
# every one does, so a wrong include stops the build.
cmake_minimum_required(VERSION 3.25)
include(${CONFIG})

set(violations "")
foreach(file IN LISTS FILES)
  file(RELATIVE_PATH shown ${ROOT} ${file})
  get_filename_component(own_dir ${file} DIRECTORY)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]" ENCODING UTF-8)
  foreach(line IN LISTS includes)
    string(REGEX MATCH "[<\"]([^>\"]+)[>\"]" found "${line}")
    set(target "${CMAKE_MATCH_1}")
    # Resolved as the compiler does: a quoted include beside the file first, then the include
    # directories (src/ and the tree's root). An include found in none of them is not ours.
    set(candidates ${ROOT}/src/${target} ${ROOT}/${target})
    if(found MATCHES "^\"")
      list(PREPEND candidates ${own_dir}/${target})
    endif()
    set(resolved "")
    foreach(candidate IN LISTS candidates)
      if(NOT resolved AND EXISTS ${candidate} AND NOT IS_DIRECTORY ${candidate})
        set(resolved ${candidate})
      endif()
    endforeach()
    if(NOT resolved)
      continue()
    endif()
    get_filename_component(folder ${resolved} DIRECTORY)
    get_filename_component(folder ${folder} ABSOLUTE)
    file(RELATIVE_PATH folder ${ROOT} ${folder})
    if(folder IN_LIST ALLOWED)
      continue()
    endif()
    # The line number, for a message that an editor can jump to.
    file(READ ${file} content)
    string(FIND "${content}" "${line}" at)
    string(SUBSTRING "${content}" 0 ${at} before)
    string(REGEX REPLACE "[^\n]" "" newlines "${before}")
    string(LENGTH "${newlines}" number)
    math(EXPR number "${number} + 1")
    list(APPEND violations
         "${shown}:${number}: ${found} is in ${folder}, which ${LIBRARY} may not include from")
  endforeach()
endforeach()

if(violations)
  list(JOIN ALLOWED " " allowed)
  foreach(violation IN LISTS violations)
    message(NOTICE "${violation}")
  endforeach()
  message(NOTICE "${LIBRARY} may include only from: ${allowed}")
  message(FATAL_ERROR "include-layer check of ${LIBRARY} failed")
endif()
file(TOUCH ${STAMP})
