/*
 * Turns an icon into the text of an SVG document, one shape at a time. For each shape, _Prepare()
 * decides whether it is drawn and builds its path data, _Paint() gives the fill or stroke value,
 * and Run() joins them into a path element. Gradient definitions, used ids and notes gather in the
 * Writer along the way. They belong above the shapes in the document, so Run() builds the body
 * first and puts the parts together at the end.
 */
#include "icon/SvgWriter.h"

#include "icon/Matrix.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace icon {

namespace {

// Indexed by gradient.kind, so the order must follow the values of that enum.
const char* const kKindNames[] = {
	"linear", "circular", "diamond", "conic", "xy", "sqrt-xy"
};


// Shortest text that reads back to the same value.
std::string
Number(double value)
{
	// Negative zero compares equal to zero as well, so "-0" is not written.
	if (value == 0)
		return "0";
	// The shortest form of a double takes at most 24 characters, so the conversion has room.
	char buffer[32];
	std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer),
		value);
	return std::string(buffer, result.ptr);
}


// Coordinates use this overload to stay short: 0.1f gives "0.1", but the same value widened to
// double would give "0.10000000149011612".
std::string
Number(float value)
{
	if (value == 0)
		return "0";
	char buffer[32];
	std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer),
		value);
	return std::string(buffer, result.ptr);
}


std::string
Hex(const Color& color)
{
	// Room for "#", six digits and the final null. Alpha is not included; callers write it as a
	// separate opacity.
	char buffer[8];
	snprintf(buffer, sizeof(buffer), "#%02x%02x%02x", color.red, color.green,
		color.blue);
	return buffer;
}


// The single quote is left alone, so the result fits attributes in double quotes.
std::string
Escape(const std::string& text)
{
	std::string result;
	for (char c : text) {
		switch (c) {
			case '<': result += "&lt;"; break;
			case '>': result += "&gt;"; break;
			case '&': result += "&amp;"; break;
			case '"': result += "&quot;"; break;
			default: result += c;
		}
	}
	return result;
}


// Names that can serve as XML ids as they are.
bool
IsIdentifier(const std::string& name)
{
	if (name.empty())
		return false;
	char first = name[0];
	// Digits, "-" and "." are allowed later in a name but not at its start.
	if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')
			|| first == '_')) {
		return false;
	}
	for (char c : name) {
		bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
			|| (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
		if (!ok)
			return false;
	}
	return true;
}


// The weight must lie between 0 and 1 to keep channels within a byte. With 0.75, channels of 200
// and 100 give 175.
Color
Mix(const Color& a, const Color& b, double weightOfA)
{
	auto channel = [&](uint8 x, uint8 y) {
		return (uint8)std::lround(x * weightOfA + y * (1 - weightOfA));
	};
	return Color{channel(a.red, b.red), channel(a.green, b.green),
		channel(a.blue, b.blue), channel(a.alpha, b.alpha)};
}


// Serves one Run(), since its ids, notes and definitions pile up and are not reset. It refers to
// the icon, which must outlive it.
class Writer {
public:
	Writer(const Icon& icon)
		: fIcon(icon) {}

	std::string Run();
	const std::vector<std::string>& Notes() const { return fNotes; }

private:
	void _Warn(const std::string& message);
	std::string _Comment() const;
	std::string _UniqueId(const std::string& name, const char* fallback);
	std::string _Paint(const Style& style, const Matrix& shapeMatrix,
		size_t shapeIndex, std::string* opacity);
	std::string _PathData(const Shape& shape, size_t shapeIndex,
		const Matrix& geometry, const double* perspective);

	// What _Prepare() hands to Run(). The transformer points into the icon and is null for a plain
	// fill.
	struct Outline {
		std::string			data;
		const Transformer*	transformer = nullptr;	// stroke or contour
		double				scale = 1;	// of the outline's width
	};
	bool _Prepare(size_t index, Outline* outline);
	bool _SameOutline(const Shape& fill, const Shape& stroke) const;
	std::string _StrokeAttributes(const Transformer& transformer,
		double width, const std::string& paint, const std::string& opacity,
		size_t index);

	const Icon&					fIcon;
	// Shared by gradients and paths, because an XML id must be unique in the whole document.
	std::set<std::string>		fUsedIds;
	std::set<std::string>		fWarned;
	std::vector<std::string>	fNotes;		// in the order found
	std::set<size_t>			fSizeLimited;	// shapes with a size range
	std::map<std::string, std::string>	fGradientIds;	// definition -> id
	std::string					fDefs;
};


