/*
 * Builds disc images, console installs and packages as files or byte strings with known contents,
 * for the launcher's tests to read back. A disc image is made in two passes: XdvdfsLayout first
 * gives each table and file its sectors and then encodes the tables, and WriteXdvdfsImage puts the
 * result at offsets relative to the volume base. WriteGodContainer cuts such an image into
 * 4096-byte blocks and hashes them upwards, from blocks to level-0 tables, level-1 tables and the
 * header, so it works from the last part to the first. Large files go through SparseWriter, which
 * leaves gaps unwritten, and get their final length from a resize after closing. Failed checks
 * throw, so a broken image ends the test instead of misleading it.
 */
#include "test_images.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <span>
#include <stdexcept>

#include "xrt/loader/crypto.h"

namespace orvane::launcher::testing {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kSector = 2048;
constexpr char kMagic[] = "MICROSOFT*XBOX*MEDIA";
// One level-0 table is a 4096-byte block of 20-byte SHA-1 digests: 204 of them take 4080 bytes.
constexpr uint64_t kGroupBlocks = 204;
// 203 groups of 204 blocks. The level-1 table thus uses 203 * 20 = 4060 bytes for its own groups,
// which leaves room for the next part's digest at 4060.
constexpr uint64_t kPartBlocks = 41412;

// Overwrites four bytes in place, lowest first; `out` must already reach `at + 4`, because nothing
// here grows it.
void PutLe32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
}
void PutBe32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (24 - 8 * i));
}
void PutBe24(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 3; ++i) out[at + i] = static_cast<char>(v >> (16 - 8 * i));
}

// A pattern byte of a generated file: no long runs, different per file.
char PatternByte(uint64_t index, uint32_t seed) {
  // Depends on nothing but the position in the file and the seed, so a file can be generated in
  // pieces of any size and still come out the same.
  return static_cast<char>((index * 2654435761u + seed) >> 13);
}

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error("test image: " + what);
}

// Writes chunks at absolute offsets. Ranges that no call touches read back as zeros and can stay
// holes, which keeps images with far-off descriptors small on file systems with sparse files.
class SparseWriter {
 public:
  explicit SparseWriter(const fs::path& path)
      : out_(path, std::ios::binary | std::ios::trunc | std::ios::out) {
    Check(out_.good(), "cannot create " + path.string());
  }
  void At(uint64_t offset, const char* data, size_t size) {
    out_.seekp(static_cast<std::streamoff>(offset));
    out_.write(data, static_cast<std::streamsize>(size));
    Check(out_.good(), "cannot write at " + std::to_string(offset));
  }
  void At(uint64_t offset, const std::string& bytes) { At(offset, bytes.data(), bytes.size()); }
  // Flushes what is still buffered. Callers that resize the file afterwards must close first, or a
  // late flush could write beyond the new end.
  void Close() { out_.close(); }

 private:
  std::ofstream out_;
};

// A nonzero generated_bytes wins over content, the same choice WriteXdvdfsImage makes when it
// writes the data.
uint64_t NodeBytes(const DiscNode& node) {
  return node.generated_bytes ? node.generated_bytes : node.content.size();
}

// Sectors and tables of one image.
class XdvdfsLayout {
 public:
  // All sectors are assigned before any table is encoded, since an entry stores the sector of its
  // target and table_of may name a folder that comes later. Files are keyed by node address, so
  // the tree must stay unmoved while the layout is in use.
  XdvdfsLayout(const std::vector<DiscNode>& root, const XdvdfsImageOptions& options)
      : options_(options) {
    Allocate(root, "");
    Tables(root, "");
  }

  struct Placed {
    uint32_t sector = 0;
    uint32_t size = 0;
  };
  // The root has the key "". An empty folder is listed with sector 0 and size 0.
  std::map<std::string, Placed> tables;  // folder path -> its table
  std::map<std::string, std::string> table_bytes;
  std::vector<std::pair<uint32_t, const DiscNode*>> files;  // start sector, file
  std::map<const DiscNode*, Placed> placed;
  uint32_t next_sector = 33;  // right after the descriptor (sector 32)

 private:
  static std::string Child(const std::string& prefix, const std::string& name) {
    return prefix.empty() ? name : prefix + "/" + name;
  }

  // 14 fixed bytes plus the name, rounded up to a multiple of 4: "a" takes 16 bytes, "default.xex"
  // 25 rounded up to 28.
  static size_t EntryBytes(const DiscNode& node) {
    return (14 + node.name.size() + 3) & ~size_t{3};
  }

