# cmake -DSOURCE_DIR= -DWORK_DIR= -DTARGET_SOURCES= -DCPP= -DRC= -DRSRC=
cmake_minimum_required(VERSION 3.25)
#	-P CheckMakefile.cmake
set(haiku ${SOURCE_DIR}/haiku)
set(failures 0)
macro(fail text)
	message(SEND_ERROR "${text}")
	math(EXPR failures "${failures} + 1")
endmacro()

# The makefile's variables, continuation lines joined.
file(READ ${haiku}/makefile makefile)
string(REGEX REPLACE "\\\\\n" " " makefile "${makefile}")
string(REPLACE "\n" ";" lines "${makefile}")
foreach(line ${lines})
	if(line MATCHES "^([A-Z_]+)[ \t]*:?=[ \t]*(.*)$")
		string(STRIP "${CMAKE_MATCH_2}" value)
		separate_arguments(value UNIX_COMMAND "${value}")
		set(make_${CMAKE_MATCH_1} "${value}")
	endif()
endforeach()

foreach(pair "NAME;Tolm" "TYPE;APP" "RDEFS;Tolm.rdef")
	list(GET pair 0 name)
	list(GET pair 1 expected)
	if(NOT "${make_${name}}" STREQUAL "${expected}")
		fail("haiku/makefile: ${name} is '${make_${name}}', not '${expected}'")
	endif()
endforeach()
if(NOT "be" IN_LIST make_LIBS)
	fail("haiku/makefile: LIBS does not name be")
endif()

# SRCS against the files of src/ and against what the CMake build compiles.
set(named)
foreach(file ${make_SRCS})
	get_filename_component(file ${haiku}/${file} ABSOLUTE)
	list(APPEND named ${file})
endforeach()
list(SORT named)
file(GLOB held ${SOURCE_DIR}/src/*.cpp)
list(SORT held)
set(built)
foreach(file ${TARGET_SOURCES})
	get_filename_component(file ${file} ABSOLUTE BASE_DIR ${SOURCE_DIR}/src)
	list(APPEND built ${file})
endforeach()
list(SORT built)
if(NOT named STREQUAL held)
	fail("haiku/makefile: SRCS names\n  ${named}\nbut src/ holds\n  ${held}")
endif()
if(NOT named STREQUAL built)
	fail("haiku/makefile: SRCS names\n  ${named}\nbut the CMake build compiles\n  ${built}")
endif()

# The compiled artwork kept beside the makefile is what the definition
# imports, no more.
file(STRINGS ${SOURCE_DIR}/resources/Tolm.rdef imports REGEX "import \"")
set(imported)
foreach(line ${imports})
	string(REGEX MATCH "import \"([^\"]+)\"" match "${line}")
	list(APPEND imported ${CMAKE_MATCH_1})
endforeach()
list(SORT imported)
file(GLOB kept RELATIVE ${haiku} ${haiku}/*.iom ${haiku}/*.hvif)
list(SORT kept)
if(NOT imported STREQUAL kept)
	fail("haiku/ holds\n  ${kept}\nbut resources/Tolm.rdef imports\n  ${imported}")
endif()

# The makefile engine's resource step, then the bytes.
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CPP} -E -I../src -I. -
	INPUT_FILE ${haiku}/Tolm.rdef
	WORKING_DIRECTORY ${haiku}
	OUTPUT_VARIABLE preprocessed
	RESULT_VARIABLE result)
if(NOT result EQUAL 0)
	message(FATAL_ERROR "the preprocessor failed on haiku/Tolm.rdef (${result})")
endif()
string(REGEX REPLACE "(^|\n)#[^\n]*" "\\1" preprocessed "${preprocessed}")
file(WRITE ${WORK_DIR}/Tolm.pp.rdef "${preprocessed}")
file(REMOVE ${WORK_DIR}/Tolm.rsrc)
execute_process(COMMAND ${RC} -I ./ -o ${WORK_DIR}/Tolm.rsrc -
	INPUT_FILE ${WORK_DIR}/Tolm.pp.rdef
	WORKING_DIRECTORY ${haiku}
	ERROR_VARIABLE errors
	RESULT_VARIABLE result)
if(NOT result EQUAL 0)
	message(FATAL_ERROR "rc failed on haiku/Tolm.rdef: ${errors}")
endif()
file(SHA256 ${WORK_DIR}/Tolm.rsrc made)
file(SHA256 ${RSRC} expected)
if(NOT made STREQUAL expected)
	fail("haiku/Tolm.rdef compiles to other resources than the build's "
		"${RSRC}: run scripts/haiku-icons.sh")
endif()

if(failures GREATER 0)
	message(FATAL_ERROR "${failures} difference(s) in the native build")
endif()
