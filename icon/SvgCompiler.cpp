/*
 * Turns the text of an SVG document into an Icon of paths, styles and shapes on a canvas of 64
 * units, and fails with a line number and a message on what it cannot express. CompileSvg() runs a
 * Compiler, which parses the XML, indexes the elements by id, fits the viewport to the canvas and
 * walks the tree with a State that each level copies and changes. A drawable element becomes a
 * Geometry in user space; its paints are resolved against the bounding box, and _AddShape() maps
 * it into the model. Ids must be indexed and the viewport set before the walk, which relies on
 * both.
 */
#include "icon/SvgCompiler.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <set>

namespace icon {

namespace {

const double kPi = 3.14159265358979323846;
const double kKappa = 0.5522847498307936;	// 4/3 * (sqrt(2) - 1)
// The side of the square canvas. Gradient space uses it too: a linear gradient runs from -64 to 64
// there, and a circular one has a radius of 64.
const double kCanvas = 64.0;
// _IndexIds() and _Walk() call themselves once per level, so this bounds the stack a deeply nested
// document can use.
const int kMaxDepth = 200;
// Counts the references followed, not the gradients: a chain may hold 33 gradients joined by 32
// references. It also ends a search that runs round a circular chain.
const int kMaxHrefChain = 32;
// Beyond this the model's float coordinates lose whole units.
const double kMaxCoordinate = 1e7;
// A stroke is kept only where the transform scales it evenly within this.
const double kStrokeScaleTolerance = 0.01;


// Thrown inside the compiler, caught at its entry point.
struct Failure {
	// Counted from 1; 0 when the place is not known.
	int32		line;
	std::string	message;
};


struct DPoint {
	double	x = 0;
	double	y = 0;
};


// A cubic curve without its starting point, which is the end of the segment before it or the
// subpath's start. A straight line is stored as a cubic whose control points lie on its two ends.
struct Segment {
	DPoint	c1;
	DPoint	c2;
	DPoint	p;
};


struct Subpath {
	DPoint					start;
	std::vector<Segment>	segments;
	bool					closed = false;
};

// Coordinates stay in the element's user space until _AddShape() applies the matrix, since
// bounding-box gradients are measured before it.
typedef std::vector<Subpath> Geometry;


struct Box {
	double	left = 0;
	double	top = 0;
	double	right = 0;
	double	bottom = 0;
	// Keeps the zeros above from counting as a point: a box given just (5, 5) spans 5 to 5, not 0
	// to 5.
	bool	empty = true;

	void Include(double x, double y)
	{
		if (empty) {
			left = right = x;
			top = bottom = y;
			empty = false;
			return;
		}
		left = std::min(left, x);
		right = std::max(right, x);
		top = std::min(top, y);
		bottom = std::max(bottom, y);
	}
};


// The product applies r first. With l a move by 10 and r a scale by 2, x = 3 goes to 6 and then to
// 16; the other order would give 26.
Matrix
Multiply(const Matrix& l, const Matrix& r)
{
	// l after r
	Matrix m;
	m.sx = l.sx * r.sx + l.shx * r.shy;
	m.shy = l.shy * r.sx + l.sy * r.shy;
	m.shx = l.sx * r.shx + l.shx * r.sy;
	m.sy = l.shy * r.shx + l.sy * r.sy;
	m.tx = l.sx * r.tx + l.shx * r.ty + l.tx;
	m.ty = l.shy * r.tx + l.sy * r.ty + l.ty;
	return m;
}


DPoint
Apply(const Matrix& m, const DPoint& p)
{
	return DPoint{m.sx * p.x + m.shx * p.y + m.tx,
		m.shy * p.x + m.sy * p.y + m.ty};
}


Matrix
MakeMatrix(double sx, double shy, double shx, double sy, double tx, double ty)
{
	Matrix m;
	m.sx = sx;
	m.shy = shy;
	m.shx = shx;
	m.sy = sy;
	m.tx = tx;
	m.ty = ty;
	return m;
}


// Singular values of the matrix's linear part.
void
ScaleFactors(const Matrix& m, double* smallest, double* largest)
{
	double a = m.sx, b = m.shx, c = m.shy, d = m.sy;
	// The sum of the squared entries equals the sum of the squared singular values, and the
	// determinant is their product up to sign, so both come out of one quadratic. For a scale of 3
	// by 2: s1 = 13, det = 6, root = sqrt(169 - 144) = 5, giving sqrt(9) = 3 and sqrt(4) = 2.
	double s1 = a * a + b * b + c * c + d * d;
	double det = a * d - b * c;
	// Rounding can push this difference slightly below zero when both scales are equal; the clamp
	// keeps sqrt from returning NaN.
	double root = std::sqrt(std::max(0.0, s1 * s1 - 4 * det * det));
	*largest = std::sqrt((s1 + root) / 2);
	*smallest = std::sqrt(std::max(0.0, (s1 - root) / 2));
}


bool
IsSpace(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}


std::string
Trim(const std::string& s)
{
	size_t begin = 0, end = s.size();
	while (begin < end && IsSpace(s[begin]))
		begin++;
	while (end > begin && IsSpace(s[end - 1]))
		end--;
	return s.substr(begin, end - begin);
}


std::string
Lower(std::string s)
{
	// Changes ASCII letters alone, so the result does not depend on the locale and the bytes of
	// other UTF-8 characters stay as they are.
	for (char& c : s) {
		if (c >= 'A' && c <= 'Z')
			c = c - 'A' + 'a';
	}
	return s;
}


// A cursor over number lists: path data, points, transforms, viewBox.
class Scanner {
public:
	// Keeps pointers into text, so the string must outlive the scanner; callers pass attribute
	// values or named strings, not temporaries.
	Scanner(const char* text)
		: fPos(text), fEnd(text + strlen(text)) {}

	bool AtEnd() const { return fPos >= fEnd; }
	// Gives '\0' at the end, so callers can compare the next character without asking AtEnd()
	// first.
	char Peek() const { return fPos < fEnd ? *fPos : '\0'; }
	void Advance() { if (fPos < fEnd) fPos++; }

	void SkipSpace()
	{
		while (fPos < fEnd && IsSpace(*fPos))
			fPos++;
	}

	// Takes at most one comma per call, with space on either side.
	void SkipCommaSpace()
	{
		SkipSpace();
		if (fPos < fEnd && *fPos == ',') {
			fPos++;
			SkipSpace();
		}
	}

	// SVG's number grammar only: no hex, inf or nan.
	bool Number(double* value)
	{
		// Works on a copy of the position: fPos moves on success alone, so after a failure the
		// scanner still stands where the number was expected.
		const char* p = fPos;
		if (p < fEnd && (*p == '+' || *p == '-'))
			p++;
		const char* digits = p;
		while (p < fEnd && *p >= '0' && *p <= '9')
			p++;
		// At least one digit is needed before or after the point: "5." and ".5" are numbers, "."
		// and "-" are not.
		bool any = p > digits;
		if (p < fEnd && *p == '.') {
			const char* fraction = ++p;
			while (p < fEnd && *p >= '0' && *p <= '9')
				p++;
			any = any || p > fraction;
		}
		if (!any)
			return false;
		if (p < fEnd && (*p == 'e' || *p == 'E')) {
			// The exponent counts only with digits behind it. In "5em" the e has none, so the
			// number ends after the 5 and "em" is left for the caller to read as a unit.
			const char* q = p + 1;
			if (q < fEnd && (*q == '+' || *q == '-'))
				q++;
			const char* exponent = q;
			while (q < fEnd && *q >= '0' && *q <= '9')
				q++;
			if (q > exponent)
				p = q;
		}
		const char* start = fPos;
		// SVG allows a leading plus, but std::from_chars does not accept one.
		if (*start == '+')
			start++;
		double result = 0;
		std::from_chars_result r = std::from_chars(start, p, result);
		// The conversion has to consume exactly the characters matched above; a value outside
		// double's range fails here too.
		if (r.ec != std::errc() || r.ptr != p || !std::isfinite(result))
			return false;
		*value = result;
		fPos = p;
		return true;
	}

	bool Flag(bool* value)
	{
		// Reads one character, as arc flags may stand without separators: in "0110,5" the flags
		// are 0 and 1 and the coordinates 10 and 5, where Number() would take 110 in one piece.
		if (fPos < fEnd && (*fPos == '0' || *fPos == '1')) {
			*value = *fPos == '1';
			fPos++;
			return true;
		}
		return false;
	}

	bool Match(const char* word)
	{
		// Compares a prefix and does not look at what follows the word; _ParseTransform() checks
		// for the bracket itself.
		size_t length = strlen(word);
		if ((size_t)(fEnd - fPos) >= length && strncmp(fPos, word, length) == 0) {
			fPos += length;
			return true;
		}
		return false;
	}

