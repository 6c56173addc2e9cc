#!/usr/bin/env bash
# The Linux program on big screens, end to end on Xvfb: its options, fullscreen (F11, Alt+Enter,
# --fullscreen) under a window manager on screens of 1024 x 768 and 1920 x 1080, and the scaled
# window of --scale 2.
#
#   big_screen_e2e.sh GAME SHOT_PROBE X11_CLOSE VERSION ARTIFACT_DIR
#
# A scaled shot is judged by shot_probe's `unscale`: every shown pixel of the scene's box must
# show its scene pixel as a crisp block, and the scene it gives back (800 x 600) is then judged
# like any other shot. Exits 77 (skipped) when Xvfb is not installed.
# shellcheck disable=SC2016  # conditions go to eval in single quotes, to expand when they run
# shellcheck disable=SC2154  # the game's constants come from shot_probe
set -uo pipefail

game=$1 probe=$2 closer=$3 version=$4 out=$5
rm -rf "$out" && mkdir -p "$out"

# shellcheck source=../harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../harness.sh"
eval "$("$probe" constants)"
need_tools xdotool xwd xwininfo xprop convert openbox

# ---- Options ----------------------------------------------------------------------------------

# Without a display: an option that does not open a window must not need one.
run_bare() {
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy \
    timeout -k 2 "$kWaitSeconds" "$game" "$@" >"$out/options.out" 2>"$out/options.err"
}
run_bare --help
code=$?
check "--help prints the usage on stdout and exits 0 (got $code)" \
  test "$code" -eq 0 -a ! -s "$out/options.err"
usage_names_all() {
  grep -q "^Usage: quarvelingdrome" "$out/options.out" || return 1
  for word in --fullscreen "--scale N" --help --version F11 Alt+Enter Start "M, a pad's Back" \
    "quarvelingdrome/settings"; do
    grep -qe "$word" "$out/options.out" || return 1
  done
}
check "the usage names --fullscreen, --scale, --help and --version, the controls and the settings" \
  usage_names_all
run_bare --version
code=$?
check "--version prints \"quarvelingdrome $version\" and exits 0 (got $code)" \
  test "$code" -eq 0 -a "$(cat "$out/options.out")" = "quarvelingdrome $version"

env -u DISPLAY -u WAYLAND_DISPLAY timeout -k 2 "$kWaitSeconds" "$game" --help >/dev/full \
  2>"$out/options.err"
code=$?
check "--help onto a full disk exits 1 with one line on stderr (got $code: $(cat "$out/options.err"))" \
  test "$code" -eq 1 -a "$(wc -l <"$out/options.err")" -eq 1

# Each wrong command line, wherever it stands: exit 2, nothing on stdout, one line naming the
# fault, then the line pointing to --help, and nothing else.
bad_options_refused() {
  local names=$1
  shift
  run_bare "$@"
  [ $? -eq 2 ] && [ ! -s "$out/options.out" ] && [ "$(wc -l <"$out/options.err")" -eq 2 ] &&
    [[ "$(head -n 1 "$out/options.err")" == "quarvelingdrome: "*"'$names'"* ]] &&
    [ "$(sed -n 2p "$out/options.err")" = "Try 'quarvelingdrome --help' for more information." ]
}
while IFS='|' read -r args names; do
  read -r -a argv <<<"$args"
  check "'$args' exits 2 with one line naming '$names', then a pointer to --help" \
    bad_options_refused "$names" "${argv[@]}"
  head -n 1 "$out/options.err"
done <<'EOF'
--bogus|--bogus
--help --bogus|--bogus
--version extra|extra
-f|-f
--scale|--scale
--scale 0|0
--scale 9|9
--scale two|two
--scale 2x|2x
--scale=|
--scale=12|12
--fullscreen extra|extra
EOF

# ---- Helpers ----------------------------------------------------------------------------------

# start_wm: a window manager that honours fullscreen requests, as a desktop has; waits until it
# has taken over the screen.
# Its configuration binds no keys and no buttons: every key goes to the game (openbox's own
# bindings would take Alt+Space for its window menu, as desktops do).
start_wm() {
  cat >"$out/openbox-rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard></keyboard>
  <mouse></mouse>
</openbox_config>
XML
  openbox --sm-disable --config-file "$out/openbox-rc.xml" >"$out/openbox-$DISPLAY.log" 2>&1 &
  note_program $!
  within eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'
}

