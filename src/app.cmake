# The application: its units as a library (the tests link it too), and the
# executable with its resources attached so it finds them in its own file.
add_library(tolm_app STATIC
	ImageButton.cpp
	MainApplication.cpp
	MainWindow.cpp
	Tools.cpp
)
target_include_directories(tolm_app PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tolm_app PUBLIC be)
tolm_warnings(tolm_app)

add_executable(Tolm main.cpp)
target_link_libraries(Tolm PRIVATE tolm_app)
tolm_warnings(Tolm)

if(TARGET tolm_rsrc AND TARGET xres)
	add_dependencies(Tolm tolm_rsrc)
	# Relink when the resources change, so the step below runs again.
	set_property(TARGET Tolm APPEND PROPERTY LINK_DEPENDS ${TOLM_RSRC})
	add_custom_command(TARGET Tolm POST_BUILD
		COMMAND $<TARGET_FILE:xres> -o $<TARGET_FILE:Tolm> ${TOLM_RSRC}
		COMMENT "Attaching resources to Tolm")
endif()
