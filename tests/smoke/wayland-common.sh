# Helpers for the smoke tests that drive the real program on sway (sourced, not run): swaymsg reads
# the window tree, wtype types, grim takes pictures. Inside tests/with-sway.sh. The helpers that need no
# display (cleanup, fail, now_ms, wait_end, wait_line) are the X tests' own.
. "$(dirname "$0")/common.sh"

# The windows of the tree, one a line: "pid focused urgent x y width height title" (focused and urgent
# are 1 or 0), dialogs and tiled windows alike.
tree_windows() {
    swaymsg -r -t get_tree | /usr/bin/python3 -c '
import json, sys
def walk(node):
    if node.get("pid"):
        r = node["rect"]
        print(node["pid"], int(node.get("focused", False)), int(node.get("urgent", False)),
              r["x"], r["y"], r["width"], r["height"], node.get("name") or "")
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}

# The line of tree_windows of the window of this process with exactly this title; empty when none.
window_line() {
    tree_windows | awk -v pid="$1" -v title="$2" '
        { name = $0; for (i = 1; i <= 7; i++) sub(/^[^ ]* /, "", name) }
        $1 == pid && name == title { print; exit }'
}

# Waits until the process shows a window with this title; prints its line.
wait_window() {
    tries=0
    while :; do
        line=$(window_line "$1" "$2")
        [ -n "$line" ] && { echo "$line"; return 0; }
        kill -0 "$1" 2> /dev/null || fail "process $1 ended before it showed \"$2\""
        tries=$((tries + 1))
        [ $tries -lt 300 ] || fail "no window \"$2\" of process $1 (shown: $(tree_windows | tr '\n' '|'))"
        sleep 0.1
    done
}

# Waits until the process no longer shows a window with this title.
wait_gone() {
    tries=0
    while [ -n "$(window_line "$1" "$2")" ]; do
        tries=$((tries + 1))
        [ $tries -lt 100 ] || fail "the window \"$2\" of process $1 stays"
        sleep 0.1
    done
}

# Waits until the window of the process with this title has the focus.
wait_focus() {
    tries=0
    until [ "$(window_line "$1" "$2" | cut -d' ' -f2)" = 1 ]; do
        tries=$((tries + 1))
        [ $tries -lt 100 ] || fail "${3:-the window \"$2\"} did not take the focus (tree: $(tree_windows | tr '\n' '|'))"
        sleep 0.05
    done
}

# Keys and text, through a virtual keyboard of their own, whose key map holds only the keys typed.
# GTK 3 on Wayland does not look up the last key code of a key map, so its key bindings (Space on a
# button, say) would miss the last key: an unused key (F24) comes last. A short pause first lets the
# client take the new key map; the keyboard stays a while after the last key, since GTK presses a
# button for a quarter of a second and lets go without a click when the keyboard goes away meanwhile.
keys() {
    wtype -s 150 "$@" -k F24 -s 500
}
