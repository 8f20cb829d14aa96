#!/usr/bin/env bash
# Installs what is needed, checks the C++ layout, builds once with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test: the C++ suites under the
# sanitizers, then the player tests in headless Chromium, then the Windows
# module's tests under Wine and the comparison of its movies with Linux's,
# then the fuzz targets briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
scripts/build.sh --sanitize
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
if [[ -d tests/player ]]; then
  SWFGEN_BUILD=build-asan node --test --test-concurrency=1 tests/player/
fi
scripts/test-windows.sh build-asan
# The fuzz targets, half a minute each, where clang and libFuzzer are.
if command -v clang++ >/dev/null; then
  scripts/fuzz.sh 30
fi
