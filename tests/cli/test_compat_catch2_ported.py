"""The ported Catch2 suite (tests/ported/catch2/), built against gild::catch2:
each case listed under its free-text name, each a CTest test, and the same
cases passing and failing as in the build against Debian's Catch2, with its
failures on purpose switched off and on. The helpers here serve the doctest
suite's module too."""

import json
import os
import re
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree

from cli_support import DEBUG_BUILD, ROOT, clean_environment, executable, mask_thread_ids


def suite_environment(failing):
    extra = {"GILD_ALLOW_UNSTABLE": "1"}
    if failing:
        extra["PORTED_FAILURES"] = "1"
    return extra


def gild_outcomes(executable, failing, cwd):
    """Each case's name to "ok", "failed" or "ignored", from gild's json run."""
    result = subprocess.run([executable, "-Z", "unstable-options", "--format", "json", "--test-threads", "4"],
                            env=clean_environment(suite_environment(failing)), cwd=cwd, capture_output=True,
                            stdin=subprocess.DEVNULL, timeout=120)
    outcomes = {}
    for line in result.stdout.decode("utf-8").splitlines():
        event = json.loads(line)
        if event.get("type") == "test" and event.get("event") in ("ok", "failed", "ignored"):
            outcomes[event["name"]] = event["event"]
    return result.returncode, outcomes


def framework_report(executable, arguments, failing, cwd):
    result = subprocess.run([executable, *arguments], env=clean_environment(suite_environment(failing)), cwd=cwd,
                            capture_output=True, stdin=subprocess.DEVNULL, timeout=120)
    return result.returncode, ElementTree.fromstring(result.stdout)


def catch2_outcomes(executable, failing, cwd):
    status, report = framework_report(executable, ["-r", "xml"], failing, cwd)
    return status, {case.get("name"): "ok" if case.find("OverallResult").get("success") == "true" else "failed"
                    for case in report.iter("TestCase")}


# doctest names a type by its mangled spelling made readable; the shim by the
# text the suite wrote.
DOCTEST_TYPE_NAMES = {"std::__cxx11::basic_string<char>": "std::string", "std::basic_string<char>": "std::string"}


def doctest_outcomes(executable, failing, cwd):
    status, report = framework_report(executable, ["-r=xml"], failing, cwd)
    outcomes = {}
    for suite in report.iter("TestSuite"):
        for case in suite.iter("TestCase"):
            name = case.get("name")
            for spelled, written in DOCTEST_TYPE_NAMES.items():
                name = name.replace(spelled, written)
            if suite.get("name"):
                name = suite.get("name") + "::" + name
            if case.get("skipped") == "true":
                outcomes[name] = "ignored"
                continue
            asserts = case.find("OverallResultsAsserts")
            outcomes[name] = "ok" if asserts.get("test_case_success") == "true" else "failed"
    return status, outcomes


def built(variable):
    value = os.environ.get(variable, "")
    return value or None




PORTED_CATCH2 = executable("PORTED_CATCH2", "ported_catch2")
PORTED_CATCH2_REAL = built("PORTED_CATCH2_REAL")
BUILD = os.environ.get("BUILD_DIR") or str(DEBUG_BUILD)
CTEST = os.environ.get("CTEST_COMMAND", "ctest")
FAILING_ON_PURPOSE = {
    "on purpose: a count that is off by one",
    "on purpose: a failure that goes on",
    "on purpose: a generated value fails",
    "on purpose: a matcher that does not match",
    "on purpose: a price that differs",
    "on purpose: a section that fails",
    "on purpose: a value that is not near",
    "on purpose: an exception that leaves a case",
    "on purpose: an explicit failure",
    "on purpose: nothing is thrown",
    "on purpose: one type of two fails - double",
}


def gild_listing(executable):
    listed = subprocess.run([executable, "--list", "--format", "terse"], env=clean_environment(),
                            capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=60)
    return listed.returncode, [line[:-len(": test")] for line in listed.stdout.splitlines()]


def ctest_names(label, prefix):
    listed = subprocess.run([CTEST, "--test-dir", BUILD, "-N", "-L", label], capture_output=True, text=True,
                            timeout=300, stdin=subprocess.DEVNULL)
    return listed.returncode, sorted(name[len(prefix):] for name in re.findall(r"Test +#\d+: (.*)\n", listed.stdout)
                                     if name.startswith(prefix))


