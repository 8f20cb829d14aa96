#!/usr/bin/env bash
# Movies a second: COUNT titles (10,000 by default) made by one
# `swfgen batch` and by COUNT `swfgen text` processes under xargs -P, each
# on tmpfs (/dev/shm) and on disk (DISK_DIR, by default a folder in
# BUILD_DIR). Every run starts from an empty folder and is checked to have
# written every movie; the batch is then run again over its movies, which
# are all up to date.
#   bench/batch-bench.sh BUILD_DIR [COUNT] [DISK_DIR]
set -euo pipefail

build=${1:?usage: bench/batch-bench.sh BUILD_DIR [COUNT] [DISK_DIR]}
count=${2:-10000}
disk=${3:-$build/batch-bench}
swfgen=$(realpath "$build/tools/swfgen/swfgen")
tmpfs=/dev/shm/swfgen-batch-bench.$$
workers=$(nproc)
trap 'rm -rf "$tmpfs" "$disk/run"' EXIT

now() { date +%s.%N; }

# Empties DIR/run, with a jobs file of count titles in it.
prepare() {
  rm -rf "$1/run"
  mkdir -p "$1/run/out"
  {
    echo "text,output"
    seq 1 "$count" | sed 's|.*|Title &,out/t&.swf|'
  } >"$1/run/jobs.csv"
}

# Says "NAME: N movies in S s, R a second" once every movie is there.
report() {
  local name=$1 dir=$2 start=$3 end=$4 made
  made=$(find "$dir/run/out" -name '*.swf' | wc -l)
  if [ "$made" -ne "$count" ]; then
    echo "$name: $made of $count movies written" >&2
    exit 1
  fi
  awk -v n="$count" -v s="$start" -v e="$end" -v name="$name" \
    'BEGIN { printf "%-28s %6d movies in %6.2f s, %7.0f a second\n", name, n, e - s, n / (e - s) }'
}

batch() {
  local name=$1 dir=$2 start end
  prepare "$dir"
  start=$(now)
  (cd "$dir/run" && "$swfgen" batch jobs.csv >/dev/null)
  end=$(now)
  report "batch ($name)" "$dir" "$start" "$end"
}

# The same batch run again over its files: every job up to date.
again() {
  local name=$1 dir=$2 start end summary
  prepare "$dir"
  (cd "$dir/run" && "$swfgen" batch jobs.csv >/dev/null)
  start=$(now)
  summary=$(cd "$dir/run" && "$swfgen" batch jobs.csv)
  end=$(now)
  if [[ $summary != *", $count up to date" ]]; then
    echo "batch again ($name): $summary" >&2
    exit 1
  fi
  report "batch again ($name)" "$dir" "$start" "$end"
}

processes() {
  local name=$1 dir=$2 start end
  prepare "$dir"
  start=$(now)
  (cd "$dir/run" && seq 1 "$count" |
    xargs -P "$workers" -I{} "$swfgen" text "Title {}" -o out/t{}.swf >/dev/null)
  end=$(now)
  report "xargs -P $workers ($name)" "$dir" "$start" "$end"
}

mkdir -p "$tmpfs" "$disk"
echo "$(nproc) cores; disk: $(df --output=fstype "$disk" | tail -1) at $disk"
batch tmpfs "$tmpfs"
batch disk "$disk"
again disk "$disk"
processes tmpfs "$tmpfs"
processes disk "$disk"
