// The page's devices: the keyboard let go when the page loses it, the sound (made ready early,
// fetched late, resting between cues, a new context after a failed device), the touch controls,
// gamepads, fullscreen and mute. Every device ends as held arrows and space key-downs, as the
// keys do, or as the switches (fullscreen, mute) any device reaches.
import {canvasBytes, check, closePage, expect, firstFlyer, game, openGame, sameRegion, sameSounds,
  soundSeconds, soundsDecoded, twoFramesLater, waitFor} from '../lib/harness.mjs';
import {bringFlyerTo, expectHeldFire, expectNoMoreShots, expectStill, expectTenPixelSteps,
  findBullet, locate, rectOf, watchWhile, xsOn} from '../lib/play.mjs';

// A held fire button (the touch controls' button, a pad's south button), as a player feels it,
// on the page's clock: [ms after the press, space key-downs by then].
const kHeldFire = [
  [0, 1],      // the press fires at once
  [499, 1],    // then nothing for half a second
  [500, 2],    // the first repeat, 500 ms after the press
  [1510, 32],  // then about thirty a second: 30 more in the next second (every 33 or 33.3 ms)
];

// Every message a page writes to its console from now on, and every one the browser logs about it
// (an intervention, such as a touchmove it would not let the page cancel, is only logged). The
// browser's advice on reading a canvas back often is about the test's own reading of the frames.
async function watchConsole(p) {
  const said = [];
  const note = (text) => {
    if (!/getImageData/.test(text)) said.push(text);
  };
  p.on('console', (m) => note(`${m.type()}: ${m.text()}`));
  const cdp = await p.createCDPSession();
  cdp.on('Log.entryAdded', ({entry}) => note(`${entry.level} (${entry.source}): ${entry.text}`));
  await cdp.send('Log.enable');
  return said;
}

async function keysAndSound() {
  const page = await openGame({width: 1024, height: 768});

  // Making a browser's first audio context holds the page's thread for a long moment: on the
  // first key it would stall the frames and the shot, before the first frame it would hold that
  // back. The page makes it just after its first frame; the first key waits for it.
  await check('the sound is made ready after the first frame, before any input', async () => {
    const made = await waitFor('the audio context',
      () => page.evaluate(() => window.__audioMade.length && window.__audioMade));
    expect(made[0].frames >= 1 && made[0].event === '',
      `the audio context was made after ${made[0].frames} frames, in "${made[0].event}"`);
  });

  await check('the flyer stops when the page loses the keyboard with an arrow held', async () => {
    const from = await locate(page);
    await page.keyboard.down('ArrowDown');
    await waitFor('the flyer to go down', async () => (await locate(page)).y > from.y);
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await expectStill(page, 'after the blur');
    await page.keyboard.up('ArrowDown');
  });

  await check('the sounds are fetched after the first frame and decode to the game\'s waves',
    async () => {
      // The sounds are most of the page's download: they come in a file of their own, asked for
      // only once the first frame is shown, and each decodes to the game's own wave once the
      // player's first key has let the page make sound.
      const decoded = await soundsDecoded(page);
      expect(sameSounds(decoded),
        `decoded ${decoded} s, the game's waves last ${soundSeconds()} s`);
      const [asked, first] = await page.evaluate(() => [performance.getEntriesByType('resource')
        .filter((r) => /\/quarvelingdrome\.sounds\.js$/.test(r.name)).map((r) => r.startTime),
      window.__firstAt]);
      expect(asked.length === 1 && asked[0] >= first,
        `the sounds were asked for at ${asked} ms, the first frame shown at ${first} ms`);
    });

  // A cue sounds on a hit: spaces from the row of the enemies that fly at y = 20 (where the
  // first of these checks brings the flyer), until one more cue has started.
  const fireUntilCue = async () => {
    const cues = await page.evaluate(() => window.__cues.length);
    await waitFor('a cue', async () => {
      await page.keyboard.press('Space');
      return page.evaluate((n) => window.__cues.length > n, cues);
    });
  };

  await check('the sound rests while no cue plays and wakes for the next cue', async () => {
    const rests = () => page.evaluate(() => window.__audio.state === 'suspended');
    await bringFlyerTo(page, 0, 40);
    await fireUntilCue();
    await waitFor('the audio context to rest after the first cue', rests);
    const [made, states] = await page.evaluate(() => [window.__audioMade.length,
      window.__audioStates.length]);
    await fireUntilCue();
    // Resuming takes a turn of the audio thread: until then the context still reads suspended.
    // (A busy machine can make the sound device fail: then the cue runs a new context.)
    await waitFor('the audio context to run for the cue', () => page.evaluate(
      (m, n) => window.__audioStates.slice(window.__audioMade.length > m ? 0 : n)
          .includes('running'), made, states));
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
    const made = await page.evaluate(() => {
      window.__audio.dispatchEvent(new Event('error'));
      return window.__audioMade.length;
    });
    await fireUntilCue();
    const now = await page.evaluate(() => window.__audioMade.length);
    expect(now === made + 1, `${now - made} audio contexts were made for the cue`);
    await waitFor('the new audio context to run for the cue', () => page.evaluate(
      () => window.__audioStates.includes('running')));
  });
  await closePage(page);
}

