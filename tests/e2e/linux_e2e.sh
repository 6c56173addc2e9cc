#!/usr/bin/env bash
# The Linux program end to end, in a real X window on Xvfb: what a player sees, hears and does.
#
#   linux_e2e.sh GAME SHOT_PROBE X11_CLOSE ARTIFACT_DIR
#
# Keys go in with xdotool, pictures come out with xwd (kept as PNG) and are judged by shot_probe
# against the game's own pictures; the sound comes out of SDL's disk audio driver.
# Screenshots, the audio output and the game's stderr stay in ARTIFACT_DIR. Exits 77 (skipped)
# when Xvfb is not installed; scripts/test installs it.
#
# Every wait follows what the game shows or does (see tests/harness.sh).
# shellcheck disable=SC2016  # conditions go to eval in single quotes, to expand when they run
# shellcheck disable=SC2154  # the game's constants come from shot_probe
set -uo pipefail

game=$1 probe=$2 closer=$3 out=$4
rm -rf "$out" && mkdir -p "$out"

# shellcheck source=../harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../harness.sh"
need_tools xdotool xwd convert
eval "$("$probe" constants)"

# ---- Displays and the game ----------------------------------------------------------------------

# start_game LOG [ENV=VALUE...]: the game and its window; sets game_pid and window.
start_game() {
  local log=$1
  shift
  start_program "$log" "$@" "$game"
  game_pid=$program_pid
  find_window
}

# at_least PERCENT "M of N": whether M is at least PERCENT% of N.
at_least() {
  local percent=$1 matching total
  read -r matching _ total <<<"$2"
  [ -n "$matching" ] && [ "$total" -gt 0 ] && [ $((matching * 100)) -ge $((total * percent)) ]
}

# ---- One game: first frame, enemy, bullet, hit and its sound, flyer control, resize, close -----

start_display 24
audio="$out/audio.raw"
start_game game.log SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio"
# The enemy on row 20 shows from 0.8 s.
row20_enemy() { find_in "$1" "$IDB_ENEMY" | awk '$2 == 20 {print $1; exit}'; }
shot_until first eval '[ -n "$(row20_enemy first)" ]'
enemy_x=$(row20_enemy first)
# The next shots show it further left, before it can have flown off the scene.
shot_until later eval '[ "$(row20_enemy later)" -lt "${enemy_x:-0}" ] 2>/dev/null'
check "the first frame's sky is the background picture (rows $kSkyFirstRow to $kSkyLastRow)" \
  shows_sky first
check "the flyer stands level at its start, the top-left corner ($kFlyerStartX, $kFlyerStartY)" \
  test "$(find_in first "$IDB_PLAYER")" = "$kFlyerStartX $kFlyerStartY"
check "the score label reads 0" test "$("$probe" score "$out/first.xwd")" = "0"
check "an enemy flies on row 20 (x = ${enemy_x:-none})" test -n "$enemy_x"
later_x=$(row20_enemy later)
check "the row-20 enemy moves left (x ${enemy_x:-none} -> ${later_x:-none})" \
  test -n "$enemy_x" -a -n "$later_x" -a "${later_x:-0}" -lt "${enemy_x:-0}"
check "nothing exploded yet: no explosion in the audio output" \
  test "$("$probe" hears "$audio" "$IDR_WAVE_EXPLOSION")" = "0"
