#ifndef ICON_GRADIENT_SPANS_H
#define ICON_GRADIENT_SPANS_H

// How a shape is coloured: a solid colour or a gradient's 256-entry ramp,
// both in working form (linear light, premultiplied), and for a gradient
// the map from pixels to gradient space its ramp indices come from (see
// GradientIndex). The ramp's straight colours: BuildGradientRamp.

#include "icon/Icon.h"
#include "icon/Projective.h"

#include <agg_trans_affine.h>

#include <vector>

namespace icon {

// A gradient's colours in working form, B, G, R, A, and whether all are
// opaque; if so, also as they end up in the bitmap (FinalColor).
struct PixelRamp {
	uint32	colors[256];
	uint32	encoded[256];
	bool	opaque;
};

// Ramps of the styles the icon's visible shapes paint with gradients, by
// style index (empty when there are none), built once for all shapes.
std::vector<PixelRamp> BuildRamps(const Icon& icon, double scale);

struct ShapePaint {
	enum Kind {
		NOTHING,
		SOLID,
		GRADIENT,
		PERSPECTIVE_GRADIENT
	};

	Kind				kind = NOTHING;
	uint32				color = 0;		// SOLID
	uint32				encoded = 0;	// SOLID and opaque: FinalColor
	const PixelRamp*	ramp = nullptr;
	GradientKind		gradient = GRADIENT_LINEAR;
	agg::trans_affine	toGradient;		// GRADIENT: pixels to gradient space
	Projective			projective;		// PERSPECTIVE_GRADIENT

	// Whether every pixel it covers fully, it covers opaquely.
	bool	IsOpaque() const
				{ return kind == SOLID ? (color >> 24) == 255
					: kind != NOTHING && ramp->opaque; }
};

// How the shape (its style index valid) is coloured at the canvas scale;
// NOTHING when it shows nothing (a transparent colour, a singular map).
ShapePaint ChoosePaint(const Icon& icon, const Shape& shape, double scale,
	const PixelRamp* ramps);

// Whether the style has any transparency: before a shape of such a style
// the shapes so far are painted, and those from it on share pixels anew.
bool HasTransparency(const Style& style);

} // namespace icon

#endif // ICON_GRADIENT_SPANS_H
