#!/usr/bin/env python3
"""Another program at work on kvl.dat while the window saves, until it is ended (SIGTERM).

  hold     keeps the log open for writing, and the new one after each save replaced it
  append   every 0.2 s opens the log, appends an entry and closes it
  rewrite  every 0.2 s writes the log with one more entry into a new file and renames it over the log,
           as a sync tool brings a change
  held-append  keeps the log open for writing and appends an entry through it every 0.2 s

Usage: other-writer.py <mode> <log> [label]. Its entries are "<label>, entry N"; at its end it prints
the number of entries it wrote.
"""
import os
import signal
import sys
import time

PERIOD = 0.2
running = True


def stop(_signum, _frame):
    global running
    running = False


def record(label, n):
    return ('\r\nDESCRIPTION=%s, entry %d\r\nOT=0:15\r\nDATE=2026-12-13\r\n' % (label, n)).encode()


def main():
    mode, log = sys.argv[1], sys.argv[2]
    label = sys.argv[3] if len(sys.argv) > 3 else 'Another program'

    signal.signal(signal.SIGTERM, stop)
    folder = os.path.dirname(os.path.abspath(log))
    held = None
    held_inode = None
    written = 0
    next_write = time.monotonic() + PERIOD
    while running:
        if mode in ('hold', 'held-append'):
            # The log that stands at the name now: a save of the window's replaced the one held.
            try:
                inode = os.stat(log).st_ino
            except FileNotFoundError:
                inode = None
            if inode is not None and inode != held_inode:
                if held is not None:
                    os.close(held)
                held = os.open(log, os.O_WRONLY | os.O_APPEND)
                held_inode = inode
        if mode != 'hold' and time.monotonic() >= next_write:
            next_write += PERIOD
            written += 1
            if mode == 'held-append' and held is not None:
                os.write(held, record(label, written))
            elif mode == 'append':
                fd = os.open(log, os.O_WRONLY | os.O_APPEND)
                os.write(fd, record(label, written))
                os.close(fd)
            elif mode == 'rewrite':
                with open(log, 'rb') as f:
                    data = f.read()
                tmp = os.path.join(folder, '.kvl.dat.other-writer')
                with open(tmp, 'wb') as f:
                    f.write(data + record(label, written))
                os.rename(tmp, log)
        time.sleep(0.02)
    if held is not None:
        os.close(held)
    print(written)


main()
