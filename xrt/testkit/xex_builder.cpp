/*
 * Assembles an image file in memory from a spec. BuildXex first encodes the base file, collecting
 * the stored bytes and their format info side by side, then encrypts the stored bytes if asked. It
 * next fixes the offsets of the header data, security info and stored data, and finally writes
 * everything in that same order, so the layout and writing steps must change together. Failed
 * hashing or encryption throws.
 */
#include "xrt/testkit/xex_builder.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "xrt/testkit/lzx_encoder.h"

namespace xrt::testkit {
namespace {

// `data` padded with zeros to whole blocks, encrypted with a zero IV.
std::vector<uint8_t> Encrypt(const loader::AesKey& key, std::vector<uint8_t> data) {
  data.resize(
      (data.size() + loader::kAesBlockSize - 1) / loader::kAesBlockSize * loader::kAesBlockSize, 0);
  std::vector<uint8_t> out(data.size());
  if (!loader::AesCbcEncrypt(key, data, out)) throw std::runtime_error("could not encrypt");
  return out;
}

uint32_t AlignUp(size_t value, uint32_t to) {
  return static_cast<uint32_t>((value + to - 1) / to * to);
}

// Writes a pair of sizes per slice, data then trailing zeros, and stores only the data. A
// 0x1000-byte slice ending in 0x10 zeros gives 0xFF0 and 0x10; an all-zero one gives 0 and 0x1000.
// basic_slice must not be zero, as it is the loop's step.
void StoreBasic(const XexSpec& spec, BeWriter& format, std::vector<uint8_t>& stored) {
  const std::span<const uint8_t> file(spec.base_file);
  for (size_t at = 0; at < file.size(); at += spec.basic_slice) {
    const std::span<const uint8_t> slice = file.subspan(at, std::min<size_t>(spec.basic_slice,
                                                                             file.size() - at));
    size_t data = slice.size();
    while (data > 0 && slice[data - 1] == 0) --data;
    format.U32(static_cast<uint32_t>(data)).U32(static_cast<uint32_t>(slice.size() - data));
    stored.insert(stored.end(), slice.begin(), slice.begin() + static_cast<ptrdiff_t>(data));
  }
}

// The chain: each block starts with the next block's size and SHA-1, then
// its chunks and a zero length. Built back to front.
uint32_t StoreLzx(const XexSpec& spec, BeWriter& format, std::vector<uint8_t>& stored) {
  std::vector<uint8_t> content = spec.base_file;
  // Pads with zeros, or cuts a base file that is longer than the chosen size.
  content.resize(spec.lzx_size ? spec.lzx_size : spec.image_size, 0);
  const std::vector<uint8_t> stream = EncodeLzxStored(content, spec.lzx_block_sizes);

  std::vector<std::vector<std::span<const uint8_t>>> blocks;
  for (size_t at = 0; at < stream.size(); at += spec.chunk_size) {
    // The spec's default sizes give a stream of 33 chunks, the last one short, and so 11 blocks.
    if (blocks.empty() || blocks.back().size() == spec.chunks_per_block) blocks.emplace_back();
    blocks.back().push_back(
        std::span(stream).subspan(at, std::min(spec.chunk_size, stream.size() - at)));
  }
  std::vector<std::vector<uint8_t>> built(blocks.size());
  uint32_t next_size = 0;
  loader::Sha1Digest next_hash{};
  // A block's header needs the size and digest of the finished block after it, so the last is
  // built first, with both zero.
  for (size_t i = blocks.size(); i-- > 0;) {
    BeWriter block;
    block.U32(next_size).Bytes(next_hash);
    for (std::span<const uint8_t> chunk : blocks[i]) {
      block.U16(static_cast<uint16_t>(chunk.size())).Bytes(chunk);
    }
    block.U16(0);
    built[i] = std::move(block.bytes);
    next_size = static_cast<uint32_t>(built[i].size());
    next_hash = Sha1Of(built[i]);
  }
  for (const auto& block : built) stored.insert(stored.end(), block.begin(), block.end());
  // After the loop these describe the first block, which the format info has to point at.
  format.U32(spec.window_size).U32(next_size).Bytes(next_hash);
  return next_size;
}

}  // namespace

loader::Sha1Digest Sha1Of(std::span<const uint8_t> data) {
  loader::Sha1Digest digest;
  if (!loader::Sha1(data, &digest)) throw std::runtime_error("could not hash");
  return digest;
}

// Walks the 8-byte entries from 0x18, their count being at 0x14. The third entry is at 0x28, with
// its value word 4 bytes further on.
uint32_t BuiltXex::EntryOffset(uint32_t key) const {
  for (uint32_t i = 0; i < U32(0x14); ++i) {
    if (U32(0x18 + i * 8) == key) return 0x18 + i * 8;
  }
  throw std::runtime_error("no such optional header");
}

uint32_t BuiltXex::U32(uint32_t offset) const {
  return uint32_t{bytes.at(offset)} << 24 | uint32_t{bytes.at(offset + 1)} << 16 |
         uint32_t{bytes.at(offset + 2)} << 8 | bytes.at(offset + 3);
}

void BuiltXex::PutU32(uint32_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<uint8_t>(value >> (24 - 8 * i));
}

BuiltXex BuildXex(const XexSpec& spec) {
  BuiltXex out;
  BeWriter format;
  // The leading zero holds the place of the info's total size, filled in once the compression's
  // own fields are appended.
  format.U32(0).U16(spec.encrypted ? 1 : 0).U16(static_cast<uint16_t>(spec.compression));
  std::vector<uint8_t> stored;
  switch (spec.compression) {
    case loader::Compression::kNone:
      stored = spec.base_file;
      break;
    case loader::Compression::kBasic:
      StoreBasic(spec, format, stored);
      break;
    case loader::Compression::kNormal:
      out.first_block_size = StoreLzx(spec, format, stored);
      break;
    case loader::Compression::kDelta:
      throw std::invalid_argument("the builder makes no patches");
  }
  const uint32_t format_size = static_cast<uint32_t>(format.bytes.size());
  for (int i = 0; i < 4; ++i) format.bytes[i] = static_cast<uint8_t>(format_size >> (24 - 8 * i));

  loader::AesKey image_key = spec.session_key;
  if (spec.encrypted) {
    // The data is encrypted with the plain session key, while the file carries that key encrypted
    // with the retail key. LZX block digests were taken earlier and cover the unencrypted bytes.
    stored = Encrypt(spec.session_key, std::move(stored));
    const std::vector<uint8_t> key =
        Encrypt(spec.retail_key, std::vector<uint8_t>(image_key.begin(), image_key.end()));
    std::copy(key.begin(), key.end(), image_key.begin());
  }

  struct Entry {
    uint32_t key;
    uint32_t value;
    std::vector<uint8_t> data;
  };
  std::vector<Entry> entries;
  if (spec.image_base_header) {
    entries.push_back({loader::kHeaderImageBaseAddress, spec.image_base, {}});
  }
  entries.push_back({loader::kHeaderEntryPoint, spec.entry_point, {}});
  entries.push_back({loader::kHeaderFileFormatInfo, 0, format.bytes});
  for (const loader::OptionalHeader& h : spec.value_headers) {
    entries.push_back({h.key, h.value, {}});
  }
  for (const auto& [key, data] : spec.data_headers) {
    BeWriter w;
    // The size word counts itself: 12 bytes of data give 16.
    if ((key & 0xFF) == 0xFF) w.U32(static_cast<uint32_t>(data.size() + 4));
    w.Bytes(data);
    entries.push_back({key, 0, std::move(w.bytes)});
  }

  // Data starts right after the directory, at 0x30 for three entries. Entries without data keep
  // their value; the others get the offset of their data.
  uint32_t at = 0x18 + static_cast<uint32_t>(entries.size()) * 8;
  for (Entry& e : entries) {
    if (e.data.empty()) continue;
    e.value = at;
    if (e.key == loader::kHeaderFileFormatInfo) out.format_offset = at;
    at = AlignUp(at + e.data.size(), 4);
  }
  out.security_offset = at;
  // The security info takes 0x184 bytes up to and including the page count, then 24 per page: a
  // word and a 20-byte SHA-1.
  out.data_offset = AlignUp(at + 0x184 + spec.pages.size() * 24, 16);

  BeWriter file;
  file.U32(0x58455832).U32(1).U32(out.data_offset).U32(0).U32(out.security_offset);
  file.U32(static_cast<uint32_t>(entries.size()));
  for (const Entry& e : entries) file.U32(e.key).U32(e.value);
  for (const Entry& e : entries) {
    if (e.data.empty()) continue;
    file.Bytes(e.data).Zeros(AlignUp(e.data.size(), 4) - e.data.size());
  }
  // Security info.
  file.U32(out.data_offset).U32(spec.image_size).Zeros(0x100).U32(0x174).U32(spec.image_flags);
  // The base address ends at 0x114 within the security info, and the zeros bring the key to 0x150.
  file.U32(spec.image_base).Zeros(0x150 - 0x114).Bytes(image_key).U32(spec.export_table);
  file.Zeros(0x180 - 0x164);
  file.U32(static_cast<uint32_t>(spec.pages.size()));
  for (const loader::PageDescriptor& page : spec.pages) {
    // The low four bits hold the info: 3 pages with info 1 give 0x31.
    file.U32(page.page_count << 4 | page.info).Bytes(page.digest);
  }
  file.Zeros(out.data_offset - file.bytes.size()).Bytes(stored);
  out.bytes = std::move(file.bytes);
  return out;
}

std::vector<uint8_t> ExportTableData(uint32_t image_base, uint32_t first_ordinal,
                                     std::span<const uint32_t> offsets) {
  BeWriter table;
  // Only the upper half of the base is kept, 0x8200 for 0x82000000, so its low 16 bits must be
  // zero.
  table.Zeros(0x20).U32(image_base >> 16).U32(static_cast<uint32_t>(offsets.size()));
  table.U32(first_ordinal);
  for (uint32_t offset : offsets) table.U32(offset);
  return table.bytes;
}

std::vector<uint8_t> ImportLibrariesData(const std::vector<loader::ImportLibrary>& libraries) {
  BeWriter names;
  for (const loader::ImportLibrary& library : libraries) {
    names.Bytes(std::span(reinterpret_cast<const uint8_t*>(library.name.data()),
                          library.name.size()));
    // The added 1 guarantees a terminating zero: a 3-letter name takes 4 bytes, a 4-letter one 8.
    names.Zeros(AlignUp(library.name.size() + 1, 4) - library.name.size());
  }
  BeWriter data;
  data.U32(static_cast<uint32_t>(names.bytes.size())).U32(static_cast<uint32_t>(libraries.size()));
  data.Bytes(names.bytes);
  for (size_t i = 0; i < libraries.size(); ++i) {
    const loader::ImportLibrary& library = libraries[i];
    // The record's size includes its fixed 0x28 bytes, so three records give 0x34.
    data.U32(static_cast<uint32_t>(0x28 + library.records.size() * 4)).Zeros(20);
    data.U32(library.id).U32(library.version).U32(library.version_min);
    // The index selects the library's name, which works because the names were written in the same
    // order.
    data.U16(static_cast<uint16_t>(i)).U16(static_cast<uint16_t>(library.records.size()));
    for (uint32_t record : library.records) data.U32(record);
  }
  return data.bytes;
}

}  // namespace xrt::testkit
