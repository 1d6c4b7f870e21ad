// web_speed.js -- speed figures of the page in headless Chromium (not a test). The shipped page:
// page load to the first frame, and per size the frame rate and the share of one core taken by
// Chromium's renderer and GPU processes (and by all of its processes). The timed page: each
// pass's time per frame beside the native benchmark of the same pass (the median of 5 repetitions).
// Usage: node web_speed.js SHIPPED_URL TIMED_URL NODE_MODULES BENCH_JSON [SECONDS]
'use strict';
const fs = require('fs');
const path = require('path');
const {execFileSync} = require('child_process');
const {sleep, withChromium, run} = require('../tests/e2e/lib/chromium.js');

const [shippedUrl, timedUrl, modules, benchJson, secondsArg] = process.argv.slice(2);
const seconds = Number(secondsArg || 5);
const puppeteer = require(path.join(modules, 'puppeteer-core'));
const ticks = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());
const sizes = [[1024, 768], [1920, 1080], [3840, 2160]];

// CPU seconds used so far by the process APid and everything below it, by Chromium's process type
// (renderer, gpu-process, and "browser" for the others).
function cpuSeconds(APid) {
  const total = {renderer: 0, 'gpu-process': 0, browser: 0};
  const pids = [APid];
  while (pids.length) {
    const pid = pids.pop();
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const type = (fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').match(/--type=([a-z-]+)/) || [])[1];
      total[type in total ? type : 'browser'] += (Number(fields[11]) + Number(fields[12])) / ticks;  // utime, stime
      const children = fs.readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim();
      if (children) pids.push(...children.split(' ').map(Number));
    } catch (e) { /* the process has ended */ }
  }
  return total;
}

// Opens AUrl at 1024 x 768 and plays: past the splash, Enter, through READY! into play.
async function startGame(ABrowser, AUrl, AOnNewDocument) {
  const page = await ABrowser.newPage();
  if (AOnNewDocument) await page.evaluateOnNewDocument(AOnNewDocument);
  await page.setViewport({width: 1024, height: 768, deviceScaleFactor: 1});
  await page.goto(AUrl, {waitUntil: 'load'});
  await page.waitForFunction(() => window.Module && Module.gobrunFrames > 0, {timeout: 10000});
  const first = await page.evaluate(() => Module.gobrunFirstFrameMs);
  await page.mouse.click(10, 10);  // past the splash; the click also unlocks the sound
  await sleep(300);
  await page.keyboard.down('Enter');
  await sleep(150);
  await page.keyboard.up('Enter');
  await sleep(4500);
  return {page, first};
}

// The shipped page: frames per second and Chromium's share of a core at each size.
async function measureShipped() {
  return withChromium(puppeteer, async (browser) => {
    const {page, first} = await startGame(browser, shippedUrl);
    console.log(`page load to first frame: ${first.toFixed(0)} ms (navigation start to the splash's first putImageData)`);
    const pid = browser.process().pid;
    const rows = [];
    for (const [w, h] of sizes) {
      await page.setViewport({width: w, height: h, deviceScaleFactor: 1});
      await sleep(500);
      const frames0 = await page.evaluate(() => Module.gobrunFrames), cpu0 = cpuSeconds(pid), t0 = Date.now();
      await sleep(seconds * 1000);
      const frames1 = await page.evaluate(() => Module.gobrunFrames), cpu1 = cpuSeconds(pid), t1 = Date.now();
      const wall = (t1 - t0) / 1000;
      const share = (type) => 100 * (cpu1[type] - cpu0[type]) / wall;
      rows.push({size: `${w} x ${h}`, fps: (frames1 - frames0) / wall, renderer: share('renderer'),
                 gpu: share('gpu-process'), all: share('renderer') + share('gpu-process') + share('browser'), wall});
    }
    const samples = await page.evaluate(() => Module._GobRunSamplesPlayed());
    console.log(`sound: ${samples} samples played\n`);
    console.log('shipped page     frames/s   renderer + GPU = Chromium (% of one core)   all its processes');
    for (const r of rows)
      console.log(`${r.size.padEnd(16)} ${r.fps.toFixed(1).padStart(8)}   ${r.renderer.toFixed(0).padStart(8)} +` +
                  `${r.gpu.toFixed(0).padStart(4)} = ${(r.renderer + r.gpu).toFixed(0).padStart(3)} %` +
                  `${r.all.toFixed(0).padStart(28)} %   (over ${r.wall.toFixed(1)} s)`);
  });
}

// The whole of each main-loop callback (RunOnce with its putImageData), kept by the page itself:
// the hooks go into whatever Module object the page's loader makes.
const frameHooks = () => {
  const ring = new Float64Array(4096);
  let count = 0, start = 0, module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set(AModule) {
      module = AModule;
      if (!module) return;
      module.preMainLoop = () => { start = performance.now(); };
      module.postMainLoop = () => { ring[count++ % ring.length] = performance.now() - start; };
      module.gobrunFrameTimes = () => ({count, ring});
    },
  });
};

