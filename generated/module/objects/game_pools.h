#pragma once
// The per-play pools of the module: cleared together when a play starts.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// The game-wide record that the object types share. The pools' reset
// clears it and starts three of its words; the object types give the others
// their meaning.
struct SharedStateRecord {
  uint8_t type_owned_0[8];
  be<uint32_t> start_word_8;
  uint8_t type_owned_12[4];
  be<uint32_t> start_word_16;
  uint8_t type_owned_20[12];
  be<uint32_t> start_word_32;
  uint8_t type_owned_36[100];
  be<uint32_t> object_group_flag;  // set and cleared by object routines
  uint8_t type_owned_140[8];
};
XRT_CHECK_OFFSET(SharedStateRecord, start_word_8, 8);
XRT_CHECK_OFFSET(SharedStateRecord, start_word_16, 16);
XRT_CHECK_OFFSET(SharedStateRecord, start_word_32, 32);
XRT_CHECK_OFFSET(SharedStateRecord, object_group_flag, 136);
XRT_CHECK_SIZE(SharedStateRecord, 148);

// What a play starts the record's words with.
inline constexpr uint32_t kSharedStartWord8 = 0;
inline constexpr uint32_t kSharedStartWord16 = 241;
inline constexpr uint32_t kSharedStartWord32 = 2;

void ResetGamePools(GuestContext& c, uint32_t game_block);

}  // namespace orvane::module
