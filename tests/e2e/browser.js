// browser.js -- the game's page played in headless Chromium, served under a strict policy: the
// loading line, the splash and its title band, the title screen, Enter gives READY!, arrows steer
// Gob, resizing letterboxes (the canvas capped on huge screens), the sound starts only after the
// first key and stops while the tab is hidden, Escape ends the game and a key or click plays
// again, a click dismisses the splash at once, the page says so when the game cannot load or
// start, a refused resume or sound rate is lived with, and the stage the page composes equals the
// native snapshot of the same moment byte for byte.
// Usage: node browser.js URL SNAPSHOT_DIR NODE_MODULES
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {sleep, withChromium, run} = require('./lib/chromium.js');

const [url, snapshots, modules] = process.argv.slice(2);
const puppeteer = require(path.join(modules, 'puppeteer-core'));

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
  return ok;
}

// The RGB pixels of an 8-bit RGB PNG, as gobrun_snapshot writes them.
function readPng(file) {
  const data = fs.readFileSync(file);
  let pos = 8, width = 0, height = 0;
  const idat = [];
  while (pos < data.length) {
    const length = data.readUInt32BE(pos);
    const type = data.toString('latin1', pos + 4, pos + 8);
    const body = data.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0) throw new Error(`${file}: not 8-bit RGB`);
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    pos += length + 12;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * 3, rgb = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= 3 ? rgb[y * stride + x - 3] : 0;
      const b = y > 0 ? rgb[(y - 1) * stride + x] : 0;
      const c = x >= 3 && y > 0 ? rgb[(y - 1) * stride + x - 3] : 0;
      let p = row[x];
      if (filter === 1) p += a;
      else if (filter === 2) p += b;
      else if (filter === 3) p += (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rgb[y * stride + x] = p & 255;
    }
  }
  return {width, height, rgb};
}

// Helpers the checks call inside the page; they read the canvas and change nothing.
const pageHelpers = `window.gobrunTest = {
  stage() { return document.getElementById('stage'); },
  pixels(x0, y0, x1, y1) { return this.stage().getContext('2d').getImageData(x0, y0, x1 - x0, y1 - y0).data; },
  count(rgb, x0, y0, x1, y1) {
    const d = this.pixels(x0, y0, x1, y1);
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] === rgb[0] && d[i + 1] === rgb[1] && d[i + 2] === rgb[2]) n++;
    return n;
  },
  centroid(rgb, x0, y0, x1, y1) {
    const d = this.pixels(x0, y0, x1, y1), w = x1 - x0;
    let n = 0, sx = 0, sy = 0;
    for (let i = 0; i < d.length; i += 4)
      if (d[i] === rgb[0] && d[i + 1] === rgb[1] && d[i + 2] === rgb[2]) { n++; sx += (i / 4) % w; sy += Math.floor(i / 4 / w); }
    return n ? {x: x0 + sx / n, y: y0 + sy / n, n} : null;
  },
  lit(x0, y0, x1, y1) {
    const d = this.pixels(x0, y0, x1, y1);
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] || d[i + 1] || d[i + 2]) n++;
    return n;
  },
  rgbBase64(w, h) {
    const d = this.pixels(0, 0, w, h), rgb = new Uint8Array(w * h * 3);
    for (let i = 0, j = 0; i < d.length; i += 4, j += 3) { rgb[j] = d[i]; rgb[j + 1] = d[i + 1]; rgb[j + 2] = d[i + 2]; }
    let s = '';
    for (let i = 0; i < rgb.length; i += 0x8000) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    return btoa(s);
  },
  state() {
    const s = this.stage();
    return {width: s.width, height: s.height, frameless: s.className === 'frameless', frames: Module.gobrunFrames || 0,
            samples: Module.calledRun ? Module._GobRunSamplesPlayed() : -1,  // -1 until the module runs
            ended: !!Module.gobrunEnded, audio: !!Module.gobrunAudio,
            audioState: Module.gobrunAudio ? Module.gobrunAudio.context.state : '',
            endedLine: this.line('ended'), status: this.line('status')};
  },
  line(id) { const p = document.getElementById(id); return p.hidden ? '' : p.textContent; },
  // Where the stage lies on the page, in CSS pixels, and the page's colour.
  layout() {
    const r = this.stage().getBoundingClientRect();
    return {x: r.left, y: r.top, width: r.width, height: r.height, background: getComputedStyle(document.body).backgroundColor};
  }
};`;

