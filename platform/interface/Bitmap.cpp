#include <Bitmap.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>


// Pixels of large bitmaps come straight from the kernel, in huge pages
// where it grants them: zero without a pass of ours, and one fault per
// 2 MB instead of one per page as a renderer first writes them.
static const size_t kMappedBits = 4 << 20;


static uint8*
allocate_bits(size_t length)
{
	if (length < kMappedBits)
		return (uint8*)calloc(length, 1);
	void* bits = mmap(NULL, length, PROT_READ | PROT_WRITE,
		MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	if (bits == MAP_FAILED)
		return nullptr;
#ifdef MADV_HUGEPAGE
	madvise(bits, length, MADV_HUGEPAGE);
#endif
	return (uint8*)bits;
}


static void
free_bits(uint8* bits, size_t length)
{
	if (bits == nullptr)
		return;
	if (length < kMappedBits)
		free(bits);
	else
		munmap(bits, length);
}

namespace {

// Well above the largest icon the layout asks for (10001 pixels a side);
// anything larger is a damaged request, not a bitmap.
const int32 kMaxSide = 1 << 16;
const size_t kMaxBytes = (size_t)1 << 30;

} // namespace


BBitmap::BBitmap(BRect bounds, uint32 flags, color_space colorSpace,
	int32 bytesPerRow, screen_id)
	:
	fBounds(0, 0, -1, -1),
	fColorSpace(B_NO_COLOR_SPACE),
	fFlags(0),
	fBytesPerRow(0),
	fBits(nullptr),
	fInitStatus(B_NO_INIT),
	fUntouched(false)
{
	_Init(bounds, colorSpace, flags, bytesPerRow);
}


BBitmap::BBitmap(BRect bounds, color_space colorSpace, bool acceptsViews,
	bool needsContiguous)
	:
	fBounds(0, 0, -1, -1),
	fColorSpace(B_NO_COLOR_SPACE),
	fFlags(0),
	fBytesPerRow(0),
	fBits(nullptr),
	fInitStatus(B_NO_INIT),
	fUntouched(false)
{
	uint32 flags = (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0)
		| (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0);
	_Init(bounds, colorSpace, flags, -1);
}


BBitmap::BBitmap(const BBitmap& source)
	:
	fBounds(0, 0, -1, -1),
	fColorSpace(B_NO_COLOR_SPACE),
	fFlags(0),
	fBytesPerRow(0),
	fBits(nullptr),
	fInitStatus(B_NO_INIT),
	fUntouched(false)
{
	if (source.InitCheck() != B_OK) {
		fInitStatus = source.InitCheck();
		return;
	}
	_Init(source.fBounds, source.fColorSpace,
		source.fFlags & ~B_BITMAP_CLEAR_TO_WHITE, source.fBytesPerRow);
	if (fInitStatus == B_OK) {
		memcpy(fBits, source.fBits, source.BitsLength());
		fUntouched = false;
	}
}


BBitmap::~BBitmap()
{
	free_bits(fBits, (size_t)BitsLength());
}


status_t
BBitmap::InitCheck() const
{
	return fInitStatus;
}


bool
BBitmap::IsValid() const
{
	return fInitStatus == B_OK && fBits != nullptr;
}


BRect
BBitmap::Bounds() const
{
	return fBounds;
}


color_space
BBitmap::ColorSpace() const
{
	return fColorSpace;
}


int32
BBitmap::BytesPerRow() const
{
	return fBytesPerRow;
}


int32
BBitmap::BitsLength() const
{
	if (fBits == nullptr)
		return 0;
	return fBytesPerRow * (fBounds.IntegerHeight() + 1);
}


void*
BBitmap::Bits() const
{
	fUntouched = false;
	return fBits;
}


uint32
BBitmap::Flags() const
{
	return fFlags;
}


// The pixel size is IntegerWidth() + 1 by IntegerHeight() + 1: whole-number
// bounds (0, 0, n, n) give n + 1 pixels a side, and a fractional right or
// bottom edge rounds up to take in the pixel it reaches into.
void
BBitmap::_Init(BRect bounds, color_space colorSpace, uint32 flags,
	int32 bytesPerRow)
{
	fBounds = bounds;
	fColorSpace = colorSpace;
	fFlags = flags;

	if (!isfinite(bounds.left) || !isfinite(bounds.top)
		|| !isfinite(bounds.right) || !isfinite(bounds.bottom)
		|| !bounds.IsValid()) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	// The same float arithmetic as BRect::IntegerWidth(), so BitsLength()
	// agrees with what was allocated; a difference of huge edges becomes
	// infinity and fails the limit instead of overflowing an int32.
	float width = ceilf(bounds.right - bounds.left) + 1;
	float height = ceilf(bounds.bottom - bounds.top) + 1;
	if (!(width <= kMaxSide) || !(height <= kMaxSide)) {
		fInitStatus = B_BAD_VALUE;
		return;
	}

	size_t minRow = bytes_per_row_of(colorSpace, (int32)width);
	if (minRow == 0) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	size_t row = minRow;
	if (bytesPerRow >= 0) {
		if ((size_t)bytesPerRow < minRow) {
			fInitStatus = B_BAD_VALUE;
			return;
		}
		row = (size_t)bytesPerRow;
	}
	if (row > kMaxBytes || row * (size_t)height > kMaxBytes) {
		fInitStatus = B_NO_MEMORY;
		return;
	}

	size_t length = row * (size_t)height;
	fBits = allocate_bits(length);
	if (fBits == nullptr) {
		fInitStatus = B_NO_MEMORY;
		return;
	}
	fBytesPerRow = (int32)row;

	fUntouched = (flags & B_BITMAP_CLEAR_TO_WHITE) == 0;
	if (!fUntouched)
		memset(fBits, 0xff, length);

	fInitStatus = B_OK;
}
