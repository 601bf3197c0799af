"""Sharding and result files as a test engine drives them: the probe and the
golden suite split into 1 to 5 shards through Bazel's variables, the GILD_
variables and their bad values, the JUnit result file, the premature-exit
marker and the engine's test filter."""

import os
import re
import shutil
import tempfile
import unittest
from pathlib import Path
from xml.etree import ElementTree

from cli_support import (GOLDEN_NAMES, GOLDEN_TAVIK, HINT, PROBE, PROBE_NAMES, ROOT, TAVIK_BUILT, check_junit_schema,
                         normalise, run, unstable)

SUMMARY = re.compile(rb"\ntest result: (?:ok|FAILED)\. (\d+) passed; (\d+) failed; (\d+) ignored; "
                     rb"(\d+) measured; (\d+) filtered out; finished in \d+\.\d\ds\n\n\Z")
SUITES = {
    "probe": (PROBE, PROBE_NAMES),
    "golden_tavik": (GOLDEN_TAVIK, GOLDEN_NAMES),
}
# The direct golden cases test this build's tool; the delivery cases always
# start the debug build's.
SUITE_ENV = {"TAVIK_BINARY": TAVIK_BUILT}


def listed_names(stdout):
    """The names of a pretty listing, in its order."""
    body = stdout.split(b"\n\n")[0] if b"\n\n" in stdout else b""
    return [line.rsplit(b": ", 1)[0].decode() for line in body.split(b"\n") if line]


def summary_counts(stdout):
    found = SUMMARY.search(stdout)
    assert found is not None, stdout
    passed, failed, ignored, measured, filtered_out = map(int, found.groups())
    return {"passed": passed, "failed": failed, "ignored": ignored, "measured": measured,
            "filtered_out": filtered_out}


def stops_with(test, result, message):
    """The runner's failure report on the main thread, before any output."""
    test.assertEqual(result.returncode, 101)
    test.assertEqual(result.stdout, b"")
    stderr = normalise(result.stderr)
    test.assertRegex(stderr, rb"^\nthread 'main' \(TID\) failed at runner/[a-z_]+/[a-z_]+\.cpp:\d+:COL:\n")
    test.assertTrue(stderr.endswith(b":\n" + message.encode() + b"\n" + HINT), stderr)


class EngineFiles:
    """A directory standing in for the engine's output tree of one shard, and
    the variables Bazel sets for it."""

    def __init__(self, root, total, index):
        self.status = Path(root, "status-%d" % index)
        self.xml = Path(root, "test-%d.xml" % index)
        self.premature = Path(root, "premature-%d" % index)
        self.env = {
            "TEST_TOTAL_SHARDS": str(total),
            "TEST_SHARD_INDEX": str(index),
            "TEST_SHARD_STATUS_FILE": str(self.status),
            "XML_OUTPUT_FILE": str(self.xml),
            "TEST_PREMATURE_EXIT_FILE": str(self.premature),
            "TEST_WARNINGS_OUTPUT_FILE": str(Path(root, "warnings-%d" % index)),
            "TEST_TMPDIR": str(root),
        }


class SimulatedEngine(unittest.TestCase):
    def check_suite(self, program, names):
        whole = run(program, [], env=SUITE_ENV, cwd=ROOT)
        self.assertIn(whole.returncode, (0, 101), whole.stderr)
        unsharded = summary_counts(whole.stdout)
        whole_listing = listed_names(run(program, ["--list"]).stdout)
        self.assertEqual(whole_listing, list(names))

        for total in range(1, 6):
            with self.subTest(total=total), tempfile.TemporaryDirectory(prefix="shards-") as root:
                sums = {"passed": 0, "failed": 0, "ignored": 0}
                dealt = []
                for index in range(total):
                    files = EngineFiles(root, total, index)
                    listing = run(program, ["--list"], env=files.env)
                    self.assertEqual(listing.returncode, 0, listing.stderr)
                    share = listed_names(listing.stdout)
                    # Round robin over the table order of the whole selection.
                    self.assertEqual(share, whole_listing[index::total], (total, index))
                    dealt.extend(share)

                    files.status.unlink()
                    result = run(program, [], env={**SUITE_ENV, **files.env}, cwd=ROOT)
                    counts = summary_counts(result.stdout)
                    self.assertEqual(result.returncode, 101 if counts["failed"] else 0, result.stderr)
                    self.assertIn(b"\nrunning %d test" % len(share), result.stdout)
                    self.assertEqual(counts["filtered_out"], len(names) - len(share))
                    self.assertEqual(counts["passed"] + counts["failed"] + counts["ignored"] + counts["measured"],
                                     len(share))
                    for key in sums:
                        sums[key] += counts[key]
                    self.assertTrue(files.status.is_file(), "status file not touched")
                    self.assertFalse(files.premature.exists(), "premature-exit file left behind")

                    document = files.xml.read_bytes()
                    check_junit_schema(self, document)
                    suite = ElementTree.fromstring(document)[0]
                    self.assertEqual(int(suite.get("tests")), len(share))
                    self.assertEqual(int(suite.get("failures")), counts["failed"])
                    self.assertEqual(int(suite.get("skipped")), counts["ignored"])
                    # Every case of the shard has its element, an ignored one too.
                    cases = [case.get("name") for case in suite.iter("testcase")]
                    self.assertEqual(len(cases), len(share))
                    self.assertEqual(len(suite.findall("testcase/skipped")), counts["ignored"])
                    short_names = {name.rsplit("::", 1)[-1].split(" - ")[-1].strip() for name in share}
                    self.assertLessEqual(set(cases), short_names)

                self.assertEqual(sorted(dealt), sorted(names), "shards overlap or miss a case")
                self.assertEqual(sums, {key: unsharded[key] for key in sums})

    def test_probe_in_one_to_five_shards(self):
        self.check_suite(*SUITES["probe"])

    def test_golden_suite_in_one_to_five_shards(self):
        self.check_suite(*SUITES["golden_tavik"])


