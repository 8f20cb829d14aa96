#!/usr/bin/env bash
# Installs what is needed, builds, and runs the README's quick start in
# demo/ (ignored by git): a title and an animated banner as SVG, a chart as
# an HTML page, its movie and a PNG of its first slide.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
export PATH=$PWD/build/tools/swfgen:$PATH
mkdir -p demo && cd demo
swfgen text "こんにちは、swfgen!" --size 40 --color '#1A4D8F' -o hello.svg
swfgen moving "動く文字 Moving text" --size 36 --dy 30 --color '#B3261E' -o moving.svg --animate
swfgen graph ../examples/temperatures.csv --label city --title Temperature -o chart.html --swf chart.swf
swfgen render chart.swf -o chart.png
echo
echo "The demo is in $PWD/:"
echo "  open chart.html, hello.svg and moving.svg in a browser; chart.png is the chart's first slide."
