#!/bin/sh
# The real program as a native Wayland client, driven with real keys (wtype) and watched through the
# compositor's window tree (swaymsg): it starts; a date picked in the date dialog and an entry typed
# and added by keyboard reach kvl.dat, the focus coming back to the main window after each dialog; the
# window menu opens the About box; F1 opens the manual beside the window; a second start brings the
# window to the front with the desktop's activation token, and without one says that it could not;
# Esc closes it.
# Usage: wayland.sh <vantrell executable>   (inside tests/with-sway.sh)
set -eu
exe=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wayland-common.sh"
smoke_dir=$(mktemp -d)
trap smoke_cleanup EXIT
mkdir "$smoke_dir/log" "$smoke_dir/other"
printf 'CREATOR=KVL 1.0\r\nDESCRIPTION=Kept\r\nOT=1:30\r\nDATE=2005-03-01\r\n' > "$smoke_dir/log/kvl.dat"
log="$smoke_dir/log/kvl.dat"

# Starts the tool in a folder of the test; sets started to its process number.
start_in() {
    (cd "$smoke_dir/$1" && exec "$exe" 2> "$smoke_dir/err.$1") &
    started=$!
    started_pids="$started_pids $started"
}

# The first window's protocol traffic shows which activation token it hands the compositor.
(cd "$smoke_dir/log" && WAYLAND_DEBUG=1 exec "$exe" 2> "$smoke_dir/err.log") &
first=$!
started_pids="$started_pids $first"
wait_window "$first" Vantrell > /dev/null
wait_focus "$first" Vantrell "the window at its start"
echo "start: the window is up and has the focus"

# The focus starts on Quit: Tab twice reaches Select, whose date dialog opens on today.
keys -k Tab -k Tab -k space
wait_window "$first" "Date Selection" > /dev/null
wait_focus "$first" "Date Selection" "the date dialog"
keys -k Right -k Return
wait_gone "$first" "Date Selection"
wait_focus "$first" Vantrell "the main window after the date dialog"
echo "date dialog: picked by keyboard, the focus is back in the window"

# From Select on: Date, OT, Description, Add.
keys -k Tab -k Tab
keys "1:30"
keys -k Tab
keys "Typed on Wayland"
keys -k Tab -k space
wait_line "$log" "DESCRIPTION=Typed on Wayland" "the entry typed and added by keyboard is not in kvl.dat"
grep -A2 "DESCRIPTION=Typed on Wayland" "$log" | grep -q '^OT=1:30' || fail "the entry's OT is not 1:30"
grep -A2 "DESCRIPTION=Typed on Wayland" "$log" | grep -q '^DATE=[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' ||
    fail "the entry has not the picked date"
echo "add by keyboard: the entry is in kvl.dat"

# The window menu (Shift+F10), its About item by its access key; Esc closes the box.
keys -M shift -k F10 -m shift
keys a
wait_window "$first" "About Vantrell" > /dev/null
wait_focus "$first" "About Vantrell" "the About box"
keys -k Escape
wait_gone "$first" "About Vantrell"
wait_focus "$first" Vantrell "the main window after the About box"
echo "About box: opened from the window menu, closed by Esc"

# F1: the manual in its viewer, which takes the focus; Esc closes only the viewer.
keys -k F1
viewer=$(wait_window "$first" "Vantrell Help")
wait_focus "$first" "Vantrell Help" "the help viewer"
# The compositor places it: on the screen, and beside or over the main window.
main=$(window_line "$first" Vantrell)
set -- $(echo "$viewer" | cut -d' ' -f4-7) $(echo "$main" | cut -d' ' -f4-7)
[ "$1" -ge 0 ] && [ "$2" -ge 0 ] && [ $(($1 + $3)) -le 1280 ] && [ $(($2 + $4)) -le 1024 ] &&
    [ "$1" -le $(($5 + $7)) ] && [ "$5" -le $(($1 + $3)) ] && [ "$2" -le $(($6 + $8)) ] && [ "$6" -le $(($2 + $4)) ] ||
    fail "the help viewer is off the screen or away from the window: $viewer / $main"
keys -k Escape
wait_gone "$first" "Vantrell Help"
kill -0 "$first" || fail "Esc in the help viewer closed the tool"
wait_focus "$first" Vantrell "the main window after the help viewer"
echo "F1: the manual opened and closed"

# A window on another log takes the front; a second start on the first log, given no token, must say
# so and where the window is.
start_in other
other=$started
wait_window "$other" Vantrell > /dev/null
wait_focus "$other" Vantrell "the window on the other log"
before=$(md5sum < "$log")
(cd "$smoke_dir/log" && exec env -u XDG_ACTIVATION_TOKEN -u DESKTOP_STARTUP_ID "$exe" 2> "$smoke_dir/err.second") &
second=$!
wait_end "$second" 10
[ "$end_status" -eq 0 ] || { cat "$smoke_dir/err.second" >&2; fail "the second start without a token ended with $end_status"; }
grep -q "process $first, in the window titled \"Vantrell\".*activation token.*switch to that window" \
    "$smoke_dir/err.second" ||
    { cat "$smoke_dir/err.second" >&2; fail "the second start without a token did not say it had none, and where the window is"; }
# The window still asks the compositor to come forward, with a token of its own: GNOME shows that it
# wants attention, sway lets it through when the window had the user's input a short while ago.
sleep 0.5
if [ "$(window_line "$other" Vantrell | cut -d' ' -f2)" = 1 ]; then
    echo "second start without a token: told so, the focus stayed"
else
    echo "second start without a token: told so; the compositor let the window forward all the same"
fi

# A launcher as a desktop has one: Return in it starts the tool with the compositor's token.
/usr/bin/python3 "$here/../wayland/launcher.py" "$smoke_dir/log" \
    sh -c 'echo "${XDG_ACTIVATION_TOKEN:-${DESKTOP_STARTUP_ID:-}}" > "$2"; exec "$0" 2> "$1"' \
    "$exe" "$smoke_dir/err.launched" "$smoke_dir/token" > "$smoke_dir/launcher.out" &
launcher=$!
started_pids="$started_pids $launcher"
wait_window "$launcher" Launcher > /dev/null
wait_focus "$launcher" Launcher "the launcher"
tries=0
until grep -q launched "$smoke_dir/launcher.out"; do
    keys -k Return
    tries=$((tries + 1))
    [ $tries -lt 10 ] || fail "the launcher took no Return"
done
wait_focus "$first" Vantrell "the first window, after a second start with a token"
wait_line "$smoke_dir/err.launched" "process $first" "the launched second start said nothing of the first window"
grep -q "handed the desktop's activation token" "$smoke_dir/err.launched" ||
    { cat "$smoke_dir/err.launched" >&2; fail "the launched second start did not bring the window forward"; }
[ "$(md5sum < "$log")" = "$before" ] || fail "a second start touched kvl.dat"
token=$(cat "$smoke_dir/token")
[ -n "$token" ] || fail "the launcher gave no activation token"
grep -qF "activate(\"$token\"" "$smoke_dir/err.log" ||
    fail "the first window did not activate itself with the launcher's token $token"
kill "$launcher"
echo "second start with the launcher's token: the first window came to the front"

# Esc closes the tool; the log keeps the entry.
keys -k Escape
wait_end "$first" 10
[ "$end_status" -eq 0 ] || fail "Esc ended the tool with status $end_status"
grep -q "DESCRIPTION=Typed on Wayland" "$log" || fail "the entry is gone after closing"
kill -s TERM "$other"
wait_end "$other" 5
echo "close: Esc ended the tool, the log kept the entry"
