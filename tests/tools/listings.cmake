# listres and xres -l against the platform's own listings of the fixtures.
if(TOLM_HAVE_FIXTURES)
	add_executable(listings_test listings_test.cpp)
	target_link_libraries(listings_test PRIVATE GTest::gtest_main)
	target_compile_definitions(listings_test PRIVATE
		LISTRES="$<TARGET_FILE:listres>" XRES="$<TARGET_FILE:xres>"
		TOLM_FIXTURES="${TOLM_FIXTURES}")
	add_dependencies(listings_test listres xres)
	tolm_warnings(listings_test)
	gtest_discover_tests(listings_test)
else()
	tolm_leave_out_without_fixtures(listings_test)
endif()
