"""Projects that use gild: the one-case project in project/ configures, builds
and passes through ctest when it finds gild installed (find_package), embeds
the checkout (add_subdirectory) or fetches it from a local directory
(FetchContent with SOURCE_DIR, no network). None of gild's own warning,
prefix-map or sanitizer flags reach it. The installed prefix comes from the
build tree that runs these tests, so only the two embedding projects compile
the library again."""

import json
import os
import re
import shlex
import subprocess
import tempfile
import unittest
from pathlib import Path

from cli_support import ROOT, clean_environment

HERE = Path(__file__).resolve().parent
PROJECT = HERE / "project"
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
CTEST = os.environ.get("CTEST_COMMAND", "ctest")
# The build tree that runs these tests: find_package consumes its install.
GILD_BUILD = os.environ.get("GILD_BUILD_DIR", "")
TOOLS = {name: os.environ[variable] for name, variable in
         (("CMAKE_CXX_COMPILER", "CXX_COMPILER"), ("CMAKE_MAKE_PROGRAM", "CMAKE_MAKE_PROGRAM"))
         if os.environ.get(variable)}
# gild's own flags: none of them may reach a consumer's compile lines.
GILD_FLAGS = re.compile(r"-Werror|-Wall|-Wextra|-Wpedantic|-Wshadow|-Wold-style-cast|-Wconversion|-Wsign-conversion|"
                        r"-fsanitize|-ffile-prefix-map")


def definitions(**values):
    return ["-D%s=%s" % item for item in {**TOOLS, **values}.items()]


