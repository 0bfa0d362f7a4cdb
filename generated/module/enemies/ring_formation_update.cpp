// The sixteen-piece formation's frame in the fourth character's modules: the
// pieces sit on a ring that spins one unit a frame around a centre moving
// along its heading and with its scroll layer. The formation bursts every
// piece when its parent ends it or a player's unit starts, leaves quietly
// when it drifts out of the window, and flashes while its pieces are hit.
#include "generated/module/enemies/ring_formation_update.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/ring_growth.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace ring_formation_update {

constexpr uint32_t kPieces = 16;

// A piece of the ring (36 bytes; the fields the frame lays out).
struct RingPiece {
  uint8_t owned_0[4];
  be<int32_t> angle;
  be<int32_t> offset_x, offset_y;
  be<int32_t> x, y;
  uint8_t owned_24[12];
};
XRT_CHECK_OFFSET(RingPiece, angle, 4);
XRT_CHECK_OFFSET(RingPiece, x, 16);
XRT_CHECK_SIZE(RingPiece, 36);

struct RingFormationWork {
  be<uint32_t> damage_block;  // the parent's work area
  uint8_t owned_4[12];
  be<int32_t> x, y;  // the centre
  uint8_t owned_24[12];
  be<int32_t> frame_countdown;
  be<int32_t> frame_length;
  be<int32_t> frame;  // 0 to 23
  uint8_t owned_48[4];
  be<int32_t> speed;
  be<int32_t> top_speed;  // reached while growing
  be<int32_t> speed_countdown;
  be<int32_t> speed_period;
  be<uint32_t> heading;
  uint8_t owned_72[40];
  be<uint32_t> growth;  // 0 growing, 1 grown
  uint8_t owned_116[4];
  be<uint32_t> layer;
  be<uint32_t> hit_entry;  // 0: none
  be<uint32_t> tint;
  be<uint32_t> hit_frames;
  uint8_t owned_136[32];
  RingPiece pieces[kPieces];
  be<int32_t> spin;  // 0 to 511
  uint8_t owned_748[16];
  be<int32_t> radius;
  be<int32_t> full_radius;
  be<uint32_t> mode;
  be<int32_t> guard_countdown;  // no damage while it runs
};
XRT_CHECK_OFFSET(RingFormationWork, x, 16);
XRT_CHECK_OFFSET(RingFormationWork, frame_countdown, 36);
XRT_CHECK_OFFSET(RingFormationWork, speed, 52);
XRT_CHECK_OFFSET(RingFormationWork, heading, 68);
XRT_CHECK_OFFSET(RingFormationWork, layer, 120);
XRT_CHECK_OFFSET(RingFormationWork, hit_frames, 132);
XRT_CHECK_OFFSET(RingFormationWork, pieces, 168);
XRT_CHECK_OFFSET(RingFormationWork, spin, 744);
XRT_CHECK_OFFSET(RingFormationWork, speed_period, 64);
XRT_CHECK_OFFSET(RingFormationWork, growth, 112);
XRT_CHECK_OFFSET(RingFormationWork, radius, 764);
XRT_CHECK_OFFSET(RingFormationWork, mode, 772);
XRT_CHECK_OFFSET(RingFormationWork, guard_countdown, 776);

// The parent's word that ends the formation.
struct FormationDamageBlock {
  uint8_t owned_0[35156];
  be<uint32_t> end;
};
XRT_CHECK_OFFSET(FormationDamageBlock, end, 35156);

constexpr int32_t kPieceSpacing = 32;
constexpr uint32_t kHitFlags = 0xC3F;
constexpr uint32_t kPlainTint = 0x808080, kFlashTint = 0xC0C000;
constexpr int32_t kFrames = 24;
constexpr int32_t kUnit = 0x10000;

bool Ending(GuestContext& c, const RingFormationWork& w) {
  if (gp<FormationDamageBlock>(w.damage_block.get())->end.get() != 0) return true;
  const GameBlock game = GameBlock::Current(c);
  for (uint32_t k = 0; k < 2; ++k) {
    if (game.player(k)->end_signal.get() != 0) return true;
  }
  return false;
}

void Retire(GuestContext& c, gp<ObjectRecord> object, const RingFormationWork& w) {
  if (const gp<HitEntry> entry{w.hit_entry.get()}) entry->enabled = 0;
  c.Call(sym::EnlistObject, object);
}

bool InsideWindow(GuestContext& c, gp<ObjectRecord> object, const RingFormationWork& w) {
  const int32_t y = w.y.get();
  const int32_t x = AddWrap(w.x.get(), GameBlock::Current(c).layer_x_offset(LayerIndex(object)).get());
  return AddWrap(y, 64 * kUnit) > 0 && SubWrap(y, 64 * kUnit) < 320 * kUnit && AddWrap(x, 64 * kUnit) > -40 * kUnit &&
         SubWrap(x, 64 * kUnit) < 280 * kUnit;
}

}  // namespace ring_formation_update
}  // namespace

void FormationUpdate(GuestContext& c, gp<ObjectRecord> object) {
  using namespace ring_formation_update;
  const gp<RingFormationWork> work(object->work_address.get());
  RingFormationWork& w = *work;
  if (Ending(c, w)) {
    // Every piece bursts, whether it was still alive or not.
    for (uint32_t i = 0; i < kPieces; ++i) {
      c.Call(sym::FormationPieceBurst, work.address(),
             work.address() + static_cast<uint32_t>(offsetof(RingFormationWork, pieces)) + sizeof(RingPiece) * i, i);
    }
    Retire(c, object, w);
    return;
  }
  if (w.guard_countdown.get() != 0) w.guard_countdown = std::max(SubWrap(w.guard_countdown.get(), 1), 0);
  c.Call(sym::FormationStateStep, object);

  const GameBlock game = GameBlock::Current(c);
  const int32_t scroll = ModulePaused(c) ? 0 : game.layer_step(w.layer.get()).get();
  const uint32_t d = w.heading.get() & kAngleMask;
  w.x = AddWrap(AddWrap(w.x.get(), scroll), MulWrap(Sine(c, d), w.speed.get()));
  w.y = AddWrap(w.y.get(), MulWrap(Sine(c, (d + 128) & kAngleMask), w.speed.get()));

  // Dead pieces keep their places on the ring too.
  for (uint32_t i = 0; i < kPieces; ++i) {
    RingPiece& p = w.pieces[i];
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
  GrowRing(*gp<ring_formation_update::RingFormationWork>(object->work_address.get()));
}

}  // namespace orvane::module
