#!/usr/bin/env python3
"""Process isolation against one CTest test per case: the trivial generated
cases of isolation_overhead, discovered by gild_discover_tests' CTest-time
half (cmake/GildAddTests.cmake) and run through `ctest -j2`, against the same
cases in one run of the suite with GILD_ISOLATION=process and two processes
at once. Discovery is not timed. Prints seconds and the ratio; it is not a
test.

    bench/isolation_vs_ctest.py [CASES] [EXECUTABLE]"""

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
SCRIPT = """include("{module}")
gild_add_tests_from_listing(TARGET suite EXECUTABLE [=[{suite}]=] EMULATOR "" EXTRA_ARGS ""
  PROPERTIES "LABELS;gild" WORKING_DIRECTORY [=[{scratch}]=] TEST_PREFIX "" TEST_SUFFIX ""
  TEST_LIST suite_TESTS DISCOVERY_TIMEOUT 600 IGNORED DISABLE BENCHMARKS FALSE
  TESTS_FILE [=[{tests}]=])
"""


def timed(command, env):
    start = time.monotonic()
    subprocess.run(command, env=env, check=True, stdout=subprocess.DEVNULL)
    return time.monotonic() - start


def main(cases, suite):
    env = {k: v for k, v in os.environ.items() if not k.startswith("GILD_")}
    env["ISOLATION_BENCH_SUITE"] = str(cases)
    with tempfile.TemporaryDirectory(prefix="gild-isolation-bench-") as scratch:
        scratch = Path(scratch)
        script = scratch / "discover.cmake"
        tests = scratch / "tests.cmake"
        script.write_text(SCRIPT.format(module=ROOT / "cmake" / "GildAddTests.cmake", suite=suite,
                                        scratch=scratch, tests=tests))
        subprocess.run(["cmake", "-P", str(script)], env=env, check=True)
        (scratch / "CTestTestfile.cmake").write_text('include("%s")\n' % tests)
        ctest = timed(["ctest", "-j2", "--test-dir", str(scratch), "-Q"], env)
        isolated = timed([suite, "--test-threads=2"], {**env, "GILD_ISOLATION": "process"})
        threads = timed([suite, "--test-threads=2"], {**env, "GILD_ISOLATION": "thread"})
    print("%d trivial cases, two at a time" % cases)
    print("%-34s %8.2f s" % ("ctest -j2, one test per case", ctest))
    print("%-34s %8.2f s" % ("GILD_ISOLATION=process", isolated))
    print("%-34s %8.2f s" % ("GILD_ISOLATION=thread", threads))
    print("ctest over process mode: %.1fx" % (ctest / isolated))


if __name__ == "__main__":
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    exe = sys.argv[2] if len(sys.argv) > 2 else str(ROOT / "target" / "debug" / "bench" / "isolation_overhead")
    main(count, str(Path(exe).resolve()))
