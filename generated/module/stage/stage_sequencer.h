#pragma once
// The stage sequencer's block: the state of a stage's lead-in, with the fade
// level and the counter value that the lead-in screens set while they run.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

struct SequencerSideRecord {
  be<int32_t> x;
  be<uint32_t> shared_word;
  be<uint32_t> pair_first;
  be<uint32_t> pair_second;
  uint8_t unused_16[6];
  be<uint16_t> side;
  be<uint16_t> side_copy;
  uint8_t unused_26[4];
  be<uint16_t> word_30;
  be<uint16_t> word_32;
  be<uint16_t> angle;
  uint8_t unused_36[2];
  be<uint16_t> cleared[6];
  be<uint16_t> level;
  uint8_t unused_52[8];
  be<int32_t> y;
  uint8_t unused_64[28];
};
XRT_CHECK_OFFSET(SequencerSideRecord, side, 22);
XRT_CHECK_OFFSET(SequencerSideRecord, word_30, 30);
XRT_CHECK_OFFSET(SequencerSideRecord, cleared, 38);
XRT_CHECK_OFFSET(SequencerSideRecord, level, 50);
XRT_CHECK_OFFSET(SequencerSideRecord, y, 60);
XRT_CHECK_SIZE(SequencerSideRecord, 92);

struct SequencerBlock {
  be<uint32_t> game;
  be<uint16_t> state;
  be<int16_t> countdown;
  uint8_t unused_8[2];
  be<uint16_t> word_10;
  be<uint16_t> word_12;
  be<uint16_t> word_14;
  be<int16_t> fade_level;
  uint8_t unused_18[2];
  be<uint32_t> fade_colour;
  uint8_t unused_24[4];
  be<uint32_t> segment;
  be<uint32_t> counter;
  uint8_t unused_36[4];
  be<uint32_t> word_40;
  be<uint32_t> word_44;
  uint8_t unused_48[44];
  SequencerSideRecord sides[2];
  uint8_t unused_276[4];
  be<int32_t> scroll;
  be<int16_t> ramp_step;
  be<uint16_t> word_286;
  be<int16_t> ramp_count;
  be<uint16_t> word_290;
  be<uint32_t> ramp_sum;
  uint8_t unused_296[244];
  be<uint32_t> screen_keys[3];
  be<uint32_t> cover_shown;
  be<int32_t> cover_alpha;
  be<uint32_t> start_mode;
};
XRT_CHECK_OFFSET(SequencerBlock, fade_level, 16);
XRT_CHECK_OFFSET(SequencerBlock, segment, 28);
XRT_CHECK_OFFSET(SequencerBlock, sides, 92);
XRT_CHECK_OFFSET(SequencerBlock, scroll, 280);
XRT_CHECK_OFFSET(SequencerBlock, ramp_sum, 292);
XRT_CHECK_OFFSET(SequencerBlock, screen_keys, 540);
XRT_CHECK_SIZE(SequencerBlock, 564);

inline gp<SequencerBlock> SequencerBlockOf(const GuestContext& c) {
  return c.Data<SequencerBlock>(sym::StageSequencerBlock);
}

// The lead-in's finished words: the sequencer clears a screen's word as it
// starts the screen, and the screen sets it to 1 as it ends.
struct LeadInDoneWords {
  be<uint32_t> drum;       // the drum choice screen
  be<uint32_t> selection;  // the first screen, the selection
  be<uint32_t> player;     // the player choice screen
};
XRT_CHECK_OFFSET(LeadInDoneWords, player, 8);
XRT_CHECK_SIZE(LeadInDoneWords, 12);

inline LeadInDoneWords& LeadInDone(const GuestContext& c) { return *c.Data<LeadInDoneWords>(sym::LeadInDoneFlags); }

}  // namespace orvane::module
