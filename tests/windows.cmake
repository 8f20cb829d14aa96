# The Windows test pieces: the notes library stand-ins, the module's tables,
# the script host with either notes library or none, and the comparison
# with the Linux build.

# QXNOTES.DLL twice, cdecl and stdcall, ordinal 10 without a name.
foreach(convention cdecl stdcall)
  set(target qxnotes_${convention})
  set(def ${CMAKE_CURRENT_BINARY_DIR}/qxnotes_${convention}.def)
  set(symbol FilePathToLocalURL)
  if(convention STREQUAL "stdcall")
    set(symbol "FilePathToLocalURL=FilePathToLocalURL@12")
  endif()
  file(WRITE ${def} "LIBRARY QXNOTES.DLL\nEXPORTS\n  ${symbol} @10 NONAME\n")
  add_library(${target} SHARED notes/qxnotes.cpp)
  target_compile_definitions(${target} PRIVATE NOTES_CALL=__${convention})
  target_link_options(${target} PRIVATE ${def})
  string(TOUPPER ${convention} upper)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME QXNOTES PREFIX "" SUFFIX ".DLL"
    RUNTIME_OUTPUT_DIRECTORY ${SWFGEN_NOTES_${upper}_DIR})
  add_dependencies(swfgen_tests ${target})
endforeach()

# What GDI picks for a face, missing ones included (not a test: a tool to
# run under Wine when the face mapping is in question).
add_executable(gdi_face_probe tools/gdi_face_probe.cpp)
target_link_libraries(gdi_face_probe PRIVATE gdi32)
add_dependencies(swfgen_tests gdi_face_probe)

# The module's tables: QX_InitWrapper the one export; GDI, the kernel and
# the C runtime the only imports.
add_test(NAME windows.module_tables
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DMODULE=$<TARGET_FILE:swfgen>
    -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/check_module_tables.cmake)

# No notes library at all: the module still loads and registers.
swfgen_host_script(no_notes_library ${CMAKE_CURRENT_SOURCE_DIR}/notes/no_notes_library.js
  ENVIRONMENT "WINEPATH=")

# The same scenarios through the Linux build (SWFGEN_LINUX_BUILD, a build
# tree of this source) and through this one: the same results, messages and
# movie bytes. Both see the same four font packages and no other system
# font, so that the faces installed are the same; the Windows module runs in
# the host's Japanese locale, the Linux build once in it and once in the C
# locale, whose fontconfig language differs, since its choice of a face,
# missing faces included, must follow the request alone.
set(SWFGEN_LINUX_BUILD "" CACHE PATH "A Linux build tree to compare the movies with")
if(SWFGEN_LINUX_BUILD)
  set(fonts_conf ${CMAKE_CURRENT_BINARY_DIR}/compare-fonts.conf)
  file(WRITE ${fonts_conf} [=[<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <dir>/usr/share/fonts/opentype/ipafont-gothic</dir>
  <dir>/usr/share/fonts/truetype/liberation</dir>
  <dir>/usr/share/fonts/truetype/nanum</dir>
]=] "  <cachedir>${CMAKE_CURRENT_BINARY_DIR}/fontconfig-cache</cachedir>\n</fontconfig>\n")
  # The environment of both programs in locale (a|b list).
  function(compare_environment locale out)
    string(JOIN "|" environment "LANG=${locale}" "LC_ALL=${locale}"
      "LOCPATH=${SWFGEN_LOCALES}" "FONTCONFIG_FILE=${fonts_conf}"
      "WINEPATH=${SWFGEN_NOTES_CDECL_DIR}")
    set(${out} "${environment}" PARENT_SCOPE)
  endfunction()
  foreach(locale ja_JP.UTF-8 C.UTF-8)
    compare_environment(${locale} environment)
    string(REGEX REPLACE "[._].*" "" name "${locale}")
    add_test(NAME windows.same_movies_as_linux.${name}
      COMMAND ${CMAKE_COMMAND}
        -DSCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/compare/scenarios.js
        -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/compare-${name}
        "-DLINUX_COMMAND=${SWFGEN_LINUX_BUILD}/tools/swfgen-host/swfgen-host"
        "-DWINDOWS_COMMAND=${SWFGEN_RUN_PREFIX}$<TARGET_FILE:swfgen-host>"
        "-DENVIRONMENT=${environment}"
        -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/compare_platforms.cmake)
  endforeach()

  # Calls in code pages 1252 and 65001, through a host of each encoding, in
  # both locales; their right-to-left lines come in the order the Linux
  # host would give them, which both pass as they stand.
  foreach(locale ja_JP.UTF-8 C.UTF-8)
    compare_environment(${locale} environment)
    string(REGEX REPLACE "[._].*" "" name "${locale}")
    foreach(encoding cp1252 utf-8)
      add_test(NAME windows.code_pages_as_linux.${encoding}.${name}
        COMMAND ${CMAKE_COMMAND}
          -DSCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/compare/code_pages.js
          -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/code-pages-${encoding}-${name}
          "-DLINUX_COMMAND=${SWFGEN_LINUX_BUILD}/tools/swfgen-host/swfgen-host|--text-encoding|${encoding}|--no-bidi"
          "-DWINDOWS_COMMAND=${SWFGEN_RUN_PREFIX}$<TARGET_FILE:swfgen-host>|--text-encoding|${encoding}|--no-bidi"
          "-DENVIRONMENT=${environment}"
          "-DSCRIPT_ARGS=${encoding}"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/compare_platforms.cmake)
    endforeach()
  endforeach()

  # Random calls, valid and invalid, in the C locale: the same results,
  # messages and movies (tools/differential.cmake chooses the seed).
  compare_environment(C.UTF-8 environment)
  add_test(NAME windows.differential
    COMMAND ${CMAKE_COMMAND}
      -DSCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/compare/differential.js
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/differential
      "-DLINUX_COMMAND=${SWFGEN_LINUX_BUILD}/tools/swfgen-host/swfgen-host"
      "-DWINDOWS_COMMAND=${SWFGEN_RUN_PREFIX}$<TARGET_FILE:swfgen-host>"
      "-DENVIRONMENT=${environment}"
      -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/differential.cmake)
  # The same through UTF-8 hosts, most calls in code page 65001.
  add_test(NAME windows.differential.utf8
    COMMAND ${CMAKE_COMMAND}
      -DSCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/compare/differential.js
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/differential-utf8
      "-DLINUX_COMMAND=${SWFGEN_LINUX_BUILD}/tools/swfgen-host/swfgen-host|--text-encoding|utf-8"
      "-DWINDOWS_COMMAND=${SWFGEN_RUN_PREFIX}$<TARGET_FILE:swfgen-host>|--text-encoding|utf-8"
      "-DENVIRONMENT=${environment}" -DENCODING=utf-8
      -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/differential.cmake)
endif()
