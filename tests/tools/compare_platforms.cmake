# Runs one script with the Linux and with the Windows script host and checks
# that both give the same exit code and output and write the same files,
# byte for byte.
#   -DSCRIPT=path            the scenarios
#   -DWORK_DIR=dir           scratch folder: linux/ and windows/ inside
#   -DLINUX_COMMAND=a|b      the Linux swfgen-host (and its options)
#   -DWINDOWS_COMMAND=a|b    the Windows one, through Wine
#   -DENVIRONMENT=a=1|b=2    the environment both run in
#   -DSCRIPT_ARGS=a|b        more arguments for the script, after the folder
#   -DREPLAY=ON              the script prints each call as "ID CALL => ..."
#                            and writes ID.swf: the first call that differs is
#                            written out as WORK_DIR/replay.js, which makes it
#                            alone, and shown
# Output ends with CRLF on Windows: lines are compared without it.
cmake_minimum_required(VERSION 3.25)

get_filename_component(SCRIPT "${SCRIPT}" ABSOLUTE)
string(REPLACE "|" ";" environment "${ENVIRONMENT}")
string(REPLACE "|" ";" script_args "${SCRIPT_ARGS}")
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
      ${script_args}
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
set(different_files "")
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
    list(APPEND different_files "${name}")
  endif()
endforeach()
list(LENGTH files_linux total)
string(REGEX MATCHALL "\n" lines "${stdout_linux}")
list(LENGTH lines calls)
message(STATUS "${calls} calls; ${same} of ${total} files byte-identical")

if(total EQUAL 0 OR calls EQUAL 0)
  list(APPEND failures "nothing was compared")
endif()
# The first call whose line or movie differs, as a script of its own.
function(write_replay)
  set(id "")
  execute_process(COMMAND diff "${WORK_DIR}/linux.stdout" "${WORK_DIR}/windows.stdout"
    OUTPUT_VARIABLE difference)
  if(difference MATCHES "\n< ([^ \n]+) ")
    set(id "${CMAKE_MATCH_1}")
  endif()
  set(differing ${different_files})
  foreach(name ${files_linux} ${files_windows})
    if(NOT name IN_LIST files_linux OR NOT name IN_LIST files_windows)
      list(APPEND differing "${name}")
    endif()
  endforeach()
  foreach(name ${differing})
    string(REGEX REPLACE "\\.swf$" "" file_id "${name}")
    if(id STREQUAL "" OR file_id STRLESS id)
      set(id "${file_id}")
    endif()
  endforeach()
  if(id STREQUAL "")
    return()
  endif()
  execute_process(COMMAND grep -m1 -e "^${id} " "${WORK_DIR}/linux.stdout"
    OUTPUT_VARIABLE line OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE "^${id} (.*) => .*$" "\\1" call "${line}")
  set(replay "${WORK_DIR}/replay.js")
  file(WRITE "${replay}" "// ${id} of ${SCRIPT} ${SCRIPT_ARGS}: swfgen-host replay.js DIR\n"
    "try {\n  print(JSON.stringify(${call}));\n} catch (e) {\n"
    "  print('error ' + JSON.stringify(e.message));\n}\n")
  file(READ "${replay}" text)
  message("The first call that differs, ${id}, replays with ${replay}:\n${text}")
endfunction()

if(failures)
  if(REPLAY)
    write_replay()
  endif()
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Linux and Windows differ:\n  ${text}")
endif()
