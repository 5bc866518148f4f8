#ifndef _LAYOUT_H
#define _LAYOUT_H

#include <LayoutItem.h>

namespace BPrivate {
struct layout_data;
}

// Places its items inside its owner view (or inside the frame it is given
// as an item of another layout). It owns its items; a view item does not
// own its view, which belongs to the owner view's children.
class BLayout : public BLayoutItem {
public:
								BLayout();
	virtual						~BLayout();

			BView*				Owner() const;

	virtual	BLayoutItem*		AddView(BView* child);
	virtual	BLayoutItem*		AddView(int32 index, BView* child);
	virtual	bool				AddItem(BLayoutItem* item);
	virtual	bool				AddItem(int32 index, BLayoutItem* item);
	virtual	bool				RemoveView(BView* child);
	virtual	bool				RemoveItem(BLayoutItem* item);
	virtual	BLayoutItem*		RemoveItem(int32 index);

			BLayoutItem*		ItemAt(int32 index) const;
			int32				CountItems() const;
			int32				IndexOfItem(const BLayoutItem* item) const;
			int32				IndexOfView(BView* child) const;

	// The platform leaves these to its abstract layout subclass; this
	// stand-in's layouts implement them here.
	virtual	BRect				Frame();
	virtual	void				SetFrame(BRect frame);
	virtual	bool				IsVisible();

	virtual	void				InvalidateLayout(bool children = false);
			// Places the items in the layout area now.
	virtual	void				Relayout(bool immediate = false);
	// Where the items go: the owner's bounds, or the frame given to the
	// layout as an item.
			BRect				LayoutArea();

protected:
	virtual	void				DoLayout() = 0;
	// False refuses the item: it is taken out again and not added.
	virtual	bool				ItemAdded(BLayoutItem* item, int32 atIndex);
	virtual	void				ItemRemoved(BLayoutItem* item,
									int32 fromIndex);

private:
	friend class BView;

			void				_SetOwner(BView* owner);

			BView*				fOwner;
			BRect				fFrame;
			BPrivate::layout_data* fData;
};

#endif // _LAYOUT_H
