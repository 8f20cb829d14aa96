# The Windows test pieces: the notes library stand-ins, the module's tables
# and the script host without any notes library.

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

# The module's tables: QX_InitWrapper the one export; GDI, the kernel and
# the C runtime the only imports.
add_test(NAME windows.module_tables
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DMODULE=$<TARGET_FILE:swfgen>
    -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/check_module_tables.cmake)

# No notes library at all: the module still loads and registers.
swfgen_host_script(no_notes_library ${CMAKE_CURRENT_SOURCE_DIR}/notes/no_notes_library.js
  ENVIRONMENT "WINEPATH=")

