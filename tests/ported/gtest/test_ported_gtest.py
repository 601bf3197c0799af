"""The ported GoogleTest suite, built once against gild's stand-in headers
(PORTED_GTEST) and once against GoogleTest itself (PORTED_GTEST_REAL): both
builds have the same cases, under the same suite and case names; each case
passes, fails or is skipped in both alike, with PORTED_GTEST_FAIL set (some
cases then fail on purpose) and without; and gild's JUnit report gives each
case the class name and name that GoogleTest's XML report gives it. The
suite's main prints a banner before it hands over, and gild_discover_tests
still makes each case a CTest test."""

import json
import os
import re
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from cli_support import clean_environment, unstable

PORTED = os.environ.get("PORTED_GTEST", "")
REAL = os.environ.get("PORTED_GTEST_REAL", "")
CTEST = os.environ.get("CTEST_COMMAND", "ctest")
BUILD = os.environ.get("BUILD_DIR", "")
# What the suite's main prints before it hands over, as gtest_main does.
BANNER = "Running main() from tests/ported/gtest/main.cpp"
ON_PURPOSE = {"PORTED_GTEST_FAIL": "1"}

# The cases that fail when PORTED_GTEST_FAIL is set, in GoogleTest's names.
FAILING_ON_PURPOSE = {
    "OnPurpose.AddFailureGoesOn",
    "OnPurpose.FatalThenMore",
    "OnPurpose.WrongMatcher",
    "OnPurpose.WrongTrim",
    "RingTest/0.OnPurposeWrongSize",
    "RingTest/1.OnPurposeWrongSize",
    "RingTest/2.OnPurposeWrongSize",
    "RingTest/3.OnPurposeWrongSize",
    "StockTest.OnPurposeWrongCount",
    "Words/WordTest.OnPurposeNotEmpty/Nut",
    "Words/WordTest.OnPurposeNotEmpty/bolt",
    "Words/WordTest.OnPurposeNotEmpty/washer",
}


def run(executable, args, env=None):
    return subprocess.run([executable, *args], env=clean_environment(env), stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=120)


def googletest_outcomes(env=None):
    """GoogleTest's name ("Suite.Name") of each case to pass, fail or skip."""
    with tempfile.TemporaryDirectory(prefix="gild-ported-gtest-") as scratch:
        report = Path(scratch) / "report.json"
        run(REAL, ["--gtest_output=json:%s" % report], env)
        document = json.loads(report.read_text())
    outcomes = {}
    for suite in document["testsuites"]:
        for case in suite["testsuite"]:
            if case.get("failures"):
                outcome = "fail"
            elif case["status"] == "NOTRUN" or case["result"] == "SKIPPED":
                outcome = "skip"
            else:
                outcome = "pass"
            outcomes["%s.%s" % (suite["name"], case["name"])] = outcome
    return outcomes


def gild_name(googletest_name):
    """Suite.Name is gild's group Suite and case Name: "Suite::Name"."""
    suite, _, name = googletest_name.partition(".")
    return "%s::%s" % (suite, name)


def gild_outcomes(env=None):
    result = run(PORTED, ["-Z", "unstable-options", "--format", "json"], unstable(env))
    words = {"ok": "pass", "failed": "fail", "ignored": "skip"}
    outcomes = {}
    for line in result.stdout.splitlines()[1:]:  # after the banner
        event = json.loads(line)
        if event.get("type") == "test" and event["event"] in words:
            outcomes[event["name"]] = words[event["event"]]
    return outcomes


@unittest.skipUnless(PORTED and REAL, "PORTED_GTEST and PORTED_GTEST_REAL name the two builds")
class AgainstGoogleTest(unittest.TestCase):
    maxDiff = None

    def test_each_case_ends_as_under_googletest(self):
        for label, env in (("as written", None), ("failing on purpose", ON_PURPOSE)):
            with self.subTest(label):
                expected = {gild_name(name): outcome for name, outcome in googletest_outcomes(env).items()}
                self.assertEqual(gild_outcomes(env), expected)

    def test_the_comparison_has_failures_to_compare(self):
        failing = {name for name, outcome in googletest_outcomes(ON_PURPOSE).items() if outcome == "fail"}
        self.assertEqual(failing, FAILING_ON_PURPOSE)
        self.assertNotIn("fail", googletest_outcomes().values())

    def test_listing_names_every_case_as_googletest_does(self):
        listed = run(PORTED, ["--list", "--format", "terse"]).stdout.splitlines()
        expected = sorted(gild_name(name) + ": test" for name in googletest_outcomes())
        self.assertEqual(listed, [BANNER] + expected)

    def test_ctest_holds_each_case_as_a_test_despite_the_banner(self):
        listed = subprocess.run([CTEST, "--test-dir", BUILD, "-N", "-L", "^ported_gtest$"], capture_output=True,
                                text=True, timeout=300, stdin=subprocess.DEVNULL)
        self.assertEqual(listed.returncode, 0, listed.stdout + listed.stderr)
        tests = re.findall(r"Test +#\d+: (.*?)(?: \(Disabled\))?\n", listed.stdout)
        self.assertEqual(sorted(tests), sorted("ported_gtest." + gild_name(name) for name in googletest_outcomes()))

    def test_junit_class_names_are_googletest_suites(self):
        with tempfile.TemporaryDirectory(prefix="gild-ported-gtest-") as scratch:
            report = Path(scratch) / "report.xml"
            run(REAL, ["--gtest_output=xml:%s" % report], ON_PURPOSE)
            real = ElementTree.parse(report).getroot()
        expected = sorted((case.get("classname"), case.get("name")) for case in real.iter("testcase")
                          if case.find("skipped") is None and case.get("result") != "suppressed")
        junit = run(PORTED, ["-Z", "unstable-options", "--format", "junit"], unstable(ON_PURPOSE)).stdout
        junit = junit.removeprefix(BANNER + "\n")
        ours = sorted((case.get("classname"), case.get("name"))
                      for case in ElementTree.fromstring(junit).iter("testcase") if case.find("skipped") is None)
        self.assertEqual(ours, expected)


if __name__ == "__main__":
    unittest.main()
