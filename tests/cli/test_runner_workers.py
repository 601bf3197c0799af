"""One worker against several: the order and shape of the pretty report's
case lines, and the sections that follow them."""

import unittest

from runner_support import HINT, normalise, probe, probe_body_line

FILTERS = ["pass_", "fail_quiet", "ignored"]

CASE_LINES_IN_TABLE_ORDER = [
    b"test fail_quiet ... FAILED\n",
    b"test ignored_plain ... ignored\n",
    b"test ignored_with_reason ... ignored, needs network\n",
    b"test pass_invalid_utf8 ... ok\n",
    b"test pass_prints ... ok\n",
    b"test pass_quiet ... ok\n",
]


def sections():
    return (
        b"\nfailures:\n\n"
        b"---- fail_quiet stdout ----\n"
        b"\nthread 'fail_quiet' (TID) failed at tests/probe/probe.cpp:%d:COL:\n"
        b"quiet failure\n" % probe_body_line("fail_quiet")
        + HINT
        + b"\n"
        b"\nfailures:\n"
        b"    fail_quiet\n"
        b"\ntest result: FAILED. 3 passed; 1 failed; 2 ignored; 0 measured; 14 filtered out; "
        b"finished in N.NNs\n\n"
    )


class OneWorker(unittest.TestCase):
    def test_cases_run_one_at_a_time_in_table_order(self):
        result = probe(FILTERS, env={"GILD_TEST_THREADS": "1"})
        self.assertEqual(result.returncode, 101, result.stderr)
        self.assertEqual(
            normalise(result.stdout),
            b"\nrunning 6 tests\n" + b"".join(CASE_LINES_IN_TABLE_ORDER) + sections(),
        )
        self.assertEqual(result.stderr, b"")

    def test_test_threads_option_wins_over_the_variable(self):
        result = probe(["--test-threads", "1", *FILTERS], env={"GILD_TEST_THREADS": "0"})
        self.assertEqual(result.returncode, 101, result.stderr)
        self.assertEqual(
            normalise(result.stdout),
            b"\nrunning 6 tests\n" + b"".join(CASE_LINES_IN_TABLE_ORDER) + sections(),
        )


class SeveralWorkers(unittest.TestCase):
    def test_same_lines_and_sections_in_completion_order(self):
        result = probe(FILTERS, env={"GILD_TEST_THREADS": "4"})
        self.assertEqual(result.returncode, 101, result.stderr)
        out = normalise(result.stdout)
        head = b"\nrunning 6 tests\n"
        self.assertTrue(out.startswith(head), out)
        body = out[len(head):]
        case_lines = body[: body.index(b"\nfailures:")].splitlines(keepends=True)
        # Each line is whole: name and result are written together.
        self.assertCountEqual(case_lines, CASE_LINES_IN_TABLE_ORDER)
        self.assertEqual(body[len(b"".join(case_lines)):], sections())

    def test_a_slow_case_reports_after_a_later_fast_one(self):
        table = [
            ("1", [b"test slow ... ok\n", b"test unit::nested::name ... ok\n"]),
            ("+3", [b"test unit::nested::name ... ok\n", b"test slow ... ok\n"]),
            ("2", [b"test unit::nested::name ... ok\n", b"test slow ... ok\n"]),
        ]
        for threads, lines in table:
            with self.subTest(threads=threads):
                result = probe(
                    ["slow", "unit::"],
                    env={"GILD_TEST_THREADS": threads, "PROBE_SLOW_MS": "700"},
                )
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(
                    normalise(result.stdout),
                    b"\nrunning 2 tests\n"
                    + b"".join(lines)
                    + b"\ntest result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; "
                    b"18 filtered out; finished in N.NNs\n\n",
                )


if __name__ == "__main__":
    unittest.main()
