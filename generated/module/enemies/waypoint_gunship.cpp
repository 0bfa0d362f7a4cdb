// The waypoint gunship: a gunship with two spawn variants. The launched one
// (started by another object with a speed and direction) drifts down while
// it brakes, then flies up to five legs, each toward a random point in a
// band of the screen, and leaves upwards after the last; the scripted one
// follows its animation script. Both ride the horizontal scroll of their
// layer, trail two exhaust emitters, draw a glow and a 23-frame body, fire
// aimed bursts from two guns by game mode and break up into debris,
// fragments and an explosion when destroyed. Its release is the drift pod's
// (the same body at this type's address).
//
// Index:
//   [records]  the work area
//   [set-up]   the init by variant and game mode, the exhaust emitters
//   [update]   the flash, the motion, the sight rule, the legs, the frames
//   [drawing]  glow and body
//   [firing]   the three attack routines
//   [hits]     the destruction

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/effects/object_emitters.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/first_hit_flash.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/sprites/sprite_pool.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace waypoint_gunship {
namespace {

// ---- [records] -------------------------------------------------------------

// The leg states of the launched variant; the scripted one keeps kNoLegs.
enum LegState : uint16_t { kLaunch = 0, kChoose = 1, kFly = 2, kBrake = 3, kStop = 4, kLeave = 5, kNoLegs = 0xFFFF };

// The legs' bytes and the frame animator's halves are the narrow fields the
// game keeps them in.
struct WaypointWork {
  UnitHead head;
  be<int32_t> speed;
  be<int32_t> direction;  // its low 9 bits are the angle
  be<int32_t> strength, max_strength;
  uint8_t unused_28[8];
  uint8_t legs_left;
  uint8_t stopped;
  be<uint16_t> leg_state;  // LegState
  uint8_t unused_40[2];
  int8_t speed_countdown;
  uint8_t speed_period;  // a speed step every period + 1 updates
  be<int32_t> target_x;  // before the layer's horizontal offset is taken off
  be<int32_t> target_y;
  be<uint16_t> anim_mode;  // 0 not started, 1 opening frames, 2 looping frames
  be<int16_t> anim_countdown;
  be<int16_t> anim_period;
  be<int16_t> anim_frame;  // 0 to 22
  uint8_t unused_60[32];
  be<int32_t> shot_speed;  // the burst's speed base, raised after each shot
  be<uint32_t> right_angle, left_angle;
  be<int32_t> pause_countdown, pause_period;
  be<int32_t> shot_countdown, shot_period;
  be<int32_t> shots_left, shots_per_burst;
  uint8_t unused_128[12];
  // The common build's init loads them with 0, 3, 0, 61, 2 and 7; the base
  // build leaves them 0, and no routine of the type reads them.
  be<int32_t> preset_words[6];
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<int32_t> layer;
  be<int32_t> immunity;  // while non-zero hits do nothing
  be<uint32_t> variant;  // 0 launched, else scripted
  be<uint32_t> hit_target;
  be<uint32_t> killer_word;
  be<uint32_t> killer;
};
XRT_CHECK_OFFSET(WaypointWork, speed, 12);
XRT_CHECK_OFFSET(WaypointWork, strength, 20);
XRT_CHECK_OFFSET(WaypointWork, legs_left, 36);
XRT_CHECK_OFFSET(WaypointWork, stopped, 37);
XRT_CHECK_OFFSET(WaypointWork, leg_state, 38);
XRT_CHECK_OFFSET(WaypointWork, speed_countdown, 42);
XRT_CHECK_OFFSET(WaypointWork, speed_period, 43);
XRT_CHECK_OFFSET(WaypointWork, target_x, 44);
XRT_CHECK_OFFSET(WaypointWork, anim_mode, 52);
XRT_CHECK_OFFSET(WaypointWork, anim_frame, 58);
XRT_CHECK_OFFSET(WaypointWork, shot_speed, 92);
XRT_CHECK_OFFSET(WaypointWork, pause_countdown, 104);
XRT_CHECK_OFFSET(WaypointWork, shots_per_burst, 124);
XRT_CHECK_OFFSET(WaypointWork, preset_words, 140);
XRT_CHECK_OFFSET(WaypointWork, colour, 164);
XRT_CHECK_OFFSET(WaypointWork, layer, 176);
XRT_CHECK_OFFSET(WaypointWork, hit_target, 188);
XRT_CHECK_OFFSET(WaypointWork, killer, 196);
XRT_CHECK_SIZE(WaypointWork, 200);

gp<WaypointWork> WaypointWorkOf(gp<ObjectRecord> object) { return gp<WaypointWork>(object->work_address); }

constexpr UnitBox kWaypointBox{28, 28, 16, 28};
constexpr uint32_t kWaypointBoxFlags = 1;
constexpr int32_t kWaypointDepth = 136;
constexpr int32_t kTopSpeed = 20;
constexpr uint32_t kFrames = 23;

int32_t WaypointRandom(GuestContext& c, uint32_t n) {
  return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n));
}

