# Icon rendering through GetVectorIcon against librsvg on the same drawings.
if(TOLM_BENCH AND TARGET PkgConfig::RSVG AND NOT TOLM_HAVE_FIXTURES)
	tolm_leave_out_without_fixtures(icon_bench)
elseif(TOLM_BENCH AND TARGET PkgConfig::RSVG)
	add_executable(icon_bench ${CMAKE_CURRENT_LIST_DIR}/IconBench.cpp)
	target_link_libraries(icon_bench PRIVATE be_graphics icon PkgConfig::RSVG
		benchmark::benchmark)
	target_compile_definitions(icon_bench PRIVATE
		TOLM_FIXTURES="${TOLM_FIXTURES}"
		TOLM_ICONS="${CMAKE_BINARY_DIR}/icons")
	tolm_warnings(icon_bench)
	if(TARGET tolm_icons)
		add_dependencies(icon_bench tolm_icons)
	endif()
endif()
