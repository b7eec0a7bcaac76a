#!/bin/sh
# The real program on GNOME's compositor, driven with real keys through mutter's remote-desktop
# interface: the help viewer, the About box, the date dialog, the period dialog and a question each
# open in front of the main window with the keys, close with Esc (or their safe answer on Enter) and
# give the keys back; no window of the tool becomes the main window's parent; a range of days typed in
# the period dialog makes its spreadsheet; what is typed after them reaches kvl.dat; Esc closes the tool.
# Usage: wayland-mutter.sh <vantrell executable>   (inside tests/with-mutter.sh)
set -eu
exe=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/mutter-common.sh"
smoke_dir=$(mktemp -d)
trap smoke_cleanup EXIT
mkdir "$smoke_dir/log"
printf 'CREATOR=KVL 1.0\r\nDESCRIPTION=Kept\r\nOT=1:30\r\nDATE=2005-03-01\r\n' > "$smoke_dir/log/kvl.dat"
log="$smoke_dir/log/kvl.dat"
wlog="$smoke_dir/wayland.log"

(cd "$smoke_dir/log" && WAYLAND_DEBUG=1 exec "$exe" 2> "$wlog") &
first=$!
started_pids="$first"
wait_window Vantrell
wait_keys Vantrell "the window at its start"
echo "start: the window is up and has the keys"

# Opens a dialog with the keys given, sees it take the keys, closes it with the closing keys and sees
# the keys come back to the main window.
dialog_round() {
    title=$1 open=$2 close=$3
    # shellcheck disable=SC2086
    keys $open
    wait_window "$title"
    wait_keys "$title"
    check_main_window_free
    # shellcheck disable=SC2086
    keys $close
    wait_gone "$title"
    kill -0 "$first" || fail "closing \"$title\" closed the tool"
    wait_keys Vantrell "the main window after \"$title\""
    check_main_window_free
    echo "$title: in front with the keys, closed, the keys back in the window"
}

dialog_round "Vantrell Help" "-k F1" "-k Escape"
dialog_round "About Vantrell" "-M shift -k F10 -m shift a" "-k Escape"
dialog_round "Period Report" "-M alt -k p -m alt" "-k Escape"
# The date dialog, from the Date label's access key, picks the day after today by keyboard.
dialog_round "Date Selection" "-M alt -k t -m alt" "-k Right -k Return"

# A range of days typed into the period dialog, one day as the tool writes it, the other with dots;
# the spreadsheet button's access key from inside the field.
keys -M alt -k p -m alt
wait_window "Period Report"
wait_keys "Period Report"
keys -M alt -k d -m alt "2005-03-01" -M alt -k t -m alt "31.03.2005" -M alt -k s -m alt
wait_window vantrell
wait_keys vantrell "the question whether to open the spreadsheet"
keys -M alt -k n -m alt
wait_gone vantrell
wait_gone "Period Report"
wait_keys Vantrell "the main window after the period dialog"
csv=$(ls "$smoke_dir/log"/report-2005-03*.csv 2> /dev/null | head -n 1)
[ -n "$csv" ] && grep -q "2005-03-01,Kept" "$csv" || fail "the spreadsheet of the range typed is not written: $(ls "$smoke_dir/log")"
echo "period dialog: a range typed by keyboard, its spreadsheet written"

# A question that could change a number: Enter takes its safe answer, and nothing is added.
keys -M alt -k o -m alt "1,5" -M alt -k e -m alt "Typed on GNOME" -M alt -k a -m alt
wait_window vantrell
wait_keys vantrell "the question about 1,5"
keys -k Return
wait_gone vantrell
wait_keys Vantrell "the main window after the question"
sleep 0.5
! grep -q "DESCRIPTION=Typed on GNOME" "$log" || fail "Enter on the question about 1,5 added the entry"
echo "question: Enter kept the entry out"

# Typing after every dialog reaches the form: the entry goes in with its date.
keys -M alt -k o -m alt -M ctrl -k a -m ctrl "1:30" -M alt -k a -m alt
wait_line "$log" "DESCRIPTION=Typed on GNOME" "the entry typed and added by keyboard is not in kvl.dat"
grep -A2 "DESCRIPTION=Typed on GNOME" "$log" | grep -q '^OT=1:30' || fail "the entry's OT is not 1:30"
grep -A2 "DESCRIPTION=Typed on GNOME" "$log" | grep -q '^DATE=[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' ||
    fail "the entry has not the picked date"
echo "typing: the entry added by keyboard is in kvl.dat"

keys -k Escape
wait_end "$first" 10
[ "$end_status" -eq 0 ] || fail "Esc ended the tool with status $end_status"
grep -q "DESCRIPTION=Typed on GNOME" "$log" || fail "the entry is gone after closing"
echo "close: Esc ended the tool, the log kept the entry"
