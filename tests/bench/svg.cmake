# The SVG compiler on the program's own artwork, and the SVG writer.
if(TOLM_BENCH)
	add_executable(svg_bench ${CMAKE_CURRENT_LIST_DIR}/SvgBench.cpp)
	target_link_libraries(svg_bench PRIVATE icon benchmark::benchmark_main)
	target_compile_definitions(svg_bench PRIVATE
		TOLM_ARTWORK="${CMAKE_SOURCE_DIR}/resources/icons")
	tolm_warnings(svg_bench)
endif()
