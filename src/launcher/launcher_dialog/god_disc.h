#pragma once
// A console install of the disc in the Games-on-Demand container layout: a
// package header file and, beside it, a folder "<header>.data" of part files
// Data0000, Data0001, ... in which every 204 data blocks of 4,096 bytes
// follow a level-0 table of their SHA-1 digests, and every part starts with
// a level-1 table of the digests of its level-0 tables plus the digest of
// the next part's level-1 table. The header carries the digest of the first
// part's level-1 table, so the whole install hangs off one root hash.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "src/launcher/launcher_dialog/disc.h"
#include "src/launcher/launcher_dialog/setup_progress.h"

namespace orvane::launcher {

inline constexpr uint64_t kGodBlockBytes = 4096;
inline constexpr uint64_t kGodBlocksPerGroup = 204;
inline constexpr uint64_t kGodBlocksPerPart = 41412;  // 203 groups
inline constexpr uint64_t kGodPartDataBytes = kGodBlocksPerPart * kGodBlockBytes;

// The part files a container of `block_count` data blocks has.
uint64_t GodPartCount(uint64_t block_count);
// The exact length of part `part`'s file.
uint64_t GodPartFileBytes(uint64_t block_count, uint64_t part);
// The offset in its part file of data block `k` of a part.
uint64_t GodBlockFileOffset(uint64_t k);

class GodDisc final : public Disc {
 public:
  using Digest = std::array<uint8_t, 20>;

  // The part files are Data0000, Data0001, ... in `data_folder`.
  GodDisc(const std::filesystem::path& data_folder, const Digest& root_hash, uint64_t block_count);

  uint64_t Read(uint64_t offset, void* buffer, uint64_t length) override;
  uint64_t Size() const override { return data_bytes_; }

  const Digest& root_hash() const { return root_hash_; }
  uint64_t block_count() const { return block_count_; }
  const std::vector<std::filesystem::path>& parts() const { return part_paths_; }

 private:
  Digest root_hash_;
  uint64_t block_count_;
  uint64_t data_bytes_;
  std::vector<std::filesystem::path> part_paths_;
  std::vector<host::File> part_handles_;  // opened on first read, kept open
};

// Reads the install's header and finds its data folder and part files.
// Logs a note for an unusual layout. Null with `*error` set (the header is
// no package, or the data folder is missing).
std::unique_ptr<GodDisc> OpenGodDisc(const std::filesystem::path& header, SetupProgress& progress,
                                     std::string* error);

// One problem per part file that is missing or not exactly as long as the
// layout says.
std::vector<std::string> CheckGodPartFiles(const GodDisc& disc);

// Checks every part file against the hash tree, in part order; at most one
// problem per part. Logs one line per part and its verdict, sets the
// fraction, and stops early when the cancel flag is set. A part is only
// checked against a digest from a level-1 table that itself matched: once
// the chain breaks, the parts behind it are reported as unverifiable.
std::vector<std::string> VerifyGodDisc(const GodDisc& disc, SetupProgress& progress);

}  // namespace orvane::launcher
