// SPDX-License-Identifier: MIT
// How soon after the game commits a write a killed browser no longer loses it. Each trial: a fresh profile,
// the page, a round's pause panel, the sound turned off (one prefs commit, at a moment the page reports),
// the browser killed (SIGKILL) a set delay after that report, started again on the same profile; the new
// page says whether the setting was kept. Prints one JSON line a delay and a summary line.
// MOBGATES_KILL_PLAIN=1 writes the folder back without the lock and the merge, for comparison.
//   node --experimental-websocket web/bench/kill_after_commit.mjs SITE_DIR CHROMIUM [TRIALS] [DELAY_MS...]
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { serve, launch, Page, sleep } from "../tests/cdp.mjs";

const [site, chromium, trialsArg, ...delayArgs] = process.argv.slice(2);
const trials = Number(trialsArg || 3);
const delays = delayArgs.length ? delayArgs.map(Number) : [0, 5, 10, 20, 30, 50, 100];
const width = 450, height = 800;
const plain = process.env.MOBGATES_KILL_PLAIN === "1";

const server = await serve(site);
const url = `http://127.0.0.1:${server.address().port}/`;

async function open(browser) {
  const page = await Page.open(browser, width, height);
  await page.send("Page.navigate", { url });
  await page.waitFor("window.mobgatesFirstFrame", 120, "the first frame");
  return page;
}

// One trial: whether the commit survived a kill `delay` ms after the page reported it, and how long after
// the commit the page reported it (the rest of the committing frame).
async function trial(delay) {
  const profile = mkdtempSync(join(tmpdir(), "mobgates-kill-"));
  let chrome = null;
  try {
    chrome = await launch(chromium, width, height, { profile });
    let page = await open(chrome.browser);
    await page.click("goLev_0");
    await page.click("goPause");
    await page.waitFor(`Module.ccall("mobgates_where", "string", ["string"], ["goSound"]) !== ""`, 30, "goSound");
    await page.waitFor("!window.mobgatesStorage.pending", 30, "the storage to be idle");
    await page.send("Runtime.addBinding", { name: "mobgatesCommitted" });
    await page.eval(`(() => { const write = Module.syncData;
      Module.syncData = (since) => { mobgatesCommitted(String(performance.now() - since));
        ${plain ? "FS.syncfs(false, () => {})" : "write(since)"}; }; })()`);
    let reported = null;
    const killed = new Promise((ok) => chrome.browser.on((msg) => {
      if (msg.method !== "Runtime.bindingCalled" || reported !== null) return;
      reported = Number(msg.params.payload);
      setTimeout(() => chrome.kill().then(ok), delay);
    }));
    await page.click("goSound");
    await Promise.race([killed, sleep(30000).then(() => { throw new Error("no commit reported"); })]);

    chrome = await launch(chromium, width, height, { profile });
    page = await open(chrome.browser);
    const sound = await page.eval(`Module.ccall("mobgates_pref_int", "number", ["string", "number"], ["sound", -1])`);
    return { kept: sound === 0, frame_rest_ms: reported };
  } finally {
    await chrome?.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

const summary = [];
try {
  for (const delay of delays) {
    const runs = [];
    for (let i = 0; i < trials; ++i) runs.push(await trial(delay));
    const kept = runs.filter((r) => r.kept).length;
    const rest = runs.map((r) => +r.frame_rest_ms.toFixed(1));
    console.log(JSON.stringify({ kill_after_report_ms: delay, kept, trials, frame_rest_ms: rest }));
    summary.push(`${delay} ms: ${kept}/${trials}`);
  }
  console.log("kept after a kill: " + summary.join(", "));
} finally {
  server.close();
}
