// The browser build on the online board, against a local ranking service
// (scripts/ranking-server: Redis, sentinels and rankd, which verifies every
// run by replaying it with the desktop build): two players, each in a
// browser of their own, play a shooter run to its end; each send is signed
// with the browser's WebCrypto key, goes out through fetch(), and is
// verified; both rows stand on the shooter board in order, and the ranking
// screen shows them. After a reload the outbox and the identity are still
// there, and the ranking button's send puts the whole part of "Time" on
// board 0. A player's name in kanji on the board fetches the names font,
// once and only then, and the board is drawn again with it.
//   ALIFTAXI_SITE   the site folder (default build-web/site)
import { spawn } from 'node:child_process';
import http from 'node:http';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ask, go, launch, root, serve, site, sleep, started, watch } from './driver.mjs';

const rankd = path.join(root, 'build/rankd/rankd');
const shots = process.env.ALIFTAXI_SHOTS || path.join(site, '..', 'shots');
mkdirSync(shots, { recursive: true });

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// scripts/ranking-server on a free loopback port, allowing the page's
// origin. A port taken by someone else between its choice and its use (a
// busy machine) is a new start on other ports, twice at the most.
async function rankingServer(origin) {
  for (let attempt = 1; ; attempt++) {
    try {
      return await startRankingServer(origin);
    } catch (e) {
      if (attempt === 3 || !/Address already in use|did not start/.test(e.message)) throw e;
    }
  }
}

