# BResources: opening the program's resources (from the resource file and
# from the executable they are attached to) and the per-resize icon lookup.
if(TOLM_BENCH AND TARGET tolm_rsrc)
	add_executable(resources_bench ${CMAKE_CURRENT_LIST_DIR}/ResourcesBench.cpp)
	target_link_libraries(resources_bench PRIVATE be_storage
		benchmark::benchmark_main)
	set(tolm_executable "")
	if(TARGET Tolm)
		set(tolm_executable $<TARGET_FILE:Tolm>)
		add_dependencies(resources_bench Tolm)
	endif()
	target_compile_definitions(resources_bench PRIVATE
		TOLM_RSRC_FILE="${TOLM_RSRC}"
		TOLM_EXECUTABLE="${tolm_executable}")
	add_dependencies(resources_bench tolm_rsrc)
	tolm_warnings(resources_bench)
endif()
