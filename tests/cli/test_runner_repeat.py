"""GILD_REPEAT: the selection in rounds, each with its own summary; status
101 when any round failed; `until-fail` stops after the first failed round.
A json stream's rounds follow one another; a JUnit document stays one, each
round a <testsuite>. A shuffled round k uses the run's seed plus k."""

import json
import re
import tempfile
import unittest
from pathlib import Path
from xml.etree import ElementTree

from cli_support import PROBE, REPORTED, check_junit_schema, normalise, run, unstable

PASSING = ["--test-threads=1", "--exact", "passes", "flaky", "skips_at_run_time"]


class Rounds(unittest.TestCase):
    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="repeat-"))
        self.counter = self.root / "passes-left"
        self.addCleanup(lambda: [p.unlink() for p in self.root.iterdir()] and None or self.root.rmdir())

    def flaky_after(self, passes):
        """The flaky case passes `passes` times, then fails once."""
        self.counter.write_text(str(passes))
        return {"REPORTED_FLAKY_FILE": str(self.counter)}

    def test_each_round_is_a_whole_report(self):
        one = run(REPORTED, PASSING)
        self.assertEqual(one.returncode, 0, one.stderr)
        for rounds in (1, 2, 3):
            with self.subTest(rounds=rounds):
                repeated = run(REPORTED, PASSING, env={"GILD_REPEAT": str(rounds)})
                self.assertEqual(repeated.returncode, 0, repeated.stderr)
                self.assertEqual(normalise(repeated.stdout), normalise(one.stdout) * rounds)
                self.assertEqual(repeated.stderr, b"")

    def test_a_failed_round_fails_the_run_and_until_fail_stops_there(self):
        summaries = re.compile(rb"test result: (\w+)\.")
        rows = [
            ("4", 1, [b"ok", b"FAILED", b"ok", b"ok"]),
            ("until-fail", 2, [b"ok", b"ok", b"FAILED"]),
            ("until-fail", 0, [b"FAILED"]),
        ]
        for value, passes, verdicts in rows:
            with self.subTest(repeat=value, passes=passes):
                result = run(REPORTED, PASSING, env={"GILD_REPEAT": value, **self.flaky_after(passes)})
                self.assertEqual(result.returncode, 101, result.stderr)
                self.assertEqual(summaries.findall(result.stdout), verdicts)
                self.assertEqual(result.stdout.count(b"\nrunning 3 tests\n"), len(verdicts))

    def test_json_rounds_follow_one_another(self):
        result = run(REPORTED, ["-Zunstable-options", "--format=json", *PASSING],
                     env=unstable({"GILD_REPEAT": "2", **self.flaky_after(1)}))
        self.assertEqual(result.returncode, 101)
        suites = [(e["event"], e.get("test_count")) for e in map(json.loads, result.stdout.splitlines())
                  if e["type"] == "suite"]
        self.assertEqual(suites, [("started", 3), ("ok", None), ("started", 3), ("failed", None)])

    def test_a_junit_document_stays_one_with_a_suite_per_round(self):
        document = self.root / "test.xml"
        result = run(REPORTED, ["-Zunstable-options", "--format=junit", *PASSING],
                     env=unstable({"GILD_REPEAT": "3", "GILD_JUNIT_FILE": str(document), **self.flaky_after(1)}))
        self.assertEqual(result.returncode, 101)
        self.assertEqual(result.stdout.count(b"<?xml"), 1)
        self.assertTrue(result.stdout.endswith(b"</testsuite></testsuites>\n"), result.stdout)
        self.assertEqual(result.stdout.count(b"\n"), 1)
        for name, data in (("standard output", result.stdout), ("result file", document.read_bytes())):
            with self.subTest(document=name):
                check_junit_schema(self, data)
                suites = ElementTree.fromstring(data)
                self.assertEqual([(s.get("id"), s.get("failures"), s.get("tests")) for s in suites],
                                 [("0", "0", "3"), ("1", "1", "3"), ("2", "0", "3")])

    def test_one_round_is_the_run_without_the_variable(self):
        for args, env in ((["-Zunstable-options", "--format=junit", *PASSING], unstable()), (PASSING, {})):
            with self.subTest(args=args[:2]):
                plain = run(REPORTED, args, env=env)
                once = run(REPORTED, args, env={**env, "GILD_REPEAT": "1"})
                self.assertEqual(normalise(once.stdout), normalise(plain.stdout))

    def test_a_shuffled_round_uses_the_seed_plus_its_number(self):
        def order(stdout):
            return re.findall(rb"^test (\S+) \.\.\.", stdout, re.M)

        args = ["-Zunstable-options", "--test-threads=1"]
        seeds = [run(PROBE, [*args, "--shuffle-seed", str(7 + k)], env=unstable()) for k in range(3)]
        repeated = run(PROBE, [*args, "--shuffle-seed", "7"], env=unstable({"GILD_REPEAT": "3"}))
        rounds = repeated.stdout.split(b"\nrunning ")[1:]
        self.assertEqual(len(rounds), 3)
        self.assertEqual([order(r) for r in rounds], [order(s.stdout) for s in seeds])
        self.assertEqual(len({tuple(order(r)) for r in rounds}), 3, "three seeds, three orders")

    def test_bad_values_stop_before_anything_runs(self):
        for value in ("0", "-1", "", "until_fail", "two"):
            with self.subTest(value=value):
                result = run(REPORTED, PASSING, env={"GILD_REPEAT": value})
                self.assertEqual(result.returncode, 101)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr, b"error: GILD_REPEAT is `%s`, should be a positive number or "
                                                b"`until-fail`.\n" % value.encode())

    def test_a_listing_has_no_rounds(self):
        plain = run(REPORTED, ["--list"])
        self.assertEqual(run(REPORTED, ["--list"], env={"GILD_REPEAT": "3"}).stdout, plain.stdout)


if __name__ == "__main__":
    unittest.main()