async function touch() {
  await check('touch: the controls come with the first touch; a held direction moves the flyer ' +
      '10 px a controls tick; fire while steering, and held it repeats after 500 ms, then about ' +
      '30 a second; sliding off, a lost touch or a hidden page lets go; nothing on the console',
  async () => {
    const p = await openGame({width: 1280, height: 720, hasTouch: true});
    const said = await watchConsole(p);
    const cdp = await p.createCDPSession();
    const touches = (type, points) => cdp.send('Input.dispatchTouchEvent',
      {type, touchPoints: points.map(([id, x, y]) => ({id, x, y}))});
    const arrows = () => p.evaluate(() => window.__arrows.join());
    await p.mouse.click(640, 360);  // a mouse brings no controls
    await twoFramesLater(p);
    expect(!(await rectOf(p, 'dpad')).shown, 'the touch controls show without a touch');
    await touches('touchStart', [[1, 640, 360]]);
    await touches('touchEnd', []);
    const pad = await waitFor('the touch controls', async () => {
      const r = await rectOf(p, 'dpad');
      return r.shown ? r : null;
    });
    const fire = await rectOf(p, 'fire');
    const right = [pad.x + pad.width * 0.35, pad.y];

    // Right on the d-pad, then the fire button with a second finger: the flyer goes on moving
    // while the shots leave its nose.
    await bringFlyerTo(p, 0, 0);
    const bands = await watchWhile(p, async () => {
      await touches('touchStart', [[1, ...right]]);
      await waitFor('the flyer to set off', async () => (await arrows()) === '0,0,0,1');
      await touches('touchStart', [[1, ...right], [2, fire.x, fire.y]]);
    }, async () => {}, async (b) => (await xsOn(b, 0)).some((x) => x >= 200));
    await expectTenPixelSteps(bands, 0, 100);
    expect(await findBullet(bands, game.kFlyerNoseY - game.kBulletDrawAbove),
      'no shot flew while steering');

    // Both fingers still down; the browser takes the touch away: everything lets go.
    await touches('touchCancel', []);
    expect((await arrows()) === '0,0,0,0', 'a lost touch left an arrow held');
    await expectStill(p, 'after the lost touch');
    await expectNoMoreShots(p, 'after the lost touch');

    // A finger that slides off the d-pad lets go, though it still touches the screen.
    await touches('touchStart', [[3, ...right]]);
    await waitFor('the right arrow', async () => (await arrows()) === '0,0,0,1');
    await touches('touchMove', [[3, pad.x, pad.top - 40]]);
    expect((await arrows()) === '0,0,0,0', 'the arrow stays held off the d-pad');
    await expectStill(p, 'a finger off the d-pad');
    await touches('touchEnd', []);

    // A finger on the d-pad and the fire button while the page is hidden (another app in front):
    // everything lets go, and stays let go when the page shows again under the same fingers.
    await touches('touchStart', [[4, ...right], [5, fire.x, fire.y]]);
    await waitFor('the right arrow and fire', async () => (await arrows()) === '0,0,0,1');
    const showPage = (shown) => p.evaluate((visible) => {
      Object.defineProperty(document, 'hidden', {value: !visible, configurable: true});
      Object.defineProperty(document, 'visibilityState',
        {value: visible ? 'visible' : 'hidden', configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    }, shown);
    await showPage(false);
    expect((await arrows()) === '0,0,0,0', 'a hidden page left an arrow held');
    await showPage(true);
    await expectStill(p, 'after the page was hidden');
    await expectNoMoreShots(p, 'after the page was hidden');
    await touches('touchEnd', []);

    // The fire button held alone.
    await expectHeldFire(p, kHeldFire, () => touches('touchStart', [[6, fire.x, fire.y]]),
      () => touches('touchEnd', []));
    await expectNoMoreShots(p, 'after the fire button\'s release');
    expect(said.length === 0, `the console: ${said.join(' | ')}`);
    await closePage(p);
  });
}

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
// The standard mapping's buttons.
const kSouth = 0;
const kPadUp = 12;
const kPadDown = 13;
const kPadRight = 15;
// The left stick's place -> the arrows held (up, down, left, right as the game numbers them).
const kStick = [
  [[0.15, -0.15], '0,0,0,0'],  // inside the dead zone (0.21 of the stick's travel)
  [[0.95, 0.1], '0,0,0,1'],
  [[0.7, 0.7], '0,1,0,1'],    // a diagonal holds two arrows
  [[-0.6, -0.6], '1,0,1,0'],
  [[0.05, -1], '1,0,0,0'],
  [[-0.4, 0.05], '0,0,1,0'],
];

async function gamepad() {
  await check('gamepad: read only while one is connected; no listening for one while the keys ' +
      'are in use, a pad that came meanwhile heard once they are still; its d-pad and left stick ' +
      '(dead zone, diagonals) hold the arrows; the south button fires, held it repeats after ' +
      '500 ms, then about 30 a second; gone, it lets go', async () => {
    const p = await openGame({width: 1024, height: 768}, standInPads);
    const listeners = () => p.evaluate(() => window.__padListeners);
    const reads = () => p.evaluate(() => window.__padReads);
    // The arrows the game is given, once the page has had a turn or two to read the pad.
    const arrowsAfterTurns = async () => {
      await twoFramesLater(p);
      return p.evaluate(() => window.__arrows.join());
    };
    expect(await listeners() > 0, 'a page nobody plays does not listen for pads');
    const idleReads = await reads();
    await twoFramesLater(p);
    await twoFramesLater(p);
    expect(await reads() === idleReads, 'the page reads pads with none connected');

    // A key stops the listening (a listening page keeps the browser polling its devices); the
    // pad plugged in just after it is heard once the keys have been still for a while.
    await p.keyboard.press('ShiftLeft');
    expect(await listeners() === 0, 'the page listens for pads while the keys are in use');
    const bands = await watchWhile(p, async () => {
      await setPad(p, {down: [kPadRight]});
      await p.evaluate(() => window.__padsChanged());
    }, () => setPad(p, {}), async (b) => (await xsOn(b, 0)).some((x) => x >= 100));
    await expectTenPixelSteps(bands, 0, 50);
    expect(await arrowsAfterTurns() === '0,0,0,0', 'the d-pad\'s release left an arrow held');

    for (const [axes, want] of kStick) {
      await setPad(p, {axes: [...axes, 0, 0]});
      const got = await arrowsAfterTurns();
      expect(got === want, `stick at ${axes}: arrows ${got}, not ${want}`);
    }
    await setPad(p, {axes: [0.6, 0, 0, 0], down: [kPadUp]});  // the d-pad and the stick together
    expect(await arrowsAfterTurns() === '1,0,0,1', 'the d-pad and the stick do not add up');
    await setPad(p, {});

    await expectHeldFire(p, kHeldFire, () => setPad(p, {down: [kSouth]}), () => setPad(p, {}));
    await expectNoMoreShots(p, 'after the south button\'s release');

    // Gone while holding down and fire, after a key: a connected pad is listened to whatever
    // the keys do, so it lets go at once; and the page stops reading. (Down, to below the score
    // label: a flyer under it cannot be told from the picture, and the one above ends near it.)
    const belowLabel = Math.ceil((game.kScoreLabelTop + game.kScoreLabelHeight) /
      game.kFlyerStep) * game.kFlyerStep;
    await setPad(p, {down: [kPadDown, kSouth]});
    await waitFor('the pad to take the flyer below the score label', async () =>
      firstFlyer({top: 0, bytes: await canvasBytes(p)}, belowLabel, game.kFlyerLowestY,
        game.kFlyerStep, game.kFlyerLowLimit, 700));
    await p.keyboard.press('ShiftLeft');
    const held = await p.evaluate(() => {
      window.__pads = [];
      window.__padsChanged();
      return window.__arrows.join();
    });
    expect(held === '0,0,0,0', `a pad gone still holds ${held}`);
    await expectStill(p, 'the pad gone');
    await expectNoMoreShots(p, 'the pad gone');
    const readsGone = await reads();
    await twoFramesLater(p);
    expect(await reads() === readsGone, 'the page goes on reading pads when none is left');
    await closePage(p);
  });
}

async function fullscreen() {
  await check('fullscreen: the button enters, the F key leaves; on a 16:9 screen the scene ' +
      'takes its whole height, the title and help beside it; nothing on the console; without the ' +
      'API there is no button', async () => {
    const p = await openGame({width: 1280, height: 720});
    const said = await watchConsole(p);
    const inFullscreen = () => p.evaluate(() => document.fullscreenElement !== null);
    await p.click('#fullscreen');
    await waitFor('fullscreen', inFullscreen);
    const f = await p.evaluate(() => {
      const r = document.getElementById('scene').getBoundingClientRect();
      const help = document.getElementById('help').getBoundingClientRect();
      return {w: r.width, h: r.height, vw: innerWidth, vh: innerHeight,
        helpBeside: help.width > 0 && help.right <= r.left};
    });
    expect(Math.abs(f.h - f.vh) <= 1 && Math.abs(f.w - f.vh * 4 / 3) <= 1 && f.helpBeside,
      JSON.stringify(f));
    await p.keyboard.press('KeyF');
    await waitFor('fullscreen to end', async () => !(await inFullscreen()));
    expect(said.length === 0, `the console: ${said.join(' | ')}`);
    await closePage(p);

    const none = await openGame({width: 1024, height: 640}, () => {
      delete Element.prototype.requestFullscreen;
      delete Element.prototype.webkitRequestFullscreen;
      Object.defineProperty(Document.prototype, 'fullscreenEnabled', {get: () => false});
    });
    const button = await rectOf(none, 'fullscreen');
    expect(!button.shown, 'a fullscreen button shows without the Fullscreen API');
    await closePage(none);
  });
}

// The settings text the page keeps (settings.h), under its key in localStorage.
const kSettingsKey = 'quarvelingdrome.settings';
const kBackButton = 8;  // the standard mapping's back or select

// The settings kept by the test's pages forgotten, so that the other checks' pages, which share
// the origin, start with the sound on.
const forgetSettings = (p) => p.evaluate((key) => {
  try {
    localStorage.removeItem(key);
  } catch (e) {
    // no localStorage: nothing was kept
  }
}, kSettingsKey);

async function mute() {
  await check('mute: the speaker button (touched, the page\'s first touch, or clicked), the M ' +
      'key and a pad\'s Back each mute and unmute; muted, a hit starts no cue and the cue ' +
      'playing stops; unmuted, the next hit sounds; the choice is kept as the settings text and ' +
      'holds after a reload', async () => {
    const p = await openGame({width: 1024, height: 768, hasTouch: true}, standInPads);
    await setPad(p, {});  // a pad there from the start: heard whatever the keys do
    await p.evaluate(() => window.__padsChanged());
    await p.keyboard.press('ArrowLeft');  // lets the page make sound
    await soundsDecoded(p);
    await bringFlyerTo(p, 0, 40);  // the row of the enemies that fly at y = 20
    const scoreBox = {x: game.kScoreLabelLeft, y: game.kScoreLabelTop, w: game.kScoreLabelWidth,
      h: game.kScoreLabelHeight};
    const cueCount = () => p.evaluate(() => window.__cues.length);
    // Spaces until the score changes (one hit or more); the cues that started meanwhile.
    const fireUntilHit = async () => {
      const [cues, before] = [await cueCount(), await canvasBytes(p)];
      await waitFor('a hit', async () => {
        if (sameRegion(await canvasBytes(p), before, scoreBox) !== 0) return true;
        await p.keyboard.press('Space');
        return false;
      });
      return (await cueCount()) - cues;
    };
    const shown = () => p.evaluate(() => {
      const button = document.getElementById('mute');
      return button && button.getAttribute('aria-pressed');
    });
    const kept = () => p.evaluate((key) => localStorage.getItem(key), kSettingsKey);
    // The button where it stands now: the first touch brings the touch controls, and the page
    // makes room for them. That first touch is on the button, and still presses it.
    const button = async () => {
      const r = await rectOf(p, 'mute');
      expect(r.shown, `no speaker button: ${JSON.stringify(r)}`);
      return r;
    };
    const ways = [
      ['the speaker button touched', async () => {
        const {x, y} = await button();
        await p.touchscreen.tap(x, y);
      }],
      ['the M key', () => p.keyboard.press('KeyM')],
      ['the speaker button clicked', async () => {
        const {x, y} = await button();
        await p.mouse.click(x, y);
      }],
      ['a pad\'s Back', async () => {
        await setPad(p, {down: [kBackButton]});
        await twoFramesLater(p);
        await setPad(p, {});
        await twoFramesLater(p);
      }],
    ];
    expect(await fireUntilHit() >= 1, 'a hit started no cue before muting');
    for (const [way, press] of ways) {
      await press();
      await waitFor(`${way} to mute`, async () => (await shown()) === 'true');
      expect(/^muted = 1$/m.test(await kept()), `${way}: kept "${await kept()}"`);
      expect(await fireUntilHit() === 0, `${way}: a hit sounded while muted`);
      await press();
      await waitFor(`${way} to unmute`, async () => (await shown()) === 'false');
      expect(/^muted = 0$/m.test(await kept()), `${way}: kept "${await kept()}"`);
      expect(await fireUntilHit() >= 1, `${way}: the first hit after unmuting was not heard`);
    }

    // Muting stops the cue playing: one that has not ended when the button is pressed, in the
    // same task, is stopped by the page.
    await waitFor('a cue playing as the button is pressed', async () => {
      await fireUntilHit();
      return p.evaluate(() => {
        const cue = window.__lastCue;
        const playing = cue && !cue.__ended && !cue.__stopped;
        document.getElementById('mute').click();
        if (playing && !cue.__stopped) throw new Error('muting left the cue playing');
        if (!playing) document.getElementById('mute').click();  // unmuted for the next try
        return playing;
      });
    });

    // Muted, then the page opened again: still muted.
    expect(await shown() === 'true', 'not muted before the reload');
    await p.reload();
    await waitFor('the game after the reload', () => p.evaluate(() => window.__frames >= 2));
    expect(await shown() === 'true', 'the reload forgot the mute');
    await p.keyboard.press('ArrowLeft');
    await soundsDecoded(p);
    await bringFlyerTo(p, 0, 40);
    expect(await fireUntilHit() === 0, 'a hit sounded after the reload, muted');
    await forgetSettings(p);
    await closePage(p);
  });

  await check('a damaged or unavailable localStorage never stops the game: it plays, with the ' +
      'sound on', async () => {
    for (const [what, before] of [
      ['settings that are not settings', (key) => localStorage.setItem(key, 'muted = perhaps\n')],
      ['no localStorage', () => Object.defineProperty(window, 'localStorage', {get: () => {
        throw new DOMException('The operation is insecure.', 'SecurityError');
      }})],
    ]) {
      const p = await openGame({width: 1024, height: 768},
        `(${before.toString()})(${JSON.stringify(kSettingsKey)})`);
      const pressed = await p.evaluate(() => document.getElementById('mute').getAttribute(
        'aria-pressed'));
      expect(pressed === 'false', `${what}: the speaker button says ${pressed}`);
      await p.keyboard.press('KeyM');  // and muting still works, kept or not
      await waitFor(`${what}: M to mute`, () => p.evaluate(
        () => document.getElementById('mute').getAttribute('aria-pressed') === 'true'));
      await forgetSettings(p);
      await closePage(p);
    }
  });
}

export default async function devices() {
  await keysAndSound();
  await touch();
  await gamepad();
  await fullscreen();
  await mute();
}
