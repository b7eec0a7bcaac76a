#!/bin/sh
# Runs a command as a native Wayland client of a compositor of its own: sway with its headless
# backend, one 1280x1024 output and no input devices but the virtual ones that wtype and swaymsg
# bring. The command gets WAYLAND_DISPLAY, SWAYSOCK, XDG_RUNTIME_DIR and GDK_BACKEND=wayland; its
# exit status is this script's.
# sway refuses to run as root, so a run as root starts the compositor as the ordinary user nobody, in
# a runtime folder of its own; the command runs as the caller, as a root session's programs would, and
# reaches the compositor's sockets all the same.
set -u
name=sway tools="sway swaymsg wtype grim"
. "$(dirname "$0")/compositor-session.sh"

# As on GNOME, Debian's default desktop: every window floats at the size it asks for (sway would tile
# the main window into a column narrower than its least size), and a window that a second start
# activates with its token takes the focus (sway's own default only marks it urgent).
cat > "$dir/config" << 'CONFIG'
output HEADLESS-1 resolution 1280x1024 position 0 0
focus_on_window_activation focus
default_border normal
for_window [title=".*"] floating enable
CONFIG

# shellcheck disable=SC2046
$as_user env -i $(session_env) WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$dir/config" > "$dir/sway.log" 2>&1 &
compositor=$!

tries=0
socket="" ipc=""
while [ -z "$socket" ] || [ -z "$ipc" ]; do
    if ! kill -0 "$compositor" 2> /dev/null || [ "$tries" -ge 1000 ]; then
        echo "sway did not start:" >&2
        cat "$dir/sway.log" >&2
        kill "$compositor" 2> /dev/null
        rm -rf "$dir"
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.02
    socket=$(cd "$dir/runtime" 2> /dev/null && ls wayland-* 2> /dev/null | grep -v '\.lock$' | head -n 1)
    ipc=$(ls "$dir/runtime"/sway-ipc.* 2> /dev/null | head -n 1)
done

# shellcheck disable=SC2046
env -i $(session_env) WAYLAND_DISPLAY="$socket" SWAYSOCK="$ipc" GDK_BACKEND=wayland \
    ${LC_ALL:+LC_ALL="$LC_ALL"} ${LANG:+LANG="$LANG"} ${NO_AT_BRIDGE:+NO_AT_BRIDGE="$NO_AT_BRIDGE"} \
    ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${GTEST_FILTER:+GTEST_FILTER="$GTEST_FILTER"} \
    ${GTK_THEME:+GTK_THEME="$GTK_THEME"} "$@"
status=$?
kill "$compositor" 2> /dev/null
wait "$compositor" 2> /dev/null
rm -rf "$dir"
exit "$status"