class Consumers(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory(prefix="gild-consumer-")
        self.addCleanup(scratch.cleanup)
        self.scratch = Path(scratch.name)
        self.build = self.scratch / "consumer"

    def run_tool(self, *command, cwd=None):
        result = subprocess.run([str(part) for part in command], cwd=cwd or self.scratch,
                                env=clean_environment(), stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=1800)
        self.assertEqual(result.returncode, 0, "%s\n%s%s" % (shlex.join(map(str, command)),
                                                             result.stdout, result.stderr))
        return result

    def configure_consumer(self, *extra):
        return subprocess.run(
            [CMAKE, "-S", str(PROJECT), "-B", str(self.build), "-G", "Ninja", *extra],
            env=clean_environment(), stdin=subprocess.DEVNULL, capture_output=True, text=True,
            timeout=600)

    def build_and_test_consumer(self, *extra, discovery="PRE_TEST", consumer_flags=""):
        configured = self.configure_consumer(*extra, *definitions(
            DISCOVERY_MODE=discovery, CMAKE_EXPORT_COMPILE_COMMANDS="ON",
            CMAKE_CXX_FLAGS=consumer_flags))
        self.assertEqual(configured.returncode, 0, configured.stdout + configured.stderr)
        self.run_tool(CMAKE, "--build", self.build, "-j", "2")
        if discovery == "POST_BUILD":
            self.assertTrue((self.build / "consumer_suite_gild1_tests.cmake").exists(),
                            "the build did not list the cases")
        listed = self.run_tool(CTEST, "--test-dir", self.build, "-N")
        self.assertIn("\n  Test #1: adds_up\n\nTotal Tests: 1\n", listed.stdout)
        ran = self.run_tool(CTEST, "--test-dir", self.build, "--output-on-failure")
        self.assertRegex(ran.stdout, r"1/1 Test #1: adds_up \.+ +Passed")
        self.assertIn("100% tests passed, 0 tests failed out of 1", ran.stdout)
        self.check_compile_lines(consumer_flags)
        self.check_relative_positions()
        self.check_a_spaced_case_macro_stops_the_build()

    def check_a_spaced_case_macro_stops_the_build(self):
        # The same build tree with one more source: only it compiles again.
        configured = self.configure_consumer("-DSPACED_CASE=ON")
        self.assertEqual(configured.returncode, 0, configured.stdout + configured.stderr)
        built = subprocess.run([CMAKE, "--build", str(self.build), "-j", "2"], env=clean_environment(),
                               stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=1800)
        self.assertNotEqual(built.returncode, 0, built.stdout + built.stderr)
        self.assertIn("%s:5: GILD_TEST( spaced ): write the first argument right after the parenthesis, the "
                      "parenthesis right after the last argument and single spaces between: the case's "
                      "columns would be wrong\n" % (PROJECT / "spaced_case.cpp"), built.stdout + built.stderr)
        self.assertIn("gild: case macros written so that their columns cannot be known",
                      built.stdout + built.stderr)

    def check_compile_lines(self, consumer_flags):
        # The consumer's own flags are its business: what remains must hold
        # none of gild's.
        def gilds_part(command):
            return command.replace(consumer_flags, "") if consumer_flags else command

        commands = json.loads((self.build / "compile_commands.json").read_text())
        suite = [c["command"] for c in commands if c["file"].endswith("suite.cpp")]
        self.assertEqual(len(suite), 1)
        if consumer_flags:
            self.assertIn(consumer_flags, suite[0])
        self.assertIsNone(GILD_FLAGS.search(gilds_part(suite[0])), suite[0])
        # C++20 comes from gild::gild: the consumer asks for no standard.
        self.assertRegex(suite[0], r"-std=(c|gnu)\+\+20")
        self.assertIn("-fmacro-prefix-map=%s/=" % PROJECT, suite[0])
        runner = [c["command"] for c in commands if "/runner/" in c["file"]]
        self.check_library_batches(commands)
        for command in runner:
            if consumer_flags:
                self.assertIn(consumer_flags, command)
            self.assertNotRegex(gilds_part(command), r"-Werror|-fsanitize")

    def check_library_batches(self, commands):
        # An embedded gild compiles in batches (fewer than a dozen compiles),
        # except terminfo.cpp, whose term.h defines common words as macros;
        # an installed one was compiled by its own top-level build.
        library = [Path(c["file"]) for c in commands
                   if ("/runner/" in c["file"] and "/runner/compat/" not in c["file"])
                   or "/gild.dir/" in c["file"] or "/gild_support.dir/" in c["file"]]
        if not library:
            return
        batched = [path for path in library if path.parent.name == "Unity"]
        alone = sorted(path.name for path in library if path.parent.name != "Unity")
        self.assertEqual(alone, ["terminfo.cpp"])
        self.assertLessEqual(len(batched), 12, batched)

    def check_relative_positions(self):
        listed = subprocess.run(
            [self.build / "consumer_suite", "-Z", "unstable-options", "--format", "json", "--list"],
            env=clean_environment({"GILD_ALLOW_UNSTABLE": "1"}), capture_output=True, text=True,
            timeout=60)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        rows = [json.loads(line) for line in listed.stdout.splitlines()]
        [case] = [row for row in rows if row.get("event") == "discovered"]
        self.assertEqual((case["source_path"], case["start_line"], case["start_col"]),
                         ("suite.cpp", 3, 11))

    def check_embedded_gild_is_the_library_alone(self):
        targets = self.run_tool(CMAKE, "--build", self.build, "--target", "help").stdout
        self.assertRegex(targets, r"(?m)^gild: ")
        others = ("tavik", "tavik.exe", "probe", "golden_tavik", "example", "runner_overhead",
                  "golden_support", "run-golden")
        for target in others:
            self.assertNotRegex(targets, r"(?m)^%s: " % re.escape(target))
        built = {path.name for path in self.build.rglob("*")}
        self.assertIn("consumer_suite", built)
        self.assertFalse(built & set(others), built & set(others))
        prefix = self.scratch / "prefix"
        self.run_tool(CMAKE, "--install", self.build, "--prefix", prefix)
        self.assertFalse(prefix.exists() and any(prefix.rglob("*")), "an embedded gild installed files")

    def test_find_package_against_an_installed_prefix(self):
        self.assertTrue(GILD_BUILD, "GILD_BUILD_DIR names no built gild tree")
        gild_build = Path(GILD_BUILD)
        prefix = self.scratch / "prefix"
        self.run_tool(CMAKE, "--install", gild_build, "--prefix", prefix)

        package = prefix / "lib" / "cmake" / "gild"
        installed = sorted(p.relative_to(prefix).as_posix() for p in prefix.rglob("*") if p.is_file())
        for expected in ("lib/libgild.a", "include/gild/gild.hpp", "include/gild/test_macros.hpp",
                         "include/gild/version.hpp",
                         "lib/cmake/gild/gildConfig.cmake", "lib/cmake/gild/gildConfigVersion.cmake",
                         "lib/cmake/gild/gildTargets.cmake", "lib/cmake/gild/GildDiscoverTests.cmake",
                         "lib/cmake/gild/GildAddTests.cmake", "lib/cmake/gild/GildSourcePaths.cmake",
                         "share/doc/gild/LICENSE"):
            self.assertIn(expected, installed)
        self.assertFalse([p for p in installed if p.startswith("bin/")], installed)
        # The package names what the consumer's machine must provide, never a
        # path of the machine that built it.
        for file in package.glob("*.cmake"):
            text = file.read_text()
            for path in ("/usr/lib", "/usr/include", str(ROOT), str(gild_build)):
                self.assertNotIn(path, text, file.name)

        # The warnings real projects give their test files, as errors: the
        # installed headers build clean under them.
        self.build_and_test_consumer(*definitions(CONSUME="find_package", GILD_VERSION="0.1",
                                                  CMAKE_PREFIX_PATH=prefix),
                                     consumer_flags="-Wall -Wextra -Wpedantic -Wshadow -Wconversion "
                                                    "-Wsign-conversion -Wold-style-cast -Wfloat-equal -Weffc++ -Werror")
        for version in ("0.2", "1.0"):
            with self.subTest(version=version):
                refused = self.configure_consumer(*definitions(
                    CONSUME="find_package", GILD_VERSION=version, CMAKE_PREFIX_PATH=prefix,
                    DISCOVERY_MODE="PRE_TEST"))
                self.assertNotEqual(refused.returncode, 0)
                self.assertIn("The following configuration files were considered but not accepted",
                              refused.stderr)
                self.assertIn("0.1.0", refused.stderr)

    def test_add_subdirectory_under_the_consumers_warning_flags(self):
        # A consumer's -Werror in CMAKE_CXX_FLAGS reaches gild's own sources:
        # they must build clean under it, optimised too (g++ 12 -O3 once
        # warned of false overlaps in them).
        # All of the library in one batch: no two of its files may define the
        # same file-local name, whichever batches a consumer's build makes.
        self.build_and_test_consumer(*definitions(CONSUME="add_subdirectory", GILD_SOURCE_DIR=ROOT,
                                                  GILD_UNITY_BATCH_SIZE="0"),
                                     discovery="POST_BUILD",
                                     consumer_flags="-Wall -Wextra -Werror -O3")
        self.check_embedded_gild_is_the_library_alone()

    def test_fetchcontent_with_a_local_source_dir(self):
        self.build_and_test_consumer(*definitions(CONSUME="fetchcontent", GILD_SOURCE_DIR=ROOT,
                                                  FETCHCONTENT_FULLY_DISCONNECTED="ON"))
        self.check_embedded_gild_is_the_library_alone()


class PackageFlags(unittest.TestCase):
    def test_sanitizer_and_warning_flags_stay_out_of_the_exported_target(self):
        with tempfile.TemporaryDirectory(prefix="gild-package-") as scratch:
            build = Path(scratch) / "gild"
            result = subprocess.run(
                [CMAKE, "-S", str(ROOT), "-B", str(build), "-G", "Ninja",
                 *definitions(GILD_BUILD_TESTS="OFF", GILD_SANITIZE="address")],
                env=clean_environment(), capture_output=True, text=True, timeout=600)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            exported = (build / "gildTargets.cmake").read_text()
            self.assertIn('INTERFACE_COMPILE_FEATURES "cxx_std_20"', exported)
            self.assertIsNone(GILD_FLAGS.search(exported), exported)
            self.assertNotIn("INTERFACE_COMPILE_OPTIONS", exported)
            self.assertNotIn("INTERFACE_LINK_OPTIONS", exported)
            # gild's own build compiles file by file (ccache, edits): no batches.
            self.assertNotIn("/Unity/", (build / "build.ninja").read_text())


if __name__ == "__main__":
    unittest.main()
