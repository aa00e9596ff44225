/*
 * Holds the whole live results page as one raw-string literal and hands it out as bytes; the web
 * server serves it as is.
 */
#include "web/livepage.h"

namespace {

const char kPage[] = R"LAPORA(<!DOCTYPE html>
<html lang="cs">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Živé výsledky</title>
<style>
  :root { color-scheme: dark; }
  body { margin: 0; font-family: system-ui, sans-serif; background: #10141a; color: #eef2f6; }
  header { padding: 10px 12px; background: #1c2530; position: sticky; top: 0; }
  h1 { font-size: 1.15rem; margin: 0 0 4px 0; }
  h2 { font-size: 1rem; margin: 0; padding: 8px 12px; background: #16202b; }
  h2.final { background: #24406b; }
  h2.cooling { background: #6b4a12; }
  .row { display: flex; flex-wrap: wrap; gap: 4px 14px; font-size: .9rem; color: #b8c4d0; }
  .row b { color: #fff; font-variant-numeric: tabular-nums; }
  #status { font-weight: 700; color: #fff; }
  #state { float: right; font-size: .8rem; padding: 2px 8px; border-radius: 10px; background: #7a2b2b; }
  #state.live { background: #1f6b36; }
  table { width: 100%; border-collapse: collapse; font-variant-numeric: tabular-nums; }
  th, td { padding: 7px 4px; text-align: right; border-bottom: 1px solid #263240; font-size: .9rem; white-space: nowrap; }
  th { font-size: .75rem; color: #8fa0b2; font-weight: 600; }
  td.name, th.name { text-align: left; overflow: hidden; text-overflow: ellipsis; max-width: 26vw; }
  td.name small { display: none; color: #8fa0b2; font-size: .75rem; }
  td.pos { font-weight: 700; }
  tr.best td.best { color: #c77dff; font-weight: 700; }
  tr.unranked td { color: #8fa0b2; }
  #empty { padding: 24px 12px; color: #8fa0b2; text-align: center; }
  .hidden { display: none !important; }
  /* A phone: the last lap moves under the name, so position, kart, name, laps, best lap and the
     gap (or laps behind) fit a screen of 360 px. */
  @media (max-width: 420px) {
    .wide { display: none; }
    th, td { padding: 6px 3px; font-size: .85rem; }
    td.name, th.name { max-width: 33vw; }
    td.name small { display: block; }
  }
</style>
</head>
<body>
<header>
  <span id="state">Připojuji…</span>
  <h1 id="track">Lapora</h1>
  <div class="row">
    <span>Závod <b id="number">–</b></span>
    <span id="status">neprobíhá</span>
    <span id="clockBox">Čas <b id="clock">–</b></span>
    <span id="countdownBox"><span id="countdownLabel">Do konce</span> <b id="countdown">–</b></span>
  </div>
  <div class="row">
    <span>Nejlepší kolo <b id="best">–</b></span>
    <span>Rekord trati <b id="record">–</b></span>
  </div>
</header>
<h2 id="caption" class="hidden"></h2>
<table>
  <thead><tr><th>Poř.</th><th>Kára</th><th class="name">Jezdec</th><th>Kola</th><th class="wide">Poslední</th><th>Nejlepší</th><th class="gap">Odstup</th></tr></thead>
  <tbody id="rows"></tbody>
</table>
<div id="empty">Zatím žádné výsledky</div>
<script>
"use strict";
let race = null, lastSeq = null, offset = 0, socket = null, retry = 1000;
const $ = id => document.getElementById(id);

// What the page says in each phase of a race: the state, the heading above the results and the
// label of the countdown (none where nothing counts down).
const PHASES = {
  idle: { status: "neprobíhá", caption: "", cls: "", countdown: "" },
  running: { status: "probíhá", caption: "Průběžné pořadí", cls: "", countdown: "Do konce" },
  cool_down: { status: "dojíždění", caption: "Dojíždění – průběžné pořadí", cls: "cooling", countdown: "skončí za" },
  finished: { status: "skončil", caption: "Konečné výsledky", cls: "final", countdown: "" }
};

function phaseOf(data) {
  if (data.race.phase && PHASES[data.race.phase]) return data.race.phase;
  return data.race.running ? "running" : "idle";
}
function lap(ms) {
  if (ms === null || ms === undefined) return "–";
  const m = Math.floor(ms / 60000), s = Math.floor(ms / 1000) % 60, r = ms % 1000;
  const sec = (m > 0 && s < 10 ? "0" : "") + s + "." + String(r).padStart(3, "0");
  return m > 0 ? m + ":" + sec : sec;
}
function hms(ms) {
  const t = Math.floor(Math.max(0, ms) / 1000);
  const h = Math.floor(t / 3600), m = Math.floor(t / 60) % 60, s = t % 60;
  return (h > 0 ? h + ":" + String(m).padStart(2, "0") : m) + ":" + String(s).padStart(2, "0");
}
function cell(tr, text, cls) {
  const td = document.createElement("td");
  td.textContent = text;
  if (cls) td.className = cls;
  tr.appendChild(td);
  return td;
}
function render(data) {
  race = data;
  lastSeq = data.seq;
  offset = Date.parse(data.server_time) - Date.now();
  const phase = PHASES[phaseOf(data)];
  $("track").textContent = data.track || "Lapora";
  $("number").textContent = data.race.number || "–";
  $("status").textContent = phase.status;
  $("caption").textContent = phase.caption;
  $("caption").className = (phase.caption ? "" : "hidden ") + phase.cls;
  $("countdownLabel").textContent = phase.countdown;
  $("countdownBox").classList.toggle("hidden", !phase.countdown);
  $("clockBox").classList.toggle("hidden", phaseOf(data) !== "running");
  $("best").textContent = lap(data.race.best_lap_ms);
  $("record").textContent = lap(data.race.track_record_ms);
  const body = document.createElement("tbody");
  body.id = "rows";
  for (const r of data.standings) {
    const tr = document.createElement("tr");
    tr.dataset.kart = r.kart;
    const ranked = r.position !== null && r.position !== undefined;
    tr.className = (ranked ? "" : "unranked ") + (r.best_ms !== null && r.best_ms === data.race.best_lap_ms ? "best" : "");
    cell(tr, ranked ? r.position : "–", "pos");
    cell(tr, r.kart);
    // On a phone the last lap goes under the name.
    const name = cell(tr, r.name, "name");
    if (r.last_ms !== null && r.last_ms !== undefined) {
      const last = document.createElement("small");
      last.textContent = "posl. " + lap(r.last_ms);
      name.appendChild(last);
    }
    cell(tr, r.laps);
    cell(tr, lap(r.last_ms), "wide");
    cell(tr, lap(r.best_ms), "best");
    cell(tr, r.gap, "gap");
    body.appendChild(tr);
  }
  $("rows").replaceWith(body);
  $("empty").style.display = data.standings.length ? "none" : "block";
  tick();
}
function tick() {
  if (!race) return;
  const now = Date.now() + offset;
  const r = race.race, phase = phaseOf(race);
  const start = r.start ? Date.parse(r.start) : null;
  const end = phase === "cool_down" ? (r.cool_down_end ? Date.parse(r.cool_down_end) : null)
                                    : (r.planned_end ? Date.parse(r.planned_end) : null);
  $("clock").textContent = phase === "running" && start !== null ? hms(now - start) : "–";
  // Counts down to the planned end, or to the end of the cool-down; never past it.
  $("countdown").textContent = (phase === "running" || phase === "cool_down") && end !== null ? hms(end - now) : "–";
}
function fetchRace() {
  fetch("/api/race", { cache: "no-store" }).then(r => r.json()).then(render).catch(() => {});
}
function setLive(live) {
  $("state").textContent = live ? "Živě" : "Obnovuji spojení…";
  $("state").className = live ? "live" : "";
}
function connect() {
  socket = new WebSocket((location.protocol === "https:" ? "wss://" : "ws://") + location.host + "/ws");
  socket.onopen = () => { retry = 1000; setLive(true); fetchRace(); };
  socket.onmessage = ev => {
    const data = JSON.parse(ev.data);
    // The passings stream shares the socket: a single pass is not the race.
    if (data.pass !== undefined) return;
    // A gap in the sequence: something was missed, so take the whole race again.
    if (lastSeq !== null && data.seq > lastSeq + 1) { render(data); fetchRace(); return; }
    if (lastSeq === null || data.seq >= lastSeq) render(data);
  };
  socket.onclose = () => {
    setLive(false);
    setTimeout(connect, retry);
    retry = Math.min(retry * 2, 10000);
  };
}
fetchRace();
connect();
setInterval(tick, 500);
</script>
</body>
</html>
)LAPORA";

} // namespace

QByteArray LivePage::html()
{
    // The array is built from the literal up to its terminating NUL, a new one on each call.
    return QByteArray(kPage);
}
