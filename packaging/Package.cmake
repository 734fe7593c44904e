# The desktop install and the Debian package: the launcher, icons, AppStream metainfo, the manual
# page, the copyright file and the package's changelog beside the viewer and its data
# (src/CMakeLists.txt), and CPack's settings. Included from the top-level CMakeLists.txt, after the
# targets, so that CPack sees every install().
include(GNUInstallDirs)

set(FOLIAN_RELEASE_DATE 2026-12-16)
set(FOLIAN_HOMEPAGE https://folianmobile.org/)
set(FOLIAN_MAINTAINER "Folian Mobile developers <developers@folianmobile.org>")
set(packaging_dir ${CMAKE_CURRENT_LIST_DIR})
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)

execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -R -d ${FOLIAN_RELEASE_DATE}
                OUTPUT_VARIABLE FOLIAN_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

configure_file(${packaging_dir}/org.folianmobile.folian.metainfo.xml.in
               ${packaging_out}/org.folianmobile.folian.metainfo.xml @ONLY)
configure_file(${packaging_dir}/folian.1.in ${packaging_out}/folian.1 @ONLY)
configure_file(${packaging_dir}/copyright.in ${packaging_out}/copyright @ONLY)
# The package is built by the project from its own sources, a native package: its version has no
# Debian revision and its changelog is changelog.gz.
configure_file(${packaging_dir}/changelog.in ${packaging_out}/changelog @ONLY)

# Debian wants the manual page and the changelog compressed, at the highest level and without the
# gzip header's name and time, so that rebuilds give the same bytes.
foreach(plain folian.1 changelog)
  execute_process(COMMAND gzip -9n -c ${packaging_out}/${plain} OUTPUT_FILE ${packaging_out}/${plain}.gz
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()

install(FILES ${packaging_dir}/folian.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging_out}/org.folianmobile.folian.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging_dir}/icons/folian.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${packaging_dir}/icons/folian-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME folian.png)
endforeach()
install(FILES ${packaging_out}/folian.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging_out}/copyright ${packaging_out}/changelog.gz ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/folian)

set(CPACK_PACKAGE_NAME folian)
set(CPACK_PACKAGE_VENDOR "Folian Mobile")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "E-book viewer that reflows PDF and plain-text documents to a phone-sized screen")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${FOLIAN_MAINTAINER})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${FOLIAN_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${FOLIAN_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SECTION text)
# The first line of the package's description is the summary above; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Folian Mobile opens PDF and plain-text documents, reflows their text with\n\
the reader's font to the screen of a keypad phone and shows it one screen at a\n\
time, with paging, search, automatic playback, recent documents and a cache\n\
that reopens every document where the reader stopped.")
# The libraries' packages come from dpkg-shlibdeps; the default font and the opener of the help
# page are not libraries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-wqy-microhei, fonts-noto-core")
include(CPack)
