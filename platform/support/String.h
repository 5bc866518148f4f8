/*
 * Declares a mutable byte string whose whole state is one std::string. Mutators return BString&,
 * so calls can be chained on one object. Text arguments mostly come in two forms, const BString&
 * and const char*, so a literal binds directly without a temporary BString. A copy constructor and
 * copy assignment are declared but no move operations, so moving a BString copies it.
 */
#ifndef _B_STRING_H
#define _B_STRING_H

#include <SupportDefs.h>

#include <string>

// A byte string. String() is never NULL; a NULL source gives the empty
// string. Lengths and offsets count bytes.
class BString {
public:
								BString();
								// Not explicit, so a literal converts where a BString is expected,
								// as "next" does for ImageButton's iconName.
								BString(const char* string);
								BString(const char* string, int32 maxLength);
								BString(const BString& other);
								~BString();

			const char*			String() const;
			int32				Length() const;
			bool				IsEmpty() const;
			char				ByteAt(int32 index) const;
			// Returns the byte by value, so s[0] = 'x' does not compile.
			char				operator[](int32 index) const;

			BString&			operator=(const BString& other);
			BString&			operator=(const char* string);
			// An int narrows to this overload: s = 65 assigns the char 'A', while s << 65 picks
			// the int overload.
			BString&			operator=(char c);

			BString&			SetTo(const char* string);
			BString&			SetTo(const char* string, int32 maxLength);
			BString&			SetTo(const BString& other);
			BString&			SetTo(char c, int32 count);

			BString&			Truncate(int32 newLength, bool lazy = true);

			BString&			Append(const BString& other);
			BString&			Append(const char* string);
			BString&			Append(const char* string, int32 length);
			BString&			Append(char c, int32 count);
			BString&			Prepend(const char* string);
			BString&			Prepend(const BString& other);

			BString&			operator+=(const BString& other);
			BString&			operator+=(const char* string);
			BString&			operator+=(char c);

			BString&			operator<<(const char* string);
			BString&			operator<<(const BString& other);
			BString&			operator<<(char c);
			// int32 is long on 32-bit x86 and int elsewhere, so both types need an overload to
			// keep streaming an int32 unambiguous. An int8 promotes to int and lands here, not in
			// the char overload.
			BString&			operator<<(int value);
			BString&			operator<<(unsigned int value);
			BString&			operator<<(long value);
			BString&			operator<<(unsigned long value);
			BString&			operator<<(long long value);
			BString&			operator<<(unsigned long long value);
			BString&			operator<<(float value);
			BString&			operator<<(double value);

			// Offsets of the first match, or B_ERROR when there is none.
			int32				FindFirst(const BString& string) const;
			int32				FindFirst(const char* string) const;
			int32				FindFirst(const BString& string,
									int32 fromOffset) const;
			int32				FindFirst(const char* string,
									int32 fromOffset) const;
			int32				FindFirst(char c) const;
			int32				FindFirst(char c, int32 fromOffset) const;
			int32				FindLast(const char* string) const;
			int32				FindLast(char c) const;
			int32				IFindFirst(const BString& string) const;
			int32				IFindFirst(const char* string) const;
			int32				IFindFirst(const char* string,
									int32 fromOffset) const;

			BString&			ToLower();
			BString&			ToUpper();

			// Byte-wise, like strcmp: <0, 0 or >0.
			int					Compare(const BString& other) const;
			int					Compare(const char* string) const;
			int					Compare(const BString& other,
									int32 length) const;
			int					Compare(const char* string,
									int32 length) const;
			int					ICompare(const BString& other) const;
			int					ICompare(const char* string) const;

			bool				operator==(const BString& other) const;
			bool				operator!=(const BString& other) const;
			bool				operator<(const BString& other) const;
			bool				operator<=(const BString& other) const;
			bool				operator>(const BString& other) const;
			bool				operator>=(const BString& other) const;
			bool				operator==(const char* string) const;
			bool				operator!=(const char* string) const;
			bool				operator<(const char* string) const;
			bool				operator<=(const char* string) const;
			bool				operator>(const char* string) const;
			bool				operator>=(const char* string) const;

private:
			// Pattern length, start offset and case handling are all parameters, so one forward
			// search can serve both FindFirst() and IFindFirst().
			int32				_FindFirst(const char* string, int32 length,
									int32 fromOffset,
									bool ignoreCase) const;

private:
			// Changing or destroying this string invalidates pointers into its buffer.
			std::string			fString;
};

// Free functions, because the members need a BString on the left. Only these three exist: for "a"
// > s, write s < "a".
bool operator==(const char* string, const BString& other);
bool operator!=(const char* string, const BString& other);
bool operator<(const char* string, const BString& other);

#endif // _B_STRING_H
