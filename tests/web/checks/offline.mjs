// The page away from its host: installed as an app and played offline by its service worker, a
// new build replacing what the worker kept (and a half-copied one not), and the page opened
// straight from disk (file://), with and without Web Audio.
import {execFileSync} from 'node:child_process';
import {cpSync, mkdtempSync, readFileSync, rmSync, statSync, utimesSync, writeFileSync} from
  'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

import {browser, check, dirs, expect, firstFrame, game, instrumentPage, nativeFrame, sameRegion,
  sameSounds, soundSeconds, soundsDecoded, waitFor} from '../lib/harness.mjs';
import {bringFlyerTo, shotRowOf, shotsAfter} from '../lib/play.mjs';
import {startServer} from '../static_server.mjs';

const webSource = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', '..', 'src',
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

// A copy of the page on a plain static host of its own (an origin of its own, so nothing of the
// other pages is kept for it; not a private window, where the browser installs nothing): one
// visit; then the host gone and the tab offline; then a new build at the same address.
async function installedAndOffline() {
  await check('offline: after one visit the service worker keeps the page, which opens and plays ' +
      'with no network and can be installed; a new build replaces what it kept, a half-copied ' +
      'one does not', async () => {
    const site = mkdtempSync(path.join(os.tmpdir(), 'quarvelingdrome-offline-'));
    cpSync(path.join(dirs.web, 'site'), site, {recursive: true});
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
      expect(sameRegion(await firstFrame(p), nativeFrame('start')) === 0,
        'the first frame offline differs');
      const flyer = await bringFlyerTo(p, 140, 170);
      const shot = await shotsAfter(p, shotRowOf(flyer.y), () => p.keyboard.press('Space'));
      const nose = flyer.x + game.kFlyerNoseX;
      expect(shot[0].includes(nose), `no shot from the nose offline: ${shot[0]}`);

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
}

// The page opened from disk: a tab of its own whose errors it checks itself (a page from disk
// is no game page of the host's).
async function fromDisk(before) {
  const local = await browser.newPage();
  const errors = [];
  local.on('pageerror', (e) => errors.push(e.message));
  local.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
  });
  if (before) await local.evaluateOnNewDocument(before);
  await local.evaluateOnNewDocument(instrumentPage);
  await local.goto(pathToFileURL(path.join(dirs.web, 'site', 'index.html')).href);
  return {local, errors};
}

async function openedFromDisk() {
  await check('opened straight from disk (file://) in a browser without Web Audio, the page plays',
    async () => {
      const {local, errors} = await fromDisk(() => {
        delete window.AudioContext;
        delete window.webkitAudioContext;
      });
      await waitFor('ten frames from disk', () => local.evaluate(() => window.__frames >= 10));
      for (let i = 0; i < 5; i++) await local.keyboard.press('Space');  // would start the sound
      const frames = await local.evaluate(() => window.__frames);
      await waitFor('ten more frames',
        () => local.evaluate((f) => window.__frames >= f + 10, frames));
      expect(sameRegion(await firstFrame(local), nativeFrame('start')) === 0,
        'the first frame from disk differs');
      expect(errors.length === 0, errors.join(' | '));
      await local.close();
    });

  await check('opened from disk (file://), the page has its sounds too', async () => {
    const {local, errors} = await fromDisk();
    await waitFor('a frame from disk', () => local.evaluate(() => window.__frames >= 1));
    await local.keyboard.press('ArrowLeft');  // lets the page make sound
    const decoded = await soundsDecoded(local);
    expect(sameSounds(decoded), `from disk decoded ${decoded} s, the waves last ${soundSeconds()} s`);
    expect(errors.length === 0, errors.join(' | '));
    await local.close();
  });
}

export default async function offline() {
  await installedAndOffline();
  await openedFromDisk();
}
