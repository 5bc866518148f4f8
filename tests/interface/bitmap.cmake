# BBitmap, the graphics constants and BIconUtils::GetVectorIcon.
add_executable(bitmap_test BitmapTest.cpp IconUtilsTest.cpp)
target_link_libraries(bitmap_test PRIVATE be_graphics GTest::gtest_main)
target_compile_definitions(bitmap_test PRIVATE TOLM_FIXTURES="${TOLM_FIXTURES}")
tolm_warnings(bitmap_test)
# GetVectorIcon is tried on the platform's icons.
tolm_fixture_filter(filter bitmap_test GetVectorIcon.*)
gtest_discover_tests(bitmap_test ${filter})
