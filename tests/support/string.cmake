# BString: the text type of the support kit.
add_executable(string_test ${CMAKE_CURRENT_LIST_DIR}/StringTest.cpp)
target_link_libraries(string_test PRIVATE be_support GTest::gtest_main)
tolm_warnings(string_test)
gtest_discover_tests(string_test TEST_PREFIX "support.")
