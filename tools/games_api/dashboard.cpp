/*
 * Builds the dashboard and login pages as strings, joining fixed HTML fragments around the few
 * parts that vary. For the dashboard, the stats travel as JSON inside a script element that kHead
 * opens and kTail closes; the script in kTail parses them in the browser and draws the charts, so
 * the page makes no further request for data. Both pages begin with kStart, which leaves the head
 * element open, so the fragment after it must add its styles and close the head. The fragments are
 * only valid HTML in the order the two functions join them.
 */
#include "dashboard.h"

namespace cockpit {

namespace {

// The start of both pages.
const char* kStart = R"PAGE(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Cockpit Rush: players</title>
)PAGE";

// Ends right after the opening tag of the stats element, so the JSON must follow directly. Its
// type, application/json, keeps the browser from running the content as a script. The ids
// "summary", "plots" and "stats" are looked up by the script in kTail, and the 14px side padding
// of section.plot is the 28 that chart() subtracts from the section's width, so these have to
// change together.
const char* kHead = R"PAGE(<style>
body { margin: 0; font: 15px/1.4 system-ui, -apple-system, "Segoe UI", Roboto, sans-serif; color: #1d2330;
       background: #f3f5f8; }
header { padding: 14px 20px 6px; }
h1 { font-size: 20px; margin: 0 0 4px; }
#summary { margin: 0; color: #4a5468; }
main { display: grid; grid-template-columns: repeat(auto-fill, minmax(min(100%, 560px), 1fr)); gap: 14px;
       padding: 10px 20px 20px; }
section.plot { background: #fff; border-radius: 8px; box-shadow: 0 1px 3px rgba(0,0,0,.12); padding: 12px 14px; }
h2 { font-size: 16px; margin: 0 0 2px; }
p.note { margin: 0 0 6px; color: #4a5468; font-size: 13px; }
.legend { display: flex; flex-wrap: wrap; gap: 4px 14px; font-size: 13px; margin-bottom: 4px; }
.legend i { display: inline-block; width: 11px; height: 11px; border-radius: 2px; margin-right: 5px;
            vertical-align: -1px; }
svg { display: block; width: 100%; }
svg text { font-size: 12px; fill: #1d2330; }
svg text.axis { fill: #5b6578; font-size: 11px; }
svg line { stroke: #d5dae3; }
.empty { color: #5b6578; font-style: italic; }
@media (max-width: 500px) { header, main { padding-left: 10px; padding-right: 10px; } }
</style>
</head>
<body>
<header><h1>Cockpit Rush: players</h1><p id="summary"></p></header>
<main id="plots"></main>
<script type="application/json" id="stats">)PAGE";

// chart() adds its section to the page before measuring, since a detached element has no width.
// With width 532, ten categories and two series, a group is 51.6 wide and a bar 22.8; that is
// under 30, so values stand upright, and every second category is named (ten names, room for six).
// An all-zero chart uses a maximum of 1 to avoid dividing by zero. A null value draws a dash,
// while 0 draws a labelled bar of no height. Drawing changes the height of "plots", which wakes
// the ResizeObserver again; comparing widths in redraw stops that from looping.
const char* kTail = R"PAGE(</script>
<script>
"use strict";
(function () {
  const stats = JSON.parse(document.getElementById("stats").textContent);
  const SVG = "http://www.w3.org/2000/svg";
  const colours = ["#3b6fd8", "#e0823a", "#3aa676", "#b04fc4"];
  const pct = v => (100 * v).toFixed(1).replace(/\.0$/, "") + " %";
  const secs = v => (v / 1000).toFixed(1) + " s";
  const plain = v => String(v);

  function el(name, attrs, parent, text) {
    const e = document.createElementNS(SVG, name);
    for (const k in attrs) e.setAttribute(k, attrs[k]);
    if (text !== undefined) e.textContent = text;
    parent.appendChild(e);
    return e;
  }

  // A grouped bar chart: one group per category, one bar per series, each bar labelled with its value.
  // Bars carry data-series, data-category and data-value (the figure from /stats) for readers and tests.
  function chart(id, title, note, categories, series, format) {
    const sec = document.createElement("section");
    sec.className = "plot";
    sec.id = "plot-" + id;
    sec.dataset.plot = id;
    sec.innerHTML = "<h2></h2><p class='note'></p><div class='legend'></div>";
    sec.querySelector("h2").textContent = title;
    sec.querySelector(".note").textContent = note;
    const legend = sec.querySelector(".legend");
    series.forEach((s, i) => {
      const item = document.createElement("span");
      item.innerHTML = "<i></i>";
      item.querySelector("i").style.background = colours[i % colours.length];
      item.appendChild(document.createTextNode(s.name));
      legend.appendChild(item);
    });
    document.getElementById("plots").appendChild(sec);
    if (categories.length === 0) {
      const p = document.createElement("p");
      p.className = "empty";
      p.textContent = "No data yet.";
      sec.appendChild(p);
      return;
    }
    const width = Math.max(280, sec.clientWidth - 28), height = 230, bottom = 34, left = 8;
    const svg = el("svg", {viewBox: "0 0 " + width + " " + height, role: "img"}, sec);
    el("title", {}, svg, title);
    let max = 0;
    for (const s of series) for (const v of s.values) if (v !== null && v > max) max = v;
    if (max <= 0) max = 1;
    const groupW = (width - left * 2) / categories.length;
    const barW = Math.max(2, Math.min(46, (groupW - 6) / series.length));
    const top = barW >= 30 ? 22 : 12 + 7 * format(max).length;  // room for the tallest bar's label
    const plotH = height - top - bottom;
    const scale = plotH / max;
    el("line", {x1: left, x2: width - left, y1: top + plotH, y2: top + plotH}, svg);
    const every = Math.ceil(categories.length / Math.max(1, Math.floor((width - left * 2) / 74)));
    categories.forEach((cat, ci) => {
      const gx = left + ci * groupW + (groupW - barW * series.length) / 2;
      series.forEach((s, si) => {
        const v = s.values[ci], x = gx + si * barW;
        if (v === null || v === undefined) {
          el("text", {x: x + barW / 2, y: top + plotH - 4, "text-anchor": "middle", class: "axis"}, svg, "–");
          return;
        }
        const h = v * scale;
        const bar = el("rect", {x: x + 1, y: top + plotH - h, width: Math.max(1, barW - 2), height: h,
                                fill: colours[si % colours.length], class: "bar",
                                "data-series": s.name, "data-category": cat, "data-value": v}, svg);
        el("title", {}, bar, s.name + ", " + cat + ": " + format(v));
        const label = {class: "value", "data-series": s.name, "data-category": cat, "text-anchor": "middle"};
        if (barW >= 30) {
          label.x = x + barW / 2; label.y = top + plotH - h - 4;
        } else {  // a narrow bar's value stands upright above it
          label.x = 0; label.y = 0; label["text-anchor"] = "start";
          if (barW < 14) label.style = "font-size: 9px";
          label.transform = "translate(" + (x + barW / 2 + 4) + "," + (top + plotH - h - 3) + ") rotate(-90)";
        }
        el("text", label, svg, format(v));
      });
      if (ci % every === 0)
        el("text", {x: left + ci * groupW + groupW / 2, y: height - bottom + 16, "text-anchor": "middle",
                    class: "axis"}, svg, cat);
    });
  }

  function draw() {
    document.getElementById("plots").textContent = "";
    const days = stats.days.map(d => d.day);
    document.getElementById("summary").textContent = stats.sessions + " sessions from " + stats.players +
      " players" + (days.length ? ", " + days[0] + " to " + days[days.length - 1] : "");
    chart("days", "Sessions and players per day", "Players are devices with a session that day.", days,
          [{name: "sessions", values: stats.days.map(d => d.sessions)},
           {name: "players", values: stats.days.map(d => d.players)}], plain);
    const r = stats.retention, share = x => x.rate === null ? "not yet" : pct(x.rate) + " (" + x.returned +
      " of " + x.players + ")";
    chart("retention", "Retention by first day", "Day 1: " + share(r.d1) + ". Day 7: " + share(r.d7) +
          ". A dash: the day has not come yet.", r.cohorts.map(c => c.day),
          [{name: "day 1", values: r.cohorts.map(c => c.d1 === null ? null : c.d1 / c.players)},
           {name: "day 7", values: r.cohorts.map(c => c.d7 === null ? null : c.d7 / c.players)}], pct);
    const levels = stats.levels.map(l => String(l.level));
    chart("funnel", "Level funnel", "Players who reached, won and lost each level.", levels,
          [{name: "reached", values: stats.levels.map(l => l.reached)},
           {name: "won", values: stats.levels.map(l => l.won)},
           {name: "lost", values: stats.levels.map(l => l.lost)}], plain);
    chart("playtime", "Median play time per level", "Finished games (won or lost).", levels,
          [{name: "median play time", values: stats.levels.map(l => l.median_playtime_ms)}], secs);
    chart("ads", "Ad impressions per day", "Paid impressions by format.", stats.ads.map(a => a.day),
          [{name: "interstitial", values: stats.ads.map(a => a.interstitial)},
           {name: "rewarded", values: stats.ads.map(a => a.rewarded)},
           {name: "banner", values: stats.ads.map(a => a.banner)}], plain);
  }
  // Drawn to the width it has, again whenever that changes (a phone turned, a window resized).
  let drawnWidth = -1;
  const redraw = () => {
    const w = document.getElementById("plots").clientWidth;
    if (w !== drawnWidth) { drawnWidth = w; draw(); }
  };
  redraw();
  new ResizeObserver(redraw).observe(document.getElementById("plots"));
})();
</script>
</body>
</html>
)PAGE";

// Closes the head that kStart opened, but leaves the form and the body open so that LoginPage can
// add a message inside the form. The form is sent with GET, so the token reaches /dashboard as the
// query parameter "token". The action stays on the page's own origin, which is what form-action
// 'self' in kDashboardPolicy permits. The page needs no script: "required" makes the browser hold
// back an empty field.
const char* kLogin = R"PAGE(<style>
body { font: 16px/1.4 system-ui, sans-serif; margin: 0; display: grid; place-items: center; min-height: 100vh;
       background: #f3f5f8; color: #1d2330; }
form { background: #fff; padding: 20px; border-radius: 8px; box-shadow: 0 1px 3px rgba(0,0,0,.12); }
input, button { font: inherit; padding: 6px 8px; margin-top: 8px; }
.wrong { color: #b3261e; }
</style>
</head>
<body>
<form method="get" action="/dashboard">
<label for="token">The dashboard's token</label><br>
<input id="token" name="token" type="password" autocomplete="current-password" required>
<button type="submit">Open</button>
)PAGE";

}  // namespace

// The script reads sessions, players, days, retention (d1, d7 and cohorts), levels and ads from
// `stats`. Empty lists are fine and show "No data yet.", but a missing list makes the script
// throw, and the charts after that point are not drawn. Renaming a field in the stats therefore
// means changing kTail too. A cohort's d1 and d7 are counts of players, which the script divides
// by the cohort's size: 3 of 12 shows as 25 %.
std::string DashboardPage(const nlohmann::json& stats) {
    // Inside a script element no "<" may start a closing tag: JSON allows the same text escaped.
    std::string data;
    // Compact output with non-ASCII text left as UTF-8, which matches the charset declared in
    // kStart. The replace handler puts U+FFFD in place of invalid UTF-8; the default handler would
    // throw, and one bad byte in a string would cost the whole page.
    for (char ch : stats.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) {
        if (ch == '<')
            data += "\\u003c";
        else
            data += ch;
    }
    // The first fragment is made a std::string because two C string pointers cannot be added; the
    // rest then append to it.
    return std::string(kStart) + kHead + data + kTail;
}

// The refusal line goes after the button and before the closing form tag. The closing tags are
// written here in both cases because kLogin stops short of them.
std::string LoginPage(bool wrong) {
    return std::string(kStart) + kLogin +
           (wrong ? "<p class=\"wrong\">That token is not the dashboard's.</p>\n" : "") +
           "</form>\n</body>\n</html>\n";
}

}  // namespace cockpit
