// SPDX-License-Identifier: MIT
// The page in headless Chromium, used as a person would: the menu shows, a touch starts level 0, a mob is
// dragged onto its gate, the round ends with a best result, and after a reload the best result is still there.
// Screenshots of the menu and the round are checked (size, colours) and written to OUT.
//   node --experimental-websocket browser_play.mjs SITE_DIR OUT_DIR CHROMIUM
// Prints one JSON line of figures: time to the first drawn frame, CPU per frame during the round.
import { writeFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { serve, launch, Page, readPng, sleep } from "./cdp.mjs";

const [site, out, chromium] = process.argv.slice(2);
const width = 450, height = 800;  // a portrait window: the canvas fills it exactly
mkdirSync(out, { recursive: true });

function fail(message) {
  console.error("browser test: " + message);
  process.exitCode = 1;
  throw new Error(message);
}

// The page's backing-store pixels (what the game's screen positions are in) to CSS pixels of the window.
async function toWindow(page, x, y) {
  return page.eval(`(() => { const c = document.getElementById("canvas"), r = c.getBoundingClientRect();
    return [r.left + ${x} * r.width / c.width, r.top + ${y} * r.height / c.height]; })()`);
}

function where(page, name) {
  return page.eval(`Module.ccall("mobgates_where", "string", ["string"], [${JSON.stringify(name)}])`);
}

// Colours of a screenshot: its size, how many distinct colours (a drawn scene has thousands), the mean.
function checkPicture(file, png, what) {
  const { width: w, height: h, pixels } = readPng(png);
  if (w !== width || h !== height) fail(`${what}: the screenshot is ${w}x${h}, not ${width}x${height}`);
  const seen = new Set();
  let r = 0, g = 0, b = 0;
  for (let i = 0; i < pixels.length; i += 4) {
    seen.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
    r += pixels[i]; g += pixels[i + 1]; b += pixels[i + 2];
  }
  const n = pixels.length / 4;
  const mean = [r / n, g / n, b / n].map(Math.round);
  if (seen.size < 500) fail(`${what}: only ${seen.size} colours in ${file}; the scene was not drawn`);
  if (Math.max(...mean) < 25) fail(`${what}: ${file} is nearly black (mean ${mean})`);
  writeFileSync(join(out, file), png);
  return { colours: seen.size, mean };
}

// Pixels where the canvas differs from the game's own picture of the window (its surface, in the program's
// memory): only the parts that changed go on the canvas, so a part left out, put in the wrong place or with
// its channels swapped shows here. Between two frames both hold the same picture.
async function checkCanvas(page, what) {
  const r = await page.eval(`(() => {
    const screen = Module.ccall("mobgates_screen", "string", [], []);
    if (!screen) return { gpu: true };
    const [at, w, h, pitch] = screen.split(",").map(Number), c = document.getElementById("canvas");
    if (c.width !== w || c.height !== h) return { size: c.width + "x" + c.height + " against " + w + "x" + h };
    const shown = new Int32Array(c.getContext("2d").getImageData(0, 0, w, h).data.buffer);
    let differ = 0, first = "";
    for (let y = 0; y < h; y++)
      for (let x = 0, row = (at + y * pitch) >> 2; x < w; x++)
        if (shown[y * w + x] !== (HEAP32[row + x] | 0xff000000)) {
          if (!differ++) first = x + "," + y;
          break;
        }
    return { differ, first };
  })()`);
  if (r.gpu) return;
  if (r.size) fail(`${what}: the canvas is ${r.size} pixels of the game's window`);
  if (r.differ) fail(`${what}: the canvas is not what the game drew in ${r.differ} rows, the first at ${r.first}`);
}

function traceLines(page) {
  return page.console.filter((l) => l.startsWith("{\"frame\"")).map((l) => JSON.parse(l));
}

const server = await serve(site);
const url = `http://127.0.0.1:${server.address().port}/?trace&seed=3`;
const chrome = await launch(chromium, width, height);
const figures = {};
try {
  const page = await Page.open(chrome.browser, width, height);
  await page.send("Page.navigate", { url });
  figures.first_frame_ms = Math.round(await page.waitFor("window.mobgatesFirstFrame", 120, "the first frame"));

  // What a visitor and a link preview see before the game: the name, an icon that is there, a preview picture,
  // and a loading bar that shows the files arriving and stands full when the first frame is drawn.
  const title = await page.eval("document.title");
  if (title !== "Mob Gates") fail(`the page is titled "${title}", not "Mob Gates"`);
  const description = await page.eval(`document.querySelector('meta[name="description"]')?.content || ""`);
  if (description.length < 20) fail("the page has no description");
  for (const [what, selector, attribute] of [["icon", "link[rel=icon]", "href"],
                                             ["preview picture", 'meta[property="og:image"]', "content"]]) {
    const status = await page.eval(`(async () => { const e = document.querySelector(${JSON.stringify(selector)});
      if (!e) return "missing"; return (await fetch(new URL(e.getAttribute("${attribute}"), location.href))).status; })()`);
    if (status !== 200) fail(`the page's ${what}: ${status}`);
  }
  const shares = await page.eval("window.mobgatesLoadShares");
  if (!shares.some((s) => s > 0 && s < 100)) fail("the loading bar showed no share between 0 and 100: " + shares);
  const loaded = await page.eval("window.mobgatesLoadedAtFirstFrame");
  if (loaded !== 100) fail(`the loading bar stood at ${loaded} % at the first frame, not 100 %`);
  figures.loading_steps = shares.length;

  // The menu: its level button is there once the scene has faded in.
  await page.waitFor(`Module.ccall("mobgates_where", "string", ["string"], ["goLev_0"]) !== ""`, 30, "the menu");
  await sleep(1500);
  figures.menu = checkPicture("web_menu.png", await page.screenshot(), "menu");
  await checkCanvas(page, "menu");

  const [bx, by] = (await where(page, "goLev_0")).split(",").map(Number);
  const [cx, cy] = await toWindow(page, bx, by);
  // The level by touch, as on a phone; the rest by mouse.
  await page.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 1 });
  await page.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: cx, y: cy }] });
  await sleep(80);
  await page.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await page.waitFor(`Module.ccall("mobgates_where", "string", ["string"], ["goLev_0"]) === ""`, 30,
                     "the level to start after a touch on its button");

  // A mob waits: press it, glide to the gate with its icon, let go there.
  const dragOne = async () => {
    const drag = await page.eval(`Module.ccall("mobgates_next_drag", "string", [], [])`);
    if (!drag) return false;
    const [fx, fy, tx, ty] = drag.split(",").map(Number);
    const [sx, sy] = await toWindow(page, fx, fy), [ex, ey] = await toWindow(page, tx, ty);
    await page.mouse("mouseMoved", sx, sy);
    await sleep(80);
    await page.mouse("mousePressed", sx, sy);
    for (let i = 1; i <= 12; ++i) {
      await sleep(40);
      await page.mouse("mouseMoved", sx + (ex - sx) * i / 12, sy + (ey - sy) * i / 12);
    }
    await page.mouse("mouseReleased", ex, ey);
    return true;
  };
  await page.waitFor(`Module.ccall("mobgates_next_drag", "string", [], [])`, 30, "a waiting mob");
  await sleep(1200);  // a person's reaction: the mob has stopped and can be picked up
  const before = traceLines(page).length;
  if (!await dragOne()) fail("the waiting mob went away");
  await sleep(600);
  figures.round = checkPicture("web_round.png", await page.screenshot(), "round");
  await checkCanvas(page, "round");
  const after = traceLines(page).slice(before);
  const sounds = after.filter((l) => l.kind === "sound").map((l) => l.clip);
  if (!sounds.includes("Audio/2_sel")) fail("pressing the mob did not select it; sounds: " + sounds);
  if (sounds.includes("Audio/3_miss")) fail("the mob was released over the wrong gate");
  if (!sounds.some((c) => /^Audio\/a_\d$/.test(c))) fail("the mob did not take its gate; sounds: " + sounds);

  // CPU of the page's main thread per frame over two seconds of the round.
  const metric = async () => Object.fromEntries((await page.send("Performance.getMetrics")).metrics
                                                .map((m) => [m.name, m.value]));
  const f0 = await page.eval(`Module.ccall("mobgates_frames", "number", [], [])`), m0 = await metric();
  await sleep(2000);
  const f1 = await page.eval(`Module.ccall("mobgates_frames", "number", [], [])`), m1 = await metric();
  figures.frames_per_s = Math.round((f1 - f0) / ((m1.Timestamp - m0.Timestamp) || 2));
  figures.cpu_ms_per_frame = +((m1.TaskDuration - m0.TaskDuration) * 1000 / Math.max(1, f1 - f0)).toFixed(2);
  figures.script_ms_per_frame = +((m1.ScriptDuration - m0.ScriptDuration) * 1000 / Math.max(1, f1 - f0)).toFixed(2);

  // The round ends (34 s of game time, then the last mobs walk out) and the best result is written.
  const end = Date.now() + 150 * 1000;
  let res = null;
  while (!res) {
    res = traceLines(page).find((l) => l.kind === "prefs" && l.key === "res");
    if (res) break;
    // The round ends when the last mob has left: send each one that waits.
    if (await dragOne()) await sleep(700);
    if (Date.now() > end) fail("the round did not end with a best result; the page said:\n" +
                               page.console.slice(-10).join("\n"));
    await sleep(250);
  }
  if (!(res.value >= 1)) fail("the best result is " + res.value + " after a mob took its gate");
  await page.waitFor("window.mobgatesStorage.saved > 0 && !window.mobgatesStorage.pending", 30,
                     "the browser's storage to be written");
  await sleep(1500);
  figures.finish = checkPicture("web_finish.png", await page.screenshot(), "finish");
  await checkCanvas(page, "finish");

  // A new visit: the best result comes back from the browser's storage.
  page.console.length = 0;
  await page.eval("window.beforeReload = true");
  await page.send("Page.reload", { ignoreCache: true });
  await page.waitFor("!window.beforeReload && window.mobgatesFirstFrame", 120, "the first frame after the reload");
  const kept = await page.eval(`Module.ccall("mobgates_pref_int", "number", ["string", "number"], ["res", -1])`);
  if (kept !== res.value) fail(`after the reload the best result is ${kept}, not ${res.value}`);
  const analytics = await page.eval(`FS.readFile("/data/analytics.jsonl", { encoding: "utf8" }).split("\\n").length`);
  if (!(analytics > 5)) fail("the analytics log was not kept across the reload");
  figures.best_kept = kept;

  // Quit from the menu: a page cannot close itself, so it says the game has ended; what it keeps is intact.
  await page.waitFor(`Module.ccall("mobgates_where", "string", ["string"], ["goQuit"]) !== ""`, 30, "the quit button");
  await sleep(1000);
  await page.eval(`Module.ccall("mobgates_answer", null, ["string", "number"], ["quit", 1])`);
  const [qx, qy] = await toWindow(page, ...(await where(page, "goQuit")).split(",").map(Number));
  await page.mouse("mouseMoved", qx, qy);
  await sleep(80);
  await page.mouse("mousePressed", qx, qy);
  await sleep(80);
  await page.mouse("mouseReleased", qx, qy);
  const ended = await page.waitFor("window.mobgatesEnded", 30, "the game to end after Exit");
  if (ended !== "quit") fail("the game ended with " + ended + ", not by the quit dialog");
  const message = await page.eval(`document.getElementById("message").classList.contains("shown") &&
                                   document.getElementById("message").textContent`);
  if (!message || !/ended/.test(message)) fail("the page shows no message after Exit: " + message);
  await page.waitFor("!window.mobgatesStorage.pending", 30, "the browser's storage after Exit");
  const afterExit = await page.eval(`Module.ccall("mobgates_pref_int", "number", ["string", "number"], ["res", -1])`);
  if (afterExit !== kept) fail(`after Exit the best result is ${afterExit}, not ${kept}`);
  writeFileSync(join(out, "web_quit.png"), await page.screenshot());
  await checkCanvas(page, "after Exit");
  figures.renderer = (page.console.find((l) => l.startsWith("[info] renderer:")) || "").slice(7);
  console.log(JSON.stringify(figures));
} finally {
  await chrome.close();
  server.close();
}
