/*
 * Checks how a group layout sizes, places and owns views, by building small view trees in memory
 * and comparing frames, counts and parents with figures worked out by hand. Most tests give the
 * layout to an owner view, add views through the layout, then cause a pass with Relayout or
 * ResizeTo and read the result straight after. Sizes count one less than the pixels they cover, so
 * a width of 99 means 100 pixels. Ownership decides the cleanup: views that joined an owner go
 * with it, the others are deleted by the test.
 */
#include <GroupLayout.h>
#include <View.h>

#include <string.h>

#include <gtest/gtest.h>


namespace {

// Records what reaches the view: how often FrameResized ran and with which size. Its destruction
// is noted in a flag of the caller's, which must outlive the view.
class CountingView : public BView {
public:
	CountingView(const char* name, uint32 flags, bool* deleted = NULL)
		: BView(name, flags), fDeleted(deleted) {}
	~CountingView() override
	{
		if (fDeleted != NULL)
			*fDeleted = true;
	}

	void FrameResized(float width, float height) override
	{
		resizes++;
		lastSize = BSize(width, height);
	}

	int		resizes = 0;
	BSize	lastSize;

private:
	bool*	fDeleted;
};


// Pins all three sizes, so that the layout's figures depend on nothing but the arguments. The
// caller owns the view until it joins an owner.
BView*
sized_view(BSize min, BSize max, BSize preferred)
{
	BView* view = new BView("item", 0);
	view->SetExplicitMinSize(min);
	view->SetExplicitMaxSize(max);
	view->SetExplicitPreferredSize(preferred);
	return view;
}

}	// namespace


TEST(GroupLayout, SizesAddUpAlongTheAxis)
{
	// Across the axis the largest minimum and the smallest maximum win: vertically that is 29 and
	// 49. With the horizontal inset of 2, the widths 20 + 30 pixels and two insets make 54, so 53;
	// the height is 9 + 4 = 13 at least and 19 + 4 = 23 at most.
	const struct {
		const char*	name;
		orientation	axis;
		float		spacing;
		float		inset;
		BSize		min;
		BSize		max;
	} cases[] = {
		// Items: min (19, 9) and (29, 4); max (99, 19) and (49, 39).
		// Along: pixels add up (10 + 5 = 15 is 14), plus spacing.
		{"vertical", B_VERTICAL, 0, 0, BSize(29, 14), BSize(49, 59)},
		{"vertical spaced", B_VERTICAL, 3, 0, BSize(29, 17), BSize(49, 62)},
		{"vertical negative spacing", B_VERTICAL, -2, 0, BSize(29, 12),
			BSize(49, 57)},
		{"horizontal inset", B_HORIZONTAL, 0, 2, BSize(53, 13),
			BSize(153, 23)},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.name);
		BGroupLayout layout(test.axis, test.spacing);
		layout.SetInsets(test.inset);
		layout.AddView(sized_view(BSize(19, 9), BSize(99, 19), BSize(19, 9)));
		layout.AddView(sized_view(BSize(29, 4), BSize(49, 39), BSize(29, 4)));
		EXPECT_EQ(layout.MinSize(), test.min);
		EXPECT_EQ(layout.MaxSize(), test.max);
		// Without an owner the views belong to nobody yet.
		for (int32 i = layout.CountItems() - 1; i >= 0; i--) {
			// The view is fetched before its item is deleted, and going from the last index down
			// keeps the remaining indices valid.
			BView* view = layout.ItemAt(i)->View();
			delete layout.RemoveItem(i);
			delete view;
		}
	}
}


TEST(GroupLayout, SingleItemTakesTheOwnersBounds)
{
	BView owner(BRect(0, 0, 99, 49), "owner", B_FOLLOW_NONE, 0);
	// With a single item there is no gap, so the negative spacing must not show in any size or
	// frame.
	BGroupLayout* layout = new BGroupLayout(B_VERTICAL, -2.0);
	owner.SetLayout(layout);
	EXPECT_EQ(layout->Owner(), &owner);

	CountingView* view = new CountingView("item", B_FRAME_EVENTS);
	view->SetExplicitMinSize(BSize(1, 1));
	view->SetExplicitMaxSize(BSize(10000, 10000));
	view->SetExplicitPreferredSize(BSize(10, 17));
	BLayoutItem* item = layout->AddView(view);
	ASSERT_NE(item, nullptr);
	EXPECT_EQ(item->View(), view);
	EXPECT_EQ(view->Parent(), &owner);
	EXPECT_EQ(layout->MinSize(), BSize(1, 1));
	EXPECT_EQ(layout->MaxSize(), BSize(10000, 10000));

	owner.Relayout();
	EXPECT_EQ(view->Frame(), BRect(0, 0, 99, 49));
	EXPECT_EQ(view->resizes, 1);
	EXPECT_EQ(view->lastSize, BSize(99, 49));

	// No Relayout here: resizing the owner has to lay out its children by itself.
	owner.ResizeTo(300, 20);
	EXPECT_EQ(view->Frame(), BRect(0, 0, 300, 20));
	EXPECT_EQ(view->resizes, 2);

	// The same size again is no resize.
	owner.Relayout();
	EXPECT_EQ(view->resizes, 2);
}


