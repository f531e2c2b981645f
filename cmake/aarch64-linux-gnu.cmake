# Cross build for AArch64 Linux with Debian's cross compiler and the arm64 (multiarch) builds of the
# dependencies; programs built here run under qemu-aarch64 (user-mode emulation).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# Build-time generators and test discovery run the arm64 programs through the emulator.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
# The arm64 packages' .pc files, not the host's.
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "")
# Headers of the shared multiarch tree (/usr/include) are the same for both architectures; libraries and
# CMake package files come from the arm64 folders only.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
