# Cross-builds the 32-bit Windows module with Debian's mingw-w64 (the posix
# thread model, whose libstdc++ has std::mutex and std::thread, which
# GoogleTest needs). Programs built for the target run through Wine, in the
# prefix that cmake/wine-run.sh.in sets up in the build tree.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(SWFGEN_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${SWFGEN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SWFGEN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${SWFGEN_MINGW_PREFIX}-windres)
set(CMAKE_OBJDUMP ${SWFGEN_MINGW_PREFIX}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${SWFGEN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every SWF term is a double truncated to an integer, and the Linux build
# computes it in SSE2 double precision. The default i686 code keeps
# intermediates in the x87's 80-bit registers, so a product such as
# 100 * 2.56 comes out just above 256 and truncates one lower than on Linux:
# the movies would differ. SSE2 arithmetic rounds every step to double, as
# on x86-64.
#
# Windows only promises a 4-byte aligned stack on entry (the host's calls,
# GDI callbacks), so GCC must not assume the 16 bytes that SSE spills need:
# it realigns where a function needs it.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")

# The C++ runtime, libgcc and winpthreads are linked in, so that the DLL and
# the test programs need nothing beside them but Windows' own libraries and
# its C runtime (msvcrt.dll).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
