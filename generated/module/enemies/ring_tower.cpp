// The ring tower: a tall body of seven stacked sprites that drifts along its
// script's course and rides its layer's scroll. Right after its spawn the
// attack routine of its game mode unfolds it (two segments slide out), then
// fires rotating rings of bullets: five shots in mode 0, twelve (or six with
// the player-state byte clear) in mode 1, sixteen in mode 2 with a second,
// counter-rotating ring of sixteen while the byte is set. It takes damage
// only once it has come down far enough, flashes while hit, blinks below a
// quarter of its strength and leaves once its y has fallen to -64.
//
// Its hit and destruction are in ring_tower_hit.cpp.
#include "generated/module/enemies/ring_tower.h"

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace ring_tower {

enum RingTowerPhase : int32_t { kStart = 0, kUnfolding = 1, kFiring = 2 };

constexpr UnitBox kBox{66, 66, 64, 16};
constexpr int32_t kDepth = 75, kDepthLayer2 = 80;
constexpr int32_t kFiringWord = 400;
constexpr int32_t kSecondInterval = 8;
constexpr int32_t kLeaveY = -64 * kUnit;

constexpr int32_t kSpinStep[2] = {14, 16};  // the first and the second sprite's counters
constexpr int32_t kSpinTurn = 256;
constexpr int32_t kFirstSegmentStep = kUnit, kFirstSegmentLength = 12 * kUnit;
constexpr int32_t kSecondSegmentStep = kUnit / 2, kSecondSegmentLength = 14 * kUnit;

// What the init sets by game mode: the ring's interval, the strength with
// the player-state byte set and clear.
struct ModeSetUp {
  int32_t interval;
  int32_t strength_set, strength_clear;
};
constexpr ModeSetUp kSetUps[] = {{4, 17408, 14908}, {5, 19456, 16956}, {3, 19456, 16956}};

// A mode's ring: the y at or below which the damage lock falls, the lowest y
// it fires from, the bullet, shots and spacing with the player-state byte
// set and clear, the speed word set and clear, the longer wait with the byte
// clear, and whether the angles handed on are reduced to the circle.
struct RingVolley {
  int32_t unlock_y, lowest_y;
  uint32_t kind;
  uint32_t shots_set, spacing_set, shots_clear, spacing_clear;
  int32_t speed_set, speed_clear;
  int32_t held_wait;
  bool reduced;
};
constexpr RingVolley kVolleys[] = {
    {280 * kUnit, 96 * kUnit, 46, 5, 102, 5, 102, -3, -15, 6, false},
    {240 * kUnit, 80 * kUnit, 59, 12, 42, 6, 85, -8, -8, 6, true},
    {240 * kUnit, 48 * kUnit, 59, 16, 32, 16, 32, -8, -25, 10, true},
};

// The second ring of mode 2.
constexpr uint32_t kSecondKind = 50, kSecondShots = 16, kSecondSpacing = 32;
constexpr int32_t kSecondSpeed = -16;
constexpr uint32_t kSecondExtra = 1;
constexpr int32_t kSecondHeldWait = 10;

// Mode 0 adds to the two load counters every frame.
constexpr uint32_t kLoadStep = 1000;

// The seven sprites of the body, bottom to top as drawn: the id (the two
// turning parts add their counter's frame), the y offset in pixels and which
// segment extensions move it.
struct BodySprite {
  uint32_t id;
  int32_t dy;
  bool first_segment, second_segment;
  int spin;  // -1: none, else the spin_first (0) or spin_second (1) counter
};
constexpr uint32_t kSpinSprite = 1411;
constexpr BodySprite kBodySprites[] = {
    {kSpinSprite, -3, true, false, 0}, {kSpinSprite, 9, true, false, 1}, {1406, 0, false, false, -1},
    {1407, 27, true, false, -1},       {1409, 46, true, true, -1},       {1410, 52, true, false, -1},
    {1408, 26, true, true, -1},
};

int32_t Shifted(int32_t value, uint32_t bits) { return static_cast<int32_t>(static_cast<uint32_t>(value) << bits); }

// One ring of the mode's volley from (x, y), the shots spread from the ring
// angle; a shot the firing routine refuses still counts.
template <uint32_t kMode>
void FireRing(GuestContext& c, gp<ObjectRecord> object, gp<RingTowerWork> w, bool held) {
  const RingVolley& v = kVolleys[kMode];
  const int32_t x = w->pos_x, y = w->pos_y;
  const uint32_t shots = held ? v.shots_clear : v.shots_set, spacing = held ? v.spacing_clear : v.spacing_set;
  const int32_t speed = held ? v.speed_clear : v.speed_set;
  uint32_t a = static_cast<uint32_t>(w->ring_angle.get());
  for (uint32_t i = 0; i < shots; ++i) {
    FireUnitShot(c, object,
                 {v.kind, AddWrap(x, Shifted(Sine(c, a), 7)), AddWrap(y, Shifted(AddWrap(Sine(c, a + 128), 0x8000), 7)),
                  speed, a});
    a += spacing;
    if (v.reduced) a &= kAngleMask;
  }
  int32_t step = w->ring_step;
  // Mode 0 turns twice as far with the byte clear.
  if (kMode == 0 && held) step = MulWrap(step, 2);
  w->ring_angle = AddWrap(w->ring_angle.get(), step) & static_cast<int32_t>(kAngleMask);
}

// Mode 2's second ring: its own countdown, shots only while the
// player-state byte is set, its angle turning all the same.
void FireSecondRing(GuestContext& c, gp<ObjectRecord> object, gp<RingTowerWork> w) {
  w->second_countdown = SubWrap(w->second_countdown.get(), 1);
  if (w->second_countdown.get() >= 0) return;
  w->second_countdown = AddWrap(w->second_interval.get(), PlayerStateHoldsFire(c) ? kSecondHeldWait : 0);
  const int32_t x = w->pos_x, y = w->pos_y;
  uint32_t b = static_cast<uint32_t>(w->second_angle.get());
  for (uint32_t i = 0; i < kSecondShots; ++i) {
    if (!PlayerStateHoldsFire(c)) {
      FireUnitShot(
          c, object,
          {kSecondKind, AddWrap(x, Shifted(Sine(c, b), 8)), AddWrap(y, Shifted(AddWrap(Sine(c, b + 128), 0x4000), 8)),
           kSecondSpeed, b, false, 0, 0, kSecondExtra});
    }
    b = (b - kSecondSpacing) & kAngleMask;
  }
  w->second_angle = AddWrap(w->second_angle.get(), w->second_step.get()) & static_cast<int32_t>(kAngleMask);
}

template <uint32_t kMode>
void Attack(GuestContext& c, gp<ObjectRecord> object) {
  const gp<RingTowerWork> w = RingTowerOf(object);
  const RingVolley& v = kVolleys[kMode];
  if (kMode == 0) {
    for (const DataSymbol load : {sym::ChainModeCounter, sym::ArrivalMarkerCounter}) {
      be<uint32_t>& word = Word(c, load);
      word = word.get() + kLoadStep;
    }
  }
  if (w->pos_y.get() <= v.unlock_y) w->damage_lock = 0;

  switch (w->phase.get()) {
    case kStart:
      w->unfold = kRingTowerFirstSegment;
      w->phase = kUnfolding;
      return;
    case kUnfolding:
      if (w->unfold.get() == kRingTowerUnfolded) {
        c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w->pos_x.get(), w->pos_y.get());
        w->phase = kFiring;
      }
      return;
    case kFiring:
      break;
    default:
      return;
  }
  if (w->firing.get() == 0) return;

  w->ring_countdown = SubWrap(w->ring_countdown.get(), 1);
  if (w->ring_countdown.get() < 0) {
    const bool held = PlayerStateHoldsFire(c);
    w->ring_countdown = AddWrap(w->ring_interval.get(), held ? v.held_wait : 0);
    if (w->pos_y.get() >= v.lowest_y) FireRing<kMode>(c, object, w, held);
  }
  if (kMode == 2) FireSecondRing(c, object, w);
}

}  // namespace ring_tower

