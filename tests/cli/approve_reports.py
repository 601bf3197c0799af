#!/usr/bin/env python3
"""Approved whole-run reports of the probe and the golden suite.

Each run below has one approved file in tests/cli/approved/: its command line
and environment, its exit status, its standard output and its standard error,
after report_normaliser has masked what varies between runs.

Usage: python3 tests/cli/approve_reports.py [--approve] [--repeat N] [NAME...]

Without --approve: runs every run (or the NAMEs), compares with the approved
files, prints a unified diff for each difference and exits with status 1 when
there is one. --repeat N does that N times, to hunt for runs that vary.
With --approve: rewrites the approved files from the current build (each run
twice; a run whose two reports differ is not approved), removes files of runs
that no longer exist, and prints a diff per changed file and their list.
The executables are the debug build's unless PROBE, GOLDEN_TAVIK and
TAVIK_BUILT name others (CTest sets them for its build tree).
"""

import argparse
import difflib
import sys
from dataclasses import dataclass
from pathlib import Path

import cli_support
from report_normaliser import description, normalise

APPROVED = Path(__file__).resolve().parent / "approved"
APPROVE_COMMAND = "python3 tests/cli/approve_reports.py --approve"

UNSTABLE = ["-Z", "unstable-options"]
FORMAT_ARGS = {
    "pretty": [],
    "terse": ["--format", "terse"],
    "json": UNSTABLE + ["--format", "json"],
    "junit": UNSTABLE + ["--format", "junit"],
}
# Options that need -Z unstable-options.
UNSTABLE_OPTIONS = ("--report-time", "--shuffle-seed")


@dataclass(frozen=True)
class Run:
    name: str      # the approved file's name without .txt
    program: str   # "probe" or "golden_tavik"
    fmt: str
    args: tuple    # after the format's own arguments

    @property
    def command(self):
        unstable = self.fmt in ("json", "junit") or any(a in UNSTABLE_OPTIONS for a in self.args)
        format_args = FORMAT_ARGS[self.fmt]
        if unstable and not format_args:
            format_args = UNSTABLE
        return [*format_args, *self.args]

    @property
    def workers(self):
        args = list(self.args)
        return int(args[args.index("--test-threads") + 1]) if "--test-threads" in args else None

    @property
    def several(self):
        return (self.workers or 0) > 1

    @property
    def timed(self):
        return "--report-time" in self.args


ONE = ("--test-threads", "1")
FOUR = ("--test-threads", "4")
SEED = ("--shuffle-seed", "12345678901234567890")

# (name, arguments) in every format.
PROBE_VARIATIONS = [
    ("1-worker", ONE),
    ("4-workers", FOUR),
    ("1-worker.show-output", ONE + ("--show-output",)),
    ("4-workers.show-output", FOUR + ("--show-output",)),
    ("1-worker.report-time", ONE + ("--report-time",)),
    ("4-workers.report-time.show-output", FOUR + ("--report-time", "--show-output")),
    ("1-worker.shuffled", ONE + SEED),
    ("1-worker.ignored", ONE + ("--ignored",)),
    ("1-worker.include-ignored", ONE + ("--include-ignored",)),
    ("1-worker.filtered", ONE + ("should_fail", "unit", "--skip", "mismatch")),
    ("1-worker.nothing-selected", ONE + ("no such case",)),
    ("1-worker.bench", ONE + ("--bench",)),
    ("list", ("--list",)),
]
GOLDEN_VARIATIONS = [
    ("1-worker", ONE),
    ("4-workers", FOUR),
    ("list", ("--list",)),
]


def all_runs():
    runs = []
    for fmt in FORMAT_ARGS:
        runs += [Run("probe.%s.%s" % (fmt, name), "probe", fmt, args) for name, args in PROBE_VARIATIONS]
        runs += [Run("golden_tavik.%s.%s" % (fmt, name), "golden_tavik", fmt, args)
                 for name, args in GOLDEN_VARIATIONS]
    # The order in which several workers start shuffled cases is fixed.
    runs.append(Run("probe.json.4-workers.shuffled", "probe", "json", FOUR + SEED))
    runs.append(Run("golden_tavik.pretty.4-workers.show-output.filtered", "golden_tavik", "pretty",
                    FOUR + ("--show-output", "golden_s")))
    return runs


RUNS = all_runs()

# The environment is the black-box tests' clean one (no TERM, so no colour;
# no GILD_ or PROBE_ variables) plus these; the slow case sleeps 1 ms.
ENVIRONMENT = {
    "probe": {"GILD_ALLOW_UNSTABLE": "1", "PROBE_SLOW_MS": "1"},
    "golden_tavik": {"GILD_ALLOW_UNSTABLE": "1", "TAVIK_BINARY": "<the built tavik.exe>"},
}


def executable(program):
    return cli_support.PROBE if program == "probe" else cli_support.GOLDEN_TAVIK


def environment(program):
    env = dict(ENVIRONMENT[program])
    if "TAVIK_BINARY" in env:
        env["TAVIK_BINARY"] = cli_support.TAVIK_BUILT
    return env


def shell_word(text):
    plain = text and all(c.isalnum() or c in "-_.:/=+," for c in text)
    return text if plain else "'" + text.replace("'", "'\\''") + "'"


