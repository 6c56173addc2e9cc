// What every check of the browser page shares: the tally, the waits, the static server, the
// browser, the judge of pixels (shot_probe, asked over a pipe), the game's numbers from its
// headers, and the page instrumented so that a check sees its frames, keys, cues and inputs.
// start() sets it all up once; the check files (tests/web/checks/) only use it.
import {execFileSync, spawn} from 'node:child_process';
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {createInterface} from 'node:readline';

import puppeteer from 'puppeteer-core';

import {startServer} from '../static_server.mjs';

// ---- The run's places and the game's numbers, set by start() ----------------------------------
export const dirs = {web: '', frames: '', res: '', probe: ''};
// The game's places and sizes, from its own headers (`shot_probe constants`, NAME=VALUE lines).
export const game = {};
export let W = 0;  // the scene, 800 x 600
export let H = 0;
export let browser = null;
export let port = 0;  // the plain static server's, serving WEB_BUILD_DIR: /site/ and /scenes/

// ---- Checks -----------------------------------------------------------------------------------
// Tallied as tests/checks.sh tallies the scripts' checks: one "ok" or "FAIL" line a check.
export let failures = 0;
export async function check(name, body) {
  try {
    await body();
    console.log(`ok   - ${name}`);
  } catch (error) {
    failures++;
    console.log(`FAIL - ${name}: ${error.message}`);
  }
}
export function expect(condition, message) {
  if (!condition) throw new Error(message);
}

