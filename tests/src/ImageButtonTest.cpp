#include <Bitmap.h>
#include <GroupLayout.h>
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


// A bitmap that reports its release, of the bounds it is given.
class TrackedBitmap : public BBitmap {
public:
	TrackedBitmap(BRect bounds, bool* deleted)
		: BBitmap(bounds, B_RGBA32), fDeleted(deleted) {}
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


TEST(ImageButtonGeometry, NothingLoadedBeforeTheFirstResize)
{
	// Draw would pass a null bitmap at (0, 0).
	ImageButton* button = make_button(0);
	EXPECT_EQ(icon_bitmap(*button), nullptr);
	EXPECT_EQ(icon_rect(*button), BRect(0, 0, -1, -1));
	delete button;
}


TEST(ImageButtonGeometry, EveryResizeReloadsEvenWhenTheSizeFits)
{
	// The bitmap in place already has the icon's size, so a button that
	// kept a bitmap that fits (by its bounds or by the icon size) would
	// keep it.
	const struct {
		const char*	name;
		float		width;
		float		height;
		BRect		rect;
	} cases[] = {
		{"longer side alone", 200, 99, BRect(50.5, 0, 149.5, 99)},
		{"the same frame again", 199, 99, BRect(50, 0, 149, 99)},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.name);
		ImageButton* button = make_button(0);
		button->FrameResized(199, 99);
		ASSERT_NE(icon_bitmap(*button), nullptr);
		ASSERT_EQ(icon_bitmap(*button)->Bounds(), BRect(0, 0, 99, 99));

		bool deleted = false;
		delete icon_bitmap(*button);
		icon_bitmap(*button) = new TrackedBitmap(BRect(0, 0, 99, 99),
			&deleted);
		button->FrameResized(test.width, test.height);

		EXPECT_TRUE(deleted);
		BBitmap* reloaded = icon_bitmap(*button);
		ASSERT_NE(reloaded, nullptr);
		EXPECT_EQ(reloaded->Bounds(), BRect(0, 0, 99, 99));
		EXPECT_EQ(icon_rect(*button), test.rect);
		delete button;
	}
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


TEST(ImageButtonGeometry, TheLayoutTakesTheButtonsSizes)
{
	// What the window's size limits derive from.
	BView owner(BRect(0, 0, 99, 99), "owner", B_FOLLOW_NONE, 0);
	BGroupLayout* layout = new BGroupLayout(B_VERTICAL, -2.0);
	owner.SetLayout(layout);
	layout->AddView(make_button(0));
	EXPECT_EQ(layout->MinSize(), BSize(1, 1));
	EXPECT_EQ(layout->MaxSize(), BSize(10000, 10000));
	EXPECT_EQ(layout->PreferredSize(), BSize(10, 17));
}


TEST(ImageButtonGeometry, PlainButtonSettings)
{
	// No pixel shows these two: the button's own drawing covers its frame
	// and nothing draws in the high colour. The drawing mode shows in how
	// the icon blends (ImageButtonDrawing); the blending mode it sets is
	// the default one, so nothing tells it from a missing call.
	ImageButton* button = make_button(0);
	EXPECT_EQ(button->ViewColor(), B_TRANSPARENT_32_BIT);
	EXPECT_EQ(button->HighColor(), make_color(216, 216, 216, 255));
	EXPECT_EQ(button->Label(), std::string(""));
	EXPECT_EQ(button->Message(), nullptr);
	EXPECT_EQ(button->Flags(), 0xA6000000u);
	delete button;
}
