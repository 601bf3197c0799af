"""Cases that share a named resource never run at once, a serial case runs
alone, and the others go on beside them: the resource_locks suite's cases
fail when they find themselves side by side, and the json events of each run
show every case's span from its start to its end. Fail-fast, time limits,
shuffling and process isolation keep the locks."""

import json
import tempfile
import unittest

from cli_support import RESOURCE_LOCKS, run, unstable

RUNS = 8
WORKERS = "8"

DB = ["db::a", "db::b", "db::c", "db::d", "db::fails", "db::hangs", "db_and_port"]
PORT = ["db_and_port", "port::a", "port::b", "port::c"]
SERIAL = ["serial::first", "serial::second"]
FREE = ["free::a", "free::b", "free::c", "free::d", "free::e", "free::f"]
ALL = sorted(set(DB + PORT + SERIAL + FREE))


def locks_run(args=(), env=None, workers=WORKERS):
    with tempfile.TemporaryDirectory() as folder:
        extra = unstable({"RESOURCE_LOCKS_DIR": folder, **(env or {})})
        return run(RESOURCE_LOCKS, ["--test-threads", workers, "--format", "json", "-Z", "unstable-options",
                                    *args], extra)


def events(result):
    return [json.loads(line) for line in result.stdout.decode().splitlines()]


def spans(test, result):
    """Each case's (start, end) as places in the run's events, and its outcome."""
    started, ended, outcomes = {}, {}, {}
    for place, event in enumerate(events(result)):
        if event["type"] != "test":
            continue
        if event["event"] == "started":
            started[event["name"]] = place
        else:
            ended[event["name"]] = place
            outcomes[event["name"]] = event["event"]
    test.assertEqual(set(started), set(ended), result.stdout)
    return {name: (started[name], ended[name]) for name in started}, outcomes


def overlap(a, b):
    return a[0] < b[1] and b[0] < a[1]


class Locks(unittest.TestCase):
    def assert_kept(self, spans_by_name, group):
        held = [name for name in group if name in spans_by_name]
        for i, first in enumerate(held):
            for second in held[i + 1:]:
                self.assertFalse(overlap(spans_by_name[first], spans_by_name[second]), (first, second))

    def assert_serial_alone(self, spans_by_name):
        for serial in SERIAL:
            if serial not in spans_by_name:
                continue
            for other, span in spans_by_name.items():
                if other != serial:
                    self.assertFalse(overlap(spans_by_name[serial], span), (serial, other))

    def assert_run_keeps_locks(self, result):
        spans_by_name, outcomes = spans(self, result)
        self.assert_kept(spans_by_name, DB)
        self.assert_kept(spans_by_name, PORT)
        self.assert_serial_alone(spans_by_name)
        return spans_by_name, outcomes

    def test_many_runs_on_threads_and_in_processes_never_overlap(self):
        table = [
            ("threads", [], {}),
            ("processes", [], {"GILD_ISOLATION": "process"}),
            ("shuffled", ["--shuffle-seed", "{seed}"], {}),
            ("shuffled processes", ["--shuffle-seed", "{seed}"], {"GILD_ISOLATION": "process"}),
        ]
        for label, args, env in table:
            for attempt in range(RUNS):
                with self.subTest(label, attempt=attempt):
                    result = locks_run([arg.format(seed=attempt + 1) for arg in args], env)
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    spans_by_name, outcomes = self.assert_run_keeps_locks(result)
                    self.assertEqual(sorted(outcomes), ALL)
                    self.assertEqual(set(outcomes.values()), {"ok"})

    def test_cases_passed_over_keep_their_order(self):
        for attempt in range(RUNS):
            with self.subTest(attempt=attempt):
                result = locks_run()
                self.assertEqual(result.returncode, 0, result.stderr)
                spans_by_name, _ = spans(self, result)
                # db_and_port waits for either lock, so it may start after
                # later cases of one of them.
                for group in (DB[:-1], PORT[1:], FREE, SERIAL):
                    starts = [spans_by_name[name][0] for name in group]
                    self.assertEqual(starts, sorted(starts), group)

    def test_one_worker_runs_in_table_order(self):
        result = locks_run(workers="1")
        self.assertEqual(result.returncode, 0, result.stderr)
        started = [e["name"] for e in events(result) if e["type"] == "test" and e["event"] == "started"]
        self.assertEqual(started, ALL)

    def test_fail_fast_stops_with_the_locks_kept(self):
        for env in ({}, {"GILD_ISOLATION": "process"}):
            with self.subTest(**env):
                result = locks_run(["--fail-fast", "db::"], {"RESOURCE_LOCKS_FAIL": "1", **env})
                self.assertEqual(result.returncode, 101, result.stderr)
                spans_by_name, outcomes = self.assert_run_keeps_locks(result)
                self.assertEqual(outcomes, {"db::a": "ok", "db::b": "ok", "db::c": "ok", "db::d": "ok",
                                            "db::fails": "failed"})

    def test_a_case_ended_at_its_time_limit_frees_its_resource(self):
        # On a thread the case is left behind at its limit; in a process it
        # is ended. Either way the cases that wait for its lock go on.
        for isolation in ("thread", "process"):
            with self.subTest(isolation):
                result = locks_run(["db"], {"RESOURCE_LOCKS_HANG": "1", "GILD_ISOLATION": isolation,
                                            "GILD_CASE_TIMEOUT": "1"})
                self.assertEqual(result.returncode, 101, result.stderr)
                spans_by_name, outcomes = self.assert_run_keeps_locks(result)
                self.assertEqual(outcomes.pop("db::hangs"), "failed")
                self.assertEqual(set(outcomes.values()), {"ok"})
                self.assertEqual(sorted(outcomes), ["db::a", "db::b", "db::c", "db::d", "db::fails", "db_and_port"])
                self.assertGreater(spans_by_name["db_and_port"][0], spans_by_name["db::hangs"][1])

if __name__ == "__main__":
    unittest.main()
