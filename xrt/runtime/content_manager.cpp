/*
 * Files content packages on the host disk, lists them and lends their folders to the title under
 * root names. OpenContent checks the disposition against what is filed, has StartWorkingCopy
 * prepare a copy unless the content is read only, and records the package in open_ and the root in
 * roots_. CloseContent drops those records and, at the last root of a writable package, lets
 * ReplacePackage swap the copy in. The mutex guards both maps and is held while installing,
 * opening and closing. Recovery runs in the constructor, before a package can be open, because it
 * deletes the whole working folder.
 */
#include "xrt/runtime/content_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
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

// Up to `count` bytes from the start of a file; false when it cannot be read.
bool ReadStart(const fs::path& path, size_t count, std::vector<uint8_t>* out) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  out->resize(count);
  file.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(count));
  // A file shorter than count sets eofbit and failbit but not badbit, so it still counts as read
  // and out shrinks to what was there: a 100-byte file gives 100 bytes. Callers that need a
  // minimum must check the size.
  if (file.bad()) return false;
  out->resize(static_cast<size_t>(file.gcount()));
  return true;
}

// Part of the layout on disk: a folder counts as a package by having this subfolder, so another
// name here would hide the packages already stored.
constexpr char kFilesFolder[] = "files";
constexpr char kNameFile[] = "name";
// Counted in UTF-16 units, so at most 254 bytes of the name file are read or written.
constexpr size_t kMaxDisplayName = 127;

bool IsFolderPackage(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path / kFilesFolder, error);
}

std::u16string ReadDisplayName(const fs::path& package) {
  std::vector<uint8_t> bytes;
  std::u16string name;
  if (!ReadStart(package / kNameFile, 2 * kMaxDisplayName, &bytes)) return name;
  // The high byte comes first: 00 41 becomes U+0041. An odd byte at the end is dropped, and a
  // missing name file gives an empty name.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    name.push_back(static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1]));
  }
  return name;
}

bool WriteDisplayName(const fs::path& package, const std::u16string& name) {
  std::ofstream file(package / kNameFile, std::ios::binary | std::ios::trunc);
  for (size_t i = 0; i < name.size() && i < kMaxDisplayName; ++i) {
    file.put(static_cast<char>(name[i] >> 8));
    file.put(static_cast<char>(name[i] & 0xFF));
  }
  // A failed open or put leaves the stream in a failed state, so this one test after the flush
  // reports errors from any of the steps above.
  return static_cast<bool>(file.flush());
}

uint64_t FolderBytes(const fs::path& folder) {
  uint64_t total = 0;
  std::error_code error;
  fs::recursive_directory_iterator it(folder, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    // Kept apart from the loop's error, so a file whose size cannot be read is left out of the
    // total without ending the walk.
    std::error_code size_error;
    if (it->is_regular_file(size_error)) {
      const uint64_t size = it->file_size(size_error);
      if (!size_error) total += size;
    }
  }
  return total;
}

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  // The cast matters because tolower is undefined for negative char values. Root names go through
  // here before each lookup, so "Save" and "SAVE" meet at the same key.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// "<title>-<type>-<file name>": a package's name in the working and replaced
// folders, and back.
std::string FlatName(const ContentKey& key) {
  // Title 0x1A, type 1 and name "a-b" give "0000001A-00000001-a-b". The fixed eight-digit ids let
  // ParseFlatName cut by position, so hyphens in the file name do no harm. The result is also the
  // key of open_.
  return fmt::format("{:08X}-{:08X}-{}", key.title_id, key.content_type, key.file_name);
}

bool ParseFlatName(const std::string& flat, ContentKey* key) {
  // Two ids of 8 digits and two hyphens take 18 characters, so 19 is the shortest name with a file
  // name left over. The hyphens stand at 8 and 17, and the file name starts at 18.
  if (flat.size() < 19 || flat[8] != '-' || flat[17] != '-') return false;
  char* end = nullptr;
  const std::string title = flat.substr(0, 8), type = flat.substr(9, 8);
  key->title_id = static_cast<uint32_t>(std::strtoul(title.c_str(), &end, 16));
  if (*end) return false;
  key->content_type = static_cast<uint32_t>(std::strtoul(type.c_str(), &end, 16));
  if (*end) return false;
  key->file_name = flat.substr(18);
  return IsValidContentFileName(key->file_name);
}

