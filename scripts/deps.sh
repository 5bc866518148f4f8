#!/usr/bin/env bash
# Installs the Debian packages a command needs, only when one is missing.
# Root uses apt-get directly, others go through sudo.
#
#   scripts/deps.sh run     the program, its resource tools and their
#                           manual pages, and what scripts/screenshots.sh
#                           uses where no display is
#   scripts/deps.sh test    all of that, and the tests: GoogleTest, Google
#                           Benchmark, clang and its sanitizer runtimes,
#                           librsvg, a window manager, a Wayland compositor
#                           (weston), XTest, the checkers of the package
#                           (lintian, desktop-file-validate, appstreamcli),
#                           and the i386 packages of the 32-bit build (the
#                           default)
set -euo pipefail

set_name=${1:-test}
case "$set_name" in
run | test) ;;
*)
	echo "usage: scripts/deps.sh [run|test]" >&2
	exit 2
	;;
esac

packages=(
	build-essential cmake ninja-build pkg-config
	libagg-dev libsdl2-dev libpng-dev libpugixml-dev libx11-dev
	libwayland-dev libxkbcommon-dev
	xvfb xdotool x11-utils imagemagick help2man
	# Wayland: SDL draws through EGL (Mesa's software rasteriser where
	# there is no GPU), and title bars come from libdecor's plugin.
	libegl1 libegl-mesa0 libgl1-mesa-dri libdecor-0-plugin-1-cairo
)
foreign=()
if [ "$set_name" = test ]; then
	packages+=(
		clang libclang-rt-14-dev
		libgtest-dev libgmock-dev libbenchmark-dev
		librsvg2-dev librsvg2-bin openbox python3
		lintian desktop-file-utils appstream man-db
		libxtst-dev weston
	)
	if [ "$(dpkg --print-architecture 2>/dev/null)" = amd64 ]; then
		packages+=(g++-multilib)
		foreign=(
			libagg-dev:i386 libsdl2-dev:i386 libpng-dev:i386
			libpugixml-dev:i386 libx11-dev:i386 librsvg2-dev:i386
			libwayland-dev:i386 libxkbcommon-dev:i386 libxtst-dev:i386
			libegl-mesa0:i386 libgl1-mesa-dri:i386
			libdecor-0-plugin-1-cairo:i386
			libgtest-dev:i386 libgmock-dev:i386 libbenchmark-dev:i386
		)
	fi
fi

installed() {
	dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q 'install ok installed'
}

missing=()
for p in "${packages[@]}" "${foreign[@]}"; do
	installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
	sudo=()
else
	sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

if [ ${#foreign[@]} -gt 0 ]; then
	if ! dpkg --print-foreign-architectures | grep -qx i386; then
		echo "Adding the i386 architecture"
		"${sudo[@]}" dpkg --add-architecture i386
	fi
	# libagg-dev:i386 and libagg-dev ship the same documentation file with
	# different contents; the i386 copy is not needed.
	agg=/etc/dpkg/dpkg.cfg.d/tolm-i386-agg
	if [ ! -f "$agg" ]; then
		echo 'path-exclude=/usr/share/doc/libagg-dev/*' |
			"${sudo[@]}" tee "$agg" >/dev/null
	fi
fi

echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
