// The page round the scene, on every window a player brings: the scene whole, 4:3, as large as
// the layout allows, and nothing on the page (title, help, buttons, touch controls, notice) over
// any pixel of it; the help readable there, the touch controls big enough for a thumb; the
// scene's pixels crisp at 1:1 and above and smooth below, where the score label must still read.
import path from 'node:path';

import {H, W, canvasBytes, check, closePage, expect, fromBase64, game, gamePage, openGame,
  twoFramesLater, waitFor} from '../lib/harness.mjs';

// Every window, and the least height of the scene there (CSS px; it is 4:3, so its width
// follows). Desktops wider than 3:2 leave the scene the whole height, the title and the help in a
// column beside it; 4:3 at 800 x 600 gives the help a bar below, an upright window the whole
// width. With the touch controls (after the first touch, on an emulated touch screen): the whole
// height on a phone held sideways (the controls beside), the whole width upright (the controls
// below), and at least 1:1 on a 4:3 tablet held sideways.
const kWindows = [
  {size: '1280x720', least: 720},
  {size: '1366x768', least: 768},
  {size: '1536x864', least: 864},
  {size: '1920x1080', least: 1080},
  {size: '2560x1440', least: 1440},
  {size: '3840x2160', least: 2160},
  {size: '1280x800', least: 800},
  {size: '1440x900', least: 900},
  {size: '1024x600', least: 600},
  {size: '800x600', least: 510},
  {size: '500x900', least: 375},
  {size: '390x844', touch: true, ratio: 3, least: 292},
  {size: '844x390', touch: true, ratio: 3, least: 390},
  {size: '1024x768', touch: true, least: 600},
  {size: '768x1024', touch: true, least: 576},
  {size: '360x640', touch: true, ratio: 3, least: 270},
  {size: '640x360', touch: true, ratio: 3, least: 240},
  {size: '1920x1080', touch: true, least: 1080},
];
// What may never lie over the scene, nor over one another, nor off the screen.
const kAround = ['h1', 'help', 'mute', 'fullscreen', 'notice', 'dpad', 'fire'];
// The smallest d-pad and FIRE button a thumb works well (CSS px).
const kLeastDpad = 120;
const kLeastFire = 96;

// The page's boxes and what the test needs to know of them, in CSS px.
const measure = (p) => p.evaluate((ids) => {
  const box = (element) => {
    const r = element.getBoundingClientRect();
    const style = getComputedStyle(element);
    return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width,
      height: r.height, shown: r.width > 0 && r.height > 0 && style.display !== 'none' &&
        style.visibility !== 'hidden', font: parseFloat(style.fontSize)};
  };
  const scene = document.getElementById('scene');
  const root = document.documentElement;
  return {vw: innerWidth, vh: innerHeight, scene: box(scene),
    stage: box(document.getElementById('stage')), pixels: [scene.width, scene.height],
    rendering: getComputedStyle(scene).imageRendering, smooth: scene.classList.contains('smooth'),
    room: [root.scrollWidth - innerWidth, root.scrollHeight - innerHeight],
    scrolled: [scrollX, scrollY],
    around: Object.fromEntries(ids.map((id) => [id,
      box(id === 'h1' ? document.querySelector('h1') : document.getElementById(id))]))};
}, kAround);
const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 &&
    a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
const onScreen = (r, f) => r.left >= -0.5 && r.top >= -0.5 && r.right <= f.vw + 0.5 &&
    r.bottom <= f.vh + 0.5;

