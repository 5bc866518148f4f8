// SVG colour values: keywords, #rgb, #rrggbb and rgb().

#include "icon/SvgCompilerPrivate.h"
#include "icon/SvgText.h"

#include <cmath>

namespace icon {
namespace svg {

namespace {

// One keyword and its opaque colour; ParseColor() supplies the alpha of 255.
struct NamedColor {
	const char*	name;
	uint8		red;
	uint8		green;
	uint8		blue;
};

// Names must be in lower case here, because ParseColor() lowers its input before comparing. The
// search is linear, so the order carries no meaning.
const NamedColor kNamedColors[] = {
	{"aqua", 0, 255, 255},
	{"black", 0, 0, 0},
	{"blue", 0, 0, 255},
	{"brown", 165, 42, 42},
	{"cyan", 0, 255, 255},
	{"darkgray", 169, 169, 169},
	{"darkgreen", 0, 100, 0},
	{"darkgrey", 169, 169, 169},
	{"darkred", 139, 0, 0},
	{"fuchsia", 255, 0, 255},
	{"gold", 255, 215, 0},
	{"gray", 128, 128, 128},
	{"green", 0, 128, 0},
	{"grey", 128, 128, 128},
	{"lightgray", 211, 211, 211},
	{"lightgrey", 211, 211, 211},
	{"lime", 0, 255, 0},
	{"magenta", 255, 0, 255},
	{"maroon", 128, 0, 0},
	{"navy", 0, 0, 128},
	{"olive", 128, 128, 0},
	{"orange", 255, 165, 0},
	{"pink", 255, 192, 203},
	{"purple", 128, 0, 128},
	{"red", 255, 0, 0},
	{"silver", 192, 192, 192},
	{"teal", 0, 128, 128},
	{"white", 255, 255, 255},
	{"yellow", 255, 255, 0},
};


// Returns -1 for anything but a hex digit, which callers test before they use the value.
int
HexDigit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

} // namespace


// Rounds to the nearest byte and clamps: 127.5 gives 128, 300 gives 255. The negated test also
// sends NaN to 0, ahead of the cast.
uint8
ToByte(double value)
{
	if (!(value > 0))
		return 0;
	if (value >= 255)
		return 255;
	return (uint8)std::lround(value);
}


// Parses a colour value; false if it is not one.
bool
ParseColor(const std::string& input, Color* color)
{
	std::string text = Trim(input);
	if (text.empty())
		return false;
	if (text[0] == '#') {
		int digits[6];
		// The length is checked before the loop, as digits holds six entries.
		size_t count = text.size() - 1;
		if (count != 3 && count != 6)
			return false;
		for (size_t i = 0; i < count; i++) {
			digits[i] = HexDigit(text[i + 1]);
			if (digits[i] < 0)
				return false;
		}
		if (count == 3) {
			// Doubles the digit: a is 10, and 10 * 17 = 170 = 0xaa.
			color->red = digits[0] * 17;
			color->green = digits[1] * 17;
			color->blue = digits[2] * 17;
		} else {
			color->red = digits[0] * 16 + digits[1];
			color->green = digits[2] * 16 + digits[3];
			color->blue = digits[4] * 16 + digits[5];
		}
		color->alpha = 255;
		return true;
	}
	std::string lower = Lower(text);
	if (lower.compare(0, 4, "rgb(") == 0 || lower.compare(0, 5, "rgba(") == 0) {
		// In both accepted prefixes index 3 exists: it is '(' or 'a'.
		bool hasAlpha = lower[3] == 'a';
		Scanner scanner(lower.c_str() + (hasAlpha ? 5 : 4));
		double channels[4] = {0, 0, 0, 1};
		int count = hasAlpha ? 4 : 3;
		for (int i = 0; i < count; i++) {
			scanner.SkipSpace();
			if (!scanner.Number(&channels[i]))
				return false;
			if (scanner.Peek() == '%') {
				scanner.Advance();
				// Colours scale to 255 and alpha to 1, so 50% becomes 127.5 or 0.5.
				channels[i] = i < 3 ? channels[i] * 255 / 100 : channels[i] / 100;
			}
			scanner.SkipSpace();
			if (i + 1 < count) {
				if (scanner.Peek() != ',')
					return false;
				scanner.Advance();
			}
		}
		if (scanner.Peek() != ')')
			return false;
		// Nothing but space may follow the bracket. The colour is written after this check, so a
		// rejected value leaves it untouched.
		scanner.Advance();
		scanner.SkipSpace();
		if (!scanner.AtEnd())
			return false;
		color->red = ToByte(channels[0]);
		color->green = ToByte(channels[1]);
		color->blue = ToByte(channels[2]);
		color->alpha = ToByte(std::clamp(channels[3], 0.0, 1.0) * 255);
		return true;
	}
	for (const NamedColor& named : kNamedColors) {
		if (lower == named.name) {
			*color = Color{named.red, named.green, named.blue, 255};
			return true;
		}
	}
	return false;
}

} // namespace svg
} // namespace icon
