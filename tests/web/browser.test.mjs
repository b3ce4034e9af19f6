// The game's site in headless Chromium: it starts without a JavaScript error,
// draws the title as the desktop does, plays through mouse and touch, keeps
// progress across reloads, follows the window's size, starts offline, and on
// the smallest phone (667x375 CSS px, touch) every text and button is large
// enough while upright the game waits under "Turn your phone sideways".
//   ALIFTAXI_SITE     the site folder (default build-web/site)
//   ALIFTAXI_DESKTOP  the desktop build's aliftaxi, for the reference pictures
//   ALIFTAXI_SHOTS    where the pictures are kept for a person to compare
//                     (default build-web/shots)
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  ask, go, height, started, launch, root, serve, site, sleep, watch, width,
} from './driver.mjs';
import { sceneNames, sceneParts } from './phone.mjs';

const desktop = process.env.ALIFTAXI_DESKTOP || path.join(root, 'build/aliftaxi');
const shots = process.env.ALIFTAXI_SHOTS || path.join(site, '..', 'shots');
mkdirSync(shots, { recursive: true });

// The desktop game's offscreen frame after a console script, as PNG bytes.
function desktopPicture(name, lines) {
  const data = mkdtempSync(path.join(os.tmpdir(), 'aliftaxi-desktop-'));
  const file = path.join(shots, `desktop-${name}.png`);
  try {
    const run = spawnSync(desktop, ['--console', '--render', '--strict', '--scene', 'boot', '--data-dir', data],
      { input: [...lines, `screenshot ${file}`, ''].join('\n'), encoding: 'utf8',
        env: { ...process.env, SDL_AUDIODRIVER: 'dummy' }, timeout: 60000 });
    assert.equal(run.status, 0, `desktop ${name}: ${run.stderr}\n${run.stdout}`);
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
  return readFileSync(file);
}

// Pixels of two PNGs of the same size, compared in a blank page: the mean
// difference per channel (0..255) and the share of pixels off by more than 48
// in some channel.
async function compare(browser, a, b) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (a64, b64) => {
      const pixels = async (b64) => {
        const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${b64}`)).blob());
        const c = new OffscreenCanvas(bitmap.width, bitmap.height);
        const g = c.getContext('2d');
        g.drawImage(bitmap, 0, 0);
        return g.getImageData(0, 0, bitmap.width, bitmap.height);
      };
      const [pa, pb] = [await pixels(a64), await pixels(b64)];
      if (pa.width !== pb.width || pa.height !== pb.height) {
        return { size: `${pa.width}x${pa.height} against ${pb.width}x${pb.height}` };
      }
      let sum = 0, far = 0;
      for (let i = 0; i < pa.data.length; i += 4) {
        let worst = 0;
        for (let k = 0; k < 3; k++) {
          const d = Math.abs(pa.data[i + k] - pb.data[i + k]);
          sum += d;
          worst = Math.max(worst, d);
        }
        if (worst > 48) far++;
      }
      const n = pa.data.length / 4;
      return { size: 'same', mean: sum / (3 * n), far: far / n };
    }, a.toString('base64'), b.toString('base64'));
  } finally {
    await page.close();
  }
}

// The colour of one pixel of a PNG, read in a blank page.
async function pixel(browser, png, x, y) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (b64, x, y) => {
      const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${b64}`)).blob());
      const c = new OffscreenCanvas(bitmap.width, bitmap.height);
      const g = c.getContext('2d');
      g.drawImage(bitmap, 0, 0);
      return Array.from(g.getImageData(x, y, 1, 1).data.slice(0, 3));
    }, png.toString('base64'), x, y);
  } finally {
    await page.close();
  }
}

