// browser_touch.js -- the page on what people hold, in headless Chromium: a phone-sized page
// (390 x 844, touch) started and steered by fingers alone, game pads through a stubbed Gamepad API,
// and the installable page: its manifest, its service worker, a reload with the network cut, and a
// new build taken at the next load.
// Usage: node browser_touch.js URL SITE_COPY NODE_MODULES PICTURE
//   URL: the site, served from SITE_COPY, which the install checks serve once more on a port of
//   their own, stopped to cut the network and changed to make a new build; PICTURE: where the
//   phone-sized page in play is saved as a PNG.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const path = require('path');
const {sleep, withChromium, run} = require('./lib/chromium.js');

const [url, siteCopy, modules, picture] = process.argv.slice(2);
const puppeteer = require(path.join(modules, 'puppeteer-core'));

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
  return ok;
}

const VK_RETURN = 0x0d, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28;
const ReadyColor = [0xff, 0xf0, 0x46];
const GobColor = [0xff, 0xeb, 0x28];

// Read inside the page; they change nothing. The stage's box on the canvas is where PresentFrame
// letterboxes it, in device pixels.
const pageHelpers = `window.gobrunTest = {
  stage() { return document.getElementById('stage'); },
  box() {
    const s = this.stage(), k = Math.min(s.width / 1024, s.height / 768);
    return {x: (s.width - 1024 * k) / 2, y: (s.height - 768 * k) / 2, k};
  },
  // Pixels of colour rgb in the stage's rectangle (x0, y0)-(x1, y1), and their centre in stage units.
  find(rgb, x0, y0, x1, y1) {
    const b = this.box(), X0 = Math.round(b.x + x0 * b.k), Y0 = Math.round(b.y + y0 * b.k);
    const w = Math.round((x1 - x0) * b.k), h = Math.round((y1 - y0) * b.k);
    const d = this.stage().getContext('2d').getImageData(X0, Y0, w, h).data;
    let n = 0, sx = 0;
    for (let i = 0; i < d.length; i += 4)
      if (d[i] === rgb[0] && d[i + 1] === rgb[1] && d[i + 2] === rgb[2]) { n++; sx += (i / 4) % w; }
    return {n, x: n ? x0 + sx / n / b.k : NaN};
  },
  ready() { return this.find(${JSON.stringify(ReadyColor)}, 430, 415, 594, 455).n; },
  gobX() { return this.find(${JSON.stringify(GobColor)}, 204, 68, 820, 750).x; },
  held(vk) { return (Module._GobRunKeyboard(vk) & 1) === 1; },
  state() {
    const s = this.stage(), hint = document.getElementById('touch-hint');
    return {frames: Module.gobrunFrames || 0, frameless: s.className === 'frameless', width: s.width,
            height: s.height, title: Module.calledRun ? Module._GobRunShowsTitle() === 1 : false,
            samples: Module.calledRun ? Module._GobRunSamplesPlayed() : -1,
            hint: hint.hidden ? '' : hint.textContent, hintTop: hint.getBoundingClientRect().top,
            scrolled: window.scrollX !== 0 || window.scrollY !== 0 || window.visualViewport.scale !== 1};
  }
};`;

