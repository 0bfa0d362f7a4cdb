/*
 * Packs a SPIR-V module into a byte stream and unpacks it again. The stream opens with four marker
 * bytes and the unpacked size as a little-endian word; then come header words 1 to 4 and the kept
 * instructions, as numbers in 7-bit groups. The SPIR-V magic is checked on encoding but not
 * stored, and the decoder writes it back. Decoding relies on NumberReader's sticky failure, so it
 * tests for damage per instruction and not per number.
 */
#include "shader_recompiler/tools/spirv_codec.h"

#include <cstring>

namespace deridivevov {
namespace {

constexpr uint8_t kMagic[4] = {'O', 'S', 'P', 'V'};
constexpr uint32_t kSpirvMagic = 0x07230203;
constexpr size_t kHeaderWords = 5;
constexpr size_t kPrefixBytes = sizeof(kMagic) + 4;

bool IsDebugInstruction(uint32_t opcode) {
  switch (opcode) {
    case 2:    // OpSourceContinued
    case 3:    // OpSource
    case 4:    // OpSourceExtension
    case 5:    // OpName
    case 6:    // OpMemberName
    case 8:    // OpLine
    case 317:  // OpNoLine
    case 330:  // OpModuleProcessed
      return true;
    default:
      return false;
  }
}

uint32_t LoadWord(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

void StoreWord(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Low seven bits go first, and the top bit marks a byte that has a successor: 0x4000 becomes 80 80
// 01.
void PutNumber(std::vector<uint8_t>& out, uint32_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<uint8_t>(value));
}

// Reads the encoded words one after another; any fault sticks.
class NumberReader {
 public:
  explicit NumberReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint32_t Next() {
    uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      if (position_ >= bytes_.size()) return Fail();
      const uint8_t byte = bytes_[position_++];
      // The fifth byte supplies only bits 28 to 31, so anything above 0x0F would overflow 32 bits
      // or ask for a sixth byte.
      if (shift == 28 && byte > 0x0F) return Fail();
      value |= uint32_t{byte & 0x7Fu} << shift;
      if (!(byte & 0x80)) return value;
    }
    return Fail();
  }

  bool ok() const { return ok_; }
  bool AtEnd() const { return position_ == bytes_.size(); }

 private:
  uint32_t Fail() {
    ok_ = false;
    // Moving to the end makes later reads fail too. AtEnd is then true, so a caller must test ok
    // as well.
    position_ = bytes_.size();
    return 0;
  }

  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace

bool EncodeSpirv(std::span<const uint8_t> spirv, std::vector<uint8_t>& out, uint32_t flags) {
  if (spirv.size() % 4 != 0 || spirv.size() < kHeaderWords * 4) return false;
  if (LoadWord(spirv.data()) != kSpirvMagic) return false;
  const size_t words = spirv.size() / 4;

  std::vector<uint8_t> encoded(std::begin(kMagic), std::end(kMagic));
  // Leaves four bytes for the size, which is known only once the walk has counted the kept words.
  encoded.resize(kPrefixBytes);
  for (size_t i = 1; i < kHeaderWords; ++i) PutNumber(encoded, LoadWord(&spirv[i * 4]));

  size_t kept_words = kHeaderWords;
  for (size_t at = kHeaderWords; at < words;) {
    const uint32_t first = LoadWord(&spirv[at * 4]);
    const uint32_t count = first >> 16;
    const uint32_t opcode = first & 0xFFFF;
    // A count of 0 would never advance the walk. The subtraction cannot wrap, because at is below
    // words.
    if (count == 0 || count > words - at) return false;
    if (!((flags & kEncodeStripDebugInfo) && IsDebugInstruction(opcode))) {
      PutNumber(encoded, opcode);
      PutNumber(encoded, count);
      for (uint32_t i = 1; i < count; ++i) PutNumber(encoded, LoadWord(&spirv[(at + i) * 4]));
      kept_words += count;
    }
    at += count;
  }
  StoreWord(&encoded[sizeof(kMagic)], static_cast<uint32_t>(kept_words * 4));
  out.insert(out.end(), encoded.begin(), encoded.end());
  return true;
}

size_t DecodedSpirvSize(std::span<const uint8_t> encoded) {
  if (encoded.size() < kPrefixBytes || std::memcmp(encoded.data(), kMagic, sizeof(kMagic)) != 0) {
    return 0;
  }
  const uint32_t size = LoadWord(&encoded[sizeof(kMagic)]);
  // An accepted size is at least 20, which leaves 0 free to mean failure.
  if (size % 4 != 0 || size < kHeaderWords * 4) return 0;
  return size;
}

bool DecodeSpirv(std::span<const uint8_t> encoded, std::span<uint8_t> out) {
  const size_t size = DecodedSpirvSize(encoded);
  if (size == 0 || out.size() != size) return false;
  const size_t words = size / 4;

  NumberReader reader(encoded.subspan(kPrefixBytes));
  StoreWord(&out[0], kSpirvMagic);
  for (size_t i = 1; i < kHeaderWords; ++i) StoreWord(&out[i * 4], reader.Next());

  size_t at = kHeaderWords;
  while (reader.ok() && at < words) {
    const uint32_t opcode = reader.Next();
    const uint32_t count = reader.Next();
    // Tested before writing: an opcode above 0xFFFF would spill into the count's half of the word,
    // and a count past the remaining words would write outside out.
    if (!reader.ok() || opcode > 0xFFFF || count == 0 || count > 0xFFFF || count > words - at) {
      return false;
    }
    StoreWord(&out[at * 4], count << 16 | opcode);
    // A failed read stores 0 here and the loop still ends within out; the ok test at the end
    // rejects the result.
    for (uint32_t i = 1; i < count; ++i) StoreWord(&out[(at + i) * 4], reader.Next());
    at += count;
  }
  return reader.ok() && at == words && reader.AtEnd();
}

}  // namespace deridivevov
