/*
 * Registers the shared application environment with gtest, then runs the tests.
 */
#include <gtest/gtest.h>

#include "TestApplication.h"


int
main(int argc, char** argv)
{
	::testing::InitGoogleTest(&argc, argv);
	::testing::AddGlobalTestEnvironment(new TestApplicationEnvironment);
	return RUN_ALL_TESTS();
}
