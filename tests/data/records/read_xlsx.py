#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads an .xlsx workbook with openpyxl and prints, as JSON, each sheet's rows: each
cell as [type, value], the type as openpyxl has it ("s" text, "n" number, "d" date-time,
"f" formula, "b" boolean), a date-time as ISO 8601. Given a LibreOffice program first,
the workbook is opened by LibreOffice headless and saved again as .xlsx, and what
LibreOffice made of it is read instead."""
import datetime
import json
import pathlib
import subprocess
import sys
import tempfile

import openpyxl


def cell(c):
    value = c.value
    if isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
        value = value.isoformat()
    return [c.data_type, value]


def sheets(path):
    book = openpyxl.load_workbook(path)
    return {sheet.title: [[cell(c) for c in row] for row in sheet.iter_rows()] for sheet in book.worksheets}


if len(sys.argv) == 3:
    soffice, xlsx = sys.argv[1], pathlib.Path(sys.argv[2])
    with tempfile.TemporaryDirectory() as work:
        profile = pathlib.Path(work, "profile").as_uri()
        out = pathlib.Path(work, "out")
        subprocess.run([soffice, "-env:UserInstallation=" + profile, "--headless", "--convert-to", "xlsx",
                        "--outdir", str(out), str(xlsx)], check=True, stdout=subprocess.DEVNULL, timeout=240)
        json.dump(sheets(out / (xlsx.stem + ".xlsx")), sys.stdout, ensure_ascii=False)
else:
    json.dump(sheets(sys.argv[1]), sys.stdout, ensure_ascii=False)
