# The window's resize road on the headless display: time per resize at the
# program's size and at 4000x4000, and resident memory over 10,000 resizes.
# The executable carries the program's resources, as Tolm does.
if(TOLM_BENCH AND TARGET tolm_rsrc AND TARGET xres)
	add_executable(window_bench ${CMAKE_CURRENT_LIST_DIR}/WindowBench.cpp)
	target_link_libraries(window_bench PRIVATE tolm_app be_headless
		benchmark::benchmark)
	tolm_warnings(window_bench)
	add_dependencies(window_bench tolm_rsrc xres)
	set_property(TARGET window_bench APPEND PROPERTY LINK_DEPENDS ${TOLM_RSRC})
	add_custom_command(TARGET window_bench POST_BUILD
		COMMAND $<TARGET_FILE:xres> -o $<TARGET_FILE:window_bench> ${TOLM_RSRC}
		COMMENT "Attaching the program's resources to window_bench")
endif()

# From exec to Tolm's first frame on a private Xvfb, watched on the screen.
if(TOLM_BENCH AND TARGET xharness AND TARGET Tolm)
	add_executable(window_startup_bench
		${CMAKE_CURRENT_LIST_DIR}/WindowStartupBench.cpp)
	target_link_libraries(window_startup_bench PRIVATE xharness)
	target_compile_definitions(window_startup_bench PRIVATE
		TOLM_BINARY="$<TARGET_FILE:Tolm>")
	tolm_warnings(window_startup_bench)
	add_dependencies(window_startup_bench Tolm)

	# Tolm's memory after large sizes and the CPU cost of an outline drag,
	# driven on a private Xvfb.
	add_executable(window_desktop_bench
		${CMAKE_CURRENT_LIST_DIR}/WindowDesktopBench.cpp)
	target_link_libraries(window_desktop_bench PRIVATE xharness)
	target_compile_definitions(window_desktop_bench PRIVATE
		TOLM_BINARY="$<TARGET_FILE:Tolm>")
	tolm_warnings(window_desktop_bench)
	add_dependencies(window_desktop_bench Tolm)
endif()
