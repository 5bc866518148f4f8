# BMessage: fields, the native byte layout, the older formats, damaged input.
add_executable(message_test
	${CMAKE_CURRENT_LIST_DIR}/MessageTest.cpp
	${CMAKE_CURRENT_LIST_DIR}/MessageFormatTest.cpp
	${CMAKE_CURRENT_LIST_DIR}/MessageDamageTest.cpp
)
target_link_libraries(message_test PRIVATE be_app GTest::gtest_main)
target_compile_definitions(message_test PRIVATE
	TOLM_FIXTURES="${TOLM_FIXTURES}")
tolm_warnings(message_test)
tolm_fixture_filter(filter message_test
	MessageFormat.PlatformDocumentsReadToTheirEnd
	MessageFormat.OlderFormatsReadTheRightContents
	MessageDamage.BasesAreSound
	MessageDamage.EveryFaultGivesACleanError)
gtest_discover_tests(message_test ${filter} TEST_PREFIX "message.")

# The reader is compiled into the target, not linked from be_support, so
# that libFuzzer sees its coverage.
tolm_fuzz_target(message_unflatten_fuzz
	${CMAKE_CURRENT_LIST_DIR}/MessageUnflattenFuzz.cpp
	${TOLM_MESSAGE_SOURCES}
	${CMAKE_SOURCE_DIR}/platform/support/String.cpp
	SEEDS ${TOLM_FIXTURES} ${CMAKE_CURRENT_LIST_DIR}/seeds/message)
if(TARGET message_unflatten_fuzz)
	target_include_directories(message_unflatten_fuzz PRIVATE
		${TOLM_PLATFORM_INCLUDES} ${TOLM_PLATFORM_PRIVATE_INCLUDES})
endif()
