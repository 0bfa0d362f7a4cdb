// The burst emitter: an invisible object that rides the scroll of its layer
// and, once it has come down to 180 pixels, starts bursts of three objects
// of kind 31, each with a speed, a direction and a running number. The
// shots of a burst fan out and each burst's base direction turns on from
// the last; the spawner's mirror word turns all of it the other way. It
// leaves once it has risen to 32 pixels above the screen.

#include <cstdint>

#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace burst_emitter {
namespace {

struct BurstEmitterWork {
  UnitHead head;
  uint8_t unused_12[4];
  be<int32_t> burst_countdown, burst_period;
  be<int32_t> shot_countdown, shot_period;
  be<int32_t> shots_left;  // 0: no burst running
  be<int32_t> shots_per_burst;
  uint8_t unused_40[4];
  be<int32_t> number;  // handed to each started object, never reset
  be<int32_t> direction;
  be<int32_t> base_direction;
  be<int32_t> base_step, shot_step;
  be<int32_t> speed;
  be<int32_t> layer;
};
XRT_CHECK_OFFSET(BurstEmitterWork, burst_countdown, 16);
XRT_CHECK_OFFSET(BurstEmitterWork, shots_per_burst, 36);
XRT_CHECK_OFFSET(BurstEmitterWork, number, 44);
XRT_CHECK_OFFSET(BurstEmitterWork, shot_step, 60);
XRT_CHECK_OFFSET(BurstEmitterWork, layer, 68);
XRT_CHECK_SIZE(BurstEmitterWork, 72);

constexpr uint32_t kStartedKind = 31;
constexpr int32_t kFirstSpeed = 48, kSpeedDrop = 8;
constexpr int32_t kStartHeight = 180 * kUnit, kLeaveHeight = -32 * kUnit;

// The start block's words the started object reads as its launch speed,
// direction and number (its record words +132, +136 and +140).
constexpr uint32_t kStartSpeed = 3, kStartDirection = 4, kStartNumber = 5;

void BurstEmitterInit(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap the object is enlisted and the init goes no
  // further. The record's link word is left as the spawner gave it.
  const gp<UnitHead> head = TakeUnitWork(c, object, sizeof(BurstEmitterWork), kUnitWorkTag, ScoreLink::kKeep);
  if (!head) return;
  BurstEmitterWork& w = *gp<BurstEmitterWork>(head.address());
  w.layer = LayerIndex(object);
  w.head.x = object->x.get();
  w.head.y = object->y.get();
  w.burst_period = 64;
  w.shot_countdown = 0;
  w.shot_period = 16;
  w.shots_per_burst = 3;
  w.number = 4;
  const bool mirrored = object->spawn_word_b != 0;
  w.shot_step = mirrored ? -16 : 16;
  w.base_step = mirrored ? -24 : 24;
  w.direction = w.base_direction = mirrored ? 192 : 320;
  object->update = c.Address(sym::BurstEmitterUpdate);
  object->release = c.Address(sym::EmptyRoutineBurstEmitter);
}

// One shot of the burst: the start block (the words it leaves unset are 0)
// with the speed less 0 to 2 and the direction 8 either way at random. The
// burst goes on whether or not a record was started.
void StartBurstShot(GuestContext& c, BurstEmitterWork& w) {
  const int32_t speed = SubWrap(w.speed, static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 2u)));
  const int32_t direction =
      SubWrap(AddWrap(w.direction, static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u))), 8);
  const uint32_t started = WithParameterBlock(
      c, kSpawnParameterBytes,
      [&](gp<be<int32_t>> p) {
        p[kStartSpeed] = speed;
        p[kStartDirection] = direction;
        p[kStartNumber] = w.number.get();
      },
      [&](gp<be<int32_t>> p) {
        return c.Call<uint32_t>(sym::StartListedObject, kStartedKind, w.head.x.get(), w.head.y.get(), p);
      });
  if (started != 0 && Build().burst_emitter_clears_variant) gp<ObjectRecord>(started)->spawn_word_b = 0;
  w.speed = SubWrap(w.speed, kSpeedDrop);
  w.number = AddWrap(w.number, 1);
  w.shots_left = SubWrap(w.shots_left, 1);
  w.direction = AddWrap(w.direction, w.shot_step);
}

}  // namespace

void BurstEmitterUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<UnitHead> head(object->work_address);
  BurstEmitterWork& w = *gp<BurstEmitterWork>(head.address());
  const uint32_t x = UnitXAddress(head);
  c.Call(sym::ApplyLayerScroll, static_cast<uint32_t>(w.layer.get()), x, x, x + 4);

  if (w.shots_left != 0) {
    w.shot_countdown = SubWrap(w.shot_countdown, 1);
    if (w.shot_countdown < 0) {
      w.shot_countdown = w.shot_period.get();
      StartBurstShot(c, w);
    }
  } else if (w.head.y >= kStartHeight) {
    // The pause between bursts runs only down here; a running burst goes on
    // above it.
    w.burst_countdown = SubWrap(w.burst_countdown, 1);
    if (w.burst_countdown < 0) {
      w.speed = kFirstSpeed;
      w.burst_countdown = w.burst_period.get();
      w.shots_left = w.shots_per_burst.get();
      w.base_direction = AddWrap(w.base_direction, w.base_step);
      w.direction = w.base_direction.get();
    }
  }

  if (w.head.y <= kLeaveHeight) c.Call(sym::EnlistObject, object);
}

XRT_GUEST_ROUTINE(sym::BurstEmitterUpdate, BurstEmitterUpdate);
XRT_GUEST_ROUTINE(sym::BurstEmitterInit, BurstEmitterInit);

}  // namespace burst_emitter
}  // namespace orvane::module