	std::string Rest() const { return std::string(fPos, fEnd); }

private:
	const char*	fPos;
	const char*	fEnd;
};


struct NamedColor {
	const char*	name;
	uint8		red;
	uint8		green;
	uint8		blue;
};

// The names have to be in lower case, as ParseColor() lowers its input before it compares them.
const NamedColor kNamedColors[] = {
	{"aqua", 0, 255, 255},
	{"black", 0, 0, 0},
	{"blue", 0, 0, 255},
	{"brown", 165, 42, 42},
	{"cyan", 0, 255, 255},
	{"darkgray", 169, 169, 169},
	{"darkgreen", 0, 100, 0},
	{"darkgrey", 169, 169, 169},
	{"darkred", 139, 0, 0},
	{"fuchsia", 255, 0, 255},
	{"gold", 255, 215, 0},
	{"gray", 128, 128, 128},
	{"green", 0, 128, 0},
	{"grey", 128, 128, 128},
	{"lightgray", 211, 211, 211},
	{"lightgrey", 211, 211, 211},
	{"lime", 0, 255, 0},
	{"magenta", 255, 0, 255},
	{"maroon", 128, 0, 0},
	{"navy", 0, 0, 128},
	{"olive", 128, 128, 0},
	{"orange", 255, 165, 0},
	{"pink", 255, 192, 203},
	{"purple", 128, 0, 128},
	{"red", 255, 0, 0},
	{"silver", 192, 192, 192},
	{"teal", 0, 128, 128},
	{"white", 255, 255, 255},
	{"yellow", 255, 255, 0},
};


// The result is -1 for a character that is no hex digit, so callers must test the sign before
// computing with it.
int
HexDigit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}


uint8
ToByte(double value)
{
	// Written as a negation so that NaN, which fails every comparison, ends as 0 and does not
	// reach the conversion below.
	if (!(value > 0))
		return 0;
	if (value >= 255)
		return 255;
	// Halves round up here: half opacity on a full channel is 127.5 and becomes 128.
	return (uint8)std::lround(value);
}


// Parses a colour value; false if it is not one.
bool
ParseColor(const std::string& input, Color* color)
{
	std::string text = Trim(input);
	if (text.empty())
		return false;
	if (text[0] == '#') {
		int digits[6];
		size_t count = text.size() - 1;
		// Checked before the loop, which would otherwise write past the six entries of digits.
		if (count != 3 && count != 6)
			return false;
		for (size_t i = 0; i < count; i++) {
			digits[i] = HexDigit(text[i + 1]);
			if (digits[i] < 0)
				return false;
		}
		if (count == 3) {
			// Repeats the digit, as the short form asks: for f, 15 * 17 = 255, and for 8, 8 * 17 =
			// 136 = 0x88.
			color->red = digits[0] * 17;
			color->green = digits[1] * 17;
			color->blue = digits[2] * 17;
		} else {
			color->red = digits[0] * 16 + digits[1];
			color->green = digits[2] * 16 + digits[3];
			color->blue = digits[4] * 16 + digits[5];
		}
		color->alpha = 255;
		return true;
	}
	std::string lower = Lower(text);
	if (lower.compare(0, 4, "rgb(") == 0 || lower.compare(0, 5, "rgba(") == 0) {
		// Either prefix guarantees a character at index 3: the bracket of "rgb(" or the a of
		// "rgba(".
		bool hasAlpha = lower[3] == 'a';
		Scanner scanner(lower.c_str() + (hasAlpha ? 5 : 4));
		// The fourth value stands for alpha and stays 1 when the form is rgb().
		double channels[4] = {0, 0, 0, 1};
		int count = hasAlpha ? 4 : 3;
		for (int i = 0; i < count; i++) {
			scanner.SkipSpace();
			if (!scanner.Number(&channels[i]))
				return false;
			if (scanner.Peek() == '%') {
				scanner.Advance();
				// Percentages are brought to the units of plain numbers: 20% is 51 for a colour
				// channel and 0.2 for alpha.
				channels[i] = i < 3 ? channels[i] * 255 / 100 : channels[i] / 100;
			}
			scanner.SkipSpace();
			if (i + 1 < count) {
				// Commas between channels are required, so the form separated by spaces alone is
				// rejected.
				if (scanner.Peek() != ',')
					return false;
				scanner.Advance();
			}
		}
		if (scanner.Peek() != ')')
			return false;
		scanner.Advance();
		scanner.SkipSpace();
		// Trailing text makes the value invalid. The output is filled after this point, so on
		// failure the caller's colour keeps what it held.
		if (!scanner.AtEnd())
			return false;
		color->red = ToByte(channels[0]);
		color->green = ToByte(channels[1]);
		color->blue = ToByte(channels[2]);
		color->alpha = ToByte(std::clamp(channels[3], 0.0, 1.0) * 255);
		return true;
	}
	for (const NamedColor& named : kNamedColors) {
		if (lower == named.name) {
			*color = Color{named.red, named.green, named.blue, 255};
			return true;
		}
	}
	return false;
}


enum PaintKind {
	PAINT_NONE,
	PAINT_COLOR,
	PAINT_CURRENT_COLOR,
	PAINT_URL
};

// A paint as written, not yet a colour: a reference or currentColor is resolved in _ResolvePaint()
// when an element is drawn, because the bounding box and the colour in force there are needed.
struct Paint {
	PaintKind	kind = PAINT_NONE;
	Color		color;
	std::string	reference;
	// what to paint when the reference names nothing
	bool		hasFallback = false;
	PaintKind	fallbackKind = PAINT_NONE;
	Color		fallbackColor;
};


// The inherited presentation state at an element.
struct State {
	// Maps the element's user space to the canvas: the viewport's matrix multiplied by each
	// transform on the way down.
	Matrix		ctm;
	Paint		fill;
	Paint		stroke;
	// Kept apart from the paints, so an inherited fill of currentColor follows a colour set
	// further down the tree.
	Color		currentColor = {0, 0, 0, 255};
	double		fillOpacity = 1;
	double		strokeOpacity = 1;
	double		opacity = 1;		// group opacities multiplied down
	double		ownOpacity = 1;		// the element's own, while it is read
	double		strokeWidth = 1;
	LineCap		lineCap = CAP_BUTT;
	LineJoin	lineJoin = JOIN_MITER_REVERT;
	double		miterLimit = 4;
	// Inherited like the rest, so a visible child of a hidden group is still drawn; display works
	// otherwise and cuts off the whole subtree.
	bool		visible = true;

	// SVG's initial paints: black fill and, from Paint's default, no stroke.
	State()
	{
		fill.kind = PAINT_COLOR;
		fill.color = Color{0, 0, 0, 255};
	}
};


bool
SameStyle(const Style& a, const Style& b)
{
	// Names are left out of the comparison, so two gradients that differ in id alone share one
	// style.
	if (a.hasGradient != b.hasGradient)
		return false;
	if (!a.hasGradient)
		return a.color == b.color;
	const Gradient& g = a.gradient;
	const Gradient& h = b.gradient;
	return g.kind == h.kind && g.interpolation == h.interpolation
		&& g.inheritTransformation == h.inheritTransformation
		&& g.matrix == h.matrix && g.stops == h.stops
		&& a.color == b.color;
}


class Compiler {
public:
	// Holds the text by pointer, so it must stay alive through Run(). One object serves one
	// document, as ids, styles and shapes gather in its members.
	Compiler(const char* text, size_t size)
		: fText(text), fSize(size) {}

	void Run(Icon* icon);

private:
	int32 _Line(const pugi::xml_node& node) const;
	[[noreturn]] void _Fail(const pugi::xml_node& node,
		const std::string& message) const;

	void _IndexIds(const pugi::xml_node& node, int depth);
	void _SetUpViewport(const pugi::xml_node& root, State* state);

	void _Walk(const pugi::xml_node& node, const State& parent, int depth);
	void _ApplyProperties(const pugi::xml_node& node, State* state,
		bool* display);
	void _ApplyProperty(const pugi::xml_node& node, const std::string& name,
		const std::string& value, State* state, bool* display);
	Paint _ParsePaint(const pugi::xml_node& node, const std::string& name,
		const std::string& value);
	double _ParseOpacity(const pugi::xml_node& node, const std::string& name,
		const std::string& value);
	Matrix _ParseTransform(const pugi::xml_node& node, const char* text);

	double _Length(const pugi::xml_node& node, const char* name,
		double fallback, double percentBase, bool* given = nullptr);
	double _ParseLength(const pugi::xml_node& node, const char* name,
		const std::string& value, double percentBase);

	void _Draw(const pugi::xml_node& node, const State& state);
	Geometry _PathGeometry(const pugi::xml_node& node);
	Geometry _RectGeometry(const pugi::xml_node& node);
	Geometry _EllipseGeometry(const pugi::xml_node& node, bool circle);
	Geometry _PointsGeometry(const pugi::xml_node& node, bool closed);

	bool _ResolvePaint(const pugi::xml_node& node, const Paint& paint,
		double opacity, const State& state, const Box& box, Style* style);
	bool _GradientStyle(const pugi::xml_node& gradient, double opacity,
		const State& state,
		const Box& box, Style* style);
	pugi::xml_node _GradientSource(const pugi::xml_node& gradient,
		const char* attribute, bool linearOnly, bool radialOnly);
	pugi::xml_node _Referenced(const pugi::xml_node& node);

