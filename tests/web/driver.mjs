// What the browser tests and the browser benchmark share: Debian's Chromium
// driven headless through puppeteer-core, the site served from 127.0.0.1,
// and the game's buttons found where the scene files put them.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';

export { serve };

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
export const site = process.env.ALIFTAXI_SITE || path.join(root, 'build-web/site');
export const chromium = process.env.ALIFTAXI_CHROMIUM || '/usr/bin/chromium';
export const width = 1280;
export const height = 720;

// A browser with a profile folder of its own (kept across reloads, gone at close).
// `more` adds Chromium flags (the start-up rows ask for SwiftShader by name).
export async function launch(more = []) {
  const profile = mkdtempSync(path.join(os.tmpdir(), 'aliftaxi-chromium-'));
  const args = [
    ...more,
    `--window-size=${width},${height}`,
    // Software WebGL (SwiftShader), as on a machine without a GPU. Asking for
    // it by name (--use-angle=swiftshader) restarts the GPU process and costs
    // most of a second at the first WebGL context; allowing it is enough.
    '--enable-unsafe-swiftshader',
    // What a normal browser does: no sound before the first tap.
    '--autoplay-policy=user-gesture-required',
    '--no-first-run',
    '--no-default-browser-check',
  ];
  // Chromium's sandbox cannot start as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    args,
    defaultViewport: { width, height, deviceScaleFactor: 1 },
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Records what the page reports: uncaught errors, failed loads and
// console.error lines (the game's own log goes to console.log and warn).
export function watch(page) {
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console.error: ${m.text()}`);
  });
  page.on('requestfailed', (r) => {
    if (!r.url().endsWith('favicon.ico')) problems.push(`failed: ${r.url()} ${r.failure()?.errorText}`);
  });
  return problems;
}

export async function firstFrame(page, timeout = 30000) {
  await page.waitForFunction(() => window.aliftaxi && window.aliftaxi.timing.firstFrame !== null,
    { timeout, polling: 10 });
  return page.evaluate(() => window.aliftaxi.timing.firstFrame);
}

// The first frame, then a moment for the rating dialog the game asks for on
// a later launch; it is answered Not now (its button's centre on the canvas).
export async function started(page) {
  const at = await firstFrame(page);
  const until = Date.now() + 1500;
  while (Date.now() < until && !(await dismissDialog(page))) await sleep(50);
  return at;
}

// One console line through the page's test hook (the page must have ?test).
export function ask(page, line) {
  return page.evaluate((l) => window.aliftaxi.console(l), line);
}

export async function waitForScene(page, name, timeout = 15000) {
  const until = Date.now() + timeout;
  let now = '';
  while (Date.now() < until) {
    now = await ask(page, 'scene');
    if (now === name) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`scene is still "${now}", not "${name}", after ${timeout} ms`);
}

// The centre of a button on the 1280x720 canvas, from its scene file:
// its anchor on the canvas plus its offset (y grows downward).
export function buttonAt(scene, name) {
  const file = path.join(site, '..', 'assets', 'scenes', `${scene}.json`);
  const find = (entities) => {
    for (const e of entities || []) {
      if (e.name === name) return e;
      const inner = find(e.children);
      if (inner) return inner;
    }
    return null;
  };
  const e = find(JSON.parse(readFileSync(file, 'utf8')).entities);
  if (!e || !e.ui) throw new Error(`no button ${name} in ${file}`);
  return { x: e.ui.anchor[0] * width + e.ui.offset[0], y: e.ui.anchor[1] * height + e.ui.offset[1] };
}

export async function tap(page, scene, name) {
  const { x, y } = buttonAt(scene, name);
  await page.mouse.click(x, y);
}

async function dismissDialog(page) {
  if (!(await page.evaluate(() => window.aliftaxi.overlay()))) return false;
  // Not now, at its place on the 1280x720 canvas as the page letterboxes it
  // (a phone's page is smaller than the canvas).
  const at = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    const scale = Math.min(r.width / 1280, r.height / 720);
    return { x: r.left + (r.width - 1280 * scale) / 2 + 640 * scale, y: r.top + (r.height - 720 * scale) / 2 + 448 * scale };
  });
  await page.mouse.click(at.x, at.y);
  await page.waitForFunction(() => !window.aliftaxi.overlay(), { timeout: 5000, polling: 20 });
  return true;
}

// Taps a button and waits for the scene it leads to; a rating dialog that
// came up late (a slow machine) is answered and the tap made again.
export async function go(page, scene, name, next, tapWith = (x, y) => page.mouse.click(x, y)) {
  const { x, y } = buttonAt(scene, name);
  for (let attempt = 0; ; attempt++) {
    await tapWith(x, y);
    try {
      await waitForScene(page, next, attempt < 2 ? 5000 : 15000);
      return;
    } catch (e) {
      if (attempt >= 2 || !(await dismissDialog(page))) throw e;
    }
  }
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The site served on a free loopback port and a browser with one page
// watched for problems; close() ends both.
export async function siteAndBrowser() {
  const server = await serve(site, 0);
  const browser = await launch();
  const page = await browser.newPage();
  return {
    server, browser, page, problems: watch(page),
    close: async () => {
      await browser.close();
      server.close();
    },
  };
}
