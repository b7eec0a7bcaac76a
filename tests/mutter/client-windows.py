"""The windows of a Wayland client as its protocol log (WAYLAND_DEBUG=1) tells of them, since mutter
has no window tree to ask: one line per window still mapped, "keys parent title": keys is 1 for the
window the keyboard last entered (mutter takes the keyboard away
between two calls of input.py, and brings it to the focused window at the next), parent the title of the window it is a child of ("-" for none).
Usage: client-windows.py <log>"""
import re
import sys

SURFACE = re.compile(r"-> xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\)")
TOPLEVEL = re.compile(r"-> xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)")
TITLE = re.compile(r'-> xdg_toplevel@(\d+)\.set_title\("(.*)"\)')
PARENT = re.compile(r"-> xdg_toplevel@(\d+)\.set_parent\((?:xdg_toplevel@(\d+)|nil)\)")
GONE = re.compile(r"-> xdg_toplevel@(\d+)\.destroy\(\)")
ENTER = re.compile(r"wl_keyboard@\d+\.enter\(\d+, wl_surface@(\d+),")

surface_of_xdg = {}
windows = {}  # toplevel id: {"surface", "title", "parent"}
keyboard = None
with open(sys.argv[1], errors="replace") as log:
    for line in log:
        if m := SURFACE.search(line):
            surface_of_xdg[m[1]] = m[2]
        elif m := TOPLEVEL.search(line):
            windows[m[2]] = {"surface": surface_of_xdg.get(m[1]), "title": "", "parent": None}
        elif (m := TITLE.search(line)) and m[1] in windows:
            windows[m[1]]["title"] = m[2]
        elif (m := PARENT.search(line)) and m[1] in windows:
            windows[m[1]]["parent"] = m[2]
        elif m := GONE.search(line):
            windows.pop(m[1], None)
        elif m := ENTER.search(line):
            keyboard = m[1]

for window in windows.values():
    parent = windows.get(window["parent"], {}).get("title", "?") if window["parent"] else "-"
    print(int(window["surface"] == keyboard), parent.replace(" ", "_"), window["title"])
