# Runs one script with the Linux and with the Windows script host and checks
# that both give the same exit code and output and write the same files,
# byte for byte.
#   -DSCRIPT=path            the scenarios
#   -DWORK_DIR=dir           scratch folder: linux/ and windows/ inside
#   -DLINUX_COMMAND=a|b      the Linux swfgen-host (and its options)
#   -DWINDOWS_COMMAND=a|b    the Windows one, through Wine
#   -DENVIRONMENT=a=1|b=2    the environment both run in
# Output ends with CRLF on Windows: lines are compared without it.
cmake_minimum_required(VERSION 3.25)

get_filename_component(SCRIPT "${SCRIPT}" ABSOLUTE)
string(REPLACE "|" ";" environment "${ENVIRONMENT}")
set(failures "")
# Windows first: its runner makes the locale that both use.
foreach(side windows linux)
  string(TOUPPER "${side}_COMMAND" key)
  string(REPLACE "|" ";" command "${${key}}")
  set(dir "${WORK_DIR}/${side}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${environment} ${command} "${SCRIPT}" "${dir}"
    WORKING_DIRECTORY "${dir}"
    RESULT_VARIABLE exit_${side}
    OUTPUT_VARIABLE stdout_${side}
    ERROR_VARIABLE stderr_${side})
  foreach(stream stdout stderr)
    string(REPLACE "\r\n" "\n" ${stream}_${side} "${${stream}_${side}}")
    file(WRITE "${WORK_DIR}/${side}.${stream}" "${${stream}_${side}}")
  endforeach()
  file(GLOB_RECURSE files_${side} RELATIVE "${dir}" "${dir}/*")
  list(SORT files_${side})
endforeach()

if(NOT exit_linux STREQUAL exit_windows)
  list(APPEND failures "exit codes: Linux ${exit_linux}, Windows ${exit_windows}")
endif()
foreach(stream stdout stderr)
  if(NOT "${${stream}_linux}" STREQUAL "${${stream}_windows}")
    list(APPEND failures "${stream} differs: see ${WORK_DIR}/{linux,windows}.${stream}")
  endif()
endforeach()
if(NOT files_linux STREQUAL files_windows)
  list(APPEND failures "files: Linux [${files_linux}], Windows [${files_windows}]")
endif()

set(same 0)
foreach(name ${files_linux})
  if(NOT EXISTS "${WORK_DIR}/windows/${name}")
    continue()
  endif()
  file(SHA256 "${WORK_DIR}/linux/${name}" linux)
  file(SHA256 "${WORK_DIR}/windows/${name}" windows)
  if(linux STREQUAL windows)
    math(EXPR same "${same} + 1")
  else()
    list(APPEND failures "${name} differs")
  endif()
endforeach()
list(LENGTH files_linux total)
string(REGEX MATCHALL "\n" lines "${stdout_linux}")
list(LENGTH lines calls)
message(STATUS "${calls} calls; ${same} of ${total} files byte-identical")

if(total EQUAL 0 OR calls EQUAL 0)
  list(APPEND failures "nothing was compared")
endif()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Linux and Windows differ:\n  ${text}")
endif()
