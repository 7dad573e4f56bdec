# CPack's per-generator settings for the far2l packages (read by CPack for
# each generator in turn, after the build): the tar.gz holds the folder
# dentaro/plug/, the .deb and the RPM far2l's own layout under /usr, the
# .deb with its copyright and changelog.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENTS_ALL far2l_archive)
elseif(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL far2l far2l_debian)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  # The C library the module needs: the newest GLIBC_ version among its
  # symbols (what dpkg-shlibdeps would find, for any CPU).
  execute_process(COMMAND ${CPACK_DENTARO_READELF} --dyn-syms --wide ${CPACK_DENTARO_MODULE}
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE read COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "@GLIBC_[0-9.]+" versions "${symbols}")
  list(TRANSFORM versions REPLACE "@GLIBC_" "")
  list(SORT versions COMPARE NATURAL ORDER DESCENDING)
  list(GET versions 0 glibc)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libc6 (>= ${glibc})")
elseif(CPACK_GENERATOR STREQUAL "RPM")
  set(CPACK_COMPONENTS_ALL far2l)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
