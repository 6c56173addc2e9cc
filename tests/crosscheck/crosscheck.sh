#!/bin/sh
# Draws the cross-check scenes with the GDI canvas under Wine, then with the software canvas,
# and compares them. Usage: crosscheck.sh GDI_EXE SOFT_EXE OUTPUT_DIR WINE...
# WINE... runs a Windows program: the cross build's emulator (scripts/lib/wine-prefix run PREFIX).
set -eu
gdi=$1 soft=$2 out=$3
shift 3
rm -rf "$out"
mkdir -p "$out"
timeout -k 5 60 "$@" "$gdi" "$("$@" winepath -w "$out" 2>/dev/null || echo "$out")"
timeout -k 5 60 "$soft" "$out"
