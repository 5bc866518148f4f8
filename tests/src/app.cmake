# The application's units. The test executables carry what the program's
# resources would: a drawing under 'HVIF' "next" (a platform icon document),
# a damaged 'HVIF' "damaged" and the application icon's name under 'VICN'.
# Without the platform's files the program's own compiled artwork stands in.
if(TOLM_HAVE_FIXTURES)
	set(test_document ${TOLM_FIXTURES}/Action_GoBack.iom)
	set(test_flat_icon
		${TOLM_FIXTURES}/src_apps_haikudepot_HaikuDepot-rdef_4445.hvif)
	set(test_icon_target "")
else()
	set(test_document ${TOLM_ICON_DIR}/next.iom)
	set(test_flat_icon ${TOLM_ICON_DIR}/Tolm-icon.hvif)
	set(test_icon_target tolm_icons)
endif()
set(TOLM_TEST_ICONS
	-a HVIF:1:next ${test_document}
	-a HVIF:2:damaged -s "IMSG not a message"
	-a VICN:101:BEOS:ICON ${test_flat_icon})

function(tolm_attach_test_icons target)
	add_custom_command(TARGET ${target} POST_BUILD
		COMMAND $<TARGET_FILE:xres> -o $<TARGET_FILE:${target}>
			${TOLM_TEST_ICONS}
		COMMENT "Attaching test icons to ${target}")
	add_dependencies(${target} xres ${test_icon_target})
endfunction()

add_executable(tolm_src_test
	TestMain.cpp
	AccessInstances.cpp
	ImageButtonTest.cpp
	RescaleBitmapTest.cpp
	ToolsTest.cpp
)
target_link_libraries(tolm_src_test PRIVATE tolm_app GTest::gtest)
target_compile_definitions(tolm_src_test PRIVATE
	TOLM_TEST_BINARY_DIR="$<TARGET_FILE_DIR:tolm_src_test>")
tolm_warnings(tolm_src_test)
tolm_attach_test_icons(tolm_src_test)
gtest_discover_tests(tolm_src_test)

add_executable(tolm_src_nores_test TestMain.cpp NoResourcesTest.cpp)
target_link_libraries(tolm_src_nores_test PRIVATE tolm_app GTest::gtest)
tolm_warnings(tolm_src_nores_test)
gtest_discover_tests(tolm_src_nores_test)

# The program's window on the headless display, in its own process.
add_executable(tolm_mainwindow_test MainWindowTest.cpp AccessInstances.cpp)
target_include_directories(tolm_mainwindow_test PRIVATE
	${CMAKE_SOURCE_DIR}/tests/interface)
target_link_libraries(tolm_mainwindow_test PRIVATE tolm_app be_headless
	GTest::gtest_main)
tolm_warnings(tolm_mainwindow_test)
tolm_attach_test_icons(tolm_mainwindow_test)
gtest_discover_tests(tolm_mainwindow_test PROPERTIES LABELS window TIMEOUT 120)

# What build/bin/Tolm carries, with a copy of its resources attached so that
# LoadBitmap finds the program's own icons.
if(TARGET Tolm AND TARGET listres AND TARGET tolm_rsrc)
	add_executable(tolm_exe_test ExecutableTest.cpp)
	target_link_libraries(tolm_exe_test PRIVATE tolm_app resource_listing
		GTest::gtest_main)
	target_compile_definitions(tolm_exe_test PRIVATE
		TOLM_BINARY="$<TARGET_FILE:Tolm>"
		NM="${CMAKE_NM}"
		LISTRES="$<TARGET_FILE:listres>"
		TOLM_RSRC="${TOLM_RSRC}"
		TOLM_ICONS_DIR="${CMAKE_BINARY_DIR}/icons")
	tolm_warnings(tolm_exe_test)
	add_dependencies(tolm_exe_test Tolm listres)
	# Copied again whenever the program's resources change.
	set_property(TARGET tolm_exe_test APPEND PROPERTY LINK_DEPENDS
		${TOLM_RSRC})
	add_custom_command(TARGET tolm_exe_test POST_BUILD
		COMMAND $<TARGET_FILE:xres> -o $<TARGET_FILE:tolm_exe_test>
			$<TARGET_FILE:Tolm>
		COMMENT "Copying Tolm's resources to tolm_exe_test")
	gtest_discover_tests(tolm_exe_test)
endif()
