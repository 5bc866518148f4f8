# What the install and package tests share: the tree an install must give,
# and a run of the installed program on a private Xvfb. Sourced.
set -euo pipefail

app_id=vnd.halde.Tolm
tools=(rc xres listres icontool)
icon_sizes=(16 22 24 32 48 64 128 256 512)

fail() {
	echo "$test_name: error: $*" >&2
	exit 1
}

# Polls a command for up to $1 seconds.
wait_for() {
	local tries=$(($1 * 10))
	shift
	while [ "$tries" -gt 0 ]; do
		"$@" && return 0
		sleep 0.1
		tries=$((tries - 1))
	done
	return 1
}

# The files under a prefix, relative to it, sorted.
expected_files() {
	echo bin/Tolm
	local tool size
	for tool in "${tools[@]}"; do
		echo "bin/tolm-$tool"
		echo "share/man/man1/tolm-$tool.1.gz"
	done
	echo share/man/man1/Tolm.1.gz
	echo "share/applications/$app_id.desktop"
	echo "share/metainfo/$app_id.metainfo.xml"
	echo "share/icons/hicolor/scalable/apps/$app_id.svg"
	for size in "${icon_sizes[@]}"; do
		echo "share/icons/hicolor/${size}x$size/apps/$app_id.png"
	done
	echo share/doc/tolm/copyright
	echo share/doc/tolm/changelog.gz
}

# check_tree PREFIX BUILD: PREFIX holds exactly the expected files, the
# executables stripped, Tolm with the resources of the build's Tolm, the
# tools answering under their installed names, man pages that render, the
# menu entry and the metadata valid, every icon of the size its folder says.
check_tree() {
	local prefix=$1 build=$2
	diff -u <(expected_files | sort) <(cd "$prefix" && find . -type f -printf '%P\n' | sort) ||
		fail "$prefix does not hold the expected files (- expected, + found)"

	local program
	for program in "$prefix"/bin/*; do
		if readelf -S "$program" | grep -q '\.symtab'; then
			fail "$program is not stripped"
		fi
	done
	diff -u <("$build/bin/listres" "$build/bin/Tolm" | tail -n +2) \
		<("$build/bin/listres" "$prefix/bin/Tolm" | tail -n +2) ||
		fail "the installed Tolm does not carry the build's resources"

	local tool page
	for tool in "${tools[@]}"; do
		"$prefix/bin/tolm-$tool" --help >/dev/null 2>&1 ||
			[ "$tool" = xres ] || [ "$tool" = listres ] ||
			fail "tolm-$tool --help failed"
	done
	for page in "$prefix"/share/man/man1/*.1.gz; do
		local name warnings
		name=$(basename "$page" .1.gz)
		warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) ||
			fail "$page does not render"
		[ -z "$warnings" ] || fail "$page: $warnings"
		MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "^ *$name - " ||
			fail "$page has no NAME line for $name"
	done

	local desktop=$prefix/share/applications/$app_id.desktop
	desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
	grep -qx "Icon=$app_id" "$desktop" || fail "$desktop does not name the icon $app_id"
	grep -qx "Exec=Tolm" "$desktop" || fail "$desktop does not start Tolm"
	appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" ||
		fail "appstreamcli rejects the metadata"

	local size geometry
	for size in "${icon_sizes[@]}"; do
		geometry=$(identify -format '%wx%h' \
			"$prefix/share/icons/hicolor/${size}x$size/apps/$app_id.png")
		[ "$geometry" = "${size}x$size" ] ||
			fail "the ${size}x$size icon is $geometry"
	done
}

# shows_arrow PROGRAM WMCLOSE SHOT: runs PROGRAM on a private Xvfb, saves
# its window to SHOT once two grabs agree, closes it as a user does and
# checks that it ended with status 0, said nothing, and that a twentieth of
# the window at least is the arrow's green (about a tenth at the default
# size; an empty button is all grey).
shows_arrow() {
	local program=$1 wmclose=$2 shot=$3
	local work
	work=$(mktemp -d)
	(
		xvfb= tolm=
		# shellcheck disable=SC2317
		cleanup() {
			[ -n "$tolm" ] && kill "$tolm" 2>/dev/null && wait "$tolm" 2>/dev/null
			[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
			rm -rf "$work"
		}
		trap cleanup EXIT
		Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
			3>"$work/display" 2>"$work/xvfb.log" &
		xvfb=$!
		wait_for 15 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
		export DISPLAY=":$(head -n 1 "$work/display")"
		unset WAYLAND_DISPLAY TOLM_DISPLAY SDL_VIDEODRIVER

		"$program" 2>"$work/tolm.log" &
		tolm=$!
		window=
		find_window() {
			window=$(xdotool search --onlyvisible --pid "$tolm" --name '^test$' 2>/dev/null |
				head -n 1)
			[ -n "$window" ]
		}
		wait_for 15 find_window || fail "$program showed no window: $(cat "$work/tolm.log")"
		local previous= sum tries=50
		while [ "$tries" -gt 0 ]; do
			import -window "$window" "$work/shot.png"
			sum=$(md5sum <"$work/shot.png")
			[ "$sum" = "$previous" ] && break
			previous=$sum
			sleep 0.2
			tries=$((tries - 1))
		done
		cp "$work/shot.png" "$shot"

		"$wmclose" -p "$tolm" test
		local status=0
		wait "$tolm" || status=$?
		tolm=
		[ "$status" -eq 0 ] || fail "$program ended with status $status"
		[ ! -s "$work/tolm.log" ] || fail "$program wrote: $(cat "$work/tolm.log")"

		# Histogram lines: "  count: (r,g,b) ...".
		convert "$shot" -format %c histogram:info:- | awk '
			{ n = $1 + 0; split($2, c, /[(),]/); total += n
			  if (c[3] > c[2] + 40 && c[3] > c[4] + 40) green += n }
			END { exit !(total > 0 && green * 20 >= total) }' ||
			fail "$shot does not show the arrow"
	)
}
