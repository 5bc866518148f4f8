#!/usr/bin/env bash
# Builds Tolm and runs it. On a desktop it opens the window; without a display
# it runs the program on a private Xvfb and saves screenshots instead.
# Builds only the program, the tools that make its resources and the window
# closer the screenshots use; needs nothing beside the checkout.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run

cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)" --target Tolm wmclose

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${TOLM_HEADLESS:-}" ]; then
	exec build/bin/Tolm
fi
exec scripts/screenshots.sh
