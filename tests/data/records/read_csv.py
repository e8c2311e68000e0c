#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads a CSV file with Python's csv module (strict quoting) and prints it as JSON:
whether it starts with a UTF-8 byte-order mark, and its rows as lists of fields."""
import csv
import json
import sys

with open(sys.argv[1], "rb") as f:
    bom = f.read(3) == b"\xef\xbb\xbf"
with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    rows = list(csv.reader(f, strict=True))
json.dump({"bom": bom, "rows": rows}, sys.stdout, ensure_ascii=False)
