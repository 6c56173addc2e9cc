#!/usr/bin/env bash
# The release tooling, tools/release_notes.py: the version a tree calls itself, the notes the
# build makes, their check, and the cut of a release.
#
#   release_notes_test.sh PYTHON CHANGELOG.md METAINFO DEBIAN_CHANGELOG VERSION OUT
#     PYTHON                      the Python the build runs the tool with
#     METAINFO, DEBIAN_CHANGELOG  what the build made (packaging/ of a build tree), not packed
#     VERSION                     the build's version
#     OUT                         made afresh: each case's files and the tool's output
#
# The metadata and the Debian changelog the build made from CHANGELOG.md pass the check, and each
# one-place change below (a date, a version, an item's text, a release more or less) fails it
# with a line that says what disagrees. Notes with the characters XML escapes are read back as
# written. A tree with notes under [Unreleased] is a pre-release that dpkg and semver sort between
# the releases around it; the cut of a release (on copies of CHANGELOG.md) makes those notes the
# release's, and refuses what it cannot cut. Exits 77 (skipped) without dpkg-parsechangelog.
# shellcheck disable=SC2016  # conditions go to eval in single quotes, to expand when they run
set -uo pipefail

python=$1 changelog=$2 metainfo=$3 debian=$4 version=$5 out=$6
tool_file=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../tools/release_notes.py")
tool() { "$python" "$tool_file" "$@"; }
command -v dpkg-parsechangelog >/dev/null || { echo "SKIP: dpkg-parsechangelog is missing"; exit 77; }
rm -rf "$out" && mkdir -p "$out"
# shellcheck source=../checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"

tool check "$changelog" "$metainfo" "$debian" "$version" >"$out/as-built.txt" 2>&1
check "the notes as the build made them agree with CHANGELOG.md: $(cat "$out/as-built.txt")" \
  test $? -eq 0

# ---- The check fails on each disagreement -------------------------------------------------------
# disagrees NAME FILE SED_SCRIPT [VERSION]: FILE (changelog, metainfo or debian) altered by
# SED_SCRIPT must make the check exit 1 with a line that says what disagrees.
disagrees() {
  local name=$1 which=$2 edit=$3 want=${4:-$version} case_dir=$out/$1
  mkdir -p "$case_dir"
  cp "$changelog" "$case_dir/CHANGELOG.md"
  cp "$metainfo" "$case_dir/metainfo.xml"
  cp "$debian" "$case_dir/changelog"
  local target="" original=""
  case $which in
    changelog) target=$case_dir/CHANGELOG.md original=$changelog ;;
    metainfo) target=$case_dir/metainfo.xml original=$metainfo ;;
    debian) target=$case_dir/changelog original=$debian ;;
  esac
  if [ -n "$target" ]; then
    sed -i -e "$edit" "$target"
    if cmp -s "$target" "$original"; then
      echo "    (the edit changed nothing: the case is void)"
      return 1
    fi
  fi
  tool check "$case_dir/CHANGELOG.md" "$case_dir/metainfo.xml" "$case_dir/changelog" "$want" \
    >"$case_dir/check.txt" 2>&1
  local status=$?
  cut -c 1-160 "$case_dir/check.txt" | sed 's/^/    /'
  [ "$status" -eq 1 ] && grep -q '^release notes disagree: ' "$case_dir/check.txt"
}

# name | file | sed script | version the newest entry must be (empty: the build's)
while IFS='|' read -r name which edit want; do
  check "the check fails when $name" disagrees "${name// /-}" "$which" "$edit" "$want"
done <<'EOF'
the metadata dates the newest entry another day|metainfo|0,/<release /s/date="[0-9-]*"/date="1999-01-04"/|
the metadata dates the first release another day|metainfo|/<release version="0\.1\.0"/s/date="[0-9-]*"/date="1999-01-04"/|
the metadata names another version|metainfo|0,/<release /s/version="[^"]*"/version="9.9.9"/|
the metadata words an item otherwise|metainfo|0,/<li>/s/<li>[^<]*</<li>Something else.</|
the metadata leaves an item out|metainfo|0,/<li>/{/<li>/d}|
the Debian changelog names another version|debian|1s/([^)]*)/(9.9.9)/|
the Debian changelog dates the newest entry another day|debian|0,/^ -- /s/  [A-Z][a-z][a-z], .*$/  Mon, 04 Jan 1999 12:00:00 +0000/|
the Debian changelog words an item otherwise|debian|0,/^  \* /s/^  \* .*/  * Something else./|
CHANGELOG.md has a newer release than the packages|changelog|0,/^## \[[0-9]/s/^## \[[0-9]/## [9.9.9] - 2030-01-01\n\n- More.\n\n&/|9.9.9
CHANGELOG.md words a release's item otherwise|changelog|/^## \[[0-9]/,/^- /s/^- .*/- Something else./|
the newest entry is not the program's version|none||9.9.9
EOF

