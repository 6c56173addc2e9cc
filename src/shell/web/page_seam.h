// The page's seam: every call between the page's JavaScript and the game's WebAssembly.
//
// The web_ functions are the WebAssembly's, called by the page's script files on the browser's
// events and timers; the page_ functions are the script files', offered to the WebAssembly as an
// emscripten JavaScript library (each file a `mergeInto(LibraryManager.library, ...)`). The
// JavaScript only hands over the browser's raw events and carries out what it is told: what an
// input means (the input model), what mute means and the settings are the C++'s. A script file
// reaches another only through these functions, by way of the C++.
//
// The script files, one subject each (all in src/shell/web/):
//   loop.js      the timer loop, the tab's visibility, the first frame shown
//   frame.js     the frame put on the canvas (shared with the test-only scene page)
//   input.js     keys, pointers on the touch controls, gamepads, focus
//   sound.js     the sound cues on Web Audio
//   layout.js    the classes the page's style sheet lays the page out by, fullscreen, the buttons
//   settings.js  the settings text kept in localStorage
//   offline.js   the app manifest and the service worker
// and start.js, a script of its own that starts the game (see the end of this file).
//
// Everything runs on the browser's one thread. A page_ function called from C++ may call web_
// functions back (input.js hands the pads over inside web_turn), which then never resume the timed
// events: only a call the browser made does that.
#pragma once

#include <cstdint>

extern "C" {

// ---- What the page's script calls in the game ---------------------------------------------------

// loop.js, on its timer: due timed events, the pads read, held fire repeated, then one step of the
// game loop (a paint, a tick or the time to wait).
void web_turn();

// loop.js, after a turn: 1 when the next turn is the paint a tick asked for.
int web_paint_next();

// loop.js, after a turn: milliseconds until the next turn is due (the loop, a timed event or a held
// fire button's repeat), 0 when it is due now; at most a minute.
int web_wait_ms();

// loop.js, when the tab is hidden (0) or shown (1). Hidden, everything held is let go (its
// releases never arrive) and nothing is painted; shown, the scene is painted again.
void web_visible(int visible);

// loop.js, once the browser has shown the first frame (the frame after it on its way): the page's
// later work may start (page_prepare_sound, page_keep_offline).
void web_first_frame_shown();

// input.js, on every key-down, pointer-down and a pad's first press that the browser counts as
// the player's: browsers let a page start its sound from the first one (page_unlock_sound).
void web_gesture();

// input.js, on a key-down (down = 1) or key-up (0) of a key the game answers to. key: an InputKey
// (input_model.h) as a number: 0 Up, 1 Down, 2 Left, 3 Right, 4 Space, 5 Fullscreen (F), 6 Mute
// (M). alt: Alt held; repeat: the keyboard's own auto-repeat. Ctrl and Meta combinations are the
// browser's and never come here.
void web_key(int key, int down, int alt, int repeat);

// input.js, from page_read_pads and on a pad's connection or disconnection: the pad in the
// browser's slot `pad` as it is now. buttons: bit n is PadButton n (input_model.h), read from the
// standard mapping's buttons 12, 13, 14, 15 (the d-pad), 0 (south), 9 (start) and 8 (back or
// select); x, y: the left stick, axes 0 and 1 (-1 .. 1, y down). A slot that holds no pad comes
// with connected = 0.
void web_pad(int pad, int connected, int buttons, float x, float y);

// input.js, on a pointer event of a finger on the touch controls. control: a TouchControl
// (input_model.h) as a number, the one the finger started on (0 the d-pad, 1 the fire button);
// phase: 0 down, 1 moved, 2 lifted, 3 cancelled by the browser (which lets go of everything); x, y:
// where the finger is as fractions of that control's box (0 .. 1 on it, outside it beyond).
void web_finger(int finger, int control, int phase, float x, float y);

// input.js, when the window loses the keyboard: every key, button and finger is let go.
void web_release_all();

// layout.js, when the speaker button is pressed (mouse, touch or keyboard): the sound off or on.
void web_mute_pressed();

// The browser test only: the arrows the next controls tick will see (bit 0 up, 1 down, 2 left,
// 3 right), how many space key-downs the game has been handed, and the page's clock (ms) at the
// nth of them (from 0; -1 once it is more than 1024 ago).
int web_held_arrows();
int web_space_downs();
double web_space_down_ms(int n);

// ---- What the page's script offers the game -----------------------------------------------------

// main, once the game window exists: loop.js starts its timer loop and follows the tab's
// visibility.
void page_start_loop();

// web_turn, after a paint: frame.js copies the 800 x 600 frame (red, green, blue, 255 bytes, rows
// top down) to the canvas "scene" at 1:1. The scene page of the browser test calls it too.
void page_show_frame(const void* rgba, int width, int height);

// web_turn, after putting the first frame on the canvas: loop.js waits until the browser has
// shown it, then calls web_first_frame_shown.
void page_watch_first_frame();

// main, once: input.js starts listening for keys, pointers and pads.
void page_start_input();

// web_turn, first: input.js reads the connected pads, if any, and hands each to web_pad.
void page_read_pads();

// After an input changes what the touch controls hold: input.js lights the d-pad's arrows (bit 0
// up, 1 down, 2 left, 3 right) and the fire button as held.
void page_light_touch(int arrows, int fireHeld);

// web_first_frame_shown: sound.js fetches the sounds and makes its audio context.
void page_prepare_sound();

// web_gesture: the player's first key, touch, click or pad press; sound.js may start its sound.
void page_unlock_sound();

// SysStartCue, unless muted: sound.js plays the cue by number, cutting off the one playing.
void page_start_cue(int cue);

// On muting: sound.js stops the cue playing now.
void page_stop_cue();

// main, once: layout.js follows the scene's size and the first touch (the classes the style sheet
// lays out by), and wires the fullscreen and speaker buttons and the page's scrolling.
void page_start_layout();

// web_key (F) and web_pad (Start): layout.js enters fullscreen or leaves it. A key's call comes
// within the browser's key handler, where a page may enter fullscreen; a pad's enters only where
// the browser counts its press as the player's.
void page_toggle_fullscreen();

// main and every mute or unmute: layout.js shows the speaker button as muted (1) or not (0).
void page_show_mute(int muted);

// main, once: settings.js copies the settings text kept in localStorage into `text` (at most
// `size` bytes with its terminating zero); -1 when there is none, it does not fit or localStorage
// is unavailable.
int page_load_settings(char* text, int size);

// After a setting changed: settings.js keeps the settings text in localStorage (nothing happens
// where it cannot).
void page_store_settings(const char* text);

// main, once: offline.js links the app manifest, where the page is served.
void page_start_offline();

// web_first_frame_shown: offline.js registers the service worker once the page has loaded.
void page_keep_offline();

}  // extern "C"

// ---- start.js and the game's script ------------------------------------------------------------
// start.js is a script of its own, first in the page, which compiles the WebAssembly and explains
// any failure to start. It and the game's script (quarvelingdrome.js) share emscripten's Module
// object, as emscripten has it:
//   Module.instantiateWasm      start.js: instantiates the WebAssembly it compiled, after checking
//                               its build id against Module.buildId
//   Module.onRuntimeInitialized start.js: the game has started; later errors are not start-up's
//   Module.onAbort              start.js: the game stopped with an error
//   Module.buildId              build_id.js (first in the game's script): the id of the build the
//                               script belongs to, which its WebAssembly carries too
//   Module.scriptComplete       page_end.js (last in the game's script): the whole script ran
