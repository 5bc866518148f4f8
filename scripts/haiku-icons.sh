#!/usr/bin/env bash
# Copies the compiled icons of a build into haiku/, where the native build
# (haiku/makefile) imports them from: the platform has no icontool.
#
#   scripts/haiku-icons.sh [BUILD_DIR]      (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
	echo "haiku-icons.sh: error: $build is not a configured build folder" >&2
	exit 1
fi
cmake --build "$build" --target tolm_icons >/dev/null
rm -f "$root"/haiku/*.iom "$root"/haiku/*.hvif
cp "$build"/icons/*.iom "$build"/icons/*.hvif "$root/haiku/"
echo "copied $(ls "$build"/icons | wc -l) icons to haiku/"
