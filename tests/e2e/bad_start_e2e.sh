#!/usr/bin/env bash
# The Linux program against what it may meet as it starts, end to end on Xvfb: a
# gamecontrollerdb.txt beside it that is no mappings file, and a good one; a --scale that the
# screen cannot hold; --fullscreen where no window manager carries it out; SIGTERM and SIGINT before
# the first frame, while the window waits to be shown (X11_HOLD_MAPS, a window manager that never
# shows one) or as the program connects to the X server.
#
#   bad_start_e2e.sh GAME SHOT_PROBE X11_CLOSE X11_HOLD_MAPS VIRTUAL_PAD_LIB ARTIFACT_DIR
#
# Each case runs a copy of the program in a folder of its own, with what the case puts beside it,
# and a plain joystick plugged in inside it (VIRTUAL_PAD_LIB, preloaded), which only a mappings
# line makes a pad. The program must start and show its scene, say on stderr exactly what the case
# expects (one line, or nothing), and close with exit code 0. Exits 77 (skipped) when Xvfb is not
# installed.
# shellcheck disable=SC2016  # conditions go to eval in single quotes, to expand when they run
# shellcheck disable=SC2154  # the game's constants come from shot_probe
set -uo pipefail

game=$1 probe=$2 closer=$3 holder=$4 pad_lib=$5 out=$6
rm -rf "$out" && mkdir -p "$out"

# shellcheck source=../harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../harness.sh"
need_tools xdotool xwd convert
eval "$("$probe" constants)"
# An AddressSanitizer build wants its runtime first among the libraries; the pad, built without
# it, is preloaded before it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

mkfifo "$out/pad"
exec 7<>"$out/pad"  # open both ways, so that writing never waits for the pad's reader
pad() { echo "$1 $2" >&7; }

# start_case NAME [OPTION...]: the copy of the game in $out/NAME, on the display, its window found;
# the plain joystick's GUID in $out/guid. Sets game_pid and case_dir.
start_case() {
  local name=$1
  shift
  case_dir=$out/$name
  start_program "$name.log" SDL_AUDIODRIVER=dummy LD_PRELOAD="$pad_lib" VIRTUAL_PAD_KIND=joystick \
    VIRTUAL_PAD_GUID="$out/guid" VIRTUAL_PAD_COMMANDS="$out/pad" "$case_dir/quarvelingdrome" "$@"
  game_pid=$program_pid
  find_window
}
# says NAME TEXT: the case's output is TEXT, all of it (nothing when TEXT is empty).
says() { [ "$(cat "$out/$1.log")" = "$2" ]; }
close_case() {
  "$closer" "$window"
  wait_exit "$game_pid"
  check "$1: closing the window ends the game with exit code 0 (got $?)" test $? -eq 0
}

# ---- A gamecontrollerdb.txt beside the program --------------------------------------------------
# It is read only if it is a plain file of at most 4 MiB and 10000 lines: a FIFO would hold the
# start up for ever, a folder read as a file asks for 2^63 bytes, and SDL takes seconds over tens
# of thousands of mappings. Whatever else is skipped with one line, and the game starts.

# beside NAME KIND: puts a gamecontrollerdb.txt of KIND beside the copy of the game in $out/NAME.
beside() {
  local file=$out/$1/gamecontrollerdb.txt
  case $2 in
    fifo) mkfifo "$file" ;;
    folder) mkdir "$file" ;;
    large) yes '# a comment line, as a mappings file has' | head -c $((4 * 1024 * 1024 + 1)) >"$file" ;;
    long) yes '#' | head -n 10001 >"$file" ;;
    good) printf '# a mapping for the plain joystick\n%s,mapped joystick,a:b0,dpdown:b12,platform:Linux,\n' \
      "$(cat "$out/guid")" >"$file" ;;
  esac
}

flyer_down() {
  local y
  y=$(flyer_y "$1") && [ -n "$y" ] && [ "$y" -gt "$kFlyerStartY" ]
}
bullet_flies() { [ -n "$(find_in "$1" "$IDB_BULLET")" ]; }

start_display 24
while IFS='|' read -r name kind said; do
  mkdir -p "$out/$name"
  cp "$game" "$out/$name/quarvelingdrome"
  beside "$name" "$kind"
  start_case "$name"
  said=${said//DIR/$out/$name}
  shot_until "$name" shows_first_frame "$name"
  check "$name: the game starts and shows its first frame" shows_first_frame "$name"
  check "$name: its stderr says ${said:-nothing}" says "$name" "$said"
  if [ "$kind" = good ]; then
    # The file's line makes the joystick a pad: its button 12 steers down, its button 0 fires.
    pad dpdown 1
    shot_until good-down flyer_down good-down
    pad dpdown 0
    pad a 1
    shot_until good-fired bullet_flies good-fired
    pad a 0
    check "$name: the joystick its line names is a pad: it steers down and fires" \
      eval 'flyer_down good-down && bullet_flies good-fired'
  fi
  close_case "$name"
done <<'EOF'
fifo|fifo|quarvelingdrome: DIR/gamecontrollerdb.txt skipped: not a regular file
folder|folder|quarvelingdrome: DIR/gamecontrollerdb.txt skipped: not a regular file
large|large|quarvelingdrome: DIR/gamecontrollerdb.txt skipped: larger than 4 MiB
long|long|quarvelingdrome: DIR/gamecontrollerdb.txt skipped: more than 10000 lines
good|good|
EOF
end_session

# ---- The screen ---------------------------------------------------------------------------------
# A --scale whose window the screen cannot hold comes down to the largest that fits, said in one
# line. --fullscreen where no window manager runs (nobody carries out the request) still covers
# the screen, the scene fitted into it, 4:3 kept.

# geometry: the game window's place on the screen and its client size, as "X Y W H".
geometry() {
  xwininfo -id "$window" |
    awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
         /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}'
}
# shows_scene NAME LEFT TOP WIDTH HEIGHT: shot NAME shows the game's first frame scaled into that
# box, every scene pixel a crisp block (the scene, back at 1:1, is shot NAME-scene).
shows_scene() {
  local result
  result=$("$probe" unscale "$out/$1.xwd" "$2" "$3" "$4" "$5" "$out/$1-scene.xwd") &&
    [ "${result%% *}" = 0 ] && shows_first_frame "$1-scene"
}

