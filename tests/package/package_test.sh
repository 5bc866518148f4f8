#!/usr/bin/env bash
# The Debian package: built by CPack from the build, its tree as an install
# gives it, lintian reporting no errors; then, as root, installed with apt,
# its Tolm showing the arrow, and purged leaving nothing behind.
#
#   tests/package/package_test.sh BUILD-DIR
test_name=package_test
source "$(dirname "$0")/common.sh"

build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" ||
	fail "cpack failed: $(cat "$work/cpack.log")"
debs=("$work"/out/tolm_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single tolm_*.deb"
deb=${debs[0]}

dpkg-deb -x "$deb" "$work/root"
check_tree "$work/root/usr" "$build"
[ -z "$(find "$work/root" -mindepth 1 -maxdepth 1 ! -name usr)" ] ||
	fail "the package installs outside /usr"
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "the package does not depend on SDL"

# lintian warns when run as root; errors fail the test, the rest is shown.
lintian --display-info --pedantic "$deb" 2>&1 | grep -v '^running with root privileges' |
	tee "$work/lintian.log" || true
if grep -q '^E:' "$work/lintian.log"; then
	fail "lintian reports errors"
fi

if [ "$(id -u)" -ne 0 ]; then
	echo "$test_name: SKIPPED the apt install, run and purge: they need root"
	exit 0
fi
# Installed, or its configuration kept: ii, rc and the like; purged: un, pn.
known() {
	local state
	state=$(dpkg-query -W -f='${db:Status-Abbrev}' tolm 2>/dev/null || true)
	[ -n "$state" ] && [ "${state:1:1}" != n ]
}
if known; then
	fail "a package tolm is on this machine already; purge it first"
fi

# What the package holds, and which of it was there before (its folders
# such as /usr/bin): after the purge, just that must be left. Only the
# package's own paths are looked at, so other installs meanwhile do not
# count; the caches the triggers rebuild (icons, menus, manuals) are not
# its own.
(cd "$work/root" && find . -mindepth 1 -printf '/%P\n') | sort >"$work/paths"
existing() {
	local path
	while read -r path; do
		if [ -e "$path" ]; then echo "$path"; fi
	done <"$work/paths"
}
existing >"$work/before"

purge() {
	DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 purge -y -q tolm >"$work/purge.log" 2>&1
}
trap 'purge || true; rm -rf "$work"' EXIT
chmod 755 "$work" "$work/out"
chmod 644 "$deb"
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -q \
	--no-install-recommends "$deb" >"$work/install.log" 2>&1 ||
	fail "apt-get install failed: $(cat "$work/install.log")"
diff -u <("$build/bin/listres" "$build/bin/Tolm" | tail -n +2) \
	<("$build/bin/listres" /usr/bin/Tolm | tail -n +2) ||
	fail "the installed /usr/bin/Tolm does not carry the build's resources"
[ "$(command -v Tolm)" = /usr/bin/Tolm ] || fail "Tolm is not on the PATH"
man -w tolm-rc >/dev/null || fail "man does not find tolm-rc"
shows_arrow /usr/bin/Tolm "$build/bin/wmclose" "$build/package-test.png"

purge || fail "apt-get purge failed: $(cat "$work/purge.log")"
trap 'rm -rf "$work"' EXIT
! known || fail "dpkg still knows tolm after the purge"
existing >"$work/after"
diff -u "$work/before" "$work/after" ||
	fail "the purge left the package's paths behind (+) or took some that were there before (-)"
if compgen -G '/var/lib/dpkg/info/tolm.*' >/dev/null; then
	fail "dpkg keeps files of tolm after the purge: $(echo /var/lib/dpkg/info/tolm.*)"
fi
echo "$test_name: built, installed with apt, shown the arrow and purged clean"
