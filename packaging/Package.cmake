# The desktop install and the Debian package: the launcher, icons, AppStream metainfo, the manual
# page and the licence beside the viewer and its data (src/CMakeLists.txt), and CPack's settings.
# Included from the top-level CMakeLists.txt, after the targets, so that CPack sees every install().
include(GNUInstallDirs)

set(FOLIAN_RELEASE_DATE 2026-12-16)
set(packaging_dir ${CMAKE_CURRENT_LIST_DIR})

configure_file(${packaging_dir}/org.folianmobile.folian.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/org.folianmobile.folian.metainfo.xml @ONLY)
configure_file(${packaging_dir}/folian.1.in ${CMAKE_BINARY_DIR}/packaging/folian.1 @ONLY)

install(FILES ${packaging_dir}/folian.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/org.folianmobile.folian.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging_dir}/icons/folian.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${packaging_dir}/icons/folian-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME folian.png)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/packaging/folian.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/folian RENAME copyright)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/folian)

set(CPACK_PACKAGE_NAME folian)
set(CPACK_PACKAGE_VENDOR "Folian Mobile")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "E-book viewer that reflows PDF and plain-text documents to a phone-sized screen")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_FILE_NAME folian_${PROJECT_VERSION}_amd64)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Folian Mobile developers")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "E-book viewer that reflows PDF and plain-text documents to a phone-sized screen\n\
Folian Mobile opens PDF and plain-text documents, reflows their text with the\n\
reader's font to the screen of a keypad phone and shows it one screen at a time,\n\
with paging, search, automatic playback, recent documents and a cache that\n\
reopens every document where the reader stopped.")
# The libraries' packages come from dpkg-shlibdeps; the default font and the opener of the help
# page are not libraries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-wqy-microhei")
include(CPack)
