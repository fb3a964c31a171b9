# bash completion for tarvelle-monitorctl                -*- shell-script -*-
# The verbs come from the program's own --help, so that a verb added there is
# completed too; the names of checks and applications from the running
# owner's status (status --json), asked of the endpoint given on the line.

# The first word of each command in --help's list, and those after a comma
# ("set 3|4, release 3|4").
_tarvelle_monitorctl_verbs()
{
    # In English, which the commands are in whatever the language.
    LC_ALL=C LANGUAGE= "$1" --help 2>/dev/null | awk '
        /^Commands:/ { inside = 1; next }
        inside && /^$/ { exit }
        inside && /^  [a-z]/ {
            # The command column only: the descriptions are aligned at the
            # 28th character.
            column = substr($0, 3, 25)
            n = split(column, parts, ", ")
            for (i = 1; i <= n; i++) {
                sub(/^ +/, "", parts[i]); split(parts[i], words, " ")
                if (words[1] ~ /^[a-z][a-z-]*$/ && !seen[words[1]]++) print words[1]
            }
        }'
}

# The "name" of each entry in the status' list FIELD (an array of objects or
# of names, or an object keyed by name), read from the compact JSON line.
_tarvelle_monitorctl_names()
{
    local program=$1 field=$2
    shift 2
    "$program" "$@" --timeout 2 status --json 2>/dev/null | awk -v field="$field" '
        {
            s = $0; depth = 0; key = ""; list = 0; map = 0
            while (s != "") {
                c = substr(s, 1, 1)
                if (c == "\"") {
                    match(s, /^"([^"\\]|\\.)*"/)
                    text = substr(s, 2, RLENGTH - 2); s = substr(s, RLENGTH + 1)
                    sub(/^[ \t]*/, "", s)
                    iskey = substr(s, 1, 1) == ":"
                    if (list && map && iskey && depth == list) print text
                    if (list && !map && !iskey && (depth == list || (depth == list + 1 && key == "name")))
                        print text
                    if (iskey) key = text
                    continue
                }
                if (c == "[" || c == "{") {
                    depth++
                    if (!list && depth == 2 && key ~ ("^(" field ")$")) { list = depth; map = c == "{" }
                } else if (c == "]" || c == "}") {
                    if (depth == list) list = 0
                    depth--
                } else if (c == ",") {
                    key = ""
                }
                s = substr(s, 2)
            }
        }'
}

_tarvelle_monitorctl()
{
    local cur prev words cword
    _init_completion || return

    case $prev in
        --endpoint)
            _filedir
            return
            ;;
        --timeout | -n | --lines)
            return
            ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--json -n --lines -f --follow --endpoint --timeout --help
            --version' -- "$cur"))
        return
    fi

    # The verb and its arguments, with the options left out; the endpoints
    # given go to the owner asked for names.
    local i verb="" endpoints=() args=()
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --endpoint)
                endpoints+=(--endpoint "${words[i + 1]}")
                ((i++))
                ;;
            --timeout | -n | --lines) ((i++)) ;;
            -*) ;;
            *)
                if [[ -z $verb ]]; then verb=${words[i]}; else args+=("${words[i]}"); fi
                ;;
        esac
    done
    local program=${words[0]}

    if [[ -z $verb ]]; then
        COMPREPLY=($(compgen -W "$(_tarvelle_monitorctl_verbs "$program")" -- "$cur"))
        return
    fi
    local choices=""
    case $verb:${#args[@]} in
        pulse:0 | set:0 | release:0) choices="3 4" ;;
        pulse:1) choices="reset power" ;;
        test:0) choices="1 2" ;;
        period:0) choices="1 2 3 4 5 6 7 8 9" ;;
        checks:0 | check-set:0 | check-remove:0 | check-test:0)
            choices=$(_tarvelle_monitorctl_names "$program" checks "${endpoints[@]}") ;;
        app:0) choices="kick register extend fail unregister list exec" ;;
        app:1)
            case ${args[0]} in
                kick | register | extend | fail | unregister | exec)
                    choices=$(_tarvelle_monitorctl_names "$program" "applications|apps" "${endpoints[@]}")
                    ;;
            esac
            ;;
    esac
    COMPREPLY=($(compgen -W "$choices" -- "$cur"))
} &&
    complete -F _tarvelle_monitorctl tarvelle-monitorctl

# ex: filetype=sh
