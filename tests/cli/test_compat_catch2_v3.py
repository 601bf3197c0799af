"""Catch2 v3's names under gild::catch2, checked against Catch2's documentation
(no Debian package holds v3): the split headers, ContainsSubstring,
Catch::Approx, SKIP and a main of the suite's own that prints a banner
before Catch::Session().run, which CTest's discovery reads past. Tags are
data: shown in the json listing, [#name] a resource, [serial] a serial
mark, [.] hidden, all selectable with GILD_TAGS. A construct the header does
not map stops the build with a message that names it."""

import json
import os
import shlex
import subprocess
import tempfile
import unittest
from pathlib import Path

from cli_support import ROOT, clean_environment, executable
from test_compat_catch2_ported import BUILD, CTEST, ctest_names

PORTED_CATCH2_V3 = executable("PORTED_CATCH2_V3", "ported_catch2_v3")
BANNER = "inventory checks, v3 layout\n"
NAMES = [
    "v3: Approx is Catch's",
    "v3: a case that skips itself",
    "v3: a hidden case",
    "v3: counts of any width - int",
    "v3: counts of any width - long",
    "v3: nothing else runs beside this one",
    "v3: substrings are matched",
    "v3: the shared file is removed",
    "v3: the shared file is written",
    "v3: values from a generator",
]
CXX = os.environ.get("CXX_COMPILER", "c++")
INCLUDES = [d for d in os.environ.get("COMPAT_INCLUDE_DIRS", "").split(";") if d]


def v3(args=(), extra=None):
    return subprocess.run([PORTED_CATCH2_V3, *args], env=clean_environment(extra), cwd=BUILD, capture_output=True,
                          text=True, stdin=subprocess.DEVNULL, timeout=120)


def json_lines(stdout):
    return [json.loads(line) for line in stdout.splitlines() if line.startswith("{")]


class CatchTwoVersionThree(unittest.TestCase):
    def test_the_banner_comes_first_and_every_case_is_listed(self):
        listed = v3(["--list", "--format", "terse"])
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(listed.stdout, BANNER + "".join(name + ": test\n" for name in NAMES))

    def test_ctest_reads_past_the_banner(self):
        status, names = ctest_names("^ported_catch2_v3$", "ported_catch2_v3.")
        self.assertEqual(status, 0)
        self.assertEqual(names, sorted(name + " (Disabled)" if name == "v3: a hidden case" else name
                                       for name in NAMES))

    def test_skip_and_hidden_cases_are_ignored_with_their_reasons(self):
        ran = v3(["-Z", "unstable-options", "--format", "json"], {"GILD_ALLOW_UNSTABLE": "1"})
        self.assertEqual(ran.returncode, 0, ran.stdout + ran.stderr)
        self.assertTrue(ran.stdout.startswith(BANNER))
        results = {event["name"]: (event["event"], event.get("message"))
                   for event in json_lines(ran.stdout) if event.get("type") == "test" and "started" != event["event"]}
        self.assertEqual(results, {
            **{name: ("ok", None) for name in NAMES},
            "v3: a case that skips itself": ("ignored", "the stock service is not running"),
            "v3: a hidden case": ("ignored", "hidden by its tag [.]"),
        })

    def test_a_hidden_case_runs_when_asked_for_and_fails(self):
        ran = v3(["--include-ignored", "--exact", "v3: a hidden case"])
        self.assertEqual(ran.returncode, 101)
        self.assertIn("failed explicitly: runs only when asked for\n", ran.stdout)


class FrameworksOwnOptions(unittest.TestCase):
    def test_catch2_and_doctest_flags_are_unrecognized_options(self):
        ported_doctest = executable("PORTED_DOCTEST", "ported_doctest")
        table = [
            (PORTED_CATCH2_V3, ["--reporter", "junit"], "reporter"),
            (PORTED_CATCH2_V3, ["-s"], "s"),
            (PORTED_CATCH2_V3, ["[v3]"], None),
            (ported_doctest, ["--test-case=pushing*"], "test-case"),
            (ported_doctest, ["-ltc"], "l"),
        ]
        for suite, arguments, option in table:
            with self.subTest(arguments=arguments):
                ran = subprocess.run([suite, *arguments], env=clean_environment(), cwd=BUILD, capture_output=True,
                                     text=True, stdin=subprocess.DEVNULL, timeout=60)
                if option is None:
                    # A Catch2 test selection is a name filter like any other: no name holds it.
                    self.assertEqual(ran.returncode, 0, ran.stderr)
                    self.assertIn("\nrunning 0 tests\n", ran.stdout)
                    continue
                self.assertEqual(ran.returncode, 101)
                self.assertEqual(ran.stderr, "error: Unrecognized option: '%s'\n" % option)