start_game() {
  local log=$1
  shift
  start_program "$log" SDL_AUDIODRIVER=dummy "$game" "$@"
  game_pid=$program_pid
  find_window
}

# geometry: the game window's place on the screen and its client size, as "X Y W H".
geometry() {
  xwininfo -id "$window" |
    awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
         /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}'
}

# scaled_scene NAME LEFT TOP WIDTH HEIGHT: whether shot NAME shows the scene crisply scaled into
# that box; the scene, unscaled, is then shot NAME-scene.
scaled_scene() {
  local result
  [ "$("$probe" size "$out/$1.xwd")" = "$(geometry | awk '{print $3, $4}')" ] || return 1
  result=$("$probe" unscale "$out/$1.xwd" "$2" "$3" "$4" "$5" "$out/$1-scene.xwd") || return 1
  [ "${result%% *}" = 0 ]
}
scene_find() { "$probe" find "$out/$1-scene.xwd" "$2" | awk '{print $2, $3}'; }
scene_has_flyer() { [ -n "$(scene_find "$1" "$kFlyerPictures")" ]; }

# black NAME X0 Y0 X1 Y1: every pixel of that box of shot NAME is black.
black() {
  local matching total
  read -r matching _ total <<<"$("$probe" count "$out/$1.xwd" 0 0 0 "$2" "$3" "$4" "$5")"
  [ "$total" -gt 0 ] && [ "$matching" -eq "$total" ]
}

# fit WIDTH HEIGHT: where the scene stands fitted to a WIDTH x HEIGHT screen, 4:3 kept, centred:
# sets fit_left fit_top fit_width fit_height. fitted_scene NAME: shot NAME shows it there.
fit() {
  if [ $(($1 * 3)) -gt $(($2 * 4)) ]; then
    fit_height=$2 fit_width=$(($2 * 4 / 3))
  else
    fit_width=$1 fit_height=$(($1 * 3 / 4))
  fi
  fit_left=$((($1 - fit_width) / 2)) fit_top=$((($2 - fit_height) / 2))
}
fitted_scene() {
  scaled_scene "$1" "$fit_left" "$fit_top" "$fit_width" "$fit_height" && scene_has_flyer "$1"
}

# black_bars NAME LEFT RIGHT WIDTH HEIGHT: shot NAME is black left of LEFT and from RIGHT on.
black_bars() { black "$1" 0 0 "$2" "$5" && black "$1" "$3" 0 "$4" "$5"; }

# window_scene NAME: shot NAME shows the 800 x 600 scene 1:1 at the client origin.
window_scene() {
  [ "$("$probe" size "$out/$1.xwd")" = "800 600" ] && [ -n "$(find_in "$1" "$kFlyerPictures")" ]
}

# held_key_shots KEY NAME: holds KEY down, which the X server repeats 25 times a second from
# 660 ms on, and takes shots NAME1, NAME2 ... until three were begun at least 1.5 s after the key
# went down; then lets it go. If KEY fired, its repeats would keep bullets on the scene all along
# (one flies for some 30 frames, over half a second; the next comes 40 ms later), so each of those
# three shots would show one, however long a shot takes. The shots are judged afterwards.
held_key_shots() {
  local key=$1 name=$2 count=0 down begun
  held_shots=()
  xdotool keydown "$key"
  down=$(date +%s%3N)
  while [ "${#held_shots[@]}" -lt 3 ] && [ "$count" -lt 100 ]; do
    count=$((count + 1))
    begun=$(date +%s%3N)
    shot "$name$count" || continue
    [ $((begun - down)) -lt 1500 ] || held_shots+=("$name$count")
  done
  xdotool keyup "$key"
}
# held_shots_bullets: 0 when none of held_shots shows a bullet, 1 when one does, 2 when a shot does
# not show the fitted scene or there were too few.
held_shots_bullets() {
  local name
  [ "${#held_shots[@]}" -eq 3 ] || return 2
  for name in "${held_shots[@]}"; do
    fitted_scene "$name" || return 2
    [ -z "$(scene_find "$name" "$IDB_BULLET")" ] || return 1
  done
  return 0
}

# ---- Fullscreen on a 1920 x 1080 screen: F11, Alt+Enter ---------------------------------------