void
Writer::_Warn(const std::string& message)
{
	// The set drops repeats, so a shape that is prepared twice does not report the same thing
	// twice.
	if (fWarned.insert(message).second)
		fNotes.push_back(message);
}


// The notes travel with the picture, so a reader of the file alone learns
// where it differs from the icon. A comment may not hold "--".
std::string
Writer::_Comment() const
{
	std::string comment = "<!-- What SVG cannot show of this icon:\n";
	for (const std::string& note : fNotes) {
		std::string line = note;
		// The search resumes at the replaced place, since the new text can form another pair with
		// the dash after it: "---" becomes "- --" and then "- - -".
		for (size_t at = line.find("--"); at != std::string::npos;
				at = line.find("--", at))
			line.replace(at, 2, "- -");
		comment += "\t" + line + "\n";
	}
	return comment + "-->\n";
}


std::string
Writer::_UniqueId(const std::string& name, const char* fallback)
{
	std::string base = IsIdentifier(name) ? name : fallback;
	std::string id = base;
	// The first user of a name gets it unchanged, the next ones get "-2", "-3" and so on.
	for (int i = 2; fUsedIds.count(id) != 0; i++)
		id = base + "-" + std::to_string(i);
	fUsedIds.insert(id);
	return id;
}


// Returns the value for a fill or stroke attribute. The opacity is left empty when none needs
// writing: for opaque colors, and for gradients, whose stops carry their own alpha. A style with a
// gradient but no stops falls back to its color.
std::string
Writer::_Paint(const Style& style, const Matrix& shapeMatrix,
	size_t shapeIndex, std::string* opacity)
{
	opacity->clear();
	if (!style.hasGradient || style.gradient.stops.empty()) {
		if (style.color.alpha != 255)
			*opacity = Number(style.color.alpha / 255.0);
		return Hex(style.color);
	}

	const Gradient& gradient = style.gradient;
	// Path data is written with the shape's transformation already applied, so a gradient that
	// follows the shape needs the same matrix in front of its own.
	Matrix matrix = gradient.inheritTransformation
		? Multiply(shapeMatrix, gradient.matrix) : gradient.matrix;

	std::string element;
	std::string geometry;
	switch (gradient.kind) {
		case GRADIENT_LINEAR:
			element = "linearGradient";
			geometry = " x1=\"-64\" y1=\"0\" x2=\"64\" y2=\"0\"";
			break;
		case GRADIENT_CONIC:
			// |angle| from the +x axis: 0 there, 64 on the -x axis. A linear
			// ramp from right to left keeps its ends.
			element = "linearGradient";
			geometry = " x1=\"64\" y1=\"0\" x2=\"-64\" y2=\"0\"";
			_Warn(std::string("shape ") + std::to_string(shapeIndex)
				+ ": SVG has no conic gradient; drawn as a linear one");
			break;
		default:
			element = "radialGradient";
			geometry = " cx=\"0\" cy=\"0\" r=\"64\"";
			if (gradient.kind != GRADIENT_CIRCULAR) {
				_Warn(std::string("shape ") + std::to_string(shapeIndex)
					+ ": SVG has no " + kKindNames[gradient.kind]
					+ " gradient; drawn as a radial one");
			}
			break;
	}

	std::string stops;
	const std::vector<ColorStop>& list = gradient.stops;
	auto addStop = [&](double offset, const Color& color) {
		stops += "\t\t<stop offset=\"" + Number(offset) + "\" stop-color=\""
			+ Hex(color) + "\"";
		if (color.alpha != 255)
			stops += " stop-opacity=\"" + Number(color.alpha / 255.0) + "\"";
		stops += "/>\n";
	};
	for (size_t i = 0; i < list.size(); i++) {
		addStop(list[i].offset, list[i].color);
		// The last stop has no span after it to sample.
		if (gradient.interpolation != INTERPOLATION_SMOOTH || i + 1 == list.size())
			continue;
		// SVG interpolates linearly only: sample the ease-in/ease-out curve.
		double from = list[i].offset, to = list[i + 1].offset;
		// Stops that share an offset make a hard edge, which needs no samples between.
		if (to - from < 1e-6)
			continue;
		const int kSteps = 8;
		// The ends of the span are stops of their own, so this adds the seven samples between
		// them.
		for (int step = 1; step < kSteps; step++) {
			double u = (double)step / kSteps;
			// Share of the first color: 0.875 at u = 0.25, 0.5 in the middle and 0.125 at u =
			// 0.75. Both halves meet at 0.5, so there is no jump.
			double weight = u < 0.5 ? 1 - 2 * u * u : 2 * (1 - u) * (1 - u);
			addStop(from + (to - from) * u,
				Mix(list[i].color, list[i + 1].color, weight));
		}
	}

	// Built without an id, because this text is also the key by which equal gradients are found.
	std::string definition = "<" + element + " gradientUnits=\"userSpaceOnUse\""
		+ geometry;
	if (!matrix.IsIdentity()) {
		definition += " gradientTransform=\"matrix(" + Number(matrix.sx) + " "
			+ Number(matrix.shy) + " " + Number(matrix.shx) + " "
			+ Number(matrix.sy) + " " + Number(matrix.tx) + " "
			+ Number(matrix.ty) + ")\"";
	}
	definition += ">\n" + stops + "\t</" + element + ">\n";

	// An equal gradient is written once; later users refer to the first one's id, whatever their
	// own style is called.
	auto found = fGradientIds.find(definition);
	if (found != fGradientIds.end())
		return "url(#" + found->second + ")";
	std::string id = _UniqueId(style.name, "gradient");
	fGradientIds[definition] = id;
	// Skips "<" and the element name, so that the id can go in front of the remaining attributes.
	fDefs += "\t<" + element + " id=\"" + id + "\"" + definition.substr(
		element.size() + 1);
	return "url(#" + id + ")";
}


