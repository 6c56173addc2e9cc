#!/usr/bin/env python3
"""Whether the commands the documents show run as a reader copies them.

    commands_check.py SOURCE BUILD GAME DOCUMENT...
      SOURCE    the repository's root, where every command is run from
      BUILD     this build's folder, build/<preset>: its preset's ctest lines are always judged
      GAME      this build's program, standing in for an installed `quarvelingdrome`
      DOCUMENT  Markdown files, relative to SOURCE

A command is a line of a ```sh block (a line ending in a backslash goes on), or an inline code
span that starts with `ctest `. Every fenced block names its language, so that no block of
commands goes unjudged (```text for a picture or a header). An inline code span holding `\\|`
(a bar escaped for a Markdown table) is wrong wherever it stands: copied, it keeps the
backslash, which ctest reads as a literal bar.

Each command, split at `&&`, is judged by what it is:
  ctest ...              listed with -N from SOURCE: it must select at least one test. A line of
                         another preset is judged when that preset's build folder is configured,
                         and said to be left otherwise (scripts/test runs this in each preset).
  cmake --preset P ...   P is a configure preset (cmake --build --preset P: a build preset).
  ./scripts/test STEP..  each STEP is one that `./scripts/test help` names; `help` itself is run.
  quarvelingdrome ARG..  with --help or --version: run (this build's program) and must exit 0.
  a path in the tree     (./scripts/..., tests/..., bench/..., tools/...) exists and can be run;
                         `node`, `python3` or `bash` with one: that script exists.
Anything else is listed as not judged. Prints one line a command; exits 1 if any is wrong, or if
none was judged at all.
"""
import json
import os
import re
import shlex
import subprocess
import sys

FENCE = re.compile(r"^```(\S*)\s*$")
INLINE = re.compile(r"`([^`\n]+)`")
TREE_PATHS = ("./scripts/", "scripts/", "tests/", "bench/", "tools/", "./tests/", "./bench/",
              "./tools/")


def commands_in(source, path):
    """[(line number, command)] of the document `path` (relative to `source`), and the problems
    seen."""
    found, problems = [], []
    language, pending, pending_at = None, "", 0
    text = open(os.path.join(source, path), encoding="utf-8").read()
    for number, line in enumerate(text.splitlines(), 1):
        fence = FENCE.match(line)
        if fence:
            if language is None:
                language = fence.group(1)
                if not language:
                    problems.append(f"{path}:{number}: a code block without a language: ```sh "
                                    "for commands, ```text for anything else")
            else:
                language = None
            continue
        if language is not None:
            if language == "sh":
                stripped = line.strip()
                if not pending and (not stripped or stripped.startswith("#")):
                    continue
                if not pending:
                    pending_at = number
                pending += stripped
                if pending.endswith("\\"):
                    pending = pending[:-1] + " "
                    continue
                found.append((pending_at, pending))
                pending = ""
            continue
        for span in INLINE.findall(line):
            if "\\|" in span:
                problems.append(f"{path}:{number}: `{span}` holds an escaped bar: copied, ctest "
                                "reads it as a literal bar; put the command in a ```sh block")
            elif span.startswith("ctest "):
                found.append((number, span))
    return found, problems


class Judge:
    def __init__(self, source, build, game):
        self.source, self.build, self.game = source, os.path.abspath(build), game
        presets = json.load(open(os.path.join(source, "CMakePresets.json"), encoding="utf-8"))
        self.configure_presets = {p["name"] for p in presets["configurePresets"]}
        self.build_presets = {p["name"] for p in presets.get("buildPresets", [])}
        self.steps = None

    def run(self, argv, **extra):
        return subprocess.run(argv, cwd=self.source, capture_output=True, text=True, **extra)

    def ctest(self, words):
        """(verdict, note): verdict True, False, or None (left)."""
        if "--preset" in words:
            preset = words[words.index("--preset") + 1]
            folder = os.path.join(self.source, "build", preset)
            # Another preset's line is judged once that preset is built: before, its test lists
            # (which run its test programs) come out empty.
            if os.path.abspath(folder) != self.build and not self.count(["ctest", "--preset",
                                                                          preset]):
                return None, f"build/{preset} is not built here"
        count = self.count(words)
        return count > 0, f"selects {count} test(s)"

    def count(self, words):
        """How many tests a ctest command line selects (0 when it fails)."""
        listed = self.run(words + ["-N"], timeout=300)
        total = re.search(r"^Total Tests: (\d+)$", listed.stdout, re.M)
        return int(total.group(1)) if total and listed.returncode == 0 else 0

    def test_steps(self, words):
        if self.steps is None:
            usage = self.run(["./scripts/test", "help"], timeout=60)
            if usage.returncode != 0:
                return False, f"./scripts/test help failed: {usage.stderr.strip()}"
            self.steps = usage.stdout.split("in this order:")[-1].split()
        unknown = [w for w in words[1:] if w not in self.steps + ["help"]]
        if unknown:
            return False, f"no such step: {' '.join(unknown)} (the steps: {' '.join(self.steps)})"
        return True, "its steps exist" + (" and `help` runs" if "help" in words else "")

    def judge(self, command):
        """[(part, verdict, note)] for each part of a command joined with &&."""
        verdicts = []
        for part in command.split("&&"):
            part = part.strip()
            try:
                words = shlex.split(part, comments=True)
            except ValueError as error:
                verdicts.append((part, False, f"the shell cannot read it: {error}"))
                continue
            words = [w for w in words if not re.fullmatch(r"[A-Z_]+=.*", w)] or words
            if not words:
                continue
            first = words[0]
            if first == "ctest":
                verdict = self.ctest(words)
            elif first == "cmake" and "--preset" in words:
                preset = words[words.index("--preset") + 1]
                known = self.build_presets if "--build" in words else self.configure_presets
                verdict = (preset in known, f"preset {preset}" +
                           ("" if preset in known else " is not in CMakePresets.json"))
            elif first in ("./scripts/test", "scripts/test"):
                verdict = self.test_steps(words)
            elif first == "quarvelingdrome" and {"--help", "--version"} & set(words):
                ran = self.run([self.game] + words[1:], timeout=60,
                               env=dict(os.environ, DISPLAY="", WAYLAND_DISPLAY=""))
                verdict = (ran.returncode == 0, f"exits {ran.returncode}")
            elif first in ("node", "python3", "bash") and len(words) > 1 and \
                    words[1].startswith(TREE_PATHS):
                there = os.path.isfile(os.path.join(self.source, words[1]))
                verdict = (there, "its script is in the tree" if there else "no such script")
            elif first.startswith(TREE_PATHS):
                path = os.path.join(self.source, first)
                runs = os.path.isfile(path) and os.access(path, os.X_OK)
                verdict = (runs, "is a program in the tree" if runs else "no such program")
            else:
                verdict = (None, "not judged")
            verdicts.append((part,) + verdict)
        return verdicts


def main():
    source, build, game, documents = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    judge = Judge(source, build, game)
    wrong = judged = 0
    for document in documents:
        found, problems = commands_in(source, document)
        for problem in problems:
            print("WRONG", problem)
            wrong += 1
        for number, command in found:
            for part, verdict, note in judge.judge(command):
                mark = {True: "ok   ", False: "WRONG", None: "left "}[verdict]
                print(f"{mark} {document}:{number}: {part}  -- {note}")
                wrong += verdict is False
                judged += verdict is not None
    print(f"{judged} command(s) judged, {wrong} wrong")
    if judged == 0:
        print("WRONG: no command was judged")
        return 1
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
