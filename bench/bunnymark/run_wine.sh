#!/usr/bin/env bash
# Builds the Linux release and the Windows release (scripts/windows.sh) and
# runs the bunnymark under Wine: Direct3D 9 against OpenGL, and against the
# Linux build, on one virtual X server.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
scripts/windows.sh
exec tests/tools/on_xvfb.sh python3 bench/bunnymark/wine.py --pellora build/release/pellora \
    --windows build/windows/Pellora/pellora.exe "$@"
