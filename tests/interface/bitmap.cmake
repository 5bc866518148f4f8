# BBitmap, the graphics constants and BIconUtils::GetVectorIcon.
add_executable(bitmap_test BitmapTest.cpp IconUtilsTest.cpp)
target_link_libraries(bitmap_test PRIVATE be_graphics GTest::gtest_main)
target_compile_definitions(bitmap_test PRIVATE TOLM_FIXTURES="${TOLM_FIXTURES}")
tolm_warnings(bitmap_test)
gtest_discover_tests(bitmap_test)
