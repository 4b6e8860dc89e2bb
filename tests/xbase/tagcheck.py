#!/usr/bin/python3
"""Reads a table with python3-dbfread and compares its rows with what the engine's tags hold.

Usage: tagcheck.py TABLE TAGS. TAGS has three lines: the NAME keys, the ID keys and the LIVE
(amount of every row not deleted) keys, each a sorted, tab-separated list. Exit status 1 and
a description on a difference."""
import os
import sys
import tempfile

import dbfread


def counted_rows(table):
    """The table as its header counts it: a writer killed between writing a row and the count
    that includes it leaves the row past the count, where no reader of the format looks.
    (dbfread reads on to the end of the file.)"""
    head = dbfread.DBF(table, load=False).header
    with open(table, "rb") as f:
        data = f.read(head.headerlen + head.numrecords * head.recordlen)
    copy = tempfile.NamedTemporaryFile(suffix=".dbf", delete=False)
    copy.write(data + b"\x1a")
    copy.close()
    return copy.name


def main():
    table, tags = sys.argv[1], sys.argv[2]
    counted = counted_rows(table)
    try:
        t = dbfread.DBF(counted, encoding="cp1252", char_decode_errors="strict", load=True)
    finally:
        os.unlink(counted)
    rows = list(t.records) + list(t.deleted)
    want = {
        "NAME": sorted((r["NAME"] or "").rstrip(" ") for r in rows),
        "ID": sorted(str(r["ID"]) for r in rows),
        "LIVE": sorted(str(int(r["AMOUNT"] or 0)) for r in t.records),
    }
    with open(tags, encoding="cp1252") as f:
        lines = f.read().split("\n")
    problems = []
    for name, line in zip(("NAME", "ID", "LIVE"), lines):
        got = sorted(line.split("\t")) if line else []
        if got != sorted(want[name]):
            missing = sorted(set(want[name]) - set(got))[:5]
            extra = sorted(set(got) - set(want[name]))[:5]
            problems.append(f"{name}: tag {len(got)} keys, table {len(want[name])} rows;"
                            f" missing {missing}, extra {extra}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
