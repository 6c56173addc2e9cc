// A measurement, not a test (bench/web_speed.sh --tab-cpu runs it): the CPU that Debian's headless
// Chromium spends on the game's page while it is played with its sound on, against a peer page
// that only puts an 800 x 600 picture on a canvas at the game's paint rate. Browsers run side by
// side, each with one page: the game, the peer, an idle page (what a browser costs doing
// nothing), the game in a browser without Web Audio (what the game costs without its sound) and,
// when given, an earlier build of the game; every key is sent to all of them. After a warm-up (a
// fresh browser is busy with itself for its first seconds, and the page with its first key), the
// CPU of each browser is measured over several runs, as the user and system time of all its
// processes from /proc. Each run is played twice: with shots, which hit now and then and sound,
// and quietly with the arrows alone, when no cue plays and the sound should cost nothing. The peer
// paints at the rate the game itself painted in the same kind of play: the warm-up ends with both
// kinds, measuring the game's rate in each, and each run's rate of a kind is the peer's in the
// next run of that kind. The ratios are printed for each run and as a median with their range.
// The peer's window is 800 x 600, its picture's own size; each game page's window is the narrowest
// of that height in which it shows its scene at 1:1 too (its title and help beside it): like for
// like.
//
// With QUARVELINGDROME_FIT=WIDTHxHEIGHT (e.g. 1920x1080) it measures what scaling the scene to a
// big window costs instead: the game and the peer each at 1:1 (as above) and fitted
// to a window of that size (the peer's canvas scaled as the game's page scales its scene), beside
// the idle page, all side by side.
//
// Usage: node tab_cpu.mjs WEB_BUILD_DIR [SECONDS_A_RUN] [RUNS] [WARM_UP_SECONDS]
//                        [EARLIER_WEB_BUILD_DIR]
import {mkdtempSync, readFileSync, readdirSync, symlinkSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import puppeteer from 'puppeteer-core';

import {startServer} from './static_server.mjs';

const webDir = path.resolve(process.argv[2] ?? 'build/web');
const seconds = Number(process.argv[3] ?? 20);
const runs = Number(process.argv[4] ?? 4);
const warmUp = Number(process.argv[5] ?? 3);
const earlierDir = process.argv[6] && path.resolve(process.argv[6]);
const fit = /^(\d+)x(\d+)$/.exec(process.env.QUARVELINGDROME_FIT ?? '');
const here = path.dirname(fileURLToPath(import.meta.url));
const ticksPerSecond = 100;  // USER_HZ, the unit of /proc/PID/stat's times on Linux

// The page and the peer side by side under one root, for one plain static server.
const root = mkdtempSync(path.join(os.tmpdir(), 'quarvelingdrome-cpu-'));
symlinkSync(path.join(webDir, 'site'), path.join(root, 'site'));
symlinkSync(path.join(here, 'peer.html'), path.join(root, 'peer.html'));
if (earlierDir) symlinkSync(path.join(earlierDir, 'site'), path.join(root, 'earlier'));

// User + system seconds of the process `pid` and all its descendants.
function treeCpuSeconds(pid) {
  const children = new Map();
  const times = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      times.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / ticksPerSecond);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // the process ended while we looked
    }
  }
  let total = 0;
  const stack = [pid];
  while (stack.length) {
    const p = stack.pop();
    total += times.get(p) ?? 0;
    stack.push(...(children.get(p) ?? []));
  }
  return total;
}

const oneToOne = {width: 800, height: 600};

// One browser with one page at `url`, its paints counted; without Web Audio if `silent`.
async function open({url, silent = false, viewport = oneToOne}) {
  const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: 'new',
    args: ['--no-sandbox', '--disable-gpu']});
  const page = await browser.newPage();
  await page.setViewport(viewport);
  if (silent) {
    await page.evaluateOnNewDocument(() => {
      delete window.AudioContext;
      delete window.webkitAudioContext;
    });
  }
  await page.evaluateOnNewDocument(() => {
    window.__paints = 0;
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function(...args) {
      window.__paints++;
      return put.apply(this, args);
    };
  });
  await page.goto(url);
  return {browser, page, pid: browser.process().pid};
}

