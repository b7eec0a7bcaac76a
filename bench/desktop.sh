# What the whole-process benchmarks share (sourced): a work folder removed at the end, a window
# manager as on a desktop, a clock in nanoseconds and medians.
work=$(mktemp -d)
wm=""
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

now() { date +%s%N; }

median_col() {  # of one column of a file
    sort -n -k"$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

median() {  # of the numbers in a file, one a line
    median_col "$1" 1
}
