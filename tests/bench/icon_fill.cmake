# Large renders against a warm memset of the same bitmap.
if(TOLM_BENCH)
	add_executable(icon_fill_bench ${CMAKE_CURRENT_LIST_DIR}/IconFillBench.cpp)
	target_link_libraries(icon_fill_bench PRIVATE be_graphics icon
		benchmark::benchmark)
	target_compile_definitions(icon_fill_bench PRIVATE
		TOLM_FIXTURES="${TOLM_FIXTURES}"
		TOLM_ICONS="${CMAKE_BINARY_DIR}/icons")
	tolm_warnings(icon_fill_bench)
	if(TARGET tolm_icons)
		add_dependencies(icon_fill_bench tolm_icons)
	endif()
endif()
