#!/usr/bin/env bash
# The packages as a player or a host receives them, not the build tree: the installed tree against
# its manifest, the desktop entry and the metadata through their validators, the Debian package
# through lintian and then unpacked and started under Xvfb, the Windows zip's program started
# under Wine, and the web bundle's page in a folder of its own; the licence and the release notes
# in each.
#
#   package_test.sh DIST BUILD SHOT_PROBE OUT
#     DIST        what scripts/package made
#     BUILD       the build tree of the Debian package (preset game)
#     SHOT_PROBE  the judge of the real programs' shots (tests/e2e/shot_probe.cpp)
#     OUT         made afresh: the installed tree, the unpacked packages, screenshots and logs
set -uo pipefail

dist=$(realpath "$1") build=$(realpath "$2") probe=$(realpath "$3") out=$4
rm -rf "$out" && mkdir -p "$out" && out=$(realpath "$out")

# shellcheck source=../harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../harness.sh"
eval "$("$probe" constants)"
# scripts/test installs these with the other test packages (scripts/deps.sh).
for tool in cmake dpkg-deb lintian desktop-file-validate appstreamcli unzip Xvfb xdotool xwd \
  convert identify compare xprop wine wineboot wineserver x86_64-w64-mingw32-objdump strings python3 \
  dpkg-parsechangelog; do
  command -v "$tool" >/dev/null || give_up "$tool is installed"
done
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

version=$(cached QUARVELINGDROME_VERSION)         # 0.2.0, or 0.2.1-dev on the way to 0.2.1
debian_version=$(cached QUARVELINGDROME_DEBIAN_VERSION)  # 0.2.0, or 0.2.1~dev
app_id=$(cached QUARVELINGDROME_APP_ID)
bindir=$(cached CMAKE_INSTALL_BINDIR)
source_dir=$(cached CMAKE_HOME_DIRECTORY)
echo "quarvelingdrome $version (Debian $debian_version), id $app_id"
check "the id $app_id is reverse-DNS: three or more lower-case dotted parts" \
  grep -Eqx '[a-z][a-z0-9_]*(\.[a-z][a-z0-9_]*){2,}' <<<"$app_id"

# ---- A private display, without key auto-repeat ------------------------------------------------
start_display 24 1024x768 -ardelay 5000 -arinterval 5000

# first_frame NAME: waits for the game's window (started by the caller) and takes shots of it until
# one shows the game's first frame (the sky and the level flyer at its start); the shots stay in
# OUT as NAME.png.
first_frame() {
  find_window
  shot_until "$1" shows_first_frame "$1"
}

# ---- The installed tree ------------------------------------------------------------------------
echo "# cmake --install into $out/installed"
root=$out/installed
cmake --install "$build" --prefix "$root/usr" >"$out/install.log" 2>&1 ||
  fail "cmake --install (see install.log)"
manifest=$build/install_manifest.txt
sort "$manifest" >"$out/manifest.txt"
find "$root" -type f -o -type l | sort >"$out/tree.txt"
check "the installed tree holds exactly the files of install_manifest.txt" \
  diff -u "$out/manifest.txt" "$out/tree.txt"
sed "s|^$root/usr/||" "$out/manifest.txt" >"$out/installed.txt"
sort >"$out/expected.txt" <<EOF
$bindir/quarvelingdrome
share/applications/$app_id.desktop
share/metainfo/$app_id.metainfo.xml
share/icons/hicolor/48x48/apps/$app_id.png
share/icons/hicolor/64x64/apps/$app_id.png
share/icons/hicolor/128x128/apps/$app_id.png
share/icons/hicolor/256x256/apps/$app_id.png
share/icons/hicolor/scalable/apps/$app_id.svg
share/man/man6/quarvelingdrome.6.gz
share/doc/quarvelingdrome/copyright
share/doc/quarvelingdrome/changelog.gz
EOF
check "the manifest: program, desktop entry, metadata, 5 icons, manual page, copyright, changelog" \
  diff -u "$out/expected.txt" "$out/installed.txt"

desktop=$root/usr/share/applications/$app_id.desktop
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
check "desktop-file-validate passes on the desktop entry" desktop-file-validate "$desktop"
check "appstreamcli validate --no-net passes on the metadata" \
  appstreamcli validate --no-net "$metainfo"
check "the desktop entry starts quarvelingdrome, shows icon $app_id and sits in Game;ArcadeGame" \
  test "$(grep -E '^(Exec|Icon|Categories)=' "$desktop" | sort | tr '\n' ' ')" = \
  "Categories=Game;ArcadeGame; Exec=quarvelingdrome Icon=$app_id "
