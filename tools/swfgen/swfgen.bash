# bash completion for swfgen: the subcommands, each subcommand's options as
# its own --help lists them, and the values of options with a known set.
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
            COMPREPLY=($(compgen -W 'text moving graph fonts run render preview export inspect' -- "$cur"))
        fi
        return
    fi

    case $prev in
        -o | --output)
            case $command in
                render) _filedir '@(png|gif|apng|webm)' ;;
                export) _filedir '@(svg|html|htm)' ;;
                *) _filedir '@(swf|svg|html|htm)' ;;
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
        --format) COMPREPLY=($(compgen -W 'svg html' -- "$cur")); return ;;
        --swf) _filedir swf; return ;;
        --lang) COMPREPLY=($(compgen -W 'ja en' -- "$cur")); return ;;
        --frames)
            [[ $command == render ]] && COMPREPLY=($(compgen -W 'all' -- "$cur"))
            return ;;
        --size | --width | --height | --delay | --scale | --alpha | --rotate | --dx | --dy | \
        --rate | --label | --title | --frame | --click | --port | --color | --bgcolor | \
        --slide-seconds)
            return ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '$(_parse_help "$1" "$command --help")' -- "$cur"))
        return
    fi
    case $command in
        run) _filedir js ;;
        graph) _filedir '@(csv|tsv|txt|json)' ;;
        render | preview | export | inspect) _filedir '@(swf)' ;;
    esac
} &&
    complete -F _swfgen swfgen
