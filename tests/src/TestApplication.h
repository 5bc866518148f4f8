#ifndef TESTS_TEST_APPLICATION_H
#define TESTS_TEST_APPLICATION_H

#include <Application.h>

#include <gtest/gtest.h>

// be_app for tests that need one but never run it.
class TestApplicationEnvironment : public ::testing::Environment {
public:
	void SetUp() override
	{
		fApplication = new BApplication("application/x-vnd.tolm-test");
	}

	void TearDown() override
	{
		delete fApplication;
	}

private:
	BApplication* fApplication = nullptr;
};

#endif // TESTS_TEST_APPLICATION_H
