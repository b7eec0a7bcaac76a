#!/bin/sh
# The installed commands' documentation: every command and option that the program's --help names is
# in the manual page and is offered by the bash completion, which is where bash looks for it.
# Usage: check-commands.sh ROOT   (the installed prefix: ROOT/lib/vantrell/vantrell, ROOT/share/...)
set -eu
root=$1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

program="$root/lib/vantrell/vantrell"
completion="$root/share/bash-completion/completions/vantrell"
man_page="$root/share/man/man1/vantrell.1.gz"
[ -f "$completion" ] || fail "no completion at share/bash-completion/completions/vantrell"
[ -f "$man_page" ] || fail "no manual page"
[ "$failures" -eq 0 ] || exit 1

# What bash offers for the words typed so far (the last one being completed).
offered() {
    bash -c '. "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _vantrell; echo "${COMPREPLY[*]}"' \
        _ "$completion" "$@"
}
[ "$(bash -c '. "$1"; complete -p vantrell' _ "$completion")" = "complete -F _vantrell vantrell" ] ||
    fail "the completion does not register for the command vantrell"

# The manual as man shows it (hyphens as typed).
text=$(zcat "$man_page" | sed 's/\\-/-/g')
commands=$(LC_ALL=C.UTF-8 "$program" --help | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p')
[ -n "$commands" ] || fail "--help names no command"
for command in $commands; do
    printf '%s\n' "$text" | grep -q "^\\\\fB$command\\\\fR" || fail "the manual has no entry for $command"
    case " $(offered vantrell "") " in *" $command "*) ;; *) fail "the completion does not offer $command" ;; esac
    options=$(LC_ALL=C.UTF-8 "$program" "$command" --help | grep -o -- '--[a-z][a-z]*' | sort -u)
    for option in $options; do
        printf '%s\n' "$text" | grep -q -- "$option" || fail "the manual does not mention $command $option"
        case " $(offered vantrell "$command" --) " in
        *" $option "*) ;;
        *) fail "the completion does not offer $option after $command" ;;
        esac
    done
done
for section in COMMANDS "EXIT STATUS"; do
    printf '%s\n' "$text" | grep -q "^\.SH \"\?$section" || fail "the manual has no section $section"
done

[ "$failures" -eq 0 ] || { echo "$failures command documentation check(s) failed" >&2; exit 1; }
echo "commands in the manual page and the completion: ok"
