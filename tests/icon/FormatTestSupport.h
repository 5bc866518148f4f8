/*
 * Loads fixture bytes and compares two icon models field by field, with slack only where the flat
 * encoding loses precision. A test reads a fixture, runs it through a reader or writer, and hands
 * the expected and the resulting model to the comparison, which walks styles, then paths, then
 * shapes. Vertex counts must match exactly, so an expected model with coinciding points has to go
 * through the zero-length segment removal first. Failures are reported through gtest with a text
 * that names the style, path or shape and the element in it.
 */
#ifndef TESTS_ICON_FORMAT_TEST_SUPPORT_H
#define TESTS_ICON_FORMAT_TEST_SUPPORT_H

// Shared by the document and flat format tests: fixture loading and a
// comparison that knows how much the flat format keeps.

#include "icon/Icon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace icon_test {

// A file that cannot be opened records a failure and yields an empty vector; the calling test goes
// on. A fatal ASSERT cannot be used here, because it needs a function returning void.
inline std::vector<uint8>
ReadFixture(const std::string& name)
{
	std::ifstream file(std::string(TOLM_FIXTURES) + "/" + name,
		std::ios::binary);
	EXPECT_TRUE(file.good()) << name;
	return std::vector<uint8>(std::istreambuf_iterator<char>(file),
		std::istreambuf_iterator<char>());
}


// Coordinates travel in 1/102 steps, truncated, and a fraction below 0.01
// is dropped; matrices in 17-bit mantissas; stop offsets in 1/255 steps,
// truncated.
struct FlatTolerance {
	// One step is 1/102, about 0.0098, so 0.01 covers both the truncation and the dropped
	// fraction; the rest is slack for float arithmetic.
	double	coordinate = 0.01 + 1e-4;
	double	matrixRelative = 1.0 / (1 << 16);
	double	offset = 1.0 / 255 + 1e-6;
	// Half a step of 1/63.75, about 0.0078: enough for rounding to the nearest step, but not for
	// truncation.
	double	scale = 0.5 / 63.75 + 1e-6;
};


inline void
ExpectNear(const icon::Point& expected, const icon::Point& actual,
	double tolerance, const std::string& where)
{
	EXPECT_NEAR(expected.x, actual.x, tolerance) << where;
	EXPECT_NEAR(expected.y, actual.y, tolerance) << where;
}


inline void
ExpectNear(const icon::Matrix& expected, const icon::Matrix& actual,
	double relative, const std::string& where)
{
	const double e[6] = {expected.sx, expected.shy, expected.shx, expected.sy,
		expected.tx, expected.ty};
	const double a[6] = {actual.sx, actual.shy, actual.shx, actual.sy,
		actual.tx, actual.ty};
	// The slack grows with each element: 100 at a relative 1/65536 may be off by about 0.0015. The
	// added 1e-9 keeps a bound above zero for elements that are 0.
	for (int i = 0; i < 6; i++) {
		EXPECT_NEAR(e[i], a[i], std::fabs(e[i]) * relative + 1e-9)
			<< where << " element " << i;
	}
}


// A shape translation goes either through the matrix (17-bit mantissa) or
// as two coordinates (1/102 steps).
inline void
ExpectSameShapeMatrix(const icon::Matrix& expected,
	const icon::Matrix& actual, const FlatTolerance& tolerance,
	const std::string& where)
{
	// The relative bound would be too tight for a translation stored as coordinates: a tx of 0.5
	// would get under 0.00001, while one coordinate step is nearly 0.01.
	if (expected.IsTranslation()) {
		EXPECT_TRUE(actual.IsTranslation()) << where;
		EXPECT_NEAR(expected.tx, actual.tx, tolerance.coordinate) << where;
		EXPECT_NEAR(expected.ty, actual.ty, tolerance.coordinate) << where;
	} else
		ExpectNear(expected, actual, tolerance.matrixRelative, where);
}


// The flat reader drops zero-length segments between coinciding points (the
// editor's way of making a corner), giving the later point the earlier
// one's incoming handle; the outline is the same.
inline icon::Icon
WithoutZeroLengthSegments(icon::Icon icon, double tolerance)
{
	auto same = [tolerance](const icon::Point& a, const icon::Point& b) {
		return std::fabs(a.x - b.x) <= tolerance
			&& std::fabs(a.y - b.y) <= tolerance;
	};
	for (icon::Path& path : icon.paths) {
		std::vector<icon::Vertex>& vertices = path.vertices;
		// Writing i + 1 < size() avoids the unsigned wrap that size() - 1 would give on an empty
		// path. The segment from the last vertex back to the first is not looked at.
		for (size_t i = 0; i + 1 < vertices.size();) {
			// Both handles must lie on their points too; otherwise the segment is a loop with an
			// outline of its own and stays.
			if (same(vertices[i].point, vertices[i + 1].point)
				&& same(vertices[i].out, vertices[i].point)
				&& same(vertices[i + 1].in, vertices[i + 1].point)) {
				// Copied before the erase, which destroys the source. The index then stays put, so
				// the survivor is compared with its new neighbour and three coinciding corner
				// points shrink to one.
				vertices[i + 1].in = vertices[i].in;
				vertices.erase(vertices.begin() + i);
			} else
				i++;
		}
	}
	return icon;
}


