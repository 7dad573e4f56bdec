# The interface-3 module, and with BUILD_TESTING its stand-in host, tests and
# benchmark, for either Windows build: the module lands in far3/ (the plugin
# folder as the host's Plugins folder holds it) and is packed as
# dentaro-<version>-far3-<arch>.zip.
set(DENTARO3_FOLDER ${CMAKE_BINARY_DIR}/far3)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(DENTARO3_ARCH x64)
else()
  set(DENTARO3_ARCH x86)
endif()
set(DENTARO3_ZIP
    ${CMAKE_BINARY_DIR}/dentaro-${PROJECT_VERSION}-far3-${DENTARO3_ARCH}.zip)
add_subdirectory(${CMAKE_SOURCE_DIR}/host3 ${CMAKE_BINARY_DIR}/host3)
if(BUILD_TESTING)
  add_subdirectory(${CMAKE_SOURCE_DIR}/standin3 ${CMAKE_BINARY_DIR}/standin3)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/far3 ${CMAKE_BINARY_DIR}/tests/far3)
  add_subdirectory(${CMAKE_SOURCE_DIR}/bench/far3 ${CMAKE_BINARY_DIR}/bench/far3)
endif()
