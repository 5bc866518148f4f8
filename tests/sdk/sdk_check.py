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


# --- agreement -----------------------------------------------------------

def kit_headers(platform):
	"""The stand-in's public headers: every header of its kit folders."""
	headers = []
	for kit in KITS:
		headers += glob.glob(os.path.join(platform, kit, "*.h"))
	return sorted(headers, key=os.path.basename)


KITS = ["support", "app", "interface", "storage"]


def umbrella(names):
	return "".join("#include <%s>\n" % name for name in names)


def run_clang(clang, flags, source, extra):
	with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as f:
		f.write(source)
		path = f.name
	try:
		result = subprocess.run([clang] + flags + extra + [path],
			capture_output=True, text=True)
	finally:
		os.unlink(path)
	if result.returncode != 0:
		raise RuntimeError("%s\n%s" % (" ".join(flags + extra),
			result.stderr))
	return result.stdout


def walk_locations(root, visit_decl):
	"""Walks the AST dump in document order. Locations name their file only
	when it changes, so the current file is carried along; visit_decl sees
	each declaration with the file of its location."""
	state = {"file": None}

	def note(loc):
		if not isinstance(loc, dict):
			return
		if "spellingLoc" in loc:
			note(loc["spellingLoc"])
			note(loc.get("expansionLoc"))
			return
		if "file" in loc and "offset" in loc:
			state["file"] = loc["file"]

	stack = [root]
	while stack:
		node = stack.pop()
		if isinstance(node, list):
			stack.extend(reversed(node))
			continue
		if not isinstance(node, dict):
			continue
		if "offset" in node or "spellingLoc" in node:
			note(node)
			continue
		if "loc" in node:
			note(node["loc"])
			if "kind" in node:
				visit_decl(node, state["file"])
		children = []
		for key, value in node.items():
			if key in ("loc", "includedFrom"):
				continue
			if isinstance(value, (dict, list)):
				children.append(value)
		stack.extend(reversed(children))


def return_type(qual_type):
	text = qual_type.strip()
	while True:
		stripped = re.sub(r"\s*(const|volatile|noexcept|&&|&)$", "", text)
		if stripped == text:
			break
		text = stripped
	depth = 0
	for i in range(len(text) - 1, -1, -1):
		if text[i] == ")":
			depth += 1
		elif text[i] == "(":
			depth -= 1
			if depth == 0:
				return text[:i].strip()
	return text


def mangled_parameters(mangled, qual_type):
	"""What identifies an overload across classes: constness and the
	mangled parameter list (typedefs resolved, top-level const dropped)."""
	if not mangled or not mangled.startswith("_Z"):
		return qual_type
	i = 2
	const = False
	if mangled[i] == "N":
		i += 1
		while mangled[i] in "KVr":
			const = const or mangled[i] == "K"
			i += 1
		while i < len(mangled) and mangled[i] != "E":
			if mangled[i].isdigit():
				j = i
				while mangled[j].isdigit():
					j += 1
				i = j + int(mangled[i:j])
			else:
				i += 2
		i += 1
	else:
		if mangled[i].isdigit():
			j = i
			while mangled[j].isdigit():
				j += 1
			i = j + int(mangled[i:j])
		else:
			i += 2
	return ("const " if const else "") + mangled[i:]


TRANSPARENT_EXPRESSIONS = {"ImplicitCastExpr", "ParenExpr", "CStyleCastExpr",
	"ConstantExpr", "CXXFunctionalCastExpr", "CXXStaticCastExpr",
	"ExprWithCleanups", "MaterializeTemporaryExpr", "CXXBindTemporaryExpr"}


