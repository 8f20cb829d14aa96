#!/usr/bin/env bash
# The bash completion of swfgen, as bash-completion loads it: each case is
# the words typed and a word the completion must offer.
#   completion-test.sh SWFGEN COMPLETION
set -u
swfgen=$1
source /usr/share/bash-completion/bash_completion
source "$2"

offers() {
    local expected=$1
    shift
    COMP_WORDS=("$swfgen" "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _swfgen "$swfgen" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local word
    for word in "${COMPREPLY[@]}"; do
        [[ $word == "$expected" ]] && return 0
    done
    echo "swfgen $*<TAB>: offers '${COMPREPLY[*]}', not '$expected'" >&2
    failed=1
}

failed=0
offers moving mo
offers --version --ver
offers --no-loop moving --no
offers --text-file text --text
offers --delimiter graph -i x.csv --del
offers shift-jis graph --encoding sh
offers high render x.swf --quality h
offers grouped graph --layout g
offers safe graph --palette s
offers --lenient graph x.csv --len
offers --transparent render x.swf --tra
offers all render x.swf -o x.gif --frames a
offers IPAGothic text --font IPAG
offers batch ba
offers colours col
offers -o render x.swf -
offers --glyph-scale moving --gly
offers --slide-seconds graph --sli
offers --jobs batch jobs.csv --jo
offers cornflowerblue text --color cornf
offers red moving --bgcolor re
offers webm text --format we
offers apng render x.swf --format ap
exit $failed
