// Our renders of the fixture icons against what the platform's own renderer
// drew of them (renders/NAME.SIZE.png, straight alpha): over all pixels and
// all four channels, the mean absolute difference, and the pixels off, where
// a channel differs by more than 32. No icon may have more than 1 % of its
// pixels off, and the median icon's mean difference must stay within a
// level fraction per size. With TOLM_RENDER_REPORT set, a table of every
// icon and size goes to stdout; with TOLM_RENDER_DIR naming a folder, our
// renders go there as NAME.SIZE.png, to look at beside the platform's.

#include <Bitmap.h>
#include <IconUtils.h>

#include "icon/Png.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

const char* kRenders = TOLM_FIXTURES "/renders";

struct Size {
	int32	pixels;
	double	maxMedianMean;
};

const Size kSizes[] = {{16, 0.5}, {32, 0.5}, {64, 0.3}, {256, 0.1}};
const double kMaxOffShare = 0.01;


std::vector<uint8>
ReadFile(const std::string& path)
{
	std::vector<uint8> data;
	FILE* file = fopen(path.c_str(), "rb");
	if (file == nullptr)
		return data;
	uint8 buffer[4096];
	size_t read;
	while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
		data.insert(data.end(), buffer, buffer + read);
	fclose(file);
	return data;
}


// The icons that have renders, by name, with the file each comes from.
std::map<std::string, std::string>
RenderedIcons()
{
	std::map<std::string, std::string> icons;
	DIR* dir = opendir(kRenders);
	if (dir == nullptr)
		return icons;
	while (dirent* entry = readdir(dir)) {
		std::string name = entry->d_name;
		const std::string suffix = ".16.png";
		if (name.size() <= suffix.size()
			|| name.compare(name.size() - suffix.size(), suffix.size(),
				suffix) != 0)
			continue;
		name.resize(name.size() - suffix.size());
		// The fixture's name without its extension.
		const std::string stem = std::string(TOLM_FIXTURES) + "/" + name;
		icons[name] = ReadFile(stem + ".hvif").empty() ? stem + ".iom"
			: stem + ".hvif";
	}
	closedir(dir);
	return icons;
}


struct Difference {
	double	mean = 0;		// levels, over all channels of all pixels
	double	offShare = 0;	// of the pixels
	int32	worst = 0;		// the largest channel difference
};


Difference
Compare(const uint8* ours, const uint8* theirs, int32 pixels)
{
	Difference difference;
	int64 sum = 0;
	int64 off = 0;
	for (int32 i = 0; i < pixels; i++) {
		int32 largest = 0;
		for (int c = 0; c < 4; c++) {
			int32 d = abs((int32)ours[i * 4 + c] - theirs[i * 4 + c]);
			sum += d;
			largest = std::max(largest, d);
		}
		off += largest > 32;
		difference.worst = std::max(difference.worst, largest);
	}
	difference.mean = (double)sum / (4.0 * pixels);
	difference.offShare = (double)off / pixels;
	return difference;
}


TEST(PlatformRenders, MatchThePlatformsOwn)
{
	const std::map<std::string, std::string> icons = RenderedIcons();
	ASSERT_GE(icons.size(), 30u) << kRenders;
	const bool report = getenv("TOLM_RENDER_REPORT") != nullptr;
	const char* folder = getenv("TOLM_RENDER_DIR");

	for (const Size& size : kSizes) {
		std::vector<double> means;
		double worstMean = 0;
		std::string worstName;
		double offSum = 0;
		for (const auto& [name, file] : icons) {
			SCOPED_TRACE(name + " at " + std::to_string(size.pixels));
			std::vector<uint8> data = ReadFile(file);
			ASSERT_FALSE(data.empty()) << file;
			std::vector<uint8> theirs;
			int32 width = 0;
			int32 height = 0;
			ASSERT_EQ(B_OK, icon::ReadPng((std::string(kRenders) + "/" + name
				+ "." + std::to_string(size.pixels) + ".png").c_str(), &theirs,
				&width, &height));
			ASSERT_EQ(size.pixels, width);
			ASSERT_EQ(size.pixels, height);

			BBitmap bitmap(BRect(0, 0, width - 1, height - 1), B_RGBA32);
			ASSERT_EQ(B_OK, BIconUtils::GetVectorIcon(data.data(), data.size(),
				&bitmap));
			std::vector<uint8> ours((size_t)width * height * 4);
			for (int32 y = 0; y < height; y++) {
				memcpy(ours.data() + (size_t)y * width * 4,
					(const uint8*)bitmap.Bits() + y * bitmap.BytesPerRow(),
					(size_t)width * 4);
			}
			if (folder != nullptr) {
				EXPECT_EQ(B_OK, icon::WritePng((std::string(folder) + "/" + name
					+ "." + std::to_string(size.pixels) + ".png").c_str(),
					ours.data(), width, height, width * 4));
			}
			Difference difference = Compare(ours.data(), theirs.data(),
				width * height);
			EXPECT_LE(difference.offShare, kMaxOffShare) << "mean "
				<< difference.mean;
			means.push_back(difference.mean);
			offSum += difference.offShare;
			if (difference.mean >= worstMean) {
				worstMean = difference.mean;
				worstName = name;
			}
			if (report) {
				printf("%4d  %-62s mean %6.3f  off %6.3f %%  worst %3d\n",
					(int)size.pixels, name.c_str(), difference.mean,
					difference.offShare * 100, (int)difference.worst);
			}
		}
		std::sort(means.begin(), means.end());
		const double median = means.size() % 2 == 1 ? means[means.size() / 2]
			: (means[means.size() / 2 - 1] + means[means.size() / 2]) / 2;
		printf("%4d px: median mean difference %.3f, worst %s %.3f, "
			"pixels off %.3f %% on average\n", (int)size.pixels, median,
			worstName.c_str(), worstMean, offSum / means.size() * 100);
		EXPECT_LE(median, size.maxMedianMean) << size.pixels << " px";
	}
}

} // namespace
