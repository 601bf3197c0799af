"""A case that ends the whole process: what it printed reaches standard
output before the failure report, and the process dies by its signal."""

import signal
import unittest

from cli_support import normalise, probe, probe_name_line

CRASH_ROW_LINE = probe_name_line("crash_when_asked")


class Crash(unittest.TestCase):
    def test_captured_output_comes_out_before_the_report(self):
        table = [
            ("terminate", signal.SIGABRT),
            ("segv", signal.SIGSEGV),
        ]
        for how, dying_signal in table:
            for threads, case_line in (("1", b"test crash_when_asked ... "), ("2", b"")):
                with self.subTest(how=how, threads=threads):
                    result = probe(
                        ["--exact", "crash_when_asked"],
                        env={"PROBE_CRASH": how, "GILD_TEST_THREADS": threads},
                    )
                    self.assertEqual(result.returncode, -dying_signal, result.stderr)
                    self.assertEqual(
                        result.stdout, b"\nrunning 1 test\n" + case_line + b"about to crash"
                    )
                    # The report names the case; without a position of its own
                    # it carries the entry's.
                    self.assertTrue(
                        normalise(result.stderr).startswith(
                            b"\nthread 'crash_when_asked' (TID) failed at tests/probe/probe.cpp:%d:COL:\n"
                            % CRASH_ROW_LINE
                        ),
                        result.stderr,
                    )

    def test_without_the_variable_the_case_passes(self):
        result = probe(["--exact", "crash_when_asked"], env={"GILD_TEST_THREADS": "1"})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"test crash_when_asked ... ok\n", result.stdout)
        self.assertNotIn(b"about to crash", result.stdout)


if __name__ == "__main__":
    unittest.main()
