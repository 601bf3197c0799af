"""Installed gild packages: a shared build (BUILD_SHARED_LIBS=ON) installed
into a scratch prefix, and the static build tree that runs these tests
installed likewise. The suite in packaged/ is built against each prefix
through the CMake package (find_package, cases listed for CTest) and through
the pkg-config modules alone (a plain compiler command line); each build runs
its cases, registered by static initialisers, with one failing on a thread its
case starts, and reports them as the runner does."""

import os
import re
import shlex
import subprocess
import tempfile
import unittest
from pathlib import Path

from cli_support import ROOT, clean_environment, normalise, summary_line

HERE = Path(__file__).resolve().parent
PACKAGED = HERE / "packaged"
SUITE = PACKAGED / "suite.cpp"
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
CTEST = os.environ.get("CTEST_COMMAND", "ctest")
CXX = os.environ.get("CXX_COMPILER", "c++")
GILD_BUILD = os.environ.get("GILD_BUILD_DIR", "")
TOOLS = ["-D%s=%s" % item for item in
         (("CMAKE_CXX_COMPILER", os.environ.get("CXX_COMPILER")),
          ("CMAKE_MAKE_PROGRAM", os.environ.get("CMAKE_MAKE_PROGRAM"))) if item[1]]
VERSION = re.search(r"project\(gild VERSION (\d+\.\d+\.\d+)", (ROOT / "CMakeLists.txt").read_text()).group(1)
SONAME_VERSION = ".".join(VERSION.split(".")[:2])


def line_of(text):
    [number] = [i for i, line in enumerate(SUITE.read_text().split("\n"), 1) if text in line]
    return number


def failure(name, line, message):
    return (b"---- %s stdout ----\n\nthread '%s' (TID) failed at %s:%d:COL:\n%s"
            % (name.encode(), name.encode(), str(SUITE).encode(), line, message))


# The whole report of the suite's run, thread ids, run time and columns masked.
EXPECTED_RUN = (
    b"\nrunning 4 tests\n"
    b"test fails ... FAILED\n"
    b"test fails_on_its_thread ... FAILED\n"
    b"test passes ... ok\n"
    b"test runs_a_shell ... ok\n"
    b"\nfailures:\n\n"
    + failure("fails", line_of("GILD_TEST(fails)"),
              b"assertion `left == right` failed\n  left: 4\n right: 5\n"
              b"note: run with `GILD_BACKTRACE=1` environment variable to display a backtrace\n")
    + b"\n"
    + failure("fails_on_its_thread", line_of('"on the case\'s own thread"'),
              b"assertion `left == right` failed: on the case's own thread\n  left: 3\n right: 4\n")
    + b"\n\nfailures:\n    fails\n    fails_on_its_thread\n"
    + summary_line(2, 2, 0, 0))