start_display 24 1920x1080
start_wm
start_game fullscreen-keys.log
shot_until window0 window_scene window0
windowed=$(geometry)
check "without options the window is 800 x 600 ($windowed)" \
  test "$(awk '{print $3, $4}' <<<"$windowed")" = "800 600"

fit 1920 1080
xdotool key F11
shot_until f11 fitted_scene f11
check "F11: the window covers the 1920 x 1080 screen ($(geometry))" \
  test "$(geometry)" = "0 0 1920 1080"
check "the scene fills the centred 4:3 box $fit_width x $fit_height at ($fit_left, $fit_top), every pixel a crisp block" \
  scaled_scene f11 "$fit_left" "$fit_top" "$fit_width" "$fit_height"
check "the bars left and right of it are black" \
  black_bars f11 "$fit_left" $((fit_left + fit_width)) 1920 1080
check "the flyer's pixels stand where the scale puts (0, 0): the scene shows it there" \
  test "$(scene_find f11 "$kFlyerPictures")" = "$kFlyerStartX $kFlyerStartY"
check "the score label reads 0 in the scaled scene" \
  test "$("$probe" score "$out/f11-scene.xwd")" = "0"

xdotool key F11
windowed_again() { [ "$(geometry)" = "$windowed" ]; }
within windowed_again
shot_until back window_scene back
check "F11 again: back to the window as it was ($(geometry))" test "$(geometry)" = "$windowed"
check "and its scene is 1:1 at the client origin, the flyer at (0, 0)" \
  test "$(find_in back "$kFlyerPictures")" = "$kFlyerStartX $kFlyerStartY"

xdotool key alt+Return
shot_until altenter fitted_scene altenter
check "Alt+Enter: fullscreen again ($(geometry))" test "$(geometry)" = "0 0 1920 1080"
# Alt+Space fires nothing in fullscreen either, held down with its repeats. (That Alt+Enter reaches
# the game as nothing but the switch is checked beside the pads, through the program's event
# handling.) Held Space, then, does fire there: the same shots would show the bullets.
held_key_shots alt+space altspace
held_shots_bullets
quiet=$?
check "in fullscreen a held Alt+Space fires nothing: no bullet in ${held_shots[*]:-no shots}" \
  test "$quiet" -eq 0
check "and the score still reads 0" \
  test "$("$probe" score "$out/${held_shots[2]:-altspace1}-scene.xwd")" = "0"
held_key_shots space space
held_shots_bullets
fired=$?
check "while a held Space does fire: a bullet in the shots ${held_shots[*]:-(none)}" test "$fired" -eq 1
check "and the screen stayed fullscreen ($(geometry))" test "$(geometry)" = "0 0 1920 1080"
xdotool key alt+Return
within windowed_again
check "Alt+Enter again: back to the window as it was ($(geometry))" \
  test "$(geometry)" = "$windowed"
"$closer" "$window"
wait_exit "$game_pid"
check "closing it gives exit code 0 (got $?)" test $? -eq 0

# ---- --fullscreen on a 1024 x 768 screen -------------------------------------------------------

start_display 24 1024x768
start_wm
start_game fullscreen-option.log --fullscreen
fit 1024 768
shot_until started fitted_scene started
check "--fullscreen starts on the whole 1024 x 768 screen ($(geometry))" \
  test "$(geometry)" = "0 0 1024 768"
check "the scene fills it ($fit_width x $fit_height), every pixel a crisp block" \
  scaled_scene started "$fit_left" "$fit_top" "$fit_width" "$fit_height"
check "the flyer stands at the scaled (0, 0)" test "$(scene_find started "$kFlyerPictures")" = "$kFlyerStartX $kFlyerStartY"
xdotool key F11
shot_until windowed window_scene windowed
check "F11 leaves fullscreen for an 800 x 600 window ($(geometry))" \
  test "$(geometry | awk '{print $3, $4}')" = "800 600"
"$closer" "$window"
wait_exit "$game_pid"
check "closing it gives exit code 0 (got $?)" test $? -eq 0

# ---- Fullscreen remembered for the next run ---------------------------------------------------

fresh_settings
start_game remember-fullscreen.log
shot_until remember-window window_scene remember-window
xdotool key F11
shot_until remember-f11 fitted_scene remember-f11
within grep -qx 'fullscreen = 1' "$settings_file"
check "F11 is kept in the settings file ($(grep fullscreen "$settings_file"))" \
  grep -qx 'fullscreen = 1' "$settings_file"
