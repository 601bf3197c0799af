"""gild_discover_tests seen from CTest: small CTest projects (project/) over
the probe and the fixture suites register every case as a test of its own,
with its exact name and command, and CTest runs them with the expected
passes, failures and disabled cases."""

import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from cli_support import DEBUG_BUILD, GOLDEN_NAMES, PROBE, PROBE_NAMES, ROOT, clean_environment

TAG = re.compile(rb"<[^>]*>")
VALUE = re.compile(rb'"[^"]*"')
HERE = Path(__file__).resolve().parent
PROJECT = HERE / "project"
EMULATOR = HERE / "emulator"
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
CTEST = os.environ.get("CTEST_COMMAND", "ctest")
GILD_BUILD_DIR = os.environ.get("GILD_BUILD_DIR") or str(DEBUG_BUILD)


def fixture(variant):
    return os.environ.get(variant) or str(DEBUG_BUILD / ("discovery_fixture_" + variant.lower()))


# What CTest makes of each probe case by default: "run" (passed), "fail" or
# "disabled". bench_sum is a benchmark: left out without BENCHMARKS.
PROBE_RESULTS = {
    "crash_when_asked": "run",
    "doc - adds two (line 3)": "run",
    "fail_assert": "fail",
    "fail_error_value": "fail",
    "fail_quiet": "fail",
    "ignored_plain": "disabled",
    "ignored_with_reason": "disabled",
    "kind_unknown": "run",
    "pass_invalid_utf8": "run",
    "pass_prints": "run",
    "pass_quiet": "run",
    "should_fail_any": "run",
    "should_fail_but_passes": "fail",
    "should_fail_non_text": "fail",
    "should_fail_text_match": "run",
    "should_fail_text_mismatch": "fail",
    "slow": "run",
    "unit::nested::name": "run",
    'weird "name" <&>\tend': "run",
}
# With IGNORED RUN and BENCHMARKS: the ignored cases run, and their bodies fail.
EVERY_CASE_RESULTS = {**PROBE_RESULTS, "bench_sum": "run", "ignored_plain": "fail",
                      "ignored_with_reason": "fail"}
IGNORED = {"ignored_plain", "ignored_with_reason"}

FIXTURE_NAMES = sorted([
    "kept", "semi;colon", "[bracketed]", "open[only", "close]only", "back\\slash",
    "trailing backslash\\", '"quoted"', "key: value", "tab\there", "-starts-with-dash", "--exact",
    "bracket]=]inside", "bracket]==]inside", "ends]=", "${NOT_A_VARIABLE}", "@AT@",
    "# not a comment", " spaces around ", "\u00fcn\u00efc\u00f6de", "dollar$<angle>",
    "<gild-0>\\<gild-2>[<gild-1>;]",
], key=lambda name: name.encode())


def cmake_list(text):
    """The elements of a CMake list: split at each ; without a \\ before it."""
    return [element.replace("\\;", ";") for element in re.split(r"(?<!\\);", text)]


def fits_in_a_cmake_list(name):
    if name.endswith("\\") or "\\;" in name:
        return False
    depth = 0
    for character in name:
        depth += {"[": 1, "]": -1}.get(character, 0)
        if depth < 0:
            return False
    return depth == 0


def words(text):
    """The text with every run of blank space made one space: CMake wraps
    its messages."""
    return " ".join(text.split())


def ctest_listing(names, disabled=()):
    """The test lines of `ctest -N` for these names, in this order."""
    width = len("#%d" % len(names))
    return "".join("  Test %s: %s%s\n" % (("#%d" % number).rjust(width), name,
                                          " (Disabled)" if name in disabled else "")
                   for number, name in enumerate(names, start=1))


