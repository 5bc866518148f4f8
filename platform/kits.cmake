# The rest of libbe: the application object, which runs the display loop
# and keeps the windows, the interface kit's windows, views, controls and
# layouts, and the display backends behind them. platform/private stays off
# the application's path.
add_library(be STATIC
	app/Application.cpp
	interface/Button.cpp
	interface/Control.cpp
	interface/GroupLayout.cpp
	interface/InterfaceDefs.cpp
	interface/Layout.cpp
	interface/View.cpp
	interface/Window.cpp
	private/display/DisplayBackend.cpp
	private/display/SdlBackend.cpp
)
target_include_directories(be
	PUBLIC ${TOLM_PLATFORM_INCLUDES}
	PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/private)
target_link_libraries(be
	PUBLIC be_app be_storage be_graphics
	PRIVATE icon PkgConfig::SDL2)
tolm_warnings(be)
