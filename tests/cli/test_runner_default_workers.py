"""A suite's own worker count (RunOptions::test_threads) sets how many cases
run at once when neither --test-threads nor GILD_TEST_THREADS says; both win
over it. One worker runs the cases strictly one after another, several start
a batch before the first ends, which the json events show."""

import json
import tempfile
import unittest

from cli_support import RESOURCE_LOCKS, run, unstable


def started_before_first_end(args, env):
    """How many cases the run started before the first one ended."""
    with tempfile.TemporaryDirectory() as folder:
        result = run(RESOURCE_LOCKS, ["--format", "json", "-Z", "unstable-options", "free::", *args],
                     unstable({"RESOURCE_LOCKS_DIR": folder, **env}))
    events = [json.loads(line) for line in result.stdout.decode().splitlines()]
    tests = [e for e in events if e["type"] == "test"]
    return result, next(i for i, e in enumerate(tests) if e["event"] != "started")


class DefaultWorkers(unittest.TestCase):
    def test_the_suite_sets_the_default_and_the_command_line_and_environment_win(self):
        table = [
            # (suite's count, arguments, GILD_TEST_THREADS, cases started before the first end)
            ("1", [], None, 1),
            ("3", [], None, 3),
            ("1", ["--test-threads", "4"], None, 4),
            ("1", [], "4", 4),
            ("4", ["--test-threads", "1"], None, 1),
            ("4", [], "1", 1),
            ("4", ["--test-threads", "2"], "1", 2),
        ]
        for suite, args, variable, started in table:
            with self.subTest(suite=suite, args=args, variable=variable):
                env = {"RESOURCE_LOCKS_WORKERS": suite}
                if variable is not None:
                    env["GILD_TEST_THREADS"] = variable
                result, count = started_before_first_end(args, env)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(count, started)


if __name__ == "__main__":
    unittest.main()