while IFS='|' read -r name screen options shown said; do
  mkdir -p "$out/$name"
  cp "$game" "$out/$name/quarvelingdrome"
  start_display 24 "$screen"
  read -r -a argv <<<"$options"
  start_case "$name" "${argv[@]}"
  read -r screen_width screen_height <<<"${screen/x/ }"
  if [ "$shown" = fit ]; then  # the whole screen, the largest 4:3 box in its middle
    box_width=$((screen_height * kSceneWidth / kSceneHeight)) box_height=$screen_height
    if [ "$box_width" -gt "$screen_width" ]; then
      box_width=$screen_width box_height=$((screen_width * kSceneHeight / kSceneWidth))
    fi
    box_left=$(((screen_width - box_width) / 2)) box_top=$(((screen_height - box_height) / 2))
    want="0 0 $screen_width $screen_height"
  else  # a window of the scale shown, its scene at the client origin
    xdotool windowmove "$window" 0 0  # all of it on the screen, to be shot
    box_left=0 box_top=0 box_width=$((shown * kSceneWidth)) box_height=$((shown * kSceneHeight))
    want="0 0 $box_width $box_height"
  fi
  shot_until "$name" shows_scene "$name" "$box_left" "$box_top" "$box_width" "$box_height"
  check "$name: the window, at (x y w h) $(geometry), is $want" test "$(geometry)" = "$want"
  check "$name: the scene shows at $box_width x $box_height in it, every pixel a crisp block" \
    shows_scene "$name" "$box_left" "$box_top" "$box_width" "$box_height"
  check "$name: its stderr says ${said:-nothing}" says "$name" "$said"
  close_case "$name"
  end_session
done <<'EOF'
scale 8, 1024 x 768|1024x768|--scale 8|1|quarvelingdrome: --scale 8 does not fit the screen (1024 x 768): --scale 1
scale 3, 1920 x 1200|1920x1200|--scale 3|2|quarvelingdrome: --scale 3 does not fit the screen (1920 x 1200): --scale 2
scale 2, 1920 x 1200|1920x1200|--scale 2|2|
fullscreen, no window manager|1024x768|--fullscreen|fit|
fullscreen scale 2, no window manager|1920x1080|--fullscreen --scale 2|fit|quarvelingdrome: --scale 2 does not fit the screen (1920 x 1080): --scale 1
EOF

# ---- A signal before the first frame ------------------------------------------------------------
# SIGTERM and SIGINT end the program at any moment with exit code 0: also while its window waits
# to be shown by a window manager that never shows it (SDL waits for that inside window creation,
# where nothing would read a quit event), and as it connects to the X server.
start_display 24
start_program holder.log "$holder"
holder_pid=$program_pid
within grep -q '^holding$' "$out/holder.log" || give_up "x11_hold_maps holds the display's maps"
requests=0
for signal in TERM INT; do
  start_program "held-$signal.log" SDL_AUDIODRIVER=dummy "$game"
  requests=$((requests + 1))
  within eval '[ "$(grep -c "^map requested" "$out/holder.log")" -ge $requests ]'
  kill "-$signal" "$program_pid"
  wait_exit "$program_pid"
  code=$?
  check "SIG$signal while the window waits to be shown ends the game with exit code 0 (got $code)" \
    test "$code" -eq 0
done
kill -TERM "$holder_pid"
wait "$holder_pid"

# The program's first socket is its connection to the X server, opened as SDL starts its video.
connecting() { find "/proc/$1/fd" -lname 'socket:*' 2>/dev/null | grep -q .; }
codes="" strays=0
for start in 1 2 3 4 5; do
  start_program "connecting-$start.log" SDL_AUDIODRIVER=dummy "$game"
  within connecting "$program_pid"
  kill -TERM "$program_pid"
  wait_exit "$program_pid"
  code=$?
  codes+=" $code"
  [ "$code" -eq 0 ] || strays=$((strays + 1))
done
check "SIGTERM as the program connects to the X server, 5 times, ends it with exit code 0 (got$codes)" \
  test "$strays" -eq 0

finish