int32_t LayerOffset(const GuestContext& c, const WaypointWork& w) {
  return GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(w.layer.get())).get();
}

// ---- [set-up] --------------------------------------------------------------

// The burst words by game mode (mode 0's pause follows the level); the
// player-state byte set gives the longer bursts and the tougher hull.
struct WaypointModeRow {
  int32_t shot_period, first_pause, pause_period;
  int32_t shots_held, shots_free;
  CodeSymbol attack;
};
constexpr int32_t kHullHeld = 1598, kHullFree = 2048;
constexpr int32_t kCommonMode2Shots = 5;

}  // namespace

// The two exhaust emitters 24 pixels to either side, blowing along the
// gunship's direction plus half a turn less and more 24 units.
void WaypointGunshipAttachEffects(GuestContext& c, gp<ObjectRecord> object) {
  constexpr int32_t kSides[] = {-24 * kUnit, 24 * kUnit};
  constexpr int32_t kAngles[] = {232, 280};
  const gp<WaypointWork> w = WaypointWorkOf(object);
  const int32_t depth = BaseDrawOrder(object);
  for (size_t k = 0; k < 2; ++k) {
    xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(EmitterParameters));
    const gp<EmitterParameters> p = frame.Alloc<EmitterParameters>(1);
    p->sprite_set = 3;
    p->follow = UnitXAddress(gp<UnitHead>(w.address()));
    p->offset_x = kSides[k];
    p->priority = SubWrap(depth, 1);
    p->particle_priority = depth;
    p->angle_word = w.address() + offsetof(WaypointWork, direction);
    p->base_angle = kAngles[k];
    c.Call<uint32_t>(sym::AddObjectEmitter, object, p);
  }
}

namespace {

// The set-up of both builds: the common build's never reads the player-state
// byte (it sets the gunship up as with the byte set, with five shots a
// burst in mode 2), takes its number of boxes from the library and loads
// six preset words the base build leaves 0.
void SetUpWaypointGunship(GuestContext& c, gp<ObjectRecord> object, bool common) {
  // Without room in the heap or a hit target the object is enlisted and
  // the init goes no further. The record's link word stays as the spawner
  // gave it: the death fragments are linked to the kill with it.
  const gp<UnitHead> head = TakeUnitWork(c, object, sizeof(WaypointWork), kUnitWorkTag, ScoreLink::kKeep);
  if (!head) return;
  const gp<WaypointWork> work(head.address());
  WaypointWork& w = *work;
  const uint32_t boxes = common ? Build().waypoint_gunship_boxes : 2;
  const gp<HitEntry> entry =
      GiveUnitHitTarget(c, object, head, boxes, 0, sym::WaypointGunshipOnHit, kWaypointBox, 0);
  w.hit_target = entry.address();
  if (!entry) return;
  LayoutCell(entry, 0)->params.flags = kWaypointBoxFlags;

  w.variant = object->spawn_word_b.get();
  object->draw_order = kWaypointDepth;
  w.head.x = object->x.get();
  w.head.y = object->y.get();

  if (w.variant != 0) {
    StartScriptNow(c, object, sym::WaypointGunshipAnimEvent);
    w.leg_state = kNoLegs;
  } else {
    // The launch speed and direction its starter handed on.
    w.speed = static_cast<int32_t>(SpawnParameter(object, 3).get());
    w.direction = static_cast<int32_t>(SpawnParameter(object, 4).get());
    w.speed_countdown = 0;
    w.speed_period = 2;
  }

  if (common) {
    constexpr int32_t kPresetWords[] = {0, 3, 0, 61, 2, 7};
    for (size_t k = 0; k < std::size(kPresetWords); ++k) w.preset_words[k] = kPresetWords[k];
  }
  w.immunity = 0;
  w.layer = LayerIndex(object);
  WaypointGunshipAttachEffects(c, object);

  w.legs_left = 5;
  object->second_update = c.Address(sym::WaypointGunshipFireMode0);
  static constexpr WaypointModeRow kModes[] = {
      {2, 40, 0, 2, 4, sym::WaypointGunshipFireMode0},
      {2, 40, 48, 4, 6, sym::WaypointGunshipFireMode1},
      {2, 40, 48, 1, 2, sym::WaypointGunshipFireMode2},
  };
  const uint32_t mode = GameBlock::Current(c)->mode.get();
  if (mode < 3) {
    const WaypointModeRow& row = kModes[mode];
    const bool held = !common && PlayerStateHoldsFire(c);
    w.shot_period = row.shot_period;
    w.pause_countdown = row.first_pause;
    w.pause_period = row.pause_period;
    // Mode 0's pause shortens as the level rises, by 5 more with the byte set.
    if (mode == 0) {
      const auto r = static_cast<int32_t>((Word(c, sym::DifficultyLevel).get() >> 3) & 0x0FFFFFFF);
      w.pause_period = SubWrap(held ? 69 : 64, r);
    }
    w.shots_per_burst = common && mode == 2 ? kCommonMode2Shots : held ? row.shots_held : row.shots_free;
    w.strength = held ? kHullHeld : kHullFree;
    object->second_update = c.Address(row.attack);
  }
  w.max_strength = w.strength.get();

  SetClassRoutines(c, object, sym::WaypointGunshipUpdate, sym::WaypointGunshipDraw, sym::WaypointGunshipRelease);
}

void WaypointGunshipInit(GuestContext& c, gp<ObjectRecord> object) { SetUpWaypointGunship(c, object, false); }
void CommonWaypointGunshipInit(GuestContext& c, gp<ObjectRecord> object) { SetUpWaypointGunship(c, object, true); }

}  // namespace

