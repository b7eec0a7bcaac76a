# What the whole-process benchmarks share (sourced): a work folder removed at the end, a window
# manager as on a desktop, a clock in nanoseconds, medians, and waits that give up: a step that does
# not finish in its time is told, its program is ended, and the run goes on without its figure.
work=$(mktemp -d)
wm=""
failures=0
cleanup() {
    [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A desktop has a window manager; it is what maps the window and gives it the focus for Esc.
if command -v openbox >/dev/null 2>&1; then
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        tries=$((tries + 1)); [ $tries -lt 200 ] || break
        sleep 0.02
    done
fi

# The English texts, whose access keys the steps press.
LC_ALL=C.UTF-8
export LC_ALL
unset LANGUAGE

now() { date +%s%N; }

# Runs the command until it succeeds; fails once the seconds have passed.
within() {
    within_until=$(( $(now) + $1 * 1000000000 )); shift
    until "$@"; do
        [ "$(now)" -lt "$within_until" ] || return 1
        sleep 0.002
    done
}

# Tells a step that failed, ends the program of the run (its pid) and counts the failure.
step_failed() {
    echo "$(basename "$0"): $1" >&2
    failures=$((failures + 1))
    if [ -n "${2:-}" ] && kill -0 "$2" 2>/dev/null; then
        kill "$2" 2>/dev/null || true
        within 5 not_running "$2" || kill -9 "$2" 2>/dev/null || true
    fi
    [ -z "${2:-}" ] || wait "$2" 2>/dev/null || true
}

not_running() { ! kill -0 "$1" 2>/dev/null; }

# Sets wid to the program's visible window; true once it shows or the program has ended.
window_or_end() {
    wid=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1) || true
    [ -n "$wid" ] || not_running "$1"
}

# Gives the window the focus, as a click on it would; a window manager that does not answer in time
# leaves it to the X server. A window that is active already is left so: a wait for its activation
# would wait for an event that never comes.
focus_window() {
    [ "$(xdotool getactivewindow 2>/dev/null)" != "$1" ] || return 0
    timeout 5 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || timeout 5 xdotool windowfocus --sync "$1"
}

# Another visible window of the program's (pid) than its main one (wid): the calendar or a message box.
other_window() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -v "^$wid\$" | head -n 1; }
other_shown() { [ -n "$(other_window)" ]; }
other_gone() { ! other_shown; }

# Gives the form a day as a person does: Select (its access key) opens the calendar at today, and
# Return takes the day once the calendar has the focus. On failure, why says what went wrong.
pick_day() {
    xdotool key alt+s
    within 10 other_shown || { why="the calendar did not open within 10 s"; return 1; }
    focus_window "$(other_window)" || true
    xdotool key Return
    within 10 other_gone || { why="the calendar did not close within 10 s"; return 1; }
}

# Whether the file at the name is another one than the inode given: a save replaced it.
file_replaced() { [ "$(stat -c %i "$1")" != "$2" ]; }

# Types the description into the form, whose day stays, and goes on to Add; presses it (t_add: the
# moment of the key) and waits until the save has replaced kvl.dat in dir; false after the seconds
# given. Space on the focused button clicks at once, where the button's access key would hold it
# down for GTK's quarter of a second first.
add_entry() {
    xdotool key alt+e ctrl+a
    xdotool type "$1"
    xdotool key Tab
    sleep 0.3
    inode=$(stat -c %i "$dir/kvl.dat")
    t_add=$(now)
    xdotool key space
    within "$2" file_replaced "$dir/kvl.dat" "$inode"
}

# Ends the program with Esc, within the seconds given; false if it did not end.
escape_and_wait() {
    xdotool key Escape
    within "$2" not_running "$1" || return 1
    wait "$1" 2>/dev/null || true
}

median_col() {  # of one column of a file
    [ -s "$1" ] || { echo 0; return; }
    sort -n -k"$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

median() {  # of the numbers in a file, one a line
    median_col "$1" 1
}