// Compares what the flat format keeps: no names, no "connected", no
// interpolation or inheritance, no inner joins, whole widths and miter
// limits only.
inline void
ExpectSameFlatMeaning(const icon::Icon& expected, const icon::Icon& actual,
	const FlatTolerance& tolerance = FlatTolerance())
{
	// The size checks are fatal because the loops index both models by the expected count. ASSERT
	// leaves only this function, so the calling test continues.
	ASSERT_EQ(expected.styles.size(), actual.styles.size());
	for (size_t i = 0; i < expected.styles.size(); i++) {
		const icon::Style& e = expected.styles[i];
		const icon::Style& a = actual.styles[i];
		std::string where = "style " + std::to_string(i);
		ASSERT_EQ(e.hasGradient, a.hasGradient) << where;
		if (!e.hasGradient) {
			EXPECT_EQ(e.color, a.color) << where;
			continue;
		}
		EXPECT_EQ(e.gradient.kind, a.gradient.kind) << where;
		ExpectNear(e.gradient.matrix, a.gradient.matrix,
			tolerance.matrixRelative, where);
		ASSERT_EQ(e.gradient.stops.size(), a.gradient.stops.size()) << where;
		for (size_t s = 0; s < e.gradient.stops.size(); s++) {
			EXPECT_EQ(e.gradient.stops[s].color, a.gradient.stops[s].color)
				<< where << " stop " << s;
			EXPECT_NEAR(e.gradient.stops[s].offset, a.gradient.stops[s].offset,
				tolerance.offset) << where << " stop " << s;
		}
	}

	ASSERT_EQ(expected.paths.size(), actual.paths.size());
	for (size_t i = 0; i < expected.paths.size(); i++) {
		const icon::Path& e = expected.paths[i];
		const icon::Path& a = actual.paths[i];
		std::string where = "path " + std::to_string(i);
		EXPECT_EQ(e.closed, a.closed) << where;
		ASSERT_EQ(e.vertices.size(), a.vertices.size()) << where;
		for (size_t v = 0; v < e.vertices.size(); v++) {
			std::string at = where + " vertex " + std::to_string(v);
			ExpectNear(e.vertices[v].point, a.vertices[v].point,
				tolerance.coordinate, at);
			ExpectNear(e.vertices[v].in, a.vertices[v].in,
				tolerance.coordinate, at + " in");
			ExpectNear(e.vertices[v].out, a.vertices[v].out,
				tolerance.coordinate, at + " out");
		}
	}

	ASSERT_EQ(expected.shapes.size(), actual.shapes.size());
	for (size_t i = 0; i < expected.shapes.size(); i++) {
		const icon::Shape& e = expected.shapes[i];
		const icon::Shape& a = actual.shapes[i];
		std::string where = "shape " + std::to_string(i);
		EXPECT_EQ(e.styleIndex, a.styleIndex) << where;
		EXPECT_EQ(e.pathIndices, a.pathIndices) << where;
		EXPECT_EQ(e.hinting, a.hinting) << where;
		ExpectSameShapeMatrix(e.transformation, a.transformation, tolerance,
			where);
		EXPECT_NEAR(e.minVisibilityScale, a.minVisibilityScale,
			tolerance.scale) << where;
		EXPECT_NEAR(e.maxVisibilityScale, a.maxVisibilityScale,
			tolerance.scale) << where;
		ASSERT_EQ(e.transformers.size(), a.transformers.size()) << where;
		for (size_t t = 0; t < e.transformers.size(); t++) {
			const icon::Transformer& et = e.transformers[t];
			const icon::Transformer& at = a.transformers[t];
			std::string which = where + " transformer " + std::to_string(t);
			ASSERT_EQ(et.kind, at.kind) << which;
			if (et.kind == icon::TRANSFORMER_PERSPECTIVE) {
				for (int k = 0; k < 9; k++) {
					EXPECT_NEAR(et.perspective[k], at.perspective[k],
						std::fabs(et.perspective[k])
							* tolerance.matrixRelative + 1e-9) << which;
				}
				continue;
			}
			if (et.kind == icon::TRANSFORMER_AFFINE) {
				ExpectNear(et.matrix, at.matrix, tolerance.matrixRelative,
					which);
				continue;
			}
			// Only the expected value is truncated, toward zero: 4.9 must come back as exactly 4
			// and -2.7 as -2. A fraction left in the actual value fails.
			EXPECT_EQ(std::trunc(et.width), at.width) << which;
			EXPECT_EQ(std::trunc(et.miterLimit), at.miterLimit) << which;
			EXPECT_EQ(et.lineJoin, at.lineJoin) << which;
			// The cap is compared for strokes alone; other kinds that get this far may differ in
			// it.
			if (et.kind == icon::TRANSFORMER_STROKE) {
				EXPECT_EQ(et.lineCap, at.lineCap) << which;
			}
		}
	}
}

} // namespace icon_test

#endif // TESTS_ICON_FORMAT_TEST_SUPPORT_H
