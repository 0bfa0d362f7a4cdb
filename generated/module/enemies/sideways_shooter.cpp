// The accelerating sideways shooter: it moves in a straight line from its
// spawn point, a little faster every other frame, drifts with its scroll
// layer and, when the game ran in mode 2 at its start, fires five shots at
// right angles to its course. It leaves once it has been inside the visible
// area and has left it again.
#include <cstdint>

#include "generated/module/enemies/class_set_up.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/enemy_shots.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/work_block_heap.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

struct SidewaysShooterWork {
  uint8_t unused_0[4];
  be<int32_t> x, y;  // 16.16
  uint8_t unused_12[4];
  be<int32_t> speed;
  be<uint32_t> angle;
  uint8_t unused_24[16];
  be<uint32_t> draw_a;  // two draws kept at the start; nothing reads them
  uint8_t unused_44[16];
  be<uint32_t> draw_b;
  uint8_t unused_64[20];
  be<uint32_t> entered_view;
  be<int32_t> layer;
  uint8_t unused_92[4];
  be<int32_t> shot_timer;
  be<int32_t> shot_interval;
  be<int32_t> shots_left;
  be<int32_t> fire_side;  // negative: the shots go to the other side
  uint8_t unused_112[8];
  be<int32_t> accel_timer;
  be<int32_t> accel_interval;
  uint8_t unused_128[28];
  be<uint32_t> mode;  // the game's mode at the start; the kind of its shots where they go by the rule
};
XRT_CHECK_OFFSET(SidewaysShooterWork, x, 4);
XRT_CHECK_OFFSET(SidewaysShooterWork, speed, 16);
XRT_CHECK_OFFSET(SidewaysShooterWork, draw_a, 40);
XRT_CHECK_OFFSET(SidewaysShooterWork, draw_b, 60);
XRT_CHECK_OFFSET(SidewaysShooterWork, entered_view, 84);
XRT_CHECK_OFFSET(SidewaysShooterWork, shot_timer, 96);
XRT_CHECK_OFFSET(SidewaysShooterWork, fire_side, 108);
XRT_CHECK_OFFSET(SidewaysShooterWork, accel_timer, 120);
XRT_CHECK_OFFSET(SidewaysShooterWork, mode, 156);
XRT_CHECK_SIZE(SidewaysShooterWork, 160);

// The start-parameter words it reads: speed, course and side.
constexpr uint32_t kSpeedParameter = 3, kAngleParameter = 4, kSideParameter = 5;
constexpr uint32_t kShooterDraw = 7;

// In mode 2: five shots, one every seventh update.
constexpr uint32_t kFiringMode = 2;
constexpr int32_t kShotInterval = 6, kShots = 5;
constexpr uint32_t kShotKind = 19;
constexpr int32_t kShotSpeed = -10;
constexpr uint32_t kShotParameterA = 3, kShotParameterB = 16;
constexpr uint32_t kRightAngle = 128;

// The visible area, bounds exclusive; x counts with the layer's shift.
constexpr int32_t kViewTop = -64 * kUnit, kViewBottom = 384 * kUnit;
constexpr int32_t kViewLeft = -104 * kUnit, kViewRight = 344 * kUnit;

constexpr uint32_t kShooterSprite = 402;

bool InView(int32_t x, int32_t y) {
  return y > kViewTop && y < kViewBottom && x > kViewLeft && x < kViewRight;
}

// A shot in the library that never reads the player-state byte: only the
// no-fire word holds it back. Kind 1 is a plain shot, kind 2 a moving one;
// any other kind fires nothing.
constexpr uint32_t kPlainShotKind = 1, kMovingShotKind = 2;
constexpr int32_t kPlainShotSpeed = -12;