def render_expression(node):
	"""A default argument as text that does not depend on how it was
	spelled: macros are expanded, casts dropped, names of constants kept
	(their values are compared on their own)."""
	kind = node.get("kind")
	children = [c for c in node.get("inner", []) if isinstance(c, dict)
		and "kind" in c]
	if kind == "ImplicitCastExpr" and node.get("castKind") == "NullToPointer":
		return "null"
	if kind in TRANSPARENT_EXPRESSIONS and len(children) == 1:
		return render_expression(children[0])
	if kind in ("GNUNullExpr", "CXXNullPtrLiteralExpr"):
		return "null"
	if kind in ("IntegerLiteral", "FloatingLiteral"):
		return repr(float(node["value"]))
	if kind == "CXXBoolLiteralExpr":
		return "true" if node.get("value") else "false"
	if kind == "DeclRefExpr":
		return node.get("referencedDecl", {}).get("name", "?")
	if kind == "UnaryOperator":
		inner = render_expression(children[0]) if children else "?"
		if node.get("opcode") == "-" and re.fullmatch(r"[\d.e+-]+", inner):
			return repr(-float(inner))
		return node.get("opcode", "?") + inner
	if kind == "BinaryOperator" and len(children) == 2:
		return "(%s %s %s)" % (render_expression(children[0]),
			node.get("opcode"), render_expression(children[1]))
	if kind in ("CXXConstructExpr", "CXXTemporaryObjectExpr"):
		return "%s(%s)" % (node.get("type", {}).get("qualType", ""),
			", ".join(render_expression(c) for c in children))
	return kind or "?"


def default_arguments(node):
	defaults = []
	for parameter in node.get("inner", []):
		if parameter.get("kind") != "ParmVarDecl":
			continue
		value = ""
		if "init" in parameter:
			inits = [c for c in parameter.get("inner", [])
				if isinstance(c, dict) and "kind" in c]
			value = render_expression(inits[0]) if inits else "?"
		defaults.append(value)
	return defaults


class Api:
	"""The declarations a header set makes, by kind and name."""

	def __init__(self):
		self.constants = {}		# name -> how declared
		self.typedefs = {}		# name -> canonical type
		self.all_typedefs = {}	# the same for every header, for resolving
		self.enums = set()
		self.records = {}		# name -> plain (all data public, no vtable)
		self.classes = {}		# name -> {"bases": [...], "members": {...}}
		self.functions = {}		# name -> {key: (signature, return type)}
		self.variables = {}		# name -> type
		self.macros = {}		# name -> body


def collect(ast, wanted_file):
	api = Api()
	seen_classes = set()

	def visit(node, file):
		kind = node["kind"]
		if kind in ("TypedefDecl", "TypeAliasDecl") and node.get("name"):
			t = node["type"]
			api.all_typedefs[node["name"]] = t.get("desugaredQualType",
				t["qualType"])
		if wanted_file is not None and not wanted_file(file):
			return
		name = node.get("name")
		if not name or name.startswith("_") or node.get("isImplicit"):
			return
		if kind == "EnumDecl":
			api.enums.add(name)
		elif kind == "TypedefDecl" or kind == "TypeAliasDecl":
			t = node["type"]
			api.typedefs[name] = t.get("desugaredQualType", t["qualType"])
		elif kind == "FunctionDecl":
			key = mangled_parameters(node.get("mangledName"),
				node["type"]["qualType"])
			api.functions.setdefault(name, {})[key] = (
				node["type"]["qualType"], return_type(node["type"]["qualType"]),
				default_arguments(node))
		elif kind == "VarDecl":
			t = node["type"]
			qual = t.get("desugaredQualType", t["qualType"])
			if qual.startswith("const ") and "init" in node and re.fullmatch(
					r"const (unsigned )?(char|short|int|long|long long|float|"
					r"double)", qual):
				api.constants[name] = "const " + t["qualType"][6:]
			else:
				api.variables[name] = t["qualType"]
		elif kind == "CXXRecordDecl" and node.get("completeDefinition"):
			if name in seen_classes:
				return
			seen_classes.add(name)
			collect_class(api, node)

	def top(root):
		# Only namespace-scope declarations; extern "C" blocks count too.
		for node in root.get("inner", []):
			if node.get("kind") == "LinkageSpecDecl":
				top(node)

	def visit_top(node, file):
		# Nested declarations come through collect_class; enumerators of
		# namespace-scope enums here.
		parent_kinds = ("TranslationUnitDecl", "LinkageSpecDecl")
		if node["kind"] == "EnumConstantDecl":
			if wanted_file is None or wanted_file(file):
				if node.get("name") and node["id"] in global_enumerators:
					api.constants[node["name"]] = "enumerator"
			return
		if node["id"] in top_level:
			visit(node, file)

	top_level = set()
	global_enumerators = set()

	def index(root):
		for node in root.get("inner", []):
			if node.get("kind") == "LinkageSpecDecl":
				index(node)
				continue
			top_level.add(node.get("id"))
			if node.get("kind") == "EnumDecl":
				for c in node.get("inner", []):
					if c.get("kind") == "EnumConstantDecl":
						global_enumerators.add(c["id"])

	index(ast)
	walk_locations(ast, visit_top)
	return api


