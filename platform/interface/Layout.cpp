/*
 * Keeps the ordered list of items a layout places and ties it to the view that owns the layout.
 * Additions end in the indexed AddItem and removals in the indexed RemoveItem; both call a
 * subclass hook and then send an invalidation up to the owner view or the enclosing layout. An
 * item's back pointer names the layout that holds it, so it sits in one layout at a time. The
 * placing itself is left to the subclass's DoLayout.
 */
#include <Layout.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include <View.h>


namespace BPrivate {

struct layout_data {
	std::vector<BLayoutItem*>	items;
};

// Stands for a view in a layout. It does not own the view.
class ViewLayoutItem : public BLayoutItem {
public:
								ViewLayoutItem(BView* view)
									: fView(view) {}

	virtual	BSize				MinSize() { return fView->MinSize(); }
	virtual	BSize				MaxSize() { return fView->MaxSize(); }
	virtual	BSize				PreferredSize()
									{ return fView->PreferredSize(); }
	virtual	BRect				Frame() { return fView->Frame(); }
	virtual	void				SetFrame(BRect frame)
									{
										// Views sit on whole pixels.
										frame.Set(roundf(frame.left),
											roundf(frame.top),
											roundf(frame.right),
											roundf(frame.bottom));
										// _SetFrame does not run the view's own layout, so
										// Relayout has to follow it.
										fView->_SetFrame(frame, true);
										fView->Relayout();
									}
	virtual	BView*				View() { return fView; }
	virtual	bool				IsVisible() { return !fView->IsHidden(); }

private:
			BView*				fView;
};

}	// namespace BPrivate


// #pragma mark - BLayoutItem


BLayoutItem::BLayoutItem()
	:
	fLayout(NULL)
{
}


BLayoutItem::~BLayoutItem()
{
	// An item deleted directly takes itself off the list, which would otherwise keep a dangling
	// pointer. RemoveItem clears fLayout, so an item deleted after it skips this.
	if (fLayout != NULL)
		fLayout->RemoveItem(this);
}


BView*
BLayoutItem::View()
{
	return NULL;
}


BLayout*
BLayoutItem::Layout() const
{
	return fLayout;
}


// #pragma mark - BLayout


BLayout::BLayout()
	:
	fOwner(NULL),
	fFrame(),
	fData(new BPrivate::layout_data)
{
}


BLayout::~BLayout()
{
	// Each item is detached before it is deleted, so its destructor does not call back into the
	// list. The subclass part is already gone here, so the ItemRemoved that runs is this class's
	// empty one.
	while (!fData->items.empty()) {
		BLayoutItem* item = RemoveItem((int32)fData->items.size() - 1);
		delete item;
	}
	delete fData;
}


BView*
BLayout::Owner() const
{
	return fOwner;
}


BLayoutItem*
BLayout::AddView(BView* child)
{
	return AddView(-1, child);
}


BLayoutItem*
BLayout::AddView(int32 index, BView* child)
{
	if (child == NULL)
		return NULL;
	// A view already listed keeps its place; the index is ignored and its present item returned.
	int32 existing = IndexOfView(child);
	if (existing >= 0)
		return ItemAt(existing);

	BLayoutItem* item = new BPrivate::ViewLayoutItem(child);
	if (!AddItem(index, item)) {
		delete item;
		return NULL;
	}
	// The item is listed before the view becomes a child, so AddChild finds it and does not add
	// the view a second time.
	if (fOwner != NULL && child->Parent() != fOwner)
		fOwner->AddChild(child);
	return item;
}


bool
BLayout::AddItem(BLayoutItem* item)
{
	return AddItem(-1, item);
}


bool
BLayout::AddItem(int32 index, BLayoutItem* item)
{
	if (item == NULL || item->fLayout != NULL)
		return false;
	std::vector<BLayoutItem*>& items = fData->items;
	// A negative index, or one past the end, appends.
	if (index < 0 || index > (int32)items.size())
		index = (int32)items.size();
	items.insert(items.begin() + index, item);
	item->fLayout = this;
	// The hook sees the item already in place, so a refusal has to undo both the insertion and the
	// back pointer.
	if (!ItemAdded(item, index)) {
		items.erase(items.begin() + index);
		item->fLayout = NULL;
		return false;
	}
	InvalidateLayout();
	return true;
}


bool
BLayout::RemoveView(BView* child)
{
	int32 index = IndexOfView(child);
	if (index < 0)
		return false;
	// RemoveItem leaves the item to its caller; this deletes it. A view item's view lives on.
	delete RemoveItem(index);
	return true;
}


bool
BLayout::RemoveItem(BLayoutItem* item)
{
	return RemoveItem(IndexOfItem(item)) != NULL;
}


BLayoutItem*
BLayout::RemoveItem(int32 index)
{
	std::vector<BLayoutItem*>& items = fData->items;
	if (index < 0 || index >= (int32)items.size())
		return NULL;
	BLayoutItem* item = items[index];
	items.erase(items.begin() + index);
	// Cleared so that the item can be added to another layout: AddItem refuses one whose fLayout
	// is set.
	item->fLayout = NULL;
	ItemRemoved(item, index);
	InvalidateLayout();
	return item;
}


BLayoutItem*
BLayout::ItemAt(int32 index) const
{
	if (index < 0 || index >= (int32)fData->items.size())
		return NULL;
	return fData->items[index];
}


int32
BLayout::CountItems() const
{
	return (int32)fData->items.size();
}


int32
BLayout::IndexOfItem(const BLayoutItem* item) const
{
	const std::vector<BLayoutItem*>& items = fData->items;
	auto it = std::find(items.begin(), items.end(), item);
	return it == items.end() ? -1 : (int32)(it - items.begin());
}


int32
BLayout::IndexOfView(BView* child) const
{
	if (child == NULL)
		return -1;
	const std::vector<BLayoutItem*>& items = fData->items;
	for (size_t i = 0; i < items.size(); i++) {
		if (items[i]->View() == child)
			return (int32)i;
	}
	return -1;
}


BRect
BLayout::Frame()
{
	return fFrame;
}


void
BLayout::SetFrame(BRect frame)
{
	fFrame = frame;
	Relayout(true);
}


void
BLayout::InvalidateLayout(bool)
{
	if (fOwner != NULL)
		fOwner->InvalidateLayout();
	else if (Layout() != NULL)
		Layout()->InvalidateLayout();
}


void
BLayout::Relayout(bool)
{
	DoLayout();
}


BRect
BLayout::LayoutArea()
{
	if (fOwner != NULL)
		return fOwner->Bounds();
	return fFrame;
}


bool
BLayout::IsVisible()
{
	return true;
}


bool
BLayout::ItemAdded(BLayoutItem*, int32)
{
	return true;
}


void
BLayout::ItemRemoved(BLayoutItem*, int32)
{
}


void
BLayout::_SetOwner(BView* owner)
{
	fOwner = owner;
	if (owner == NULL)
		return;
	// Views added before the layout had an owner become its children now.
	for (BLayoutItem* item : fData->items) {
		BView* view = item->View();
		// SetLayout has stored this layout in the view by now, so AddChild finds the view listed
		// and leaves the list alone while the loop walks it.
		if (view != NULL && view->Parent() == NULL)
			owner->AddChild(view);
	}
}
