# rc: compiled bytes for each construct of the subset, and one error line for
# each script it must refuse.
add_executable(rc_test rc_test.cpp)
target_link_libraries(rc_test PRIVATE be_storage GTest::gtest_main)
target_compile_definitions(rc_test PRIVATE RC="$<TARGET_FILE:rc>"
	TOLM_FIXTURES="${TOLM_FIXTURES}")
add_dependencies(rc_test rc)
tolm_warnings(rc_test)
gtest_discover_tests(rc_test)

tolm_fuzz_target(rc_fuzz rc_fuzz.cpp LINK rdef
	SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/rc_seeds)
