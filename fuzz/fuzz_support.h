// What the fuzz targets share: reading an input front to back, failing
// loudly, and a registry file of the process's own.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fuzz {

// Reads a fuzz input from its first byte on. Once the input is used up,
// numbers read as 0 and byte runs come out short (or empty).
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool Empty() const { return size_ == 0; }

  std::uint8_t Byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }
  std::uint16_t Word() {
    const std::uint16_t low = Byte();
    return static_cast<std::uint16_t>(low | Byte() << 8);
  }
  std::uint32_t Dword() {
    const std::uint32_t low = Word();
    return low | static_cast<std::uint32_t>(Word()) << 16;
  }
  std::int32_t Int() { return static_cast<std::int32_t>(Dword()); }

  // Up to `count` bytes.
  std::string Bytes(std::size_t count) {
    if (count > size_) count = size_;
    std::string bytes(reinterpret_cast<const char*>(data_), count);
    data_ += count;
    size_ -= count;
    return bytes;
  }
  std::string Rest() { return Bytes(size_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// Stops the run with a message: libFuzzer keeps the input that got here.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz: violated: %s\n", what);
  std::abort();
}

inline void Check(bool holds, const char* what) {
  if (!holds) Fail(what);
}

// Points the stand-in registry (DENTARO_REGISTRY) at a file in a folder of
// this process's own, in memory when /dev/shm is there: the registry's
// database syncs on every change. The folder goes at exit.
inline const std::string& UseOwnRegistryFile() {
  static const std::string path = [] {
    static char folder[] = "/dev/shm/dentaro-fuzz-XXXXXX";
    static char fallback[] = "/tmp/dentaro-fuzz-XXXXXX";
    const char* made = mkdtemp(folder);
    if (made == nullptr) made = mkdtemp(fallback);
    if (made == nullptr) Fail("no folder for the registry file");
    static std::string file = std::string(made) + "/registry.db";
    std::atexit([] {
      std::remove(file.c_str());
      for (const char* beside : {"-journal", "-wal", "-shm"}) std::remove((file + beside).c_str());
      ::rmdir(file.substr(0, file.rfind('/')).c_str());
    });
    return file;
  }();
  setenv("DENTARO_REGISTRY", path.c_str(), 1);
  return path;
}

}  // namespace fuzz
