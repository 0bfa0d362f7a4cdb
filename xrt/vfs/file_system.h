#pragma once
// The guest file system: a table of devices and the open-or-create operation
// of the console's file services on top of it. Guest paths name a device and
// the names below it ("game:\media\Module\x.xex"); see guest_path.h for what
// a path may hold and device.h for how names find host entries.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "xrt/vfs/device.h"
#include "xrt/vfs/file.h"
#include "xrt/vfs/file_info.h"

namespace xrt::vfs {

// The console's create dispositions, with their values.
enum class Disposition : uint32_t {
  kSupersede = 0,    // replace an existing file, or create it
  kOpen = 1,         // open an existing file
  kCreate = 2,       // create a file that must not exist yet
  kOpenIf = 3,       // open, or create when missing
  kOverwrite = 4,    // open an existing file and empty it
  kOverwriteIf = 5,  // the same, or create when missing
};

// What an open did, with the console's values (the information word of its
// I/O status block).
enum class CreateAction : uint32_t {
  kSuperseded = 0,
  kOpened = 1,
  kCreated = 2,
  kOverwritten = 3,
  kExists = 4,
  kDoesNotExist = 5,
};

// The console's FILE_DIRECTORY_FILE and FILE_NON_DIRECTORY_FILE options.
enum class OpenKind {
  kAny,
  kFile,       // an existing folder is refused
  kDirectory,  // an existing file is refused; a created entry is a folder
};

struct OpenResult {
  uint32_t status = 0;
  CreateAction action = CreateAction::kDoesNotExist;
  std::shared_ptr<File> file;  // set when the status is a success
};

class VirtualFileSystem {
 public:
  // Makes `prefix` ("game:", "cache", "save:\" ...; case does not matter)
  // name `folder`, which must exist. On a read-only device every write,
  // creation and deletion is refused with kStatusAccessDenied. Statuses:
  // kStatusObjectNameInvalid for a prefix that is no device name,
  // kStatusObjectNameCollision when the prefix is taken,
  // kStatusObjectPathNotFound / kStatusNotADirectory for the folder.
  uint32_t RegisterDevice(std::string_view prefix, const std::filesystem::path& folder,
                          bool read_only);
  // Files already open on the device stay usable. False when not registered.
  bool UnregisterDevice(std::string_view prefix);

  // The console's open-or-create. A path whose device is not registered
  // gives kStatusObjectPathNotFound.
  OpenResult Open(std::string_view guest_path, Disposition disposition, Access access,
                  OpenKind kind = OpenKind::kAny);

  // Information about a path without opening it (kStatusObjectNameNotFound
  // when it does not exist).
  uint32_t QueryAttributes(std::string_view guest_path, FileInfo* out);

 private:
  struct Target {
    uint32_t status = 0;
    std::shared_ptr<const Device> device;
    HostLookup lookup;
  };
  Target Find(std::string_view guest_path) const;

  mutable std::shared_mutex mutex_;
  std::map<std::string, std::shared_ptr<const Device>> devices_;
};

// The devices of the game's disc: "game:" and "d:", both the game data folder,
// read-only.
uint32_t RegisterGameDataDevices(VirtualFileSystem& vfs, const std::filesystem::path& folder);

}  // namespace xrt::vfs
