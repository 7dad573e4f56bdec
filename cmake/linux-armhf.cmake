# Cross build for 32-bit ARM Linux with hard float (armhf) with Debian's
# g++-arm-linux-gnueabihf; the tests run under qemu-arm.
set(DENTARO_CROSS_TRIPLET arm-linux-gnueabihf)
set(DENTARO_QEMU_CPU arm)
set(DENTARO_DEB_ARCH armhf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
# g++'s note that ARM's passing of some arguments changed in GCC 7.1 concerns
# code built by an older g++, of which nothing is linked here.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
