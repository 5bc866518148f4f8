/*
 * Character tests, trimming and a cursor for the text of SVG attributes. A Scanner walks one
 * string from front to end, and its callers alternate between skipping separators and reading a
 * value. Number(), Flag() and Match() move the cursor only when they succeed, so a failed try
 * leaves the place free for another reading.
 */
#ifndef ICON_SVG_TEXT_H
#define ICON_SVG_TEXT_H

// Reading SVG attribute text: white space, case, and number lists.

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace icon {
namespace svg {

inline bool
IsSpace(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}


std::string Trim(const std::string& s);
std::string Lower(std::string s);


// A cursor over number lists: path data, points, transforms, viewBox.
class Scanner {
public:
	// The scanner points into the text and copies nothing, so the text must outlive it.
	Scanner(const char* text)
		: fPos(text), fEnd(text + strlen(text)) {}

	bool AtEnd() const { return fPos >= fEnd; }
	char Peek() const { return fPos < fEnd ? *fPos : '\0'; }
	void Advance() { if (fPos < fEnd) fPos++; }

	void SkipSpace()
	{
		while (fPos < fEnd && IsSpace(*fPos))
			fPos++;
	}

	void SkipCommaSpace()
	{
		SkipSpace();
		// One comma at most: in "1,,2" the second comma stays and makes the next Number() fail.
		if (fPos < fEnd && *fPos == ',') {
			fPos++;
			SkipSpace();
		}
	}

	// SVG's number grammar only: no hex, inf or nan.
	bool Number(double* value)
	{
		const char* p = fPos;
		if (p < fEnd && (*p == '+' || *p == '-'))
			p++;
		const char* digits = p;
		while (p < fEnd && *p >= '0' && *p <= '9')
			p++;
		// Digits on either side of the point are enough: "5." and ".5" pass, "." does not.
		bool any = p > digits;
		if (p < fEnd && *p == '.') {
			const char* fraction = ++p;
			while (p < fEnd && *p >= '0' && *p <= '9')
				p++;
			any = any || p > fraction;
		}
		if (!any)
			return false;
		if (p < fEnd && (*p == 'e' || *p == 'E')) {
			const char* q = p + 1;
			if (q < fEnd && (*q == '+' || *q == '-'))
				q++;
			const char* exponent = q;
			while (q < fEnd && *q >= '0' && *q <= '9')
				q++;
			// An "e" without digits is not part of the number: "2em" reads as 2 and leaves "em".
			if (q > exponent)
				p = q;
		}
		const char* start = fPos;
		// std::from_chars() accepts a minus sign but no plus sign.
		if (*start == '+')
			start++;
		double result = 0;
		std::from_chars_result r = std::from_chars(start, p, result);
		if (r.ec != std::errc() || r.ptr != p || !std::isfinite(result))
			return false;
		*value = result;
		fPos = p;
		return true;
	}

	bool Flag(bool* value)
	{
		// Takes a single character, so the packed arc flags "01" read as two flags.
		if (fPos < fEnd && (*fPos == '0' || *fPos == '1')) {
			*value = *fPos == '1';
			fPos++;
			return true;
		}
		return false;
	}

	bool Match(const char* word)
	{
		size_t length = strlen(word);
		if ((size_t)(fEnd - fPos) >= length && strncmp(fPos, word, length) == 0) {
			fPos += length;
			return true;
		}
		return false;
	}

	std::string Rest() const { return std::string(fPos, fEnd); }

private:
	const char*	fPos;
	const char*	fEnd;
};

} // namespace svg
} // namespace icon

#endif // ICON_SVG_TEXT_H
