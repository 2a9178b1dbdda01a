// SPDX-License-Identifier: MIT
// Main-thread CPU per frame of a page in headless Chromium, for web/bench/compare.sh:
//   game: the game's page opened at ?autoplay&level=L&seed=S, the bot playing a round; the first WARMUP seconds
//         (menu, fade, first mobs) are not counted, then SECONDS are. Also counts what it puts on the canvas.
//   floor: floor.html beside this file, RECTS rectangles of PX pixels put on a canvas of the same size each frame
//         (what the game puts), no game: the browser's own share of such a page.
// Prints one line: bench who=game|floor frames=.. cpu_ms_per_frame=.. script_ms_per_frame=.. frames_per_s=..
// all_ms_per_frame=.. rects_per_frame=.. px_per_frame=.. (the last two for game only); all_ms_per_frame is
// the CPU of all of the browser's processes (its GPU, audio and compositing work too), where /proc shows it. With PROFILE (game only), a sampled profile
// of the counted seconds is written there (.cpuprofile, for DevTools) and the functions with the most own time
// are listed on standard error. With MOBGATES_BENCH_TRACE=FILE (either page), the browser's own trace of the
// counted seconds is written there (for chrome://tracing) and the main thread's time per frame by kind of work
// (its tasks, and what runs inside them: the frame callback, painting, the commit, sound, ...) is listed on
// standard error.
//   node page_frame.mjs game SITE_DIR CHROMIUM WIDTHxHEIGHT SEED LEVEL SECONDS WARMUP [PROFILE]
//   node page_frame.mjs floor - CHROMIUM WIDTHxHEIGHT RECTS PX SECONDS WARMUP
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { serve, launch, Page, sleep } from "../tests/cdp.mjs";

const [who, site, chromium, size, a = "1", b = "2", seconds = "6", warmup = "4", profile = ""] = process.argv.slice(2);
const [width, height] = (size || "").split("x").map(Number);
if (!["game", "floor"].includes(who) || !chromium || !(width > 0 && height > 0)) {
  console.error("usage: node page_frame.mjs game SITE_DIR CHROMIUM WIDTHxHEIGHT SEED LEVEL SECONDS WARMUP [PROFILE]\n" +
                "       node page_frame.mjs floor - CHROMIUM WIDTHxHEIGHT RECTS PX SECONDS WARMUP");
  process.exit(2);
}
const game = who === "game";

// Own time per function of a sampled profile, largest first.
function ownTimes(p) {
  const byId = new Map(p.nodes.map((n) => [n.id, n]));
  const own = new Map();
  let total = 0;
  p.samples.forEach((id, i) => {
    const dt = p.timeDeltas[i] || 0, f = byId.get(id).callFrame;
    const key = `${f.functionName || "(anonymous)"} ${f.url.split("/").pop()}`;
    own.set(key, (own.get(key) || 0) + dt);
    total += dt;
  });
  return { total, rows: [...own].sort((x, y) => y[1] - x[1]) };
}

// The renderer's main thread in a trace: its tasks' time, and the time of each kind of event inside them
// (events nest, so the kinds overlap), per frame.
function mainThreadTimes(events, frames) {
  const main = events.find((e) => e.ph === "M" && e.name === "thread_name" && e.args.name === "CrRendererMain");
  if (!main) return [];
  const mine = events.filter((e) => e.pid === main.pid && e.tid === main.tid && e.ph === "X" && e.dur > 0);
  const kind = (e) => {
    const d = (e.args && e.args.data) || {};
    if (e.name === "FunctionCall") return `FunctionCall ${d.functionName || ""} ${(d.url || "").split("/").pop()}`;
    if (e.name === "EventDispatch") return `EventDispatch ${d.type || ""}`;
    return e.name;
  };
  const by = new Map();
  for (const e of mine) by.set(kind(e), (by.get(kind(e)) || 0) + e.dur);
  return [...by].sort((x, y) => y[1] - x[1]).map(([k, us]) => [k, us / 1000 / frames]);
}

// User and system CPU in ms of a process and all it started (Linux; 0 elsewhere).
function treeCpuMs(root) {
  let entries;
  try { entries = readdirSync("/proc").filter((d) => /^\d+$/.test(d)); } catch { return 0; }
  const stat = new Map();
  for (const pid of entries) {
    try {
      // The name in brackets may hold spaces: the fields are counted after it.
      const text = readFileSync(`/proc/${pid}/stat`, "utf8"), f = text.slice(text.lastIndexOf(")") + 2).split(" ");
      stat.set(Number(pid), { ppid: Number(f[1]), ticks: Number(f[11]) + Number(f[12]) });
    } catch { /* gone meanwhile */ }
  }
  const inTree = (pid) => { for (let p = pid; p > 1; p = stat.get(p)?.ppid ?? 0) if (p === root) return true; return false; };
  let ticks = 0;
  for (const [pid, s] of stat) if (inTree(pid)) ticks += s.ticks;
  return ticks * 10;  // the kernel's clock ticks, 100 a second
}

