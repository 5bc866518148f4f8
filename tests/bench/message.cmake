# BMessage: reading, writing and walking the platform's icon documents.
if(TOLM_BENCH AND NOT TOLM_HAVE_FIXTURES)
	tolm_leave_out_without_fixtures(message_bench)
elseif(TOLM_BENCH)
	add_executable(message_bench ${CMAKE_CURRENT_LIST_DIR}/MessageBench.cpp)
	target_link_libraries(message_bench PRIVATE be_app
		benchmark::benchmark_main)
	target_compile_definitions(message_bench PRIVATE
		TOLM_FIXTURES="${TOLM_FIXTURES}")
	tolm_warnings(message_bench)
endif()
