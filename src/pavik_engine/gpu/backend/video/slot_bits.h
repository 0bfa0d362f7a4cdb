#pragma once
// A fixed-size bit vector of table slots that finds the lowest clear bit a
// 64-bit word at a time.

#include <array>
#include <bit>
#include <cstdint>

namespace pavik::gpu {

template <uint32_t N>
class SlotBits {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  void Clear() { words_.fill(0); }
  bool Test(uint32_t bit) const { return bit < N && (words_[bit / 64] >> (bit % 64)) & 1u; }
  void Set(uint32_t bit) {
    if (bit < N) words_[bit / 64] |= uint64_t{1} << (bit % 64);
  }
  void Reset(uint32_t bit) {
    if (bit < N) words_[bit / 64] &= ~(uint64_t{1} << (bit % 64));
  }
  // The lowest clear bit at or above `from`, or kNone.
  uint32_t FirstClear(uint32_t from) const {
    for (uint32_t word = from / 64; word < kWords; ++word) {
      uint64_t free = ~words_[word];
      if (word == from / 64) free &= ~uint64_t{0} << (from % 64);
      if (free != 0) {
        const uint32_t bit = word * 64 + uint32_t(std::countr_zero(free));
        return bit < N ? bit : kNone;
      }
    }
    return kNone;
  }
  uint32_t Count() const {
    uint32_t count = 0;
    for (uint64_t word : words_) count += uint32_t(std::popcount(word));
    return count;
  }

 private:
  static constexpr uint32_t kWords = (N + 63) / 64;
  std::array<uint64_t, kWords> words_{};
};

}  // namespace pavik::gpu
