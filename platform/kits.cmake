# The rest of libbe: the application object, which runs the display loop
# and keeps the windows, the interface kit's windows, views, controls and
# layouts, and the display backends behind them. platform/private stays off
# the application's path.
# The SDL backend, which the window tests and benchmarks also build alone.
set(TOLM_SDL_BACKEND_SOURCES
	${CMAKE_CURRENT_SOURCE_DIR}/private/display/SdlBackend.cpp
	${CMAKE_CURRENT_SOURCE_DIR}/private/display/LatinKeys.cpp
	${CMAKE_CURRENT_SOURCE_DIR}/private/display/X11Window.cpp
	CACHE INTERNAL "")
set(TOLM_SDL_BACKEND_LIBRARIES PkgConfig::SDL2 PkgConfig::X11
	PkgConfig::WAYLAND_CLIENT PkgConfig::XKBCOMMON CACHE INTERNAL "")

add_library(be STATIC
	app/Application.cpp
	interface/Button.cpp
	interface/Control.cpp
	interface/GroupLayout.cpp
	interface/InterfaceDefs.cpp
	interface/Layout.cpp
	interface/View.cpp
	interface/Window.cpp
	private/app/QuitSignals.cpp
	private/display/DisplayBackend.cpp
	${TOLM_SDL_BACKEND_SOURCES}
)
target_include_directories(be
	PUBLIC ${TOLM_PLATFORM_INCLUDES}
	PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/private)
target_link_libraries(be
	PUBLIC be_app be_storage be_graphics
	PRIVATE icon ${TOLM_SDL_BACKEND_LIBRARIES})
tolm_warnings(be)
