#!/usr/bin/env bash
# Cross-builds the 32-bit Windows module and its test programs into
# build-win32/ (build-win32/swfgen.dll) with Debian's mingw-w64.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-win32
cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSWFGEN_WERROR=ON "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
