# The interface kit: layouts on their own, then windows, views and buttons
# on the headless display (threaded, so labelled window).
add_executable(interface_layout_test GroupLayoutTest.cpp)
target_link_libraries(interface_layout_test PRIVATE be GTest::gtest_main)
tolm_warnings(interface_layout_test)
gtest_discover_tests(interface_layout_test)

add_executable(interface_window_test WindowTest.cpp)
target_include_directories(interface_window_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(interface_window_test PRIVATE be be_headless GTest::gtest_main)
tolm_warnings(interface_window_test)
gtest_discover_tests(interface_window_test PROPERTIES LABELS window TIMEOUT 120)
