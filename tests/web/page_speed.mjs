// A measurement, not a test (bench/web_speed.sh --page runs it): how fast the page opens and how
// smoothly it takes its first input, in Debian's headless Chromium.
//   download      the bytes the page fetches up to its first frame, raw and as a host that gzips
//                 sends them.
//   first frame   from navigation to the first frame put on the canvas, each run in a browser of
//                 its own past its busy start (nothing cached): served locally, and
//                 over an emulated 10 Mbit/s link with 40 ms latency from a host that gzips; and
//                 in a fresh browser (served locally), as when a browser is opened on the page.
//                 Beside it, the same for a page that only puts a picture on a canvas from an
//                 inline script (peer.html): what the browser and the machine's load take alone.
//                 And offline, from the service worker's cache: a fresh browser visits the page
//                 once, until its service worker controls it, then opens it in a new tab with the
//                 network off, as the installed game opens with no network.
//   first input   the longest gap between frames from 0.5 s before to 1.5 s after the first key,
//                 touch or click of a fresh browser (the sound starts on it), beside the longest
//                 in the 1.5 s before it (the game paints on its 30 ms and 50 ms ticks, so about
//                 30 ms is the longest gap of a page that never stalls), and the longest in the
//                 1.5 s after the first frame.
//   paint turn    the main-thread time of a turn of the game that paints, while played.
// Each is given as its median and range over the runs. Given a second page (an earlier build),
// every measurement takes the two pages in turn, in the same run, the order swapped every run,
// and says each figure of the page as a ratio to the earlier one's.
//
// Usage: node page_speed.mjs SITE_DIR [RUNS] [EARLIER_SITE_DIR]
import {existsSync} from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import puppeteer from 'puppeteer-core';

import {serveFiles} from './static_server.mjs';

const siteDir = path.resolve(process.argv[2] ?? 'build/web/site');
const runs = Number(process.argv[3] ?? 7);
const earlierDir = process.argv[4] && path.resolve(process.argv[4]);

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
const firstFrameSeconds = (page) => page.evaluate(() => window.__frameTimes[0] / 1000);

// Bytes of the page and of everything it asked for before its first frame: [as sent, unpacked].
// What it fetches once that frame is up (its sounds, its offline copy) is not counted.
const fetchedBytes = (page) => page.evaluate(() => [...performance.getEntriesByType('navigation'),
  ...performance.getEntriesByType('resource')].filter(
  (entry) => entry.startTime < window.__frameTimes[0]).reduce(
  ([sent, raw], entry) => [sent + entry.encodedBodySize, raw + entry.decodedBodySize], [0, 0]));

// Runs `measure(browser)` in a browser of its own, closed after it; `warm`, once the browser is
// past its own busy start (its first 3 s). Every measurement has a browser of its own: fresh
// contexts of one browser would start faster, but Chromium opens chrome:// pages of its own in
// each, and when a context closed, their sessions' late errors came back with no session named and
// puppeteer took one for the answer to its next command.
async function inOwnBrowser(measure, {warm = false} = {}) {
  const browser = await launch();
  try {
    if (warm) await sleep(3000);
    return await measure(browser);
  } finally {
    await browser.close();
  }
}
const inWarmBrowser = (measure) => inOwnBrowser(measure, {warm: true});

// Seconds to the first frame, in a warm browser of its own.
function firstFrame(port, link, file = '') {
  return inWarmBrowser(async (browser) => {
    const page = await browser.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
    if (link) {
      await cdp.send('Network.emulateNetworkConditions', {offline: false, latency: 40,
        downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8});
    }
    await page.evaluateOnNewDocument(noteFrames);
    await page.goto(`http://127.0.0.1:${port}/${file}`);
    await page.waitForFunction(() => window.__frameTimes.length > 0, {timeout: 120000});
    return {seconds: await firstFrameSeconds(page), bytes: await fetchedBytes(page)};
  });
}

// Seconds to the first frame offline, from the service worker's cache: in a warm browser of its
// own, visited once online first.
function firstFrameOffline(port) {
  return inWarmBrowser(async (browser) => {
    const visit = await browser.newPage();
    await visit.goto(`http://127.0.0.1:${port}/`);
    await visit.waitForFunction(() => navigator.serviceWorker.controller !== null,
      {timeout: 120000});
    await visit.close();
    const page = await browser.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {offline: true, latency: 0,
      downloadThroughput: -1, uploadThroughput: -1});
    await page.evaluateOnNewDocument(noteFrames);
    await page.goto(`http://127.0.0.1:${port}/`);
    await page.waitForFunction(() => window.__frameTimes.length > 0, {timeout: 120000});
    const controlled = await page.evaluate(() => navigator.serviceWorker.controller !== null);
    if (!controlled) throw new Error('the page opened offline without its service worker');
    return await firstFrameSeconds(page);
  });
}

