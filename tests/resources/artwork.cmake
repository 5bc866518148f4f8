# The compiled artwork: composition, palette, line widths and the board's
# squares, read from the icons the build makes for the executable.
if(TARGET icontool AND TARGET tolm_icons)
	add_executable(artwork_test ${CMAKE_CURRENT_LIST_DIR}/ArtworkTest.cpp)
	target_link_libraries(artwork_test PRIVATE icon GTest::gtest_main)
	target_compile_definitions(artwork_test PRIVATE
		TOLM_ICON_DIR="${TOLM_ICON_DIR}")
	add_dependencies(artwork_test tolm_icons)
	tolm_warnings(artwork_test)
	gtest_discover_tests(artwork_test)
endif()
