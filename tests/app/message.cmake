# BMessage: fields, the native byte layout, the older formats, damaged input.
# The format and damage tests read the platform's documents.
add_executable(message_test ${CMAKE_CURRENT_LIST_DIR}/MessageTest.cpp)
if(TOLM_HAVE_FIXTURES)
	target_sources(message_test PRIVATE
		${CMAKE_CURRENT_LIST_DIR}/MessageFormatTest.cpp
		${CMAKE_CURRENT_LIST_DIR}/MessageDamageTest.cpp)
else()
	tolm_leave_out_without_fixtures(message_test:MessageFormat.*
		message_test:MessageDamage.*)
endif()
target_link_libraries(message_test PRIVATE be_support GTest::gtest_main)
target_compile_definitions(message_test PRIVATE
	TOLM_FIXTURES="${TOLM_FIXTURES}")
tolm_warnings(message_test)
gtest_discover_tests(message_test TEST_PREFIX "message.")

# The reader is compiled into the target, not linked from be_support, so
# that libFuzzer sees its coverage.
tolm_fuzz_target(message_unflatten_fuzz
	${CMAKE_CURRENT_LIST_DIR}/MessageUnflattenFuzz.cpp
	${CMAKE_SOURCE_DIR}/platform/app/Message.cpp
	${CMAKE_SOURCE_DIR}/platform/support/String.cpp
	SEEDS ${TOLM_FIXTURES} ${CMAKE_CURRENT_LIST_DIR}/seeds/message)
if(TARGET message_unflatten_fuzz)
	target_include_directories(message_unflatten_fuzz PRIVATE
		${TOLM_PLATFORM_INCLUDES})
endif()
