/*
 * Turns the shader map into one package file and reads such files back. Building decodes each
 * shader's stored SPIR-V, takes stage and specialization ids from the plain module, compresses it
 * as a frame of its own and appends that to a data area; header, table and data are joined last,
 * when the entry count fixes where the data starts. ParseSpirvPackage checks header and table
 * without decompressing, and ReadPackageSpirv then expands a single entry. The writer's field
 * order and the parser's byte offsets must change together.
 */
#include "shader_recompiler/tools/spirv_package.h"

#include <cstdio>
#include <limits>

#include <fmt/format.h>

#include "shader_recompiler/tools/spirv_codec.h"
#include "shader_recompiler/tools/tool_files.h"
#include "shader_recompiler/tools/zstd_frame.h"
#include "xrt/base/byte_order.h"
#include "xrt/base/filesystem.h"

namespace deridivevov {
namespace {

using xrt::bytes::AppendLe32;
using xrt::bytes::AppendLe64;
using xrt::bytes::Le32;
using xrt::bytes::Le64;

constexpr uint32_t kOpEntryPoint = 15;
constexpr uint32_t kOpDecorate = 71;
constexpr uint32_t kDecorationSpecId = 1;
constexpr size_t kModuleHeaderWords = 5;

// Calls `visit` with each instruction's words after the module header; stops
// at a word count of 0 or at the end.
template <typename Visit>
void ForEachInstruction(std::span<const uint8_t> spirv, Visit visit) {
  const size_t words = spirv.size() / 4;
  auto word = [&](size_t index) { return Le32(&spirv[index * 4]); };
  for (size_t at = kModuleHeaderWords; at < words;) {
    const uint32_t count = word(at) >> 16;
    if (count == 0) return;
    // The last instruction may claim more words than are left. The visitor gets the smaller
    // number, so its own count test keeps word(i) inside the module: a claim of 4 with 2 words
    // left arrives as 2.
    const size_t available = std::min<size_t>(count, words - at);
    visit(word(at) & 0xFFFF, available, [&](size_t i) { return word(at + i); });
    at += count;
  }
}

}  // namespace

void ReadModuleInterface(std::span<const uint8_t> spirv, SpirvPackageEntry& entry) {
  entry.stage = 0;
  entry.specIds = {};
  // 24 bytes are the five header words and one instruction word; anything shorter holds no
  // instruction and keeps stage 0 and an empty id set.
  if (spirv.size() < 24) return;
  bool found_entry_point = false;
  ForEachInstruction(spirv, [&](uint32_t opcode, size_t count, auto word) {
    if (!found_entry_point && opcode == kOpEntryPoint && count >= 2) {
      entry.stage = word(1);
      found_entry_point = true;
    }
  });
  ForEachInstruction(spirv, [&](uint32_t opcode, size_t count, auto word) {
    if (opcode == kOpDecorate && count >= 4 && word(2) == kDecorationSpecId) {
      const uint32_t bit = word(3) - 1000;
      // An id below 1000 has wrapped in the subtraction and is ignored. Id 1033 gives bit 33,
      // which is bit 1 of specIds[1].
      if (word(3) >= 1000 && bit < 256) entry.specIds[bit / 32] |= 1u << (bit % 32);
    }
  });
}

std::optional<std::vector<uint8_t>> BuildSpirvPackage(const ShaderMap& shaders) {
  std::vector<SpirvPackageEntry> entries;
  std::vector<uint8_t> data;
  // Entries follow the map's iteration order, and ParseSpirvPackage accepts only strictly
  // ascending hashes, so the map has to iterate by ascending hash.
  for (const auto& [hash, shader] : shaders) {
    if (shader.spirv.empty()) {
      std::fputs(fmt::format("SPIR-V package: shader 0x{:X} has no SPIR-V, skipped\n", hash).c_str(),
                 stdout);
      continue;
    }
    const size_t size = DecodedSpirvSize(shader.spirv);
    std::vector<uint8_t> spirv(size >= 20 ? size : 0);
    if (size < 20 || !DecodeSpirv(shader.spirv, spirv)) {
      std::fputs(
          fmt::format("SPIR-V package: shader 0x{:X} failed to smol-v decode, skipped\n", hash)
              .c_str(),
          stdout);
      continue;
    }
    SpirvPackageEntry entry;
    entry.hash = hash;
    entry.spirvSize = static_cast<uint32_t>(size);
    ReadModuleInterface(spirv, entry);
    std::optional<std::vector<uint8_t>> frame = CompressFrame(spirv);
    if (!frame) {
      std::fputs("DeridIvevov: cannot compress the SPIR-V package\n", stderr);
      return std::nullopt;
    }
    // The offset counts from the start of the data area. Its cast loses nothing, because the
    // previous round passed the limit check; a frame too large for its own field fails the check
    // below, before the entry is kept.
    entry.offset = static_cast<uint32_t>(data.size());
    entry.compressedSize = static_cast<uint32_t>(frame->size());
    data.insert(data.end(), frame->begin(), frame->end());
    // Rounds up to 8: a first frame of 13 bytes takes 16, the next starts at offset 16, and
    // compressedSize stays 13. The data area starts at 32 + 56 * count, also a multiple of 8, so
    // frames are aligned in the file too.
    data.resize((data.size() + 7) / 8 * 8, 0);
    // Every offset and size is a 32-bit field, as is the table's start.
    if (data.size() > std::numeric_limits<uint32_t>::max() ||
        entries.size() + 1 >
            (std::numeric_limits<uint32_t>::max() - kSpirvPackageHeaderSize) / kSpirvPackageEntrySize) {
      std::fputs("DeridIvevov: the SPIR-V package outgrows its 32-bit offsets\n", stderr);
      return std::nullopt;
    }
    entries.push_back(entry);
  }

  std::vector<uint8_t> file;
  file.reserve(kSpirvPackageHeaderSize + kSpirvPackageEntrySize * entries.size() + data.size());
  AppendLe32(file, kSpirvPackageMagic);
  AppendLe32(file, kSpirvPackageVersion);
  AppendLe32(file, static_cast<uint32_t>(entries.size()));
  AppendLe32(file, 0);
  AppendLe32(file, kSpirvPackageHeaderSize);
  AppendLe32(file, static_cast<uint32_t>(kSpirvPackageHeaderSize + kSpirvPackageEntrySize * entries.size()));
  AppendLe64(file, 0);
  for (const SpirvPackageEntry& entry : entries) {
    AppendLe64(file, entry.hash);
    AppendLe32(file, entry.offset);
    AppendLe32(file, entry.compressedSize);
    AppendLe32(file, entry.spirvSize);
    AppendLe32(file, entry.stage);
    // These eight words bring the entry to 24 + 32 = 56 bytes, the stride the parser steps by.
    for (uint32_t word : entry.specIds) AppendLe32(file, word);
  }
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

bool WriteSpirvPackage(const ShaderMap& shaders, const std::filesystem::path& path) {
  std::optional<std::vector<uint8_t>> file = BuildSpirvPackage(shaders);
  if (!file) return false;
  if (!WriteToolFile(path, std::string_view(reinterpret_cast<const char*>(file->data()),
                                             file->size()))) {
    return false;
  }
  // The count is read back from byte 8 of the finished header, because skipped shaders are still
  // in the map's size.
  std::fputs(fmt::format("SPIR-V package: {} shaders written to {}\n", Le32(&(*file)[8]),
                         xrt::path_to_utf8(path))
                 .c_str(),
             stdout);
  return true;
}

bool ParseSpirvPackage(std::span<const uint8_t> file, SpirvPackage& package, std::string& error,
                       PackageStages stages) {
  package = {};
  if (file.size() < kSpirvPackageHeaderSize) {
    error = "too short";
    return false;
  }
  SpirvPackageHeader& header = package.header;
  header.magic = Le32(&file[0]);
  header.version = Le32(&file[4]);
  if (header.magic != kSpirvPackageMagic || header.version != kSpirvPackageVersion) {
    error = "not a SPIR-V package";
    return false;
  }
  header.entryCount = Le32(&file[8]);
  header.tableOffset = Le32(&file[16]);
  header.dataOffset = Le32(&file[20]);
  // Computed in 64 bits, since 56 times a large count would wrap in 32. Passing this test also
  // limits the reserve below to entries the file has room for.
  if (uint64_t{header.tableOffset} + uint64_t{kSpirvPackageEntrySize} * header.entryCount > file.size() ||
      header.dataOffset > file.size()) {
    error = "truncated table";
    return false;
  }
  package.entries.reserve(header.entryCount);
  for (uint32_t i = 0; i < header.entryCount; ++i) {
    const uint8_t* at = &file[header.tableOffset + kSpirvPackageEntrySize * size_t{i}];
    SpirvPackageEntry entry;
    entry.hash = Le64(at);
    entry.offset = Le32(at + 8);
    entry.compressedSize = Le32(at + 12);
    entry.spirvSize = Le32(at + 16);
    entry.stage = Le32(at + 20);
    for (size_t k = 0; k < entry.specIds.size(); ++k) entry.specIds[k] = Le32(at + 24 + 4 * k);
    // Masking out bit 2 leaves 0 only for stages 0 and 4.
    const bool unknownStage = stages == PackageStages::kChecked && (entry.stage & ~4u) != 0;
    // Strict ascent also rules out duplicate hashes.
    if ((i > 0 && entry.hash <= package.entries.back().hash) || unknownStage ||
        uint64_t{header.dataOffset} + entry.offset + entry.compressedSize > file.size()) {
      // A refused package ends up with no entries. failedEntry is 0 after a header error as well,
      // so only the error text tells that case from a bad entry 0.
      error = fmt::format("entry {} is out of order, out of bounds or of an unknown stage", i);
      package.entries.clear();
      package.failedEntry = i;
      return false;
    }
    package.entries.push_back(entry);
  }
  return true;
}

std::optional<std::vector<uint8_t>> ReadPackageSpirv(std::span<const uint8_t> file,
                                                     const SpirvPackage& package,
                                                     const SpirvPackageEntry& entry) {
  // Nothing is bounds-checked again here: file must be the bytes that were parsed, and entry must
  // come from that package.
  return DecompressFrame(file.subspan(size_t{package.header.dataOffset} + entry.offset,
                                      entry.compressedSize),
                         entry.spirvSize);
}

}  // namespace deridivevov
