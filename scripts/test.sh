#!/usr/bin/env bash
# Builds everything and runs every test: the debug build, then the install
# and the Debian package from a release build, then the ASan+UBSan build
# with the bounded fuzz runs, then the whole suite under TSan (windows
# and large renders run threads), then the whole suite again as the
# platform's own architecture builds it: 32-bit x86, optimised, x87 floating
# point.
# Tests that read the shared folder (TOLM_SHARED, default ../shared) are left
# out where it is missing; the configure step names them in one line.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

jobs=$(nproc)

cmake --preset debug -DTOLM_TESTS=ON >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"

# The program as users get it: a release build installed into a prefix with
# --strip, and made into a Debian package that lintian checks; as root the
# package is also installed with apt, run and purged.
cmake --preset package >/dev/null
cmake --build --preset package -j "$jobs"
ctest --preset package -j "$jobs"

cmake --preset asan -DTOLM_TESTS=ON >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# ThreadSanitizer has no i386 runtime: this stage stays 64-bit.
cmake --preset tsan -DTOLM_TESTS=ON >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"

if [ "$(dpkg --print-architecture 2>/dev/null)" = amd64 ]; then
	cmake --preset i386 -DTOLM_TESTS=ON >/dev/null
	cmake --build --preset i386 -j "$jobs"
	ctest --preset i386 -j "$jobs"
else
	echo "test.sh: not an amd64 host; the 32-bit x86 stage is left out" >&2
fi
