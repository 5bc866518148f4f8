# The application kit: loopers and the application object. Run goes through
# the headless display's loop, so these run threads (label window).
add_executable(app_kit_test ApplicationTest.cpp)
target_include_directories(app_kit_test PRIVATE
	${CMAKE_SOURCE_DIR}/platform/private)
target_link_libraries(app_kit_test PRIVATE be GTest::gtest_main)
tolm_warnings(app_kit_test)
gtest_discover_tests(app_kit_test PROPERTIES LABELS window TIMEOUT 120)
