"""A GoogleTest suite that moves to gild by its link line (gtest_project/):
against gild installed from the build tree that runs this test, both its
executables (gild::gtest_main, and gild::gtest with a main of their own)
build, find gild's gtest/gtest.h before any other, and run each case as a
CTest test named by gild's Suite::Name."""

import shlex
import subprocess
import tempfile
import unittest
from pathlib import Path

from cli_support import clean_environment
from test_consumers import CMAKE, CTEST, GILD_BUILD, HERE, definitions

PROJECT = HERE / "gtest_project"
CASES = ("Greeting::StartsWithH", "Signs/Squares::AreNotNegative/0", "Signs/Squares::AreNotNegative/1",
         "Signs/Squares::AreNotNegative/2", "Sums::AddUp")


class GtestConsumer(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory(prefix="gild-gtest-consumer-")
        self.addCleanup(scratch.cleanup)
        self.scratch = Path(scratch.name)
        self.build = self.scratch / "consumer"

    def run_tool(self, *command):
        result = subprocess.run([str(part) for part in command], cwd=self.scratch, env=clean_environment(),
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=1800)
        self.assertEqual(result.returncode, 0, "%s\n%s%s" % (shlex.join(map(str, command)),
                                                             result.stdout, result.stderr))
        return result

    def test_a_googletest_suite_builds_and_runs_against_the_installed_package(self):
        self.assertTrue(GILD_BUILD, "GILD_BUILD_DIR names no built gild tree")
        prefix = self.scratch / "prefix"
        self.run_tool(CMAKE, "--install", Path(GILD_BUILD), "--prefix", prefix)
        installed = sorted(p.relative_to(prefix).as_posix() for p in prefix.rglob("*") if p.is_file())
        for expected in ("include/gild/compat/gtest/gtest/gtest.h", "include/gild/compat/gtest/gmock/gmock.h",
                         "include/gild/compat/gtest.hpp", "lib/libgild_gtest.a", "lib/libgild_gtest_main.a"):
            self.assertIn(expected, installed)
        self.run_tool(CMAKE, "-S", PROJECT, "-B", self.build, "-G", "Ninja",
                      *definitions(CMAKE_PREFIX_PATH=prefix))
        self.run_tool(CMAKE, "--build", self.build, "-j", "2")
        listed = self.run_tool(CTEST, "--test-dir", self.build, "-N").stdout
        names = ["%s.%s" % (prefix_, case) for prefix_ in ("linked", "own") for case in CASES]
        for number, name in enumerate(names, 1):
            self.assertIn("Test %s: %s\n" % (("#%d" % number).rjust(3), name), listed)
        self.assertIn("Total Tests: %d\n" % len(names), listed)
        ran = self.run_tool(CTEST, "--test-dir", self.build, "--output-on-failure", "-j", "2")
        self.assertIn("100%% tests passed, 0 tests failed out of %d" % len(names), ran.stdout)


if __name__ == "__main__":
    unittest.main()