class Project:
    """One configured copy of project/ in a temporary directory."""

    def __init__(self, scenario, **definitions):
        self._temp = tempfile.TemporaryDirectory(prefix="gild-discovery-")
        self.root = Path(self._temp.name)
        self.build = self.root / "build"
        self.definitions = {"SCENARIO": scenario, "gild_DIR": GILD_BUILD_DIR, **definitions}
        if os.environ.get("CXX_COMPILER"):
            self.definitions["CMAKE_CXX_COMPILER"] = os.environ["CXX_COMPILER"]
        if os.environ.get("CMAKE_MAKE_PROGRAM"):
            self.definitions["CMAKE_MAKE_PROGRAM"] = os.environ["CMAKE_MAKE_PROGRAM"]

    def close(self):
        self._temp.cleanup()

    def run(self, command):
        return subprocess.run(command, cwd=self.build if self.build.exists() else self.root,
                              env=clean_environment(), stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=300)

    def configure(self):
        definitions = ["-D%s=%s" % item for item in self.definitions.items()]
        return self.run([CMAKE, "-S", str(PROJECT), "-B", str(self.build), "-G", "Ninja",
                         *definitions])

    def configured(self):
        result = self.configure()
        if result.returncode != 0:
            raise AssertionError(result.stdout + result.stderr)
        return self

    def ctest(self, *arguments):
        return self.run([CTEST, "--test-dir", str(self.build), *arguments])

    def tests(self):
        """The registered tests as `ctest --show-only=json-v1` tells them."""
        result = self.ctest("-N", "--show-only=json-v1")
        if result.returncode != 0:
            raise AssertionError(result.stdout + result.stderr)
        tests = json.loads(result.stdout)["tests"]
        for test in tests:
            test["properties"] = {p["name"]: p["value"] for p in test.get("properties", [])}
        return tests

    def results(self, *arguments):
        """(name, status) of each test that `ctest` ran, with "run" for passed."""
        report = self.root / "junit.xml"
        self.ctest("--output-junit", str(report), *arguments)
        # A tab inside an attribute value would be read back as a space.
        data = TAG.sub(lambda tag: VALUE.sub(lambda value: value.group().replace(b"\t", b"&#9;"),
                                             tag.group()), report.read_bytes())
        return {case.get("name"): case.get("status")
                for case in ElementTree.fromstring(data).iter("testcase")}


class DiscoveredProbe(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="gild-discovery-work-")
        cls.emulator_log = Path(cls.scratch.name) / "emulator.log"
        cls.project = Project("probe", PROBE=PROBE, WORK_DIR=cls.scratch.name,
                              EMULATOR=str(EMULATOR), EMULATOR_LOG=str(cls.emulator_log)).configured()
        cls.tests = cls.project.tests()
        cls.results = cls.project.results("-j2")

    @classmethod
    def tearDownClass(cls):
        cls.project.close()
        cls.scratch.cleanup()

    def registered(self, prefix, suffix=""):
        return {t["name"][len(prefix):len(t["name"]) - len(suffix)]: t for t in self.tests
                if t["name"].startswith(prefix) and t["name"].endswith(suffix)}

    def test_ctest_lists_every_probe_case_by_its_exact_name(self):
        default = [name for name in PROBE_NAMES if name != "bench_sum"]
        names = (default + ["every.%s [x]" % name for name in PROBE_NAMES]
                 + ["emulated." + name for name in default])
        disabled = IGNORED | {"emulated." + name for name in IGNORED}
        listed = self.project.ctest("-N")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(listed.stdout, "Test project %s\n%s\nTotal Tests: %d\n"
                         % (self.project.build, ctest_listing(names, disabled), len(names)))

    def test_each_case_runs_alone_by_its_exact_name(self):
        for name, test in self.registered("").items():
            if "." in test["name"]:
                continue
            with self.subTest(name=name):
                expected = [PROBE, "--exact", *(["--include-ignored"] if name in IGNORED else []),
                            "--", name]
                self.assertEqual(test["command"], expected)
                self.assertEqual(test["properties"]["LABELS"], ["gild"])
                self.assertEqual(test["properties"].get("DISABLED", False), name in IGNORED)

    def test_passes_failures_and_disabled_cases(self):
        default = {name: status for name, status in self.results.items() if "." not in name}
        self.assertEqual(default, PROBE_RESULTS)

    def test_every_option_reaches_the_tests(self):
        every = self.registered("every.", " [x]")
        self.assertEqual(sorted(every), sorted(PROBE_NAMES))
        for name, test in every.items():
            with self.subTest(name=name):
                mode = ["--include-ignored"] if name in IGNORED else []
                if name == "bench_sum":
                    mode.append("--bench")
                self.assertEqual(test["command"], [PROBE, "--exact", *mode, "--test-threads", "1",
                                                   "--color", "never", "--", name])
                properties = test["properties"]
                self.assertEqual(sorted(properties["LABELS"]), ["every case", "gild", "probe"])
                self.assertEqual(properties["ENVIRONMENT"], ["PROBE_SLOW_MS=1", "PROBE_CRASH=none"])
                self.assertEqual(properties["WORKING_DIRECTORY"], self.scratch.name)
                self.assertNotIn("DISABLED", properties)

    def test_every_option_runs_ignored_cases_and_benchmarks(self):
        every = {name[len("every."):-len(" [x]")]: status for name, status in self.results.items()
                 if name.startswith("every.")}
        self.assertEqual(every, EVERY_CASE_RESULTS)

    def test_the_test_list_variable_names_every_registered_test(self):
        listed = cmake_list((self.project.build / "test_list.txt").read_text(encoding="utf-8"))
        self.assertEqual(listed, ["every.%s [x]" % name for name in PROBE_NAMES])

    def test_the_emulator_lists_and_runs_the_cases(self):
        emulated = self.registered("emulated.")
        self.assertEqual(sorted(emulated), sorted(PROBE_RESULTS))
        self.assertEqual(emulated["pass_quiet"]["command"],
                         [str(EMULATOR), str(self.emulator_log), PROBE, "--exact", "--", "pass_quiet"])
        statuses = {name[len("emulated."):]: status for name, status in self.results.items()
                    if name.startswith("emulated.")}
        self.assertEqual(statuses, PROBE_RESULTS)
        calls = self.emulator_log.read_text(encoding="utf-8").splitlines()
        self.assertEqual(calls[:3], [repr(["--list", "--format", "terse"]),
                                     repr(["--list", "--ignored", "--format", "terse"]),
                                     repr(["--list"])])
        self.assertIn(repr(["--exact", "--", 'weird "name" <&>\tend']), calls)