# ---- Notes with the characters XML escapes ------------------------------------------------------
notes_dir=$out/escaping
mkdir -p "$notes_dir"
cat >"$notes_dir/CHANGELOG.md" <<'EOF'
# Changelog

## [Unreleased]

## [1.2.3] - 2024-02-29

Scores & <labels>; [brackets] and "quotes"
on a second line.

### Fixed

- A < B & C > D, continued
  on the item's next line.
- 'Single' quotes.

## [1.2.2] - 2023-12-31

- The last day of a year.

[Unreleased]: https://example.org/compare/v1.2.3...HEAD
EOF
notes_read_back() {
  tool notes "$notes_dir/CHANGELOG.md" "Someone <someone@example.org>" "$notes_dir" \
    >"$notes_dir/date.txt" &&
    { echo '<component><releases>'; cat "$notes_dir/appstream-releases.xml";
      echo '</releases></component>'; } >"$notes_dir/metainfo.xml" &&
    tool check "$notes_dir/CHANGELOG.md" "$notes_dir/metainfo.xml" "$notes_dir/changelog" \
      1.2.3 &&
    grep -qF '<p>Scores &amp; &lt;labels&gt;; [brackets] and "quotes" on a second line.</p>' \
      "$notes_dir/appstream-releases.xml" &&
    grep -qx ' -- Someone <someone@example.org>  Thu, 29 Feb 2024 12:00:00 +0000' \
      "$notes_dir/changelog" &&
    test "$(cat "$notes_dir/date.txt")" = 2024-02-29
}
check "notes with & < > ; [ ] and quotes are escaped in the metadata, read back as written, and dated" \
  notes_read_back

# ---- Versions: the release, and the pre-release on the way to the next --------------------------
versions_of() { tool version "$1"; }
check "an empty [Unreleased] (only a ### heading) is the newest release: 1.2.3 for all" \
  test "$(versions_of "$notes_dir/CHANGELOG.md" 2>&1)" = "1.2.3 1.2.3 1.2.3"
sed '/^## \[Unreleased\]$/a\\n- Something new.' "$notes_dir/CHANGELOG.md" >"$out/dev.md"
check "notes under [Unreleased] make the next patch a pre-release: 1.2.4-dev 1.2.4 1.2.4~dev" \
  test "$(versions_of "$out/dev.md" 2>&1)" = "1.2.4-dev 1.2.4 1.2.4~dev"
check "dpkg sorts the pre-release after the release before it and before its own release" \
  eval 'dpkg --compare-versions 1.2.3 lt 1.2.4~dev && dpkg --compare-versions 1.2.4~dev lt 1.2.4'
check "a pre-release's notes are dated SOURCE_DATE_EPOCH's day, an entry of its own (UNRELEASED)" \
  eval 'SOURCE_DATE_EPOCH=1700000000 tool notes "$out/dev.md" "S <s@example.org>" "$out" |
    grep -qx 2023-11-14 && head -n 1 "$out/changelog" |
    grep -qx "quarvelingdrome (1.2.4~dev) UNRELEASED; urgency=medium" &&
    grep -q "<release version=\"1.2.4-dev\" date=\"2023-11-14\" type=\"development\">" \
      "$out/appstream-releases.xml"'
for heading in '## [1.2] - 2024-01-01' '## [1.2.4] - 2024-02-30' '## 1.2.4' '## [1.2.4]'; do
  sed "/^## \[1\.2\.3\]/i$heading\n\n- Item.\n" "$notes_dir/CHANGELOG.md" >"$out/bad.md"
  versions_of "$out/bad.md" >"$out/bad.txt" 2>&1
  status=$?
  check "a heading '$heading' stops the build with a line naming it: $(cat "$out/bad.txt")" \
    eval '[ "$status" -ne 0 ] && grep -qF "$heading" "$out/bad.txt"'
done

# ---- Cutting a release, on copies ---------------------------------------------------------------
cut_dir=$out/cut
mkdir -p "$cut_dir"
cp "$out/dev.md" "$cut_dir/CHANGELOG.md"
tool notes "$cut_dir/CHANGELOG.md" "S <s@example.org>" "$cut_dir" >/dev/null
cp "$cut_dir/appstream-releases.xml" "$cut_dir/before.xml"
tool cut "$cut_dir/CHANGELOG.md" 1.3.0 2024-03-01 >"$cut_dir/cut.txt" 2>&1
check "the cut of 1.3.0 succeeds: $(cat "$cut_dir/cut.txt")" test $? -eq 0
check "and the copy is release 1.3.0 for all" \
  test "$(versions_of "$cut_dir/CHANGELOG.md" 2>&1)" = "1.3.0 1.3.0 1.3.0"
