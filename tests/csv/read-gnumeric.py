#!/usr/bin/env python3
"""Reads the period report's spreadsheet file with Gnumeric (ssconvert), in English and German: the
minutes, hours and balance are numbers, the hours add up to the balance, no text became a formula,
and a separator inside a text never split its cell."""
import gzip
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

NS = {"gnm": "http://www.gnumeric.org/v10.dtd"}
NUMBER, TEXT = "40", "60"


def read(program, point, locale, folder):
    csv_path = os.path.join(folder, "period-%s.csv" % locale)
    book = os.path.join(folder, "period-%s.gnumeric" % locale)
    subprocess.run([program, point, csv_path], check=True)
    env = dict(os.environ, LC_ALL=locale, LANG=locale)
    subprocess.run(["ssconvert", csv_path, book], check=True, env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    cells = {}
    for cell in ET.fromstring(gzip.open(book).read()).iterfind(".//gnm:Cell", NS):
        cells[(int(cell.get("Row")), int(cell.get("Col")))] = (cell.get("ValueType"), cell.text or "")
    return cells


def check(cells, locale):
    rows = max(r for r, _ in cells) + 1
    assert max(c for _, c in cells) == 5, "%s: a text was split into more cells" % locale
    hours = 0.0
    for r in range(1, rows):
        for c in (3, 4, 5):
            kind, value = cells[(r, c)]
            assert kind == NUMBER, "%s: row %d column %d is not a number: %r" % (locale, r, c, value)
        kind, value = cells[(r, 1)]
        # a formula would have no value type: the guarded ones are texts
        assert kind == TEXT, "%s: row %d's description is no text: %r" % (locale, r, value)
        hours += float(cells[(r, 4)][1])
        balance = float(cells[(r, 5)][1])
        assert abs(hours - balance) < 1e-9, "%s: the hours add up to %.2f, the balance says %.2f in row %d" % (
            locale, hours, balance, r)
    return rows


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        english = read(program, ".", "C.UTF-8", folder)
        german = read(program, ",", "de_DE.UTF-8", folder)
        rows = check(english, "C.UTF-8")
        assert check(german, "de_DE.UTF-8") == rows
        assert english == german, "the German file reads otherwise than the English one"
    print("Gnumeric reads %d rows as numbers and texts in both styles, and the hours add up" % (rows - 1))


main()