class PortedCatch2(unittest.TestCase):
    def test_every_case_is_listed_by_its_free_text_name_in_name_order(self):
        status, names = gild_listing(PORTED_CATCH2)
        self.assertEqual(status, 0)
        self.assertEqual(names, sorted(names))
        self.assertIn("a fixture's stock is fresh for each case", names)
        self.assertIn("containers start empty - std::map<std::string, int>", names)
        self.assertEqual(len(names), 44)

    def test_the_suite_passes_and_its_failures_on_purpose_fail(self):
        for failing in (False, True):
            with self.subTest(failing=failing):
                status, outcomes = gild_outcomes(PORTED_CATCH2, failing, BUILD)
                self.assertEqual(status, 101 if failing else 0)
                self.assertEqual(len(outcomes), 44)
                self.assertEqual({name for name, outcome in outcomes.items() if outcome != "ok"},
                                 FAILING_ON_PURPOSE if failing else set())

    def test_a_failure_shows_the_check_its_values_sections_and_context(self):
        source = (ROOT / "tests" / "ported" / "catch2" / "inventory_cases.cpp").read_text().splitlines()

        def line_of(text):
            return next(number for number, line in enumerate(source, 1) if text in line)

        ran = subprocess.run([PORTED_CATCH2, "--test-threads", "1", "--exact", "on purpose: a generated value fails",
                              "on purpose: a section that fails"], env=clean_environment({"PORTED_FAILURES": "1"}),
                             cwd=BUILD, capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
        self.assertEqual(ran.returncode, 101)
        # g++ places a check at its first column, clang at its closing parenthesis.
        shown = re.sub(r"(inventory_cases\.cpp:\d+):\d+:\n", r"\1:COLUMN:\n",
                       mask_thread_ids(ran.stdout).decode("utf-8"))
        self.assertIn(
            "---- on purpose: a generated value fails stdout ----\n\n"
            "thread 'on purpose: a generated value fails' (TID) failed at tests/ported/catch2/inventory_cases.cpp:"
            "%d:COLUMN:\n"
            "assertion `CHECK(count != (on_purpose() ? 2 : 0))` failed\n"
            "  left: 2\n"
            " right: 2\n"
            "in section \"generated value 2 of 3\"\n" % line_of("CHECK(count != (on_purpose() ? 2 : 0));"), shown)
        self.assertIn(
            "thread 'on purpose: a section that fails' (TID) failed at "
            "tests/ported/catch2/inventory_cases.cpp:%d:COLUMN:\n"
            "assertion `REQUIRE(inventory.count(\"pear\") == (on_purpose() ? 3 : 2))` failed\n"
            "  left: 2\n"
            " right: 3\n"
            "in section \"this one does not\"\n"
            "the pears were counted twice\n" % line_of("REQUIRE(inventory.count(\"pear\") == (on_purpose() ? 3 : 2));"),
            shown)

    def test_ctest_holds_each_case_as_a_test(self):
        status, names = ctest_names("^ported_catch2$", "ported_catch2.")
        self.assertEqual(status, 0)
        self.assertEqual(names, sorted(gild_listing(PORTED_CATCH2)[1]))


@unittest.skipIf(PORTED_CATCH2_REAL is None, "Debian's catch2 is not installed: no build against Catch2 itself")
class AgainstCatch2Itself(unittest.TestCase):
    def test_the_two_builds_list_the_same_cases(self):
        listed = subprocess.run([PORTED_CATCH2_REAL, "--list-test-names-only"], env=clean_environment(),
                                capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=60)
        self.assertEqual(sorted(line for line in listed.stdout.splitlines() if line),
                         gild_listing(PORTED_CATCH2)[1])

    def test_the_same_cases_pass_and_fail_in_both_builds(self):
        for failing in (False, True):
            with self.subTest(failing=failing):
                gild_status, under_gild = gild_outcomes(PORTED_CATCH2, failing, BUILD)
                catch2_status, under_catch2 = catch2_outcomes(PORTED_CATCH2_REAL, failing, BUILD)
                self.assertEqual(under_gild, under_catch2)
                self.assertEqual((gild_status != 0, catch2_status != 0), (failing, failing))


if __name__ == "__main__":
    unittest.main()
