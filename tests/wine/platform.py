#!/usr/bin/env python3
"""The platform layer's Windows seams under Wine (platform_checks.cpp): the
OS services' registry values, folders and system description, UTF-16 paths
and command line, Windows Sockets on 127.0.0.1. The registry value the
program wrote is then read back with Wine's own reg.exe, from outside.

Usage: platform.py BUILD_DIR
"""
import os
import re
import subprocess
import sys
import tempfile

from winetools import prepare_prefix, program, skip_without_tools, under_x, wine_environment

KEY = "Software\\PelloraTests\\Platform"


def main():
    skip_without_tools()
    build_dir = os.path.abspath(sys.argv[1])
    checks = program(build_dir, "pellora-platform-checks.exe")
    env = wine_environment(build_dir)
    if not prepare_prefix(build_dir, env):
        return 1
    with tempfile.TemporaryDirectory(prefix="pellora-wine-platform-") as tmp:
        log = os.path.join(tmp, "out.txt")
        folder = "Z:" + tmp.replace("/", "\\")
        status = under_x(
            "timeout 60 wine '%s' '%s' '%s' 'été-日' >'%s' 2>&1 && "
            "timeout 60 wine reg query 'HKCU\\%s' /v Volume >>'%s' 2>&1 && "
            "timeout 60 wine reg delete 'HKCU\\Software\\PelloraTests' /f >/dev/null 2>&1"
            % (checks, KEY, folder, log, KEY, log), env, 200)
        with open(log, errors="replace") as f:
            out = f.read()
    print(out)
    problems = []
    if status != 0:
        problems.append("ended with %d" % status)
    if "all checks passed" not in out:
        problems.append("a check failed")
    # reg.exe prints the value as REG_DWORD 0x4b.
    if not re.search(r"Volume\s+REG_DWORD\s+0x4b", out):
        problems.append("reg.exe does not find the value written in the registry")
    if problems:
        print("FAILED:", "; ".join(problems))
        return 1
    print("ok   the registry, folders, wide paths and sockets on Windows")
    return 0


if __name__ == "__main__":
    sys.exit(main())
