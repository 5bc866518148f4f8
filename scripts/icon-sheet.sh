#!/usr/bin/env bash
# Draws the contact sheet of the artwork, docs/icons.png: the 23 named icons
# and the application icon, each at 256, 64, 32 and 16 pixels, on a light
# and on a dark ground. The pixels come from the build's icontool, so the
# sheet shows what the executable carries, not what a browser makes of the
# drawings.
#
#   scripts/icon-sheet.sh [BUILD_DIR] [OUTPUT.png]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
output=${2:-$root/docs/icons.png}

names=(swap next new marked last first back
	wK wQ wR wB wN wP bK bQ bR bB bN bP
	move_now hide_menu quit board)

for tool in montage convert; do
	if ! command -v "$tool" >/dev/null; then
		echo "icon-sheet.sh: error: $tool (ImageMagick) not found" >&2
		exit 1
	fi
done
if [ ! -f "$build/CMakeCache.txt" ]; then
	echo "icon-sheet.sh: error: $build is not a configured build folder" >&2
	exit 1
fi
cmake --build "$build" --target icontool tolm_icons >/dev/null

icontool=$build/bin/icontool
icons=$build/icons
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One cell per icon: the large rendering above the three small ones.
cell() {
	local name=$1 file=$2
	for size in 256 64 32 16; do
		"$icontool" render "$file" --size $size -o "$work/$name-$size.png"
	done
	convert -background none "$work/$name-64.png" "$work/$name-32.png" \
		"$work/$name-16.png" -bordercolor none -border 8 -gravity south \
		+append "$work/$name-small.png"
	convert -background none "$work/$name-256.png" "$work/$name-small.png" \
		-gravity center -append "$work/$name-cell.png"
}

cells=()
labels=()
for name in "${names[@]}"; do
	cell "$name" "$icons/$name.iom"
	cells+=("$work/$name-cell.png")
	labels+=("$name")
done
cell Tolm-icon "$icons/Tolm-icon.hvif"
cells+=("$work/Tolm-icon-cell.png")
labels+=("application icon")

panel() {
	local ground=$1 ink=$2 out=$3
	local args=()
	for i in "${!cells[@]}"; do
		args+=(-label "${labels[$i]}" "${cells[$i]}")
	done
	montage -background "$ground" -fill "$ink" -pointsize 18 \
		-tile 6x -geometry +14+14 "${args[@]}" "$out"
}
panel '#eeeeee' '#333333' "$work/light.png"
panel '#2e2e2e' '#dddddd' "$work/dark.png"

mkdir -p "$(dirname "$output")"
temp=$(mktemp "$output.XXXXXX")
convert "$work/light.png" "$work/dark.png" -append +repage -depth 8 "png:$temp"
mv "$temp" "$output"
echo "wrote $output"