const server = await serve(game ? site : dirname(fileURLToPath(import.meta.url)));
const chrome = await launch(chromium, width, height);
try {
  const page = await Page.open(chrome.browser, width, height);
  const base = `http://127.0.0.1:${server.address().port}`;
  await page.send("Page.navigate", { url: game ? `${base}/?autoplay&level=${b}&seed=${a}`
                                               : `${base}/floor.html?w=${width}&h=${height}&rects=${a}&px=${b}${process.env.MOBGATES_FLOOR_QUERY || ""}` });
  if (game) await page.waitFor("window.mobgatesFirstFrame", 120, "the first frame");
  else await page.waitFor("window.floorFrames > 0", 60, "the first frame");
  await sleep(Number(warmup) * 1000);
  const canvas = await page.eval(`[document.getElementById("canvas").width, document.getElementById("canvas").height]`);
  if (canvas[0] !== width || canvas[1] !== height) throw new Error(`the canvas is ${canvas.join("x")}, not ${size}`);
  if (game) {
    // What goes on the canvas: calls and pixels, for the floor to put the same.
    await page.eval(`(() => {
      const put = CanvasRenderingContext2D.prototype.putImageData;
      window.benchPuts = { calls: 0, px: 0 };
      CanvasRenderingContext2D.prototype.putImageData = function (image, dx, dy, x, y, w, h) {
        benchPuts.calls++;
        benchPuts.px += (w ?? image.width) * (h ?? image.height);
        return put.apply(this, arguments);
      };
    })()`);
  }
  const metric = async () => Object.fromEntries((await page.send("Performance.getMetrics")).metrics
                                                .map((m) => [m.name, m.value]));
  const frames = () => page.eval(game ? `Module.ccall("mobgates_frames", "number", [], [])` : "window.floorFrames");
  const puts = () => (game ? page.eval("[benchPuts.calls, benchPuts.px]") : [0, 0]);
  if (profile && game) {
    await page.send("Profiler.enable");
    await page.send("Profiler.setSamplingInterval", { interval: 200 });
    await page.send("Profiler.start");
  }
  const trace = process.env.MOBGATES_BENCH_TRACE || "";
  const traced = [];
  let traceDone = null;
  if (trace) {
    traceDone = new Promise((ok) => chrome.browser.on((msg) => {
      if (msg.method === "Tracing.dataCollected") traced.push(...msg.params.value);
      if (msg.method === "Tracing.tracingComplete") ok();
    }));
    await chrome.browser.send("Tracing.start", {
      transferMode: "ReportEvents",
      traceConfig: { includedCategories: ["toplevel", "devtools.timeline", "disabled-by-default-devtools.timeline",
                                          "blink", "cc", "v8", "webaudio", "__metadata"] },
    });
  }
  const f0 = await frames(), p0 = await puts(), m0 = await metric(), c0 = treeCpuMs(chrome.pid);
  await sleep(Number(seconds) * 1000);
  const f1 = await frames(), p1 = await puts(), m1 = await metric(), c1 = treeCpuMs(chrome.pid);
  const n = Math.max(1, f1 - f0);
  if (trace) {
    await chrome.browser.send("Tracing.end");
    await traceDone;
    writeFileSync(trace, JSON.stringify({ traceEvents: traced }));
    for (const [k, ms] of mainThreadTimes(traced, n).slice(0, 40))
      console.error(`${ms.toFixed(3).padStart(7)} ms/frame  ${k}`);
  }
  if (profile && game) {
    const { profile: p } = await page.send("Profiler.stop");
    writeFileSync(profile, JSON.stringify(p));
    const { total, rows } = ownTimes(p);
    for (const [name, us] of rows.slice(0, 40))
      console.error(`${(100 * us / total).toFixed(1).padStart(5)} %  ${(us / 1000 / n).toFixed(3)} ms/frame  ${name}`);
  }
  const per = (k) => ((m1[k] - m0[k]) * 1000 / n).toFixed(3);
  let line = `bench who=${who} frames=${f1 - f0} cpu_ms_per_frame=${per("TaskDuration")} ` +
             `script_ms_per_frame=${per("ScriptDuration")} frames_per_s=${Math.round((f1 - f0) / (m1.Timestamp - m0.Timestamp))} ` +
             `all_ms_per_frame=${((c1 - c0) / n).toFixed(3)}`;
  if (game) line += ` rects_per_frame=${((p1[0] - p0[0]) / n).toFixed(2)} px_per_frame=${Math.round((p1[1] - p0[1]) / n)}`;
  console.log(line);
} finally {
  await chrome.close();
  server.close();
}
