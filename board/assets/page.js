// SPDX-License-Identifier: GPL-3.0-or-later
// What the board's pages share: elements made with their text (every text from the
// records goes in through textContent, never as markup), the station's clock, links to
// a unit's and a station's page, and reading a page's records from the board.
"use strict";

function element(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

// "2027-01-03T09:15:00.000+08:00": the station's own clock, hours and minutes...
function clock(iso) {
  return typeof iso === "string" ? iso.substring(11, 16) : "";
}

// ...and with its day and seconds.
function dateTime(iso) {
  return typeof iso === "string" ? iso.substring(0, 10) + " " + iso.substring(11, 19) : "";
}

function link(href, className, text) {
  const a = element("a", className, text);
  a.href = href;
  return a;
}

function unitHref(serial) {
  return "unit?serial=" + encodeURIComponent(serial);
}

function stationHref(station) {
  return "station?name=" + encodeURIComponent(station);
}

// A text the board sends for pages of both languages ({"zh-CN": ..., "en": ...}).
function inPageLanguage(both) {
  return both[document.documentElement.lang] || both.en || "";
}

// The records a page shows: api?item=value, with the texts of the page's language; while
// the line's server cannot be read the page says so and asks again every two seconds.
function readRecords(api, item, value, show) {
  const fault = document.getElementById("fault");
  const url = api + "?" + item + "=" + encodeURIComponent(value);
  fetch(url, { headers: { Accept: "application/json" } })
    .then((response) => response.json().then((body) => ({ ok: response.ok, body })))
    .then(({ ok, body }) => {
      if (body.lang) document.documentElement.lang = body.lang;
      if (ok) {
        fault.hidden = true;
        show(body, body.texts);
      } else {
        fault.textContent = body.fault ? body.texts.serverLost : body.texts.nothingAskedFor;
        fault.hidden = false;
        if (body.fault) setTimeout(() => readRecords(api, item, value, show), 2000);
      }
    })
    .catch(() => {
      fault.textContent = fault.dataset.lost;
      fault.hidden = false;
      setTimeout(() => readRecords(api, item, value, show), 2000);
    });
}
