#!/usr/bin/env bash
# The build a distribution's packager makes: with CMake's BUILD_TESTING=OFF, or the project's own
# QUARVELINGDROME_TESTS=OFF, the game configures and builds where GoogleTest is not installed.
#
# GoogleTest is hidden from CMake with CMAKE_DISABLE_FIND_PACKAGE_GTest, as if it were not
# installed; that the hiding bites is shown first (with the tests on, the configure stops and says
# how to build without them). Each switch then configures without it, and nothing in its build
# names GoogleTest; the two make the same targets, and the first is built and its program linked.
#
#   build_without_tests_check.sh SOURCE OUT
#     SOURCE  the repository's root
#     OUT     made afresh: the build trees and their logs
set -uo pipefail

source=$(realpath "$1") out=$2
rm -rf "$out" && mkdir -p "$out" && out=$(realpath "$out")
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

for tool in cmake ninja; do
  command -v "$tool" >/dev/null || { echo "FAIL - $tool is missing"; exit 1; }
done
# shellcheck source=../checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"

# configure NAME CMAKE_ARG...: a plain Release build in OUT/NAME without GoogleTest, as a
# packager configures it (no preset); its output in OUT/NAME.log.
configure() {
  local name=$1
  shift
  cmake -S "$source" -B "$out/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "$@" >"$out/$name.log" 2>&1
}
# build_names_gtest NAME: whether any command of the build or any cached setting names GoogleTest.
build_names_gtest() {
  ninja -C "$out/$1" -t commands all | grep -qi gtest ||
    grep -v '^CMAKE_DISABLE_FIND_PACKAGE_GTest:' "$out/$1/CMakeCache.txt" | grep -qi gtest
}

configure tests-on
check "with GoogleTest hidden and the tests on, the configure stops" test $? -ne 0
# CMake wraps the message: read it as one line.
check "and says GoogleTest is missing and how to build without the tests" \
  grep -q 'GoogleTest, which was not found.*-DBUILD_TESTING=OFF' \
  <<<"$(tr -s ' \n' ' ' <"$out/tests-on.log")"

for switch in BUILD_TESTING QUARVELINGDROME_TESTS; do
  configure "$switch" "-D$switch=OFF"
  check "with $switch=OFF the game configures with GoogleTest hidden" test $? -eq 0
  check "nothing in that build names GoogleTest, and it has no tests" \
    eval "! build_names_gtest $switch && test ! -e $out/$switch/CTestTestfile.cmake"
done
targets() { ninja -C "$out/$1" -t targets all | cut -d: -f1 | sed "s|^$out/$1/||" | sort; }
check "both switches make the same build (the same targets)" \
  diff <(targets BUILD_TESTING) <(targets QUARVELINGDROME_TESTS)

cmake --build "$out/BUILD_TESTING" -j "$jobs" >"$out/build.log" 2>&1
check "the BUILD_TESTING=OFF tree builds (see build.log)" test $? -eq 0
check "and links the game" test -x "$out/BUILD_TESTING/src/shell/sdl/quarvelingdrome"

if [ "$failures" -gt 0 ]; then
  echo "build without tests: $failures check(s) failed; logs in $out"
  exit 1
fi
echo "build without tests: all checks passed; logs in $out"