metadata_ties_up() {
  grep -q "<id>$app_id</id>" "$metainfo" &&
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" &&
    grep -qz "<supports>\s*<control>keyboard</control>\s*<control>gamepad</control>" "$metainfo"
}
check "the metadata has the same id, launches the desktop entry and plays by keyboard or gamepad" \
  metadata_ties_up
check "the metadata names the game's licence, MIT, and its own, CC0-1.0" \
  grep -qz '<metadata_license>CC0-1.0</metadata_license>.*<project_license>MIT</project_license>' \
  "$metainfo"
copyright=$root/usr/share/doc/quarvelingdrome/copyright
# The MIT terms as LICENSE has them, in the copyright file's layout (one space in, "." for blank).
mit_terms() {
  sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE" | sed 's/^$/./; s/^/ /'
}
copyright_is_mit() {
  head -n 1 "$copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' &&
    grep -qx 'Files: \*' "$copyright" && grep -qx 'License: MIT' "$copyright" &&
    grep -qF "$(mit_terms)" "$copyright"
}
check "the copyright file is machine-readable: every file under MIT, with LICENSE's terms" \
  copyright_is_mit
for size in 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png
  # Size, whether it has an alpha channel, and the corner pixel's alpha.
  facts=$(identify -format '%w %h %[channels] %[fx:p{0,0}.a]' "$icon" 2>/dev/null)
  check "the $size-pixel icon is ${size}x$size RGBA with transparent corners ($facts)" \
    test "$facts" = "$size $size srgba 0"
  red=$(convert "$icon" -alpha off -fill black +opaque '#ff0000' -fill white -opaque '#ff0000' \
    -format '%[fx:mean*w*h]' info: 2>/dev/null)
  check "no pure red is left in the $size-pixel icon ($red pixels)" test "${red%.*}" = 0
  # The flyer along the diagonal covers about an eighth of the square, fully opaque.
  opaque=$(convert "$icon" -alpha extract -threshold 99% -format '%[fx:round(mean*100)]' info:)
  check "the flyer covers $opaque% of the $size-pixel icon opaquely (10 to 20%)" \
    test "$opaque" -ge 10 -a "$opaque" -le 20
done
check "the scalable icon is an SVG picture with a square view box" \
  grep -q '^<svg xmlns="http://www.w3.org/2000/svg" .*viewBox="0 0 256 256">$' \
  "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
manual_page_says_it() {
  local page
  page=$(zcat "$1") &&
    grep -qF ".TH QUARVELINGDROME 6 \"$2\" \"quarvelingdrome $version\"" <<<"$page" &&
    grep -q '^\.SH KEYS' <<<"$page" && grep -q '^\.SH OPTIONS' <<<"$page" &&
    grep -q '^\.SH FILES' <<<"$page" && grep -q '^\.SH EXIT STATUS' <<<"$page"
}
newest_date=$(sed -n 's/.* date="\([0-9-]*\)".*/\1/p' "$metainfo" | head -n 1)
check "the manual page is section 6 of $version and $newest_date, with the keys, the options, the files and the exit status" \
  manual_page_says_it "$root/usr/share/man/man6/quarvelingdrome.6.gz" "$newest_date"

# ---- The Debian package ------------------------------------------------------------------------
deb=$dist/quarvelingdrome_${debian_version}_amd64.deb
echo "# $deb"
check "dist holds $(basename "$deb")" test -f "$deb"
field() { dpkg-deb -f "$deb" "$1"; }
check "its control file: section games, version $debian_version, a maintainer, a description" \
  test "$(field Section) $(field Version)" = "games $debian_version" -a -n "$(field Maintainer)" \
  -a -n "$(field Description)"
# dpkg-shlibdeps writes each library's package with the lowest version the program needs.
depends_from_program() {
  grep -Eq '(^|, )libsdl2-2\.0-0 \(>= [0-9.]+\)' <<<"$1" &&
    grep -Eq '(^|, )libc6 \(>= [0-9.]+\)' <<<"$1"
}
check "its dependencies come from the program: SDL2 and the C library ($(field Depends))" \
  depends_from_program "$(field Depends)"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort >"$out/deb.txt"
check "it holds the same files as the installed tree, the program in /usr/games" \
  diff -u "$out/expected.txt" <(sed "s|^$bindir/|games/|" "$out/deb.txt" | sort)
grep -qx games/quarvelingdrome "$out/deb.txt" || fail "the package's program is not /usr/games"
lintian --pedantic --display-info "$deb" >"$out/lintian.txt" 2>&1
grep -v '^running with root privileges' "$out/lintian.txt" | sed 's/^/  lintian: /'
check "lintian reports no error" test -z "$(grep '^E:' "$out/lintian.txt")"