def stream(label, data):
    """A labelled stream; one that does not end in a line feed gets one and
    a line that says so."""
    if data and not data.endswith(b"\n"):
        data += b"\n\\ no line feed at the end\n"
    return b"---- " + label + b"\n" + data


def cut_junit_document(document):
    """The one-line JUnit document cut for reading and for line diffs: before
    each testcase element and before the closing elements. Each cut leaves a
    backslash at the end of its line; the document itself has no line feed
    but its last, so no line of it ends so."""
    for element in (b"<testcase ", b"<system-out/><system-err/></testsuite>"):
        document = document.replace(b">" + element, b">\\\n" + element)
    return document


def report(run):
    """The approved text of one run of `run` with the current build."""
    result = cli_support.run(executable(run.program), run.command, environment(run.program), timeout=300)
    env = ENVIRONMENT[run.program]
    stdout = normalise(result.stdout, run.fmt, run.several, run.timed)
    masked = description(run.fmt, run.several, run.timed)
    if run.fmt == "junit" and "--list" not in run.args:
        stdout = cut_junit_document(stdout)
        masked += "; shown cut before each testcase element (a line ending in \\ goes on)"
    header = [
        "# %s %s" % (run.program, " ".join(shell_word(a) for a in run.command)),
        "# environment: clean, plus %s" % " ".join("%s=%s" % item for item in env.items()),
        "# masked: %s" % masked,
        "# re-approve after a deliberate change: %s" % APPROVE_COMMAND,
        "exit status: %d" % result.returncode,
    ]
    return (
        "\n".join(header).encode() + b"\n"
        + stream(b"stdout", stdout)
        + stream(b"stderr", result.stderr)
    )


def approved_path(run):
    return APPROVED / (run.name + ".txt")


def stale_files(runs=RUNS):
    """Approved files that belong to no run."""
    names = {approved_path(run).name for run in runs}
    return sorted(path for path in APPROVED.glob("*.txt") if path.name not in names)


def unified_diff(old, new, path):
    """A unified diff of two approved texts, as text."""
    shown = "tests/cli/approved/" + path.name
    lines = difflib.unified_diff(
        old.decode("utf-8", "replace").splitlines(keepends=True),
        new.decode("utf-8", "replace").splitlines(keepends=True),
        "a/" + shown, "b/" + shown)
    return "".join(line if line.endswith("\n") else line + "\n\\ No newline at end of file\n" for line in lines)


def mismatch(run):
    """None when the run matches its approved file, else what differs."""
    path = approved_path(run)
    actual = report(run)
    if not path.exists():
        return "%s has no approved report; approve it with: %s\n" % (run.name, APPROVE_COMMAND)
    expected = path.read_bytes()
    if actual == expected:
        return None
    return unified_diff(expected, actual, path)


def check(runs, repeat):
    failed = 0
    for round_number in range(repeat):
        for run in runs:
            difference = mismatch(run)
            if difference is not None:
                failed += 1
                sys.stdout.write(difference)
                print("MISMATCH %s (round %d)" % (run.name, round_number + 1), flush=True)
    stale = stale_files() if len(runs) == len(RUNS) else []
    for path in stale:
        print("STALE %s: no run makes it" % path.name)
    if failed or stale:
        print("\n%d mismatches. If the changes are intended: %s" % (failed + len(stale), APPROVE_COMMAND))
        return 1
    print("%d runs match their approved reports (%d rounds)" % (len(runs), repeat))
    return 0


def approve(runs):
    APPROVED.mkdir(exist_ok=True)
    changed, unstable = [], []
    for run in runs:
        text = report(run)
        if report(run) != text:
            unstable.append(run.name)
            continue
        path = approved_path(run)
        old = path.read_bytes() if path.exists() else b""
        if old == text:
            continue
        sys.stdout.write(unified_diff(old, text, path))
        path.write_bytes(text)
        changed.append(path.name)
    if len(runs) == len(RUNS):
        for path in stale_files():
            sys.stdout.write(unified_diff(path.read_bytes(), b"", path))
            path.unlink()
            changed.append(path.name + " (removed)")
    print("\nchanged approved reports: %d" % len(changed))
    for name in changed:
        print("    tests/cli/approved/" + name)
    for name in unstable:
        print("NOT APPROVED %s: two runs gave different reports" % name)
    return 1 if unstable else 0


def main(argv):
    parser = argparse.ArgumentParser(description="Compare or re-approve the approved whole-run reports.")
    parser.add_argument("--approve", action="store_true", help="rewrite the approved files from this build")
    parser.add_argument("--repeat", type=int, default=1, metavar="N", help="compare N times")
    parser.add_argument("names", nargs="*", metavar="NAME", help="only these runs (file names without .txt)")
    options = parser.parse_args(argv)
    runs = RUNS
    if options.names:
        by_name = {run.name: run for run in RUNS}
        unknown = [name for name in options.names if name not in by_name]
        if unknown:
            parser.error("no such run: %s" % ", ".join(unknown))
        runs = [by_name[name] for name in options.names]
    if options.approve:
        return approve(runs)
    return check(runs, max(options.repeat, 1))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