	int32 _AddStyle(const Style& style);
	void _AddShape(const pugi::xml_node& node, const Geometry& geometry,
		const Matrix& ctm, int32 styleIndex, bool fill,
		const Transformer* stroke);

private:
	const char*							fText;
	size_t								fSize;
	pugi::xml_document					fDocument;
	// The nodes are handles into fDocument and stay usable as long as it lives.
	std::map<std::string, pugi::xml_node>	fIds;
	// The size of user space, set by _SetUpViewport(); percentages in lengths refer to it.
	double								fViewWidth = kCanvas;
	double								fViewHeight = kCanvas;
	// Subpaths of no length found in the element being drawn; _Draw() resets it for each one.
	int32								fDots = 0;
	Icon								fIcon;
};


int32
Compiler::_Line(const pugi::xml_node& node) const
{
	ptrdiff_t offset = node.offset_debug();
	if (offset < 0 || (size_t)offset > fSize)
		return 0;
	return 1 + (int32)std::count(fText, fText + offset, '\n');
}


void
Compiler::_Fail(const pugi::xml_node& node, const std::string& message) const
{
	throw Failure{node ? _Line(node) : 0, message};
}


void
Compiler::Run(Icon* icon)
{
	// Naming the encoding keeps pugixml from guessing it. The offsets used for line numbers then
	// refer to the same bytes as fText.
	pugi::xml_parse_result result = fDocument.load_buffer(fText, fSize,
		pugi::parse_default, pugi::encoding_utf8);
	if (!result) {
		int32 line = 1;
		if (result.offset > 0 && (size_t)result.offset <= fSize)
			line += (int32)std::count(fText, fText + result.offset, '\n');
		throw Failure{line, std::string("malformed XML: ")
			+ result.description()};
	}

	pugi::xml_node root = fDocument.document_element();
	if (!root || strcmp(root.name(), "svg") != 0)
		_Fail(root, "the document element is not <svg>");

	// Done for the whole tree before anything is drawn, as a shape may refer to a gradient that is
	// defined after it.
	_IndexIds(root, 0);

	if (root.attribute("transform"))
		_Fail(root, "transform on the root <svg> is not supported");
	State state;
	// Comes before the root's own properties: a stroke-width in percent needs the size of the
	// view.
	_SetUpViewport(root, &state);
	bool display = true;
	_ApplyProperties(root, &state, &display);
	// A root with display "none" is no error; the result is an icon without shapes.
	if (display) {
		for (pugi::xml_node child = root.first_child(); child;
				child = child.next_sibling()) {
			_Walk(child, state, 1);
		}
	}

	*icon = std::move(fIcon);
}


void
Compiler::_IndexIds(const pugi::xml_node& node, int depth)
{
	if (depth > kMaxDepth)
		_Fail(node, "elements nested too deeply");
	const char* id = node.attribute("id").value();
	// When an id occurs twice, emplace() leaves the first element in place, so references go to
	// the earliest in document order.
	if (id[0] != '\0')
		fIds.emplace(id, node);
	for (pugi::xml_node child = node.first_child(); child;
			child = child.next_sibling()) {
		if (child.type() == pugi::node_element)
			_IndexIds(child, depth + 1);
	}
}


void
Compiler::_SetUpViewport(const pugi::xml_node& root, State* state)
{
	double minX = 0, minY = 0, width = kCanvas, height = kCanvas;
	pugi::xml_attribute viewBox = root.attribute("viewBox");
	if (viewBox) {
		Scanner scanner(viewBox.value());
		double values[4];
		for (int i = 0; i < 4; i++) {
			scanner.SkipCommaSpace();
			if (!scanner.Number(&values[i]))
				_Fail(root, "viewBox needs four numbers");
		}
		scanner.SkipSpace();
		if (!scanner.AtEnd())
			_Fail(root, "viewBox needs four numbers");
		minX = values[0];
		minY = values[1];
		width = values[2];
		height = values[3];
	} else {
		// Without a viewBox the width and height are the user space.
		bool given = false;
		width = _Length(root, "width", kCanvas, kCanvas, &given);
		height = _Length(root, "height", kCanvas, kCanvas, &given);
	}
	// The negated tests refuse zero and negative sizes alike; the scales below divide by both.
	if (!(width > 0) || !(height > 0))
		_Fail(root, "the viewBox is empty");
	fViewWidth = width;
	fViewHeight = height;

	std::string aspect = Trim(root.attribute("preserveAspectRatio").value());
	double scaleX, scaleY;
	if (aspect == "none") {
		scaleX = kCanvas / width;
		scaleY = kCanvas / height;
	} else if (aspect.empty() || aspect == "xMidYMid" || aspect == "xMidYMid meet") {
		// The smaller scale makes the whole view fit. A viewBox of 128 by 64 gives min(0.5, 1) =
		// 0.5, so the drawing is 64 by 32.
		scaleX = scaleY = std::min(kCanvas / width, kCanvas / height);
	} else {
		_Fail(root, "preserveAspectRatio \"" + aspect + "\" is not supported");
	}
	// Half of the space left over goes to each side, and the viewBox origin moves to that edge.
	// For "0 0 128 64" the y offset is (64 - 32) / 2 = 16. With "none" nothing is left over, and
	// the first term is 0.
	state->ctm = MakeMatrix(scaleX, 0, 0, scaleY,
		(kCanvas - width * scaleX) / 2 - minX * scaleX,
		(kCanvas - height * scaleY) / 2 - minY * scaleY);
}


void
Compiler::_Walk(const pugi::xml_node& node, const State& parent, int depth)
{
	// Text, comments and other nodes between the elements draw nothing.
	if (node.type() != pugi::node_element)
		return;
	if (depth > kMaxDepth)
		_Fail(node, "elements nested too deeply");

	std::string name = node.name();
	size_t colon = name.find(':');
	if (colon != std::string::npos) {
		// The editors' own bookkeeping has no visual meaning.
		std::string prefix = name.substr(0, colon);
		if (prefix == "sodipodi" || prefix == "inkscape")
			return;
		_Fail(node, "element <" + name + "> is not supported");
	}

	if (name == "title" || name == "desc" || name == "metadata"
		|| name == "defs" || name == "linearGradient"
		|| name == "radialGradient") {
		// Gradients are looked up by id where they are used.
		return;
	}

	bool drawable = name == "path" || name == "rect" || name == "circle"
		|| name == "ellipse" || name == "line" || name == "polyline"
		|| name == "polygon";
	if (!drawable && name != "g") {
		// Both branches fail; the list merely separates SVG elements that have no counterpart here
		// from names that are unknown altogether.
		static const std::set<std::string> kKnown = {
			"text", "image", "use", "pattern", "filter", "mask", "clipPath",
			"symbol", "switch", "foreignObject", "marker", "style", "svg",
			"a", "tspan", "textPath", "animate", "animateTransform", "set",
			"animateMotion", "script", "view", "cursor", "font"
		};
		if (kKnown.count(name) != 0)
			_Fail(node, "<" + name + "> is not supported");
		_Fail(node, "unknown element <" + name + ">");
	}

	// A copy per element: what it sets reaches its children, but neither its siblings nor its
	// parent.
	State state = parent;
	pugi::xml_attribute transform = node.attribute("transform");
	if (transform)
		state.ctm = Multiply(state.ctm, _ParseTransform(node, transform.value()));
	bool display = true;
	_ApplyProperties(node, &state, &display);
	if (!display)
		return;

	// A drawable element's children are not visited, so a title inside a path, for instance, needs
	// no handling.
	if (drawable) {
		_Draw(node, state);
		return;
	}
	for (pugi::xml_node child = node.first_child(); child;
			child = child.next_sibling()) {
		_Walk(child, state, depth + 1);
	}
}


// Presentation attributes first, then the style attribute's declarations,
// which override them.
void
Compiler::_ApplyProperties(const pugi::xml_node& node, State* state,
	bool* display)
{
	// Opacity is not inherited: each level multiplies its own in, which
	// folds group opacity into the colours.
	state->ownOpacity = 1;
	// The style attribute is left for the second pass whatever its place among the attributes, so
	// that its declarations win. Names with a colon belong to other namespaces and carry no
	// presentation.
	for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
			attribute = attribute.next_attribute()) {
		std::string name = attribute.name();
		if (name == "style" || name.find(':') != std::string::npos)
			continue;
		_ApplyProperty(node, name, attribute.value(), state, display);
	}

	std::string style = node.attribute("style").value();
	// strip comments
	for (size_t start; (start = style.find("/*")) != std::string::npos;) {
		// The search starts behind the opening mark, so its star cannot also serve as the closing
		// one. A comment that is not closed removes the rest of the text.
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
		// Empty pieces come from a trailing or doubled semicolon and are allowed.
		if (Trim(declaration).empty())
			continue;
		size_t colon = declaration.find(':');
		if (colon == std::string::npos)
			_Fail(node, "style declaration \"" + Trim(declaration)
				+ "\" has no value");
		// Property names in CSS ignore case, while _ApplyProperty() compares them in lower case.
		std::string name = Lower(Trim(declaration.substr(0, colon)));
		std::string value = Trim(declaration.substr(colon + 1));
		size_t important = value.find("!important");
		if (important != std::string::npos)
			value = Trim(value.substr(0, important));
		// _Walk() reads the attribute alone, so a transform given here would be dropped without a
		// word.
		if (name == "transform")
			_Fail(node, "transform in a style declaration is not supported");
		_ApplyProperty(node, name, value, state, display);
	}
	// Multiplied once, after both passes, so a style's opacity replaces the attribute's instead of
	// adding to it. In a group at 0.5, an attribute of 0.3 and a style of 0.8 give 0.5 * 0.8 =
	// 0.4.
	state->opacity *= state->ownOpacity;
	state->ownOpacity = 1;
}


