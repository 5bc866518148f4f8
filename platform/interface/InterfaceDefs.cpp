/*
 * Holds the toolkit's fixed colours as a constant table from colour role to RGB value, and
 * lightens or darkens a colour one channel at a time while keeping its alpha.
 */
#include <InterfaceDefs.h>

#include <Point.h>


rgb_color
ui_color(color_which which)
{
	switch (which) {
		case B_PANEL_BACKGROUND_COLOR:
			return make_color(216, 216, 216);
		case B_PANEL_TEXT_COLOR:
		case B_DOCUMENT_TEXT_COLOR:
		case B_CONTROL_TEXT_COLOR:
			return make_color(0, 0, 0);
		case B_DOCUMENT_BACKGROUND_COLOR:
		case B_SHINE_COLOR:
			return make_color(255, 255, 255);
		case B_CONTROL_BACKGROUND_COLOR:
			return make_color(245, 245, 245);
		case B_CONTROL_BORDER_COLOR:
			return make_color(0, 0, 0);
		case B_CONTROL_HIGHLIGHT_COLOR:
			return make_color(102, 152, 203);
		case B_NAVIGATION_BASE_COLOR:
			return make_color(0, 0, 229);
		case B_SHADOW_COLOR:
			return make_color(0, 0, 0);
		default:
			return make_color(0, 0, 0);
	}
}


static uint8
tint_channel(uint8 value, float tint)
{
	// A tint of 1.0 keeps the value, 0.0 gives white and 2.0 gives black: 216 at 1.2 becomes 216 *
	// 0.8 = 172.8, stored as 173.
	float result;
	if (tint < 1.0f)
		result = value + (255 - value) * (1.0f - tint);
	else
		result = value * (2.0f - tint);
	// Tints below 0 or above 2 overshoot the channel; the cast to uint8 needs the value back in
	// range.
	if (result < 0)
		result = 0;
	if (result > 255)
		result = 255;
	return (uint8)(result + 0.5f);
}


rgb_color
tint_color(rgb_color color, float tint)
{
	return make_color(tint_channel(color.red, tint),
		tint_channel(color.green, tint), tint_channel(color.blue, tint),
		color.alpha);
}


// Declared with BPoint; defined here with the rest of the kit's constants.
const BPoint B_ORIGIN(0, 0);