# The sound device opens at the first cue: SDL's disk driver makes its file when the device opens,
# and SDL's audio thread (SDLAudioP<n>) runs while it is open.
audio_thread() { grep -qs '^SDLAudioP' /proc/"$game_pid"/task/*/comm; }
check "before the first cue no sound device is open: no audio thread, no audio output file" \
  eval '! audio_thread && [ ! -e "$audio" ]'

# From (0, 0) the bullets fly along row 20: their tips (y 25) meet the enemy there, unless it has
# just passed the flyer; tapping on until the score moves catches it on its way back.
fire_until_score() {
  xdotool key space
  shot hit && [ "$("$probe" score "$out/hit.xwd")" -ge "$1" ] 2>/dev/null
}
within fire_until_score 10
score=$("$probe" score "$out/hit.xwd")
check "the bullets shot the row-20 enemy down: the score reads ${score:-nothing}" \
  test "${score:-0}" -ge 10
check "the explosion cue is in the audio output" \
  within "$probe" hears "$audio" "$IDR_WAVE_EXPLOSION"
# Silent for some seconds after the cue (no more space pressed), the device closes; the next cue
# opens it again, and the disk driver's file, made anew, holds that cue.
check "after the cue, in silence, the sound device closes: its audio thread ends" \
  within eval '! audio_thread'
within fire_until_score $((score + 10))
check "the next hit opens the device again" within audio_thread
check "and its explosion cue is heard" within "$probe" hears "$audio" "$IDR_WAVE_EXPLOSION"

# Down, then a little Right as well: the flyer leaves the top corner. The keys are held for a
# fixed short time (so the flyer cannot go far however slowly the shots come) and pressed again
# until the flyer is seen off both axes.
flyer_level() { [ -n "$(find_in "$1" "$IDB_PLAYER")" ]; }  # level flight is back within 200 ms
moved_x=0 moved_y=0 moved=""
deadline=$((SECONDS + kWaitSeconds))
while { [ "$moved_x" -eq 0 ] || [ "$moved_y" -eq 0 ]; } && [ "$SECONDS" -lt "$deadline" ]; do
  xdotool keydown Down
  sleep 0.2
  xdotool keydown Right
  sleep 0.15
  xdotool keyup Right keyup Down
  shot_until moved flyer_level moved
  moved=$(find_in moved "$IDB_PLAYER" | head -n 1)
  read -r moved_x moved_y <<<"${moved:-0 0}"
done
check "held Down and Right moved the flyer down and right, in 10 px steps (to ${moved:-nowhere})" \
  test "$moved_x" -gt 0 -a "$moved_y" -gt 0 -a $((moved_x % 10)) -eq 0 -a $((moved_y % 10)) -eq 0

# Further down, between the enemy rows 250 and 500 (y 300 to 470), where a bullet flies free: in
# short presses of Down, so it cannot overshoot however slowly the shots come.
deadline=$((SECONDS + kWaitSeconds))
while [ "$moved_y" -lt 300 ] && [ "$SECONDS" -lt "$deadline" ]; do
  xdotool keydown Down
  sleep 0.2
  xdotool keyup Down
  shot_until moved flyer_level moved
  moved=$(find_in moved "$IDB_PLAYER" | head -n 1)
  read -r moved_x moved_y <<<"${moved:-0 0}"
done

# A bullet is on screen for a few dozen frames; a slow screenshot may miss one, so fire again.
# The shot that shows the bullet also shows where the flyer stopped: the game takes the space after
# the arrows' key-ups, so the flyer has made its last step by then. A shot of the level picture
# cannot tell, as that picture comes back every 200 ms even while Down is still held.
flyer_in() { find_in "$1" "$kFlyerPictures" | head -n 1; }
bullet_in_shot() {
  local y
  y=$(flyer_y bullet)
  [ -n "$y" ] && find_in bullet "$IDB_BULLET" |
    awk -v y=$((y + kFlyerNoseY - kBulletDrawAbove)) '$2 == y {print $1; exit}'
}
fire_and_see() {
  xdotool key space
  shot bullet && [ -n "$(bullet_in_shot)" ]
}
within fire_and_see
moved=$(flyer_in bullet)
read -r moved_x moved_y <<<"${moved:-0 0}"
want_y=$((moved_y + kFlyerNoseY - kBulletDrawAbove))
bullet_x=$(bullet_in_shot)
check "a bullet glows right of the flyer's nose, on its row (x = ${bullet_x:-none})" \
  test -n "$bullet_x" -a "${bullet_x:-0}" -ge $((moved_x + kFlyerNoseX))

# Holding the space bar fires at the keyboard's repeat rate: a stream of bullets on the row.
stream_on_row() { find_in stream "$IDB_BULLET" | awk -v y="$want_y" '$2 == y' | wc -l; }
xdotool keydown space
shot_until stream eval '[ "$(stream_on_row)" -ge 3 ]'
xdotool keyup space
stream=$(stream_on_row)
check "holding the space bar fires on every auto-repeat: $stream bullets in flight" \
  test "$stream" -ge 3

# Alt+Space (the window menu's key on Windows), other keys and the key-ups fire nothing: once the
# stream has flown off, none of them brings a bullet back. The sky's scroll offset counts the
# frames (one a 50 ms tick). A bullet the keys fired would fly for some 30 frames from the nose, so
# shots no more than 25 frames apart, from the last before the keys to 35 frames after them, would
# show it. The shots are taken back to back by a shooter of their own, the keys sent while it runs,
# so nothing else stands between two shots however slow the machine (judging is the slow part, and
# comes afterwards); a run of shots with a wider gap proves nothing, and the keys are tried again.
no_bullets() { [ -z "$(find_in "$1" "$IDB_BULLET")" ]; }
sky_offset() { "$probe" background "$out/$1.xwd" 580 599 | awk '{print $1}'; }
frames_since_before() { echo $(((before - $(sky_offset "$1") + 1600) % 800)); }
last_quiet() {  # the number of the newest shot the shooter finished
  find "$out" -name 'quiet*.done' | sed 's/.*quiet\([0-9]*\)\.done$/\1/' | sort -n | tail -n 1
}
keys_fire_nothing() {  # 0: no bullet came; 1: a bullet came; 2: the shots were too far apart
  shot_until clear no_bullets clear || return 2
  rm -f "$out"/quiet*
  (
    i=0
    until [ -e "$out/quiet.stop" ]; do
      if shot "quiet$i"; then touch "$out/quiet$i.done"; fi
      i=$((i + 1))
      sleep 0.2  # some 4 frames: enough shots, and few to judge
    done
  ) &
  local shooter=$! first last i frames prev=0 outcome=0
  within eval '[ -n "$(last_quiet)" ]'
  first=$(last_quiet)  # the last shot before the keys
  xdotool key alt+space a Return
  before=$(sky_offset "quiet${first:-0}")
  within eval '[ "$(frames_since_before "quiet$(last_quiet)")" -ge 35 ]'
  touch "$out/quiet.stop"
  wait "$shooter"
  last=$(last_quiet)
  for i in $(seq "${first:-0}" "${last:-0}"); do
    [ -e "$out/quiet$i.done" ] || continue
    if ! no_bullets "quiet$i"; then
      quiet_frames="the shots after the keys, but quiet$i shows one"
      outcome=1
      break
    fi
    frames=$(frames_since_before "quiet$i")
    [ $((frames - prev)) -le 25 ] || outcome=2
    prev=$frames
  done
  rm -f "$out"/quiet*.done "$out/quiet.stop"
  [ "$outcome" -eq 0 ] || return "$outcome"
  quiet_frames="$prev frames (shots quiet$first to quiet$last)"
  [ "$prev" -ge 35 ] || return 2
}
deadline=$((SECONDS + kWaitSeconds))
quiet=2 quiet_frames="no span of"
while [ "$quiet" -eq 2 ] && [ "$SECONDS" -lt "$deadline" ]; do
  keys_fire_nothing
  quiet=$?
done
check "Alt+Space, other keys and the key-ups fire nothing: no bullet in $quiet_frames" \
  test "$quiet" -eq 0

# No window manager here: move the window into the screen's corner so all of it can be captured.
xdotool windowmove "$window" 0 0
xdotool windowsize "$window" 1000 700
resized_black() {
  [ "$("$probe" size "$out/resized.xwd")" = "1000 700" ] &&
    at_least 100 "$("$probe" count "$out/resized.xwd" 0 0 0 "$kSceneWidth" 0 1000 700)" &&
    at_least 100 "$("$probe" count "$out/resized.xwd" 0 0 0 0 "$kSceneHeight" "$kSceneWidth" 700)"
}
shot_until resized resized_black
check "the window grew to 1000 x 700" test "$("$probe" size "$out/resized.xwd")" = "1000 700"
check "the area right of the scene is black" \
  at_least 100 "$("$probe" count "$out/resized.xwd" 0 0 0 "$kSceneWidth" 0 1000 700)"
check "the area below the scene is black" \
  at_least 100 "$("$probe" count "$out/resized.xwd" 0 0 0 0 "$kSceneHeight" "$kSceneWidth" 700)"
check "the scene stays at the client origin: the flyer is where it was (${moved:-nowhere})" \
  test "$(find_in resized "$kFlyerPictures")" = "$moved"

started=$(date +%s%N)
"$closer" "$window"
wait_exit "$game_pid"
code=$?
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
check "closing the window ends the game with exit code 0 (got $code, after $elapsed_ms ms)" \
  test "$code" -eq 0

# ---- Signals ----------------------------------------------------------------------------------

# Here with the sound device SDL finds by itself, or none: either way the game says nothing.
for signal in TERM INT; do
  start_game "sig$signal.log" -u SDL_AUDIODRIVER
  shot_until "sig$signal" flyer_level "sig$signal"  # in its loop, painting
  kill "-$signal" "$window_pid"
  wait_exit "$game_pid"
  code=$?
  check "SIG$signal ends the game with exit code 0 (got $code)" test "$code" -eq 0
  check "and it wrote nothing, sound device or none" test ! -s "$out/sig$signal.log"
done

# ---- A 16-bit screen: the frame converted to the window's format ------------------------------

start_display 16
start_game depth16.log SDL_AUDIODRIVER=dummy
# 5 or 6 bits a channel, truncated on the way in and widened on the way out: allow 12 either way.
shot_until depth16 eval '[ -n "$(find_in depth16 "$IDB_PLAYER" 12)" ]'
check "on a 16-bit screen the flyer shows at its start" \
  test "$(find_in depth16 "$IDB_PLAYER" 12)" = "$kFlyerStartX $kFlyerStartY"
check "on a 16-bit screen the sky keeps its colours" shows_sky depth16 12
"$closer" "$window"
wait_exit "$game_pid"
check "closing it still gives exit code 0" test $? -eq 0

# ---- No display -------------------------------------------------------------------------------

env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
  timeout -k 2 "$kWaitSeconds" "$game" 2>"$out/nodisplay.log"
code=$?
check "without a display the game exits non-zero (got $code)" \
  test "$code" -ne 0 -a "$code" -ne 124 -a "$code" -ne 137
said=$(grep "cannot open a window" "$out/nodisplay.log")
check "and says why, in one line: ${said:-nothing}" \
  test "$(wc -l <"$out/nodisplay.log")" -eq 1 -a -n "$(grep "cannot open a window: .*DISPLAY" <<<"$said")"

finish
