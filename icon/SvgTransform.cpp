// The transform attribute: a list of matrix, translate, scale, rotate and
// skew steps, composed left to right.

#include "icon/SvgCompilerPrivate.h"
#include "icon/SvgText.h"

#include <cmath>

namespace icon {
namespace svg {

// Each turn of the loop reads one step, checks its argument count and multiplies it into the
// result. Empty text returns the default Matrix.
Matrix
Compiler::_ParseTransform(const pugi::xml_node& node, const char* text)
{
	Matrix result;
	Scanner scanner(text);
	scanner.SkipSpace();
	while (!scanner.AtEnd()) {
		static const struct {
			const char*	name;
			int			minArguments;
			int			maxArguments;
		} kKinds[] = {
			{"matrix", 6, 6}, {"translate", 1, 2}, {"scale", 1, 2},
			{"rotate", 1, 3}, {"skewX", 1, 1}, {"skewY", 1, 1}
		};
		int kind = -1;
		for (int i = 0; i < 6; i++) {
			// No name in the table begins another, so the order of the tries does not matter.
			if (scanner.Match(kKinds[i].name)) {
				kind = i;
				break;
			}
		}
		// kind indexes kKinds further down, so this relies on _Fail() not returning.
		if (kind < 0)
			_Fail(node, std::string("bad transform \"") + text + "\"");
		scanner.SkipSpace();
		if (scanner.Peek() != '(')
			_Fail(node, std::string("bad transform \"") + text + "\"");
		scanner.Advance();
		double arguments[6];
		int count = 0;
		scanner.SkipSpace();
		while (scanner.Peek() != ')') {
			// The count is tested first, so a seventh number is never stored. A missing ")" ends
			// here too, because Peek() gives '\0' at the end and Number() then fails.
			if (count == 6 || !scanner.Number(&arguments[count]))
				_Fail(node, std::string("bad transform \"") + text + "\"");
			count++;
			scanner.SkipCommaSpace();
		}
		scanner.Advance();
		// rotate takes an angle alone or an angle with both centre coordinates, which the table's
		// range cannot express.
		if (count < kKinds[kind].minArguments
			|| count > kKinds[kind].maxArguments
			|| (kind == 3 && count == 2)) {
			_Fail(node, std::string("wrong number of arguments to ")
				+ kKinds[kind].name + " in \"" + text + "\"");
		}

		Matrix step;
		switch (kind) {
			case 0:
				step = MakeMatrix(arguments[0], arguments[1], arguments[2],
					arguments[3], arguments[4], arguments[5]);
				break;
			case 1:
				step = MakeMatrix(1, 0, 0, 1, arguments[0],
					count > 1 ? arguments[1] : 0);
				break;
			case 2:
				// One factor scales both axes, while a lone translate argument leaves y at 0.
				step = MakeMatrix(arguments[0], 0, 0,
					count > 1 ? arguments[1] : arguments[0], 0, 0);
				break;
			case 3:
			{
				double angle = arguments[0] * kPi / 180;
				double c = std::cos(angle), s = std::sin(angle);
				step = MakeMatrix(c, s, -s, c, 0, 0);
				if (count == 3) {
					double cx = arguments[1], cy = arguments[2];
					// Rightmost first: the centre moves to the origin, the rotation follows, then
					// the centre moves back.
					step = Multiply(MakeMatrix(1, 0, 0, 1, cx, cy),
						Multiply(step, MakeMatrix(1, 0, 0, 1, -cx, -cy)));
				}
				break;
			}
			case 4:
				step = MakeMatrix(1, 0, std::tan(arguments[0] * kPi / 180), 1,
					0, 0);
				break;
			case 5:
				step = MakeMatrix(1, std::tan(arguments[0] * kPi / 180), 0, 1,
					0, 0);
				break;
		}
		// A new step goes on the right and so acts on points before the earlier ones:
		// "translate(10) scale(2)" takes x = 1 to 2, then to 12.
		result = Multiply(result, step);
		scanner.SkipCommaSpace();
	}
	return result;
}

} // namespace svg
} // namespace icon
