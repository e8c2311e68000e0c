// SPDX-License-Identifier: GPL-3.0-or-later
// A station's page: its last runs, today's failing measurements as a Pareto and the
// control charts of its readings, each drawn here as SVG.
"use strict";

const stationName = new URLSearchParams(location.search).get("name") || "";
const content = document.getElementById("content");
const SVG = "http://www.w3.org/2000/svg";

function svg(tag, attributes, text) {
  const e = document.createElementNS(SVG, tag);
  for (const [name, value] of Object.entries(attributes || {})) e.setAttribute(name, String(value));
  if (text !== undefined) e.textContent = text;
  return e;
}

function runsTable(runs, texts) {
  const table = element("table", "runs");
  const header = element("tr");
  for (const heading of [texts.time, texts.serialHeading, texts.test, texts.verdictHeading, texts.reasonHeading])
    header.append(element("th", "", heading));
  table.append(header);
  for (const run of runs) {
    const row = element("tr", "run " + run.outcome + (run.mode === "demo" ? " demo" : ""));
    const unit = element("td");
    unit.append(link(unitHref(run.serial), "serial", run.serial));
    if (run.mode === "demo") unit.append(element("span", "demo-mark", texts.demoRun));
    row.append(element("td", "when", dateTime(run.start)), unit, element("td", "", run.testShown),
               element("td", "verdict-cell", texts[run.outcome] || run.outcome),
               element("td", "reason", run.reasonShown || ""));
    table.append(row);
  }
  return table;
}

// Bars of the causes, most frequent first, with their running share as a line.
function paretoChart(causes, texts) {
  const width = 760, left = 50, right = 50, top = 20, bottom = 110, height = 300;
  const plot = svg("svg", { class: "pareto", viewBox: `0 0 ${width} ${height}`, role: "img" });
  plot.append(svg("title", {}, texts.paretoTitle));
  const total = causes.reduce((sum, c) => sum + c.failures, 0);
  const most = causes.reduce((a, c) => Math.max(a, c.failures), 0);
  const band = (width - left - right) / causes.length;
  const y = (count) => top + (height - top - bottom) * (1 - count / most);
  plot.append(svg("line", { x1: left, y1: y(0), x2: width - right, y2: y(0), class: "axis" }));
  plot.append(svg("text", { x: left - 8, y: y(most) + 4, class: "tick end" }, String(most)));
  plot.append(svg("text", { x: left - 8, y: y(0) + 4, class: "tick end" }, "0"));
  let running = 0;
  const line = [];
  causes.forEach((cause, i) => {
    const x = left + i * band;
    const bar = svg("rect", { x: x + band * 0.15, y: y(cause.failures), width: band * 0.7,
                              height: y(0) - y(cause.failures), class: "bar" });
    bar.dataset.failures = cause.failures;
    plot.append(bar);
    plot.append(svg("text", { x: x + band / 2, y: y(cause.failures) - 4, class: "tick middle" },
                    String(cause.failures)));
    const label = cause.stepShown + " " + (cause.measurement ? cause.measurementShown : texts.otherCause);
    plot.append(svg("text", { x: x + band / 2, y: y(0) + 14, class: "cause",
                              transform: `rotate(30 ${x + band / 2} ${y(0) + 14})` }, label));
    running += cause.failures;
    line.push(`${x + band / 2},${top + (height - top - bottom) * (1 - running / total)}`);
  });
  plot.append(svg("polyline", { points: line.join(" "), class: "share" }));
  plot.append(svg("text", { x: width - right + 6, y: top + 4, class: "tick" }, "100 %"));
  return plot;
}

