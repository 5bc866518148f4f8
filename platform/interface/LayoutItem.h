#ifndef _LAYOUT_ITEM_H
#define _LAYOUT_ITEM_H

#include <Rect.h>
#include <Size.h>

class BLayout;
class BView;

// Something a layout places: it states its sizes and takes the frame it is
// given. Sizes are in the toolkit's measure (a width w spans w + 1 pixels).
class BLayoutItem {
public:
								BLayoutItem();
	virtual						~BLayoutItem();

	virtual	BSize				MinSize() = 0;
	virtual	BSize				MaxSize() = 0;
	virtual	BSize				PreferredSize() = 0;
	virtual	BRect				Frame() = 0;
	virtual	void				SetFrame(BRect frame) = 0;
	virtual	BView*				View();
	virtual	bool				IsVisible() = 0;

			BLayout*			Layout() const;

private:
	friend class BLayout;

								BLayoutItem(const BLayoutItem&);
			BLayoutItem&		operator=(const BLayoutItem&);

			BLayout*			fLayout;
};

#endif // _LAYOUT_ITEM_H
