#pragma once
// Builds XEX2 image files for tests, after the format's published layout: the
// fixed header, the optional-header directory and its data, the security
// info, the file format info, and the base file stored uncompressed, in basic
// blocks or as an LZX block chain, encrypted or not.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "xrt/loader/retail_key.h"
#include "xrt/loader/xex_image.h"

namespace xrt::testkit {

// Appends big-endian fields.
class BeWriter {
 public:
  BeWriter& U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  BeWriter& U16(uint16_t v) { return U8(static_cast<uint8_t>(v >> 8)).U8(static_cast<uint8_t>(v)); }
  BeWriter& U32(uint32_t v) {
    return U16(static_cast<uint16_t>(v >> 16)).U16(static_cast<uint16_t>(v));
  }
  BeWriter& Bytes(std::span<const uint8_t> b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  BeWriter& Zeros(size_t n) {
    bytes.resize(bytes.size() + n, 0);
    return *this;
  }
  std::vector<uint8_t> bytes;
};

inline constexpr loader::AesKey kTestSessionKey = {0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78,
                                           0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0};

struct XexSpec {
  uint32_t image_base = 0x82000000;
  uint32_t image_size = 0x30000;
  uint32_t image_flags = 0;
  bool image_base_header = true;  // else only the security info's load address
  uint32_t entry_point = 0x82010000;
  // The image's first bytes; the rest of the image is zero.
  std::vector<uint8_t> base_file;
  loader::Compression compression = loader::Compression::kNone;
  bool encrypted = false;
  loader::AesKey session_key = kTestSessionKey;
  loader::AesKey retail_key = loader::RetailKey();
  // Basic compression: the base file goes in slices of this size, each
  // stored up to its last non-zero byte.
  uint32_t basic_slice = 0x1000;
  // LZX: the window, the encoded size (default: the image size), the sizes
  // of the stream's LZX blocks (the last repeating), and how the stream is
  // cut into chunks and chain blocks.
  uint32_t window_size = 0x8000;
  uint32_t lzx_size = 0;
  std::vector<size_t> lzx_block_sizes = {0x5000};
  size_t chunk_size = 0x1800;
  size_t chunks_per_block = 3;
  // More optional headers. Data of keys ending in 0xFF gets its size word.
  std::vector<loader::OptionalHeader> value_headers;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> data_headers;
  std::vector<loader::PageDescriptor> pages;
  // Guest address of the export table (see ExportTableData), 0 for none.
  uint32_t export_table = 0;
};

struct BuiltXex {
  std::vector<uint8_t> bytes;
  uint32_t security_offset = 0;
  uint32_t format_offset = 0;  // the file format info's data
  uint32_t data_offset = 0;    // the stored base file
  uint32_t first_block_size = 0;  // LZX

  // Offset of the directory entry of `key`.
  uint32_t EntryOffset(uint32_t key) const;
  uint32_t U32(uint32_t offset) const;
  void PutU32(uint32_t offset, uint32_t value);
};

BuiltXex BuildXex(const XexSpec& spec);

loader::Sha1Digest Sha1Of(std::span<const uint8_t> data);

// An export table for the base file: procedures at image_base + offset, by
// ordinal from `first_ordinal`; an offset of 0 is no procedure.
std::vector<uint8_t> ExportTableData(uint32_t image_base, uint32_t first_ordinal,
                                     std::span<const uint32_t> offsets);

// The data of an import-libraries header (without its size word).
std::vector<uint8_t> ImportLibrariesData(const std::vector<loader::ImportLibrary>& libraries);

}  // namespace xrt::testkit