void
Compiler::_ApplyProperty(const pugi::xml_node& node, const std::string& name,
	const std::string& rawValue, State* state, bool* display)
{
	std::string value = Trim(rawValue);
	// The state began as a copy of the parent's, so a property left alone keeps the inherited
	// value. Opacity cannot work this way: the parent's own value has already been multiplied into
	// the running product.
	if (value == "inherit") {
		if (name == "opacity")
			_Fail(node, "opacity: inherit is not supported");
		return;
	}

	if (name == "fill") {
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
		state->ownOpacity = _ParseOpacity(node, name, value);
	} else if (name == "stroke-width") {
		// The base SVG gives for lengths that belong to neither axis: the diagonal divided by
		// sqrt(2). For a view of 64 by 64 that is 64, so 10% means 6.4.
		double base = std::sqrt((fViewWidth * fViewWidth
			+ fViewHeight * fViewHeight) / 2);
		double width = _ParseLength(node, "stroke-width", value, base);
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
		// The comma operator skips trailing space before the test for the end, so "4 " passes and
		// "4x" fails.
		if (!scanner.Number(&limit) || (scanner.SkipSpace(), !scanner.AtEnd()))
			_Fail(node, "bad stroke-miterlimit \"" + value + "\"");
		if (limit < 1)
			_Fail(node, "stroke-miterlimit is below 1");
		state->miterLimit = limit;
	} else if (name == "display") {
		if (value == "none")
			*display = false;
	} else if (name == "visibility") {
		state->visible = value != "hidden" && value != "collapse";
	} else if (name == "fill-rule") {
		// Shapes have no field for another rule, so evenodd is refused rather than filled
		// differently; it fails even where the two rules would look alike.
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
		// The first closing bracket ends the reference; whatever stands behind it is the fallback,
		// as in "url(#a) red".
		size_t close = value.find(')');
		if (close == std::string::npos)
			_Fail(node, "bad " + name + " \"" + value + "\"");
		std::string reference = Trim(value.substr(4, close - 4));
		// The size test keeps a lone quote from counting as both the opening and the closing one.
		if (reference.size() >= 2
			&& (reference[0] == '"' || reference[0] == '\'')
			&& reference.back() == reference[0]) {
			reference = reference.substr(1, reference.size() - 2);
		}
		if (reference.empty() || reference[0] != '#')
			_Fail(node, name + " refers outside the document: \"" + value + "\"");
		paint.kind = PAINT_URL;
		// The id is not looked up here, so a missing gradient matters only if an element is really
		// painted with it.
		paint.reference = reference.substr(1);
		std::string fallback = Trim(value.substr(close + 1));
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
	// Values beyond the range are limited rather than refused: 1.5 counts as 1 and -20% as 0.
	return std::clamp(opacity, 0.0, 1.0);
}


Matrix
Compiler::_ParseTransform(const pugi::xml_node& node, const char* text)
{
	Matrix result;
	Scanner scanner(text);
	scanner.SkipSpace();
	while (!scanner.AtEnd()) {
		// The position in this table is the case number in the switch below and the 3 in the
		// argument check, so the order of the entries matters.
		static const struct {
			const char*	name;
			int			minArguments;
			int			maxArguments;
		} kKinds[] = {
			{"matrix", 6, 6}, {"translate", 1, 2}, {"scale", 1, 2},
			{"rotate", 1, 3}, {"skewX", 1, 1}, {"skewY", 1, 1}
		};
		int kind = -1;
		for (int i = 0; i < 6; i++) {
			if (scanner.Match(kKinds[i].name)) {
				kind = i;
				break;
			}
		}
		if (kind < 0)
			_Fail(node, std::string("bad transform \"") + text + "\"");
		scanner.SkipSpace();
		if (scanner.Peek() != '(')
			_Fail(node, std::string("bad transform \"") + text + "\"");
		scanner.Advance();
		double arguments[6];
		int count = 0;
		scanner.SkipSpace();
		// Ends on broken input as well: at the end of the text Peek() gives '\0', Number() fails
		// and the transform is refused. The count is tested first, so a seventh argument is not
		// stored.
		while (scanner.Peek() != ')') {
			if (count == 6 || !scanner.Number(&arguments[count]))
				_Fail(node, std::string("bad transform \"") + text + "\"");
			count++;
			scanner.SkipCommaSpace();
		}
		scanner.Advance();
		// rotate takes an angle alone or an angle with both coordinates of a centre; two arguments
		// lie within its limits in the table and need the extra test.
		if (count < kKinds[kind].minArguments
			|| count > kKinds[kind].maxArguments
			|| (kind == 3 && count == 2)) {
			_Fail(node, std::string("wrong number of arguments to ")
				+ kKinds[kind].name + " in \"" + text + "\"");
		}

		Matrix step;
		switch (kind) {
			case 0:
				step = MakeMatrix(arguments[0], arguments[1], arguments[2],
					arguments[3], arguments[4], arguments[5]);
				break;
			case 1:
				step = MakeMatrix(1, 0, 0, 1, arguments[0],
					count > 1 ? arguments[1] : 0);
				break;
			case 2:
				// A single factor applies to both axes, whereas the missing second argument of
				// translate counts as 0.
				step = MakeMatrix(arguments[0], 0, 0,
					count > 1 ? arguments[1] : arguments[0], 0, 0);
				break;
			case 3:
			{
				double angle = arguments[0] * kPi / 180;
				double c = std::cos(angle), s = std::sin(angle);
				step = MakeMatrix(c, s, -s, c, 0, 0);
				if (count == 3) {
					double cx = arguments[1], cy = arguments[2];
					// Moves the centre to the origin, turns, and moves it back. In rotate(90 10 0)
					// the point (10, 0) goes to (0, 0) and returns to (10, 0).
					step = Multiply(MakeMatrix(1, 0, 0, 1, cx, cy),
						Multiply(step, MakeMatrix(1, 0, 0, 1, -cx, -cy)));
				}
				break;
			}
			case 4:
				step = MakeMatrix(1, 0, std::tan(arguments[0] * kPi / 180), 1,
					0, 0);
				break;
			case 5:
				step = MakeMatrix(1, std::tan(arguments[0] * kPi / 180), 0, 1,
					0, 0);
				break;
		}
		// Each step goes to the right of the product, so the last one in the list acts on a point
		// first, as SVG nests them. "translate(10) scale(2)" takes x = 3 to 6 and then to 16.
		result = Multiply(result, step);
		scanner.SkipCommaSpace();
	}
	return result;
}


double
Compiler::_ParseLength(const pugi::xml_node& node, const char* name,
	const std::string& value, double percentBase)
{
	Scanner scanner(value.c_str());
	scanner.SkipSpace();
	double length;
	if (!scanner.Number(&length))
		_Fail(node, std::string("bad ") + name + " \"" + value + "\"");
	// Everything behind the number has to be a unit, so "5 6" fails with the unit "6" instead of
	// being cut to 5.
	std::string unit = Trim(scanner.Rest());
	if (unit == "%")
		return length * percentBase / 100;
	if (!unit.empty() && unit != "px")
		_Fail(node, std::string("unit \"") + unit + "\" of " + name
			+ " is not supported (use px or none)");
	return length;
}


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
	// The fallback is for a missing attribute only; one that is present but unreadable fails in
	// _ParseLength().
	return _ParseLength(node, name, attribute.value(), percentBase);
}


// #pragma mark - geometry


class GeometryBuilder {
public:
	// Subpaths of no length are left out and counted in `dots`: SVG draws
	// them as a dot when the stroke has round or square caps.
	GeometryBuilder(int32* dots = nullptr)
		: fDots(dots) {}

	// Ends the subpath in progress first, so callers need not close or finish an open one.
	void MoveTo(DPoint p)
	{
		_Finish();
		fCurrent = Subpath();
		fCurrent.start = p;
		fOpen = true;
		fPoint = p;
	}

	void LineTo(DPoint p)
	{
		_Implicit();
		// The controls sit on the ends, which later gives the vertices on both sides handles of no
		// length, and so a straight edge.
		fCurrent.segments.push_back(Segment{fPoint, p, p});
		fPoint = p;
	}

	void CurveTo(DPoint c1, DPoint c2, DPoint p)
	{
		_Implicit();
		fCurrent.segments.push_back(Segment{c1, c2, p});
		fPoint = p;
	}

