// The browser figures of bench/README.md: first frame, engine frames and their step times while
// the demo's wanderer walks (build-web/demo must exist: `make web`). Run: node tests/web/measure.mjs
import { createRequire } from 'node:module';
const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');
const http = require('node:http'), fs = require('node:fs'), path = require('node:path');
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../build-web');
const server = http.createServer((req, res) => {
  const file = path.join(root, new URL(req.url, 'http://x').pathname);
  if (!fs.existsSync(file)) { res.writeHead(404); return res.end(); }
  res.writeHead(200, { 'Content-Type': file.endsWith('.wasm') ? 'application/wasm' : file.endsWith('.html') ? 'text/html' : 'text/javascript' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((ok) => server.listen(8933, '127.0.0.1', ok));
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
const results = [];
for (let run = 0; run < 3; run++) {
  const page = await browser.newPage();
  const t0 = Date.now();
  await page.goto('http://127.0.0.1:8933/demo/index.html?autostart');
  await page.waitForFunction(() => window.Module && Module.started, null, { polling: 10 });
  // first frame: the first engine step done
  await page.waitForFunction(() => Module.frames > 0, null, { polling: 10 }).catch(() => {});
  const first = Date.now() - t0;
  // The wanderer walks: click far away, then time 900 frames of the page's callback.
  const box = await page.locator('#canvas').boundingBox();
  const s = box.width / 800;
  await page.mouse.click(box.x + 100 * s, box.y + 560 * s);
  const times = await page.evaluate(() => new Promise((done) => {
    const out = []; let last = performance.now();
    function tick() {
      const now = performance.now(); out.push(now - last); last = now;
      if (out.length < 900) requestAnimationFrame(tick); else done(out);
    }
    requestAnimationFrame(tick);
  }));
  const stepTimes = await page.evaluate(() => Module.stepTimes || []);
  times.sort((a, b) => a - b);
  stepTimes.sort((a, b) => a - b);
  results.push({ first, p99frame: times[Math.floor(times.length * 0.99)].toFixed(1), steps: stepTimes.length,
    p99step: stepTimes.length ? stepTimes[Math.floor(stepTimes.length * 0.99)].toFixed(1) : 'n/a',
    over33: stepTimes.filter((t) => t > 33).length });
  await page.close();
}
console.log(JSON.stringify(results));
await browser.close(); server.close();
