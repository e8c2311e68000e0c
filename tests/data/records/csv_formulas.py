#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Opens a CSV file in LibreOffice headless, converts it to xlsx and prints, as JSON,
the formula cells of its first sheet and the texts of its cells."""
import html
import json
import pathlib
import re
import subprocess
import sys
import tempfile
import zipfile

soffice, csv_file = sys.argv[1], pathlib.Path(sys.argv[2])
with tempfile.TemporaryDirectory() as work:
    profile = pathlib.Path(work, "profile").as_uri()
    subprocess.run([soffice, "-env:UserInstallation=" + profile, "--headless", "--convert-to", "xlsx",
                    "--outdir", work, str(csv_file)], check=True, stdout=subprocess.DEVNULL, timeout=240)
    with zipfile.ZipFile(pathlib.Path(work, csv_file.stem + ".xlsx")) as xlsx:
        sheet = xlsx.read("xl/worksheets/sheet1.xml").decode()
        names = xlsx.namelist()
        strings = xlsx.read("xl/sharedStrings.xml").decode() if "xl/sharedStrings.xml" in names else ""
json.dump({
    "formulas": re.findall(r"<f[ >].*?</f>|<f/>", sheet),
    "strings": [html.unescape(t) for t in re.findall(r"<t[^>]*>(.*?)</t>", strings, re.S)],
}, sys.stdout, ensure_ascii=False)