// The individuals chart: the points, the centre and the control limits, and the points
// a signal rests on marked (an open one, still holding at the newest run, in red).
function controlChart(chart, texts) {
  const width = 760, height = 240, left = 60, right = 110, top = 14, bottom = 20;
  const values = chart.points.map((p) => p.value);
  // (reduce, not spread: a busy week has more points than a call has arguments)
  const high = values.reduce((a, b) => Math.max(a, b), Math.max(chart.upper, chart.profileLimit ?? -Infinity));
  const low = values.reduce((a, b) => Math.min(a, b), chart.lower);
  const span = high - low || 1;
  const x = (i) => left + (width - left - right) * (chart.points.length > 1 ? i / (chart.points.length - 1) : 0.5);
  const y = (v) => top + (height - top - bottom) * (high - v) / span;
  const plot = svg("svg", { class: "control", viewBox: `0 0 ${width} ${height}`, role: "img" });
  plot.append(svg("title", {}, chart.shown));
  const lines = [[chart.upper, texts.upperLimit, "limit"], [chart.centre, texts.centreLine, "centre"],
                 [chart.lower, texts.lowerLimit, "limit"]];
  if (chart.profileLimit !== undefined) lines.push([chart.profileLimit, texts.profileLimit, "profile-limit"]);
  for (const [value, name, className] of lines) {
    plot.append(svg("line", { x1: left, y1: y(value), x2: width - right, y2: y(value), class: className }));
    plot.append(svg("text", { x: width - right + 6, y: y(value) + 4, class: "tick" },
                    name + " " + value.toFixed(1)));
  }
  plot.append(svg("polyline", { points: values.map((v, i) => `${x(i)},${y(v)}`).join(" "), class: "series" }));
  const marked = new Map();
  for (const signal of chart.signals) {
    for (let i = signal.first; i <= signal.last; ++i) {
      if (signal.open || !marked.has(i)) marked.set(i, signal.open ? "open" : "closed");
    }
  }
  chart.points.forEach((point, i) => {
    const dot = svg("circle", { cx: x(i), cy: y(point.value), r: marked.has(i) ? 4 : 2.5,
                                class: "point " + (marked.get(i) || "") });
    dot.append(svg("title", {}, point.serial + " " + point.value + " " + chart.unit));
    plot.append(dot);
  });
  return plot;
}

function chartSection(chart, texts) {
  const section = element("section", "chart");
  section.dataset.reading = chart.step + " " + chart.reading;
  section.append(element("h3", "", chart.shown + (chart.unit ? " (" + chart.unit + ")" : "")));
  const baseline = chart.provisional ? texts.baselineProvisional : texts.baselineKept;
  section.append(element("div", "label", baseline.replace("%1", String(chart.baselineRuns)) + "  " +
                                         texts.pointsShown.replace("%1", String(chart.points.length))));
  section.append(controlChart(chart, texts));
  const open = chart.signals.filter((s) => s.open);
  for (const signal of open) {
    const runs = chart.points.slice(signal.first, signal.last + 1).map((p) => p.serial);
    section.append(element("div", "warning", texts.earlyWarning + ": " + signal.shown + " — " + runs.join(", ")));
  }
  return section;
}

function show(page, texts) {
  document.title = texts.stationTitle + " " + page.station;
  document.getElementById("title").textContent = texts.stationTitle + " " + page.station;
  const parts = [element("h2", "station-name", page.station)];
  parts.push(element("h3", "", texts.lastRuns));
  parts.push(page.runs.length ? runsTable(page.runs, texts) : element("p", "empty", texts.noRuns));
  const pareto = element("section", "pareto-section");
  pareto.append(element("h3", "", texts.paretoTitle + (page.today ? " " + page.today : "")));
  pareto.append(page.pareto.length ? paretoChart(page.pareto, texts) : element("p", "empty", texts.noFailuresToday));
  parts.push(pareto);
  parts.push(element("h3", "", texts.controlCharts.replace("%1", String(page.chartDays))));
  if (page.charts.length === 0) parts.push(element("p", "empty", texts.noCharts));
  for (const chart of page.charts) parts.push(chartSection(chart, texts));
  content.replaceChildren(...parts);
}

readRecords("api/station", "name", stationName, show);