// The script's course: an angle of 512 or more (or a speed of 0) stops the
// gunship.
uint32_t WaypointGunshipAnimEvent(GuestContext&, uint32_t, int32_t speed, uint32_t angle, uint32_t,
                                  gp<ObjectRecord> object) {
  WaypointWork& w = *WaypointWorkOf(object);
  SetCourseOfFrame(w.direction, w.speed, static_cast<uint32_t>(speed), angle);
  if (w.speed == 0) w.stopped = 1;
  return 1;
}

// ---- [update] --------------------------------------------------------------

namespace {

// The gunship is in sight 16 pixels further out than most units: -32 < y <
// 352 and -72 < x < 312 pixels, x moved by its layer's horizontal offset.
bool WaypointInSight(const GuestContext& c, const WaypointWork& w) {
  constexpr int32_t kTop = -32 * kUnit, kBottom = 352 * kUnit, kLeft = -72 * kUnit, kRight = 312 * kUnit;
  const int32_t x = AddWrap(w.head.x.get(), LayerOffset(c, w));
  const int32_t y = w.head.y;
  return kTop < y && y < kBottom && kLeft < x && x < kRight;
}

// One tick of the speed-step countdown: true when the speed steps.
bool SpeedStepDue(WaypointWork& w) {
  w.speed_countdown = static_cast<int8_t>(w.speed_countdown - 1);
  if (w.speed_countdown >= 0) return false;
  w.speed_countdown = static_cast<int8_t>(w.speed_period);
  return true;
}

// A speed step down; true once the speed has run out (it is then 0).
bool BrakeStep(WaypointWork& w) {
  if (!SpeedStepDue(w)) return false;
  w.speed = SubWrap(w.speed, 1);
  if (w.speed > 0) return false;
  w.speed = 0;
  return true;
}

// A speed step up to the top speed; true when it stepped.
bool SpeedUpStep(WaypointWork& w) {
  if (!SpeedStepDue(w)) return false;
  w.speed = AddWrap(w.speed, 1);
  if (w.speed > kTopSpeed) w.speed = kTopSpeed;
  return true;
}

// The next leg's target: x 120 pixels plus 40 to 88 either way in steps of
// 8, y 216 to 264 pixels; the gunship turns toward it once.
void ChooseTarget(GuestContext& c, gp<ObjectRecord> object, WaypointWork& w) {
  constexpr int32_t kStep = 8 * kUnit, kNearest = 40 * kUnit;
  object->script_running = 0;
  int32_t d = MulWrap(SubWrap(WaypointRandom(c, 22), 11), kStep);
  if (d < kNearest && d > -kNearest) d = d >= 0 ? kNearest : -kNearest;
  w.target_x = AddWrap(120 * kUnit, d);
  const int32_t r = WaypointRandom(c, 6);
  w.speed = 0;
  w.speed_countdown = 0;
  w.speed_period = 1;
  w.target_y = MulWrap(AddWrap(r, 27), kStep);
  w.direction = static_cast<int32_t>(c.Call<uint32_t>(sym::AngleStep, SubWrap(w.target_x, LayerOffset(c, w)),
                                                      w.target_y.get(), w.head.x.get(), w.head.y.get()) &
                                     0xFFFF);
  w.leg_state = kFly;
}

// Close enough to the target to brake: the distance max + min / 2 of the
// two axes' spans is below 32 pixels.
bool NearTarget(const GuestContext& c, const WaypointWork& w) {
  const int32_t dx = SubWrap(SubWrap(w.target_x, LayerOffset(c, w)), w.head.x);
  const int32_t dy = SubWrap(w.target_y, w.head.y);
  const uint32_t ax = dx < 0 ? 0u - static_cast<uint32_t>(dx) : static_cast<uint32_t>(dx);
  const uint32_t ay = dy < 0 ? 0u - static_cast<uint32_t>(dy) : static_cast<uint32_t>(dy);
  const auto longer = static_cast<int32_t>(ax > ay ? ax : ay);
  const auto shorter = static_cast<int32_t>(ax > ay ? ay : ax);
  return AddWrap(longer, shorter / 2) < 32 * kUnit;
}

void FlyLegs(GuestContext& c, gp<ObjectRecord> object, WaypointWork& w) {
  switch (w.leg_state.get()) {
    case kLaunch:
      // The launch never counts as having been in sight.
      w.seen = 0;
      w.head.y = AddWrap(w.head.y.get(), kUnit / 4);
      if (BrakeStep(w)) {
        w.stopped = 1;
        w.leg_state = kChoose;
      }
      return;
    case kChoose:
      if (w.stopped != 0) ChooseTarget(c, object, w);
      return;
    case kFly:
      SpeedUpStep(w);
      if (NearTarget(c, w)) {
        w.speed_countdown = 0;
        w.speed_period = 2;
        w.leg_state = kBrake;
      }
      return;
    case kBrake:
      if (BrakeStep(w)) w.leg_state = kStop;
      return;
    case kStop:
      w.legs_left = static_cast<uint8_t>(w.legs_left - 1);
      if (Word(c, sym::EnemyDefeatWord) != 0 || Word(c, sym::SpawnVetoWord) != 0) w.legs_left = 0;
      if (static_cast<int8_t>(w.legs_left) > 0) {
        w.leg_state = kChoose;
      } else {
        w.direction = 0;
        w.leg_state = kLeave;
      }
      // The leave state's step runs in this same update, also before
      // another leg.
      [[fallthrough]];
    case kLeave:
      if (SpeedUpStep(w)) w.seen = 1;
      return;
    default:
      return;
  }
}

// Frames 0 to 14 once, then 15 to 22 in a loop, each for period + 1
// updates.
void AnimateBody(WaypointWork& w) {
  if (w.anim_mode == 0) {
    w.anim_period = 2;
    w.anim_countdown = 2;
    w.anim_mode = 1;
  }
  if (w.anim_mode != 1 && w.anim_mode != 2) return;
  w.anim_countdown = static_cast<int16_t>(w.anim_countdown - 1);
  if (w.anim_countdown >= 0) return;
  w.anim_countdown = w.anim_period.get();
  w.anim_frame = static_cast<int16_t>(w.anim_frame + 1);
  if (w.anim_mode == 1 && w.anim_frame == 14) w.anim_mode = 2;
  if (w.anim_mode == 2 && w.anim_frame == kFrames) w.anim_frame = 15;
}

}  // namespace

void WaypointGunshipUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<WaypointWork> work = WaypointWorkOf(object);
  WaypointWork& w = *work;
  const gp<HitEntry> entry(w.hit_target);
  TintFromFirstHitFrame(c, entry, w.colour, w.hit_count, w.strength, w.max_strength);

  const CourseStep step = StepAlong(c, w.direction, w.speed);
  w.head.x = AddWrap(w.head.x.get(), step.x);
  w.head.y = AddWrap(w.head.y.get(), step.y);
  if (!ModulePaused(c)) {
    w.head.x = AddWrap(w.head.x.get(), GameBlock::Current(c).layer_step(static_cast<uint32_t>(w.layer.get())).get());
  }

  if (WaypointInSight(c, w)) {
    w.seen = 1;
  } else if (w.seen != 0) {
    entry->enabled = 0;
    c.Call(sym::EnlistObject, object);
    return;
  }

  if (w.immunity != 0) w.immunity = SubWrap(w.immunity, 1);
  FlyLegs(c, object, w);
  AnimateBody(w);
}

// ---- [drawing] -------------------------------------------------------------

namespace {

struct FrameOffset {
  int8_t x, y;  // pixels
};

}  // namespace

void WaypointGunshipDraw(GuestContext& c, gp<ObjectRecord> object) {
  constexpr uint32_t kGlowSprite = 15804, kGlowMode = 0x02060000, kGlowColour = 0x00C0C0C0;
  const WaypointWork& w = *WaypointWorkOf(object);
  const int32_t depth = BaseDrawOrder(object);
  const int32_t x = w.head.x, y = w.head.y;
  const gp<SpriteCommand> glow(c.Call<uint32_t>(sym::DrawSpriteById, BuildSpriteId(kGlowSprite), AddWrap(x, 24 * kUnit),
                                                SubWrap(y, 96 * kUnit), SubWrap(depth, 1)));
  FlagSprite(c, glow, kGlowMode, kGlowColour);

  const int32_t f = w.anim_frame;
  const FrameOffset offset = gp<FrameOffset>(c.Address(sym::WaypointGunshipFrameOffsets))[f];
  const uint32_t id = gp<be<uint32_t>>(c.Address(sym::WaypointGunshipFrameSprites))[f].get();
  const gp<SpriteCommand> body(
      c.Call<uint32_t>(sym::DrawSpriteById, id, AddWrap(x, offset.x * kUnit), AddWrap(y, offset.y * kUnit), depth));
  if (body) body->colour = w.colour.get();
}

