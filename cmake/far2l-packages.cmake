# The far2l packages, each of the plugin folder dentaro/plug/ with the
# module, its language and help files and INSTALL.txt:
#   dentaro-<version>-far2l-<cpu>.tar.gz   the folder, to unpack into
#                                          far2l's plugins folder
#   dentaro_<version>_<debian arch>.deb    under /usr/lib/far2l/Plugins, for
#                                          far2l 2.6 or newer
#   dentaro-<version>-1.<rpm arch>.rpm     the same, for far2l or far2l-tty
#                                          2.6 or newer (Fedora's, Copr's)
# cmake/far2l-cpack.cmake picks each one's install components.

# The CPU in each distribution's words: the tar.gz's, Debian's and RPM's.
# CMAKE_SYSTEM_PROCESSOR is uname -m's name (cmake/linux-<arch>.cmake sets it
# for a cross build).
set(DENTARO_PACKAGE_CPU ${CMAKE_SYSTEM_PROCESSOR})
set(DENTARO_DEB_ARCH ${CMAKE_SYSTEM_PROCESSOR})
set(DENTARO_RPM_ARCH ${CMAKE_SYSTEM_PROCESSOR})
macro(dentaro_cpu uname tarball deb rpm)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL ${uname})
    set(DENTARO_PACKAGE_CPU ${tarball})
    set(DENTARO_DEB_ARCH ${deb})
    set(DENTARO_RPM_ARCH ${rpm})
  endif()
endmacro()
#           uname -m  tar.gz   Debian   RPM
dentaro_cpu(x86_64    x86_64   amd64    x86_64)
dentaro_cpu(aarch64   aarch64  arm64    aarch64)
dentaro_cpu(armv7l    armhf    armhf    armv7hl)
dentaro_cpu(riscv64   riscv64  riscv64  riscv64)
dentaro_cpu(ppc64le   ppc64le  ppc64el  ppc64le)
dentaro_cpu(s390x     s390x    s390x    s390x)

# Who answers for the packages: the .deb's Maintainer, the RPM's Packager,
# the changelogs' signature. A packager sets their own.
set(DENTARO_MAINTAINER "The Dentaro authors <dentaro@example.org>" CACHE STRING
    "Name and e-mail address of the far2l packages' maintainer")
if(NOT DENTARO_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "DENTARO_MAINTAINER is \"${DENTARO_MAINTAINER}\": "
                      "give it as \"Name <address>\"")
endif()

# The .deb's own files under /usr/share/doc/dentaro: the copyright in
# Debian's machine-readable form and the changelog, compressed as Debian
# wants it (gzip -9n).
set(texts ${CMAKE_BINARY_DIR}/package-linux)
configure_file(${CMAKE_SOURCE_DIR}/package/linux/copyright ${texts}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/package/linux/changelog.Debian.in ${texts}/changelog @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/package/linux/changelog.RPM.in
               ${texts}/changelog.rpm @ONLY)
find_program(DENTARO_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${texts}/changelog.gz
  COMMAND ${DENTARO_GZIP} -9nc ${texts}/changelog > ${texts}/changelog.gz
  DEPENDS ${texts}/changelog VERBATIM)
add_custom_target(dentaro_debian_files ALL DEPENDS ${texts}/changelog.gz)
install(FILES ${texts}/copyright ${texts}/changelog.gz DESTINATION share/doc/dentaro
        COMPONENT far2l_debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR TGZ DEB)
find_program(DENTARO_RPMBUILD rpmbuild)
if(DENTARO_RPMBUILD)
  list(APPEND CPACK_GENERATOR RPM)
else()
  message(STATUS "rpmbuild not found: the far2l packages are made without the RPM")
endif()
set(CPACK_PACKAGE_NAME dentaro)
set(CPACK_PACKAGE_VENDOR "The Dentaro authors")
set(CPACK_PACKAGE_CONTACT ${DENTARO_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "BackSpace outdent for the far2l editor")
set(CPACK_PACKAGE_DESCRIPTION
"A plugin for far2l, FAR Manager's port to Linux. In far2l's editor it
gives BackSpace an outdent meaning: on the first non-blank character of an
indented line, the line goes back to the indentation of the nearest line
above that starts further left; on a line of blanks, the cursor goes back
the same way. Everywhere else BackSpace does what it always does.")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_ARCHIVE_FILE_NAME dentaro-${PROJECT_VERSION}-far2l-${DENTARO_PACKAGE_CPU})

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${DENTARO_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# far2l 2.6.0 is the oldest release the plugin works in (GetMinFarVersionW
# asks for it too). "~" so that distributions' pre-release versions, such
# as Ubuntu 24.04's 2.6.0~beta+ds-1build2, count as 2.6. The C library's
# version is the newest its symbols need (cmake/far2l-cpack.cmake).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "far2l (>= 2.6~)")
set(CPACK_DENTARO_MODULE ${DENTARO_FAR2L_FOLDER}/dentaro.far-plug-wide)
set(CPACK_DENTARO_READELF ${CMAKE_READELF})

set(CPACK_RPM_COMPONENT_INSTALL OFF)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_ARCHITECTURE ${DENTARO_RPM_ARCH})
set(CPACK_RPM_PACKAGE_LICENSE LicenseRef-Proprietary)
set(CPACK_RPM_PACKAGE_GROUP "Applications/Editors")
set(CPACK_RPM_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${DENTARO_MAINTAINER}")
set(CPACK_RPM_USER_FILELIST "%doc /usr/lib/far2l/Plugins/dentaro/plug/INSTALL.txt")
set(CPACK_RPM_CHANGELOG_FILE ${texts}/changelog.rpm)
# Fedora and Copr ship far2l as far2l or far2l-tty, which conflict.
set(CPACK_RPM_PACKAGE_REQUIRES "(far2l >= 2.6 or far2l-tty >= 2.6)")
# Only its own folder: far2l's package owns /usr/lib/far2l and its Plugins.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/lib/far2l /usr/lib/far2l/Plugins)

set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/far2l-cpack.cmake)
include(CPack)
