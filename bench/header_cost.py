#!/usr/bin/env python3
"""What a suite file costs to compile (g++, -O0): a file that only includes
the header, and a file of 100 cases with 10 checks each, checked only
(-fsyntax-only) and compiled to an object (-c); the same 100 cases with
the expression check GILD_CHECK(a == b) for check_eq(a, b), and under
doctest's CHECK(a == b). Prints the compiler's
processor seconds (best of --repeat runs) and the ratios to GoogleTest and, where its header is
installed, doctest.

    bench/header_cost.py                      # this tree's headers
    bench/header_cost.py --baseline 71658d3   # and those of a past commit

With --baseline the files that the past headers know (gild/gild.hpp, cases
in a gild::table) are measured against the past headers too."""

import argparse
import resource
import subprocess
import sys
import tarfile
import tempfile
from io import BytesIO
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
CHECKS = ["gild::check_eq(i + {n}, {n} + i);", "gild::check_lt(i, i + {n} + 1);", "gild::check_ne(i, -{n} - 1);",
          "gild::check_eq(text + \"{n}\", \"x{n}\");", "gild::check_ge(values.size(), {n}u % 1u);"]


def cases_file(header, features):
    lines = ["#include <string>", "#include <vector>", '#include "%s"' % header, "namespace {"]
    if features:
        lines.append('GILD_GROUP("bench") {')
    for case in range(100):
        if features and case % 10 == 0:
            lines.append("struct Fixture%d { int i = %d; };" % (case, case))
        head = ("GILD_TEST_F(Fixture%d, case_%d) {" % (case - case % 10, case) if features and case % 10 == 0
                else "GILD_TEST(case_%d) {" % case)
        lines.append(head)
        if not (features and case % 10 == 0):
            lines.append("  int i = %d;" % case)
        lines.append('  std::string text = "x"; std::vector<int> values{1, 2};')
        if features:
            lines.append('  const gild::Context context("case %d");' % case)
            lines.append('  GILD_SECTION("first") { gild::expect_eq(i, i); }')
        for n in range(10 - (2 if features else 0)):
            check = CHECKS[n % len(CHECKS)].format(n=n)
            if features and n % 2 == 0:
                check = check.replace("gild::check_", "gild::expect_")
            lines.append("  " + check)
        lines.append("}")
    if features:
        lines.append("}")
        lines.append("}  // namespace")
        lines.append("int main(int argc, char** argv) { return gild::run_main(argc, argv); }")
    else:
        lines.append("constexpr auto tests = gild::table(%s);" % ", ".join("case_%d" % c for c in range(100)))
        lines.append("}  // namespace")
        lines.append("int main(int argc, char** argv) { return gild::run_main(tests, argc, argv); }")
    return "\n".join(lines) + "\n"


def gtest_file():
    lines = ["#include <string>", "#include <vector>", "#include <gtest/gtest.h>"]
    for case in range(100):
        lines.append("TEST(Bench, Case%d) {" % case)
        lines.append("  int i = %d;" % case)
        lines.append('  std::string text = "x"; std::vector<int> values{1, 2};')
        for n in range(10):
            check = CHECKS[n % len(CHECKS)].format(n=n)
            for gild_name, gtest_name in (("check_eq", "EXPECT_EQ"), ("check_lt", "EXPECT_LT"),
                                          ("check_ne", "EXPECT_NE"), ("check_ge", "EXPECT_GE")):
                check = check.replace("gild::" + gild_name, gtest_name)
            lines.append("  " + check)
        lines.append("}")
    return "\n".join(lines) + "\n"


def doctest_file():
    lines = ["#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN", "#include <string>", "#include <vector>",
             "#include <doctest/doctest.h>"]
    for case in range(100):
        lines.append('TEST_CASE("case %d") {' % case)
        lines.append("  int i = %d;" % case)
        lines.append('  std::string text = "x"; std::vector<int> values{1, 2};')
        for n in range(10):
            check = CHECKS[n % len(CHECKS)].format(n=n)
            for gild_name, operator in (("check_eq", "=="), ("check_lt", "<"), ("check_ne", "!="),
                                        ("check_ge", ">=")):
                if "gild::" + gild_name in check:
                    inner = check[check.index("(") + 1:check.rindex(")")]
                    left, right = inner.split(", ", 1)
                    check = "CHECK(%s %s %s);" % (left, operator, right)
            lines.append("  " + check)
        lines.append("}")
    return "\n".join(lines) + "\n"


def expression(check):
    """A check of CHECKS as the comparison it makes: "i + 1 == 1 + i"."""
    for name, operator in (("check_eq", "=="), ("check_lt", "<"), ("check_ne", "!="), ("check_ge", ">=")):
        if "gild::" + name in check:
            inner = check[check.index("(") + 1:check.rindex(")")]
            left, right = inner.split(", ", 1)
            return "%s %s %s" % (left, operator, right)
    raise ValueError(check)