// Makes the game's window the narrowest 600 pixels high in which its page shows the scene at
// exactly 800 x 600 CSS pixels, 1:1 as the peer shows its picture: the page lays out its title,
// buttons and help beside the scene, so its window is wider than the peer's. (A page whose scene
// fills an 800 x 600 window keeps that window.) Returns the window's size.
async function showAtOneToOne(page) {
  const exact = async (width) => {
    await page.setViewport({width, height: oneToOne.height});
    return page.evaluate((w, h) => {
      const box = document.getElementById('scene').getBoundingClientRect();
      return box.width === w && box.height === h;
    }, oneToOne.width, oneToOne.height);
  };
  let low = oneToOne.width;
  let high = 2 * oneToOne.width;
  if (!await exact(low)) {
    if (!await exact(high)) throw new Error('the game\'s page never shows its scene at 1:1');
    while (high - low > 1) {
      const middle = Math.floor((low + high) / 2);
      if (await exact(middle)) {
        high = middle;
      } else {
        low = middle;
      }
    }
    await exact(high);
  }
  return page.evaluate(() => `${innerWidth} x ${innerHeight}`);
}

// A player, the same keys to every page at once: the arrows in turn, half a second each, and a
// shot every quarter second (the shots hit now and then, and the hits sound); or, `quiet`, the
// arrows alone.
async function play(pages, ms, quiet = false) {
  const all = (act) => Promise.all(pages.map((page) => act(page.keyboard)));
  const arrows = ['ArrowDown', 'ArrowRight', 'ArrowUp', 'ArrowLeft'];
  const end = Date.now() + ms;
  for (let i = 0; Date.now() < end; i++) {
    const arrow = arrows[i % arrows.length];
    await all((keys) => keys.down(arrow));
    await new Promise((r) => setTimeout(r, 250));
    if (!quiet) await all((keys) => keys.press('Space'));
    await new Promise((r) => setTimeout(r, 250));
    await all((keys) => keys.up(arrow));
  }
}

const paints = (tab) => tab.page.evaluate(() => window.__paints);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const span = (xs, digits = 2) => `median ${median(xs).toFixed(digits)} ` +
  `(${Math.min(...xs).toFixed(digits)}–${Math.max(...xs).toFixed(digits)})`;

