// Lighthouse's mobile preset (simulated slow 4G, a mid-range phone) on the
// site as `scripts/web serve` sends it, in Debian's Chromium with software
// WebGL. Prints one JSON line: the performance score (0-100), the bytes a
// first visit moves, and the paints Lighthouse scores.
//   node bench/lighthouse/run.mjs SITE_DIR
import lighthouse from 'lighthouse';
import * as chromeLauncher from 'chrome-launcher';
import { serve } from '../../tests/web/serve.mjs';

const site = process.argv[2];
if (!site) {
  console.error('usage: node bench/lighthouse/run.mjs SITE_DIR');
  process.exit(2);
}
const server = await serve(site, 0);
const flags = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
  '--no-default-browser-check'];
if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
const chrome = await chromeLauncher.launch({ chromePath: process.env.ALIFTAXI_CHROMIUM || '/usr/bin/chromium', chromeFlags: flags });
try {
  const result = await lighthouse(server.url, { port: chrome.port, output: 'json', logLevel: 'error',
    onlyCategories: ['performance'] });
  const lhr = result.lhr;
  const audit = (id) => lhr.audits[id] && lhr.audits[id].numericValue;
  console.log(JSON.stringify({
    performance: Math.round(lhr.categories.performance.score * 100),
    transfer_bytes: audit('total-byte-weight'),
    fcp_ms: audit('first-contentful-paint'),
    lcp_ms: audit('largest-contentful-paint'),
    tbt_ms: audit('total-blocking-time'),
    speed_index_ms: audit('speed-index'),
    lcp_element: lhr.audits['largest-contentful-paint-element'] &&
      JSON.stringify(lhr.audits['largest-contentful-paint-element'].details).slice(0, 300),
    long_tasks: lhr.audits['long-tasks'] && JSON.stringify(lhr.audits['long-tasks'].details.items.slice(0, 5)),
    observed: lhr.audits.metrics && JSON.stringify(lhr.audits.metrics.details.items[0]).slice(0, 900),
    lighthouse: lhr.lighthouseVersion,
    chromium: lhr.environment && lhr.environment.hostUserAgent,
  }));
} finally {
  await chrome.kill();
  server.close();
}
