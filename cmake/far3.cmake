# The interface-3 module for every build: it lands in far3/ (the plugin
# folder as the host's Plugins folder holds it), beside its text files and,
# with BUILD_TESTING, its tests and benchmark. The Windows builds' package is
# dentaro-<version>-far3-<arch>.zip; the native build's module (dentaro.so,
# for the sanitizers and the fuzzer) is never shipped.
set(DENTARO3_FOLDER ${CMAKE_BINARY_DIR}/far3)
if(NOT WIN32)
  set(DENTARO3_ARCH native)
elseif(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(DENTARO3_ARCH x64)
else()
  set(DENTARO3_ARCH x86)
endif()
set(DENTARO3_ZIP
    ${CMAKE_BINARY_DIR}/dentaro-${PROJECT_VERSION}-far3-${DENTARO3_ARCH}.zip)
add_subdirectory(${CMAKE_SOURCE_DIR}/far3 ${CMAKE_BINARY_DIR}/far3-module)
