// Paint servers: colours and currentColor as solid styles, linear and
// radial gradients (with their href chains) as gradient styles.

#include "icon/SvgCompilerPrivate.h"
#include "icon/SvgText.h"

#include <cmath>
#include <cstring>

namespace icon {
namespace svg {

// Turns one fill or stroke paint into a style. True means `style` was filled in, and false means
// nothing is to be painted and `style` was left alone. URL paints are looked up in fIds, so the
// ids must be indexed before this runs, and gradients are handed on to _GradientStyle with the
// same `opacity`. Solid colours are finished here.
bool
Compiler::_ResolvePaint(const pugi::xml_node& node, const Paint& paint,
	double opacity, const State& state, const Box& box, Style* style)
{
	PaintKind kind = paint.kind;
	Color color = paint.color;
	if (kind == PAINT_URL) {
		auto found = fIds.find(paint.reference);
		if (found != fIds.end()) {
			std::string element = found->second.name();
			// An id that exists but names another kind of element is an error even when the paint
			// has a fallback; the fallback only serves ids that are not found.
			if (element != "linearGradient" && element != "radialGradient") {
				_Fail(node, "paint server #" + paint.reference + " is a <"
					+ element + ">, not a gradient");
			}
			return _GradientStyle(found->second, opacity, state, box,
				style);
		}
		if (!paint.hasFallback)
			_Fail(node, "no gradient with id \"" + paint.reference + "\"");
		// The fallback replaces both kind and colour and then runs through the checks below, so a
		// fallback of none or currentColor behaves just as if it had been given directly.
		kind = paint.fallbackKind;
		color = paint.fallbackColor;
	}
	if (kind == PAINT_NONE)
		return false;
	if (kind == PAINT_CURRENT_COLOR)
		color = state.currentColor;
	// Opacity is folded into the alpha channel: alpha 128 at opacity 0.5 becomes 64.
	color.alpha = ToByte(color.alpha * opacity);
	style->color = color;
	style->hasGradient = false;
	return true;
}


// Follows one href link. A null node means there is no href and so the chain ends here, which is
// what stops the loop in _GradientSource. A link that is present must lead to a linear or radial
// gradient in this document, otherwise compiling fails. A plain `href` wins over `xlink:href`.
pugi::xml_node
Compiler::_Referenced(const pugi::xml_node& node)
{
	pugi::xml_attribute href = node.attribute("href");
	if (!href)
		href = node.attribute("xlink:href");
	if (!href)
		return pugi::xml_node();
	std::string reference = Trim(href.value());
	if (reference.empty() || reference[0] != '#')
		_Fail(node, "href \"" + reference + "\" refers outside the document");
	auto found = fIds.find(reference.substr(1));
	if (found == fIds.end())
		_Fail(node, "no gradient with id \"" + reference.substr(1) + "\"");
	std::string name = found->second.name();
	if (name != "linearGradient" && name != "radialGradient")
		_Fail(node, "href \"" + reference + "\" is not a gradient");
	return found->second;
}


// The gradient along the href chain that specifies `attribute`; attributes
// of one gradient kind are taken only from gradients of that kind.
pugi::xml_node
Compiler::_GradientSource(const pugi::xml_node& gradient,
	const char* attribute, bool linearOnly, bool radialOnly)
{
	pugi::xml_node current = gradient;
	for (int i = 0; current; i++) {
		// Gradients may refer to each other in a circle, so the walk is bounded: the starting
		// gradient plus 32 links are examined, and a further link fails. A circle goes unnoticed
		// when the attribute turns up before the limit.
		if (i > kMaxHrefChain)
			_Fail(gradient, "gradient href chain is circular or too long");
		std::string name = current.name();
		bool applies = (!linearOnly || name == "linearGradient")
			&& (!radialOnly || name == "radialGradient");
		if (applies) {
			// A null `attribute` asks for stops instead: the first gradient with at least one stop
			// child supplies them all, and stops from several gradients are not merged.
			if (attribute == nullptr) {
				for (pugi::xml_node stop = current.child("stop"); stop;
						stop = stop.next_sibling("stop")) {
					return current;
				}
			} else if (current.attribute(attribute)) {
				return current;
			}
		}
		current = _Referenced(current);
	}
	return pugi::xml_node();
}


// Builds the style for a gradient in stages: stops, then shared attributes, then the geometry as a
// matrix into canvas coordinates. Returns false, with `style` untouched, when the gradient paints
// nothing. Degenerate gradients return true with a solid colour.
bool
Compiler::_GradientStyle(const pugi::xml_node& gradient, double opacity,
	const State& state,
	const Box& box, Style* style)
{
	bool linear = strcmp(gradient.name(), "linearGradient") == 0;

	// Stops, from this gradient or the first referenced one that has any.
	std::vector<ColorStop> stops;
	// Both kind filters are off, so a radial gradient can borrow the stops of a linear one. If
	// none is found the node is null, the loop does not run and `stops` stays empty.
	pugi::xml_node stopSource = _GradientSource(gradient, nullptr, false, false);
	for (pugi::xml_node child = stopSource.first_child(); child;
			child = child.next_sibling()) {
		if (child.type() != pugi::node_element)
			continue;
		std::string childName = child.name();
		if (childName == "title" || childName == "desc"
			|| childName == "metadata")
			continue;
		if (childName != "stop")
			_Fail(child, "<" + childName + "> in a gradient is not supported");

		// Attributes go in first and style declarations overwrite them, so the style attribute
		// wins, as in CSS.
		std::map<std::string, std::string> properties;
		for (pugi::xml_attribute attribute = child.first_attribute(); attribute;
				attribute = attribute.next_attribute()) {
			properties[attribute.name()] = attribute.value();
		}
		std::string css = child.attribute("style").value();
		size_t position = 0;
		while (position < css.size()) {
			size_t end = css.find(';', position);
			if (end == std::string::npos)
				end = css.size();
			std::string declaration = css.substr(position, end - position);
			// When the last declaration has no semicolon this moves past the end of the string,
			// which ends the loop.
			position = end + 1;
			size_t colon = declaration.find(':');
			if (colon == std::string::npos) {
				// Blank pieces, as between two semicolons, are skipped; other text without a colon
				// is an error.
				if (!Trim(declaration).empty())
					_Fail(child, "style declaration \"" + Trim(declaration)
						+ "\" has no value");
				continue;
			}
			properties[Lower(Trim(declaration.substr(0, colon)))]
				= Trim(declaration.substr(colon + 1));
		}

		ColorStop stop;
		Scanner scanner(properties["offset"].c_str());
		double offset = 0;
		scanner.SkipSpace();
		if (!properties["offset"].empty()) {
			if (!scanner.Number(&offset))
				_Fail(child, "bad stop offset \"" + properties["offset"] + "\"");
			if (scanner.Peek() == '%') {
				scanner.Advance();
				offset /= 100;
			}
			scanner.SkipSpace();
			if (!scanner.AtEnd())
				_Fail(child, "bad stop offset \"" + properties["offset"] + "\"");
		}
		// Offsets are kept within 0..1 and never decrease: stops at 0.5 and then 0.3 both end up
		// at 0.5.
		offset = std::clamp(offset, 0.0, 1.0);
		if (!stops.empty())
			offset = std::max(offset, (double)stops.back().offset);
		stop.offset = (float)offset;

		Color color = {0, 0, 0, 255};
		std::string colorText = Trim(properties["stop-color"]);
		if (colorText == "currentColor")
			color = state.currentColor;
		else if (!colorText.empty() && !ParseColor(colorText, &color))
			_Fail(child, "bad stop-color \"" + colorText + "\"");
		double stopOpacity = 1;
		if (!properties["stop-opacity"].empty())
			stopOpacity = _ParseOpacity(child, "stop-opacity",
				properties["stop-opacity"]);
		// Three factors meet in the alpha: an opaque colour with stop-opacity 0.5 under opacity
		// 0.5 gives 63.75, stored as 64.
		color.alpha = ToByte(color.alpha * stopOpacity * opacity);
		stop.color = color;
		stops.push_back(stop);
	}
	if (stops.empty())
		return false;

	// Returns the value together with the gradient that holds it, so errors can point at that
	// element rather than at the one being painted. If nothing in the chain has the attribute,
	// both halves are null and `second` tests false.
	auto attribute = [&](const char* name, bool linearOnly, bool radialOnly) {
		pugi::xml_node source = _GradientSource(gradient, name, linearOnly,
			radialOnly);
		return std::make_pair(source, source.attribute(name));
	};

	// The ramp is interpolated in sRGB, SVG's default.
	if (strcmp(gradient.attribute("color-interpolation").value(), "linearRGB") == 0
		|| strstr(gradient.attribute("style").value(), "linearRGB") != nullptr)
		_Fail(gradient, "color-interpolation linearRGB is not supported");

	auto spread = attribute("spreadMethod", false, false);
	if (spread.second && strcmp(spread.second.value(), "pad") != 0) {
		_Fail(spread.first, std::string("spreadMethod \"")
			+ spread.second.value() + "\" is not supported (only pad)");
	}

	bool boundingBox = true;
	auto units = attribute("gradientUnits", false, false);
	if (units.second) {
		std::string value = Trim(units.second.value());
		if (value == "userSpaceOnUse")
			boundingBox = false;
		else if (value != "objectBoundingBox")
			_Fail(units.first, "unknown gradientUnits \"" + value + "\"");
	}

	// This comes before the single-stop case, so even a one-colour gradient paints nothing on a
	// box without width or height, such as that of a horizontal line.
	if (boundingBox && (box.empty || !(box.right > box.left)
			|| !(box.bottom > box.top))) {
		// nothing to stretch the gradient over: SVG paints nothing
		return false;
	}

	Matrix gradientTransform;
	auto transform = attribute("gradientTransform", false, false);
	if (transform.second)
		gradientTransform = _ParseTransform(transform.first,
			transform.second.value());

	// A coordinate of the gradient: a fraction of the box for
	// objectBoundingBox, user units (or a share of the viewport) otherwise.
	auto coordinate = [&](const char* name, bool linearOnly, bool radialOnly,
			double fallbackFraction, double viewportBase) {
		// With bounding box units "50%" and "0.5" both give 0.5. In user space "50%" against a
		// base of 200 gives 100, while a plain number is returned as it stands.
		auto source = attribute(name, linearOnly, radialOnly);
		if (!source.second)
			return boundingBox ? fallbackFraction : fallbackFraction * viewportBase;
		std::string value = source.second.value();
		Scanner scanner(value.c_str());
		scanner.SkipSpace();
		double number;
		if (!scanner.Number(&number))
			_Fail(source.first, std::string("bad ") + name + " \"" + value + "\"");
		std::string unit = Trim(scanner.Rest());
		if (unit == "%")
			return boundingBox ? number / 100 : number / 100 * viewportBase;
		if (!unit.empty() && unit != "px")
			_Fail(source.first, "unit \"" + unit + "\" of " + name
				+ " is not supported (use px or none)");
		return number;
	};

	Style result;
	result.name = gradient.attribute("id").value();
	// The last stop's colour is set up front because the early exits below return `result` as a
	// solid style.
	result.color = stops.back().color;
	if (stops.size() == 1) {
		// a single stop paints its colour
		result.hasGradient = false;
		*style = result;
		return true;
	}

	// Percentages of a radius refer to the viewport's normalized diagonal: a 64 by 64 viewport
	// gives 64, one of 300 by 400 about 353.6.
	double diagonal = std::sqrt((fViewWidth * fViewWidth
		+ fViewHeight * fViewHeight) / 2);
	Matrix space;
	GradientKind kind;
	if (linear) {
		double x1 = coordinate("x1", true, false, 0, fViewWidth);
		double y1 = coordinate("y1", true, false, 0, fViewHeight);
		double x2 = coordinate("x2", true, false, 1, fViewWidth);
		double y2 = coordinate("y2", true, false, 0, fViewHeight);
		if (x1 == x2 && y1 == y2) {
			// a vector of no length paints the last stop's colour
			*style = result;
			return true;
		}
		// (-64, 0) -> (x1, y1), (64, 0) -> (x2, y2), the y axis kept
		// perpendicular: the gradient is constant along it.
		double dx = (x2 - x1) / (2 * kCanvas), dy = (y2 - y1) / (2 * kCanvas);
		// For (10, 0) to (10, 64), dx is 0 and dy 0.5, with the centre at (10, 32); the point (64,
		// 0) then lands on (10, 64).
		space = MakeMatrix(dx, dy, -dy, dx, (x1 + x2) / 2, (y1 + y2) / 2);
		kind = GRADIENT_LINEAR;
	} else {
		double cx = coordinate("cx", false, true, 0.5, fViewWidth);
		double cy = coordinate("cy", false, true, 0.5, fViewHeight);
		double r = coordinate("r", false, true, 0.5, diagonal);
		auto fxSource = attribute("fx", false, true);
		auto fySource = attribute("fy", false, true);
		double fx = fxSource.second ? coordinate("fx", false, true, 0, 0) : cx;
		double fy = fySource.second ? coordinate("fy", false, true, 0, 0) : cy;
		// A missing fx or fy takes the centre's value and so passes; the small tolerance absorbs
		// rounding in coordinates that were written out.
		if (std::fabs(fx - cx) > 1e-9 || std::fabs(fy - cy) > 1e-9) {
			_Fail(fxSource.second ? fxSource.first : fySource.first,
				"a radial gradient's focus must be its centre");
		}
		auto frSource = attribute("fr", false, true);
		if (frSource.second && coordinate("fr", false, true, 0, diagonal) != 0)
			_Fail(frSource.first, "a radial gradient's focal radius must be 0");
		if (r < 0)
			_Fail(gradient, "a radial gradient's radius is negative");
		if (r == 0) {
			*style = result;
			return true;
		}
		// The model's circle has radius 64 around the origin, so r = 32 gives a scale of 0.5.
		double scale = r / kCanvas;
		space = MakeMatrix(scale, 0, 0, scale, cx, cy);
		kind = GRADIENT_CIRCULAR;
	}

	// gradient space -> gradient units -> bounding box -> user space -> canvas
	Matrix matrix = Multiply(gradientTransform, space);
	if (boundingBox) {
		matrix = Multiply(MakeMatrix(box.right - box.left, 0, 0,
			box.bottom - box.top, box.left, box.top), matrix);
	}
	matrix = Multiply(state.ctm, matrix);
	const double entries[] = {matrix.sx, matrix.shy, matrix.shx, matrix.sy,
		matrix.tx, matrix.ty};
	for (double entry : entries) {
		// Written as a negated comparison so that NaN fails too, along with infinities and huge
		// values.
		if (!(std::fabs(entry) < kMaxCoordinate))
			_Fail(gradient, "gradient geometry out of range");
	}

	result.hasGradient = true;
	result.gradient.kind = kind;
	result.gradient.interpolation = INTERPOLATION_LINEAR;
	result.gradient.inheritTransformation = true;
	result.gradient.matrix = matrix;
	result.gradient.stops = stops;
	*style = result;
	return true;
}

} // namespace svg
} // namespace icon
