"""One worker against several: the order and shape of the pretty report's
case lines, and the sections that follow them."""

import unittest

from cli_support import fail_quiet_sections, normalise, probe, summary_line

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
    return fail_quiet_sections() + summary_line(3, 1, 2, 14)


def table_order_report():
    return b"\nrunning 6 tests\n" + b"".join(CASE_LINES_IN_TABLE_ORDER) + sections()


class OneWorker(unittest.TestCase):
    def test_cases_run_one_at_a_time_in_table_order(self):
        result = probe(FILTERS, env={"GILD_TEST_THREADS": "1"})
        self.assertEqual(result.returncode, 101, result.stderr)
        self.assertEqual(normalise(result.stdout), table_order_report())
        self.assertEqual(result.stderr, b"")

    def test_test_threads_option_wins_over_the_variable(self):
        result = probe(["--test-threads", "1", *FILTERS], env={"GILD_TEST_THREADS": "0"})
        self.assertEqual(result.returncode, 101, result.stderr)
        self.assertEqual(normalise(result.stdout), table_order_report())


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
                    + summary_line(2, 0, 0, 18),
                )


if __name__ == "__main__":
    unittest.main()