// The score label as the screen shows it, against the canvas's own pixels (the score stays 0,
// so the label stands still): the share of its screen pixels that are neither of its two colours
// (a smooth scale blends them; nearest neighbour never does), and how far the screen is from the
// canvas scaled by area, bilinearly and by nearest neighbour (mean difference of a channel,
// 0-255), over the label's inside. Below 1:1 nearest neighbour drops whole columns of letters;
// a smooth scale keeps a trace of every one.
async function scaledLabel(p, scene) {
  const label = {x: game.kScoreLabelLeft, y: game.kScoreLabelTop, w: game.kScoreLabelWidth,
    h: game.kScoreLabelHeight};
  const s = scene.width / W;
  const clip = {x: Math.floor(scene.left + label.x * s), y: Math.floor(scene.top + label.y * s)};
  clip.width = Math.ceil(scene.left + (label.x + label.w) * s) - clip.x;
  clip.height = Math.ceil(scene.top + (label.y + label.h) * s) - clip.y;
  const before = await canvasBytes(p);
  const png = await p.screenshot({clip, encoding: 'base64'});
  const after = await canvasBytes(p);
  const shot = fromBase64(await p.evaluate(async (text, w, h) => {
    const bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    const picture = await createImageBitmap(new Blob([bytes], {type: 'image/png'}));
    const canvas = new OffscreenCanvas(w, h);
    const context = canvas.getContext('2d');
    context.drawImage(picture, 0, 0);
    const data = context.getImageData(0, 0, w, h).data;
    let binary = '';
    for (let i = 0; i < data.length; i++) binary += String.fromCharCode(data[i]);
    return btoa(binary);
  }, png, clip.width, clip.height));
  const at = (bytes, x, y, c) => bytes[(y * W + x) * 4 + c];
  for (let y = label.y; y < label.y + label.h; y++) {
    for (let x = label.x; x < label.x + label.w; x++) {
      if (at(before, x, y, 0) !== at(after, x, y, 0)) return null;  // it changed: look again
    }
  }
  const box = game.kLabelBoxRgb.split(' ').map(Number);
  let blended = 0;
  let count = 0;
  let fromArea = 0;
  let fromNearest = 0;
  let fromBilinear = 0;
  for (let oy = 0; oy < clip.height; oy++) {
    for (let ox = 0; ox < clip.width; ox++) {
      // This screen pixel's footprint on the canvas; only those wholly inside the label count.
      const x0 = (clip.x + ox - scene.left) / s;
      const x1 = (clip.x + ox + 1 - scene.left) / s;
      const y0 = (clip.y + oy - scene.top) / s;
      const y1 = (clip.y + oy + 1 - scene.top) / s;
      if (x0 < label.x + 1 || x1 > label.x + label.w - 1 || y0 < label.y + 1 ||
          y1 > label.y + label.h - 1) {
        continue;
      }
      count++;
      const i = (oy * clip.width + ox) * 4;
      const pixel = [shot[i], shot[i + 1], shot[i + 2]];
      const isBox = pixel.every((v, c) => Math.abs(v - box[c]) <= 2);
      const isWhite = pixel.every((v) => v >= 253);
      if (!isBox && !isWhite) blended++;
      for (let c = 0; c < 3; c++) {
        let sum = 0;
        let area = 0;
        for (let y = Math.floor(y0); y < y1; y++) {
          for (let x = Math.floor(x0); x < x1; x++) {
            const part = (Math.min(x + 1, x1) - Math.max(x, x0)) *
                (Math.min(y + 1, y1) - Math.max(y, y0));
            sum += part * at(before, x, y, c);
            area += part;
          }
        }
        fromArea += Math.abs(pixel[c] - sum / area);
        const cx = (x0 + x1) / 2;
        const cy = (y0 + y1) / 2;
        fromNearest += Math.abs(pixel[c] - at(before, Math.floor(cx), Math.floor(cy), c));
        // Bilinear: the four canvas pixels round the footprint's centre.
        const bx = cx - 0.5;
        const by = cy - 0.5;
        const fx = bx - Math.floor(bx);
        const fy = by - Math.floor(by);
        const [lx, ty] = [Math.floor(bx), Math.floor(by)];
        const mix = (1 - fy) * ((1 - fx) * at(before, lx, ty, c) + fx * at(before, lx + 1, ty, c)) +
            fy * ((1 - fx) * at(before, lx, ty + 1, c) + fx * at(before, lx + 1, ty + 1, c));
        fromBilinear += Math.abs(pixel[c] - mix);
      }
    }
  }
  return {blended: blended / count, fromArea: fromArea / count / 3,
    fromNearest: fromNearest / count / 3, fromBilinear: fromBilinear / count / 3, pixels: count};
}

