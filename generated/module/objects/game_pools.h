#pragma once
// The per-play pools of the module: cleared together when a play starts.

#include <cstdint>
#include <cstring>

#include "generated/module/module_image.h"

namespace orvane::module {

// The health gauge that the multi-phase enemies fill and the gauge display
// draws: eight bars with their maxima and values, two arrays of halfwords
// the display keeps, and the refill word. The pools' reset clears it and
// starts three of its leading words.
struct GaugeBlock {
  static constexpr uint32_t kBars = 8;

  uint8_t type_owned_0[8];
  be<uint32_t> start_word_8;
  uint8_t type_owned_12[4];
  be<uint32_t> start_word_16;
  uint8_t type_owned_20[12];
  be<uint32_t> start_word_32;
  uint8_t type_owned_36[4];
  be<int32_t> maxima[kBars];
  be<int32_t> values[kBars];
  be<uint16_t> display_a[kBars];
  be<uint16_t> display_b[kBars];
  be<uint32_t> refill;  // set once a refilled gauge may be shown, cleared by object routines
  uint8_t type_owned_140[8];
};
XRT_CHECK_OFFSET(GaugeBlock, start_word_8, 8);
XRT_CHECK_OFFSET(GaugeBlock, start_word_16, 16);
XRT_CHECK_OFFSET(GaugeBlock, start_word_32, 32);
XRT_CHECK_OFFSET(GaugeBlock, maxima, 0x28);
XRT_CHECK_OFFSET(GaugeBlock, values, 0x48);
XRT_CHECK_OFFSET(GaugeBlock, display_a, 0x68);
XRT_CHECK_OFFSET(GaugeBlock, display_b, 0x78);
XRT_CHECK_OFFSET(GaugeBlock, refill, 0x88);
XRT_CHECK_SIZE(GaugeBlock, 148);

// What a play starts the record's words with.
inline constexpr uint32_t kSharedStartWord8 = 0;
inline constexpr uint32_t kSharedStartWord16 = 241;
inline constexpr uint32_t kSharedStartWord32 = 2;

// Clears the record and starts its three leading words.
inline void StartGaugeBlock(const GuestContext& c) {
  const gp<GaugeBlock> shared = c.Data<GaugeBlock>(sym::GaugeBlock);
  std::memset(shared.get(), 0, sizeof(GaugeBlock));
  shared->start_word_8 = kSharedStartWord8;
  shared->start_word_32 = kSharedStartWord32;
  shared->start_word_16 = kSharedStartWord16;
}

void ResetGamePools(GuestContext& c, uint32_t game_block);

}  // namespace orvane::module
