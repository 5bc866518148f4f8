# rc: compiling and decompiling a message of many distinct fields, and a
# user type of many fields (linear).
if(TOLM_BENCH)
	add_executable(rc_bench ${CMAKE_CURRENT_LIST_DIR}/RcBench.cpp)
	target_link_libraries(rc_bench PRIVATE rdef benchmark::benchmark_main)
	tolm_warnings(rc_bench)
endif()
