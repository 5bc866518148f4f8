#ifndef TESTS_PRIVATE_ACCESS_H
#define TESTS_PRIVATE_ACCESS_H

// Reaches a class's private members from a test without touching the class:
// an explicit instantiation may name a private member, and the friend
// function it defines hands the member pointer out. Each tag declares the
// friend so that a call finds it through the tag.
//
//	struct BitmapOf {
//		typedef BBitmap* ImageButton::*type;
//		friend type private_member(BitmapOf);
//	};
//	template struct PrivateMember<BitmapOf, &ImageButton::fBitmap>;
//	... button.*private_member(BitmapOf()) ...

template<typename Tag, typename Tag::type Member>
struct PrivateMember {
	friend typename Tag::type private_member(Tag) { return Member; }
};

#endif // TESTS_PRIVATE_ACCESS_H
