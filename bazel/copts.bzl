"""Compiler flags shared by the project's Bazel targets."""

# The CMake build's warnings; -std comes from .bazelrc.
GILD_COPTS = ["-Wall", "-Wextra", "-Wpedantic", "-Werror"]

def package_include(package):
    """-I for a package's own directory, also when gild is an external repository."""
    root = "" if native.repository_name() == "@" else "external/" + native.repository_name()[1:] + "/"
    return "-I" + root + package
