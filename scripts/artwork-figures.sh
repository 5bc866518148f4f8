#!/usr/bin/env bash
# Before and after figures of the artwork: docs/artwork/<name>.png shows a
# drawing as it was at REV and as it is in the working tree, both drawn by
# the build's icontool (so by the renderer of today), at 512 pixels and at 16
# (enlarged pixel for pixel), on a light (#e0e0e0) and a dark (#202020)
# ground.
#
#   scripts/artwork-figures.sh REV [BUILD_DIR] NAME...
#
# NAME is an icon of resources/icons or Tolm-icon for the application icon.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 2 ]; then
	echo "usage: scripts/artwork-figures.sh REV [BUILD_DIR] NAME..." >&2
	exit 1
fi
rev=$1
shift
build=$root/build
if [ -d "$1" ]; then
	build=$1
	shift
fi
for tool in montage convert; do
	if ! command -v "$tool" >/dev/null; then
		echo "artwork-figures.sh: error: $tool (ImageMagick) not found" >&2
		exit 1
	fi
done
cmake --build "$build" --target icontool >/dev/null
icontool=$build/bin/icontool
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$root/docs/artwork"

source_of() {
	if [ "$1" = Tolm-icon ]; then
		echo resources/Tolm-icon.svg
	else
		echo "resources/icons/$1.svg"
	fi
}

# One tile: the drawing at 512 px, or at 16 px enlarged to 256, on a ground.
tile() {
	local svg=$1 size=$2 ground=$3 out=$4
	"$icontool" render "$svg" --size "$size" -o "$work/r.png"
	if [ "$size" = 16 ]; then
		convert "$work/r.png" -filter point -resize 1600% "$work/r.png"
	fi
	local side
	side=$(identify -format %w "$work/r.png")
	convert -size "${side}x${side}" "xc:$ground" "$work/r.png" -composite \
		"$out"
}

for name in "$@"; do
	path=$(source_of "$name")
	git -C "$root" show "$rev:$path" > "$work/before.svg"
	cp "$root/$path" "$work/after.svg"
	args=()
	for ground in '#e0e0e0' '#202020'; do
		for when in before after; do
			tile "$work/$when.svg" 512 "$ground" "$work/$when-512-${ground#\#}.png"
			args+=(-label "$when, 512 px" "$work/$when-512-${ground#\#}.png")
		done
		for when in before after; do
			tile "$work/$when.svg" 16 "$ground" "$work/$when-16-${ground#\#}.png"
			args+=(-label "$when, 16 px" "$work/$when-16-${ground#\#}.png")
		done
	done
	montage -background '#ffffff' -pointsize 16 -tile 4x2 -geometry +6+6 \
		"${args[@]}" -depth 8 "png:$root/docs/artwork/$name.png"
	echo "wrote docs/artwork/$name.png"
done
