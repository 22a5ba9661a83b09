# SPDX-License-Identifier: GPL-3.0-or-later
# Install rules, desktop integration and the Debian package.
#
# An installed copy keeps the three programs in BINDIR and the shipped files (setting.ini,
# language files, help pages) in DATADIR/tavrik; the programs find that folder relative to
# their own, so the install can be moved; the window loads its print module from
# lib/tavrik the same way. Tests, benchmarks and fuzz targets stay in the
# build folder.

set(_dist ${PROJECT_SOURCE_DIR}/dist)
set(_gen ${CMAKE_BINARY_DIR}/dist)
# Named in the man pages' FILES sections. The prefix is known only when the install runs
# (cmake --install --prefix, a package build), so the pages keep this mark until then.
set(TAVRIK_FULL_DATADIR "@TAVRIK_FULL_DATADIR@")
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

find_program(TAVRIK_GZIP gzip REQUIRED)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Tavrik developers <tavrik@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

# ---- Releases: the package changelog and the AppStream releases are made from this list

# Every release, newest first: version|date|what it brought, one short line a change (they
# become the changelog's bullets, so at most 74 characters each), separated by "^".
set(TAVRIK_RELEASES
    "${PROJECT_VERSION}|${TAVRIK_RELEASE_DATE}|Every setting of an installed copy kept in the user's own folder^The real serial ports listed, with first aid for the cable^Channel lists from spreadsheets and from other radios^The command line in the user's language^Licensed under the GPL, version 3 or later^A Debian package with desktop integration and a cable rule"
    "1.0|2026-12-22|First release: read, edit and write the radio's memory^.8Q data files, printing, English and Chinese")
