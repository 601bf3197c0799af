#!/usr/bin/env python3
"""The golden job against its floor: the floor program in ../shared/bench
(limit.c: the nine cases' launches and file work on N threads, no reporting)
and the release build's golden_tavik, in interleaved rounds with one and
with two workers. Prints run.py's table for each worker count: median, min
and max wall time, and each median as a ratio to the floor.

Both start the same binary: the debug build's tool, which the suite's
delivery pipelines start whatever TAVIK_BINARY says, so the floor gets it for
every launch and the suite for the others too.

The suite runs twice a round: as it is, in threads, and with
GILD_ISOLATION=process, each case in a process of its own (gild_process):
its median over the suite's is what process isolation costs the job.

A further row, the floor with a thread per case, runs the same program with
each case on a thread of its own, started and then joined (the workers'
default stack of 2 MiB): about what a thread per case costs on the machine
at hand, which varies with its load.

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


# The floor's worker loop, and the same loop with each case on a thread of its
# own.
FLOOR_LOOP = "while ((i = atomic_fetch_add(&g_next, 1)) < 9) run_case(i);"
THREAD_PER_CASE_LOOP = """while ((i = atomic_fetch_add(&g_next, 1)) < 9) {
        pthread_attr_t attributes;
        pthread_t thread;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, 2u << 20);
        pthread_create(&thread, &attributes, run_case_on_its_thread, (void *)(long)i);
        pthread_join(thread, NULL);
        pthread_attr_destroy(&attributes);
    }"""
CASE_THREAD = "static void *run_case_on_its_thread(void *arg) { run_case((int)(long)arg); return NULL; }\n\n"


def build(source, output, *flags):
    subprocess.run(["cc", "-O2", *flags, "-o", str(output), str(source)], check=True)


def thread_per_case_source(floor_text):
    """The floor's source with a thread per case, or None when its worker loop
    is no longer the one this script knows."""
    if floor_text.count(FLOOR_LOOP) != 1 or floor_text.count("static void *worker(") != 1:
        return None
    text = floor_text.replace(FLOOR_LOOP, THREAD_PER_CASE_LOOP)
    return text.replace("static void *worker(", CASE_THREAD + "static void *worker(")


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
        per_case_text = thread_per_case_source((SHARED_BENCH / "limit.c").read_text())
        per_case = Path(scratch) / "limit_thread_per_case"
        if per_case_text is None:
            print("golden_floor: limit.c's worker loop has changed; no row for a thread per case", flush=True)
        else:
            (Path(scratch) / "limit_thread_per_case.c").write_text(per_case_text)
            build(Path(scratch) / "limit_thread_per_case.c", per_case, "-pthread")
        for threads in arguments.threads.split(","):
            print("== %s worker(s), %d rounds, load average before: %s"
                  % (threads, arguments.rounds, " ".join(map("{:.2f}".format, os.getloadavg()))), flush=True)
            floor_env = "LIMIT_THREADS=%s TOOL=%s GOLDEN_DIR=%s" % (threads, tool, golden_dir)
            commands = ["floor=%s %s" % (floor_env, limit)]
            if per_case_text is not None:
                commands.append("floor_thread_per_case=%s %s" % (floor_env, per_case))
            commands.append("gild=GILD_TEST_THREADS=%s TAVIK_BINARY=%s %s" % (threads, tool, suite))
            commands.append("gild_process=GILD_ISOLATION=process GILD_TEST_THREADS=%s TAVIK_BINARY=%s %s"
                            % (threads, tool, suite))
            subprocess.run([
                sys.executable, str(SHARED_BENCH / "run.py"), "--shim", str(shim),
                "--rounds", str(arguments.rounds), "--warmup", str(arguments.warmup), "--ref", "floor",
                *commands,
            ], check=True)


if __name__ == "__main__":
    main()
