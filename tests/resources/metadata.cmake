# The metadata resources that Tolm.rdef compiles to, checked byte for byte.
if(TARGET tolm_rsrc)
	add_executable(metadata_test metadata_test.cpp)
	target_link_libraries(metadata_test PRIVATE be_storage GTest::gtest_main)
	target_compile_definitions(metadata_test PRIVATE
		TOLM_RSRC_FILE="${TOLM_RSRC}")
	add_dependencies(metadata_test tolm_rsrc)
	tolm_warnings(metadata_test)
	gtest_discover_tests(metadata_test)
endif()
