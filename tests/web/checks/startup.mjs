// The page's start: under the strict Content-Security-Policy it plays and is styled; every way
// the start can fail (no WebAssembly, a broken download, a policy that refuses WebAssembly) shows
// its sentence instead of a scene that stays black in silence.
import {cpSync, mkdtempSync, readFileSync, rmSync, truncateSync, writeFileSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {browser, check, dirs, expect, firstFrame, instrumentPage, nativeFrame, sameRegion,
  waitFor} from '../lib/harness.mjs';
import {serveFiles} from '../static_server.mjs';

// The policy the README promises the page plays under: no inline script or style, WebAssembly
// compiled from the page's own files only.
const kStrictPolicy =
    'default-src \'self\'; script-src \'self\' \'wasm-unsafe-eval\'; style-src \'self\'';

// The page's WebAssembly in `dir` made another build's: the id in its custom section (build_id.py)
// changed, as a build from other sources has it.
function fromAnotherBuild(dir) {
  const file = path.join(dir, 'quarvelingdrome.wasm');
  const bytes = readFileSync(file);
  const name = Buffer.from('quarvelingdrome.build');
  const at = bytes.lastIndexOf(name);
  expect(at > 0 && at + name.length + 16 === bytes.length, 'no build id ends the WebAssembly');
  const id = bytes.subarray(at + name.length);
  id.write(id.toString('latin1') === '0'.repeat(16) ? '1'.repeat(16) : '0'.repeat(16), 'latin1');
  writeFileSync(file, bytes);
}

// A page that cannot start: what is wrong, and the sentence it must show; a browser without
// WebAssembly shows the sentence instead of the scene. Each is a first visit (a host of its own,
// where no service worker was ever registered).
const kCannotStart = [
  {what: 'a browser without WebAssembly', cut: [], noWebAssembly: true, sentence: /WebAssembly/,
    hidesScene: true},
  {what: 'the game\'s script cut at half (a broken download)',
    cut: ['quarvelingdrome.js'], sentence: /quarvelingdrome\.js is damaged or incomplete/},
  {what: 'the WebAssembly and its script both cut at half',
    cut: ['quarvelingdrome.wasm', 'quarvelingdrome.wasm.js'], sentence: /quarvelingdrome\.wasm/},
  {what: 'a host policy that refuses WebAssembly', cut: [],
    policy: 'default-src \'self\'', sentence: /Content-Security-Policy.*wasm-unsafe-eval/},
  {what: 'the WebAssembly from another build than the script', cut: [], alter: fromAnotherBuild,
    sentence: new RegExp('^The game cannot start: its file quarvelingdrome\\.wasm comes from ' +
      'another build than quarvelingdrome\\.js\\. Reload the page')},
];

// A tab of its own, instrumented, its console errors and page errors collected.
async function watchedTab() {
  const tab = await browser.newPage();
  const errors = [];
  tab.on('pageerror', (e) => errors.push(e.message));
  tab.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
  });
  await tab.evaluateOnNewDocument(instrumentPage);
  return {tab, errors};
}

export default async function startup() {
  await check('served under the strict Content-Security-Policy, the page plays and is styled',
    async () => {
      const strict = await serveFiles(path.join(dirs.web, 'site'),
        {headers: {'Content-Security-Policy': kStrictPolicy}});
      const {tab, errors} = await watchedTab();
      try {
        await tab.goto(`http://127.0.0.1:${strict.port}/`);
        await waitFor('ten frames under the policy',
          () => tab.evaluate(() => window.__frames >= 10));
        expect(sameRegion(await firstFrame(tab), nativeFrame('start')) === 0,
          'the first frame under the policy differs');
        const seen = await tab.evaluate(() => ({
          background: getComputedStyle(document.body).backgroundColor,
          notice: document.getElementById('notice').textContent}));
        expect(seen.background === 'rgb(16, 16, 24)',
          `the style sheet did not apply: ${seen.background}`);
        expect(seen.notice === '', `a notice shows: ${seen.notice}`);
        expect(errors.length === 0, errors.join(' | '));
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

  await check('a page that cannot start says why and shows no frame: a browser without ' +
      'WebAssembly (the sentence instead of the scene), a broken download, a policy that ' +
      'refuses WebAssembly, a WebAssembly from another build', async () => {
    const broken = mkdtempSync(path.join(os.tmpdir(), 'quarvelingdrome-broken-'));
    const cutAtHalf = (file) => {
      const full = path.join(broken, file);
      truncateSync(full, Math.floor(readFileSync(full).length / 2));
    };
    try {
      for (const c of kCannotStart) {
        rmSync(broken, {recursive: true, force: true});
        cpSync(path.join(dirs.web, 'site'), broken, {recursive: true});
        c.cut.forEach(cutAtHalf);
        if (c.alter) c.alter(broken);
        const host = await serveFiles(broken,
          {headers: c.policy ? {'Content-Security-Policy': c.policy} : {}});
        const {tab} = await watchedTab();
        try {
          if (c.noWebAssembly) {
            await tab.evaluateOnNewDocument(() => {
              delete window.WebAssembly;
            });
          }
          await tab.goto(`http://127.0.0.1:${host.port}/`);
          const shown = await waitFor(`a sentence for ${c.what}`, () => tab.evaluate(() => {
            const notice = document.getElementById('notice').textContent;
            return notice && {notice, sceneShown: document.getElementById('scene').offsetWidth > 0,
              frames: window.__frames, worker: !!(navigator.serviceWorker &&
                navigator.serviceWorker.controller)};
          }));
          expect(!shown.worker, `${c.what}: a service worker served the page`);
          expect(c.sentence.test(shown.notice), `${c.what}: "${shown.notice}"`);
          expect(shown.frames === 0, `${c.what}: frames were shown`);
          if (c.hidesScene) expect(!shown.sceneShown, `${c.what}: the scene shows`);
        } finally {
          await tab.close();
          host.close();
        }
      }
    } finally {
      rmSync(broken, {recursive: true, force: true});
    }
  });
}
