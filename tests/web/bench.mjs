// The browser build's budgets, written as Google Benchmark JSON for
// bench/table.py (scripts/bench runs it through scripts/web-bench).
//   node tests/web/bench.mjs OUT.json [RESULTS_DIR]
// Rows:
//   web/size_gzip    aliftaxi.wasm, every .js the page loads and aliftaxi.data,
//                    gzip -9 as a server would send them: budget under 2 MB
//   web/first_visit  what a first visit moves as `scripts/web serve` sends it
//                    (the Brotli copies the build wrote), the page's files and
//                    the offline copy's: budget under 2 MB
//   web/lighthouse   Lighthouse's mobile preset on the served site
//                    (bench/lighthouse): performance score, budget 90 or more
//   web/first_frame  navigation start to the first frame drawn, headless
//                    Chromium with software WebGL and a fresh profile each time,
//                    served from 127.0.0.1: the median of 5, budget 400 ms; the
//                    desktop's first presented frame beside it when RESULTS_DIR
//                    holds that row
//   web/first_frame_vs_minimal  the same first frame against the smallest SDL2
//                    page (bench/web_minimal, built from the same SDL2 into
//                    build-web/minimal), both from one server, each start in a
//                    fresh browser with --use-angle=swiftshader, alternating,
//                    median of 7 each: budget at most 1.2x; the game's start
//                    broken down from its page marks beside it
//   web/taxi_frame   Asakusa played 15 s after a 2 s settle: the game's own time
//                    per frame (input, steps, drawing calls) in the page's
//                    timing, 99th percentile, budget 16.7 ms; the gaps between
//                    the browser's animation frames beside it
//   ALIFTAXI_WEB_ROWS=web/lighthouse,...  only those rows (all when unset)
import { spawnSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { runInNewContext } from 'node:vm';
import { gzipSync } from 'node:zlib';
import { firstFrame, go, launch, serve, site, sleep, started } from './driver.mjs';

const [out, results] = process.argv.slice(2);
if (!out) {
  console.error('usage: node bench.mjs OUT.json [RESULTS_DIR]');
  process.exit(2);
}

const only = process.env.ALIFTAXI_WEB_ROWS ? process.env.ALIFTAXI_WEB_ROWS.split(',') : null;
const wanted = (name) => !only || only.includes(name);
const rows = [];
function row(name, fields) {
  rows.push({ name, run_name: name, run_type: 'iteration', family_index: rows.length,
    per_family_instance_index: 0, iterations: 1, real_time: 0, cpu_time: 0, time_unit: 'ms', ...fields });
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const percentile = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))];
};
const round = (x, d = 3) => Number(x.toFixed(d));

// Sizes.
if (wanted('web/size_gzip')) {
  const gz = (f) => gzipSync(readFileSync(path.join(site, f)), { level: 9 }).length;
  const js = readdirSync(site).filter((f) => f.endsWith('.js') && f !== 'sw.js');
  const wasm = gz('aliftaxi.wasm');
  const data = gz('aliftaxi.data');
  const script = js.reduce((n, f) => n + gz(f), 0);
  const raw = ['aliftaxi.wasm', 'aliftaxi.data', ...js].reduce((n, f) => n + statSync(path.join(site, f)).size, 0);
  const total = (wasm + data + script) / 1e6;
  row('web/size_gzip', { size_MB: total, budget_MB: 2, met: total < 2 ? 1 : 0,
    wasm_gzip_MB: round(wasm / 1e6), js_gzip_MB: round(script / 1e6), data_gzip_MB: round(data / 1e6),
    uncompressed_MB: round(raw / 1e6) });
}

// A first visit as served: every file the page or its offline copy fetches,
// in the compressed form the browser accepts.
if (wanted('web/first_visit')) {
  const sandbox = { self: {} };
  runInNewContext(readFileSync(path.join(site, 'site.js'), 'utf8'), sandbox);
  const listed = sandbox.self.aliftaxiSite;
  const sent = (f) => {
    for (const ext of ['.br', '.gz', '']) {
      try { return statSync(path.join(site, f + ext)).size; } catch { /* not written */ }
    }
    return 0;
  };
  const files = listed.files.filter((f) => f !== './').concat(['index.html', 'sw.js']);
  const total = files.reduce((n, f) => n + sent(f), 0) / 1e6;
  row('web/first_visit', { size_MB: total, budget_MB: 2, met: total < 2 ? 1 : 0, files: files.length,
    wasm_MB: round(sent(listed.hashed['aliftaxi.wasm']) / 1e6), data_MB: round(sent(listed.hashed['aliftaxi.data']) / 1e6) });
}

// Lighthouse, when its packages are installed (scripts/web-bench does).
if (wanted('web/lighthouse')) {
  const runner = path.join(path.dirname(new URL(import.meta.url).pathname), '../../bench/lighthouse/run.mjs');
  const lh = spawnSync(process.execPath, [runner, site], { encoding: 'utf8', timeout: 300000 });
  const line = (lh.stdout || '').trim().split('\n').pop();
  if (lh.status === 0 && line) {
    const r = JSON.parse(line);
    row('web/lighthouse', { real_time: r.lcp_ms, score: r.performance, budget_score: 90, met: r.performance >= 90 ? 1 : 0,
      transfer_MB: round(r.transfer_bytes / 1e6), fcp_ms: round(r.fcp_ms, 0), lcp_ms: round(r.lcp_ms, 0),
      tbt_ms: round(r.tbt_ms, 0), speed_index_ms: round(r.speed_index_ms, 0) });
  } else {
    console.error(`web-bench: no Lighthouse row (${(lh.stderr || '').trim().split('\n').pop() || lh.status})`);
  }
}

