/*
 * Ties the shader package to the build that made it through a small text file of key=value lines.
 * WriteShaderStamp records the package's size and the text from BuildStampText; CheckShaderStamp
 * reads both back and compares them with the package on disk and the running build. The package's
 * contents aren't compared, only its size.
 */
#include "src/launcher/launcher_dialog/shader_stamp.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "src/launcher/launcher_dialog/host_file.h"
#include "xrt/base/filesystem.h"

namespace orvane::launcher {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBuildKey = "build=";
constexpr std::string_view kSizeKey = "package_bytes=";

// One line without its line feed (and one carriage return before it); false
// at the end of the file.
bool ReadLine(std::FILE* file, std::string* line) {
  line->clear();
  int c;
  while ((c = std::fgetc(file)) != EOF && c != '\n') line->push_back(static_cast<char>(c));
  // A last line without a line feed still counts, so "a", an empty line and an unterminated "b"
  // come back as three lines before false.
  if (c == EOF && line->empty()) return false;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

}  // namespace

// CheckShaderStamp compares this text whole, so changing any character makes packages stamped
// earlier count as another build's.
std::string BuildStampText() { return "orvane 1.5.5; xrtglue 0.9.3.1; deridivevov d4fee26e64ee"; }

bool WriteShaderStamp(const fs::path& folder, std::string* message) {
  std::error_code ec;
  // The size is read from the package on disk, so the package has to be in its final place before
  // it is stamped.
  const uint64_t size = fs::file_size(folder / kSpirvPackageName, ec);
  if (ec) {
    *message = "no vulkan_spirv.bin to stamp";
    return false;
  }
  const fs::path stamp = folder / kShaderStampName;
  const std::string text =
      "# orvane_recomp: the build that made vulkan_spirv.bin beside this file. The launcher "
      "redoes the shaders\n"
      "# when this differs from the running build (or the package's size does not match).\n"
      "build=" +
      BuildStampText() + "\npackage_bytes=" + std::to_string(size) + "\n";
  host::File file = host::OpenForWriting(stamp);
  const bool written = file && std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  // Closing can fail when buffered text is flushed, so its result counts as much as the write's.
  // The handle is released to fclose so that it isn't closed twice, and the file is closed even
  // after a short write.
  if (!file || std::fclose(file.release()) != 0 || !written) {
    *message = "cannot write " + xrt::path_to_utf8(stamp);
    return false;
  }
  return true;
}

int CheckShaderStamp(const fs::path& folder, std::string* message) {
  const fs::path package = folder / kSpirvPackageName;
  std::error_code ec;
  if (!fs::is_regular_file(package, ec)) {
    *message = "no vulkan_spirv.bin";
    return kNoShaderPackage;
  }
  uint64_t size = fs::file_size(package, ec);
  if (ec) size = host::kUnreadableSize;
  host::File file = host::OpenForReading(folder / kShaderStampName);
  if (!file) {
    *message = "vulkan_spirv.bin has no vulkan_spirv.stamp beside it";
    return kShadersUnstamped;
  }
  std::string build;
  uint64_t recorded = 0;
  bool has_size = false;
  for (std::string line; ReadLine(file.get(), &line);) {
    // "build=" is six characters long, so a shorter line can hold neither key. Comment lines pass
    // this test but match no key.
    if (line.size() < 6) continue;
    if (line.starts_with(kBuildKey)) {
      build = line.substr(kBuildKey.size());
    } else if (line.size() >= kSizeKey.size() && line.starts_with(kSizeKey)) {
      recorded = std::strtoull(line.c_str() + kSizeKey.size(), nullptr, 10);
      // Tells a recorded size of 0 from a stamp that has no size line.
      has_size = true;
    }
  }
  // The size is settled before the build: a stamp recording 1000 bytes beside a 1200-byte package
  // counts as unstamped even if its build text matches.
  if (has_size && !build.empty() && recorded == size) {
    const std::string running = BuildStampText();
    if (build == running) {
      *message = "vulkan_spirv.bin was made by this build";
      return kShadersOfThisBuild;
    }
    *message = "vulkan_spirv.bin was made by \"" + build + "\", this is \"" + running + "\"";
    return kShadersOfAnotherBuild;
  }
  *message = "vulkan_spirv.stamp does not describe this vulkan_spirv.bin (" + std::to_string(size) +
             " bytes)";
  return kShadersUnstamped;
}

}  // namespace orvane::launcher
