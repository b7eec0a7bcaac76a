"""Keys and pointer for a headless mutter, through its remote-desktop interface on the session bus, as
wtype does for sway: a session of its own per call, stopped at the end.
Usage: input.py [TEXT | -k KEY | -M MODIFIER | -m MODIFIER | -s MILLISECONDS | -b BUTTON | -p DX,DY]...
  TEXT types each character; -k presses and lets go a key by its name (Return, Escape, F1, Tab);
  -M holds a modifier (shift, ctrl, alt) and -m lets it go; -s sleeps; -b clicks a pointer button
  (1 the left one); -p moves the pointer by DX,DY."""
import sys
import time

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gio, GLib  # noqa: E402

MODIFIERS = {"shift": "Shift_L", "ctrl": "Control_L", "alt": "Alt_L", "logo": "Super_L"}
BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}  # the kernel's BTN_LEFT, BTN_MIDDLE, BTN_RIGHT
PAUSE = 0.03  # between events, as a quick typist: GTK sees each press and release apart


def call(bus, path, interface, method, args=None, reply=None):
    return bus.call_sync("org.gnome.Mutter.RemoteDesktop", path, interface, method, args,
                         GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, 5000, None)


def keysym(name):
    value = Gdk.keyval_from_name(name)
    if value in (0, 0xFFFFFF):
        sys.exit(f"input.py: no key named {name}")
    return value


def main(args):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    path = call(bus, "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                "CreateSession", None, "(o)").unpack()[0]
    session = "org.gnome.Mutter.RemoteDesktop.Session"
    call(bus, path, session, "Start")
    # mutter brings the session's keyboard to the client with its first key, and a key that is down
    # when the keyboard arrives counts for nothing: a Shift goes first, then the client takes its key map.
    for pressed in (True, False):
        call(bus, path, session, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym("Shift_L"), pressed)))
    time.sleep(0.15)

    def key(value, pressed):
        call(bus, path, session, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (value, pressed)))
        time.sleep(PAUSE)

    try:
        i = 0
        while i < len(args):
            arg = args[i]
            if arg in ("-k", "-M", "-m", "-s", "-b", "-p"):
                i += 1
                value = args[i]
                if arg == "-k":
                    key(keysym(value), True)
                    key(keysym(value), False)
                elif arg in ("-M", "-m"):
                    key(keysym(MODIFIERS.get(value, value)), arg == "-M")
                elif arg == "-s":
                    time.sleep(int(value) / 1000)
                elif arg == "-b":
                    for pressed in (True, False):
                        call(bus, path, session, "NotifyPointerButton",
                             GLib.Variant("(ib)", (BUTTONS[int(value)], pressed)))
                        time.sleep(PAUSE)
                else:
                    dx, dy = (float(v) for v in value.split(","))
                    call(bus, path, session, "NotifyPointerMotionRelative", GLib.Variant("(dd)", (dx, dy)))
            else:
                for char in arg:
                    value = Gdk.unicode_to_keyval(ord(char))
                    key(value, True)
                    key(value, False)
            i += 1
    finally:
        call(bus, path, session, "Stop")


main(sys.argv[1:])
