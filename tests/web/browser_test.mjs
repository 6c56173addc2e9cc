// The browser page played in Debian's headless Chromium, as a player would: the page is served by
// Python's plain static file server, driven through the DevTools protocol (puppeteer-core), and
// looked at through its canvas. Its frames are judged by shot_probe, the judge of every real
// program's shots, which knows the game's own pictures; the sounds it is checked against are the
// game's own files in res/; the frames it is compared with are the Linux program's, drawn natively
// by quarvelingdrome_web_scene_frames.
//
// Usage: node browser_test.mjs WEB_BUILD_DIR NATIVE_FRAMES_DIR RES_DIR SHOT_PROBE
//   WEB_BUILD_DIR holds site/ (the page) and scenes/ (the test-only scene page).
//   SHOT_PROBE    the judge of the real programs' shots (tests/e2e/shot_probe.cpp), which says the
//                 game's places and sizes as its headers have them and finds its pictures.
import {execFileSync, spawn} from 'node:child_process';
import {cpSync, mkdtempSync, readFileSync, rmSync, statSync, truncateSync, utimesSync,
  writeFileSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {createInterface} from 'node:readline';

import puppeteer from 'puppeteer-core';

import {serveFiles, startServer} from './static_server.mjs';

const [webDir, framesDir, resDir, probe] = process.argv.slice(2).map((p) => path.resolve(p));
if (!probe) {
  console.error('usage: node browser_test.mjs WEB_BUILD_DIR NATIVE_FRAMES_DIR RES_DIR SHOT_PROBE');
  process.exit(2);
}

// The game's places and sizes, from its own headers: NAME=VALUE lines.
const game = Object.fromEntries(execFileSync(probe, ['constants'], {encoding: 'utf8'})
    .trim().split('\n').map((line) => line.split('='))
    .map(([name, value]) => [name, /^-?\d+$/.test(value) ? Number(value) : value.replace(/'/g, '')]));
const W = game.kSceneWidth;
const H = game.kSceneHeight;
const kNoseX = game.kFlyerNoseX;        // bullets leave the flyer here, relative to its corner
const kNoseY = game.kFlyerNoseY;
const kDrawAbove = game.kBulletDrawAbove;  // a bullet's picture stands this far above its y
const kBulletHeight = game.kBulletHeight;
const kBulletStep = game.kBulletStep;   // a bullet's flight a frame
const kLimitLow = game.kFlyerLowLimit;  // the flyer's smallest x and y
const kStep = game.kFlyerStep;          // the flyer's move a controls tick
// The score label's box: "Your Point  : " and the score, centred at the top.
const kScoreBox = {x: game.kScoreLabelLeft, y: game.kScoreLabelTop, w: game.kScoreLabelWidth,
  h: game.kScoreLabelHeight};
const kLabelBoxRgb = game.kLabelBoxRgb.split(' ').map(Number);
const flyers = game.kFlyerPictures;  // the flyer level, climbing and diving
const bullet = game.IDB_BULLET;

// ---- Checks -----------------------------------------------------------------------------------
// Tallied as tests/checks.sh tallies the scripts' checks: one "ok" or "FAIL" line a check.
let failures = 0;
async function check(name, body) {
  try {
    await body();
    console.log(`ok   - ${name}`);
  } catch (error) {
    failures++;
    console.log(`FAIL - ${name}: ${error.message}`);
  }
}
function expect(condition, message) {
  if (!condition) throw new Error(message);
}

// Waits for what the page shows, however busy the machine is; gives up after three minutes.
async function waitFor(what, probe, limitMs = 180000) {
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
function waveSeconds(name) {
  const b = readFileSync(path.join(resDir, name));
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
const nativeFrame = (name) => readFileSync(path.join(framesDir, `${name}.rgba`));

// ---- Looking at frames ------------------------------------------------------------------------
// A frame (or a band of rows of one) as RGBA bytes: {top, bytes}, 800 pixels a row. Its pictures
// are found by shot_probe, started once and asked over a pipe (`shot_probe serve`): a request
// line, the band's bytes, and one line back. A picture stands at (x, y) when every opaque pixel of
// it (all but the pure-red key) that falls inside the band is exact, and at least one does.
const judge = spawn(probe, ['serve'], {stdio: ['pipe', 'pipe', 'inherit']});
const answers = [];
createInterface({input: judge.stdout}).on('line', (line) => answers.shift().resolve(line));
judge.stdin.on('error', () => {});  // a judge gone is told by its exit
judge.on('exit', (code) => {
  for (const answer of answers.splice(0)) {
    answer.reject(new Error(`shot_probe serve ended with ${code}`));
  }
});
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
async function findPicture(band, ids, y, from = -W, to = W - 1) {
  const found = numbers(await ask(['exact', ids, from, to, y, y, 1], band));
  return found.filter((_, i) => i % 3 === 1);
}
async function flyerAt(band, x, y) {
  return (await findPicture(band, flyers, y, x, x)).length > 0;
}
// The first row of rows y0, y0 + step, ... y1 where the flyer stands in [from, to], and its x
// there (the first picture's leftmost), or null.
async function firstFlyer(band, y0, y1, step, from, to) {
  const [, x, y] = numbers(await ask(['exact', flyers, from, to, y0, y1, step], band));
  return x === undefined ? null : {x, y};
}
// Every scroll of the night sky (0, 1, ... 799 pixels to the left) at which the box's rows [first,
// last] and columns [left, right) of the band are the sky picture, wrapped round, every pixel.
async function skyScrolls(band, first, last, left, right) {
  return numbers(await ask(['sky', first, last, left, right], band)).map((s) => -s);
}
// Whether any of the bands passes the (asynchronous) test. Every band is asked at once: the judge
// answers them one after another without waiting for the test between them, which on a busy
// machine would let the page's frames pile up faster than they are judged.
async function someOf(bands, test) {
  return (await Promise.all(bands.map(test))).some(Boolean);
}
function sameRegion(a, b, box) {
  let differ = 0;
  for (let y = box.y; y < box.y + box.h; y++) {
    for (let x = box.x; x < box.x + box.w; x++) {
      const i = (y * W + x) * 4;
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) differ++;
    }
  }
  return differ;
}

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

function instrumentPage() {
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
  // the game keeps the times of the last 1024).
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
  if (window.AudioBufferSourceNode) {
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function(...args) {
      window.__cues.push(this.buffer ? this.buffer.duration : -1);
      return start.apply(this, args);
    };
  }
}

async function frameCount(page) {
  return page.evaluate(() => window.__frames);
}
// Waits for two more frames. A key's effect on the flyer comes on a controls tick, and the page
// takes input between a tick and the paint it asked for, so right after a key-up the canvas may
// not show the last tick's move yet; two frames later it does.
async function twoFramesLater(page) {
  const frames = await frameCount(page);
  await waitFor('two more frames', async () => (await frameCount(page)) >= frames + 2);
}
// Keeps bands of rows [top, top + rows) of every frame from now on.
async function keepBands(page, top, rows) {
  await page.evaluate((t, r) => {
    window.__kept = [];
    window.__keep = {top: t, rows: r};
  }, Math.max(0, top), rows);
}
async function takeBands(page) {
  const kept = await page.evaluate((encoder) => {
    const base64 = eval(`(${encoder})`);
    const k = window.__kept.map((band) => ({...band, bytes: base64(band.bytes)}));
    window.__kept = [];
    return k;
  }, base64InPageText);
  return kept.map((k) => ({...k, bytes: fromBase64(k.bytes)}));
}
const fromBase64 = (text) => new Uint8Array(Buffer.from(text, 'base64'));
async function canvasBytes(page) {
  return fromBase64(await page.evaluate((encoder) => {
    const c = document.getElementById('scene');
    return eval(`(${encoder})`)(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
  }, base64InPageText));
}


// ---- The run ----------------------------------------------------------------------------------
const {server, port} = await startServer(webDir);
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: 'new',
  protocolTimeout: 600000,  // a busy machine may take long over one call
  args: ['--no-sandbox', '--disable-gpu', '--autoplay-policy=user-gesture-required'],
});
try {
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
  });
  page.on('pageerror', (e) => errors.push(e.message));
  // Shorter than the page, so that arrows and space would scroll it if the game let them.
  await page.setViewport({width: 820, height: 420});
  await page.evaluateOnNewDocument(instrumentPage);
  await page.goto(`http://127.0.0.1:${port}/site/`);

  await check('the first frame is the Linux program\'s first frame, pixel for pixel', async () => {
    const first = fromBase64(await waitFor('the first frame',
      () => page.evaluate((encoder) => window.__first && eval(`(${encoder})`)(window.__first),
        base64InPageText)));
    const expected = nativeFrame('start');
    expect(sameRegion(first, expected, {x: 0, y: 0, w: W, h: H}) === 0,
      'the first frame differs from the native one');
    expect(await flyerAt({top: 0, bytes: first}, 0, 0), 'the flyer is not at (0, 0)');
    // The sky unscrolled: each pixel is the sky picture's at the same place.
    for (const [x, y] of [[300, 0], [700, 3], [799, 9]]) {
      const row = {top: y, bytes: first.subarray(y * W * 4, (y + 1) * W * 4)};
      expect((await skyScrolls(row, y, y, x, x + 1)).includes(0),
        `(${x}, ${y}) is not the sky's colour`);
    }
    const box = first.subarray((kScoreBox.y * W + kScoreBox.x) * 4);
    expect([0, 1, 2].every((c) => box[c] === kLabelBoxRgb[c]), 'no score label box at the top');
  });
  // Making a browser's first audio context holds the page's thread for a long moment: on the
  // first key it would stall the frames and the shot, before the first frame it would hold that
  // back. The page makes it just after its first frame; the test's first key waits for it.
  await check('the sound is made ready after the first frame, before any input', async () => {
    const made = await waitFor('the audio context',
      () => page.evaluate(() => window.__audioMade.length && window.__audioMade));
    expect(made[0].frames >= 1 && made[0].event === '',
      `the audio context was made after ${made[0].frames} frames, in "${made[0].event}"`);
  });

  await check('the title and the keys line are on the page', async () => {
    expect(await page.title() === 'quarvelingdrome', 'wrong title');
    const text = await page.evaluate(() => document.body.innerText);
    expect(/Space/.test(text) && /fire/.test(text), 'no line on the keys');
  });

  // Holds keys until `await done(band)` holds on a frame; returns every band seen while they were
  // held.
  // Only the top 100 rows are kept: the flyer stays there in the arrow checks.
  async function hold(keys, done) {
    await keepBands(page, 0, 100);
    for (const key of keys) await page.keyboard.down(key);
    const bands = [];
    await waitFor(`${keys} to move the flyer`, async () => {
      const taken = await takeBands(page);
      bands.push(...taken);
      return someOf(taken, done);
    });
    for (const key of keys) await page.keyboard.up(key);
    await page.evaluate(() => {
      window.__keep = null;
    });
    return bands;
  }
  // The flyer's x on one row in a band: each place one of its pictures stands.
  const xsOn = (band, y) => findPicture(band, flyers, y, kLimitLow, 700);
  // The frames of the bands that show the flyer once on row y, with its x there.
  const flyerFrames = async (bands, y) => (await Promise.all(bands.map(async (b) =>
    ({frame: b.frame, xs: await xsOn(b, y)}))))
      .filter((f) => f.xs.length === 1).map((f) => ({frame: f.frame, x: f.xs[0]}));

  await check('held arrows move the flyer 10 px a controls tick, right and back to its limits',
    async () => {
      const right = await hold(['ArrowRight'], async (b) => (await xsOn(b, 0)).some((x) => x >= 100));
      // An enemy flying across the flyer hides it in some frames: compare only frames that
      // follow one another and both show it.
      const seen = await flyerFrames(right, 0);
      const xs = seen.map((f) => f.x);
      expect(seen.length >= 5, `saw the flyer in only ${seen.length} frames`);
      for (let i = 1; i < seen.length; i++) {
        if (seen[i].frame !== seen[i - 1].frame + 1) continue;
        const step = seen[i].x - seen[i - 1].x;
        expect(step === 0 || step === kStep,
          `a frame moved the flyer by ${step} px: ${JSON.stringify(seen.slice(i - 3, i + 2))}`);
      }
      expect(xs[xs.length - 1] - xs[0] >= 90, `the flyer went from ${xs[0]} only to ${xs.pop()}`);
      expect(xs.every((x) => x % kStep === 0), `off the ${kStep} px grid: ${xs}`);
      // Up and left together until it stands at its lowest x and y.
      const corner = await hold(['ArrowUp', 'ArrowLeft'],
        (b) => flyerAt(b, kLimitLow, kLimitLow));
      const last = corner[corner.length - 1];
      const cornerFrames = await frameCount(page);  // ticks go on
      await waitFor('ten frames', async () => (await frameCount(page)) > cornerFrames + 10);
      const now = {top: 0, bytes: await canvasBytes(page)};
      expect(await flyerAt(last, kLimitLow, kLimitLow) && await flyerAt(now, kLimitLow, kLimitLow),
        'the flyer went past its limits');
    });

  // Where the flyer stands now; its corner is always on the 10 px grid from (0, 0). An enemy
  // crossing it hides it for a few frames: then look again.
  async function locate(p = page) {
    return waitFor('the flyer', async () =>
      firstFlyer({top: 0, bytes: await canvasBytes(p)}, kLimitLow, 540, kStep, kLimitLow, 700));
  }

  await check('the flyer stops when the page loses the keyboard with an arrow held', async () => {
    const from = await locate();
    await page.keyboard.down('ArrowDown');
    await waitFor('the flyer to go down', async () => (await locate()).y > from.y);
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await twoFramesLater(page);
    const a = await locate();
    const frames = await frameCount(page);
    await waitFor('ten frames', async () => (await frameCount(page)) > frames + 10);
    const b = await locate();
    expect(a.x === b.x && a.y === b.y, `the flyer drifted on after the blur: ${a.y} -> ${b.y}`);
    await page.keyboard.up('ArrowDown');
  });

  // Brings the flyer to a row between `low` and `high`: the arrow towards it held for a few frames
  // at a time, until it gets there.
  let flyer = await locate();
  async function bringFlyerTo(low, high, p = page) {
    await twoFramesLater(p);
    flyer = await locate(p);
    for (let tries = 0; tries < 100 && (flyer.y < low || flyer.y > high); tries++) {
      const key = flyer.y < low ? 'ArrowDown' : 'ArrowUp';
      const frames = await frameCount(p);
      await p.keyboard.down(key);
      await waitFor('three frames', async () => (await frameCount(p)) >= frames + 3);
      await p.keyboard.up(key);
      await twoFramesLater(p);
      flyer = await locate(p);
    }
    expect(flyer.y >= low && flyer.y <= high, `the flyer stays at ${flyer.y}`);
  }

  // Bullets on the flyer's row, in the frames after a key; none of the earlier shots still flying.
  let shotRow = 0;
  async function shotsAfter(press, p = page) {
    await keepBands(p, shotRow, kBulletHeight);
    await p.evaluate(() => {
      window.__keyAt = {};
    });
    await press();
    const keyAt = await waitFor('the key', () => p.evaluate(() => window.__keyAt.Space));
    const frames = [];
    await waitFor('five frames after the key', async () => {
      frames.push(...await takeBands(p));
      return frames.filter((k) => k.frame > keyAt).length >= 5;
    });
    await p.evaluate(() => {
      window.__keep = null;
    });
    return Promise.all(frames.filter((k) => k.frame > keyAt)
        .map((k) => findPicture(k, bullet, shotRow)));
  }

  await check('a space key-down fires one bullet from the nose; Alt+Space fires none', async () => {
    // A row that no enemy crosses (they fly at 20, 100, 200, 250 and 500, 47 pixels tall), so no
    // shot is hidden or spent on one.
    await bringFlyerTo(140, 170);
    shotRow = flyer.y + kNoseY - kDrawAbove;
    await keepBands(page, shotRow, kBulletHeight);  // the old shots fly off first
    await waitFor('no bullet on the row', async () => someOf(await takeBands(page),
      async (k) => (await findPicture(k, bullet, shotRow)).length === 0));
    const alt = await shotsAfter(async () => {
      await page.keyboard.down('Alt');
      await page.keyboard.press('Space');
      await page.keyboard.up('Alt');
    });
    expect(alt.every((xs) => xs.length === 0), `Alt+Space fired: ${JSON.stringify(alt)}`);
    const shot = await shotsAfter(() => page.keyboard.down('Space'));
    expect(shot[0].length === 1 && shot[0][0] === flyer.x + kNoseX,
      `first frame after the key: bullets at ${shot[0]}, not at the nose ${flyer.x + kNoseX}`);
    expect(shot[1].length === 1 && shot[1][0] === flyer.x + kNoseX + kBulletStep,
      `second frame: bullets at ${shot[1]}`);
    // A second key-down while the key is held is an auto-repeat: it fires too.
    const repeat = await shotsAfter(() => page.keyboard.down('Space'));
    await page.keyboard.up('Space');
    expect(repeat[0].includes(flyer.x + kNoseX), `the auto-repeat fired nothing: ${repeat[0]}`);
  });

  await check('a hit raises the score label to 10 and starts the explosion cue', async () => {
    // A row where the shots meet the enemies that fly at y = 20.
    await bringFlyerTo(0, 40);
    const ten = nativeFrame('score-10');
    const explosion = waveSeconds('explosion.wav');
    const others = ['boss_hit.wav', 'boss_rage.wav'].map(waveSeconds);
    expect(others.every((s) => Math.abs(s - explosion) > 0.01), 'the cues are not told apart');
    // One shot in flight at a time: two hits between two looks would show 20, never 10.
    const row = flyer.y + kNoseY - kDrawAbove;
    await waitFor('a hit', async () => {
      const bytes = await canvasBytes(page);
      if (sameRegion(bytes, ten, kScoreBox) === 0) return true;
      if ((await findPicture({top: 0, bytes}, bullet, row)).length === 0) {
        await page.keyboard.press('Space');
      }
      return false;
    });
    const cues = await waitFor('the explosion cue',
      () => page.evaluate(() => (window.__cues.length ? window.__cues : null)));
    expect(Math.abs(cues[0] - explosion) < 0.002,
      `the first cue lasts ${cues[0]} s, the explosion ${explosion} s`);
  });

  // The sounds are most of the page's download: they come in a file of their own, asked for only
  // once the first frame is shown, and each decodes to the game's own wave once the player's
  // first key has let the page make sound.
  const soundSeconds = ['explosion.wav', 'boss_hit.wav', 'boss_rage.wav'].map(waveSeconds);
  const soundsDecoded = (tab) => waitFor('the three sounds decoded', () => tab.evaluate(
    () => window.__decoded.length >= 3 && window.__decoded));
  const sameSounds = (decoded) => decoded.length === soundSeconds.length &&
    soundSeconds.every((s) => decoded.some((d) => Math.abs(d - s) < 0.002));
  await check('the sounds are fetched after the first frame and decode to the game\'s waves',
    async () => {
    const decoded = await soundsDecoded(page);
    expect(sameSounds(decoded), `decoded ${decoded} s, the game's waves last ${soundSeconds} s`);
    const [asked, first] = await page.evaluate(() => [performance.getEntriesByType('resource')
      .filter((r) => /\/quarvelingdrome\.sounds\.js$/.test(r.name)).map((r) => r.startTime),
    window.__firstAt]);
    expect(asked.length === 1 && asked[0] >= first,
      `the sounds were asked for at ${asked} ms, the first frame shown at ${first} ms`);
  });

  await check('the sound rests while no cue plays and wakes for the next cue', async () => {
    const rests = () => page.evaluate(() => window.__audio.state === 'suspended');
    await waitFor('the audio context to rest after the first cue', rests);
    const [cues, states] = await page.evaluate(() => [window.__cues.length,
      window.__audioStates.length]);
    await waitFor('another cue', async () => {
      await page.keyboard.press('Space');
      return page.evaluate((n) => window.__cues.length > n, cues);
    });
    // Resuming takes a turn of the audio thread: until then the context still reads suspended.
    await waitFor('the audio context to run for the cue', () => page.evaluate(
      (n) => window.__audioStates.slice(n).includes('running'), states));
    await waitFor('the audio context to rest again', rests);
  });

  await check('the keys, shots and cues made no second audio context', async () => {
    // (Unless the first one's sound device failed, which a busy machine can make happen: then
    // the page made a new one, as the next check shows.)
    const [made, failed] = await page.evaluate(() => [window.__audioMade, window.__audioErrors]);
    expect(made.length === 1 + failed,
      `${made.length} audio contexts were made, ${failed} failed: ` + JSON.stringify(made));
  });

  await check('after its sound device fails, the next cue plays on a new audio context', async () => {
    const [made, cues] = await page.evaluate(() => {
      window.__audio.dispatchEvent(new Event('error'));
      return [window.__audioMade.length, window.__cues.length];
    });
    await waitFor('a cue after the failure', async () => {
      await page.keyboard.press('Space');
      return page.evaluate((n) => window.__cues.length > n, cues);
    });
    const now = await page.evaluate(() => window.__audioMade.length);
    expect(now === made + 1, `${now - made} audio contexts were made for the cue`);
    await waitFor('the new audio context to run for the cue', () => page.evaluate(
      () => window.__audioStates.includes('running')));
  });

  await check('a hidden tab paints nothing while the scroll goes on', async () => {
    // How far the background has scrolled: the sky's top rows, right of the label, are the
    // picture's top rows shifted left by the scroll and wrapped round. The top row alone has few
    // colours and fits several scrolls; its top four rows, every pixel of them, fit only one.
    const kSkyRows = 4;
    const scrolled = async (bytes) => {
      const [shift] = await skyScrolls({top: 0, bytes: bytes.subarray(0, kSkyRows * W * 4)}, 0,
        kSkyRows - 1, 520, W);
      if (shift === undefined) throw new Error('the top rows are not the sky picture');
      return shift;
    };
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', {value: h, configurable: true});
      Object.defineProperty(document, 'visibilityState', {value: h ? 'hidden' : 'visible',
        configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    const before = await scrolled(await canvasBytes(page));
    await setHidden(true);
    const frames = await frameCount(page);
    const startedAt = Date.now();
    await page.evaluate(() => new Promise((r) => setTimeout(r, 1000)));
    const hiddenFor = Date.now() - startedAt;
    expect(await frameCount(page) === frames, 'frames were painted while the tab was hidden');
    await setHidden(false);
    await waitFor('a frame once shown', async () => (await frameCount(page)) > frames);
    const after = await scrolled(await canvasBytes(page));
    // A scroll tick every 50 ms; allow for a slow machine, but not for a clock that stood still.
    const moved = (after - before + W) % W;
    expect(moved >= Math.floor(hiddenFor / 50 / 4),
      `the background scrolled ${moved} px over ${hiddenFor} ms hidden`);
  });

  await check('arrows and space never scrolled the page: it has nothing to scroll', async () => {
    const scroll = await page.evaluate(() => ({
      x: window.scrollX, y: window.scrollY,
      room: document.documentElement.scrollHeight - window.innerHeight}));
    expect(scroll.room <= 0, `the page is ${scroll.room} px taller than the window`);
    expect(scroll.x === 0 && scroll.y === 0, `scrolled to (${scroll.x}, ${scroll.y})`);
  });

  // ---- Every screen and every input ------------------------------------------------------------
  // A fresh game page in a viewport of its own, looked at as the first one is.
  async function openGame(viewport, before) {
    const p = await browser.newPage();
    p.on('console', (m) => {
      if (m.type() === 'error') errors.push(m.text());
    });
    p.on('pageerror', (e) => errors.push(e.message));
    await p.setViewport(viewport);
    await p.evaluateOnNewDocument(instrumentPage);
    if (before) await p.evaluateOnNewDocument(before);
    await p.goto(`http://127.0.0.1:${port}/site/`);
    await waitFor('the game on a new page', () => p.evaluate(() => window.__frames >= 2));
    return p;
  }
  // Keeps the top rows of every frame while `press` holds, until `await done(band)`; then
  // `release`.
  async function watchWhile(p, press, release, done) {
    await keepBands(p, 0, 100);
    await press();
    const bands = [];
    await waitFor('the flyer to move', async () => {
      const taken = await takeBands(p);
      bands.push(...taken);
      return someOf(taken, done);
    });
    await release();
    await p.evaluate(() => {
      window.__keep = null;
    });
    return bands;
  }
  // The flyer went right along row y in 10 px steps, one a controls tick, at least `least` px.
  async function expectTenPixelSteps(bands, y, least) {
    const seen = await flyerFrames(bands, y);
    expect(seen.length >= 3, `saw the flyer in only ${seen.length} frames`);
    for (let i = 1; i < seen.length; i++) {
      if (seen[i].frame !== seen[i - 1].frame + 1) continue;
      const step = seen[i].x - seen[i - 1].x;
      expect(step === 0 || step === kStep, `a frame moved the flyer by ${step} px`);
    }
    const went = seen[seen.length - 1].x - seen[0].x;
    expect(went >= least, `the flyer went only ${went} px`);
  }
  // The flyer stands still for ten frames (an enemy may hide it for a few: locate looks again).
  async function expectStill(p, what) {
    await twoFramesLater(p);
    const a = await locate(p);
    const frames = await frameCount(p);
    await waitFor('ten frames', async () => (await frameCount(p)) > frames + 10);
    const b = await locate(p);
    expect(a.x === b.x && a.y === b.y,
      `${what}: the flyer went on from (${a.x}, ${a.y}) to (${b.x}, ${b.y})`);
  }
  // Space key-downs stop: none in the ten frames after the release.
  async function expectNoMoreShots(p, what) {
    await twoFramesLater(p);
    const count = await p.evaluate(() => window.__spaceDowns.length);
    const frames = await frameCount(p);
    await waitFor('ten frames', async () => (await frameCount(p)) > frames + 10);
    const now = await p.evaluate(() => window.__spaceDowns.length);
    expect(now === count, `${what}: ${now - count} more space key-downs`);
  }
  // A held fire button: one key-down at the press, the next not before 500 ms, and the repeats
  // then every 33 ms, none ahead of it (lower bounds only: a busy machine is slower).
  async function expectFireRepeat(p, pressedAt) {
    const downs = await waitFor('three repeats', () => p.evaluate((from) => {
      const after = window.__spaceDowns.slice(from);
      return after.length >= 4 ? after : null;
    }, pressedAt));
    expect(downs[1] - downs[0] >= 500, `the first repeat came ${downs[1] - downs[0]} ms after`);
    for (let i = 2; i < downs.length; i++) {
      expect(downs[i] - downs[0] >= 500 + (i - 1) * 33,
        `repeats sooner than every 33 ms: ${downs.map((t) => Math.round(t - downs[0]))}`);
    }
  }
  const rectOf = (p, id) => p.evaluate((name) => {
    const r = document.getElementById(name).getBoundingClientRect();
    return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width,
      height: r.height, x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2,
      shown: r.width > 0 && getComputedStyle(document.getElementById(name)).display !== 'none'};
  }, id);
  const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 &&
      a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;

  const viewports = [
    {name: 'phone upright', width: 360, height: 640, deviceScaleFactor: 3},
    {name: 'phone sideways', width: 640, height: 360, deviceScaleFactor: 3},
    {name: 'long phone sideways', width: 780, height: 360, deviceScaleFactor: 3},
    {name: 'tablet upright', width: 768, height: 1024, deviceScaleFactor: 1},
    {name: 'tablet sideways (4:3)', width: 1024, height: 768, deviceScaleFactor: 1},
    {name: 'laptop', width: 1366, height: 768, deviceScaleFactor: 1},
    {name: 'laptop, scale 3', width: 1280, height: 800, deviceScaleFactor: 3},
    {name: 'full HD', width: 1920, height: 1080, deviceScaleFactor: 1},
    {name: '4K', width: 3840, height: 2160, deviceScaleFactor: 1},
  ];
  await check('on every screen the whole scene shows, 4:3, centred, as large as fits, with its ' +
      '800 x 600 pixels; nothing scrolls; the touch controls cover the least of it', async () => {
    const p = await openGame({width: 360, height: 640, deviceScaleFactor: 3, hasTouch: true,
      isMobile: true});
    const cdp = await p.createCDPSession();
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: 5, y: 5}]});
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    for (const v of viewports) {
      // A mobile viewport throughout (a change of it would reload the page): the page's own
      // viewport line decides its width.
      await p.setViewport({...v, hasTouch: true, isMobile: true});
      // Laid out for this size: the margins the page placed its controls by are this size's.
      await waitFor(`the ${v.name} layout`, () => p.evaluate((w, h) => {
        const style = document.body.style;
        const scale = Math.min(w / 800, h / 600);
        return window.innerWidth === w && window.innerHeight === h &&
            style.getPropertyValue('--margin-x') === `${Math.round((w - 800 * scale) / 2)}px` &&
            style.getPropertyValue('--margin-y') === `${Math.round((h - 600 * scale) / 2)}px`;
      }, v.width, v.height));
      await p.mouse.wheel({deltaY: 500});
      const f = await p.evaluate(() => {
        const scene = document.getElementById('scene');
        const r = scene.getBoundingClientRect();
        const root = document.documentElement;
        return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width,
          height: r.height, vw: innerWidth, vh: innerHeight, pixels: [scene.width, scene.height],
          room: [root.scrollWidth - innerWidth, root.scrollHeight - innerHeight],
          scrolled: [scrollX, scrollY], rendering: getComputedStyle(scene).imageRendering,
          controls: document.body.className.match(/controls-(\w+)/)[1],
          opacity: getComputedStyle(document.getElementById('touch')).opacity};
      });
      const where = `${v.name} ${v.width} x ${v.height}: ${JSON.stringify(f)}`;
      expect(f.pixels[0] === W && f.pixels[1] === H, `${where}: the canvas's pixels changed`);
      expect(f.left >= -0.5 && f.top >= -0.5 && f.right <= f.vw + 0.5 && f.bottom <= f.vh + 0.5,
        `${where}: the scene is cut off`);
      expect(Math.abs(f.width - f.height * 4 / 3) <= 1, `${where}: not 4:3`);
      expect(Math.abs(f.width - f.vw) <= 1 || Math.abs(f.height - f.vh) <= 1,
        `${where}: the scene could be larger`);
      expect(Math.abs(f.left - (f.vw - f.right)) <= 1 && Math.abs(f.top - (f.vh - f.bottom)) <= 1,
        `${where}: not centred`);
      expect(f.room.every((r) => r <= 0) && f.scrolled.every((s) => s === 0),
        `${where}: the page scrolls`);
      expect(f.rendering === 'pixelated', `${where}: scaled with ${f.rendering}`);
      const scene = {left: f.left, top: f.top, right: f.right, bottom: f.bottom};
      for (const id of ['dpad', 'fire']) {
        const r = await rectOf(p, id);
        expect(r.shown && r.left >= 0 && r.top >= 0 && r.right <= f.vw + 0.5 &&
            r.bottom <= f.vh + 0.5, `${where}: the ${id} is not all on the screen: ${JSON.stringify(r)}`);
        if (f.controls !== 'over') {
          expect(!overlap(r, scene), `${where}: the ${id} covers the scene`);
        }
      }
      if (f.controls === 'over') expect(f.opacity === '0.5', `${where}: opaque controls`);
      // Beside the scene whenever the screen is wide enough to hold them there.
      if (f.vw >= f.vh * 4 / 3 + 2 * 160) {
        expect(f.controls === 'beside', `${where}: the controls are not beside the scene`);
      }
      if (process.env.QUARVELINGDROME_WEB_SHOTS) {
        await p.screenshot({path: path.join(process.env.QUARVELINGDROME_WEB_SHOTS,
          `${v.width}x${v.height}.png`)});
      }
    }
    await p.close();
  });

  await check('touch: the controls come with the first touch; a held direction moves the flyer ' +
      '10 px a controls tick; fire while steering; sliding off, a lost touch or a hidden page ' +
      'lets go', async () => {
    const p = await openGame({width: 1280, height: 720, hasTouch: true});
    const cdp = await p.createCDPSession();
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent',
      {type, touchPoints: points.map(([id, x, y]) => ({id, x, y}))});
    await p.mouse.click(640, 360);  // a mouse brings no controls
    await twoFramesLater(p);
    expect(!(await rectOf(p, 'dpad')).shown, 'the touch controls show without a touch');
    await touch('touchStart', [[1, 640, 360]]);
    await touch('touchEnd', []);
    const pad = await waitFor('the touch controls', async () => {
      const r = await rectOf(p, 'dpad');
      return r.shown ? r : null;
    });
    const fire = await rectOf(p, 'fire');
    const right = [pad.x + pad.width * 0.35, pad.y];

    // Right on the d-pad, then the fire button with a second finger: the flyer goes on moving
    // while the shots leave its nose.
    await bringFlyerTo(0, 0, p);
    let pressedAt = 0;
    const bands = await watchWhile(p, async () => {
      await touch('touchStart', [[1, ...right]]);
      await waitFor('the flyer to set off', async () =>
        (await p.evaluate(() => window.__arrows.join())) === '0,0,0,1');
      pressedAt = await p.evaluate(() => window.__spaceDowns.length);
      await touch('touchStart', [[1, ...right], [2, fire.x, fire.y]]);
    }, async () => {}, async (b) => (await xsOn(b, 0)).some((x) => x >= 200));
    await expectTenPixelSteps(bands, 0, 100);
    const shotRow = kNoseY - kDrawAbove;
    expect(await someOf(bands, async (b) => (await findPicture(b, bullet, shotRow)).length > 0),
      'no shot flew while steering');
    await expectFireRepeat(p, pressedAt);

    // Both fingers still down; the browser takes the touch away: everything lets go.
    await touch('touchCancel', []);
    expect((await p.evaluate(() => window.__arrows.join())) === '0,0,0,0',
      'a lost touch left an arrow held');
    await expectStill(p, 'after the lost touch');
    await expectNoMoreShots(p, 'after the lost touch');

    // A finger that slides off the d-pad lets go, though it still touches the screen.
    await touch('touchStart', [[3, ...right]]);
    await waitFor('the right arrow', async () =>
      (await p.evaluate(() => window.__arrows.join())) === '0,0,0,1');
    await touch('touchMove', [[3, pad.x, pad.top - 40]]);
    expect((await p.evaluate(() => window.__arrows.join())) === '0,0,0,0',
      'the arrow stays held off the d-pad');
    await expectStill(p, 'a finger off the d-pad');
    await touch('touchEnd', []);

    // A finger on the d-pad and the fire button while the page is hidden (another app in front):
    // everything lets go, and stays let go when the page shows again under the same fingers.
    await touch('touchStart', [[4, ...right], [5, fire.x, fire.y]]);
    await waitFor('the right arrow and fire', async () =>
      (await p.evaluate(() => window.__arrows.join())) === '0,0,0,1');
    const showPage = (shown) => p.evaluate((visible) => {
      Object.defineProperty(document, 'hidden', {value: !visible, configurable: true});
      Object.defineProperty(document, 'visibilityState',
        {value: visible ? 'visible' : 'hidden', configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    }, shown);
    await showPage(false);
    expect((await p.evaluate(() => window.__arrows.join())) === '0,0,0,0',
      'a hidden page left an arrow held');
    await showPage(true);
    await expectStill(p, 'after the page was hidden');
    await expectNoMoreShots(p, 'after the page was hidden');
    await touch('touchEnd', []);
    await p.close();
  });
  // The Gamepad API is the page's boundary, and the stand-in plays the browser's part:
  // navigator.getGamepads hands the page the pads the test sets (and counts the reads), and the
  // browser tells the page that a pad came or went only while the page listens for that; a page
  // that starts listening hears at once what changed since it last heard (Chromium compares the
  // pads with those it last showed the page). The test says when a pad came or went with
  // __padsChanged; __padListeners counts the page's connection listeners.
  function standInPads() {
    window.__pads = [];
    window.__padReads = 0;
    window.__padListeners = 0;
    let shown = false;  // the page last heard of a pad there
    Navigator.prototype.getGamepads = function() {
      window.__padReads++;
      return window.__pads;
    };
    window.__padsChanged = () => {
      const there = window.__pads.length > 0;
      if (!window.__padListeners || there === shown) return;
      shown = there;
      window.dispatchEvent(new Event(there ? 'gamepadconnected' : 'gamepaddisconnected'));
    };
    const isPadEvent = (type) => type === 'gamepadconnected' || type === 'gamepaddisconnected';
    const add = window.addEventListener;
    const remove = window.removeEventListener;
    window.addEventListener = function(type, ...rest) {
      add.call(this, type, ...rest);
      if (isPadEvent(type) && ++window.__padListeners === 1) window.__padsChanged();
    };
    window.removeEventListener = function(type, ...rest) {
      remove.call(this, type, ...rest);
      if (isPadEvent(type)) --window.__padListeners;
    };
  }
  // One standard-mapping pad with these buttons down and these axes, or none.
  const setPad = (p, pad) => p.evaluate((state) => {
    window.__pads = state ? [{index: 0, id: 'stand-in pad', connected: true, mapping: 'standard',
      timestamp: performance.now(), axes: state.axes || [0, 0, 0, 0],
      buttons: Array.from({length: 17}, (_, i) => {
        const down = (state.down || []).includes(i);
        return {pressed: down, touched: down, value: down ? 1 : 0};
      })}] : [];
  }, pad);
  const kSouth = 0;
  const kPadUp = 12;
  const kPadDown = 13;
  const kPadRight = 15;
  // The first row of the flyer's 10 px grid that is clear of the score label.
  const kBelowLabel = Math.ceil((kScoreBox.y + kScoreBox.h) / kStep) * kStep;
  // The arrows the game is given, once the page has had a turn or two to read the pad.
  async function arrowsAfterTurns(p) {
    await twoFramesLater(p);
    return p.evaluate(() => window.__arrows.join());
  }

  await check('gamepad: read only while one is connected; no listening for one while the keys ' +
      'are in use, a pad that came meanwhile heard once they are still; its d-pad and left stick ' +
      '(dead zone, diagonals) hold the arrows; the south button fires and repeats; gone, it lets go',
  async () => {
    const p = await openGame({width: 1024, height: 768}, standInPads);
    const listeners = () => p.evaluate(() => window.__padListeners);
    expect(await listeners() > 0, 'a page nobody plays does not listen for pads');
    const reads = await p.evaluate(() => window.__padReads);
    await twoFramesLater(p);
    await twoFramesLater(p);
    expect(await p.evaluate(() => window.__padReads) === reads,
      'the page reads pads with none connected');

    // A key stops the listening (a listening page keeps the browser polling its devices); the
    // pad plugged in just after it is heard once the keys have been still for a while.
    await p.keyboard.press('ShiftLeft');
    expect(await listeners() === 0, 'the page listens for pads while the keys are in use');
    const bands = await watchWhile(p, async () => {
      await setPad(p, {down: [kPadRight]});
      await p.evaluate(() => window.__padsChanged());
    }, () => setPad(p, {}), async (b) => (await xsOn(b, 0)).some((x) => x >= 100));
    await expectTenPixelSteps(bands, 0, 50);
    expect(await arrowsAfterTurns(p) === '0,0,0,0', 'the d-pad\'s release left an arrow held');

    // The stick: up, down, left, right as the game's arrow numbers go.
    for (const [axes, want] of [
      [[0.15, -0.15], '0,0,0,0'],  // inside the dead zone
      [[0.95, 0.1], '0,0,0,1'],
      [[0.7, 0.7], '0,1,0,1'],    // a diagonal holds two arrows
      [[-0.6, -0.6], '1,0,1,0'],
      [[0.05, -1], '1,0,0,0'],
      [[-0.4, 0.05], '0,0,1,0'],
    ]) {
      await setPad(p, {axes: [...axes, 0, 0]});
      const got = await arrowsAfterTurns(p);
      expect(got === want, `stick at ${axes}: arrows ${got}, not ${want}`);
    }
    await setPad(p, {axes: [0.6, 0, 0, 0], down: [kPadUp]});  // the d-pad and the stick together
    expect(await arrowsAfterTurns(p) === '1,0,0,1', 'the d-pad and the stick do not add up');
    await setPad(p, {});

    const pressedAt = await p.evaluate(() => window.__spaceDowns.length);
    await setPad(p, {down: [kSouth]});
    await expectFireRepeat(p, pressedAt);
    await setPad(p, {});
    await expectNoMoreShots(p, 'after the south button\'s release');

    // Gone while holding down and fire, after a key: a connected pad is listened to whatever
    // the keys do, so it lets go at once; and the page stops reading. (Down, to below the score
    // label: a flyer under it cannot be told from the picture, and the one above ends near it.)
    await setPad(p, {down: [kPadDown, kSouth]});
    await waitFor('the pad to take the flyer below the score label', async () =>
      firstFlyer({top: 0, bytes: await canvasBytes(p)}, kBelowLabel, 540, kStep, kLimitLow, 700));
    await p.keyboard.press('ShiftLeft');
    const held = await p.evaluate(() => {
      window.__pads = [];
      window.__padsChanged();
      return window.__arrows.join();
    });
    expect(held === '0,0,0,0', `a pad gone still holds ${held}`);
    await expectStill(p, 'the pad gone');
    await expectNoMoreShots(p, 'the pad gone');
    const readsGone = await p.evaluate(() => window.__padReads);
    await twoFramesLater(p);
    expect(await p.evaluate(() => window.__padReads) === readsGone,
      'the page goes on reading pads when none is left');
    await p.close();
  });

  await check('fullscreen: the button enters, the F key leaves, the scene fills the screen; ' +
      'without the API there is no button', async () => {
    const p = await openGame({width: 1024, height: 640});
    const inFullscreen = () => p.evaluate(() => document.fullscreenElement !== null);
    await p.click('#fullscreen');
    await waitFor('fullscreen', inFullscreen);
    const f = await waitFor('the scene fitted to the screen', () => p.evaluate(() => {
      const r = document.getElementById('scene').getBoundingClientRect();
      const fits = Math.abs(r.width - Math.min(innerWidth, innerHeight * 4 / 3)) <= 1 &&
          Math.abs(r.height - Math.min(innerHeight, innerWidth * 3 / 4)) <= 1;
      return fits ? {w: r.width, h: r.height, vw: innerWidth, vh: innerHeight} : null;
    }));
    expect(f.vw > 0 && f.vh > 0, JSON.stringify(f));
    await p.keyboard.press('KeyF');
    await waitFor('fullscreen to end', async () => !(await inFullscreen()));
    await p.close();

    const none = await openGame({width: 1024, height: 640}, () => {
      delete Element.prototype.requestFullscreen;
      delete Element.prototype.webkitRequestFullscreen;
      Object.defineProperty(Document.prototype, 'fullscreenEnabled', {get: () => false});
    });
    const button = await rectOf(none, 'fullscreen');
    expect(!button.shown, 'a fullscreen button shows without the Fullscreen API');
    await none.close();
  });

  // ---- Installed and played offline -----------------------------------------------------------
  // A copy of the page on a plain static host of its own (an origin of its own, so nothing of the
  // other pages is kept for it; not a private window, where the browser installs nothing): one
  // visit; then the host gone and the tab offline; then a new build at the same address.
  const webSource = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'src',
    'shell', 'web');
  const writeWorker = (site) => execFileSync('python3', [path.join(webSource,
    'service_worker.py'), path.join(webSource, 'service_worker.js'), site]);
  const stopServer = (host) => new Promise((resolve) => {
    host.server.once('exit', resolve);
    host.server.kill();
  });
  // Asks the browser to look for a new service worker now (as it does when the page is opened)
  // and says what became of it: 'activated', 'redundant' (it failed to install) or 'none'.
  const updateWorker = (p) => p.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return new Promise((resolve) => {
      let found = false;
      registration.addEventListener('updatefound', () => {
        found = true;
        const worker = registration.installing;
        const settled = () => {
          if (worker.state === 'activated' || worker.state === 'redundant') resolve(worker.state);
        };
        worker.addEventListener('statechange', settled);
        settled();
      }, {once: true});
      registration.update().then(() => {
        if (!found && !registration.installing) resolve('none');
      }, () => {
        if (!found) resolve('none');
      });
    });
  });
  const keptCaches = (p) => p.evaluate(() => caches.keys());
  const keptStyle = (p) => p.evaluate(() => fetch('page.css').then((r) => r.text()));

  await check('offline: after one visit the service worker keeps the page, which opens and plays ' +
      'with no network and can be installed; a new build replaces what it kept, a half-copied ' +
      'one does not', async () => {
    const site = mkdtempSync(path.join(os.tmpdir(), 'quarvelingdrome-offline-'));
    cpSync(path.join(webDir, 'site'), site, {recursive: true});
    let host = await startServer(site);
    const address = `http://127.0.0.1:${host.port}/`;
    let p = null;
    try {
      // The worker is written from the page's bytes alone: the same files, the same worker.
      const built = readFileSync(path.join(site, 'service-worker.js'));
      writeWorker(site);
      expect(built.equals(readFileSync(path.join(site, 'service-worker.js'))),
        'the service worker came out differently from the same files');

      p = await browser.newPage();
      const pageErrors = [];
      p.on('pageerror', (e) => pageErrors.push(e.message));
      await p.evaluateOnNewDocument(instrumentPage);
      await p.goto(address);
      await waitFor('the service worker to control the page',
        () => p.evaluate(() => navigator.serviceWorker.controller !== null));
      const cdp = await p.createCDPSession();
      const manifest = await cdp.send('Page.getAppManifest');
      expect(manifest.errors.length === 0, `the manifest: ${JSON.stringify(manifest.errors)}`);
      const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
      expect(installabilityErrors.length === 0,
        `not installable: ${JSON.stringify(installabilityErrors)}`);
      const [firstCache] = await keptCaches(p);

      // No network: the host gone, the tab offline. The page opens, shows its first frame and
      // fires.
      const offline = (on) => cdp.send('Network.emulateNetworkConditions',
        {offline: on, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
      await stopServer(host);
      await cdp.send('Network.enable');
      await offline(true);
      await p.reload();
      expect(await p.title() === 'quarvelingdrome', 'the page did not open offline');
      const first = fromBase64(await waitFor('the first frame offline',
        () => p.evaluate((encoder) => window.__first && eval(`(${encoder})`)(window.__first),
          base64InPageText)));
      expect(sameRegion(first, nativeFrame('start'), {x: 0, y: 0, w: W, h: H}) === 0,
        'the first frame offline differs');
      await bringFlyerTo(140, 170, p);
      shotRow = flyer.y + kNoseY - kDrawAbove;
      const shot = await shotsAfter(() => p.keyboard.press('Space'), p);
      expect(shot[0].includes(flyer.x + kNoseX), `no shot from the nose offline: ${shot[0]}`);

      // A new build, its style sheet changed; first found half copied to the host: the new
      // service worker beside the old style sheet. It does not install, and the whole old build
      // stays kept.
      const style = path.join(site, 'page.css');
      const oldStyle = readFileSync(style);
      writeFileSync(style, Buffer.concat([oldStyle, Buffer.from('/* rebuilt */\n')]));
      writeWorker(site);
      writeFileSync(style, oldStyle);
      host = await startServer(site, host.port);
      await offline(false);
      expect(await updateWorker(p) === 'redundant', 'a half-copied build was taken');
      expect((await keptCaches(p)).join() === firstCache, 'the kept build changed');
      expect(!(await keptStyle(p)).includes('rebuilt'), 'the new style sheet is kept');

      // The copy completed: the new build replaces the old one, and plays offline. Its file is
      // newer than the one the browser fetched a moment ago, as a later build's is: the server
      // tells changes by the file's time in whole seconds, and within the same second it would
      // answer the worker's revalidation with "not modified" and the old bytes.
      writeFileSync(style, Buffer.concat([oldStyle, Buffer.from('/* rebuilt */\n')]));
      const later = new Date(statSync(style).mtimeMs + 2000);
      utimesSync(style, later, later);
      expect(await updateWorker(p) === 'activated', 'the new build did not take over');
      const caches = await keptCaches(p);
      expect(caches.length === 1 && caches[0] !== firstCache,
        `kept ${JSON.stringify(caches)}, at first ${firstCache}`);
      await stopServer(host);
      await offline(true);
      await p.reload();
      await waitFor('ten frames of the new build offline',
        () => p.evaluate(() => window.__frames >= 10));
      expect((await keptStyle(p)).includes('rebuilt'), 'offline, the old style sheet is served');
      expect(pageErrors.length === 0, pageErrors.join(' | '));
    } finally {
      if (p) await p.close();
      if (host.server.exitCode === null && host.server.signalCode === null) await stopServer(host);
      rmSync(site, {recursive: true, force: true});
    }
  });

  await check('the console shows no error', async () => {
    // The browser's own word when a context's sound device fails (the page then makes a new one,
    // checked above) is no error of the page's, once for each context that failed.
    const deviceFailed = 'The AudioContext encountered an error from the audio device or the ' +
      'WebAudio renderer.';
    let allowed = await page.evaluate(() => window.__audioErrors);
    const ours = errors.filter((e) => !(e === deviceFailed && allowed-- > 0));
    expect(ours.length === 0, ours.join(' | '));
  });

  await check('every scene in the browser equals the Linux program\'s frame', async () => {
    const scenes = await browser.newPage();
    scenes.on('pageerror', (e) => errors.push(e.message));
    await scenes.goto(`http://127.0.0.1:${port}/scenes/scenes.html`);
    await waitFor('the scene page', () => scenes.evaluate(() => window.scenesReady === true));
    const count = await scenes.evaluate(() => Module._scene_count());
    expect(count >= 9, `only ${count} scenes`);
    for (let i = 0; i < count; i++) {
      const name = await scenes.evaluate((n) => Module.UTF8ToString(Module._scene_name(n)), i);
      await scenes.evaluate((n) => Module._show_scene(n), i);
      const differ = sameRegion(await canvasBytes(scenes), nativeFrame(name),
        {x: 0, y: 0, w: W, h: H});
      expect(differ === 0, `${name}: ${differ} pixels differ`);
    }
    await scenes.close();
  });

  await check('opened straight from disk (file://) in a browser without Web Audio, the page plays',
    async () => {
    const local = await browser.newPage();
    const localErrors = [];
    local.on('pageerror', (e) => localErrors.push(e.message));
    local.on('console', (m) => {
      if (m.type() === 'error') localErrors.push(m.text());
    });
    await local.evaluateOnNewDocument(() => {
      delete window.AudioContext;
      delete window.webkitAudioContext;
    });
    await local.evaluateOnNewDocument(instrumentPage);
    await local.goto(pathToFileURL(path.join(webDir, 'site', 'index.html')).href);
    await waitFor('ten frames from disk', () => local.evaluate(() => window.__frames >= 10));
    for (let i = 0; i < 5; i++) await local.keyboard.press('Space');  // would start the sound
    const frames = await local.evaluate(() => window.__frames);
    await waitFor('ten more frames', () => local.evaluate((f) => window.__frames >= f + 10, frames));
    const first = fromBase64(await local.evaluate(
        (encoder) => eval(`(${encoder})`)(window.__first), base64InPageText));
    expect(sameRegion(first, nativeFrame('start'), {x: 0, y: 0, w: W, h: H}) === 0,
      'the first frame from disk differs');
    expect(localErrors.length === 0, localErrors.join(' | '));
    await local.close();
  });

  await check('opened from disk (file://), the page has its sounds too', async () => {
    const local = await browser.newPage();
    const localErrors = [];
    local.on('pageerror', (e) => localErrors.push(e.message));
    await local.evaluateOnNewDocument(instrumentPage);
    await local.goto(pathToFileURL(path.join(webDir, 'site', 'index.html')).href);
    await waitFor('a frame from disk', () => local.evaluate(() => window.__frames >= 1));
    await local.keyboard.press('ArrowLeft');  // lets the page make sound
    const decoded = await soundsDecoded(local);
    expect(sameSounds(decoded), `from disk decoded ${decoded} s, the waves last ${soundSeconds} s`);
    expect(localErrors.length === 0, localErrors.join(' | '));
    await local.close();
  });

  await check('a browser without WebAssembly shows a sentence instead of the scene', async () => {
    const old = await browser.newPage();
    await old.evaluateOnNewDocument(() => {
      delete window.WebAssembly;
    });
    await old.goto(`http://127.0.0.1:${port}/site/`);
    const shown = await waitFor('the sentence', () => old.evaluate(() => {
      const notice = document.getElementById('notice').textContent;
      const scene = document.getElementById('scene');
      return notice ? {notice, sceneShown: scene.offsetWidth > 0} : null;
    }));
    expect(/WebAssembly/.test(shown.notice) && !shown.sceneShown,
      `notice "${shown.notice}", scene shown: ${shown.sceneShown}`);
    await old.close();
  });

  // The policy the README promises the page plays under: no inline script or style, WebAssembly
  // compiled from the page's own files only.
  const strictPolicy =
      'default-src \'self\'; script-src \'self\' \'wasm-unsafe-eval\'; style-src \'self\'';

  await check('served under the strict Content-Security-Policy, the page plays and is styled',
    async () => {
    const strict = await serveFiles(path.join(webDir, 'site'),
      {headers: {'Content-Security-Policy': strictPolicy}});
    const tab = await browser.newPage();
    const tabErrors = [];
    tab.on('pageerror', (e) => tabErrors.push(e.message));
    tab.on('console', (m) => {
      if (m.type() === 'error') tabErrors.push(m.text());
    });
    try {
      await tab.evaluateOnNewDocument(instrumentPage);
      await tab.goto(`http://127.0.0.1:${strict.port}/`);
      await waitFor('ten frames under the policy', () => tab.evaluate(() => window.__frames >= 10));
      const first = fromBase64(await tab.evaluate(
          (encoder) => eval(`(${encoder})`)(window.__first), base64InPageText));
      expect(sameRegion(first, nativeFrame('start'), {x: 0, y: 0, w: W, h: H}) === 0,
        'the first frame under the policy differs');
      const seen = await tab.evaluate(() => ({
        background: getComputedStyle(document.body).backgroundColor,
        notice: document.getElementById('notice').textContent}));
      expect(seen.background === 'rgb(16, 16, 24)', `the style sheet did not apply: ${seen.background}`);
      expect(seen.notice === '', `a notice shows: ${seen.notice}`);
      expect(tabErrors.length === 0, tabErrors.join(' | '));
      // The policy was in force: an inline script is refused.
      const inlineRan = await tab.evaluate(() => {
        const script = document.createElement('script');
        script.textContent = 'window.__inlineRan = true;';
        document.head.appendChild(script);
        return window.__inlineRan === true;
      });
      expect(!inlineRan, 'the policy was not in force: an inline script ran');
    } finally {
      await tab.close();
      strict.close();
    }
  });

  // Every way the start can fail shows its sentence; the scene never stays black in silence.
  await check('a page that cannot start says why', async () => {
    const broken = mkdtempSync(path.join(os.tmpdir(), 'quarvelingdrome-broken-'));
    const cutAtHalf = (file) => {
      const full = path.join(broken, file);
      truncateSync(full, Math.floor(readFileSync(full).length / 2));
    };
    const cases = [
      {what: 'the game\'s script cut at half (a broken download)',
        cut: ['quarvelingdrome.js'], sentence: /quarvelingdrome\.js is damaged or incomplete/},
      {what: 'the WebAssembly and its script both cut at half',
        cut: ['quarvelingdrome.wasm', 'quarvelingdrome.wasm.js'], sentence: /quarvelingdrome\.wasm/},
      {what: 'a host policy that refuses WebAssembly', cut: [],
        policy: 'default-src \'self\'', sentence: /Content-Security-Policy.*wasm-unsafe-eval/},
    ];
    try {
      for (const c of cases) {
        rmSync(broken, {recursive: true, force: true});
        cpSync(path.join(webDir, 'site'), broken, {recursive: true});
        c.cut.forEach(cutAtHalf);
        const host = await serveFiles(broken,
          {headers: c.policy ? {'Content-Security-Policy': c.policy} : {}});
        const tab = await browser.newPage();
        try {
          await tab.evaluateOnNewDocument(instrumentPage);
          await tab.goto(`http://127.0.0.1:${host.port}/`);
          const notice = await waitFor(`a sentence for ${c.what}`,
            () => tab.evaluate(() => document.getElementById('notice').textContent));
          expect(c.sentence.test(notice), `${c.what}: "${notice}"`);
          expect(await tab.evaluate(() => window.__frames) === 0, `${c.what}: frames were shown`);
        } finally {
          await tab.close();
          host.close();
        }
      }
    } finally {
      rmSync(broken, {recursive: true, force: true});
    }
  });
} finally {
  await browser.close();
  server.kill();
  judge.stdin.end();
}
console.log(failures === 0 ? 'Browser test passed.' : `${failures} browser check(s) failed.`);
process.exit(failures === 0 ? 0 : 1);
