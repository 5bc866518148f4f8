# The SDL backend on a private Xvfb: time from a finished frame to the
# screen at the program's size, a wide shape and the whole screen.
if(TOLM_BENCH AND TARGET xharness)
	add_executable(display_bench ${CMAKE_CURRENT_LIST_DIR}/DisplayBench.cpp
		${TOLM_SDL_BACKEND_SOURCES})
	target_include_directories(display_bench PRIVATE
		${CMAKE_SOURCE_DIR}/platform/private/display
		${CMAKE_SOURCE_DIR}/platform/support)
	target_link_libraries(display_bench PRIVATE xharness ${TOLM_SDL_BACKEND_LIBRARIES}
		benchmark::benchmark Threads::Threads)
	tolm_warnings(display_bench)
endif()
