// SPDX-License-Identifier: GPL-3.0-or-later
// A unit's page: every run of its serial on any station, newest first, each with its
// steps, readings, limits and verdicts. Demo runs are marked as such.
"use strict";

const serial = new URLSearchParams(location.search).get("serial") || "";
const content = document.getElementById("content");

function cell(text, className) {
  return element("td", className, text);
}

function stepRows(step, texts) {
  const rows = [];
  const head = element("tr", "step " + step.outcome);
  head.append(cell(step.nameShown), cell(""), cell(""), cell(""),
              cell(texts[step.outcome] || step.outcome, "verdict-cell"));
  rows.push(head);
  if (step.reasonShown !== undefined) {
    const reason = element("tr", "step-reason");
    const text = cell(step.reasonShown, "reason");
    text.colSpan = 5;
    reason.append(text);
    rows.push(reason);
  }
  for (const [key, value] of Object.entries(step.measurements)) {
    const shown = step.measurementsShown[key] || { name: key, unit: "" };
    const limit = step.limits[key];
    const row = element("tr", "reading" + (limit ? " " + limit.verdict : ""));
    row.append(cell(""), cell(shown.name), cell(String(value) + (shown.unit ? " " + shown.unit : ""), "value"),
               cell(limit ? limit.limit : ""), cell(limit ? texts[limit.verdict] : texts.unchecked));
    rows.push(row);
  }
  return rows;
}

function runSection(run, texts) {
  const section = element("section", "run " + run.outcome + (run.mode === "demo" ? " demo" : ""));
  section.dataset.run = run.id;
  const head = element("div", "run-head");
  head.append(element("span", "verdict", texts[run.outcome] || run.outcome),
              element("span", "when", dateTime(run.start)),
              link(stationHref(run.station), "station", run.station),
              element("span", "test", run.testShown));
  if (run.mode === "demo") head.append(element("span", "demo-mark", texts.demoRun));
  section.append(head);
  const who = [texts.operator + " " + run.operator];
  if (run.profile) who.push(texts.profile + " " + run.profile);
  section.append(element("div", "label", who.join("  ")));
  if (run.reasonShown) section.append(element("div", "reason", run.reasonShown));
  const table = element("table", "steps");
  const header = element("tr");
  for (const heading of [texts.step, texts.reading, texts.value, texts.limit, texts.verdictHeading])
    header.append(element("th", "", heading));
  table.append(header);
  for (const step of run.steps) table.append(...stepRows(step, texts));
  section.append(table);
  return section;
}

function show(page, texts) {
  document.title = texts.unitTitle + " " + page.serial;
  document.getElementById("title").textContent = texts.unitTitle + " " + page.serial;
  const parts = [element("h2", "serial", page.serial),
                 element("p", "label", texts.runsOfUnit.replace("%1", String(page.runs.length)))];
  if (page.runs.length === 0) parts.push(element("p", "empty", texts.noRunsOfUnit));
  for (const run of page.runs) parts.push(runSection(run, texts));
  if (page.more) parts.push(element("p", "label", texts.moreRuns.replace("%1", String(page.runs.length))));
  content.replaceChildren(...parts);
}

readRecords("api/unit", "serial", serial, show);