	void Close()
	{
		if (!fOpen)
			return;
		DPoint start = fCurrent.start;
		// The closing edge is stored as a segment of its own, so the last point of a closed
		// subpath equals its start. _AddShape() relies on this when it merges the two vertices.
		if (fPoint.x != start.x || fPoint.y != start.y)
			LineTo(start);
		fCurrent.closed = true;
		_Finish();
		// A command after "z" starts at the subpath's start.
		fPoint = start;
	}

	DPoint Point() const { return fPoint; }

	Geometry Take()
	{
		// The last subpath is still open here, as nothing followed to end it; without this step it
		// would be lost.
		_Finish();
		return std::move(fGeometry);
	}

private:
	void _Implicit()
	{
		// Drawing on after a "z" without a moveto begins a new subpath at the point Close() left.
		if (!fOpen)
			MoveTo(fPoint);
	}

	void _Finish()
	{
		if (!fOpen)
			return;
		fOpen = false;
		bool zeroLength = true;
		DPoint start = fCurrent.start;
		for (const Segment& segment : fCurrent.segments) {
			// The controls count as well: a curve that leaves its start and returns to it encloses
			// an area, though its two ends coincide.
			for (const DPoint& p : {segment.c1, segment.c2, segment.p}) {
				if (p.x != start.x || p.y != start.y)
					zeroLength = false;
			}
		}
		if (!zeroLength) {
			fGeometry.push_back(fCurrent);
			return;
		}
		// a lone moveto is not even a dot
		if (fDots != nullptr && (fCurrent.closed || !fCurrent.segments.empty()))
			(*fDots)++;
	}

	int32*		fDots;
	Geometry	fGeometry;
	Subpath		fCurrent;
	DPoint		fPoint;
	bool		fOpen = false;
};


// The signed angle from u to v, between -pi and pi. Using atan2 avoids the acos of a quotient that
// rounding may push beyond 1.
double
VectorAngle(double ux, double uy, double vx, double vy)
{
	return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}


// The endpoint-to-centre conversion of SVG arcs, as cubics of at most a
// quarter turn each.
void
ArcTo(GeometryBuilder& builder, double rx, double ry, double rotation,
	bool largeArc, bool sweep, DPoint end)
{
	DPoint start = builder.Point();
	// An arc between equal points draws nothing, as the SVG rules say; the formulas below would
	// have no direction to work with either.
	if (start.x == end.x && start.y == end.y)
		return;
	rx = std::fabs(rx);
	ry = std::fabs(ry);
	if (rx == 0 || ry == 0) {
		builder.LineTo(end);
		return;
	}
	double phi = std::fmod(rotation, 360.0) * kPi / 180;
	double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
	double dx = (start.x - end.x) / 2, dy = (start.y - end.y) / 2;
	// Half the chord, turned into the ellipse's own axes, where the centre can be found without
	// the rotation.
	double x1 = cosPhi * dx + sinPhi * dy;
	double y1 = -sinPhi * dx + cosPhi * dy;
	double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
	// Above 1 the ellipse is too small to reach both ends, and both radii grow by the same factor
	// until it just does. From (0, 0) to (10, 0) with radii of 3, lambda is 25 / 9, the root 5 / 3
	// and the new radius 5.
	if (lambda > 1) {
		double root = std::sqrt(lambda);
		rx *= root;
		ry *= root;
	}
	double numerator = rx * rx * ry * ry - rx * rx * y1 * y1
		- ry * ry * x1 * x1;
	double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
	// After that scaling the numerator should be 0 and may come out slightly negative; the clamp
	// then puts the centre on the middle of the chord.
	double coefficient = denominator > 0
		? std::sqrt(std::max(0.0, numerator / denominator)) : 0;
	// Two ellipses pass through both ends, with centres on opposite sides of the chord; the two
	// flags together decide which one is meant.
	if (largeArc == sweep)
		coefficient = -coefficient;
	if (!std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(coefficient)) {
		// out of double's range: no arc to speak of
		builder.LineTo(end);
		return;
	}
	double cx1 = coefficient * rx * y1 / ry;
	double cy1 = -coefficient * ry * x1 / rx;
	double cx = cosPhi * cx1 - sinPhi * cy1 + (start.x + end.x) / 2;
	double cy = sinPhi * cx1 + cosPhi * cy1 + (start.y + end.y) / 2;
	double theta = VectorAngle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
	double delta = VectorAngle((x1 - cx1) / rx, (y1 - cy1) / ry,
		(-x1 - cx1) / rx, (-y1 - cy1) / ry);
	// The angle found is the shorter way round. Adding or taking a full turn gives it the
	// direction the sweep flag asks for: with sweep set, -90 degrees becomes 270.
	if (!sweep && delta > 0)
		delta -= 2 * kPi;
	else if (sweep && delta < 0)
		delta += 2 * kPi;
	if (!std::isfinite(theta) || !std::isfinite(delta)) {
		builder.LineTo(end);
		return;
	}

	// The small deduction keeps rounding from adding a piece: a half turn divides to about 2 and
	// must give two curves, not three. At least one curve is made, however small the angle.
	int count = std::max(1, (int)std::ceil(std::fabs(delta) / (kPi / 2) - 1e-9));
	double step = delta / count;
	// The control length for a unit circle arc of this angle. For a quarter turn, 4/3 * tan(pi /
	// 8) = 0.5523, the value of kKappa.
	double t = 4.0 / 3.0 * std::tan(step / 4);
	auto map = [&](double x, double y) {
		return DPoint{cx + rx * x * cosPhi - ry * y * sinPhi,
			cy + rx * x * sinPhi + ry * y * cosPhi};
	};
	for (int i = 0; i < count; i++) {
		double a = theta + i * step, b = a + step;
		double cosA = std::cos(a), sinA = std::sin(a);
		double cosB = std::cos(b), sinB = std::sin(b);
		DPoint c1 = map(cosA - t * sinA, sinA + t * cosA);
		DPoint c2 = map(cosB + t * sinB, sinB - t * cosB);
		// The last curve ends on the exact point given, so rounding in the sines does not carry on
		// into the commands that follow.
		DPoint p = i + 1 == count ? end : map(cosB, sinB);
		builder.CurveTo(c1, c2, p);
	}
}


Geometry
Compiler::_PathGeometry(const pugi::xml_node& node)
{
	const char* data = node.attribute("d").value();
	Scanner scanner(data);
	// Passes the dot counter, since paths can contain subpaths of no length; rects and ellipses do
	// not need it.
	GeometryBuilder builder(&fDots);
	char command = '\0';
	char previous = '\0';
	DPoint lastControl;

	auto fail = [&](const char* what) {
		_Fail(node, std::string("bad path data: ") + what + " in \""
			+ std::string(data).substr(0, 60) + "\"");
	};
	auto number = [&]() {
		double value;
		scanner.SkipCommaSpace();
		if (!scanner.Number(&value))
			fail("number expected");
		return value;
	};
	auto flag = [&]() {
		bool value;
		scanner.SkipCommaSpace();
		if (!scanner.Flag(&value))
			fail("arc flag expected");
		return value;
	};

	scanner.SkipSpace();
	while (true) {
		scanner.SkipCommaSpace();
		if (scanner.AtEnd())
			break;
		char c = scanner.Peek();
		// strchr also finds the terminating zero of its string, hence the separate test against
		// '\0'.
		if (strchr("MmLlHhVvCcSsQqTtAaZz", c) != nullptr && c != '\0') {
			command = c;
			scanner.Advance();
		} else if (command == '\0') {
			fail("path data must start with a moveto");
		} else if (command == 'Z' || command == 'z') {
			fail("command expected");
		} else if (command == 'M') {
			// Further coordinate pairs after a moveto are linetos of the same kind: "M0 0 5 5"
			// draws a line to (5, 5). Other commands repeat unchanged.
			command = 'L';
		} else if (command == 'm') {
			command = 'l';
		}
		if (previous == '\0' && command != 'M' && command != 'm')
			fail("path data must start with a moveto");

		bool relative = command >= 'a' && command <= 'z';
		// Taken once per command, so every point of a relative curve counts from where the command
		// began. From (10, 10), "c1 0 2 0 3 0" has its points at x = 11, 12 and 13.
		DPoint current = builder.Point();
		auto point = [&]() {
			double x = number();
			double y = number();
			if (relative)
				return DPoint{current.x + x, current.y + y};
			return DPoint{x, y};
		};

		switch (command) {
			case 'M': case 'm':
				builder.MoveTo(point());
				break;
			case 'L': case 'l':
				builder.LineTo(point());
				break;
			case 'H': case 'h':
			{
				double x = number();
				builder.LineTo(DPoint{relative ? current.x + x : x, current.y});
				break;
			}
			case 'V': case 'v':
			{
				double y = number();
				builder.LineTo(DPoint{current.x, relative ? current.y + y : y});
				break;
			}
			case 'C': case 'c':
			{
				DPoint c1 = point();
				DPoint c2 = point();
				DPoint p = point();
				builder.CurveTo(c1, c2, p);
				lastControl = c2;
				break;
			}
			case 'S': case 's':
			{
				DPoint c1 = current;
				// The first control mirrors the last one of a preceding cubic about the current
				// point: at (10, 0) with the old control at (8, 3) it is (12, -3). After any other
				// command lastControl is out of date, and the current point serves instead.
				if (strchr("CcSs", previous) != nullptr) {
					c1 = DPoint{2 * current.x - lastControl.x,
						2 * current.y - lastControl.y};
				}
				DPoint c2 = point();
				DPoint p = point();
				builder.CurveTo(c1, c2, p);
				lastControl = c2;
				break;
			}
			case 'Q': case 'q': case 'T': case 't':
			{
				DPoint q;
				if (command == 'Q' || command == 'q') {
					q = point();
				} else {
					q = current;
					// Only a quadratic before this one leaves a control of the right kind to
					// mirror. The mirrored point is stored in turn, so a row of T commands
					// continues smoothly.
					if (strchr("QqTt", previous) != nullptr) {
						q = DPoint{2 * current.x - lastControl.x,
							2 * current.y - lastControl.y};
					}
				}
				DPoint p = point();
				// The same curve as a cubic: each control lies two thirds of the way from an end
				// to the quadratic's control. With x values of 0, 3 and 6 the cubic's controls are
				// at 2 and 4.
				builder.CurveTo(
					DPoint{current.x + 2.0 / 3 * (q.x - current.x),
						current.y + 2.0 / 3 * (q.y - current.y)},
					DPoint{p.x + 2.0 / 3 * (q.x - p.x),
						p.y + 2.0 / 3 * (q.y - p.y)},
					p);
				lastControl = q;
				break;
			}
			case 'A': case 'a':
			{
				double rx = number();
				double ry = number();
				double rotation = number();
				bool largeArc = flag();
				bool sweep = flag();
				DPoint p = point();
				ArcTo(builder, rx, ry, rotation, largeArc, sweep, p);
				break;
			}
			case 'Z': case 'z':
				builder.Close();
				break;
		}
		previous = command;
	}
	return builder.Take();
}