const {server, port} = await startServer(root);
const base = `http://127.0.0.1:${port}`;
const wanted = [
  {name: 'game', url: `${base}/site/`, game: true},
  {name: 'peer', url: `${base}/peer.html`, peer: true},
  {name: 'idle', url: 'about:blank'},
];
// The ratios printed, each a name over a name.
const ratios = [['game', 'peer']];
if (fit) {
  const big = {width: Number(fit[1]), height: Number(fit[2])};
  wanted.push({name: 'game fitted', url: `${base}/site/`, game: true, viewport: big},
    {name: 'peer fitted', url: `${base}/peer.html?fit`, peer: true, viewport: big});
  ratios.push(['game fitted', 'peer fitted'], ['game fitted', 'game'], ['peer fitted', 'peer']);
} else {
  wanted.push({name: 'silent', url: `${base}/site/`, silent: true, game: true});
  ratios.push(['game', 'silent']);
  if (earlierDir) {
    wanted.push({name: 'earlier', url: `${base}/earlier/`, game: true});
    ratios.push(['earlier', 'peer'], ['game', 'earlier'], ['earlier', 'silent']);
  }
}
const tabs = [];
try {
  for (const opened of await Promise.all(wanted.map(open))) tabs.push(opened);
  wanted.forEach((want, n) => Object.assign(tabs[n], want));
  const byName = Object.fromEntries(tabs.map((tab) => [tab.name, tab]));
  const {game} = byName;
  const peers = tabs.filter((tab) => tab.peer);
  const pages = tabs.map((tab) => tab.page);
  for (const tab of tabs.filter((t) => t.game)) {
    await tab.page.waitForFunction(() => window.__paints > 0, {timeout: 120000});
    if (tab.viewport) continue;  // fitted to a big window
    console.log(`${tab.name}: the scene at 1:1 in a window of ${await showAtOneToOne(tab.page)}`);
  }
  // The warm-up: played first unmeasured (the first key makes the sound and decodes it, and the
  // game paints less meanwhile), then with shots and quietly, the game's paint rate in each kind
  // of play the peer's for the first run of that kind.
  const kinds = (quiet) => (quiet ? 'quiet' : 'played');
  const rates = {};
  await play(pages, warmUp * 1000);
  for (const quiet of [false, true]) {
    const warmPaints = await paints(game);
    const warmStart = Date.now();
    await play(pages, warmUp * 1000, quiet);
    rates[kinds(quiet)] = ((await paints(game)) - warmPaints) / ((Date.now() - warmStart) / 1000);
  }
  if (fit) console.log(`the game and the peer at 1:1 (800 x 600) and fitted to ${fit[0]}`);
  console.log(`warm-up ${warmUp} s, then ${warmUp} s of each kind of play: the game paints ` +
    `${rates.played.toFixed(1)} frames a second played with shots, ${rates.quiet.toFixed(1)} ` +
    'quietly; the peer paints as the game did in the same kind of play');

  const results = {played: {}, quiet: {}};
  const painters = tabs.filter((tab) => tab.name !== 'idle');
  async function measure(quiet) {
    const kind = kinds(quiet);
    for (const peer of peers) await peer.page.evaluate((f) => window.setRate(f), rates[kind]);
    const cpu0 = tabs.map((tab) => treeCpuSeconds(tab.pid));
    const paints0 = await Promise.all(painters.map(paints));
    const t0 = Date.now();
    await play(pages, seconds * 1000, quiet);
    const wall = (Date.now() - t0) / 1000;
    const percent = {};
    tabs.forEach((tab, n) => {
      percent[tab.name] = (100 * (treeCpuSeconds(tab.pid) - cpu0[n])) / wall;
    });
    const fps = (await Promise.all(painters.map(paints))).map((n, k) => (n - paints0[k]) / wall);
    rates[kind] = fps[0];  // the game's rate in this kind of play: the peer's in the next run
    const seen = results[kind];
    for (const [a, b] of ratios) (seen[`${a} / ${b}`] ??= []).push(percent[a] / percent[b]);
    for (const tab of tabs) (seen[tab.name] ??= []).push(percent[tab.name]);
    console.log(`${kind}: ` + tabs.map((tab) => {
      const k = painters.indexOf(tab);
      return `${tab.name} ${percent[tab.name].toFixed(1)} %` +
        (k >= 0 ? ` (${fps[k].toFixed(1)} frames a second)` : '');
    }).join(', ') + '; ' + ratios.map(([a, b]) =>
      `${a} / ${b} ${(percent[a] / percent[b]).toFixed(2)}`).join(', '));
  }
  for (let run = 1; run <= runs; run++) {
    console.log(`run ${run}`);
    await measure(false);
    await measure(true);
  }
  for (const kind of ['played', 'quiet']) {
    const seen = results[kind];
    console.log(`${kind === 'played' ? 'played with shots and sound' : 'played quietly (arrows ' +
      'alone, no cue)'}: ` + tabs.map((tab) => `${tab.name} ${span(seen[tab.name], 1)} %`)
      .join(', ') + ' of a core');
    for (const [a, b] of ratios) {
      console.log(`  tab CPU, ${a} / ${b}: ${span(seen[`${a} / ${b}`])} over ${runs} runs of ` +
        `${seconds} s side by side`);
    }
  }
} finally {
  await Promise.all(tabs.map((tab) => tab.browser.close()));
  server.kill();
}
