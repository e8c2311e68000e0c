// SPDX-License-Identifier: GPL-3.0-or-later
// The line page: a tile per station, kept up to date by the board's event stream. Every
// text from the records goes in through textContent, never as markup.
"use strict";

const stations = document.getElementById("stations");
const banner = document.getElementById("connection");
let texts = {};
let source = null;

function element(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

// "2027-01-03T09:15:00+08:00": the station's own clock, hours and minutes.
function clock(iso) {
  return typeof iso === "string" ? iso.substring(11, 16) : "";
}

// A state's beginning: the clock time, with the day when it is not recent.
function sinceWhen(iso) {
  if (typeof iso !== "string") return "";
  const age = Date.now() - Date.parse(iso);
  return age > 20 * 3600 * 1000 ? iso.substring(5, 10) + " " + clock(iso) : clock(iso);
}

// What the station's heartbeat says: testing or idle since when, or not heard from.
function stateLine(s) {
  const text = s.stateSince === undefined ? texts.neverHeard
                                          : (texts[s.state] || "%1").replace("%1", sinceWhen(s.stateSince));
  return element("div", "state " + s.state, text);
}

function figure(label, value) {
  const f = element("div", "figure");
  f.append(element("div", "label", label), element("div", "value", value));
  return f;
}

function fillTile(tile, s) {
  tile.className = "tile" + (s.outcome ? " " + s.outcome : "") + (s.state === "silent" ? " silent" : "");
  tile.dataset.station = s.station;
  const parts = [element("h2", "station", s.station), stateLine(s)];
  if (s.serial !== undefined) {
    parts.push(element("div", "label", texts.lastUnit + " " + clock(s.time)));
    parts.push(element("div", "serial", s.serial));
    parts.push(element("div", "verdict", texts[s.outcome] || s.outcome));
  } else {
    parts.push(element("div", "empty", texts.noRuns));
  }
  const figures = element("div", "figures");
  figures.append(figure(texts.unitsToday, String(s.units)),
                 figure(texts.yieldToday, s.yield === undefined ? "–" : (s.yield * 100).toFixed(1) + " %"));
  parts.push(figures);
  const failure = element("div", "failure");
  if (s.failureReason !== undefined) {
    failure.append(element("div", "label", texts.lastFailure + " " + clock(s.failureTime) + " " + s.failureSerial),
                   element("div", "reason", document.documentElement.lang === "en" ? s.failureReason
                                                                                   : s.failureReasonShown));
  } else {
    failure.append(element("div", "label", texts.lastFailure + ": " + texts.noFailure));
  }
  parts.push(failure);
  tile.replaceChildren(...parts);
}

function tileOf(station) {
  for (const tile of stations.children) {
    if (tile.dataset.station === station) return tile;
  }
  return null;
}

function showState(state) {
  texts = state.texts;
  document.documentElement.lang = state.lang;
  document.title = texts.title;
  document.getElementById("title").textContent = texts.title;
  const tiles = state.stations.map((s) => {
    const tile = element("section");
    fillTile(tile, s);
    return tile;
  });
  if (tiles.length === 0) tiles.push(element("p", "empty", texts.noStations));
  stations.replaceChildren(...tiles);
}

function showTile(s) {
  let tile = tileOf(s.station);
  if (!tile) {
    tile = element("section");
    const empty = stations.querySelector("p.empty");
    if (empty) empty.remove();
    const after = [...stations.children].find((t) => t.dataset.station > s.station);
    stations.insertBefore(tile, after || null);
  }
  fillTile(tile, s);
}

function connect() {
  source = new EventSource("events");
  // Each (re)connection starts with the whole state: what was missed is caught up.
  source.addEventListener("state", (e) => {
    showState(JSON.parse(e.data));
    banner.hidden = true;
  });
  source.addEventListener("tile", (e) => showTile(JSON.parse(e.data)));
  // The board is there but the line's server is not: the tiles stay as they were, marked
  // as old by the banner, until the board sends the whole state again.
  source.addEventListener("fault", (e) => {
    const fault = JSON.parse(e.data);
    if (fault.texts) texts = fault.texts;
    banner.textContent = texts.serverLost;
    banner.hidden = false;
  });
  source.addEventListener("error", () => {
    if (texts.connectionLost) banner.textContent = texts.connectionLost;
    banner.hidden = false;
    // The browser tries again by itself unless the board refused the stream.
    if (source.readyState === EventSource.CLOSED) {
      source.close();
      setTimeout(connect, 2000);
    }
  });
}

connect();
