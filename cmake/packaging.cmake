# packaging.cmake -- what a packager takes: the license, the manual page and the software-centre
# metadata installed with the game, and CPack's zip for Windows. The Debian package is built from
# debian/ by dpkg-buildpackage, which calls this build.
#   cmake --install BUILD --strip --prefix P;  cd build-win32 && cpack -G ZIP

# Packages carry the project's version, the one the splash shows; the manual page, the metainfo
# and the Windows readme are written from their sources with it.
set(GOBRUN_HOMEPAGE https://github.com/gobrun/gobrun)
set(GOBRUN_MAINTAINER "The GobRun team <gobrun@users.noreply.github.com>")
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  # One folder: the self-contained executable with its license and a few lines on how to play.
  install(TARGETS gobrun RUNTIME DESTINATION .)
  # Notepad before Windows 10 shows Unix line ends as one long line, and wants an extension.
  configure_file(LICENSE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt DESTINATION .)
  configure_file(resources/windows-readme.txt ${CMAKE_CURRENT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)
elseif(GOBRUN_SDL)
  include(GNUInstallDirs)
  # Resolve every symbol at start so the relocated tables can be made read-only (Debian's hardening).
  target_link_options(gobrun PRIVATE -Wl,-z,now)
  set(GOBRUN_DOC_OUT ${CMAKE_CURRENT_BINARY_DIR}/docs)
  set(GOBRUN_METAINFO ${GOBRUN_DOC_OUT}/io.github.gobrun.gobrun.metainfo.xml)
  configure_file(resources/io.github.gobrun.gobrun.metainfo.xml ${GOBRUN_METAINFO} @ONLY)
  install(FILES ${GOBRUN_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  configure_file(docs/gobrun.6 ${GOBRUN_DOC_OUT}/gobrun.6 @ONLY)

  # Debian's conventions: manual pages and changelogs gzipped without a time stamp, and the
  # machine-readable copyright file; the changelog and the copyright file are the source package's
  # own (debian/), so a package built either way carries the same.
  find_program(GOBRUN_GZIP gzip REQUIRED)
  add_custom_command(OUTPUT ${GOBRUN_DOC_OUT}/gobrun.6.gz ${GOBRUN_DOC_OUT}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog ${GOBRUN_DOC_OUT}/changelog
    COMMAND ${GOBRUN_GZIP} -9nkf ${GOBRUN_DOC_OUT}/gobrun.6
    COMMAND ${GOBRUN_GZIP} -9nf ${GOBRUN_DOC_OUT}/changelog
    DEPENDS ${GOBRUN_DOC_OUT}/gobrun.6 debian/changelog
    VERBATIM)
  add_custom_target(gobrun_docs ALL DEPENDS ${GOBRUN_DOC_OUT}/gobrun.6.gz ${GOBRUN_DOC_OUT}/changelog.gz)

  install(FILES ${GOBRUN_DOC_OUT}/gobrun.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES debian/copyright ${GOBRUN_DOC_OUT}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/gobrun)
endif()

set(CPACK_PACKAGE_NAME gobrun)
set(CPACK_PACKAGE_VENDOR "the GobRun team")
set(CPACK_PACKAGE_CONTACT "${GOBRUN_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL ${GOBRUN_HOMEPAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
string(REPLACE "." ";" GOBRUN_VERSION_PARTS ${PROJECT_VERSION})
list(GET GOBRUN_VERSION_PARTS 0 CPACK_PACKAGE_VERSION_MAJOR)
list(GET GOBRUN_VERSION_PARTS 1 CPACK_PACKAGE_VERSION_MINOR)
list(GET GOBRUN_VERSION_PARTS 2 CPACK_PACKAGE_VERSION_PATCH)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "maze-chase arcade game")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build.*/")

# The Debian package is the source package's (debian/, dpkg-buildpackage), built with the
# distribution's own flags; CPack makes only the Windows zip.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME gobrun-${PROJECT_VERSION}-win32)
endif()
include(CPack)
