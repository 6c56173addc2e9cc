// The browser page played in Debian's headless Chromium, as a player would: the page is served by
// Python's plain static file server, driven through the DevTools protocol (puppeteer-core), and
// looked at through its canvas. Its frames are judged by shot_probe, the judge of every real
// program's shots, which knows the game's own pictures; the sounds it is checked against are the
// game's own files in res/; the frames it is compared with are the Linux program's, drawn natively
// by quarvelingdrome_web_scene_frames.
//
// Usage: node browser_test.mjs WEB_BUILD_DIR NATIVE_FRAMES_DIR RES_DIR SHOT_PROBE [SUBJECT...]
//   WEB_BUILD_DIR holds site/ (the page) and scenes/ (the test-only scene page).
//   SHOT_PROBE    the judge of the real programs' shots (tests/e2e/shot_probe.cpp), which says the
//                 game's places and sizes as its headers have them and finds its pictures.
//   SUBJECT       runs only these subjects' checks (every subject without one), each a file in
//                 checks/: rules, devices, layout, offline, startup. E.g. the layout alone:
//                 node tests/web/browser_test.mjs build/web build/web/native-frames res \
//                   build/debug/tests/shot_probe layout
// One "ok" or "FAIL" line a check; the last check looks at the console of every game page the
// subjects opened. Exits 0 when every check passed, 1 when one failed, 2 on a wrong command line.
import path from 'node:path';

import devices from './checks/devices.mjs';
import layout from './checks/layout.mjs';
import offline from './checks/offline.mjs';
import rules from './checks/rules.mjs';
import startup from './checks/startup.mjs';
import {check, expect, failures, pageErrors, start, stop} from './lib/harness.mjs';

const subjects = {rules, devices, layout, offline, startup};
const [webDir, framesDir, resDir, probe] = process.argv.slice(2, 6).map((p) => path.resolve(p));
const chosen = process.argv.slice(6);
if (!probe || chosen.some((name) => !(name in subjects))) {
  console.error('usage: node browser_test.mjs WEB_BUILD_DIR NATIVE_FRAMES_DIR RES_DIR SHOT_PROBE ' +
    `[SUBJECT...], a subject one of: ${Object.keys(subjects).join(' ')}`);
  process.exit(2);
}

try {
  await start(webDir, framesDir, resDir, probe);
  for (const [name, run] of Object.entries(subjects)) {
    if (chosen.length === 0 || chosen.includes(name)) await run();
  }
  await check('the console shows no error', async () => {
    const errors = await pageErrors();
    expect(errors.length === 0, errors.join(' | '));
  });
} finally {
  await stop();
}
console.log(failures === 0 ? 'Browser test passed.' : `${failures} browser check(s) failed.`);
process.exit(failures === 0 ? 0 : 1);
