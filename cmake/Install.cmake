# Installing on a Linux desktop: the program, its resource tools under
# names of their own (Debian has a shell called rc and an X tool called
# listres), the menu entry, the icon in the hicolor theme, the AppStream
# metadata and the manual pages; and the Debian package CPack makes of it.
#
#   cmake --install build-package --prefix DIR [--strip]
#   cpack --config build-package/CPackConfig.cmake     (build-package/package)
# (docs/packaging.md)
include(GNUInstallDirs)

set(tolm_packaging ${CMAKE_SOURCE_DIR}/packaging)
foreach(part Tolm rc xres listres icontool tolm_rsrc tolm_icons)
	if(NOT TARGET ${part})
		message(FATAL_ERROR "Install rules: the target ${part} is missing")
	endif()
endforeach()

# The desktop's name for the program, from its signature by one rule:
# application/x-vnd.halde.Tolm is vnd.halde.Tolm. The window carries the
# same id, so a compositor finds the menu entry and its icon by it.
file(STRINGS ${CMAKE_SOURCE_DIR}/resources/Tolm.rdef tolm_signature
	REGEX "^resource app_signature \"application/x-[^\"]+\";")
if(NOT tolm_signature MATCHES "\"application/x-([^\"]+)\"")
	message(FATAL_ERROR "Install rules: no application/x- signature in resources/Tolm.rdef")
endif()
set(TOLM_APP_ID ${CMAKE_MATCH_1})
foreach(file ${TOLM_APP_ID}.desktop ${TOLM_APP_ID}.metainfo.xml)
	if(NOT EXISTS ${tolm_packaging}/${file})
		message(FATAL_ERROR "Install rules: packaging/${file} is missing "
			"(the file names follow the signature)")
	endif()
endforeach()

# The version as Debian orders it: 1.0.0 alpha comes before 1.0.0.
file(STRINGS ${CMAKE_SOURCE_DIR}/resources/Tolm.rdef tolm_variety
	REGEX "variety = B_APPV_[A-Z_]+")
string(REGEX REPLACE ".*B_APPV_([A-Z_]+).*" "\\1" tolm_variety "${tolm_variety}")
set(tolm_variety_DEVELOPMENT "~dev")
set(tolm_variety_ALPHA "~alpha")
set(tolm_variety_BETA "~beta")
set(tolm_variety_GAMMA "~gamma")
set(tolm_variety_GOLDEN_MASTER "~gm")
set(tolm_variety_FINAL "")
if(NOT DEFINED tolm_variety_${tolm_variety})
	message(FATAL_ERROR "Install rules: no app_version variety in resources/Tolm.rdef")
endif()
set(TOLM_PACKAGE_VERSION ${PROJECT_VERSION}${tolm_variety_${tolm_variety}})
# The changelog and the metadata name the version too; they must agree.
file(STRINGS ${tolm_packaging}/changelog tolm_line LIMIT_COUNT 1)
if(NOT tolm_line MATCHES "^tolm \\(${TOLM_PACKAGE_VERSION}\\) ")
	message(FATAL_ERROR "Install rules: packaging/changelog does not begin "
		"with version ${TOLM_PACKAGE_VERSION}")
endif()
file(STRINGS ${tolm_packaging}/${TOLM_APP_ID}.metainfo.xml tolm_line REGEX "<release ")
list(GET tolm_line 0 tolm_line)
if(NOT tolm_line MATCHES "version=\"${TOLM_PACKAGE_VERSION}\"")
	message(FATAL_ERROR "Install rules: the first release in "
		"packaging/${TOLM_APP_ID}.metainfo.xml is not ${TOLM_PACKAGE_VERSION}")
endif()

set(tolm_tools rc xres listres icontool)
set(tolm_tool_rc_summary "compile resource definitions into resource files, and back")
set(tolm_tool_xres_summary "add, copy and remove resources of files")
set(tolm_tool_listres_summary "list the resources of files")
set(tolm_tool_icontool_summary "compile, render and convert vector icons")

