"""Mistakes that gild turns into compile errors, each with a message that
says what is wrong, on every compiler at hand; without the mistake the same
source compiles, and so does every whole example (one with a main) of the
README and of the pages under docs/."""

import os
import re
import subprocess
import tempfile
import unittest
from pathlib import Path

from cli_support import ROOT

HERE = Path(__file__).resolve().parent
SOURCE = HERE / "suite_with_mistakes.cpp"
INCLUDE = ROOT / "runner" / "include"
COMPILERS = [c for c in (os.environ.get("CXX_COMPILER", "c++"), os.environ.get("OTHER_CXX")) if c]

MISTAKES = {
    "BREAK_UNPRINTABLE": "gild::debug_text: this type has no text to show in a failed check",
    "BREAK_THROWS_TEXT": "gild::check_throws with a text needs an exception type with what()",
    "BREAK_THROWS_WITH_TYPE": "gild::check_throws_with needs an exception type with what()",
    "BREAK_DUPLICATE": "two_cases_in_one_table_have_the_same_name",
    "BREAK_TEXT_NAME": "GILD_TEST takes the case's C++ name first, an identifier, not a text",
    "BREAK_EXPRESSION_AND": "an expression check cannot take apart &&, ||, &, |, ^ or <=>: parenthesise it",
    "BREAK_EXPRESSION_OR": "an expression check cannot take apart &&, ||, &, |, ^ or <=>: parenthesise it",
    "BREAK_NOT_A_MARK": "gild: after the case's name come a display text and marks",
    "BREAK_LATE_DISPLAY": "gild: a display text belongs right after the case's name",
}


def compile_source(compiler, *definitions, source=SOURCE):
    return subprocess.run(
        [compiler, "-std=c++20", "-fsyntax-only", "-Wall", "-Wextra", "-Wpedantic", "-Werror",
         "-I", str(INCLUDE), *definitions, str(source)],
        stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=300)


class CompileErrors(unittest.TestCase):
    def test_the_suite_compiles_without_mistakes(self):
        for compiler in COMPILERS:
            with self.subTest(compiler=compiler):
                result = compile_source(compiler)
                self.assertEqual(result.returncode, 0, result.stderr)

    def test_each_mistake_stops_the_compiler_with_its_message(self):
        for compiler in COMPILERS:
            for mistake, message in MISTAKES.items():
                with self.subTest(compiler=compiler, mistake=mistake):
                    result = compile_source(compiler, "-D" + mistake)
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn(message, result.stderr)
                    for other in MISTAKES.values():
                        if other != message:
                            self.assertNotIn(other, result.stderr)


    def test_a_text_for_the_name_gives_gilds_message_first(self):
        # The compiler's own syntax error at the same place follows it; nothing else does.
        for compiler in COMPILERS:
            with self.subTest(compiler=compiler):
                result = compile_source(compiler, "-DBREAK_TEXT_NAME")
                errors = [line for line in result.stderr.splitlines() if re.search(r"\berror\b", line)
                          and "errors generated" not in line and "warnings being treated" not in line]
                self.assertIn(MISTAKES["BREAK_TEXT_NAME"], errors[0])
                self.assertEqual(len(errors), 2, result.stderr)
                self.assertIn("expected unqualified-id", errors[1])
                self.assertNotIn("pasting", result.stderr)


# Pages with examples, and a name that one of each page's whole examples
# uses: a page that loses its examples fails instead of passing unchecked.
EXAMPLE_PAGES = {
    "README.md": "GILD_TEST(",
    "docs/tutorial.md": "GILD_TEST_P(",
    "docs/tools.md": "support::run_captured(",
    "docs/migrating.md": "gild::run_main(",
}


def whole_examples(page):
    """The C++ examples of a Markdown page that are whole programs."""
    text = (ROOT / page).read_text(encoding="utf-8")
    return [example for example in re.findall(r"^```cpp\n(.*?)^```", text, re.S | re.M) if "int main(" in example]


