#!/usr/bin/env python3
"""The game's releases as CHANGELOG.md tells them, and everything made from that.

CHANGELOG.md ("Keep a Changelog") is the one place where a version, its date and its notes are
written: `## [Unreleased]`, then `## [VERSION] - YYYY-MM-DD` headings, newest first. This tool is
its one reader:

    release_notes.py version CHANGELOG.md
        The build's version, as three words: the semantic version (--version, the metadata, the
        page, the zips), the numeric version (CMake's project(VERSION), the .exe's numbers) and
        the Debian version. An empty [Unreleased] means the tree is the newest release: 0.2.0
        0.2.0 0.2.0. Notes under [Unreleased] mean it is on its way to the next one, a
        pre-release of the next patch version: 0.2.1-dev 0.2.1 0.2.1~dev (which sorts after
        0.2.0 and before 0.2.1 for semver and for dpkg alike).

    release_notes.py notes CHANGELOG.md MAINTAINER OUT_DIR
        Writes OUT_DIR/appstream-releases.xml (the <release> elements of the AppStream metadata)
        and OUT_DIR/changelog (the Debian package's changelog), an entry for each release and
        one for the pre-release if there is one, dated SOURCE_DATE_EPOCH's day (today without
        it). Prints the date of the newest entry, YYYY-MM-DD (the manual page's).

    release_notes.py check CHANGELOG.md METAINFO DEBIAN_CHANGELOG[.gz] [VERSION]
        Whether the metadata and the Debian changelog that a package carries tell the releases
        of CHANGELOG.md: each with its version, day and text, read back with ElementTree and
        dpkg-parsechangelog. With VERSION, the newest must be that version (semantic form).
        Prints one line a disagreement and exits 1 if there is any.

    release_notes.py cut CHANGELOG.md VERSION [YYYY-MM-DD]
        The release: [Unreleased]'s notes become `## [VERSION] - DATE` (today unless given)
        under a new, empty [Unreleased], and the comparison links at the end follow.

An entry's text is copied as it stands: paragraphs and `- ` items (continued on lines indented by
two spaces) become <p> and <li> in the metadata and `*` items in the Debian changelog; a `### `
heading becomes a <p> before its items in the metadata and is left out of Debian's.
"""
import datetime
import email.utils
import gzip
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from xml.sax.saxutils import escape

PACKAGE = "quarvelingdrome"
PRE_RELEASE = "dev"  # the tag of a build on its way to the next release
HEADING = re.compile(r"## \[(?P<name>[^\]]+)\](?: - (?P<date>\S+))?")
RELEASE_NAME = re.compile(r"\d+\.\d+\.\d+")
LINK = re.compile(r"\[[^\]]+\]:")


class ChangelogError(Exception):
    pass


class Release:
    """One entry: its version (semantic form), its date, and its blocks, each (kind, lines) with
    kind "p" (a paragraph), "h" (a ### heading) or "li" (an item)."""

    def __init__(self, version, date, blocks, development=False):
        self.version, self.date, self.blocks, self.development = version, date, blocks, development

    def text(self, block):
        return " ".join(" ".join(block[1]).split())


def read_changelog(path):
    """(the [Unreleased] blocks, [Release] newest first)."""
    unreleased, releases, blocks = [], [], None
    for number, line in enumerate(open(path, encoding="utf-8").read().splitlines(), 1):
        line = line.rstrip()
        if line.startswith("## "):
            heading = HEADING.fullmatch(line)
            if heading and heading["name"] == "Unreleased" and not heading["date"]:
                if releases or blocks is not None:
                    raise ChangelogError(f"{path}:{number}: [Unreleased] must come first")
                blocks = unreleased
                continue
            if not heading or not RELEASE_NAME.fullmatch(heading["name"]) or not heading["date"]:
                raise ChangelogError(f"{path}:{number}: a release heading this build cannot read: "
                                     f"{line!r}; it must be `## [X.Y.Z] - YYYY-MM-DD` or "
                                     "`## [Unreleased]`")
            try:
                date = datetime.date.fromisoformat(heading["date"])
            except ValueError:
                raise ChangelogError(f"{path}:{number}: no such date in {line!r}") from None
            blocks = []
            releases.append(Release(heading["name"], date, blocks))
            continue
        if blocks is None or LINK.match(line):
            continue
        if not line:
            if blocks and blocks[-1][0] != "h":
                blocks.append(("end", []))
            continue
        if line.startswith("### "):
            blocks.append(("h", [line[4:]]))
        elif line.startswith("- "):
            blocks.append(("li", [line[2:]]))
        elif blocks and (blocks[-1][0] == "li" and line.startswith("  ")
                         or blocks[-1][0] == "p" and not line.startswith((" ", "#", "-"))):
            blocks[-1][1].append(line.strip())
        else:
            blocks.append(("p", [line.strip()]))
    for release_blocks in [unreleased] + [r.blocks for r in releases]:
        release_blocks[:] = [b for b in release_blocks if b[0] != "end"]
    # Headings alone say nothing: an [Unreleased] with only `### Added` is empty.
    if not any(kind != "h" for kind, _ in unreleased):
        unreleased = []
    return unreleased, releases