void RingTowerInit(GuestContext& c, gp<ObjectRecord> object) { SetUpRingTower(c, object, false); }

void SetUpRingTower(GuestContext& c, gp<ObjectRecord> object, bool common) {
  using namespace ring_tower;
  const gp<RingTowerWork> w(TakeWorkOrLeave(c, object, sizeof(RingTowerWork), kUnitWorkTag));
  if (!w) return;
  w->owner = object.address();

  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, 1u, 0u));
  w->hit_target = entry.address();
  // Without a hit target the tower cannot be destroyed: it leaves at once.
  if (!entry) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  entry->context = w.address();
  entry->handler = c.Address(sym::RingTowerOnHit);
  entry->enabled = 1;
  if (const gp<HitShape> box = LayoutCell(entry, 0)) {
    HitShapeParams& p = box->params;
    p.position = w.address();
    p.extent_down = kBox.down;
    p.extent_up = kBox.up;
    p.extent_left = common ? Build().ring_tower_common.box_side : kBox.left;
    p.extent_right = common ? Build().ring_tower_common.box_side : kBox.right;
  }

  // Two seed steps; the base build's tower doesn't use their values, the
  // common build's keeps an angle and its end.
  const uint32_t angle = StepUnitSeed(c) & kAngleMask;
  const uint32_t spread = StepUnitSeed(c) & 0x1F;

  w->pos_x = object->x.get();
  w->pos_y = object->y.get();
  if (common) {
    w->drawn_angle = static_cast<int32_t>(angle);
    w->drawn_angle_end = static_cast<int32_t>(angle + spread + 31);
  }
  StartScriptNow(c, object, sym::RingTowerAnimEvent);

  object->draw_order = kDepth;
  w->layer = StartLayer(object);
  if (w->layer.get() == 2) object->draw_order = kDepthLayer2;

  // Two more seed steps; again only the common build keeps them, with the
  // words it loads beside them.
  const uint32_t first_frame = StepUnitSeed(c) & 0xF;
  const uint32_t second_frame = StepUnitSeed(c) & 0xF;
  if (common) {
    w->word_16 = 0;
    w->cycle_words[1] = 2;
    w->cycle_words[0] = 2;
    w->cycle_words[4] = 4;
    w->cycle_words[3] = 4;
    w->cycle_words[2] = static_cast<int32_t>(first_frame);
    w->cycle_words[5] = static_cast<int32_t>(second_frame);
    w->spawn_word = object->type.get();
  }

  const uint32_t mode = GameBlock::Current(c)->mode;
  w->mode = mode;
  if (mode < 3) {
    const ModeSetUp& s = kSetUps[mode];
    const bool held = !common && PlayerStateHoldsFire(c);
    w->ring_interval = s.interval;
    w->ring_countdown = s.interval;
    if (common) w->firing_reload = kFiringWord;
    w->firing = kFiringWord;

    w->ring_angle = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 511u));
    w->ring_step = mode == 2 && held ? 9 : 7;
    if (c.Call<uint32_t>(sym::RandomInt, 1u) != 0) w->ring_step = -w->ring_step.get();

    // Mode 1 never fires the second ring, but sets it up (and draws its
    // angle) all the same.
    if (mode != 0) {
      w->second_interval = kSecondInterval;
      w->second_countdown = kSecondInterval;
      w->second_angle = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 511u));
      w->second_step = mode == 2 && held ? 4 : 2;
      if (w->ring_step.get() > 0) w->second_step = -w->second_step.get();
    }

    w->strength = held ? s.strength_clear : s.strength_set;
    SetModeRoutine(c, object, mode, sym::RingTowerAttackMode0, sym::RingTowerAttackMode1, sym::RingTowerAttackMode2);
  }

  w->max_strength = w->strength.get();
  w->damage_lock = 1;
  SetClassRoutines(c, object, sym::RingTowerUpdate, sym::RingTowerDraw, sym::RingTowerRelease);
}

