#pragma once
// The console's content storage on the host: content packages filed below
// the user data folder as
//   content/0000000000000000/<title id>/<content type>/<package file name>
// (the zeros: content shared by every profile; ids in upper-case hex), where
// the content enumeration of the title finds them.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace xrt::system::xam {

// One installed package as an enumeration lists it.
struct ContentEntry {
  std::string file_name;        // the package's file name in the store
  std::u16string display_name;  // from the package header
  uint32_t content_type = 0;
  uint32_t title_id = 0;
  std::filesystem::path host_path;
};

// The longest package file name the console's content records hold.
inline constexpr size_t kMaxContentFileName = 42;

// A package file name that can be filed as it is: 1 to 42 printable ASCII
// characters, none that a host path gives a meaning to (separators, drive
// colon, wildcards, quotes), and not made of dots only.
bool IsValidContentFileName(std::string_view name);

class ContentManager {
 public:
  explicit ContentManager(std::filesystem::path user_data_root);

  // The folder everything is filed below.
  const std::filesystem::path& content_root() const { return content_root_; }

  // Files a copy of the package at `package` (a host file) under the title
  // id and content type of its header and its own file name. A package
  // already filed with the same size and header is left as it is. The copy
  // is moved into place only once complete, so an enumeration never finds
  // half a package. Statuses: 0; the console's
  // name-not-found status for a file that cannot be read; its file-corrupt
  // status for a file that is no content package; its name-invalid status
  // for a file name that cannot be filed; unsuccessful when the store cannot
  // be written (logged).
  uint32_t InstallContent(const std::filesystem::path& package);

  // The packages filed for a title and content type, sorted by file name.
  // Files that are no packages of that title and type are left out.
  std::vector<ContentEntry> EnumerateContent(uint32_t title_id, uint32_t content_type) const;

  // The folder of a title's packages of one content type.
  std::filesystem::path ContentFolder(uint32_t title_id, uint32_t content_type) const;

 private:
  const std::filesystem::path content_root_;
  mutable std::mutex mutex_;  // one installation at a time
};

}  // namespace xrt::system::xam
