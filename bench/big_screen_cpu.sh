#!/usr/bin/env bash
# What showing the scene bigger costs: the Linux program's processor time at 1x, with --scale 2
# and in fullscreen on a 1920 x 1080 screen, side by side with a bare SDL window that shows a
# picture of the same size at the same paint rate, and with the two ways of scaling (the game's
# own into the window surface, SDL's renderer with a streaming texture) on their own.
#
#   bench/big_screen_cpu.sh GAME BARE_WINDOW [SECONDS] [BASELINE_GAME]
#
# e.g. `bench/big_screen_cpu.sh build/bench/src/shell/sdl/quarvelingdrome
# build/bench/bench/quarvelingdrome_bare_window 20`. BASELINE_GAME, if given, is another build
# of the game measured at 1x beside it (e.g. the program before a change). Each run gets a private
# Xvfb of the size it needs (with openbox for fullscreen); the share of one core of the program
# and of the X server is measured over SECONDS (20 unless given) after the first two seconds,
# with the program's wake-ups a second (voluntary context switches).
set -euo pipefail

game=$1 bare=$2 seconds=${3:-20} baseline=${4:-}
out=$(mktemp -d)  # the displays' and programs' logs, the window manager's settings
# shellcheck source=../tests/harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/harness.sh"
hz=$(getconf CLK_TCK)
rc=$out/openbox-rc.xml
printf '<openbox_config xmlns="http://openbox.org/3.4/rc"><keyboard/><mouse/></openbox_config>\n' \
  >"$rc"

# ticks PID: user + system processor time of PID so far, in clock ticks.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/status"; }

# measure LABEL SCREEN WM TITLE COMMAND...: COMMAND on a fresh Xvfb of SCREEN (WIDTHxHEIGHT),
# under openbox if WM is "wm"; TITLE names its window.
measure() {
  local label=$1 screen=$2 wm=$3 title=$4
  shift 4
  start_display 24 "$screen"
  local server=${harness_displays[0]}
  if [ "$wm" = wm ]; then
    start_program openbox.log openbox --sm-disable --config-file "$rc"
    within eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'
  fi
  start_program program.log SDL_AUDIODRIVER=dummy "$@"
  local window pid
  window=$(timeout 30 xdotool search --sync --name "^$title\$" | head -n 1)
  pid=$(xdotool getwindowpid "$window")
  sleep 2  # past the creation steps and the first frames
  local p0 s0 w0 start p1 s1 w1 end
  p0=$(ticks "$pid") s0=$(ticks "$server") w0=$(wakeups "$pid") start=$(date +%s%N)
  sleep "$seconds"
  p1=$(ticks "$pid") s1=$(ticks "$server") w1=$(wakeups "$pid") end=$(date +%s%N)
  local ms=$(((end - start) / 1000000))
  awk -v l="$label" -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v w=$((w1 - w0)) -v hz="$hz" -v ms="$ms" \
    'BEGIN {printf "%-44s program %6.2f %%  X server %6.2f %%  wake-ups %5.0f/s\n",
            l, 100 * p / hz * 1000 / ms, 100 * s / hz * 1000 / ms, w * 1000 / ms}'
  end_session
}

bare_title="quarvelingdrome bare window"
echo "share of one core over ${seconds}s each; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "-- 800 x 600 (screen 1024x768, no window manager)"
if [ -n "$baseline" ]; then
  measure "baseline game, 1x" 1024x768 none quarvelingdrome "$baseline"
fi
measure "game, 1x" 1024x768 none quarvelingdrome "$game"
measure "bare window, 800x600 picture" 1024x768 none "$bare_title" "$bare" picture 800 600
echo "-- 1600 x 1200 (screen 1920x1200, no window manager)"
measure "game, --scale 2" 1920x1200 none quarvelingdrome "$game" --scale 2
measure "bare window, 1600x1200 picture" 1920x1200 none "$bare_title" "$bare" picture 1600 1200
measure "bare window, 800x600 own scaling to 1600x1200" 1920x1200 none "$bare_title" \
  "$bare" scale 1600 1200
measure "bare window, streaming texture to 1600x1200" 1920x1200 none "$bare_title" \
  "$bare" texture 1600 1200
echo "-- fullscreen 1920 x 1080 (openbox)"
measure "game, --fullscreen" 1920x1080 wm quarvelingdrome "$game" --fullscreen
measure "bare window, 1920x1080 picture" 1920x1080 wm "$bare_title" \
  "$bare" picture 1920 1080 --fullscreen
measure "bare window, own scaling to 1440x1080 + bars" 1920x1080 wm "$bare_title" \
  "$bare" scale 1920 1080 --fullscreen
measure "bare window, streaming texture, fullscreen" 1920x1080 wm "$bare_title" \
  "$bare" texture 1920 1080 --fullscreen