def registered_file(head, case, check):
    """100 cases of 10 checks each, the check written by `check` from an
    expression, under the header lines `head` and each case opened by
    `case` from its number."""
    lines = ["#include <string>", "#include <vector>", *head]
    for number in range(100):
        lines.append(case(number))
        lines.append("  int i = %d;" % number)
        lines.append('  std::string text = "x"; std::vector<int> values{1, 2};')
        for n in range(10):
            lines.append("  " + check(CHECKS[n % len(CHECKS)].format(n=n)))
        lines.append("}")
    return "\n".join(lines) + "\n"


def gild_file(check):
    text = registered_file(['#include "gild/test.hpp"'], lambda number: "GILD_TEST(case_%d) {" % number, check)
    return text + "int main(int argc, char** argv) { return gild::run_main(argc, argv); }\n"


def best_time(command, repeat):
    """The compiler's processor time (user and system), best of `repeat`:
    steadier than the wall clock on a machine that others share."""
    best = None
    for _ in range(repeat):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        result = subprocess.run(command, capture_output=True, text=True)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        elapsed = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        if result.returncode != 0:
            sys.exit("failed: %s\n%s" % (" ".join(command), result.stderr[-3000:]))
        best = elapsed if best is None else min(best, elapsed)
    return best


def measure(compiler, source, include, repeat, scratch):
    base = [compiler, "-std=c++20", "-O0"] + (["-I", str(include)] if include else [])
    syntax = best_time(base + ["-fsyntax-only", str(source)], repeat)
    full = best_time(base + ["-c", str(source), "-o", str(scratch / "out.o")], repeat)
    return syntax, full


def baseline_headers(revision, scratch):
    archive = subprocess.run(["git", "-C", str(ROOT), "archive", revision, "runner/include"],
                             capture_output=True, check=True).stdout
    target = scratch / "baseline"
    with tarfile.open(fileobj=BytesIO(archive)) as tar:
        tar.extractall(target)
    return target / "runner" / "include"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--compiler", default="g++")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--baseline", help="a commit whose headers to measure as well")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="gild-header-cost-") as scratch_name:
        scratch = Path(scratch_name)
        include = ROOT / "runner" / "include"
        files = {
            "empty, gild/gild.hpp": '#include "gild/gild.hpp"\n',
            "empty, gild/test.hpp": '#include "gild/test.hpp"\n',
            "100x10, gild/gild.hpp, table": cases_file("gild/gild.hpp", False),
            "100x10, gild/test.hpp, new features": cases_file("gild/test.hpp", True),
            "100x10, gild/test.hpp, check_eq and kin": gild_file(lambda check: check),
            "100x10, gild/test.hpp, GILD_CHECK(a == b)": gild_file(
                lambda check: "GILD_CHECK(%s);" % expression(check)),
        }
        rows = []
        for label, text in files.items():
            source = scratch / "suite.cpp"
            source.write_text(text)
            rows.append((label, *measure(args.compiler, source, include, args.repeat, scratch)))
            if args.baseline and "test.hpp" not in label:
                old = baseline_headers(args.baseline, scratch)
                rows.append((label + " @" + args.baseline, *measure(args.compiler, source, old, args.repeat, scratch)))
        peers = {"empty, GoogleTest": "#include <gtest/gtest.h>\n", "100x10, GoogleTest": gtest_file()}
        if Path("/usr/include/doctest/doctest.h").exists():
            peers["empty, doctest"] = "#include <doctest/doctest.h>\n"
            peers["100x10, doctest"] = doctest_file()
            # The same cases as the GILD_CHECK row, in a file of cases alone:
            # doctest's implementation lives in another file of the suite.
            peers["100x10, doctest, CHECK(a == b), cases only"] = registered_file(
                ["#include <doctest/doctest.h>"], lambda number: 'TEST_CASE("case %d") {' % number,
                lambda check: "CHECK(%s);" % expression(check))
        for label, text in peers.items():
            source = scratch / "peer.cpp"
            source.write_text(text)
            rows.append((label, *measure(args.compiler, source, None, args.repeat, scratch)))

        gtest = {label.split(",")[0]: (syntax, full) for label, syntax, full in rows if "GoogleTest" in label}
        print("%-48s %12s %12s %12s" % ("file (%s -O0)" % args.compiler, "syntax s", "compile s",
                                        "/ GoogleTest"))
        for label, syntax, full in rows:
            reference = gtest[label.split(",")[0]]
            print("%-48s %12.3f %12.3f %12.2f" % (label, syntax, full, full / reference[1]))


if __name__ == "__main__":
    main()
