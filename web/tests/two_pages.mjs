// SPDX-License-Identifier: MIT
// Two tabs of the game on one browser profile, as a player leaves one open and plays in another: tab B opens
// first and sits in the menu, tab A plays a round and keeps its best result, then B changes the sound
// setting, which writes B's data folder back. The best result A reached must survive B's write-back (the
// higher stored best wins), and B's sound setting must be kept too (other values: the last writer's).
// A third tab opened afterwards reads what the browser kept.
//   node --experimental-websocket two_pages.mjs SITE_DIR CHROMIUM
// Prints one JSON line of figures: the best kept, how long after the round's commit its write-back was done.
import { serve, launch, Page, sleep } from "./cdp.mjs";

const [site, chromium] = process.argv.slice(2);
const width = 450, height = 800;

function fail(message) {
  console.error("two pages: " + message);
  process.exitCode = 1;
  throw new Error(message);
}

const pref = (page, key) =>
  page.eval(`Module.ccall("mobgates_pref_int", "number", ["string", "number"], [${JSON.stringify(key)}, -1])`);
const where = (page, name) =>
  page.eval(`Module.ccall("mobgates_where", "string", ["string"], [${JSON.stringify(name)}])`);
const saved = (page) => page.eval("window.mobgatesStorage.saved");

// A click on the object by name once it is on screen, in the window's CSS pixels.
async function click(page, name) {
  await page.waitFor(`Module.ccall("mobgates_where", "string", ["string"], [${JSON.stringify(name)}]) !== ""`, 30,
                     name + " on screen");
  await sleep(800);  // past the fade-in, as a person would wait
  const [bx, by] = (await where(page, name)).split(",").map(Number);
  const [x, y] = await page.eval(`(() => { const c = document.getElementById("canvas"),
    r = c.getBoundingClientRect(); return [r.left + ${bx} * r.width / c.width, r.top + ${by} * r.height / c.height]; })()`);
  await page.mouse("mouseMoved", x, y);
  await sleep(80);
  await page.mouse("mousePressed", x, y);
  await sleep(80);
  await page.mouse("mouseReleased", x, y);
}

async function open(browser, query) {
  const page = await Page.open(browser, width, height);
  await page.send("Page.bringToFront");
  await page.send("Page.navigate", { url: `${base}/${query}` });
  await page.waitFor("window.mobgatesFirstFrame", 120, "the first frame of " + query);
  return page;
}

const server = await serve(site);
const base = `http://127.0.0.1:${server.address().port}`;
const chrome = await launch(chromium, width, height);
const figures = {};
try {
  const b = await open(chrome.browser, "?trace");
  if ((await pref(b, "res")) !== -1) fail("a fresh profile already holds a best result");

  // A: the bot plays level 0; its best result is kept in the browser's storage.
  const a = await open(chrome.browser, "?autoplay&level=0&seed=3&trace");
  await a.waitFor(`Module.ccall("mobgates_pref_int", "number", ["string", "number"], ["res", -1]) >= 1`, 150,
                  "tab A's round to end with a best result");
  await a.waitFor("window.mobgatesStorage.saved > 0 && !window.mobgatesStorage.pending", 30, "tab A's write-back");
  const best = await pref(a, "res"), levelBest = await pref(a, "res_0");
  if (!(best >= 1) || levelBest !== best) fail(`tab A's round kept res=${best}, res_0=${levelBest}`);
  figures.best = best;
  figures.commit_to_durable_ms = +(await a.eval("window.mobgatesStorage.durableMs")).toFixed(1);

  // B, still holding the store as it was before A's round: the sound off, from a round's pause panel.
  await b.send("Page.bringToFront");
  const before = await saved(b);
  await click(b, "goLev_0");
  await click(b, "goPause");
  await click(b, "goSound");
  await b.waitFor(`window.mobgatesStorage.saved > ${before} && !window.mobgatesStorage.pending`, 30,
                  "tab B's write-back");
  if ((await pref(b, "sound")) !== 0) fail("tab B did not turn the sound off");
  const inB = await pref(b, "res");
  if (inB !== best) fail(`after its write-back tab B holds res=${inB}, not tab A's ${best}`);

  // What the browser kept: A's bests and B's sound setting.
  const c = await open(chrome.browser, "?trace");
  const kept = { res: await pref(c, "res"), res_0: await pref(c, "res_0"), sound: await pref(c, "sound") };
  if (kept.res !== best || kept.res_0 !== best)
    fail(`a new tab reads res=${kept.res}, res_0=${kept.res_0}; tab A's round reached ${best}`);
  if (kept.sound !== 0) fail(`a new tab reads sound=${kept.sound}; tab B turned it off (0)`);
  figures.kept = kept;
  console.log(JSON.stringify(figures));
} finally {
  await chrome.close();
  server.close();
}
