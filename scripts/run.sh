#!/usr/bin/env bash
# Builds Tolm and runs it. On a desktop it opens the window; without a display
# it runs the program on a private Xvfb and saves screenshots instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${TOLM_HEADLESS:-}" ]; then
	exec build/bin/Tolm
fi
exec scripts/screenshots.sh
