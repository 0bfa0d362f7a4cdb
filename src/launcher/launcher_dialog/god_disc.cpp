/*
 * Presents the part files of a console install as one continuous disc and checks them against
 * their digests. OpenGodDisc takes the root hash and block count from the header and builds a
 * GodDisc, whose Read turns disc offsets into part files and positions that skip the hash tables.
 * Read itself checks no digest: CheckGodPartFiles compares file lengths, and VerifyGodDisc hashes
 * the contents. VerifyGodDisc opens the parts on its own and must take them in order, since the
 * digest for a later part is stored in the one before it.
 */
#include "src/launcher/launcher_dialog/god_disc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

#include "src/launcher/launcher_dialog/format_thousands.h"
#include "xrt/base/filesystem.h"
#include "xrt/loader/crypto.h"

namespace orvane::launcher {

namespace fs = std::filesystem;

namespace {

constexpr size_t kDiscHeaderReadBytes = 1024;
// The last field used ends at 0x395 + 3 = 920, so this length covers them all.
constexpr size_t kDiscHeaderMinBytes = 925;
constexpr size_t kRootHashOffset = 0x37D;
constexpr size_t kFlagsOffset = 0x391;
constexpr size_t kBlockCountOffset = 0x392;
constexpr size_t kBlockOffsetOffset = 0x395;
// The 20-byte digests of a full part's 203 groups fill bytes 0 to 4059 of the level-1 table, and
// the next part's digest follows them.
constexpr size_t kNextPartDigestOffset = 4060;

uint32_t Be24(const uint8_t* p) { return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]; }

bool HasPackageMagic(const uint8_t* p) {
  return std::memcmp(p, "CON ", 4) == 0 || std::memcmp(p, "LIVE", 4) == 0 ||
         std::memcmp(p, "PIRS", 4) == 0;
}

using Block = std::array<uint8_t, kGodBlockBytes>;

bool ReadBlockAt(std::FILE* file, uint64_t offset, Block& block) {
  return host::SeekTo(file, offset) &&
         std::fread(block.data(), 1, block.size(), file) == block.size();
}

// A false result from Sha1 counts as a mismatch, so a block that could not be hashed does not
// pass.
bool Matches(const Block& data, const uint8_t* digest) {
  xrt::loader::Sha1Digest actual;
  return xrt::loader::Sha1(std::span<const uint8_t>(data), &actual) &&
         std::memcmp(actual.data(), digest, actual.size()) == 0;
}

// The first problem found in a part whose level-1 table matched, or empty.
std::string VerifyGroups(std::FILE* file, const std::string& name, uint64_t blocks,
                         const Block& level1, Block& level0, Block& data) {
  // Starts behind the level-1 table, which the caller has checked. From here the offset moves in
  // file order, over a group's table and then its data blocks.
  uint64_t offset = kGodBlockBytes;
  for (uint64_t g = 0; g * kGodBlocksPerGroup < blocks; ++g) {
    const uint64_t first = g * kGodBlocksPerGroup;
    // The last group may be short: with 205 blocks, group 1 starts at block 204 and has a count of
    // 1.
    const uint64_t count = std::min(blocks - first, kGodBlocksPerGroup);
    if (!ReadBlockAt(file, offset, level0)) {
      return name + ": short read at its hash table for blocks " + std::to_string(first);
    }
    offset += kGodBlockBytes;
    // The table must match before its digests are used on the data. With at most 203 groups in a
    // part, g * 20 stays below the next part's digest at 4060.
    if (!Matches(level0, level1.data() + g * 20)) {
      return name + ": hash table for blocks " + std::to_string(first) + "-" +
             std::to_string(first + count - 1) + " does not match";
    }
    for (uint64_t z = 0; z < count; ++z, offset += kGodBlockBytes) {
      if (!ReadBlockAt(file, offset, data)) {
        return name + ": short read at data block " + std::to_string(first + z);
      }
      if (!Matches(data, level0.data() + z * 20)) {
        return name + ": data block " + std::to_string(first + z) + " fails its hash";
      }
    }
  }
  return {};
}

}  // namespace

// Rounds up: 41,412 blocks take one part, 41,413 take two, and 0 take none.
uint64_t GodPartCount(uint64_t block_count) {
  return (block_count + kGodBlocksPerPart - 1) / kGodBlocksPerPart;
}

