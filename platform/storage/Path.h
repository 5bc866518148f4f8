#ifndef _PATH_H
#define _PATH_H

#include <SupportDefs.h>

struct entry_ref;

// An absolute path, kept normalised: no "." or ".." elements, no doubled
// or trailing slashes. Normalising is done on the text; links are not
// followed.
class BPath {
public:
								BPath();
								BPath(const BPath& path);
								BPath(const entry_ref* ref);
								BPath(const char* dir, const char* leaf = NULL,
									bool normalize = false);
	virtual						~BPath();

			status_t			InitCheck() const;

			status_t			SetTo(const entry_ref* ref);
			status_t			SetTo(const char* path, const char* leaf = NULL,
									bool normalize = false);
			void				Unset();

			status_t			Append(const char* path,
									bool normalize = false);

			// NULL when the object holds no path.
			const char*			Path() const;
			const char*			Leaf() const;
			// The parent directory; path may be this object itself.
			// B_ENTRY_NOT_FOUND for the root.
			status_t			GetParent(BPath* path) const;

			bool				operator==(const BPath& item) const;
			bool				operator==(const char* path) const;
			bool				operator!=(const BPath& item) const;
			bool				operator!=(const char* path) const;
			BPath&				operator=(const BPath& item);
			BPath&				operator=(const char* path);

private:
			status_t			_Set(char* path);

			char*				fName;
			status_t			fCStatus;
};

#endif // _PATH_H
