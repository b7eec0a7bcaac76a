#!/bin/sh
# How soon the window answers the desktop while it saves against another program: the real program
# under a window manager, pinged every 50 ms as a window manager pings a window to see whether it
# still responds (bench/answer-ping.py), while a person adds entries and another program works on
# kvl.dat (bench/other-writer.py): none, one that holds the log open for writing, one that holds it
# open and appends every 0.2 s, one that appends every 0.2 s, and one that renames a new log over it
# every 0.2 s. Each phase is five Adds a second and a bit apart, then two seconds without the other
# program; message boxes are answered with Enter as they come. A desktop marks a window that takes
# longer than a few seconds "not responding"; the goal here is 0.25 s.
# Usage: answer.sh <build folder> [entries ...]   (inside an X server; starts openbox when it is there)
set -eu
build=$(cd "$1" && pwd)
shift
sizes=${*:-1000 100000}
exe=${VANTRELL_EXE:-$build/app/vantrell}  # another build of the program, to compare
case $exe in /*) ;; *) exe=$(pwd)/$exe ;; esac
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/bench/desktop.sh"
goal_ms=250
adds=5
phases="none hold held-append append rewrite"

python3_xlib=/usr/bin/python3
"$python3_xlib" -c 'import Xlib' 2>/dev/null || {
    echo "answer.sh: needs python3-xlib (scripts/deps.sh bench installs it)" >&2; exit 1; }
# python3-xlib knows no cookie for any host (the one tests/with-xvfb.sh writes): the pinger gets the
# same cookie for this host.
ping_auth=${XAUTHORITY:-}
cookie=$(xauth nlist "$DISPLAY" 2>/dev/null | awk '$1 == "ffff" { print $NF; exit }')
if [ -n "$cookie" ]; then
    ping_auth=$work/ping-auth
    : > "$ping_auth"
    xauth -q -f "$ping_auth" add "$(uname -n)/unix$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"
fi

# Answers with Enter whatever message box shows within the milliseconds given; counts them in boxes.
answer_boxes() {
    boxes_until=$(( $(now) + $1 * 1000000 ))
    while [ "$(now)" -lt "$boxes_until" ]; do
        box=$(other_window)
        if [ -n "$box" ]; then
            timeout 2 xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
            xdotool key Return
            boxes=$((boxes + 1))
            within 5 box_gone "$box" || { echo "answer.sh: a message box did not close on Enter" >&2; return 1; }
        fi
        sleep 0.05
    done
}
box_gone() { ! xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -q "^$1\$"; }

# One phase: the pinger, the other program, five Adds, two seconds after the other program ended.
phase() {
    size=$1 mode=$2
    rm -f "$work/stop"
    XAUTHORITY=$ping_auth "$python3_xlib" "$here/bench/answer-ping.py" "$wid" "$work/stop" "$work/samples-$size-$mode" &
    pinger=$!
    writer=""
    [ "$mode" = none ] || {
        python3 "$here/bench/other-writer.py" "$mode" "$dir/kvl.dat" "Other program ($mode)" > "$work/written-$size-$mode" &
        writer=$!
    }
    boxes=0
    k=1
    while [ $k -le $adds ]; do
        # A message box that came up meanwhile would take the keys.
        while other_shown; do answer_boxes 100 || break; done
        focus_window "$wid" || true
        xdotool key alt+e ctrl+a
        xdotool type "Answer $mode $k"
        xdotool key Tab space
        answer_boxes 1200 || break
        k=$((k + 1))
    done
    [ -z "$writer" ] || { kill "$writer"; wait "$writer" || true; }
    answer_boxes 2000 || true
    touch "$work/stop"
    wait "$pinger" || true
    echo "$boxes" > "$work/boxes-$size-$mode"
}

for size in $sizes; do
    dir=$work/log$size
    mkdir "$dir"
    "$build/bench/vantrell_make_log" "$size" "$dir/kvl.dat"
    touch -d '-1 minute' "$dir/kvl.dat"
    (cd "$dir" && exec "$exe") &
    pid=$!
    if ! within 60 window_or_end "$pid" || [ -z "$wid" ]; then
        step_failed "$size entries: no window (the program ended, or 60 s passed)" "$pid"; continue
    fi
    sleep 2
    focus_window "$wid" || true
    # A day for the entries, from the calendar: the form keeps it from Add to Add.
    if ! pick_day; then step_failed "$size entries: $why" "$pid"; continue; fi
    for mode in $phases; do phase "$size" "$mode"; done
    focus_window "$wid" || true
    if ! escape_and_wait "$pid" 60; then step_failed "$size entries: Esc did not end the program within 60 s" "$pid"; fi
    typed=$(grep -c '^DESCRIPTION=Answer ' "$dir/kvl.dat" || true)
    others=$(grep -c '^DESCRIPTION=Other program' "$dir/kvl.dat" || true)
    echo "$typed $others" > "$work/kept-$size"
done

# Percentile of the answered pings (milliseconds), and the worst, over one samples file; a ping
# without an answer counts as the worst.
summary() {
    awk '$2 == "-" { none++; next } { print $2 }' "$1" | sort -n | awk -v none="$(grep -c ' -$' "$1" || true)" '
        { v[NR] = $1 } END {
            n = NR; if (n == 0) { printf "%6d %8s %8s %8s %6d", 0, "-", "-", "-", none; exit }
            p50 = v[int((n - 1) * 0.50) + 1]; p99 = v[int((n - 1) * 0.99) + 1]
            printf "%6d %8.1f %8.1f %8.1f %6d", n + none, p50, p99, v[n], none }'
}

echo
echo "The window's answer to a ping every 50 ms while it saves against another program (goal: $goal_ms ms)"
printf "%-8s %-12s %6s %8s %8s %8s %6s %6s %8s\n" "entries" "other" "pings" "median" "99th" "worst" "none" "boxes" "written"
over=0
for size in $sizes; do
    for mode in $phases; do
        f=$work/samples-$size-$mode
        [ -s "$f" ] || continue
        printf "%-8s %-12s %s %6s %8s\n" "$size" "$mode" "$(summary "$f")" "$(cat "$work/boxes-$size-$mode")" \
            "$(cat "$work/written-$size-$mode" 2>/dev/null || echo -)"
        worst=$(awk '$2 == "-" { print 1e9; next } { print $2 }' "$f" | sort -n | tail -n 1)
        awk -v w="$worst" -v g="$goal_ms" 'BEGIN { exit !(w > g) }' && over=$((over + 1))
    done
    [ ! -s "$work/kept-$size" ] || read -r typed others < "$work/kept-$size"
    echo "$size entries: $typed of $((adds * $(echo $phases | wc -w))) entries typed and $others of the other programs' are in kvl.dat at the end"
done
echo "(milliseconds; \"none\": pings never answered; \"boxes\": message boxes answered; \"written\": the other program's entries)"
[ "$over" -eq 0 ] || echo "$over phases took longer than $goal_ms ms to answer at least once" >&2
if [ "$failures" -gt 0 ]; then
    echo "$failures steps failed; the figures above leave their runs out" >&2
    exit 1
fi
