#pragma once
// The shadowed drifters: two twin types that fly straight, drift with
// scroll layer 3 and are drawn with a tinted shadow and a raised copy. Type
// A is steered by its animation script and takes 4,096 hit points; type B
// takes its flight from its spawn words, picks one of three looks at
// random, and takes 4. Their work areas share everything but the place of
// the hit entry; their update, draw and hit routines share their steps.

#include <cstdint>

#include "generated/module/objects/object_table.h"

namespace orvane::module {

// The words of both work areas: A's is 172 bytes long and keeps its hit
// entry at +168, B's is 176 bytes long and keeps it at +172.
struct DrifterWork {
  be<int32_t> x, y;
  uint8_t unused_8[4];
  // A: 1 mirrors the drawing. B: bit 0 mirrors it, bit 1 flips it upside
  // down.
  be<uint32_t> flip_mode;
  be<uint32_t> variant;  // B's look, 0 to 2
  uint8_t unused_20[48];
  be<int32_t> speed;
  uint8_t unused_72[4];
  be<uint32_t> heading;
  uint8_t unused_80[20];
  be<int32_t> frame_timer;
  be<int32_t> frame_period;
  be<int32_t> frame;
  be<int32_t> hit_points;
  be<uint32_t> owner;
  uint8_t unused_120[8];
  be<uint32_t> tint;  // 0x00RRGGBB, the body's colour this frame
  be<int32_t> hit_frames;
  be<uint32_t> seen_on_screen;
  be<uint32_t> drift_layer;
  be<uint32_t> killer_word;  // the killer's +20 word
  be<uint32_t> killer;
  be<uint32_t> mode;  // B: the game's mode at spawn
  uint8_t unused_156[12];
  be<uint32_t> hit_entry_a;
  be<uint32_t> hit_entry_b;
};
XRT_CHECK_OFFSET(DrifterWork, flip_mode, 12);
XRT_CHECK_OFFSET(DrifterWork, speed, 68);
XRT_CHECK_OFFSET(DrifterWork, heading, 76);
XRT_CHECK_OFFSET(DrifterWork, frame_timer, 100);
XRT_CHECK_OFFSET(DrifterWork, hit_points, 112);
XRT_CHECK_OFFSET(DrifterWork, owner, 116);
XRT_CHECK_OFFSET(DrifterWork, tint, 128);
XRT_CHECK_OFFSET(DrifterWork, seen_on_screen, 136);
XRT_CHECK_OFFSET(DrifterWork, killer_word, 144);
XRT_CHECK_OFFSET(DrifterWork, mode, 152);
XRT_CHECK_OFFSET(DrifterWork, hit_entry_a, 168);
XRT_CHECK_OFFSET(DrifterWork, hit_entry_b, 172);
XRT_CHECK_SIZE(DrifterWork, 176);

// What tells the two types apart in the steps they share.
enum class DrifterType { kA, kB };

inline constexpr uint32_t kDrifterWorkSizeA = 172;
inline constexpr uint32_t kDrifterWorkSizeB = 176;

inline gp<DrifterWork> DrifterWorkOf(gp<ObjectRecord> object) {
  return gp<DrifterWork>(object->work_address);
}
inline be<uint32_t>& DrifterHitEntry(DrifterWork& w, DrifterType type) {
  return type == DrifterType::kA ? w.hit_entry_a : w.hit_entry_b;
}

}  // namespace orvane::module