class ShardVariables(unittest.TestCase):
    def test_gild_pair_and_its_status_file(self):
        with tempfile.TemporaryDirectory(prefix="shards-") as root:
            status = Path(root, "status")
            status.write_bytes(b"left as it was")
            os.utime(status, (1, 1))
            result = run(GOLDEN_TAVIK, ["--list"], env={
                "GILD_TOTAL_SHARDS": "4", "GILD_SHARD_INDEX": "3", "GILD_SHARD_STATUS_FILE": str(status),
                # Bazel's pair is not looked at while the GILD_ pair is set.
                "TEST_TOTAL_SHARDS": "x", "TEST_SHARD_INDEX": "x"})
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stdout, b"golden_list_empty: test\ngolden_stop_nonexistent: test\n"
                                            b"\n2 tests, 0 benchmarks\n")
            self.assertGreater(status.stat().st_mtime, 1)
            self.assertEqual(status.read_bytes(), b"left as it was")

    def test_a_single_shard_still_touches_the_status_file(self):
        with tempfile.TemporaryDirectory(prefix="shards-") as root:
            status = Path(root, "status")
            result = run(PROBE, ["--exact", "pass_quiet"], env={
                "TEST_TOTAL_SHARDS": "1", "TEST_SHARD_INDEX": "0", "TEST_SHARD_STATUS_FILE": str(status)})
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertTrue(status.is_file())

    def test_an_empty_shard_runs_nothing_and_passes(self):
        result = run(GOLDEN_TAVIK, ["golden_setup"], env={"GILD_TOTAL_SHARDS": "3", "GILD_SHARD_INDEX": "1"})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.startswith(b"\nrunning 0 tests\n\ntest result: ok. 0 passed; 0 failed; "
                                                 b"0 ignored; 0 measured; 9 filtered out; finished in "),
                        result.stdout)

    def test_a_shuffled_shard_shuffles_its_own_share(self):
        filters = ["fail", "should_"]
        shard = {"GILD_TOTAL_SHARDS": "2", "GILD_SHARD_INDEX": "0"}
        share = ["fail_assert", "fail_quiet", "should_fail_but_passes", "should_fail_text_match"]
        self.assertEqual(listed_names(run(PROBE, ["--list", *filters], env=shard).stdout), share)
        order = re.compile(rb"^test (\S+)(?: - should fail)? \.\.\. ", re.M)
        args = ["-Zunstable-options", "--shuffle-seed=42", "--test-threads=1"]
        sharded = run(PROBE, args + filters, env=unstable(shard))
        # The same selection given by name shuffles the same way.
        by_name = run(PROBE, args + ["--exact", *share], env=unstable())
        self.assertIn(b"(shuffle seed: 42)", sharded.stdout)
        self.assertEqual(sorted(order.findall(sharded.stdout)), [name.encode() for name in share])
        self.assertEqual(order.findall(sharded.stdout), order.findall(by_name.stdout))
        self.assertNotEqual(order.findall(sharded.stdout), [name.encode() for name in share],
                            "seed 42 happens to keep the order: pick another")

    def test_bad_values_stop_before_any_output(self):
        table = [
            ({"GILD_SHARD_INDEX": "0"}, "GILD_SHARD_INDEX is set but GILD_TOTAL_SHARDS is not."),
            ({"GILD_TOTAL_SHARDS": "2"}, "GILD_TOTAL_SHARDS is set but GILD_SHARD_INDEX is not."),
            ({"TEST_SHARD_INDEX": "1"}, "TEST_SHARD_INDEX is set but TEST_TOTAL_SHARDS is not."),
            ({"GILD_TOTAL_SHARDS": "x", "GILD_SHARD_INDEX": "0"}, "GILD_TOTAL_SHARDS is `x`, should be a number."),
            ({"GILD_TOTAL_SHARDS": "2", "GILD_SHARD_INDEX": ""}, "GILD_SHARD_INDEX is ``, should be a number."),
            ({"TEST_TOTAL_SHARDS": "0", "TEST_SHARD_INDEX": "0"}, "TEST_TOTAL_SHARDS is `0`, should be at least 1."),
            ({"TEST_TOTAL_SHARDS": "3", "TEST_SHARD_INDEX": "3"},
             "TEST_SHARD_INDEX is `3`, should be below TEST_TOTAL_SHARDS (3)."),
        ]
        for env, message in table:
            for args in ([], ["--list"], ["--logfile", os.devnull]):
                with self.subTest(env=env, args=args):
                    stops_with(self, run(PROBE, args + ["pass_quiet"], env=env), message)

    def test_help_ignores_the_shard_variables(self):
        result = run(PROBE, ["--help"], env={"GILD_TOTAL_SHARDS": "x"})
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout.startswith(b"Usage: "))


