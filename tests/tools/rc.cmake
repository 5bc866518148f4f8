# rc: compiled bytes for each construct of the subset, and one error line for
# each script it must refuse.
add_executable(rc_test rc_test.cpp)
target_link_libraries(rc_test PRIVATE be_storage GTest::gtest_main)
target_compile_definitions(rc_test PRIVATE RC="$<TARGET_FILE:rc>"
	TOLM_FIXTURES="${TOLM_FIXTURES}")
add_dependencies(rc_test rc)
tolm_warnings(rc_test)
tolm_fixture_filter(filter rc_test Rc.CompilesThePlatformsScripts)
gtest_discover_tests(rc_test ${filter})

tolm_fuzz_target(rc_fuzz rc_fuzz.cpp LINK rdef
	SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/rc_seeds ${TOLM_FIXTURES}/rdef)
tolm_fuzz_target(rc_decompile_fuzz rc_decompile_fuzz.cpp LINK rdef
	SEEDS ${TOLM_FIXTURES})

# rc -d: round trips of every resource file and executable at hand.
add_executable(rc_decompile_test rc_decompile_test.cpp)
target_link_libraries(rc_decompile_test PRIVATE be_storage GTest::gtest_main)
set(rc_tolm_executable "")
if(TARGET Tolm)
	set(rc_tolm_executable $<TARGET_FILE:Tolm>)
	add_dependencies(rc_decompile_test Tolm)
endif()
target_compile_definitions(rc_decompile_test PRIVATE RC="$<TARGET_FILE:rc>"
	TOLM_FIXTURES="${TOLM_FIXTURES}" TOLM_RSRC_FILE="${TOLM_RSRC}"
	TOLM_EXECUTABLE="${rc_tolm_executable}")
add_dependencies(rc_decompile_test rc tolm_rsrc)
tolm_warnings(rc_decompile_test)
tolm_fixture_filter(filter rc_decompile_test
	RcDecompile.RoundTripsThePlatformsScripts
	RcDecompile.FallsBackToRawData
	Files/RcDecompiles.*/x86_rsrc
	Files/RcDecompiles.*/ppc_rsrc
	Files/RcDecompiles.*/reiserfs_rsrc
	Files/RcDecompiles.*/elf_elf
	Files/RcDecompiles.*/elf_no_res_elf
	Files/RcDecompiles.*/array_rsrc
	Files/RcDecompiles.*/defaults_rsrc
	Files/RcDecompiles.*/enum_rsrc
	Files/RcDecompiles.*/expr_rsrc
	Files/RcDecompiles.*/simple_rsrc
	Files/RcDecompiles.*/type_rsrc
	Files/RcDecompiles.*/Butterfly_rsrc
	Files/RcDecompiles.*/FileType_rsrc
	Files/RcDecompiles.*/TrackerIcons_rsrc
	Files/RcDecompiles.*/mail2mbox_rsrc
	Files/RcDecompiles.*/mail_daemon_rsrc)
gtest_discover_tests(rc_decompile_test ${filter})
