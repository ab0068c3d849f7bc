// Plays the web builds of the demo and the tutorial in headless chromium: each page loads,
// draws its first frame and answers a click; its recorded session replays in the page to the
// recorded states with the desktop's script output and screen; a file the engine wrote there
// survives a reload; and no JavaScript error is logged. Run after `web/package.sh` built
// build-web/demo and build-web/tutorial, with the desktop's build-test/advengine built.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');
const source = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const root = path.join(source, 'build-web');
// The desktop program the replays are compared with (the test build's).
const desktop = process.env.ADV_DESKTOP || path.join(source, 'build-test/advengine');
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

const server = http.createServer((req, res) => {
  const file = path.join(root, decodeURIComponent(new URL(req.url, 'http://x').pathname));
  if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
    res.writeHead(404);
    return res.end();
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const base = `http://127.0.0.1:${server.address().port}`;

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

// How many pixels of the canvas are not black, and a checksum of the picture.
const canvasSummary = () => {
  const c = document.getElementById('canvas');
  const copy = document.createElement('canvas');
  copy.width = c.width;
  copy.height = c.height;
  const g = copy.getContext('2d');
  g.drawImage(c, 0, 0);
  const d = g.getImageData(0, 0, c.width, c.height).data;
  let lit = 0, sum = 0;
  for (let i = 0; i < d.length; i += 4) {
    if (d[i] | d[i + 1] | d[i + 2]) lit++;
    sum = (sum * 31 + d[i] + d[i + 1] * 7 + d[i + 2] * 13) >>> 0;
  }
  return { w: c.width, h: c.height, lit, sum };
};

const games = [
  { name: 'demo', click: [400, 450], recording: 'tests/walk_menu_pause.rec', saveKey: 'F5' },
  { name: 'tutorial', click: [400, 450], recording: 'tests/rooms.rec' },
];

// A replay's standard output without its checkpoint verdicts, and the verdicts that concern
// the state (a screen may differ in its last bits between the desktop and the browser).
function splitReplay(text) {
  const lines = text.split('\n').filter((l) => l !== '' && !l.startsWith('SDL_Quit'));
  const verdicts = lines.filter((l) => /^frame \d+: /.test(l) || /^\d+ passed, \d+ failed$/.test(l));
  return {
    script: lines.filter((l) => !verdicts.includes(l)),
    // Any failure other than a screen hash alone: a state, a divergence, an early end.
    stateFailures: verdicts.filter((l) => /: failed/.test(l) &&
      !/^frame \d+: failed: screen [0-9a-f]+ \(recorded [0-9a-f]+\)(;.*)?$/.test(l)),
    checks: verdicts.filter((l) => /^frame \d+: /.test(l)).length,
  };
}

for (const game of games) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  const started = Date.now();
  await page.goto(`${base}/${game.name}/index.html?autostart`);
  await page.waitForFunction(() => {
    const c = document.getElementById('canvas');
    return c.width > 0 && window.Module && Module.started;
  }, null, { timeout: 30000 });
  let first = null;
  try {
    await page.waitForFunction(canvasSummary, null, { timeout: 15000, polling: 100 });
    await page.waitForFunction(`(${canvasSummary})().lit > 1000`, null, { timeout: 15000, polling: 100 });
    first = await page.evaluate(canvasSummary);
  } catch (e) {
    first = null;
  }
  check(first && first.lit > 1000, `${game.name}: first frame drawn (${Date.now() - started} ms)`);

  // A click on the floor sets things moving: the picture keeps changing for a while.
  const box = await page.locator('#canvas').boundingBox();
  const scale = box.width / (first ? first.w : 800);
  await page.mouse.click(box.x + game.click[0] * scale, box.y + game.click[1] * scale);
  await page.waitForTimeout(1500);
  const after = await page.evaluate(canvasSummary);
  check(first && after.sum !== first.sum, `${game.name}: the picture changes after a click`);

  if (game.saveKey) {
    // The player saves (the game's own key); the slot is there again after a reload.
    await page.keyboard.press(game.saveKey);
    await page.waitForTimeout(1500);
    const slot = `/home/web_user/.local/share/advengine/${game.name}/saves/slot01.sav`;
    const sizeOf = (file) => { try { return Module.FS.stat(file).size; } catch (e) { return 0; } };
    const saved = await page.evaluate(sizeOf, slot);
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.started, null, { timeout: 30000 });
    const kept = await page.evaluate(sizeOf, slot);
    check(saved > 0 && kept === saved, `${game.name}: a save survives a reload (${kept} bytes)`);
  }

  // The recorded session replays in the page to the same script output and the same states.
  const replay = await browser.newPage();
  replay.on('pageerror', (e) => errors.push(String(e)));
  const out = [];
  replay.on('console', (m) => { if (m.type() === 'log') out.push(m.text()); });
  const rec = `/${game.name}/${game.recording}`;
  await replay.goto(`${base}/${game.name}/index.html?autostart&arg=--replay&arg=${rec}&arg=--fast&arg=/${game.name}`);
  await replay.waitForFunction(() => window.Module && Module.exitStatus !== undefined, null, { timeout: 180000 });
  const web = splitReplay(out.join('\n'));
  let home = null;
  try {
    home = execFileSync(desktop, ['--replay', path.join(source, 'games', game.name, game.recording), '--fast',
      '--headless', '--quiet', path.join(source, 'games', game.name)], { encoding: 'utf8' });
  } catch (e) {
    home = e.stdout || '';
  }
  const desk = splitReplay(home);

  // The screen at the first checkpoint, the page's against the desktop's: the desktop replays a
  // copy of the recording whose first screen hash is spoiled, so that it writes its screen
  // there as the browser does (every browser screen hash differs in some bits).
  const recText = fs.readFileSync(path.join(source, 'games', game.name, game.recording), 'utf8');
  const firstCheck = /\nc (\d+) ([0-9a-f]+) /.exec(recText);
  const tmp = fs.mkdtempSync('/tmp/advengine-web-');
  const copy = path.join(tmp, path.basename(game.recording));
  fs.writeFileSync(copy, recText.replace(`\nc ${firstCheck[1]} ${firstCheck[2]} `, `\nc ${firstCheck[1]} 0000000000000000 `));
  try {
    execFileSync(desktop, ['--replay', copy, '--fast', '--headless', '--quiet',
      path.join(source, 'games', game.name)], { encoding: 'utf8' });
  } catch (e) { /* the spoiled checkpoint fails on purpose */ }
  const shotName = `${path.basename(game.recording, '.rec')}-${firstCheck[1]}-replayed.png`;
  const deskShot = path.join(tmp, shotName);
  const webShot = await replay.evaluate((file) => {
    try { return btoa(String.fromCharCode(...Module.FS.readFile(file))); } catch (e) { return null; }
  }, `/${game.name}/${path.dirname(game.recording)}/${shotName}`);
  let close = -1;
  if (webShot && fs.existsSync(deskShot)) {
    close = await replay.evaluate(async ([a, b]) => {
      const load = async (data) => {
        const img = new Image();
        img.src = 'data:image/png;base64,' + data;
        await img.decode();
        const c = document.createElement('canvas');
        c.width = img.width;
        c.height = img.height;
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        return g.getImageData(0, 0, c.width, c.height);
      };
      const x = await load(a), y = await load(b);
      if (x.width !== y.width || x.height !== y.height) return 0;
      let near = 0;
      for (let i = 0; i < x.data.length; i += 4) {
        if (Math.abs(x.data[i] - y.data[i]) <= 16 && Math.abs(x.data[i + 1] - y.data[i + 1]) <= 16 &&
            Math.abs(x.data[i + 2] - y.data[i + 2]) <= 16) near++;
      }
      return near / (x.width * x.height);
    }, [webShot, fs.readFileSync(deskShot).toString('base64')]);
  }
  fs.rmSync(tmp, { recursive: true, force: true });

  // The screen the replay wrote went through the engine's file writer: the page kept it, and a
  // reload lays it over the game's folder again.
  await replay.waitForTimeout(500);
  await replay.goto(`${base}/${game.name}/index.html?autostart`);
  await replay.waitForFunction(() => window.Module && Module.started, null, { timeout: 30000 });
  const keptShot = await replay.evaluate((file) => {
    try { return Module.FS.stat(file).size; } catch (e) { return 0; }
  }, `/${game.name}/${path.dirname(game.recording)}/${shotName}`);
  check(keptShot > 0 && webShot && keptShot === atob(webShot).length,
    `${game.name}: a file the engine wrote survives a reload`);
  check(close >= 0.99, `${game.name}: the screen at frame ${firstCheck[1]} matches the desktop's (${(close * 100).toFixed(2)}% of pixels within 16)`);
  check(web.checks > 0 && web.checks === desk.checks, `${game.name}: the replay reaches every checkpoint (${web.checks} of ${desk.checks})`);
  check(web.stateFailures.length === 0, `${game.name}: the replayed states match the recording${web.stateFailures.length ? ': ' + web.stateFailures[0] : ''}`);
  check(JSON.stringify(web.script) === JSON.stringify(desk.script), `${game.name}: the replay's script output matches the desktop's`);
  await replay.close();
  check(errors.length === 0, `${game.name}: no JavaScript errors${errors.length ? ': ' + errors.join(' | ') : ''}`);
  await page.close();
}

await browser.close();
server.close();
process.exit(failures ? 1 : 0);
