"""Where gild_discover_tests cannot list a suite: names with a line feed and a
listing that does not end stop CTest with a message that says why;
cross-compiling without an emulator registers the whole suite as one test;
POST_BUILD needs a target that the project builds; a result directory
cannot hold a ;."""

import tempfile
import unittest
from pathlib import Path

from cli_support import PROBE
from discovery_support import Project, fixture, words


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

    def test_a_result_directory_with_a_semicolon(self):
        # CTest's ENVIRONMENT is a list: the file's entry would be cut in two.
        project = Project("result_directory", PROBE=PROBE, XML_DIR="/tmp/one;two")
        self.addCleanup(project.close)
        configured = project.configure()
        self.assertNotEqual(configured.returncode, 0)
        self.assertIn("gild_discover_tests(probe): XML_OUTPUT_DIR cannot hold a ;: /tmp/one;two",
                      words(configured.stderr))


if __name__ == "__main__":
    unittest.main()
