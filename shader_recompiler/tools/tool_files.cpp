#include "shader_recompiler/tools/tool_files.h"

#include <cstdio>
#include <fstream>

#include <fmt/format.h>

#include "xrt/base/filesystem.h"

namespace deridivevov {

std::optional<std::vector<uint8_t>> ReadAllBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
  // A folder opens for reading on Linux, with an end position that no
  // buffer can be made for: it is reported like a file that can't be
  // opened, as it is on Windows, instead of ending the program.
  std::error_code error;
  if (size < 0 || std::filesystem::is_directory(path, error)) {
    std::fputs(fmt::format("DeridIvevov: cannot open {}\n", xrt::path_to_utf8(path)).c_str(), stderr);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  file.seekg(0);
  // A read that stops short is reported, not handed on as the whole file
  // with zeros where its rest should be.
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) {
    std::fputs(fmt::format("DeridIvevov: cannot read {}\n", xrt::path_to_utf8(path)).c_str(), stderr);
    return std::nullopt;
  }
  return bytes;
}

bool WriteToolFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    std::fputs(fmt::format("DeridIvevov: cannot open {} for writing\n", xrt::path_to_utf8(path)).c_str(),
               stderr);
    return false;
  }
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) {
    std::fputs(fmt::format("DeridIvevov: cannot write {}\n", xrt::path_to_utf8(path)).c_str(), stderr);
    return false;
  }
  return true;
}

}  // namespace deridivevov