// Writes the shape's paths as one string of subpaths. Missing and empty paths are passed over, and
// the result is empty when none is left.
std::string
Writer::_PathData(const Shape& shape, size_t shapeIndex,
	const Matrix& geometry, const double* perspective)
{
	// Perspective comes first, then the affine geometry, whatever their order in the shape.
	auto map = [&](const Point& p) {
		double x = p.x, y = p.y;
		if (perspective != nullptr) {
			const double* m = perspective;
			double w = m[2] * x + m[5] * y + m[8];
			// Keeps the division below defined for a point on the horizon.
			if (w == 0)
				w = 1e-9;
			double px = (m[0] * x + m[3] * y + m[6]) / w;
			double py = (m[1] * x + m[4] * y + m[7]) / w;
			x = px;
			y = py;
		}
		double tx, ty;
		Transform(geometry, x, y, &tx, &ty);
		return Number((float)tx) + " " + Number((float)ty);
	};

	std::string data;
	for (int32 index : shape.pathIndices) {
		if (index < 0 || (size_t)index >= fIcon.paths.size()) {
			_Warn("shape " + std::to_string(shapeIndex)
				+ " refers to a missing path; skipped");
			continue;
		}
		const Path& path = fIcon.paths[index];
		const std::vector<Vertex>& vertices = path.vertices;
		if (vertices.empty())
			continue;
		if (!data.empty())
			data += " ";
		data += "M" + map(vertices[0].point);
		size_t count = vertices.size();
		// A closed path has one segment more, from the last vertex back to the first: three
		// vertices make three segments closed and two open.
		size_t segments = path.closed ? count : count - 1;
		for (size_t i = 0; i < segments; i++) {
			const Vertex& from = vertices[i];
			const Vertex& to = vertices[(i + 1) % count];
			// With both control points on their vertices the curve is a line, and "L" says it with
			// one point instead of three.
			bool straight = from.out == from.point && to.in == to.point;
			// A curved closing segment is still written out, since "Z" can only draw a line.
			if (straight && path.closed && i + 1 == count)
				break;	// "Z" draws it
			if (straight)
				data += " L" + map(to.point);
			else
				data += " C" + map(from.out) + " " + map(to.in) + " "
					+ map(to.point);
		}
		if (path.closed)
			data += " Z";
	}
	return data;
}


