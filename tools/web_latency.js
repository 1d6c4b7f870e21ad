// web_latency.js -- key to sound in the page (not a test): for each fresh load, past the splash
// with a click (which unlocks the sound), 1.5 s on the silent title screen, then Enter. Two figures
// per start: from the key event to the output time of the start jingle's first loud sample, as
// the page itself knows it (AudioContext.getOutputTimestamp); and, as tools/latency measures the
// desktop, from the moment the key is sent to that sample in the sound server's recording. With
// GAPS seconds it plays that long instead and looks for gaps inside the recorded sound.
// Usage: node web_latency.js URL NODE_MODULES STARTS GAPS WAV PAREC_PID
'use strict';
const fs = require('fs');
const path = require('path');
const {sleep, withChromium, run} = require('../tests/e2e/lib/chromium.js');

const [url, modules, startsArg, gapsArg, wav, parecPid] = process.argv.slice(2);
const starts = Number(startsArg);
const gaps = Number(gapsArg);
const puppeteer = require(path.join(modules, 'puppeteer-core'));
const Loud = 1000;   // of 32,768, as tools/latency counts a sample loud
const Rate = 44100;  // the recording's frames a second, two channels of 16 bits

const seconds = () => Number(process.hrtime.bigint()) / 1e9;

// The byte at which the recording's samples start, past the RIFF chunks in front of them.
function dataStart() {
  const head = fs.readFileSync(wav).subarray(0, 4096);
  let at = 12;
  while (head.toString('latin1', at, at + 4) !== 'data') at += 8 + head.readUInt32LE(at + 4);
  return at + 8;
}

// The recording's frame at this moment, from the moment it last grew: when a piece lands the file
// holds exactly that much, and the time since then adds the rest.
function frameNow(AStart) {
  const size = fs.statSync(wav).size;
  for (const end = seconds() + 10; seconds() < end;) {
    const now = fs.statSync(wav).size;
    if (now !== size) return {landedFrame: (now - AStart) / 4, landed: seconds()};
  }
  throw new Error('the recording stopped growing');
}

async function until(page, AFunction, ASeconds) {
  await page.waitForFunction(AFunction, {timeout: ASeconds * 1000, polling: 10});
}

// A fresh tab with the game on its title screen, the sound unlocked by the click past the splash.
async function openGame(browser) {
  const page = await browser.newPage();
  await page.bringToFront();
  await page.setViewport({width: 1024, height: 768, deviceScaleFactor: 1});
  await page.goto(url, {waitUntil: 'load'});
  await until(page, () => window.Module && Module.gobrunFrames > 0, 10);
  await page.mouse.click(512, 384);
  await until(page, () => Module.gobrunAudio && Module.gobrunAudio.node && Module.gobrunAudio.context.state === 'running', 5);
  return page;
}

async function hold(page, AKey, AMs) {
  await page.keyboard.down(AKey);
  await sleep(AMs);
  await page.keyboard.up(AKey);
}

// One fresh start: the page's own figure in milliseconds, and the recording's frame of the key.
async function measure(browser, AStart) {
  const page = await openGame(browser);
  try {
    await page.evaluate((ALoud) => {
      window.addEventListener('keydown', (e) => { if (e.code === 'Enter') window.gobrunKeyAt = e.timeStamp; }, true);
      Module.gobrunAudio.loudFrame = -1;
      Module.gobrunAudio.node.port.postMessage({watch: ALoud});
    }, Loud);
    await sleep(1500);
    if (await page.evaluate(() => Module.gobrunAudio.loudFrame >= 0)) throw new Error('the title screen is not silent');
    const {landedFrame, landed} = frameNow(AStart);
    await sleep(Math.random() * 46);  // anywhere within two of the game's buffers
    const sent = seconds();
    const keyFrame = Math.round(landedFrame + (sent - landed) * Rate);
    await hold(page, 'Enter', 200);
    await until(page, () => Module.gobrunAudio.loudFrame >= 0, 5);
    await sleep(100);  // the output timestamp read soon after the sample is out
    const pageMs = await page.evaluate(() => {
      const audio = Module.gobrunAudio, at = audio.context.getOutputTimestamp();
      const loudMs = at.performanceTime + (audio.loudFrame / audio.context.sampleRate - at.contextTime) * 1000;
      return loudMs - window.gobrunKeyAt;
    });
    return {pageMs, keyFrame};
  } finally {
    await page.close();
  }
}