// The first input of a fresh browser, 1.5 s after the first frame; and that first frame.
function firstInput(port, kind) {
  return inOwnBrowser(async (browser) => {
    const page = await browser.newPage();
    await page.setViewport({width: 840, height: 720, hasTouch: kind === 'touch'});
    await page.evaluateOnNewDocument(noteFrames);
    await page.goto(`http://127.0.0.1:${port}/`);
    await page.waitForFunction(() => window.__frameTimes.length > 0, {timeout: 120000});
    const first = await firstFrameSeconds(page);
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
    // The same span just before, with no input, says what the machine's load alone does; the
    // page's first 1.5 s, what comes after the first frame (the sound made, the offline copy).
    return {gap: longestGap(at - 500, at + 1500), calm: longestGap(at - 1500, at), first,
      opening: longestGap(times[0], times[0] + 1500)};
  });
}

// Main-thread microseconds of the game's turns that paint, over 10 s of play after a warm-up.
function paintTurn(port) {
  return inOwnBrowser(async (browser) => {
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
    return 1000 * turns.reduce((a, b) => a + b, 0) / turns.length;
  });
}

// The pages measured: this one, and the earlier one beside it when given.
const pages = [{name: 'page', dir: siteDir}];
const bare = {name: 'bare canvas page', dir: path.dirname(fileURLToPath(import.meta.url)),
  file: 'peer.html'};
if (earlierDir) pages.push({name: 'earlier', dir: earlierDir});
for (const page of pages) {
  page.local = await serveFiles(page.dir);
  page.zipped = await serveFiles(page.dir, {gzip: true});
}
bare.local = await serveFiles(bare.dir);
// Runs `measure(page, run)` `count` times for every page, the pages taking turns (the order
// swapped every run), and collects the results on each page under `key`.
async function inTurn(key, count, measure) {
  for (const page of pages) page[key] = [];
  for (let run = 0; run < count; run++) {
    const order = run % 2 ? [...pages].reverse() : pages;
    for (const page of order) page[key].push(await measure(page, run));
  }
}
// One line a page, and the ratio of the medians when there are two.
function report(what, key, digits, unit, pick = (x) => x) {
  for (const page of pages) {
    const label = pages.length > 1 ? `${page.name}: ` : '';
    console.log(`${what}, ${label}${range(page[key].map(pick), digits, unit)}`);
  }
  if (pages.length > 1) {
    const [now, then] = pages.map((page) => median(page[key].map(pick)));
    console.log(`${what}, page / earlier: ${(now / then).toFixed(2)}`);
  }
}

const kept = pages.filter((page) => existsSync(path.join(page.dir, 'service-worker.js')));
try {
  for (const page of pages) console.log(`${page.name}: ${page.dir}`);
  await inTurn('localRuns', runs, async (page, run) => {
    // The bare page's first frame once a run, next to the first page's.
    if (page === pages[run % pages.length]) {
      (bare.localRuns ??= []).push(await firstFrame(bare.local.port, false, bare.file));
    }
    return firstFrame(page.local.port, false);
  });
  await inTurn('linkRuns', runs, (page) => firstFrame(page.zipped.port, true));
  // Only pages that have a service worker (an earlier build may not).
  for (const page of kept) page.offlineRuns = [];
  for (let run = 0; run < runs; run++) {
    for (const page of kept) page.offlineRuns.push(await firstFrameOffline(page.local.port));
  }
  for (const page of pages) {
    const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
    console.log(`download to the first frame, ${page.name}: ${kb(page.localRuns[0].bytes[1])} ` +
      `raw, ${kb(page.linkRuns[0].bytes[0])} gzipped`);
  }
  report('first frame, served locally', 'localRuns', 2, 's', (r) => r.seconds);
  console.log(`first frame, served locally, ${bare.name} (the browser and the load alone): ` +
    range(bare.localRuns.map((r) => r.seconds), 2, 's'));
  report('first frame, 10 Mbit/s 40 ms link, gzip', 'linkRuns', 2, 's', (r) => r.seconds);
  for (const page of kept) {
    console.log(`first frame offline, from the service worker's cache, ` +
      `${pages.length > 1 ? `${page.name}: ` : ''}${range(page.offlineRuns, 2, 's')}`);
  }
  const inputRuns = Math.min(runs, 3);
  for (const kind of ['key', 'click', 'touch']) {
    await inTurn(kind, inputRuns, (page) => firstInput(page.local.port, kind));
    report(`first ${kind}: longest frame gap`, kind, 0, 'ms', (r) => r.gap);
    report(`first ${kind}: longest gap in the 1.5 s before it`, kind, 0, 'ms', (r) => r.calm);
  }
  for (const page of pages) page.fresh = ['key', 'click', 'touch'].flatMap((kind) => page[kind]);
  report('first frame in a fresh browser, served locally', 'fresh', 2, 's', (r) => r.first);
  report('longest frame gap in the 1.5 s after the first frame, fresh browser', 'fresh', 0, 'ms',
    (r) => r.opening);
  await inTurn('turns', inputRuns, (page) => paintTurn(page.local.port));
  report('a painting turn of the game (mean over 10 s of play), main-thread time', 'turns', 0,
    'µs');
} finally {
  for (const page of pages) {
    page.local.close();
    page.zipped.close();
  }
  bare.local.close();
}