async function openPage(browser, setUp, address = url) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => check(false, `no error in the page: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') check(false, `no console error: ${m.text()}`); });
  await setUp(page);
  const client = await page.target().createCDPSession();
  // Through the protocol without a user gesture, so that only the input under test unlocks the sound.
  const js = async (expression) => {
    const r = await client.send('Runtime.evaluate', {expression, returnByValue: true, awaitPromise: true, userGesture: false});
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  };
  await page.goto(address, {waitUntil: 'load'});
  await js(pageHelpers);
  return {page, js, client};
}

async function waitFor(js, expression, seconds) {
  for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(20))
    if (await js(expression)) return true;
  return false;
}

async function touch(page) {
  const {page: phone, js} = page;
  check(await waitFor(js, 'gobrunTest.state().frames > 0 && gobrunTest.state().frameless', 10), 'phone: the splash shows');
  check((await js('gobrunTest.state().hint')) === '', 'phone: no hint line over the splash');
  check((await js('gobrunTest.state().samples')) === 0, 'phone: mute before the first touch');

  // The first tap dismisses the splash, as a click does, and starts nothing; it unlocks the sound.
  await phone.touchscreen.tap(195, 422);
  check(await waitFor(js, '!gobrunTest.state().frameless', 1.5), 'phone: a tap dismisses the splash');
  check(await waitFor(js, 'gobrunTest.state().samples > 0', 3), 'phone: the first touch starts the sound');
  await sleep(300);
  const title = await js('gobrunTest.state()');
  check(title.title, 'phone: the tap on the splash started no game');
  check(title.width === 1170 && title.height === 2532, `phone: the client is the page in device pixels (${title.width} x ${title.height})`);
  const b = await js('gobrunTest.box()');
  const stageBottom = (b.y + 768 * b.k) / 3;
  check(Math.abs(b.y - 827.25) < 1, `phone: the stage letterboxes in portrait (top ${b.y.toFixed(2)} of 2532)`);
  check(title.hint === 'Swipe to steer · tap to start' && title.hintTop >= stageBottom && title.hintTop < 844,
        `phone: the title screen's hint line shows under the stage ("${title.hint}" at y ${title.hintTop.toFixed(1)}, stage to ${stageBottom.toFixed(1)})`);

  // A tap starts a game; the hint goes with the title screen.
  await phone.touchscreen.tap(195, 422);
  check(await waitFor(js, 'gobrunTest.ready() > 20', 3), 'phone: a tap gives READY!');
  // The line follows the game's state on the next animation frame, which may come after READY! shows.
  check(await waitFor(js, "gobrunTest.state().hint === ''", 1), 'phone: no hint line once a game has started');
  check(await waitFor(js, 'gobrunTest.ready() === 0', 8), 'phone: play begins');

  // Swipes: each holds its arrow while the finger is down and lets go as it lifts.
  const swipes = [['right', 60, 0, VK_RIGHT], ['up', 5, -60, VK_UP], ['down', -8, 60, VK_DOWN], ['left', -60, 10, VK_LEFT]];
  const moved = {};
  for (const [name, dx, dy, vk] of swipes) {
    const x0 = await js('gobrunTest.gobX()');
    await phone.touchscreen.touchStart(195, 422);
    await phone.touchscreen.touchMove(195 + dx / 2, 422 + dy / 2);
    await phone.touchscreen.touchMove(195 + dx, 422 + dy);
    const held = await waitFor(js, `gobrunTest.held(${vk})`, 1);
    const others = await js(`[${VK_LEFT}, ${VK_UP}, ${VK_RIGHT}, ${VK_DOWN}, ${VK_RETURN}].filter((k) => k !== ${vk} && gobrunTest.held(k)).length`);
    await sleep(600);
    moved[name] = (await js('gobrunTest.gobX()')) - x0;
    await phone.touchscreen.touchEnd();
    check(held && others === 0, `phone: a swipe ${name} holds that arrow alone`);
    check(await waitFor(js, `!gobrunTest.held(${vk})`, 1), `phone: lifting the finger lets the ${name} arrow go`);
  }
  check(moved.right > 25 && moved.left < -25, `phone: swipes turn Gob (right: ${moved.right.toFixed(1)}, left: ${moved.left.toFixed(1)} stage pixels)`);
  // A double tap is two taps, harmless in play; nothing scrolls or zooms.
  await phone.touchscreen.tap(100, 300);
  await sleep(60);
  await phone.touchscreen.tap(100, 300);
  await sleep(300);
  check(!(await js('gobrunTest.state().scrolled')), 'phone: swipes and a double tap neither scroll nor zoom the page');
  await phone.screenshot({path: picture});
  console.log(`phone-sized page in play: ${picture}`);
}

