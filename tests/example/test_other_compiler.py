"""The example suite and the macro tests built by the other compiler (clang++
where the project uses g++, g++ where it uses clang++): the cases get the same
positions from GILD_TEST and GILD_BENCH, which the compilers report at
different places inside a macro."""

import os
import subprocess
import sys
import unittest
from pathlib import Path

from cli_support import ROOT, clean_environment

HERE = Path(__file__).resolve().parent
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
OTHER_CXX = os.environ.get("OTHER_CXX", "clang++")
BUILD = Path(os.environ.get("OTHER_BUILD") or ROOT / "target" / "other-compiler")


class OtherCompiler(unittest.TestCase):
    def run_tool(self, command, env=None, cwd=None):
        result = subprocess.run([str(part) for part in command], env=clean_environment(env),
                                cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                timeout=3600)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return result

    def test_positions_of_macro_cases(self):
        definitions = {"CMAKE_CXX_COMPILER": OTHER_CXX, "CMAKE_BUILD_TYPE": "Debug",
                       "GILD_WARNINGS_AS_ERRORS": "ON"}
        if os.environ.get("CMAKE_MAKE_PROGRAM"):
            definitions["CMAKE_MAKE_PROGRAM"] = os.environ["CMAKE_MAKE_PROGRAM"]
        self.run_tool([CMAKE, "-S", ROOT, "-B", BUILD, "-G", "Ninja",
                       *("-D%s=%s" % item for item in definitions.items())])
        cache = (BUILD / "CMakeCache.txt").read_text()
        self.assertIn("CMAKE_CXX_COMPILER:", cache)
        self.assertIn(OTHER_CXX, cache)
        self.run_tool([CMAKE, "--build", BUILD, "-j", "2", "--target", "example", "case_table_test"])

        self.run_tool([BUILD / "case_table_test"], cwd=ROOT)
        self.run_tool([sys.executable, "-m", "unittest", "-v", "test_example_positions"],
                      env={"EXAMPLE": str(BUILD / "example"), "PYTHONPATH": str(ROOT / "tests" / "cli")},
                      cwd=HERE)


if __name__ == "__main__":
    unittest.main()
