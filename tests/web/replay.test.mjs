// One recording, two builds: the desktop's recorded sessions (tests/replay)
// replay in the browser to the state they were recorded with, and a session
// recorded in the browser replays on the desktop build to the state the
// browser reached.
//   ALIFTAXI_SITE     the site folder (default build-web/site)
//   ALIFTAXI_DESKTOP  the desktop build's aliftaxi
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ask, go, root, siteAndBrowser, sleep, started, watch } from './driver.mjs';

const desktop = process.env.ALIFTAXI_DESKTOP || path.join(root, 'build/aliftaxi');
const fixtures = path.join(root, 'tests/replay/fixtures');

// The desktop build's replay of a recording, headless: the state it ends in.
function desktopState(file) {
  const run = spawnSync(desktop, ['--replay', file, '--console'], {
    input: 'state\n', encoding: 'utf8', timeout: 120000,
    env: { ...process.env, SDL_AUDIODRIVER: 'dummy' },
  });
  assert.equal(run.status, 0, `desktop replay: ${run.stderr}`);
  return `state ${run.stdout.trim()}`;
}

describe('one recording, two builds', () => {
  let opened, server, browser, page, problems;
  before(async () => {
    opened = await siteAndBrowser();
    ({ server, browser, page, problems } = opened);
  });
  after(() => opened?.close());

  test('every desktop fixture replays in the browser to its recorded state', async () => {
    await page.goto(`${server.url}?test&mute`, { waitUntil: 'load' });
    await started(page);
    const names = readdirSync(fixtures).filter((f) => f.endsWith('.rec'));
    assert.ok(names.length >= 3, 'the fixtures are there');
    for (const name of names) {
      const expected = readFileSync(path.join(fixtures, name.replace(/\.rec$/, '.state')), 'utf8').split('\n')[0];
      const b64 = readFileSync(path.join(fixtures, name)).toString('base64');
      const got = await page.evaluate((b) => window.aliftaxi.replay(b), b64);
      assert.equal(got, expected, `${name} in the browser`);
    }
    // The page's own game went on untouched.
    assert.equal(await ask(page, 'scene'), 'boot');
    assert.deepEqual(problems, []);
  });

  test('a session recorded in the browser replays on the desktop to the same state', async () => {
    const rec = await browser.newPage();
    const seen = watch(rec);
    const dir = mkdtempSync(path.join(os.tmpdir(), 'aliftaxi-browser-rec-'));
    try {
      await rec.goto(`${server.url}?test&mute&record&seed=7`, { waitUntil: 'load' });
      await started(rec);
      await go(rec, 'boot', 'StartButton', 'title');
      await go(rec, 'title', 'card9comseanButton', 'mainstage');
      // The craft moves and shoots for a while, as a player's would.
      for (const k of ['ArrowUp', 'ArrowUp', 'ArrowDown', 'ArrowUp']) {
        await rec.keyboard.press(k);
        await sleep(700);
      }
      const { recording, state } = await rec.evaluate(() => window.aliftaxi.recording());
      assert.match(state, /^[0-9a-f]{16}$/);
      const file = path.join(dir, 'browser.rec');
      writeFileSync(file, Buffer.from(recording, 'base64'));
      assert.equal(desktopState(file), `state ${state}`);
      assert.deepEqual(seen, []);
    } finally {
      await rec.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
