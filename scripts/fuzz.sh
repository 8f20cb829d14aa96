#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ and runs
# each for the given number of seconds (default 30), all at once. New inputs
# go to build-fuzz/corpus/TARGET, seeded from fuzz/corpus/TARGET; a finding
# is kept in build-fuzz/findings/TARGET and fails the run.
#   scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(script_call glyph_outline record_set file_url movie_export movie_model)
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DSWFGEN_FUZZ=ON -DSWFGEN_WERROR=ON \
  -DSWFGEN_TESTS=OFF -DSWFGEN_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/%/_fuzz}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
for target in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$target findings=build-fuzz/findings/$target
  mkdir -p "$corpus" "$findings"
  seeds=()
  [[ -d fuzz/corpus/$target ]] && seeds=("fuzz/corpus/$target")
  [[ $target == record_set ]] && seeds+=(tests/data)
  # Texts of several KB need inputs of that size.
  extra=()
  [[ $target == script_call ]] && extra=(-max_len=12000)
  # A call that takes a minute is a finding too; -timeout bounds one input.
  build-fuzz/fuzz/${target}_fuzz "$corpus" "${seeds[@]}" \
    -max_total_time="$seconds" -timeout=60 -print_final_stats=1 "${extra[@]}" \
    -artifact_prefix="$findings/" >"build-fuzz/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed=1; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "build-fuzz/$target.log")
  cov=$(grep -o 'cov: [0-9]*' "build-fuzz/$target.log" | tail -1)
  echo "fuzz $target: $status, ${runs:-0} inputs, $cov"
  if [[ $status == FAILED ]]; then
    tail -n 40 "build-fuzz/$target.log" >&2
  fi
done
exit $failed
