# The resource container: fixtures, byte-identical rewriting, lookups,
# damaged input, and attaching to freshly built executables.

# Tiny executables to attach resources to. They are built with the plain C
# compiler, outside the sanitizer flags, since they only have to run.
set(probe_source ${CMAKE_CURRENT_SOURCE_DIR}/resources_probe.c)
set(probe64 ${CMAKE_CURRENT_BINARY_DIR}/resources_probe64)
add_custom_command(OUTPUT ${probe64}
	COMMAND ${CMAKE_C_COMPILER} -O1 -o ${probe64} ${probe_source}
	DEPENDS ${probe_source}
	COMMENT "Building the 64-bit resource probe")
set(probes ${probe64})

set(probe32 "")
execute_process(
	COMMAND ${CMAKE_C_COMPILER} -m32 -o ${CMAKE_CURRENT_BINARY_DIR}/m32check
		${probe_source}
	RESULT_VARIABLE m32_result OUTPUT_QUIET ERROR_QUIET)
if(m32_result EQUAL 0)
	set(probe32 ${CMAKE_CURRENT_BINARY_DIR}/resources_probe32)
	add_custom_command(OUTPUT ${probe32}
		COMMAND ${CMAKE_C_COMPILER} -m32 -O1 -o ${probe32} ${probe_source}
		DEPENDS ${probe_source}
		COMMENT "Building the 32-bit resource probe")
	list(APPEND probes ${probe32})
endif()
add_custom_target(resources_probes DEPENDS ${probes})

add_executable(resources_test resources_test.cpp)
target_link_libraries(resources_test PRIVATE be_storage GTest::gtest_main)
target_compile_definitions(resources_test PRIVATE
	TOLM_FIXTURES="${TOLM_FIXTURES}"
	PROBE64="${probe64}"
	PROBE32="${probe32}")
add_dependencies(resources_test resources_probes)
tolm_warnings(resources_test)
# The damaged cases are cut from the platform's files.
tolm_fixture_filter(filter resources_test
	ResourceWriting.*
	ResourceOpening.TellsTheKindsOfFileApart
	Platform/ResourceFixtures.*
	Cases/DamagedResources.*)
gtest_discover_tests(resources_test ${filter})

# The reader is compiled into the target itself, so that the fuzzer sees its
# coverage (libraries are built without it).
tolm_fuzz_target(resources_fuzz resources_fuzz.cpp
	${CMAKE_SOURCE_DIR}/platform/storage/Resources.cpp
	LINK be_support
	SEEDS ${TOLM_FIXTURES})
if(TARGET resources_fuzz)
	target_include_directories(resources_fuzz PRIVATE
		${TOLM_PLATFORM_PRIVATE_INCLUDES})
endif()
