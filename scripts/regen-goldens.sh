#!/bin/sh
# Regenerates the renderer's golden images in tests/icon/golden from the
# current renderer, then writes a contact sheet of them (golden-sheet.png in
# the build directory) to look at before committing.
# Usage: scripts/regen-goldens.sh [build-dir]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
if [ ! -f "$build/build.ninja" ]; then
	cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
fi
cmake --build "$build" --target icon_render_test
TOLM_REGEN_GOLDENS=1 "$build/bin/icon_render_test" \
	--gtest_filter='Features/GoldenTest.*'
"$build/bin/icon_render_test" --gtest_filter='Features/GoldenTest.*'
if command -v montage >/dev/null 2>&1; then
	montage -label '%t' -background '#a0a0a0' -geometry '257x257>+4+4' \
		-tile 8x "$root"/tests/icon/golden/*-257.png "$build/golden-sheet.png"
	echo "contact sheet: $build/golden-sheet.png"
fi
