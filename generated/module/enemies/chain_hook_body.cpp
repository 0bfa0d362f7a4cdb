// The chain-hook enemy's body in its frame: the motion with the field and
// the position history, the seventeen swaying segments, the screen bounds
// it leaves by, the six body points, the four gun mounts, the core shield
// and the cover that opens, aims at the player and closes again.
//
// Index:
//   [motion]  the body, its history and its segments
//   [bounds]  the screen test and the removal
//   [parts]   body points, gun mounts, core shield, cover

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "generated/module/enemies/chain_hook_enemy.h"
#include "generated/module/enemies/chain_hook_steps.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/large_enemy_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace chain_hook_body {

// ---- [motion] ----------------------------------------------------------------

// How far each segment swings per frame: its slot-0 y offset by the cosine
// of its phase, its x offset by the sine (0: it swings up and down only).
struct SegmentSway {
  int32_t y, x;
};
constexpr uint32_t kCoverSegment = 5;  // follows the cover instead of swaying
constexpr SegmentSway kSegmentSway[kChainHookBodySegments] = {
    {52, 0},  {48, 0}, {48, 0},  {48, 0}, {46, 0},  {0, 0},   {52, 13}, {48, 12}, {52, 13},
    {56, 28}, {56, 0}, {56, 14}, {56, 0}, {56, 14}, {52, 13}, {50, 0},  {50, 0},
};
constexpr uint32_t kSwayStep = 8;  // a full swing every 64 frames
constexpr int32_t kCoverReach = 5120;
constexpr int32_t kCoverDrop = 4096;

void SwaySegments(const GuestContext& c, ChainHookEnemyWork& w) {
  for (ChainHookSegment& s : w.segment) {
    for (uint32_t n = kChainHookSegmentSlots - 1; n >= 1; --n) s.slot[n] = s.slot[n - 1];
  }
  for (uint32_t k = 0; k < kChainHookBodySegments; ++k) {
    if (k == kCoverSegment) continue;
    ChainHookSegmentSlot& now = w.segment[k].slot[0];
    now.phase = (now.phase + kSwayStep) & kAngleMask;
    now.y_offset = AddWrap(now.y_offset.get(), MulWrap(kSegmentSway[k].y, Sine(c, now.phase + 128)));
    now.x_offset = AddWrap(now.x_offset.get(), MulWrap(kSegmentSway[k].x, Sine(c, now.phase)));
  }
  ChainHookSegmentSlot& cover = w.segment[kCoverSegment].slot[0];
  const uint32_t angle = w.cover_angle & kAngleMask;
  cover.x_offset = MulWrap(kCoverReach, Sine(c, angle));
  cover.y_offset = MulWrap(kCoverReach, AddWrap(Sine(c, angle + 128), kCoverDrop));
}

}  // namespace chain_hook_body

void MoveChainHookBody(const GuestContext& c, ChainHookEnemyWork& w, int32_t scroll) {
  const uint32_t d = w.anim_cell & kAngleMask;
  w.anchor_x = AddWrap(w.anchor_x.get(), MulWrap(Sine(c, d), w.anim_value.get()));
  w.anchor_y = AddWrap(w.anchor_y.get(), MulWrap(Sine(c, d + 128), w.anim_value.get()));
  w.anchor_x = AddWrap(w.anchor_x.get(), scroll);

  // The history scrolls with the field, so it keeps the path on the field.
  for (uint32_t n = kChainHookHistory - 1; n >= 1; --n) {
    w.history[n] = w.history[n - 1];
    w.history[n].x = AddWrap(w.history[n].x.get(), scroll);
  }
  w.history[0].x = w.anchor_x.get();
  w.history[0].y = w.anchor_y.get();

  chain_hook_body::SwaySegments(c, w);
}

// ---- [bounds] ----------------------------------------------------------------

namespace chain_hook_body {
// The body reaches 64 pixels to either side and 160 up and down.
constexpr int32_t kHalfWidth = 64, kHalfHeight = 160;
}  // namespace chain_hook_body

bool ChainHookLeavesScreen(GuestContext& c, gp<ObjectRecord> object, ChainHookEnemyWork& w) {
  const auto field = static_cast<uint32_t>(LayerIndex(object));
  const int32_t x = AddWrap(w.anchor_x.get(), GameBlock::Current(c).layer_x_offset(field).get());
  if (TouchesField(x, w.anchor_y, chain_hook_body::kHalfWidth, chain_hook_body::kHalfHeight)) {
    w.entered = 1;
    return false;
  }
  // A body still coming in is not removed.
  if (w.entered == 0) return false;
  SetEntryActive(gp<HitEntry>(w.hit_entry_b), 0);
  c.Call(sym::EnlistObject, object);
  return true;
}

// ---- [parts] -----------------------------------------------------------------

