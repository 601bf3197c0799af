"""A project that finds the installed gild (navigation/) and discovers one
suite twice: each test's DEF_SOURCE_LINE names its case's absolute source
path and line, whether the suite maps its paths relative to the project or
not; TEST_FILTER keeps the cases that the suite's selection arguments pick;
XML_OUTPUT_DIR gives each test a JUnit file of its own. CMake 3.25's `ctest
--show-only=json-v1` lists no custom property, so DEF_SOURCE_LINE is read
from the generated tests file."""

import json
import os
import re
import shlex
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from cli_support import check_junit_schema, clean_environment

HERE = Path(__file__).resolve().parent
PROJECT = HERE / "navigation"
SOURCE = PROJECT / "suite.cpp"
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
CTEST = os.environ.get("CTEST_COMMAND", "ctest")
GILD_BUILD = os.environ.get("GILD_BUILD_DIR", "")
TOOLS = {name: os.environ[variable] for name, variable in
         (("CMAKE_CXX_COMPILER", "CXX_COMPILER"), ("CMAKE_MAKE_PROGRAM", "CMAKE_MAKE_PROGRAM"))
         if os.environ.get(variable)}
CASES = ("parses_numbers", "parses_words", "parses_words_too", "talks_to_the_network")
CALL = re.compile(r"set_tests_properties\(\[(=+)\[(.*?)\]\1\] PROPERTIES (.*?)\)\n(?=add_test|set\()",
                  re.DOTALL)
SOURCE_LINE = re.compile(r" DEF_SOURCE_LINE \[(=+)\[(.*?)\]\1\]")


def case_lines():
    """{case: the line of its GILD_TEST} in the suite's source."""
    lines = SOURCE.read_text(encoding="utf-8").splitlines()
    return {name: number for number, line in enumerate(lines, start=1) for name in CASES
            if line.startswith("GILD_TEST(%s)" % name)}


class NavigationConsumer(unittest.TestCase):
    def run_tool(self, *command, check=True):
        result = subprocess.run([str(part) for part in command], cwd=self.scratch,
                                env=clean_environment(), stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=1800)
        if check:
            self.assertEqual(result.returncode, 0, "%s\n%s%s" % (shlex.join(map(str, command)),
                                                                 result.stdout, result.stderr))
        return result

    def source_lines(self, target):
        """{test name: its DEF_SOURCE_LINE} from the tests file of `target`."""
        [generated] = self.build.glob("%s_gild1_tests.cmake" % target)
        found = {}
        for _, name, properties in CALL.findall(generated.read_text(encoding="utf-8")):
            position = SOURCE_LINE.search(properties)
            found[name] = position.group(2) if position else None
        return found

    def test_ide_positions_filter_and_result_files(self):
        self.assertTrue(GILD_BUILD, "GILD_BUILD_DIR names no built gild tree")
        scratch = tempfile.TemporaryDirectory(prefix="gild-navigation-")
        self.addCleanup(scratch.cleanup)
        self.scratch = Path(scratch.name)
        self.build = self.scratch / "build"
        prefix = self.scratch / "prefix"
        self.run_tool(CMAKE, "--install", GILD_BUILD, "--prefix", prefix)
        definitions = ["-D%s=%s" % item for item in {**TOOLS, "CMAKE_PREFIX_PATH": prefix}.items()]
        self.run_tool(CMAKE, "-S", PROJECT, "-B", self.build, "-G", "Ninja", *definitions)
        self.run_tool(CMAKE, "--build", self.build, "-j", "2")

        listed = self.run_tool(CTEST, "--test-dir", self.build, "--show-only=json-v1")
        tests = {t["name"]: t for t in json.loads(listed.stdout)["tests"]}
        filtered = ["mapped.parses_numbers", "mapped.parses_words"]
        self.assertEqual(sorted(tests), sorted(filtered + ["absolute." + name for name in CASES]))

        lines = case_lines()
        self.assertEqual(sorted(lines), sorted(CASES))
        with self.subTest(check="DEF_SOURCE_LINE"):
            self.assertEqual(self.source_lines("mapped"),
                             {"mapped." + name: "%s:%d" % (SOURCE, lines[name])
                              for name in ("parses_numbers", "parses_words")})
            self.assertEqual(self.source_lines("absolute"),
                             {"absolute." + name: "%s:%d" % (SOURCE, lines[name]) for name in CASES})

        ran = self.run_tool(CTEST, "--test-dir", self.build, "-j2", check=False)
        self.assertNotEqual(ran.returncode, 0)
        self.assertIn("The following tests FAILED:\n\t%3d - mapped.parses_words (Failed)\n"
                      % (list(tests).index("mapped.parses_words") + 1), ran.stdout)
        junit = self.build / "junit"
        with self.subTest(check="XML_OUTPUT_DIR"):
            self.assertEqual(sorted(path.name for path in junit.iterdir()),
                             ["mapped.parses_numbers.xml", "mapped.parses_words.xml"])
            for name in ("parses_numbers", "parses_words"):
                document = junit / ("mapped.%s.xml" % name)
                check_junit_schema(self, document)
                [case] = ElementTree.parse(document).iter("testcase")
                self.assertEqual(case.get("name"), name)
                self.assertEqual(case.find("failure") is not None, name == "parses_words")
            properties = {p["name"]: p["value"] for p in tests["mapped.parses_words"]["properties"]}
            self.assertEqual(properties["ENVIRONMENT"],
                             ["GILD_JUNIT_FILE=%s" % (junit / "mapped.parses_words.xml")])


if __name__ == "__main__":
    unittest.main()
