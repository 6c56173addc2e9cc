#!/usr/bin/env bash
# The build a distribution's packager makes: with CMake's BUILD_TESTING=OFF, or the project's own
# QUARVELINGDROME_TESTS=OFF, the game configures and builds where GoogleTest is not installed.
#
# GoogleTest is hidden from CMake with CMAKE_DISABLE_FIND_PACKAGE_GTest, as if it were not
# installed; that the hiding bites is shown first (with the tests on, the configure stops and says
# how to build without them). Each switch then configures without it, and nothing in its build
# names GoogleTest; the two make the same targets, and the first is built and its program linked.
# All of it as a packager builds: no preset, CMake's default generator, Release.
#
#   build_without_tests_check.sh SOURCE TREE OUT
#     SOURCE  the repository's root
#     TREE    the build tree of the BUILD_TESTING=OFF build: scripts/test's plain step passes its
#             own and then turns the tests on in it, so the game is compiled once for both. Its
#             settings and test lists are cleared first (the configure starts afresh); what it
#             compiled before stays, and is built again where it would differ.
#     OUT     made afresh: the two configure-only trees and every log
set -uo pipefail

source=$(realpath "$1") tree=$2 out=$3
mkdir -p "$tree" && tree=$(realpath "$tree")
rm -rf "$out" && mkdir -p "$out" && out=$(realpath "$out")
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

command -v cmake >/dev/null || { echo "FAIL - cmake is missing"; exit 1; }
# shellcheck source=../checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"

# configure DIR LOG CMAKE_ARG...: a plain Release build in DIR without GoogleTest, as a packager
# configures it; its output in OUT/LOG.
configure() {
  local dir=$1 log=$2
  shift 2
  cmake -S "$source" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    "$@" >"$out/$log" 2>&1
}
# targets DIR: the targets of DIR's build as its last configure made them, one folder a line.
targets() { sed "s|^$1/||" "$1/CMakeFiles/TargetDirectories.txt" | sort; }
# build_names_gtest DIR: whether any of its targets' compile or link settings, or any cached
# setting, names GoogleTest. (Only the targets of the last configure: an earlier one's files may
# still lie in the tree.)
build_names_gtest() {
  local target
  while read -r target; do
    cat "$target"/flags.make "$target"/link.txt "$target"/build.make 2>/dev/null
  done <"$1/CMakeFiles/TargetDirectories.txt" | grep -qi gtest ||
    grep -v '^CMAKE_DISABLE_FIND_PACKAGE_GTest:' "$1/CMakeCache.txt" | grep -qi gtest
}

configure "$out/tests-on" tests-on.log
check "with GoogleTest hidden and the tests on, the configure stops" test $? -ne 0
# CMake wraps the message: read it as one line.
check "and says GoogleTest is missing and how to build without the tests" \
  grep -q 'GoogleTest, which was not found.*-DBUILD_TESTING=OFF' \
  <<<"$(tr -s ' \n' ' ' <"$out/tests-on.log")"

rm -f "$tree/CMakeCache.txt"
find "$tree" -name CTestTestfile.cmake -delete
configure "$tree" BUILD_TESTING.log -DBUILD_TESTING=OFF
check "with BUILD_TESTING=OFF the game configures with GoogleTest hidden" test $? -eq 0
check "nothing in that build names GoogleTest, and it has no tests" \
  eval "! build_names_gtest $tree && test ! -e $tree/CTestTestfile.cmake"
configure "$out/QUARVELINGDROME_TESTS" QUARVELINGDROME_TESTS.log -DQUARVELINGDROME_TESTS=OFF
check "with QUARVELINGDROME_TESTS=OFF too, and nothing in that build names GoogleTest" \
  eval "! build_names_gtest $out/QUARVELINGDROME_TESTS"
check "both switches make the same build (the same targets)" \
  diff <(targets "$tree") <(targets "$out/QUARVELINGDROME_TESTS")

cmake --build "$tree" -j "$jobs" >"$out/build.log" 2>&1
check "the BUILD_TESTING=OFF tree builds (see build.log)" test $? -eq 0
check "and links the game" test -x "$tree/src/shell/sdl/quarvelingdrome"

if [ "$failures" -gt 0 ]; then
  echo "build without tests: $failures check(s) failed; logs in $out"
  exit 1
fi
echo "build without tests: all checks passed; logs in $out"