class InstalledPackage(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory(prefix="gild-package-")
        self.addCleanup(scratch.cleanup)
        self.scratch = Path(scratch.name)
        self.prefix = self.scratch / "prefix"

    def run_tool(self, *command, env=None):
        result = subprocess.run([str(part) for part in command], cwd=self.scratch,
                                env=clean_environment(env), stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=1800)
        self.assertEqual(result.returncode, 0, "%s\n%s%s" % (shlex.join(map(str, command)),
                                                             result.stdout, result.stderr))
        return result

    def pkg_config(self, *args):
        return self.run_tool("pkg-config", *args,
                             env={"PKG_CONFIG_PATH": str(self.prefix / "lib" / "pkgconfig")}).stdout.split()

    def install_shared_build(self):
        build = self.scratch / "gild"
        # Batched, as an embedding project compiles it: the test pays a
        # quarter of a file-by-file build. Hidden visibility asked of the
        # whole build must not hide what the suites call.
        self.run_tool(CMAKE, "-S", ROOT, "-B", build, "-G", "Ninja", *TOOLS, "-DBUILD_SHARED_LIBS=ON",
                      "-DGILD_BUILD_TESTS=OFF", "-DGILD_INSTALL=ON", "-DGILD_UNITY_BUILD=ON",
                      "-DCMAKE_CXX_VISIBILITY_PRESET=hidden", "-DCMAKE_VISIBILITY_INLINES_HIDDEN=ON")
        self.run_tool(CMAKE, "--build", build, "-j", "2")
        self.run_tool(CMAKE, "--install", build, "--prefix", self.prefix)
        return build

    def check_suite_run(self, executable):
        # One worker: the report's lines in the order of the cases.
        ran = subprocess.run([str(executable), "--test-threads", "1"], env=clean_environment(), stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=120)
        self.assertEqual(ran.returncode, 101, ran.stdout + ran.stderr)
        self.assertEqual(normalise(ran.stdout), EXPECTED_RUN)
        self.assertEqual(ran.stderr, b"")

    def build_with_find_package(self):
        build = self.scratch / "find_package"
        self.run_tool(CMAKE, "-S", PACKAGED, "-B", build, "-G", "Ninja", *TOOLS,
                      "-DCMAKE_PREFIX_PATH=%s" % self.prefix)
        self.run_tool(CMAKE, "--build", build)
        listed = self.run_tool(CTEST, "--test-dir", build, "-N").stdout
        self.assertIn("\n  Test #1: fails\n  Test #2: fails_on_its_thread\n  Test #3: passes\n"
                      "  Test #4: runs_a_shell\n\nTotal Tests: 4\n", listed)
        ran = subprocess.run([CTEST, "--test-dir", str(build)], env=clean_environment(),
                             stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)
        self.assertNotEqual(ran.returncode, 0)
        self.assertIn("50% tests passed, 2 tests failed out of 4", ran.stdout)
        self.assertIn("\t  1 - fails (Failed)\n\t  2 - fails_on_its_thread (Failed)\n", ran.stdout)
        self.check_suite_run(build / "packaged_suite")
        return build / "packaged_suite"

    def build_with_pkg_config(self, *pkg_config_args):
        flags = self.pkg_config("--cflags", "--libs", *pkg_config_args, "gild-support")
        libdir = self.pkg_config("--variable=libdir", "gild")[0]
        executable = self.scratch / "pkg_config_suite"
        # The consumer's own command line: C++20 and where the libraries are
        # found at run time are its choice.
        self.run_tool(CXX, "-std=c++20", SUITE, "-o", executable, *flags, "-Wl,-rpath," + libdir)
        listed = self.run_tool(executable, "--list").stdout
        self.assertEqual(listed, "fails: test\nfails_on_its_thread: test\npasses: test\nruns_a_shell: test\n\n"
                                 "4 tests, 0 benchmarks\n")
        self.check_suite_run(executable)
        return executable

    def needed(self, binary):
        dynamic = self.run_tool("readelf", "-d", binary).stdout
        return (re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic),
                re.findall(r"\((?:RUNPATH|RPATH)\)\s+Library r(?:un)?path: \[([^\]]+)\]", dynamic))

    def check_pc_files(self):
        gild = (self.prefix / "lib" / "pkgconfig" / "gild.pc").read_text()
        self.assertIn("\nVersion: %s\n" % VERSION, gild)
        self.assertIn("\nRequires.private: tinfo\n", gild)
        support = (self.prefix / "lib" / "pkgconfig" / "gild-support.pc").read_text()
        self.assertIn("\nRequires: gild = %s\n" % VERSION, support)
        self.assertEqual(self.pkg_config("--modversion", "gild"), [VERSION])
        self.assertEqual(self.pkg_config("--modversion", "gild-support"), [VERSION])
        # Read from the file's own place: an install made elsewhere reads right.
        self.assertEqual(Path(self.pkg_config("--variable=libdir", "gild")[0]).resolve(),
                         (self.prefix / "lib").resolve())
        for text in (gild, support):
            self.assertNotIn(str(self.scratch), text)

    def test_a_shared_build_installs_and_its_consumers_run(self):
        build = self.install_shared_build()
        library = self.prefix / "lib"
        for name in ("gild", "gild_support"):
            with self.subTest(library=name):
                self.assertEqual(os.readlink(library / ("lib%s.so" % name)), "lib%s.so.%s" % (name, SONAME_VERSION))
                self.assertEqual(os.readlink(library / ("lib%s.so.%s" % (name, SONAME_VERSION))),
                                 "lib%s.so.%s" % (name, VERSION))
                self.assertFalse((library / ("lib%s.a" % name)).exists())
        # Installed, no path of the build tree stays in the libraries: the
        # support library finds libgild beside itself.
        needed, runpath = self.needed(library / "libgild_support.so")
        self.assertIn("libgild.so.%s" % SONAME_VERSION, needed)
        self.assertEqual(runpath, ["$ORIGIN"])
        needed, runpath = self.needed(library / "libgild.so")
        self.assertIn("libtinfo.so.6", needed)
        self.assertEqual(runpath, [])
        self.check_pc_files()
        # Shared, the module's libraries are the two names: terminfo comes
        # with libgild.
        self.assertEqual(self.pkg_config("--libs", "gild-support"),
                         ["-L%s" % self.pkg_config("--variable=libdir", "gild")[0], "-lgild_support", "-lgild",
                          "-pthread"])
        for executable in (self.build_with_find_package(), self.build_with_pkg_config()):
            with self.subTest(consumer=executable.name):
                needed, _ = self.needed(executable)
                self.assertIn("libgild.so.%s" % SONAME_VERSION, needed)
                self.assertIn("libgild_support.so.%s" % SONAME_VERSION, needed)
                for path in self.needed(executable)[1]:
                    self.assertNotIn(str(build), path)

    def test_a_static_build_links_from_pkg_config_alone(self):
        self.assertTrue(GILD_BUILD, "GILD_BUILD_DIR names no built gild tree")
        self.run_tool(CMAKE, "--install", GILD_BUILD, "--prefix", self.prefix)
        self.assertTrue((self.prefix / "lib" / "libgild.a").exists())
        self.check_pc_files()
        # Without --static too: a static libgild brings terminfo and libdl on
        # the suite's link line.
        for args in ((), ("--static",)):
            with self.subTest(pkg_config=args):
                executable = self.build_with_pkg_config(*args)
                needed, _ = self.needed(executable)
                self.assertFalse([name for name in needed if name.startswith("libgild")], needed)


if __name__ == "__main__":
    unittest.main()