# The icon in the hicolor theme, rendered from the flat icon the program
# carries, so the menu shows what the platform would.
set(tolm_icon_sizes 16 22 24 32 48 64 128 256 512)
set(tolm_hicolor ${CMAKE_BINARY_DIR}/hicolor)
set(tolm_desktop_outputs)
foreach(size ${tolm_icon_sizes})
	set(dir ${tolm_hicolor}/${size}x${size}/apps)
	set(png ${dir}/${TOLM_APP_ID}.png)
	add_custom_command(OUTPUT ${png}
		COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
		COMMAND $<TARGET_FILE:icontool> render ${TOLM_ICON_DIR}/Tolm-icon.hvif
			--size ${size} --best -o ${png}
		DEPENDS icontool ${TOLM_ICON_DIR}/Tolm-icon.hvif
		COMMENT "Rendering the application icon at ${size} px")
	list(APPEND tolm_desktop_outputs ${png})
	install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual pages: the tools' --help through help2man, so there is one text.
# The tools print their usage under their build names, some on standard
# error with status 1; the wrapper gives help2man the installed names.
find_program(HELP2MAN help2man)
if(NOT HELP2MAN)
	message(FATAL_ERROR "Install rules: help2man is missing (scripts/deps.sh installs it)")
endif()
find_program(GZIP gzip REQUIRED)
set(tolm_man ${CMAKE_BINARY_DIR}/man)
set(tolm_man_pages)
foreach(tool ${tolm_tools})
	set(name tolm-${tool})
	file(GENERATE OUTPUT ${tolm_man}/bin/${name}
		CONTENT "#!/bin/sh\n\"$<TARGET_FILE:${tool}>\" \"$@\" 2>&1 | sed -E \\\n\t-e 's/^usage: +${tool}( |$)/Usage: ${name}\\1/' \\\n\t-e 's/^ +${tool}( |$)/  or: ${name}\\1/'\n"
		FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
			WORLD_READ WORLD_EXECUTE)
	add_custom_command(OUTPUT ${tolm_man}/${name}.1.gz
		COMMAND ${HELP2MAN} --no-info --section=1 --source=Tolm
			--version-string=${TOLM_PACKAGE_VERSION}
			"--name=${tolm_tool_${tool}_summary}"
			--include=${tolm_packaging}/tools.h2m
			--output=${tolm_man}/${name}.1 ${tolm_man}/bin/${name}
		COMMAND ${GZIP} -9nf ${tolm_man}/${name}.1
		DEPENDS ${tool} ${tolm_man}/bin/${name} ${tolm_packaging}/tools.h2m
		COMMENT "Writing the manual page of ${name}")
	list(APPEND tolm_man_pages ${tolm_man}/${name}.1.gz)
endforeach()
add_custom_command(OUTPUT ${tolm_man}/Tolm.1.gz
	COMMAND ${GZIP} -9n -c ${tolm_packaging}/Tolm.1 > ${tolm_man}/Tolm.1.gz
	DEPENDS ${tolm_packaging}/Tolm.1
	COMMENT "Compressing the manual page of Tolm")
list(APPEND tolm_man_pages ${tolm_man}/Tolm.1.gz)
set(tolm_changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${tolm_changelog}
	COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
	COMMAND ${GZIP} -9n -c ${tolm_packaging}/changelog > ${tolm_changelog}
	DEPENDS ${tolm_packaging}/changelog
	COMMENT "Compressing the changelog")
add_custom_target(tolm_desktop ALL
	DEPENDS ${tolm_desktop_outputs} ${tolm_man_pages} ${tolm_changelog})