class DiscoveredFixture(unittest.TestCase):
    def setUp(self):
        self.project = Project("fixture")
        self.addCleanup(self.project.close)
        self.suite = self.project.root / "suite"
        shutil.copy2(fixture("BEFORE"), self.suite)
        self.project.definitions["FIXTURE"] = str(self.suite)
        self.project.configured()

    def test_awkward_names_pass_through_cmake_and_ctest_unchanged(self):
        names = sorted(FIXTURE_NAMES + ["old_name"], key=lambda name: name.encode())
        listed = self.project.ctest("-N")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(listed.stdout, "Test project %s\n%s\nTotal Tests: %d\n"
                         % (self.project.build, ctest_listing(names), len(names)))
        self.assertEqual([t["command"][-1] for t in self.project.tests()], names)
        self.assertEqual(self.project.results(), {name: "run" for name in names})
        # The test list leaves out what a CMake list cannot hold.
        listed = cmake_list((self.project.build / "test_list.txt").read_text(encoding="utf-8"))
        self.assertEqual(listed, [name for name in names if fits_in_a_cmake_list(name)])
        self.assertIn("semi;colon", listed)
        self.assertNotIn("open[only", listed)
        self.assertNotIn("trailing backslash\\", listed)

    def test_a_case_renamed_since_discovery_fails(self):
        self.project.ctest("-N")
        # The new build replaces the suite without looking newer than what
        # CTest learnt, as a build copied from another machine may.
        shutil.copy2(fixture("AFTER"), self.suite)
        os.utime(self.suite, (1_000_000_000, 1_000_000_000))
        results = self.project.results()
        self.assertEqual(results.pop("old_name"), "fail")
        self.assertEqual(results, {name: "run" for name in FIXTURE_NAMES})

        # A suite newer than the tests is listed again.
        os.utime(self.suite)
        names = [t["command"][-1] for t in self.project.tests()]
        self.assertIn("new_name", names)
        self.assertNotIn("old_name", names)

    def test_ctest_picks_discovered_tests_by_number(self):
        names = sorted(FIXTURE_NAMES + ["old_name"], key=lambda name: name.encode())
        self.assertEqual(self.project.results("-I", "2,3"), {names[1]: "run", names[2]: "run"})


