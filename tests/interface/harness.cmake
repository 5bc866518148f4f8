# The X harness the real-window tests share, and wmclose, which
# scripts/screenshots.sh uses as well: built even without the tests.
find_package(X11 REQUIRED)

add_library(xharness STATIC XHarness.cpp)
target_include_directories(xharness PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(xharness PUBLIC X11::X11 X11::Xtst)
tolm_warnings(xharness)

# Sends WM_DELETE_WINDOW, as a window manager does for a user's close.
add_executable(wmclose wmclose.cpp)
target_link_libraries(wmclose PRIVATE xharness)
tolm_warnings(wmclose)
