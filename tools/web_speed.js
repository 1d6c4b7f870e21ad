// web_speed.js -- speed figures of the page in headless Chromium (not a test): page load to the
// first frame, frames per second while playing at 1024 x 768 and 1920 x 1080, and the CPU share of
// all of Chromium's processes meanwhile.
// Usage: node web_speed.js URL NODE_MODULES [SECONDS]
'use strict';
const fs = require('fs');
const path = require('path');
const {execFileSync} = require('child_process');
const {sleep, withChromium, run} = require('../tests/e2e/lib/chromium.js');

const [url, modules, secondsArg] = process.argv.slice(2);
const seconds = Number(secondsArg || 5);
const puppeteer = require(path.join(modules, 'puppeteer-core'));
const ticks = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());

// CPU seconds used so far by the process APid and everything below it.
function cpuSeconds(APid) {
  let total = 0;
  const pids = [APid];
  while (pids.length) {
    const pid = pids.pop();
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      total += (Number(fields[11]) + Number(fields[12])) / ticks;  // utime, stime
      const children = fs.readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim();
      if (children) pids.push(...children.split(' ').map(Number));
    } catch (e) { /* the process has ended */ }
  }
  return total;
}

async function main() {
  await withChromium(puppeteer, async (browser) => {
    const page = await browser.newPage();
    await page.setViewport({width: 1024, height: 768, deviceScaleFactor: 1});
    await page.goto(url, {waitUntil: 'load'});
    await page.waitForFunction(() => window.Module && Module.gobrunFrames > 0, {timeout: 10000});
    const first = await page.evaluate(() => Module.gobrunFirstFrameMs);
    console.log(`page load to first frame: ${first.toFixed(0)} ms (navigation start to the splash's first putImageData)`);
    await page.mouse.click(10, 10);  // past the splash; the click also unlocks the sound
    await sleep(300);
    await page.keyboard.down('Enter');
    await sleep(150);
    await page.keyboard.up('Enter');
    await sleep(4500);  // through READY! into play
    const pid = browser.process().pid;
    for (const [w, h] of [[1024, 768], [1920, 1080]]) {
      await page.setViewport({width: w, height: h, deviceScaleFactor: 1});
      await sleep(500);
      const frames0 = await page.evaluate(() => Module.gobrunFrames), cpu0 = cpuSeconds(pid), t0 = Date.now();
      await sleep(seconds * 1000);
      const frames1 = await page.evaluate(() => Module.gobrunFrames), cpu1 = cpuSeconds(pid), t1 = Date.now();
      const wall = (t1 - t0) / 1000;
      console.log(`${w} x ${h}: ${((frames1 - frames0) / wall).toFixed(1)} frames/s, Chromium CPU ` +
                  `${(100 * (cpu1 - cpu0) / wall).toFixed(0)}% of one core over ${wall.toFixed(1)} s`);
    }
    const samples = await page.evaluate(() => Module._GobRunSamplesPlayed());
    console.log(`sound: ${samples} samples played`);
  });
}

run(main);
