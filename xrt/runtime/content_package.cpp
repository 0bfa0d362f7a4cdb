/*
 * Checks the signature of a content package and reads its type, title id and first display name
 * from fixed offsets, with numbers stored high byte first.
 */
#include "xrt/runtime/content_package.h"

#include <cstring>

namespace xrt::system::xam {
namespace {

constexpr size_t kContentTypeOffset = 0x344;
constexpr size_t kTitleIdOffset = 0x360;
constexpr size_t kDisplayNameOffset = 0x411;
constexpr size_t kDisplayNameBytes = 0x80;  // 64 UTF-16 units per locale

uint32_t ReadU32(std::span<const uint8_t> bytes, size_t offset) {
  // Each byte is widened before the shift, so 00 00 00 02 gives 2 and a high first byte cannot
  // overflow an int. The caller must ensure offset + 3 is within bytes.
  return uint32_t{bytes[offset]} << 24 | uint32_t{bytes[offset + 1]} << 16 |
         uint32_t{bytes[offset + 2]} << 8 | uint32_t{bytes[offset + 3]};
}

}  // namespace

bool HasContentPackageSignature(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4) return false;
  for (const char* signature : {"CON ", "LIVE", "PIRS"}) {
    if (std::memcmp(bytes.data(), signature, 4) == 0) return true;
  }
  return false;
}

bool ReadContentPackageHeader(std::span<const uint8_t> bytes, ContentPackageHeader* out) {
  // The display name field ends at 0x411 + 0x80 = 0x491, exactly the required size, so this check
  // covers each read below.
  if (bytes.size() < kContentPackageHeaderSize || !HasContentPackageSignature(bytes)) return false;
  ContentPackageHeader header;
  header.content_type = ReadU32(bytes, kContentTypeOffset);
  header.title_id = ReadU32(bytes, kTitleIdOffset);
  for (size_t i = 0; i + 1 < kDisplayNameBytes; i += 2) {
    const char16_t unit = static_cast<char16_t>(bytes[kDisplayNameOffset + i] << 8 |
                                                bytes[kDisplayNameOffset + i + 1]);
    if (unit == 0) break;
    header.display_name.push_back(unit);
  }
  *out = std::move(header);
  return true;
}

}  // namespace xrt::system::xam
