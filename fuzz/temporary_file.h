#pragma once
// Files of the fuzz input's bytes, for readers whose entry takes a path: one
// file (or one folder) per process in the temporary folder, rewritten for
// every input and removed at exit.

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

// This process's path `name` in the temporary folder.
inline std::filesystem::path TemporaryPath(std::string_view name) {
  return std::filesystem::temp_directory_path() /
         ("orvane_fuzz_" + std::to_string(ORVANE_FUZZ_PROCESS_ID) + "_" + std::string(name));
}

// Writes exactly these bytes to `path`.
inline void WriteBytes(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 std::streamsize(size));
}

class TemporaryFile {
 public:
  explicit TemporaryFile(std::string_view name) : path_(TemporaryPath(name)) {}
  ~TemporaryFile() {
    std::error_code error;
    std::filesystem::remove(path_, error);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // The file with exactly these bytes; its path.
  std::string Write(const uint8_t* data, size_t size) {
    WriteBytes(path_, data, size);
    return path_.string();
  }

 private:
  std::filesystem::path path_;
};

// A folder for readers that write files (or read several): emptied for
// every input, removed at exit.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(std::string_view name) : path_(TemporaryPath(name)) {}
  ~TemporaryFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  // The folder, empty.
  const std::filesystem::path& Fresh() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
    std::filesystem::create_directories(path_);
    return path_;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace orvane::fuzz
