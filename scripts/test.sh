#!/usr/bin/env bash
# Sets up Pellora and runs the whole test suite headless: once in an optimised
# build with warnings as errors, once under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the network tests (the threaded code) once
# more under ThreadSanitizer. Usage: test.sh [--quick] (--quick skips the
# sanitizer builds).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh test
# The outside peer of the raknet tests (jsp-raknet, from the npm registry);
# with it required, those tests fail rather than skip when it is missing.
tests/raknet/install_jsp.sh build/node
export PELLORA_REQUIRE_JSP=1

# The Windows build's libraries, cross-built from Debian's source packages:
# once per machine (at most 15 minutes on 2 cores), then cached, so later runs
# take a second. A failure here is reported by the wine.cross_build test.
if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
    started=$(date +%s)
    if prefix=$(nice -n 10 scripts/windows-deps.sh); then
        echo "Windows libraries: $(echo "$prefix" | tail -n 1) ($(($(date +%s) - started)) s)"
    else
        echo "Windows libraries: scripts/windows-deps.sh failed; the wine tests say why"
    fi
fi

jobs=$(nproc)
scripts/build.sh build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLORA_WERROR=ON
ctest --test-dir build/test --output-on-failure -j "$jobs"

if [ "${1:-}" != --quick ]; then
    scripts/build.sh build/asan -DCMAKE_BUILD_TYPE=Debug -DPELLORA_WERROR=ON -DPELLORA_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        LSAN_OPTIONS=suppressions="$root/tests/lsan.supp":print_suppressions=0 \
        ctest --test-dir build/asan --output-on-failure -j "$jobs"

    # Only the network tests' own programs are built here (the socket
    # device's and the reliable UDP peer's), so this stays small.
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
    cmake -S "$root" -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLORA_WERROR=ON \
        -DPELLORA_TSAN=ON >/dev/null
    cmake --build build/tsan --target test_net test_rudp
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
        ctest --test-dir build/tsan --output-on-failure -j "$jobs" -R '^(net|rudp)\.' -E '^net\.(peer|session|stall)\.'
fi
