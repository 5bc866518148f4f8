# cmake -DSOURCE_DIR= -DWORK_DIR= -DGENERATOR= -DCC= -DCXX= [-DTOOLCHAIN=]
#	-P MissingParts.cmake
# The build lists what it builds: a copy of the tree configures, and with
# one listed part deleted (a source, a tool's folder, an icon, the resource
# definition) its configure fails and names what is missing.
cmake_minimum_required(VERSION 3.25)
set(tree ${WORK_DIR}/tree)
set(build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${tree})

# The tree as it is, without build folders and version control.
file(GLOB entries RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(entry ${entries})
	if(NOT entry MATCHES "^(build|\\.)")
		file(COPY ${SOURCE_DIR}/${entry} DESTINATION ${tree})
	endif()
endforeach()

set(configure ${CMAKE_COMMAND} -S ${tree} -B ${build} -G ${GENERATOR}
	-DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX} -DTOLM_TESTS=OFF)
if(TOOLCHAIN)
	list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()
execute_process(COMMAND ${configure} RESULT_VARIABLE result
	OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
	message(FATAL_ERROR "the complete copy does not configure:\n${output}")
endif()

set(failures 0)
foreach(part src/MainWindow.cpp platform/interface/Button.cpp tools/listres
		resources/icons/next.svg resources/Tolm-icon.svg resources/Tolm.rdef)
	file(RENAME ${tree}/${part} ${WORK_DIR}/aside)
	# Reconfiguring the same build folder keeps the compiler checks: cheap.
	execute_process(COMMAND ${configure} RESULT_VARIABLE result
		OUTPUT_VARIABLE output ERROR_VARIABLE output)
	file(RENAME ${WORK_DIR}/aside ${tree}/${part})
	get_filename_component(name ${part} NAME)
	if(result EQUAL 0)
		message(SEND_ERROR "without ${part} the configure succeeds")
		math(EXPR failures "${failures} + 1")
	elseif(NOT output MATCHES "${name}")
		message(SEND_ERROR "without ${part} the configure fails without naming it:\n${output}")
		math(EXPR failures "${failures} + 1")
	else()
		message(STATUS "without ${part}: the configure fails naming it")
	endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
if(failures GREATER 0)
	message(FATAL_ERROR "${failures} missing part(s) not refused")
endif()
