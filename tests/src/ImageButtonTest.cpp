#include <Bitmap.h>
#include <View.h>

#include <string.h>

#include <gtest/gtest.h>

#include "ImageButton.h"
#include "ImageButtonAccess.h"


namespace {

const uint32 kButtonFlags = B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW
	| B_FRAME_EVENTS | B_NAVIGABLE;


ImageButton*
make_button(float margin, const char* iconName = "next")
{
	return new ImageButton(iconName, margin, NULL, "im_button", kButtonFlags);
}


struct GeometryCase {
	const char*	name;
	float		margin;
	float		width;
	float		height;
	int32		size;
	BRect		rect;
};


// The examples of the button's geometry, with the single-precision scale
// and the half-pixel offsets they imply.
const GeometryCase kGeometry[] = {
	{"wide", 0, 199, 99, 99, BRect(50, 0, 149, 99)},
	{"tall", 0, 99, 199, 99, BRect(0, 50, 99, 149)},
	{"wide odd free space", 0, 200, 99, 99, BRect(50.5, 0, 149.5, 99)},
	{"square", 0, 99, 99, 99, BRect(0, 0, 99, 99)},
	{"one pixel", 0, 0, 0, 0, BRect(0, 0, 0, 0)},
	{"margin 0.2", 0.2f, 99, 99, 79, BRect(10, 10, 89, 89)},
	// 0.7f lies just below 0.7: 10 * 0.7f truncates to 6, not 7.
	{"margin 0.3 truncates", 0.3f, 10, 10, 6, BRect(2, 2, 8, 8)},
	{"margin 0.3 tall", 0.3f, 10, 25, 6, BRect(2, 9.5, 8, 15.5)},
	{"margin above 1", 1.5f, 99, 99, -49, BRect(74, 74, 25, 25)},
	{"margin below 0 overhangs", -0.5f, 99, 99, 148,
		BRect(-24.5, -24.5, 123.5, 123.5)},
};


class TrackedBitmap : public BBitmap {
public:
	TrackedBitmap(bool* deleted)
		: BBitmap(BRect(0, 0, 3, 3), B_RGBA32), fDeleted(deleted) {}
	~TrackedBitmap() override { *fDeleted = true; }

private:
	bool* fDeleted;
};

}	// namespace


TEST(ImageButtonGeometry, FrameResizedPlacesAndLoadsTheIcon)
{
	for (const GeometryCase& test : kGeometry) {
		SCOPED_TRACE(test.name);
		ImageButton* button = make_button(test.margin);
		button->FrameResized(test.width, test.height);

		BRect rect = icon_rect(*button);
		EXPECT_EQ(rect.left, test.rect.left);
		EXPECT_EQ(rect.top, test.rect.top);
		EXPECT_EQ(rect.right, test.rect.right);
		EXPECT_EQ(rect.bottom, test.rect.bottom);
		EXPECT_EQ(rect.right - rect.left, test.size);
		EXPECT_EQ(rect.bottom - rect.top, test.size);

		BBitmap* bitmap = icon_bitmap(*button);
		if (test.size < 0) {
			// Asked for a negative size: the bitmap cannot be made.
			EXPECT_EQ(bitmap, nullptr);
		} else {
			ASSERT_NE(bitmap, nullptr);
			EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, test.size, test.size));
			EXPECT_EQ(bitmap->ColorSpace(), B_RGBA32);
		}
		delete button;
	}
}


TEST(ImageButtonGeometry, ScaleIsOneMinusMarginInSinglePrecision)
{
	ImageButton* button = make_button(0.3f);
	EXPECT_EQ(icon_scale(*button), 1 - 0.3f);
	EXPECT_LT((double)icon_scale(*button), 0.7);
	delete button;
}


TEST(ImageButtonGeometry, NothingLoadedBeforeTheFirstResize)
{
	ImageButton* button = make_button(0);
	// Draw would pass a null bitmap at (0, 0).
	EXPECT_EQ(icon_bitmap(*button), nullptr);
	EXPECT_EQ(icon_rect(*button), BRect(0, 0, -1, -1));
	EXPECT_EQ(icon_rect(*button).LeftTop(), BPoint(0, 0));
	button->Draw(button->Bounds());
	EXPECT_EQ(icon_bitmap(*button), nullptr);
	delete button;
}


TEST(ImageButtonGeometry, LongerSideAloneStillReloads)
{
	ImageButton* button = make_button(0);
	button->FrameResized(199, 99);
	ASSERT_NE(icon_bitmap(*button), nullptr);

	// Swap in a bitmap that reports its release; same n, new position.
	bool deleted = false;
	delete icon_bitmap(*button);
	icon_bitmap(*button) = new TrackedBitmap(&deleted);
	button->FrameResized(200, 99);

	EXPECT_TRUE(deleted);
	BBitmap* reloaded = icon_bitmap(*button);
	ASSERT_NE(reloaded, nullptr);
	EXPECT_EQ(reloaded->Bounds(), BRect(0, 0, 99, 99));
	EXPECT_EQ(icon_rect(*button), BRect(50.5, 0, 149.5, 99));
	delete button;
}


TEST(ImageButtonGeometry, MissingIconLeavesTheButtonPlainAtEverySize)
{
	ImageButton* button = make_button(0, "no such icon");
	const float sizes[][2] = {{99, 99}, {0, 0}, {300, 20}};
	for (const auto& size : sizes) {
		button->FrameResized(size[0], size[1]);
		EXPECT_EQ(icon_bitmap(*button), nullptr);
	}
	delete button;
}


TEST(ImageButtonGeometry, ExplicitSizesAndDrawingSetUp)
{
	ImageButton* button = make_button(0);
	EXPECT_EQ(button->ExplicitMinSize(), BSize(1, 1));
	EXPECT_EQ(button->ExplicitMaxSize(), BSize(10000, 10000));
	EXPECT_EQ(button->ExplicitPreferredSize(), BSize(10, 17));
	EXPECT_EQ(button->ViewColor(), B_TRANSPARENT_32_BIT);
	EXPECT_EQ(button->HighColor(), make_color(216, 216, 216, 255));
	EXPECT_EQ(button->DrawingMode(), B_OP_ALPHA);
	source_alpha sourceAlpha;
	alpha_function alphaFunction;
	button->GetBlendingMode(&sourceAlpha, &alphaFunction);
	EXPECT_EQ(sourceAlpha, B_PIXEL_ALPHA);
	EXPECT_EQ(alphaFunction, B_ALPHA_OVERLAY);
	EXPECT_EQ(button->Label(), std::string(""));
	EXPECT_EQ(button->Message(), nullptr);
	EXPECT_EQ(button->Flags(), 0xA6000000u);
	delete button;
}

