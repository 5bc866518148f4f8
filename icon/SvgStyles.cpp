// Presentation attributes and the style attribute, paints, opacities and
// lengths, as the walk reads them into the inherited state.

#include "icon/SvgCompilerPrivate.h"
#include "icon/SvgText.h"

#include <cmath>

namespace icon {
namespace svg {

// Presentation attributes first, then the style attribute's declarations,
// which override them.
void
Compiler::_ApplyProperties(const pugi::xml_node& node, State* state,
	bool* display)
{
	// Opacity is not inherited: each level multiplies its own in, which
	// folds group opacity into the colours.
	state->ownOpacity = 1;
	for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
			attribute = attribute.next_attribute()) {
		std::string name = attribute.name();
		// The style attribute is read after the loop so that it wins. Names with a colon, such as
		// xlink:href, belong to other namespaces and are passed over.
		if (name == "style" || name.find(':') != std::string::npos)
			continue;
		_ApplyProperty(node, name, attribute.value(), state, display);
	}

	std::string style = node.attribute("style").value();
	// strip comments
	for (size_t start; (start = style.find("/*")) != std::string::npos;) {
		size_t end = style.find("*/", start + 2);
		style.erase(start, end == std::string::npos ? std::string::npos
			: end + 2 - start);
	}
	size_t position = 0;
	while (position < style.size()) {
		size_t end = style.find(';', position);
		if (end == std::string::npos)
			end = style.size();
		std::string declaration = style.substr(position, end - position);
		position = end + 1;
		// Stray semicolons, as in "fill:red;;" or at the end, leave empty pieces that are no
		// error.
		if (Trim(declaration).empty())
			continue;
		size_t colon = declaration.find(':');
		if (colon == std::string::npos)
			_Fail(node, "style declaration \"" + Trim(declaration)
				+ "\" has no value");
		// Only the name is lowered. The value keeps its case, since it may hold an id such as
		// "url(#Sky)".
		std::string name = Lower(Trim(declaration.substr(0, colon)));
		std::string value = Trim(declaration.substr(colon + 1));
		// The marker is cut off so that the value can be parsed: "red !important" becomes "red".
		size_t important = value.find("!important");
		if (important != std::string::npos)
			value = Trim(value.substr(0, important));
		// _ApplyProperty passes over names it does not know, so without this check the transform
		// would be lost without a word.
		if (name == "transform")
			_Fail(node, "transform in a style declaration is not supported");
		_ApplyProperty(node, name, value, state, display);
	}
	// Multiplied in once, after both sources were read, so a style value replaces the attribute's.
	// Under an inherited 0.5, an attribute of 0.8 and a style of 0.4 give 0.2.
	state->opacity *= state->ownOpacity;
	state->ownOpacity = 1;
}


void
Compiler::_ApplyProperty(const pugi::xml_node& node, const std::string& name,
	const std::string& rawValue, State* state, bool* display)
{
	std::string value = Trim(rawValue);
	if (value == "inherit") {
		// The state keeps only the product of all levels, so the parent's own opacity can no
		// longer be told from it.
		if (name == "opacity")
			_Fail(node, "opacity: inherit is not supported");
		return;
	}

	if (name == "fill") {
		// The paint is only parsed here. _Draw resolves it later, so "currentColor" also sees a
		// color that comes after it on the same element.
		state->fill = _ParsePaint(node, name, value);
	} else if (name == "stroke") {
		state->stroke = _ParsePaint(node, name, value);
	} else if (name == "color") {
		if (!ParseColor(value, &state->currentColor))
			_Fail(node, "bad colour \"" + value + "\"");
	} else if (name == "fill-opacity") {
		state->fillOpacity = _ParseOpacity(node, name, value);
	} else if (name == "stroke-opacity") {
		state->strokeOpacity = _ParseOpacity(node, name, value);
	} else if (name == "opacity") {
		// Set, not multiplied: the caller folds it in when all properties are read.
		state->ownOpacity = _ParseOpacity(node, name, value);
	} else if (name == "stroke-width") {
		// The same base for percentages as for a circle's radius: the view's diagonal over the
		// root of 2.
		double base = std::sqrt((fViewWidth * fViewWidth
			+ fViewHeight * fViewHeight) / 2);
		double width = _ParseLength(node, "stroke-width", value, base);
		// Zero is allowed and means no stroke, which _Draw checks for.
		if (width < 0)
			_Fail(node, "stroke-width is negative");
		state->strokeWidth = width;
	} else if (name == "stroke-linecap") {
		if (value == "butt")
			state->lineCap = CAP_BUTT;
		else if (value == "round")
			state->lineCap = CAP_ROUND;
		else if (value == "square")
			state->lineCap = CAP_SQUARE;
		else
			_Fail(node, "unknown stroke-linecap \"" + value + "\"");
	} else if (name == "stroke-linejoin") {
		// SVG's miter falls back to a bevel past the limit: the model's
		// "miter, revert". The model's plain miter is SVG 2's miter-clip.
		if (value == "miter")
			state->lineJoin = JOIN_MITER_REVERT;
		else if (value == "miter-clip")
			state->lineJoin = JOIN_MITER;
		else if (value == "round")
			state->lineJoin = JOIN_ROUND;
		else if (value == "bevel")
			state->lineJoin = JOIN_BEVEL;
		else
			_Fail(node, "stroke-linejoin \"" + value + "\" is not supported");
	} else if (name == "stroke-miterlimit") {
		Scanner scanner(value.c_str());
		double limit;
		if (!scanner.Number(&limit) || (scanner.SkipSpace(), !scanner.AtEnd()))
			_Fail(node, "bad stroke-miterlimit \"" + value + "\"");
		if (limit < 1)
			_Fail(node, "stroke-miterlimit is below 1");
		state->miterLimit = limit;
	} else if (name == "display") {
		if (value == "none")
			*display = false;
	} else if (name == "visibility") {
		// Part of the inherited state, so a child with "visible" inside a hidden group is drawn
		// again.
		state->visible = value != "hidden" && value != "collapse";
	} else if (name == "fill-rule") {
		// A rule the model cannot follow is an error, because ignoring it would fill holes and
		// change the picture. The checks below refuse other effects for the same reason.
		if (value != "nonzero")
			_Fail(node, "fill-rule \"" + value
				+ "\" is not supported (shapes fill by the non-zero rule)");
	} else if (name == "stroke-dasharray") {
		if (value != "none")
			_Fail(node, "dashed strokes are not supported");
	} else if (name == "filter" || name == "mask" || name == "clip-path"
		|| name == "marker" || name == "marker-start" || name == "marker-mid"
		|| name == "marker-end") {
		if (value != "none")
			_Fail(node, name + " is not supported");
	} else if (name == "paint-order") {
		// The accepted values all put the fill below the stroke, the order in which _Draw adds its
		// shapes.
		if (value != "normal" && value != "fill" && value != "fill stroke"
			&& value != "fill stroke markers")
			_Fail(node, "paint-order \"" + value + "\" is not supported");
	} else if (name == "mix-blend-mode") {
		if (value != "normal")
			_Fail(node, "mix-blend-mode \"" + value + "\" is not supported");
	} else if (name == "vector-effect") {
		if (value != "none")
			_Fail(node, "vector-effect \"" + value + "\" is not supported");
	}
	// Everything else (geometry, ids, fonts, editor extras) has no
	// inherited visual meaning here.
}


// Turns a value into a paint without looking anything up: a reference is stored by its id, and
// "currentColor" as a kind of its own. Keywords and references are tried first, and whatever
// remains must be a colour.
Paint
Compiler::_ParsePaint(const pugi::xml_node& node, const std::string& name,
	const std::string& value)
{
	Paint paint;
	if (value == "none") {
		paint.kind = PAINT_NONE;
		return paint;
	}
	if (value == "currentColor") {
		paint.kind = PAINT_CURRENT_COLOR;
		return paint;
	}
	if (value.compare(0, 4, "url(") == 0) {
		size_t close = value.find(')');
		if (close == std::string::npos)
			_Fail(node, "bad " + name + " \"" + value + "\"");
		// For url("#a") red, the closing bracket is at 8, so the four characters from 4 are the
		// quoted "#a". Without quotes and hash the reference is a, and the fallback is red.
		std::string reference = Trim(value.substr(4, close - 4));
		if (reference.size() >= 2
			&& (reference[0] == '"' || reference[0] == '\'')
			&& reference.back() == reference[0]) {
			reference = reference.substr(1, reference.size() - 2);
		}
		if (reference.empty() || reference[0] != '#')
			_Fail(node, name + " refers outside the document: \"" + value + "\"");
		paint.kind = PAINT_URL;
		paint.reference = reference.substr(1);
		std::string fallback = Trim(value.substr(close + 1));
		// hasFallback tells a reference with nothing after it from one followed by "none", which
		// is a fallback too.
		if (!fallback.empty()) {
			paint.hasFallback = true;
			if (fallback == "none")
				paint.fallbackKind = PAINT_NONE;
			else if (fallback == "currentColor")
				paint.fallbackKind = PAINT_CURRENT_COLOR;
			else if (ParseColor(fallback, &paint.fallbackColor))
				paint.fallbackKind = PAINT_COLOR;
			else
				_Fail(node, "bad fallback colour \"" + fallback + "\"");
		}
		return paint;
	}
	if (!ParseColor(value, &paint.color))
		_Fail(node, "bad " + name + " colour \"" + value + "\"");
	paint.kind = PAINT_COLOR;
	return paint;
}


// Takes a number or a percentage, so "50%" gives 0.5. Values outside the range are clamped, not
// refused: 1.5 becomes 1. Text left over after the number is an error.
double
Compiler::_ParseOpacity(const pugi::xml_node& node, const std::string& name,
	const std::string& value)
{
	Scanner scanner(value.c_str());
	double opacity;
	if (!scanner.Number(&opacity))
		_Fail(node, "bad " + name + " \"" + value + "\"");
	if (scanner.Peek() == '%') {
		scanner.Advance();
		opacity /= 100;
	}
	scanner.SkipSpace();
	if (!scanner.AtEnd())
		_Fail(node, "bad " + name + " \"" + value + "\"");
	return std::clamp(opacity, 0.0, 1.0);
}


// A percentage is taken of the base the caller passes: "50%" with a base of 48 gives 24. Negative
// results are returned as they are, so callers for whom they make no sense must check.
double
Compiler::_ParseLength(const pugi::xml_node& node, const char* name,
	const std::string& value, double percentBase)
{
	Scanner scanner(value.c_str());
	// Values that come through _Length have not been trimmed, unlike those from _ApplyProperty.
	scanner.SkipSpace();
	double length;
	if (!scanner.Number(&length))
		_Fail(node, std::string("bad ") + name + " \"" + value + "\"");
	std::string unit = Trim(scanner.Rest());
	if (unit == "%")
		return length * percentBase / 100;
	if (!unit.empty() && unit != "px")
		_Fail(node, std::string("unit \"") + unit + "\" of " + name
			+ " is not supported (use px or none)");
	return length;
}


// The fallback stands in only for a missing attribute; one that is present but malformed fails in
// _ParseLength. Through given, a caller can tell an explicit 0 from a missing value, as rect and
// ellipse need for their radii.
double
Compiler::_Length(const pugi::xml_node& node, const char* name,
	double fallback, double percentBase, bool* given)
{
	pugi::xml_attribute attribute = node.attribute(name);
	if (!attribute) {
		if (given != nullptr)
			*given = false;
		return fallback;
	}
	if (given != nullptr)
		*given = true;
	return _ParseLength(node, name, attribute.value(), percentBase);
}

} // namespace svg
} // namespace icon
