#!/bin/sh
# Installs the Debian packages that building, running and testing Vantrell need, when they are missing;
# with "bench", also those that only the benchmarks need (make bench).
set -e
# libgtk-3-dev: the few GTK calls of the window layer; openbox and xdotool: the GUI tests run under a
# window manager and drive the real program with the keyboard, as on a desktop.
PACKAGES="cmake make g++ pkg-config libwxgtk3.2-dev libgtk-3-dev libgtest-dev libgmock-dev libbenchmark-dev
          xvfb xauth openbox xdotool xdg-utils desktop-file-utils appstream dpkg-dev file
          dbus at-spi2-core python3-pyatspi"
# The Debian package: its build tools, lintian, and hardening-check (devscripts) for the installed program.
PACKAGES="$PACKAGES debhelper lintian devscripts"
# The GUI tests on Wayland: the sway compositor run headless, wtype for keys, grim for pictures, and GTK
# from Python for a desktop launcher that hands out activation tokens.
PACKAGES="$PACKAGES sway wtype grim python3-gi gir1.2-gtk-3.0"
# And on GNOME's compositor: mutter run headless, its session bus, and gdbus to see it answer there.
PACKAGES="$PACKAGES mutter dbus-daemon libglib2.0-bin"
# Catalogs: the gettext tools build them; the toolkit's own texts come translated; the tests run in
# the locales generated below.
PACKAGES="$PACKAGES gettext wx3.2-i18n locales"
# The period report's CSV file is read back by Python's csv module and by Gnumeric's ssconvert.
PACKAGES="$PACKAGES python3 gnumeric"
# strace: a test delays the save's rename with it while another process appends to the log.
PACKAGES="$PACKAGES strace"
# syncthing: two real instances on loopback keep two folders in step while the log engine works in each.
PACKAGES="$PACKAGES syncthing"
# The benchmarks: python3-xlib pings the window as a window manager does, to time its answer.
[ "${1:-}" = bench ] && PACKAGES="$PACKAGES python3-xlib"
[ -n "$VANTRELL_EXTRA_PACKAGES" ] && PACKAGES="$PACKAGES $VANTRELL_EXTRA_PACKAGES"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
# Root's work goes through sudo for anyone else; where sudo is missing or refused, the user is told
# the one command to run as root instead of being left with sudo's own complaint.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@" && return 0
        exit 1
    fi
    command -v sudo > /dev/null 2>&1 && sudo "$@" && return 0
    echo >&2
    echo "Installing what Vantrell needs takes root. Run this one command as root (for example in" >&2
    echo "'su -'), then run make again:" >&2
    echo "    sh $(cd "$(dirname "$0")" && pwd)/deps.sh $*" >&2
    exit 1
}

if [ -n "$missing" ]; then
    echo "Installing:$missing"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
fi

# The locales the translation and locale tests run in.
for l in de_DE fr_FR; do
    locale -a 2>/dev/null | grep -qx "$l.utf8" && continue
    echo "Generating the locale $l.UTF-8"
    as_root localedef -i "$l" -f UTF-8 "$l.UTF-8"
done
