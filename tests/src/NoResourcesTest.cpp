/*
 * Confirms that AppResources is null, then that LoadBitmap answers with null in that state.
 */
#include <Application.h>
#include <Bitmap.h>

#include <gtest/gtest.h>

#include "Tools.h"


// This executable carries no resources.
TEST(LoadBitmapWithoutResources, GivesNull)
{
	EXPECT_EQ(BApplication::AppResources(), nullptr);
	EXPECT_EQ(LoadBitmap("next", 31), nullptr);
	EXPECT_EQ(LoadBitmap("", 0), nullptr);
}
