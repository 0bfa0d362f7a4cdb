// The drifting pair gunner's frame in the common build: it breaks up with
// its parent or on a player's request, drifts with the scroll, leaves play
// once it is well off screen, wakes after its start delay, and on two
// frames out of every 32 fires a pair of bullets out of its sides. Every
// gunner still in play raises the frame's load counter by 100 a frame, as
// the base module's frame of the unit does.

#include "generated/module/enemies/batch1_drifting_gunner.h"

#include "generated/module/bullets/pool_shots.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_pool.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace batch1_drifting_gunner {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kMargin = 0x200000;
constexpr int32_t kFieldBottom = 0x1400000;
constexpr int32_t kLeftLimit = -0x280000, kRightLimit = 0x1180000;
constexpr uint32_t kShotFrames = 0x1E;  // fires while these counter bits are clear
constexpr int32_t kShotKind = 61, kShotSpeed = -30, kShotReach = 320;
constexpr int32_t kPresencePerFrame = 100;

void SetEntryTakesPart(const Batch1EnemyIWorkArea& w, uint32_t on) {
  // The init creates the entry; a gunner without one has nothing to switch.
  const gp<HitEntry> entry(w.entry.get());
  if (entry) entry->enabled = on;
}

void BreakUp(GuestContext& c, gp<ObjectRecord> object, gp<Batch1EnemyIWorkArea> w, uint32_t parent_ended) {
  c.Call(sym::Batch1EnemyIBreakUp, w.address(), parent_ended);
  c.Call(sym::EnlistObject, object.address());
}

bool OffScreen(const GameBlock& block, gp<ObjectRecord> object, const Batch1EnemyIWorkArea& w) {
  const int32_t layer = object->scroll_layer.get();
  const uint32_t index = layer > 1 ? static_cast<uint32_t>(layer - 1) : 0;
  const int32_t x = AddWrap(w.x.get(), block.layer_x_offset(index).get());
  const int32_t y = w.y.get();
  return AddWrap(y, kMargin) <= 0 || SubWrap(y, kMargin) >= kFieldBottom || AddWrap(x, kMargin) <= kLeftLimit ||
         SubWrap(x, kMargin) >= kRightLimit;
}

void FirePair(GuestContext& c, const Batch1EnemyIWorkArea& w) {
  const int32_t heading = w.heading.get();
  for (int32_t n = 0; n < 2; ++n) {
    if (Word(c, sym::NoFireTimer).get() != 0) continue;
    const uint32_t p = static_cast<uint32_t>(AddWrap(heading, 128 - 256 * n)) & kAngleMask;
    const int32_t x = AddWrap(w.x.get(), MulWrap(Sine(c, p), kShotReach));
    const int32_t y = AddWrap(w.y.get(), MulWrap(Sine(c, p + 128), kShotReach));
    TakeOwnedPoolShot(c, w.shot_owner.get(), {kShotKind, x, y, kShotSpeed, AddWrap(heading, 128 + 256 * n)});
  }
}

}  // namespace batch1_drifting_gunner
}  // namespace

void Batch1EnemyIUpdate(GuestContext& c, gp<ObjectRecord> object) {
  using namespace batch1_drifting_gunner;
  const gp<Batch1EnemyIWorkArea> w(object->work_address.get());
  const GameBlock block = GameBlock::Current(c);

  if (gp<Batch1EnemyIParent>(w->parent.get())->ended.get() != 0) return BreakUp(c, object, w, 1);
  if (block.player(0)->end_signal.get() != 0 || block.player(1)->end_signal.get() != 0) {
    return BreakUp(c, object, w, 0);
  }

  const uint32_t heading = static_cast<uint32_t>(w->heading.get());
  const int32_t speed = w->speed.get();
  int32_t dx = MulWrap(Sine(c, heading), speed);
  if (Word(c, sym::ModulePauseWord).get() == 0) {
    dx = AddWrap(dx, block.layer_step(static_cast<uint32_t>(w->scroll_layer.get())).get());
  }
  w->x = AddWrap(w->x.get(), dx);
  w->y = AddWrap(w->y.get(), MulWrap(Sine(c, heading + 128), speed));

  if (OffScreen(block, object, *w)) {
    SetEntryTakesPart(*w, 0);
    c.Call(sym::EnlistObject, object.address());
    return;
  }

  if (w->start_delay.get() != 0) {
    w->start_delay = SubWrap(w->start_delay.get(), 1);
    if (w->start_delay.get() == 0) SetEntryTakesPart(*w, 1);
  }

  if (w->shoots.get() != 0 && (Word(c, sym::StageFrameCounter).get() & kShotFrames) == 0) FirePair(c, *w);

  w->frame_countdown = SubWrap(w->frame_countdown.get(), 1);
  if (w->frame_countdown.get() < 0) {
    w->frame = AddWrap(w->frame.get(), 1);
    w->frame_countdown = w->frame_reload.get();
  }

  be<uint32_t>& load = Word(c, sym::FrameTallies, kObjectLoadTally);
  load = load.get() + kPresencePerFrame;
}

}  // namespace orvane::module