async function pads(page) {
  const {js} = page;
  const pad = (expression) => js(`(() => { const p = window.gobrunTestPads[0]; ${expression}; return true; })()`);
  check(await waitFor(js, 'gobrunTest.state().title && !gobrunTest.state().frameless', 10), 'pads: the title screen follows the splash');
  // As a browser does, the pad shows itself to the page only once used, announced as connected.
  await js('gobrunPlugPad(0).buttons[15].pressed = true');
  check(await waitFor(js, `gobrunTest.held(${VK_RIGHT})`, 1), 'pads: a pad is read from the moment it is announced');
  const states = async () => js(`[${VK_LEFT}, ${VK_UP}, ${VK_RIGHT}, ${VK_DOWN}, ${VK_RETURN}].filter((k) => gobrunTest.held(k))`);
  const cases = [
    ['the d-pad right', 'p.buttons[15].pressed = true', [VK_RIGHT]],
    ['the d-pad up and left', 'p.buttons[12].pressed = p.buttons[14].pressed = true', [VK_LEFT, VK_UP]],
    ['the stick inside its dead zone', 'p.axes[0] = 0.3; p.axes[1] = -0.1', []],
    ['the stick past it, leaning down', 'p.axes[0] = -0.4; p.axes[1] = 0.6', [VK_DOWN]],
    ['button 1', 'p.buttons[1].pressed = true', []],
    ['Start', 'p.buttons[9].pressed = true', [VK_RETURN]],
  ];
  for (const [what, set, want] of cases) {
    await pad(`p.buttons.forEach((b) => { b.pressed = false; b.value = 0; }); p.axes.fill(0); ${set}`);
    await sleep(100);
    const got = await states();
    check(JSON.stringify(got) === JSON.stringify(want), `pads: ${what} holds [${want}] (got [${got}])`);
  }
  await pad('p.buttons.forEach((b) => { b.pressed = false; }); p.axes.fill(0)');
  await sleep(100);
  await pad('p.buttons[0].pressed = true');
  check(await waitFor(js, 'gobrunTest.ready() > 20', 3), 'pads: A starts a game');
  await pad('p.buttons[0].pressed = false');
  check(await waitFor(js, 'gobrunTest.ready() === 0', 8), 'pads: play begins');
  const x0 = await js('gobrunTest.gobX()');
  await pad('p.buttons[15].pressed = true');
  await sleep(700);
  const x1 = await js('gobrunTest.gobX()');
  check(x1 > x0 + 30, `pads: the d-pad turns Gob right (x ${x0.toFixed(1)} -> ${x1.toFixed(1)})`);

  // A pad held as the page loses the focus reads as released.
  const other = await page.browser.newPage();
  await other.bringToFront();
  check(await waitFor(js, `!gobrunTest.held(${VK_RIGHT})`, 2), 'pads: without the focus the held d-pad reads released');
  await page.page.bringToFront();
  check(await waitFor(js, `gobrunTest.held(${VK_RIGHT})`, 2), 'pads: back in focus it reads held again');
  await other.close();
  // A second pad counts beside the first.
  await js('gobrunPlugPad(1).buttons[13].pressed = true');
  check(await waitFor(js, `gobrunTest.held(${VK_DOWN}) && gobrunTest.held(${VK_RIGHT})`, 1), 'pads: a second pad adds its d-pad');
}

// The stubbed Gamepad API: pads of the standard mapping, plugged in and changed by the checks.
const padStub = `
  window.gobrunTestPad = (index) => ({id: 'GobRun test pad', index, connected: true, mapping: 'standard',
    timestamp: 0, axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))});
  window.gobrunTestPads = [];
  navigator.getGamepads = () => window.gobrunTestPads;
  window.gobrunPlugPad = (index) => {
    const pad = window.gobrunTestPad(index);
    window.gobrunTestPads.push(pad);
    const connected = new Event('gamepadconnected');
    Object.defineProperty(connected, 'gamepad', {value: pad});
    window.dispatchEvent(connected);
    return pad;
  };`;

// A static server for SITE_COPY on loopback; start() resolves once it answers, stop() once it is gone.
function siteServer(APort) {
  let child = null;
  const answers = () => new Promise((resolve) =>
    http.get(`http://127.0.0.1:${APort}/`, (r) => { r.resume(); resolve(true); }).on('error', () => resolve(false)));
  return {
    async start() {
      child = spawn('python3', ['-m', 'http.server', String(APort), '--bind', '127.0.0.1', '--directory', siteCopy], {stdio: 'ignore'});
      for (let i = 0; i < 100 && !(await answers()); i++) await sleep(50);
    },
    async stop() {
      if (!child) return;
      const gone = new Promise((resolve) => child.once('exit', resolve));
      child.kill();
      await gone;
      child = null;
    },
  };
}