// The third character's draw: its own glow sprite, and a tinted halo over
// the body at the body's frame.
void AmbrelDrawHaloEnemy(GuestContext& c, gp<ObjectRecord> object) {
  constexpr uint32_t kGlowSprite = 15823, kGlowMode = 0x02060000, kGlowColour = 0x00C0C0C0;
  constexpr uint32_t kHaloSprite = 396, kHaloMode = 0x0221C000, kHaloColour = 0x00C02020;
  const WaypointWork& w = *WaypointWorkOf(object);
  const int32_t depth = BaseDrawOrder(object);
  const int32_t x = w.head.x, y = w.head.y;
  const int32_t f = w.anim_frame;
  FlagSprite(c,
             gp<SpriteCommand>(c.Call<uint32_t>(sym::DrawSpriteById, kGlowSprite, AddWrap(x, 24 * kUnit),
                                                SubWrap(y, 96 * kUnit), SubWrap(depth, 1))),
             kGlowMode, kGlowColour);
  FlagSprite(c,
             gp<SpriteCommand>(c.Call<uint32_t>(sym::DrawSpriteById, static_cast<uint32_t>(AddWrap(kHaloSprite, f)),
                                                x, y, depth)),
             kHaloMode, kHaloColour);
  const FrameOffset offset = gp<FrameOffset>(c.Address(sym::WaypointGunshipFrameOffsets))[f];
  const uint32_t id = gp<be<uint32_t>>(c.Address(sym::WaypointGunshipFrameSprites))[f].get();
  const gp<SpriteCommand> body(
      c.Call<uint32_t>(sym::DrawSpriteById, id, AddWrap(x, offset.x * kUnit), AddWrap(y, offset.y * kUnit), depth));
  if (body) body->colour = w.colour.get();
}

// ---- [firing] --------------------------------------------------------------

namespace {

// One shot of a burst: the gun it leaves from, its kind, its speed below
// the burst's speed base, the gun angle it follows and a turn off it; fans
// go three ways (`ways` apart by `spacing`).
enum class Gun : uint8_t { kRight, kLeft, kCentre };
struct BurstShot {
  Gun gun;
  uint32_t kind;
  int32_t speed_below;
  Gun aim;
  int32_t turn;
  bool fan;
  int32_t spacing;
};

struct BurstRule {
  int32_t speed_base, speed_rise;
  int32_t held_delay;  // added to the shot period while the byte is 0
  BurstShot held[3];   // player-state byte 0
  size_t held_count;
  BurstShot free[3];
  size_t free_count;
};

constexpr BurstRule kBurstRules[] = {
    {4,
     3,
     25,
     {{Gun::kRight, 58, 20, Gun::kRight, 0, false, 0}, {Gun::kLeft, 58, 20, Gun::kLeft, 0, false, 0}},
     2,
     {{Gun::kRight, 58, 0, Gun::kRight, 0, false, 0}, {Gun::kLeft, 58, 0, Gun::kLeft, 0, false, 0}},
     2},
    {5,
     2,
     0,
     {{Gun::kRight, 15, 8, Gun::kRight, 0, false, 0}, {Gun::kLeft, 15, 8, Gun::kLeft, 0, false, 0}},
     2,
     {{Gun::kRight, 15, 8, Gun::kRight, 0, false, 0},
      {Gun::kLeft, 15, 8, Gun::kLeft, 0, false, 0},
      {Gun::kCentre, 18, 0, Gun::kRight, 0, false, 0}},
     3},
    {5,
     2,
     10,
     {{Gun::kRight, 15, 16, Gun::kRight, -6, true, -8},
      {Gun::kLeft, 15, 16, Gun::kLeft, 6, true, -8},
      {Gun::kCentre, 18, 10, Gun::kRight, 0, false, 0}},
     3,
     {{Gun::kRight, 15, 6, Gun::kRight, -6, true, -14},
      {Gun::kLeft, 15, 6, Gun::kLeft, 6, true, -14},
      {Gun::kCentre, 18, 0, Gun::kRight, 0, false, 0}},
     3},
};
constexpr uint32_t kFanWays = 2;

template <uint32_t kMode>
void WaypointGunshipFire(GuestContext& c, gp<ObjectRecord> object) {
  constexpr int32_t kGunSide = 10 * kUnit, kGunDrop = 16 * kUnit, kLowestFiring = 112 * kUnit;
  const BurstRule& rule = kBurstRules[kMode];
  WaypointWork& w = *WaypointWorkOf(object);
  if constexpr (kMode == 0) {
    be<uint32_t>& chain = Word(c, sym::ChainModeCounter);
    chain = chain.get() + 250;
    be<uint32_t>& marker = Word(c, sym::ArrivalMarkerCounter);
    marker = marker.get() + 200;
  }

  if (w.shots_left == 0) {
    w.pause_countdown = SubWrap(w.pause_countdown, 1);
    if (w.pause_countdown < 0) {
      w.pause_countdown = w.pause_period.get();
      w.shots_left = w.shots_per_burst.get();
    }
    return;
  }
  w.shot_countdown = SubWrap(w.shot_countdown, 1);
  if (w.shot_countdown >= 0) return;
  const bool held = PlayerStateHoldsFire(c);
  w.shot_countdown = AddWrap(w.shot_period, held ? rule.held_delay : 0);

  const int32_t x = w.head.x, y = w.head.y;
  if (y > kLowestFiring) {
    const int32_t gun_x[] = {AddWrap(x, kGunSide), SubWrap(x, kGunSide), x};
    const int32_t gy = SubWrap(y, kGunDrop);
    const uint32_t right = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, gun_x[0], gy);
    const uint32_t left = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, gun_x[1], gy);
    if (w.shots_left == w.shots_per_burst) {
      w.right_angle = right;
      w.left_angle = left;
      w.shot_speed = rule.speed_base;
    }
    // Both guns turn toward the right gun's aim.
    w.right_angle = c.Call<uint32_t>(sym::TurnAngleToward, right, w.right_angle.get(), 2u);
    w.left_angle = c.Call<uint32_t>(sym::TurnAngleToward, right, w.left_angle.get(), 2u);

