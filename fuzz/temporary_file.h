#pragma once
// A file of the fuzz input's bytes, for readers whose entry takes a path:
// one file per process in the temporary folder, rewritten for every input
// and removed at exit.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#if defined(_WIN32)
#include <process.h>
#define ORVANE_FUZZ_PROCESS_ID _getpid()
#else
#include <unistd.h>
#define ORVANE_FUZZ_PROCESS_ID getpid()
#endif

namespace orvane::fuzz {

class TemporaryFile {
 public:
  explicit TemporaryFile(std::string_view name)
      : path_(std::filesystem::temp_directory_path() /
              ("orvane_fuzz_" + std::to_string(ORVANE_FUZZ_PROCESS_ID) + "_" + std::string(name))) {}
  ~TemporaryFile() {
    std::error_code error;
    std::filesystem::remove(path_, error);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // The file with exactly these bytes; its path.
  std::string Write(const uint8_t* data, size_t size) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   std::streamsize(size));
    return path_.string();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace orvane::fuzz