void FireByRule(GuestContext& c, gp<ObjectRecord> object, gp<SidewaysShooterWork> w, uint32_t angle) {
  const auto heading = static_cast<int32_t>(angle);
  switch (w->mode.get()) {
    case kPlainShotKind:
      FireShotWithoutPlayerState(c, object, {kShotKind, w->x, w->y, kPlainShotSpeed, heading, false, 0, 0, 0});
      break;
    case kMovingShotKind:
      FireShotWithoutPlayerState(
          c, object, {kShotKind, w->x, w->y, kShotSpeed, heading, true, kShotParameterA, kShotParameterB, 0});
      break;
    default:
      break;
  }
}

}  // namespace

void Unit29_115Init(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SidewaysShooterWork> w(
      TakeClassWork(c, object, static_cast<uint32_t>(sizeof(SidewaysShooterWork)), kUntaggedWorkBlocks));
  // Without room in the heap the shooter leaves before it writes anything.
  if (!w) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  const GameBlock block = GameBlock::Current(c);
  w->x = object->x;
  w->y = object->y;
  w->speed = static_cast<int32_t>(SpawnParameter(object, kSpeedParameter).get());
  w->angle = SpawnParameter(object, kAngleParameter);
  w->layer = LayerIndex(object);
  w->fire_side = static_cast<int32_t>(SpawnParameter(object, kSideParameter).get());
  w->accel_timer = 1;
  w->accel_interval = 1;
  w->mode = block->mode;
  w->draw_a = c.Call<uint32_t>(sym::RandomInt, kShooterDraw);
  w->draw_b = c.Call<uint32_t>(sym::RandomInt, kShooterDraw);
  if (block->mode == kFiringMode) {
    w->shot_timer = kShotInterval;
    w->shot_interval = kShotInterval;
    w->shots_left = kShots;
  }
  SetClassRoutines(c, object, sym::Unit29_115_Update, sym::Unit29_115_Draw, sym::EmptyRoutineSidewaysShooter);
}

void Unit29_115Update(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SidewaysShooterWork> w(object->work_address);
  const GameBlock block = GameBlock::Current(c);
  w->x = AddWrap(w->x, MulWrap(Sine(c, w->angle), w->speed));
  w->y = AddWrap(w->y, MulWrap(Sine(c, w->angle + 128), w->speed));
  if (!ModulePaused(c)) w->x = AddWrap(w->x, block.layer_step(static_cast<uint32_t>(w->layer.get())));

  const int32_t shift = block.layer_x_offset(static_cast<uint32_t>(LayerIndex(object)));
  if (InView(AddWrap(w->x, shift), w->y)) {
    w->entered_view = 1;
  } else if (w->entered_view != 0) {
    c.Call(sym::EnlistObject, object);
    return;
  }

  if (w->shots_left != 0) {
    w->shot_timer = SubWrap(w->shot_timer, 1);
    if (w->shot_timer < 0) {
      w->shot_timer = w->shot_interval;
      const uint32_t angle = w->fire_side < 0 ? w->angle - kRightAngle : w->angle + kRightAngle;
      if (Build().side_shooter_fires_by_rule) {
        FireByRule(c, object, w, angle);
      } else if (w->mode == kFiringMode) {
        c.Call(sym::FireEnemyBullet, object, kShotKind, w->x.get(), w->y.get(), kShotSpeed, angle,
               kShotParameterA, kShotParameterB, 0u);
      }
      w->shots_left = SubWrap(w->shots_left, 1);
    }
  }

  w->accel_timer = SubWrap(w->accel_timer, 1);
  if (w->accel_timer < 0) {
    w->speed = AddWrap(w->speed, 1);
    w->accel_timer = w->accel_interval;
  }
}

void Unit29_115Draw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SidewaysShooterWork> w(object->work_address);
  DrawSprite(c, kShooterSprite, w->x, w->y, static_cast<uint32_t>(BaseDrawOrder(object)));
}

XRT_GUEST_ROUTINE(sym::Unit29_115_Init, Unit29_115Init);
XRT_GUEST_ROUTINE(sym::Unit29_115_Update, Unit29_115Update);
XRT_GUEST_ROUTINE(sym::Unit29_115_Draw, Unit29_115Draw);

}  // namespace orvane::module
