"""GILD_SLOWEST=N: the N slowest cases of a run and their times on standard
error after the run, standard output keeping its bytes."""

import re
import unittest

from cli_support import DAILY, mask_run_time, run

# One worker, so that a sleeper's time is its own and the order is the sleeps'.
ONE_WORKER = {"GILD_TEST_THREADS": "1"}
SLEEPERS = ["sleeps", "passes"]
_TIME = re.compile(rb" *(\d+)\.(\d{3})s ")


def daily(args, env=None):
    return run(DAILY, args, {**ONE_WORKER, **(env or {})})


def masked(lines):
    """The lines with each time and the spaces that align it masked."""
    return _TIME.sub(b"    N.NNNs ", lines)


def times(lines):
    return [int(whole) * 1000 + int(fraction) for whole, fraction in _TIME.findall(lines)]


class Slowest(unittest.TestCase):
    def test_the_slowest_cases_follow_the_run_on_standard_error(self):
        plain = daily(SLEEPERS, {"DAILY_SLEEP": "1"})
        result = daily(SLEEPERS, {"DAILY_SLEEP": "1", "GILD_SLOWEST": "2"})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(plain.stderr, b"")
        self.assertEqual(masked(result.stderr),
                         b"slowest cases (2 of 3):\n"
                         b"    N.NNNs sleeps_long\n"
                         b"    N.NNNs sleeps_short\n")
        long_time, short_time = times(result.stderr)
        self.assertGreaterEqual(long_time, 900)
        self.assertGreaterEqual(short_time, 450)
        self.assertEqual(mask_run_time(result.stdout), mask_run_time(plain.stdout))

    def test_what_is_counted_and_shown(self):
        table = [
            # More than ran: every case that ran, the skipped one left out.
            (["skips", "passes", "fails_always"], "10", {},
             b"slowest cases (2 of 2):\n    N.NNNs fails_always\n    N.NNNs passes\n"),
            # With --report-time the case's own time, as the report shows it.
            (["-Z", "unstable-options", "--report-time", "passes"], "1", {"GILD_ALLOW_UNSTABLE": "1"},
             b"slowest cases (1 of 1):\n    N.NNNs passes\n"),
            (["skips"], "3", {}, b""),
            (["passes"], "0", {}, b""),
            (["passes"], "", {}, b""),
        ]
        for args, count, env, expected in table:
            with self.subTest(args=args, count=count):
                result = daily(args, {"GILD_SLOWEST": count, **env})
                self.assertEqual(masked(result.stderr), expected)
                shown = times(result.stderr)
                self.assertEqual(shown, sorted(shown, reverse=True))

    def test_ties_are_in_byte_order_of_the_names(self):
        # Equal times are rare with a clock this fine; the order of the list
        # always holds: slower first, then names.
        result = daily(["fails", "passes"], {"GILD_SLOWEST": "9"})
        self.assertEqual(result.returncode, 101)
        rows = [line.split(b" ")[-1] for line in result.stderr.splitlines()[1:]]
        pairs = list(zip(times(result.stderr), rows))
        self.assertEqual(pairs, sorted(pairs, key=lambda pair: (-pair[0], pair[1])))
        self.assertEqual(sorted(rows),
                         [b"also_fails_until_mended", b"fails_always", b"fails_until_mended", b"passes"])

    def test_a_bad_count_stops_the_run(self):
        for value in ("x", "-1", "2 ", "99999999999999999999"):
            with self.subTest(value=value):
                result = daily(["passes"], {"GILD_SLOWEST": value})
                self.assertEqual(result.returncode, 101)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr,
                                 b"error: GILD_SLOWEST is `%s`, should be a number of cases.\n"
                                 % value.encode())


if __name__ == "__main__":
    unittest.main()
