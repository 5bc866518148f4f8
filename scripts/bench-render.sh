#!/usr/bin/env bash
# Whole-process rendering: `icontool render` against `rsvg-convert` on the
# same drawing's SVG, per drawing and size, printed as the ratio of their
# median wall times (goal: at most 0.5). The drawings are the program's
# icons (their SVG sources against the compiled documents) and the
# platform's documents and flat icons (against the SVG `icontool svg`
# writes of them). Both tools write their PNG to a scratch folder.
#
#   scripts/bench-render.sh [-r RUNS] [-s "SIZES"] [NAME_PATTERN]
#
# RUNS (default 5; a third of that, at least 1, at 4096 px) runs per cell;
# NAME_PATTERN (a grep -E pattern) picks drawings.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-release
fixtures=$root/../shared/fixtures/platform
runs=5
sizes="16 64 256 1024 4096"
pattern=.

while getopts "r:s:" option; do
	case $option in
		r) runs=$OPTARG ;;
		s) sizes=$OPTARG ;;
		*) echo "usage: $0 [-r RUNS] [-s \"SIZES\"] [NAME_PATTERN]" >&2; exit 2 ;;
	esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] && pattern=$1

if ! command -v rsvg-convert >/dev/null; then
	echo "bench-render.sh: error: rsvg-convert (librsvg2-bin) not found" >&2
	exit 1
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
	cmake --preset release >/dev/null
fi
cmake --build "$build" --target icontool tolm_icons >/dev/null
icontool=$build/bin/icontool

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# name, icon file, SVG file
names=()
icons=()
svgs=()
for svg in "$root"/resources/icons/*.svg; do
	name=$(basename "$svg" .svg)
	[ -f "$build/icons/$name.iom" ] || continue
	names+=("$name")
	icons+=("$build/icons/$name.iom")
	svgs+=("$svg")
done
if [ -d "$fixtures" ]; then
	for icon in "$fixtures"/*.iom "$fixtures"/*.hvif; do
		name=$(basename "$icon")
		"$icontool" svg "$icon" -o "$scratch/$name.svg" 2>/dev/null || continue
		names+=("$name")
		icons+=("$icon")
		svgs+=("$scratch/$name.svg")
	done
fi

# Median wall time in microseconds of running "$@" $count times.
median()
{
	local count=$1
	shift
	local times=()
	for ((i = 0; i < count; i++)); do
		local start end
		start=$(date +%s%N)
		"$@" >/dev/null 2>&1
		end=$(date +%s%N)
		times+=($(((end - start) / 1000)))
	done
	printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((count + 1) / 2))p"
}

width=12
for name in "${names[@]}"; do
	[ ${#name} -ge $width ] && width=$((${#name} + 1))
done
printf 'icontool render / rsvg-convert (whole process, median wall time), goal <= 0.5\n'
printf '%-*s' $width drawing
for size in $sizes; do printf '%8s' "$size"; done
printf '\n'

for i in "${!names[@]}"; do
	name=${names[$i]}
	echo "$name" | grep -Eq -- "$pattern" || continue
	printf '%-*s' $width "$name"
	for size in $sizes; do
		count=$runs
		if [ "$size" -ge 4096 ]; then
			count=$(((runs + 2) / 3))
		fi
		ours=$(median $count "$icontool" render "${icons[$i]}" --size "$size" \
			-o "$scratch/ours.png")
		theirs=$(median $count rsvg-convert -w "$size" -h "$size" "${svgs[$i]}" \
			-o "$scratch/theirs.png")
		awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%8.2f", a / b }'
	done
	printf '\n'
done