  // Places a folder's own table first, then its entries in order, going down into subfolders on
  // the way. A root with one 5000-byte file gets its table in sector 33 and the file in sectors 34
  // to 36, so next_sector ends at 37.
  void Allocate(const std::vector<DiscNode>& entries, const std::string& path) {
    size_t bytes = 0;
    for (const DiscNode& node : entries) {
      bytes += EntryBytes(node) + (options_.filler_between_entries ? 4 : 0);
    }
    Placed table;
    if (bytes != 0) {
      table.sector = next_sector;
      // Tables fill whole sectors; Tables() pads the encoded bytes to this same size.
      table.size = static_cast<uint32_t>((bytes + kSector - 1) / kSector * kSector);
      next_sector += table.size / kSector;
    }
    tables[path] = table;
    for (const DiscNode& node : entries) {
      if (node.directory) {
        // A folder with table_of borrows another table, so its own children get no space and are
        // not written.
        if (!node.table_of) Allocate(node.children, Child(path, node.name));
      } else {
        const uint64_t size = NodeBytes(node);
        placed[&node] = Placed{next_sector, static_cast<uint32_t>(size)};
        files.emplace_back(next_sector, &node);
        // An empty file takes no sector, so whatever is placed next starts at the same one.
        next_sector += static_cast<uint32_t>((size + kSector - 1) / kSector);
      }
    }
  }

  // Needs the finished maps from Allocate. An unknown table_of path makes at() throw.
  void Tables(const std::vector<DiscNode>& entries, const std::string& path) {
    std::string bytes;
    for (const DiscNode& node : entries) {
      Placed where;
      if (node.directory) {
        where = tables.at(node.table_of ? *node.table_of : Child(path, node.name));
      } else {
        where = placed.at(&node);
      }
      std::string entry(EntryBytes(node), '\xFF');
      PutLe32(entry, 0, 0);  // both subtree offsets 0
      PutLe32(entry, 4, where.sector);
      // A claimed size changes just this field; the sectors set aside still follow the real data.
      PutLe32(entry, 8, node.claimed_size.value_or(where.size));
      entry[12] = node.directory ? '\x10' : '\x20';
      entry[13] = static_cast<char>(node.name.size());
      std::memcpy(entry.data() + 14, node.name.data(), node.name.size());
      bytes += entry;
      if (options_.filler_between_entries) bytes += std::string(4, '\xFF');
      if (node.directory && !node.table_of) Tables(node.children, Child(path, node.name));
    }
    bytes.resize(tables.at(path).size, '\xFF');
    table_bytes[path] = bytes;
  }

  const XdvdfsImageOptions& options_;
};

void CollectFiles(const std::vector<DiscNode>& entries, const std::string& prefix,
                  std::map<std::string, std::string>& files) {
  for (const DiscNode& node : entries) {
    const std::string path = prefix.empty() ? node.name : prefix + "/" + node.name;
    if (node.directory) {
      files[path + "/"] = "";
      CollectFiles(node.children, path, files);
    } else {
      // A generated file is listed with its content field; the pattern is not reproduced here.
      files[path] = node.content;
    }
  }
}

using Digest = std::array<uint8_t, 20>;

Digest Sha1Of(const char* data, size_t size) {
  xrt::loader::Sha1Digest digest{};
  Check(xrt::loader::Sha1(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data), size),
                          &digest),
        "SHA-1 failed");
  return digest;
}

}  // namespace

DiscNode DiscFile(std::string name, std::string content) {
  DiscNode node;
  node.name = std::move(name);
  node.content = std::move(content);
  return node;
}

DiscNode DiscFolder(std::string name, std::vector<DiscNode> children) {
  DiscNode node;
  node.name = std::move(name);
  node.directory = true;
  node.children = std::move(children);
  return node;
}

