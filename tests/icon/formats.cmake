# The icon document and flat formats: fixtures, hand-made streams, fuzzing.
add_executable(icon_formats_test
	${CMAKE_CURRENT_LIST_DIR}/MessageFormatTest.cpp
	${CMAKE_CURRENT_LIST_DIR}/FlatFormatTest.cpp
	${CMAKE_CURRENT_LIST_DIR}/FlatStopsTest.cpp
)
target_link_libraries(icon_formats_test PRIVATE icon GTest::gtest_main)
target_compile_definitions(icon_formats_test PRIVATE
	TOLM_FIXTURES="${TOLM_FIXTURES}")
tolm_warnings(icon_formats_test)
tolm_fixture_filter(filter icon_formats_test
	Fixtures/*
	MessageFormat.FixtureDetails
	MessageFormat.UnsortedStopsAreSortedButRewrittenAsStored
	MessageFormat.DamagedDocumentsFail
	MessageFormat.EveryTruncationFails
	FlatFormat.ExportOfEveryDocumentReadsBackTheSame
	FlatFormat.EarlyStrokeBodiesAreRecognised
	FlatFormat.PathsWithoutPointsAndUnsortedStops
	FlatFormat.EveryTruncationFails)
gtest_discover_tests(icon_formats_test ${filter})

# Seeds: the platform's documents for one reader, its flat icons for the
# other.
set(icon_format_seeds ${CMAKE_CURRENT_BINARY_DIR}/format-seeds)
file(GLOB documents ${TOLM_FIXTURES}/*.iom)
file(GLOB flat_icons ${TOLM_FIXTURES}/*.hvif)
file(COPY ${documents} DESTINATION ${icon_format_seeds}/document)
file(COPY ${flat_icons} DESTINATION ${icon_format_seeds}/flat)

# The readers are compiled into the fuzzers themselves so that libFuzzer
# sees their coverage; the libraries are built without it.
tolm_fuzz_target(fuzz_message_icon ${CMAKE_CURRENT_LIST_DIR}/MessageIconFuzz.cpp
	${CMAKE_SOURCE_DIR}/icon/MessageFormat.cpp
	${TOLM_MESSAGE_SOURCES}
	LINK icon SEEDS ${icon_format_seeds}/document)
if(TARGET fuzz_message_icon)
	target_include_directories(fuzz_message_icon PRIVATE
		${TOLM_PLATFORM_PRIVATE_INCLUDES})
endif()
tolm_fuzz_target(fuzz_flat_icon ${CMAKE_CURRENT_LIST_DIR}/FlatIconFuzz.cpp
	${CMAKE_SOURCE_DIR}/icon/FlatFormat.cpp
	LINK icon SEEDS ${icon_format_seeds}/flat)