Geometry
Compiler::_RectGeometry(const pugi::xml_node& node)
{
	double x = _Length(node, "x", 0, fViewWidth);
	double y = _Length(node, "y", 0, fViewHeight);
	double width = _Length(node, "width", 0, fViewWidth);
	double height = _Length(node, "height", 0, fViewHeight);
	if (width < 0 || height < 0)
		_Fail(node, "rect has a negative size");
	bool hasRx = false, hasRy = false;
	double rx = _Length(node, "rx", 0, fViewWidth, &hasRx);
	double ry = _Length(node, "ry", 0, fViewHeight, &hasRy);
	if (rx < 0 || ry < 0)
		_Fail(node, "rect has a negative corner radius");
	// One radius given alone serves for both axes. This has to happen before the limits below,
	// which differ for width and height.
	if (hasRx && !hasRy)
		ry = rx;
	else if (hasRy && !hasRx)
		rx = ry;
	// Radii stop at half the side, where two corners meet: on a rect 10 wide, an rx of 8 becomes
	// 5.
	rx = std::min(rx, width / 2);
	ry = std::min(ry, height / 2);

	GeometryBuilder builder;
	// An empty geometry makes _Draw() return without a shape, as a rect without area is not drawn.
	if (width == 0 || height == 0)
		return builder.Take();
	double right = x + width, bottom = y + height;
	if (rx == 0 || ry == 0) {
		builder.MoveTo(DPoint{x, y});
		builder.LineTo(DPoint{right, y});
		builder.LineTo(DPoint{right, bottom});
		builder.LineTo(DPoint{x, bottom});
		builder.Close();
		return builder.Take();
	}
	double kx = kKappa * rx, ky = kKappa * ry;
	// Starts behind the top left corner and goes along the top, right, bottom and left sides, with
	// one quarter ellipse per corner. The last curve ends where it began, so Close() adds no edge.
	builder.MoveTo(DPoint{x + rx, y});
	builder.LineTo(DPoint{right - rx, y});
	builder.CurveTo(DPoint{right - rx + kx, y}, DPoint{right, y + ry - ky},
		DPoint{right, y + ry});
	builder.LineTo(DPoint{right, bottom - ry});
	builder.CurveTo(DPoint{right, bottom - ry + ky},
		DPoint{right - rx + kx, bottom}, DPoint{right - rx, bottom});
	builder.LineTo(DPoint{x + rx, bottom});
	builder.CurveTo(DPoint{x + rx - kx, bottom}, DPoint{x, bottom - ry + ky},
		DPoint{x, bottom - ry});
	builder.LineTo(DPoint{x, y + ry});
	builder.CurveTo(DPoint{x, y + ry - ky}, DPoint{x + rx - kx, y},
		DPoint{x + rx, y});
	builder.Close();
	return builder.Take();
}


Geometry
Compiler::_EllipseGeometry(const pugi::xml_node& node, bool circle)
{
	double cx = _Length(node, "cx", 0, fViewWidth);
	double cy = _Length(node, "cy", 0, fViewHeight);
	double rx, ry;
	if (circle) {
		// A radius in percent belongs to neither axis, so it refers to the view's diagonal divided
		// by sqrt(2).
		double base = std::sqrt((fViewWidth * fViewWidth
			+ fViewHeight * fViewHeight) / 2);
		rx = ry = _Length(node, "r", 0, base);
	} else {
		bool hasRx = false, hasRy = false;
		rx = _Length(node, "rx", 0, fViewWidth, &hasRx);
		ry = _Length(node, "ry", 0, fViewHeight, &hasRy);
		if (hasRx && !hasRy)
			ry = rx;
		else if (hasRy && !hasRx)
			rx = ry;
	}
	if (rx < 0 || ry < 0)
		_Fail(node, std::string(node.name()) + " has a negative radius");

	GeometryBuilder builder;
	if (rx == 0 || ry == 0)
		return builder.Take();
	double kx = kKappa * rx, ky = kKappa * ry;
	// Four quarter curves from the right-hand end, going first towards larger y. They return to
	// the exact start, which leaves no extra edge for Close() to add.
	builder.MoveTo(DPoint{cx + rx, cy});
	builder.CurveTo(DPoint{cx + rx, cy + ky}, DPoint{cx + kx, cy + ry},
		DPoint{cx, cy + ry});
	builder.CurveTo(DPoint{cx - kx, cy + ry}, DPoint{cx - rx, cy + ky},
		DPoint{cx - rx, cy});
	builder.CurveTo(DPoint{cx - rx, cy - ky}, DPoint{cx - kx, cy - ry},
		DPoint{cx, cy - ry});
	builder.CurveTo(DPoint{cx + kx, cy - ry}, DPoint{cx + rx, cy - ky},
		DPoint{cx + rx, cy});
	builder.Close();
	return builder.Take();
}


Geometry
Compiler::_PointsGeometry(const pugi::xml_node& node, bool closed)
{
	Scanner scanner(node.attribute("points").value());
	GeometryBuilder builder(&fDots);
	bool first = true;
	scanner.SkipSpace();
	while (!scanner.AtEnd()) {
		double x, y;
		if (!scanner.Number(&x))
			_Fail(node, "bad points list");
		scanner.SkipCommaSpace();
		if (!scanner.Number(&y))
			_Fail(node, "points list has an odd number of coordinates");
		scanner.SkipCommaSpace();
		if (first)
			builder.MoveTo(DPoint{x, y});
		else
			builder.LineTo(DPoint{x, y});
		first = false;
	}
	// Nothing is open for an empty list, and Close() does nothing then. A polygon of a single
	// point becomes a closed subpath of no length and counts as a dot.
	if (closed)
		builder.Close();
	return builder.Take();
}


void
IncludeCubic(Box* box, DPoint p0, DPoint p1, DPoint p2, DPoint p3)
{
	// Adds the end but not p0; the caller must have included that already.
	box->Include(p3.x, p3.y);
	// extrema where the derivative of each coordinate vanishes
	double c0[2] = {p0.x, p0.y}, c1[2] = {p1.x, p1.y},
		c2[2] = {p2.x, p2.y}, c3[2] = {p3.x, p3.y};
	for (int axis = 0; axis < 2; axis++) {
		// The derivative divided by 3 is a * t * t + b * t + c. For x values 0, 4, 4, 0: a = 0, b
		// = -8, c = 4, so t = 0.5 and x = 3, while the control points reach 4.
		double a = -c0[axis] + 3 * c1[axis] - 3 * c2[axis] + c3[axis];
		double b = 2 * (c0[axis] - 2 * c1[axis] + c2[axis]);
		double c = c1[axis] - c0[axis];
		double roots[2];
		int count = 0;
		// With a next to zero the derivative is a line with one root at most, and the quadratic
		// formula would divide by almost nothing.
		if (std::fabs(a) < 1e-12) {
			if (std::fabs(b) > 1e-12)
				roots[count++] = -c / b;
		} else {
			double discriminant = b * b - 4 * a * c;
			if (discriminant >= 0) {
				double root = std::sqrt(discriminant);
				roots[count++] = (-b + root) / (2 * a);
				roots[count++] = (-b - root) / (2 * a);
			}
		}
		for (int i = 0; i < count; i++) {
			double t = roots[i];
			// Roots outside the curve do not matter, and those at 0 or 1 are its ends, which are
			// in the box already.
			if (!(t > 0 && t < 1))
				continue;
			double u = 1 - t;
			double x = u * u * u * p0.x + 3 * u * u * t * p1.x
				+ 3 * u * t * t * p2.x + t * t * t * p3.x;
			double y = u * u * u * p0.y + 3 * u * u * t * p1.y
				+ 3 * u * t * t * p2.y + t * t * t * p3.y;
			box->Include(x, y);
		}
	}
}