class DocumentationExamples(unittest.TestCase):
    def test_every_page_with_examples_keeps_them(self):
        for page, marker in EXAMPLE_PAGES.items():
            with self.subTest(page=page):
                self.assertTrue(any(marker in example for example in whole_examples(page)), marker)

    def test_every_whole_example_compiles_as_shown(self):
        pages = ["README.md"] + sorted(str(path.relative_to(ROOT)) for path in (ROOT / "docs").glob("*.md"))
        with tempfile.TemporaryDirectory(prefix="gild-docs-") as scratch:
            for page in pages:
                for number, example in enumerate(whole_examples(page), 1):
                    source = Path(scratch) / "example.cpp"
                    source.write_text(example, encoding="utf-8")
                    for compiler in COMPILERS:
                        with self.subTest(page=page, example=number, compiler=compiler):
                            result = compile_source(compiler, source=source)
                            self.assertEqual(result.returncode, 0, result.stderr)


# Each header that held checks before gild/checks.hpp, alone, and what a file
# that included it used from it: for one release it still brings all of it.
KEPT_HEADERS = {
    "gild/fail.hpp": "gild::check(true); gild::check(true, \"m\"); gild::check_eq(1, 1);"
                     " try { gild::fail(\"m\"); } catch (const gild::Failure&) {}",
    "gild/failure.hpp": "gild::check_ok(std::error_code()); (void)gild::unwrap(gild::Expected<int>(1));"
                        " (void)gild::describe_error(std::error_code()); gild::Failure failure(\"m\");",
    "gild/expect.hpp": "gild::expect_ne(1, 2); gild::check_lt(1, 2); gild::in_this_case([] { gild::expect(true); })();",
    "gild/text_checks.hpp": "gild::check_contains(\"ab\", \"a\"); gild::check_lines_eq(\"a\", \"a\");",
    "gild/range_checks.hpp": "const int both[] = {1}; gild::check_range_eq(both, both);",
}


class KeptHeaders(unittest.TestCase):
    def test_each_header_kept_for_one_release_still_brings_what_it_held(self):
        with tempfile.TemporaryDirectory(prefix="gild-kept-") as scratch:
            for header, use in KEPT_HEADERS.items():
                source = Path(scratch) / "use.cpp"
                source.write_text('#include "%s"\n\nvoid use() { %s }\n' % (header, use), encoding="utf-8")
                for compiler in COMPILERS:
                    with self.subTest(header=header, compiler=compiler):
                        result = compile_source(compiler, source=source)
                        self.assertEqual(result.returncode, 0, result.stderr)


# Each utility that left the top of the gild namespace for gild::detail, used
# by its old name: for one release it still compiles, with a warning that
# names what replaces it.
FORWARDED_NAMES = [
    ("gild/eintr.hpp", "retry_on_eintr", "(void)gild::retry_on_eintr([] { return 0; });"),
    ("gild/unique_fd.hpp", "UniqueFd", "gild::UniqueFd fd;"),
    ("gild/file_io.hpp", "write_all", "(void)gild::write_all(-1, \"x\");"),
    ("gild/file_io.hpp", "read_append", "std::string bytes; (void)gild::read_append(-1, bytes, 1);"),
    ("gild/file_io.hpp", "read_whole_file", "(void)gild::read_whole_file(\"x\");"),
    ("gild/file_io.hpp", "write_whole_file", "(void)gild::write_whole_file(\"x\", \"y\");"),
    ("gild/file_io.hpp", "replacement_path", "(void)gild::replacement_path(\"x\");"),
    ("gild/file_io.hpp", "replace_whole_file", "(void)gild::replace_whole_file(\"x\", \"y\");"),
    ("gild/decimal.hpp", "DecimalError", "gild::DecimalError error{}; (void)error;"),
    ("gild/decimal.hpp", "decimal_error_text", "(void)gild::decimal_error_text({});"),
    ("gild/decimal.hpp", "parse_u64", "(void)gild::parse_u64(\"1\");"),
    ("gild/decimal.hpp", "parse_i32", "(void)gild::parse_i32(\"1\");"),
    ("gild/json_string.hpp", "JsonEscapes", "gild::JsonEscapes escapes{}; (void)escapes;"),
    ("gild/json_string.hpp", "json_escape", "(void)gild::json_escape(\"x\");"),
    ("gild/json_string.hpp", "append_json_escaped", "std::string out; gild::append_json_escaped(out, \"x\");"),
    ("gild/white_space.hpp", "is_white_space", "(void)gild::is_white_space(U' ');"),
    ("gild/white_space.hpp", "trim_white_space", "(void)gild::trim_white_space(\" x \");"),
    ("gild/text.hpp", "replacement_character", "(void)gild::replacement_character;"),
    ("gild/text.hpp", "is_valid_utf8", "(void)gild::is_valid_utf8(\"x\");"),
    ("gild/text.hpp", "utf8_lossy", "(void)gild::utf8_lossy(\"x\");"),
    ("gild/text.hpp", "Utf8Character", "gild::Utf8Character character{}; (void)character;"),
    ("gild/text.hpp", "decode_utf8", "(void)gild::decode_utf8(\"x\", 0);"),
    ("gild/text.hpp", "is_utf8_continuation", "(void)gild::is_utf8_continuation('x');"),
    ("gild/text.hpp", "utf8_lead_length", "(void)gild::utf8_lead_length('x');"),
    ("gild/text.hpp", "utf8_character_count", "(void)gild::utf8_character_count(\"x\");"),
    ("gild/text.hpp", "utf8_prefix", "(void)gild::utf8_prefix(\"x\", 1);"),
    ("gild/start_environment.hpp", "start_environment_value", "(void)gild::start_environment_value(\"X\");"),
    ("gild/start_environment.hpp", "start_environment", "(void)gild::start_environment();"),
    ("gild/start_environment.hpp", "start_environment_entries", "(void)gild::start_environment_entries();"),
]


