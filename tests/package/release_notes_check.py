#!/usr/bin/env python3
"""Whether the AppStream metadata and the Debian changelog tell the releases as CHANGELOG.md does.

    release_notes_check.py CHANGELOG.md METAINFO DEBIAN_CHANGELOG[.gz] [VERSION]

CHANGELOG.md ("Keep a Changelog") is read here on its own, not by the build's reader: every
release (`## [VERSION] - YYYY-MM-DD`, newest first, [Unreleased] left out) must be in the
metadata's <releases> with the same version, date and text (its paragraphs, `### ` headings and
items as <p> and <li>), and in the Debian changelog with the same version and day (read by
dpkg-parsechangelog) and the same paragraphs and items as `*` entries. With VERSION, the newest
release must be that version. Prints one line a disagreement and exits 1 if there is any.
"""
import email.utils
import gzip
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree


def flat(text):
    return " ".join(text.split())


def read_changelog(path):
    """[(version, date, [(kind, text)])] with kind "p", "h" (a ### heading) or "li"."""
    releases = []
    blocks = None
    for line in open(path, encoding="utf-8").read().splitlines():
        line = line.rstrip()
        heading = re.fullmatch(r"## \[([^\]]+)\](?: - (\S+))?", line)
        if heading:
            blocks = None
            if heading.group(1) != "Unreleased":
                blocks = []
                releases.append((heading.group(1), heading.group(2), blocks))
            continue
        if blocks is None or not line or re.match(r"\[[^\]]+\]:", line):
            if not line and blocks and blocks[-1][0] != "h":
                blocks.append(("end", ""))
            continue
        if line.startswith("### "):
            blocks.append(("h", line[4:]))
        elif line.startswith("- "):
            blocks.append(("li", line[2:]))
        elif blocks and blocks[-1][0] in ("p", "li") and not line.startswith("#"):
            blocks[-1] = (blocks[-1][0], blocks[-1][1] + " " + line.strip())
        else:
            blocks.append(("p", line.strip()))
    return [(v, d, [(k, flat(t)) for k, t in b if k != "end"]) for v, d, b in releases]


def read_metainfo(path):
    releases = []
    for release in ElementTree.parse(path).getroot().iter("release"):
        blocks = []
        description = release.find("description")
        for element in description.iter() if description is not None else []:
            if element.tag in ("p", "li"):
                blocks.append((element.tag, flat("".join(element.itertext()))))
        releases.append((release.get("version"), release.get("date"), blocks))
    return releases


def read_debian(path):
    text = gzip.open(path, "rt").read() if path.endswith(".gz") else open(path).read()
    parsed = subprocess.run(["dpkg-parsechangelog", "-l-", "--all", "--format", "rfc822"],
                            input=text, capture_output=True, text=True, check=True).stdout
    entries = []
    for paragraph in parsed.strip().split("\n\n"):
        fields = dict(re.findall(r"^(\w[\w-]*): ?(.*)$", paragraph, re.M))
        day = email.utils.parsedate_to_datetime(fields["Date"]).strftime("%Y-%m-%d")
        entries.append([fields["Version"], day, []])
    # The `*` items of each entry, in the order of the entries.
    index = -1
    for line in text.splitlines():
        if re.match(r"\S", line) and not line.startswith(" -- "):
            index += 1
        elif line.startswith("  * "):
            entries[index][2].append(line[4:])
        elif line.startswith("    ") and entries[index][2]:
            entries[index][2][-1] += " " + line.strip()
    return [(v, d, [flat(t) for t in items]) for v, d, items in entries]


def main():
    changelog, metainfo, debian = sys.argv[1:4]
    version = sys.argv[4] if len(sys.argv) > 4 else None
    problems = []
    releases = read_changelog(changelog)
    if not releases:
        problems.append(f"{changelog} names no release")
    for number, date, _ in releases:
        if not date or not re.fullmatch(r"\d{4}-\d{2}-\d{2}", date):
            problems.append(f"{changelog}: release {number} has no YYYY-MM-DD date")
    if version and releases and releases[0][0] != version:
        problems.append(f"the newest release in {changelog} is {releases[0][0]}, not {version}")

    expected_xml = [(v, d, [("p" if k == "h" else k, t) for k, t in b]) for v, d, b in releases]
    shown = read_metainfo(metainfo)
    if [r[:2] for r in shown] != [r[:2] for r in expected_xml]:
        problems.append(f"AppStream releases {[r[:2] for r in shown]} are not those of "
                        f"{changelog}: {[r[:2] for r in expected_xml]}")
    for (v, _, want), (_, _, got) in zip(expected_xml, shown):
        if want != got:
            problems.append(f"AppStream release {v} says {got}, {changelog} says {want}")

    expected_deb = [(v, d, [t for k, t in b if k != "h"]) for v, d, b in releases]
    entries = read_debian(debian)
    if [e[:2] for e in entries] != [r[:2] for r in expected_deb]:
        problems.append(f"Debian changelog entries {[e[:2] for e in entries]} are not the "
                        f"releases of {changelog}: {[r[:2] for r in expected_deb]}")
    for (v, _, want), (_, _, got) in zip(expected_deb, entries):
        if want != got:
            problems.append(f"Debian changelog entry {v} says {got}, {changelog} says {want}")

    for problem in problems:
        print("release notes disagree:", problem)
    if not problems:
        print(f"release notes agree: {len(releases)} release(s), newest "
              f"{releases[0][0]} of {releases[0][1]}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