const TitleColor = [0xff, 0xf0, 0x3c];   // GOB-RUN's core
const ReadyColor = [0xff, 0xf0, 0x46];   // READY!'s core
const GobColor = [0xff, 0xeb, 0x28];
const SplashTitle = [0x5a, 0xf5, 0xff];  // the splash's title line

const Policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; img-src 'self' data:";

// A fresh tab on the game. AOptions.before(page) runs before the page loads (scripts to run first,
// requests to answer otherwise); console errors matching AOptions.expect are the ones that case causes.
async function openPage(browser, requests, AOptions = {}) {
  const page = await browser.newPage();
  await page.bringToFront();
  await page.setViewport({width: 1024, height: 768, deviceScaleFactor: 1});
  page.on('pageerror', (e) => check(false, `no error in the page: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error' && !(AOptions.expect && AOptions.expect.test(m.text()))) check(false, `no console error: ${m.text()}`);
  });
  page.on('request', (r) => requests.push(r.url()));
  const client = await page.target().createCDPSession();
  // The browser's deprecation notices (a ScriptProcessorNode's, for one) come through its log.
  await client.send('Log.enable');
  client.on('Log.entryAdded', ({entry}) => {
    if (entry.source === 'deprecation') check(false, `no deprecation notice: ${entry.text}`);
  });
  // Reads through the protocol without a user gesture: puppeteer's own evaluate would unlock the
  // sound and hide a fault in the autoplay rule.
  const js = async (expression) => {
    const r = await client.send('Runtime.evaluate', {expression, returnByValue: true, awaitPromise: true, userGesture: false});
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  };
  if (AOptions.before) await AOptions.before(page);
  const started = Date.now();
  const response = await page.goto(url, {waitUntil: 'load'});
  await js(pageHelpers);
  return {page, js, started, response};
}

async function waitFor(js, expression, seconds) {
  for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(20))
    if (await js(expression)) return true;
  return false;
}

async function hold(page, key, ms) {
  await page.keyboard.down(key);
  await sleep(ms);
  await page.keyboard.up(key);
}

// Answers the page's request for AUrlEnd with AAnswer (puppeteer's respond()); the rest go on.
async function answer(page, AUrlEnd, AAnswer) {
  await page.setBypassServiceWorker(true);
  await page.setRequestInterception(true);
  page.on('request', (r) => (r.url().endsWith(AUrlEnd) ? r.respond(AAnswer) : r.continue()));
}

async function main() {
  await withChromium(puppeteer, async (browser) => {
    const requests = [];
    // ---- Left alone: the splash, then the title screen, silent until the first key.
    const {page, js, response} = await openPage(browser, requests);
    check(response.headers()['content-security-policy'] === Policy, `the page is served under "${Policy}"`);
    check(await waitFor(js, 'gobrunTest.state().frames > 0', 10), 'the splash is presented');
    check(await waitFor(js, "gobrunTest.state().status === ''", 1), 'the loading line is gone with the first frame');
    const splash = await js('gobrunTest.state()');
    check(splash.frameless && splash.width === 960 && splash.height === 540, `the splash is 960 x 540 (${splash.width} x ${splash.height})`);
    const splashLayout = await js('gobrunTest.layout()');
    check(splashLayout.x === 32 && splashLayout.y === 114 && splashLayout.background === 'rgb(0, 0, 0)',
          `the splash sits centred on a black page (at ${splashLayout.x}, ${splashLayout.y} on ${splashLayout.background})`);
    const band = await js(`gobrunTest.count([${SplashTitle}], 20, 489, 940, 525)`);
    const above = await js(`gobrunTest.count([${SplashTitle}], 0, 0, 960, 489)`);
    check(band > 150 && above === 0, `the title line lies in its band (${band} pixels of its colour in the band, ${above} above)`);
    // The picture is a dark one; without it everything above the title line would be black.
    const lit = await js('gobrunTest.lit(0, 0, 960, 480)');
    check(lit > 960 * 480 / 20, `the splash shows its picture (${lit} pixels lit above the title line)`);
    await sleep(2000);
    check((await js('gobrunTest.state()')).frameless, 'the splash is still up after 2 s');
    check(await waitFor(js, '!gobrunTest.state().frameless', 5), 'the game window follows the splash');
    check(await waitFor(js, `gobrunTest.count([${TitleColor}], 300, 120, 724, 210) > 200`, 5), 'the title screen shows GOB-RUN in its colour');
    const game = await js('gobrunTest.state()');
    check(game.width === 1024 && game.height === 768, `the game's client is the page, 1024 x 768 (${game.width} x ${game.height})`);
    const gameLayout = await js('gobrunTest.layout()');
    check(gameLayout.x === 0 && gameLayout.y === 0 && gameLayout.width === 1024 && gameLayout.height === 768,
          `the game's canvas fills the page (${gameLayout.width} x ${gameLayout.height} at ${gameLayout.x}, ${gameLayout.y})`);

    // The same moments composed natively and in the page, pixel for pixel on the canvas.
    for (const [situation, seconds] of [['intro', 0], ['title', 3]]) {
      const native = readPng(path.join(snapshots, `${situation}.png`));
      const shown = Buffer.from(await js(`Module._GobRunPresentStageAt(${seconds}) && gobrunTest.rgbBase64(1024, 768)`), 'base64');
      let differ = 0;
      for (let i = 0; i < shown.length; i++) if (shown[i] !== native.rgb[i]) differ++;
      check(native.width === 1024 && shown.length === native.rgb.length && differ === 0,
            `the page's ${situation} stage equals the native snapshot (${differ} bytes differ)`);
    }

    await sleep(500);
    check((await js('gobrunTest.state().samples')) === 0, 'no sound is played before the first key (autoplay rule)');
    const framesBefore = await js('gobrunTest.state().frames');
    await sleep(500);
    check((await js('gobrunTest.state().frames')) > framesBefore + 5, 'the game runs on while mute');

    // ---- Enter: READY!, and the sound starts, through a worklet at the stream's own rate.
    await hold(page, 'Enter', 150);
    check(await waitFor(js, `gobrunTest.count([${ReadyColor}], 430, 415, 594, 455) > 20`, 3), 'Enter gives READY!');
    check(await waitFor(js, 'gobrunTest.state().samples > 4096', 5), 'sound samples are played after the first key');
    check(await js('Module.gobrunAudio.context.sampleRate') === 22050, 'the sound plays at 22,050 Hz');
    check(await js('Module.gobrunAudio.node instanceof AudioWorkletNode'), 'the sound goes through an AudioWorklet');

    // ---- Play: Gob heads left by itself; holding the right arrow turns it round.
    check(await waitFor(js, `gobrunTest.count([${ReadyColor}], 430, 415, 594, 455) === 0`, 8), 'play begins after READY!');
    const maze = '204, 68, 820, 750';
    const before = await js(`gobrunTest.centroid([${GobColor}], ${maze})`);
    await hold(page, 'ArrowRight', 700);
    const after = await js(`gobrunTest.centroid([${GobColor}], ${maze})`);
    check(before && after && after.x > before.x + 30, `the right arrow moves Gob right (x ${before?.x?.toFixed(1)} -> ${after?.x?.toFixed(1)})`);
    const left = await js(`gobrunTest.centroid([${GobColor}], ${maze})`);
    await hold(page, 'ArrowLeft', 500);
    const back = await js(`gobrunTest.centroid([${GobColor}], ${maze})`);
    check(left && back && back.x < left.x - 20, `the left arrow moves Gob left (x ${left?.x?.toFixed(1)} -> ${back?.x?.toFixed(1)})`);
    check(await js('window.scrollX === 0 && window.scrollY === 0'), 'arrows do not scroll the page');

    // ---- Another tab in front: a key held when the page loses the focus is released, and stays
    // so on return; the hidden page is silent, and the game in the other tab plays alone.
    const VK_UP = 0x26;
    await page.keyboard.down('ArrowUp');
    check(await waitFor(js, `Module._GobRunKeyboard(${VK_UP}) === 3`, 1), 'a held key reads down while the page has the focus');
    const rival = await openPage(browser, requests);
    check(await waitFor(js, `Module._GobRunKeyboard(${VK_UP}) === 0`, 2), 'without the focus no key reads down');
    check(await waitFor(js, "gobrunTest.state().audioState === 'suspended'", 2), "the hidden page's sound is suspended");
    await sleep(200);  // buffers heard before that may still be reported done
    const held = await js('gobrunTest.state().samples');
    check(await waitFor(rival.js, 'gobrunTest.state().frames > 0', 10), 'the splash is presented in the other tab');
    const clicked = Date.now();
    await rival.page.mouse.click(512, 384);
    check(await waitFor(rival.js, '!gobrunTest.state().frameless', 1.5), `a click dismisses the splash (${Date.now() - clicked} ms)`);
    check(await waitFor(rival.js, "gobrunTest.state().samples > 0 && gobrunTest.state().audioState === 'running'", 3),
          'the click unlocks the sound');
    await sleep(300);
    check((await js('gobrunTest.state().samples')) === held, 'nothing queued plays on in the hidden page while the other sounds');
    await page.bringToFront();
    check(await waitFor(js, `Module._GobRunKeyboard(${VK_UP}) === 2`, 2), 'back in focus, the key let go elsewhere reads up');
    check(await waitFor(js, `gobrunTest.state().audioState === 'running' && gobrunTest.state().samples > ${held}`, 2),
          'shown again, the sound resumes with the game');
    check(await waitFor(rival.js, "gobrunTest.state().audioState === 'suspended'", 2), 'and the tab now hidden falls silent');
    await page.keyboard.up('ArrowUp');

    // ---- Resizing letterboxes, in device pixels, up to a cap the page stretches.
    await page.setViewport({width: 1280, height: 720, deviceScaleFactor: 1});
    check(await waitFor(js, 'gobrunTest.state().width === 1280 && gobrunTest.state().height === 720', 3), 'the client follows the page to 1280 x 720');
    await sleep(100);
    const bars = await js('gobrunTest.lit(0, 0, 160, 720) + gobrunTest.lit(1120, 0, 1280, 720)');
    const inside = await js('gobrunTest.lit(160, 0, 1120, 720)');
    check(bars === 0 && inside > 10000, `1280 x 720 shows the stage in (160, 0)-(1120, 720) with black bars (${bars} lit in the bars)`);
    await page.setViewport({width: 500, height: 500, deviceScaleFactor: 2});
    check(await waitFor(js, 'gobrunTest.state().width === 1000 && gobrunTest.state().height === 1000', 3), 'the client is the CSS size times devicePixelRatio');
    await sleep(100);
    const barsHigh = await js('gobrunTest.lit(0, 0, 1000, 125) + gobrunTest.lit(0, 875, 1000, 1000)');
    check(barsHigh === 0 && await js('gobrunTest.lit(0, 125, 1000, 875)') > 10000, `1000 x 1000 letterboxes above and below (${barsHigh} lit in the bars)`);
    await page.setViewport({width: 4000, height: 4000, deviceScaleFactor: 4});
    check(await waitFor(js, 'gobrunTest.state().width === 4096 && gobrunTest.state().height === 4096', 5),
          `a page of 16,000 x 16,000 device pixels gets a canvas of 4096 x 4096 (${(await js('gobrunTest.state()')).width})`);
    const hugeFrames = await js('gobrunTest.state().frames');
    check(await waitFor(js, `gobrunTest.state().frames > ${hugeFrames + 1}`, 5), 'the game goes on presenting at the cap');
    const hugeLayout = await js('gobrunTest.layout()');
    check(hugeLayout.width === 4000 && hugeLayout.height === 4000, `the page stretches it to 4000 x 4000 CSS pixels (${hugeLayout.width} x ${hugeLayout.height})`);
    const hugeBars = await js('gobrunTest.lit(0, 0, 4096, 510) + gobrunTest.lit(0, 3586, 4096, 4096)');
    check(hugeBars === 0 && await js('gobrunTest.lit(0, 1900, 4096, 2200)') > 1000, `the capped canvas letterboxes (${hugeBars} lit in the bars)`);
    await page.setViewport({width: 1024, height: 768, deviceScaleFactor: 1});
    check(await waitFor(js, 'gobrunTest.state().width === 1024 && gobrunTest.state().height === 768', 3), 'back to 1024 x 768');

    // ---- Escape: the loop and the sound stop, the page says so, and a key starts afresh.
    await hold(page, 'Escape', 150);
    check(await waitFor(js, 'gobrunTest.state().ended', 3), 'Escape ends the game');
    const end = await js('gobrunTest.state()');
    await sleep(500);
    const later = await js('gobrunTest.state()');
    check(later.frames === end.frames && later.samples === end.samples && !later.audio, 'no frame and no sound after the end');
    const EndLine = 'GobRun has ended — press a key, click or tap to play again';
    check(later.endedLine === EndLine, `the page shows the end line ("${later.endedLine}")`);
    await Promise.all([page.waitForNavigation({waitUntil: 'load'}), hold(page, 'Space', 50)]);
    await js(pageHelpers);
    check(await waitFor(js, 'gobrunTest.state().frames > 0 && !gobrunTest.state().ended', 10), 'a key on the end line starts the game afresh');
    await page.close();

    // ---- The other tab, in front again, sounds again; a click on its end line starts afresh.
    await rival.page.bringToFront();
    check(await waitFor(rival.js, "gobrunTest.state().audioState === 'running'", 2), 'the other tab sounds once shown');
    await hold(rival.page, 'Escape', 150);
    check(await waitFor(rival.js, 'gobrunTest.state().ended', 3), 'Escape ends the other game');
    await Promise.all([rival.page.waitForNavigation({waitUntil: 'load'}), rival.page.mouse.click(512, 384)]);
    await rival.js(pageHelpers);
    check(await waitFor(rival.js, 'gobrunTest.state().frames > 0 && !gobrunTest.state().ended', 10), 'a click on the end line starts the game afresh');
    await rival.page.close();

    // ---- A slow line: the loading line counts the module's bytes until the first frame. These
    // pages go past the service worker, which would answer from its store at full speed.
    const slow = await openPage(browser, requests, {
      before: async (p) => {
        await p.setBypassServiceWorker(true);
        await p.setCacheEnabled(false);  // nor from the browser's cache
        await p.emulateNetworkConditions({download: 96 * 1024, upload: 96 * 1024, latency: 20});
      },
    });
    const lines = [];
    for (const end = Date.now() + 15000; Date.now() < end && !(await slow.js('gobrunTest.state().frames > 0')); await sleep(20)) {
      const line = await slow.js('gobrunTest.state().status');
      if (line !== lines[lines.length - 1]) lines.push(line);
    }
    const counts = lines.map((l) => /^Loading GobRun… (\d+) of (\d+) KB$/.exec(l)).filter(Boolean);
    const rising = counts.every((m, i) => i === 0 || Number(m[1]) >= Number(counts[i - 1][1]));
    check(counts.length >= 3 && rising && Number(counts[0][1]) < Number(counts[0][2]),
          `the loading line counts the bytes as they come (${lines.slice(0, 3).concat(lines.length > 3 ? ['…', lines[lines.length - 1]] : []).join(' | ')})`);
    check(await waitFor(slow.js, "gobrunTest.state().frames > 0 && gobrunTest.state().status === ''", 5), 'the loading line goes with the first frame');
    await slow.page.close();

    // ---- The module missing, or a policy that forbids running it: a line says the game cannot start.
    const missing = await openPage(browser, requests, {
      expect: /status of 404/, before: (p) => answer(p, '/gobrun.wasm', {status: 404, contentType: 'text/plain', body: 'gone'}),
    });
    check(await waitFor(missing.js, "/^GobRun could not start: its code \\(gobrun\\.wasm\\) did not load: HTTP 404/.test(gobrunTest.state().status)", 5),
          `without its module the page says it cannot start ("${await missing.js('gobrunTest.state().status')}")`);
    await missing.page.close();
    const html = await (await fetch(url)).text();
    const NoWasm = "default-src 'self'; img-src 'self' data:";
    const refused = await openPage(browser, requests, {
      expect: /WebAssembly|wasm-unsafe-eval/,
      before: (p) => answer(p, new URL(url).pathname, {status: 200, contentType: 'text/html', headers: {'Content-Security-Policy': NoWasm}, body: html}),
    });
    check(await waitFor(refused.js, "/^GobRun could not start: this browser would not run its WebAssembly code/.test(gobrunTest.state().status)", 5),
          `under "${NoWasm}" the page says it cannot start ("${await refused.js('gobrunTest.state().status')}")`);
    await refused.page.close();

    // ---- A browser that refuses the stream's rate and the first resume: the sound comes at the
    // next gesture, at the browser's own rate, resampled so the stream keeps its pace.
    const stubborn = await openPage(browser, requests, {
      before: (p) => p.evaluateOnNewDocument(() => {
        const Real = window.AudioContext;
        window.AudioContext = class extends Real {
          constructor(AOptions) {
            if (AOptions && AOptions.sampleRate) throw new DOMException('rate refused', 'NotSupportedError');
            super(AOptions);
            this.suspend();  // as a tab the user has not touched yet starts: the browser may have let this one start
          }
        };
        const resume = Real.prototype.resume;
        window.gobrunRefusals = 0;
        Real.prototype.resume = function () {
          if (window.gobrunRefusals++ === 0) return Promise.reject(new DOMException('refused', 'NotAllowedError'));
          return resume.call(this);
        };
      }),
    });
    check(await waitFor(stubborn.js, 'gobrunTest.state().frames > 0', 10), 'the splash is presented with the rate refused');
    await hold(stubborn.page, 'Space', 50);  // past the splash: the game window opens the sound
    check(await waitFor(stubborn.js, 'gobrunTest.state().audio', 3), 'the game opens its sound at the browser\'s own rate');
    await hold(stubborn.page, 'ArrowLeft', 50);
    await sleep(300);
    const refusedResume = await stubborn.js('({refusals: gobrunRefusals, state: gobrunTest.state()})');
    check(refusedResume.refusals === 1 && refusedResume.state.audioState === 'suspended' && refusedResume.state.samples === 0,
          `a refused resume leaves the sound off, and no error (${refusedResume.refusals} refusal, ${refusedResume.state.audioState})`);
    await stubborn.page.mouse.click(512, 384);
    check(await waitFor(stubborn.js, "gobrunTest.state().audioState === 'running' && gobrunTest.state().samples > 0", 3),
          'the next gesture resumes it');
    const rate = await stubborn.js('Module.gobrunAudio.context.sampleRate');
    const s0 = await stubborn.js('[gobrunTest.state().samples, performance.now()]');
    await sleep(2000);
    const s1 = await stubborn.js('[gobrunTest.state().samples, performance.now()]');
    const pace = (s1[0] - s0[0]) / (s1[1] - s0[1]) * 1000;
    check(rate !== 22050 && Math.abs(pace - 22050) < 22050 * 0.1,
          `at the browser's rate of ${rate} Hz the stream is played at ${pace.toFixed(0)} samples a second`);
    await stubborn.page.close();

    // data: addresses are the tab's icon, inlined in the page or made from the module's own bytes.
    const site = /\/(index\.html|page\.css|page\.js|wave-out\.js|gobrun\.js|gobrun\.wasm|input\.js|input\.css|install\.js|sw\.js|manifest\.json|gobrun-(128|256)\.png)?$/;
    const foreign = requests.filter((r) => !r.startsWith('data:') && (!r.startsWith(url) || !site.test(new URL(r).pathname)));
    check(foreign.length === 0, `the page asks for nothing but its own files (${foreign.join(', ') || 'none else'})`);
  });
  if (failures) {
    console.log(`${failures} check(s) failed`);
    process.exit(1);
  }
  console.log('all browser checks passed');
}

run(main);
