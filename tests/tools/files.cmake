# rc, xres and icontool on the files they write: failures, full disks,
# links, temporaries of killed runs, resources sharing a type and ID.
add_executable(tool_files_test ${CMAKE_CURRENT_LIST_DIR}/files_test.cpp)
target_link_libraries(tool_files_test PRIVATE be_storage GTest::gtest_main)
target_include_directories(tool_files_test PRIVATE
	${TOLM_PLATFORM_PRIVATE_INCLUDES})
target_compile_definitions(tool_files_test PRIVATE RC="$<TARGET_FILE:rc>"
	XRES="$<TARGET_FILE:xres>" ICONTOOL="$<TARGET_FILE:icontool>")
add_dependencies(tool_files_test rc xres icontool)
tolm_warnings(tool_files_test)
gtest_discover_tests(tool_files_test)

# rc on hostile and odd scripts: bounded work and reads, line ends.
add_executable(rc_limits_test ${CMAKE_CURRENT_LIST_DIR}/rc_limits_test.cpp)
target_link_libraries(rc_limits_test PRIVATE be_storage GTest::gtest_main)
target_compile_definitions(rc_limits_test PRIVATE RC="$<TARGET_FILE:rc>")
add_dependencies(rc_limits_test rc)
tolm_warnings(rc_limits_test)
gtest_discover_tests(rc_limits_test)

# rc on generated scripts with includes, macros, types and imports; the
# replay runs a corpus in any build (Release for the figures).
tolm_fuzz_target(rc_script_fuzz ${CMAKE_CURRENT_LIST_DIR}/rc_script_fuzz.cpp
	${CMAKE_CURRENT_LIST_DIR}/rc_script_run.cpp
	${CMAKE_CURRENT_LIST_DIR}/rdef_script_generator.cpp
	LINK rdef SEEDS ${CMAKE_CURRENT_LIST_DIR}/rc_script_seeds)
add_executable(rc_script_replay ${CMAKE_CURRENT_LIST_DIR}/rc_script_replay.cpp
	${CMAKE_CURRENT_LIST_DIR}/rc_script_run.cpp
	${CMAKE_CURRENT_LIST_DIR}/rdef_script_generator.cpp)
target_link_libraries(rc_script_replay PRIVATE rdef)
tolm_warnings(rc_script_replay)
