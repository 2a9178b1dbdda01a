// SPDX-License-Identifier: MIT
// A small client of Chromium's DevTools protocol over node's built-in WebSocket, and the pieces the page
// tests share: a static server for the site folder, Chromium started headless, PNG reading.
import { spawn } from "node:child_process";
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, existsSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, extname, normalize } from "node:path";
import { inflateSync } from "node:zlib";
import { createRequire } from "node:module";

// node 22 has a WebSocket client built in (20.10 behind --experimental-websocket); older ones use Debian's
// node-ws, found through NODE_PATH.
const WebSocketClient = typeof WebSocket === "function" ? WebSocket
  : createRequire(join(process.env.NODE_PATH || "/usr/share/nodejs", "x.js"))("ws");

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream", ".png": "image/png" };

// Serves `root` on 127.0.0.1 at a free port; only files inside it.
export function serve(root) {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = normalize(join(root, path === "/" ? "index.html" : path));
    if (!file.startsWith(normalize(root)) || !existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    const body = readFileSync(file);
    // The length as a static server sends it: the page's loading bar shows the share of it that has arrived.
    res.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream",
                         "Content-Length": body.length, "Cache-Control": "no-store" });
    res.end(body);
  });
  return new Promise((ok) => server.listen(0, "127.0.0.1", () => ok(server)));
}

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
export { sleep };

