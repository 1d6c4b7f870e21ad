// browser.js -- the game's page played in headless Chromium: the splash and its title band, the
// title screen, Enter gives READY!, arrows steer Gob, resizing letterboxes, the sound starts only
// after the first key, Escape ends the game, a click dismisses the splash at once, and the stage
// the page composes equals the native snapshot of the same moment byte for byte.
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
            endedLine: document.getElementById('ended').hidden ? '' : document.getElementById('ended').textContent};
  }
};`;

const TitleColor = [0xff, 0xf0, 0x3c];   // GOB-RUN's core
const ReadyColor = [0xff, 0xf0, 0x46];   // READY!'s core
const GobColor = [0xff, 0xeb, 0x28];
const SplashTitle = [0x5a, 0xf5, 0xff];  // the splash's title line

async function openPage(browser, requests) {
  const page = await browser.newPage();
  await page.setViewport({width: 1024, height: 768, deviceScaleFactor: 1});
  page.on('pageerror', (e) => check(false, `no error in the page: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') check(false, `no console error: ${m.text()}`); });
  page.on('request', (r) => requests.push(r.url()));
  const client = await page.target().createCDPSession();
  // Reads through the protocol without a user gesture: puppeteer's own evaluate would unlock the
  // sound and hide a fault in the autoplay rule.
  const js = async (expression) => {
    const r = await client.send('Runtime.evaluate', {expression, returnByValue: true, awaitPromise: true, userGesture: false});
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  };
  const started = Date.now();
  await page.goto(url, {waitUntil: 'load'});
  await js(pageHelpers);
  return {page, js, started};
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

async function main() {
  await withChromium(puppeteer, async (browser) => {
    const requests = [];
    // ---- Left alone: the splash, then the title screen, silent until the first key.
    const {page, js} = await openPage(browser, requests);
    check(await waitFor(js, 'gobrunTest.state().frames > 0', 10), 'the splash is presented');
    const splash = await js('gobrunTest.state()');
    check(splash.frameless && splash.width === 960 && splash.height === 540, `the splash is 960 x 540 (${splash.width} x ${splash.height})`);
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
    check((await js('gobrunTest.state().samples')) === 0, 'no sound is pulled before the first key (autoplay rule)');
    const framesBefore = await js('gobrunTest.state().frames');
    await sleep(500);
    check((await js('gobrunTest.state().frames')) > framesBefore + 5, 'the game runs on while mute');

    // ---- Enter: READY!, and the sound starts.
    await hold(page, 'Enter', 150);
    check(await waitFor(js, `gobrunTest.count([${ReadyColor}], 430, 415, 594, 455) > 20`, 3), 'Enter gives READY!');
    check(await waitFor(js, 'gobrunTest.state().samples > 4096', 5), 'sound samples are produced after the first key');
    check(await js('Module.gobrunAudio.context.sampleRate') === 22050, 'the sound plays at 22,050 Hz');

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

    // ---- Focus: a key held when the page loses the focus is released, and stays so on return.
    const VK_UP = 0x26;
    await page.keyboard.down('ArrowUp');
    check(await waitFor(js, `Module._GobRunKeyboard(${VK_UP}) === 3`, 1), 'a held key reads down while the page has the focus');
    const other = await browser.newPage();
    await other.bringToFront();
    check(await waitFor(js, `Module._GobRunKeyboard(${VK_UP}) === 0`, 2), 'without the focus no key reads down');
    await page.bringToFront();
    check(await waitFor(js, `Module._GobRunKeyboard(${VK_UP}) === 2`, 2), 'back in focus, the key let go elsewhere reads up');
    await other.close();
    await page.keyboard.up('ArrowUp');

    // ---- Resizing letterboxes, in device pixels.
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
    await page.setViewport({width: 1024, height: 768, deviceScaleFactor: 1});

    // ---- Escape: the loop and the sound stop, and the page says so.
    await hold(page, 'Escape', 150);
    check(await waitFor(js, 'gobrunTest.state().ended', 3), 'Escape ends the game');
    const end = await js('gobrunTest.state()');
    await sleep(500);
    const later = await js('gobrunTest.state()');
    check(later.frames === end.frames && later.samples === end.samples && !later.audio, 'no frame and no sound after the end');
    check(later.endedLine === 'GobRun has ended — reload the page to play again', `the page shows the end line ("${later.endedLine}")`);
    await page.close();

    // ---- A click on the splash opens the game at once and unlocks the sound.
    const second = await openPage(browser, requests);
    check(await waitFor(second.js, 'gobrunTest.state().frames > 0', 10), 'the splash is presented again');
    const clicked = Date.now();
    await second.page.mouse.click(512, 384);
    check(await waitFor(second.js, '!gobrunTest.state().frameless', 1.5), `a click dismisses the splash (${Date.now() - clicked} ms)`);
    check(await waitFor(second.js, 'gobrunTest.state().samples > 0', 3), 'the click unlocks the sound');
    await second.page.close();

    // blob: addresses are the tab's icon, made in the page from the module's own bytes.
    const origin = new URL(url).origin;
    const foreign = requests.filter((r) => !r.startsWith(`blob:${origin}/`) &&
      (!r.startsWith(url) || !/\/(index\.html|gobrun\.js|gobrun\.wasm|input\.js|input\.css|install\.js|sw\.js|manifest\.json|gobrun-(128|256)\.png)?$/.test(new URL(r).pathname)));
    check(foreign.length === 0, `the page asks for nothing but itself and its own files (${foreign.join(', ') || 'none else'})`);
  });
  if (failures) {
    console.log(`${failures} check(s) failed`);
    process.exit(1);
  }
  console.log('all browser checks passed');
}

run(main);
