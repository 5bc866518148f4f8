# How a test folder registers what it builds. Every test executable goes
# through tolm_gtest, every benchmark through tolm_benchmark, so that what a
# folder builds is one call per executable, and what is left out where the
# shared folder is missing is said in the configure line (cmake/Shared.cmake).
#
# tolm_gtest(<name> <source>...
#     [LINK <lib>...]            beside GoogleTest's main (or GoogleTest
#                                alone with OWN_MAIN)
#     [DEFINES <def>...] [INCLUDES <dir>...] [DEPENDS <target>...]
#     [ATTACH <xres argument>...] resources attached after each link, before
#                                the tests are listed
#     [NEEDS_FIXTURES]           left out whole without the platform's files
#     [FIXTURE_TESTS <gtest pattern>...]  left out without them, the rest runs
#     [PREFIX <prefix>]          CTest names are <prefix><Suite>.<Test>
#     [LABELS <label>...] [TIMEOUT <seconds>] [ENVIRONMENT <VAR=value>...]
#     [WORKING_DIRECTORY <dir>]  default: the folder's build folder
#     [OWN_MAIN])
function(tolm_gtest name)
	cmake_parse_arguments(T "NEEDS_FIXTURES;OWN_MAIN"
		"PREFIX;TIMEOUT;WORKING_DIRECTORY"
		"LINK;DEFINES;INCLUDES;DEPENDS;ATTACH;FIXTURE_TESTS;LABELS;ENVIRONMENT"
		${ARGN})
	if(T_NEEDS_FIXTURES AND NOT TOLM_HAVE_FIXTURES)
		tolm_leave_out_without_fixtures(${name})
		return()
	endif()
	if(NOT T_UNPARSED_ARGUMENTS)
		message(FATAL_ERROR "tolm_gtest(${name}): no sources")
	endif()
	add_executable(${name} ${T_UNPARSED_ARGUMENTS})
	if(T_OWN_MAIN)
		target_link_libraries(${name} PRIVATE ${T_LINK} GTest::gtest)
	else()
		target_link_libraries(${name} PRIVATE ${T_LINK} GTest::gtest_main)
	endif()
	if(T_DEFINES)
		target_compile_definitions(${name} PRIVATE ${T_DEFINES})
	endif()
	if(T_INCLUDES)
		target_include_directories(${name} PRIVATE ${T_INCLUDES})
	endif()
	if(T_DEPENDS)
		add_dependencies(${name} ${T_DEPENDS})
	endif()
	tolm_warnings(${name})
	if(T_ATTACH)
		add_custom_command(TARGET ${name} POST_BUILD
			COMMAND $<TARGET_FILE:xres> -o $<TARGET_FILE:${name}> ${T_ATTACH}
			COMMENT "Attaching resources to ${name}")
		add_dependencies(${name} xres)
	endif()

	set(discover)
	if(T_FIXTURE_TESTS)
		tolm_fixture_filter(filter ${name} ${T_FIXTURE_TESTS})
		list(APPEND discover ${filter})
	endif()
	if(DEFINED T_PREFIX)
		list(APPEND discover TEST_PREFIX ${T_PREFIX})
	endif()
	if(DEFINED T_WORKING_DIRECTORY)
		list(APPEND discover WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
	endif()
	set(properties)
	if(T_LABELS)
		list(APPEND properties LABELS "${T_LABELS}")
	endif()
	if(DEFINED T_TIMEOUT)
		list(APPEND properties TIMEOUT ${T_TIMEOUT})
	endif()
	if(T_ENVIRONMENT)
		list(APPEND properties ENVIRONMENT "${T_ENVIRONMENT}")
	endif()
	if(properties)
		list(APPEND discover PROPERTIES ${properties})
	endif()
	gtest_discover_tests(${name} ${discover})
endfunction()

# tolm_benchmark(<name> <source>... [LINK <lib>...] [DEFINES <def>...]
#     [INCLUDES <dir>...] [DEPENDS <target>...] [ATTACH <xres argument>...]
#     [NEEDS_FIXTURES])
# A Google Benchmark executable; built with TOLM_BENCH only, never run by
# CTest (benchmarks are read, not passed).
function(tolm_benchmark name)
	if(NOT TOLM_BENCH)
		return()
	endif()
	cmake_parse_arguments(B "NEEDS_FIXTURES" ""
		"LINK;DEFINES;INCLUDES;DEPENDS;ATTACH" ${ARGN})
	if(B_NEEDS_FIXTURES AND NOT TOLM_HAVE_FIXTURES)
		tolm_leave_out_without_fixtures(${name})
		return()
	endif()
	add_executable(${name} ${B_UNPARSED_ARGUMENTS})
	target_link_libraries(${name} PRIVATE ${B_LINK})
	if(B_DEFINES)
		target_compile_definitions(${name} PRIVATE ${B_DEFINES})
	endif()
	if(B_INCLUDES)
		target_include_directories(${name} PRIVATE ${B_INCLUDES})
	endif()
	if(B_DEPENDS)
		add_dependencies(${name} ${B_DEPENDS})
	endif()
	tolm_warnings(${name})
	if(B_ATTACH)
		add_custom_command(TARGET ${name} POST_BUILD
			COMMAND $<TARGET_FILE:xres> -o $<TARGET_FILE:${name}> ${B_ATTACH}
			COMMENT "Attaching resources to ${name}")
		add_dependencies(${name} xres)
	endif()
endfunction()
