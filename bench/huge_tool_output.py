#!/usr/bin/env python3
"""What a tool with huge output costs the golden suite: a generated fake tool
writes N MiB of 'x' to standard output and N MiB of 'y' to standard error and
exits 0; the built suite runs two cases against it under /usr/bin/time -v:
golden_list_empty (its standard output mismatch shows both sides as byte
lists, about five bytes of message per byte) and golden_stop_nonexistent (its
standard-error marker check shows the whole standard error text). Prints peak
memory, report size and run time per case, each against what the tool wrote
(2 N MiB). Builds nothing; it is not a test.

    bench/huge_tool_output.py [--suite PATH] [--mib N]

The suite defaults to target/debug/golden_tavik."""

import argparse
import os
import re
import stat
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
CASES = ["golden_list_empty", "golden_stop_nonexistent"]
FAKE_TOOL = """#!/usr/bin/env bash
cat >/dev/null
head -c {size} /dev/zero | tr '\\0' x
head -c {size} /dev/zero | tr '\\0' y >&2
exit 0
"""


def peak_kib(time_report):
    match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", time_report)
    if not match:
        sys.exit("no peak memory in /usr/bin/time's report:\n" + time_report)
    return int(match.group(1))


def run_case(suite, tool, case, scratch):
    report = scratch / (case + ".report")
    time_report = scratch / (case + ".time")
    env = dict(os.environ, TAVIK_BINARY=str(tool))
    start = time.monotonic()
    with open(report, "wb") as out:
        status = subprocess.run(
            ["/usr/bin/time", "-v", "-o", str(time_report), str(suite), "--exact", case],
            stdout=out, stderr=subprocess.DEVNULL, env=env).returncode
    seconds = time.monotonic() - start
    return status, peak_kib(time_report.read_text()), report.stat().st_size, seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--suite", type=Path, default=ROOT / "target/debug/golden_tavik")
    parser.add_argument("--mib", type=int, default=100, help="MiB the tool writes to each pipe")
    args = parser.parse_args()
    if not args.suite.exists():
        sys.exit(f"{args.suite} is not built")
    if not Path("/usr/bin/time").exists():
        sys.exit("/usr/bin/time is missing (Debian package time)")

    written = 2 * args.mib * 1024 * 1024
    with tempfile.TemporaryDirectory() as scratch_name:
        scratch = Path(scratch_name)
        tool = scratch / "tavik_huge"
        tool.write_text(FAKE_TOOL.format(size=args.mib * 1024 * 1024))
        tool.chmod(tool.stat().st_mode | stat.S_IXUSR)
        print(f"tool writes {args.mib} MiB to each pipe ({written / 1e6:.0f} MB); suite {args.suite}")
        print(f"{'case':<26} {'status':>6} {'peak RSS':>12} {'x written':>10} "
              f"{'report':>12} {'x written':>10} {'seconds':>8}")
        for case in CASES:
            status, peak, report_size, seconds = run_case(args.suite, tool, case, scratch)
            peak_bytes = peak * 1024
            print(f"{case:<26} {status:>6} {peak_bytes / 1e6:>9.0f} MB {peak_bytes / written:>10.2f} "
                  f"{report_size / 1e6:>9.0f} MB {report_size / written:>10.2f} {seconds:>8.1f}")


if __name__ == "__main__":
    main()
