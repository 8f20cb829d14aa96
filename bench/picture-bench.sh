#!/usr/bin/env bash
# Pictures drawn in process against the same pictures played in the
# emulator (--player ruffle), each a whole process timed by farm-bench:
# a title PNG (render and the one-step text -o), a 60-frame moving GIF,
# and a batch of COUNT title PNGs at -j 1, 2, 4, 8 and every core (the
# emulator's batch is timed on RUFFLE_COUNT movies). Then the sizes of a
# 48-frame moving GIF, APNG and WebP, against gifsicle -O3 of the same
# GIF where gifsicle is installed.
#   bench/picture-bench.sh BUILD_DIR [COUNT] [RUFFLE_COUNT]
set -euo pipefail

build=${1:?usage: bench/picture-bench.sh BUILD_DIR [COUNT] [RUFFLE_COUNT]}
count=${2:-1000}
ruffleCount=${3:-60}
swfgen=$(realpath "$build/tools/swfgen/swfgen")
root=$(cd "$(dirname "$0")/.." && pwd)
work=/dev/shm/swfgen-picture-bench.$$
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"
cd "$work"

"$swfgen" text "Spring sale" -o title.swf >/dev/null
"$swfgen" moving "Welcome to swfgen" --length 60 -o moving.swf >/dev/null

echo "== a title PNG, render (in process vs the emulator)"
farm-bench -n 10 --vs "$swfgen render title.swf -o t-ruffle.png --player ruffle" -- \
  "$swfgen" render title.swf -o t.png
echo "== a title PNG, one step: swfgen text ... -o t.png"
farm-bench -n 20 -- "$swfgen" text "Spring sale" -o t1.png
echo "== a 60-frame moving GIF (in process vs the emulator)"
farm-bench -n 5 --timeout 300 --vs "$swfgen render moving.swf -o m-ruffle.gif --player ruffle" -- \
  "$swfgen" render moving.swf -o m.gif

# COUNT title PNGs from one jobs file, remade each run.
{
  echo "text,output"
  seq 1 "$count" | sed 's|.*|Title &,out/t&.png|'
} >jobs.csv
mkdir -p out
for j in 1 2 4 8 "$(nproc)"; do
  echo "== a batch of $count title PNGs at -j $j"
  farm-bench -n 3 --timeout 600 -- "$swfgen" batch jobs.csv --force-all -j "$j"
done
test "$(find out -name '*.png' | wc -l)" -eq "$count"

# The emulator's batch: render's several movies, -j pages at once.
mkdir -p movies ruffle
for i in $(seq 1 "$ruffleCount"); do cp title.swf "movies/t$i.swf"; done
echo "== $ruffleCount title PNGs, render -o %n.png: in process vs the emulator (-j 4)"
farm-bench -n 3 --timeout 900 \
  --vs "$swfgen render $(echo movies/*.swf) -o ruffle/%n.png --player ruffle -j 4" -- \
  "$swfgen" render $(echo movies/*.swf) -o ruffle/%n.png

echo "== sizes of the 48-frame examples/moving.swf"
for ext in gif apng webp; do "$swfgen" render "$root/examples/moving.swf" -o "m48.$ext" >/dev/null; done
"$swfgen" render "$root/examples/moving.swf" -o m48-ruffle.gif --player ruffle >/dev/null
for f in m48.gif m48.apng m48.webp m48-ruffle.gif; do printf '%-16s %8d bytes\n' "$f" "$(stat -c %s "$f")"; done
if command -v gifsicle >/dev/null; then
  gifsicle -O3 m48.gif -o m48-O3.gif
  gifsicle -O3 m48-ruffle.gif -o m48-ruffle-O3.gif
  printf '%-16s %8d bytes (gifsicle -O3 of m48.gif)\n' m48-O3.gif "$(stat -c %s m48-O3.gif)"
  printf '%-16s %8d bytes (gifsicle -O3 of the emulator'"'"'s frames)\n' m48-ruffle-O3.gif "$(stat -c %s m48-ruffle-O3.gif)"
fi
