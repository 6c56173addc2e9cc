// A player's moves on a game page and what they read off its frames: where the flyer stands,
// bringing it to a row, the shots after a key, a held direction's steps, the flyer standing still,
// a held fire button on the page's clock, the boxes of the page's elements.
import {canvasBytes, expect, findPicture, firstFlyer, frameCount, game, keepBands, someOf,
  stopKeeping, takeBands, twoFramesLater, waitFor} from './harness.mjs';

// The flyer's x on one row in a band: each place one of its pictures stands.
export const xsOn = (band, y) => findPicture(band, game.kFlyerPictures, y, game.kFlyerLowLimit,
  700);
// The frames of the bands that show the flyer once on row y, with its x there.
export const flyerFrames = async (bands, y) => (await Promise.all(bands.map(async (b) =>
  ({frame: b.frame, xs: await xsOn(b, y)}))))
    .filter((f) => f.xs.length === 1).map((f) => ({frame: f.frame, x: f.xs[0]}));

// Where the flyer stands now; its corner is always on the 10 px grid from (0, 0). An enemy
// crossing it hides it for a few frames: then look again.
export async function locate(p) {
  const low = game.kFlyerLowLimit;
  return waitFor('the flyer', async () =>
    firstFlyer({top: 0, bytes: await canvasBytes(p)}, low, game.kFlyerLowestY, game.kFlyerStep, low, 700));
}

// Brings the flyer to a row between `low` and `high`: the arrow towards it held for a few frames
// at a time, until it gets there. Returns where it stands.
export async function bringFlyerTo(p, low, high) {
  await twoFramesLater(p);
  let flyer = await locate(p);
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
  return flyer;
}

// The row a bullet from a flyer standing at y is drawn on.
export const shotRowOf = (y) => y + game.kFlyerNoseY - game.kBulletDrawAbove;

// Bullets on row `row`, in the five frames or more after `press` brought a space key-down: for
// each frame, the x of every bullet on it.
export async function shotsAfter(p, row, press) {
  await keepBands(p, row, game.kBulletHeight);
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
  await stopKeeping(p);
  return Promise.all(frames.filter((k) => k.frame > keyAt)
      .map((k) => findPicture(k, game.IDB_BULLET, row)));
}

// Whether a bullet shows on row `row` of any of the bands.
export const findBullet = (bands, row) => someOf(bands,
  async (b) => (await findPicture(b, game.IDB_BULLET, row)).length > 0);

// Keeps the top rows of every frame while `press` holds, until `await done(band)`; then
// `release`. Returns every band seen meanwhile.
export async function watchWhile(p, press, release, done) {
  await keepBands(p, 0, 100);
  await press();
  const bands = [];
  await waitFor('the flyer to move', async () => {
    const taken = await takeBands(p);
    bands.push(...taken);
    return someOf(taken, done);
  });
  await release();
  await stopKeeping(p);
  return bands;
}
// Holds keys until `await done(band)` holds on a frame; returns every band seen while they were
// held (the top 100 rows: the flyer stays there in the arrow checks).
export function holdKeys(p, keys, done) {
  return watchWhile(p, async () => {
    for (const key of keys) await p.keyboard.down(key);
  }, async () => {
    for (const key of keys) await p.keyboard.up(key);
  }, done);
}

// The flyer went right along row y in 10 px steps, one a controls tick, at least `least` px, seen
// in `frames` frames or more. An
// enemy flying across the flyer hides it in some frames: only frames that follow one another and
// both show it are compared.
export async function expectTenPixelSteps(bands, y, least, frames = 3) {
  const seen = await flyerFrames(bands, y);
  expect(seen.length >= frames, `saw the flyer in only ${seen.length} frames`);
  for (let i = 1; i < seen.length; i++) {
    if (seen[i].frame !== seen[i - 1].frame + 1) continue;
    const step = seen[i].x - seen[i - 1].x;
    expect(step === 0 || step === game.kFlyerStep,
      `a frame moved the flyer by ${step} px: ${JSON.stringify(seen.slice(i - 3, i + 2))}`);
  }
  const went = seen[seen.length - 1].x - seen[0].x;
  expect(went >= least, `the flyer went only ${went} px`);
  expect(seen.every((f) => f.x % game.kFlyerStep === 0), `off the ${game.kFlyerStep} px grid: ${seen.map((f) => f.x)}`);
}
// The flyer stands still for ten frames (an enemy may hide it for a few: locate looks again).
export async function expectStill(p, what) {
  await twoFramesLater(p);
  const a = await locate(p);
  const frames = await frameCount(p);
  await waitFor('ten frames', async () => (await frameCount(p)) > frames + 10);
  const b = await locate(p);
  expect(a.x === b.x && a.y === b.y,
    `${what}: the flyer went on from (${a.x}, ${a.y}) to (${b.x}, ${b.y})`);
}
// Space key-downs stop: none in the ten frames after the release.
export async function expectNoMoreShots(p, what) {
  await twoFramesLater(p);
  const count = await p.evaluate(() => window.__spaceDowns.length);
  const frames = await frameCount(p);
  await waitFor('ten frames', async () => (await frameCount(p)) > frames + 10);
  const now = await p.evaluate(() => window.__spaceDowns.length);
  expect(now === count, `${what}: ${now - count} more space key-downs`);
}

// A held fire button, as a player feels it, on the page's clock: it stands while the button is
// pressed, then moves 10 ms at a time, each step taken by a turn of the page before the next (so
// no repeat is ever late). The space key-downs by each moment after the press must be those of
// `table` ([ms after the press, key-downs by then], in order). `press` and `release` work the
// button; the clock runs again before the release.
export async function expectHeldFire(p, table, press, release) {
  const kStepMs = 10;
  const turnAfter = async (move) => {
    const turns = await p.evaluate((ms) => {
      if (ms) window.__clock.advance(ms);
      return window.__turns;
    }, move);
    await waitFor('a turn of the page', () => p.evaluate((t) => window.__turns > t, turns));
  };
  const before = await p.evaluate(() => {
    window.__clock.stand();
    return window.__spaceDowns.length;
  });
  try {
    await press();
    await turnAfter(0);
    let at = 0;
    for (const [ms, want] of table) {
      while (at < ms) {
        const move = Math.min(kStepMs, ms - at);
        await turnAfter(move);
        at += move;
      }
      const got = await p.evaluate((n) => window.__spaceDowns.length - n, before);
      expect(got === want, `${got} space key-downs by ${ms} ms after the press, not ${want}`);
    }
  } finally {
    await p.evaluate(() => window.__clock.run());
    await release();
  }
}

// An element's box on the page, and whether it shows.
export const rectOf = (p, id) => p.evaluate((name) => {
  const element = document.getElementById(name);
  const r = element.getBoundingClientRect();
  return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width,
    height: r.height, x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2,
    shown: r.width > 0 && getComputedStyle(element).display !== 'none'};
}, id);
// Whether two boxes share more than a rounding's worth of area.
export const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 &&
    a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
