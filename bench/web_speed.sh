#!/usr/bin/env bash
# Measures the web page against the Linux program (measurements, not tests), on a Debian 12
# machine: the busy frame natively and compiled to WebAssembly (run under Node) with their ratio;
# what many timed events alive at once cost as fibers; with --tab-cpu, the CPU of a headless
# Chromium tab playing the game beside a peer page that only copies an 800 x 600 picture to a
# canvas at the same rate, both showing it at 1:1 (tests/web/tab_cpu.mjs); with --page, how fast
# the page opens and takes its first input (tests/web/page_speed.mjs). With --earlier DIR (the
# build/web folder of an earlier checkout, built with `cmake --preset web && cmake --build --preset
# web`), the page measurements run that page beside this one and print the ratios. With --fit
# WIDTHxHEIGHT (e.g. 1920x1080), --tab-cpu measures the game and the peer each at 1:1 and fitted to
# a window of that size instead, side by side: what scaling the scene costs.
set -euo pipefail
cd "$(dirname "$0")/.."
tab_cpu=0
page=0
earlier=""
fit=""
while [ $# -gt 0 ]; do
  case "$1" in
    --tab-cpu) tab_cpu=1 ;;
    --page) page=1 ;;
    --fit)
      fit=${2:?--fit needs the window size, WIDTHxHEIGHT}
      shift
      ;;
    --earlier)
      earlier=$(realpath "${2:?--earlier needs the build/web folder of an earlier checkout}")
      shift
      ;;
    *)
      echo "usage: $0 [--tab-cpu] [--page] [--earlier BUILD_WEB_DIR] [--fit WIDTHxHEIGHT]" >&2
      exit 2
      ;;
  esac
  shift
done
source scripts/deps.sh
install_missing "${WEB_PACKAGES[@]}" libbenchmark-dev libsdl2-dev g++ pkg-config

cmake --preset bench >/dev/null
cmake --build --preset bench --target quarvelingdrome_native_frame_speed
cmake --preset web >/dev/null
cmake --build --preset web --target quarvelingdrome_wasm_frame_speed \
  quarvelingdrome_wasm_routine_cost quarvelingdrome_web

native=$(build/bench/bench/web/quarvelingdrome_native_frame_speed)
wasm=$(node build/web/bench/web/quarvelingdrome_wasm_frame_speed.js)
echo "$native"
echo "$wasm"
awk -v n="$native" -v w="$wasm" 'BEGIN {
  split(n, a, ": "); split(w, b, ": ");
  printf "WebAssembly / native: %.2f\n", (b[2] + 0) / (a[2] + 0) }'
node build/web/bench/web/quarvelingdrome_wasm_routine_cost.js

if [ "$tab_cpu" = 1 ] || [ "$page" = 1 ]; then
  install_missing chromium
  command -v npm >/dev/null || install_missing npm
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
if [ "$tab_cpu" = 1 ]; then
  QUARVELINGDROME_FIT=$fit node tests/web/tab_cpu.mjs build/web 20 4 3 ${earlier:+"$earlier"}
fi
if [ "$page" = 1 ]; then
  node tests/web/page_speed.mjs build/web/site 7 ${earlier:+"$earlier/site"}
fi