Box
BoundingBox(const Geometry& geometry)
{
	Box box;
	for (const Subpath& subpath : geometry) {
		// Included first, as IncludeCubic() expects the starting point of each curve to be there;
		// later curves start at the end of the one before.
		box.Include(subpath.start.x, subpath.start.y);
		DPoint previous = subpath.start;
		for (const Segment& segment : subpath.segments) {
			IncludeCubic(&box, previous, segment.c1, segment.c2, segment.p);
			previous = segment.p;
		}
	}
	return box;
}


void
Compiler::_Draw(const pugi::xml_node& node, const State& state)
{
	std::string name = node.name();
	Geometry geometry;
	bool fillable = true;
	// Counts for this element alone, so a dot in an earlier one has no effect here.
	fDots = 0;
	if (name == "path") {
		geometry = _PathGeometry(node);
	} else if (name == "rect") {
		geometry = _RectGeometry(node);
	} else if (name == "circle") {
		geometry = _EllipseGeometry(node, true);
	} else if (name == "ellipse") {
		geometry = _EllipseGeometry(node, false);
	} else if (name == "line") {
		GeometryBuilder builder(&fDots);
		builder.MoveTo(DPoint{_Length(node, "x1", 0, fViewWidth),
			_Length(node, "y1", 0, fViewHeight)});
		builder.LineTo(DPoint{_Length(node, "x2", 0, fViewWidth),
			_Length(node, "y2", 0, fViewHeight)});
		geometry = builder.Take();
		// a single segment encloses nothing
		fillable = false;
	} else if (name == "polyline") {
		geometry = _PointsGeometry(node, false);
	} else {
		geometry = _PointsGeometry(node, true);
	}
	// Tested before the return for empty geometry: a path made of dots alone has no subpath left
	// and would otherwise vanish without a message. Butt caps draw nothing there, so they pass.
	if (fDots > 0 && state.visible && state.lineCap != CAP_BUTT
		&& state.stroke.kind != PAINT_NONE && state.strokeWidth > 0) {
		_Fail(node, "a subpath of no length with round or square caps (a "
			"dot) is not supported");
	}
	if (geometry.empty() || !state.visible)
		return;

	// Measured before the matrix and without the stroke's width, since that is the box
	// objectBoundingBox refers to, for strokes too.
	Box box = BoundingBox(geometry);

	Style fillStyle;
	bool filled = fillable && _ResolvePaint(node, state.fill,
		state.fillOpacity * state.opacity, state, box, &fillStyle);

	Style strokeStyle;
	bool stroked = state.strokeWidth > 0 && _ResolvePaint(node, state.stroke,
		state.strokeOpacity * state.opacity, state, box, &strokeStyle);

	Transformer stroke;
	if (stroked) {
		double smallest, largest;
		ScaleFactors(state.ctm, &smallest, &largest);
		// Also guards the division below: a matrix that flattens the plane has a smallest factor
		// of 0.
		if (!(smallest > 0))
			_Fail(node, "stroke under a transform that collapses it");
		// The outline is transformed first and stroked afterwards with one width, which matches
		// SVG only for an even scale. Factors of 3 and 2 give 3 / 2 - 1 = 0.5, far above the
		// tolerance.
		if (largest / smallest - 1 > kStrokeScaleTolerance) {
			char buffer[160];
			snprintf(buffer, sizeof(buffer), "stroke under a non-uniform "
				"scale (%.4g by %.4g) cannot be kept exact", largest, smallest);
			_Fail(node, buffer);
		}
		stroke.kind = TRANSFORMER_STROKE;
		stroke.name = "Stroke";
		// The root of the determinant's size is the mean scale of lengths; the absolute value
		// allows for mirrored matrices. A width of 2 under a scale of 0.5 becomes 2 * sqrt(0.25) =
		// 1.
		stroke.width = state.strokeWidth
			* std::sqrt(std::fabs(state.ctm.sx * state.ctm.sy
				- state.ctm.shx * state.ctm.shy));
		if (!(stroke.width < kMaxCoordinate))
			_Fail(node, "stroke-width out of range");
		stroke.lineCap = state.lineCap;
		stroke.lineJoin = state.lineJoin;
		stroke.miterLimit = state.miterLimit;
	}

	// The fill is added before the stroke, so the stroke lies on top where they overlap.
	if (filled)
		_AddShape(node, geometry, state.ctm, _AddStyle(fillStyle), true, nullptr);
	if (stroked) {
		_AddShape(node, geometry, state.ctm, _AddStyle(strokeStyle), false,
			&stroke);
	}
}


// Returns false when there is nothing to paint, and then no shape is added. The opacity passed in
// already combines the paint's own with that of the element and its groups.
bool
Compiler::_ResolvePaint(const pugi::xml_node& node, const Paint& paint,
	double opacity, const State& state, const Box& box, Style* style)
{
	PaintKind kind = paint.kind;
	Color color = paint.color;
	// A reference that is found wins even when the gradient paints nothing; the fallback is for a
	// missing id alone.
	if (kind == PAINT_URL) {
		auto found = fIds.find(paint.reference);
		if (found != fIds.end()) {
			std::string element = found->second.name();
			if (element != "linearGradient" && element != "radialGradient") {
				_Fail(node, "paint server #" + paint.reference + " is a <"
					+ element + ">, not a gradient");
			}
			return _GradientStyle(found->second, opacity, state, box,
				style);
		}
		if (!paint.hasFallback)
			_Fail(node, "no gradient with id \"" + paint.reference + "\"");
		kind = paint.fallbackKind;
		color = paint.fallbackColor;
	}
	if (kind == PAINT_NONE)
		return false;
	if (kind == PAINT_CURRENT_COLOR)
		color = state.currentColor;
	// The model gets the opacity as part of the colour: 255 at an opacity of 0.5 is stored as 128.
	color.alpha = ToByte(color.alpha * opacity);
	style->color = color;
	style->hasGradient = false;
	return true;
}


