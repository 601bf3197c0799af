"""The ported doctest suite (tests/ported/doctest/), built against
gild::doctest: each case listed under its test suite and free-text name,
each a CTest test, and the same cases passing, failing and skipped as in the
build against Debian's doctest, with its failures on purpose switched off and
on."""

import os
import subprocess
import unittest

from cli_support import clean_environment, executable
from test_compat_catch2_ported import BUILD, ctest_names, doctest_outcomes, gild_listing, gild_outcomes

PORTED_DOCTEST = executable("PORTED_DOCTEST", "ported_doctest")
PORTED_DOCTEST_REAL = os.environ.get("PORTED_DOCTEST_REAL") or None
FAILING_ON_PURPOSE = {
    "duration::on purpose: a duration that differs",
    "duration::on purpose: a failure that goes on",
    "duration::on purpose: a value that is not near",
    "duration::on purpose: an exception that leaves a case",
    "duration::on purpose: an explicit failure",
    "on purpose: a message on a failing check",
    "on purpose: a size that is off by one",
    "on purpose: a subcase that fails",
    "on purpose: nothing is thrown",
    "on purpose: one type of two fails<double>",
}


class PortedDoctest(unittest.TestCase):
    def test_every_case_is_listed_under_its_test_suite_in_name_order(self):
        status, names = gild_listing(PORTED_DOCTEST)
        self.assertEqual(status, 0)
        self.assertEqual(names, sorted(names))
        for name in ("a fixture starts full", "buffer::pushing and popping", "duration::whole units add up",
                     "buffers of any type hold their capacity<std::string>"):
            self.assertIn(name, names)
        self.assertEqual(len(names), 29)

    def test_the_suite_passes_and_its_failures_on_purpose_fail(self):
        for failing in (False, True):
            with self.subTest(failing=failing):
                status, outcomes = gild_outcomes(PORTED_DOCTEST, failing, BUILD)
                self.assertEqual(status, 101 if failing else 0)
                self.assertEqual(len(outcomes), 29)
                self.assertEqual({name for name, outcome in outcomes.items() if outcome == "failed"},
                                 FAILING_ON_PURPOSE if failing else set())
                self.assertEqual({name for name, outcome in outcomes.items() if outcome == "ignored"},
                                 {"duration::a case that is skipped"})

    def test_ctest_holds_each_case_as_a_test(self):
        status, names = ctest_names("^ported_doctest$", "ported_doctest.")
        self.assertEqual(status, 0)
        # The skipped case is registered disabled, as every ignored case is.
        self.assertEqual(names, sorted(name + " (Disabled)" if name == "duration::a case that is skipped" else name
                                       for name in gild_listing(PORTED_DOCTEST)[1]))


@unittest.skipIf(PORTED_DOCTEST_REAL is None, "Debian's doctest-dev is not installed: no build against doctest itself")
class AgainstDoctestItself(unittest.TestCase):
    def test_the_two_builds_list_the_same_cases(self):
        listed = subprocess.run([PORTED_DOCTEST_REAL, "-r=xml", "--no-run"], env=clean_environment(),
                                capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=60)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(sorted(doctest_outcomes(PORTED_DOCTEST_REAL, False, BUILD)[1]),
                         gild_listing(PORTED_DOCTEST)[1])

    def test_the_same_cases_pass_fail_and_skip_in_both_builds(self):
        for failing in (False, True):
            with self.subTest(failing=failing):
                gild_status, under_gild = gild_outcomes(PORTED_DOCTEST, failing, BUILD)
                doctest_status, under_doctest = doctest_outcomes(PORTED_DOCTEST_REAL, failing, BUILD)
                self.assertEqual(under_gild, under_doctest)
                self.assertEqual((gild_status != 0, doctest_status != 0), (failing, failing))


if __name__ == "__main__":
    unittest.main()