TEST(GroupLayout, ExtraRoomGoesUpToTheMaxima)
{
	BView owner(BRect(0, 0, 99, 199), "owner", B_FOLLOW_NONE, 0);
	BGroupLayout* layout = new BGroupLayout(B_VERTICAL, 5);
	owner.SetLayout(layout);
	BView* capped = sized_view(BSize(0, 9), BSize(B_SIZE_UNLIMITED, 19),
		BSize(10, 14));
	BView* open = sized_view(BSize(0, 9), BSize(B_SIZE_UNLIMITED,
		B_SIZE_UNLIMITED), BSize(10, 14));
	layout->AddView(capped);
	layout->AddView(open);
	owner.Relayout();

	// The owner is 200 pixels high. The capped view stops at its maximum of 20 pixels, rows 0 to
	// 19; the spacing takes rows 20 to 24; the open view gets the other 175.
	EXPECT_EQ(capped->Frame(), BRect(0, 0, 99, 19));
	EXPECT_EQ(open->Frame(), BRect(0, 25, 99, 199));
}


TEST(GroupLayout, ViewsAddedBeforeTheOwnerJoinIt)
{
	BView owner(BRect(0, 0, 9, 9), "owner", B_FOLLOW_NONE, 0);
	BGroupLayout* layout = new BGroupLayout(B_HORIZONTAL);
	BView* early = new BView("early", 0);
	// The layout has no owner yet, so the view can only be remembered; SetLayout later makes it a
	// child.
	layout->AddView(early);
	EXPECT_EQ(early->Parent(), nullptr);
	owner.SetLayout(layout);
	EXPECT_EQ(early->Parent(), &owner);
	EXPECT_EQ(owner.CountChildren(), 1);
}


TEST(GroupLayout, FrameResizedOnlyWithFrameEvents)
{
	BView owner(BRect(0, 0, 49, 49), "owner", B_FOLLOW_NONE, 0);
	owner.SetLayout(new BGroupLayout(B_VERTICAL));
	CountingView* with = new CountingView("with", B_FRAME_EVENTS);
	CountingView* without = new CountingView("without", 0);
	owner.GetLayout()->AddView(with);
	owner.GetLayout()->AddView(without);
	// Both views are laid out in the new size, but only the one with B_FRAME_EVENTS may hear of
	// it. The exact number of calls does not matter here.
	owner.ResizeTo(80, 80);
	EXPECT_GT(with->resizes, 0);
	EXPECT_EQ(without->resizes, 0);
}


TEST(GroupLayout, DeletingAChildTakesItsItemAlong)
{
	bool deleted = false;
	// On the heap, so that the test can delete it and then look at the flag.
	BView* owner = new BView(BRect(0, 0, 49, 49), "owner", B_FOLLOW_NONE, 0);
	owner->SetLayout(new BGroupLayout(B_VERTICAL));
	CountingView* first = new CountingView("first", 0);
	CountingView* second = new CountingView("second", 0, &deleted);
	owner->GetLayout()->AddView(first);
	owner->GetLayout()->AddView(second);
	ASSERT_EQ(owner->GetLayout()->CountItems(), 2);

	// Deleted directly, without telling the layout: the item must disappear with its view, and the
	// second one moves up to index 0.
	delete first;
	EXPECT_EQ(owner->GetLayout()->CountItems(), 1);
	EXPECT_EQ(owner->CountChildren(), 1);
	EXPECT_EQ(owner->GetLayout()->ItemAt(0)->View(), second);

	// The owner deletes its remaining children and its layout.
	delete owner;
	EXPECT_TRUE(deleted);
}


namespace {

// Refuses the views named "refused".
class ChoosyLayout : public BGroupLayout {
public:
	ChoosyLayout() : BGroupLayout(B_VERTICAL) {}

protected:
	// Returning false vetoes the item while AddView is still running, and AddView then returns
	// null. Items not refused here go on to the base class, whose answer counts.
	bool ItemAdded(BLayoutItem* item, int32 atIndex) override
	{
		BView* view = item->View();
		if (view != NULL && strcmp(view->Name(), "refused") == 0)
			return false;
		return BGroupLayout::ItemAdded(item, atIndex);
	}
};

}	// namespace


TEST(GroupLayout, AnItemTheLayoutRefusesIsNotAdded)
{
	BView owner(BRect(0, 0, 49, 49), "owner", B_FOLLOW_NONE, 0);
	ChoosyLayout* layout = new ChoosyLayout;
	owner.SetLayout(layout);
	BView* kept = new BView("kept", 0);
	BView* refused = new BView("refused", 0);
	ASSERT_NE(layout->AddView(kept), nullptr);
	EXPECT_EQ(layout->AddView(refused), nullptr);
	EXPECT_EQ(layout->CountItems(), 1);
	EXPECT_EQ(layout->IndexOfView(refused), -1);
	EXPECT_EQ(refused->Parent(), nullptr);
	// The weights stay with their items.
	layout->SetItemWeight(0, 2.0f);
	EXPECT_EQ(layout->ItemWeight(0), 2.0f);
	// It never got a parent, so nobody else deletes it; the kept view goes with the owner.
	delete refused;
}
