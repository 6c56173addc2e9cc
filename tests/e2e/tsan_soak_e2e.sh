#!/usr/bin/env bash
# The Linux program built with ThreadSanitizer, played on real time in a real X window until the
# boss rages and wanders: the timed-event threads run beside the frames, as they do for a player,
# and any data race between them is reported. Fails on any ThreadSanitizer report.
#
#   tsan_soak_e2e.sh GAME SHOT_PROBE X11_CLOSE ARTIFACT_DIR
#
# The path, each step waiting for what the game shows: the flyer nudged down from the top-left
# corner to where its bullets fly along the row-20 enemy's row below the score label; a burst of
# twenty shots (about 200 points) for a quick start; then one bullet at a time, each fired only
# when the last one has scored or flown away, on looks taken while the game is stopped (SIGSTOP),
# so however slow the machine, the score stands at exactly 300 at the end of a frame and the boss
# comes; then Down and the space bar held against the boss (its hit and restore events) until it
# has raged, calmed and wandered away from where it slid in. The bullets one at a time are the
# long stretch, which a busy machine slows most: the burst leaves half as many of them as a burst
# of ten did (on two idle cores the run took 26 s against 41 s, at a load of 7 to 10 on them 43
# to 55 s against 74 to 105 s).
# Any report, and the game's stderr, stay in ARTIFACT_DIR. Exits 77 (skipped) without Xvfb.
# shellcheck disable=SC2016  # conditions go to eval in single quotes, to expand when they run
# shellcheck disable=SC2154  # the game's constants come from shot_probe
set -uo pipefail

game=$1 probe=$2 closer=$3 out=$4
rm -rf "$out" && mkdir -p "$out"
# shellcheck source=../harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../harness.sh"
eval "$("$probe" constants)"
need_tools xdotool xwd convert

# Every report goes to a file of its own; the first one ends the game (exit code 66).
export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}halt_on_error=1:exitcode=66:log_path=$out/tsan-report"
reports() { ls "$out"/tsan-report* 2>/dev/null; }

start_display 24
start_program game.log SDL_AUDIODRIVER=dummy "$game"
game_pid=$program_pid
find_window

flyer=$kFlyerPictures  # level, climbing, diving
boss=$kBossPictures    # calm, struck, enraged
# alive: the game still runs (a report ends it); otherwise the steps below stop waiting.
alive() { kill -0 "$window_pid" 2>/dev/null; }
# step DESCRIPTION TEST...: shot "step" until TEST holds (while the game runs, for at most
# kWaitSeconds), as one check.
step() {
  local what=$1 held=1 deadline=$((SECONDS + kWaitSeconds))
  shift
  while alive && [ "$SECONDS" -lt "$deadline" ]; do
    if shot step && "$@"; then
      held=0
      break
    fi
    sleep 0.1
  done
  check "$what" test "$held" -eq 0
}
boss_at() { find_in step "$boss" | head -n 1; }
bullet_shows() { "$probe" find "$out/step.xwd" "$IDB_BULLET" >/dev/null; }

# 1. The flyer nudged, on looks at the stopped game, to where its bullets pass below the score
# label and still strike the first enemy's row (tests/harness.sh).
step "the game shows its first frames" eval '[ -n "$(find_in step "$flyer")" ]'
nudge_to_shooting_row step
nudged=$?
row="$shooting_row_low to $shooting_row_high"
check "the flyer is nudged onto the shooting row, y $row (y ${flyer_at_y:-unseen})" \
  test "$nudged" -eq 0

# 2. A burst of twenty shots, then Left held until the flyer moves: the keys arrive in order, so
# by then every shot of the burst has been fired (and the flyer stops at x kFlyerLowLimit, its
# bullets still on the row). Then wait until its bullets have scored or flown off. (A machine busy
# enough to hold xdotool between a press and its release past the auto-repeat delay adds a shot or
# two, so the burst is only required to stay well short of 300: twenty shots score 200 at most,
# and some fly on while the enemy they hit comes back.)
x0=$(find_in step "$flyer" | awk 'NR == 1 {print $1}')
xdotool key --repeat 20 --delay 40 space keydown Left
moved_left() {
  local x
  x=$(find_in step "$flyer" | awk 'NR == 1 {print $1}')
  [ -n "$x" ] && [ "$x" -lt "$x0" ]
}
step "the burst's keys have all been read (the flyer moved left)" moved_left
xdotool keyup Left
no_bullet() { ! bullet_shows; }
step "the burst's bullets are gone" no_bullet
burst=$(score_in step)
check "a burst of twenty shots scores, short of $kBossTriggerScore (it reads ${burst:-nothing})" \
  test "${burst:-0}" -ge 10 -a "${burst:-0}" -lt "$kBossTriggerScore"

# 3. One bullet at a time to exactly 300, on looks at the stopped game (tests/harness.sh): two hits
# in one frame would step over 300, and then no boss comes.
single_bullets_to_300 step
reached=$?
check "single bullets take the score to exactly 300 (it reads $score; 310 once the boss came)" \
  test "$reached" -eq 0

# 4. The boss: it slides in; the flyer dives towards its row and fires a stream at it.
step "the boss comes on stage" eval '[ -n "$(boss_at)" ]'
xdotool keydown Down keydown space
step "held Down takes the flyer down towards the boss's row" eval '[ "$(flyer_y step)" -ge 160 ] 2>/dev/null'
xdotool keyup Down
step "the boss rages (the rage cycle's thread)" eval '[ -n "$(find_in step "$IDB_BOSS_RAGE")" ]'
step "the rage ends: the boss is calm again" eval '[ -n "$(find_in step "$IDB_BOSS,$IDB_BOSS_HIT")" ]'
step "the boss wanders away from where it slid in (the wander thread)" \
  eval 'b=$(boss_at); [ -n "$b" ] && [ "$b" != "$kBossSlideEndX $kBossArrivalY" ]'
xdotool keyup space

if alive; then
  "$closer" "$window"
  wait_exit "$game_pid"
  code=$?
  check "closing the window ends the game with exit code 0 (got $code)" test "$code" -eq 0
fi
if [ -n "$(reports)" ]; then
  fail "ThreadSanitizer reported:"
  cat "$out"/tsan-report*
else
  pass "no ThreadSanitizer report"
fi
finish