pugi::xml_node
Compiler::_Referenced(const pugi::xml_node& node)
{
	pugi::xml_attribute href = node.attribute("href");
	// The plain attribute takes precedence over the older namespaced form.
	if (!href)
		href = node.attribute("xlink:href");
	// A null node ends the loop in _GradientSource().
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
		// A loop is noticed only when the search runs past the limit; a chain in which the
		// attribute turns up earlier succeeds.
		if (i > kMaxHrefChain)
			_Fail(gradient, "gradient href chain is circular or too long");
		std::string name = current.name();
		bool applies = (!linearOnly || name == "linearGradient")
			&& (!radialOnly || name == "radialGradient");
		if (applies) {
			// No attribute name means the search is for stops: the first gradient with at least
			// one supplies them all, and the sets are not merged.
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


// Each attribute is searched along the href chain on its own, so units, transform and coordinates
// can come from different gradients. Returns false when SVG paints nothing; a gradient that
// shrinks to one colour gives a plain style.
bool
Compiler::_GradientStyle(const pugi::xml_node& gradient, double opacity,
	const State& state,
	const Box& box, Style* style)
{
	bool linear = strcmp(gradient.name(), "linearGradient") == 0;

	// Stops, from this gradient or the first referenced one that has any.
	std::vector<ColorStop> stops;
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

		// Filled from the attributes first and the style second, so a declaration replaces the
		// attribute of the same name.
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
			position = end + 1;
			size_t colon = declaration.find(':');
			if (colon == std::string::npos) {
				if (!Trim(declaration).empty())
					_Fail(child, "style declaration \"" + Trim(declaration)
						+ "\" has no value");
				continue;
			}
			properties[Lower(Trim(declaration.substr(0, colon)))]
				= Trim(declaration.substr(colon + 1));
		}

		ColorStop stop;
		// The scanner points into the map's own string, which stays in place when later lookups
		// add entries. A missing offset reads as empty and means 0.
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
		offset = std::clamp(offset, 0.0, 1.0);
		// Offsets may not decrease: after a stop at 0.6, one at 0.4 moves up to 0.6, which makes a
		// hard edge.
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
		// The paint's opacity goes into every stop: a stop at 0.5 under a paint at 0.5 gets 255 *
		// 0.25 = 63.75, stored as 64.
		color.alpha = ToByte(color.alpha * stopOpacity * opacity);
		stop.color = color;
		stops.push_back(stop);
	}
	if (stops.empty())
		return false;

	// Returns the element along with the attribute, so that an error names the line where the
	// value stands. When nothing is found both are null, which pugixml permits.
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

	// SVG's default: coordinates are fractions of the shape's bounding box.
	bool boundingBox = true;
	auto units = attribute("gradientUnits", false, false);
	if (units.second) {
		std::string value = Trim(units.second.value());
		if (value == "userSpaceOnUse")
			boundingBox = false;
		else if (value != "objectBoundingBox")
			_Fail(units.first, "unknown gradientUnits \"" + value + "\"");
	}

	// This also concerns strokes: a horizontal line has a box without height, so it needs a
	// gradient in userSpaceOnUse to be visible.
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
		// A value of 50% is 0.5 in box units, but 100 in user space 200 units wide. A plain number
		// is taken as it stands in both cases.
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
	result.color = stops.back().color;
	if (stops.size() == 1) {
		// a single stop paints its colour
		result.hasGradient = false;
		*style = result;
		return true;
	}

	double diagonal = std::sqrt((fViewWidth * fViewWidth
		+ fViewHeight * fViewHeight) / 2);
	Matrix space;
	GradientKind kind;
	if (linear) {
		double x1 = coordinate("x1", true, false, 0, fViewWidth);
		double y1 = coordinate("y1", true, false, 0, fViewHeight);
		double x2 = coordinate("x2", true, false, 1, fViewWidth);
		double y2 = coordinate("y2", true, false, 0, fViewHeight);
		// Must be caught before the matrix is built, as dx and dy would both be 0 and the matrix
		// could not be inverted.
		if (x1 == x2 && y1 == y2) {
			// a vector of no length paints the last stop's colour
			*style = result;
			return true;
		}
		// (-64, 0) -> (x1, y1), (64, 0) -> (x2, y2), the y axis kept
		// perpendicular: the gradient is constant along it.
		double dx = (x2 - x1) / (2 * kCanvas), dy = (y2 - y1) / (2 * kCanvas);
		// For x1 = 0, x2 = 1 and equal y, dx is 1 / 128 and the middle 0.5, so -64 goes to 0 and
		// 64 to 1.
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
		// The circular gradient below is described by a centre and a scale alone, which leaves no
		// place for a separate focus. The tolerance lets through values that differ by rounding.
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
		// Brings the radius of 64 to r: for r = 16 the scale is 0.25, and the point 64 units out
		// lands 16 from the centre.
		double scale = r / kCanvas;
		space = MakeMatrix(scale, 0, 0, scale, cx, cy);
		kind = GRADIENT_CIRCULAR;
	}

	// gradient space -> gradient units -> bounding box -> user space -> canvas
	Matrix matrix = Multiply(gradientTransform, space);
	if (boundingBox) {
		// Stretches the unit square over the box: fraction 0 falls on its left or top edge, 1 on
		// its right or bottom edge.
		matrix = Multiply(MakeMatrix(box.right - box.left, 0, 0,
			box.bottom - box.top, box.left, box.top), matrix);
	}
	matrix = Multiply(state.ctm, matrix);
	const double entries[] = {matrix.sx, matrix.shy, matrix.shx, matrix.sy,
		matrix.tx, matrix.ty};
	for (double entry : entries) {
		// The negated comparison refuses NaN along with entries that are too large.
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


// Returns the index of an equal style, or appends a new one. Styles are only ever appended here,
// so indices handed out earlier stay valid. A shared style keeps the name it first came with.
int32
Compiler::_AddStyle(const Style& style)
{
	for (size_t i = 0; i < fIcon.styles.size(); i++) {
		if (SameStyle(fIcon.styles[i], style))
			return (int32)i;
	}
	fIcon.styles.push_back(style);
	if (fIcon.styles.back().name.empty())
		fIcon.styles.back().name = "<style>";
	return (int32)fIcon.styles.size() - 1;
}


bool
Collinear(const Point& in, const Point& point, const Point& out)
{
	// True when the handles on both sides of a point lie on one line and lead onwards, meaning the
	// curve passes through without a corner.
	double ax = point.x - in.x, ay = point.y - in.y;
	double bx = out.x - point.x, by = out.y - point.y;
	double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
	// A handle of no length has no direction, so a vertex beside a straight edge does not count as
	// smooth.
	if (la == 0 || lb == 0)
		return false;
	// The cross product is la * lb times the sine of the angle, so this allows about 0.06 degrees.
	// The dot product must be positive to rule out a cusp, where the curve turns back on itself.
	return std::fabs(ax * by - ay * bx) <= 1e-3 * la * lb
		&& ax * bx + ay * by > 0;
}


void
Compiler::_AddShape(const pugi::xml_node& node, const Geometry& geometry,
	const Matrix& ctm, int32 styleIndex, bool fill, const Transformer* stroke)
{
	std::string id = node.attribute("id").value();
	Shape shape;
	if (!id.empty())
		shape.name = id;
	shape.styleIndex = styleIndex;

	// data-min-scale, data-max-scale: the shape's visibility range, in
	// canvas-to-bitmap scales (pixel width / 64), for details that cannot
	// survive small sizes or that only small sizes need.
	auto visibility = [&](const char* name, float standard) {
		pugi::xml_attribute attribute = node.attribute(name);
		if (!attribute)
			return standard;
		Scanner scanner(attribute.value());
		double scale;
		// The text has to be one number and nothing else; a percent sign or unit fails.
		if (!scanner.Number(&scale) || (scanner.SkipSpace(), !scanner.AtEnd())
			|| !(scale >= 0 && scale <= 4)) {
			_Fail(node, std::string(name) + " \"" + attribute.value()
				+ "\" is not a scale from 0 to 4");
		}
		return (float)scale;
	};
	shape.minVisibilityScale = visibility("data-min-scale", 0.0f);
	// A maximum of 4 means no upper limit: IsShapeVisible() shows such a shape at larger scales as
	// well.
	shape.maxVisibilityScale = visibility("data-max-scale", 4.0f);
	if (shape.minVisibilityScale > shape.maxVisibilityScale)
		_Fail(node, "data-min-scale is above data-max-scale");

	for (const Subpath& subpath : geometry) {
		auto toModel = [&](const DPoint& p) {
			// The matrix goes into the points themselves, so the path is stored in canvas
			// coordinates. The range is checked while the values are still double, before the
			// conversion to float.
			DPoint q = Apply(ctm, p);
			if (!(std::fabs(q.x) < kMaxCoordinate)
				|| !(std::fabs(q.y) < kMaxCoordinate)) {
				_Fail(node, "coordinates out of range");
			}
			return Point{(float)q.x, (float)q.y};
		};
		Path path;
		if (!id.empty())
			path.name = id;
		Vertex first;
		first.point = first.in = first.out = toModel(subpath.start);
		path.vertices.push_back(first);
		for (const Segment& segment : subpath.segments) {
			// A segment's first control belongs to the vertex it leaves, the second to the one it
			// reaches. The out handle starts on its own point and keeps that value if no segment
			// follows.
			path.vertices.back().out = toModel(segment.c1);
			Vertex vertex;
			vertex.in = toModel(segment.c2);
			vertex.point = vertex.out = toModel(segment.p);
			path.vertices.push_back(vertex);
		}
		// Filling closes every contour; a stroke closes only those closed
		// with "z".
		path.closed = fill || subpath.closed;
		// A closed contour returns to its first vertex by itself, so the repeated last one is
		// dropped after handing over its incoming handle. An ellipse arrives with five vertices
		// and keeps four.
		if (path.closed && path.vertices.size() > 1
			&& path.vertices.back().point == path.vertices.front().point) {
			path.vertices.front().in = path.vertices.back().in;
			path.vertices.pop_back();
		}
		size_t count = path.vertices.size();
		for (size_t i = 0; i < count; i++) {
			Vertex& vertex = path.vertices[i];
			// The two ends of an open path have a neighbour on one side only and cannot be smooth.
			bool interior = path.closed || (i > 0 && i + 1 < count);
			vertex.connected = interior
				&& Collinear(vertex.in, vertex.point, vertex.out);
		}
		// The index is taken before the path is appended. A fill and a stroke of one element come
		// through here separately, and each stores its own paths, as their closing may differ.
		shape.pathIndices.push_back((int32)fIcon.paths.size());
		fIcon.paths.push_back(std::move(path));
	}
	if (stroke != nullptr)
		shape.transformers.push_back(*stroke);
	fIcon.shapes.push_back(std::move(shape));
}


} // namespace


status_t
CompileSvg(const char* text, size_t size, Icon* icon, SvgError* error)
{
	if (text == nullptr || icon == nullptr)
		return B_BAD_VALUE;
	// Failures inside the compiler are exceptions, and this is where they become status codes. The
	// result is built in a local Icon and moved out at the end, so the caller's icon stays as it
	// was on failure.
	try {
		Compiler compiler(text, size);
		Icon result;
		compiler.Run(&result);
		*icon = std::move(result);
		return B_OK;
	} catch (const Failure& failure) {
		// The error output is optional. It is written on these failures alone, so its contents
		// mean nothing after B_OK or B_BAD_VALUE.
		if (error != nullptr) {
			error->line = failure.line;
			error->message = failure.message;
		}
		return B_BAD_DATA;
	} catch (const std::bad_alloc&) {
		if (error != nullptr) {
			// No element is to blame here, so the line is 0, as for other errors without a
			// position.
			error->line = 0;
			error->message = "out of memory";
		}
		return B_NO_MEMORY;
	}
}


} // namespace icon
