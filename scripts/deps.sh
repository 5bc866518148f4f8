#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the run command need,
# only when one is missing. Root uses apt-get directly, others go through sudo.
set -euo pipefail

packages=(
	build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
	libgtest-dev libgmock-dev libbenchmark-dev
	libagg-dev libsdl2-dev libpng-dev libpugixml-dev
	librsvg2-dev librsvg2-bin
	xvfb openbox xdotool x11-utils imagemagick libx11-dev
	python3
)
if [ "$(dpkg --print-architecture 2>/dev/null)" = amd64 ]; then
	packages+=(g++-multilib)
fi

missing=()
for p in "${packages[@]}"; do
	if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
		missing+=("$p")
	fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
	apt=(apt-get)
else
	apt=(sudo apt-get)
fi
export DEBIAN_FRONTEND=noninteractive
"${apt[@]}" update -q
"${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