def version_of(unreleased, releases):
    """(semantic, numeric, Debian) versions of a tree with these notes."""
    if not releases:
        raise ChangelogError("the changelog names no release: a heading `## [X.Y.Z] - YYYY-MM-DD`")
    newest = releases[0].version
    if not unreleased:
        return newest, newest, newest
    major, minor, patch = (int(n) for n in newest.split("."))
    numeric = f"{major}.{minor}.{patch + 1}"
    return f"{numeric}-{PRE_RELEASE}", numeric, f"{numeric}~{PRE_RELEASE}"


def debian_version(semantic):
    # A pre-release sorts before its release in dpkg with a tilde, as with semver's hyphen.
    return semantic.replace("-", "~", 1)


def build_date():
    """The day the build's sources are from: SOURCE_DATE_EPOCH's, else today's (UTC)."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    moment = (datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc) if epoch
              else datetime.datetime.now(datetime.timezone.utc))
    return moment.date()


def entries(path):
    """Every entry the packages tell, newest first: the pre-release (if any) and the releases."""
    unreleased, releases = read_changelog(path)
    semantic, _, _ = version_of(unreleased, releases)
    if unreleased:
        releases.insert(0, Release(semantic, build_date(), unreleased, development=True))
    return releases


def appstream_releases(releases):
    lines = []
    for release in releases:
        kind = ' type="development"' if release.development else ""
        lines.append(f'    <release version="{release.version}" date="{release.date}"{kind}>')
        lines.append("      <description>")
        in_list = False
        for block in release.blocks:
            if (block[0] == "li") != in_list:
                lines.append("        <ul>" if not in_list else "        </ul>")
                in_list = not in_list
            tag = "li" if block[0] == "li" else "p"
            indent = "          " if in_list else "        "
            lines.append(f"{indent}<{tag}>{escape(release.text(block))}</{tag}>")
        if in_list:
            lines.append("        </ul>")
        lines.append("      </description>")
        lines.append("    </release>")
    return "\n".join(lines)


def debian_changelog(releases, maintainer):
    parts = []
    for release in releases:
        distribution = "UNRELEASED" if release.development else "unstable"
        items = "".join("  * " + "\n    ".join(lines) + "\n"
                        for kind, lines in release.blocks if kind != "h")
        noon = datetime.datetime.combine(release.date, datetime.time(12),
                                         datetime.timezone.utc)
        parts.append(f"{PACKAGE} ({debian_version(release.version)}) {distribution}; "
                     f"urgency=medium\n\n{items}\n -- {maintainer}  "
                     f"{email.utils.format_datetime(noon)}\n")
    return "\n".join(parts)


def write_if_changed(path, text):
    """Writes only a change, so that what is made from the file is not made again for nothing."""
    if os.path.exists(path) and open(path, encoding="utf-8").read() == text:
        return
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


# ---- Reading back what a package carries -------------------------------------------------------

def flat(text):
    return " ".join(text.split())


def read_metainfo(path):
    releases = []
    for release in ElementTree.parse(path).getroot().iter("release"):
        description = release.find("description")
        blocks = [(e.tag, flat("".join(e.itertext())))
                  for e in (description.iter() if description is not None else [])
                  if e.tag in ("p", "li")]
        releases.append((release.get("version"), release.get("date"), blocks))
    return releases


def read_debian(path):
    text = gzip.open(path, "rt").read() if path.endswith(".gz") else open(path).read()
    parsed = subprocess.run(["dpkg-parsechangelog", "-l-", "--all", "--format", "rfc822"],
                            input=text, capture_output=True, text=True, check=True).stdout
    found = []
    for paragraph in parsed.strip().split("\n\n"):
        fields = dict(re.findall(r"^(\w[\w-]*): ?(.*)$", paragraph, re.M))
        day = email.utils.parsedate_to_datetime(fields["Date"]).strftime("%Y-%m-%d")
        found.append([fields["Version"], day, []])
    # The `*` items of each entry, in the order of the entries.
    index = -1
    for line in text.splitlines():
        if re.match(r"\S", line) and not line.startswith(" -- "):
            index += 1
        elif line.startswith("  * "):
            found[index][2].append(line[4:])
        elif line.startswith("    ") and found[index][2]:
            found[index][2][-1] += " " + line.strip()
    return [(v, d, [flat(t) for t in items]) for v, d, items in found]


def check(changelog, metainfo, debian, version=None):
    problems = []
    told = entries(changelog)
    if version and told[0].version != version:
        problems.append(f"the newest entry of {changelog} is {told[0].version}, not {version}")

    def expected(release, debian_form):
        # A pre-release's day is the build's, not the changelog's: any day, as long as both agree.
        day = None if release.development else str(release.date)
        name = debian_version(release.version) if debian_form else release.version
        if debian_form:
            return name, day, [release.text(b) for b in release.blocks if b[0] != "h"]
        return name, day, [("li" if b[0] == "li" else "p", release.text(b))
                           for b in release.blocks]

    shown = read_metainfo(metainfo)
    listed = read_debian(debian)
    if told[0].development and shown and listed and shown[0][1] != listed[0][1]:
        problems.append(f"the pre-release is dated {shown[0][1]} in the metadata, "
                        f"{listed[0][1]} in the Debian changelog")
    for what, found, debian_form in (("AppStream release", shown, False),
                                     ("Debian changelog entry", listed, True)):
        whats = what.replace("entry", "entrie") + "s"
        want = [expected(release, debian_form) for release in told]
        heads = [(v, d if w[1] else None) for (v, d, _), w in zip(found, want)]
        if len(found) != len(want) or heads != [w[:2] for w in want]:
            problems.append(f"{whats} {[f[:2] for f in found]} are not those of {changelog}: "
                            f"{[w[:2] for w in want]}")
        for (name, _, text), (_, _, got) in zip(want, found):
            if text != got:
                problems.append(f"{what} {name} says {got}, {changelog} says {text}")

    for problem in problems:
        print("release notes disagree:", problem)
    if not problems:
        print(f"release notes agree: {len(told)} entries, newest {told[0].version} of "
              f"{told[0].date}")
    return 1 if problems else 0


# ---- Cutting a release -------------------------------------------------------------------------

def cut(changelog, version, date):
    if not RELEASE_NAME.fullmatch(version):
        raise ChangelogError(f"a release is X.Y.Z, not {version!r}")
    unreleased, releases = read_changelog(changelog)
    if not unreleased:
        raise ChangelogError(f"{changelog}: [Unreleased] holds no notes: nothing to release")
    numbers = tuple(int(n) for n in version.split("."))
    if releases and numbers <= tuple(int(n) for n in releases[0].version.split(".")):
        raise ChangelogError(f"{version} does not come after the newest release, "
                             f"{releases[0].version}")
    text = open(changelog, encoding="utf-8").read()
    text, headings = re.subn(r"^## \[Unreleased\]\n", f"## [Unreleased]\n\n## [{version}] - {date}\n",
                             text, count=1, flags=re.M)
    if headings != 1:
        raise ChangelogError(f"{changelog} has no `## [Unreleased]` line")
    # [Unreleased]: BASE/compare/vOLD...HEAD  becomes  .../compare/vNEW...HEAD, and [NEW] compares
    # NEW with OLD.
    link = re.search(r"^\[Unreleased\]: (\S+)/compare/(v[^.\s]\S*?)\.\.\.HEAD$", text, re.M)
    if link:
        base, previous = link.group(1), link.group(2)
        text = (text[:link.start()] + f"[Unreleased]: {base}/compare/v{version}...HEAD\n"
                f"[{version}]: {base}/compare/{previous}...v{version}" + text[link.end():])
    folder = os.path.dirname(os.path.abspath(changelog))
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", dir=folder, delete=False) as out:
        out.write(text)
    os.chmod(out.name, os.stat(changelog).st_mode)
    os.replace(out.name, changelog)
    made = version_of(*read_changelog(changelog))
    if made != (version, version, version):
        raise ChangelogError(f"after the cut {changelog} reads as {made[0]}, not {version}")


def main(argv):
    usage = ("usage: release_notes.py version CHANGELOG | notes CHANGELOG MAINTAINER OUT_DIR | "
             "check CHANGELOG METAINFO DEBIAN_CHANGELOG [VERSION] | cut CHANGELOG VERSION [DATE]")
    command, arguments = (argv[1], argv[2:]) if len(argv) > 1 else ("", [])
    try:
        if command == "version" and len(arguments) == 1:
            print(" ".join(version_of(*read_changelog(arguments[0]))))
        elif command == "notes" and len(arguments) == 3:
            changelog, maintainer, out_dir = arguments
            told = entries(changelog)
            write_if_changed(os.path.join(out_dir, "appstream-releases.xml"),
                             appstream_releases(told))
            write_if_changed(os.path.join(out_dir, "changelog"),
                             debian_changelog(told, maintainer))
            print(told[0].date)
        elif command == "check" and len(arguments) in (3, 4):
            return check(*arguments)
        elif command == "cut" and len(arguments) in (2, 3):
            date = arguments[2] if len(arguments) == 3 else datetime.date.today().isoformat()
            datetime.date.fromisoformat(date)
            cut(arguments[0], arguments[1], date)
            print(f"{arguments[0]}: [Unreleased] is now [{arguments[1]}] - {date}")
        else:
            print(usage, file=sys.stderr)
            return 2
    except (ChangelogError, ValueError, OSError) as error:
        print(f"release_notes.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