async function startRankingServer(origin) {
  const port = await freePort();
  const data = mkdtempSync(path.join(os.tmpdir(), 'aliftaxi-ranking-'));
  const child = spawn(path.join(root, 'scripts/ranking-server'),
    ['--port', String(port), '--data', data, '--no-build', '--cors-origins', origin],
    { stdio: ['ignore', 'pipe', 'pipe'], detached: false });
  let said = '';
  child.stderr.on('data', (d) => { said += d; });
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no ranking service in 60 s: ${said}`)), 60000);
    child.stdout.on('data', (d) => {
      const m = /ranking service on (http:\/\/127\.0\.0\.1:\d+)/.exec(String(d));
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      rmSync(data, { recursive: true, force: true });
      reject(new Error(`ranking-server ended (${code}): ${said}`));
    });
  });
  return {
    url,
    // The end of rankd's log, for a failure to show.
    log: () => {
      try {
        return readFileSync(path.join(data, 'rankd.log'), 'utf8').split('\n').slice(-15).join('\n');
      } catch {
        return '';
      }
    },
    stop: async () => {
      const ended = new Promise((r) => child.once('exit', r));
      child.kill('SIGTERM');
      await ended;
      rmSync(data, { recursive: true, force: true });
    },
  };
}

// `check` until it gives something; `said` tells what was seen meanwhile.
async function until(what, check, timeout, said = () => '') {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    const got = await check();
    if (got) return got;
    await sleep(500);
  }
  throw new Error(`${what}: not in ${timeout / 1000} s\n${await said()}`);
}

// A click on an entity where the game last drew it on the canvas (its
// `bounds`), as a player's: it is part of the session's recording.
async function click(page, name) {
  const { screen } = JSON.parse(await ask(page, `bounds ${name}`));
  assert.ok(screen, `${name} is on screen`);
  await page.mouse.click((screen[0] + screen[2]) / 2, (screen[1] + screen[3]) / 2);
}

// A shooter run played to its end on the keys, as a player would: the
// craft steered toward the next letter's row until it has hit something (a
// run with no score has no best to send), then left to be brought down.
async function shooterRun(page) {
  await go(page, 'boot', 'StartButton', 'title');
  await go(page, 'title', 'card9comseanButton', 'mainstage');
  const y = async (name) => JSON.parse(await ask(page, `list ${name}`))[0]?.y;
  for (let k = 0; (await ask(page, 'get gamemanager.finishok')) !== 'true'; k++) {
    assert.ok(k < 3000, 'the run ended');
    // The how-to holds the clock while it is up; on a busy machine it may
    // come up after the first look, so it is closed whenever it shows.
    if (await ask(page, 'shown howtoplay.panel') === 'true') await click(page, 'HowToClose');
    if (Number(await ask(page, 'get score.time')) === 0) {
      const next = Number(await ask(page, 'get gamemanager.kananum')) + 1;
      const [letter, craft] = [await y(`t?(${next})(Clone)`), await y('player')];
      if (letter !== undefined && craft !== undefined) {
        if (letter - craft > 0.6) await page.keyboard.press('ArrowUp');
        else if (letter - craft < -0.6) await page.keyboard.press('ArrowDown');
      }
    }
    await sleep(150);
  }
  assert.notEqual(await ask(page, 'store get best.shooter'), 'missing', 'the run has a best');
}

const sends = async (page) => JSON.parse(await ask(page, 'ranking sends'));

describe('the browser on the online board', { skip: !existsSync(rankd) && 'rankd is not built' }, () => {
  let server, service, players;
  before(async () => {
    server = await serve(site, 0);
    service = await rankingServer(new URL(server.url).origin);
    players = [];
    for (const seed of [3, 11]) {
      const browser = await launch();
      const page = await browser.newPage();
      players.push({ browser, page, problems: watch(page), seed });
    }
  });
  after(async () => {
    for (const p of players || []) await p.browser.close();
    await service?.stop();
    server?.close();
  });

  test('two players send their shooter bests, verified, and see both rows in order', async () => {
    const open = (p) => `${server.url}?test&mute&seed=${p.seed}&ranking=${encodeURIComponent(service.url)}`;
    await Promise.all(players.map(async (p) => {
      await p.page.goto(open(p), { waitUntil: 'load' });
      await started(p.page);
      assert.equal(await ask(p.page, 'ranking url'), service.url);
    }));
    await Promise.all(players.map((p) => shooterRun(p.page)));
    const best = [];
    for (const p of players) {
      // The service replays the run with the desktop build: a busy machine takes a while.
      const sent = await until('the shooter send verified', async () => {
        const s = (await sends(p.page)).find((r) => r.board === 'shooter');
        return s && ['verified', 'rejected', 'unverified'].includes(s.state) ? s : null;
      }, 300000, async () => `sends: ${await ask(p.page, 'ranking sends')}\nrankd: ${service.log()}`);
      assert.equal(sent.state, 'verified', JSON.stringify(sent));
      assert.equal(`int ${sent.value}`, await ask(p.page, 'store get best.shooter'));
      best.push(sent.value);
    }
    const [a] = players;
    const board = await until('both rows on the shooter board', async () => {
      const answer = await ask(a.page, 'ranking online shooter all');
      if (answer === 'offline') return null;
      const rows = JSON.parse(answer);
      return rows.top.length >= 2 ? rows : null;
    }, 30000);
    assert.deepEqual(board.top.map((r) => r.value), [...best].sort((x, y) => y - x));
    assert.ok(board.top.every((r) => r.verified));
    assert.deepEqual(board.top.map((r) => r.rank), [1, 2]);
    assert.equal(board.around.length, 2, 'the rows around the player are there');

    // The ranking screen: the title's Ranking, Online boards, the next board (shooter).
    await ask(a.page, 'press titlesean.LoadingNewScene');
    await until('the title', async () => (await ask(a.page, 'scene')) === 'title', 10000);
    await go(a.page, 'title', 'rankseanButton', 'ranking');
    await until('the Online boards button', async () => (await ask(a.page, 'list BoardsButton')).includes('"shown":true'), 5000);
    await click(a.page, 'BoardsButton');
    await until('the online screen', () => a.page.evaluate(() => window.aliftaxi.overlay()), 5000);
    await a.page.mouse.click(568, 56);  // ">": board 0 to the shooter's
    await sleep(1500);
    writeFileSync(path.join(shots, 'browser-online-shooter.png'), await a.page.screenshot({ type: 'png' }));
    await a.page.keyboard.press('Escape');
    for (const p of players) assert.deepEqual(p.problems, []);
  });

  test('after a reload the outbox and the identity are kept, and board 0 takes the whole part of "Time"', async () => {
    const [a] = players;
    const before = await sends(a.page);
    await a.page.reload({ waitUntil: 'load' });
    await started(a.page);
    assert.deepEqual(await sends(a.page), before, 'the outbox came back from IndexedDB');
    // The same player: their row is among the rows around them.
    const rows = await until('the shooter board again', async () => {
      const answer = await ask(a.page, 'ranking online shooter all');
      return answer === 'offline' ? null : JSON.parse(answer);
    }, 30000);
    assert.equal(rows.around.length, 2);

    const time = Number((await ask(a.page, 'store get Time')).split(' ')[1]);
    await go(a.page, 'boot', 'StartButton', 'title');
    await go(a.page, 'title', 'rankseanButton', 'ranking');
    await ask(a.page, 'press rankingbutton.rank');
    const zero = await until('the board 0 send verified', async () => {
      const s = (await sends(a.page)).find((r) => r.board === '0');
      return s && s.state !== 'waiting' && s.state !== 'sent' && s.state !== 'checking' ? s : null;
    }, 300000, async () => `sends: ${await ask(a.page, 'ranking sends')}\nrankd: ${service.log()}`);
    assert.equal(zero.value, Math.trunc(time));
    assert.deepEqual(JSON.parse(await ask(a.page, 'ranking')).at(-1), { board: 0, score: Math.trunc(time) });
    assert.deepEqual(a.problems, []);
  });
});

// A stand-in for the service that answers every board with the same rows
// (names in three scripts) and is unreachable for anything else.
function boardsOnly(origin, names) {
  const rows = names.map((name, i) => ({ rank: i + 1, name, value: 500 - 10 * i, at: 0, verified: true }));
  const service = http.createServer((req, res) => {
    const cors = { 'Access-Control-Allow-Origin': origin, 'Access-Control-Allow-Headers': '*',
      'Access-Control-Allow-Methods': 'GET, POST, PUT, DELETE' };
    if (req.method === 'OPTIONS') return res.writeHead(204, cors).end();
    if (req.method === 'GET' && req.url.startsWith('/v1/boards/'))
      return res.writeHead(200, { ...cors, 'Content-Type': 'application/json' }).end(JSON.stringify({ rows }));
    res.writeHead(503, cors).end();
  });
  return new Promise((resolve) => service.listen(0, '127.0.0.1', () => resolve(service)));
}

test('a kanji name on the online board fetches the names font once, only when it shows', async () => {
  const server = await serve(site, 0);
  const service = await boardsOnly(new URL(server.url).origin, ['山田太郎', 'أحمد', 'Łukasz']);
  const browser = await launch();
  try {
    const page = await browser.newPage();
    const problems = watch(page);
    const fonts = [];
    page.on('requestfinished', (r) => {
      if (/\/names-[a-z]+\.[0-9a-f]{12}\.ttf$/.test(r.url())) fonts.push([r.url(), r.response()?.status()]);
    });
    const url = `http://127.0.0.1:${service.address().port}`;
    await page.goto(`${server.url}?test&mute&ranking=${encodeURIComponent(url)}`, { waitUntil: 'load' });
    await started(page);
    await go(page, 'boot', 'StartButton', 'title');
    await go(page, 'title', 'rankseanButton', 'ranking');
    assert.deepEqual(fonts, [], 'no names font before a name needs one');
    await until('the Online boards button', async () => (await ask(page, 'list BoardsButton')).includes('"shown":true'), 5000);
    await click(page, 'BoardsButton');
    await until('the online screen', () => page.evaluate(() => window.aliftaxi.overlay()), 5000);
    const sizes = await until('the names fonts in place', () => page.evaluate(() => {
      try {
        return ['japanese', 'latin'].map((k) => Module.FS.stat(`/assets/fonts/names/${k}.ttf`).size);
      } catch { return null; }
    }), 30000);
    assert.deepEqual(sizes, ['japanese', 'latin'].map((k) => statSync(path.join(site, `names-${k}.ttf`)).size));
    await sleep(1000);
    writeFileSync(path.join(shots, 'browser-names.png'), await page.screenshot({ type: 'png' }));
    // Łukasz needs the Latin names font as well (Ł is not in the game's
    // own); each comes once, however often the board is drawn.
    const kinds = fonts.map(([u]) => /names-([a-z]+)\./.exec(u)[1]).sort();
    assert.deepEqual(kinds, ['japanese', 'latin'], JSON.stringify(fonts));
    assert.ok(fonts.every(([, status]) => status === 200), JSON.stringify(fonts));
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
    service.close();
    server.close();
  }
});
