#include "icon/GradientSpans.h"

#include "icon/LinearLight.h"
#include "icon/Renderer.h"

#include <math.h>

namespace icon {

namespace {

agg::trans_affine
ToAgg(const Matrix& m)
{
	return agg::trans_affine(m.sx, m.shy, m.shx, m.sy, m.tx, m.ty);
}


bool
MatrixIsFinite(const agg::trans_affine& m)
{
	return isfinite(m.sx) && isfinite(m.shy) && isfinite(m.shx)
		&& isfinite(m.sy) && isfinite(m.tx) && isfinite(m.ty);
}


// earlier * weight + later * (1 - weight), rounded
uint8
Mix(uint8 earlier, uint8 later, double weight)
{
	return (uint8)floor(earlier * weight + later * (1 - weight) + 0.5);
}

} // namespace


void
BuildGradientRamp(const Gradient& gradient, Color ramp[256])
{
	const std::vector<ColorStop>& stops = gradient.stops;
	if (stops.empty()) {
		for (int i = 0; i < 256; i++)
			ramp[i] = Color{0, 0, 0, 0};
		return;
	}

	std::vector<int> positions(stops.size());
	for (size_t k = 0; k < stops.size(); k++) {
		double offset = stops[k].offset;
		if (!(offset > 0))
			offset = 0;
		else if (offset > 1)
			offset = 1;
		// The first stop is placed on a 256-step scale, the rest on 255.
		positions[k] = (int)lround((k == 0 ? 256 : 255) * offset);
	}

	for (int i = 0; i < 256 && i < positions[0]; i++)
		ramp[i] = stops[0].color;
	bool smooth = gradient.interpolation == INTERPOLATION_SMOOTH;
	for (size_t k = 0; k + 1 < stops.size(); k++) {
		int from = positions[k];
		int to = positions[k + 1];
		const Color& a = stops[k].color;
		const Color& b = stops[k + 1].color;
		for (int i = from < 0 ? 0 : from; i < to && i < 256; i++) {
			double u = (double)(i - from) / (to - from);
			double weight;
			if (!smooth)
				weight = 1 - u;
			else if (u < 0.5)
				weight = 1 - 2 * u * u;
			else
				weight = 2 * (1 - u) * (1 - u);
			ramp[i] = Color{Mix(a.red, b.red, weight),
				Mix(a.green, b.green, weight), Mix(a.blue, b.blue, weight),
				Mix(a.alpha, b.alpha, weight)};
		}
	}
	for (int i = positions.back() < 0 ? 0 : positions.back(); i < 256; i++)
		ramp[i] = stops.back().color;
	// Where stops after the first share a place, the platform's builder
	// ends the blend towards them on the first and goes on from the last:
	// the place itself takes the first (at the ramp's end, all the padding).
	for (size_t k = stops.size() - 1; k-- > 1;) {
		if (positions[k] == positions[k + 1])
			ramp[positions[k]] = stops[k].color;
	}
}



std::vector<PixelRamp>
BuildRamps(const Icon& icon, double scale)
{
	std::vector<PixelRamp> ramps;
	std::vector<bool> used(icon.styles.size(), false);
	bool any = false;
	for (const Shape& shape : icon.shapes) {
		if (shape.styleIndex >= 0 && (size_t)shape.styleIndex < used.size()
			&& icon.styles[shape.styleIndex].hasGradient
			&& IsShapeVisible(shape, scale)) {
			used[shape.styleIndex] = true;
			any = true;
		}
	}
	if (!any)
		return ramps;
	ramps.resize(icon.styles.size());
	for (size_t index = 0; index < used.size(); index++) {
		if (!used[index])
			continue;
		Color straight[256];
		BuildGradientRamp(icon.styles[index].gradient, straight);
		PixelRamp& ramp = ramps[index];
		ramp.opaque = true;
		for (int i = 0; i < 256; i++) {
			ramp.colors[i] = WorkingColor(straight[i]);
			ramp.encoded[i] = FinalColor(ramp.colors[i]);
			ramp.opaque = ramp.opaque && straight[i].alpha == 255;
		}
	}
	return ramps;
}


ShapePaint
ChoosePaint(const Icon& icon, const Shape& shape, double scale,
	const PixelRamp* ramps)
{
	ShapePaint paint;
	const Style& style = icon.styles[shape.styleIndex];
	if (!style.hasGradient) {
		// A transparent colour adds nothing, but still takes its share of
		// the pixels it covers.
		paint.color = WorkingColor(style.color);
		paint.encoded = FinalColor(paint.color);
		paint.kind = ShapePaint::SOLID;
		return paint;
	}

	const Gradient& gradient = style.gradient;
	paint.ramp = &ramps[shape.styleIndex];
	paint.gradient = gradient.kind;

	// Gradient space to pixels: the gradient matrix, then (when it inherits)
	// the shape's perspective transformers and matrix, then the scale.
	// Affine transformers move the outline only.
	agg::trans_affine gradientToShape = ToAgg(gradient.matrix);
	bool perspective = false;
	Projective projective(gradient.matrix);
	if (gradient.inheritTransformation) {
		for (const Transformer& transformer : shape.transformers) {
			if (transformer.kind != TRANSFORMER_PERSPECTIVE)
				continue;
			projective.Then(Projective(transformer.perspective));
			perspective = true;
		}
	}
	agg::trans_affine afterwards = agg::trans_affine_scaling(scale);
	if (gradient.inheritTransformation)
		afterwards.premultiply(ToAgg(shape.transformation));

	if (perspective) {
		projective.Then(Projective(Matrix{afterwards.sx, afterwards.shy,
			afterwards.shx, afterwards.sy, afterwards.tx, afterwards.ty}));
		if (!projective.IsFinite() || !projective.Invert()
			|| !projective.IsFinite())
			return paint;
		paint.projective = projective;
		paint.kind = ShapePaint::PERSPECTIVE_GRADIENT;
		return paint;
	}
	agg::trans_affine toGradient = gradientToShape;
	toGradient *= afterwards;
	double determinant = toGradient.determinant();
	if (!isfinite(determinant) || determinant == 0)
		return paint;
	toGradient.invert();
	if (!MatrixIsFinite(toGradient))
		return paint;
	paint.toGradient = toGradient;
	paint.kind = ShapePaint::GRADIENT;
	return paint;
}

bool
HasTransparency(const Style& style)
{
	if (!style.hasGradient)
		return style.color.alpha < 255;
	for (const ColorStop& stop : style.gradient.stops) {
		if (stop.color.alpha < 255)
			return true;
	}
	return false;
}


} // namespace icon