// The part index must be below GodPartCount, or the unsigned subtraction wraps. A last part with
// 205 data blocks has 2 level-0 tables and the level-1 table, 208 blocks or 851,968 bytes in all;
// a full part has 170,459,136 bytes.
uint64_t GodPartFileBytes(uint64_t block_count, uint64_t part) {
  const uint64_t n = std::min(kGodBlocksPerPart, block_count - part * kGodBlocksPerPart);
  return (n + (n + kGodBlocksPerGroup - 1) / kGodBlocksPerGroup) * kGodBlockBytes + kGodBlockBytes;
}

// The 2 covers the level-1 table and the first level-0 table, and each full group before k adds
// one table more. Block 203 lies at 839,680 and block 204 at 847,872, two blocks on, because the
// table of its group comes between.
uint64_t GodBlockFileOffset(uint64_t k) {
  return 2 * kGodBlockBytes + (k + k / kGodBlocksPerGroup) * kGodBlockBytes;
}

// Only builds the paths and opens nothing, so a missing part first shows in CheckGodPartFiles or
// VerifyGodDisc, or as a short Read.
GodDisc::GodDisc(const fs::path& data_folder, const Digest& root_hash, uint64_t block_count)
    : root_hash_(root_hash), block_count_(block_count), data_bytes_(block_count * kGodBlockBytes) {
  const uint64_t parts = GodPartCount(block_count);
  for (uint64_t j = 0; j < parts; ++j) {
    char name[32];
    std::snprintf(name, sizeof(name), "Data%04llu", static_cast<unsigned long long>(j));
    part_paths_.push_back(data_folder / name);
  }
  part_handles_.resize(parts);
}

// Copies piece by piece and returns the bytes copied, fewer than asked for at the end of the disc
// or when a part cannot be opened, positioned or read. For offset 4000 and length 200 the pieces
// are 96 and 104 bytes.
uint64_t GodDisc::Read(uint64_t offset, void* buffer, uint64_t length) {
  auto* out = static_cast<uint8_t*>(buffer);
  uint64_t total = 0;
  while (length > 0 && offset < data_bytes_) {
    const uint64_t part = offset / kGodPartDataBytes;
    if (part >= part_handles_.size()) break;
    host::File& handle = part_handles_[part];
    if (!handle) {
      handle = host::OpenForReading(part_paths_[part]);
      if (!handle) break;
    }
    // The block number restarts in each part: disc block 41,412 is block 0 of part 1.
    const uint64_t k = offset / kGodBlockBytes - part * kGodBlocksPerPart;
    const uint64_t within = offset % kGodBlockBytes;
    if (!host::SeekTo(handle.get(), GodBlockFileOffset(k) + within)) break;
    // One read never crosses a data block: the next one may lie behind a
    // level-0 table or in the next part file.
    const uint64_t chunk = std::min(kGodBlockBytes - within, length);
    const size_t got = std::fread(out, 1, chunk, handle.get());
    // A partial read is no failure; the loop carries on from where it ended, and only a read of
    // nothing ends it.
    if (got == 0) break;
    total += got;
    out += got;
    offset += got;
    length -= got;
  }
  return total;
}

std::unique_ptr<GodDisc> OpenGodDisc(const fs::path& header, SetupProgress& progress,
                                     std::string* error) {
  const std::string header_name = xrt::path_to_utf8(header.filename());
  uint8_t bytes[kDiscHeaderReadBytes] = {};
  size_t got = 0;
  if (host::File file = host::OpenForReading(header); file && host::SeekTo(file.get(), 0)) {
    got = std::fread(bytes, 1, sizeof(bytes), file.get());
  }
  if (got < kDiscHeaderMinBytes || !HasPackageMagic(bytes)) {
    *error = header_name + ": not an XContent package";
    return nullptr;
  }
  GodDisc::Digest root_hash;
  std::memcpy(root_hash.data(), bytes + kRootHashOffset, root_hash.size());
  const uint32_t flags = bytes[kFlagsOffset];
  const uint32_t block_count = Be24(bytes + kBlockCountOffset);
  const uint32_t block_offset = Be24(bytes + kBlockOffsetOffset);
  if (flags != 0 || block_offset != 0) {
    char note[160];
    std::snprintf(note, sizeof(note),
                  "  NOTE: unusual container layout (flags=0x%x, dataBlockOffset=0x%x) - untested, "
                  "attempting anyway",
                  flags, block_offset);
    progress.AddLine(note);
  }
  // The suffix is added to the whole name instead of replacing an extension, so a dot in the
  // header's name is kept.
  fs::path data_name = header.filename();
  data_name += ".data";
  fs::path data_folder = header.parent_path() / data_name;
  std::error_code ec;
  if (!fs::is_directory(data_folder, ec)) {
    *error = xrt::path_to_utf8(data_folder.filename()) + ": data folder is missing beside " +
             header_name;
    return nullptr;
  }
  return std::make_unique<GodDisc>(data_folder, root_hash, block_count);
}

