#!/usr/bin/env bash
# Writes the sample movies with make-examples.js and renders them to PNG.
# Needs a build (scripts/build.sh) and the player tools (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")"
swfgen=${SWFGEN:-../build/tools/swfgen/swfgen}

"$swfgen" run make-examples.js
"$swfgen" render hello.swf -o hello.png
"$swfgen" render moving.swf -o moving-frame12.png --frame 12
"$swfgen" render moving.swf -o moving.png --frame 48
"$swfgen" render chart.swf -o chart.png
"$swfgen" render chart.swf -o chart-tokyo.png --click 426,33   # the grey button: next row
