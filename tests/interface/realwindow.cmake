# Real windows on a private Xvfb: the SDL backend on its own, and the Tolm
# executable as a user sees it. Each test starts its own server through
# -displayfd, so they run side by side.
find_package(X11 REQUIRED)

add_library(xharness STATIC XHarness.cpp)
target_include_directories(xharness PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(xharness PUBLIC X11::X11)
tolm_warnings(xharness)

# Sends WM_DELETE_WINDOW, as a window manager does for a user's close.
add_executable(wmclose wmclose.cpp)
target_link_libraries(wmclose PRIVATE xharness)
tolm_warnings(wmclose)

add_executable(sdl_backend_test
	SdlBackendTest.cpp
	${CMAKE_SOURCE_DIR}/platform/private/display/SdlBackend.cpp
)
target_include_directories(sdl_backend_test PRIVATE
	${CMAKE_SOURCE_DIR}/platform/private/display
	${CMAKE_SOURCE_DIR}/platform/support)
target_link_libraries(sdl_backend_test PRIVATE xharness PkgConfig::SDL2
	GTest::gtest_main Threads::Threads)
tolm_warnings(sdl_backend_test)
gtest_discover_tests(sdl_backend_test
	PROPERTIES LABELS window TIMEOUT 120)