"$closer" "$window"
wait_exit "$game_pid"
check "closing it gives exit code 0 (got $?)" test $? -eq 0
start_game remembered-fullscreen.log
shot_until remembered fitted_scene remembered
check "the next run starts on the whole screen ($(geometry))" test "$(geometry)" = "0 0 1024 768"
"$closer" "$window"
wait_exit "$game_pid"
check "closing it gives exit code 0 (got $?)" test $? -eq 0
fresh_settings

# ---- --scale 2 on a 1920 x 1200 screen, no window manager --------------------------------------

start_display 24 1920x1200
start_game scale2.log --scale 2
xdotool windowmove "$window" 0 0
shot_until scale2 eval 'scaled_scene scale2 0 0 1600 1200 && scene_has_flyer scale2'
check "--scale 2 opens a 1600 x 1200 window ($(geometry))" \
  test "$(geometry | awk '{print $3, $4}')" = "1600 1200"
check "its scene fills it at 2x, every scene pixel a crisp 2 x 2 block" \
  scaled_scene scale2 0 0 1600 1200
check "the flyer stands at the scaled (0, 0)" test "$(scene_find scale2 "$kFlyerPictures")" = "$kFlyerStartX $kFlyerStartY"
# The arrows still steer: Down, held all the way to the flyer's lowest row, moves it down in 10 px
# steps. Held to the bottom, the flyer stands still whenever the game takes the key-up: the level
# picture also comes back every 200 ms while Down is still held, so it cannot tell.
scene_flyer_y() { scene_find "$1" "$kFlyerPictures" | awk '{print $2}'; }
flyer_left_top() {
  local y
  scaled_scene "$1" 0 0 1600 1200 && y=$(scene_flyer_y "$1") &&
    [ -n "$y" ] && [ "$y" -gt "$kFlyerStartY" ]
}
flyer_at_bottom() { scaled_scene "$1" 0 0 1600 1200 && [ "$(scene_flyer_y "$1")" = "$kFlyerLowestY" ]; }
xdotool keydown Down
shot_until diving flyer_left_top diving
shot_until bottom flyer_at_bottom bottom
xdotool keyup Down
dived=$(scene_find diving "$kFlyerPictures")
read -r dived_x dived_y <<<"${dived:-none 1}"
moved=$(scene_find bottom "$kFlyerPictures")
check "held Down moves the scaled flyer down in 10 px steps (${dived:-nowhere}, then ${moved:-nowhere})" \
  test "$dived_x" = 0 -a $((dived_y % 10)) -eq 0 -a "$moved" = "0 $kFlyerLowestY"
xdotool windowsize "$window" 1900 1200
grown_black() { scaled_scene "$1" 0 0 1600 1200 && black "$1" 1600 0 1900 1200; }
shot_until grown grown_black grown
check "the window grew to 1900 x 1200" test "$("$probe" size "$out/grown.xwd")" = "1900 1200"
check "an enlarged scaled window keeps the scene at the client origin, black beyond" \
  grown_black grown
check "the flyer is where it was (${moved:-nowhere})" test "$(scene_find grown "$kFlyerPictures")" = "$moved"
"$closer" "$window"
wait_exit "$game_pid"
check "closing it gives exit code 0 (got $?)" test $? -eq 0

# ---- The scale from the settings file, and the command line winning over it -------------------

fresh_settings
mkdir -p "$(dirname "$settings_file")"
printf 'scale = 2\n' >"$settings_file"
start_game scale-file.log
xdotool windowmove "$window" 0 0
shot_until scale-file eval 'scaled_scene scale-file 0 0 1600 1200 && scene_has_flyer scale-file'
check "'scale = 2' in the settings file opens a 1600 x 1200 window ($(geometry))" \
  test "$(geometry | awk '{print $3, $4}')" = "1600 1200"
"$closer" "$window"
wait_exit "$game_pid"
check "closing it gives exit code 0 (got $?)" test $? -eq 0
start_game scale-option.log --scale 1
shot_until scale-option window_scene scale-option
check "--scale 1 on the command line wins over the file: 800 x 600 ($(geometry))" \
  test "$(geometry | awk '{print $3, $4}')" = "800 600"
"$closer" "$window"
wait_exit "$game_pid"
check "closing it gives exit code 0 (got $?)" test $? -eq 0
check "and the file is as it was" test "$(cat "$settings_file")" = "scale = 2"

finish
