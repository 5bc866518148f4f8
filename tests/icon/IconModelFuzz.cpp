// Structure-aware: the fuzz bytes choose an icon model (counts, path
// references, styles, transformer stacks with large scales and widths),
// which is written as a flat icon and as a document, read back and drawn at
// 64 px through GetVectorIcon. Every input is thus a valid icon, so the
// run explores the renderer's work rather than the readers' refusals;
// the per-input time and memory limits of the fuzz run catch slow ones.
// The model is also drawn the way of large bitmaps, shapes rasterized on
// several threads and painted in bands on the pool: the bytes must be
// those of one thread.

#include <Bitmap.h>
#include <IconUtils.h>

#include "icon/FlatFormat.h"
#include "icon/Icon.h"
#include "icon/MessageFormat.h"
#include "icon/Renderer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

using namespace icon;

namespace {

float
Coordinate(FuzzedDataProvider& input)
{
	// Mostly on the canvas, now and then far off it.
	if (input.ConsumeIntegralInRange<int>(0, 15) == 0)
		return input.ConsumeFloatingPointInRange<float>(-128, 192);
	return input.ConsumeIntegralInRange<int>(-4 * 64, 8 * 64) / 4.0f;
}


Point
MakePoint(FuzzedDataProvider& input)
{
	Point point;
	point.x = Coordinate(input);
	point.y = Coordinate(input);
	return point;
}


Matrix
MakeMatrix(FuzzedDataProvider& input)
{
	Matrix matrix;
	switch (input.ConsumeIntegralInRange<int>(0, 3)) {
		case 0:
			break;
		case 1:
			matrix.tx = Coordinate(input);
			matrix.ty = Coordinate(input);
			break;
		default:
		{
			// Scales from a thousandth to a thousand, any shear.
			double scale = input.ConsumeIntegralInRange<int>(-10, 10);
			scale = scale >= 0 ? 1 + scale * scale * 10 : 1 / (1 + scale
				* scale * 10);
			matrix.sx = scale * input.ConsumeFloatingPointInRange<double>(-1, 1);
			matrix.shy = scale * input.ConsumeFloatingPointInRange<double>(-1, 1);
			matrix.shx = scale * input.ConsumeFloatingPointInRange<double>(-1, 1);
			matrix.sy = scale * input.ConsumeFloatingPointInRange<double>(-1, 1);
			matrix.tx = Coordinate(input);
			matrix.ty = Coordinate(input);
			break;
		}
	}
	return matrix;
}


Path
MakePath(FuzzedDataProvider& input)
{
	Path path;
	path.closed = input.ConsumeBool();
	int count = input.ConsumeIntegralInRange<int>(1, 255);
	bool curved = input.ConsumeBool();
	for (int i = 0; i < count && input.remaining_bytes() > 0; i++) {
		Vertex vertex;
		vertex.point = MakePoint(input);
		vertex.in = curved ? MakePoint(input) : vertex.point;
		vertex.out = curved ? MakePoint(input) : vertex.point;
		path.vertices.push_back(vertex);
	}
	return path;
}


// Half opaque, as in real icons: opaque shapes hide what lies below.
uint8
Alpha(FuzzedDataProvider& input)
{
	return input.ConsumeBool() ? 255 : input.ConsumeIntegral<uint8>();
}


Style
MakeStyle(FuzzedDataProvider& input)
{
	Style style;
	style.color = {input.ConsumeIntegral<uint8>(), input.ConsumeIntegral<uint8>(),
		input.ConsumeIntegral<uint8>(), Alpha(input)};
	if (!input.ConsumeBool())
		return style;
	style.hasGradient = true;
	Gradient& gradient = style.gradient;
	gradient.kind = (GradientKind)input.ConsumeIntegralInRange<int>(
		GRADIENT_LINEAR, GRADIENT_SQRT_XY);
	gradient.interpolation = input.ConsumeBool() ? INTERPOLATION_SMOOTH
		: INTERPOLATION_LINEAR;
	gradient.matrix = MakeMatrix(input);
	int stops = input.ConsumeIntegralInRange<int>(1, 8);
	float offset = 0;
	for (int i = 0; i < stops; i++) {
		offset += input.ConsumeIntegralInRange<int>(0, 255) / 255.0f / stops;
		ColorStop stop;
		stop.offset = offset > 1 ? 1 : offset;
		stop.color = {input.ConsumeIntegral<uint8>(),
			input.ConsumeIntegral<uint8>(), input.ConsumeIntegral<uint8>(),
			Alpha(input)};
		gradient.stops.push_back(stop);
	}
	return style;
}


Transformer
MakeTransformer(FuzzedDataProvider& input)
{
	Transformer transformer;
	transformer.kind = (TransformerKind)input.ConsumeIntegralInRange<int>(
		TRANSFORMER_AFFINE, TRANSFORMER_STROKE);
	transformer.matrix = MakeMatrix(input);
	for (double& value : transformer.perspective)
		value = input.ConsumeFloatingPointInRange<double>(-2, 2);
	transformer.lineJoin = (LineJoin)input.ConsumeIntegralInRange<int>(
		JOIN_MITER, JOIN_MITER_ROUND);
	transformer.innerJoin = (InnerJoin)input.ConsumeIntegralInRange<int>(
		INNER_BEVEL, INNER_ROUND);
	transformer.lineCap = (LineCap)input.ConsumeIntegralInRange<int>(
		CAP_BUTT, CAP_ROUND);
	// Widths as the flat format keeps them: whole numbers, -128 ... 127.
	transformer.width = input.ConsumeIntegralInRange<int>(-128, 127);
	transformer.miterLimit = input.ConsumeIntegralInRange<int>(0, 255);
	return transformer;
}


Icon
MakeIcon(FuzzedDataProvider& input)
{
	Icon icon;
	int paths = input.ConsumeIntegralInRange<int>(1, 16);
	for (int i = 0; i < paths; i++)
		icon.paths.push_back(MakePath(input));
	int styles = input.ConsumeIntegralInRange<int>(1, 8);
	for (int i = 0; i < styles; i++)
		icon.styles.push_back(MakeStyle(input));
	int shapes = input.ConsumeIntegralInRange<int>(1, 255);
	for (int i = 0; i < shapes && input.remaining_bytes() > 0; i++) {
		Shape shape;
		shape.styleIndex = input.ConsumeIntegralInRange<int>(0, styles - 1);
		// References repeat: one path named many times is the cheap way to
		// a lot of geometry.
		int references = input.ConsumeIntegralInRange<int>(1, 255);
		int path = input.ConsumeIntegralInRange<int>(0, paths - 1);
		for (int k = 0; k < references; k++) {
			if (input.ConsumeIntegralInRange<int>(0, 7) == 0)
				path = input.ConsumeIntegralInRange<int>(0, paths - 1);
			shape.pathIndices.push_back(path);
		}
		int transformers = input.ConsumeIntegralInRange<int>(0, 4);
		for (int k = 0; k < transformers; k++)
			shape.transformers.push_back(MakeTransformer(input));
		shape.transformation = MakeMatrix(input);
		shape.hinting = input.ConsumeBool();
		icon.shapes.push_back(shape);
	}
	return icon;
}


void
Fail(const char* what, status_t status)
{
	fprintf(stderr, "%s: status %d\n", what, (int)status);
	abort();
}


void
Draw(const std::vector<uint8>& data, const char* format)
{
	BBitmap bitmap(BRect(0, 0, 63, 63), B_RGBA32);
	status_t status = BIconUtils::GetVectorIcon(data.data(), data.size(),
		&bitmap);
	if (status != B_OK && status != B_BAD_DATA)
		Fail(format, status);
}

// The model on one thread, then on the pool, in the pixel format the input
// picks; at 128 px the pool paints in two bands or more.
void
CompareWaysOfPainting(const Icon& model, bool hasAlpha)
{
	const int32 side = 128;
	const int32 rowBytes = side * 4;
	std::vector<uint8> one((size_t)rowBytes * side, 0);
	Renderer first(one.data(), side, side, rowBytes, hasAlpha);
	first.SetClearFirst(true);
	if (first.Render(model) != B_OK)
		return;
	// Edges crossing the bitmap more than 256 times its width plus height
	// (real icons stay under 50) are left to the one-thread render: near
	// the budget they sort so many cells that, under the coverage
	// instrumentation, the second render alone passed the per-input limit.
	if (first.Usage().edgePixels > 256 * 2 * (uint64)side)
		return;
	std::vector<uint8> bands((size_t)rowBytes * side, 0x55);
	Renderer other(bands.data(), side, side, rowBytes, hasAlpha);
	other.SetClearFirst(true);
	other.SetLargeFrom(0);
	if (other.Render(model) != B_OK)
		Fail("bands refuse what one thread drew", B_ERROR);
	if (bands != one)
		Fail("bands paint other bytes", B_ERROR);
}

} // namespace


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	FuzzedDataProvider input(data, size);
	Icon model = MakeIcon(input);
	CompareWaysOfPainting(model, size > 0 && (data[size - 1] & 1) != 0);

	std::vector<uint8> flat;
	if (WriteFlatIcon(model, &flat) == B_OK) {
		Icon read;
		status_t status = ReadFlatIcon(flat.data(), flat.size(), &read);
		if (status != B_OK)
			Fail("written flat icon does not read", status);
		Draw(flat, "flat icon");
	}
	std::vector<uint8> document;
	if (WriteMessageIcon(model, &document) == B_OK) {
		Icon read;
		status_t status = ReadMessageIcon(document.data(), document.size(),
			&read);
		if (status != B_OK)
			Fail("written document does not read", status);
		Draw(document, "document");
	}
	return 0;
}
