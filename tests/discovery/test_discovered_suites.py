"""gild_discover_tests seen from CTest: a small CTest project (project/) over
the probe and the fixture suites registers every case as a test of its own,
with its exact name and command, and CTest runs them with the expected
passes, failures and disabled cases; this project's own run does the same for
its golden and example suites."""

import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from cli_support import GOLDEN_NAMES, PROBE, PROBE_NAMES, ROOT, clean_environment
from discovery_support import (CTEST, EMULATOR, EVERY_CASE_RESULTS, FIXTURE_NAMES, GILD_BUILD_DIR,
                               IGNORED, PROBE_RESULTS, Project, cmake_list, ctest_listing,
                               fits_in_a_cmake_list, fixture)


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
        self.assertEqual(calls[:4], [repr(["--list", "--format", "terse"]),
                                     repr(["--list", "--ignored", "--format", "terse"]),
                                     repr(["--list"]),
                                     repr(["--list", "--format", "json", "-Z", "unstable-options"])])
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

    def test_machines_share_the_cases_through_ctest_strides(self):
        # Three machines run one build, each every third test (`ctest -I k,,3`):
        # every case runs exactly once, on the machine its number gives.
        names = sorted(FIXTURE_NAMES + ["old_name"], key=lambda name: name.encode())
        shares = [self.project.results("-I", "%d,,3" % machine) for machine in (1, 2, 3)]
        for machine, share in enumerate(shares, 1):
            self.assertEqual(share, {name: "run" for name in names[machine - 1::3]}, machine)


class DiscoveredMarksAndBanner(unittest.TestCase):
    """A suite whose main prints a banner first is listed as its cases alone,
    and its serial and resource marks become RUN_SERIAL and RESOURCE_LOCK."""

    @classmethod
    def setUpClass(cls):
        cls.project = Project("fixture", FIXTURE=fixture("BANNER")).configured()
        cls.tests = {t["command"][-1]: t for t in cls.project.tests()}

    @classmethod
    def tearDownClass(cls):
        cls.project.close()

    def test_the_banner_is_no_case(self):
        self.assertEqual(sorted(self.tests), ["alone", "holds both; alone", "holds db", "plain"])
        self.assertEqual(self.project.results("-j4"), {name: "run" for name in self.tests})

    def test_marks_become_the_tests_properties(self):
        table = [
            ("plain", None, None),
            ("alone", True, None),
            ("holds db", None, ["db"]),
            ("holds both; alone", True, ["db", "port 8080"]),
        ]
        for name, serial, locks in table:
            with self.subTest(name=name):
                properties = self.tests[name]["properties"]
                self.assertEqual(properties.get("RUN_SERIAL"), serial)
                self.assertEqual(properties.get("RESOURCE_LOCK"), locks)

    def test_the_properties_are_in_the_generated_file(self):
        generated = sorted(self.project.build.glob("fixture_gild*_tests.cmake"))
        self.assertEqual(len(generated), 1, generated)
        text = generated[0].read_text(encoding="utf-8")
        # Each call up to its line's end; its regular expression holds line feeds.
        properties = [call[:call.index(")\n") + 1] for call in text.split("set_tests_properties(")[1:]]
        self.assertEqual(len(properties), 4, text)
        properties = ["set_tests_properties(" + call for call in properties]
        self.assertTrue(properties[0].startswith("set_tests_properties([=[alone]=] "), properties[0])
        self.assertTrue(properties[0].endswith(" RUN_SERIAL TRUE [=[LABELS]=] [=[gild]=])"), properties[0])
        self.assertTrue(properties[1].endswith(
            " RUN_SERIAL TRUE RESOURCE_LOCK [=[db;port 8080]=] [=[LABELS]=] [=[gild]=])"), properties[1])
        self.assertTrue(properties[2].endswith(" RESOURCE_LOCK [=[db]=] [=[LABELS]=] [=[gild]=])"), properties[2])
        self.assertNotIn("RESOURCE_LOCK", properties[3])
        self.assertNotIn("RUN_SERIAL", properties[3])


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

    def test_each_example_test_leads_to_its_case(self):
        # The suite maps its paths relative to the checkout: DEF_SOURCE_LINE
        # makes them absolute again, from the target's own map.
        names = [t["name"] for t in self.registered("gild") if t["name"].startswith("example.")]
        generated = Path(GILD_BUILD_DIR) / "tests" / "example" / "example_gild1_tests.cmake"
        positions = {}
        for call in generated.read_text(encoding="utf-8").split("set_tests_properties([=[example.")[1:]:
            call = call.split("\nadd_test(")[0]
            position = re.search(r" DEF_SOURCE_LINE \[=\[([^]]*)\]=\]", call)
            positions[call[:call.index("]=]")]] = position and position.group(1)
        self.assertEqual(sorted("example." + name for name in positions), sorted(names))
        for name, position in positions.items():
            with self.subTest(name=name):
                path, _, line = position.rpartition(":")
                self.assertEqual(Path(path).parent, ROOT / "tests" / "example")
                self.assertIn(name, Path(path).read_text(encoding="utf-8").splitlines()[int(line) - 1])


if __name__ == "__main__":
    unittest.main()
