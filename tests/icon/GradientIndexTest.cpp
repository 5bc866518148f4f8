// A gradient span painted in pieces (around what later shapes hide) must
// give the indices the whole span gives: every kind, on maps that step in
// fixed point, that fall back to plain walking, and in perspective.

#include "icon/GradientIndex.h"

#include <agg_trans_perspective.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

const icon::GradientKind kKinds[] = {icon::GRADIENT_LINEAR,
	icon::GRADIENT_CIRCULAR, icon::GRADIENT_DIAMOND, icon::GRADIENT_CONIC,
	icon::GRADIENT_XY, icon::GRADIENT_SQRT_XY};


template<class Transform>
void
ExpectPiecesMatchTheWhole(const Transform& map, const char* what)
{
	const int x = -37;
	const int y = 211;
	// Short runs are walked, longer ones stepped.
	for (int total : {6, 700})
	for (icon::GradientKind kind : kKinds) {
		SCOPED_TRACE(testing::Message() << what << ", kind " << (int)kind
			<< ", " << total << " pixels");
		icon::GradientIndex<Transform> index(map, kind);
		std::vector<uint8> whole(total);
		index.Generate(whole.data(), x, y, total, 0, total);
		std::vector<uint32> colors(256);
		for (int i = 0; i < 256; i++)
			colors[i] = 0x01010101u * i;
		std::vector<uint32> copied(total);
		index.Copy((uint8*)copied.data(), colors.data(), x, y, total, 0,
			total);
		for (int i = 0; i < total; i++)
			ASSERT_EQ(colors[whole[i]], copied[i]) << "pixel " << i;

		const int cuts[][2] = {{0, 1}, {1, 2}, {5, 300}, {299, 700},
			{699, 700}, {256, 512}};
		for (const auto& cut : cuts) {
			const int from = cut[0];
			const int to = std::min(cut[1], total);
			if (from >= to)
				continue;
			std::vector<uint8> piece(to - from, 0xaa);
			index.Generate(piece.data(), x, y, total, from, to);
			std::vector<uint32> pieceColors(to - from, 0xdeadbeef);
			index.Copy((uint8*)pieceColors.data(), colors.data(), x, y, total,
				from, to);
			for (int i = from; i < to; i++) {
				ASSERT_EQ(whole[i], piece[i - from])
					<< "pixel " << i << " of " << from << " ... " << to;
				ASSERT_EQ(colors[whole[i]], pieceColors[i - from]);
			}
		}
	}
}


TEST(GradientIndex, PiecesOfASpanGiveTheIndicesOfTheWhole)
{
	// Near the centre the linear and circular indices step in fixed point.
	agg::trans_affine gentle(0.061, 0.017, -0.013, 0.058, -30, -28);
	ExpectPiecesMatchTheWhole(gentle, "gentle");
	// Far off they walk in doubles, whose sums depend on where they start.
	agg::trans_affine steep(3.7, 1.3, -0.9, 2.1, -500, 800);
	ExpectPiecesMatchTheWhole(steep, "steep");
	const double quad[8] = {0, 0, 64, 0, 60, 64, 4, 60};
	agg::trans_perspective square(0, 0, 700, 700, quad);
	square.invert();
	double m[9];
	square.store_to(m);
	ExpectPiecesMatchTheWhole(icon::Projective(m), "perspective");
}

} // namespace
