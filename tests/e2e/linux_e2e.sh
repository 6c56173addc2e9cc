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
# fire_until_score NAME SCORE: one space, then whether shot NAME shows at least SCORE.
fire_until_score() {
  xdotool key space
  shot "$1" && [ "$("$probe" score "$out/$1.xwd")" -ge "$2" ] 2>/dev/null
}
within fire_until_score hit 10
score=$("$probe" score "$out/hit.xwd")
check "the bullets shot the row-20 enemy down: the score reads ${score:-nothing}" \
  test "${score:-0}" -ge 10
check "the explosion cue is in the audio output" \
  within "$probe" hears "$audio" "$IDR_WAVE_EXPLOSION"
# Silent for some seconds after the cue (no more space pressed), the device closes; the next cue
# opens it again, and the disk driver's file, made anew, holds that cue.
check "after the cue, in silence, the sound device closes: its audio thread ends" \
  within eval '! audio_thread'
within fire_until_score hit-again $((score + 10))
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
# show it. Every shot is taken while the game is stopped, and the game runs on between two shots
# for a moment only (run_for): however long a shot takes on a busy machine, the game makes no
# frames meanwhile. The keys go in while it is stopped after the first shot, and it reads them as
# it runs on. Should the machine still let it run too long between two shots (a gap over 25
# frames), the span is judged again with moments half as long; a pass always judged a whole span.
no_bullets() { [ -z "$(find_in "$1" "$IDB_BULLET")" ]; }
sky_offset() { "$probe" background "$out/$1.xwd" 580 599 | awk '{print $1}'; }
frames_since_before() { echo $(((before - $(sky_offset "$1") + 1600) % 800)); }
keys_fire_nothing() {  # 0: no bullet came; 1: a bullet came; 2: two shots were too far apart
  local moment=$1 i=0 frames prev=0 outcome=0
  shot_until clear no_bullets clear || return 2
  pause
  within shot quiet0
  before=$(sky_offset quiet0)
  xdotool key alt+space a Return
  while [ "$prev" -lt 35 ] && [ "$SECONDS" -lt "$deadline" ]; do
    run_for "$moment"
    i=$((i + 1))
    within shot "quiet$i"
    if ! no_bullets "quiet$i"; then
      quiet_frames="the shots after the keys, but quiet$i shows one"
      outcome=1
      break
    fi
    frames=$(frames_since_before "quiet$i")
    if [ $((frames - prev)) -gt 25 ]; then
      echo "    shots quiet$((i - 1)) and quiet$i are $((frames - prev)) frames apart: again"
      outcome=2
      break
    fi
    prev=$frames
  done
  resume
  [ "$outcome" -eq 0 ] || return "$outcome"
  quiet_frames="$prev frames (shots quiet0 to quiet$i, the game run ${moment} s between two)"
  [ "$prev" -ge 35 ] || return 2
}
deadline=$((SECONDS + kWaitSeconds))
quiet=2 quiet_frames="no span of" moment=0.2
while [ "$quiet" -eq 2 ] && [ "$SECONDS" -lt "$deadline" ]; do
  keys_fire_nothing "$moment"
  quiet=$?
  moment=$(awk -v m="$moment" 'BEGIN { print m / 2 }')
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

# ---- Mute, and the settings kept for the next run ----------------------------------------------

# a_second_more_sound: waits until the sound output ($audio) holds a second more than it does now,
# so that a cue the game started before the call would be in it by then.
sound_bytes() { stat -c %s "$audio" 2>/dev/null || echo 0; }
a_second_more_sound() {
  local until_bytes=$(($(sound_bytes) + kCueBytesPerSecond))
  within eval "[ \"\$(sound_bytes)\" -ge $until_bytes ]"
}
explosions() { "$probe" hears "$audio" "$IDR_WAVE_EXPLOSION"; }
close_game() {
  "$closer" "$window"
  wait_exit "$game_pid"
}

fresh_settings
audio="$out/mute.raw"
start_game mute.log SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio"
shot_until mute-start flyer_level mute-start
check "a run that switches nothing writes no settings" test ! -e "$settings_file"
xdotool key m
within test -s "$settings_file"
check "M mutes, and the settings file keeps it ($(grep muted "$settings_file"))" \
  grep -qx 'muted = 1' "$settings_file"
within fire_until_score mute-hit 10
a_second_more_sound
check "muted, the enemy shot down (score $(score_in mute-hit)) is not heard" \
  test "$(explosions)" = "0"
close_game
check "closing it gives exit code 0 (got $?)" test $? -eq 0

audio="$out/muted-again.raw"
start_game muted-again.log SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio"
within fire_until_score muted-again-hit 10
a_second_more_sound
check "the next run starts muted: its first hit (score $(score_in muted-again-hit)) is not heard" \
  test "$(explosions)" = "0"
xdotool key m
within grep -qx 'muted = 0' "$settings_file"
check "M again: the sound is on, and kept ($(grep muted "$settings_file"))" \
  grep -qx 'muted = 0' "$settings_file"
hit_score=$(score_in muted-again-hit)
within fire_until_score unmuted-hit $((${hit_score:-0} + 10))
check "the next explosion is heard" within eval '[ "$(explosions)" -ge 1 ]'
close_game
check "closing it gives exit code 0 (got $?)" test $? -eq 0

# A settings file that is not settings: one line says so, the game plays with the defaults, and
# the file stays as it was.
printf 'muted = 1\nvolume\n' >"$settings_file"
cp "$settings_file" "$out/corrupt-settings"
audio="$out/corrupt.raw"
start_game corrupt.log SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio"
within fire_until_score corrupt-hit 10
said=$(grep "^quarvelingdrome: " "$out/corrupt.log")
check "a corrupt settings file: one line on stderr (${said:-nothing})" \
  test "$(wc -l <"$out/corrupt.log")" -eq 1 -a -n "$(grep -F "$settings_file" <<<"$said")"
check "and the defaults play: the hit is heard, not muted" within eval '[ "$(explosions)" -ge 1 ]'
close_game
check "closing it gives exit code 0 (got $?)" test $? -eq 0
check "the corrupt file was not written over" cmp -s "$settings_file" "$out/corrupt-settings"
fresh_settings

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