// Milliseconds from each key's frame to the first loud sample after it; the half second before
// the key must be silent.
function recorded(AStart, AKeyFrames) {
  const data = fs.readFileSync(wav).subarray(AStart);
  const n = Math.floor(data.length / 4);
  const sample = (i) => Math.max(Math.abs(data.readInt16LE(4 * i)), Math.abs(data.readInt16LE(4 * i + 2)));
  return AKeyFrames.map((p) => {
    for (let i = Math.max(0, p - Rate / 2); i < Math.min(p, n); i++)
      if (sample(i) !== 0) throw new Error(`sound before the key at frame ${p}`);
    let i = p;
    while (i < n && sample(i) < Loud) i++;
    if (i >= n) throw new Error(`no jingle after the key at frame ${p}`);
    return (i - p) * 1000 / Rate;
  });
}

// ASeconds of play (Enter, then the arrows in turn, Enter again after a lost game): the recording's
// frames where it began and ended.
async function play(browser, AStart, ASeconds) {
  const page = await openGame(browser);
  try {
    await sleep(1000);
    const from = frameNow(AStart).landedFrame;
    for (const end = Date.now() + ASeconds * 1000; Date.now() < end;)
      for (const key of ['Enter', 'ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown']) await hold(page, key, 500);
    return [from, frameNow(AStart).landedFrame];
  } finally {
    await page.close();
  }
}

// Runs of exact zeros longer than 2 ms and shorter than 80 ms with sound on both sides: every
// silence of the sound itself is longer (the jingle's rests, the pauses of play).
function gapsIn(AStart, AFrom, ATo) {
  const data = fs.readFileSync(wav).subarray(AStart);
  const to = Math.min(ATo, Math.floor(data.length / 4));
  const short = [];
  let zeros = 0, sounded = false, long = 0;
  for (let i = AFrom; i < to; i++) {
    if (data.readInt16LE(4 * i) === 0 && data.readInt16LE(4 * i + 2) === 0) {
      zeros++;
      continue;
    }
    const ms = zeros * 1000 / Rate;
    if (sounded && ms > 2 && ms < 80) short.push({at: (i - zeros - AFrom) / Rate, ms});
    else if (sounded && ms >= 80) long++;
    sounded = true;
    zeros = 0;
  }
  console.log(`page: ${((to - AFrom) / Rate).toFixed(1)} s of play, ${short.length} gaps of more than 2 ms inside the sound` +
              ` (${long} silences of 80 ms or more: rests and pauses)`);
  for (const gap of short.slice(0, 20)) console.log(`  gap of ${gap.ms.toFixed(1)} ms at ${gap.at.toFixed(3)} s`);
  return short.length;
}

function summary(AWhat, AMs) {
  const ms = [...AMs].sort((a, b) => a - b);
  const median = ms.length % 2 ? ms[(ms.length - 1) / 2] : (ms[ms.length / 2 - 1] + ms[ms.length / 2]) / 2;
  return `${AWhat}: key to sound over ${ms.length} starts: min ${ms[0].toFixed(1)} ms, median ${median.toFixed(1)} ms, ` +
         `max ${ms[ms.length - 1].toFixed(1)} ms  (${ms.map((v) => v.toFixed(0)).join(' ')})`;
}

async function stopRecording() {
  await sleep(300);
  process.kill(Number(parecPid), 'SIGINT');  // its last buffer is written on the way out
  for (const end = Date.now() + 5000; Date.now() < end; await sleep(20)) {
    try { process.kill(Number(parecPid), 0); } catch (e) { break; }
  }
}

async function main() {
  const start = dataStart();
  if (gaps > 0) {
    const [from, to] = await withChromium(puppeteer, (browser) => play(browser, start, gaps), {sound: true});
    await stopRecording();
    if (gapsIn(start, from, to) > 0) process.exit(1);
    return;
  }
  const results = await withChromium(puppeteer, async (browser) => {
    const list = [];
    for (let i = 0; i < starts; i++) list.push(await measure(browser, start));
    return list;
  }, {sound: true});
  await stopRecording();
  console.log(summary('page, output timestamp', results.map((r) => r.pageMs)));
  console.log(summary('page, recorded', recorded(start, results.map((r) => r.keyFrame))));
}

run(main);
