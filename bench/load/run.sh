#!/usr/bin/env bash
# Builds Pellora in Release and loads a headless host with 64 Python clients
# over 127.0.0.1 (bench/load/run.py), once with every client reading and
# once with 8 that never read.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2} nice -n 10 \
    scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DPELLORA_TESTS=OFF
exec python3 bench/load/run.py --pellora build/release/pellora "$@"
