# Helpers for the smoke tests that drive the real program on mutter (sourced, not run), inside
# tests/with-mutter.sh: keys through mutter's remote-desktop interface (tests/mutter/input.py), and
# the client's own protocol log for its windows (tests/mutter/client-windows.py), since mutter keeps
# no window tree to ask. The program must run with WAYLAND_DEBUG=1 and its standard error in $wlog.
. "$(dirname "$0")/common.sh"
mutter_tools="$(cd "$(dirname "$0")/../mutter" && pwd)"

# Keys and text as wtype takes them (-k KEY, -M/-m MODIFIER, -s MS, TEXT); the client takes them in
# before the next step.
keys() {
    /usr/bin/python3 "$mutter_tools/input.py" "$@" -s 300
}

client_windows() {
    /usr/bin/python3 "$mutter_tools/client-windows.py" "$wlog"
}

# The line of client_windows of the window with exactly this title; empty when none.
window_line() {
    client_windows | awk -v title="$1" '{ name = $0; sub(/^[^ ]* [^ ]* /, "", name) } name == title { print; exit }'
}

wait_window() {
    tries=0
    until [ -n "$(window_line "$1")" ]; do
        tries=$((tries + 1))
        [ $tries -lt 300 ] || fail "no window \"$1\" (shown: $(client_windows | tr '\n' '|'))"
        sleep 0.1
    done
}

wait_gone() {
    tries=0
    while [ -n "$(window_line "$1")" ]; do
        tries=$((tries + 1))
        [ $tries -lt 100 ] || fail "the window \"$1\" stays"
        sleep 0.1
    done
}

# Waits until the keyboard goes to the window with this title: each try brings mutter's keyboard
# to the client anew, with a lone Shift.
wait_keys() {
    tries=0
    until [ "$(window_line "$1" | cut -d' ' -f1)" = 1 ]; do
        tries=$((tries + 1))
        [ $tries -lt 20 ] || fail "${2:-the window \"$1\"} did not get the keys (windows: $(client_windows | tr '\n' '|'))"
        /usr/bin/python3 "$mutter_tools/input.py"
    done
}

# No window of the tool is ever made a child of another: a child is kept behind its parent's
# modal dialogs, and the compositor then hands the keys to neither.
check_main_window_free() {
    line=$(window_line Vantrell)
    [ "$(echo "$line" | cut -d' ' -f2)" = - ] ||
        fail "the main window was made a child of \"$(echo "$line" | cut -d' ' -f2)\""
}

