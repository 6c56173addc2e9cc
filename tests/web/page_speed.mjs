// A measurement, not a test (bench/web_speed.sh --page runs it): how fast the page opens and how
// smoothly it takes its first input, in Debian's headless Chromium.
//   first frame   from navigation to the first frame put on the canvas, each run in a fresh
//                 browser context (nothing cached): served locally, and over an emulated
//                 10 Mbit/s link with 40 ms latency from a host that gzips.
//   first input   the longest gap between frames from 0.5 s before to 1.5 s after the first key,
//                 touch or click of a fresh browser (the sound starts on it), beside the longest
//                 in the 1.5 s before it (the game paints on its 30 ms and 50 ms ticks, so about
//                 30 ms is the longest gap of a page that never stalls).
//   paint turn    the main-thread time of a turn of the game that paints, while played.
// Each is given as its median and range over the runs.
//
// Usage: node page_speed.mjs SITE_DIR [RUNS]
import path from 'node:path';

import puppeteer from 'puppeteer-core';

import {serveFiles} from './static_server.mjs';

const siteDir = path.resolve(process.argv[2] ?? 'build/web/site');
const runs = Number(process.argv[3] ?? 7);

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const range = (xs, digits, unit) =>
  `median ${median(xs).toFixed(digits)} ${unit} (${Math.min(...xs).toFixed(digits)}–` +
  `${Math.max(...xs).toFixed(digits)}) over ${xs.length} runs`;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function launch() {
  return puppeteer.launch({executablePath: '/usr/bin/chromium', headless: 'new',
    protocolTimeout: 600000, args: ['--no-sandbox', '--disable-gpu']});
}

// Notes the time of every frame put on the canvas, on the page's clock (0 = navigation).
function noteFrames() {
  window.__frameTimes = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function(...args) {
    window.__frameTimes.push(performance.now());
    return put.apply(this, args);
  };
}

async function firstFrame(port, link) {
  const seconds = [];
  const browser = await launch();
  try {
    await sleep(3000);  // past the fresh browser's own busy start
    for (let i = 0; i < runs; i++) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      const cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
      if (link) {
        await cdp.send('Network.emulateNetworkConditions', {offline: false, latency: 40,
          downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8});
      }
      await page.evaluateOnNewDocument(noteFrames);
      await page.goto(`http://127.0.0.1:${port}/`);
      await page.waitForFunction(() => window.__frameTimes.length > 0, {timeout: 120000});
      seconds.push(await page.evaluate(() => window.__frameTimes[0] / 1000));
      await context.close();
    }
  } finally {
    await browser.close();
  }
  return seconds;
}

// The first input of a fresh browser, 1.5 s after the first frame.
async function firstInput(port, kind) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 840, height: 720, hasTouch: kind === 'touch'});
    await page.evaluateOnNewDocument(noteFrames);
    await page.goto(`http://127.0.0.1:${port}/`);
    await page.waitForFunction(() => window.__frameTimes.length > 0, {timeout: 120000});
    await sleep(1500);
    const at = await page.evaluate(() => performance.now());
    if (kind === 'key') await page.keyboard.press('ArrowDown');
    if (kind === 'click') await page.mouse.click(400, 300);
    if (kind === 'touch') await page.touchscreen.tap(400, 300);
    await sleep(2000);
    const times = await page.evaluate(() => window.__frameTimes);
    const longestGap = (from, to) => {
      const within = times.filter((t) => t >= from && t <= to);
      let gap = 0;
      for (let i = 1; i < within.length; i++) gap = Math.max(gap, within[i] - within[i - 1]);
      return gap;
    };
    // The same span just before, with no input, says what the machine's load alone does.
    return {gap: longestGap(at - 500, at + 1500), calm: longestGap(at - 1500, at)};
  } finally {
    await browser.close();
  }
}

// Main-thread milliseconds of the game's turns that paint, over 10 s of play after a warm-up.
async function paintTurn(port) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(noteFrames);
    await page.goto(`http://127.0.0.1:${port}/`);
    await page.waitForFunction(() => window.__frameTimes.length > 0, {timeout: 120000});
    await page.keyboard.press('ArrowDown');  // the sound on, as when played
    await sleep(3000);
    await page.evaluate(() => {
      const turn = Module._web_turn;
      window.__turns = [];
      Module._web_turn = function() {
        const frames = window.__frameTimes.length;
        const t0 = performance.now();
        turn();
        if (window.__frameTimes.length > frames) window.__turns.push(performance.now() - t0);
      };
    });
    for (let i = 0; i < 20; i++) {
      await page.keyboard.press('Space');
      await sleep(500);
    }
    const turns = await page.evaluate(() => window.__turns);
    return turns.reduce((a, b) => a + b, 0) / turns.length;
  } finally {
    await browser.close();
  }
}

const local = await serveFiles(siteDir);
const zipped = await serveFiles(siteDir, {gzip: true});
try {
  console.log(`page: ${siteDir}`);
  const localRuns = await firstFrame(local.port, false);
  console.log(`first frame, served locally: ${range(localRuns, 2, 's')}`);
  const linkRuns = await firstFrame(zipped.port, true);
  console.log(`first frame, 10 Mbit/s 40 ms link, gzip: ${range(linkRuns, 2, 's')}`);
  for (const kind of ['key', 'click', 'touch']) {
    const results = [];
    for (let i = 0; i < Math.min(runs, 3); i++) results.push(await firstInput(local.port, kind));
    console.log(`first ${kind}: longest frame gap ${range(results.map((r) => r.gap), 0, 'ms')}; ` +
      `in the 1.5 s before it ${range(results.map((r) => r.calm), 0, 'ms')}`);
  }
  const turns = [];
  for (let i = 0; i < Math.min(runs, 3); i++) turns.push(await paintTurn(local.port));
  console.log(`a painting turn of the game: ${range(turns.map((t) => t * 1000), 0, 'µs')} ` +
    'of main-thread time (mean over 10 s of play)');
} finally {
  local.close();
  zipped.close();
}
