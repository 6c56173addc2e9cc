#!/usr/bin/env bash
# The Windows program end to end: the real quarvelingdrome.exe under Wine on a private Xvfb
# display, driven with xdotool and checked by pixel rules on screenshots of its window.
#
# Usage: windows_e2e.sh GAME_EXE SHOT_PROBE CROSSCHECK_DIR OUTPUT_DIR
#   SHOT_PROBE      the native screenshot judge (tests/e2e/shot_probe.cpp), which holds the game's
#                   pictures as the same res/game.rc names them
#   CROSSCHECK_DIR  the canvas cross-check's frames: the GDI frame of a fresh game is the
#                   reference for the score label, drawn by the same Wine
#   OUTPUT_DIR      made afresh: Wine prefix, logs and screenshots (kept as artifacts)
#
# What it shows: the game window opens and the host window "Marrowquill" stays hidden; the earliest
# frame caught shows the sky exactly as the background picture wrapped at some scroll offset, the
# level flyer at the top-left and the score label of a fresh game; the first enemy flies on row 20;
# holding Right and Down moves the flyer; a space key-down puts a bullet in a later frame at the
# flyer's nose height; Alt+F4 ends the process with exit code 0; and the host window is mapped
# only after the game window has gone.
#
# Every wait follows what the program shows or does (see tests/harness.sh): Wine on a busy machine
# is slow, not wrong.
# shellcheck disable=SC2016  # conditions go to eval in single quotes, to expand when they run
# shellcheck disable=SC2154  # the game's constants come from shot_probe
set -uo pipefail

game=$(realpath "$1") probe=$(realpath "$2") frames=$(realpath "$3") out=$4
rm -rf "$out" && mkdir -p "$out" && out=$(realpath "$out")
# shellcheck source=../harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../harness.sh"
need_tools xdotool xwd xev xprop convert wine
eval "$("$probe" constants)"
now_ms() { date +%s%3N; }

# No key auto-repeat: a held arrow is one key-down, as the checks below hold them.
start_display 24 1024x768 -ardelay 5000 -arinterval 5000
start_wine "$out/wineprefix"
echo "display $DISPLAY, Wine prefix $out/wineprefix"

# Every map, unmap and destruction of a top-level window, in the X server's own order. The root
# window's property changes as well: one set here shows when xev has started listening.
xev -root -event substructure -event property >"$out/xev.log" 2>&1 &
note_program $!
xev_pid=$program_pid
xev_listens() {
  xprop -root -f QUARVELINGDROME_E2E_READY 8s -set QUARVELINGDROME_E2E_READY yes
  grep -q 'QUARVELINGDROME_E2E_READY' "$out/xev.log"
}
within xev_listens || give_up "xev listens to the display"

# ---- Start: the first frame ------------------------------------------------------------------
started=$(now_ms)
start_windows_program game.log "$game"
game_pid=$program_pid
find_window
# The window may be mapped before the program's first paint: the first frame is the first shot
# that shows the flyer.
shot_until first eval '[ -n "$("$probe" whole "$out/first.xwd" "$kFlyerPictures")" ]' ||
  give_up "the game window shows the flyer"
first_ms=$(($(now_ms) - started))
echo "game window $window; earliest frame caught ${first_ms} ms after launch"

host_window=$(xdotool search --name '^Marrowquill$' | head -n1)
check "the host window Marrowquill exists" test -n "$host_window"
host_hidden() { [ -z "$(xdotool search --onlyvisible --name '^Marrowquill$')" ]; }
check "the host window is hidden while the game runs" host_hidden

# The sky: no enemy ever flies on the sky rows, and the flyer is at the top.
read -r offset matching total < <("$probe" background "$out/first.xwd" "$kSkyFirstRow" \
  "$kSkyLastRow")
check "the sky is the background picture, all of rows $kSkyFirstRow-$kSkyLastRow ($matching of $total)" \
  test "$matching" -eq "$total"
check "the scroll offset $offset is no more than the 50 ms ticks since launch allow" \
  test "$offset" -le 0 -a $((-offset * 50)) -le $((first_ms + 100))
check "the level flyer stands at its start ($kFlyerStartX, $kFlyerStartY)" \
  grep -qx "$IDB_PLAYER $kFlyerStartX $kFlyerStartY" <(
    "$probe" whole "$out/first.xwd" "$IDB_PLAYER")
read -r left top right bottom <"$frames/start.gdi.labels"
read -r differing total < <("$probe" region "$out/first.xwd" "$frames/start.gdi.frame" \
  "$left" "$top" "$right" "$bottom")
check "the score label is a fresh game's, score 0 ($differing of $total pixels differ)" \
  test "$differing" -eq 0

# ---- The first enemy flies on row 20 ----------------------------------------------------------
enemies() { "$probe" whole "$out/$1.xwd" "$IDB_ENEMY"; }
shot_until enemies eval '[ -n "$(enemies enemies)" ]' || give_up "an enemy appears"
first_enemy=$(enemies enemies | sort -k2,2n | head -n1)  # the one furthest across
read -r _ enemy_x enemy_y <<<"$first_enemy"
check "the first enemy flies on row 20 (at x $enemy_x; $(enemies enemies | wc -l) seen)" \
  test "$enemy_y" -eq 20
check "the host window is still hidden" host_hidden

