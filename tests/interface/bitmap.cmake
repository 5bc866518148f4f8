# BBitmap, the graphics constants and BIconUtils::GetVectorIcon.
# GetVectorIcon is tried on the platform's icons.
add_executable(bitmap_test BitmapTest.cpp)
if(TOLM_HAVE_FIXTURES)
	target_sources(bitmap_test PRIVATE IconUtilsTest.cpp)
else()
	tolm_leave_out_without_fixtures(bitmap_test:GetVectorIcon.*)
endif()
target_link_libraries(bitmap_test PRIVATE be_graphics GTest::gtest_main)
target_compile_definitions(bitmap_test PRIVATE TOLM_FIXTURES="${TOLM_FIXTURES}")
tolm_warnings(bitmap_test)
gtest_discover_tests(bitmap_test)
