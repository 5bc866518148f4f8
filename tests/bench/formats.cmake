# Icon document and flat icon reading and writing.
if(TOLM_BENCH AND NOT TOLM_HAVE_FIXTURES)
	tolm_leave_out_without_fixtures(formats_bench)
elseif(TOLM_BENCH)
	add_executable(formats_bench ${CMAKE_CURRENT_LIST_DIR}/FormatsBench.cpp)
	target_link_libraries(formats_bench PRIVATE icon benchmark::benchmark)
	target_compile_definitions(formats_bench PRIVATE
		TOLM_FIXTURES="${TOLM_FIXTURES}")
	tolm_warnings(formats_bench)
endif()
