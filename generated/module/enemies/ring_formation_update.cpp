// The sixteen-piece formation's frame in the fourth character's modules: the
// pieces sit on a ring that spins one unit a frame around a centre moving
// along its heading and with its scroll layer. The formation bursts every
// piece when its parent ends it or a player's unit starts, leaves quietly
// when it drifts out of the window, and flashes while its pieces are hit.
#include "generated/module/enemies/ring_formation_update.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/fourth_formation.h"
#include "generated/module/enemies/ring_growth.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace ring_formation_update {

constexpr int32_t kPieceSpacing = 32;
constexpr uint32_t kHitFlags = 0xC3F;
constexpr uint32_t kPlainTint = 0x808080, kFlashTint = 0xC0C000;
constexpr int32_t kFrames = 24;
constexpr int32_t kUnit = 0x10000;

bool Ending(GuestContext& c, const FourthFormationWork& w) {
  if (gp<FormationDamageBlock>(w.damage_block.get())->end.get() != 0) return true;
  const GameBlock game = GameBlock::Current(c);
  for (uint32_t k = 0; k < 2; ++k) {
    if (game.player(k)->end_signal.get() != 0) return true;
  }
  return false;
}

void Retire(GuestContext& c, gp<ObjectRecord> object, const FourthFormationWork& w) {
  if (const gp<HitEntry> entry{w.hit_entry.get()}) entry->enabled = 0;
  c.Call(sym::EnlistObject, object);
}

bool InsideWindow(GuestContext& c, gp<ObjectRecord> object, const FourthFormationWork& w) {
  const int32_t y = w.y.get();
  const int32_t x = AddWrap(w.x.get(), GameBlock::Current(c).layer_x_offset(LayerIndex(object)).get());
  return AddWrap(y, 64 * kUnit) > 0 && SubWrap(y, 64 * kUnit) < 320 * kUnit && AddWrap(x, 64 * kUnit) > -40 * kUnit &&
         SubWrap(x, 64 * kUnit) < 280 * kUnit;
}

}  // namespace ring_formation_update
}  // namespace

void FormationUpdate(GuestContext& c, gp<ObjectRecord> object) {
  using namespace ring_formation_update;
  const gp<FourthFormationWork> work(object->work_address.get());
  FourthFormationWork& w = *work;
  if (Ending(c, w)) {
    // Every piece bursts, whether it was still alive or not.
    for (uint32_t i = 0; i < kFourthFormationPieces; ++i) {
      const uint32_t piece = work.address() + static_cast<uint32_t>(offsetof(FourthFormationWork, pieces)) +
                             static_cast<uint32_t>(sizeof(FourthFormationPiece)) * i;
      c.Call(sym::FormationPieceBurst, work.address(), piece, i);
    }
    Retire(c, object, w);
    return;
  }
  if (w.guard_countdown.get() != 0) w.guard_countdown = std::max(SubWrap(w.guard_countdown.get(), 1), 0);
  StepRingGrowth(c, object.address());

  const GameBlock game = GameBlock::Current(c);
  const int32_t scroll = ModulePaused(c) ? 0 : game.layer_step(w.layer.get()).get();
  const uint32_t d = w.heading.get() & kAngleMask;
  w.x = AddWrap(AddWrap(w.x.get(), scroll), MulWrap(Sine(c, d), w.speed.get()));
  w.y = AddWrap(w.y.get(), MulWrap(Sine(c, (d + 128) & kAngleMask), w.speed.get()));

  // Dead pieces keep their places on the ring too.
  for (uint32_t i = 0; i < kFourthFormationPieces; ++i) {
    FourthFormationPiece& p = w.pieces[i];
    const uint32_t a = (w.heading.get() + static_cast<uint32_t>(w.spin.get()) + kPieceSpacing * i) & kAngleMask;
    p.angle = static_cast<int32_t>(a);
    p.offset_x = MulWrap(Sine(c, a), w.radius.get());
    p.offset_y = MulWrap(Sine(c, (a + 128) & kAngleMask), w.radius.get());
    p.x = AddWrap(w.x.get(), p.offset_x.get());
    p.y = AddWrap(w.y.get(), p.offset_y.get());
  }
  w.spin = static_cast<int32_t>((static_cast<uint32_t>(w.spin.get()) + 1) & kAngleMask);

  if (!InsideWindow(c, object, w)) {
    Retire(c, object, w);
    return;
  }
  if (const gp<HitEntry> entry{w.hit_entry.get()}) {
    const uint32_t flags = TakeHitContactFlags(entry);
    w.tint = kPlainTint;
    if ((flags & kHitFlags) != 0) {
      const uint32_t before = w.hit_frames.get();
      w.hit_frames = before + 1;
      if ((before & 1) != 0) w.tint = kFlashTint;
    }
  }
  w.frame_countdown = SubWrap(w.frame_countdown.get(), 1);
  if (w.frame_countdown.get() < 0) {
    w.frame_countdown = w.frame_length.get();
    w.frame = AddWrap(w.frame.get(), 1);
    if (w.frame.get() >= kFrames) w.frame = 0;
  }
}

void FormationStateStep(GuestContext&, gp<ObjectRecord> object) {
  GrowRing(*gp<FourthFormationWork>(object->work_address.get()));
}

}  // namespace orvane::module
