#ifndef _GROUP_LAYOUT_H
#define _GROUP_LAYOUT_H

#include <InterfaceDefs.h>
#include <Layout.h>

namespace BPrivate {
struct group_layout_data;
}

// Unlike the platform's, it derives from BLayout directly: the stand-in has
// no two-dimensional or abstract layout classes between them.
//
// Items in a row (B_HORIZONTAL) or a column (B_VERTICAL), spacing apart,
// inside the insets. Along the axis the sizes add up; across it the
// largest minimum and the smallest maximum count. Extra room goes to the
// items by weight, as far as their maxima allow.
class BGroupLayout : public BLayout {
public:
								BGroupLayout(orientation orientation,
									float spacing = B_USE_DEFAULT_SPACING);
	virtual						~BGroupLayout();

	virtual	BLayoutItem*		AddView(BView* child);
	virtual	BLayoutItem*		AddView(int32 index, BView* child);
	virtual	BLayoutItem*		AddView(BView* child, float weight);
	virtual	bool				AddItem(BLayoutItem* item);
	virtual	bool				AddItem(int32 index, BLayoutItem* item);
	virtual	bool				AddItem(BLayoutItem* item, float weight);

	virtual	BSize				MinSize();
	virtual	BSize				MaxSize();
	virtual	BSize				PreferredSize();

			float				Spacing() const;
			void				SetSpacing(float spacing);
			orientation			Orientation() const;
			void				SetOrientation(orientation orientation);
			void				SetInsets(float left, float top, float right,
									float bottom);
			void				SetInsets(float insets);
			void				GetInsets(float* left, float* top,
									float* right, float* bottom) const;
			float				ItemWeight(int32 index) const;
			void				SetItemWeight(int32 index, float weight);

protected:
	virtual	void				DoLayout();
	virtual	bool				ItemAdded(BLayoutItem* item, int32 atIndex);
	virtual	void				ItemRemoved(BLayoutItem* item,
									int32 fromIndex);

private:
			float				_Spacing() const;
			BSize				_Sum(bool minimum);

			orientation			fOrientation;
			float				fSpacing;
			float				fLeftInset;
			float				fTopInset;
			float				fRightInset;
			float				fBottomInset;
			BPrivate::group_layout_data* fGroupData;
};

#endif // _GROUP_LAYOUT_H
