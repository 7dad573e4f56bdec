# Cross build for 64-bit RISC-V Linux (riscv64) with Debian's
# g++-riscv64-linux-gnu; the tests run under qemu-riscv64.
set(DENTARO_CROSS_TRIPLET riscv64-linux-gnu)
set(DENTARO_QEMU_CPU riscv64)
set(DENTARO_DEB_ARCH riscv64)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
