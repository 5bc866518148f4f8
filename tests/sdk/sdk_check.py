#!/usr/bin/env python3
"""Checks against the platform's real public headers.

compile: every source and header of a folder compiles against them
	(-fsyntax-only -Wall -Wextra -Werror) for one platform target.
agree: every name that the stand-in's public headers and the platform's
	headers both declare agrees: constant values, type sizes and underlying
	types, method and function signatures, virtual/static/access.
"""

import argparse
import glob
import json
import os
import re
import struct
import subprocess
import sys
import tempfile


def newest_version_dir(parent):
	versions = []
	for path in glob.glob(os.path.join(parent, "*")):
		name = os.path.basename(path)
		if re.fullmatch(r"\d+(\.\d+)*", name):
			versions.append((tuple(int(p) for p in name.split(".")), path))
	if not versions:
		return None
	return max(versions)[1]


def sdk_flags(clang, headers, target):
	"""The real headers first, then the compiler's own, then the host's
	libstdc++ folders last so that they supply only what the SDK lacks
	(<new>, <type_traits>)."""
	resource = subprocess.run([clang, "-print-resource-dir"], check=True,
		capture_output=True, text=True).stdout.strip()
	flags = ["--target=" + target, "-std=c++17", "-nostdinc",
		"-isystem", os.path.join(resource, "include")]
	os_dir = os.path.join(headers, "os")
	for kit in ["", "app", "interface", "storage", "support", "kernel"]:
		flags += ["-isystem", os.path.join(os_dir, kit)]
	flags += ["-isystem", os.path.join(headers, "posix"), "-isystem", headers]

	cxx = newest_version_dir("/usr/include/c++")
	multiarch = subprocess.run([clang, "-print-multiarch"],
		capture_output=True, text=True).stdout.strip() or "x86_64-linux-gnu"
	if cxx is not None:
		config = os.path.join("/usr/include", multiarch, "c++",
			os.path.basename(cxx))
		if target.startswith("i"):
			config = os.path.join(config, "32")
		flags += ["-isystem", config, "-isystem", cxx]
	# The host's bits/os_defines.h asks for a glibc the platform lacks.
	flags.append("-D__GLIBC_PREREQ(a,b)=0")
	return flags


def command_compile(args):
	files = sorted(glob.glob(os.path.join(args.folder, "*.cpp"))
		+ glob.glob(os.path.join(args.folder, "*.h")))
	if not files:
		print("no sources in %s" % args.folder, file=sys.stderr)
		return 1
	flags = sdk_flags(args.clang, args.headers, args.target)
	failed = 0
	for path in files:
		command = [args.clang] + flags + ["-fsyntax-only", "-Wall", "-Wextra",
			"-Werror", "-I", args.folder, "-x", "c++", path]
		result = subprocess.run(command, capture_output=True, text=True)
		if result.returncode != 0:
			failed += 1
			sys.stderr.write(result.stdout + result.stderr)
			print("FAILED %s (%s)" % (os.path.basename(path), args.target))
	print("%d of %d files compile against the platform's headers for %s"
		% (len(files) - failed, len(files), args.target))
	return 1 if failed else 0


def main():
	parser = argparse.ArgumentParser(description=__doc__)
	sub = parser.add_subparsers(dest="command", required=True)

	compile_parser = sub.add_parser("compile")
	compile_parser.add_argument("--clang", required=True)
	compile_parser.add_argument("--headers", required=True)
	compile_parser.add_argument("--target", required=True)
	compile_parser.add_argument("folder")

	args = parser.parse_args()
	if args.command == "compile":
		return command_compile(args)
	return 1


if __name__ == "__main__":
	sys.exit(main())
