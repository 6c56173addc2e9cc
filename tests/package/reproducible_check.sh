#!/usr/bin/env bash
# Whether the same sources make the same packages: scripts/package run in a fresh copy of the
# tree, with nothing built, must give byte for byte the packages of another run.
#
#   reproducible_check.sh OUT [DIST]
#     OUT   made afresh: the fresh copies of the tree, their packages and logs
#     DIST  packages made already from this tree (scripts/test passes the worktree's dist/): one
#           fresh copy is packaged and compared with them. Without DIST, two fresh copies are
#           packaged one after the other and compared with each other.
#
# A fresh copy is the tree as git has it (`git archive`; uncommitted changes to tracked files
# included, as `git stash create` records them), unpacked into a new folder as from a release
# tarball: no build folders, no untracked files, another path. Both runs take their times from
# the last commit (SOURCE_DATE_EPOCH), as scripts/package does in a checkout.
set -uo pipefail

out=$1 dist=${2:-}
[ -n "$dist" ] && dist=$(realpath "$dist")
repo=$(git -C "$(dirname "${BASH_SOURCE[0]}")" rev-parse --show-toplevel) || exit 1
rm -rf "$out" && mkdir -p "$out" && out=$(realpath "$out")
# shellcheck source=../checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"

SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$repo" log -1 --format=%ct)}
export SOURCE_DATE_EPOCH
tree=$(git -C "$repo" stash create)
[ -n "$tree" ] || tree=HEAD
echo "sources: $(git -C "$repo" rev-parse --short "$tree")$([ "$tree" = HEAD ] || echo \
  ' (HEAD and the uncommitted changes)'), times from $(date -u -d "@$SOURCE_DATE_EPOCH" +%FT%TZ)"

# package_fresh NAME: unpacks the sources into OUT/NAME and runs scripts/package there.
package_fresh() {
  local copy=$out/$1 start=$SECONDS
  mkdir -p "$copy"
  git -C "$repo" archive "$tree" | tar -x -C "$copy" || return 1
  (cd "$copy" && ./scripts/package) >"$out/$1.log" 2>&1
  local status=$?
  echo "# scripts/package in a fresh copy ($1): exit $status, $((SECONDS - start)) s"
  return "$status"
}
# sums DIST: one "sha256  name" line a package, by name.
sums() { (cd "$1" && sha256sum -- *.deb *.zip 2>/dev/null | sort -k 2); }

if [ -n "$dist" ]; then
  package_fresh fresh
  check "scripts/package succeeds in a fresh copy (see fresh.log)" test $? -eq 0
  reference=$dist
else
  package_fresh fresh-1
  check "scripts/package succeeds in the first fresh copy (see fresh-1.log)" test $? -eq 0
  package_fresh fresh
  check "scripts/package succeeds in the second fresh copy (see fresh.log)" test $? -eq 0
  reference=$out/fresh-1/dist
fi
sums "$reference" | tee "$out/reference.sha256"
sums "$out/fresh/dist" >"$out/fresh.sha256"
check "the run made the Debian package and both zips" \
  test "$(grep -cE '\.deb$|-windows\.zip$|-web\.zip$' "$out/fresh.sha256")" = 3
check "each package is byte for byte the same in both runs" \
  diff -u "$out/reference.sha256" "$out/fresh.sha256"

if [ "$failures" -gt 0 ]; then
  echo "reproducible packages: $failures check(s) failed; packages and logs in $out"
  exit 1
fi
echo "reproducible packages: all checks passed"
