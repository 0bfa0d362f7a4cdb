#pragma once
// The disc's XDVDFS volume: a descriptor sector at volume offset 0x10000 and
// directory tables and file data addressed in 2,048-byte sectors from the
// start of the volume, which need not be the start of the disc. Finding the
// volume, listing its tables, and extracting its tree into a folder.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "src/launcher/launcher_dialog/disc.h"
#include "src/launcher/launcher_dialog/setup_progress.h"

namespace orvane::launcher {

inline constexpr uint64_t kXdvdfsSectorBytes = 2048;
inline constexpr uint64_t kXdvdfsDescriptorOffset = 0x10000;
// Larger directory tables are refused before anything is allocated for them.
inline constexpr uint32_t kMaxXdvdfsTableBytes = 16u << 20;
// Folders nested deeper than this below the root are not entered.
inline constexpr int kMaxXdvdfsDepth = 64;

struct XdvdfsVolume {
  uint64_t base = 0;  // disc offset of volume sector 0
  uint32_t root_sector = 0;
  uint32_t root_size = 0;
};

enum class XdvdfsSearch { kFound, kNotFound, kCancelled };

// Probes the known descriptor offsets, then scans the first 2 GiB of the
// disc in 1 MiB pieces. Logs where it found the descriptor. A descriptor
// below 0x10000 gives a base that wraps below 0: the volume's sectors from
// the descriptor on still land where the disc holds them.
XdvdfsSearch FindXdvdfsVolume(Disc& disc, SetupProgress& progress, XdvdfsVolume* volume);

struct XdvdfsEntry {
  std::string name;  // the bytes as stored
  uint32_t sector = 0;
  uint32_t size = 0;
  bool directory = false;
};

// Lists the table of `size` bytes at `sector` in table order. A short read
// shortens the table; a malformed entry ends the listing. False, with
// nothing listed, when the table is larger than kMaxXdvdfsTableBytes.
bool ReadXdvdfsDirectory(Disc& disc, uint64_t base, uint32_t sector, uint32_t size,
                         std::vector<XdvdfsEntry>* entries);

// One extraction of a tree into a folder.
struct XdvdfsExtraction {
  Disc* disc = nullptr;
  uint64_t volume_base = 0;
  SetupProgress* progress = nullptr;
  std::vector<std::string>* problems = nullptr;  // the setup worker's list
  uint64_t files_extracted = 0;
  uint64_t bytes_expected = 0;  // 0: no fraction updates
  uint64_t bytes_written = 0;
  std::set<uint32_t> tables_entered;  // a table met twice would loop
};

// The total size of the files under the table (subfolders included); tables
// that loop, nest too deep or are too large count nothing.
uint64_t XdvdfsTreeBytes(const XdvdfsExtraction& context, uint32_t sector, uint32_t size);

// Extracts the tree under the table into `destination`. `prefix` is the
// table's path relative to the extraction's top ("" there), used in
// messages. Never writes outside `destination`: unsafe names are skipped,
// links met in the destination are not followed, tables that loop or nest
// too deep are not entered; each such entry becomes a problem.
void ExtractXdvdfsTree(XdvdfsExtraction& context, uint32_t sector, uint32_t size,
                       const std::filesystem::path& destination, const std::string& prefix);

}  // namespace orvane::launcher