check "with an empty [Unreleased] above '## [1.3.0] - 2024-03-01'" \
  eval 'grep -A 2 -x "## \[Unreleased\]" "$cut_dir/CHANGELOG.md" | tr "\n" "|" |
    grep -qx "## \[Unreleased\]||## \[1.3.0\] - 2024-03-01|"'
tool notes "$cut_dir/CHANGELOG.md" "S <s@example.org>" "$cut_dir" >/dev/null
first_release() { sed -n '1,/<\/release>/p' "$1" | sed 1d; }
check "whose notes are those the pre-release had" \
  diff <(first_release "$cut_dir/before.xml") <(first_release "$cut_dir/appstream-releases.xml")
check "and the links compare 1.3.0 with HEAD and 1.2.3 with 1.3.0" \
  eval 'grep -qx "\[Unreleased\]: https://example.org/compare/v1.3.0...HEAD" "$cut_dir/CHANGELOG.md" &&
    grep -qx "\[1.3.0\]: https://example.org/compare/v1.2.3...v1.3.0" "$cut_dir/CHANGELOG.md"'
cp "$out/dev.md" "$cut_dir/today.md"
tool cut "$cut_dir/today.md" 1.2.4 >/dev/null 2>&1
check "without a date the release is dated today" \
  grep -qx "## \[1.2.4\] - $(date +%F)" "$cut_dir/today.md"
# refused CHANGELOG VERSION: the cut fails with a line saying why and leaves the file as it was.
refused() {
  cp "$1" "$cut_dir/refused.md"
  tool cut "$cut_dir/refused.md" "$2" 2024-03-02 >"$cut_dir/refused.txt" 2>&1
  local status=$?
  sed 's/^/    /' "$cut_dir/refused.txt"
  [ "$status" -ne 0 ] && [ -s "$cut_dir/refused.txt" ] && cmp -s "$1" "$cut_dir/refused.md"
}
check "a second cut is refused: [Unreleased] holds nothing" refused "$cut_dir/CHANGELOG.md" 1.3.1
check "a version not after the newest release is refused" refused "$out/dev.md" 1.2.3
check "a version that is not X.Y.Z is refused" refused "$out/dev.md" v1.3

# ---- scripts/release, in a repository of its own -----------------------------------------------
repo=$out/repo
mkdir -p "$repo/scripts" "$repo/tools"
cp "$(dirname "${BASH_SOURCE[0]}")/../../scripts/release" "$repo/scripts/"
cp "$tool_file" "$repo/tools/"
cp "$out/dev.md" "$repo/CHANGELOG.md"
export GIT_AUTHOR_NAME=Tester GIT_AUTHOR_EMAIL=tester@example.org
export GIT_COMMITTER_NAME=Tester GIT_COMMITTER_EMAIL=tester@example.org
git -C "$repo" init -q && git -C "$repo" add . && git -C "$repo" commit -q -m "Before"
(cd "$repo" && ./scripts/release 1.3.0 2024-03-01) >"$out/release.txt" 2>&1
check "./scripts/release 1.3.0 succeeds: $(tail -n 1 "$out/release.txt")" test $? -eq 0
released() {
  [ "$(git -C "$repo" log -1 --format=%s)" = "Release 1.3.0" ] &&
    [ "$(git -C "$repo" diff --name-only HEAD~1 HEAD)" = CHANGELOG.md ] &&
    [ "$(git -C "$repo" rev-parse 'v1.3.0^{commit}')" = "$(git -C "$repo" rev-parse HEAD)" ] &&
    [ -z "$(git -C "$repo" status --porcelain)" ] &&
    [ "$(tool version "$repo/CHANGELOG.md")" = "1.3.0 1.3.0 1.3.0" ]
}
check "it commits the cut CHANGELOG.md alone as 'Release 1.3.0' and tags it v1.3.0" released
(cd "$repo" && ./scripts/release 1.3.0) >"$out/release-again.txt" 2>&1
status=$?
check "run again it refuses, the tag being there, and commits nothing: $(cat "$out/release-again.txt")" \
  eval '[ "$status" -ne 0 ] && [ "$(git -C "$repo" rev-parse HEAD)" = "$(git -C "$repo" rev-parse v1.3.0^{commit})" ]'

if [ "$failures" -gt 0 ]; then
  echo "release notes: $failures check(s) failed; cases in $out"
  exit 1
fi
echo "release notes: all checks passed"
