# The interface-3 module for either Windows build: it lands in far3/ (the
# plugin folder as the host's Plugins folder holds it), beside its text files
# and, with BUILD_TESTING, its tests and benchmark; the package is
# dentaro-<version>-far3-<arch>.zip.
set(DENTARO3_FOLDER ${CMAKE_BINARY_DIR}/far3)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(DENTARO3_ARCH x64)
else()
  set(DENTARO3_ARCH x86)
endif()
set(DENTARO3_ZIP
    ${CMAKE_BINARY_DIR}/dentaro-${PROJECT_VERSION}-far3-${DENTARO3_ARCH}.zip)
add_subdirectory(${CMAKE_SOURCE_DIR}/far3 ${CMAKE_BINARY_DIR}/far3-module)
