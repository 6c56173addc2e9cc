// Quiet while SDL probes: the system libraries behind SDL report on stderr what they could not
// find ("ALSA lib ... cannot find card '0'" on a machine without sound, "XDG_RUNTIME_DIR is
// invalid" from Wayland's library without a session). None of it is the player's concern: the game
// then plays in silence, or says itself what is wrong.
#pragma once

// Sends stderr to /dev/null until RestoreStderr; returns what RestoreStderr needs. Called on the
// user-interface thread around SDL's probes (the video driver, the pads, the sound device); the
// sound device opens while the game runs, so for those milliseconds a line another thread writes
// to stderr is lost too.
int MuteStderr();

// Gives stderr back as it was before MuteStderr.
void RestoreStderr(int saved);
