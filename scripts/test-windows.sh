#!/usr/bin/env bash
# The Windows stage: cross-builds the 32-bit module and its test programs
# into build-win32/ and runs them under Wine (a prefix of the build's own,
# no display), the comparison with the Linux build in $1 (default
# build-asan, which must be built already) included.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
linux_build=${1:-build-asan}
scripts/build-windows.sh -DSWFGEN_LINUX_BUILD="$PWD/$linux_build"

# One Wine server for the whole run instead of one per program; it is ended,
# for this prefix only, when the stage ends.
export WINEPREFIX=$PWD/build-win32/wineprefix
if [[ ! -f $WINEPREFIX/.swfgen-ready ]]; then
  build-win32/wine-run wineboot --init >/dev/null 2>&1
fi
wineserver -k 2>/dev/null || true  # one left over, or the build's, still up
wineserver -p
trap 'wineserver -k || true' EXIT
# Wine's own services start with the first program and then live as long
# as the server: started here, they hold no test's output pipes open.
build-win32/wine-run wineboot </dev/null >/dev/null 2>&1
# The differential test's calls change with each run; the seed is printed
# so that scripts/differential.sh can make them again.
export SWFGEN_DIFFERENTIAL_SEED=${SWFGEN_DIFFERENTIAL_SEED:-$((RANDOM * 32768 + RANDOM))}
echo "differential test: seed $SWFGEN_DIFFERENTIAL_SEED"
# Seen here: Wine 8 now and then (a few in a thousand programs, under a
# heavy load) dies of SIGSEGV in its own exit path after the program has
# ended, its tests passed. A failed test runs once more; one that fails for
# a reason of its own fails again.
ctest --test-dir build-win32 --output-on-failure -j"$(nproc)" --repeat until-pass:2
echo "Windows stage: $((SECONDS - start)) s"
