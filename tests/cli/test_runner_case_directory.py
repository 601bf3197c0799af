"""The directory of the runner's own that each case's process gets in
process mode: the case's TMPDIR (its sandbox homes included) lies inside it,
so that cases using one fixed temporary name stay apart, and it goes with
everything in it after the case however the case ended. The case's record
travels through a file there, which no descriptor a case closes can take
away."""

import os
import unittest

from leftovers_runs import PROCESS, THREAD, LeftoversTest, mask_case_directories

SUMMARY = b"\ntest result: %s. %d passed; %d failed;"


class PrivateTemporaryDirectory(LeftoversTest):
    def test_nothing_is_left_in_tmpdir_however_the_case_ends(self):
        """leaves_files leaves a sandbox home with a file, a directory it may
        not write and a link to a directory outside, then passes, crashes or
        runs past its time limit."""
        table = [
            ("pass", 0, b"test leaves_files ... ok\n"),
            ("abort", 101, b"note: the test process was killed by signal 6 (SIGABRT)\n"),
            ("hang", 101, b"note: the test exceeded its time limit of 2 s\n"),
        ]
        outside = self.path("outside")
        os.mkdir(outside)
        with open(os.path.join(outside, "kept"), "w", encoding="utf-8") as kept:
            kept.write("kept\n")
        for end, status, shown in table:
            with self.subTest(end=end):
                tmpdir = self.path("tmp-" + end)
                os.mkdir(tmpdir)
                report = self.path("report-" + end)
                result = self.leftovers(["--exact", "leaves_files"], {
                    **PROCESS, "TMPDIR": tmpdir, "GILD_CASE_TIMEOUT": "2" if end == "hang" else "60",
                    "LEFTOVERS_END": end, "LEFTOVERS_OUTSIDE": outside, "LEFTOVERS_REPORT": report})
                self.assertEqual(result.status, status, result.stdout)
                self.assertEqual(result.stderr, b"")
                self.assertIn(shown, result.stdout)
                with open(report, encoding="utf-8") as lines:
                    case_tmpdir, home = lines.read().splitlines()
                # Its own, inside the run's TMPDIR, and the home inside that.
                self.assertEqual(os.path.dirname(os.path.dirname(case_tmpdir)), tmpdir)
                self.assertEqual(mask_case_directories(case_tmpdir.encode()),
                                 tmpdir.encode() + b"/gild-case-XXXXXX/tmp")
                self.assertEqual(os.path.dirname(home), case_tmpdir)
                self.assertEqual(os.listdir(tmpdir), [])
                self.assertEqual(os.listdir(outside), ["kept"])

    def test_cases_that_use_one_fixed_name_stay_apart(self):
        """fixed_name_a and fixed_name_b each hold $TMPDIR/leftovers-fixed-name
        until the other holds its own."""
        tmpdir = self.path("tmp")
        os.mkdir(tmpdir)
        rendezvous = self.path("rendezvous")
        os.mkdir(rendezvous)
        result = self.leftovers(["--test-threads", "2", "fixed_name_a", "fixed_name_b"], {
            **PROCESS, "TMPDIR": tmpdir, "GILD_CASE_TIMEOUT": "30", "LEFTOVERS_RENDEZVOUS": rendezvous})
        self.assertEqual(result.status, 0, result.stdout)
        self.assertEqual(result.stderr, b"")
        self.assertIn(SUMMARY % (b"ok", 2, 0), result.stdout)
        self.assertEqual(sorted(os.listdir(rendezvous)), ["a", "b"])
        self.assertEqual(os.listdir(tmpdir), [])


class CaseRecord(LeftoversTest):
    def test_a_case_that_closes_every_descriptor_above_2_passes(self):
        for how in ("close_range", "closefrom", "each"):
            for env, threads in ((PROCESS, "1"), (PROCESS, "3"), (THREAD, "1")):
                with self.subTest(how=how, mode=env["GILD_ISOLATION"], threads=threads):
                    result = self.leftovers(["--test-threads", threads, "closes_descriptors", "passes"],
                                            {**env, "LEFTOVERS_CLOSE": how})
                    self.assertEqual(result.status, 0, result.stdout)
                    self.assertEqual(result.stderr, b"")
                    self.assertIn(b"test closes_descriptors ... ok\n", result.stdout)
                    self.assertIn(SUMMARY % (b"ok", 2, 0), result.stdout)

    def test_a_record_that_cannot_be_written_fails_the_case_saying_why(self):
        """blocks_its_record puts a directory where its record would go."""
        tmpdir = self.path("tmp")
        os.mkdir(tmpdir)
        result = self.leftovers(["--exact", "blocks_its_record"], {**PROCESS, "TMPDIR": tmpdir})
        self.assertEqual(result.status, 101, result.stdout)
        self.assertEqual(result.stderr, b"")
        self.assertIn(b"---- blocks_its_record stdout ----\n"
                      b"error: cannot write the case's record in %s/gild-case-XXXXXX: AlreadyExists (os error 17): File exists\n"
                      b"note: the test process exited with status 101 without reporting a result\n"
                      % tmpdir.encode(), mask_case_directories(result.stdout))
        self.assertEqual(os.listdir(tmpdir), [])


if __name__ == "__main__":
    unittest.main()
