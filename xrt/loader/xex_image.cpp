#include "xrt/loader/xex_image.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "xrt/loader/be_read.h"
#include "xrt/loader/import_libraries.h"
#include "xrt/loader/refusal.h"
#include "xrt/loader/status.h"

namespace xrt::loader {
namespace {

constexpr uint32_t kMagic = 0x58455832;  // "XEX2"
constexpr uint32_t kFixedHeaderSize = 0x18;
constexpr uint32_t kDirectoryEntrySize = 8;

// Security info: fixed part, then the page descriptors.
constexpr uint32_t kSecurityImageSize = 0x004;
constexpr uint32_t kSecurityImageFlags = 0x10C;
constexpr uint32_t kSecurityLoadAddress = 0x110;
constexpr uint32_t kSecurityImageKey = 0x150;
constexpr uint32_t kSecurityExportTable = 0x160;
constexpr uint32_t kSecurityPageDescriptorCount = 0x180;
constexpr uint32_t kSecurityFixedSize = 0x184;
constexpr uint32_t kPageDescriptorSize = 24;

// File format info: size, encryption, compression, then per compression form
// the basic blocks or the LZX window and first block.
constexpr uint32_t kFormatFixedSize = 8;
constexpr uint32_t kFormatNormalSize = kFormatFixedSize + 4 + 4 + 20;
constexpr uint32_t kMinWindowSize = 0x8000;
constexpr uint32_t kMaxWindowSize = 0x200000;

bool KeepsValueInDirectory(uint32_t key) { return (key & 0xFF) <= 1; }

template <size_t N>
std::array<uint8_t, N> ReadArray(const uint8_t* p) {
  std::array<uint8_t, N> out;
  std::memcpy(out.data(), p, N);
  return out;
}

}  // namespace

uint32_t XexImage::Parse(std::vector<uint8_t> bytes, XexImage* out) {
  XexImage image;
  image.bytes_ = std::move(bytes);
  const std::vector<uint8_t>& b = image.bytes_;
  if (b.size() < kFixedHeaderSize) {
    return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                             "the file has {} bytes, too few for an XEX2 header", b.size());
  }
  if (ReadBe32(&b[0]) != kMagic) {
    return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                             "bad magic {:08X}, not an XEX2 file", ReadBe32(&b[0]));
  }
  image.module_flags_ = ReadBe32(&b[0x04]);
  image.base_file_offset_ = ReadBe32(&b[0x08]);
  if (image.base_file_offset_ > b.size()) {
    return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                             "the header is {:#x} bytes but the file has only {:#x}",
                             image.base_file_offset_, b.size());
  }
  uint32_t status = image.ParseDirectory();
  if (status == kStatusSuccess) status = image.ParseSecurityInfo(ReadBe32(&b[0x10]));
  if (status == kStatusSuccess) status = image.ParseFileFormat();
  if (status == kStatusSuccess) status = image.ParseTypedHeaders();
  if (status == kStatusSuccess) *out = std::move(image);
  return status;
}

uint32_t XexImage::ParseDirectory() {
  const uint32_t count = ReadBe32(&bytes_[0x14]);
  const uint64_t header_end = base_file_offset_;
  if (kFixedHeaderSize + uint64_t{count} * kDirectoryEntrySize > header_end) {
    return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                             "{} optional headers do not fit in the {:#x}-byte header", count,
                             header_end);
  }
  optional_headers_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = &bytes_[kFixedHeaderSize + i * kDirectoryEntrySize];
    const OptionalHeader header{ReadBe32(entry), ReadBe32(entry + 4)};
    if (!KeepsValueInDirectory(header.key)) {
      uint64_t size = (header.key & 0xFF) * 4u;
      if ((header.key & 0xFF) == 0xFF) {
        size = header.value + uint64_t{4} <= header_end ? ReadBe32(&bytes_[header.value]) : 0;
        if (size < 4) {
          return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                                   "optional header {:08X} has no valid size at offset {:#x}",
                                   header.key, header.value);
        }
      }
      if (header.value + size > header_end) {
        return XRT_LOADER_REFUSE(
            kStatusInvalidImageFormat,
            "optional header {:08X} ({:#x} bytes at offset {:#x}) runs past the {:#x}-byte header",
            header.key, size, header.value, header_end);
      }
    }
    optional_headers_.push_back(header);
  }
  return kStatusSuccess;
}

