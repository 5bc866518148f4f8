# Real windows on a private Xvfb: the SDL backend on its own, and the Tolm
# executable as a user sees it. Each test starts its own server through
# -displayfd, so they run side by side.
# The harness and wmclose come from harness.cmake.

# SDL's D-Bus connection lives as long as the process; the leak checker
# is told so, for the tests and the programs they start.
set(window_test_environment
	"LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/system-leaks.supp:print_suppressions=0")

add_executable(sdl_backend_test
	SdlBackendTest.cpp
	${TOLM_SDL_BACKEND_SOURCES}
)
target_include_directories(sdl_backend_test PRIVATE
	${CMAKE_SOURCE_DIR}/platform/private/display
	${CMAKE_SOURCE_DIR}/platform/support)
target_link_libraries(sdl_backend_test PRIVATE xharness ${TOLM_SDL_BACKEND_LIBRARIES}
	GTest::gtest_main Threads::Threads)
tolm_warnings(sdl_backend_test)
gtest_discover_tests(sdl_backend_test
	PROPERTIES LABELS window TIMEOUT 120
		ENVIRONMENT "${window_test_environment}")

# Tolm itself, when the application and its tools are there. A copy whose
# icon "next" is one opaque magenta square filling the canvas makes the
# icon's place and size measurable in a screenshot.
if(TARGET Tolm AND TARGET icontool AND TARGET xres)
	set(square_tolm ${CMAKE_CURRENT_BINARY_DIR}/tolm-square)
	add_custom_command(OUTPUT ${square_tolm}
		COMMAND $<TARGET_FILE:icontool> compile ${CMAKE_CURRENT_SOURCE_DIR}/square.svg
			-o square.iom
		COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Tolm> tolm-square.tmp
		COMMAND $<TARGET_FILE:xres> -o tolm-square.tmp -a HVIF:2:next square.iom
		COMMAND ${CMAKE_COMMAND} -E rename tolm-square.tmp ${square_tolm}
		DEPENDS Tolm icontool xres ${CMAKE_CURRENT_SOURCE_DIR}/square.svg
		WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
		COMMENT "Tolm with a square test icon")
	add_custom_target(tolm_square ALL DEPENDS ${square_tolm})

	add_executable(tolm_window_test TolmWindowTest.cpp)
	target_link_libraries(tolm_window_test PRIVATE xharness
		GTest::gtest_main Threads::Threads)
	target_compile_definitions(tolm_window_test PRIVATE
		TOLM_BINARY="$<TARGET_FILE:Tolm>"
		TOLM_SQUARE_BINARY="${square_tolm}")
	add_dependencies(tolm_window_test tolm_square)
	tolm_warnings(tolm_window_test)
	gtest_discover_tests(tolm_window_test
		PROPERTIES LABELS window TIMEOUT 120
			ENVIRONMENT "${window_test_environment}")

	# On Wayland: weston on its X11 backend, on a private Xvfb.
	add_executable(tolm_wayland_test TolmWaylandTest.cpp)
	target_link_libraries(tolm_wayland_test PRIVATE xharness
		GTest::gtest_main Threads::Threads)
	target_compile_definitions(tolm_wayland_test PRIVATE
		TOLM_BINARY="$<TARGET_FILE:Tolm>"
		TOLM_RACE_SUPPRESSIONS="${CMAKE_CURRENT_SOURCE_DIR}/system-races.supp")
	add_dependencies(tolm_wayland_test Tolm)
	tolm_warnings(tolm_wayland_test)
	gtest_discover_tests(tolm_wayland_test
		PROPERTIES LABELS window TIMEOUT 120
			ENVIRONMENT "${window_test_environment}")
endif()
