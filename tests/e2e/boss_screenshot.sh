#!/usr/bin/env bash
# Plays the real Linux program on Xvfb until the boss comes, and takes a screenshot of the fight:
# the picture in the README (docs/screenshot.png) is made this way.
#
#   boss_screenshot.sh GAME SHOT_PROBE X11_CLOSE OUT.png
#
# The flyer is nudged onto the first enemy's row, below the score label, and fires one bullet at a
# time on looks at the stopped game, so the score passes through exactly 300 (two hits in one
# frame would step over it, and then no boss comes). Once the boss is summoned the flyer dives
# towards the boss's row and fires at it; the shot is the first that shows the boss in its rage,
# the enemies rushing past. About a minute.
# shellcheck disable=SC2016  # conditions go to eval in single quotes, to expand when they run
# shellcheck disable=SC2154  # the game's constants come from shot_probe
set -uo pipefail

game=$1 probe=$2 closer=$3 target=$4
out=$(mktemp -d)
# shellcheck source=../harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../harness.sh"
trap 'end_harness; rm -rf "$out"' EXIT
eval "$("$probe" constants)"
need_tools xdotool xwd convert

start_display 24
start_program game.log SDL_AUDIODRIVER=dummy "$game"
find_window
xdotool windowmove "$window" 0 0 mousemove --window "$window" 400 300
shot_until start eval '[ -n "$(flyer_y start)" ]' || give_up "the game shows its first frame"
nudge_to_shooting_row aim || give_up "the flyer reaches the shooting row (y ${flyer_at_y:-unseen})"
single_bullets_to_300 aim || give_up "single bullets take the score to 300 (it reads $score)"
echo "score 300 reached: the boss is coming"

xdotool keydown Down keydown space
shot_until dive eval '[ "$(flyer_y dive)" -ge 200 ] 2>/dev/null' ||
  give_up "the flyer dives towards the boss's row"
xdotool keyup Down
shot_until fight eval '[ -n "$(find_in fight "$IDB_BOSS_RAGE")" ]' || give_up "the boss rages"
xdotool keyup space
convert "xwd:$out/fight.xwd" "$target"
"$closer" "$window"
echo "wrote $target"
