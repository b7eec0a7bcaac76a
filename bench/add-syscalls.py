#!/usr/bin/env python3
"""What one Add did in the log's folder, from strace's per-thread files (strace -ff -ttt -y -s 0).

Counts, between two moments, the system calls on the folder or a file in it, the bytes read from its
files as whole reads of the log (bytes read over the log's size, whatever the descriptor or the
offset), the bytes written, and the syncs.
Usage: add-syscalls.py <trace prefix> <folder> <log bytes> <from epoch ns> <to epoch ns>
Prints: calls whole-reads bytes-read bytes-written syncs name:whole-reads,...
"""
import collections
import glob
import os
import re
import sys

LINE = re.compile(r'^(\d+\.\d+) (\w+)\((.*)\) += (-?\d+)(?:<([^>]*)>)?')
FD = re.compile(r'^(\d+)<([^>]*)>')


def main():
    prefix, folder, log_bytes = sys.argv[1:4]
    t_from, t_to = (int(t) / 1e9 for t in sys.argv[4:6])
    folder = os.path.realpath(folder)
    log_bytes = max(1, int(log_bytes))
    calls = bytes_written = syncs = 0
    read_by_name = collections.Counter()

    def in_folder(path):
        return path == folder or path.startswith(folder + '/')

    for path in glob.glob(prefix + '.*'):
        with open(path, errors='replace') as trace:
            for line in trace:
                m = LINE.match(line)
                if not m:
                    continue
                when, call, args, result, result_path = m.groups()
                if not t_from <= float(when) <= t_to:
                    continue
                fd_m = FD.match(args)
                fd_path = fd_m.group(2) if fd_m else ''
                if not (in_folder(fd_path) or (result_path and in_folder(result_path)) or folder + '/' in args):
                    continue
                calls += 1
                n = int(result)
                if call in ('read', 'pread64', 'readv', 'preadv') and n > 0:
                    read_by_name[os.path.relpath(fd_path, folder)] += n
                elif call in ('write', 'pwrite64', 'writev', 'pwritev') and n > 0:
                    bytes_written += n
                elif call in ('fsync', 'fdatasync', 'syncfs'):
                    syncs += 1
    bytes_read = sum(read_by_name.values())
    names = ','.join('%s:%.1f' % (name, n / log_bytes) for name, n in sorted(read_by_name.items())
                     if n >= log_bytes // 10)
    print(calls, '%.1f' % (bytes_read / log_bytes), bytes_read, bytes_written, syncs, names or '-')


main()
