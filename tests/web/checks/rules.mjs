// The game's rules as the page shows them: its first frame and every scene pixel for pixel as the
// Linux program draws them, the arrows' 10 px steps and limits, a space key-down's bullet (and
// none for Alt+Space), a hit's 10 points and cue, the scroll going on in a hidden tab, and keys
// that never scroll the page.
import {W, canvasBytes, check, closePage, expect, findPicture, firstFrame, flyerAt,
  frameCount, game, gamePage, keepBands, nativeFrame, port, sameRegion, skyScrolls, someOf,
  takeBands, waitFor, waveSeconds} from '../lib/harness.mjs';
import {bringFlyerTo, expectTenPixelSteps, holdKeys, shotRowOf, shotsAfter, xsOn} from
  '../lib/play.mjs';

export default async function rules() {
  // Shorter than the page, so that arrows and space would scroll it if the game let them.
  const page = await gamePage({viewport: {width: 820, height: 420}});
  const scoreBox = {x: game.kScoreLabelLeft, y: game.kScoreLabelTop, w: game.kScoreLabelWidth,
    h: game.kScoreLabelHeight};

  await check('the first frame is the Linux program\'s first frame, pixel for pixel', async () => {
    const first = await firstFrame(page);
    expect(sameRegion(first, nativeFrame('start')) === 0, 'the first frame differs from the native one');
    expect(await flyerAt({top: 0, bytes: first}, 0, 0), 'the flyer is not at (0, 0)');
    // The sky unscrolled: each pixel is the sky picture's at the same place.
    for (const [x, y] of [[300, 0], [700, 3], [799, 9]]) {
      const row = {top: y, bytes: first.subarray(y * W * 4, (y + 1) * W * 4)};
      expect((await skyScrolls(row, y, y, x, x + 1)).includes(0),
        `(${x}, ${y}) is not the sky's colour`);
    }
    const box = first.subarray((scoreBox.y * W + scoreBox.x) * 4);
    const labelRgb = game.kLabelBoxRgb.split(' ').map(Number);
    expect([0, 1, 2].every((c) => box[c] === labelRgb[c]), 'no score label box at the top');
  });

  await check('held arrows move the flyer 10 px a controls tick, right and back to its limits',
    async () => {
      const right = await holdKeys(page, ['ArrowRight'],
        async (b) => (await xsOn(b, 0)).some((x) => x >= 100));
      await expectTenPixelSteps(right, 0, 90, 5);
      // Up and left together until it stands at its lowest x and y.
      const low = game.kFlyerLowLimit;
      const corner = await holdKeys(page, ['ArrowUp', 'ArrowLeft'], (b) => flyerAt(b, low, low));
      const last = corner[corner.length - 1];
      const cornerFrames = await frameCount(page);  // ticks go on
      await waitFor('ten frames', async () => (await frameCount(page)) > cornerFrames + 10);
      const now = {top: 0, bytes: await canvasBytes(page)};
      expect(await flyerAt(last, low, low) && await flyerAt(now, low, low),
        'the flyer went past its limits');
    });

  await check('a space key-down fires one bullet from the nose; Alt+Space fires none', async () => {
    // A row that no enemy crosses (they fly at 20, 100, 200, 250 and 500, 47 pixels tall), so no
    // shot is hidden or spent on one.
    const flyer = await bringFlyerTo(page, 140, 170);
    const row = shotRowOf(flyer.y);
    const nose = flyer.x + game.kFlyerNoseX;
    await keepBands(page, row, game.kBulletHeight);  // the old shots fly off first
    await waitFor('no bullet on the row', async () => someOf(await takeBands(page),
      async (k) => (await findPicture(k, game.IDB_BULLET, row)).length === 0));
    const alt = await shotsAfter(page, row, async () => {
      await page.keyboard.down('Alt');
      await page.keyboard.press('Space');
      await page.keyboard.up('Alt');
    });
    expect(alt.every((xs) => xs.length === 0), `Alt+Space fired: ${JSON.stringify(alt)}`);
    const shot = await shotsAfter(page, row, () => page.keyboard.down('Space'));
    expect(shot[0].length === 1 && shot[0][0] === nose,
      `first frame after the key: bullets at ${shot[0]}, not at the nose ${nose}`);
    expect(shot[1].length === 1 && shot[1][0] === nose + game.kBulletStep,
      `second frame: bullets at ${shot[1]}`);
    // A second key-down while the key is held is an auto-repeat: it fires too.
    const repeat = await shotsAfter(page, row, () => page.keyboard.down('Space'));
    await page.keyboard.up('Space');
    expect(repeat[0].includes(nose), `the auto-repeat fired nothing: ${repeat[0]}`);
  });

  await check('a hit raises the score label to 10 and starts the explosion cue', async () => {
    // A row where the shots meet the enemies that fly at y = 20.
    const flyer = await bringFlyerTo(page, 0, 40);
    const ten = nativeFrame('score-10');
    const explosion = waveSeconds('explosion.wav');
    const others = ['boss_hit.wav', 'boss_rage.wav'].map(waveSeconds);
    expect(others.every((s) => Math.abs(s - explosion) > 0.01), 'the cues are not told apart');
    // One shot in flight at a time: two hits between two looks would show 20, never 10.
    const row = shotRowOf(flyer.y);
    await waitFor('a hit', async () => {
      const bytes = await canvasBytes(page);
      if (sameRegion(bytes, ten, scoreBox) === 0) return true;
      if ((await findPicture({top: 0, bytes}, game.IDB_BULLET, row)).length === 0) {
        await page.keyboard.press('Space');
      }
      return false;
    });
    const cues = await waitFor('the explosion cue',
      () => page.evaluate(() => (window.__cues.length ? window.__cues : null)));
    expect(Math.abs(cues[0] - explosion) < 0.002,
      `the first cue lasts ${cues[0]} s, the explosion ${explosion} s`);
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
  await closePage(page);

  await check('every scene in the browser equals the Linux program\'s frame', async () => {
    const scenes = await gamePage({url: `http://127.0.0.1:${port}/scenes/scenes.html`,
      instrumented: false});
    await waitFor('the scene page', () => scenes.evaluate(() => window.scenesReady === true));
    const count = await scenes.evaluate(() => Module._scene_count());
    expect(count >= 9, `only ${count} scenes`);
    for (let i = 0; i < count; i++) {
      const name = await scenes.evaluate((n) => Module.UTF8ToString(Module._scene_name(n)), i);
      await scenes.evaluate((n) => Module._show_scene(n), i);
      const differ = sameRegion(await canvasBytes(scenes), nativeFrame(name));
      expect(differ === 0, `${name}: ${differ} pixels differ`);
    }
    await closePage(scenes);
  });
}
