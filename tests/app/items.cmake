# BMessage item storage: edits inside a field, nested data checked once.
add_executable(message_items_test ${CMAKE_CURRENT_LIST_DIR}/MessageItemsTest.cpp)
target_link_libraries(message_items_test PRIVATE be_app GTest::gtest_main)
tolm_warnings(message_items_test)
gtest_discover_tests(message_items_test TEST_PREFIX "message.")