uint32_t XexImage::ParseSecurityInfo(uint32_t offset) {
  const uint64_t header_end = base_file_offset_;
  if (offset + uint64_t{kSecurityFixedSize} > header_end) {
    return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                             "the security info at offset {:#x} runs past the {:#x}-byte header",
                             offset, header_end);
  }
  const uint8_t* s = &bytes_[offset];
  const uint32_t page_count = ReadBe32(s + kSecurityPageDescriptorCount);
  if (offset + kSecurityFixedSize + uint64_t{page_count} * kPageDescriptorSize > header_end) {
    return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                             "{} page descriptors run past the {:#x}-byte header", page_count,
                             header_end);
  }
  security_.image_size = ReadBe32(s + kSecurityImageSize);
  security_.image_flags = ReadBe32(s + kSecurityImageFlags);
  security_.load_address = ReadBe32(s + kSecurityLoadAddress);
  security_.image_key = ReadArray<16>(s + kSecurityImageKey);
  security_.export_table = ReadBe32(s + kSecurityExportTable);
  if (security_.image_size == 0) {
    return XRT_LOADER_REFUSE(kStatusInvalidImageFormat, "the image size is 0");
  }
  security_.page_descriptors.reserve(page_count);
  for (uint32_t i = 0; i < page_count; ++i) {
    const uint8_t* d = s + kSecurityFixedSize + i * kPageDescriptorSize;
    const uint32_t value = ReadBe32(d);
    security_.page_descriptors.push_back({value >> 4, value & 0xF, ReadArray<20>(d + 4)});
  }
  return kStatusSuccess;
}

uint32_t XexImage::ParseFileFormat() {
  const std::span<const uint8_t> data = HeaderData(kHeaderFileFormatInfo);
  if (data.size() < kFormatFixedSize) {
    return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                             "the file format info (header {:08X}) is missing or too short",
                             kHeaderFileFormatInfo);
  }
  const uint16_t encryption = ReadBe16(&data[4]);
  const uint16_t compression = ReadBe16(&data[6]);
  if (encryption > static_cast<uint16_t>(Encryption::kNormal)) {
    return XRT_LOADER_REFUSE(kStatusInvalidImageFormat, "unknown encryption type {}", encryption);
  }
  file_format_.encryption = static_cast<Encryption>(encryption);
  switch (static_cast<Compression>(compression)) {
    case Compression::kNone:
      break;
    case Compression::kBasic: {
      const size_t blocks_size = data.size() - kFormatFixedSize;
      if (blocks_size % 8 != 0) {
        return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                                 "basic compression info of {} bytes is not a list of blocks",
                                 blocks_size);
      }
      for (size_t at = kFormatFixedSize; at < data.size(); at += 8) {
        file_format_.basic_blocks.push_back({ReadBe32(&data[at]), ReadBe32(&data[at + 4])});
      }
      break;
    }
    case Compression::kNormal: {
      if (data.size() < kFormatNormalSize) {
        return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                                 "LZX compression info of {} bytes is too short", data.size());
      }
      file_format_.window_size = ReadBe32(&data[8]);
      file_format_.first_block_size = ReadBe32(&data[12]);
      file_format_.first_block_hash = ReadArray<20>(&data[16]);
      const uint32_t window = file_format_.window_size;
      if (window < kMinWindowSize || window > kMaxWindowSize || (window & (window - 1)) != 0) {
        return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                                 "LZX window size {:#x} is not a power of two from {:#x} to {:#x}",
                                 window, kMinWindowSize, kMaxWindowSize);
      }
      break;
    }
    case Compression::kDelta:
      return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                               "delta-compressed images (patches) cannot be loaded on their own");
    default:
      return XRT_LOADER_REFUSE(kStatusInvalidImageFormat, "unknown compression type {}",
                               compression);
  }
  file_format_.compression = static_cast<Compression>(compression);
  return kStatusSuccess;
}

uint32_t XexImage::ParseTypedHeaders() {
  // Both have fixed sizes given by their keys, checked with the directory.
  if (std::span<const uint8_t> d = HeaderData(kHeaderTlsInfo); !d.empty()) {
    tls_info_ = TlsInfo{ReadBe32(&d[0]), ReadBe32(&d[4]), ReadBe32(&d[8]), ReadBe32(&d[12])};
  }
  if (std::span<const uint8_t> d = HeaderData(kHeaderExecutionInfo); !d.empty()) {
    execution_info_ = ExecutionInfo{ReadBe32(&d[0]), ReadBe32(&d[4]),  ReadBe32(&d[8]),
                                    ReadBe32(&d[12]), d[16], d[17], d[18], d[19],
                                    ReadBe32(&d[20])};
  }
  if (std::span<const uint8_t> d = HeaderData(kHeaderImportLibraries); !d.empty()) {
    return ParseImportLibraries(d, &import_libraries_);
  }
  return kStatusSuccess;
}

const OptionalHeader* XexImage::Find(uint32_t key) const {
  auto it = std::find_if(optional_headers_.begin(), optional_headers_.end(),
                         [key](const OptionalHeader& h) { return h.key == key; });
  return it == optional_headers_.end() ? nullptr : &*it;
}

std::optional<uint32_t> XexImage::HeaderField(uint32_t key) const {
  const OptionalHeader* header = Find(key);
  if (!header) return std::nullopt;
  return header->value;
}

std::span<const uint8_t> XexImage::HeaderData(uint32_t key) const {
  const OptionalHeader* header = Find(key);
  if (!header || KeepsValueInDirectory(key)) return {};
  // ParseDirectory has checked both sizes against the header.
  const uint32_t size =
      (key & 0xFF) == 0xFF ? ReadBe32(&bytes_[header->value]) : (key & 0xFF) * 4u;
  return std::span(bytes_).subspan(header->value, size);
}

}  // namespace xrt::loader
