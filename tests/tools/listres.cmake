# listres: its layout on the fixtures, type words, and failures.
add_executable(listres_test listres_test.cpp)
target_link_libraries(listres_test PRIVATE be_storage GTest::gtest_main)
target_compile_definitions(listres_test PRIVATE
	LISTRES="$<TARGET_FILE:listres>"
	TOLM_FIXTURES="${TOLM_FIXTURES}")
add_dependencies(listres_test listres)
tolm_warnings(listres_test)
tolm_fixture_filter(filter listres_test
	Listres.SumsOverSeveralFiles
	Cases/ListresFails.WithOneLineAndExitCode1/NotAResourceFile
	Cases/ListresFails.WithOneLineAndExitCode1/DamagedContainer)
gtest_discover_tests(listres_test ${filter})
