# The renderer: goldens, its rules, librsvg as an independent check, every
# fixture icon through GetVectorIcon, and a fuzz target over the whole path.
add_executable(icon_render_test RenderTest.cpp PngTest.cpp BudgetTest.cpp
	RampBlendTest.cpp)
target_link_libraries(icon_render_test PRIVATE be_graphics icon
	GTest::gtest_main)
target_compile_definitions(icon_render_test PRIVATE
	TOLM_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/golden"
	TOLM_FIXTURES="${TOLM_FIXTURES}")
tolm_warnings(icon_render_test)
tolm_fixture_filter(filter icon_render_test
	RampBlend.Sse2AndScalarRenderTheSameIcons
	RenderBands.GiveTheBytesOfOneThread)
gtest_discover_tests(icon_render_test ${filter})

# On its own: AGG's perspective header defines functions out of line, so
# only one object of an executable may include it (the renderer's is not
# linked in here).
add_executable(icon_gradient_index_test GradientIndexTest.cpp)
target_link_libraries(icon_gradient_index_test PRIVATE icon PkgConfig::AGG
	GTest::gtest_main)
tolm_warnings(icon_gradient_index_test)
gtest_discover_tests(icon_gradient_index_test)

if(TARGET PkgConfig::RSVG)
	add_executable(icon_render_svg_test RsvgCompareTest.cpp)
	target_link_libraries(icon_render_svg_test PRIVATE icon PkgConfig::RSVG
		GTest::gtest_main)
	tolm_warnings(icon_render_svg_test)
	gtest_discover_tests(icon_render_svg_test)
else()
	tolm_leave_out("no librsvg-2.0" icon_render_svg_test)
endif()

if(TOLM_HAVE_FIXTURES)
	add_executable(icon_fixture_render_test FixtureRenderTest.cpp)
	target_link_libraries(icon_fixture_render_test PRIVATE be_graphics icon
		GTest::gtest_main)
	target_compile_definitions(icon_fixture_render_test PRIVATE
		TOLM_FIXTURES="${TOLM_FIXTURES}")
	tolm_warnings(icon_fixture_render_test)
	gtest_discover_tests(icon_fixture_render_test)

	# Against what the platform's own renderer drew of the same icons.
	add_executable(icon_platform_render_test PlatformRenderTest.cpp)
	target_link_libraries(icon_platform_render_test PRIVATE be_graphics icon
		GTest::gtest_main)
	target_compile_definitions(icon_platform_render_test PRIVATE
		TOLM_FIXTURES="${TOLM_FIXTURES}")
	tolm_warnings(icon_platform_render_test)
	gtest_discover_tests(icon_platform_render_test)
else()
	tolm_leave_out_without_fixtures(icon_fixture_render_test
		icon_platform_render_test)
endif()

tolm_fuzz_target(icon_render_fuzz RenderFuzz.cpp LINK be_graphics icon
	SEEDS ${TOLM_FIXTURES})

# Valid icons built from the fuzz bytes, in both formats, drawn at 64 px.
tolm_fuzz_target(icon_model_fuzz IconModelFuzz.cpp LINK be_graphics icon)
