#!/bin/sh
# What one Add costs in the log's folder, counted by strace in the real program: the system calls on
# the folder and its files, the whole reads of the log (the bytes read from its files over the log's
# size), the bytes written, and the syncs, from the Add's key until a second after its save replaced
# kvl.dat (so the file monitor's look that follows counts too). The median of REPS runs, each a fresh
# process on a log of 1,000 and of 100,000 entries.
# Usage: add-syscalls.sh <build folder> [reps]   (inside an X server; starts openbox when it is there)
set -eu
build=$(cd "$1" && pwd)
reps=${2:-3}
exe=${VANTRELL_EXE:-$build/app/vantrell}  # another build of the program, to compare
case $exe in /*) ;; *) exe=$(pwd)/$exe ;; esac
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/bench/desktop.sh"

sizes="1000 100000"
for size in $sizes; do
    mkdir "$work/log$size"
    "$build/bench/vantrell_make_log" "$size" "$work/ref$size"
done


# One traced run: start, the log read in, a day picked, two entries typed in and added, Esc.
# Appends the counts of add-syscalls.py for each Add to the size's files.
run_once() {
    size=$1
    dir=$work/log$size
    rm -f "$work/trace".* "$work/moments"
    # The log as generated, written a while before the start as a person's is, and nothing beside it.
    find "$dir" -mindepth 1 -exec rm -rf {} +
    cp "$work/ref$size" "$dir/kvl.dat"
    touch -d '-1 minute' "$dir/kvl.dat"
    (cd "$dir" && exec strace -ff -ttt -y -s 0 -o "$work/trace" "$exe") &
    tracer=$!
    if ! within 60 traced_window "$tracer" || [ -z "$wid" ]; then
        step_failed "$size entries: no window (the program ended, or 60 s passed)" "$pid"; wait "$tracer" || true; return 0
    fi
    # The log read in, the list painted, and the first look at the folder done.
    sleep 3
    focus_window "$wid" || { step_failed "$size entries: the window took no focus" "$pid"; wait "$tracer" || true; return 0; }
    if ! pick_day; then step_failed "$size entries: $why" "$pid"; wait "$tracer" || true; return 0; fi
    # The first Add of the run, which also keeps the backup, and the next one a moment later.
    add_traced "$size" first "An entry added under strace" || return 0
    add_traced "$size" next "A second entry added under strace" || return 0
    if ! escape_and_wait "$tracer" 60; then
        step_failed "$size entries: Esc did not end the program within 60 s" "$pid"; wait "$tracer" || true; return 0
    fi
    while read -r which t_from t_to; do
        python3 "$here/bench/add-syscalls.py" "$work/trace" "$dir" "$(stat -c %s "$work/ref$size")" "$t_from" "$t_to" \
            >> "$work/counts$size-$which"
    done < "$work/moments"
}

# One Add, and the moments from its key until a second after its save replaced kvl.dat.
add_traced() {
    if ! add_entry "$3" 30; then
        step_failed "$1 entries: the $2 Add did not replace kvl.dat within 30 s" "$pid"; wait "$tracer" || true; return 1
    fi
    sleep 1
    echo "$2 $t_add $(now)" >> "$work/moments"
}

# The program under strace: sets pid and wid; true once its window shows or strace has ended.
traced_window() {
    pid=$(pgrep -P "$1" | head -n 1) || true
    wid=""
    [ -z "$pid" ] || wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1) || true
    [ -n "$wid" ] || not_running "$1"
}

i=0
while [ $i -lt "$reps" ]; do
    for size in $sizes; do run_once "$size"; done
    i=$((i + 1))
done

echo
echo "One Add in the log's folder, under strace: medians of $reps runs (the first Add of a run also keeps the backup)"
printf "%-16s %8s %12s %10s %11s %6s  %s\n" "entries, Add" "calls" "whole reads" "MB read" "MB written" "syncs" "whole reads by name (last run)"
for size in $sizes; do
    for which in first next; do
        f=$work/counts$size-$which
        [ -s "$f" ] || continue
        awk -v n="$size, $which" -v c="$(median_col "$f" 1)" -v w="$(median_col "$f" 2)" -v r="$(median_col "$f" 3)" \
            -v x="$(median_col "$f" 4)" -v s="$(median_col "$f" 5)" -v names="$(tail -n 1 "$f" | cut -d' ' -f6)" \
            'BEGIN { printf "%-16s %8d %12.1f %10.1f %11.1f %6d  %s\n", n, c, w, r / 1048576, x / 1048576, s, names }'
    done
done
if [ "$failures" -gt 0 ]; then
    echo "$failures steps failed; the figures above leave their runs out" >&2
    exit 1
fi
