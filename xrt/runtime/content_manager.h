#pragma once
// The console's content storage on the host: content packages filed below
// the user data folder as
//   content/0000000000000000/<title id>/<content type>/<package file name>
// (the zeros: content shared by every profile; ids in upper-case hex), where
// the content enumeration of the title finds them. A package is either a
// file in the console's package format (installed downloadable content) or
// a folder of the title's own making (saved games and the like):
//   <package file name>/files/  the package's files, as the title sees them
//   <package file name>/name    its display name (UTF-16, big-endian)
// A folder package the title writes is worked on as a copy in
// content/0000000000000000/working/ that replaces the package when the title
// closes it, so a program that stops halfway leaves the old package whole;
// the replaced package waits in replaced/ until the new one is in place, and
// the next start puts it back if the program stopped in between.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xrt::system::xam {

// One installed package as an enumeration lists it.
struct ContentEntry {
  std::string file_name;        // the package's file name in the store
  std::u16string display_name;  // from the package header or the folder's name file
  uint32_t content_type = 0;
  uint32_t title_id = 0;
  std::filesystem::path host_path;
  bool folder = false;  // a folder package
};

// Content type of the title's saved games.
inline constexpr uint32_t kContentTypeSavedGame = 0x00000001;

// How a package is opened: the console's content-create flags.
enum class ContentDisposition : uint32_t {
  kCreateNew = 1,         // create; refused when it exists
  kCreateAlways = 2,      // create, or replace an existing one with an empty one
  kOpenExisting = 3,      // open; refused when it does not exist
  kOpenAlways = 4,        // open, or create when it does not exist
  kTruncateExisting = 5,  // open an existing one emptied
};

enum class ContentResult {
  kSuccess,
  kNotFound,       // no such package (open existing, truncate existing)
  kAlreadyExists,  // create new of a package that exists
  kInvalidName,    // a file name that cannot be filed
  kCorrupt,        // a package that cannot be opened
  kStoreFailure,   // the store cannot be written (logged)
};

// A package by the names it is filed under.
struct ContentKey {
  uint32_t title_id = 0;
  uint32_t content_type = 0;
  std::string file_name;
};

struct OpenedContent {
  std::filesystem::path files;  // the folder of the package's files while it is open
  bool read_only = false;       // downloadable content is read only
  bool created = false;         // the package did not exist before
};

// The longest package file name the console's content records hold.
inline constexpr size_t kMaxContentFileName = 42;

// A package file name that can be filed as it is: 1 to 42 printable ASCII
// characters, none that a host path gives a meaning to (separators, drive
// colon, wildcards, quotes), and not made of dots only.
bool IsValidContentFileName(std::string_view name);

class ContentManager {
 public:
  // Puts back a package whose replacement the program did not finish and
  // drops working copies that were never closed (both logged).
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
  // Files that are no packages of that title and type are left out, and so
  // are folders that are no folder packages.
  std::vector<ContentEntry> EnumerateContent(uint32_t title_id, uint32_t content_type) const;

  // Opens a folder package under a root name (the title's name for it while
  // open; case does not matter): `out->files` is where its files are until
  // it is closed. A package opened for writing (every content type but
  // downloadable content) is a working copy that replaces the package when
  // its last root is closed; opening it under a second root meanwhile shares
  // that copy. A created package takes `display_name`. kAlreadyExists when
  // the root is taken; kCorrupt (logged) for a package in the console's
  // package file format, which cannot be opened.
  ContentResult OpenContent(std::string_view root, const ContentKey& key,
                            const std::u16string& display_name, ContentDisposition disposition,
                            OpenedContent* out);
  // Closes the package open under the root; the last root of a working copy
  // puts it in place of the package. kNotFound when nothing is open there.
  ContentResult CloseContent(std::string_view root);

  // The package as an enumeration lists it, if it is filed.
  std::optional<ContentEntry> FindContent(const ContentKey& key) const;
  // Bytes of the package's files (0 when it does not exist).
  uint64_t ContentSize(const ContentKey& key) const;
  // The size and free room of the disk the store is on (zeros when it
  // cannot be asked).
  std::filesystem::space_info StoreSpace() const;

  // The folder of a title's packages of one content type.
  std::filesystem::path ContentFolder(uint32_t title_id, uint32_t content_type) const;

 private:
  struct OpenPackage {
    std::filesystem::path files;
    bool read_only = false;
    int opens = 0;
  };

  // The package's folder in the store, its working copy and the place of
  // the package it replaces.
  std::filesystem::path PackagePath(const ContentKey& key) const;
  std::filesystem::path WorkingPath(const ContentKey& key) const;
  std::filesystem::path ReplacedPath(const ContentKey& key) const;
  ContentResult StartWorkingCopy(const ContentKey& key, const std::u16string& display_name,
                                 bool exists, bool empty, std::filesystem::path* files);
  ContentResult ReplacePackage(const ContentKey& key);
  void RecoverInterruptedWrites();

  const std::filesystem::path content_root_;
  mutable std::mutex mutex_;                 // one installation or package operation at a time
  std::map<std::string, OpenPackage> open_;  // by WorkingPath's name
  std::map<std::string, ContentKey> roots_;  // by the lower-case root name
};

}  // namespace xrt::system::xam
