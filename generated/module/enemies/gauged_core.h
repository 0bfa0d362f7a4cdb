#pragma once
// The gauged core: one large enemy body whose hit points the gauge shows,
// with a task manager of its own whose sequence tasks move it and take it
// apart. Its outer parts, the chain anchors, pass their damage and their
// last hit on through its work area.

#include <cstddef>
#include <cstdint>

#include "generated/module/build/build_descriptor.h"

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

struct GaugedCoreWork {
  static constexpr uint32_t kSize = 7152;
  static constexpr uint32_t kPositions = 72;
  static constexpr uint32_t kParts = 2;

  be<uint32_t> object;
  be<uint32_t> game_block;  // at set-up
  be<int32_t> x, y;
  uint8_t sequence_owned_16[4];
  be<uint32_t> word_20;  // 16; the frame routine holds it there while the core leaves
  uint8_t sequence_owned_24[4];
  be<uint32_t> task_manager;
  be<uint32_t> mode;        // the game block's mode word at set-up
  be<uint32_t> start_slot;  // the game block's x offset word the start x comes from
  uint8_t sequence_owned_40[8];
  be<uint32_t> word_48;
  uint8_t sequence_owned_52[4];
  be<int32_t> anchor_offset_y;  // added to the anchors' place above the core
  uint8_t sequence_owned_60[4];
  be<uint32_t> release_signal;  // non-zero: the anchors go their own way
  uint8_t sequence_owned_68[6120];
  be<int32_t> positions[kPositions][2];
  Type1a3Part parts[kParts];  // part 0 carries the gauge
  be<uint32_t> overlay_alpha, overlay_colour;
  be<uint32_t> stopped;    // after the defeat the update only shows the gauge
  be<uint32_t> defeated;
  be<uint32_t> no_kill;    // hit points at 0 or below don't defeat the core
  be<uint32_t> defeated_by_damage;
  be<int32_t> pending_damage;  // relayed by the anchors, taken by the update
  HitRecord pending_hit;
  uint8_t unused_7112[4];
  be<int32_t> gauge_maximum;
  uint8_t unused_7120[4];
  be<uint32_t> leaving;     // damage doesn't count; below y 384 the core goes
  be<uint32_t> time_count;  // the sequence's time-out counter
  be<uint32_t> killer_info;
  be<uint32_t> killer;      // the player record of the deciding hit
  be<uint32_t> shot_down;   // 1 defeated by damage, 2 timed out
  be<uint32_t> killer_word_a, killer_word_b;
};
XRT_CHECK_OFFSET(GaugedCoreWork, word_20, 20);
XRT_CHECK_OFFSET(GaugedCoreWork, anchor_offset_y, 56);
XRT_CHECK_OFFSET(GaugedCoreWork, release_signal, 64);
XRT_CHECK_OFFSET(GaugedCoreWork, positions, 6188);
XRT_CHECK_OFFSET(GaugedCoreWork, parts, 6764);
XRT_CHECK_OFFSET(GaugedCoreWork, stopped, 7060);
XRT_CHECK_OFFSET(GaugedCoreWork, pending_damage, 7076);
XRT_CHECK_OFFSET(GaugedCoreWork, pending_hit, 7080);
XRT_CHECK_OFFSET(GaugedCoreWork, gauge_maximum, 7116);
XRT_CHECK_OFFSET(GaugedCoreWork, leaving, 7124);
XRT_CHECK_OFFSET(GaugedCoreWork, killer_info, 7132);
XRT_CHECK_OFFSET(GaugedCoreWork, shot_down, 7140);
XRT_CHECK_SIZE(GaugedCoreWork, GaugedCoreWork::kSize);

// What the core's mode records hold, one per mode: the part that takes the
// mode's hit points, its hit routine and the hit boxes of its nodes (laid
// out as a part table's entry and its cells).
using CoreModeRecord = PartTableEntry;

enum CoreShotDown : uint32_t { kCoreIntact = 0, kCoreShotDown = 1, kCoreTimedOut = 2 };

// The words of the deciding hit, from the killer's info on: at +7132 in
// most libraries, a word further on in the first character's normal
// module, whose work area has one more word before them.
struct GaugedCoreKillWords {
  be<uint32_t> killer_info;
  be<uint32_t> killer;
  be<uint32_t> shot_down;
  be<uint32_t> killer_word_a, killer_word_b;
};
XRT_CHECK_SIZE(GaugedCoreKillWords, 20);
static_assert(offsetof(GaugedCoreWork, killer_word_b) - offsetof(GaugedCoreWork, killer_info) ==
              offsetof(GaugedCoreKillWords, killer_word_b));

inline gp<GaugedCoreKillWords> CoreKillWords(uint32_t work) {
  return gp<GaugedCoreKillWords>(work + offsetof(GaugedCoreWork, killer_info) + Build().gauged_core_kill_shift);
}
// The work area's size in the library.
inline uint32_t GaugedCoreWorkSize() { return GaugedCoreWork::kSize + Build().gauged_core_kill_shift; }


// The defeat by the deciding hit (or the anchors' relayed copy of it):
// score, bullet cancel, the end of every task and the defeat sequence.
void GaugedCoreDefeat(GuestContext& c, gp<GaugedCoreWork> work, gp<HitRecord> hit);

}  // namespace orvane::module
