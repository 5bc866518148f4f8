# tolm_require_files(<file>...): the files custom commands read. CMake checks
# the sources of targets itself; these it would only miss when the build
# runs, so a missing one fails the configure here, by name.
function(tolm_require_files)
	foreach(file ${ARGN})
		if(NOT EXISTS ${file})
			file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${file})
			message(SEND_ERROR "${shown} is missing")
		endif()
	endforeach()
endfunction()
