# bash completion for swfgen: the subcommands, each subcommand's options as
# its own --help lists them, and the values of options with a known set:
# font families and colour names as swfgen fonts and swfgen colours list
# them.
_swfgen()
{
    local cur prev words cword
    _init_completion || return

    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --module) ((i++)) ;;
            -*) ;;
            *) command=${words[i]}; break ;;
        esac
    done

    if [[ -z $command ]]; then
        if [[ $prev == --module ]]; then
            _filedir '@(so|dll)'
        elif [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W '--help --help-all --version --module' -- "$cur"))
        else
            COMPREPLY=($(compgen -W 'text moving graph batch fonts colours run render preview export inspect' -- "$cur"))
        fi
        return
    fi

    case $prev in
        -o | --output)
            case $command in
                render) _filedir '@(png|gif|apng|webm)' ;;
                export) _filedir '@(svg|html|htm|json|lottie)' ;;
                *) _filedir '@(swf|svg|html|htm|json|lottie|png|gif|apng|webm)' ;;
            esac
            return ;;
        -i | --input) _filedir '@(csv|tsv|txt|json)'; return ;;
        --text-file | --browser) _filedir; return ;;
        --player-dir) _filedir -d; return ;;
        --font)
            local family
            while IFS= read -r family; do
                [[ $family == "$cur"* ]] && COMPREPLY+=("$(printf '%q' "$family")")
            done < <("$1" fonts 2>/dev/null)
            return ;;
        --encoding) COMPREPLY=($(compgen -W 'auto utf-8 shift-jis' -- "$cur")); return ;;
        --delimiter) COMPREPLY=($(compgen -W ', ; tab' -- "$cur")); return ;;
        --code-page) COMPREPLY=($(compgen -W '932 1252 65001' -- "$cur")); return ;;
        --quality) COMPREPLY=($(compgen -W 'low medium high' -- "$cur")); return ;;
        --layout) COMPREPLY=($(compgen -W 'slides grouped' -- "$cur")); return ;;
        --palette) COMPREPLY=($(compgen -W 'default safe' -- "$cur")); return ;;
        --format)
            local formats='swf svg html lottie dotlottie png gif apng webm'
            case $command in
                render) formats='png gif apng webm' ;;
                export) formats='svg html lottie dotlottie' ;;
            esac
            COMPREPLY=($(compgen -W "$formats" -- "$cur"))
            return ;;
        --color | --bgcolor | --colors)
            COMPREPLY=($(compgen -W '$("$1" colours 2>/dev/null | cut -d" " -f1)' -- "$cur"))
            return ;;
        --swf) _filedir swf; return ;;
        --lang) COMPREPLY=($(compgen -W 'ja en' -- "$cur")); return ;;
        --frames)
            [[ $command == render ]] && COMPREPLY=($(compgen -W 'all' -- "$cur"))
            return ;;
        --size | --width | --height | --delay | --scale | --alpha | --rotate | --dx | --dy | \
        --rate | --label | --title | --frame | --click | --port | --slide-seconds | \
        --length | --glyph-scale | -j | --jobs | --name)
            return ;;
    esac

    if [[ $cur == -* ]]; then
        # The help read from a pipe: _parse_help would split a program path
        # that holds a space.
        local options
        options=$("$1" "$command" --help 2>/dev/null | _parse_help -)
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $command in
        run) _filedir js ;;
        graph) _filedir '@(csv|tsv|txt|json)' ;;
        batch) _filedir '@(csv|tsv|txt|json|jsonl|ndjson)' ;;
        render | preview | export | inspect) _filedir '@(swf)' ;;
    esac
} &&
    complete -F _swfgen swfgen