async function freePort() {
  const probe = net.createServer();
  await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
  const {port} = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

async function install(browser, server, origin) {
  const {page, js, client} = await openPage(browser, (p) => p.setViewport({width: 1024, height: 768, deviceScaleFactor: 1}), origin);
  const manifest = await js(`fetch(document.querySelector('link[rel=manifest]').href).then((r) => r.json())`);
  check(manifest.name === 'GobRun' && manifest.display === 'fullscreen' && manifest.orientation === 'landscape' &&
        manifest.theme_color === '#000000' && manifest.background_color === '#000000',
        `install: the manifest names the game, full screen, landscape, black (${JSON.stringify(manifest).slice(0, 120)}...)`);
  const icons = await js(`Promise.all(${JSON.stringify(manifest.icons.map((i) => i.src))}.map((src) =>
    fetch(src).then((r) => r.headers.get('content-type') + ' ' + r.status)))`);
  check(icons.length >= 2 && icons.every((i) => i === 'image/png 200'), `install: its icons are PNGs on the site (${icons})`);
  const parsed = await client.send('Page.getAppManifest');
  check(parsed.errors.length === 0, `install: Chromium reads the manifest without errors (${JSON.stringify(parsed.errors)})`);

  check(await waitFor(js, '!!navigator.serviceWorker.controller', 10), 'install: the service worker controls the page');
  const kept = await js(`caches.open('gobrun').then((c) => c.keys()).then((k) => k.map((r) => new URL(r.url).pathname).sort())`);
  const need = ['/', '/gobrun.js', '/gobrun.wasm', '/input.js', '/input.css', '/install.js', '/manifest.json',
                '/gobrun-128.png', '/gobrun-256.png'];
  check(need.every((f) => kept.includes(f)), `install: the worker keeps the site (${kept.join(' ')})`);

  // The network cut: the server stopped, and the protocol's offline mode for the page and for its
  // worker, which fetches on its own. The reload is answered from what the worker kept.
  const worker = await (await browser.waitForTarget((t) => t.type() === 'service_worker', {timeout: 5000})).createCDPSession();
  await worker.send('Network.enable');
  const offline = async (AOffline) => {
    await page.setOfflineMode(AOffline);
    await worker.send('Network.emulateNetworkConditions', {offline: AOffline, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
  };
  await server.stop();
  await offline(true);
  await page.reload({waitUntil: 'load'});
  await js(pageHelpers);
  check(await waitFor(js, 'gobrunTest.state().frames > 0', 10), 'install: offline, the reloaded page plays');
  check(await waitFor(js, '!gobrunTest.state().frameless && gobrunTest.state().title', 8), 'install: offline, the title screen follows');

  // A new build on the server is what the next load plays.
  const index = path.join(siteCopy, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<title>GobRun</title>', '<title>GobRun, a new build</title>'));
  await server.start();
  await offline(false);
  await page.reload({waitUntil: 'load'});
  check((await js('document.title')) === 'GobRun, a new build', 'install: a new build replaces the kept one at the next load');
  await server.stop();
  await offline(true);
  await page.reload({waitUntil: 'load'});
  check((await js('document.title')) === 'GobRun, a new build', 'install: and is kept for offline play');
  await page.close();
}

async function main() {
  await withChromium(puppeteer, async (browser) => {
    const phone = await openPage(browser, (p) =>
      p.emulate({viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
                 userAgent: 'Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Mobile Safari/537.36'}));
    await touch(phone);
    await phone.page.close();

    const desk = await openPage(browser, async (p) => {
      await p.setViewport({width: 1024, height: 768, deviceScaleFactor: 1});
      await p.evaluateOnNewDocument(padStub);
    });
    check((await desk.js('gobrunTest.state().hint')) === '', 'desktop: no touch hint without a touch screen');
    await pads({...desk, browser});
    await desk.page.close();

    const port = await freePort();
    const server = siteServer(port);
    await server.start();
    try {
      await install(browser, server, `http://127.0.0.1:${port}/`);
    } finally {
      await server.stop();
    }
  });
  if (failures) {
    console.log(`${failures} check(s) failed`);
    process.exit(1);
  }
  console.log('all touch, pad and install checks passed');
}

run(main);
