/*
 * Loads a file of SPIR-V modules indexed by hash and can write the built-in modules in the same
 * format. Open does its work once: the optional export, then reading the file, parsing it through
 * Attach and counting the table rows it lacks. From then on Find and Spirv read the kept file
 * bytes and the parsed index without a lock, so neither may change after Open. A file that is
 * absent or refused leaves the package unattached, and lookups then find nothing.
 */
#include "src/pavik_engine/gpu/render/shader_library/spirv_package.h"

#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "shader_recompiler/tools/zstd_frame.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/shader_library/exe_relative_path.h"
#include "src/pavik_engine/gpu/render/shader_library/shader_library.h"
#include "xrt/base/filesystem.h"
#include "xrt/base/byte_order.h"

namespace pavik::gpu {

XRT_DEFINE_SETTING(std::string, pavik_spirv_package, "vulkan_spirv.bin", "Cogwork/Graphics",
                   "The game shaders' SPIR-V package beside the executable (made by the web installer), for a build "
                   "without them built in (a build with them built in ignores it)")
XRT_DEFINE_SETTING(std::string, pavik_export_spirv_package, "", "Cogwork/Graphics",
                   "Write the built-in game shaders as a SPIR-V package to this path at startup (tests)")

namespace {

using xrt::bytes::AppendLe32;
using xrt::bytes::AppendLe64;
// The zstd format allows no block larger than 128 KiB, so longer input is split at this size.
constexpr size_t kRawBlockBytes = 131072;

std::span<const uint8_t> AsBytes(const std::vector<uint32_t>& words) {
  return {reinterpret_cast<const uint8_t*>(words.data()), words.size() * 4};
}

// The flag separates a file that cannot be opened from one that opens but yields nothing usable,
// since Open reports the two differently. An empty file counts as unreadable.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, bool& opened) {
  std::ifstream file(path, std::ios::binary);
  opened = file.is_open();
  if (!opened) return std::nullopt;
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad() || bytes.empty()) return std::nullopt;
  return bytes;
}

}  // namespace

// Wraps the bytes without compressing them, so the result is plain zstd that an ordinary decoder
// accepts. The content size is a 4-byte field, so the input has to stay below 4 GiB.
std::vector<uint8_t> StoredZstdFrame(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> frame;
  AppendLe32(frame, 0xFD2FB528);
  frame.push_back(0xA0);  // single segment, 4-byte content size, no checksum
  AppendLe32(frame, uint32_t(bytes.size()));
  // Empty input still gets one block, because a frame needs a block marked as last.
  const size_t blocks = std::max<size_t>(1, (bytes.size() + kRawBlockBytes - 1) / kRawBlockBytes);
  for (size_t block = 0; block < blocks; ++block) {
    const size_t start = block * kRawBlockBytes;
    const size_t size = std::min(kRawBlockBytes, bytes.size() - std::min(start, bytes.size()));
    // A block header is three bytes, low byte first: bit 0 marks the last block, bits 1 and 2 are
    // the type (0 for raw) and the size lies above them. For 200000 bytes the blocks hold 131072
    // and 68928, with headers 0x100000 and 0x86A01.
    const uint32_t header = uint32_t(size * 8) + (block + 1 == blocks ? 1 : 0);
    frame.push_back(uint8_t(header));
    frame.push_back(uint8_t(header >> 8));
    frame.push_back(uint8_t(header >> 16));
    frame.insert(frame.end(), bytes.begin() + ptrdiff_t(start), bytes.begin() + ptrdiff_t(start + size));
  }
  return frame;
}

// The index and the frames grow side by side and are joined behind the header at the end, when the
// count is known. Rows without built-in SPIR-V are skipped. The index keeps the table's order, and
// must, because readers search it by ascending hash.
bool ExportBuiltInSpirvPackage(const std::filesystem::path& path, const ShaderTable& table,
                               const BuiltInSpirvSource& builtIn) {
  std::vector<uint8_t> entries;
  std::vector<uint8_t> data;
  uint32_t count = 0;
  for (size_t row = 0; row < table.count; ++row) {
    const ShaderCacheEntry& shader = table.entries[row];
    std::vector<uint32_t> words;
    if (!builtIn(shader, words)) continue;
    const std::span<const uint8_t> spirv = AsBytes(words);
    deridivevov::SpirvPackageEntry interface;
    deridivevov::ReadModuleInterface(spirv, interface);
    const std::vector<uint8_t> frame = StoredZstdFrame(spirv);
    AppendLe64(entries, shader.hash);
    // The offset counts from the start of the data section, not of the file; the header's sixth
    // word says where that section begins.
    AppendLe32(entries, uint32_t(data.size()));
    AppendLe32(entries, uint32_t(frame.size()));
    AppendLe32(entries, uint32_t(spirv.size()));
    AppendLe32(entries, interface.stage);
    for (uint32_t word : interface.specIds) AppendLe32(entries, word);
    data.insert(data.end(), frame.begin(), frame.end());
    // Padding makes the next frame start at a multiple of 8: 13 bytes of data grow to 16. The
    // frame size stored above leaves the padding out.
    data.resize((data.size() + 7) / 8 * 8, 0);
    ++count;
  }
  std::vector<uint8_t> file;
  AppendLe32(file, deridivevov::kSpirvPackageMagic);
  AppendLe32(file, deridivevov::kSpirvPackageVersion);
  AppendLe32(file, count);
  AppendLe32(file, 0);
  AppendLe32(file, uint32_t(deridivevov::kSpirvPackageHeaderSize));
  AppendLe32(file, uint32_t(deridivevov::kSpirvPackageHeaderSize + deridivevov::kSpirvPackageEntrySize * count));
  AppendLe64(file, 0);
  file.insert(file.end(), entries.begin(), entries.end());
  file.insert(file.end(), data.begin(), data.end());

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  // Closing flushes the stream, and a full disk may show only then, so success is tested after the
  // close.
  out.close();
  if (!out) {
    PAVIK_LOG_ERROR("pavik_export_spirv_package: could not write {}", xrt::path_to_utf8(path));
    return false;
  }
  PAVIK_LOG_INFO("pavik_export_spirv_package: {} shaders written to {}", count, xrt::path_to_utf8(path));
  return true;
}

