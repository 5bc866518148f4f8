/*
 * Renders vector icons from the application's resources and finds the executable's directory.
 */
#include "Tools.h"

#include <Application.h>
#include <Bitmap.h>
#include <IconUtils.h>
#include <Path.h>
#include <Resources.h>
#include <Roster.h>


BBitmap*
LoadBitmap(const BString& iconName, int size)
{
	BResources* resources = BApplication::AppResources();
	if (resources == NULL)
		return NULL;

	size_t dataSize = 0;
	const void* data = resources->LoadResource('HVIF', iconName.String(),
		&dataSize);

	BBitmap* result = NULL;
	// Bounds are inclusive: size 16 gives 17 by 17 pixels.
	BBitmap* bitmap = new BBitmap(BRect(0, 0, size, size), B_RGBA32, false,
		false);
	if (bitmap->InitCheck() != B_OK)
		delete bitmap;
	else if (BIconUtils::GetVectorIcon((const uint8*)data, dataSize, bitmap)
			!= B_OK)
		delete bitmap;
	else
		result = bitmap;

	resources->RemoveResource(data);
	return result;
}


BString
GetAppPath()
{
	app_info info;
	be_app->GetAppInfo(&info);
	BPath path(&info.ref);
	// Strips the last component in place: /apps/demo/run becomes /apps/demo.
	path.GetParent(&path);
	// The BString keeps its own copy, since path ends with this function.
	return BString(path.Path());
}
