#!/usr/bin/env bash
# A pad in the Linux program, end to end on Xvfb: a virtual controller plugged in inside the
# program (VIRTUAL_PAD_LIB, preloaded: this machine cannot make a pad that the kernel sees), its
# controls set through a FIFO, the flyer and its bullets looked at as a player would.
#
#   pad_e2e.sh GAME SHOT_PROBE X11_CLOSE VIRTUAL_PAD_LIB ARTIFACT_DIR
#
# The program looks at its pads itself, once a pass of its loop (SDL's own look, every millisecond
# while a pad is plugged in, is off): the presses must still arrive. Exits 77 (skipped) when Xvfb
# is not installed.
# shellcheck disable=SC2154  # the game's constants come from shot_probe
set -uo pipefail

game=$1 probe=$2 closer=$3 pad_lib=$4 out=$5
rm -rf "$out" && mkdir -p "$out"

# shellcheck source=../harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../harness.sh"
need_tools xdotool xwd convert
eval "$("$probe" constants)"
# An AddressSanitizer build wants its runtime first among the libraries; the pad, built without
# it, is preloaded before it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

start_display 24
mkfifo "$out/pad"
exec 7<>"$out/pad"  # open both ways, so that writing never waits for the pad's reader
pad() { echo "$1 $2" >&7; }
start_program game.log SDL_AUDIODRIVER=dummy LD_PRELOAD="$pad_lib" VIRTUAL_PAD_COMMANDS="$out/pad" \
  "$game"
game_pid=$program_pid
find_window
shot_until first shows_first_frame first

# No key goes to the game here: whatever moves the flyer or fires is the pad.
flyer_down() {
  local y
  y=$(flyer_y "$1")
  [ -n "$y" ] && [ "$y" -gt "$kFlyerStartY" ] && [ $((y % 10)) -eq 0 ]
}
pad dpdown 1
shot_until down flyer_down down
pad dpdown 0
check "the pad's d-pad, held down, steers the flyer down in 10 px steps (to y $(flyer_y down))" \
  flyer_down down

bullet_flies() { [ -n "$(find_in "$1" "$IDB_BULLET")" ]; }
check "no bullet flies before the south button is pressed" eval '! bullet_flies down'
pad a 1
shot_until fired bullet_flies fired
pad a 0
check "a press of the pad's south button fires: a bullet flies ($(find_in fired "$IDB_BULLET" | head -n 1))" \
  bullet_flies fired

"$closer" "$window"
wait_exit "$game_pid"
check "closing the window ends the game with exit code 0 (got $?)" test $? -eq 0
finish