class Tags(unittest.TestCase):
    def test_the_json_listing_shows_tags_resources_and_serial_marks(self):
        listed = v3(["-Z", "unstable-options", "--format", "json", "--list"], {"GILD_ALLOW_UNSTABLE": "1"})
        self.assertEqual(listed.returncode, 0, listed.stderr)
        rows = {row["name"]: row for row in json_lines(listed.stdout) if row.get("event") == "discovered"}
        shared = rows["v3: the shared file is written"]
        self.assertEqual((shared["tags"], shared["resources"], shared.get("serial")),
                         (["v3", "#shared_file"], ["shared_file"], None))
        alone = rows["v3: nothing else runs beside this one"]
        self.assertEqual((alone["tags"], alone.get("resources"), alone["serial"]), (["v3", "serial"], None, True))
        self.assertEqual(rows["v3: a hidden case"]["tags"], [".", "v3"])
        self.assertEqual(rows["v3: a hidden case"]["ignore_message"], "hidden by its tag [.]")

    def test_ctest_holds_the_tags_as_resource_locks_and_serial_runs(self):
        shown = subprocess.run([CTEST, "--test-dir", BUILD, "--show-only=json-v1", "-L", "^ported_catch2_v3$"],
                               capture_output=True, text=True, timeout=300, stdin=subprocess.DEVNULL)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        locks = {}
        for test in json.loads(shown.stdout)["tests"]:
            marks = {p["name"]: p["value"] for p in test.get("properties", [])
                     if p["name"] in ("RESOURCE_LOCK", "RUN_SERIAL")}
            if marks:
                locks[test["name"][len("ported_catch2_v3."):]] = marks
        self.assertEqual(locks, {
            "v3: nothing else runs beside this one": {"RUN_SERIAL": True},
            "v3: the shared file is removed": {"RESOURCE_LOCK": ["shared_file"]},
            "v3: the shared file is written": {"RESOURCE_LOCK": ["shared_file"]},
        })

    def test_gild_tags_selects_by_catch2_tags(self):
        table = [
            ("[template]", ["v3: counts of any width - int", "v3: counts of any width - long"]),
            ("[#shared_file]", ["v3: the shared file is removed", "v3: the shared file is written"]),
            ("[v3][matchers],[numbers]", ["v3: Approx is Catch's", "v3: substrings are matched"]),
            ("[serial]", ["v3: nothing else runs beside this one"]),
        ]
        for expression, names in table:
            with self.subTest(expression=expression):
                listed = v3(["--list", "--format", "terse"], {"GILD_TAGS": expression})
                self.assertEqual(listed.returncode, 0, listed.stderr)
                self.assertEqual(listed.stdout, BANNER + "".join(name + ": test\n" for name in names))


@unittest.skipUnless(INCLUDES, "COMPAT_INCLUDE_DIRS names no include folders")
class UnmappedConstructs(unittest.TestCase):
    def test_the_compile_error_names_the_construct(self):
        table = [
            ("catch2/catch.hpp", "TEMPLATE_PRODUCT_TEST_CASE(\"x\", \"\", std::vector, (int)) {}",
             "gild/compat/catch2.hpp does not map TEMPLATE_PRODUCT_TEST_CASE"),
            ("catch2/catch_test_macros.hpp", "TEST_CASE(\"x\") { BENCHMARK(\"y\") { return 1; }; }",
             "gild/compat/catch2.hpp does not map BENCHMARK"),
            ("doctest/doctest.h", "TEST_CASE_TEMPLATE_DEFINE(\"x\", T, id) {}",
             "gild/compat/doctest.hpp does not map TEST_CASE_TEMPLATE_DEFINE"),
        ]
        with tempfile.TemporaryDirectory() as scratch:
            for header, code, message in table:
                with self.subTest(header=header, code=code):
                    source = Path(scratch) / "unmapped.cpp"
                    source.write_text("#include <%s>\n%s\n" % (header, code))
                    command = [CXX, "-std=c++20", "-fsyntax-only", *("-I" + d for d in INCLUDES), str(source)]
                    compiled = subprocess.run(command, capture_output=True, text=True, timeout=300,
                                              stdin=subprocess.DEVNULL)
                    self.assertNotEqual(compiled.returncode, 0, shlex.join(command))
                    self.assertIn(message, compiled.stderr)

    def test_a_file_with_the_mapped_constructs_compiles(self):
        sources = [ROOT / "tests" / "ported" / "catch2" / "v3_cases.cpp"]
        command = [CXX, "-std=c++20", "-fsyntax-only", "-I" + str(ROOT / "tests" / "ported" / "catch2"),
                   *("-I" + d for d in INCLUDES), *map(str, sources)]
        compiled = subprocess.run(command, capture_output=True, text=True, timeout=300, stdin=subprocess.DEVNULL)
        self.assertEqual(compiled.returncode, 0, compiled.stderr)


if __name__ == "__main__":
    unittest.main()
