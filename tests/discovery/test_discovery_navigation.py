"""gild_discover_tests for IDEs and CI: each test's DEF_SOURCE_LINE leads to
its case's line, TEST_FILTER keeps only the cases that the suite's own
selection arguments pick, and XML_OUTPUT_DIR gives each test a JUnit file of
its own. CMake 3.25's `ctest --show-only=json-v1` lists no custom property,
so DEF_SOURCE_LINE is read from the generated tests file."""

import json
import re
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from cli_support import PROBE, ROOT, check_junit_schema, unstable
from discovery_support import FIXTURE_NAMES, Project, cmake_list, fixture

# One set_tests_properties call of a generated tests file: its test's name
# and its properties, each value a bracket argument.
CALL = re.compile(r"set_tests_properties\(\[(=+)\[(.*?)\]\1\] PROPERTIES (.*?)\)\n(?=add_test|set\()",
                  re.DOTALL)
SOURCE_LINE = re.compile(r" DEF_SOURCE_LINE \[(=+)\[(.*?)\]\1\]", re.DOTALL)
SAFE = frozenset(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._+-")


def source_lines(project, target):
    """{test name: its DEF_SOURCE_LINE, or None} from the tests file of
    `target` in a configured project, which CTest has read once."""
    project.tests()
    [generated] = project.build.glob("%s_gild1_tests.cmake" % target)
    calls = CALL.findall(generated.read_text(encoding="utf-8"))
    found = {}
    for _, name, properties in calls:
        position = SOURCE_LINE.search(properties)
        found[name] = position.group(2) if position else None
    return found


def probe_positions():
    """{case name: (source_path, start_line)} as the probe lists them."""
    result = subprocess.run([PROBE, "--list", "--format", "json", "-Z", "unstable-options"],
                            env=unstable(), capture_output=True, text=True, timeout=60)
    rows = [json.loads(line) for line in result.stdout.splitlines()]
    return {row["name"]: (row["source_path"], row["start_line"]) for row in rows
            if row.get("event") == "discovered"}


def file_name(test_name):
    return "".join(chr(byte) if byte in SAFE else "%%%02X" % byte
                   for byte in test_name.encode()) + ".xml"


class SourceLines(unittest.TestCase):
    def test_each_test_leads_to_its_cases_line(self):
        project = Project("navigation", PROBE=PROBE, PROJECT_ROOT=str(ROOT))
        self.addCleanup(project.close)
        found = source_lines(project.configured(), "probe")
        positions = probe_positions()
        self.assertEqual(sorted(found), sorted(name for name in positions if name != "bench_sum"))
        for name, position in found.items():
            with self.subTest(name=name):
                path, line = positions[name]
                self.assertEqual(position, "%s:%d" % (ROOT / path, line))
        # The line named is the case's own.
        source = (ROOT / "tests" / "probe" / "probe.cpp").read_text(encoding="utf-8").splitlines()
        for name in ("pass_quiet", "fail_assert", "slow", "ignored_plain"):
            with self.subTest(name=name):
                line = int(found[name].rpartition(":")[2])
                self.assertIn(name, source[line - 1])

    def test_paths_relative_absolute_and_awkward(self):
        project = Project("fixture", FIXTURE=fixture("BANNER"))
        self.addCleanup(project.close)
        found = source_lines(project.configured(), "fixture")
        # The fixture's rows name relative paths; without SOURCE_ROOT an
        # imported suite's start at the project's source directory.
        project_dir = ROOT / "tests" / "discovery" / "project"
        self.assertEqual(found, {
            "plain": "%s:1" % (project_dir / "tests" / "discovery" / "fixture.cpp"),
            "alone": "/elsewhere/alone.cpp:12",
            "holds db": '%s/odd dir/semi;colon [x] back\\slash "quoted" ]=].cpp:7' % project_dir,
            "holds both; alone": "%s:1" % (project_dir / "tests" / "discovery" / "fixture.cpp"),
        })


class FilteredWithResultFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="gild-discovery-work-")
        cls.work = Path(cls.scratch.name)
        cls.project = Project("filtered", PROBE=PROBE, FIXTURE=fixture("BEFORE"),
                              WORK_DIR=cls.scratch.name).configured()
        cls.tests = {t["name"]: t for t in cls.project.tests()}
        cls.results = cls.project.results("-j4")

    @classmethod
    def tearDownClass(cls):
        cls.project.close()
        cls.scratch.cleanup()

    def test_only_the_filtered_cases_are_tests(self):
        probe = {name: status for name, status in self.results.items()
                 if not name.startswith(("awkward/", "exact."))}
        self.assertEqual(probe, {"pass_invalid_utf8": "run", "pass_prints": "run", "pass_quiet": "run",
                                 "should_fail_any": "run", "should_fail_but_passes": "fail",
                                 "should_fail_non_text": "fail"})
        listed = cmake_list((self.project.build / "test_list.txt").read_text(encoding="utf-8"))
        self.assertEqual(listed, sorted(probe))
        # The filter selects at discovery: each test runs its case by its exact name.
        self.assertEqual(self.tests["pass_quiet"]["command"], [PROBE, "--exact", "--", "pass_quiet"])

    def test_an_exact_filter_keeps_the_named_cases(self):
        exact = sorted(name for name in self.tests if name.startswith("exact."))
        self.assertEqual(exact, ["exact.pass_quiet", "exact.slow"])

    def test_each_test_writes_its_own_result_file(self):
        results = self.project.build / "results"
        probe = sorted(name for name in self.tests if not name.startswith(("awkward/", "exact.")))
        self.assertEqual(sorted(path.name for path in results.iterdir()),
                         sorted(name + ".xml" for name in probe))
        for name in probe:
            with self.subTest(name=name):
                self.assertEqual(self.tests[name]["properties"]["ENVIRONMENT"],
                                 ["PROBE_SLOW_MS=1", "PROBE_CRASH=none",
                                  "GILD_JUNIT_FILE=%s" % (results / (name + ".xml"))])
                document = results / (name + ".xml")
                check_junit_schema(self, document)
                cases = list(ElementTree.parse(document).iter("testcase"))
                self.assertEqual([case.get("name") for case in cases], [name])
                failed = self.results[name] == "fail"
                self.assertEqual(cases[0].find("failure") is not None, failed)

    def test_awkward_names_become_distinct_file_names(self):
        awkward = self.work / "awkward"
        names = FIXTURE_NAMES + ["old_name"]
        self.assertEqual(sorted(path.name for path in awkward.iterdir()),
                         sorted(file_name("awkward/" + name) for name in names))
        self.assertEqual(file_name("awkward/semi;colon"), "awkward%2Fsemi%3Bcolon.xml")
        for name in names:
            with self.subTest(name=name):
                test = self.tests["awkward/" + name]
                self.assertEqual(test["properties"]["ENVIRONMENT"],
                                 ["GILD_JUNIT_FILE=%s" % (awkward / file_name("awkward/" + name))])
                document = ElementTree.parse(awkward / file_name("awkward/" + name))
                self.assertEqual([case.get("name") for case in document.iter("testcase")], [name])

    def test_tests_without_a_result_directory_get_no_result_file(self):
        self.assertNotIn("ENVIRONMENT", self.tests["exact.slow"]["properties"])


if __name__ == "__main__":
    unittest.main()
