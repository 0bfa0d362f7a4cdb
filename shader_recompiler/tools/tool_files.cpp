#include "shader_recompiler/tools/tool_files.h"

#include <cstdio>
#include <fstream>

#include <fmt/format.h>

#include "xrt/base/filesystem.h"

namespace deridivevov {

std::optional<std::vector<uint8_t>> ReadAllBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
  if (size < 0) {
    std::fputs(fmt::format("DeridIvevov: cannot open {}\n", xrt::path_to_utf8(path)).c_str(), stderr);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  file.seekg(0);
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
