// The SSE2 gradient blend and its scalar twin give the same bytes: on
// made-up runs that reach every branch (targets transparent, opaque and
// mixed in groups of four, coverage per pixel and constant, alpha 0 and
// 255 in the ramp) and on whole renders of the platform's icons. So do
// renders in bands on several threads and on one.

#include "icon/FlatFormat.h"
#include "icon/MessageFormat.h"
#include "icon/RampBlend.h"
#include "icon/Renderer.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A fixed sequence, so a failure repeats.
struct Sequence {
	uint32	state = 12345;

	uint8 Next()
	{
		state = state * 1103515245 + 12345;
		return (uint8)(state >> 16);
	}
};


TEST(RampBlend, Sse2MatchesScalarOnEveryKindOfRun)
{
	icon::RampBlendFunction sse2 = icon::RampBlendSse2();
	if (sse2 == nullptr)
		GTEST_SKIP() << "no SSE2 on this processor";

	Sequence random;
	uint32 ramp[256];
	for (int i = 0; i < 256; i++) {
		// Premultiplied: no component above alpha.
		uint8 alpha = i < 16 ? 0 : i < 32 ? 255 : random.Next();
		uint32 components[3];
		for (uint32& component : components)
			component = i < 16 ? 0 : random.Next() % (alpha + 1);
		ramp[i] = components[0] | components[1] << 8 | components[2] << 16
			| (uint32)alpha << 24;
	}
	const int32 count = 4099;	// groups of four and a tail
	std::vector<uint8> indices(count);
	std::vector<uint8> covers(count);
	std::vector<uint8> target((size_t)count * 4);
	for (int32 i = 0; i < count; i++) {
		indices[i] = random.Next();
		covers[i] = (i / 8) % 3 == 0 ? 255 : random.Next();
		// Per group of four: all transparent, all opaque, or mixed.
		int kind = (i / 4) % 3;
		uint8 alpha = kind == 0 ? 0 : kind == 1 ? 255 : random.Next();
		for (int c = 0; c < 3; c++)
			target[i * 4 + c] = kind == 0 && (i & 1) != 0 ? 0 : random.Next();
		target[i * 4 + 3] = alpha;
	}

	for (int coverage : {-1, 0, 128, 255}) {
		SCOPED_TRACE(testing::Message() << "cover " << coverage);
		std::vector<uint8> scalar = target;
		std::vector<uint8> vector = scalar;
		const uint8* perPixel = coverage < 0 ? covers.data() : nullptr;
		uint8 constant = coverage < 0 ? 0 : (uint8)coverage;
		icon::BlendRampScalar(scalar.data(), indices.data(), ramp, perPixel,
			constant, count);
		sse2(vector.data(), indices.data(), ramp, perPixel, constant, count);
		EXPECT_EQ(scalar, vector);
	}
}


std::vector<std::string>
FixtureIcons()
{
	std::vector<std::string> names;
	DIR* dir = opendir(TOLM_FIXTURES);
	if (dir == nullptr)
		return names;
	while (dirent* entry = readdir(dir)) {
		std::string name = entry->d_name;
		size_t length = name.size();
		if ((length > 4 && name.compare(length - 4, 4, ".iom") == 0)
			|| (length > 5 && name.compare(length - 5, 5, ".hvif") == 0))
			names.push_back(name);
	}
	closedir(dir);
	std::sort(names.begin(), names.end());
	return names;
}


// A fixture icon in either format.
testing::AssertionResult
ReadFixtureIcon(const std::string& name, icon::Icon* model)
{
	std::string path = std::string(TOLM_FIXTURES) + "/" + name;
	std::vector<uint8> data(1 << 16);
	FILE* file = fopen(path.c_str(), "rb");
	if (file == nullptr)
		return testing::AssertionFailure() << "cannot open " << path;
	data.resize(fread(data.data(), 1, data.size(), file));
	fclose(file);
	if (icon::ReadFlatIcon(data.data(), data.size(), model) == B_OK)
		return testing::AssertionSuccess();
	*model = icon::Icon();
	if (icon::ReadMessageIcon(data.data(), data.size(), model) == B_OK)
		return testing::AssertionSuccess();
	return testing::AssertionFailure() << "cannot read " << path;
}


TEST(RampBlend, Sse2AndScalarRenderTheSameIcons)
{
	icon::RampBlendFunction sse2 = icon::RampBlendSse2();
	if (sse2 == nullptr)
		GTEST_SKIP() << "no SSE2 on this processor";
	std::vector<std::string> names = FixtureIcons();
	ASSERT_GE(names.size(), 30u);
	const int32 size = 192;
	for (const std::string& name : names) {
		SCOPED_TRACE(name);
		icon::Icon model;
		ASSERT_TRUE(ReadFixtureIcon(name, &model));
		for (bool hasAlpha : {true, false}) {
			std::vector<uint8> images[2];
			for (int k = 0; k < 2; k++) {
				// A grey ground, so opaque and mixed targets both occur.
				images[k].assign((size_t)size * size * 4, hasAlpha ? 0 : 90);
				icon::Renderer renderer(images[k].data(), size, size, size * 4,
					hasAlpha);
				renderer.SetRampBlend(k == 0 ? icon::BlendRampScalar : sse2);
				ASSERT_EQ(B_OK, renderer.Render(model));
			}
			EXPECT_TRUE(images[0] == images[1]) << "alpha " << hasAlpha;
		}
	}
}


// Band edges fall at odd rows of shapes, gradients and strokes; the
// bitmap is prefilled so the clearing of each band counts too. The first
// render goes the way of small bitmaps, the others that of large ones:
// shapes rasterized on several threads, painted in bands.
void
ExpectWaysOfPaintingAgree(int32 width, int32 height)
{
	const int32 rowBytes = width * 4 + 12;
	struct Way {
		const char*	name;
		int32		threads;
		int64		largeFrom;
	};
	const Way ways[] = {
		{"small", 1, INT64_MAX},
		{"large, one thread", 1, 0},
		{"large, 3 bands", 3, 0},
		{"large, the pool", 0, 0},
	};
	for (const std::string& name : FixtureIcons()) {
		SCOPED_TRACE(name);
		icon::Icon model;
		ASSERT_TRUE(ReadFixtureIcon(name, &model));
		for (bool hasAlpha : {true, false}) {
			std::vector<uint8> images[4];
			for (int k = 0; k < 4; k++) {
				images[k].assign((size_t)rowBytes * height, 0x77);
				icon::Renderer renderer(images[k].data(), width, height,
					rowBytes, hasAlpha);
				renderer.SetThreads(ways[k].threads);
				renderer.SetLargeFrom(ways[k].largeFrom);
				renderer.SetClearFirst(true);
				ASSERT_EQ(B_OK, renderer.Render(model));
			}
			for (int k = 1; k < 4; k++) {
				EXPECT_TRUE(images[0] == images[k])
					<< ways[k].name << ", alpha " << hasAlpha;
			}
		}
	}
}


TEST(RenderBands, GiveTheBytesOfOneThread)
{
	ExpectWaysOfPaintingAgree(613, 611);
	// A strip lower than one band.
	ExpectWaysOfPaintingAgree(1500, 9);
}

} // namespace
