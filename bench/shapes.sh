#!/bin/sh
# Opening logs of every shape of description as a person does: a fresh process in the log's folder,
# the window shown and painted, Esc, until the process has ended. For each log the CPU seconds and
# the peak memory of the whole process (time(1)), the range of REPS runs and the median's excess
# over an empty log; 100,000 entries of each shape (50,000 of the long one) and 500,000 of one to show
# the growth, every log below the size that the tool refuses to read (64 MB).
# Usage: shapes.sh <build folder> [reps] [label ...]   (inside an X server; starts openbox when there)
set -eu
build=$(cd "$1" && pwd)
reps=${2:-5}
shift; [ $# -eq 0 ] || shift
exe=${VANTRELL_EXE:-$build/app/vantrell}  # another build of the program, to compare
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/bench/desktop.sh"

# label:entries:shape of description (bench/BenchLog.h)
all="empty:0:words words:100000:words numbered:100000:numbered equal:100000:equal long-50k:50000:long"
all="$all scripts:100000:scripts numbered-500k:500000:numbered"
chosen=""
for log_shape in $all; do
    label=${log_shape%%:*}
    if [ $# -eq 0 ] || [ "$label" = empty ] || echo " $* " | grep -q " $label "; then
        chosen="$chosen $log_shape"
    fi
done

# Appends "CPU-seconds peak-kB" of one run in the folder to the file; a step that does not finish in
# its time leaves the run out.
run_once() {
    dir=$1 out=$2
    /usr/bin/time -f "%U %S %M" -o "$work/time" sh -c 'cd "$1" && exec "$2"' sh "$dir" "$exe" &
    timer=$!
    if ! within 60 program_window "$timer" || [ -z "$wid" ]; then
        step_failed "$dir: no window (the program ended, or 60 s passed)" "$pid"; wait "$timer" || true; return 0
    fi
    # Long enough for the list to be painted.
    sleep 1
    focus_window "$wid" || { step_failed "$dir: the window took no focus" "$pid"; wait "$timer" || true; return 0; }
    xdotool key Escape
    if ! within 60 not_running "$timer"; then
        step_failed "$dir: Esc did not end the program within 60 s" "$pid"; wait "$timer" || true; return 0
    fi
    wait "$timer" || true
    awk '{ printf "%.2f %d\n", $1 + $2, $3 }' "$work/time" >> "$out"
}

# The program under time(1): sets pid and wid; true once its window shows or time(1) has ended.
program_window() {
    pid=$(pgrep -P "$1" | head -n 1) || true
    wid=""
    [ -z "$pid" ] || wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1) || true
    [ -n "$wid" ] || not_running "$1"
}

for log_shape in $chosen; do
    label=${log_shape%%:*}; rest=${log_shape#*:}; size=${rest%%:*}; shape=${rest#*:}
    dir=$work/$label
    mkdir "$dir"
    cp "$here/templates/"*.htm "$dir/"
    if [ "$size" -eq 0 ]; then : > "$dir/kvl.dat"; else "$build/bench/vantrell_make_log" "$size" "$dir/kvl.dat" "$shape"; fi
done
# The first program on a new X server sets up the graphics driver, which no later start pays.
run_once "$work/empty" "$work/warm-up"

# Round by round, so a busy spell of the machine falls on every log alike.
i=0
while [ $i -lt "$reps" ]; do
    for log_shape in $chosen; do run_once "$work/${log_shape%%:*}" "$work/${log_shape%%:*}.runs"; done
    i=$((i + 1))
done

range() {  # of one column of a runs file
    sort -n -k"$2" "$1" | awk -v c="$2" -v d="$3" 'NR == 1 { lo = $c } { hi = $c } END { printf "%.2f-%.2f", lo / d, hi / d }'
}
echo
echo "Open, show, Esc until ended, by the shape of the descriptions; the range of $reps runs and the median over an empty log"
printf "%-12s %12s %10s %12s %10s\n" "log" "CPU s" "more" "peak MB" "more"
cpu0=$(median_col "$work/empty.runs" 1)
kb0=$(median_col "$work/empty.runs" 2)
for log_shape in $chosen; do
    f=$work/${log_shape%%:*}.runs
    [ -s "$f" ] || { printf "%-12s %12s\n" "${log_shape%%:*}" "no run"; continue; }
    awk -v l="${log_shape%%:*}" -v r="$(range "$f" 1 1)" -v c="$(median_col "$f" 1)" -v c0="$cpu0" \
        -v m="$(range "$f" 2 1024)" -v k="$(median_col "$f" 2)" -v k0="$kb0" \
        'BEGIN { printf "%-12s %12s %+8.2f s %12s %+7.1f MB\n", l, r, c - c0, m, (k - k0) / 1024 }'
done
if [ "$failures" -gt 0 ]; then
    echo "$failures steps failed; the figures above leave their runs out" >&2
    exit 1
fi