// Fills the outline for one shape and returns false when there is nothing to draw. Run() may call
// it twice for a shape, so it must stay repeatable.
bool
Writer::_Prepare(size_t index, Outline* outline)
{
	const Shape& shape = fIcon.shapes[index];
	std::string label = "shape " + std::to_string(index);
	if (shape.styleIndex < 0
		|| (size_t)shape.styleIndex >= fIcon.styles.size()) {
		_Warn(label + " has no style; skipped");
		return false;
	}
	// drawn at 64 pixels when 1 is within its visibility range
	if (shape.minVisibilityScale > 1
		|| (shape.maxVisibilityScale < 1 && shape.maxVisibilityScale < 4)) {
		_Warn(label + " is not drawn at 64 pixels; left out");
		return false;
	}
	// A shape that is drawn here but has a minimum above 0 or a maximum below 4 is collected for
	// the single note in Run().
	if (shape.minVisibilityScale > 0 || shape.maxVisibilityScale < 4)
		fSizeLimited.insert(index);

	// Affine transformers move the outline only; the last stroke or
	// contour gives the outline's kind.
	Matrix geometry;
	const double* perspective = nullptr;
	outline->transformer = nullptr;
	outline->scale = 1;
	for (const Transformer& transformer : shape.transformers) {
		switch (transformer.kind) {
			case TRANSFORMER_AFFINE:
				// Later transformers go on the left, so they act after the earlier ones.
				geometry = Multiply(transformer.matrix, geometry);
				outline->scale *= MeanScale(transformer.matrix);
				break;
			case TRANSFORMER_PERSPECTIVE:
				if (perspective != nullptr || !geometry.IsIdentity()
					|| outline->transformer != nullptr) {
					_Warn(label + ": perspective after other transformers "
						"is drawn before them");
				}
				// A second perspective replaces the first.
				perspective = transformer.perspective;
				_Warn(label + ": perspective is applied to the control "
					"points only");
				break;
			case TRANSFORMER_CONTOUR:
			case TRANSFORMER_STROKE:
				if (outline->transformer != nullptr) {
					_Warn(label + ": only the last of several outline "
						"transformers is drawn");
				}
				outline->transformer = &transformer;
				// Affine steps before the stroke shape the outline without widening the line;
				// those after it do both. With a MeanScale() of 2 before and 3 after, the width is
				// scaled by 3.
				outline->scale = 1;
				break;
		}
	}
	// The shape's own transformation comes after all transformers, and so scales the width too.
	geometry = Multiply(shape.transformation, geometry);
	outline->scale *= MeanScale(shape.transformation);
	outline->data = _PathData(shape, index, geometry, perspective);
	return !outline->data.empty();
}


// A fill shape followed by a stroke of the same outline is one element.
bool
Writer::_SameOutline(const Shape& fill, const Shape& stroke) const
{
	// The names must agree because the merged element can carry only one id.
	if (!fill.transformers.empty() || stroke.transformers.size() != 1
		|| stroke.transformers[0].kind != TRANSFORMER_STROKE
		|| fill.transformation != stroke.transformation
		|| fill.pathIndices.size() != stroke.pathIndices.size()
		|| fill.name != stroke.name) {
		return false;
	}
	for (size_t i = 0; i < fill.pathIndices.size(); i++) {
		int32 a = fill.pathIndices[i], b = stroke.pathIndices[i];
		if (a < 0 || b < 0 || (size_t)a >= fIcon.paths.size()
			|| (size_t)b >= fIcon.paths.size()) {
			return false;
		}
		const Path& pa = fIcon.paths[a];
		const Path& pb = fIcon.paths[b];
		// Compared by content, so two separate paths with equal vertices still match.
		if (pa.vertices != pb.vertices)
			return false;
		// The element takes the stroke's contour; filling closes it with
		// a straight line.
		if (pa.closed != pb.closed && !pa.vertices.empty()) {
			const Vertex& first = pa.vertices.front();
			const Vertex& last = pa.vertices.back();
			if (first.in != first.point || last.out != last.point)
				return false;
		}
	}
	return true;
}


// Leaves out what equals SVG's defaults: a butt cap, a miter join and a miter limit of 4.
std::string
Writer::_StrokeAttributes(const Transformer& transformer, double width,
	const std::string& paint, const std::string& opacity, size_t index)
{
	std::string attributes = " stroke=\"" + paint + "\"";
	if (!opacity.empty())
		attributes += " stroke-opacity=\"" + opacity + "\"";
	attributes += " stroke-width=\"" + Number(width) + "\"";
	if (transformer.kind == TRANSFORMER_STROKE) {
		static const char* const kCaps[] = {"butt", "square", "round"};
		// kCaps is indexed by lineCap, so its order must follow the enum; a value above 2 is left
		// at the default.
		if (transformer.lineCap != CAP_BUTT && transformer.lineCap <= 2) {
			attributes += std::string(" stroke-linecap=\"")
				+ kCaps[transformer.lineCap] + "\"";
		}
	}
	switch (transformer.lineJoin) {
		case JOIN_MITER:
			// Beyond the limit "miter-clip" cuts the corner off at a distance, while SVG's default
			// join turns into a bevel, as the revert kind needs.
			attributes += " stroke-linejoin=\"miter-clip\"";
			break;
		case JOIN_MITER_REVERT:
			break;
		case JOIN_ROUND:
			attributes += " stroke-linejoin=\"round\"";
			break;
		case JOIN_BEVEL:
			attributes += " stroke-linejoin=\"bevel\"";
			break;
		case JOIN_MITER_ROUND:
			_Warn("shape " + std::to_string(index) + ": SVG has no rounded "
				"miter join; drawn as miter");
			break;
	}
	if (transformer.miterLimit != 4) {
		// SVG does not accept a miter limit below 1.
		attributes += " stroke-miterlimit=\""
			+ Number(std::max(1.0, transformer.miterLimit)) + "\"";
	}
	return attributes;
}