uint32_t RingTowerAnimEvent(GuestContext&, uint32_t /*event*/, int32_t speed, uint32_t direction, uint32_t /*operand*/,
                            gp<ObjectRecord> object) {
  const gp<RingTowerWork> w = RingTowerOf(object);
  SetCourseOfFrame(w->direction, w->speed, static_cast<uint32_t>(speed), direction);
  return 1;
}

void RingTowerUpdate(GuestContext& c, gp<ObjectRecord> object) {
  using namespace ring_tower;
  const gp<RingTowerWork> w = RingTowerOf(object);
  const gp<HitEntry> entry(w->hit_target);
  // The count with this frame's hit flashes when odd: the first hit frame
  // shows the flash.
  if ((UnitHitFlash(entry, w->colour, w->hit_count, kCellHitFlags, FlashCount::kAfter) & kCellHitFlags) == 0 &&
      UnitLowStrengthBlink(c, w->strength, w->max_strength)) {
    w->colour = kLowHealthColour;
  }

  const CourseStep step = StepAlong(c, w->direction, w->speed);
  w->pos_x = AddWrap(w->pos_x.get(), step.x);
  w->pos_y = AddWrap(w->pos_y.get(), step.y);
  RideLayer(c, w);

  if (w->pos_y.get() <= kLeaveY) {
    entry->enabled = 0;
    c.Call(sym::EnlistObject, object);
    return;
  }

  for (int k = 0; k < 2; ++k) {
    be<int32_t>& spin = k == 0 ? w->spin_first : w->spin_second;
    spin = AddWrap(spin.get(), kSpinStep[k]);
    if (spin.get() >= kSpinTurn) spin = spin.get() - kSpinTurn;
  }

  switch (w->unfold.get()) {
    case kRingTowerFirstSegment:
      w->extension[0] = AddWrap(w->extension[0].get(), kFirstSegmentStep);
      if (w->extension[0].get() > kFirstSegmentLength) {
        w->extension[0] = kFirstSegmentLength;
        w->unfold = kRingTowerSecondSegment;
      }
      break;
    case kRingTowerSecondSegment:
      w->extension[1] = AddWrap(w->extension[1].get(), kSecondSegmentStep);
      if (w->extension[1].get() > kSecondSegmentLength) {
        w->extension[1] = kSecondSegmentLength;
        w->unfold = kRingTowerUnfolded;
      }
      break;
    default:
      break;
  }
}

