#!/usr/bin/env bash
# Measures the web page against the Linux program (measurements, not tests), on a Debian 12
# machine: the busy frame natively and compiled to WebAssembly (run under Node) with their ratio;
# what many timed events alive at once cost as fibers; with --tab-cpu, the CPU of a headless
# Chromium tab playing the game for 20 s beside a peer page that only copies an 800 x 600 picture
# to a canvas at the same rate; with --page, how fast the page opens and takes its first input.
#
#   bench/web_speed.sh [--tab-cpu] [--page]
set -euo pipefail
cd "$(dirname "$0")/.."
tab_cpu=false page=false
for option in "$@"; do
  case "$option" in
    --tab-cpu) tab_cpu=true ;;
    --page) page=true ;;
    *)
      echo "usage: $0 [--tab-cpu] [--page]" >&2
      exit 2
      ;;
  esac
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

if $tab_cpu || $page; then
  install_missing chromium
  command -v npm >/dev/null || install_missing npm
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
if $tab_cpu; then node tests/web/tab_cpu.mjs build/web 20; fi
if $page; then node tests/web/page_speed.mjs build/web/site; fi
