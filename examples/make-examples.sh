#!/usr/bin/env bash
# Writes the sample movies with make-examples.js and renders them: PNGs of
# single frames, a GIF of the animation, a picture of the preview page, and
# the movies as a page needs them: SVG, animated SVG and an HTML page.
# Needs a build (scripts/build.sh) and the player tools (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")"
swfgen=${SWFGEN:-../build/tools/swfgen/swfgen}

"$swfgen" run make-examples.js
"$swfgen" render hello.swf -o hello.png
"$swfgen" render moving.swf -o moving-frame12.png --frame 12
"$swfgen" render moving.swf -o moving.png --frame 48
"$swfgen" render moving.swf -o moving.gif
"$swfgen" render chart.swf -o chart.png
"$swfgen" render chart.swf -o chart-tokyo.png --click 426,33   # the grey button: next row
"$swfgen" export hello.swf -o hello.svg
"$swfgen" export moving.swf -o moving.svg --animate
"$swfgen" export chart.swf -o chart.html

# The readable chart, as a picture and as a slide show of 2 s a slide.
"$swfgen" render chart-readable.swf -o chart-readable.png
"$swfgen" render chart-readable.swf -o chart-readable.gif

# Each readable part alone, from the command line; the timed slide show
# plays by itself, so its animation keeps the movie's frame rate.
parts=$(mktemp -d)
page=$(mktemp -d)
trap 'rm -rf "$parts" "$page"' EXIT
chart() {
  local name=$1 title=$2
  shift 2
  "$swfgen" graph temperatures.csv --label city --title "$title" --width 480 --height 320 "$@" \
    -o "$parts/$name.swf" >/dev/null
}
for part in legend values axis buttons; do
  chart "$part" Temperature "--$part"
  "$swfgen" render "$parts/$part.swf" -o "chart-$part.png"
done
chart fit "Mean temperature of four Japanese cities, in degrees Celsius" --fit
"$swfgen" render "$parts/fit.swf" -o chart-fit.png
chart slides Temperature --slide-seconds 2
"$swfgen" render "$parts/slides.swf" -o chart-slides.apng
# Every row in one frame, and the colour-vision-safe palette.
chart grouped Temperature --layout grouped --readable
"$swfgen" render "$parts/grouped.swf" -o chart-grouped.png
chart safe Temperature --palette safe --legend --axis
"$swfgen" render "$parts/safe.swf" -o chart-safe.png

# The page that swfgen preview writes, as a browser shows it.
cp hello.swf "$page/"
"$swfgen" preview "$page/hello.swf" >/dev/null
sandbox=()
[[ $(id -u) -eq 0 ]] && sandbox=(--no-sandbox)  # Chromium's sandbox refuses root
chromium --headless "${sandbox[@]}" --use-angle=swiftshader --enable-unsafe-swiftshader \
  --hide-scrollbars --window-size=560,200 --virtual-time-budget=8000 \
  --screenshot="$PWD/preview.png" "file://$page/hello.html" 2>/dev/null
