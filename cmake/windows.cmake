# The Windows build: the module, the script host and the tests side by side
# in the build folder (so that swfgen.dll is found beside the programs), the
# Wine runner for cross builds, and GoogleTest built from the sources Debian
# ships (the engine of the script host is built so on every platform).
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The two test builds of the host's notes library, one per calling
# convention, each in a folder of its own (both are QXNOTES.DLL).
set(SWFGEN_NOTES_CDECL_DIR ${CMAKE_BINARY_DIR}/notes-cdecl)
set(SWFGEN_NOTES_STDCALL_DIR ${CMAKE_BINARY_DIR}/notes-stdcall)

if(CMAKE_CROSSCOMPILING)
  # Runs a program of this build under Wine, in a prefix of the build's own.
  set(SWFGEN_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  set(SWFGEN_LOCALES ${CMAKE_BINARY_DIR}/locale)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in
    ${CMAKE_BINARY_DIR}/wine-run @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()
# What runs a program of this build in a test command (a|b|c lists).
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(SWFGEN_RUN_PREFIX "${CMAKE_CROSSCOMPILING_EMULATOR}|")
endif()

set(SWFGEN_CLI11_INCLUDE /usr/include/CLI CACHE PATH
  "Folder of the CLI11 headers (CLI/CLI.hpp)")
set(SWFGEN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
  "GoogleTest's source tree")

# CLI11 is header-only; its folder is linked into a folder of its own so
# that the rest of /usr/include (the Linux C library's headers) stays out of
# the Windows build.
set(cli11_root ${CMAKE_BINARY_DIR}/cli11-include)
file(MAKE_DIRECTORY ${cli11_root})
file(CREATE_LINK ${SWFGEN_CLI11_INCLUDE} ${cli11_root}/CLI SYMBOLIC)
add_library(swfgen_cli11 INTERFACE)
target_include_directories(swfgen_cli11 SYSTEM INTERFACE ${cli11_root})

if(SWFGEN_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${SWFGEN_GOOGLETEST_SOURCE}
    ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  foreach(lib gtest gtest_main gmock gmock_main)  # GTest::${lib} as well
    target_compile_options(${lib} PRIVATE -w)
  endforeach()
endif()