set(TAVRIK_CHANGELOG_ENTRIES "")
set(TAVRIK_METAINFO_RELEASES "")
foreach(_release IN LISTS TAVRIK_RELEASES)
    string(REPLACE "|" ";" _fields "${_release}")
    list(GET _fields 0 _version)
    list(GET _fields 1 _date)
    list(GET _fields 2 _notes)
    string(REPLACE "^" ";" _notes "${_notes}")
    execute_process(COMMAND date -u -R -d "${_date} 12:00"
                    OUTPUT_VARIABLE _rfc2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(APPEND TAVRIK_CHANGELOG_ENTRIES "tavrik (${_version}) unstable; urgency=medium\n\n")
    string(APPEND TAVRIK_METAINFO_RELEASES
           "    <release version=\"${_version}\" date=\"${_date}\">\n"
           "      <description>\n        <ul>\n")
    foreach(_note IN LISTS _notes)
        string(LENGTH "${_note}" _length)
        if(_length GREATER 74)
            message(FATAL_ERROR "release note longer than 74 characters: ${_note}")
        endif()
        string(APPEND TAVRIK_CHANGELOG_ENTRIES "  * ${_note}\n")
        string(APPEND TAVRIK_METAINFO_RELEASES "          <li>${_note}</li>\n")
    endforeach()
    string(APPEND TAVRIK_CHANGELOG_ENTRIES
           "\n -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${_rfc2822}\n\n")
    string(APPEND TAVRIK_METAINFO_RELEASES
           "        </ul>\n      </description>\n    </release>\n")
endforeach()
string(STRIP "${TAVRIK_CHANGELOG_ENTRIES}" TAVRIK_CHANGELOG_ENTRIES)
string(STRIP "${TAVRIK_METAINFO_RELEASES}" TAVRIK_METAINFO_RELEASES)
string(FIND "${TAVRIK_RELEASES}" "${PROJECT_VERSION}|" _first)
if(NOT _first EQUAL 0)
    message(FATAL_ERROR "TAVRIK_RELEASES must begin with this version, ${PROJECT_VERSION}")
endif()
# The release date of this version, as the man pages give it.
execute_process(COMMAND date -u -R -d "${TAVRIK_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE TAVRIK_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)

# ---- Programs and shipped files

foreach(_program tavrik tavrik-cli tavrik-sim)
    if(TARGET ${_program})
        install(TARGETS ${_program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()
# The print module sits where the window looks for it, ../lib/tavrik from its own folder
# (a private folder, not the system's library path). It is not run on its own, so it is
# not executable.
if(TARGET tavrik-print)
    install(TARGETS tavrik-print LIBRARY DESTINATION lib/tavrik
            PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/res/ DESTINATION ${TAVRIK_INSTALL_DATADIR})

# ---- Desktop integration (the entry, its icon and metainfo only with the window program)

install(FILES ${_dist}/tavrik-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME tavrik.xml)
if(TARGET tavrik)
    configure_file(${_dist}/tavrik.desktop.in ${_gen}/${TAVRIK_APP_ID}.desktop @ONLY)
    configure_file(${_dist}/tavrik.metainfo.xml.in ${_gen}/${TAVRIK_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${_gen}/${TAVRIK_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${_gen}/${TAVRIK_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    foreach(_size 16 22 24 32 48 64 128 256)
        install(FILES ${_dist}/icons/hicolor/${_size}x${_size}/tavrik.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
    endforeach()
    install(FILES ${_dist}/icons/tavrik.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
foreach(_program tavrik tavrik-cli tavrik-sim)
    if(TARGET ${_program})
        install(FILES ${_dist}/completion/${_program}
                DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
    endif()
endforeach()

# ---- Man pages and documentation, compressed as Debian wants them

set(_gz)
set(_pages)
foreach(_page tavrik tavrik-cli tavrik-sim)
    if(TARGET ${_page})
        configure_file(${_dist}/man/${_page}.1.in ${_gen}/man/${_page}.1 @ONLY)
        list(APPEND _pages ${_gen}/man/${_page}.1)
    endif()
endforeach()
configure_file(${_dist}/debian/changelog.in ${_gen}/doc/changelog @ONLY)
list(APPEND _gz ${_gen}/doc/changelog)
set(_gz_outs)
foreach(_f IN LISTS _gz)
    # -n keeps name and time out of the archive, so a rebuild gives the same bytes.
    add_custom_command(OUTPUT ${_f}.gz
                       COMMAND ${TAVRIK_GZIP} -9nf -k ${_f}
                       DEPENDS ${_f} VERBATIM)
    list(APPEND _gz_outs ${_f}.gz)
endforeach()
add_custom_target(tavrik_dist_docs ALL DEPENDS ${_gz_outs})
# The pages name the shipped folder under the prefix the install goes to, which a package
# build or "cmake --install --prefix" gives only then.
install(CODE "
    set(_pages \"${_pages}\")
    set(_data \"\${CMAKE_INSTALL_PREFIX}/${TAVRIK_INSTALL_DATADIR}\")
    foreach(_page IN LISTS _pages)
        get_filename_component(_name \"\${_page}\" NAME)
        file(READ \"\${_page}\" _text)
        string(REPLACE \"@TAVRIK_FULL_DATADIR@\" \"\${_data}\" _text \"\${_text}\")
        file(WRITE \"${_gen}/man/installed/\${_name}\" \"\${_text}\")
        execute_process(COMMAND ${TAVRIK_GZIP} -9nf \"${_gen}/man/installed/\${_name}\"
                        RESULT_VARIABLE _gzipped)
        if(NOT _gzipped EQUAL 0)
            message(FATAL_ERROR \"cannot compress the man page \${_name}\")
        endif()
        file(INSTALL \"${_gen}/man/installed/\${_name}.gz\"
             DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\")
    endforeach()
")
# The copyright file grants the licence and points at the system's copy of its text, as
# Debian wants it; LICENSE stays in the source.
install(FILES ${_dist}/debian/copyright ${_gen}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavrik)

# ---- The cable rule: ModemManager leaves the usual programming cables alone

# In the system's udev folder for the system's prefix (Debian 12 keeps packages' rules in
# /lib/udev/rules.d; set TAVRIK_UDEV_RULES_DIR where the system has moved them to /usr),
# below the prefix for any other install, which udev does not read.
set(TAVRIK_UDEV_RULES_DIR /lib/udev/rules.d
    CACHE PATH "udev rules folder of an install into /usr (the Debian package)")
install(CODE "
    if(\"\${CMAKE_INSTALL_PREFIX}\" STREQUAL \"/usr\")
        set(_rules \"${TAVRIK_UDEV_RULES_DIR}\")
    else()
        set(_rules \"\${CMAKE_INSTALL_PREFIX}/lib/udev/rules.d\")
    endif()
    file(INSTALL \"${_dist}/60-tavrik-cables.rules\" DESTINATION \"\${_rules}\")
")

# ---- Debian package: cpack -G DEB in the build folder

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrik)
set(CPACK_PACKAGE_VENDOR "The Tavrik developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programming tool for a handheld two-way radio")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TAVRIK_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without a CJK font the Chinese texts show as boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The cable rule takes effect for the next cable plugged in, and goes with the package.
foreach(_script postinst postrm)
    configure_file(${_dist}/debian/${_script} ${_gen}/debian/${_script} COPYONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${_gen}/debian/postinst ${_gen}/debian/postrm)
set(CPACK_PACKAGE_DESCRIPTION
    "Tavrik reads the whole configuration of a small handheld two-way radio with
an FM broadcast receiver over its USB serial cable, lets you edit the 99
memory channels, the two VFO memories, the radio's options and its FM
presets, and writes it back. Configurations are kept in .8Q data files,
channel lists are exchanged as CSV and can be printed; the program speaks
English and Chinese.
.
The package holds the Qt program (tavrik), its command-line tool
(tavrik-cli) and a virtual radio on a pseudo-terminal (tavrik-sim) for
trying it without a cable.")
include(CPack)
