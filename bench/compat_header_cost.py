#!/usr/bin/env python3
"""What the compatibility headers cost to compile (g++, -O0), against the
frameworks' own headers: a file that includes <catch2/catch.hpp>,
<catch2/catch_test_macros.hpp> or <doctest/doctest.h> and defines nothing,
through gild::catch2's and gild::doctest's include folders and through
Debian's Catch2 2.13 and doctest 2.4.9 where they are installed; and a file
of 100 cases of 10 checks each written for doctest, under both. Prints the
compiler's processor seconds (best of --repeat runs) and each shim's ratio to
the framework's own header.

    bench/compat_header_cost.py
    bench/compat_header_cost.py --compiler clang++ --repeat 5"""

import argparse
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from header_cost import CHECKS, ROOT, best_time, expression, registered_file  # noqa: E402

SHIM_INCLUDES = [ROOT / "runner" / "compat" / "catch2" / "include", ROOT / "runner" / "compat" / "doctest" / "include",
                 ROOT / "runner" / "include"]
SYSTEM_HEADERS = Path("/usr/include")


def measure(compiler, text, includes, repeat, scratch):
    source = scratch / "suite.cpp"
    source.write_text(text)
    flags = [compiler, "-std=c++20", "-O0", *("-I" + str(folder) for folder in includes)]
    syntax = best_time(flags + ["-fsyntax-only", str(source)], repeat)
    full = best_time(flags + ["-c", str(source), "-o", str(scratch / "out.o")], repeat)
    return syntax, full


def doctest_cases():
    assert CHECKS
    return registered_file(["#include <doctest/doctest.h>"], lambda number: 'TEST_CASE("case %d") {' % number,
                           lambda check: "CHECK(%s);" % expression(check))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--compiler", default="g++")
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()

    rows = [
        ("empty, catch2/catch.hpp", "#include <catch2/catch.hpp>\n", "catch2/catch.hpp"),
        ("empty, catch2/catch_test_macros.hpp", "#include <catch2/catch_test_macros.hpp>\n", None),
        ("empty, doctest/doctest.h", "#include <doctest/doctest.h>\n", "doctest/doctest.h"),
        ("100x10, doctest/doctest.h, CHECK(a == b)", doctest_cases(), "doctest/doctest.h"),
    ]
    print("%-44s %10s %10s %10s %10s %8s" % ("file (%s -O0)" % args.compiler, "shim syn", "shim s", "peer syn",
                                            "peer s", "ratio"))
    with tempfile.TemporaryDirectory(prefix="gild-compat-header-cost-") as scratch_name:
        scratch = Path(scratch_name)
        for label, text, peer_header in rows:
            shim = measure(args.compiler, text, SHIM_INCLUDES, args.repeat, scratch)
            peer = None
            if peer_header and (SYSTEM_HEADERS / peer_header).exists():
                peer = measure(args.compiler, text, [], args.repeat, scratch)
            if peer is None:
                print("%-44s %10.3f %10.3f %10s %10s %8s" % (label, *shim, "-", "-", "-"))
            else:
                print("%-44s %10.3f %10.3f %10.3f %10.3f %8.2f" % (label, *shim, *peer, shim[1] / peer[1]))


if __name__ == "__main__":
    main()
