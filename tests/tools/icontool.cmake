# icontool end to end: composition report, compile, render, svg, errors.
add_executable(icontool_test ${CMAKE_CURRENT_LIST_DIR}/IcontoolTest.cpp)
target_link_libraries(icontool_test PRIVATE icon PkgConfig::PUGIXML
	GTest::gtest_main)
target_compile_definitions(icontool_test PRIVATE
	TOLM_FIXTURES="${TOLM_FIXTURES}" ICONTOOL="$<TARGET_FILE:icontool>")
add_dependencies(icontool_test icontool)
tolm_warnings(icontool_test)
tolm_fixture_filter(filter icontool_test
	IcontoolTest.InfoReportsTheComposition
	IcontoolTest.RenderWritesAPngOfTheSize
	IcontoolTest.SvgOfAFixtureIsWellFormedAndNamesApproximations)
gtest_discover_tests(icontool_test ${filter} TEST_PREFIX "icontool.")
