"""Listing and selection: filters, --skip, --exact, --ignored and
--include-ignored, seen through --list and through runs."""

import re
import unittest

import cli_support
from cli_support import GOLDEN_TAVIK, PROBE, normalise, probe, run, unstable

PROBE_NAMES = [name.encode() for name in cli_support.PROBE_NAMES]
GOLDEN_NAMES = [name.encode() for name in cli_support.GOLDEN_NAMES]


def listing(names, benchmarks=()):
    """The pretty listing of `names` (all tests but `benchmarks`)."""
    lines = b"".join(
        name + (b": benchmark\n" if name in benchmarks else b": test\n") for name in names
    )
    tests = len(names) - len(benchmarks)
    counts = b"%d test%s, %d benchmark%s\n" % (
        tests, b"" if tests == 1 else b"s", len(benchmarks), b"" if len(benchmarks) == 1 else b"s",
    )
    return lines + (b"\n" if names else b"") + counts


class Listing(unittest.TestCase):
    def test_whole_probe_table(self):
        result = probe(["--list"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(
            result.stdout,
            listing(PROBE_NAMES, benchmarks=[b"bench_sum"]),
        )
        self.assertEqual(result.stdout[-23:], b"\n19 tests, 1 benchmark\n")
        self.assertEqual(result.stderr, b"")

    def test_golden_suite(self):
        result = run(GOLDEN_TAVIK, ["--list"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, listing(GOLDEN_NAMES))

    def test_terse_listing_has_no_count_line(self):
        result = probe(["--list", "-q", "unit::"])
        self.assertEqual(result.stdout, b"unit::nested::name: test\n")

    def test_listing_ignores_a_bad_thread_count(self):
        result = probe(["--list", "slow"], env={"GILD_TEST_THREADS": "0"})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, b"slow: test\n\n1 test, 0 benchmarks\n")

    def test_listing_counts_the_ignore_flags_left_after_selection(self):
        table = [
            ([], b'"tests": 2, "benchmarks": 1, "total": 3, "ignored": 2'),
            (["--include-ignored"], b'"tests": 2, "benchmarks": 1, "total": 3, "ignored": 0'),
            (["--ignored"], b'"tests": 2, "benchmarks": 0, "total": 2, "ignored": 0'),
        ]
        for extra, counts in table:
            with self.subTest(extra=extra):
                result = probe(
                    ["--list", "-Zunstable-options", "--format=json", *extra, "ignored_", "bench_"],
                    env=unstable(),
                )
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(
                    result.stdout.splitlines()[-1],
                    b'{ "type": "suite", "event": "completed", ' + counts + b" }",
                )

    def test_selections(self):
        table = [
            (GOLDEN_TAVIK, ["golden_s"], [b"golden_session_resume_empty", b"golden_setup",
                                           b"golden_stop_all", b"golden_stop_nonexistent"]),
            (GOLDEN_TAVIK, ["golden_s", "--exact"], []),
            (GOLDEN_TAVIK, ["--exact", "golden_setup"], [b"golden_setup"]),
            (GOLDEN_TAVIK, ["golden_deliver"], [b"golden_deliver", b"golden_deliver_no_target"]),
            (GOLDEN_TAVIK, ["golden_deliver", "--skip", "no_target"], [b"golden_deliver"]),
            (GOLDEN_TAVIK, ["--ignored"], []),
            (PROBE, ["unit", "weird"], [b"unit::nested::name", b'weird "name" <&>\tend']),
            (PROBE, ["\t"], [b'weird "name" <&>\tend']),
            (PROBE, ["--skip", "should_", "--skip", "fail_", "--skip", "pass", "--skip", "i",
                     "--skip", "_"],
             [b"slow"]),
            (PROBE, ["--exact", "--skip", "slow", "slow", "pass_quiet"], [b"pass_quiet"]),
            (PROBE, ["--ignored"], [b"ignored_plain", b"ignored_with_reason"]),
            (PROBE, ["--include-ignored", "ignored"], [b"ignored_plain", b"ignored_with_reason"]),
            (PROBE, ["-Z", "unstable-options", "--exclude-should-fail", "fail"],
             [b"fail_assert", b"fail_error_value", b"fail_quiet"]),
            (PROBE, ["UNIT"], []),
        ]
        for exe, args, names in table:
            with self.subTest(args=args):
                result = run(exe, ["--list", *args], env={"GILD_ALLOW_UNSTABLE": "1"})
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, listing(names))


class Runs(unittest.TestCase):
    def run_probe(self, args):
        result = probe(args, env={"GILD_TEST_THREADS": "1"})
        return result.returncode, normalise(result.stdout)

    def test_filter_that_matches_nothing(self):
        status, out = self.run_probe(["no_such_case"])
        self.assertEqual(status, 0)
        self.assertEqual(
            out,
            b"\nrunning 0 tests\n\ntest result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; "
            b"20 filtered out; finished in N.NNs\n\n",
        )

    def test_ignored_modes_decide_what_runs(self):
        # The ignored probe cases fail when they do run.
        table = [
            ([], b"test ignored_plain ... ignored\n"
                 b"test ignored_with_reason ... ignored, needs network\n",
             b"ok. 0 passed; 0 failed; 2 ignored; 0 measured; 18 filtered out"),
            (["--include-ignored"], b"test ignored_plain ... FAILED\n"
                                    b"test ignored_with_reason ... FAILED\n",
             b"FAILED. 0 passed; 2 failed; 0 ignored; 0 measured; 18 filtered out"),
            (["--ignored"], b"test ignored_plain ... FAILED\n"
                            b"test ignored_with_reason ... FAILED\n",
             b"FAILED. 0 passed; 2 failed; 0 ignored; 0 measured; 18 filtered out"),
        ]
        for extra, case_lines, summary in table:
            with self.subTest(extra=extra):
                status, out = self.run_probe([*extra, "ignored"])
                self.assertEqual(status, 0 if summary.startswith(b"ok") else 101)
                self.assertTrue(out.startswith(b"\nrunning 2 tests\n" + case_lines), out)
                self.assertTrue(
                    out.endswith(b"\ntest result: " + summary + b"; finished in N.NNs\n\n"), out
                )

    def test_only_ignored_when_none_is_marked(self):
        result = run(GOLDEN_TAVIK, ["--ignored"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(
            normalise(result.stdout),
            b"\nrunning 0 tests\n\ntest result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; "
            b"9 filtered out; finished in N.NNs\n\n",
        )

    def test_double_dash_makes_a_filter_not_a_listing(self):
        status, out = self.run_probe(["--", "--list"])
        self.assertEqual(status, 0)
        self.assertTrue(out.startswith(b"\nrunning 0 tests\n"), out)


_BENCH_NUMBERS = re.compile(rb"bench: +[\d,.]+ ns/iter \(\+/- [\d,.]+\)")


class BenchMode(unittest.TestCase):
    """--bench and --test decide what runs; crash_when_asked ends the
    process if its function is called, so an unrun case is proven unrun."""

    def test_what_runs_in_each_mode(self):
        table = [
            (["--bench"], ["bench_sum", "crash_when_asked", "pass_quiet"],
             b"test crash_when_asked ... ignored\n"
             b"test pass_quiet ... ignored\n"
             b"test bench_sum ... bench: N\n",
             b"ok. 0 passed; 0 failed; 2 ignored; 1 measured; 17 filtered out"),
            (["--bench", "--test"], ["bench_sum", "pass_quiet"],
             b"test pass_quiet ... ok\n"
             b"test bench_sum ... bench: N\n",
             b"ok. 1 passed; 0 failed; 0 ignored; 1 measured; 18 filtered out"),
            ([], ["bench_sum", "pass_quiet"],
             b"test bench_sum ... ok\n"
             b"test pass_quiet ... ok\n",
             b"ok. 2 passed; 0 failed; 0 ignored; 0 measured; 18 filtered out"),
        ]
        for extra, names, case_lines, summary in table:
            for threads in ("1", "2"):
                with self.subTest(extra=extra, threads=threads):
                    result = probe(
                        [*extra, "--exact", *names],
                        env={"GILD_TEST_THREADS": threads, "PROBE_CRASH": "segv"},
                    )
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(result.stderr, b"")
                    output = _BENCH_NUMBERS.sub(b"bench: N", normalise(result.stdout))
                    head = b"\nrunning %d tests\n" % len(names)
                    tail = b"\ntest result: " + summary + b"; finished in N.NNs\n\n"
                    self.assertTrue(output.startswith(head), output)
                    self.assertTrue(output.endswith(tail), output)
                    lines = output[len(head):len(output) - len(tail)]
                    if threads == "1":
                        self.assertEqual(lines, case_lines)
                    else:
                        # Several workers report in completion order.
                        self.assertEqual(sorted(lines.splitlines(True)),
                                         sorted(case_lines.splitlines(True)))


if __name__ == "__main__":
    unittest.main()