    const int32_t base = w.shot_speed;
    const BurstShot* shots = held ? rule.held : rule.free;
    const size_t count = held ? rule.held_count : rule.free_count;
    for (size_t k = 0; k < count; ++k) {
      const BurstShot& s = shots[k];
      const int32_t from_x = gun_x[static_cast<size_t>(s.gun)];
      const int32_t speed = SubWrap(base, s.speed_below);
      const uint32_t angle =
          (s.aim == Gun::kLeft ? w.left_angle.get() : w.right_angle.get()) + static_cast<uint32_t>(s.turn);
      if (s.fan) {
        c.Call(sym::FireEnemyBulletVariant5, object, s.kind, from_x, gy, speed, angle, kFanWays,
               static_cast<uint32_t>(s.spacing), 0u);
      } else {
        FireUnitShot(c, object, {.kind = s.kind, .x = from_x, .y = gy, .speed = speed, .angle = angle});
      }
    }
    w.shot_speed = AddWrap(w.shot_speed, rule.speed_rise);
  }
  // A shot from too high up is skipped but counted.
  w.shots_left = SubWrap(w.shots_left, 1);
}

// The common build's bursts: the shots of the byte-set rule, each bullet
// taken straight from the pool with a template of which only the owner is
// set. The no-fire word, read once a shot, holds back the plain bullets;
// mode 2's two side bullets are filled in place as two-way speed-step
// bullets and taken even while it is set.
constexpr uint8_t kSideBulletState = 2;
constexpr uint16_t kSideWays = 2;
constexpr int16_t kSideStep = -14;

uint32_t TakeBurstBullet(GuestContext& c, uint32_t kind, int32_t x, int32_t y, int32_t speed, uint32_t angle) {
  return c.Call<uint32_t>(sym::AllocBullet, kind & 0xFF, x, y,
                          static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(speed))), angle);
}

template <uint32_t kMode>
void CommonWaypointGunshipFire(GuestContext& c, gp<ObjectRecord> object) {
  constexpr int32_t kGunSide = 10 * kUnit, kGunDrop = 16 * kUnit, kLowestFiring = 112 * kUnit;
  const BurstRule& rule = kBurstRules[kMode];
  WaypointWork& w = *WaypointWorkOf(object);
  if constexpr (kMode == 0) {
    be<uint32_t>& chain = Word(c, sym::ChainModeCounter);
    chain = chain.get() + 250;
    be<uint32_t>& marker = Word(c, sym::ArrivalMarkerCounter);
    marker = marker.get() + 200;
  }

  if (w.shots_left == 0) {
    w.pause_countdown = SubWrap(w.pause_countdown, 1);
    if (w.pause_countdown < 0) {
      w.pause_countdown = w.pause_period.get();
      w.shots_left = w.shots_per_burst.get();
    }
    return;
  }
  w.shot_countdown = SubWrap(w.shot_countdown, 1);
  if (w.shot_countdown >= 0) return;
  w.shot_countdown = w.shot_period.get();

  const int32_t x = w.head.x, y = w.head.y;
  if (y > kLowestFiring) {
    const int32_t gun_x[] = {AddWrap(x, kGunSide), SubWrap(x, kGunSide), x};
    const int32_t gy = SubWrap(y, kGunDrop);
    const uint32_t right = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, gun_x[0], gy);
    const uint32_t left = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, gun_x[1], gy);
    if (w.shots_left == w.shots_per_burst) {
      w.right_angle = right;
      w.left_angle = left;
      w.shot_speed = rule.speed_base;
    }
    // Both guns turn toward the right gun's aim.
    w.right_angle = c.Call<uint32_t>(sym::TurnAngleToward, right, w.right_angle.get(), 2u);
    w.left_angle = c.Call<uint32_t>(sym::TurnAngleToward, right, w.left_angle.get(), 2u);

    const bool no_fire = Word(c, sym::NoFireTimer).get() != 0;
    xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
    const gp<BulletTemplate> shot = frame.Alloc<BulletTemplate>();
    shot->owner = object.address();

    const int32_t base = w.shot_speed;
    for (size_t k = 0; k < rule.free_count; ++k) {
      const BurstShot& s = rule.free[k];
      if (!s.fan && no_fire) continue;
      const int32_t from_x = gun_x[static_cast<size_t>(s.gun)];
      const int32_t speed = SubWrap(base, s.speed_below);
      const uint32_t angle =
          (s.aim == Gun::kLeft ? w.left_angle.get() : w.right_angle.get()) + static_cast<uint32_t>(s.turn);
      const gp<BulletRequest> bullet(TakeBurstBullet(c, s.kind, from_x, gy, speed, angle));
      if (!bullet) continue;
      if (s.fan) {
        bullet->state = kSideBulletState;
        bullet->speed_steps = kSideWays;
        bullet->speed_increment = kSideStep;
        bullet->has_template = 1;
        bullet->bullet_template = *shot;
      } else {
        c.Call(sym::CopyBulletTemplate, bullet, shot);
      }
    }
    w.shot_speed = AddWrap(w.shot_speed, rule.speed_rise);
  }
  w.shots_left = SubWrap(w.shots_left, 1);
}

}  // namespace

