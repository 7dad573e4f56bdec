# CPack's per-generator settings for the Linux packages (read by CPack for
# each generator in turn): the tar.gz holds the folder dentaro/plug/, the
# .deb far2l's own layout under /usr.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENTS_ALL far2l_archive)
elseif(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL far2l)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
