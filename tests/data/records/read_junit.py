#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads a JUnit XML file with junitparser and prints what it found as JSON."""
import json
import sys

from junitparser import JUnitXml, Properties


def properties(element):
    found = element.child(Properties)
    return {p.name: p.value for p in found} if found is not None else {}


suites = []
for suite in JUnitXml.fromfile(sys.argv[1]):
    cases = []
    for case in suite:
        cases.append({
            "name": case.name,
            "classname": case.classname,
            "time": case.time,
            "results": [{"type": type(r).__name__, "message": r.message, "text": r.text} for r in case.result],
            "properties": properties(case),
        })
    suites.append({
        "name": suite.name,
        "id": suite._elem.get("id"),
        "timestamp": suite.timestamp,
        "hostname": suite.hostname,
        "time": suite.time,
        "tests": suite.tests,
        "failures": suite.failures,
        "errors": suite.errors,
        "skipped": suite.skipped,
        "properties": properties(suite),
        "cases": cases,
    })
json.dump(suites, sys.stdout, ensure_ascii=False)
