# Drawing with patterns, on the headless display (threaded, label window).
add_executable(interface_pattern_test PatternTest.cpp)
target_include_directories(interface_pattern_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(interface_pattern_test PRIVATE be be_headless GTest::gtest_main)
tolm_warnings(interface_pattern_test)
gtest_discover_tests(interface_pattern_test PROPERTIES LABELS window TIMEOUT 120)