// Waits for what the page shows, however busy the machine is; gives up after three minutes.
export async function waitFor(what, probe, limitMs = 180000) {
  const end = Date.now() + limitMs;
  let told = Date.now() + 20000;
  for (;;) {
    if (Date.now() > told) {
      console.log(`     still waiting for ${what}`);
      told += 20000;
    }
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// ---- The game's files ---------------------------------------------------------------------------
// The duration in seconds of a RIFF WAVE file's samples.
export function waveSeconds(name) {
  const b = readFileSync(path.join(dirs.res, name));
  let rate = 0;
  let blockAlign = 0;
  for (let at = 12; at + 8 <= b.length;) {
    const id = b.toString('latin1', at, at + 4);
    const size = b.readUInt32LE(at + 4);
    if (id === 'fmt ') {
      rate = b.readUInt32LE(at + 12);
      blockAlign = b.readUInt16LE(at + 20);
    } else if (id === 'data') {
      return size / blockAlign / rate;
    }
    at += 8 + size + (size & 1);
  }
  throw new Error(`${name}: no data chunk`);
}
// The game's three sounds, how long each lasts (seconds); whether a page has decoded them all,
// and whether what it decoded is those sounds.
export const soundSeconds = () => ['explosion.wav', 'boss_hit.wav', 'boss_rage.wav']
    .map(waveSeconds);
export const soundsDecoded = (tab) => waitFor('the three sounds decoded', () => tab.evaluate(
  () => window.__decoded.length >= 3 && window.__decoded));
export const sameSounds = (decoded) => decoded.length === soundSeconds().length &&
  soundSeconds().every((s) => decoded.some((d) => Math.abs(d - s) < 0.002));
// The Linux program's frame of a scene, drawn natively, as RGBA bytes.
export const nativeFrame = (name) => readFileSync(path.join(dirs.frames, `${name}.rgba`));

// ---- Looking at frames ------------------------------------------------------------------------
// A frame (or a band of rows of one) as RGBA bytes: {top, bytes}, 800 pixels a row. Its pictures
// are found by shot_probe, started once and asked over a pipe (`shot_probe serve`): a request
// line, the band's bytes, and one line back. A picture stands at (x, y) when every opaque pixel of
// it (all but the pure-red key) that falls inside the band is exact, and at least one does.
let judge = null;
const answers = [];
function startJudge() {
  judge = spawn(dirs.probe, ['serve'], {stdio: ['pipe', 'pipe', 'inherit']});
  createInterface({input: judge.stdout}).on('line', (line) => answers.shift().resolve(line));
  judge.stdin.on('error', () => {});  // a judge gone is told by its exit
  judge.on('exit', (code) => {
    for (const answer of answers.splice(0)) {
      answer.reject(new Error(`shot_probe serve ended with ${code}`));
    }
  });
}
function ask(request, band) {
  return new Promise((resolve, reject) => {
    if (judge.exitCode !== null) {
      reject(new Error(`shot_probe serve ended with ${judge.exitCode}`));
      return;
    }
    answers.push({resolve, reject});
    judge.stdin.write(`${request.shift()} ${band.top} ${band.bytes.length / (W * 4)} ` +
        `${request.join(' ')}\n`);
    judge.stdin.write(band.bytes);
  });
}
const numbers = (line) => (line ? line.split(' ').map(Number) : []);
// Every x in [from, to] where one of the pictures (ids, e.g. "105,120,121") stands on row y,
// picture by picture in the order given, each left to right.
export async function findPicture(band, ids, y, from = -W, to = W - 1) {
  const found = numbers(await ask(['exact', ids, from, to, y, y, 1], band));
  return found.filter((_, i) => i % 3 === 1);
}
export async function flyerAt(band, x, y) {
  return (await findPicture(band, game.kFlyerPictures, y, x, x)).length > 0;
}
// The first row of rows y0, y0 + step, ... y1 where the flyer stands in [from, to], and its x
// there (the first picture's leftmost), or null.
export async function firstFlyer(band, y0, y1, step, from, to) {
  const [, x, y] = numbers(await ask(['exact', game.kFlyerPictures, from, to, y0, y1, step], band));
  return x === undefined ? null : {x, y};
}
// Every scroll of the night sky (0, 1, ... 799 pixels to the left) at which the box's rows [first,
// last] and columns [left, right) of the band are the sky picture, wrapped round, every pixel.
export async function skyScrolls(band, first, last, left, right) {
  return numbers(await ask(['sky', first, last, left, right], band)).map((s) => -s);
}
// Whether any of the bands passes the (asynchronous) test. Every band is asked at once: the judge
// answers them one after another without waiting for the test between them, which on a busy
// machine would let the page's frames pile up faster than they are judged.
export async function someOf(bands, test) {
  return (await Promise.all(bands.map(test))).some(Boolean);
}
// How many pixels of the box differ between two whole frames.
export function sameRegion(a, b, box = {x: 0, y: 0, w: W, h: H}) {
  let differ = 0;
  for (let y = box.y; y < box.y + box.h; y++) {
    for (let x = box.x; x < box.x + box.w; x++) {
      const i = (y * W + x) * 4;
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) differ++;
    }
  }
  return differ;
}

// ---- The page, instrumented ---------------------------------------------------------------------
// The page's frames as it shows them: every putImageData is counted, and the test may copy
// bands of rows out of each (window.__keep = {top, rows}); the first frame is kept whole. Key-downs
// note the frame count when they arrive, before the page's own handler sees them. Every Web
// Audio source started is noted with its buffer's duration, every sound decoded with its own.
// Bytes cross from the page to the test as base64: far cheaper than a list of numbers.
function base64InPage(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(text);
}
const base64InPageText = base64InPage.toString();
export const fromBase64 = (text) => new Uint8Array(Buffer.from(text, 'base64'));

export function instrumentPage() {
  window.__frames = 0;
  window.__kept = [];
  window.__keep = null;
  window.__cues = [];
  window.__keyAt = {};
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function(image, ...rest) {
    put.call(this, image, ...rest);
    window.__frames++;
    if (window.__frames === 1) {
      window.__first = image.data.slice();
      window.__firstAt = performance.now();
    }
    if (window.__keep) {
      const {top, rows} = window.__keep;
      const start = top * image.width * 4;
      window.__kept.push({frame: window.__frames, top, rows,
        bytes: image.data.slice(start, start + rows * image.width * 4)});
    }
  };
  window.addEventListener('keydown', (event) => {
    window.__keyAt[event.code] = window.__frames;
  }, true);
  // The page's clock as the test may hold it: performance.now, which the game's clock reads too,
  // runs as it does until the test makes it stand (__clock.stand), then moves only as the test
  // moves it (__clock.advance, whole milliseconds), and runs on from there once let go
  // (__clock.run): it never goes back.
  const realNow = performance.now.bind(performance);
  let ahead = 0;       // the clock's lead on the real one while it runs
  let stood = null;    // its time while it stands
  performance.now = () => (stood !== null ? stood : realNow() + ahead);
  window.__clock = {
    stand: () => {
      stood = Math.ceil(performance.now());
      return stood;
    },
    advance: (ms) => {
      stood += ms;
      return stood;
    },
    run: () => {
      ahead = stood - realNow();
      stood = null;
    },
  };
  // The page's audio context, and every state it went through.
  if (window.AudioContext) {
    const Original = window.AudioContext;
    window.__audioMade = [];
    window.AudioContext = function(...args) {
      const context = new Original(...args);
      window.__audio = context;
      // When it was made (frames shown by then) and in which event's handler, if any.
      window.__audioMade.push({frames: window.__frames,
        event: window.event ? window.event.type : ''});
      window.__audioStates = [context.state];
      context.addEventListener('statechange', () => window.__audioStates.push(context.state));
      context.addEventListener('error', () => window.__audioErrors++);
      return context;
    };
    window.__audioErrors = 0;  // contexts whose sound device failed
    window.AudioContext.prototype = Original.prototype;
    window.__decoded = [];
    const decode = Original.prototype.decodeAudioData;
    Original.prototype.decodeAudioData = function(...args) {
      return decode.apply(this, args).then((buffer) => {
        window.__decoded.push(buffer.duration);
        return buffer;
      });
    };
  }
  // What the game was handed, as it says itself: the arrows the next controls tick will see
  // (up, down, left, right: 1 held), and the page time of each space key-down (from the first;
  // the game keeps the times of the last 1024). And the page's turns, counted as they are taken:
  // emscripten replaces its exports on Module on their first call, so they are caught as they are
  // set.
  const game = () => (window.Module && window.Module._web_held_arrows ? window.Module : null);
  Object.defineProperty(window, '__arrows', {get: () => {
    const bits = game() ? game()._web_held_arrows() : 0;
    return [1, 2, 4, 8].map((bit) => (bits & bit ? 1 : 0));
  }});
  Object.defineProperty(window, '__spaceDowns', {get: () => {
    const count = game() ? game()._web_space_downs() : 0;
    const times = new Array(count);
    for (let i = Math.max(0, count - 1024); i < count; i++) times[i] = game()._web_space_down_ms(i);
    return times;
  }});
  window.__turns = 0;
  const watched = {
    _web_turn: () => {
      window.__turns++;
    },
  };
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set(value) {
      module = value;
      for (const [name, note] of Object.entries(watched)) {
        let entry;
        Object.defineProperty(value, name, {
          configurable: true,
          get: () => (entry && ((...args) => {
            note(...args);
            return entry(...args);
          })),
          set(f) {
            entry = f;
          },
        });
      }
    },
  });
  // Every cue started (its sound's duration); the last source started, marked once it ended or
  // the page stopped it.
  if (window.AudioBufferSourceNode) {
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function(...args) {
      window.__cues.push(this.buffer ? this.buffer.duration : -1);
      window.__lastCue = this;
      this.addEventListener('ended', () => {
        this.__ended = true;
      });
      return start.apply(this, args);
    };
    const stop = AudioBufferSourceNode.prototype.stop;
    AudioBufferSourceNode.prototype.stop = function(...args) {
      this.__stopped = true;
      return stop.apply(this, args);
    };
  }
}

