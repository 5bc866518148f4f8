// Geometry of the drawing elements: path data with its arcs, rect,
// circle, ellipse, line, polyline and polygon, as subpaths of cubics.

#include "icon/SvgCompilerPrivate.h"
#include "icon/SvgText.h"

#include <cmath>

namespace icon {
namespace svg {

namespace {

// Collects drawing commands into subpaths of cubics, whether they come from path data, a points
// list or a shape's attributes. The pen position in fPoint carries over from one command to the
// next, while fCurrent gathers the open subpath until MoveTo, Close or Take ends it. _Finish then
// keeps it, counts it as a dot or drops it, so nothing reaches the geometry before its subpath
// ends. Take must be the last call, as it moves the result out.
class GeometryBuilder {
public:
	// Subpaths of no length are left out and counted in `dots`: SVG draws
	// them as a dot when the stroke has round or square caps.
	GeometryBuilder(int32* dots = nullptr)
		: fDots(dots) {}

	void MoveTo(DPoint p)
	{
		// The previous subpath must be filed before fCurrent is replaced. It stays open, since
		// only Close sets the closed flag.
		_Finish();
		fCurrent = Subpath();
		fCurrent.start = p;
		fOpen = true;
		fPoint = p;
	}

	void LineTo(DPoint p)
	{
		_Implicit();
		// A line is a cubic whose handles sit on its end points, so later steps handle a single
		// kind of segment.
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
		// A second close in a row finds no open subpath and does nothing.
		if (!fOpen)
			return;
		DPoint start = fCurrent.start;
		// The line home is added only if the pen is elsewhere. A plain rect gets its fourth side
		// here, while an ellipse, whose last curve ends on the start, gets no extra segment.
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
		_Finish();
		return std::move(fGeometry);
	}

private:
	void _Implicit()
	{
		// After a close, a drawing command may follow without a moveto. It opens a new subpath at
		// the pen, which Close left on the old start.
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
			// Control points count too: a loop that ends where it began still has length if a
			// handle leaves the start.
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

	// Not owned and may be null. The rect and ellipse builders pass none, so they never report
	// dots.
	int32*		fDots;
	Geometry	fGeometry;
	Subpath		fCurrent;
	DPoint		fPoint;
	bool		fOpen = false;
};


// Signed angle in radians from u to v. Cross and dot product go to atan2, so the vectors need not
// have unit length: (1, 0) to (0, 2) gives atan2(2, 0), a quarter turn.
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
	// Equal end points do not determine an ellipse, and SVG leaves such an arc out.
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
	// Half the chord, turned into the ellipse's own axes. The centre is first found in this frame,
	// relative to the chord's midpoint, and turned back afterwards.
	double x1 = cosPhi * dx + sinPhi * dy;
	double y1 = -sinPhi * dx + cosPhi * dy;
	// Above 1, the radii are too short to span the chord, and both grow by the root, which keeps
	// their ratio. A chord of 20 with radii of 5 gives lambda 4, so the radii become 10.
	double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
	if (lambda > 1) {
		double root = std::sqrt(lambda);
		rx *= root;
		ry *= root;
	}
	double numerator = rx * rx * ry * ry - rx * rx * y1 * y1
		- ry * ry * x1 * x1;
	double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
	// Radii that only just span the chord make the numerator zero, and rounding can push it
	// slightly below. The max keeps the square root from returning NaN.
	double coefficient = denominator > 0
		? std::sqrt(std::max(0.0, numerator / denominator)) : 0;
	// Two centres fit, one on each side of the chord. The sign picks the one that suits both
	// flags.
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
	// The angle comes back as the shorter way round. A full turn is added or taken off where its
	// sign disagrees with sweep: -pi/2 with sweep set becomes 3 pi/2.
	if (!sweep && delta > 0)
		delta -= 2 * kPi;
	else if (sweep && delta < 0)
		delta += 2 * kPi;
	if (!std::isfinite(theta) || !std::isfinite(delta)) {
		builder.LineTo(end);
		return;
	}

