#!/usr/bin/env python3
"""What gild costs a project that brings it in with FetchContent: a fresh
consumer build tree configured and then built at -j2 for gild and
gild_support, no ccache. Prints the build's wall seconds and the compilers'
processor seconds (steadier on a machine that others share), best of
--repeat builds, and with --files the most expensive compiles from Ninja's log.

    bench/consumer_build_time.py                     # this tree
    bench/consumer_build_time.py --baseline 1865d83  # and a past commit
    bench/consumer_build_time.py -D GILD_UNITY_BUILD=OFF   # one object per file

The consumer is a project of a few lines written into a scratch folder; its
FetchContent reads the library from this checkout (or from the past commit's
files, unpacked with git archive), so no network is needed."""

import argparse
import os
import resource
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
from io import BytesIO
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
CONSUMER = """cmake_minimum_required(VERSION 3.25)
project(gild_build_time LANGUAGES CXX)
include(FetchContent)
FetchContent_Declare(gild SOURCE_DIR "{source}")
FetchContent_MakeAvailable(gild)
"""


def environment():
    env = dict(os.environ)
    # The consumer builds cold: nothing from a compiler cache.
    for name in ("CMAKE_CXX_COMPILER_LAUNCHER", "CCACHE_DIR", "CMAKE_BUILD_TYPE", "CXXFLAGS"):
        env.pop(name, None)
    env["CCACHE_DISABLE"] = "1"
    return env


def run(command, cwd=None):
    result = subprocess.run([str(part) for part in command], cwd=cwd, env=environment(),
                            stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("failed: %s\n%s%s" % (" ".join(map(str, command)), result.stdout[-3000:],
                                       result.stderr[-3000:]))
    return result


def ninja_compiles(build):
    """(seconds, file) of each compile in the last build, from .ninja_log."""
    rows = []
    for line in (build / ".ninja_log").read_text().splitlines()[1:]:
        start, end, _, output, _ = line.split("\t")
        if output.endswith(".o"):
            name = output.split(".dir/", 1)[-1][:-2]
            rows.append(((int(end) - int(start)) / 1000, name))
    return sorted(rows, reverse=True)


def build_once(source, scratch, args):
    project = scratch / "consumer"
    build = scratch / "build"
    shutil.rmtree(build, ignore_errors=True)
    project.mkdir(exist_ok=True)
    (project / "CMakeLists.txt").write_text(CONSUMER.format(source=source.as_posix()))
    configure = ["cmake", "-S", project, "-B", build, "-G", "Ninja", "-DFETCHCONTENT_FULLY_DISCONNECTED=ON",
                 "-DCMAKE_CXX_COMPILER=" + args.compiler]
    if args.build_type:
        configure.append("-DCMAKE_BUILD_TYPE=" + args.build_type)
    configure += ["-D" + definition for definition in args.define]
    run(configure)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    started = time.monotonic()
    run(["cmake", "--build", build, "-j", str(args.jobs), "--target", "gild", "gild_support"])
    wall = time.monotonic() - started
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    processor = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, processor, ninja_compiles(build)


def measure(label, source, scratch, args):
    best = None
    for _ in range(args.repeat):
        result = build_once(source, scratch, args)
        if best is None or result[0] < best[0]:
            best = result
    wall, processor, compiles = best
    print("%-24s %10.1f %12.1f %8d" % (label, wall, processor, len(compiles)))
    return compiles


def past_tree(revision, scratch):
    archive = subprocess.run(["git", "-C", str(ROOT), "archive", revision], capture_output=True,
                             check=True).stdout
    target = scratch / ("tree-" + revision)
    with tarfile.open(fileobj=BytesIO(archive)) as tar:
        tar.extractall(target)
    return target


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--compiler", default="g++")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--build-type", default="", help="CMAKE_BUILD_TYPE of the consumer (default: none)")
    parser.add_argument("--baseline", help="a commit whose library to build as well")
    parser.add_argument("-D", dest="define", action="append", default=[], metavar="VAR=VALUE",
                        help="a cache entry for the consumer, e.g. -D GILD_UNITY_BATCH_SIZE=0")
    parser.add_argument("--files", type=int, default=0, help="list the N most expensive compiles")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="gild-consumer-build-") as scratch_name:
        scratch = Path(scratch_name)
        print("%-24s %10s %12s %8s" % ("gild + gild_support", "wall s", "processor s", "objects"))
        trees = [("this tree", ROOT)]
        if args.baseline:
            trees.insert(0, ("@" + args.baseline, past_tree(args.baseline, scratch)))
        for label, source in trees:
            compiles = measure(label, source, scratch, args)
            for seconds, name in compiles[:args.files]:
                print("    %7.2f  %s" % (seconds, name))


if __name__ == "__main__":
    main()