export async function frameCount(page) {
  return page.evaluate(() => window.__frames);
}
// Waits for two more frames. A key's effect on the flyer comes on a controls tick, and the page
// takes input between a tick and the paint it asked for, so right after a key-up the canvas may
// not show the last tick's move yet; two frames later it does.
export async function twoFramesLater(page) {
  const frames = await frameCount(page);
  await waitFor('two more frames', async () => (await frameCount(page)) >= frames + 2);
}
// Waits for `count` frames more than now.
export async function framesLater(page, count) {
  const frames = await frameCount(page);
  await waitFor(`${count} frames`, async () => (await frameCount(page)) >= frames + count);
}
// Keeps bands of rows [top, top + rows) of every frame from now on.
export async function keepBands(page, top, rows) {
  await page.evaluate((t, r) => {
    window.__kept = [];
    window.__keep = {top: t, rows: r};
  }, Math.max(0, top), rows);
}
export async function stopKeeping(page) {
  await page.evaluate(() => {
    window.__keep = null;
  });
}
export async function takeBands(page) {
  const kept = await page.evaluate((encoder) => {
    const base64 = eval(`(${encoder})`);
    const k = window.__kept.map((band) => ({...band, bytes: base64(band.bytes)}));
    window.__kept = [];
    return k;
  }, base64InPageText);
  return kept.map((k) => ({...k, bytes: fromBase64(k.bytes)}));
}
// The canvas's pixels now.
export async function canvasBytes(page) {
  return fromBase64(await page.evaluate((encoder) => {
    const c = document.getElementById('scene');
    return eval(`(${encoder})`)(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
  }, base64InPageText));
}
// The first frame the page showed, once it has.
export async function firstFrame(page) {
  return fromBase64(await waitFor('the first frame', () => page.evaluate(
    (encoder) => window.__first && eval(`(${encoder})`)(window.__first), base64InPageText)));
}

// ---- Pages ------------------------------------------------------------------------------------
// Every console error and page error of the game's pages opened through gamePage, for the last
// check; and how many of their audio contexts lost their sound device (the browser says so on the
// console, which is then no error of the page's).
const consoleErrors = [];
const openPages = new Set();
let deviceFailures = 0;
async function countDeviceFailures(page) {
  deviceFailures += await page.evaluate(() => window.__audioErrors || 0).catch(() => 0);
}
// A new tab whose errors the last check looks at, instrumented unless told not to (and set up by
// `before`, run in the page before its scripts), in this viewport, at this address.
// A new tab. On a very busy machine Chromium now and then loses the session of a tab it is making
// ("Target.createTarget: Session with given id not found"); that is the browser's, not the page's,
// so the tab is asked for again, a few times at most.
async function newTab() {
  for (let attempt = 1; ; ++attempt) {
    try {
      return await browser.newPage();
    } catch (error) {
      if (attempt >= 3 || !/Target\.createTarget/.test(error.message)) throw error;
    }
  }
}
export async function gamePage({viewport, before, instrumented = true,
  url = `http://127.0.0.1:${port}/site/`} = {}) {
  const p = await newTab();
  openPages.add(p);
  p.on('console', (m) => {
    if (m.type() === 'error') consoleErrors.push(m.text());
  });
  p.on('pageerror', (e) => consoleErrors.push(e.message));
  if (viewport) await p.setViewport(viewport);
  if (instrumented) await p.evaluateOnNewDocument(instrumentPage);
  if (before) await p.evaluateOnNewDocument(before);
  await p.goto(url);
  return p;
}
// A fresh game in a tab of its own, once it has shown two frames.
export async function openGame(viewport, before) {
  const p = await gamePage({viewport, before});
  await waitFor('the game on a new page', () => p.evaluate(() => window.__frames >= 2));
  return p;
}
export async function closePage(p) {
  await countDeviceFailures(p);
  openPages.delete(p);
  await p.close();
}
// The console errors of every game page, less the browser's own word for each context whose
// sound device failed (the page then makes a new one).
export async function pageErrors() {
  for (const p of openPages) await countDeviceFailures(p);
  openPages.clear();
  const deviceFailed = 'The AudioContext encountered an error from the audio device or the ' +
    'WebAudio renderer.';
  let allowed = deviceFailures;
  return consoleErrors.filter((e) => !(e === deviceFailed && allowed-- > 0));
}

// ---- Start and stop ---------------------------------------------------------------------------
export async function start(webDir, framesDir, resDir, probe) {
  Object.assign(dirs, {web: webDir, frames: framesDir, res: resDir, probe});
  Object.assign(game, Object.fromEntries(execFileSync(probe, ['constants'], {encoding: 'utf8'})
      .trim().split('\n').map((line) => line.split('='))
      .map(([name, value]) => [name,
        /^-?\d+$/.test(value) ? Number(value) : value.replace(/'/g, '')])));
  W = game.kSceneWidth;
  H = game.kSceneHeight;
  startJudge();
  let server = null;
  ({server, port} = await startServer(webDir));
  stopServer = () => server.kill();
  browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: 'new',
    protocolTimeout: 600000,  // a busy machine may take long over one call
    args: ['--no-sandbox', '--disable-gpu', '--autoplay-policy=user-gesture-required'],
  });
}
let stopServer = () => {};
export async function stop() {
  if (browser) await browser.close();
  stopServer();
  if (judge) judge.stdin.end();
}