XdvdfsImage WriteXdvdfsImage(const fs::path& path, const std::vector<DiscNode>& root,
                             const XdvdfsImageOptions& options) {
  XdvdfsLayout layout(root, options);
  // The descriptor is volume sector 32, and 32 * 2048 = 0x10000. For a descriptor below that the
  // unsigned base wraps, and adding a sector offset wraps it back: 0x8000 puts sector 33 at
  // 0x8800.
  const uint64_t base = options.descriptor_offset - 0x10000;
  SparseWriter out(path);
  for (uint64_t offset : options.half_descriptors) {
    std::string half(kSector, '\0');
    // The magic is 20 characters; the array's closing zero is not copied.
    std::memcpy(half.data(), kMagic, 20);
    out.At(offset, half);
  }
  std::string descriptor(kSector, '\0');
  std::memcpy(descriptor.data(), kMagic, 20);
  // 0x7EC is 2028, so the second copy fills the last 20 bytes of the sector.
  std::memcpy(descriptor.data() + 0x7EC, kMagic, 20);
  const auto& root_table = layout.tables.at("");
  PutLe32(descriptor, 0x14, root_table.sector);
  PutLe32(descriptor, 0x18, root_table.size);
  out.At(options.descriptor_offset, descriptor);
  for (const auto& [folder, bytes] : layout.table_bytes) {
    // Empty folders have no bytes, and their sector 0 is no real place in the volume.
    if (!bytes.empty()) out.At(base + layout.tables.at(folder).sector * kSector, bytes);
  }
  uint32_t seed = 1;
  std::string piece;
  for (const auto& [sector, node] : layout.files) {
    const uint64_t start = base + uint64_t{sector} * kSector;
    if (!node->generated_bytes) {
      out.At(start, node->content);
      continue;
    }
    // Each generated file gets its own seed, so two of them at different sectors differ in
    // content.
    ++seed;
    for (uint64_t at = 0; at < node->generated_bytes; at += piece.size()) {
      // Pieces of up to 1 MiB bound the memory used; the last one shrinks to what is left, which
      // ends the loop exactly at generated_bytes.
      piece.resize(static_cast<size_t>(std::min<uint64_t>(node->generated_bytes - at, 1 << 20)));
      for (size_t i = 0; i < piece.size(); ++i) piece[i] = PatternByte(at + i, seed);
      out.At(start + at, piece);
    }
  }
  out.Close();
  // The natural end is the end of the last allocated sector. min_bytes can only lengthen it, while
  // a nonzero cut_at replaces both and may fall inside a file.
  uint64_t bytes = std::max(base + uint64_t{layout.next_sector} * kSector, options.min_bytes);
  if (options.cut_at) bytes = options.cut_at;
  fs::resize_file(path, bytes);
  return XdvdfsImage{root_table.sector, root_table.size, bytes};
}

std::map<std::string, std::string> TreeFiles(const std::vector<DiscNode>& root) {
  std::map<std::string, std::string> files;
  CollectFiles(root, "", files);
  return files;
}

// `part` must be below the number of parts, or the subtraction wraps. With 41413 blocks, part 0
// has 1 + 203 + 41412 blocks and part 1 has 1 + 1 + 1, so 12288 bytes.
uint64_t GodPartBytes(uint64_t block_count, uint64_t part) {
  const uint64_t n = std::min(block_count - part * kPartBlocks, kPartBlocks);
  const uint64_t groups = (n + kGroupBlocks - 1) / kGroupBlocks;
  return kBlockBytes * (1 + groups + n);
}

// A full group spans 205 blocks, its table and 204 of data. Group 1 therefore starts at block 206
// of the part, after the level-1 table and group 0.
uint64_t GodLevel0Offset(uint64_t group) { return kBlockBytes + group * 205 * kBlockBytes; }

uint64_t GodDataOffset(uint64_t group, uint64_t block_in_group) {
  return kBlockBytes + (group * 205 + 1 + block_in_group) * kBlockBytes;
}

