// The arrival carrier: it brings another object onto the screen. It starts
// above the visible area, switches the gauge on, flies toward a fixed point
// of the screen while it slows down and sheds particles, plays its
// sprite-group animation once it is slow, and when the animation has ended
// and it has stopped it hands its position over to its partner and leaves.
#include <algorithm>
#include <cstdint>

#include "generated/module/enemies/burst_table.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kCarrierWorkSize = 64;
constexpr uint32_t kCarrierDrawOrder = 120;
constexpr uint32_t kCarrierSide = 2;
constexpr int32_t kCarrierStartX = 360 * kUnit;  // on the screen
constexpr int32_t kCarrierStartY = -120 * kUnit;
constexpr int32_t kCarrierStartSpeed = 120;
constexpr int32_t kCarrierAnimationPeriod = 1;
// It flies toward screen point (120, 256), animates once its speed is 80 or
// less and stops when the speed falls to 18.
constexpr int32_t kCarrierTargetX = 120 * kUnit;
constexpr int32_t kCarrierTargetY = 256 * kUnit;
constexpr int32_t kCarrierAnimatingSpeed = 80;
constexpr int32_t kCarrierStopSpeed = 18;
constexpr uint32_t kCarrierLastFrame = 31;
constexpr uint32_t kCarrierLastSheddingFrame = 23;
constexpr uint32_t kCarrierParticlesPerFrame = 4;
// The sprite group stands 8 pixels right of its placement and 40 above.
constexpr int32_t kCarrierGroupShiftX = 8 * kUnit;
constexpr int32_t kCarrierGroupLift = 40 * kUnit;

enum CarrierState : uint32_t { kCarrierStart, kCarrierApproach, kCarrierStopped, kCarrierLeaving };

struct CarrierWork {
  be<uint32_t> object;
  be<uint32_t> partner;  // the partner's object record
  be<int32_t> x, y;
  be<int32_t> speed;
  be<uint32_t> angle;
  be<uint32_t> state;
  be<int32_t> slow_countdown;
  be<int32_t> slow_period;
  be<int32_t> removal_countdown;
  uint8_t unused_40[4];
  be<uint32_t> side;
  be<int32_t> frame_countdown;
  be<int32_t> frame_period;
  be<uint32_t> frame;    // 0..31
  be<uint32_t> entry;    // a display entry to hand back at the end (never set: 0)
};
XRT_CHECK_OFFSET(CarrierWork, state, 24);
XRT_CHECK_OFFSET(CarrierWork, side, 44);
XRT_CHECK_OFFSET(CarrierWork, entry, 60);
XRT_CHECK_SIZE(CarrierWork, kCarrierWorkSize);

// What the partner's work area is handed: its position and the word that
// says it has arrived.
struct CarrierPartnerWork {
  uint8_t partner_owned_0[8];
  be<int32_t> x, y;
  be<uint32_t> arrived;
};
XRT_CHECK_OFFSET(CarrierPartnerWork, arrived, 16);

// One spark of the approach: the four draws happen whether or not the
// particle owner is there, so the random sequence is the same either way.
void ShedCarrierParticle(GuestContext& c, gp<CarrierWork> w) {
  const int32_t dx = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u)) - 8;
  const int32_t dy = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u)) - 8;
  const uint32_t a = 440 + c.Call<uint32_t>(sym::RandomInt, 16u);
  const uint32_t b = 32 + c.Call<uint32_t>(sym::RandomInt, 80u);
  if (Word(c, sym::ParticleOwnerWord).get() == 0) return;
  c.Call<uint32_t>(sym::SpawnOwnerRingParticle, AddWrap(w->x, MulWrap(dx, kUnit)),
                   AddWrap(w->y, MulWrap(dy, kUnit)), a, b);
}

// The hand-over: the partner's work area gets the carrier's position. A
// carrier without a partner, or whose partner has no work area any more,
// hands nothing over (nothing is written through record 0).
void HandOverToPartner(gp<CarrierWork> w) {
  const gp<ObjectRecord> partner(w->partner);
  if (!partner || partner->active.get() == 0 || partner->work_count.get() == 0) return;
  const gp<CarrierPartnerWork> p(partner->work_address);
  p->arrived = 1;
  p->x = w->x.get();
  p->y = w->y.get();
}

}  // namespace

// ---- Set-up ----------------------------------------------------------------

void ArrivalCarrierInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<CarrierWork> w(TakeClassWork(c, object, kCarrierWorkSize, sym::ArrivalCarrierInit));
  if (!w) return;
  const GameBlock block = GameBlock::Current(c);
  w->object = object.address();
  w->side = kCarrierSide;
  w->x = SubWrap(kCarrierStartX, block.layer_x_offset(kCarrierSide));
  w->y = kCarrierStartY;
  w->partner = SpawnParameter(object, 3).get();
  object->draw_order = kCarrierDrawOrder;
  w->state = kCarrierStart;
  w->speed = kCarrierStartSpeed;
  w->angle = 0;
  w->frame = 0;
  w->frame_countdown = 0;
  w->frame_period = kCarrierAnimationPeriod;

  SetClassRoutines(c, object, sym::ArrivalCarrierUpdate, sym::ArrivalCarrierDraw,
                   sym::EmptyRoutine);
}

// ---- Step ------------------------------------------------------------------

void ArrivalCarrierUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<CarrierWork> w(object->work_address);
  const GameBlock block = GameBlock::Current(c);
  const uint32_t k = w->side;

  if (w->speed <= kCarrierAnimatingSpeed) {
    w->frame_countdown = SubWrap(w->frame_countdown, 1);
    if (w->frame_countdown < 0) {
      w->frame = std::min(w->frame + 1, kCarrierLastFrame);
      w->frame_countdown = w->frame_period.get();
    }
  }

  switch (w->state) {
    case kCarrierStart:
      w->angle = c.Call<uint32_t>(sym::AngleStep, SubWrap(kCarrierTargetX, block.layer_x_offset(k)),
                                  kCarrierTargetY, w->x.get(), w->y.get());
      w->slow_countdown = 0;
      w->slow_period = 0;
      w->state = kCarrierApproach;
      c.Data<GaugeBlock>(sym::GaugeBlock)->refill = 1;
      break;
    case kCarrierApproach:
      if (w->frame <= kCarrierLastSheddingFrame) {
        for (uint32_t i = 0; i < kCarrierParticlesPerFrame; ++i) ShedCarrierParticle(c, w);
      }
      w->slow_countdown = SubWrap(w->slow_countdown, 1);
      if (w->slow_countdown < 0) {
        w->slow_countdown = w->slow_period.get();
        w->speed = SubWrap(w->speed, 1);
        if (w->speed <= kCarrierStopSpeed) {
          w->speed = 0;
          w->state = kCarrierStopped;
        }
      }
      break;
    case kCarrierStopped:
      if (w->frame == kCarrierLastFrame) {
        w->removal_countdown = 1;
        HandOverToPartner(w);
        w->state = kCarrierLeaving;
      }
      break;
    case kCarrierLeaving:
      w->removal_countdown = SubWrap(w->removal_countdown, 1);
      if (w->removal_countdown <= 0) {
        c.Call<uint32_t>(sym::QueueHitEntryRemoval, w->entry.get());
        c.Call(sym::EnlistObject, object);
        return;
      }
      break;
    default:
      break;
  }

  const uint32_t angle = w->angle;
  const int32_t speed = w->speed;
  w->x = AddWrap(w->x, MulWrap(Sine(c, angle), speed));
  w->y = AddWrap(w->y, MulWrap(Sine(c, angle + 128), speed));
  if (!ModulePaused(c)) w->x = AddWrap(w->x, block.layer_step(k));
}

// ---- Drawing ---------------------------------------------------------------

void ArrivalCarrierDraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<CarrierWork> w(object->work_address);
  const uint32_t f = w->frame;
  const PixelOffset place = OffsetPairAt(c, sym::ArrivalCarrierPlacements, f);
  const gp<SpriteGroup> group(c.Address(sym::ArrivalCarrierGroups) +
                              static_cast<uint32_t>(sizeof(SpriteGroup)) * f);
  DrawSpriteGroup(c, group, AddWrap(AddWrap(w->x, place.dx), kCarrierGroupShiftX),
                  SubWrap(AddWrap(w->y, place.dy), kCarrierGroupLift),
                  static_cast<uint32_t>(BaseDrawOrder(object) - 1));
}

XRT_GUEST_ROUTINE(sym::ArrivalCarrierInit, ArrivalCarrierInit);
XRT_GUEST_ROUTINE(sym::ArrivalCarrierUpdate, ArrivalCarrierUpdate);
XRT_GUEST_ROUTINE(sym::ArrivalCarrierDraw, ArrivalCarrierDraw);

}  // namespace orvane::module