bool SamePackage(const fs::path& a, const fs::path& b) {
  std::error_code error;
  const auto size_a = fs::file_size(a, error);
  // A target that does not exist yet, or is a folder, typically ends here as not the same, and the
  // installation goes on.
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
  // Refuses "." and "..", which would lead a path built from the name to another folder.
  if (name.find_first_not_of('.') == std::string_view::npos) return false;
  for (const char c : name) {
    // Bytes above 0x7F are refused whether char is signed or not: they are either negative and
    // below 0x20, or above 0x7E.
    if (c < 0x20 || c > 0x7E) return false;
    if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) return false;
  }
  return true;
}

ContentManager::ContentManager(fs::path user_data_root)
    : content_root_(std::move(user_data_root) / "content" / "0000000000000000") {
  // Needs content_root_, which the initializer list has already set.
  RecoverInterruptedWrites();
}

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

  // The package's header and name are checked before this point, so a refused file neither waits
  // for the lock nor creates folders in the store.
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
  // Both paths lie below content_root_, so this is normally a rename within one file system and
  // not a second copy. It takes the place of an older package file of the same name.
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
  // A folder that does not exist sets error, so a title without content gets an empty list. The
  // listing reads the disk and not open_, so a newly created package does not appear until it is
  // closed.
  fs::directory_iterator it(ContentFolder(title_id, content_type), error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string file_name = path_to_utf8(it->path().filename());
    if (!IsValidContentFileName(file_name)) continue;
    if (IsFolderPackage(it->path())) {
      entries.push_back(ContentEntry{file_name, ReadDisplayName(it->path()), content_type, title_id,
                                     it->path(), true});
      continue;
    }
    if (!it->is_regular_file(error)) continue;
    std::vector<uint8_t> start;
    ContentPackageHeader header;
    // The header has to agree with the folder the file lies in; a package put by hand under
    // another title or type is skipped.
    if (!ReadStart(it->path(), kContentPackageHeaderSize, &start) ||
        !ReadContentPackageHeader(start, &header) || header.title_id != title_id ||
        header.content_type != content_type) {
      continue;
    }
    entries.push_back(ContentEntry{file_name, std::move(header.display_name), content_type,
                                   title_id, it->path(), false});
  }
  // Directory iteration has no specified order, so sorting is what gives the title the same order
  // each time.
  std::sort(entries.begin(), entries.end(),
            [](const ContentEntry& a, const ContentEntry& b) { return a.file_name < b.file_name; });
  return entries;
}

fs::path ContentManager::PackagePath(const ContentKey& key) const {
  return ContentFolder(key.title_id, key.content_type) / to_path(key.file_name);
}

fs::path ContentManager::WorkingPath(const ContentKey& key) const {
  return content_root_ / "working" / to_path(FlatName(key));
}

fs::path ContentManager::ReplacedPath(const ContentKey& key) const {
  return content_root_ / "replaced" / to_path(FlatName(key));
}

void ContentManager::RecoverInterruptedWrites() {
  std::error_code error;
  fs::directory_iterator it(content_root_ / "replaced", error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    ContentKey key;
    std::error_code step;
    if (!ParseFlatName(path_to_utf8(it->path().filename()), &key)) continue;
    const fs::path package = PackagePath(key);
    // ReplacePackage moves the old package here before the new one goes in. If the package path
    // exists, the swap got through and the old copy is surplus; if not, the program stopped
    // between the two renames and the old copy goes back.
    if (fs::exists(package, step)) {
      fs::remove_all(it->path(), step);
    } else {
      fs::rename(it->path(), package, step);
      if (step) {
        XRT_LOG_ERROR(CoreLog(), "The previous copy of {} cannot be put back from {}: {}",
                      path_to_utf8(package), path_to_utf8(it->path()), step.message());
      } else {
        XRT_LOG_WARN(CoreLog(),
                     "Put back the previous copy of {}: the program stopped while "
                     "it was being replaced",
                     path_to_utf8(package));
      }
    }
  }
  const fs::path working = content_root_ / "working";
  if (fs::exists(working, error) && !fs::is_empty(working, error)) {
    XRT_LOG_WARN(CoreLog(), "Dropped content changes that were never closed in {}",
                 path_to_utf8(working));
  }
  // With open_ empty at start, no working copy can belong to an open package, so the whole folder
  // can go. Changes that were not closed are lost, while the filed package stays as it was.
  fs::remove_all(working, error);
}