// ---- [hits] ----------------------------------------------------------------

namespace {

// A fragment's start: its place off the gunship, kind, depth, whether it
// takes a random direction (r - 16 for r = 0 to 31) or a fixed one, its
// speed, and the words it is given (-1: left as spawned).
struct FragmentRow {
  int32_t dx, dy;  // pixels
  uint32_t kind;
  int32_t depth;
  bool launched;
  bool random_direction;
  int32_t speed, direction;
  int32_t start_delay, alpha, flags;
};
constexpr FragmentRow kFragments[] = {
    {16, -20, 4, 128, true, true, 6, 0, 6, 192, 2},      {-16, -18, 5, 128, true, true, 6, 0, 6, 192, 2},
    {18, -44, 5, 129, true, true, 6, 0, 3, 176, 2},      {32, -4, 2, 129, true, false, 5, 96, 3, 160, 2},
    {-32, -32, 2, 129, true, false, 3, 432, -1, 128, 2}, {0, -8, 6, 130, false, false, 0, 0, -1, 192, 10},
};
constexpr size_t kLastFragment = 5;
constexpr uint32_t kKillPoints = 5360;

// Whether the hit destroys the gunship: no damage while the immunity word is
// set, and, where the library's routine looks, none once the durability is
// already spent; the killing hit's attribution is kept. The other
// libraries' hit routine is given two ways. The gunship's own account says
// that every library but the first character's normal style runs this
// routine, with its test of spent durability; the common build's account
// of its own routine, library by library, gives the second, third and
// fourth characters its steps with the base build's forms where its list
// of differences names them, and that routine looks only at the immunity
// word. The by-library account names these libraries and this routine one
// by one, so it holds: there a hit on a gunship whose durability is 0 or
// below still takes its damage and destroys it.
bool GunshipHitIsFatal(gp<ObjectRecord> object, gp<HitRecord> hit, WaypointWork& w) {
  if (w.immunity != 0) return false;
  if (Build().waypoint_gunship_spent_hits_pass && w.strength <= 0) return false;
  w.strength = SubWrap(w.strength, hit->damage.get());
  if (w.strength > 0) return false;
  TakeKillAttribution(object, hit, w.killer_word, w.killer);
  return true;
}
}  // namespace

uint32_t WaypointGunshipOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<WaypointWork> work) {
  WaypointWork& w = *work;
  const gp<ObjectRecord> object(w.head.owner);
  if (!GunshipHitIsFatal(object, hit, w)) return 1;

  c.Call(sym::PushSoundCommandC, 5u, 91u, 60u, 33u);

  const int32_t x = w.head.x, y = w.head.y;
  const int32_t depth = BaseDrawOrder(object);
  for (int k = 0; k < 2; ++k) {
    SetSpawnPosition(c, x, y);
    c.Call<uint32_t>(sym::SpawnPooledEffect, 8u + c.Call<uint32_t>(sym::RandomInt, 1u), AddWrap(depth, 1));
  }
  for (int k = 0; k < 2; ++k) {
    SetSpawnPosition(c, x, y);
    c.Call<uint32_t>(sym::SpawnPooledEffect, 8u, 131u);
  }

  for (size_t k = 0; k < std::size(kFragments); ++k) {
    const FragmentRow& row = kFragments[k];
    SetSpawnPosition(c, AddWrap(x, row.dx * kUnit), AddWrap(y, row.dy * kUnit));
    if (k == kLastFragment) {
      CreationWords& spawn = Creation(c);
      spawn.number = static_cast<uint32_t>(row.depth);
      spawn.kind = row.kind;
    }
    const gp<DelayedEffectRecord> fragment(c.Call<uint32_t>(sym::SpawnDelayedEffect, row.kind, row.depth));
    if (row.launched) {
      const int32_t direction = row.random_direction ? WaypointRandom(c, 31) - 16 : row.direction;
      c.Call<uint32_t>(sym::SetVelocityFromAngle, fragment, row.speed, direction);
    }
    if (fragment) {
      if (row.start_delay >= 0) fragment->start_delay = row.start_delay;
      fragment->alpha = row.alpha;
      fragment->flags = row.flags;
    }
    LinkEffectToKill(c, fragment, object, w.killer_word, w.killer);
  }

  AwardKill(c, object, hit, kKillPoints);
  gp<HitEntry>(w.hit_target)->enabled = 0;
  if (w.killer_word == 0) SpawnClosingEffect(c, x, y, Build().end_effect_value);
  c.Call(sym::EnlistObject, object);
  return 0;
}