namespace chain_hook_body {

// The body points sit on segments 9, 8 and 6: the even ones at the
// segment's offset this frame, the odd ones mirrored at last frame's.
struct BodyPointSource {
  uint32_t segment, slot;
  int32_t x_sign;
};
constexpr BodyPointSource kBodyPoints[] = {
    {9, 0, 1}, {9, 1, -1}, {8, 0, 1}, {8, 1, -1}, {6, 0, 1}, {6, 1, -1},
};

constexpr uint32_t kMountTurn = 4;
constexpr int32_t kRecoilReturn = 8;
constexpr uint32_t kCoverRest = 256;
constexpr uint32_t kCoverCloseTurn = 8, kCoverAimTurn = 2;
constexpr int32_t kCoverSteps = 7;
constexpr int32_t kCoverAimLow = 192, kCoverAimHigh = 320;

uint32_t AimFrom(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y) {
  return c.Call<uint32_t>(sym::AimAtTargetPlayer, object, x, y);
}

void PlaceBodyPoints(ChainHookEnemyWork& w) {
  for (uint32_t p = 0; p < std::size(kBodyPoints); ++p) {
    const BodyPointSource& src = kBodyPoints[p];
    const ChainHookSegmentSlot& slot = w.segment[src.segment].slot[src.slot];
    const int32_t dx = slot.x_offset.get() / 10;
    w.part_anchor[p].x = src.x_sign > 0 ? AddWrap(w.anchor_x.get(), dx) : SubWrap(w.anchor_x.get(), dx);
    w.part_anchor[p].y = AddWrap(w.anchor_y.get(), slot.y_offset.get() / 10);
  }
}

void StepMounts(GuestContext& c, gp<ObjectRecord> object, ChainHookEnemyWork& w) {
  const gp<ChainHookPoint> offsets = c.Data<ChainHookPoint>(sym::ChainHookMountOffsets);
  for (uint32_t n = 0; n < kChainHookMounts; ++n) {
    ChainHookMount& m = w.mount[n];
    m.x = AddWrap(w.anchor_x.get(), offsets[n].x.get());
    m.y = AddWrap(w.anchor_y.get(), offsets[n].y.get());
    if (m.aim_lock == 0) {
      m.aim_timer = SubWrap(m.aim_timer.get(), 1);
      if (m.aim_timer < 0) {
        m.aim_timer = w.gun_aim_interval.get();
        m.aim = TurnAngle(AimFrom(c, object, m.x, m.y), m.aim, kMountTurn);
      }
    }
    if (m.recoil != 0) m.recoil = std::max(SubWrap(m.recoil.get(), kRecoilReturn), 0);
  }
}

void StepCover(GuestContext& c, gp<ObjectRecord> object, ChainHookEnemyWork& w) {
  // A close request waits for the cover to be open; the cover turns back to
  // rest before it closes.
  if (w.cover_close_request != 0 && w.cover_state == kChainHookCoverOpen) {
    w.cover_angle = TurnAngle(kCoverRest, w.cover_angle, kCoverCloseTurn);
    if (w.cover_angle == kCoverRest) {
      w.cover_close_request = 0;
      w.cover_state = kChainHookCoverClosing;
    }
  }
  if (w.cover_state == kChainHookCoverOpening) {
    w.cover_timer = SubWrap(w.cover_timer.get(), 1);
    if (w.cover_timer < 0) {
      w.cover_step = AddWrap(w.cover_step.get(), 1);
      w.cover_timer = w.cover_step_interval.get();
    }
    if (w.cover_step > kCoverSteps) {
      w.cover_step = kCoverSteps;
      w.cover_state = kChainHookCoverOpen;
    }
  }
  if (w.cover_state == kChainHookCoverClosing) {
    w.cover_timer = SubWrap(w.cover_timer.get(), 1);
    if (w.cover_timer < 0) {
      w.cover_step = SubWrap(w.cover_step.get(), 1);
      w.cover_timer = w.cover_step_interval.get();
    }
    if (w.cover_step <= 0) {
      w.cover_step = 0;
      w.cover_state = kChainHookCoverClosed;
    }
  }
  if (w.cover_state == kChainHookCoverOpen) {
    const auto a = static_cast<int32_t>(AimFrom(c, object, w.anchor_x, w.anchor_y));
    const int32_t aim = std::clamp(a, kCoverAimLow, kCoverAimHigh);
    w.cover_angle = TurnAngle(static_cast<uint32_t>(aim), w.cover_angle, kCoverAimTurn);
  }
}

}  // namespace chain_hook_body

void PlaceChainHookParts(GuestContext& c, gp<ObjectRecord> object, ChainHookEnemyWork& w) {
  chain_hook_body::PlaceBodyPoints(w);
  chain_hook_body::StepMounts(c, object, w);
  w.core_shield = std::max(SubWrap(w.core_shield.get(), 1), 0);
  chain_hook_body::StepCover(c, object, w);
}

}  // namespace orvane::module
