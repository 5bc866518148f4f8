/*
 * Builds a mutable byte string on a std::string, fString, with offsets and lengths given as int32
 * byte counts. Methods that change the text return the object itself, so calls can be chained; the
 * number operators widen their value, print it into a local buffer and hand the text to Append().
 * Forward substring searches end in _FindFirst(), while single-byte and backward searches use
 * those of std::string. The ordering operators rest on Compare(), which reduces its result to -1,
 * 0 or 1. Null text counts as empty when set or compared, but makes a search return B_BAD_VALUE.
 */
#include "String.h"

#include <stdio.h>
#include <string.h>


// Folds A to Z only, whatever the locale, so the bytes of multi-byte UTF-8 characters pass through
// unchanged.
static inline char
ascii_lower(char c)
{
	return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}


static inline char
ascii_upper(char c)
{
	return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}


// Length of string, but at most maxLength bytes; a negative maxLength means
// the whole string.
static size_t
bounded_length(const char* string, int32 maxLength)
{
	if (string == NULL)
		return 0;
	if (maxLength < 0)
		return strlen(string);
	// strnlen() stops after maxLength bytes, so a string cut this way needs no terminator: "hello"
	// with 3 gives 3, "hi" with 5 gives 2.
	return strnlen(string, (size_t)maxLength);
}


static int
clamp_compare(int result)
{
	return result < 0 ? -1 : (result > 0 ? 1 : 0);
}


BString::BString()
{
}


BString::BString(const char* string)
	:
	fString(string != NULL ? string : "")
{
}


BString::BString(const char* string, int32 maxLength)
	:
	fString(string != NULL ? string : "", bounded_length(string, maxLength))
{
}


BString::BString(const BString& other)
	:
	fString(other.fString)
{
}


BString::~BString()
{
}


// The pointer refers to fString's own buffer; a later change to this string can invalidate it.
const char*
BString::String() const
{
	return fString.c_str();
}


int32
BString::Length() const
{
	return (int32)fString.size();
}


bool
BString::IsEmpty() const
{
	return fString.empty();
}


// An index outside the string yields 0 instead of failing, so a scan may stop on 0 unless the text
// itself contains zero bytes.
char
BString::ByteAt(int32 index) const
{
	if (index < 0 || index >= Length())
		return 0;
	return fString[(size_t)index];
}


char
BString::operator[](int32 index) const
{
	return ByteAt(index);
}


BString&
BString::operator=(const BString& other)
{
	if (this != &other)
		fString = other.fString;
	return *this;
}


BString&
BString::operator=(const char* string)
{
	return SetTo(string);
}


BString&
BString::operator=(char c)
{
	return SetTo(c, 1);
}


BString&
BString::SetTo(const char* string)
{
	return SetTo(string, -1);
}


BString&
BString::SetTo(const char* string, int32 maxLength)
{
	// Copy first: string may point into our own buffer.
	std::string copy(string != NULL ? string : "",
		bounded_length(string, maxLength));
	fString.swap(copy);
	return *this;
}


BString&
BString::SetTo(const BString& other)
{
	return *this = other;
}


// A count of zero or less empties the string, whereas Append(char, int32) then leaves it alone.
BString&
BString::SetTo(char c, int32 count)
{
	fString.assign(count > 0 ? (size_t)count : 0, c);
	return *this;
}


// Only ever shortens: a negative length empties the string, and one beyond the end changes
// nothing. The cut is by bytes and can split a UTF-8 character.
BString&
BString::Truncate(int32 newLength, bool /*lazy*/)
{
	if (newLength < 0)
		newLength = 0;
	if (newLength < Length())
		fString.resize((size_t)newLength);
	return *this;
}


BString&
BString::Append(const BString& other)
{
	fString.append(other.fString);
	return *this;
}


BString&
BString::Append(const char* string)
{
	return Append(string, -1);
}


BString&
BString::Append(const char* string, int32 length)
{
	if (string != NULL && length != 0) {
		// The copy is complete before fString grows, so string may point into this object's own
		// buffer. A negative length takes the whole string.
		std::string copy(string, bounded_length(string, length));
		fString.append(copy);
	}
	return *this;
}


BString&
BString::Append(char c, int32 count)
{
	if (count > 0)
		fString.append((size_t)count, c);
	return *this;
}