void SpirvPackage::Open(const ShaderTable& table, const BuiltInSpirvSource& builtIn) {
  std::call_once(once_, [&] {
    // The export comes before the early returns below, so it also works in a build that goes on to
    // ignore the package.
    const std::string exportText = pavik_export_spirv_package();
    if (!exportText.empty()) ExportBuiltInSpirvPackage(ResolveExeRelativePath(exportText), table, builtIn);

    const std::filesystem::path path = ResolveExeRelativePath(std::string(pavik_spirv_package()));
    // Set before anything can fail, because the error lines here and in ShaderLibrary name the
    // path.
    path_ = xrt::path_to_utf8(path);
    if (table.spirv.compressedSize != 0) {
      std::error_code error;
      if (std::filesystem::exists(path, error)) {
        PAVIK_LOG_INFO("{} ignored: this build has the game shaders built in (the file can be deleted)", path_);
      }
      return;
    }
    bool opened = false;
    std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path, opened);
    if (!opened) {
      PAVIK_LOG_ERROR(
          "No {} and no game shaders built in: nothing of the game is drawn. Make the package from your own copy of "
          "the game: run extract_assets.bat, or python make_shaders.py beside orvane.exe",
          path_);
      return;
    }
    if (!bytes) {
      PAVIK_LOG_ERROR("{}: could not be read", path_);
      return;
    }
    // Attach parses the member, so the bytes have to be moved in first. If it refuses them they
    // are freed again, as nothing will read them.
    bytes_ = std::move(*bytes);
    if (!Attach()) {
      bytes_.clear();
      bytes_.shrink_to_fit();
      return;
    }
    // Missing shaders do not detach the package. The ones it has are still used, and the gaps are
    // counted here for a single line.
    size_t missing = 0;
    for (size_t row = 0; row < table.count; ++row) {
      if (Find(table.entries[row].hash) == nullptr) ++missing;
    }
    if (missing != 0) {
      PAVIK_LOG_ERROR("{}: {} shaders, {} of the shader table's {} missing (made for another build?)", path_,
                      table_.entries.size(), missing, table.count);
    } else {
      PAVIK_LOG_INFO("SPIR-V package {}: {} shaders, {} KB", path_, table_.entries.size(), bytes_.size() / 1024);
    }
  });
}

bool SpirvPackage::Attach() {
  if (bytes_.size() < deridivevov::kSpirvPackageHeaderSize) return false;
  std::string error;
  // The package format's account has every reader refuse an entry whose
  // stage is neither vertex nor fragment; the renderer's own account of
  // attaching leaves the stage and the mask unchecked (only the launcher
  // refuses other stages). The renderer's account holds for its reader: a
  // package with such an entry is attached.
  if (deridivevov::ParseSpirvPackage(bytes_, table_, error, deridivevov::PackageStages::kUnchecked)) {
    attached_ = true;
    return true;
  }
  // The parser's error text tells the cases apart: one beginning with "entry " concerns a single
  // entry, whose index is in failedEntry; other texts concern the file as a whole.
  if (error.starts_with("entry ")) {
    PAVIK_LOG_ERROR("{}: entry {} out of bounds or out of order", path_, table_.failedEntry);
  } else {
    PAVIK_LOG_ERROR("{}: not a SPIR-V package this build reads", path_);
  }
  return false;
}

// Depends on the entries ascending by hash. The pointer leads into the parsed index, so it is good
// for as long as the package lives.
const SpirvPackage::Entry* SpirvPackage::Find(uint64_t hash) const {
  if (!attached_) return nullptr;
  const auto& entries = table_.entries;
  const auto it = std::lower_bound(entries.begin(), entries.end(), hash,
                                   [](const Entry& entry, uint64_t key) { return entry.hash < key; });
  return it != entries.end() && it->hash == hash ? &*it : nullptr;
}

std::optional<std::vector<uint32_t>> SpirvPackage::Spirv(const Entry& entry) const {
  // Checked before reading, because the claimed size decides the allocation. It must be whole
  // words, hold at least the 20-byte module header and stay within the 16 MiB limit.
  if (entry.spirvSize % 4 != 0 || entry.spirvSize < 20 || entry.spirvSize > kMaxPackagedSpirvBytes) {
    return std::nullopt;
  }
  std::optional<std::vector<uint8_t>> bytes = deridivevov::ReadPackageSpirv(bytes_, table_, entry);
  if (!bytes) return std::nullopt;
  std::vector<uint32_t> words(bytes->size() / 4);
  std::memcpy(words.data(), bytes->data(), bytes->size());
  return words;
}

// The hash covers the whole file, so a rebuilt package with the same number of shaders still gets
// another key. It is computed anew at each call.
std::string SpirvPackage::Key() const {
  if (!attached_) return {};
  return fmt::format("|package {} {:016X}", table_.entries.size(), XXH3_64bits(bytes_.data(), bytes_.size()));
}

}  // namespace pavik::gpu
