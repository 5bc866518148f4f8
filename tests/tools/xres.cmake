# xres: listing, merging, filters, added resources, executables as output.
add_executable(xres_test xres_test.cpp)
target_link_libraries(xres_test PRIVATE be_storage GTest::gtest_main)
target_compile_definitions(xres_test PRIVATE
	XRES="$<TARGET_FILE:xres>"
	TOLM_FIXTURES="${TOLM_FIXTURES}")
add_dependencies(xres_test xres)
tolm_warnings(xres_test)
tolm_fixture_filter(filter xres_test
	Xres.ListsSeveralFiles
	Xres.RebuildsThePlatformsELFFile
	Xres.OutputsAndTheirKinds
	Xres.ListNeedsAFile
	Xres.FailedWriteLeavesTheTargetAsItWas
	Cases/XresFails.WritesNothing/InputNotAResourceFile
	Cases/XresFails.WritesNothing/RemoveWithName
	Cases/XresFails.WritesNothing/RemoveWithoutType
	Cases/XresFails.WritesNothing/OutputFolderMissing
	Cases/XresFails.WritesNothing/OutputIsAFolder)
gtest_discover_tests(xres_test ${filter})
