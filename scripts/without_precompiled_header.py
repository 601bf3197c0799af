#!/usr/bin/env python3
"""Prints a compile database without precompiled headers: the headers' own
entries go, and their options are taken out of every command, so that a tool
of another compiler (clang-tidy over a g++ build) reads each file with its
own includes.

Usage: python3 scripts/without_precompiled_header.py compile_commands.json
"""

import json
import re
import sys

# What CMake adds for a precompiled header: g++'s forced include of the
# header (beside which its .gch lies), clang's -Xclang pairs, -Winvalid-pch.
PCH_OPTIONS = re.compile(r" -Winvalid-pch| -include \S*cmake_pch\.hxx"
                         r"| -Xclang -include-pch -Xclang \S+| -Xclang -include -Xclang \S*cmake_pch\.hxx")


def main(path):
    commands = [entry for entry in json.loads(open(path, encoding="utf-8").read())
                if not entry["file"].endswith("cmake_pch.hxx.cxx")]
    for entry in commands:
        entry["command"] = PCH_OPTIONS.sub("", entry["command"])
    json.dump(commands, sys.stdout, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main(sys.argv[1])