BString&
BString::Prepend(const char* string)
{
	if (string != NULL) {
		std::string copy(string);
		fString.insert(0, copy);
	}
	return *this;
}


BString&
BString::Prepend(const BString& other)
{
	// Copying first keeps the source intact when a string is prepended to itself: "ab" becomes
	// "abab".
	std::string copy(other.fString);
	fString.insert(0, copy);
	return *this;
}


BString&
BString::operator+=(const BString& other)
{
	return Append(other);
}


BString&
BString::operator+=(const char* string)
{
	return Append(string);
}


BString&
BString::operator+=(char c)
{
	fString.push_back(c);
	return *this;
}


BString&
BString::operator<<(const char* string)
{
	return Append(string);
}


BString&
BString::operator<<(const BString& other)
{
	return Append(other);
}


BString&
BString::operator<<(char c)
{
	return *this += c;
}


BString&
BString::operator<<(int value)
{
	return *this << (long long)value;
}


BString&
BString::operator<<(unsigned int value)
{
	return *this << (unsigned long long)value;
}


BString&
BString::operator<<(long value)
{
	return *this << (long long)value;
}


BString&
BString::operator<<(unsigned long value)
{
	return *this << (unsigned long long)value;
}


BString&
BString::operator<<(long long value)
{
	// The longest 64-bit values take 20 characters, sign included, so 32 bytes leave room for the
	// terminator.
	char buffer[32];
	int length = snprintf(buffer, sizeof(buffer), "%lld", value);
	return Append(buffer, length);
}


BString&
BString::operator<<(unsigned long long value)
{
	char buffer[32];
	int length = snprintf(buffer, sizeof(buffer), "%llu", value);
	return Append(buffer, length);
}


BString&
BString::operator<<(float value)
{
	return *this << (double)value;
}


BString&
BString::operator<<(double value)
{
	// Two decimals, like the platform; the buffer holds any double.
	char buffer[400];
	int length = snprintf(buffer, sizeof(buffer), "%.2f", value);
	if (length < 0)
		return *this;
	// snprintf() returns the length the full text would have, so the cap keeps Append() within
	// what was actually written.
	return Append(buffer, min_c(length, (int)sizeof(buffer) - 1));
}


// Tries each start offset in turn and returns the first where all length bytes match, or B_ERROR.
// In "abcabc", "ca" from offset 1 fails at 1 and matches at 2. The length is passed in, so zero
// bytes in a BString pattern are compared like others.
int32
BString::_FindFirst(const char* string, int32 length, int32 fromOffset,
	bool ignoreCase) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	// An offset equal to Length() is allowed: an empty pattern matches there.
	if (fromOffset < 0 || fromOffset > Length())
		return B_ERROR;
	size_t end = fString.size();
	size_t needle = (size_t)length;
	// Checked by subtraction, which can't wrap because fromOffset is at most end; a pattern longer
	// than the remaining text ends the search here.
	if (needle > end - (size_t)fromOffset)
		return B_ERROR;
	for (size_t i = (size_t)fromOffset; i + needle <= end; i++) {
		size_t j = 0;
		if (ignoreCase) {
			while (j < needle
				&& ascii_lower(fString[i + j]) == ascii_lower(string[j]))
				j++;
		} else {
			while (j < needle && fString[i + j] == string[j])
				j++;
		}
		if (j == needle)
			return (int32)i;
	}
	return B_ERROR;
}


int32
BString::FindFirst(const BString& string) const
{
	return _FindFirst(string.String(), string.Length(), 0, false);
}


int32
BString::FindFirst(const char* string) const
{
	return FindFirst(string, 0);
}


int32
BString::FindFirst(const BString& string, int32 fromOffset) const
{
	return _FindFirst(string.String(), string.Length(), fromOffset, false);
}


int32
BString::FindFirst(const char* string, int32 fromOffset) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	return _FindFirst(string, (int32)strlen(string), fromOffset, false);
}


int32
BString::FindFirst(char c) const
{
	return FindFirst(c, 0);
}


int32
BString::FindFirst(char c, int32 fromOffset) const
{
	// Unlike the substring search, an offset equal to Length() is refused, as no byte is left to
	// match.
	if (fromOffset < 0 || fromOffset >= Length())
		return B_ERROR;
	size_t found = fString.find(c, (size_t)fromOffset);
	return found == std::string::npos ? (int32)B_ERROR : (int32)found;
}