std::vector<std::string> CheckGodPartFiles(const GodDisc& disc) {
  std::vector<std::string> problems;
  const auto& parts = disc.parts();
  for (uint64_t j = 0; j < parts.size(); ++j) {
    const std::string name = xrt::path_to_utf8(parts[j].filename());
    std::error_code ec;
    if (!fs::exists(parts[j], ec)) {
      problems.push_back(name + " is missing (the install has " + std::to_string(parts.size()) +
                         " data files)");
      continue;
    }
    const uint64_t expected = GodPartFileBytes(disc.block_count(), j);
    const uint64_t size = fs::file_size(parts[j], ec);  // all ones when unreadable
    if (ec || size != expected) {
      problems.push_back(name + " is " + FormatThousands(size) + " bytes, expected " +
                         FormatThousands(expected) + " - the copy is incomplete");
    }
  }
  return problems;
}

std::vector<std::string> VerifyGodDisc(const GodDisc& disc, SetupProgress& progress) {
  Block level1{}, level0{}, data{};
  GodDisc::Digest expected = disc.root_hash();
  bool chain_intact = true;
  std::vector<std::string> problems;
  const auto& parts = disc.parts();
  for (uint64_t i = 0; i < parts.size(); ++i) {
    // The flag is looked at between parts only. After a stop the list covers just the parts
    // already done, so an empty one does not prove the copy sound.
    if (progress.Cancelled()) break;
    const uint64_t blocks = std::min(disc.block_count() - i * kGodBlocksPerPart, kGodBlocksPerPart);
    const std::string name = xrt::path_to_utf8(parts[i].filename());
    progress.AddLine("  verifying " + name + " ...");
    // With four parts this gives 0, 0.25, 0.5 and 0.75; the value 1 is not set here.
    progress.SetFraction(static_cast<float>(i) / static_cast<float>(parts.size()));
    if (!chain_intact) {
      // The digest this part would be checked against comes from a level-1
      // table that failed its own check, so it proves nothing. Checked
      // against it all the same, as a plain chain would, a sound part would
      // be called corrupt, or a damaged one passed; it is reported as not
      // verified instead.
      progress.AddLine("    not verified");
      problems.push_back(name +
                         ": cannot be verified, because an earlier data file failed its level-1 "
                         "hash table check");
      continue;
    }
    std::string problem;
    bool level1_matched = false;
    host::File file = host::OpenForReading(parts[i]);
    if (!file || !ReadBlockAt(file.get(), 0, level1)) {
      problem = name + ": cannot read its level-1 hash table";
    } else if (!Matches(level1, expected.data())) {
      problem = name + ": level-1 hash table does not match";
    } else {
      level1_matched = true;
      // Taken before the groups are checked, so that a bad data block in this part does not keep
      // the next part from being verified.
      std::memcpy(expected.data(), level1.data() + kNextPartDigestOffset, expected.size());
      problem = VerifyGroups(file.get(), name, blocks, level1, level0, data);
    }
    // Only a level-1 table that is unreadable or does not match breaks the chain. Later parts then
    // skip this line, so it stays broken to the end.
    chain_intact = level1_matched;
    if (problem.empty()) {
      progress.AddLine("    ok");
    } else {
      progress.AddLine("    CORRUPT");
      problems.push_back(problem + " - the copy is corrupt");
    }
  }
  return problems;
}

}  // namespace orvane::launcher
