#ifndef RESOURCE_LISTING_H
#define RESOURCE_LISTING_H

// The tables listres and xres -l print, in the platform's tools' layout, so
// that scripts reading either see the same text.

#include <Resources.h>

#include <stdio.h>

#include <string>


// listres's type column: a word for the common codes, else 'CCCC' (an
// unprintable byte as '.'), else 0x%08x when two or more are unprintable.
std::string listres_type(type_code type);

// "File: PATH", the header and one row per resource; returns the sum of
// the resources' sizes.
unsigned long long print_listres_table(FILE* out, const char* path,
	BResources& resources);

// "\nPATH resources:\n\n", the header and one row per resource.
void print_xres_table(FILE* out, const char* path,
	BResources& resources);

#endif // RESOURCE_LISTING_H
