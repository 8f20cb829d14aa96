# Runs one command of the tools in a fresh scratch directory and checks
# its exit code, output and the movies it leaves.
#   -DWORK_DIR=dir          scratch directory (emptied first; the command's cwd)
#   -DCOMMAND=a|b|c         the command and its arguments, separated by |
#   -DINPUT=file            standard input (default: none)
#   -DEXPECT_EXIT=n         expected exit code (default 0)
#   -DEXPECT_STDOUT=a|b     texts stdout must contain
#   -DEXPECT_STDERR=a|b     texts stderr must contain
#   -DFILES=a|b             movies that must exist: "FWS", version 4, and the
#                           header's file length equal to the file's size
#   -DPAGES=a|b             exports that must exist: an SVG or an HTML page
#   -DNO_FILES=a|b          files that must not exist ("*": nothing at all)
cmake_minimum_required(VERSION 3.25)

function(split out text)
  if(text STREQUAL "")
    set(${out} "" PARENT_SCOPE)
  else()
    string(REPLACE "|" ";" list "${text}")
    set(${out} "${list}" PARENT_SCOPE)
  endif()
endfunction()

if(NOT DEFINED EXPECT_EXIT)
  set(EXPECT_EXIT 0)
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
split(command "${COMMAND}")
set(input "")
if(DEFINED INPUT)
  set(input INPUT_FILE "${INPUT}")
endif()
execute_process(COMMAND ${command}
  ${input}
  WORKING_DIRECTORY "${WORK_DIR}"
  RESULT_VARIABLE exit_code
  OUTPUT_VARIABLE stdout
  ERROR_VARIABLE stderr)
message(STATUS "exit ${exit_code}\n--- stdout\n${stdout}--- stderr\n${stderr}---")

set(failures "")
if(NOT exit_code STREQUAL "${EXPECT_EXIT}")
  list(APPEND failures "exit code ${exit_code}, expected ${EXPECT_EXIT}")
endif()
foreach(stream stdout stderr)
  string(TOUPPER "EXPECT_${stream}" key)
  split(texts "${${key}}")
  foreach(text ${texts})
    string(FIND "${${stream}}" "${text}" at)
    if(at EQUAL -1)
      list(APPEND failures "${stream} lacks \"${text}\"")
    endif()
  endforeach()
endforeach()

split(files "${FILES}")
foreach(name ${files})
  set(path "${WORK_DIR}/${name}")
  if(NOT EXISTS "${path}")
    list(APPEND failures "${name} not written")
    continue()
  endif()
  file(SIZE "${path}" size)
  file(READ "${path}" header LIMIT 8 HEX)
  # "FWS", version 4, then the file length, little-endian.
  string(SUBSTRING "${header}" 0 8 signature)
  set(length 0)
  foreach(offset 14 12 10 8)
    string(SUBSTRING "${header}" ${offset} 2 byte)
    math(EXPR length "${length} * 256 + 0x${byte}")
  endforeach()
  if(NOT signature STREQUAL "46575304" OR NOT length EQUAL size)
    list(APPEND failures "${name}: header ${header}, file size ${size}")
  endif()
endforeach()

split(pages "${PAGES}")
foreach(name ${pages})
  set(path "${WORK_DIR}/${name}")
  if(NOT EXISTS "${path}")
    list(APPEND failures "${name} not written")
    continue()
  endif()
  file(READ "${path}" start LIMIT 15)
  if(NOT start MATCHES "^(<svg |<!DOCTYPE html>)")
    list(APPEND failures "${name} starts with \"${start}\"")
  endif()
endforeach()

split(absent "${NO_FILES}")
foreach(name ${absent})
  if(name STREQUAL "*")
    file(GLOB left "${WORK_DIR}/*")
    if(left)
      list(APPEND failures "files left: ${left}")
    endif()
  elseif(EXISTS "${WORK_DIR}/${name}")
    list(APPEND failures "${name} written")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "failed:\n  ${text}")
endif()
