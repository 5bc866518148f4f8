#!/usr/bin/env bash
# cmake --install --strip into a prefix: the tree it gives, and the
# installed Tolm, stripped and its resources attached again, showing the
# arrow.
#
#   tests/package/install_test.sh BUILD-DIR
test_name=install_test
source "$(dirname "$0")/common.sh"

build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" --strip >"$work/install.log" ||
	fail "cmake --install failed: $(cat "$work/install.log")"
check_tree "$work/prefix" "$build"
shows_arrow "$work/prefix/bin/Tolm" "$build/bin/wmclose" "$build/install-test.png"
echo "$test_name: $work/prefix as expected; $build/install-test.png shows the arrow"
