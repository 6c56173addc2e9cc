#!/usr/bin/env bash
# Whether release_notes_check.py tells a disagreement: the metadata and the Debian changelog the
# build made from CHANGELOG.md pass, and each one-place change below (a date, a version, an item's
# text, a release more or less) fails with a line that says what disagrees.
#
#   release_notes_check_test.sh CHANGELOG.md METAINFO DEBIAN_CHANGELOG VERSION OUT
#     METAINFO, DEBIAN_CHANGELOG  what the build made (packaging/ of a build tree), not packed
#     OUT                         made afresh: each case's altered copies and the checker's output
# Exits 77 (skipped) without python3 or dpkg-parsechangelog (dpkg-dev).
set -uo pipefail

changelog=$1 metainfo=$2 debian=$3 version=$4 out=$5
checker=$(dirname "${BASH_SOURCE[0]}")/release_notes_check.py
for tool in python3 dpkg-parsechangelog; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
rm -rf "$out" && mkdir -p "$out"
# shellcheck source=../checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"

"$checker" "$changelog" "$metainfo" "$debian" "$version" >"$out/as-built.txt" 2>&1
check "the notes as the build made them agree with CHANGELOG.md: $(cat "$out/as-built.txt")" \
  test $? -eq 0

# disagrees NAME FILE SED_SCRIPT [VERSION]: FILE (changelog, metainfo or debian) altered by
# SED_SCRIPT must make the checker exit 1 with a line that says what disagrees.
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
  "$checker" "$case_dir/CHANGELOG.md" "$case_dir/metainfo.xml" "$case_dir/changelog" "$want" \
    >"$case_dir/check.txt" 2>&1
  local status=$?
  cut -c 1-160 "$case_dir/check.txt" | sed 's/^/    /'
  [ "$status" -eq 1 ] && grep -q '^release notes disagree: ' "$case_dir/check.txt"
}

# name | file | sed script | version the newest release must be (empty: the build's)
while IFS='|' read -r name which edit want; do
  check "the checker fails when $name" disagrees "${name// /-}" "$which" "$edit" "$want"
done <<'EOF'
the metadata dates the newest release another day|metainfo|0,/<release /s/date="[0-9-]*"/date="1999-01-04"/|
the metadata names another version|metainfo|0,/<release /s/version="[^"]*"/version="9.9.9"/|
the metadata words an item otherwise|metainfo|0,/<li>/s/<li>[^<]*</<li>Something else.</|
the metadata leaves an item out|metainfo|0,/<li>/{/<li>/d}|
the Debian changelog names another version|debian|1s/([^)]*)/(9.9.9)/|
the Debian changelog dates the release another day|debian|0,/^ -- /s/  [A-Z][a-z][a-z], .*$/  Mon, 04 Jan 1999 12:00:00 +0000/|
the Debian changelog words an item otherwise|debian|0,/^  \* /s/^  \* .*/  * Something else./|
CHANGELOG.md has a newer release than the packages|changelog|0,/^## \[[0-9]/s/^## \[[0-9]/## [9.9.9] - 2030-01-01\n\n- More.\n\n&/|9.9.9
CHANGELOG.md words a release's item otherwise|changelog|/^## \[[0-9]/,/^- /s/^- .*/- Something else./|
the newest release is not the program's version|none||9.9.9
EOF

if [ "$failures" -gt 0 ]; then
  echo "release notes check: $failures check(s) failed; cases in $out"
  exit 1
fi
echo "release notes check: all checks passed"