// One server for the game's site and the minimal page beside it.
const server = await serve(path.join(site, '..'), 0);
const siteUrl = `${server.url}${path.basename(site)}/`;
const minimalUrl = `${server.url}minimal/`;
try {
  // First frame, fresh profile each time.
  if (wanted('web/first_frame')) {
    const times = [];
    const ready = [];
    for (let i = 0; i < 5; i++) {
      const browser = await launch();
      try {
        const page = await browser.newPage();
        await page.goto(siteUrl, { waitUntil: 'load' });
        times.push(await firstFrame(page));
        ready.push(await page.evaluate(() => {
          const m = performance.getEntriesByName('aliftaxi-runtime')[0];
          return m ? m.startTime : 0;
        }));
      } finally {
        await browser.close();
      }
    }
    const fields = { real_time: median(times), budget_ms: 400, met: median(times) < 400 ? 1 : 0,
      runs: times.length, min_ms: round(Math.min(...times), 1), max_ms: round(Math.max(...times), 1),
      runtime_ready_ms: round(median(ready), 1) };
    // The desktop's first presented frame, from the same scripts/bench run.
    if (results) {
      for (const f of readdirSync(results).filter((f) => f.endsWith('.json'))) {
        try {
          for (const b of JSON.parse(readFileSync(path.join(results, f), 'utf8')).benchmarks || []) {
            if (b.name.startsWith('game/start/window_first_presented') && !b.name.includes('mute')) {
              fields.desktop_first_presented_ms = round(b.real_time * ({ ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[b.time_unit] || 1), 1);
            }
          }
        } catch { /* another script's file */ }
      }
    }
    row('web/first_frame', fields);
  }

  // Against the smallest SDL2 page, and where the game's start goes.
  if (wanted('web/first_frame_vs_minimal')) {
    const flags = ['--use-angle=swiftshader'];
    const game = [], minimal = [], parts = [];
    for (let i = 0; i < 7; i++) {
      for (const [url, into] of [[siteUrl, game], [minimalUrl, minimal]]) {
        const browser = await launch(flags);
        try {
          const page = await browser.newPage();
          await page.goto(url, { waitUntil: 'load' });
          into.push(await firstFrame(page));
          if (into === game) {
            parts.push(await page.evaluate(() => {
              const mark = (n) => (performance.getEntriesByName(n)[0] || {}).startTime || 0;
              const res = (f) => performance.getEntriesByType('resource').find((r) => r.name.includes(f)) || {};
              const wasm = res('.wasm');
              const data = res('.data');
              return { wasm_downloaded: wasm.responseEnd || 0, data_downloaded: data.responseEnd || 0,
                instantiated: mark('aliftaxi-wasm'), data_unpacked: mark('aliftaxi-prerun'),
                main_started: mark('aliftaxi-runtime'), window_made: mark('aliftaxi-window'),
                scene_loaded: mark('aliftaxi-scene'), first_frame: window.aliftaxi.timing.firstFrame };
            }));
          }
        } finally {
          await browser.close();
        }
      }
    }
    const g = median(game), m = median(minimal);
    const part = (k) => round(median(parts.map((p) => p[k])), 1);
    row('web/first_frame_vs_minimal', { real_time: g, minimal_ms: round(m, 1), ratio: round(g / m, 2),
      budget_ratio: 1.2, met: g <= 1.2 * m ? 1 : 0, runs: game.length,
      wasm_downloaded_ms: part('wasm_downloaded'), data_downloaded_ms: part('data_downloaded'),
      instantiated_ms: part('instantiated'), prerun_ms: part('data_unpacked'),
      main_started_ms: part('main_started'), window_made_ms: part('window_made'),
      scene_loaded_ms: part('scene_loaded'), first_frame_ms: part('first_frame') });
  }

  // A taxi stage.
  if (wanted('web/taxi_frame')) {
    const browser = await launch();
    try {
      const page = await browser.newPage();
      await page.goto(`${siteUrl}?test`, { waitUntil: 'load' });
      await started(page);
      await go(page, 'boot', 'StartButton', 'title');
      await go(page, 'title', 'taxisseanButton', 'taxi');
      await go(page, 'taxi', 'asakusaButton', 'asakusa');
      await sleep(2000);
      await page.evaluate(() => { window.aliftaxi.timing.work.length = 0; window.aliftaxi.timing.frames.length = 0; });
      await sleep(15000);
      const { work, frames } = await page.evaluate(() => window.aliftaxi.timing);
      const scene = await page.evaluate(() => window.aliftaxi.console('scene'));
      const p99 = percentile(work, 99);
      row('web/taxi_frame', { real_time: p99, budget_p99_ms: 16.7, met: p99 < 16.7 ? 1 : 0,
        frames: work.length, mean_ms: round(work.reduce((a, b) => a + b, 0) / work.length),
        p50_ms: round(percentile(work, 50)), worst_ms: round(Math.max(...work)),
        gap_p50_ms: round(percentile(frames, 50)), gap_p99_ms: round(percentile(frames, 99)),
        fps: round(frames.length / 15, 1), still_in_stage: scene === 'asakusa' ? 1 : 0 });
    } finally {
      await browser.close();
    }
  }
} finally {
  server.close();
}

writeFileSync(out, JSON.stringify({ context: { executable: 'headless chromium' }, benchmarks: rows }, null, 1));
for (const r of rows) console.error(`web-bench: ${r.name} ${r.size_MB ? `${r.size_MB.toFixed(3)} MB` : r.score !== undefined ? `score ${r.score}` : `${r.real_time.toFixed(1)} ms`}`);
