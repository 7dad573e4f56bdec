# Cross build for IBM Z (big-endian) Linux (s390x) with Debian's
# g++-s390x-linux-gnu; the tests run under qemu-s390x.
set(DENTARO_CROSS_TRIPLET s390x-linux-gnu)
set(DENTARO_QEMU_CPU s390x)
set(DENTARO_DEB_ARCH s390x)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
