"""A project of its own (tests/consumers/compat/) finds gild installed and
links gild::catch2 and gild::doctest in place of Catch2 and doctest: its two
suites, written for those frameworks, build unchanged and pass through
ctest, each case a test of its own. The installed prefix comes from the
build tree that runs this test."""

import os
import subprocess
import tempfile
import unittest
from pathlib import Path

from cli_support import ROOT, clean_environment

PROJECT = ROOT / "tests" / "consumers" / "compat"
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
CTEST = os.environ.get("CTEST_COMMAND", "ctest")
GILD_BUILD = os.environ.get("GILD_BUILD_DIR", "")


class CompatConsumer(unittest.TestCase):
    def run_tool(self, *command):
        result = subprocess.run([str(part) for part in command], env=clean_environment(), capture_output=True,
                                text=True, timeout=1800, stdin=subprocess.DEVNULL)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return result

    @unittest.skipUnless(GILD_BUILD, "GILD_BUILD_DIR names no built gild tree")
    def test_the_suites_build_against_the_installed_targets_and_pass(self):
        with tempfile.TemporaryDirectory(prefix="gild-compat-consumer-") as scratch:
            prefix = Path(scratch) / "prefix"
            build = Path(scratch) / "build"
            self.run_tool(CMAKE, "--install", GILD_BUILD, "--prefix", prefix)
            for shim in ("gild-compat/catch2/catch2/catch.hpp", "gild-compat/catch2/catch2/catch_test_macros.hpp",
                         "gild-compat/doctest/doctest/doctest.h", "gild/compat/catch2.hpp", "gild/compat/doctest.hpp"):
                self.assertTrue((prefix / "include" / shim).is_file(), shim)
            tools = ["-DCMAKE_CXX_COMPILER=" + os.environ["CXX_COMPILER"]] if os.environ.get("CXX_COMPILER") else []
            self.run_tool(CMAKE, "-S", PROJECT, "-B", build, "-G", "Ninja", "-DCMAKE_PREFIX_PATH=" + str(prefix), *tools)
            self.run_tool(CMAKE, "--build", build, "-j", "2")
            listed = self.run_tool(CTEST, "--test-dir", build, "-N")
            self.assertIn("  Test #1: catch2.strings join\n  Test #2: doctest.numbers::add up\n\nTotal Tests: 2\n",
                          listed.stdout)
            ran = self.run_tool(CTEST, "--test-dir", build, "--output-on-failure")
            self.assertIn("100% tests passed, 0 tests failed out of 2", ran.stdout)


if __name__ == "__main__":
    unittest.main()