# ---- Right and Down move the flyer -------------------------------------------------------------
# With no window manager keys go where the pointer is. Right with Down moves both ways a tick; Down
# alone then takes the flyer on down, watched frame by frame, to rows 300 and below, where neither
# the flyer nor its bullets meet an enemy's row.
flyer_past() {  # flyer_past COLUMN LIMIT: in the shot, the flyer's x (1) or y (2) is past LIMIT
  "$probe" whole "$out/diving.xwd" "$kFlyerPictures" |
    awk -v c="$(($1 + 1))" -v limit="$2" 'NR == 1 && $c >= limit {f = 1} END {exit !f}'
}
xdotool mousemove --window "$window" 400 300
xdotool keydown Right keydown Down
shot_until diving flyer_past 1 10 || give_up "Right moves the flyer"
xdotool keyup Right
shot_until diving flyer_past 2 300 || give_up "Down takes the flyer to row 300"
xdotool keyup Down
# The level-flight loop puts the level picture back within 200 ms.
shot_until moved eval '"$probe" whole "$out/moved.xwd" "$IDB_PLAYER" >/dev/null' ||
  give_up "the flyer shows level flight again"
flyer=$("$probe" whole "$out/moved.xwd" "$kFlyerPictures")
check "one flyer in the frame: $flyer" test "$(wc -l <<<"$flyer")" -eq 1
read -r flyer_sprite flyer_x flyer_y <<<"$flyer"
check "the flyer moved to ($flyer_x, $flyer_y) in steps of $kFlyerStep" \
  test "$flyer_x" -gt 0 -a "$flyer_y" -ge 300 -a $((flyer_x % kFlyerStep)) -eq 0 \
  -a $((flyer_y % kFlyerStep)) -eq 0
check "the flyer shows level flight after the keys went up (picture $flyer_sprite)" \
  test "$flyer_sprite" -eq "$IDB_PLAYER"

# ---- A space key-down fires ------------------------------------------------------------------
check "no bullet before any shot" test -z "$("$probe" whole "$out/moved.xwd" "$IDB_BULLET")"
shots_fired=0
# A bullet flies for some 30 frames; a slow screenshot may miss it, so fire again until one shows.
# It is looked for on the row of the flyer in the same shot: the game takes the space after the
# arrows' key-ups, so by then the flyer has made its last step. The shot of the level picture above
# cannot tell, as that picture comes back every 200 ms even while Down is still held.
bullet_in() {
  local x y
  read -r _ x y <<<"$("$probe" whole "$out/$1.xwd" "$kFlyerPictures" | head -n1)"
  [ -n "$y" ] || return 0
  "$probe" whole "$out/$1.xwd" "$IDB_BULLET" |
    awk -v x0=$((x + kFlyerNoseX)) -v y=$((y + kFlyerNoseY - kBulletDrawAbove)) \
      -v step="$kBulletStep" '$3 == y && $2 >= x0 && ($2 - x0) % step == 0' | head -n1
}
fire_and_see() {
  xdotool key space
  shots_fired=$((shots_fired + 1))
  shot bullet && [ -n "$(bullet_in bullet)" ]
}
within fire_and_see
read -r _ bullet_x bullet_y <<<"$(bullet_in bullet)"
check "a bullet flies from the flyer's nose on its row (${bullet_y:-none}), in steps of $kBulletStep (x ${bullet_x:-none}, $shots_fired shots)" \
  test -n "${bullet_x:-}"

# ---- Alt+F4 closes; the process ends with code 0 ------------------------------------------------
xdotool mousemove --window "$window" 400 300
closing=$(now_ms)
xdotool key alt+F4
wait_exit "$game_pid"
status=$?
check "Alt+F4 ends the process with exit code 0 (got $status, $(($(now_ms) - closing)) ms after)" \
  test "$status" -eq 0

# ---- The host window was mapped only after the game window went -------------------------------
# The process has ended, so every map and unmap it caused has happened; a last property change
# reaches xev after them all.
xprop -root -f QUARVELINGDROME_E2E_DONE 8s -set QUARVELINGDROME_E2E_DONE yes
within grep -q 'QUARVELINGDROME_E2E_DONE' "$out/xev.log" || give_up "xev listens to the end"
kill "$xev_pid" 2>/dev/null
wait "$xev_pid" 2>/dev/null
host_hex=$(printf '0x%x' "$host_window")
game_hex=$(printf '0x%x' "$window")
# One "EVENT WINDOW" line per map, unmap or destruction, in order.
awk '/^(MapNotify|UnmapNotify|DestroyNotify) event/ { kind = $1; getline; print kind, $4 }' \
  "$out/xev.log" | tr -d ',' >"$out/window-events.txt"
line_of() { grep -nx "$1 $2" "$out/window-events.txt" | head -n1 | cut -d: -f1; }
game_mapped=$(line_of MapNotify "$game_hex")
game_gone=$(line_of UnmapNotify "$game_hex")
host_mapped=$(line_of MapNotify "$host_hex")
check "the game window was mapped (#${game_mapped:-none}) and unmapped (#${game_gone:-none})" \
  test -n "$game_mapped" -a -n "$game_gone"
check "the host window was mapped (#${host_mapped:-none}) after the game window went" \
  test "${host_mapped:-0}" -gt "${game_gone:-0}"
check "the host window was mapped once" \
  test "$(grep -c "^MapNotify $host_hex\$" "$out/window-events.txt")" -eq 1
finish
