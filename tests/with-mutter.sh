#!/bin/sh
# Runs a command as a native Wayland client of a compositor of its own: mutter, GNOME's compositor,
# headless with one 1280x1024 virtual monitor and no X server, on a session bus of its own. Keys and
# pointer reach it through its remote-desktop interface (tests/mutter/input.py). The command gets
# WAYLAND_DISPLAY, XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS and GDK_BACKEND=wayland; its exit status
# is this script's.
# As with sway, a run as root starts the compositor as the ordinary user nobody; the command runs as
# the caller and reaches the compositor's socket and bus all the same.
set -u
name=mutter tools="mutter dbus-daemon gdbus"
. "$(dirname "$0")/compositor-session.sh"

# A session bus that anyone may reach: the command may run as another user than the compositor.
cat > "$dir/bus.conf" << BUS
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$dir/runtime/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
BUS
# shellcheck disable=SC2046
$as_user env -i $(session_env) dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile \
    > "$dir/bus.log" 2>&1 &
bus=$!
tries=0
until [ -S "$dir/runtime/bus" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 500 ] && kill -0 "$bus" 2> /dev/null || { echo "the session bus did not start:" >&2;
        cat "$dir/bus.log" >&2; kill "$bus" 2> /dev/null; rm -rf "$dir"; exit 1; }
    sleep 0.02
done
address="unix:path=$dir/runtime/bus"

# shellcheck disable=SC2046
$as_user env -i $(session_env) DBUS_SESSION_BUS_ADDRESS="$address" \
    mutter --wayland --headless --virtual-monitor 1280x1024 --no-x11 > "$dir/mutter.log" 2>&1 &
compositor=$!

stop() {
    kill "$compositor" 2> /dev/null
    wait "$compositor" 2> /dev/null
    kill "$bus" 2> /dev/null
    wait "$bus" 2> /dev/null
    rm -rf "$dir"
}

# Up once its socket is there and its remote-desktop interface answers on the bus.
tries=0
until [ -S "$dir/runtime/wayland-0" ] &&
      DBUS_SESSION_BUS_ADDRESS="$address" gdbus introspect --session --dest org.gnome.Mutter.RemoteDesktop \
          --object-path /org/gnome/Mutter/RemoteDesktop 2> /dev/null | grep -q CreateSession; do
    if ! kill -0 "$compositor" 2> /dev/null || [ "$tries" -ge 300 ]; then
        echo "mutter did not start:" >&2
        cat "$dir/mutter.log" >&2
        stop
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.05
done

# shellcheck disable=SC2046
env -i $(session_env) WAYLAND_DISPLAY=wayland-0 DBUS_SESSION_BUS_ADDRESS="$address" GDK_BACKEND=wayland \
    ${LC_ALL:+LC_ALL="$LC_ALL"} ${LANG:+LANG="$LANG"} ${NO_AT_BRIDGE:+NO_AT_BRIDGE="$NO_AT_BRIDGE"} \
    ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${GTEST_FILTER:+GTEST_FILTER="$GTEST_FILTER"} \
    ${GTK_THEME:+GTK_THEME="$GTK_THEME"} "$@"
status=$?
stop
exit "$status"