ContentResult ContentManager::StartWorkingCopy(const ContentKey& key,
                                               const std::u16string& display_name, bool exists,
                                               bool empty, fs::path* files) {
  const fs::path package = PackagePath(key);
  const fs::path working = WorkingPath(key);
  std::error_code error;
  // Clears a leftover copy first, as its files would otherwise mix with those copied from the
  // package.
  fs::remove_all(working, error);
  if (!error) fs::create_directories(working.parent_path(), error);
  if (!error && exists && !empty) {
    fs::copy(package, working, fs::copy_options::recursive, error);
  } else if (!error) {
    fs::create_directories(working / kFilesFolder, error);
  }
  // A package opened with its content keeps the name file that was copied along; a new or emptied
  // one has none yet and takes display_name.
  if (!error && (!exists || empty) && !WriteDisplayName(working, display_name)) {
    error = std::make_error_code(std::errc::io_error);
  }
  if (error) {
    // A separate error code keeps the first failure in error for the log line while the half-made
    // copy is removed.
    std::error_code ignored;
    fs::remove_all(working, ignored);
    XRT_LOG_ERROR(CoreLog(), "The content package {} cannot be opened for writing in {}: {}",
                  key.file_name, path_to_utf8(working), error.message());
    return ContentResult::kStoreFailure;
  }
  *files = working / kFilesFolder;
  return ContentResult::kSuccess;
}

ContentResult ContentManager::OpenContent(std::string_view root, const ContentKey& key,
                                          const std::u16string& display_name,
                                          ContentDisposition disposition, OpenedContent* out) {
  if (!IsValidContentFileName(key.file_name)) return ContentResult::kInvalidName;
  std::lock_guard lock(mutex_);
  // Checked before any work on disk, so a root already in use fails without touching the package
  // open under it.
  if (roots_.contains(LowerCase(root))) return ContentResult::kAlreadyExists;
  // Open already: the roots share it.
  const std::string flat = FlatName(key);
  // Looked up before the disk, because a package that was just created exists only as a working
  // copy until its last root is closed. Preparing it afresh would delete the files the other root
  // is using.
  if (const auto it = open_.find(flat); it != open_.end()) {
    if (disposition == ContentDisposition::kCreateNew) return ContentResult::kAlreadyExists;
    ++it->second.opens;
    roots_.emplace(LowerCase(root), key);
    *out = {it->second.files, it->second.read_only, false};
    return ContentResult::kSuccess;
  }
  const fs::path package = PackagePath(key);
  std::error_code error;
  const bool exists = fs::exists(package, error);
  if (exists && !IsFolderPackage(package)) {
    XRT_LOG_ERROR(CoreLog(),
                  "The content package {} cannot be opened: packages in the console's package "
                  "file format can only be listed",
                  path_to_utf8(package));
    return ContentResult::kCorrupt;
  }
  if (exists && disposition == ContentDisposition::kCreateNew) {
    return ContentResult::kAlreadyExists;
  }
  if (!exists && (disposition == ContentDisposition::kOpenExisting ||
                  disposition == ContentDisposition::kTruncateExisting)) {
    return ContentResult::kNotFound;
  }

  OpenPackage opened;
  // Marketplace content is used in place without a working copy, so it has to be filed already:
  // even kCreateAlways and kOpenAlways give kNotFound when it is missing.
  opened.read_only = key.content_type == kContentTypeMarketplace;
  if (opened.read_only) {
    if (!exists) return ContentResult::kNotFound;
    opened.files = package / kFilesFolder;
  } else {
    const bool empty = disposition == ContentDisposition::kCreateAlways ||
                       disposition == ContentDisposition::kTruncateExisting;
    const ContentResult result = StartWorkingCopy(key, display_name, exists, empty, &opened.files);
    // Returns before either map is changed, so after a failure the root is still free.
    if (result != ContentResult::kSuccess) return result;
  }
  // Counts the roots that share this package. CloseContent lowers it and acts on the package when
  // it reaches 0.
  opened.opens = 1;
  *out = {opened.files, opened.read_only, !exists};
  open_.emplace(flat, std::move(opened));
  roots_.emplace(LowerCase(root), key);
  return ContentResult::kSuccess;
}