class DiscoveryStops(unittest.TestCase):
    """Suites that cannot be listed stop CTest with a message that says why."""

    def ctest_listing_error(self, suite):
        project = Project("fixture", FIXTURE=suite).configured()
        self.addCleanup(project.close)
        result = project.ctest("-N")
        self.assertNotEqual(result.returncode, 0)
        return result.stdout + result.stderr

    def test_a_name_with_a_line_feed(self):
        output = self.ctest_listing_error(fixture("LINE_FEED"))
        self.assertIn('has a line that is not "<name>: test" or "<name>: benchmark": line A case '
                      "name that holds a line feed cannot be listed line by line", words(output))

    def test_a_line_feed_that_looks_like_two_cases(self):
        output = self.ctest_listing_error(fixture("DISGUISED_LINE_FEED"))
        self.assertIn("lists 1 cases in 2 lines: a case name holds a line feed", words(output))

    def test_a_listing_that_does_not_end(self):
        scratch = tempfile.TemporaryDirectory(prefix="gild-discovery-slow-")
        self.addCleanup(scratch.cleanup)
        slow = Path(scratch.name) / "slow"
        slow.write_text("#!/bin/sh\nexec sleep 60\n")
        slow.chmod(0o755)
        project = Project("timeout", FIXTURE=str(slow)).configured()
        self.addCleanup(project.close)
        result = project.ctest("-N")
        self.assertNotEqual(result.returncode, 0)
        output = words(result.stdout + result.stderr)
        self.assertIn("gild_discover_tests(slow_listing): listing the cases failed", output)
        self.assertIn("result: Process terminated due to timeout", output)


class DiscoveryWithoutListing(unittest.TestCase):
    def test_cross_compiling_without_an_emulator_registers_the_whole_suite(self):
        project = Project("cross", PROBE=PROBE, CMAKE_SYSTEM_NAME="Linux")
        self.addCleanup(project.close)
        configured = project.configure()
        self.assertEqual(configured.returncode, 0, configured.stderr)
        self.assertIn("gild_discover_tests(probe): cross-compiling without a CROSSCOMPILING_EMULATOR, "
                      "the suite cannot be listed here; it is registered whole as the one test "
                      "whole.probe", words(configured.stderr))
        tests = project.tests()
        self.assertEqual([(t["name"], t["command"], t["properties"]["LABELS"]) for t in tests],
                         [("whole.probe", [PROBE, "--exact", "pass_quiet"], ["gild"])])
        self.assertEqual(project.results(), {"whole.probe": "run"})

    def test_post_build_discovery_needs_a_built_target(self):
        project = Project("post_build_imported", PROBE=PROBE)
        self.addCleanup(project.close)
        configured = project.configure()
        self.assertNotEqual(configured.returncode, 0)
        self.assertIn("gild_discover_tests(probe): DISCOVERY_MODE POST_BUILD needs a target that "
                      "this project builds", words(configured.stderr))


class ProjectOwnSuites(unittest.TestCase):
    """This project's own CTest run discovers its golden and example suites."""

    def registered(self, label):
        result = subprocess.run([CTEST, "--test-dir", GILD_BUILD_DIR, "-N", "-L", "^%s$" % label,
                                 "--show-only=json-v1"], env=clean_environment(),
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        tests = json.loads(result.stdout)["tests"]
        for test in tests:
            test["properties"] = {p["name"]: p["value"] for p in test.get("properties", [])}
        return tests

    def test_each_golden_case_is_a_test(self):
        tests = self.registered("golden")
        self.assertEqual([t["name"] for t in tests], list(GOLDEN_NAMES))
        suite = str(Path(GILD_BUILD_DIR) / "golden_tavik")
        default_build = Path(GILD_BUILD_DIR).resolve() == (ROOT / "target" / "debug").resolve()
        for test in tests:
            with self.subTest(name=test["name"]):
                self.assertEqual(test["command"], [suite, "--exact", "--", test["name"]])
                properties = test["properties"]
                self.assertEqual(sorted(properties["LABELS"]), ["gild", "golden"])
                self.assertEqual(properties["WORKING_DIRECTORY"], str(ROOT))
                if default_build:
                    self.assertNotIn("ENVIRONMENT", properties)
                else:
                    self.assertEqual(properties["ENVIRONMENT"],
                                     ["TAVIK_BINARY=%s" % (Path(GILD_BUILD_DIR) / "tavik.exe")])

    def test_each_example_case_is_a_test(self):
        tests = [t for t in self.registered("gild") if t["name"].startswith("example.")]
        self.assertEqual([t["name"] for t in tests], sorted(t["name"] for t in tests))
        self.assertIn("example.parses_three_numbers", [t["name"] for t in tests])
        disabled = [t["name"] for t in tests if t["properties"].get("DISABLED")]
        self.assertEqual(disabled, ["example.parses_build_metadata"])


if __name__ == "__main__":
    unittest.main()
