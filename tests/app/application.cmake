# The application kit: loopers and the application object. Run goes through
# the headless display's loop, so these run threads (label window).
add_executable(app_kit_test ApplicationTest.cpp)
target_link_libraries(app_kit_test PRIVATE be be_headless GTest::gtest_main)
tolm_warnings(app_kit_test)
gtest_discover_tests(app_kit_test PROPERTIES LABELS window TIMEOUT 120)
