# rc against what the platform's own rc made of its scripts.
if(TOLM_HAVE_FIXTURES)
	add_executable(rc_platform_test rc_platform_test.cpp)
	target_link_libraries(rc_platform_test PRIVATE be_storage
		GTest::gtest_main)
	target_compile_definitions(rc_platform_test PRIVATE RC="$<TARGET_FILE:rc>"
		TOLM_FIXTURES="${TOLM_FIXTURES}")
	add_dependencies(rc_platform_test rc)
	tolm_warnings(rc_platform_test)
	gtest_discover_tests(rc_platform_test)
else()
	tolm_leave_out_without_fixtures(rc_platform_test)
endif()
