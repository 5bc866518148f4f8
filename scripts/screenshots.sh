#!/usr/bin/env bash
# Runs Tolm where there is no display: on a private Xvfb, as a user would
# see it. Saves screenshots of the window at its default size, then resized
# wide and tall, closes it the way a user does (WM_DELETE_WINDOW) and reports
# the program's exit status, which is also this script's. Where openbox is
# installed, it then shows the window in its frame (docs/window.png is that
# shot) and in the middle of a drag, the outline showing the new size.
#
#   scripts/screenshots.sh [build-dir]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
bin=$build/bin
out=$build/screenshots

for program in "$bin/Tolm" "$bin/wmclose"; do
	if [ ! -x "$program" ]; then
		echo "screenshots: $program is missing; build first" >&2
		exit 2
	fi
done
for tool in Xvfb xdotool xwininfo import; do
	if ! command -v "$tool" >/dev/null; then
		echo "screenshots: $tool is missing (scripts/deps.sh installs it)" >&2
		exit 2
	fi
done

work=$(mktemp -d)
xvfb=
tolm=
openbox=
cleanup() {
	if [ -n "$tolm" ] && kill -0 "$tolm" 2>/dev/null; then
		kill "$tolm" 2>/dev/null || true
		wait "$tolm" 2>/dev/null || true
	fi
	if [ -n "$openbox" ]; then
		kill "$openbox" 2>/dev/null || true
		wait "$openbox" 2>/dev/null || true
	fi
	if [ -n "$xvfb" ]; then
		kill "$xvfb" 2>/dev/null || true
		wait "$xvfb" 2>/dev/null || true
	fi
	rm -rf "$work"
}
trap cleanup EXIT

# Polls a command for up to $1 seconds.
wait_for() {
	local seconds=$1
	shift
	local tries=$((seconds * 10))
	while [ "$tries" -gt 0 ]; do
		if "$@"; then
			return 0
		fi
		sleep 0.1
		tries=$((tries - 1))
	done
	return 1
}

# The server picks a free display and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset \
	3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
if ! wait_for 15 test -s "$work/display"; then
	echo "screenshots: Xvfb did not start:" >&2
	cat "$work/xvfb.log" >&2
	exit 2
fi
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY TOLM_DISPLAY

"$bin/Tolm" 2>"$work/tolm.log" &
tolm=$!

# A child that has ended stays a zombie until waited for, so kill -0 alone
# cannot tell.
ended() {
	local state
	state=$(ps -o stat= -p "$tolm" 2>/dev/null || true)
	[ -z "$state" ] || [ "${state:0:1}" = Z ]
}

find_window() {
	window=$(xdotool search --onlyvisible --pid "$tolm" --name '^test$' \
		2>/dev/null | head -n 1)
	[ -n "$window" ]
}
window=
wait_for 10 eval 'find_window || ended' || true
if [ -z "$window" ]; then
	echo "screenshots: Tolm showed no window titled \"test\"" >&2
	cat "$work/tolm.log" >&2
	exit 1
fi

has_size() {
	local geometry
	geometry=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 }
		/Height:/ { h = $2 } END { print w "x" h }')
	[ "$geometry" = "$1x$2" ]
}

# Grabs the window until two grabs in a row agree: the frame for the new
# size has been drawn.
shoot() {
	local name=$1 previous=
	local tries=50
	while [ "$tries" -gt 0 ]; do
		import -window "$window" "$work/shot.png"
		local sum
		sum=$(md5sum <"$work/shot.png")
		if [ "$sum" = "$previous" ]; then
			break
		fi
		previous=$sum
		sleep 0.2
		tries=$((tries - 1))
	done
	mv "$work/shot.png" "$out/$name.png"
	echo "  $out/$name.png ($(xwininfo -id "$window" | awk '/Width:/ { w = $2 }
		/Height:/ { h = $2 } END { print w "x" h }'))"
}

mkdir -p "$out"
echo "Tolm on a private display $DISPLAY; screenshots:"
wait_for 10 has_size 851 601 || true
shoot default

xdotool windowsize "$window" 1200 400
wait_for 10 has_size 1200 400 || true
shoot wide

xdotool windowsize "$window" 400 900
wait_for 10 has_size 400 900 || true
shoot tall

"$bin/wmclose" -p "$tolm" test
status=0
if wait_for 10 ended; then
	wait "$tolm" || status=$?
	tolm=
	echo "Tolm closed with exit status $status"
else
	echo "screenshots: Tolm did not end after its window was closed" >&2
	status=1
fi
if [ "$status" -ne 0 ] || ! command -v openbox >/dev/null; then
	exit "$status"
fi

# Under a window manager: the frame it draws, then a drag held open by the
# pointer button (pressed away from the window), the last frame still at
# the top left and the outline at the new edges.
openbox >/dev/null 2>&1 &
openbox=$!
sleep 1
"$bin/Tolm" 2>"$work/tolm.log" &
tolm=$!
window=
wait_for 10 eval 'find_window || ended' || true
if [ -z "$window" ]; then
	echo "screenshots: Tolm showed no window under openbox" >&2
	exit 1
fi
wait_for 10 has_size 851 601 || true
sleep 0.5
import -window "$window" -frame "$out/framed.png"
echo "  $out/framed.png (in its frame)"
xdotool mousemove --sync 1500 1150 mousedown 1
xdotool windowsize "$window" 1100 700
sleep 0.5
import -window "$window" -frame "$out/outline-drag.png"
echo "  $out/outline-drag.png (a drag to 1100x700, button held)"
xdotool mouseup 1
"$bin/wmclose" -p "$tolm" test
if wait_for 10 ended; then
	wait "$tolm" || status=$?
	tolm=
fi
exit "$status"
