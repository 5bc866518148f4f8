/*
 * Lays items out in a row or a column. An extent is one less than its pixel count, so sums start
 * at -1 and add 1 for each item. The size methods combine the items' limits with spacing and
 * insets, and DoLayout() starts from preferred sizes and shares the difference by weight. The
 * weights lie in a vector parallel to the item list, which ItemAdded() and ItemRemoved() keep in
 * step; setters that alter the result invalidate the layout.
 */
#include <GroupLayout.h>

#include <math.h>

#include <vector>


namespace BPrivate {

struct group_layout_data {
	// One entry for each item, at the item's own index.
	std::vector<float>	weights;
};

}	// namespace BPrivate


static const float kDefaultSpacing = 5.0f;


// Along one axis: the extent in the toolkit's measure, and its pixel count.
static inline float
along(BSize size, orientation axis)
{
	return axis == B_HORIZONTAL ? size.width : size.height;
}


static inline float
across(BSize size, orientation axis)
{
	return axis == B_HORIZONTAL ? size.height : size.width;
}


static inline BSize
make_size(float alongValue, float acrossValue, orientation axis)
{
	return axis == B_HORIZONTAL ? BSize(alongValue, acrossValue)
		: BSize(acrossValue, alongValue);
}


BGroupLayout::BGroupLayout(orientation orientation, float spacing)
	:
	BLayout(),
	fOrientation(orientation),
	fSpacing(spacing),
	fLeftInset(0),
	fTopInset(0),
	fRightInset(0),
	fBottomInset(0),
	fGroupData(new BPrivate::group_layout_data)
{
}


BGroupLayout::~BGroupLayout()
{
	// The items go in the base destructor, which can no longer reach
	// ItemRemoved here; the weights need no care.
	delete fGroupData;
	fGroupData = NULL;
}


BLayoutItem*
BGroupLayout::AddView(BView* child)
{
	return BLayout::AddView(child);
}


BLayoutItem*
BGroupLayout::AddView(int32 index, BView* child)
{
	return BLayout::AddView(index, child);
}


BLayoutItem*
BGroupLayout::AddView(BView* child, float weight)
{
	BLayoutItem* item = AddView(child);
	// The weight can be set only after the item is in, because ItemAdded() creates its entry with
	// the default of 1.
	if (item != NULL)
		SetItemWeight(IndexOfItem(item), weight);
	return item;
}


bool
BGroupLayout::AddItem(BLayoutItem* item)
{
	return BLayout::AddItem(item);
}


bool
BGroupLayout::AddItem(int32 index, BLayoutItem* item)
{
	return BLayout::AddItem(index, item);
}


bool
BGroupLayout::AddItem(BLayoutItem* item, float weight)
{
	if (!AddItem(item))
		return false;
	SetItemWeight(IndexOfItem(item), weight);
	return true;
}


BSize
BGroupLayout::MinSize()
{
	return _Sum(true);
}


BSize
BGroupLayout::MaxSize()
{
	BSize max = _Sum(false);
	BSize min = MinSize();
	// One item's minimum can exceed another's maximum across the axis: with a minimum height of 40
	// and a maximum of 20, the sum gives 20 and this raises it to 40.
	return BSize(max_c(max.width, min.width), max_c(max.height, min.height));
}


BSize
BGroupLayout::PreferredSize()
{
	int32 count = CountItems();
	float insetsAlong = fOrientation == B_HORIZONTAL
		? fLeftInset + fRightInset : fTopInset + fBottomInset;
	float insetsAcross = fOrientation == B_HORIZONTAL
		? fTopInset + fBottomInset : fLeftInset + fRightInset;
	// Two items of extent 49 with spacing 5 give -1 + 50 + 50 + 5 = 104, which is 105 pixels.
	float total = -1;
	float widest = -1;
	for (int32 i = 0; i < count; i++) {
		BSize size = ItemAt(i)->PreferredSize();
		total += along(size, fOrientation) + 1;
		widest = max_c(widest, across(size, fOrientation));
	}
	if (count > 0)
		total += _Spacing() * (count - 1);
	BSize preferred = make_size(max_c(total, -1.0f) + insetsAlong,
		max_c(widest, -1.0f) + insetsAcross, fOrientation);
	BSize min = MinSize();
	BSize max = MaxSize();
	// The minimum is applied last, so it wins over both the preferred size and the maximum.
	return BSize(max_c(min.width, min_c(preferred.width, max.width)),
		max_c(min.height, min_c(preferred.height, max.height)));
}


