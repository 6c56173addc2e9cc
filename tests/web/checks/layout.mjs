// The page round the scene: its title and help, and the scene on every screen, whole, 4:3, as
// large as fits, with the touch controls and the buttons placed round it.
import path from 'node:path';

import {H, W, check, closePage, expect, gamePage, openGame, waitFor} from '../lib/harness.mjs';
import {overlap, rectOf} from '../lib/play.mjs';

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

export default async function layout() {
  await check('the title and the keys line are on the page', async () => {
    const page = await gamePage({viewport: {width: 820, height: 420}});
    expect(await page.title() === 'quarvelingdrome', 'wrong title');
    const text = await page.evaluate(() => document.body.innerText);
    expect(/Space/.test(text) && /fire/.test(text), 'no line on the keys');
    await closePage(page);
  });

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
    await closePage(p);
  });
}