// Swaps the working copy in by two renames: package to replaced, then working to package. At each
// moment the old or the new package is whole on disk, which is what RecoverInterruptedWrites
// relies on. Call it with mutex_ held and the key gone from open_.
ContentResult ContentManager::ReplacePackage(const ContentKey& key) {
  const fs::path package = PackagePath(key);
  const fs::path working = WorkingPath(key);
  const fs::path replaced = ReplacedPath(key);
  std::error_code error;
  // A leftover folder here would make the rename of the old package fail, since a rename does not
  // replace a folder that has content.
  fs::remove_all(replaced, error);
  if (!error) fs::create_directories(replaced.parent_path(), error);
  if (!error) fs::create_directories(package.parent_path(), error);
  const bool had_package = !error && fs::exists(package, error);
  if (had_package) fs::rename(package, replaced, error);
  if (!error) fs::rename(working, package, error);
  if (error) {
    std::error_code ignored;
    // Puts the old package back if it had been moved away and the new one did not arrive. The
    // working copy is then dropped, so the title's changes are lost and kStoreFailure tells it so.
    if (had_package && !fs::exists(package, ignored)) fs::rename(replaced, package, ignored);
    fs::remove_all(working, ignored);
    XRT_LOG_ERROR(CoreLog(),
                  "The content package {} cannot be written to {}: {}; it keeps what it held "
                  "before",
                  key.file_name, path_to_utf8(package), error.message());
    return ContentResult::kStoreFailure;
  }
  // The result of this removal is not checked: the new package is in place, and a leftover is
  // cleared by the next replacement or the next start.
  fs::remove_all(replaced, error);
  return ContentResult::kSuccess;
}

ContentResult ContentManager::CloseContent(std::string_view root) {
  std::lock_guard lock(mutex_);
  const auto root_it = roots_.find(LowerCase(root));
  if (root_it == roots_.end()) return ContentResult::kNotFound;
  // Copied, because erasing the root destroys the key that root_it refers to.
  const ContentKey key = root_it->second;
  roots_.erase(root_it);
  const auto it = open_.find(FlatName(key));
  if (it == open_.end()) return ContentResult::kNotFound;
  if (--it->second.opens > 0) return ContentResult::kSuccess;
  const bool read_only = it->second.read_only;
  // The entry goes before the swap, so the root and the package count as closed even when
  // ReplacePackage fails.
  open_.erase(it);
  return read_only ? ContentResult::kSuccess : ReplacePackage(key);
}

std::optional<ContentEntry> ContentManager::FindContent(const ContentKey& key) const {
  if (!IsValidContentFileName(key.file_name)) return std::nullopt;
  // Goes through the enumeration so that the same filters apply; a file with a foreign header is
  // not found here either. The name must match in case.
  for (ContentEntry& entry : EnumerateContent(key.title_id, key.content_type)) {
    if (entry.file_name == key.file_name) return std::move(entry);
  }
  return std::nullopt;
}

fs::space_info ContentManager::StoreSpace() const {
  std::error_code error;
  // The space query needs a path that exists, and in a fresh store nothing may have been filed
  // yet.
  fs::create_directories(content_root_, error);
  const fs::space_info space = fs::space(content_root_, error);
  return error ? fs::space_info{0, 0, 0} : space;
}

uint64_t ContentManager::ContentSize(const ContentKey& key) const {
  if (!IsValidContentFileName(key.file_name)) return 0;
  const fs::path package = PackagePath(key);
  std::error_code error;
  // Measures the filed package, not a working copy, so changes count once the package is closed.
  // The name file is left out of the total.
  if (IsFolderPackage(package)) return FolderBytes(package / kFilesFolder);
  const uint64_t size = fs::file_size(package, error);
  return error ? 0 : size;
}

}  // namespace xrt::system::xam