LARGEST = 2**64 - 1


class HugeTotals(unittest.TestCase):
    """Totals near the largest 64-bit number, where stepping from one position
    of a shard to its next one wraps around."""

    def listing(self, total, index, args=()):
        env = {"GILD_TOTAL_SHARDS": str(total), "GILD_SHARD_INDEX": str(index)}
        result = run(PROBE, ["--list", *args], env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def test_the_largest_total_lists_one_entry_once(self):
        self.assertEqual(self.listing(LARGEST, 5).stdout, b"fail_quiet: test\n\n1 test, 0 benchmarks\n")

    def test_the_shards_together_list_the_selection_exactly_once(self):
        count = len(PROBE_NAMES)
        totals = [LARGEST, LARGEST - 1, LARGEST - count + 1, 2**63 + 1, 2**63, 2**63 - 1, 2**32 + 1]
        # A filter leaves a selection that is not the table, so positions count within it.
        for args in ([], ["pass_"]):
            selection = listed_names(run(PROBE, ["--list", *args]).stdout)
            for total in totals:
                with self.subTest(args=args, total=total):
                    dealt = []
                    # Only the shards below the selection's size can hold an entry.
                    for index in range(len(selection)):
                        share = listed_names(self.listing(total, index, args).stdout)
                        self.assertEqual(share, selection[index:index + 1], index)
                        dealt.extend(share)
                    self.assertEqual(dealt, selection)
                    for index in (len(selection), len(selection) + 1, total // 2, total - 2, total - 1):
                        self.assertEqual(self.listing(total, index, args).stdout, b"0 tests, 0 benchmarks\n",
                                         index)


class JunitFile(unittest.TestCase):
    def test_the_file_is_its_own_document_beside_format_junit(self):
        with tempfile.TemporaryDirectory(prefix="junit-") as root:
            document = Path(root, "test.xml")
            result = run(PROBE, ["-Zunstable-options", "--format=junit", "--show-output"],
                         env=unstable({"XML_OUTPUT_FILE": str(document)}))
            self.assertEqual(result.returncode, 101, result.stderr)
            self.assertTrue(result.stdout.startswith(b'<?xml version="1.0"'), result.stdout)
            printed = ElementTree.fromstring(result.stdout)[0]
            written = ElementTree.fromstring(document.read_bytes())[0]
            self.assertEqual((printed.get("name"), written.get("name")), ("test", "probe"))
            self.assertEqual([written.get(count) for count in ("tests", "failures", "skipped")],
                             [printed.get(count) for count in ("tests", "failures", "skipped")])
            self.assertEqual(os.listdir(root), ["test.xml"])

    def test_the_console_report_stays_as_it_was(self):
        with tempfile.TemporaryDirectory(prefix="junit-") as root:
            document = Path(root, "test.xml")
            args = ["--test-threads=1", "--exact", "pass_quiet", "fail_quiet", "ignored_plain"]
            plain = run(PROBE, args)
            with_file = run(PROBE, args, env={"GILD_JUNIT_FILE": str(document)})
            self.assertEqual(normalise(with_file.stdout), normalise(plain.stdout))
            self.assertEqual(normalise(with_file.stderr), normalise(plain.stderr))
            self.assertEqual(with_file.returncode, 101)
            suite = ElementTree.fromstring(document.read_bytes())[0]
            self.assertEqual((suite.get("tests"), suite.get("failures"), suite.get("skipped")), ("3", "1", "1"))
            self.assertEqual([case.get("name") for case in suite.iter("testcase")],
                             ["fail_quiet", "ignored_plain", "pass_quiet"])

    def test_gild_junit_file_wins_over_xml_output_file(self):
        with tempfile.TemporaryDirectory(prefix="junit-") as root:
            result = run(GOLDEN_TAVIK, ["golden_list_empty"], env={
                **SUITE_ENV, "GILD_JUNIT_FILE": str(Path(root, "gild.xml")),
                "XML_OUTPUT_FILE": str(Path(root, "bazel.xml"))}, cwd=ROOT)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(os.listdir(root), ["gild.xml"])
            check_junit_schema(self, Path(root, "gild.xml").read_bytes())

    def test_a_listing_writes_no_file(self):
        with tempfile.TemporaryDirectory(prefix="junit-") as root:
            result = run(PROBE, ["--list"], env={"XML_OUTPUT_FILE": str(Path(root, "test.xml"))})
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(os.listdir(root), [])

    def test_a_file_that_cannot_be_written_ends_with_the_io_error_line(self):
        with tempfile.TemporaryDirectory(prefix="junit-") as root:
            missing = Path(os.path.realpath(root), "missing", "test.xml")
            result = run(PROBE, ["--exact", "pass_quiet"], env={"XML_OUTPUT_FILE": str(missing)})
            self.assertEqual(result.returncode, 101)
            self.assertIn(b"\ntest result: ok. 1 passed; ", result.stdout)
            self.assertEqual(result.stderr, b"error: io error when running tests: XML_OUTPUT_FILE "
                             + bytes(missing) + b": NotFound (os error 2): No such file or directory\n")


class PrematureExitFile(unittest.TestCase):
    def run_with_marker(self, args, extra=None):
        root = tempfile.mkdtemp(prefix="premature-")
        self.addCleanup(shutil.rmtree, root)
        marker = Path(root, "premature")
        env = unstable({"TEST_PREMATURE_EXIT_FILE": str(marker)})
        env.update(extra or {})
        return run(PROBE, args, env=env), marker

    def test_removed_whenever_the_runner_finishes(self):
        table = [
            (["--exact", "pass_quiet"], {}, 0),
            (["--exact", "fail_quiet"], {}, 101),
            (["--list"], {}, 0),
            (["--help"], {}, 0),
            (["--bogus"], {}, 101),
            # Fail-fast leaves `slow` running and ends the process at once.
            (["-Zunstable-options", "--fail-fast", "--test-threads=2", "--exact", "slow", "fail_quiet"],
             {"PROBE_SLOW_MS": "3000"}, 101),
        ]
        for args, extra, status in table:
            with self.subTest(args=args):
                result, marker = self.run_with_marker(args, extra)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertFalse(marker.exists())

    def test_left_behind_when_a_case_ends_the_process(self):
        result, marker = self.run_with_marker(["--exact", "crash_when_asked"], {"PROBE_CRASH": "terminate"})
        self.assertNotEqual(result.returncode, 0)
        self.assertTrue(marker.exists())

    def test_a_marker_that_cannot_be_made_stops_the_run(self):
        result, _ = self.run_with_marker(["--exact", "pass_quiet"],
                                         {"TEST_PREMATURE_EXIT_FILE": "/nonexistent-dir/premature"})
        self.assertEqual(result.returncode, 101)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.stderr, b"error: io error when creating the premature-exit file: "
                                        b"TEST_PREMATURE_EXIT_FILE /nonexistent-dir/premature: "
                                        b"NotFound (os error 2): No such file or directory\n")


class EngineFilter(unittest.TestCase):
    def test_used_when_the_command_line_has_no_filter(self):
        table = [
            ([], ["golden_session_resume_empty", "golden_setup", "golden_stop_all", "golden_stop_nonexistent"]),
            (["golden_deliver"], ["golden_deliver", "golden_deliver_no_target"]),
            (["--exact"], []),
        ]
        for args, selected in table:
            with self.subTest(args=args):
                result = run(GOLDEN_TAVIK, ["--list", *args], env={"TESTBRIDGE_TEST_ONLY": "golden_s"})
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(listed_names(result.stdout), selected)


if __name__ == "__main__":
    unittest.main()