const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  return v.length ? (v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2) : NaN;
};
// A pass's figure per frame: the window cut into one part a second, the median of the parts' means
// (a single frame's time is too short for the page's clock, and a mean alone too easily moved by a
// stall).
const perFrame = (values) => {
  const parts = Math.max(1, Math.round(seconds)), size = Math.ceil(values.length / parts), means = [];
  for (let i = 0; i < values.length; i += size) {
    const part = values.slice(i, i + size);
    means.push(part.reduce((a, b) => a + b, 0) / part.length);
  }
  return median(means);
};

// The timed page: per size, each pass's time in every frame of the window.
async function measureTimed() {
  return withChromium(puppeteer, async (browser) => {
    const {page} = await startGame(browser, timedUrl, frameHooks);
    if (!await page.evaluate(() => crossOriginIsolated)) console.log('the timed page is not cross-origin isolated: its clock counts 0.1 ms');
    if (!await page.evaluate(() => Module._GobRunStartTiming())) throw new Error('the timed page has no game window');
    const result = {};
    for (const [w, h] of sizes) {
      await page.setViewport({width: w, height: h, deviceScaleFactor: 1});
      await sleep(500);
      const window0 = await page.evaluate(() => [Module._GobRunTimedFrames(), Module.gobrunFrameTimes().count]);
      await sleep(seconds * 1000);
      result[`${w}/${h}`] = await page.evaluate((AFrom) => {
        const passes = [[], [], [], [], []], frames = [];
        const to = Module._GobRunTimedFrames();
        for (let f = AFrom[0]; f < to; f++)
          for (let p = 0; p < 5; p++) passes[p].push(Module._GobRunPassTime(f, p));
        const {count, ring} = Module.gobrunFrameTimes();
        for (let f = AFrom[1]; f < count; f++) frames.push(ring[f % ring.length]);
        return {passes, frames};
      }, window0);
    }
    return result;
  });
}

function nativeMedians() {
  const byName = {};
  // Google Benchmark writes NaN for the spread of a counter that does not vary, which JSON lacks.
  const text = fs.readFileSync(benchJson, 'utf8').replace(/:\s*-?nan\b/gi, ': null');
  for (const b of JSON.parse(text).benchmarks)
    if (b.aggregate_name === 'median') byName[b.run_name] = b.cpu_time / {ns: 1e6, us: 1e3, ms: 1}[b.time_unit];  // ms
  return byName;
}

async function main() {
  await measureShipped();
  const timed = await measureTimed();
  const native = nativeMedians();
  const names = ['simulation (AdvanceGame)', 'RenderFrame', 'PresentFrame: bars and stretch',
                 'PresentFrame: conversion to RGBA', 'PresentFrame: putImageData'];
  const nativeOf = (APass, w, h) =>
      [native['BM_UpdateGame_Playing'], native['BM_RenderFrame_Playing'], native[`BM_PresentFrame/${w}/${h}`],
       native[`BM_ConvertBgr24ToRgba/${w}/${h}`], undefined][APass];
  const cell = (v) => (v === undefined || Number.isNaN(v) ? '-' : v.toFixed(3)).padStart(9);
  console.log('\nper frame, ms (median of 1 s means)' +
              sizes.slice(0, 2).map(([w, h]) => `${w} x ${h}: page   native`.padStart(27)).join(''));
  for (let p = 0; p < names.length; p++) {
    let line = names[p].padEnd(36);
    for (const [w, h] of sizes.slice(0, 2)) line += `${cell(perFrame(timed[`${w}/${h}`].passes[p]))}${cell(nativeOf(p, w, h))}`.padStart(27);
    console.log(line);
  }
  let line = "the page's own work (main loop)".padEnd(36), ratios = [];
  for (const [w, h] of sizes.slice(0, 2)) {
    const page = perFrame(timed[`${w}/${h}`].frames);
    const sum = [0, 1, 2, 3].reduce((s, p) => s + nativeOf(p, w, h), 0);
    line += `${cell(page)}${cell(sum)}`.padStart(27);
    ratios.push(`${w} x ${h} ${(page / sum).toFixed(1)} x`);
  }
  console.log(line);
  console.log(`the page's own work against the native passes: ${ratios.join(', ')}`);
  const at1024 = perFrame(timed['1024/768'].frames), loop = native['BM_FrameLoop'], slept = native['BM_FrameLoopSleep'];
  console.log(`at 1024 x 768 against a native title frame's passes: back to back (BM_FrameLoop) ${loop.toFixed(3)} ms, ` +
              `${(at1024 / loop).toFixed(1)} x; with the 1 ms sleep between frames (BM_FrameLoopSleep) ${slept.toFixed(3)} ms, ` +
              `${(at1024 / slept).toFixed(1)} x`);
  const t = timed['3840/2160'];
  console.log(`3840 x 2160, timed page: the page's own work ${perFrame(t.frames).toFixed(2)} ms, ` +
              names.map((n, p) => `${n.replace(/^PresentFrame: /, '')} ${perFrame(t.passes[p]).toFixed(2)}`).join(', '));
}

run(main);