// The first character's normal style's destruction: no damage while the
// immunity word is set; the killing hit keeps the attacker's value (its
// chain word) and the attacker in the work area and the attacker's two
// depth words in the object; the fragments are linked to the attacker
// through the common link, the score goes by the hit alone, and a kill
// without a chain leaves the explosion of effect 125. A fragment the pool
// could not start gets no course and no fields (its random turn is drawn
// all the same); the link is still called and does nothing for it.
constexpr uint32_t kCommonEndEffect = 125;
constexpr uint32_t kDebrisKind = 8, kLastDebrisId = 131;

uint32_t CommonWaypointGunshipOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<WaypointWork> work) {
  WaypointWork& w = *work;
  const gp<ObjectRecord> object(w.head.owner);
  if (!GunshipHitIsFatal(object, hit, w)) return 1;

  c.Call(sym::PushSoundCommandC, 5u, 91u, 60u, 33u);

  const int32_t x = w.head.x, y = w.head.y;
  const int32_t n = AddWrap(object->draw_order.get(), object->draw_order_offset.get());
  for (int k = 0; k < 2; ++k) {
    SetSpawnPosition(c, x, y);
    c.Call(sym::ObjectCommonStep, kDebrisKind + c.Call<uint32_t>(sym::RandomInt, 1u), AddWrap(n, 1));
  }
  for (int k = 0; k < 2; ++k) {
    SetSpawnPosition(c, x, y);
    c.Call(sym::ObjectCommonStep, kDebrisKind, kLastDebrisId);
  }

  for (size_t k = 0; k < std::size(kFragments); ++k) {
    const FragmentRow& row = kFragments[k];
    SetSpawnPosition(c, AddWrap(x, row.dx * kUnit), AddWrap(y, row.dy * kUnit));
    if (k == kLastFragment) {
      CreationWords& spawn = Creation(c);
      spawn.number = static_cast<uint32_t>(row.depth);
      spawn.kind = row.kind;
    }
    const gp<DelayedEffectRecord> fragment(c.Call<uint32_t>(sym::ObjectHitTest, row.kind, row.depth));
    if (row.launched) {
      const int32_t direction = row.random_direction ? WaypointRandom(c, 31) - 16 : row.direction;
      if (fragment) c.Call<uint32_t>(sym::SetVelocityFromAngle, fragment, row.speed, direction);
    }
    if (fragment) {
      if (row.start_delay >= 0) fragment->start_delay = row.start_delay;
      fragment->alpha = row.alpha;
      fragment->flags = row.flags;
    }
    LinkKillByKillerWords(c, fragment, w.killer_word.get(), w.killer.get());
  }

  AwardKill(c, object, hit, kKillPoints);
  gp<HitEntry>(w.hit_target)->enabled = 0;
  if (w.killer_word == 0) SpawnClosingEffect(c, x, y, kCommonEndEffect);
  c.Call(sym::EnlistObject, object);
  return 0;
}

XRT_GUEST_ROUTINE(sym::WaypointGunshipAnimEvent, WaypointGunshipAnimEvent);
XRT_GUEST_ROUTINE(sym::WaypointGunshipAttachEffects, WaypointGunshipAttachEffects);
XRT_GUEST_ROUTINE(sym::WaypointGunshipUpdate, WaypointGunshipUpdate);
// The other libraries' set-up and attacks are the common build's, and so is
// the first character's normal style's hit routine; the third character's
// draw is a routine of its own, with its halo.
ORVANE_ROUTINE_VERSIONS(sym::WaypointGunshipDraw, &BuildDescriptor::waypoint_gunship_draw, &WaypointGunshipDraw,
                        &AmbrelDrawHaloEnemy);
ORVANE_ROUTINE_VERSIONS(sym::WaypointGunshipFireMode2, &BuildDescriptor::waypoint_gunship_set_up,
                        &WaypointGunshipFire<2>, &CommonWaypointGunshipFire<2>);
ORVANE_ROUTINE_VERSIONS(sym::WaypointGunshipFireMode1, &BuildDescriptor::waypoint_gunship_set_up,
                        &WaypointGunshipFire<1>, &CommonWaypointGunshipFire<1>);
ORVANE_ROUTINE_VERSIONS(sym::WaypointGunshipFireMode0, &BuildDescriptor::waypoint_gunship_set_up,
                        &WaypointGunshipFire<0>, &CommonWaypointGunshipFire<0>);
ORVANE_ROUTINE_VERSIONS(sym::WaypointGunshipOnHit, &BuildDescriptor::waypoint_gunship_hit, &WaypointGunshipOnHit,
                        &CommonWaypointGunshipOnHit);
ORVANE_ROUTINE_VERSIONS(sym::WaypointGunshipInit, &BuildDescriptor::waypoint_gunship_set_up, &WaypointGunshipInit,
                        &CommonWaypointGunshipInit);

}  // namespace waypoint_gunship
}  // namespace orvane::module
