# Cross build for 64-bit ARM Linux (arm64) with Debian's
# g++-aarch64-linux-gnu; the tests run under qemu-aarch64.
set(DENTARO_CROSS_TRIPLET aarch64-linux-gnu)
set(DENTARO_QEMU_CPU aarch64)
set(DENTARO_DEB_ARCH arm64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