# Unpacked into a private root and started from there, the system's libraries beside it.
unpacked=$out/deb-root
dpkg-deb -x "$deb" "$unpacked"
check "its program's --version says quarvelingdrome $version, the package's version" \
  test "$("$unpacked/usr/games/quarvelingdrome" --version 2>&1)" = "quarvelingdrome $version"
start_program deb-game.log SDL_AUDIODRIVER=dummy "$unpacked/usr/games/quarvelingdrome"
game=$program_pid
check "the unpacked package's program shows the first frame under Xvfb" first_frame deb-first

# How the desktop ties the window to its launcher: the window's class is the desktop entry's
# StartupWMClass, and the window carries the flyer icon, pixel for pixel the installed one.
wm_class=$(xprop -id "$window" -notype WM_CLASS 2>/dev/null)
startup_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
check "the window's class ($wm_class) is the desktop entry's StartupWMClass, $app_id" \
  test "$startup_class" = "$app_id" -a \
  "$wm_class" = "WM_CLASS = \"$startup_class\", \"$startup_class\""
# _NET_WM_ICON as numbers: width, height, then one ARGB pixel a number, rows from the top.
window_icon_matches() {
  xprop -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON >"$out/window-icon.txt" &&
    python3 - "$out/window-icon.txt" "$out/window-icon.rgba" <<'PYTHON' &&
import re, sys
numbers = [int(n) for n in re.findall(r"\d+", open(sys.argv[1]).read().split("=", 1)[1])]
width, height, pixels = numbers[0], numbers[1], numbers[2:]
assert len(pixels) >= width * height, "fewer pixels than the size says"
with open(sys.argv[2], "wb") as out:
    for argb in pixels[: width * height]:
        out.write(bytes([(argb >> 16) & 255, (argb >> 8) & 255, argb & 255, argb >> 24]))
PYTHON
    read -r width height < <(sed -n 's/^_NET_WM_ICON = \([0-9]*\), \([0-9]*\),.*/\1 \2/p' \
      "$out/window-icon.txt") &&
    convert -size "${width}x$height" -depth 8 "rgba:$out/window-icon.rgba" "$out/window-icon.png" &&
    test "$(compare -metric AE "$out/window-icon.png" \
      "$root/usr/share/icons/hicolor/${width}x$height/apps/$app_id.png" null: 2>&1)" = 0
}
check "the window carries the flyer icon, the same pixels as the installed icon of its size" \
  window_icon_matches
kill -TERM "$game" 2>/dev/null
wait_exit "$game"
check "it ends with exit code 0 on SIGTERM" test $? -eq 0
check "the package's metadata and changelog tell the releases of CHANGELOG.md, $version newest" \
  "$source_dir/tools/release_notes.py" check "$source_dir/CHANGELOG.md" \
  "$unpacked/usr/share/metainfo/$app_id.metainfo.xml" \
  "$unpacked/usr/share/doc/quarvelingdrome/changelog.gz" "$version"

# ---- The Windows zip ---------------------------------------------------------------------------
zip=$dist/quarvelingdrome-$version-windows.zip
echo "# $zip"
check "dist holds $(basename "$zip")" test -f "$zip"
unzip -q "$zip" -d "$out/windows"
folder=$out/windows/quarvelingdrome-$version-windows
inside=./quarvelingdrome-$version-windows
check "it unpacks into one folder holding quarvelingdrome.exe, README.txt and LICENSE.txt" \
  test "$(cd "$out/windows" && find . -type f | sort | tr '\n' ' ')" = \
  "$inside/LICENSE.txt $inside/README.txt $inside/quarvelingdrome.exe "
check "its LICENSE.txt is LICENSE with Windows line ends" \
  cmp -s <(sed 's/$/\r/' "$source_dir/LICENSE") "$folder/LICENSE.txt"
readme_says_it() {
  grep -q "Arrow keys" "$1" && grep -q "Space" "$1" && grep -q "needs nothing else" "$1"
}
check "README.txt names the keys and says nothing else is needed" \
  readme_says_it "$folder/README.txt"
dlls=$(x86_64-w64-mingw32-objdump -p "$folder/quarvelingdrome.exe" |
  awk '/DLL Name:/ {print toupper($3)}' | sort | tr '\n' ' ')
# ADVAPI32 comes with the stack protector, whose guard value is seeded from the system's random
# source.
check "the program imports only Windows' own DLLs ($dlls)" \
  test -z "$(tr ' ' '\n' <<<"$dlls" |
    grep -vxE '|(ADVAPI32|GDI32|KERNEL32|MSIMG32|MSVCRT|USER32|WINMM)\.DLL')"

