#!/usr/bin/env bash
# Writes a fixed set of movies with one build, for comparing two builds byte
# for byte: every face installed here, Latin and Japanese, half-width,
# ideographic space, a line past one font, every moving mode and option,
# charts from CSV and JSON, and the refusals. A change that should keep the
# bytes keeps `diff -r` of two sets empty:
#   scripts/movie-set.sh build before/ ; (change, rebuild) ;
#   scripts/movie-set.sh build after/  ; diff -r before after
# Each command's exit code and output go to log.txt beside the movies, with
# the folder's own path taken out.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: movie-set.sh BUILD_DIR OUT_DIR}" && pwd)
mkdir -p "${2:?usage: movie-set.sh BUILD_DIR OUT_DIR}"
out=$(cd "$2" && pwd)
swfgen=$build/tools/swfgen/swfgen
host=$build/tools/swfgen-host/swfgen-host
data=$root/tests/data
log=$out/log.txt
: >"$log"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

run() {
  local name=$1
  shift
  local output status
  output=$(cd "$out" && "$@" 2>&1)
  status=$?
  printf '== %s (exit %d)\n%s\n' "$name" "$status" "$(o=${output//$out/OUT}; printf %s "${o//$root/ROOT}")" >>"$log"
}

# Text and moving movies at the module's own stage, which a build that
# fits its stages to the ink by default keeps under --exact-size.
exact=()
if "$swfgen" text --help 2>/dev/null | grep -q -- --exact-size; then
  exact=(--exact-size)
fi

movie() {
  local name=$1
  shift
  case $1 in
    text | moving) run "$name" "$swfgen" "$@" "${exact[@]}" -o "$name.swf" ;;
    *) run "$name" "$swfgen" "$@" -o "$name.swf" ;;
  esac
}

kanji=$(printf '%s' 一二三四五六七八九十百千万円年月日時分秒上下左右前後東西南北春夏秋冬山川田林森木火水金土天気雨雪風花鳥虫魚犬猫牛馬羊豚米麦茶酒肉野菜果実赤青白黒黄緑紫茶色光影音声言語文字書読話聞見行来帰出入開閉始終早遅高低長短大小多少新古若老男女父母兄弟姉妹子孫友人名前家族親戚先生学校教室授業宿題試験合格卒業入学会社仕事休日旅行電車駅空港飛行機船車道路橋町村市県国世界地球宇宙星月太陽海湖池島岸港)
long=""
for _ in 1 2 3 4; do long+=$kanji; done

# Text movies: each face, Latin and Japanese.
movie text-default text
for face in "DejaVu Sans" "DejaVu Serif" "DejaVu Sans Mono" FreeSans FreeSerif FreeMono \
  IPAGothic IPAPGothic "Liberation Sans" "Liberation Serif" "Liberation Mono"; do
  slug=${face// /-}
  movie "text-latin-$slug" text "The quick brown fox, 0123456789!" --font "$face" --size 28
  movie "text-japanese-$slug" text "日本語のテキスト、カナ" --font "$face" --size 28
done
movie text-halfwidth text "ｶﾀｶﾅ ﾃｽﾄ ｡｢｣ abc" --font IPAGothic --size 24
movie text-ideographic-space text "全角　空白" --font IPAGothic --size 24
movie text-past-one-font text "$long" --font IPAGothic --size 12
movie text-colours text "Colours" --font "DejaVu Sans" --size 40 --color "#ff8000" --bgcolor navy
movie text-large text "Ag" --font "Liberation Sans" --size 1000
movie text-one-pixel text "tiny" --font "DejaVu Sans" --size 1
movie text-empty text "" --font "DejaVu Sans"

# Animated text: modes, directions and options.
movie moving-default moving
movie moving-hide moving "ABC あいう" --font IPAGothic --hide
movie moving-right moving "ABC あいう" --font IPAGothic --from-right --dx 20 --dy -10
movie moving-hide-right moving "Moving" --font "DejaVu Sans" --hide --from-right --frames 40 --delay 2
movie moving-no-loop moving "Once" --font "DejaVu Sans" --no-loop
movie moving-rate moving "Fast" --font FreeSans --rate 30 --frames 90
movie moving-effects moving "Spin" --font "Liberation Sans" --scale 50 --alpha 60 --rotate 720
movie moving-japanese moving "日本語のテキスト" --font IPAPGothic --size 40 --frames 80 --delay 3

# Charts: the sample, CSV, JSON, several fonts' worth of labels.
movie graph-sample graph
movie graph-csv graph "$data/temperatures.csv" --label city --title 気温 --width 640 --height 480
movie graph-json graph -i "$data/sales.json" --label 2
movie graph-semicolon graph "$data/semicolon.csv" --lenient
movie graph-tabs graph "$data/tabs.tsv"
movie graph-shift-jis graph "$data/shift-jis.csv"
{
  printf 'label,a,b,c\n'
  for i in $(seq 0 59); do printf '%s%d,%d,%d.5,-%d\n' "${kanji:$((i * 3)):3}" "$i" $((i * 3)) "$i" $((i % 7)); done
} >"$out/many-labels.csv"
movie graph-many-labels graph "$out/many-labels.csv" --title "$kanji"
rm -f "$out/many-labels.csv"

# Refusals: nothing written, and the same messages.
movie refused-size text "A" --size 4000
movie refused-scale moving "AB" --scale 99999999
movie refused-width graph --width 70000
movie refused-header-only graph "$data/header-only.csv"

# The script host's scenarios, the same calls the Windows comparison makes.
mkdir -p "$out/scenarios"
run scenarios bash -c "cd scenarios && '$host' '$root/tests/compare/scenarios.js' '$out/scenarios'"
