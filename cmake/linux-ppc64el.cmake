# Cross build for 64-bit little-endian POWER Linux (ppc64el) with Debian's
# g++-powerpc64le-linux-gnu; the tests run under qemu-ppc64le.
set(DENTARO_CROSS_TRIPLET powerpc64le-linux-gnu)
set(DENTARO_QEMU_CPU ppc64le)
set(DENTARO_DEB_ARCH ppc64el)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
