/*
 * Cuts the white space that IsSpace() knows from both ends of a text, and lowers ASCII letters
 * without asking the locale.
 */
#include "icon/SvgText.h"

namespace icon {
namespace svg {

std::string
Trim(const std::string& s)
{
	size_t begin = 0, end = s.size();
	while (begin < end && IsSpace(s[begin]))
		begin++;
	while (end > begin && IsSpace(s[end - 1]))
		end--;
	return s.substr(begin, end - begin);
}


std::string
Lower(std::string s)
{
	for (char& c : s) {
		if (c >= 'A' && c <= 'Z')
			c = c - 'A' + 'a';
	}
	return s;
}

} // namespace svg
} // namespace icon