void RingTowerDraw(GuestContext& c, gp<ObjectRecord> object) {
  using namespace ring_tower;
  const gp<RingTowerWork> w = RingTowerOf(object);
  const int32_t depth = BaseDrawOrder(object);
  const ScreenPoint at = ToScreen(object, w->pos_x, w->pos_y);
  const int32_t e1 = w->extension[0], e2 = w->extension[1];
  for (const BodySprite& s : kBodySprites) {
    uint32_t id = s.id;
    if (s.spin >= 0) id += static_cast<uint32_t>((s.spin == 0 ? w->spin_first : w->spin_second).get() >> 4);
    int32_t y = AddWrap(at.y, s.dy * kUnit);
    if (s.first_segment) y = AddWrap(y, e1);
    if (s.second_segment) y = AddWrap(y, e2);
    if (const gp<SpriteCommand> sprite = DrawSprite(c, id, at.x, y, depth)) {
      sprite->colour = w->colour.get();
    }
  }
}

// The release gives the hit target back; with the removal queue full it is
// left switched off, so that it never calls the hit routine on a record that
// has gone.
void RingTowerRelease(GuestContext& c, gp<ObjectRecord> object) {
  RetireHitEntry(c, gp<HitEntry>(RingTowerOf(object)->hit_target));
}

// The init and the attacks: the base build's, or the common build's in the
// other seven libraries.
ORVANE_ROUTINE_VERSIONS(sym::RingTowerInit, &BuildDescriptor::ring_tower, &RingTowerInit, &CommonRingTowerInit);
ORVANE_ROUTINE_VERSIONS(sym::RingTowerAttackMode0, &BuildDescriptor::ring_tower, &ring_tower::Attack<0>,
                        &CommonRingTowerAttackMode0);
ORVANE_ROUTINE_VERSIONS(sym::RingTowerAttackMode1, &BuildDescriptor::ring_tower, &ring_tower::Attack<1>,
                        &CommonRingTowerAttackMode1);
ORVANE_ROUTINE_VERSIONS(sym::RingTowerAttackMode2, &BuildDescriptor::ring_tower, &ring_tower::Attack<2>,
                        &CommonRingTowerAttackMode2);
XRT_GUEST_ROUTINE(sym::RingTowerAnimEvent, RingTowerAnimEvent);
XRT_GUEST_ROUTINE(sym::RingTowerUpdate, RingTowerUpdate);
XRT_GUEST_ROUTINE(sym::RingTowerDraw, RingTowerDraw);
XRT_GUEST_ROUTINE(sym::RingTowerRelease, RingTowerRelease);

}  // namespace orvane::module
