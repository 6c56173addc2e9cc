// A measurement, not a test (bench/web_speed.sh --tab-cpu runs it): the CPU that Debian's headless
// Chromium spends on the game's page while it is played with its sound on, against a peer page
// that only puts an 800 x 600 picture on a canvas at the game's paint rate. Three browsers run
// side by side, each with one page: the game, the peer and an idle page (what a browser costs
// doing nothing); every key is sent to all three. After a warm-up (a fresh browser is busy with
// itself for its first seconds, and the game's paint rate is measured then for the peer), the
// CPU of each browser is measured over several runs, as the user and system time of all its
// processes from /proc; the game's CPU over the peer's is printed for each run and as a median
// with its range.
//
// Usage: node tab_cpu.mjs WEB_BUILD_DIR [SECONDS_A_RUN] [RUNS] [WARM_UP_SECONDS]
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
const here = path.dirname(fileURLToPath(import.meta.url));
const ticksPerSecond = 100;  // USER_HZ, the unit of /proc/PID/stat's times on Linux

// The page and the peer side by side under one root, for one plain static server.
const root = mkdtempSync(path.join(os.tmpdir(), 'quarvelingdrome-cpu-'));
symlinkSync(path.join(webDir, 'site'), path.join(root, 'site'));
symlinkSync(path.join(here, 'peer.html'), path.join(root, 'peer.html'));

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

// One browser with one page at `url`, its paints counted.
async function open(url) {
  const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: 'new',
    args: ['--no-sandbox', '--disable-gpu']});
  const page = await browser.newPage();
  await page.setViewport({width: 840, height: 720});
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

// A player, the same keys to every page at once: the arrows in turn, half a second each, and a
// shot every quarter second (the shots hit now and then, and the hits sound).
async function play(pages, ms) {
  const all = (act) => Promise.all(pages.map((page) => act(page.keyboard)));
  const arrows = ['ArrowDown', 'ArrowRight', 'ArrowUp', 'ArrowLeft'];
  const end = Date.now() + ms;
  for (let i = 0; Date.now() < end; i++) {
    const arrow = arrows[i % arrows.length];
    await all((keys) => keys.down(arrow));
    await new Promise((r) => setTimeout(r, 250));
    await all((keys) => keys.press('Space'));
    await new Promise((r) => setTimeout(r, 250));
    await all((keys) => keys.up(arrow));
  }
}

const paints = (tab) => tab.page.evaluate(() => window.__paints);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const span = (xs, digits = 2) => `median ${median(xs).toFixed(digits)} ` +
  `(${Math.min(...xs).toFixed(digits)}–${Math.max(...xs).toFixed(digits)})`;

const {server, port} = await startServer(root);
const tabs = [];
try {
  const [game, peer, idle] = await Promise.all([`http://127.0.0.1:${port}/site/`,
    `http://127.0.0.1:${port}/peer.html`, 'about:blank'].map(open));
  tabs.push(game, peer, idle);
  const pages = tabs.map((tab) => tab.page);
  await game.page.waitForFunction(() => window.__paints > 0, {timeout: 120000});
  // The warm-up, played: the game's paint rate becomes the peer's.
  const warmPaints = await paints(game);
  const warmStart = Date.now();
  await play(pages, warmUp * 1000);
  const rate = ((await paints(game)) - warmPaints) / ((Date.now() - warmStart) / 1000);
  await peer.page.evaluate((fps) => window.setRate(fps), rate);
  console.log(`warm-up ${warmUp} s: the game paints ${rate.toFixed(1)} frames a second; ` +
    'the peer now does too');

  const ratios = [];
  const percent = {game: [], peer: [], idle: []};
  for (let run = 1; run <= runs; run++) {
    const cpu0 = tabs.map((tab) => treeCpuSeconds(tab.pid));
    const paints0 = await Promise.all([game, peer].map(paints));
    const t0 = Date.now();
    await play(pages, seconds * 1000);
    const wall = (Date.now() - t0) / 1000;
    const [g, p, i] = tabs.map((tab, n) => (100 * (treeCpuSeconds(tab.pid) - cpu0[n])) / wall);
    const fps = (await Promise.all([game, peer].map(paints))).map((n, k) => (n - paints0[k]) / wall);
    percent.game.push(g);
    percent.peer.push(p);
    percent.idle.push(i);
    ratios.push(g / p);
    await peer.page.evaluate((f) => window.setRate(f), fps[0]);  // the peer keeps up with the game
    console.log(`run ${run}: game ${g.toFixed(1)} % of a core (${fps[0].toFixed(1)} frames a ` +
      `second), peer ${p.toFixed(1)} % (${fps[1].toFixed(1)}), idle ${i.toFixed(1)} %; ` +
      `game / peer ${(g / p).toFixed(2)}`);
  }
  console.log(`game ${span(percent.game, 1)} %, peer ${span(percent.peer, 1)} %, ` +
    `idle ${span(percent.idle, 1)} % of a core`);
  console.log(`tab CPU, game / peer: ${span(ratios)} over ${runs} runs of ${seconds} s ` +
    'side by side');
} finally {
  await Promise.all(tabs.map((tab) => tab.browser.close()));
  server.kill();
}
