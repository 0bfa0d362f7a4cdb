#pragma once
// Reads the sound tool's binary files (wave banks, sound banks, global
// settings) as the console stores them: big-endian fields at offsets taken
// from the file itself. Every read is checked against the buffer; a read
// outside it fails the reader once and for all, so a parser can read a
// record field by field and look at ok() at the end.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace xrt::audio::xact {

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes, uint32_t offset = 0)
      : bytes_(bytes), offset_(offset) {
    if (offset_ > bytes_.size()) failed_ = true;
  }

  bool ok() const { return !failed_; }

  // True when [offset, offset + length) lies inside the buffer.
  bool Contains(uint64_t offset, uint64_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }

  uint8_t U8() { return static_cast<uint8_t>(Read(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Read(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Read(4)); }
  void Skip(uint32_t count) { Take(count); }

  // A zero-terminated text in a field of `width` bytes (the text may fill it).
  std::string FixedText(uint32_t width) {
    const uint8_t* field = Take(width);
    if (!field) return {};
    const void* end = std::memchr(field, 0, width);
    return std::string(reinterpret_cast<const char*>(field),
                       end ? static_cast<const uint8_t*>(end) - field : width);
  }

  // A zero-terminated text starting here; fails when the buffer ends first.
  std::string Text() {
    if (failed_) return {};
    const void* end = std::memchr(bytes_.data() + offset_, 0, bytes_.size() - offset_);
    if (!end) {
      failed_ = true;
      return {};
    }
    const auto length = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - (bytes_.data() + offset_));
    std::string text(reinterpret_cast<const char*>(bytes_.data() + offset_), length);
    offset_ += length + 1;
    return text;
  }

 private:
  const uint8_t* Take(uint32_t count) {
    if (failed_ || !Contains(offset_, count)) {
      failed_ = true;
      return nullptr;
    }
    const uint8_t* at = bytes_.data() + offset_;
    offset_ += count;
    return at;
  }
  uint64_t Read(uint32_t count) {
    const uint8_t* at = Take(count);
    if (!at) return 0;
    uint64_t value = 0;
    for (uint32_t i = 0; i < count; ++i) value = (value << 8) | at[i];
    return value;
  }

  std::span<const uint8_t> bytes_;
  uint32_t offset_;
  bool failed_ = false;
};

}  // namespace xrt::audio::xact