float
BGroupLayout::Spacing() const
{
	return fSpacing;
}


void
BGroupLayout::SetSpacing(float spacing)
{
	fSpacing = spacing;
	InvalidateLayout();
}


orientation
BGroupLayout::Orientation() const
{
	return fOrientation;
}


void
BGroupLayout::SetOrientation(orientation orientation)
{
	fOrientation = orientation;
	InvalidateLayout();
}


void
BGroupLayout::SetInsets(float left, float top, float right, float bottom)
{
	fLeftInset = left;
	fTopInset = top;
	fRightInset = right;
	fBottomInset = bottom;
	InvalidateLayout();
}


void
BGroupLayout::SetInsets(float insets)
{
	SetInsets(insets, insets, insets, insets);
}


void
BGroupLayout::GetInsets(float* left, float* top, float* right,
	float* bottom) const
{
	if (left != NULL)
		*left = fLeftInset;
	if (top != NULL)
		*top = fTopInset;
	if (right != NULL)
		*right = fRightInset;
	if (bottom != NULL)
		*bottom = fBottomInset;
}


float
BGroupLayout::ItemWeight(int32 index) const
{
	// An unknown index reads as weight 0, and SetItemWeight() ignores it.
	if (index < 0 || index >= (int32)fGroupData->weights.size())
		return 0;
	return fGroupData->weights[index];
}


void
BGroupLayout::SetItemWeight(int32 index, float weight)
{
	if (index < 0 || index >= (int32)fGroupData->weights.size())
		return;
	fGroupData->weights[index] = weight;
	InvalidateLayout();
}


void
BGroupLayout::DoLayout()
{
	int32 count = CountItems();
	if (count == 0)
		return;

	BRect area = LayoutArea();
	area.left += fLeftInset;
	area.top += fTopInset;
	area.right -= fRightInset;
	area.bottom -= fBottomInset;

	bool horizontal = fOrientation == B_HORIZONTAL;
	float spacing = _Spacing();
	// Pixels along the axis that the items share.
	float available = (horizontal ? area.Width() : area.Height()) + 1
		- spacing * (count - 1);
	float acrossExtent = horizontal ? area.Height() : area.Width();

	// Start from the preferred sizes, then grow or shrink by weight
	// within the minima and maxima until the room is used.
	std::vector<float> sizes(count);
	std::vector<float> mins(count);
	std::vector<float> maxs(count);
	float used = 0;
	for (int32 i = 0; i < count; i++) {
		BLayoutItem* item = ItemAt(i);
		// From here on sizes are pixel counts, hence the added 1; the frames below take it off
		// again.
		mins[i] = along(item->MinSize(), fOrientation) + 1;
		maxs[i] = along(item->MaxSize(), fOrientation) + 1;
		sizes[i] = along(item->PreferredSize(), fOrientation) + 1;
		used += sizes[i];
	}
	// A round either uses up the room or brings some item to its limit, so as many rounds as items
	// are enough. With 300 pixels, two items of 100 and equal weights, the first limited to 120:
	// round one gives 120 and 150, round two gives the remaining 30 to the second, making 180. The
	// tolerance keeps float residue from costing more rounds.
	for (int round = 0; round < count && fabsf(available - used) > 0.001f;
			round++) {
		bool grow = available > used;
		float weights = 0;
		for (int32 i = 0; i < count; i++) {
			if (grow ? sizes[i] < maxs[i] : sizes[i] > mins[i])
				weights += max_c(ItemWeight(i), 0.0001f);
		}
		// Every item is at its limit: spare room stays empty after the last one, or the items run
		// past the area.
		if (weights == 0)
			break;
		// Taken once per round, since used changes inside the loop and the shares must come from
		// the same amount. It is negative when shrinking.
		float left = available - used;
		for (int32 i = 0; i < count; i++) {
			if (!(grow ? sizes[i] < maxs[i] : sizes[i] > mins[i]))
				continue;
			// The floor lets items of weight 0 still take room when no others can, yet next to a
			// weight of 1 they get almost nothing.
			float share = left * max_c(ItemWeight(i), 0.0001f) / weights;
			float size = sizes[i] + share;
			size = grow ? min_c(size, maxs[i]) : max_c(size, mins[i]);
			used += size - sizes[i];
			sizes[i] = size;
		}
	}

	float position = horizontal ? area.left : area.top;
	for (int32 i = 0; i < count; i++) {
		BLayoutItem* item = ItemAt(i);
		// Rounds the running edges, not the sizes, so fractions do not pile up. Two items of 33.4
		// from 0 without spacing cover 0 to 32 and 33 to 66, with no gap or overlap.
		float start = roundf(position);
		float end = roundf(position + sizes[i]) - 1;
		float maxAcross = across(item->MaxSize(), fOrientation);
		// An item that may not fill the area across the axis stays at its top or left edge.
		float extent = min_c(acrossExtent, maxAcross);
		BRect frame = horizontal
			? BRect(start, area.top, end, area.top + extent)
			: BRect(area.left, start, area.left + extent, end);
		item->SetFrame(frame);
		position += sizes[i] + spacing;
	}
}