std::string
Writer::Run()
{
	std::string body;
	for (size_t i = 0; i < fIcon.shapes.size(); i++) {
		const Shape& shape = fIcon.shapes[i];
		Outline outline;
		if (!_Prepare(i, &outline))
			continue;

		std::string opacity;
		// The paint is made before the shape's id, so when style and shape share a name, a new
		// gradient gets it plain and the shape gets "-2".
		std::string paint = _Paint(fIcon.styles[shape.styleIndex],
			shape.transformation, i, &opacity);

		body += "\t<path";
		if (shape.name != "<shape>" && IsIdentifier(shape.name)) {
			std::string id = _UniqueId(shape.name, "shape");
			body += " id=\"" + Escape(id) + "\"";
		}

		Outline stroke;
		// _Prepare() comes last because it records notes, which should happen only for a real
		// pair. If it fails, the next turn handles that shape alone.
		bool merged = outline.transformer == nullptr
			&& i + 1 < fIcon.shapes.size()
			&& _SameOutline(shape, fIcon.shapes[i + 1])
			&& _Prepare(i + 1, &stroke);
		// The stroke's data is used because open or closed ends change its caps and joins, while a
		// fill looks the same either way.
		body += " d=\"" + (merged ? stroke.data : outline.data) + "\"";

		if (outline.transformer == nullptr) {
			body += " fill=\"" + paint + "\"";
			if (!opacity.empty())
				body += " fill-opacity=\"" + opacity + "\"";
			if (merged) {
				const Shape& next = fIcon.shapes[i + 1];
				std::string strokeOpacity;
				std::string strokePaint = _Paint(
					fIcon.styles[next.styleIndex], next.transformation, i + 1,
					&strokeOpacity);
				// _SameOutline() has made sure of a stroke transformer, so the pointer is set
				// here.
				body += _StrokeAttributes(*stroke.transformer,
					stroke.transformer->width * stroke.scale, strokePaint,
					strokeOpacity, i + 1);
				// The next shape is part of this element now and must not be drawn again.
				i++;
			}
		} else {
			double width = outline.transformer->width;
			bool contour = outline.transformer->kind == TRANSFORMER_CONTOUR;
			if (contour) {
				// outward offset by w: the fill plus a stroke of twice w
				_Warn("shape " + std::to_string(i) + ": contour drawn as "
					"fill and stroke");
				body += " fill=\"" + paint + "\"";
				if (!opacity.empty())
					body += " fill-opacity=\"" + opacity + "\"";
				// A stroke lies half inside its outline, so a contour of 3 needs a stroke of 6 to
				// reach 3 outward.
				width = 2 * width;
			} else {
				body += " fill=\"none\"";
			}
			// A contour of width 0 is just its fill and needs no note.
			if (width > 0) {
				body += _StrokeAttributes(*outline.transformer,
					width * outline.scale, paint, opacity, i);
			} else if (width < 0) {
				_Warn("shape " + std::to_string(i) + ": inward contour "
					"drawn as the plain fill");
			}
		}
		body += "/>\n";
	}

	std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
		"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
		"viewBox=\"0 0 64 64\">\n";
	// This must come before _Comment(), or the note would reach the caller but not the document.
	if (!fSizeLimited.empty()) {
		// one note for all: icons with levels of detail have many
		std::string list;
		for (size_t index : fSizeLimited)
			list += (list.empty() ? "" : ", ") + std::to_string(index);
		_Warn(std::string(fSizeLimited.size() == 1 ? "shape " : "shapes ")
			+ list + " drawn at 64 pixels but not at every size; SVG shows "
			+ (fSizeLimited.size() == 1 ? "it" : "them") + " at every size");
	}
	if (!fNotes.empty())
		out += _Comment();
	if (!fDefs.empty())
		out += "<defs>\n" + fDefs + "</defs>\n";
	out += body + "</svg>\n";
	return out;
}


} // namespace


// Replaces the text in out but appends to warnings, keeping what the caller already gathered
// there. Notes do not count as failure.
status_t
WriteSvg(const Icon& icon, std::string* out, std::vector<std::string>* warnings)
{
	if (out == nullptr)
		return B_BAD_VALUE;
	Writer writer(icon);
	*out = writer.Run();
	if (warnings != nullptr) {
		warnings->insert(warnings->end(), writer.Notes().begin(),
			writer.Notes().end());
	}
	return B_OK;
}


} // namespace icon
