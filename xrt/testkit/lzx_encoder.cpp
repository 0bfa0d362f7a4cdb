#include "xrt/testkit/lzx_encoder.h"

#include <algorithm>

namespace xrt::testkit {
namespace {

// LZX reads its bits from 16-bit little-endian words, most significant bit
// first.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}

  void Bits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      word_ = static_cast<uint16_t>(word_ << 1 | ((value >> i) & 1));
      if (++used_ == 16) {
        out_.push_back(static_cast<uint8_t>(word_));
        out_.push_back(static_cast<uint8_t>(word_ >> 8));
        word_ = 0;
        used_ = 0;
      }
    }
  }
  // Before the bytes of an uncompressed block the decoder drops 1 to 16 bits:
  // the rest of the current word, or a whole word when there is none.
  void AlignForBytes() {
    do {
      Bits(0, 1);
    } while (used_ != 0);
  }
  void Bytes(std::span<const uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

 private:
  std::vector<uint8_t>& out_;
  uint16_t word_ = 0;
  int used_ = 0;
};

constexpr uint32_t kBlockTypeUncompressed = 3;

}  // namespace

std::vector<uint8_t> EncodeLzxStored(std::span<const uint8_t> data,
                                     std::span<const size_t> block_sizes) {
  std::vector<uint8_t> out;
  BitWriter bits(out);
  bits.Bits(0, 1);  // no E8 translation
  size_t length = 0;
  for (size_t at = 0, block = 0; at < data.size(); at += length, ++block) {
    length = std::min(block_sizes[std::min(block, block_sizes.size() - 1)], data.size() - at);
    bits.Bits(kBlockTypeUncompressed, 3);
    bits.Bits(static_cast<uint32_t>(length), 24);
    bits.AlignForBytes();
    // The repeated-match offsets R0, R1, R2, little-endian.
    const uint8_t offsets[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    bits.Bytes(offsets);
    bits.Bytes(data.subspan(at, length));
    if (length % 2 != 0) out.push_back(0);  // blocks end on a word
  }
  return out;
}

}  // namespace xrt::testkit