class ForwardedNames(unittest.TestCase):
    def test_each_old_name_compiles_and_warns_with_what_replaces_it(self):
        with tempfile.TemporaryDirectory(prefix="gild-forwarded-") as scratch:
            for header, name, use in FORWARDED_NAMES:
                source = Path(scratch) / "use.cpp"
                source.write_text('#include <string>\n#include "%s"\n\nvoid use() { %s }\n' % (header, use),
                                  encoding="utf-8")
                for compiler in COMPILERS:
                    with self.subTest(name=name, compiler=compiler):
                        result = compile_source(compiler, "-Wno-error=deprecated-declarations", source=source)
                        self.assertEqual(result.returncode, 0, result.stderr)
                        self.assertIn("use gild::detail::%s" % name, result.stderr)


# The warnings real projects turn on for their test files, as errors: every
# public header (the support tier's too) and a file that uses the checks of
# each kind build clean under them.
PROJECT_WARNINGS = ["-Wall", "-Wextra", "-Wpedantic", "-Wshadow", "-Wconversion", "-Wsign-conversion",
                    "-Wold-style-cast", "-Wfloat-equal", "-Weffc++", "-Werror"]
USES_OF_EVERY_KIND = """
namespace {
struct Counter { int count = 0; };
GILD_TEST(every_kind) {
  GILD_CHECK(1 + 1 == 2);
  GILD_EXPECT(2.5 < 3.0);
  gild::check_eq(0.5, 0.5);
  gild::expect_ne(1.0f, 2.0f);
  gild::check_near(1.0, 1.05, 0.1);
  gild::check_ulps_eq(0.1 + 0.2, 0.3);
  GILD_CHECK(gild::Approx(1.0) == 1.0 + 1e-12);
  gild::check_range_eq(std::vector<double>{1.5}, std::vector<double>{1.5});
  gild::check_throws<std::runtime_error>([] { throw std::runtime_error("x"); });
}
GILD_TEST_F(Counter, counts) { gild::check_eq(count, 0); }
}  // namespace
"""


class ProjectWarnings(unittest.TestCase):
    def test_the_public_headers_build_clean_under_a_projects_warnings(self):
        gild = INCLUDE / "gild"
        headers = sorted(path.relative_to(INCLUDE).as_posix()
                         for path in [*gild.glob("*.hpp"), *(gild / "support").glob("*.hpp")]
                         if path.name != "version.hpp")
        with tempfile.TemporaryDirectory(prefix="gild-warnings-") as scratch:
            source = Path(scratch) / "strict.cpp"
            source.write_text("#include <stdexcept>\n#include <vector>\n" +
                              "".join('#include "%s"\n' % header for header in headers) +
                              USES_OF_EVERY_KIND, encoding="utf-8")
            for compiler in COMPILERS:
                with self.subTest(compiler=compiler):
                    result = compile_source(compiler, *PROJECT_WARNINGS, source=source)
                    self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    unittest.main()
