# tolm_fuzz_target(name source... LINK lib... SEEDS dir...)
# Builds a libFuzzer target when TOLM_FUZZ is on and registers a bounded run
# over the seed folders as a test, so a regression fails CI.
# With fuzzing on, every library carries coverage so the fuzzers can see into
# the readers they link.
if(TOLM_FUZZ)
	add_compile_options(-fsanitize=fuzzer-no-link)
endif()

set(TOLM_FUZZ_RUNS 20000 CACHE STRING "Inputs each fuzz test runs")
# Per input: a slow input is a finding like a crash. The limits leave room
# for the sanitizers (several times slower and larger than a release
# build, where the renderer's goal is 100 ms and 64 MB at 64 px).
set(TOLM_FUZZ_TIMEOUT 2 CACHE STRING "Seconds one fuzz input may take")
set(TOLM_FUZZ_RSS_MB 1024 CACHE STRING "Megabytes a fuzz run may hold")
function(tolm_fuzz_target name)
	if(NOT TOLM_FUZZ)
		return()
	endif()
	cmake_parse_arguments(F "" "" "LINK;SEEDS" ${ARGN})
	add_executable(${name} ${F_UNPARSED_ARGUMENTS})
	target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
	target_link_options(${name} PRIVATE -fsanitize=fuzzer)
	target_link_libraries(${name} PRIVATE ${F_LINK})
	tolm_warnings(${name})
	set(corpus ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
	# Seed folders from the shared folder may be missing on a bare clone;
	# the fuzzer then starts from the others or from nothing.
	set(seeds)
	foreach(dir ${F_SEEDS})
		if(IS_DIRECTORY ${dir})
			list(APPEND seeds ${dir})
		endif()
	endforeach()
	add_test(NAME fuzz.${name}
		COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
			$<TARGET_FILE:${name}> -runs=${TOLM_FUZZ_RUNS} -max_len=65536
			-rss_limit_mb=${TOLM_FUZZ_RSS_MB} -timeout=${TOLM_FUZZ_TIMEOUT}
			-print_final_stats=1
			-artifact_prefix=${CMAKE_BINARY_DIR}/fuzz-artifacts/${name}-
			${corpus} ${seeds})
	set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 900)
	file(MAKE_DIRECTORY ${corpus} ${CMAKE_BINARY_DIR}/fuzz-artifacts)
endfunction()