export default async function layout() {
  await check('the title, the keys line (sound off by M, the speaker button or a pad\'s Back) ' +
      'and the sound button\'s two looks are on the page', async () => {
    const page = await gamePage({viewport: {width: 1280, height: 720}});
    expect(await page.title() === 'quarvelingdrome', 'wrong title');
    const text = await page.evaluate(() => document.body.innerText);
    expect(/Space/.test(text) && /fire/.test(text), 'no line on the keys');
    expect(/\bM\b/.test(text) && /speaker/.test(text) && /Back/.test(text),
      'the help does not say how the sound goes off');
    // The sound button shows a speaker with sound waves, pressed (muted) a speaker crossed out.
    const looks = await page.evaluate(() => {
      const button = document.getElementById('mute');
      const shows = (part) => getComputedStyle(button.querySelector(part)).display !== 'none';
      const look = () => ({waves: shows('.waves'), cross: shows('.cross')});
      const on = look();
      button.setAttribute('aria-pressed', 'true');
      const off = look();
      button.setAttribute('aria-pressed', 'false');
      return {on, off};
    });
    expect(looks.on.waves && !looks.on.cross && !looks.off.waves && looks.off.cross,
      `the sound button's looks: ${JSON.stringify(looks)}`);
    await closePage(page);
  });

  await check('on every window the whole scene shows, 4:3, centred in its place, as large as ' +
      'the layout allows, with its 800 x 600 pixels, crisp at 1:1 and above, smooth below (the ' +
      'score label reads right); the title, help, buttons, touch controls and notice each lie ' +
      'off the scene and off one another; the help is readable; nothing scrolls; touch logs ' +
      'nothing', async () => {
    let p = null;
    let touchPage = false;
    let cdp = null;
    const messages = [];  // what the page logged while touched
    let touching = '';
    try {
      for (const v of kWindows) {
        const [width, height] = v.size.split('x').map(Number);
        const where = `${v.size}${v.touch ? ' touch' : ''}`;
        // One page for the desktop windows, one with the touch controls (a change between a
        // mobile and a desktop viewport would reload the page).
        if (!p || touchPage !== !!v.touch) {
          if (p) await closePage(p);
          touchPage = !!v.touch;
          p = await openGame({width, height, deviceScaleFactor: v.ratio ?? 1, hasTouch: touchPage,
            isMobile: touchPage});
          cdp = await p.createCDPSession();
          if (touchPage) {
            p.on('console', (m) => {
              if (touching) messages.push(`${touching}: ${m.type()} ${m.text()}`);
            });
            await cdp.send('Input.dispatchTouchEvent',
              {type: 'touchStart', touchPoints: [{x: 5, y: 5}]});
            await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
            await waitFor('the touch controls',
              () => p.evaluate(() => document.body.classList.contains('touch')));
          }
        }
        await p.setViewport({width, height, deviceScaleFactor: v.ratio ?? 1, hasTouch: touchPage,
          isMobile: touchPage});
        await p.mouse.wheel({deltaY: 500});
        // Laid out for this window, the scene's class set for its size.
        const f = await waitFor(`the ${where} layout`, async () => {
          const m = await measure(p);
          return m.vw === width && m.vh === height &&
              m.smooth === (m.scene.width < W - 0.5 || m.scene.height < H - 0.5) ? m : null;
        });
        const detail = `${where}: ${JSON.stringify({scene: f.scene, stage: f.stage})}`;
        const scene = f.scene;
        expect(f.pixels[0] === W && f.pixels[1] === H, `${detail}: the canvas's pixels changed`);
        expect(onScreen(scene, f), `${detail}: the scene is cut off`);
        expect(Math.abs(scene.width - scene.height * 4 / 3) <= 1, `${detail}: not 4:3`);
        expect(scene.height >= v.least - 0.5,
          `${detail}: the scene is ${scene.height} px tall, not at least ${v.least}`);
        expect(Math.abs(scene.width - f.stage.width) <= 1 ||
            Math.abs(scene.height - f.stage.height) <= 1, `${detail}: it could fill its place`);
        expect(Math.abs(scene.left - f.stage.left - (f.stage.right - scene.right)) <= 1 &&
            Math.abs(scene.top - f.stage.top - (f.stage.bottom - scene.bottom)) <= 1,
        `${detail}: not centred in its place`);
        expect(f.room.every((r) => r <= 0) && f.scrolled.every((s) => s === 0),
          `${where}: the page scrolls`);

        // Around the scene.
        const around = f.around;
        const shown = kAround.filter((id) => around[id].shown);
        for (const id of ['h1', 'help', 'mute', 'fullscreen']) {
          expect(around[id].shown, `${where}: no ${id}`);
        }
        for (const id of ['dpad', 'fire']) {
          expect(around[id].shown === !!v.touch,
            `${where}: the ${id} ${v.touch ? 'is not' : 'is'} shown`);
        }
        for (const id of shown) {
          expect(onScreen(around[id], f),
            `${where}: the ${id} is not all on the screen: ${JSON.stringify(around[id])}`);
          expect(!overlap(around[id], scene),
            `${where}: the ${id} covers the scene: ${JSON.stringify(around[id])}`);
        }
        for (const a of shown) {
          for (const b of shown) {
            expect(a >= b || !overlap(around[a], around[b]), `${where}: the ${a} and the ${b} ` +
              `overlap: ${JSON.stringify([around[a], around[b]])}`);
          }
        }
        // Readable: lines of some 22 characters or more (three or four words), in letters of
        // 12 px or more.
        const help = around.help;
        expect(help.width >= 11 * help.font && help.font >= 12,
          `${where}: the help is ${help.width} px wide in ${help.font} px letters`);
        if (v.touch) {
          expect(around.dpad.width >= kLeastDpad && around.fire.width >= kLeastFire,
            `${where}: the d-pad is ${around.dpad.width} px, FIRE ${around.fire.width} px wide`);
          // A thumb on the d-pad sliding about, and on FIRE: the page logs nothing.
          const pad = around.dpad;
          const x = (pad.left + pad.right) / 2;
          const y = (pad.top + pad.bottom) / 2;
          const touches = (type, points) => cdp.send('Input.dispatchTouchEvent',
            {type, touchPoints: points.map(([px, py]) => ({x: px, y: py}))});
          touching = where;
          await touches('touchStart', [[x + pad.width * 0.35, y]]);
          await touches('touchMove', [[x, y - pad.height * 0.35]]);
          await touches('touchMove', [[x - pad.width * 0.6, y]]);
          await touches('touchEnd', []);
          await touches('touchStart', [[(around.fire.left + around.fire.right) / 2,
            (around.fire.top + around.fire.bottom) / 2]]);
          await touches('touchEnd', []);
          await twoFramesLater(p);
          touching = '';
          // The touch gave the scene the keys; no focus line shows round it on a touch screen.
          const ring = await p.evaluate(() => {
            const style = getComputedStyle(document.getElementById('scene'));
            return {focused: document.activeElement.id, outline: style.outlineStyle,
              shadow: style.boxShadow};
          });
          expect(ring.focused === 'scene' && ring.outline === 'none' && ring.shadow === 'none',
            `${where}: a focus line round the scene: ${JSON.stringify(ring)}`);
        }

        // A notice (the page says so when the game cannot start) finds a place of its own too.
        await p.evaluate(() => {
          document.getElementById('notice').textContent = 'The game cannot start: its file ' +
            'quarvelingdrome.wasm is damaged or incomplete. Reload the page; if that does not ' +
            'help, the page\'s files on the server are damaged.';
        });
        const n = await measure(p);
        await p.evaluate(() => {
          document.getElementById('notice').textContent = '';
        });
        expect(n.around.notice.shown && onScreen(n.around.notice, n), `${where}: the notice ` +
          `is not all on the screen: ${JSON.stringify(n.around.notice)}`);
        for (const id of kAround.filter((other) => other !== 'notice' && n.around[other].shown)) {
          expect(!overlap(n.around.notice, n.around[id]), `${where}: the notice covers the ${id}`);
        }
        expect(!overlap(n.around.notice, n.scene), `${where}: the notice covers the scene`);

        // Crisp at 1:1 and above; below, smooth, and the score label reads right (judged on
        // windows of one device pixel a CSS pixel).
        const below = scene.width < W - 0.5;
        if ((v.ratio ?? 1) === 1) {
          const label = await waitFor('the score label still', () => scaledLabel(p, scene));
          const seen = `${where}: at ${(scene.width / W).toFixed(3)}, ${JSON.stringify(label)}`;
          if (below) {
            expect(label.blended > 0.05 &&
                Math.min(label.fromArea, label.fromBilinear) < label.fromNearest * 0.75,
              `${seen}: the label is not scaled smoothly`);
          } else {
            expect(label.blended === 0, `${seen}: the label is blurred`);
          }
        }
        expect(f.rendering === (below ? 'auto' : 'pixelated'),
          `${where}: scaled ${scene.width / W} with ${f.rendering}`);
        if (process.env.QUARVELINGDROME_WEB_SHOTS) {
          await p.screenshot({path: path.join(process.env.QUARVELINGDROME_WEB_SHOTS,
            `${where.replace(' ', '-')}.png`)});
        }
      }
      expect(messages.length === 0, `touch logged: ${messages.join(' | ')}`);
    } finally {
      if (p) await closePage(p);
    }
  });
}