bool
BGroupLayout::ItemAdded(BLayoutItem*, int32 atIndex)
{
	if (fGroupData != NULL)
		fGroupData->weights.insert(fGroupData->weights.begin() + atIndex, 1.0f);
	return true;
}


void
BGroupLayout::ItemRemoved(BLayoutItem*, int32 fromIndex)
{
	if (fGroupData != NULL)
		fGroupData->weights.erase(fGroupData->weights.begin() + fromIndex);
}


float
BGroupLayout::_Spacing() const
{
	// The named spacing constants between these two all stand for the default; the half on each
	// side absorbs float error. Spacing() still returns the constant as it was set.
	return fSpacing <= B_USE_DEFAULT_SPACING + 0.5f
			&& fSpacing >= B_USE_WINDOW_SPACING - 0.5f
		? kDefaultSpacing : fSpacing;
}


BSize
BGroupLayout::_Sum(bool minimum)
{
	int32 count = CountItems();
	float insetsAlong = fOrientation == B_HORIZONTAL
		? fLeftInset + fRightInset : fTopInset + fBottomInset;
	float insetsAcross = fOrientation == B_HORIZONTAL
		? fTopInset + fBottomInset : fLeftInset + fRightInset;

	// Along: pixels add up. Across: the largest minimum, the smallest
	// maximum.
	double total = -1;
	float acrossValue = minimum ? -1 : B_SIZE_UNLIMITED;
	for (int32 i = 0; i < count; i++) {
		BSize size = minimum ? ItemAt(i)->MinSize() : ItemAt(i)->MaxSize();
		total += along(size, fOrientation) + 1;
		float value = across(size, fOrientation);
		acrossValue = minimum ? max_c(acrossValue, value)
			: min_c(acrossValue, value);
	}
	if (count > 0)
		total += _Spacing() * (count - 1);
	// An empty group needs nothing and limits nothing. The insets are still added: 10 on both
	// sides gives a minimum of 19, which is 20 pixels.
	if (count == 0) {
		total = minimum ? -1 : B_SIZE_UNLIMITED;
		acrossValue = minimum ? -1 : B_SIZE_UNLIMITED;
	}
	// Several unlimited maxima add up to more than B_SIZE_UNLIMITED, so the sum is cut back to it.
	total = min_c(max_c(total + insetsAlong, -1.0), (double)B_SIZE_UNLIMITED);
	acrossValue = min_c(max_c(acrossValue + insetsAcross, -1.0f),
		(float)B_SIZE_UNLIMITED);
	return make_size((float)total, acrossValue, fOrientation);
}
