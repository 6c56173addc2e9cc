#!/usr/bin/env bash
# What the Linux program costs beyond showing its frames: its processor time beside that of a bare
# SDL window (bench/bare_window.cpp) that shows a picture of the same size at the same paint rate,
# the two running at the same time, each on a private Xvfb of its own, so that a busy machine weighs
# on both alike. At 1x, at --scale 2 and in fullscreen, each without and with a pad plugged in (a
# virtual one, preloaded into the game: VIRTUAL_PAD_LIB); the bare window never has a pad.
#
#   bench/game_vs_bare_cpu.sh GAME BARE_WINDOW VIRTUAL_PAD_LIB [SECONDS] [ROUNDS]
#
# e.g. `bench/game_vs_bare_cpu.sh build/bench/src/shell/sdl/quarvelingdrome
# build/bench/bench/quarvelingdrome_bare_window build/bench/bench/libvirtual_pad.so`. Each pair
# is measured over SECONDS (20 unless given) after its first two seconds, ROUNDS times (1 unless
# given); the table shows each one's share of one core (user + system time of the process, over
# all rounds), its wake-ups a second (voluntary context switches) and the ratio game / bare window.
# A game that idles as it should costs little more than the bare window: the goal is 1.3 or less.
set -euo pipefail

game=$1 bare=$2 pad=$3 seconds=${4:-20} rounds=${5:-1}
out=$(mktemp -d)  # the displays' and programs' logs, the window manager's settings
# shellcheck source=../tests/harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/harness.sh"
hz=$(getconf CLK_TCK)
rc=$out/openbox-rc.xml
printf '<openbox_config xmlns="http://openbox.org/3.4/rc"><keyboard/><mouse/></openbox_config>\n' \
  >"$rc"

# ticks PID: user + system processor time of PID so far, in clock ticks; wakeups PID: its
# voluntary context switches so far.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/status"; }

# launch SCREEN WM TITLE COMMAND...: COMMAND on a fresh Xvfb of SCREEN (WIDTHxHEIGHT), under
# openbox if WM is "wm"; waits for its window, named TITLE. Sets launched (the process's pid).
launch() {
  local screen=$1 wm=$2 title=$3 window
  shift 3
  start_display 24 "$screen"
  if [ "$wm" = wm ]; then
    start_program "openbox-$DISPLAY.log" openbox --sm-disable --config-file "$rc"
    within eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'
  fi
  start_program "program-$DISPLAY.log" SDL_AUDIODRIVER=dummy "$@"
  window=$(timeout 60 xdotool search --sync --onlyvisible --name "^$title\$" | head -n 1)
  launched=$(xdotool getwindowpid "$window")
}

game_ticks=0 bare_ticks=0 game_switches=0 bare_switches=0 wall_ms=0
# pair SCREEN WM GAME_ENV GAME_OPTIONS BARE_ARGS: one round of the game and the bare window side by
# side; adds to the totals above.
pair() {
  local screen=$1 wm=$2 game_env=$3 game_options=$4 bare_args=$5 game_pid bare_pid
  local -a env_args options bare_argv
  read -r -a env_args <<<"$game_env"
  read -r -a options <<<"$game_options"
  read -r -a bare_argv <<<"$bare_args"
  launch "$screen" "$wm" quarvelingdrome env "${env_args[@]}" "$game" "${options[@]}"
  game_pid=$launched
  launch "$screen" "$wm" "quarvelingdrome bare window" "$bare" "${bare_argv[@]}"
  bare_pid=$launched
  sleep 2  # past the creation steps and the first frames
  local g0 b0 gw0 bw0 start
  g0=$(ticks "$game_pid") b0=$(ticks "$bare_pid") start=$(date +%s%N)
  gw0=$(wakeups "$game_pid") bw0=$(wakeups "$bare_pid")
  sleep "$seconds"
  game_ticks=$((game_ticks + $(ticks "$game_pid") - g0))
  bare_ticks=$((bare_ticks + $(ticks "$bare_pid") - b0))
  game_switches=$((game_switches + $(wakeups "$game_pid") - gw0))
  bare_switches=$((bare_switches + $(wakeups "$bare_pid") - bw0))
  wall_ms=$((wall_ms + ($(date +%s%N) - start) / 1000000))
  end_session
}

# row LABEL SCREEN WM GAME_ENV GAME_OPTIONS BARE_ARGS: ROUNDS pairs, then the table's line.
row() {
  local label=$1
  shift
  game_ticks=0 bare_ticks=0 game_switches=0 bare_switches=0 wall_ms=0
  for ((round = 0; round < rounds; round++)); do pair "$@"; done
  awk -v l="$label" -v g="$game_ticks" -v b="$bare_ticks" -v gw="$game_switches" \
    -v bw="$bare_switches" -v hz="$hz" -v ms="$wall_ms" \
    'BEGIN {gs = 100 * g / hz * 1000 / ms; bs = 100 * b / hz * 1000 / ms
            printf "%-34s %7.2f %%  %7.2f %%  %6.2f   %6.0f/s  %6.0f/s\n",
                   l, gs, bs, (b > 0 ? g / b : 0), gw * 1000 / ms, bw * 1000 / ms}'
}

echo "share of one core over ${seconds} s x ${rounds} round(s); $(nproc) cores;" \
  "load $(cut -d' ' -f1-3 /proc/loadavg) at the start"
printf '%-34s %9s  %9s  %6s   %8s  %8s\n' "" game bare ratio "game wk" "bare wk"
for padded in no yes; do
  game_env="SDL_AUDIODRIVER=dummy"
  suffix=""
  if [ "$padded" = yes ]; then
    game_env+=" LD_PRELOAD=$pad"
    suffix=", pad plugged in"
  fi
  row "1x (1024x768)$suffix" 1024x768 none "$game_env" "" "picture 800 600"
  row "--scale 2 (1920x1200)$suffix" 1920x1200 none "$game_env" "--scale 2" "picture 1600 1200"
  row "fullscreen (1920x1080, wm)$suffix" 1920x1080 wm "$game_env" "--fullscreen" \
    "picture 1920 1080 --fullscreen"
done
echo "load $(cut -d' ' -f1-3 /proc/loadavg) at the end"