# The program and the tools. A strip removes the resources behind the
# program image with the symbols; they are attached again right after it,
# as the platform's build attaches them after linking. The strip is
# Debian's (dh_strip's sections), for the package and --strip alike.
set(tolm_strip_sections --remove-section=.comment --remove-section=.note)
if(NOT CMAKE_STRIP)
	message(FATAL_ERROR "Install rules: no strip found (binutils)")
endif()
foreach(program Tolm ${tolm_tools})
	if(program STREQUAL Tolm)
		set(name Tolm)
		set(attach "
			message(STATUS \"Attaching resources again: \${file}\")
			execute_process(COMMAND \"$<TARGET_FILE:xres>\" -o \"\${file}\" \"${TOLM_RSRC}\"
				RESULT_VARIABLE status)
			if(NOT status EQUAL 0)
				message(FATAL_ERROR \"Attaching the resources to \${file} failed\")
			endif()")
	else()
		set(name tolm-${program})
		set(attach "")
	endif()
	install(PROGRAMS $<TARGET_FILE:${program}> DESTINATION ${CMAKE_INSTALL_BINDIR}
		RENAME ${name})
	install(CODE "
		if(CMAKE_INSTALL_DO_STRIP)
			set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${name}\")
			execute_process(COMMAND \"${CMAKE_STRIP}\" ${tolm_strip_sections} \"\${file}\"
				RESULT_VARIABLE status)
			if(NOT status EQUAL 0)
				message(FATAL_ERROR \"Stripping \${file} failed\")
			endif()${attach}
		endif()")
endforeach()

install(FILES ${tolm_packaging}/${TOLM_APP_ID}.desktop
	DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${tolm_packaging}/${TOLM_APP_ID}.metainfo.xml
	DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/resources/Tolm-icon.svg
	DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
	RENAME ${TOLM_APP_ID}.svg)
install(FILES ${tolm_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${tolm_packaging}/copyright ${tolm_changelog}
	DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tolm)

# The Debian package: what the install rules above put under /usr, stripped
# (and the resources attached again), its library dependencies found by
# dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolm)
set(CPACK_PACKAGE_VERSION ${TOLM_PACKAGE_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_VENDOR "The Tolm developers")
set(TOLM_PACKAGE_MAINTAINER "The Tolm developers <maintainers@tolm.example.org>"
	CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TOLM_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shell of a chess front end for Haiku")
set(CPACK_PACKAGE_DESCRIPTION
"Tolm is the shell of a chess front end for the Haiku platform: its frame
and artwork, not yet its chess. This build runs on Linux, on a stand-in for
the parts of the Haiku API it uses. It opens one window whose one button
shows an arrow drawn from vector data at every size.
.
The package also holds the tools that make and read the program's
resources: tolm-rc, tolm-xres, tolm-listres and tolm-icontool.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# CPack names the host's architecture; the i386 cross build is i386.
if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE STREQUAL i386-linux-gnu)
	set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
endif()
include(CPack)

# The install into a prefix and the package, tested from this build: the
# package preset turns them on (scripts/test.sh runs it). The apt install,
# run and purge need root; elsewhere the package test says it skips them.
option(TOLM_PACKAGE_TESTS "Test the install into a prefix and the Debian package" OFF)
if(TOLM_PACKAGE_TESTS)
	foreach(program cpack dpkg-deb lintian desktop-file-validate appstreamcli
			readelf man Xvfb xdotool import convert identify)
		string(MAKE_C_IDENTIFIER "TOLM_TOOL_${program}" var)
		find_program(${var} ${program})
		if(NOT ${var})
			message(FATAL_ERROR "Package tests: ${program} is missing "
				"(scripts/deps.sh test installs it)")
		endif()
	endforeach()
	foreach(test install_test package_test)
		add_test(NAME ${test}
			COMMAND ${CMAKE_SOURCE_DIR}/tests/package/${test}.sh ${CMAKE_BINARY_DIR})
	endforeach()
	set_tests_properties(install_test package_test PROPERTIES
		LABELS package TIMEOUT 1200)
endif()
