"""The scripts around sharded runs: check-shard-results, the CI check of a
sharded golden run, passes on the files that three real shards write in
Bazel's layout and fails when a case is missing, doubled or failed;
merge-junit joins the shards' files into the document of the whole run."""

import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from xml.etree import ElementTree

from cli_support import GOLDEN_TAVIK, HINT, PROBE, ROOT, TAVIK_BUILT, check_junit_schema, run

CHECK = ROOT / "scripts" / "check-shard-results"
MERGE = ROOT / "scripts" / "merge-junit"


def check(shards, testlogs):
    return subprocess.run([sys.executable, str(CHECK), str(shards), str(testlogs)], capture_output=True,
                          timeout=60)


class CheckShardResults(unittest.TestCase):
    def setUp(self):
        self.testlogs = Path(tempfile.mkdtemp(prefix="testlogs-"))
        self.addCleanup(shutil.rmtree, self.testlogs)
        for index in range(3):
            shard = self.testlogs / ("shard_%d_of_3" % (index + 1))
            shard.mkdir()
            result = run(GOLDEN_TAVIK, [], cwd=ROOT, env={
                "TAVIK_BINARY": TAVIK_BUILT, "TEST_TOTAL_SHARDS": "3", "TEST_SHARD_INDEX": str(index),
                "XML_OUTPUT_FILE": str(shard / "test.xml")})
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_three_real_shards_pass(self):
        result = check(3, self.testlogs)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, b"9 golden cases in 3 shards, each exactly once, none failed\n")

    def test_a_missing_or_doubled_case_fails(self):
        first = self.testlogs / "shard_1_of_3" / "test.xml"
        second = self.testlogs / "shard_2_of_3" / "test.xml"
        shutil.copyfile(first, second)
        result = check(3, self.testlogs)
        self.assertEqual(result.returncode, 1)
        # Shard 1 holds positions 0, 3 and 6; shard 2's cases are gone.
        self.assertIn(b"golden_list_empty is in 2 shards [1, 2], not in exactly one\n", result.stderr)
        self.assertIn(b"golden_session_resume_empty is in 0 shards [], not in exactly one\n", result.stderr)

    def test_a_failed_case_or_an_unreadable_file_fails(self):
        document = self.testlogs / "shard_3_of_3" / "test.xml"
        text = document.read_bytes()
        passed = re.search(rb'name="golden_setup" time="[0-9.]+"/>', text)
        self.assertIsNotNone(passed, text)
        document.write_bytes(text.replace(passed.group(0),
                                          passed.group(0)[:-2] + b'><failure type="assert"/></testcase>'))
        result = check(3, self.testlogs)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, b"check-shard-results: golden_setup failed in shard 3\n")

        document.write_bytes(text[:40])
        self.assertEqual(check(3, self.testlogs).returncode, 1)

    def test_a_different_shard_count_finds_no_files(self):
        result = check(2, self.testlogs)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"shard_1_of_2/test.xml", result.stderr)


def comparable_output(text):
    """Captured output without what differs between processes: thread ids,
    and the backtrace note that only a process's first failure carries."""
    if text is None:
        return None
    return re.sub(r"\(\d+\) failed at ", "(TID) failed at ", text).replace(HINT.decode(), "")


def case_facts(suite):
    """What each test case says, without its order."""
    facts = []
    for case in suite.iter("testcase"):
        failure = case.find("failure")
        output = case.find("system-out")
        # Times are each run's own.
        facts.append((case.get("classname"), case.get("name"), float(case.get("time")) >= 0,
                      None if failure is None else sorted(failure.attrib.items()),
                      None if failure is None else failure.text,
                      None if output is None else comparable_output(output.text)))
    return sorted(facts, key=repr)


class MergeJunit(unittest.TestCase):
    def test_merged_shards_are_the_whole_run_but_for_the_order(self):
        with tempfile.TemporaryDirectory(prefix="merge-") as root:
            whole = Path(root, "whole.xml")
            run(PROBE, ["--show-output"], env={"GILD_JUNIT_FILE": str(whole)})
            shards = []
            for index in range(3):
                shards.append(Path(root, "shard-%d.xml" % index))
                run(PROBE, ["--show-output"], env={
                    "GILD_TOTAL_SHARDS": "3", "GILD_SHARD_INDEX": str(index), "GILD_JUNIT_FILE": str(shards[-1])})
            merged = Path(root, "merged.xml")
            result = subprocess.run([sys.executable, str(MERGE), str(merged), *map(str, shards)],
                                    capture_output=True, timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)

            expected = ElementTree.parse(whole).getroot()[0]
            got_root = ElementTree.parse(merged).getroot()
            self.assertEqual([child.tag for child in got_root], ["testsuite"])
            got = got_root[0]
            self.assertEqual({**got.attrib, "time": None}, {**expected.attrib, "time": None})
            shard_times = [float(ElementTree.parse(shard).getroot()[0].get("time")) for shard in shards]
            self.assertAlmostEqual(float(got.get("time")), sum(shard_times), places=6)
            # Failures and ignored cases come from more than one shard, so the sums show.
            self.assertGreater(int(got.get("failures")), 2)
            self.assertGreater(int(got.get("skipped")), 1)
            self.assertEqual(case_facts(got), case_facts(expected))
            self.assertEqual([child.tag for child in got][-2:], ["system-out", "system-err"])
            check_junit_schema(self, merged)

    def test_an_unreadable_shard_is_an_error(self):
        with tempfile.TemporaryDirectory(prefix="merge-") as root:
            broken = Path(root, "broken.xml")
            broken.write_bytes(b"<testsuites><testsuite")
            result = subprocess.run([sys.executable, str(MERGE), str(Path(root, "out.xml")), str(broken)],
                                    capture_output=True, timeout=60)
            self.assertEqual(result.returncode, 1)
            self.assertTrue(result.stderr.startswith(b"merge-junit: "), result.stderr)
            self.assertFalse(Path(root, "out.xml").exists())


if __name__ == "__main__":
    unittest.main()
