# Install rules, desktop integration and the Debian package.
#
# An installed copy keeps the three programs in BINDIR and the shipped files (setting.ini,
# language files, help pages) in DATADIR/tavrik; the programs find that folder relative to
# their own, so the install can be moved. Tests, benchmarks and fuzz targets stay in the
# build folder.

set(_dist ${PROJECT_SOURCE_DIR}/dist)
set(_gen ${CMAKE_BINARY_DIR}/dist)
# Named in the man pages' FILES sections.
set(TAVRIK_FULL_DATADIR ${CMAKE_INSTALL_FULL_DATADIR}/tavrik)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

find_program(TAVRIK_GZIP gzip REQUIRED)
# Dates for the man pages and the package changelog, from the release date of the version.
execute_process(COMMAND date -u -R -d "${TAVRIK_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE TAVRIK_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Tavrik developers <tavrik@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

# ---- Programs and shipped files

foreach(_program tavrik tavrik-cli tavrik-sim)
    if(TARGET ${_program})
        install(TARGETS ${_program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()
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
install(FILES ${_dist}/completion/tavrik-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# ---- Man pages and documentation, compressed as Debian wants them

set(_gz)
set(_pages)
foreach(_page tavrik tavrik-cli tavrik-sim)
    if(TARGET ${_page})
        configure_file(${_dist}/man/${_page}.1.in ${_gen}/man/${_page}.1 @ONLY)
        list(APPEND _gz ${_gen}/man/${_page}.1)
        list(APPEND _pages ${_gen}/man/${_page}.1.gz)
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
install(FILES ${_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_dist}/debian/copyright ${_dist}/60-tavrik-cables.rules ${_gen}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavrik)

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