def collect_class(api, node):
	name = node["name"]
	access = "public" if node.get("tagUsed") in ("struct", "union") \
		else "private"
	info = {"bases": [b["type"]["qualType"] for b in node.get("bases", [])
			if b.get("access") == "public"],
		"members": {}, "fields": {}}
	plain = not node.get("bases")
	for member in node.get("inner", []):
		kind = member.get("kind")
		if kind == "AccessSpecDecl":
			access = member["access"]
			continue
		if member.get("isImplicit"):
			continue
		mname = member.get("name", "")
		if kind == "FieldDecl":
			if access != "public":
				plain = False
			elif mname:
				info["fields"][mname] = member["type"]["qualType"]
			continue
		if kind in ("CXXMethodDecl", "CXXConstructorDecl",
				"CXXDestructorDecl"):
			if member.get("virtual"):
				plain = False
			if access == "private" or mname.startswith("_"):
				continue
			qual = member["type"]["qualType"]
			key = mangled_parameters(member.get("mangledName"), qual)
			info["members"].setdefault(mname, {})[key] = {
				"signature": qual, "return": return_type(qual),
				"virtual": bool(member.get("virtual")),
				"pure": bool(member.get("pure")),
				"static": member.get("storageClass") == "static",
				"access": access, "defaults": default_arguments(member)}
			continue
		if kind == "EnumDecl" and access == "public":
			for c in member.get("inner", []):
				if c.get("kind") == "EnumConstantDecl":
					api.constants[name + "::" + c["name"]] = "enumerator"
	api.classes[name] = info
	api.records[name] = plain


def collect_macros(text, wanted_file):
	"""Object-like macros with a value, from -E -dD output."""
	macros = {}
	current = None
	for line in text.splitlines():
		marker = re.match(r'^# \d+ "([^"]*)"', line)
		if marker:
			current = marker.group(1)
			continue
		match = re.match(r"^#define (\w+)(\s+(.*))?$", line)
		if not match:
			continue
		name, body = match.group(1), (match.group(3) or "").strip()
		if wanted_file is not None and not wanted_file(current):
			continue
		if name.startswith("_") or not body or body.startswith('"'):
			continue
		macros[name] = body
	return macros