# The version resource (UTF-16 strings): the file's properties show the version every package names.
version_strings=$(strings -el "$folder/quarvelingdrome.exe" | grep -A1 -xE 'FileVersion|ProductVersion')
check "the program's file properties give version $version" \
  test "$(tr '\n' ' ' <<<"$version_strings")" = "FileVersion $version -- ProductVersion $version "

# A fresh Wine prefix on this display.
start_wine "$out/wineprefix"
start_windows_program wine-game.log "$folder/quarvelingdrome.exe"
game=$program_pid
check "the zip's program shows the first frame under Wine" first_frame wine-first
xdotool mousemove --window "$window" 400 300 key alt+F4 2>/dev/null
wait_exit "$game"
check "it ends with exit code 0 on Alt+F4" test $? -eq 0

# ---- The web bundle ----------------------------------------------------------------------------
# worker_keeps_the_page DIR: the service worker lists every file in DIR but itself, the README,
# the licence and the WebAssembly as a script (for the page from disk, where no worker runs), and no other,
# each with the sha256 of its bytes.
worker_keeps_the_page() {
  python3 - "$1" <<'PY'
import base64, hashlib, json, os, re, sys
site = sys.argv[1]
text = open(os.path.join(site, 'service-worker.js'), encoding='utf-8').read()
build = json.loads(re.search(r'var build = (\{.*?\n\});', text, re.S).group(1))
listed = {f['name']: f['integrity'] for f in build['files']}
present = set(os.listdir(site)) - {'service-worker.js', 'README.txt', 'LICENSE.txt',
                                   'quarvelingdrome.wasm.js'}
if set(listed) != present:
    sys.exit(f'listed {sorted(listed)}, in the folder {sorted(present)}')
for name, integrity in listed.items():
    digest = hashlib.sha256(open(os.path.join(site, name), 'rb').read()).digest()
    if integrity != 'sha256-' + base64.b64encode(digest).decode():
        sys.exit(f'{name}: its hash differs')
PY
}
# manifest_icons_there DIR: the manifest's icons are PNG files in DIR of the sizes it says, and
# among them 192 and 512 pixels, which browsers install a page with.
manifest_icons_there() {
  python3 - "$1" <<'PY'
import json, os, struct, sys
site = sys.argv[1]
manifest = json.load(open(os.path.join(site, 'manifest.webmanifest'), encoding='utf-8'))
sizes = set()
for icon in manifest['icons']:
    png = open(os.path.join(site, icon['src']), 'rb').read(24)
    width, height = struct.unpack('>II', png[16:24])
    if not png.startswith(b'\x89PNG') or icon['sizes'] != f'{width}x{height}':
        sys.exit(f"{icon['src']}: {width}x{height}, the manifest says {icon['sizes']}")
    sizes.add(icon['sizes'])
if not {'192x192', '512x512'} <= sizes:
    sys.exit(f'icons at {sorted(sizes)}')
PY
}
web=$dist/quarvelingdrome-$version-web.zip
echo "# $web"
check "scripts/package made it" test -f "$web"
entries=$(unzip -Z1 "$web" 2>/dev/null)
check "it unpacks into one folder of its own, quarvelingdrome-$version-web/" \
  test -z "$(grep -v "^quarvelingdrome-$version-web/" <<<"$entries")"
check "the folder holds the page's index.html, README.txt and LICENSE.txt" \
  test "$(grep -xcE "quarvelingdrome-$version-web/(index.html|README.txt|LICENSE.txt)" \
    <<<"$entries")" = 3
unzip -q "$web" -d "$out/web" 2>/dev/null
# web_readme_says_it FILE: how to serve the folder (from within it) and how to open it from disk.
web_readme_says_it() {
  grep -qx "    cd quarvelingdrome-$version-web" "$1" && grep -q "python3 -m http.server" "$1" &&
    grep -q "Open index.html" "$1" && grep -q "Arrow keys\|arrow keys" "$1"
}
check "its README.txt says how to serve the folder, open it from disk and play" \
  web_readme_says_it "$out/web/quarvelingdrome-$version-web/README.txt"
check "its LICENSE.txt is LICENSE" \
  cmp -s "$source_dir/LICENSE" "$out/web/quarvelingdrome-$version-web/LICENSE.txt"
check "its page names version $version in its metadata" \
  grep -qF "<meta name=\"generator\" content=\"quarvelingdrome $version\">" \
  "$out/web/quarvelingdrome-$version-web/index.html"
check "its service worker keeps every file of the page, each with the hash of its bytes" \
  worker_keeps_the_page "$out/web/quarvelingdrome-$version-web"
check "its app manifest names its icons, at 192 and 512 pixels, both in the folder" \
  manifest_icons_there "$out/web/quarvelingdrome-$version-web"

finish
