# Checks the Windows module's export and import tables (objdump -p):
#   -DOBJDUMP=path  -DMODULE=swfgen.dll
# Exactly one export, QX_InitWrapper, undecorated; imports from GDI32,
# KERNEL32 and the C runtime (msvcrt) only.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${OBJDUMP} -p ${MODULE}
  RESULT_VARIABLE result OUTPUT_VARIABLE dump ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "objdump failed: ${errors}")
endif()

set(failures "")
# The [Ordinal/Name Pointer] Table lists the exported names, one a line.
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(([^\n]+\n)*)" _ "${dump}")
string(REGEX MATCHALL "\\] [^\n]+" exports "${CMAKE_MATCH_1}")
list(TRANSFORM exports REPLACE "^\\] " "")
if(NOT exports STREQUAL "QX_InitWrapper")
  list(APPEND failures "exports: ${exports}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
list(TRANSFORM imports REPLACE "^DLL Name: " "")
list(TRANSFORM imports TOUPPER)
list(SORT imports)
if(NOT imports STREQUAL "GDI32.DLL;KERNEL32.DLL;MSVCRT.DLL")
  list(APPEND failures "imports: ${imports}")
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "module tables:\n  ${text}")
endif()
message(STATUS "exports: ${exports}; imports: ${imports}")
