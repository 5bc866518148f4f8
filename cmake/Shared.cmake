# What the build finds in the shared folder, and the test groups it leaves
# out for what is missing. A clone on its own builds and tests everything
# that does not read the platform's files; the configure step says in one
# line what it left out and why, so a skip is never silent.
set(TOLM_FIXTURES ${TOLM_SHARED}/fixtures/platform)
set(TOLM_PLATFORM_SDK ${TOLM_SHARED}/platform-sdk)
if(IS_DIRECTORY ${TOLM_FIXTURES})
	set(TOLM_HAVE_FIXTURES ON)
else()
	set(TOLM_HAVE_FIXTURES OFF)
endif()
if(IS_DIRECTORY ${TOLM_PLATFORM_SDK})
	set(TOLM_HAVE_PLATFORM_SDK ON)
else()
	set(TOLM_HAVE_PLATFORM_SDK OFF)
endif()

set_property(GLOBAL PROPERTY TOLM_LEFT_OUT_REASONS "")
set(tolm_shared_hint "-DTOLM_SHARED=DIR names the shared folder")

# tolm_leave_out(<why> <group>...): records groups not built, by reason.
function(tolm_leave_out why)
	get_property(reasons GLOBAL PROPERTY TOLM_LEFT_OUT_REASONS)
	string(MD5 key "${why}")
	if(NOT key IN_LIST reasons)
		set_property(GLOBAL APPEND PROPERTY TOLM_LEFT_OUT_REASONS ${key})
		set_property(GLOBAL PROPERTY TOLM_LEFT_OUT_WHY_${key} "${why}")
	endif()
	set_property(GLOBAL APPEND PROPERTY TOLM_LEFT_OUT_${key} ${ARGN})
endfunction()

# tolm_leave_out_without_fixtures(<group>...)
function(tolm_leave_out_without_fixtures)
	tolm_leave_out("they read ${TOLM_FIXTURES}, which is missing: ${tolm_shared_hint}"
		${ARGN})
endfunction()

# tolm_fixture_filter(<var> <target> <gtest pattern>...): sets <var> to the
# TEST_FILTER arguments for gtest_discover_tests that leave out the tests
# reading the platform's files where they are missing (empty otherwise), so
# the rest of the executable still runs.
function(tolm_fixture_filter var target)
	set(filter)
	if(NOT TOLM_HAVE_FIXTURES)
		list(JOIN ARGN ":" patterns)
		set(filter TEST_FILTER "-${patterns}")
		tolm_leave_out_without_fixtures("${target} (in part)")
	endif()
	set(${var} ${filter} PARENT_SCOPE)
endfunction()

# tolm_leave_out_without_sdk(<group>...)
function(tolm_leave_out_without_sdk)
	tolm_leave_out("they need ${TOLM_PLATFORM_SDK}, which is missing: ${tolm_shared_hint}"
		${ARGN})
endfunction()

# Prints the one line, on stderr so that a quiet configure still shows it.
function(tolm_report_left_out)
	get_property(reasons GLOBAL PROPERTY TOLM_LEFT_OUT_REASONS)
	if(NOT reasons)
		return()
	endif()
	set(parts)
	foreach(key ${reasons})
		get_property(why GLOBAL PROPERTY TOLM_LEFT_OUT_WHY_${key})
		get_property(groups GLOBAL PROPERTY TOLM_LEFT_OUT_${key})
		list(REMOVE_DUPLICATES groups)
		list(JOIN groups ", " groups)
		list(APPEND parts "${groups} (${why})")
	endforeach()
	list(JOIN parts "; " line)
	message(NOTICE "Tolm: tests left out: ${line}")
endfunction()
