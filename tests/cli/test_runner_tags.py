"""Tags as data: the json listing shows each case's tags (and its serial
mark and resources) after its position, only when it has them; GILD_TAGS
selects by tag expression after the name filters and before the shards, and
a bad expression stops the run with one error line. Fixture and typed cases
take display names, and typed ones their types from an alias or in
parentheses."""

import unittest

from cli_support import TAGGED, run, unstable

NAMES = ["a fixture starts at one", "fast_and_slow", "fast_one", "holds a value::int",
         "holds a value::std::map<int, long>", 'holds the "db"', "net::fast", "net::quiet", "plain",
         "slow_one", "wide::long", "wide::short"]


def listed(env=None, args=()):
    result = run(TAGGED, ["--list", "--format", "terse", *args], env)
    return result, [line.removesuffix(": test") for line in result.stdout.decode().splitlines()]


class JsonListing(unittest.TestCase):
    def test_tags_serial_and_resources_follow_the_position(self):
        result = run(TAGGED, ["--list", "--format", "json", "-Z", "unstable-options"], unstable())
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines(keepends=True)
        head = b'{ "type": "test", "event": "discovered", "name": '
        self.assertEqual(lines[1], head + b'"a fixture starts at one", "ignore": false, "ignore_message": "", '
                         b'"source_path": "tests/probe/tagged.cpp", "start_line": 24, "start_col": 13, '
                         b'"end_line": 24, "end_col": 35, "tags": ["fixture"] }\n')
        self.assertEqual(lines[3], head + b'"fast_one", "ignore": false, "ignore_message": "", '
                         b'"source_path": "tests/probe/tagged.cpp", "start_line": 12, "start_col": 11, '
                         b'"end_line": 12, "end_col": 19, "tags": ["fast"] }\n')
        self.assertEqual(lines[6], head + b'"holds the \\"db\\"", "ignore": false, "ignore_message": "", '
                         b'"source_path": "tests/probe/tagged.cpp", "start_line": 19, "start_col": 11, '
                         b'"end_line": 19, "end_col": 17, "tags": ["db"], "serial": true, '
                         b'"resources": ["db"] }\n')
        self.assertEqual(lines[7], head + b'"net::fast", "ignore": false, "ignore_message": "", '
                         b'"source_path": "tests/probe/tagged.cpp", "start_line": 16, "start_col": 13, '
                         b'"end_line": 16, "end_col": 17, "tags": ["net", "fast"] }\n')
        # A case without marks keeps the line it always had.
        self.assertEqual(lines[9], head + b'"plain", "ignore": false, "ignore_message": "", '
                         b'"source_path": "tests/probe/tagged.cpp", "start_line": 11, "start_col": 11, '
                         b'"end_line": 11, "end_col": 16 }\n')


class Names(unittest.TestCase):
    def test_every_macro_gives_its_display_name_and_the_run_passes(self):
        result, got = listed()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(got, NAMES)
        result = run(TAGGED, ["--format", "terse"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"12 passed; 0 failed", result.stdout)


class Selection(unittest.TestCase):
    def test_expressions_select_by_and_or_and_not(self):
        table = [
            (None, NAMES),
            ("", NAMES),
            ("[fast]", ["fast_and_slow", "fast_one", "net::fast"]),
            ("[FAST]", ["fast_and_slow", "fast_one", "net::fast"]),
            ("[fast][slow]", ["fast_and_slow"]),
            ("[fast]~[slow]", ["fast_one", "net::fast"]),
            ("[slow],[db]", ["fast_and_slow", 'holds the "db"', "slow_one"]),
            ("~[net]", [name for name in NAMES if not name.startswith("net::")]),
            ("[typed],[fixture]", ["a fixture starts at one", "holds a value::int",
                                   "holds a value::std::map<int, long>"]),
            ("[fast]~[net], [db]", ["fast_and_slow", "fast_one", 'holds the "db"']),
            ("[nothing]", []),
        ]
        for expression, names in table:
            with self.subTest(expression=expression):
                env = {} if expression is None else {"GILD_TAGS": expression}
                result, got = listed(env)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(got, names)

    def test_after_the_name_filters_and_before_the_shards(self):
        table = [
            (["net"], {}, ["net::fast"]),
            (["--skip", "net"], {}, ["fast_and_slow", "fast_one"]),
            ([], {"GILD_TOTAL_SHARDS": "2", "GILD_SHARD_INDEX": "0"}, ["fast_and_slow", "net::fast"]),
            ([], {"GILD_TOTAL_SHARDS": "2", "GILD_SHARD_INDEX": "1"}, ["fast_one"]),
        ]
        for args, env, names in table:
            with self.subTest(args=args, env=env):
                result, got = listed({"GILD_TAGS": "[fast]", **env}, args)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(got, names)

    def test_a_run_counts_the_others_as_filtered_out(self):
        result = run(TAGGED, ["--format", "terse"], {"GILD_TAGS": "[db]"})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"1 passed; 0 failed; 0 ignored; 0 measured; 11 filtered out", result.stdout)

    def test_a_bad_expression_stops_with_one_error_line(self):
        for value in ("fast", "[fast", "[]", "[a],", "[a] b", "~"):
            for args in ([], ["--list"]):
                with self.subTest(value=value, args=args):
                    result = run(TAGGED, args, {"GILD_TAGS": value})
                    self.assertEqual(result.returncode, 101)
                    self.assertEqual(result.stdout, b"")
                    self.assertEqual(result.stderr, b"error: GILD_TAGS is `" + value.encode() +
                                     b"`, should be tags in brackets: `[a][b]` for both, `[a],[b]` for "
                                     b"either, `~[a]` for without.\n")


if __name__ == "__main__":
    unittest.main()
