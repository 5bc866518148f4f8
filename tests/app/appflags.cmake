# GetAppInfo reports the flags of the executable's own 'APPF' resource,
# compiled by rc from the constants' names.
if(TARGET rc AND TARGET xres)
	set(app_flags_rsrc ${CMAKE_CURRENT_BINARY_DIR}/AppFlags.rsrc)
	add_custom_command(OUTPUT ${app_flags_rsrc}
		COMMAND $<TARGET_FILE:rc> -o ${app_flags_rsrc}
			${CMAKE_CURRENT_SOURCE_DIR}/AppFlags.rdef
		DEPENDS rc ${CMAKE_CURRENT_SOURCE_DIR}/AppFlags.rdef
		COMMENT "Compiling AppFlags.rdef")
	add_custom_target(app_flags_rsrc DEPENDS ${app_flags_rsrc})

	add_executable(app_flags_test AppFlagsTest.cpp)
	target_link_libraries(app_flags_test PRIVATE be GTest::gtest_main)
	tolm_warnings(app_flags_test)
	add_dependencies(app_flags_test app_flags_rsrc xres)
	set_property(TARGET app_flags_test APPEND PROPERTY LINK_DEPENDS
		${app_flags_rsrc})
	add_custom_command(TARGET app_flags_test POST_BUILD
		COMMAND $<TARGET_FILE:xres> -o $<TARGET_FILE:app_flags_test>
			${app_flags_rsrc}
		COMMENT "Attaching AppFlags.rsrc to app_flags_test")
	gtest_discover_tests(app_flags_test)
endif()