GodContainer WriteGodContainer(const fs::path& header, const fs::path& image,
                               const GodOptions& options) {
  GodContainer container;
  container.header = header;
  container.data_folder = header.parent_path() / (header.filename().string() + ".data");
  const uint64_t image_bytes = fs::file_size(image);
  container.block_count =
      options.block_count ? options.block_count : (image_bytes + kBlockBytes - 1) / kBlockBytes;
  const uint64_t parts = (container.block_count + kPartBlocks - 1) / kPartBlocks;
  fs::create_directories(container.data_folder);
  for (uint64_t j = 0; j < parts; ++j) {
    char name[16];
    std::snprintf(name, sizeof(name), "Data%04u", static_cast<unsigned>(j));
    container.parts.push_back(container.data_folder / name);
  }

  std::ifstream in(image, std::ios::binary);
  std::string block(kBlockBytes, '\0');
  const std::string zero_block(kBlockBytes, '\0');
  Digest next_level1{};  // the digest of the next part's level-1 table
  // Backwards, because a level-1 table contains the digest of the next part's level-1 table, which
  // must be final by then.
  for (uint64_t j = parts; j-- > 0;) {
    SparseWriter out(container.parts[j]);
    const uint64_t n = std::min(container.block_count - j * kPartBlocks, kPartBlocks);
    std::string level1(kBlockBytes, '\0');
    for (uint64_t g = 0; g * kGroupBlocks < n; ++g) {
      std::string level0(kBlockBytes, '\0');
      for (uint64_t z = 0; z < kGroupBlocks && g * kGroupBlocks + z < n; ++z) {
        // Position in the image, counted across parts: part 1, group 2, block 3 is block 41412 +
        // 408 + 3 = 41823.
        const uint64_t offset = (j * kPartBlocks + g * kGroupBlocks + z) * kBlockBytes;
        // A block that is partly or wholly beyond the image's end must not keep bytes of the one
        // read before.
        block = zero_block;
        if (offset < image_bytes) {
          in.clear();
          in.seekg(static_cast<std::streamoff>(offset));
          in.read(block.data(), static_cast<std::streamsize>(
                                    std::min<uint64_t>(kBlockBytes, image_bytes - offset)));
        }
        const Digest digest = Sha1Of(block.data(), block.size());
        std::memcpy(level0.data() + z * 20, digest.data(), 20);
        // Zero blocks are hashed like the others but not written; the hole reads back as the same
        // zeros, so the digest still matches.
        if (block != zero_block) out.At(GodDataOffset(g, z), block);
      }
      out.At(GodLevel0Offset(g), level0);
      const Digest digest = Sha1Of(level0.data(), level0.size());
      std::memcpy(level1.data() + g * 20, digest.data(), 20);
    }
    // The last part stores zeros here, as no part follows it.
    std::memcpy(level1.data() + 4060, next_level1.data(), 20);
    out.At(0, level1);
    out.Close();
    // Gives the part its full length even when its last blocks were left as holes.
    fs::resize_file(container.parts[j], GodPartBytes(container.block_count, j));
    next_level1 = Sha1Of(level1.data(), level1.size());
  }

  std::string bytes =
      PackageHeader("LIVE", 0x7000, options.title_id, static_cast<size_t>(options.header_bytes));
  // The last field ends at 0x397, so a shorter header goes without all four fields. They lie back
  // to back: the 20-byte hash ends at 0x391, where the flags byte follows.
  if (bytes.size() > 0x397) {
    std::memcpy(bytes.data() + 0x37D, next_level1.data(), 20);  // the root hash
    bytes[0x391] = static_cast<char>(options.flags);
    PutBe24(bytes, 0x392, static_cast<uint32_t>(container.block_count));
    PutBe24(bytes, 0x395, options.data_block_offset);
  }
  SparseWriter out(header);
  out.At(0, bytes);
  return container;
}

std::string PackageHeader(const char* magic, uint32_t content_type, uint32_t title_id,
                          size_t bytes) {
  // Made at least 0x364 bytes long so that both fields fit, then cut to the requested size. A
  // request for 16 bytes gives the magic and 12 zeros.
  std::string header(std::max<size_t>(bytes, 0x364), '\0');
  std::memcpy(header.data(), magic, 4);
  PutBe32(header, 0x344, content_type);
  PutBe32(header, 0x360, title_id);
  header.resize(bytes);
  return header;
}

std::string DlcPackage(const std::string& body, uint32_t title_id) {
  return PackageHeader("LIVE", 2, title_id) + body;
}

// A 32-byte header, 56 bytes per entry, then zeroed data: with two entries the data starts at 32 +
// 112 = 144. Entry offsets and sizes are written unchecked, so a test can describe ranges outside
// the data.
std::string SpirvPackage(const std::vector<SpirvEntry>& entries, uint32_t data_bytes) {
  const uint32_t table = 32;
  const uint32_t data = table + 56 * static_cast<uint32_t>(entries.size());
  std::string bytes(data + data_bytes, '\0');
  PutLe32(bytes, 0, 0x534B5642);
  PutLe32(bytes, 4, 1);
  PutLe32(bytes, 8, static_cast<uint32_t>(entries.size()));
  PutLe32(bytes, 16, table);
  PutLe32(bytes, 20, data);
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t at = table + 56 * i;
    // The 64-bit key is stored as two words, low half first.
    PutLe32(bytes, at, static_cast<uint32_t>(entries[i].key));
    PutLe32(bytes, at + 4, static_cast<uint32_t>(entries[i].key >> 32));
    PutLe32(bytes, at + 8, entries[i].offset);
    PutLe32(bytes, at + 12, entries[i].size);
    PutLe32(bytes, at + 20, entries[i].stage);
  }
  return bytes;
}

}  // namespace orvane::launcher::testing