class Side:
	def __init__(self, label, clang, flags, headers, wanted_file):
		self.label = label
		self.clang = clang
		self.flags = flags
		self.headers = headers
		source = umbrella(headers)
		ast = json.loads(run_clang(clang, flags, source,
			["-fsyntax-only", "-Xclang", "-ast-dump=json"]))
		self.api = collect(ast, wanted_file)
		self.api.macros = collect_macros(run_clang(clang, flags, source,
			["-E", "-dD"]), wanted_file)
		for name in self.api.macros:
			self.api.constants.setdefault(name, "macro")

	def probe(self, constants, types):
		"""Values and sizes, read back from the compiled probe's IR."""
		lines = [umbrella(self.headers),
			"typedef unsigned long long tolm_u64;",
			"constexpr tolm_u64 tolm_value(float v)",
			"	{ return (tolm_u64)__builtin_bit_cast(unsigned int, v)"
				" | (1ULL << 40); }",
			"constexpr tolm_u64 tolm_value(double v)",
			"	{ return tolm_value((float)v); }",
			"template<typename T> constexpr tolm_u64 tolm_value(T v)",
			"	{ return (tolm_u64)(long long)v; }"]
		for i, name in enumerate(constants):
			lines.append("extern const tolm_u64 tolm_c%d = tolm_value(%s);"
				% (i, name))
		for i, name in enumerate(types):
			lines.append("extern const tolm_u64 tolm_t%d = sizeof(%s) * 1000"
				" + alignof(%s);" % (i, name, name))
		ir = run_clang(self.clang, self.flags, "\n".join(lines) + "\n",
			["-S", "-emit-llvm", "-o", "-"])
		values = {}
		for match in re.finditer(
				r"^@tolm_([ct])(\d+) = .*constant i64 (-?\d+)", ir, re.M):
			kind, index, value = match.groups()
			value = int(value) & 0xffffffffffffffff
			if kind == "c":
				values["const:" + constants[int(index)]] = value
			else:
				values["size:" + types[int(index)]] = value
		return values


def show_value(value):
	if value >> 40 == 1:
		return repr(struct.unpack("<f", struct.pack("<I",
			value & 0xffffffff))[0])
	if value >> 63:
		return str(value - (1 << 64))
	return "%d (0x%x)" % (value, value)


