# shellcheck shell=bash disable=SC2154  # out and probe are the sourcing script's
# The harness of every test of a real program (the Linux program on Xvfb, the Windows program under
# Wine, the installed package, the browser page): the tally of checks, one outer limit for every
# wait, a private display, a Wine prefix, the program and its window, screenshots in one format
# (X window dumps, judged by shot_probe, kept as PNG), and the end of everything it started.
# Sourced by a script that has set `out` (its artifact folder) and, to judge shots, `probe`
# (tests/e2e/shot_probe.cpp); `eval "$("$probe" constants)"` gives it the game's places and sizes.
#
# Every wait follows what the program shows or does: it polls for the state until it appears, under
# one generous outer limit (kWaitSeconds) that only a hang reaches, so a busy machine, Wine or a
# sanitizer build makes a run slower, not red.

readonly kWaitSeconds=180
harness_dir=$(dirname "${BASH_SOURCE[0]}")

# ---- The tally --------------------------------------------------------------------------------
# shellcheck source=checks.sh
source "$harness_dir/checks.sh"
# give_up DESCRIPTION: a failure after which nothing more can be checked; ends the script.
give_up() {
  fail "$*"
  finish
}
# finish: the script's verdict from the tally; the artifacts stay in $out.
finish() {
  echo "artifacts: $out"
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

# ---- Waiting ----------------------------------------------------------------------------------
# within COMMAND...: runs the command again and again until it succeeds; fails once kWaitSeconds
# have passed without.
within() {
  local deadline=$((SECONDS + kWaitSeconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# wait_exit PID: the exit code of PID, or 124 if it still runs after kWaitSeconds (a hang); a hung
# program is ended, so that no later search finds its window.
wait_exit() {
  local pid=$1
  if ! within eval "! kill -0 $pid 2>/dev/null"; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 124
  fi
  wait "$pid"
}

# need_tools TOOL...: exits 77 (skipped) without Xvfb, and fails without the others.
need_tools() {
  if ! command -v Xvfb >/dev/null; then
    echo "SKIP: Xvfb is not installed (scripts/test installs it with the other test packages)"
    exit 77
  fi
  for tool in "$@"; do
    command -v "$tool" >/dev/null || give_up "$tool is missing"
  done
}

# ---- What the script started, and its end -------------------------------------------------------
# Programs end first (TERM, then waited for), the displays after them: an X server ended with TERM
# removes its lock file and socket, so no later run finds the number taken.
harness_programs=() harness_displays=() harness_wine_prefix=""
# end_session: ends every program, Wine prefix and display started so far.
end_session() {
  local pid
  # (Each step may fail, a program being gone already: the rest still runs, under set -e too.)
  for pid in "${harness_programs[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
    kill -CONT "$pid" 2>/dev/null || true  # if it was held stopped
  done
  [ -z "$harness_wine_prefix" ] ||
    "$harness_dir/../scripts/lib/wine-prefix" down "$harness_wine_prefix"
  for pid in "${harness_programs[@]}"; do
    within eval "! kill -0 $pid 2>/dev/null" || kill -KILL "$pid" 2>/dev/null || true
  done
  for pid in "${harness_displays[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  harness_programs=() harness_displays=() harness_wine_prefix=""
}
# At the end of the script: the session ended, the shots kept as PNG pictures.
end_harness() {
  end_session
  for dump in "$out"/*.xwd; do
    if [ -e "$dump" ] && convert "xwd:$dump" "${dump%.xwd}.png"; then rm -f "$dump"; fi
  done
}
trap end_harness EXIT

# ---- The player's settings --------------------------------------------------------------------
# fresh_settings: the programs started from now on keep their settings (XDG_CONFIG_HOME) in a new,
# empty folder under $out, never in the developer's own; sets settings_file, where the Linux
# program keeps them. Done once as the harness is sourced; a script calls it again for a clean slate.
fresh_settings() {
  XDG_CONFIG_HOME=$(mktemp -d "$(realpath "$out")/config.XXXXXX") ||
    give_up "no folder for the settings under $out"
  export XDG_CONFIG_HOME
  # shellcheck disable=SC2034  # for the sourcing script
  settings_file="$XDG_CONFIG_HOME/quarvelingdrome/settings"
}
fresh_settings

# ---- A private display ------------------------------------------------------------------------
# start_display [DEPTH [SIZE [XVFB_OPTION...]]]: an Xvfb of that colour depth (24 unless given) and
# screen size (1024x768 unless given) on a display number it finds free itself; sets DISPLAY. Key
# auto-repeat as on a usual desktop (after 660 ms, 25 a second) unless the options say otherwise.
# Without -noreset the server starts itself afresh whenever its last client leaves: a program that
# connects while one of the harness's short xdotool looks is leaving can find its connection
# refused or cut (measured: 7 of 300 connections with two clients coming and going; the game then
# ended with "cannot open a window" or SIGPIPE before its window appeared).
start_display() {
  local depth=${1:-24} size=${2:-1024x768} number_file
  shift $(($# < 2 ? $# : 2))
  number_file=$(mktemp "$out/display.XXXXXX")
  Xvfb -displayfd 3 -screen 0 "${size}x$depth" -nolisten tcp -noreset \
    -ardelay 660 -arinterval 40 "$@" 3>"$number_file" >>"$out/xvfb.log" 2>&1 &
  harness_displays+=($!)
  # Xvfb writes the number once it takes connections.
  within test -s "$number_file" || give_up "Xvfb did not start (see xvfb.log)"
  DISPLAY=":$(head -n 1 "$number_file")"
  export DISPLAY
  rm -f "$number_file"
  # The number is no promise that a client gets in: on a busy machine a program started at once
  # has found no display (SDL then fell back to drawing nowhere). A client's question answered is.
  within eval 'xdotool getdisplaygeometry >/dev/null 2>&1' ||
    give_up "Xvfb on $DISPLAY does not answer (see xvfb.log)"
}

# ---- A Wine prefix ----------------------------------------------------------------------------
# start_wine PREFIX: a fresh Wine prefix on the display, its background processes running
# (scripts/lib/wine-prefix, which holds Wine's settings); ended with the script.
start_wine() {
  harness_wine_prefix=$1
  "$harness_dir/../scripts/lib/wine-prefix" up "$harness_wine_prefix" "${DISPLAY:-}" >/dev/null ||
    give_up "the Wine prefix $harness_wine_prefix could not be made (see its .log)"
}
# start_windows_program LOG PROGRAM.exe [ARG...]: start_program, in the Wine prefix.
start_windows_program() {
  local log=$1
  shift
  start_program "$log" "$harness_dir/../scripts/lib/wine-prefix" run "$harness_wine_prefix" "$@"
}

# ---- The program and its window -----------------------------------------------------------------
# start_program LOG COMMAND...: the program in the background, its stdout and stderr in $out/LOG,
# its standard input empty; ended with the script if it still runs. A script's background job would
# ignore SIGINT; the program gets it as from a terminal. Sets program_pid.
start_program() {
  local log=$1
  shift
  env --default-signal=INT "$@" </dev/null >"$out/$log" 2>&1 &
  note_program $!
}
# note_program PID: a program the script started itself, ended with the script if it still runs;
# sets program_pid.
note_program() {
  program_pid=$1
  harness_programs+=("$program_pid")
}

# find_window: waits for the visible window, named quarvelingdrome, of the program started last,
# and puts the pointer in it, since with no window manager keys go where the pointer is. Sets
# window and window_pid (the process that owns it, which the started one may wrap). Gives up when
# no window comes, at once if the program has ended, with its exit code. (One look at a time: a
# window that goes while xdotool walks the tree, as Wine's may, ends that look with an X error,
# and the next look goes on.)
window_shows() {
  window=$(xdotool search --onlyvisible --name '^quarvelingdrome$' 2>/dev/null | head -n 1)
  [ -n "$window" ]
}
window_shows_or_program_ended() { window_shows || ! kill -0 "$program_pid" 2>/dev/null; }
find_window() {
  within window_shows_or_program_ended || give_up "a window named quarvelingdrome appears"
  if [ -z "$window" ]; then
    wait "$program_pid"
    give_up "a window named quarvelingdrome appears (the program ended first, exit code $?)"
  fi
  window_pid=$(xdotool getwindowpid "$window" 2>/dev/null) || true
  [ -z "$window_pid" ] || harness_programs+=("$window_pid")
  xdotool mousemove --window "$window" 400 300 windowfocus --sync "$window" 2>/dev/null || true
}

# ---- Shots ------------------------------------------------------------------------------------
# shot NAME: the window as $out/NAME.xwd, an X window dump (no window manager: all of it is the
# client area), which shot_probe reads directly; xwd is quick, so the shots follow the program
# closely. Kept as NAME.png.
shot() {
  xwd -id "$window" -silent >"$out/$1.xwd" 2>/dev/null
}

# shot_until NAME TEST...: takes shot NAME again and again until TEST succeeds on it.
shot_until() {
  local name=$1 deadline=$((SECONDS + kWaitSeconds))
  shift
  until shot "$name" && "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# find_in NAME IDS [TOLERANCE]: positions "x y" of the pictures IDS in shot NAME.
find_in() {
  "$probe" find "$out/$1.xwd" "$2" "${3:-0}" | awk '{print $2, $3}'
}

# score_in NAME [TOLERANCE]: the score shot NAME shows, or nothing.
score_in() {
  "$probe" score "$out/$1.xwd" ${2:+"$2"} 2>/dev/null
}

# shows_sky NAME [TOLERANCE]: whether the rows no enemy crosses show the background picture, every
# pixel, at some scroll offset: the sky of a frame before the flyer goes there.
shows_sky() {
  local matching total
  read -r _ matching total < <("$probe" background "$out/$1.xwd" "$kSkyFirstRow" "$kSkyLastRow" \
    "${2:-0}")
  [ -n "$matching" ] && [ "$matching" -eq "$total" ]
}

# shows_first_frame NAME [TOLERANCE]: whether shot NAME shows a first frame of the game: the sky
# and the level flyer at its start.
shows_first_frame() {
  shows_sky "$1" "${2:-0}" &&
    [ "$(find_in "$1" "$IDB_PLAYER" "${2:-0}")" = "$kFlyerStartX $kFlyerStartY" ]
}

# ---- Playing the Linux program to the boss ------------------------------------------------------
# pause, resume, run_for SECONDS: the game (window_pid) stopped between a look and the keys that
# answer it, so that what the look showed is still true when they arrive; run_for lets it play for
# that long.
pause() { kill -STOP "$window_pid" 2>/dev/null; }
resume() { kill -CONT "$window_pid" 2>/dev/null; }
run_for() {
  resume
  sleep "$1"
  pause
}
# flyer_y NAME: the flyer's y in shot NAME, or nothing.
flyer_y() { find_in "$1" "$kFlyerPictures" | awk 'NR == 1 {print $2}'; }

# nudge_to_shooting_row NAME: nudges the flyer, on looks (shots NAME) at the stopped game, to where
# its bullets (drawn kBulletDrawAbove above their y, which is kFlyerNoseY below the flyer's) pass
# below the score label, where a bullet from the top row would hide, and still strike the first
# enemy's row: y from shooting_row_low to shooting_row_high. A nudge that moved nothing (a busy
# machine gave the game no tick) is tried twice as long. Sets flyer_at_y.
nudge_to_shooting_row() {
  local name=$1 last_y="" nudge=0.03 nudges key enemy_row
  read -r enemy_row _ <<<"$kEnemyRows"
  shooting_row_low=$((kScoreLabelTop + kScoreLabelHeight - kFlyerNoseY + kBulletDrawAbove))
  shooting_row_high=$((enemy_row + kFlyerNoseY))
  flyer_at_y=""
  pause
  for ((nudges = 0; nudges < 60; nudges++)); do
    shot "$name" || continue
    flyer_at_y=$(flyer_y "$name")
    [ -n "$flyer_at_y" ] && [ "$flyer_at_y" -ge "$shooting_row_low" ] &&
      [ "$flyer_at_y" -le "$shooting_row_high" ] && break
    if [ "$flyer_at_y" = "$last_y" ]; then
      nudge=$(awk -v n="$nudge" 'BEGIN { print (n < 0.5 ? 2 * n : n) }')
    else
      nudge=0.03
    fi
    last_y=$flyer_at_y
    if [ "${flyer_at_y:-0}" -lt "$shooting_row_low" ]; then key=Down; else key=Up; fi
    xdotool keydown "$key"
    run_for "$nudge"
    xdotool keyup "$key"
    run_for 0.03
  done
  resume
  [ "${flyer_at_y:-0}" -ge "$shooting_row_low" ] && [ "${flyer_at_y:-0}" -le "$shooting_row_high" ]
}

# single_bullets_to_300 NAME: from the shooting row, one bullet at a time until the score reads
# exactly 300 (310 once the boss came), on looks (shots NAME) at the stopped game: a bullet is
# fired only when the game shows none and the last one has scored or has been seen in flight and is
# gone. Two hits in one frame would step over 300, and then no boss comes; so however slow the
# machine, the score stands at exactly 300 at the end of a frame. Some twenty bullets' flights,
# each under a second of game time: the longest stretch of a run, so three times the usual limit.
# Sets score.
single_bullets_to_300() {
  local name=$1 fired=0 seen=0 fired_at=0 deadline=$((SECONDS + 3 * kWaitSeconds))
  score=0
  pause
  while kill -0 "$window_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    shot "$name" || {
      run_for 0.1
      continue
    }
    score=$(score_in "$name")
    score=${score:-0}
    [ "$score" -ge "$kBossTriggerScore" ] && break
    if "$probe" find "$out/$name.xwd" "$IDB_BULLET" >/dev/null; then
      seen=1
    elif [ "$fired" -eq 0 ] || [ "$score" -gt "$fired_at" ] || [ "$seen" -eq 1 ]; then
      xdotool key space
      fired=1 seen=0 fired_at=$score
    fi
    run_for 0.3
  done
  resume
  [ "$score" -eq "$kBossTriggerScore" ] || [ "$score" -eq "$kScoreAfterBossTrigger" ]
}
