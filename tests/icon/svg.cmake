# The SVG compiler and writer: composition, geometry, gradients, errors, and
# renderings of compiled drawings checked against librsvg's.
add_executable(svg_test
	${CMAKE_CURRENT_LIST_DIR}/SvgCompilerTest.cpp
	${CMAKE_CURRENT_LIST_DIR}/SvgWriterTest.cpp
)
target_link_libraries(svg_test PRIVATE icon PkgConfig::PUGIXML GTest::gtest_main)
target_compile_definitions(svg_test PRIVATE TOLM_FIXTURES="${TOLM_FIXTURES}")
tolm_warnings(svg_test)
tolm_fixture_filter(filter svg_test
	SvgWriter.EveryFixtureGivesWellFormedSvg
	SvgWriter.NamesWhatSvgCannotSay)
gtest_discover_tests(svg_test ${filter} TEST_PREFIX "svg.")

# librsvg is the independent renderer to compare with
if(RSVG_FOUND)
	add_executable(svg_render_test ${CMAKE_CURRENT_LIST_DIR}/SvgRenderTest.cpp)
	target_link_libraries(svg_render_test PRIVATE icon PkgConfig::RSVG
		GTest::gtest_main)
	target_compile_definitions(svg_render_test PRIVATE
		TOLM_FIXTURES="${TOLM_FIXTURES}")
	tolm_warnings(svg_render_test)
	tolm_fixture_filter(filter svg_render_test
		SvgRender.WrittenSvgOfAFixtureMatchesTheEngine)
	gtest_discover_tests(svg_render_test ${filter} TEST_PREFIX "svg.")
else()
	tolm_leave_out("no librsvg-2.0" svg_render_test)
endif()

# The compiler's source is built into the target so that libFuzzer sees its
# coverage; the library's copy is then never linked.
tolm_fuzz_target(svg_compile_fuzz
	${CMAKE_CURRENT_LIST_DIR}/SvgCompileFuzz.cpp
	${TOLM_SVG_COMPILER_SOURCES}
	LINK icon PkgConfig::PUGIXML
	SEEDS ${CMAKE_CURRENT_LIST_DIR}/svg-seeds)
