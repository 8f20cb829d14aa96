#!/usr/bin/env bash
# The random differential test at any length: N calls (default 300) from
# SEED (default a new one) through the Linux build in $SWFGEN_LINUX_BUILD
# (default build) and the Windows module under Wine, which the Windows stage
# builds (scripts/test-windows.sh). Every result, message and movie must be
# the same; the first call that differs is printed as a script that
# replays it alone. With utf-8 the calls are those of UTF-8 hosts.
#   scripts/differential.sh [N [SEED [utf-8]]]
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=${SWFGEN_LINUX_BUILD:-build}
if [[ ! -f build-win32/CTestTestfile.cmake ]]; then
  scripts/build-windows.sh -DSWFGEN_LINUX_BUILD="$PWD/$linux_build"
fi
export SWFGEN_DIFFERENTIAL_CALLS=${1:-300}
if [[ -n ${2:-} ]]; then export SWFGEN_DIFFERENTIAL_SEED=$2; fi
test='^windows\.differential$'
if [[ ${3:-} == utf-8 ]]; then test='^windows\.differential\.utf8$'; fi
ctest --test-dir build-win32 -R "$test" --output-on-failure \
  --timeout 0 -V | grep -v '^[0-9]*: Test command:'
