#include "xrt/runtime/content_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <system_error>

#include "xrt/base/filesystem.h"
#include "xrt/base/logging.h"
#include "xrt/runtime/content_package.h"
#include "xrt/runtime/status.h"

namespace xrt::system::xam {
namespace {

namespace fs = std::filesystem;

// Two packages of the same size that agree in this much of their start (the
// headers with their hashes of the content) are the same package.
constexpr size_t kCompareBytes = 0x10000;

spdlog::logger* CoreLog() { return GetLoggerRaw("core"); }

// Up to `count` bytes from the start of a file; false when it cannot be read.
bool ReadStart(const fs::path& path, size_t count, std::vector<uint8_t>* out) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  out->resize(count);
  file.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(count));
  if (file.bad()) return false;
  out->resize(static_cast<size_t>(file.gcount()));
  return true;
}

bool SamePackage(const fs::path& a, const fs::path& b) {
  std::error_code error;
  const auto size_a = fs::file_size(a, error);
  if (error) return false;
  const auto size_b = fs::file_size(b, error);
  if (error || size_a != size_b) return false;
  std::vector<uint8_t> start_a, start_b;
  return ReadStart(a, kCompareBytes, &start_a) && ReadStart(b, kCompareBytes, &start_b) &&
         start_a == start_b;
}

}  // namespace

bool IsValidContentFileName(std::string_view name) {
  if (name.empty() || name.size() > kMaxContentFileName) return false;
  if (name.find_first_not_of('.') == std::string_view::npos) return false;
  for (const char c : name) {
    if (c < 0x20 || c > 0x7E) return false;
    if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) return false;
  }
  return true;
}

ContentManager::ContentManager(fs::path user_data_root)
    : content_root_(std::move(user_data_root) / "content" / "0000000000000000") {}

fs::path ContentManager::ContentFolder(uint32_t title_id, uint32_t content_type) const {
  return content_root_ / fmt::format("{:08X}", title_id) / fmt::format("{:08X}", content_type);
}

uint32_t ContentManager::InstallContent(const fs::path& package) {
  std::vector<uint8_t> start;
  if (!ReadStart(package, kContentPackageHeaderSize, &start)) {
    XRT_LOG_ERROR(CoreLog(), "Content package {} cannot be read", path_to_utf8(package));
    return runtime::kStatusObjectNameNotFound;
  }
  ContentPackageHeader header;
  if (!ReadContentPackageHeader(start, &header)) {
    XRT_LOG_ERROR(CoreLog(), "{} is not a content package", path_to_utf8(package));
    return runtime::kStatusFileCorrupt;
  }
  const std::string file_name = path_to_utf8(package.filename());
  if (!IsValidContentFileName(file_name)) {
    XRT_LOG_ERROR(CoreLog(),
                  "Content package {} cannot be installed under its name; give it a name of at "
                  "most {} letters, digits and simple punctuation",
                  path_to_utf8(package), kMaxContentFileName);
    return runtime::kStatusObjectNameInvalid;
  }

  std::lock_guard lock(mutex_);
  const fs::path folder = ContentFolder(header.title_id, header.content_type);
  const fs::path target = folder / to_path(file_name);
  if (SamePackage(package, target)) return runtime::kStatusSuccess;

  // The copy is made in a folder of its own that no enumeration lists.
  const fs::path incomplete = content_root_ / "incomplete";
  const fs::path temporary = incomplete / to_path(file_name);
  std::error_code error;
  fs::create_directories(folder, error);
  if (!error) fs::create_directories(incomplete, error);
  if (!error) fs::copy_file(package, temporary, fs::copy_options::overwrite_existing, error);
  if (!error) fs::rename(temporary, target, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    XRT_LOG_ERROR(CoreLog(), "Content package {} cannot be installed in {}: {}",
                  path_to_utf8(package), path_to_utf8(folder), error.message());
    return runtime::kStatusUnsuccessful;
  }
  XRT_LOG_INFO(CoreLog(), "Installed content package {} for title {:08X}", file_name,
               header.title_id);
  return runtime::kStatusSuccess;
}

std::vector<ContentEntry> ContentManager::EnumerateContent(uint32_t title_id,
                                                           uint32_t content_type) const {
  std::vector<ContentEntry> entries;
  std::error_code error;
  fs::directory_iterator it(ContentFolder(title_id, content_type), error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    const std::string file_name = path_to_utf8(it->path().filename());
    if (!IsValidContentFileName(file_name)) continue;
    std::vector<uint8_t> start;
    ContentPackageHeader header;
    if (!ReadStart(it->path(), kContentPackageHeaderSize, &start) ||
        !ReadContentPackageHeader(start, &header) || header.title_id != title_id ||
        header.content_type != content_type) {
      continue;
    }
    entries.push_back(ContentEntry{file_name, std::move(header.display_name), content_type,
                                   title_id, it->path()});
  }
  std::sort(entries.begin(), entries.end(),
            [](const ContentEntry& a, const ContentEntry& b) { return a.file_name < b.file_name; });
  return entries;
}

}  // namespace xrt::system::xam
