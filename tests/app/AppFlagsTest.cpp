/*
 * Checks that GetAppInfo() reports the flags stored in the test's own executable.
 */
#include <Application.h>
#include <Roster.h>

#include <gtest/gtest.h>


// The executable carries app_flags B_SINGLE_LAUNCH | B_BACKGROUND_APP.
TEST(AppFlagsTest, GetAppInfoReportsTheExecutablesFlags)
{
	BApplication application("application/x-vnd.tolm.app-flags-test");
	app_info info;
	ASSERT_EQ(application.GetAppInfo(&info), B_OK);
	EXPECT_EQ(info.flags, (uint32)(B_SINGLE_LAUNCH | B_BACKGROUND_APP));
	// The mask drops the B_BACKGROUND_APP bit and leaves the launch mode.
	EXPECT_EQ(info.flags & B_LAUNCH_MASK, (uint32)B_SINGLE_LAUNCH);
}
