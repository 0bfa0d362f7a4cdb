#pragma once
// Writers of the launcher's input formats, built from their published
// layouts: XDVDFS disc images, Games-on-Demand console installs with their
// SHA-1 hash tree, XContent package headers and SPIR-V packages.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane::launcher::testing {

// The title id of the tests' own game, and of another one.
inline constexpr uint32_t kTestTitleId = 0x54455354;
inline constexpr uint32_t kOtherTitleId = 0x4D530123;

// --- XDVDFS ----------------------------------------------------------------

struct DiscNode {
  std::string name;  // raw bytes, written as they are
  bool directory = false;
  std::string content;           // a file's bytes
  uint64_t generated_bytes = 0;  // or: this many bytes of a fixed pattern
  std::vector<DiscNode> children;
  // The entry claims this size instead of its data's.
  std::optional<uint32_t> claimed_size;
  // A folder entry that points at the table of the folder with this
  // relative path ("" for the root) instead of a table of its own.
  std::optional<std::string> table_of;
};

DiscNode DiscFile(std::string name, std::string content);
DiscNode DiscFolder(std::string name, std::vector<DiscNode> children);

struct XdvdfsImageOptions {
  uint64_t descriptor_offset = 0x10000;
  // Sectors that start with the magic but lack its second copy.
  std::vector<uint64_t> half_descriptors;
  bool filler_between_entries = false;
  uint64_t cut_at = 0;     // the image ends here (0: after its last byte)
  uint64_t min_bytes = 0;  // the image is at least this long (the rest sparse)
};

struct XdvdfsImage {
  uint32_t root_sector = 0;
  uint32_t root_size = 0;
  uint64_t bytes = 0;
};

XdvdfsImage WriteXdvdfsImage(const std::filesystem::path& path, const std::vector<DiscNode>& root,
                             const XdvdfsImageOptions& options = {});

// The files of a tree: relative path ('/' between names) -> content. Folders
// appear as the path with a trailing '/'.
std::map<std::string, std::string> TreeFiles(const std::vector<DiscNode>& root);

// --- Games-on-Demand containers -----------------------------------------------

inline constexpr uint64_t kBlockBytes = 4096;

struct GodOptions {
  uint32_t title_id = kTestTitleId;
  uint64_t header_bytes = 0xB000;
  uint8_t flags = 0;
  uint32_t data_block_offset = 0;
  uint64_t block_count = 0;  // 0: just enough blocks for the image
};

struct GodContainer {
  std::filesystem::path header;
  std::filesystem::path data_folder;
  std::vector<std::filesystem::path> parts;
  uint64_t block_count = 0;
};

// Writes the header file `header` and its data folder for the disc `image`
// (zero blocks beyond its end). All-zero data blocks are left as holes.
GodContainer WriteGodContainer(const std::filesystem::path& header,
                               const std::filesystem::path& image, const GodOptions& options = {});

// The length of part `part` of a container, from the layout: a level-1
// table, then per group of up to 204 blocks a level-0 table and the blocks.
uint64_t GodPartBytes(uint64_t block_count, uint64_t part);
// File offsets inside a part.
uint64_t GodLevel0Offset(uint64_t group);
uint64_t GodDataOffset(uint64_t group, uint64_t block_in_group);

// --- packages ----------------------------------------------------------------

// An XContent header of `bytes` bytes.
std::string PackageHeader(const char* magic, uint32_t content_type, uint32_t title_id,
                          size_t bytes = 0x1000);
// A DLC package of the test game with a body of its own.
std::string DlcPackage(const std::string& body, uint32_t title_id = kTestTitleId);

struct SpirvEntry {
  uint64_t key = 0;
  uint32_t offset = 0;  // from the data offset
  uint32_t size = 0;
  uint32_t stage = 0;
};
// A package with the table right after the header and `data_bytes` of
// shader data after it.
std::string SpirvPackage(const std::vector<SpirvEntry>& entries, uint32_t data_bytes);

}  // namespace orvane::launcher::testing
