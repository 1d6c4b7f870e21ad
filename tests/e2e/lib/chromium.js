// chromium.js -- headless Chromium for the page's checks and speed figures: started with a profile
// of its own, which goes with it whatever the body does.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Runs ABody(browser) in a fresh headless Chromium and returns what it returns. With
// AOptions.sound the browser's sound reaches the sound server (puppeteer mutes it otherwise).
async function withChromium(APuppeteer, ABody, AOptions = {}) {
  const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gobrun-chromium-'));
  const browser = await APuppeteer.launch({executablePath: '/usr/bin/chromium', headless: true, args, userDataDir: profile,
                                           ignoreDefaultArgs: AOptions.sound ? ['--mute-audio'] : []});
  try {
    return await ABody(browser);
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

// Runs the script's async AMain; an error it throws is printed and ends the script with status 1.
function run(AMain) {
  AMain().catch((e) => {
    console.error(e);
    process.exit(1);
  });
}

module.exports = {sleep, withChromium, run};
