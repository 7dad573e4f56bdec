# What the Linux cross builds share, over Debian's cross compilers
# (g++-<triplet>): included by cmake/linux-<arch>.cmake, which first sets
#   DENTARO_CROSS_TRIPLET  the GNU triplet, e.g. aarch64-linux-gnu
#   DENTARO_QEMU_CPU       qemu-user's name of the CPU, e.g. aarch64
#   DENTARO_DEB_ARCH       Debian's name of the architecture, e.g. arm64
#   CMAKE_SYSTEM_PROCESSOR the CPU as uname -m names it
# Every test program runs under qemu-user with the target's libraries from
# /usr/<triplet> (Debian's libc6-<arch>-cross), so ctest runs the suite as
# on that CPU.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${DENTARO_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${DENTARO_CROSS_TRIPLET}-g++)

# The target's own libraries: the C and C++ runtimes in /usr/<triplet>; the
# rest (SQLite) from Debian's packages for that architecture, which
# scripts/setup.sh unpacks into the cache (never installs them, so that no
# version has to match the machine's own), or, installed through multiarch,
# in /usr/lib/<triplet>.
set(CMAKE_LIBRARY_ARCHITECTURE ${DENTARO_CROSS_TRIPLET})
if(DEFINED ENV{XDG_CACHE_HOME})
  set(DENTARO_TARGET_PACKAGES $ENV{XDG_CACHE_HOME}/dentaro/sysroot-${DENTARO_DEB_ARCH})
else()
  set(DENTARO_TARGET_PACKAGES $ENV{HOME}/.cache/dentaro/sysroot-${DENTARO_DEB_ARCH})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${DENTARO_CROSS_TRIPLET} ${DENTARO_TARGET_PACKAGES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${DENTARO_QEMU_CPU} -L /usr/${DENTARO_CROSS_TRIPLET})
