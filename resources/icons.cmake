# The artwork: each drawing in icons/ becomes an icon editor document
# (icons/<name>.iom), the application icon a flat icon (Tolm-icon.hvif), all
# in <builddir>/icons where Tolm.rdef imports them from.
set(TOLM_ICON_NAMES
	swap next new marked last first back
	wR wQ wP wN wK wB
	bR bQ bP bN bK bB
	move_now hide_menu quit board
	CACHE INTERNAL "The named icons, in the order of their resource ids")
set(TOLM_ICON_DIR ${CMAKE_BINARY_DIR}/icons CACHE INTERNAL "")
set(TOLM_ICON_OUTPUTS)

if(TARGET icontool)
	file(MAKE_DIRECTORY ${TOLM_ICON_DIR})
	foreach(name ${TOLM_ICON_NAMES})
		set(source ${CMAKE_CURRENT_SOURCE_DIR}/icons/${name}.svg)
		set(output ${TOLM_ICON_DIR}/${name}.iom)
		add_custom_command(OUTPUT ${output}
			COMMAND $<TARGET_FILE:icontool> compile ${source} -o ${output}
			DEPENDS icontool ${source}
			COMMENT "Compiling icon ${name}")
		list(APPEND TOLM_ICON_OUTPUTS ${output})
	endforeach()

	set(source ${CMAKE_CURRENT_SOURCE_DIR}/Tolm-icon.svg)
	set(output ${TOLM_ICON_DIR}/Tolm-icon.hvif)
	add_custom_command(OUTPUT ${output}
		COMMAND $<TARGET_FILE:icontool> compile --flat ${source} -o ${output}
		DEPENDS icontool ${source}
		COMMENT "Compiling the application icon")
	list(APPEND TOLM_ICON_OUTPUTS ${output})

	add_custom_target(tolm_icons ALL DEPENDS ${TOLM_ICON_OUTPUTS})
endif()