	// The small deduction stops rounding from adding a piece, so a half turn that comes out just
	// above 2 quarters still gives 2. The max keeps a tiny arc from getting no piece at all.
	int count = std::max(1, (int)std::ceil(std::fabs(delta) / (kPi / 2) - 1e-9));
	double step = delta / count;
	// Handle length on the unit circle, about 0.5523 for a quarter turn. It takes the sign of
	// step, so handles point the right way in both directions.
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
		// The last piece ends on the given point itself, so rounding cannot shift the pen or make
		// Close add a tiny line.
		DPoint p = i + 1 == count ? end : map(cosB, sinB);
		builder.CurveTo(c1, c2, p);
	}
}


// Grows the box by the curve's real extent, not by its control points. The caller must already
// have included p0.
void
IncludeCubic(Box* box, DPoint p0, DPoint p1, DPoint p2, DPoint p3)
{
	box->Include(p3.x, p3.y);
	// extrema where the derivative of each coordinate vanishes
	double c0[2] = {p0.x, p0.y}, c1[2] = {p1.x, p1.y},
		c2[2] = {p2.x, p2.y}, c3[2] = {p3.x, p3.y};
	for (int axis = 0; axis < 2; axis++) {
		// Coefficients of the derivative divided by 3, which leaves its roots in place. Values 0,
		// 4, 4, 0 give a = 0, b = -8 and c = 4, so t = 0.5, where the curve peaks at 3.
		double a = -c0[axis] + 3 * c1[axis] - 3 * c2[axis] + c3[axis];
		double b = 2 * (c0[axis] - 2 * c1[axis] + c2[axis]);
		double c = c1[axis] - c0[axis];
		double roots[2];
		int count = 0;
		// Without a square term the quadratic formula would divide by zero, so the linear equation
		// is solved. If b vanishes too, there is no single root to add.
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
			// The ends are already in the box. Lines from LineTo have their roots at 0 and 1 and
			// drop out here.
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

} // namespace


// Each turn of the loop reads at most one command letter and one set of its arguments. Further
// sets without a letter take another turn with the command kept.
Geometry
Compiler::_PathGeometry(const pugi::xml_node& node)
{
	const char* data = node.attribute("d").value();
	Scanner scanner(data);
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
		// The value is unset when the scan fails, so this relies on _Fail not returning.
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
		// strchr also matches the terminating null, hence the second test.
		if (strchr("MmLlHhVvCcSsQqTtAaZz", c) != nullptr && c != '\0') {
			command = c;
			scanner.Advance();
		} else if (command == '\0') {
			fail("path data must start with a moveto");
		} else if (command == 'Z' || command == 'z') {
			fail("command expected");
		} else if (command == 'M') {
			// Further pairs after a moveto are linetos: "M 0 0 10 0" moves and then draws a line.
			// The case is kept, so "m" goes on as relative "l".
			command = 'L';
		} else if (command == 'm') {
			command = 'l';
		}
		if (previous == '\0' && command != 'M' && command != 'm')
			fail("path data must start with a moveto");

		bool relative = command >= 'a' && command <= 'z';
		// Read once per command: all points of a relative curve are measured from where the
		// command began, not from the control point before.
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
				// Only a preceding cubic has a handle to mirror; otherwise the first handle stays
				// on the pen. At (10, 0) with the last handle at (8, 2), the mirrored one is (12,
				// -2).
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
					if (strchr("QqTt", previous) != nullptr) {
						q = DPoint{2 * current.x - lastControl.x,
							2 * current.y - lastControl.y};
					}
				}
				DPoint p = point();
				// Raises the quadratic to an equal cubic, with handles two thirds of the way from
				// each end to q. Ends at 0 and 6 with q at 3 give handles at 2 and 4.
				builder.CurveTo(
					DPoint{current.x + 2.0 / 3 * (q.x - current.x),
						current.y + 2.0 / 3 * (q.y - current.y)},
					DPoint{p.x + 2.0 / 3 * (q.x - p.x),
						p.y + 2.0 / 3 * (q.y - p.y)},
					p);
				// The quadratic's own control point is kept, not a cubic handle, so a chain of "T"
				// commands mirrors the right point.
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
	// A radius given for one axis serves both. An explicit 0 counts as given, which is why the
	// flags are needed and not a test for zero.
	if (hasRx && !hasRy)
		ry = rx;
	else if (hasRy && !hasRx)
		rx = ry;
	// Corners may at most meet in the middle: a width of 10 with rx 8 gives 5. This must follow
	// the copying above, so that each axis is limited by its own side.
	rx = std::min(rx, width / 2);
	ry = std::min(ry, height / 2);

	GeometryBuilder builder;
	// A rect with no width or height draws nothing in SVG, not even its stroke.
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
		// A percentage of r refers to the view's diagonal divided by the root of 2, so a 64 by 64
		// view gives 64.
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
	// Four quarter curves starting at the rightmost point. The last one ends on the same
	// expression, so Close adds no line.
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


// An empty list yields empty geometry, as Close finds nothing open. A single point is dropped for
// a polyline but counts as a dot for a polygon, because it is closed.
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
	if (closed)
		builder.Close();
	return builder.Take();
}


Geometry
Compiler::_LineGeometry(const pugi::xml_node& node)
{
	GeometryBuilder builder(&fDots);
	builder.MoveTo(DPoint{_Length(node, "x1", 0, fViewWidth),
		_Length(node, "y1", 0, fViewHeight)});
	builder.LineTo(DPoint{_Length(node, "x2", 0, fViewWidth),
		_Length(node, "y2", 0, fViewHeight)});
	return builder.Take();
}


// The box is in the element's own coordinates, before any transform, and covers the outline
// without stroke width.
Box
BoundingBox(const Geometry& geometry)
{
	Box box;
	for (const Subpath& subpath : geometry) {
		box.Include(subpath.start.x, subpath.start.y);
		DPoint previous = subpath.start;
		for (const Segment& segment : subpath.segments) {
			IncludeCubic(&box, previous, segment.c1, segment.c2, segment.p);
			previous = segment.p;
		}
	}
	return box;
}

} // namespace svg
} // namespace icon
