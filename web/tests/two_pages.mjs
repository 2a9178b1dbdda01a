// SPDX-License-Identifier: MIT
// Two tabs of the game on one browser profile, as a player leaves one open and plays in another: tab B opens
// first and sits in the menu, tab A plays a round and keeps its best result, then B changes the sound
// setting, which writes B's data folder back. The best result A reached must survive B's write-back (the
// higher stored best wins) and show on B's menu at once, B's sound setting must be kept too (other values:
// the last writer's), the analytics log must hold A's events and then B's, and a file A put in the folder
// after B read it (as a prefs file set aside) must still be there, while one B itself removed is gone.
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
const saved = (page) => page.eval("window.mobgatesStorage.saved");
const LOG = "/data/analytics.jsonl", ASIDE = "/data/prefs.sqlite.damaged-1000", GONE = "/data/gone.txt";
const readLog = (page) => page.eval(`FS.readFile(${JSON.stringify(LOG)}, { encoding: "utf8" })`);
const exists = (page, path) => page.eval(`FS.analyzePath(${JSON.stringify(path)}).exists`);

// A file put in the tab's data folder (or removed from it), then written back as a commit of the game's is.
async function changeFolder(page, script, what) {
  const before = await saved(page);
  await page.eval(`${script}; Module.syncData(performance.now()); true`);
  await page.waitFor(`window.mobgatesStorage.saved > ${before} && !window.mobgatesStorage.pending`, 30, what);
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
  await changeFolder(b, `FS.writeFile(${JSON.stringify(GONE)}, "B removes this")`, "tab B's first file");

  // A: the bot plays level 0; its best result is kept in the browser's storage.
  const a = await open(chrome.browser, "?autoplay&level=0&seed=3&trace");
  await a.waitFor(`Module.ccall("mobgates_pref_int", "number", ["string", "number"], ["res", -1]) >= 1`, 150,
                  "tab A's round to end with a best result");
  await a.waitFor("window.mobgatesStorage.saved > 0 && !window.mobgatesStorage.pending", 30, "tab A's write-back");
  const best = await pref(a, "res"), levelBest = await pref(a, "res_0");
  if (!(best >= 1) || levelBest !== best) fail(`tab A's round kept res=${best}, res_0=${levelBest}`);
  figures.best = best;
  figures.commit_to_durable_ms = +(await a.eval("window.mobgatesStorage.durableMs")).toFixed(1);
  await changeFolder(a, `FS.writeFile(${JSON.stringify(ASIDE)}, "set aside by tab A")`, "tab A's set-aside file");
  const logA = await readLog(a);

  // B, still holding the store as it was before A's round: the sound off, from a round's pause panel.
  await b.send("Page.bringToFront");
  await changeFolder(b, `FS.unlink(${JSON.stringify(GONE)})`, "tab B's removal");
  const logBefore = await readLog(b);
  if (await exists(b, ASIDE)) fail("tab B sees a file put in the folder after it was opened");
  const before = await saved(b);
  await b.click("goLev_0");
  await b.click("goPause");
  await b.click("goSound");
  await b.waitFor(`window.mobgatesStorage.saved > ${before} && !window.mobgatesStorage.pending`, 30,
                  "tab B's write-back");
  if ((await pref(b, "sound")) !== 0) fail("tab B did not turn the sound off");
  const inB = await pref(b, "res");
  if (inB !== best) fail(`after its write-back tab B holds res=${inB}, not tab A's ${best}`);
  // Back to B's menu: the interstitial on the way is an analytics event, written back.
  const afterSound = await saved(b);
  await b.click("goMenu");
  await b.waitFor(`FS.readFile(${JSON.stringify(LOG)}).length > ${logBefore.length} &&
                   window.mobgatesStorage.saved > ${afterSound} && !window.mobgatesStorage.pending`, 30,
                  "tab B's analytics event and its write-back");
  // Back closes the interstitial once its close button is there (5 s); the menu's level 1 badge then
  // shows A's best without a round of B's own.
  await sleep(5500);
  for (const type of ["keyDown", "keyUp"])
    await b.send("Input.dispatchKeyEvent", { type, key: "Escape", code: "Escape", windowsVirtualKeyCode: 27 });
  await b.waitFor(`Module.ccall("mobgates_where", "string", ["string"], ["Menu/goLev_0/best"]) !== ""`, 10,
                  "tab B's menu to show the best tab A's round reached");
  const logB = await readLog(b);
  if (!logB.startsWith(logBefore)) fail("tab B's analytics log was rewritten, not added to");
  const newInB = logB.slice(logBefore.length);

  // What the browser kept: A's bests and B's sound setting.
  const c = await open(chrome.browser, "?trace");
  const kept = { res: await pref(c, "res"), res_0: await pref(c, "res_0"), sound: await pref(c, "sound") };
  if (kept.res !== best || kept.res_0 !== best)
    fail(`a new tab reads res=${kept.res}, res_0=${kept.res_0}; tab A's round reached ${best}`);
  if (kept.sound !== 0) fail(`a new tab reads sound=${kept.sound}; tab B turned it off (0)`);
  const logC = await readLog(c);
  if (!logC.startsWith(logA + newInB))
    fail(`a new tab's analytics log (${logC.split("\n").length - 1} lines) does not hold tab A's ` +
         `${logA.split("\n").length - 1} lines and then the ${newInB.split("\n").length - 1} tab B added`);
  if (!(await exists(c, ASIDE))) fail("tab B's write-back deleted the file tab A set aside");
  if (await exists(c, GONE)) fail("the file tab B removed is still stored");
  figures.log_lines = logC.split("\n").length - 1;
  figures.kept = kept;
  console.log(JSON.stringify(figures));
} finally {
  await chrome.close();
  server.close();
}