// Headless Chromium with its DevTools endpoint; the sandbox is left on unless running as root. A fresh
// profile removed on close, or `keep.profile`: a folder that outlives it (a browser started again on it finds
// what the last one stored). `kill()` ends the browser at once, as a crash or a power cut would.
export async function launch(binary, width, height, keep = {}) {
  const profile = keep.profile || mkdtempSync(join(tmpdir(), "mobgates-chromium-"));
  // A browser that was killed leaves its endpoint's file behind.
  rmSync(join(profile, "DevToolsActivePort"), { force: true });
  const args = ["--headless=new", "--remote-debugging-port=0", `--user-data-dir=${profile}`,
                `--window-size=${width},${height}`, "--no-first-run", "--no-default-browser-check",
                "--autoplay-policy=no-user-gesture-required", "--mute-audio", "--enable-unsafe-swiftshader",
                "about:blank"];
  if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
  const proc = spawn(binary, args, { stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  proc.stderr.on("data", (d) => { stderr += d; });
  const portFile = join(profile, "DevToolsActivePort");
  for (let i = 0; i < 600 && !existsSync(portFile); ++i) await sleep(100);
  if (!existsSync(portFile)) throw new Error("Chromium did not start:\n" + stderr.slice(-2000));
  const [port, path] = readFileSync(portFile, "utf8").trim().split("\n");
  const browser = await Connection.open(`ws://127.0.0.1:${port}${path}`);
  return {
    browser,
    pid: proc.pid,
    close: async () => {
      try { await browser.send("Browser.close"); } catch { /* already gone */ }
      await Promise.race([new Promise((ok) => proc.once("exit", ok)), sleep(5000)]);
      if (proc.exitCode === null) proc.kill("SIGKILL");
      if (!keep.profile) rmSync(profile, { recursive: true, force: true });
    },
    kill: async () => {
      const gone = new Promise((ok) => proc.once("exit", ok));
      proc.kill("SIGKILL");
      await gone;
    },
  };
}

export class Connection {
  static open(url) {
    return new Promise((ok, fail) => {
      const ws = new WebSocketClient(url);
      ws.onopen = () => ok(new Connection(ws));
      ws.onerror = (e) => fail(new Error("DevTools connection failed: " + (e.message || url)));
    });
  }
  constructor(ws) {
    this.ws = ws;
    this.next = 1;
    this.waiting = new Map();
    this.listeners = [];
    ws.onmessage = (m) => {
      const msg = JSON.parse(m.data);
      if (msg.id && this.waiting.has(msg.id)) {
        const { ok, fail, method } = this.waiting.get(msg.id);
        this.waiting.delete(msg.id);
        msg.error ? fail(new Error(method + ": " + msg.error.message)) : ok(msg.result);
      } else if (msg.method) {
        for (const l of this.listeners) l(msg);
      }
    };
  }
  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    this.ws.send(JSON.stringify({ id, method, params, sessionId }));
    return new Promise((ok, fail) => this.waiting.set(id, { ok, fail, method }));
  }
  on(fn) { this.listeners.push(fn); }
}

// One page (tab), its console lines collected.
export class Page {
  static async open(browser, width, height) {
    const { targetId } = await browser.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await browser.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(browser, sessionId);
    await page.send("Page.enable");
    await page.send("Runtime.enable");
    await page.send("Performance.enable");
    await page.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: 1, mobile: false });
    return page;
  }
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.console = [];
    browser.on((msg) => {
      if (msg.sessionId !== sessionId) return;
      if (msg.method === "Runtime.consoleAPICalled")
        this.console.push(msg.params.args.map((a) => a.value ?? a.description ?? "").join(" "));
      if (msg.method === "Runtime.exceptionThrown")
        this.console.push("exception: " + JSON.stringify(msg.params.exceptionDetails.exception?.description));
    });
  }
  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }
  async eval(expression) {
    const r = await this.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails)
      throw new Error("in the page: " + (r.exceptionDetails.exception?.description || r.exceptionDetails.text));
    return r.result.value;
  }
  async waitFor(expression, seconds, what) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      // While a page loads its scripts may not be there yet.
      const v = await this.eval(expression).catch(() => undefined);
      if (v) return v;
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}; the page said:\n` +
                                            this.console.slice(-20).join("\n"));
      await sleep(100);
    }
  }
  async mouse(type, x, y) {
    if (type === "mousePressed") this.held = true;
    if (type === "mouseReleased") this.held = false;
    const pressing = type !== "mouseMoved" || this.held;
    await this.send("Input.dispatchMouseEvent", { type, x, y, button: pressing ? "left" : "none",
                                                  buttons: this.held ? 1 : 0, clickCount: pressing ? 1 : 0 });
  }
  // Where the object of that name is on the canvas ("x,y" in canvas pixels), "" while it is not on screen.
  where(name) {
    return this.eval(`Module.ccall("mobgates_where", "string", ["string"], [${JSON.stringify(name)}])`);
  }
  // A click on the object by name once it is on screen, in the window's CSS pixels.
  async click(name) {
    await this.waitFor(`Module.ccall("mobgates_where", "string", ["string"], [${JSON.stringify(name)}]) !== ""`, 30,
                       name + " on screen");
    await sleep(800);  // past the fade-in, as a person would wait
    const [bx, by] = (await this.where(name)).split(",").map(Number);
    const [x, y] = await this.eval(`(() => { const c = document.getElementById("canvas"),
      r = c.getBoundingClientRect(); return [r.left + ${bx} * r.width / c.width, r.top + ${by} * r.height / c.height]; })()`);
    await this.mouse("mouseMoved", x, y);
    await sleep(80);
    await this.mouse("mousePressed", x, y);
    await sleep(80);
    await this.mouse("mouseReleased", x, y);
  }
  async screenshot() {
    const { data } = await this.send("Page.captureScreenshot", { format: "png" });
    return Buffer.from(data, "base64");
  }
}

// Width, height and RGBA pixels of an 8-bit RGB or RGBA PNG without interlacing (what Chromium writes).
export function readPng(buf) {
  let pos = 8, width = 0, height = 0, colorType = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString("ascii", pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    if (type === "IHDR") {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4); colorType = body[9];
      if (body[8] !== 8 || body[12] !== 0 || (colorType !== 2 && colorType !== 6))
        throw new Error("unexpected PNG form");
    } else if (type === "IDAT") idat.push(body);
    pos += 12 + len;
  }
  const bpp = colorType === 6 ? 4 : 3, stride = width * bpp;
  const raw = inflateSync(Buffer.concat(idat));
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride), cur = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let v = line[i];
      if (f === 1) v += a; else if (f === 2) v += b; else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                          v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      cur[i] = v & 255;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 3; ++k) out[(y * width + x) * 4 + k] = cur[x * bpp + k];
      out[(y * width + x) * 4 + 3] = bpp === 4 ? cur[x * bpp + 3] : 255;
    }
    [prev, cur] = [cur, prev];
  }
  return { width, height, pixels: out };
}
