# BMessage: fields, the native byte layout, the older formats, damaged input.
add_executable(message_test
	${CMAKE_CURRENT_LIST_DIR}/MessageTest.cpp
	${CMAKE_CURRENT_LIST_DIR}/MessageFormatTest.cpp
	${CMAKE_CURRENT_LIST_DIR}/MessageDamageTest.cpp
)
target_link_libraries(message_test PRIVATE be_support GTest::gtest_main)
target_compile_definitions(message_test PRIVATE
	TOLM_FIXTURES="${TOLM_FIXTURES}")
tolm_warnings(message_test)
gtest_discover_tests(message_test TEST_PREFIX "message.")

tolm_fuzz_target(message_unflatten_fuzz
	${CMAKE_CURRENT_LIST_DIR}/MessageUnflattenFuzz.cpp
	LINK be_support
	SEEDS ${TOLM_FIXTURES} ${CMAKE_CURRENT_LIST_DIR}/seeds/message)
