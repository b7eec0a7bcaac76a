#!/usr/bin/env python3
"""Reads the period report's spreadsheet file back with Python's csv module, in both styles."""
import csv
import os
import subprocess
import sys
import tempfile

EXPECTED = [
    ["Date", "Description", "Overtime", "Minutes", "Hours", "Balance (hours)"],
    ["2026-03-02", "Release, night shift", "1:30", "90", "1.50", "1.50"],
    ["2026-03-03", 'Said "done"; went home', "0:45", "45", "0.75", "2.25"],
    ["2026-03-04", "'=HYPERLINK(\"http://example.org\",\"x\")", "0:15", "15", "0.25", "2.50"],
    ["2026-03-05", "'+1 more", "+0:30", "30", "0.50", "3.00"],
    ["2026-03-06", "'-fix of the importer", "1:00", "60", "1.00", "4.00"],
    ["2026-03-07", "'@mention", "2:00", "120", "2.00", "6.00"],
    # time off stays as typed: it holds only a sign, digits and a colon
    ["2026-03-09", "Time off", "-1:30", "-90", "-1.50", "4.50"],
    ["2026-03-10", "Überstunden für Müller", "'=1+1", "0", "0.00", "4.50"],
    ["2026-03-11", "Odd overtime", "'-2+3+cmd|' /C calc'!A0", "-120", "-2.00", "2.50"],
    # each row's hours are the step of the rounded balance, so the column adds up to it
    ["2026-03-12", "mid tab\t=2+2", "0:10", "10", "0.17", "2.67"],
    ["2026-03-12", "mid semicolon;=3+3", "0:10", "10", "0.16", "2.83"],
    ["2026-03-13", "esc[31m red", "0:20", "20", "0.34", "3.17"],
    ["2026-03-13", "short", "0:10", "10", "0.16", "3.33"],
]


def check(program, point, delimiter, folder):
    path = os.path.join(folder, "period" + delimiter + ".csv")
    subprocess.run([program, point, path], check=True)
    raw = open(path, "rb").read()
    assert raw.startswith(b"\xef\xbb\xbf"), "no byte-order mark"
    assert raw.count(b"\r\n") == len(EXPECTED), "lines do not end in CR LF"
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = list(csv.reader(f, delimiter=delimiter, strict=True))
    # Hours and balance are numbers in the reader's style; the rest is the same text in both.
    expected = [[field.replace(".", point) if n > 0 and i >= 4 else field for i, field in enumerate(row)]
                for n, row in enumerate(EXPECTED)]
    if rows != expected:
        for got, want in zip(rows, expected):
            if got != want:
                print("got ", got, "\nwant", want, file=sys.stderr)
        sys.exit("the %r file does not read back" % delimiter)
    # The sniffer of a spreadsheet's import finds the same separator.
    with open(path, newline="", encoding="utf-8-sig") as f:
        assert csv.Sniffer().sniff(f.readline()).delimiter == delimiter


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        check(program, ".", ",", folder)
        check(program, ",", ";", folder)
    print("both styles read back")


main()
