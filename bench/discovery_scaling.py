#!/usr/bin/env python3
"""What gild_discover_tests costs for large suites: the CTest-time half
(cmake/GildAddTests.cmake) run on a stand-in suite that lists N cases, for a
few N. Prints seconds per run and per thousand cases; it is not a test. The
time per thousand cases should stay flat as N grows. With MARKS=1 the json
listing gives some cases serial and resource marks, which discovery then
reads.

    [MARKS=1] bench/discovery_scaling.py [N ...]"""

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
SUITE = """#!/usr/bin/env python3
import sys
count = {count}
if "--ignored" in sys.argv:
    sys.exit(0)
if "json" in sys.argv:
    # With MARKS set, every tenth case holds a resource and every hundredth
    # is serial.
    def marks(i):
        if not {marks}:
            return ""
        return ((', "serial": true' if i % 100 == 0 else "")
                + (', "resources": ["db"]' if i % 10 == 0 else ""))
    lines = '{{ "type": "suite", "event": "discovery" }}\\n' + "".join(
        '{{ "type": "test", "event": "discovered", "name": "case_%06d[with; odd\\\\\\\\ bytes]", '
        '"ignore": false, "ignore_message": "", "source_path": "s.cpp", "start_line": 1, "start_col": 1, '
        '"end_line": 1, "end_col": 2%s }}\\n' % (i, marks(i)) for i in range(count))
    sys.stdout.write(lines)
    sys.exit(0)
lines = "".join("case_%06d[with; odd\\\\ bytes]: test\\n" % i for i in range(count))
if "terse" not in sys.argv:
    lines += "\\n%d tests, 0 benchmarks\\n" % count
sys.stdout.write(lines)
"""
SCRIPT = """include("{module}")
gild_add_tests_from_listing(TARGET suite EXECUTABLE [=[{suite}]=] EMULATOR "" EXTRA_ARGS ""
  PROPERTIES "LABELS;gild" WORKING_DIRECTORY [=[{scratch}]=] TEST_PREFIX "" TEST_SUFFIX ""
  TEST_LIST suite_TESTS DISCOVERY_TIMEOUT 600 IGNORED DISABLE BENCHMARKS FALSE
  TESTS_FILE [=[{tests}]=])
"""


def main(counts):
    with tempfile.TemporaryDirectory(prefix="gild-discovery-bench-") as scratch:
        scratch = Path(scratch)
        print("%8s %10s %18s" % ("cases", "seconds", "seconds per 1000"))
        for count in counts:
            suite = scratch / ("suite%d" % count)
            suite.write_text(SUITE.format(count=count, marks=bool(os.environ.get("MARKS"))))
            suite.chmod(0o755)
            script = scratch / ("discover%d.cmake" % count)
            script.write_text(SCRIPT.format(module=ROOT / "cmake" / "GildAddTests.cmake", suite=suite,
                                            scratch=scratch, tests=scratch / ("tests%d.cmake" % count)))
            start = time.monotonic()
            subprocess.run(["cmake", "-P", str(script)], check=True)
            seconds = time.monotonic() - start
            print("%8d %10.2f %18.3f" % (count, seconds, seconds * 1000 / count))


if __name__ == "__main__":
    main([int(arg) for arg in sys.argv[1:]] or [1000, 4000, 16000])
