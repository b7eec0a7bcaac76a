#!/usr/bin/python3
"""How soon a window answers the desktop: a _NET_WM_PING every 50 ms, as a window manager sends one
to see whether a window still responds, and the time until its answer comes back to the root window.

Usage: answer-ping.py <window id> <stop file> <samples file>
Pings until the stop file exists, then waits up to 5 s for the last answers. Appends one line per
ping to the samples file: the epoch seconds it was sent and the milliseconds until its answer ("-"
for none). Needs python3-xlib.
"""
import os
import select
import sys
import time

from Xlib import X, display
from Xlib.protocol import event

PERIOD = 0.05
LAST_WAIT = 5.0


def main():
    window_id = int(sys.argv[1], 0)
    stop_file, samples_file = sys.argv[2], sys.argv[3]
    d = display.Display()
    root = d.screen().root
    # The answer goes to the root window, to whoever watches its children.
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    wm_protocols = d.intern_atom('WM_PROTOCOLS')
    net_wm_ping = d.intern_atom('_NET_WM_PING')
    window = d.create_resource_object('window', window_id)

    sent = {}      # number -> (epoch s, monotonic s)
    answered = {}  # number -> milliseconds
    number = 0
    next_ping = time.monotonic()
    stop_at = None
    while True:
        now = time.monotonic()
        if stop_at is None and os.path.exists(stop_file):
            stop_at = now + LAST_WAIT
        if stop_at is not None and (now >= stop_at or len(answered) == len(sent)):
            break
        if stop_at is None and now >= next_ping:
            number += 1
            ping = event.ClientMessage(window=window, client_type=wm_protocols,
                                       data=(32, [net_wm_ping, number, window_id, 0, 0]))
            window.send_event(ping, event_mask=0)
            d.flush()
            sent[number] = (time.time(), time.monotonic())
            next_ping += PERIOD
        wait = max(0.0, min(next_ping, stop_at or next_ping) - time.monotonic())
        select.select([d.fileno()], [], [], wait)
        while d.pending_events():
            e = d.next_event()
            if (e.type == X.ClientMessage and e.client_type == wm_protocols and e.window.id == root.id):
                fmt, data = e.data
                if data[0] == net_wm_ping and data[2] == window_id and data[1] in sent:
                    answered.setdefault(data[1], (time.monotonic() - sent[data[1]][1]) * 1000)
    with open(samples_file, 'a') as out:
        for n in sorted(sent):
            ms = answered.get(n)
            out.write('%.3f %s\n' % (sent[n][0], '-' if ms is None else '%.1f' % ms))


main()