// A page of its own at a phone's size, with touch, started; `body` runs on it
// and no page error may come of it.
const phoneScreen = { width: 667, height: 375, deviceScaleFactor: 2.6, hasTouch: true, isMobile: true };
async function onPhone(browser, url, body) {
  const phone = await browser.newPage();
  try {
    const seen = watch(phone);
    await phone.setViewport(phoneScreen);
    await phone.goto(url, { waitUntil: 'load' });
    await started(phone);
    await body(phone);
    assert.deepEqual(seen, []);
  } finally {
    await phone.close();
  }
}

async function keep(page, name) {
  const png = await page.screenshot({ type: 'png' });
  writeFileSync(path.join(shots, `browser-${name}.png`), png);
  return png;
}

describe('the game in a browser', () => {
  let server, browser, page, problems;
  before(async () => {
    server = await serve(site, 0);
    browser = await launch();
    page = await browser.newPage();
    problems = watch(page);
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });

  test('loads with no JavaScript error, draws its first frame and shows the desktop title', async () => {
    await page.goto(`${server.url}?test`, { waitUntil: 'load' });
    const at = await started(page);
    assert.ok(at > 0, 'first frame drawn');
    const layout = await page.evaluate(() => ({
      loading: getComputedStyle(document.getElementById('loading')).display,
      canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
      title: document.title,
    }));
    assert.deepEqual(layout, { loading: 'none', canvas: [width, height], title: 'Alif Taxi' });
    assert.equal(await ask(page, 'scene'), 'boot');
    // A refused console line is an answer, not a stop: the browser build still catches there.
    assert.match(await ask(page, 'frame abc'), /^error: /);
    await sleep(500);  // the token count shows from the second frame
    const browserTitle = await keep(page, 'title');
    const desktopTitle = desktopPicture('title', ['frame 30']);
    const d = await compare(browser, browserTitle, desktopTitle);
    assert.equal(d.size, 'same');
    assert.ok(d.mean < 6 && d.far < 0.02, `title differs from the desktop's: ${JSON.stringify(d)}`);
    assert.deepEqual(problems, []);
  });

  test('taps go Tap to start, title, Taxi, Asakusa; the stage runs and its token stays spent after a reload', async () => {
    // Browsers hold a page's sound until a tap; the game's sound resumes on it.
    await page.bringToFront();
    await page.waitForFunction(() => window.Module.SDL2 && window.Module.SDL2.audioContext, { timeout: 10000 });
    await page.evaluate(() => window.Module.SDL2.audioContext.suspend());
    await go(page, 'boot', 'StartButton', 'title');
    await page.waitForFunction(() => window.Module.SDL2.audioContext.state === 'running', { timeout: 5000 });
    const tokens = await ask(page, 'store get playtoken');
    assert.match(tokens, /^int \d+$/);
    await go(page, 'title', 'taxisseanButton', 'taxi');
    await go(page, 'taxi', 'asakusaButton', 'asakusa');
    const spent = `int ${Number(tokens.split(' ')[1]) - 1}`;
    assert.equal(await ask(page, 'store get playtoken'), spent);
    // The stage runs: passengers come and move along the street.
    const street = await ask(page, 'list *(Clone)');
    await sleep(3000);
    assert.notEqual(await ask(page, 'list *(Clone)'), street, 'passengers come and go');
    assert.match(await ask(page, 'text scocou'), /^Earnings:/);
    await keep(page, 'taxi');

    // Closed right away: what was committed was handed to IndexedDB by then.
    await page.reload({ waitUntil: 'load' });
    await started(page);
    assert.equal(await ask(page, 'store get playtoken'), spent, 'the spent token is still spent');
    assert.deepEqual(problems, []);
    desktopPicture('taxi', ['frame 2', 'press backsean.LoadingNewScene', 'frame 60',
      'press taxissean.LoadingNewScene', 'frame 60', 'press asakusasean.LoadingNewScene', 'frame 240']);
  });

  test('a shooter run plays', async () => {
    await page.bringToFront();
    await go(page, 'boot', 'StartButton', 'title');
    await go(page, 'title', 'card9comseanButton', 'mainstage');
    await sleep(3000);
    await keep(page, 'shooter');
    desktopPicture('shooter', ['frame 2', 'press backsean.LoadingNewScene', 'frame 60',
      'press card9comsean.LoadingNewScene', 'frame 180']);
    assert.equal(await ask(page, 'scene'), 'mainstage');
    assert.deepEqual(problems, []);
  });

  test('touch is the pointer, and ?mute keeps the page silent', async () => {
    const touch = await browser.newPage();
    try {
      const seen = watch(touch);
      await touch.setViewport({ width, height, deviceScaleFactor: 1, hasTouch: true, isMobile: false });
      await touch.goto(`${server.url}?test&mute`, { waitUntil: 'load' });
      await started(touch);
      await go(touch, 'boot', 'StartButton', 'title', (x, y) => touch.touchscreen.tap(x, y));
      assert.equal(await touch.evaluate(() => Boolean(window.Module.SDL2 && window.Module.SDL2.audioContext)), false,
        'muted: no audio context');
      assert.deepEqual(seen, []);
    } finally {
      await touch.close();
    }
  });

  test('on the smallest phone every screen reads and every button takes a thumb, by touch', async () => {
    await onPhone(browser, `${server.url}?test&mute`, async (phone) => {
      const box = await phone.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return { w: r.width, h: r.height };
      });
      // The 16:9 game letterboxed into the page: CSS px per design px.
      const scale = Math.min(box.w / width, box.h / height);
      const left = (box.w - width * scale) / 2;
      const top = (box.h - height * scale) / 2;
      const small = [];
      for (const scene of sceneNames()) {
        assert.equal(await ask(phone, `load ${scene}`), 'ok');
        assert.equal(await ask(phone, 'frame 2'), 'ok');
        for (const part of sceneParts(scene)) {
          if (part.label && part.label.size * scale < 12 - 1e-3) {
            small.push(`${scene}: ${part.path}: text ${(part.label.size * scale).toFixed(1)} CSS px`);
          }
          if (!part.button) continue;
          const b = JSON.parse(await ask(phone, `bounds ${part.name}`)).screen;
          if (!b) continue;
          const w = (b[2] - b[0]) * scale, h = (b[3] - b[1]) * scale;
          if (w < 44 || h < 44) small.push(`${scene}: ${part.path}: button ${w.toFixed(1)}x${h.toFixed(1)} CSS px`);
        }
      }
      assert.deepEqual(small, []);
      // A thumb's tap on Tap to start, at its place on this screen, starts.
      await ask(phone, 'load boot');
      await go(phone, 'boot', 'StartButton', 'title', (x, y) => phone.touchscreen.tap(left + x * scale, top + y * scale));
      const sideways = await phone.evaluate(() => getComputedStyle(document.getElementById('sideways')).display);
      assert.equal(sideways, 'none', 'no turn panel in landscape');
    });
  });

  test('upright on a phone the game pauses under "Turn your phone sideways" and goes on when turned', async () => {
    await onPhone(browser, `${server.url}?test&mute`, async (phone) => {
      const frames = () => phone.evaluate(() => window.aliftaxi.timing.work.length);
      await phone.setViewport({ ...phoneScreen, width: 390, height: 844 });
      await phone.waitForFunction(() => window.aliftaxi.pausedUpright(), { timeout: 5000 });
      const panel = await phone.evaluate(() => {
        const p = document.getElementById('sideways');
        const r = p.getBoundingClientRect();
        return { display: getComputedStyle(p).display, text: document.getElementById('sideways-text').textContent,
          size: parseFloat(getComputedStyle(document.getElementById('sideways-text')).fontSize), w: r.width, h: r.height };
      });
      assert.deepEqual({ display: panel.display, text: panel.text }, { display: 'flex', text: 'Turn your phone sideways' });
      assert.ok(panel.size >= 12 && panel.w >= 390 && panel.h >= 844, `the panel covers the page: ${JSON.stringify(panel)}`);
      await keep(phone, 'phone-upright');
      const paused = await frames();
      await sleep(500);
      assert.equal(await frames(), paused, 'no game frame runs while upright');
      await phone.setViewport({ ...phoneScreen, width: 844, height: 390 });
      await phone.waitForFunction(() => !window.aliftaxi.pausedUpright(), { timeout: 5000 });
      await sleep(300);
      assert.ok((await frames()) > paused, 'the game goes on when turned');
    });
  });

  test('the canvas follows the window and letterboxes the game', async () => {
    await page.bringToFront();
    await page.setViewport({ width: 900, height: 900, deviceScaleFactor: 1 });
    await page.waitForFunction(() => document.getElementById('canvas').width === 900 &&
      document.getElementById('canvas').height === 900, { timeout: 5000 });
    await sleep(300);
    const png = await page.screenshot({ type: 'png' });
    writeFileSync(path.join(shots, 'browser-square.png'), png);
    // 900 wide holds a 16:9 picture 506 high: bars above and below.
    const bar = await pixel(browser, png, 450, 20);
    const inside = await pixel(browser, png, 450, 450);
    assert.ok(bar.every((c) => c < 16), `bar is black: ${bar}`);
    assert.ok(inside.some((c) => c > 16), `the game is inside: ${inside}`);
    await page.setViewport({ width, height, deviceScaleFactor: 1 });
    assert.deepEqual(problems, []);
  });

  // One tab keeps the saves: a second one on the same site says the game is
  // open elsewhere and plays on what was saved without writing it back, as a
  // second copy does on the desktop. The log is kept across visits.
  test('a second tab plays read-only and the log is kept across visits', async () => {
    await page.bringToFront();
    const logOf = (p) => p.evaluate(() => (FS.analyzePath('/data/aliftaxi.log').exists
      ? FS.readFile('/data/aliftaxi.log', { encoding: 'utf8' }) : ''));
    assert.equal(await ask(page, 'store state'), 'saving');
    const tokens = await ask(page, 'store get playtoken');
    const second = await browser.newPage();
    try {
      const said = [];
      second.on('console', (m) => said.push(m.text()));
      const seen = watch(second);
      await second.goto(`${server.url}?test`, { waitUntil: 'load' });
      await started(second);
      assert.equal(await ask(second, 'store state'), 'memory: another copy holds the folder');
      assert.ok(said.some((l) => l.includes('open in another tab')), said.join('\n'));
      assert.equal(await ask(second, 'store get playtoken'), tokens, 'it shows what was saved');
      assert.equal(await ask(second, 'store set playtoken int 77'), 'ok');
      assert.equal(await ask(second, 'frame'), 'ok');
      await second.evaluate(() => window.Module.aliftaxiSave());
      await sleep(300);
      assert.deepEqual(seen, []);
    } finally {
      await second.close();
    }
    const before = await logOf(page);
    assert.ok(before.length > 0, 'the first tab keeps a log');
    await page.reload({ waitUntil: 'load' });
    await started(page);
    assert.equal(await ask(page, 'store state'), 'saving', 'the lock went with the second tab');
    assert.equal(await ask(page, 'store get playtoken'), tokens, "the second tab's play was not written back");
    const after = await logOf(page);
    assert.ok(after.startsWith(before), 'the log is appended to, not emptied');
    assert.deepEqual(problems, []);
  });

  test('after a visit it starts with the network gone', async () => {
    await page.bringToFront();
    await page.evaluate(async () => {
      const reg = await navigator.serviceWorker.ready;
      return reg.active.state;
    });
    await page.waitForFunction(async () => {
      const keys = await caches.keys();
      if (keys.length !== 1) return false;
      const cached = await (await caches.open(keys[0])).keys();
      return cached.length >= self.aliftaxiSite.files.length;
    }, { timeout: 20000, polling: 200 });
    server.close();
    server.closeAllConnections?.();
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: 'load' });
    await started(page);
    assert.equal(await ask(page, 'scene'), 'boot');
    await page.setOfflineMode(false);
  });
});
