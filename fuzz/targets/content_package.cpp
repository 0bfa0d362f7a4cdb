// A content package beside the program, installed as every start installs
// the ones in its "dlc" folder, then listed as the title's content
// enumeration lists it; the same bytes as the name file of a folder package
// the title made, and their first 64 bytes as the name of a package left in
// replaced/ by a program that stopped while it replaced one. Promise: a
// file is installed exactly when its header reads, whole and under its
// header's title and type, with the header's display name; nothing else is
// filed; a folder package lists with at most its name file's first 127
// units as its name; a package that is put back lands in the folder of the
// title and type its name gives.

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/temporary_file.h"
#include "src/launcher/launcher_dialog/game_title_id.h"
#include "xrt/runtime/content_manager.h"
#include "xrt/runtime/content_package.h"

namespace {

namespace fs = std::filesystem;
using namespace xrt::system::xam;

constexpr uint32_t kTitle = orvane::launcher::kGameTitleId;
constexpr char kPackageName[] = "package.bin";
constexpr char kFolderPackageName[] = "save";
constexpr size_t kLongestFlatName = 64;

std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::vector<uint8_t> bytes;
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return bytes;
}

// The regular files below `folder`.
size_t FilesBelow(const fs::path& folder) {
  size_t count = 0;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (it->is_regular_file(error)) ++count;
  }
  return count;
}

// The input's start as one file name in a folder, if it can be one.
std::string FlatNameOf(const uint8_t* data, size_t size) {
  std::string name(reinterpret_cast<const char*>(data), std::min(size, kLongestFlatName));
  if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string("/\0", 2)) != std::string::npos) {
    return {};
  }
  return name;
}

bool IsHexFolder(const fs::path& path) {
  const std::string name = path.filename().string();
  return name.size() == 8 && name.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// Below the content root only replaced/ and the folders of a title id and a
// content type: a package put back went where its name's title and type say.
void CheckFolders(const fs::path& content_root) {
  std::error_code error;
  for (fs::directory_iterator title(content_root, error); !error && title != fs::directory_iterator();
       title.increment(error)) {
    if (title->path().filename() == "replaced") continue;
    FUZZ_CHECK(IsHexFolder(title->path()));
    for (fs::directory_iterator type(title->path(), error); !error && type != fs::directory_iterator();
         type.increment(error)) {
      FUZZ_CHECK(IsHexFolder(type->path()));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orvane::fuzz::TemporaryFolder folder("content");
  const fs::path& root = folder.Fresh();
  const std::span<const uint8_t> bytes(data, size);
  const fs::path content_root = root / "content" / "0000000000000000";

  // The folder package the title made, named by the input.
  const fs::path saved = content_root / fmt::format("{:08X}", kTitle) /
                         fmt::format("{:08X}", kContentTypeSavedGame) / kFolderPackageName;
  fs::create_directories(saved / "files");
  orvane::fuzz::WriteBytes(saved / "name", data, size);
  // A package the program stopped replacing, named by the input's start.
  const std::string flat = FlatNameOf(data, size);
  if (!flat.empty()) {
    std::error_code error;
    fs::create_directories(content_root / "replaced" / flat / "files", error);
  }

  ContentManager manager(root);
  CheckFolders(content_root);

  // The call the start makes for each package in the "dlc" folder.
  const fs::path dlc = root / "dlc";
  fs::create_directories(dlc);
  orvane::fuzz::WriteBytes(dlc / kPackageName, data, size);
  manager.InstallContent(dlc / kPackageName);

  size_t filed = 1;  // the name file of the folder package
  ContentPackageHeader header;
  if (ReadContentPackageHeader(bytes, &header)) {
    const std::vector<ContentEntry> entries = manager.EnumerateContent(header.title_id, header.content_type);
    const auto installed = std::find_if(entries.begin(), entries.end(),
                                        [](const ContentEntry& e) { return e.file_name == kPackageName; });
    FUZZ_CHECK(installed != entries.end() && !installed->folder);
    FUZZ_CHECK(installed->display_name == header.display_name);
    FUZZ_CHECK(FileBytes(installed->host_path) == std::vector<uint8_t>(data, data + size));
    ++filed;
  }
  FUZZ_CHECK(FilesBelow(content_root) - FilesBelow(content_root / "replaced") == filed);

  for (const ContentEntry& entry : manager.EnumerateContent(kTitle, kContentTypeSavedGame)) {
    if (entry.file_name != kFolderPackageName) continue;
    FUZZ_CHECK(entry.folder && entry.display_name.size() <= 127 && entry.display_name.size() <= size / 2);
    for (size_t i = 0; i < entry.display_name.size(); ++i) {
      FUZZ_CHECK(entry.display_name[i] == char16_t(data[2 * i] << 8 | data[2 * i + 1]));
    }
  }
  return 0;
}