def show_size(value):
	return "size %d align %d" % (value // 1000, value % 1000)


def class_member_lookup(api, cls, member):
	"""The overloads of member that cls declares or inherits (the first
	class up the bases that declares the name hides the rest)."""
	todo = [cls]
	seen = set()
	while todo:
		name = todo.pop(0)
		if name in seen or name not in api.classes:
			continue
		seen.add(name)
		info = api.classes[name]
		if member in info["members"]:
			return name, info["members"][member]
		todo += info["bases"]
	return None, None


def canonical_text(api, text):
	text = re.sub(r"\b\w+\b", lambda m: api.all_typedefs.get(m.group(0),
		m.group(0)), text)
	text = re.sub(r"\b(struct|class|enum|union) ", "", text)
	return text.replace("::", "")


def spelled(text):
	return re.sub(r"\b(struct|class|enum|union) ", "", text).replace("::", "")


def same_type(a, text_a, b, text_b):
	"""The same type, or the same spelling: the typedefs of the stand-in's
	own headers are compared on their own, so what is left of a spelled
	match is the host C library's types (size_t, ssize_t, dev_t...)."""
	return canonical_text(a, text_a) == canonical_text(b, text_b) \
		or spelled(text_a) == spelled(text_b)


def find_overload(overloads, key, signature):
	if key in overloads:
		return overloads[key]
	for other in overloads.values():
		if spelled(other["signature"]) == spelled(signature):
			return other
	return None


def compare(ours, theirs, deliberate):
	problems = []
	counts = {}

	def count(kind):
		counts[kind] = counts.get(kind, 0) + 1

	def problem(key, text):
		if key in deliberate:
			count("deliberate")
			return
		problems.append("%s: %s" % (key, text))

	a, b = ours.api, theirs.api

	constants = sorted(set(a.constants) & set(b.constants))
	types = sorted((set(a.typedefs) & set(b.typedefs))
		| (set(a.enums) & set(b.enums))
		| set(n for n, plain in a.records.items() if plain and n in b.records))
	our_values = ours.probe(constants, types)
	their_values = theirs.probe(constants, types)
	for name in constants:
		count("constants")
		key = "const:" + name
		if our_values.get(key) != their_values.get(key):
			problem(key, "stand-in %s, platform %s" % (
				show_value(our_values[key]), show_value(their_values[key])))
	for name in types:
		count("type sizes")
		key = "size:" + name
		if our_values.get(key) != their_values.get(key):
			problem(key, "stand-in %s, platform %s" % (
				show_size(our_values[key]), show_size(their_values[key])))
	for name in sorted(set(a.typedefs) & set(b.typedefs)):
		count("typedefs")
		if a.typedefs[name] != b.typedefs[name]:
			problem("typedef:" + name, "stand-in %s, platform %s" % (
				a.typedefs[name], b.typedefs[name]))

	for name in sorted(set(a.variables) & set(b.variables)):
		count("variables")
		if not same_type(a, a.variables[name], b, b.variables[name]):
			problem("var:" + name, "stand-in %s, platform %s" % (
				a.variables[name], b.variables[name]))

	for name in sorted(set(a.functions) & set(b.functions)):
		for key, (signature, ret, _) in sorted(a.functions[name].items()):
			count("function signatures")
			theirs_sig = b.functions[name].get(key)
			if theirs_sig is None:
				for other in b.functions[name].values():
					if spelled(other[0]) == spelled(signature):
						theirs_sig = other
			if theirs_sig is None:
				problem("function:%s %s" % (name, signature),
					"not on the platform, which has: %s" % "; ".join(
						other[0] for other in b.functions[name].values()))
			elif not same_type(a, ret, b, theirs_sig[1]):
				problem("function:%s %s" % (name, signature),
					"platform returns %s" % theirs_sig[1])
			elif resolve_defaults(a.functions[name][key][2], our_values) \
					!= resolve_defaults(theirs_sig[2], their_values):
				problem("function:%s %s" % (name, signature),
					"default arguments: stand-in %s, platform %s" % (
						a.functions[name][key][2], theirs_sig[2]))

	for cls in sorted(set(a.classes) & set(b.classes)):
		ours_info, theirs_info = a.classes[cls], b.classes[cls]
		for base in ours_info["bases"]:
			count("bases")
			if base not in theirs_info["bases"]:
				problem("base:%s" % cls, "stand-in derives from %s, the "
					"platform from %s" % (base, ", ".join(theirs_info["bases"])
						or "nothing"))
		for base in theirs_info["bases"]:
			if base in a.classes and base not in ours_info["bases"]:
				count("bases")
				problem("base:%s" % cls, "the platform derives it from %s"
					% base)
		for field, ftype in sorted(ours_info["fields"].items()):
			if field in theirs_info["fields"]:
				count("fields")
				if not same_type(a, ftype, b, theirs_info["fields"][field]):
					problem("field:%s::%s" % (cls, field),
						"stand-in %s, platform %s" % (ftype,
							theirs_info["fields"][field]))
		for member, overloads in sorted(ours_info["members"].items()):
			if member.startswith("~"):
				where, their_overloads = (cls, theirs_info["members"].get(
					member))
			else:
				where, their_overloads = class_member_lookup(b, cls, member)
			if their_overloads is None:
				continue
			for key, mine in sorted(overloads.items()):
				count("method signatures")
				label = "method:%s::%s %s" % (cls, member, mine["signature"])
				other = find_overload(their_overloads, key, mine["signature"])
				if other is None:
					problem(label, "not on the platform, which has: %s" % (
						"; ".join(o["signature"]
							for o in their_overloads.values())))
					continue
				if not same_type(a, mine["return"], b, other["return"]):
					problem(label, "platform returns %s" % other["return"])
				for flag in ("virtual", "static", "pure"):
					# An abstract base may leave to a subclass what the
					# stand-in's class does itself.
					if flag == "pure" and where != cls:
						continue
					if mine[flag] != other[flag]:
						problem(label, "%s on %s" % (flag, "the platform"
							if other[flag] else "the stand-in only"))
				if resolve_defaults(mine["defaults"], our_values) \
						!= resolve_defaults(other["defaults"], their_values):
					problem(label, "default arguments: stand-in %s, platform "
						"%s" % (mine["defaults"], other["defaults"]))
				if mine["access"] != other["access"]:
					problem(label, "%s here, %s on the platform" % (
						mine["access"], other["access"]))
	return problems, counts


def resolve_defaults(defaults, values):
	"""Names of constants in default arguments become their values, so an
	enumerator on one side and a macro on the other compare equal."""
	def value_of(match):
		value = values.get("const:" + match.group(0))
		if value is None:
			return match.group(0)
		if value >> 40 == 1:
			return repr(float(show_value(value)))
		if value >> 63:
			value -= 1 << 64
		return repr(float(value))
	return [re.sub(r"\b[A-Za-z_]\w*\b", value_of, d) for d in defaults]


def load_deliberate(path):
	keys = set()
	if path is None:
		return keys
	with open(path) as f:
		for line in f:
			line = line.split("#", 1)[0].strip()
			if line:
				keys.add(line.split("\t")[0].strip())
	return keys


def command_agree(args):
	platform = os.path.abspath(args.platform)
	ours_headers = kit_headers(platform)
	names = [os.path.basename(h) for h in ours_headers]
	kit_dirs = [os.path.join(platform, kit) for kit in KITS]

	def ours_file(path):
		return path is not None and os.path.dirname(
			os.path.abspath(path)) in kit_dirs

	headers = os.path.abspath(args.headers)
	real_flags = sdk_flags(args.clang, headers, args.target)
	real_dirs = [d for d in real_flags if os.path.isdir(d)
		and d.startswith(headers)]
	common = [n for n in names
		if any(os.path.exists(os.path.join(d, n)) for d in real_dirs)]
	if not common:
		print("none of the stand-in's headers is among the platform's",
			file=sys.stderr)
		return 1

	host_flags = ["-std=c++17", "-m32" if args.target.startswith("i")
		else "-m64", "-Wno-multichar"]
	for d in kit_dirs:
		host_flags += ["-I", d]

	ours = Side("stand-in", args.clang, host_flags, names, ours_file)
	theirs = Side("platform", args.clang, real_flags, common, None)
	problems, counts = compare(ours, theirs,
		load_deliberate(args.deliberate))
	for line in problems:
		print("MISMATCH " + line)
	print("compared with the platform's headers for %s: %s" % (args.target,
		", ".join("%d %s" % (n, k) for k, n in sorted(counts.items()))))
	if args.expect is not None:
		# The checker's own test: exactly these mismatches, no others.
		found = set(line.split(": ", 1)[0] for line in problems)
		expected = load_deliberate(args.expect)
		for key in sorted(expected - found):
			print("NOT REPORTED " + key)
		for key in sorted(found - expected):
			print("UNEXPECTED " + key)
		return 0 if found == expected else 1
	return 1 if problems else 0


def main():
	parser = argparse.ArgumentParser(description=__doc__)
	sub = parser.add_subparsers(dest="command", required=True)

	compile_parser = sub.add_parser("compile")
	compile_parser.add_argument("--clang", required=True)
	compile_parser.add_argument("--headers", required=True)
	compile_parser.add_argument("--target", required=True)
	compile_parser.add_argument("folder")

	agree_parser = sub.add_parser("agree")
	agree_parser.add_argument("--clang", required=True)
	agree_parser.add_argument("--headers", required=True)
	agree_parser.add_argument("--target", required=True)
	agree_parser.add_argument("--deliberate")
	agree_parser.add_argument("--expect")
	agree_parser.add_argument("platform")

	args = parser.parse_args()
	if args.command == "agree":
		return command_agree(args)
	if args.command == "compile":
		return command_compile(args)
	return 1


if __name__ == "__main__":
	sys.exit(main())
