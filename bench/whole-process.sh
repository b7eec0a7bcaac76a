#!/bin/sh
# The tool as a person starts it: a fresh process in a folder holding the log, until its window is
# mapped (the log is read in before the map); until it has answered a first key (Esc pressed as soon
# as the window maps, until the process has ended); Esc once the log is in, until the process has
# ended; and the peak memory with the log open. Each
# figure is the median of REPS runs, for an empty log and for 100,000 entries, beside the floor: a
# plain program that reads the same file and splits it into rows of three texts.
# Usage: whole-process.sh <build folder> [reps]   (inside an X server; starts openbox when it is there)
set -eu
build=$(cd "$1" && pwd)
reps=${2:-5}
exe=${VANTRELL_EXE:-$build/app/vantrell}  # another build of the program, to compare
case $exe in /*) ;; *) exe=$(pwd)/$exe ;; esac
rows=100000
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/bench/desktop.sh"

for size in 0 $rows; do
    mkdir "$work/log$size"
    cp "$here/templates/"*.htm "$work/log$size/"
    [ "$size" -eq 0 ] || "$build/bench/vantrell_make_log" "$size" "$work/log$size/kvl.dat"
    : > "$work/ref$size"
    [ "$size" -eq 0 ] || cp "$work/log$size/kvl.dat" "$work/ref$size"
done
# A person's log was last written a while before the start: a file written within the last 2 s is
# compared byte for byte at every save, not trusted by its stamp. Only the Add's runs write it, and
# each folder waits at least that long between them.
sleep 2.1

# One run: start, mapped, (the log read in,) peak memory, Esc, ended. Appends milliseconds and kB to
# the size's files; with "at-once" Esc goes as soon as the window maps and the whole run is timed;
# with "changed" an entry is typed in, given a day from the calendar and added first: the Add until
# its save has replaced the file, then the Esc after it until the process has ended. A step that
# does not finish in its time ends the run without its figures.
run_once() {
    size=$1 mode=${2:-settled}
    dir=$work/log$size
    t0=$(now)
    (cd "$dir" && exec "$exe") &
    pid=$!
    if ! within 60 window_or_end "$pid" || [ -z "$wid" ]; then
        step_failed "$size entries, $mode: no window (the program ended, or 60 s passed)" "$pid"; restore_log; return 0
    fi
    t1=$(now)
    if [ "$mode" != at-once ]; then
        # Long enough for the log to be read in and the list painted.
        sleep 2
        [ "$mode" != settled ] || sed -n 's/^VmHWM:\s*\([0-9]*\) kB/\1/p' "/proc/$pid/status" >> "$work/mem$size"
    fi
    focus_window "$wid" || { step_failed "$size entries, $mode: the window took no focus" "$pid"; restore_log; return 0; }
    if [ "$mode" = changed ]; then
        if ! pick_day; then step_failed "$size entries: $why" "$pid"; restore_log; return 0; fi
        if ! add_entry "An entry added before closing" 20; then
            step_failed "$size entries: the Add did not replace kvl.dat within 20 s (a question may be open)" "$pid"
            restore_log; return 0
        fi
        echo $(( ($(now) - t_add) / 1000000 )) >> "$work/add$size"
    fi
    t2=$(now)
    if ! escape_and_wait "$pid" 30; then
        step_failed "$size entries, $mode: Esc did not end the program within 30 s" "$pid"; restore_log; return 0
    fi
    t3=$(now)
    case $mode in
    settled)
        echo $(( (t1 - t0) / 1000000 )) >> "$work/start$size"
        echo $(( (t3 - t2) / 1000000 )) >> "$work/close$size" ;;
    changed)
        grep -q '^DESCRIPTION=An entry added before closing' "$dir/kvl.dat" ||
            step_failed "$size entries: the entry typed in was not saved"
        grep -A2 '^DESCRIPTION=An entry added before closing' "$dir/kvl.dat" | grep -q '^DATE=[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]' ||
            step_failed "$size entries: the entry typed in has no date"
        echo $(( (t3 - t2) / 1000000 )) >> "$work/changed$size" ;;
    *)
        echo $(( (t3 - t0) / 1000000 )) >> "$work/answer$size" ;;
    esac
    # The next run opens the same log; a run that changed nothing wrote nothing (and a copy over it
    # would make it look freshly written to the next run).
    if [ "$mode" = changed ]; then
        restore_log
    elif ! cmp -s "$work/ref$size" "$dir/kvl.dat" || [ -e "$dir/kvl.dat.bak" ]; then
        step_failed "$size entries, $mode: a run without a change wrote the log"
        restore_log
    fi
}

# The log as the next run must find it, whatever this one did.
restore_log() {
    cp "$work/ref$size" "$dir/kvl.dat"
    rm -f "$dir/kvl.dat.bak"
}

# The first program on a new X server sets up the graphics driver (Mesa's llvmpipe, 50 MB more), which
# no later start pays: one start before the measured ones, its figure dropped.
run_once 0 at-once
rm -f "$work/answer0"

i=0
while [ $i -lt "$reps" ]; do
    for size in 0 $rows; do run_once $size; run_once $size at-once; run_once $size changed; done
    i=$((i + 1))
done

# The floor, read warm as the tool reads it here, and cold where the page cache may be dropped.
floor_file=$work/log$rows/kvl.dat
: > "$work/floor"
i=0
while [ $i -lt "$reps" ]; do
    t0=$(now)
    floor_kb=$("$build/bench/vantrell_read_floor" "$floor_file" | awk '{ print $2 }')
    t1=$(now)
    echo $(( (t1 - t0) / 1000000 )) >> "$work/floor"
    i=$((i + 1))
done
floor_ms=$(median "$work/floor")
floor_cold=""
if (sync && echo 3 > /proc/sys/vm/drop_caches) 2>/dev/null; then
    t0=$(now)
    "$build/bench/vantrell_read_floor" "$floor_file" >/dev/null
    t1=$(now)
    floor_cold=" (cold: $(( (t1 - t0) / 1000000 )) ms)"
fi

start0=$(median "$work/start0"); startN=$(median "$work/start$rows")
answer0=$(median "$work/answer0"); answerN=$(median "$work/answer$rows")
close0=$(median "$work/close0"); closeN=$(median "$work/close$rows")
add0=$(median "$work/add0"); addN=$(median "$work/add$rows")
changed0=$(median "$work/changed0"); changedN=$(median "$work/changed$rows")
mem0=$(median "$work/mem0"); memN=$(median "$work/mem$rows")
echo
echo "Whole process, $rows entries ($(du -k "$floor_file" | cut -f1) kB) over an empty log, medians of $reps runs"
echo "floor: reading and splitting the file, ${floor_ms} ms${floor_cold}, peak $((floor_kb / 1024)) MB"
awk -v s0="$start0" -v sN="$startN" -v a0="$answer0" -v aN="$answerN" -v c0="$close0" -v cN="$closeN" -v d0="$changed0" -v dN="$changedN" -v e0="$add0" -v eN="$addN" -v m0="$mem0" -v mN="$memN" \
    -v f="$floor_ms" -v fm="$floor_kb" 'BEGIN {
    printf "%-38s %10s %10s %10s %12s\n", "figure", "empty", "100k", "more", "more/floor"
    printf "%-38s %7d ms %7d ms %7d ms %11.1fx\n", "start until the window shows", s0, sN, sN - s0, (sN - s0) / f
    printf "%-38s %7d ms %7d ms %7d ms %11.1fx\n", "start, Esc at once, until ended", a0, aN, aN - a0, (aN - a0) / f
    printf "%-38s %7d ms %7d ms %7d ms %11.1fx\n", "Esc until the process has ended", c0, cN, cN - c0, (cN - c0) / f
    printf "%-38s %7d ms %7d ms %7d ms %11.1fx\n", "Add until its save replaced the file", e0, eN, eN - e0, (eN - e0) / f
    printf "%-38s %7d ms %7d ms %7d ms %11.1fx\n", "then Esc until the process has ended", d0, dN, dN - d0, (dN - d0) / f
    printf "%-38s %7.1f MB %7.1f MB %7.1f MB %11.1fx\n", "peak memory, log open", m0 / 1024, mN / 1024,
           (mN - m0) / 1024, (mN - m0) / fm
}'
if [ "$failures" -gt 0 ]; then
    echo "$failures steps failed; the figures above leave their runs out" >&2
    exit 1
fi
