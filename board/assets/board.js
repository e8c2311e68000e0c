// SPDX-License-Identifier: GPL-3.0-or-later
// The line page: a tile per station, kept up to date by the board's event stream. Every
// text from the records goes in through textContent, never as markup (page.js). In TV
// mode (the body's class "tv") the page is for a screen on the wall: no controls and no
// links, nothing to point at.
"use strict";

const stations = document.getElementById("stations");
const banner = document.getElementById("connection");
const tv = document.body.classList.contains("tv");
let texts = {};
let source = null;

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
  const name = element("h2", "station");
  name.append(tv ? document.createTextNode(s.station) : link(stationHref(s.station), "", s.station));
  const parts = [name, stateLine(s)];
  if (s.serial !== undefined) {
    parts.push(element("div", "label", texts.lastUnit + " " + clock(s.time)));
    const serial = element("div", "serial");
    serial.append(tv ? document.createTextNode(s.serial) : link(unitHref(s.serial), "", s.serial));
    parts.push(serial);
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
  // An open signal of the station's control charts: the reading it concerns, and how.
  for (const warning of s.warnings || []) {
    parts.push(element("div", "warning",
                       texts.earlyWarning + ": " + inPageLanguage(warning.readingShown) + " · " +
                       inPageLanguage(warning.ruleShown)));
  }
  if (s.warnings) tile.classList.add("warned");
  tile.replaceChildren(...parts);
}

// On a screen: the tiles share it in a grid of about the shape of a tile, in type as
// large as every tile's contents allow.
function fitTiles() {
  const tiles = [...stations.querySelectorAll("section.tile")];
  if (!tv || tiles.length === 0) return;
  const width = stations.clientWidth, height = stations.clientHeight;
  let columns = 1;
  for (let c = 1, best = Infinity; c <= tiles.length; ++c) {
    const rows = Math.ceil(tiles.length / c);
    const misfit = Math.abs(Math.log((width / c) / (height / rows) / 2)); // its lines are long
    if (misfit < best) {
      best = misfit;
      columns = c;
    }
  }
  stations.style.gridTemplateColumns = `repeat(${columns}, minmax(0, 1fr))`;
  stations.style.gridTemplateRows = `repeat(${Math.ceil(tiles.length / columns)}, minmax(0, 1fr))`;
  const fits = () => tiles.every((t) => t.scrollHeight <= t.clientHeight && t.scrollWidth <= t.clientWidth);
  let low = 6, high = 120;
  while (high - low > 1) {
    const size = Math.floor((low + high) / 2);
    stations.style.fontSize = size + "px";
    if (fits()) low = size;
    else high = size;
  }
  stations.style.fontSize = low + "px";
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
  fitTiles();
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
  fitTiles();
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

// A unit's page by its serial, typed or scanned.
document.getElementById("search").addEventListener("submit", (e) => {
  e.preventDefault();
  const serial = document.getElementById("serial").value.trim();
  if (serial) location.href = unitHref(serial);
});

window.addEventListener("resize", fitTiles);
connect();
