#!/usr/bin/env python3
"""The golden job against its floor: the floor program in ../shared/bench
(limit.c: the nine cases' launches and file work on N threads, no reporting)
and the release build's golden_tavik, in interleaved rounds with one and
with two workers. Prints run.py's table for each worker count: median, min
and max wall time, and each median as a ratio to the floor.

Both start the same binary: the debug build's tool, which the suite's
delivery pipelines start whatever TAVIK_BINARY says, so the floor gets it for
every launch and the suite for the others too.

Build the release tree and the debug tool first (cmake --preset release &&
cmake --build --preset release; cmake --workflow --preset golden). Measure
on a quiet machine: under load from other jobs the ratio drifts towards 1
and hides the runner's own cost.

Usage: python3 bench/golden_floor.py [--rounds 30] [--warmup 3] [--threads 1,2]
"""

import argparse
import os
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SHARED_BENCH = ROOT.parent / "shared" / "bench"


def build(source, output, *flags):
    subprocess.run(["cc", "-O2", *flags, "-o", str(output), str(source)], check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=30)
    parser.add_argument("--warmup", type=int, default=3)
    parser.add_argument("--threads", default="1,2", help="worker counts, comma-separated")
    parser.add_argument("--build", default=str(ROOT / "target" / "release"), help="the build tree to measure")
    arguments = parser.parse_args()

    build_dir = Path(arguments.build)
    tool = ROOT / "target" / "debug" / "tavik.exe"
    suite = build_dir / "golden_tavik"
    for needed in (tool, suite, SHARED_BENCH / "limit.c", SHARED_BENCH / "run.py"):
        if not needed.exists():
            sys.exit("golden_floor: %s is missing" % needed)
    golden_dir = ROOT / "tests" / "golden" / "tavik"

    with tempfile.TemporaryDirectory(prefix="gild-floor-") as scratch:
        limit = Path(scratch) / "limit"
        shim = Path(scratch) / "rusage-run"
        build(SHARED_BENCH / "limit.c", limit, "-pthread")
        build(SHARED_BENCH / "rusage-run.c", shim, "-static")
        for threads in arguments.threads.split(","):
            print("== %s worker(s), %d rounds, load average before: %s"
                  % (threads, arguments.rounds, " ".join(map("{:.2f}".format, os.getloadavg()))), flush=True)
            subprocess.run([
                sys.executable, str(SHARED_BENCH / "run.py"), "--shim", str(shim),
                "--rounds", str(arguments.rounds), "--warmup", str(arguments.warmup), "--ref", "floor",
                "floor=LIMIT_THREADS=%s TOOL=%s GOLDEN_DIR=%s %s" % (threads, tool, golden_dir, limit),
                "gild=GILD_TEST_THREADS=%s TAVIK_BINARY=%s %s" % (threads, tool, suite),
            ], check=True)


if __name__ == "__main__":
    main()