int32
BString::FindLast(const char* string) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	// Finds the last start position: "abc" in "abcabc" gives 3. An empty pattern gives Length(),
	// where FindFirst() gives 0.
	size_t found = fString.rfind(string);
	return found == std::string::npos ? (int32)B_ERROR : (int32)found;
}


int32
BString::FindLast(char c) const
{
	size_t found = fString.rfind(c);
	return found == std::string::npos ? (int32)B_ERROR : (int32)found;
}


int32
BString::IFindFirst(const BString& string) const
{
	return _FindFirst(string.String(), string.Length(), 0, true);
}


int32
BString::IFindFirst(const char* string) const
{
	return IFindFirst(string, 0);
}


int32
BString::IFindFirst(const char* string, int32 fromOffset) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	return _FindFirst(string, (int32)strlen(string), fromOffset, true);
}


BString&
BString::ToLower()
{
	for (char& c : fString)
		c = ascii_lower(c);
	return *this;
}


BString&
BString::ToUpper()
{
	for (char& c : fString)
		c = ascii_upper(c);
	return *this;
}


int
BString::Compare(const BString& other) const
{
	return clamp_compare(fString.compare(other.fString));
}


int
BString::Compare(const char* string) const
{
	return clamp_compare(fString.compare(string != NULL ? string : ""));
}


int
BString::Compare(const BString& other, int32 length) const
{
	return Compare(other.String(), length);
}


// Compares at most length bytes and stops at a zero byte, so "apple" and "apricot" are equal for
// length 2. A length of zero or less compares nothing and reports equality.
int
BString::Compare(const char* string, int32 length) const
{
	if (length <= 0)
		return 0;
	return clamp_compare(strncmp(String(), string != NULL ? string : "",
		(size_t)length));
}


int
BString::ICompare(const BString& other) const
{
	return ICompare(other.String());
}


// Orders by lower-cased bytes, which can differ from Compare(): "A" sorts before "_" there (65
// against 95) but after it here (97 against 95).
int
BString::ICompare(const char* string) const
{
	if (string == NULL)
		string = "";
	// Read as unsigned, bytes from 128 up sort after ASCII even where char is signed.
	const unsigned char* a = (const unsigned char*)String();
	const unsigned char* b = (const unsigned char*)string;
	while (true) {
		unsigned char ca = (unsigned char)ascii_lower((char)*a);
		unsigned char cb = (unsigned char)ascii_lower((char)*b);
		if (ca != cb)
			return ca < cb ? -1 : 1;
		// Reached only when both bytes are equal, so zero means both strings ended together. If
		// one ends earlier, its terminator differs from the other's byte and the loop has already
		// returned: "AB" against "abc" gives -1.
		if (ca == 0)
			return 0;
		a++;
		b++;
	}
}


bool
BString::operator==(const BString& other) const
{
	return fString == other.fString;
}


bool
BString::operator!=(const BString& other) const
{
	return fString != other.fString;
}


bool
BString::operator<(const BString& other) const
{
	return Compare(other) < 0;
}


bool
BString::operator<=(const BString& other) const
{
	return Compare(other) <= 0;
}


bool
BString::operator>(const BString& other) const
{
	return Compare(other) > 0;
}


bool
BString::operator>=(const BString& other) const
{
	return Compare(other) >= 0;
}


// Goes through Compare(), so a null pointer equals an empty string.
bool
BString::operator==(const char* string) const
{
	return Compare(string) == 0;
}


bool
BString::operator!=(const char* string) const
{
	return Compare(string) != 0;
}


bool
BString::operator<(const char* string) const
{
	return Compare(string) < 0;
}


bool
BString::operator<=(const char* string) const
{
	return Compare(string) <= 0;
}


bool
BString::operator>(const char* string) const
{
	return Compare(string) > 0;
}


bool
BString::operator>=(const char* string) const
{
	return Compare(string) >= 0;
}


bool
operator==(const char* string, const BString& other)
{
	return other == string;
}


bool
operator!=(const char* string, const BString& other)
{
	return other != string;
}


// Swaps the operands, so the comparison has to turn round too: "a" < BString("b") asks whether "b"
// is greater than "a".
bool
operator<(const char* string, const BString& other)
{
	return other > string;
}
