// The swarm drone: a small, fast enemy that launchers and other drones
// start. It cruises off invulnerable, homes in on its player once every
// player is far, brakes and flees when one comes close, then turns back to
// its launch direction and from then on can be hit and fires. While it has
// offspring left it starts one more drone every 65 frames. It watches its
// parent: a destroyed parent makes it burst with the parent's kill
// attribution, a parent that leaves or has gone lets it fly on alone. At
// most 80 drones live at once.
//
// Sections: set-up · update · motion · offspring and firing · hit and
// bursts · drawing · release.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/object_emitters.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/core_children.h"
#include "generated/module/enemies/dropping_launcher.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/sprites/sprite_pool.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace swarm_drone {
namespace {

enum DroneMotion : int32_t { kCruise = 0, kReturn = 1, kChase = 2, kBrake = 3, kFlee = 4 };

struct SwarmDroneWork {
  static constexpr uint32_t kSize = 200;

  be<uint32_t> parent_work;
  be<uint32_t> parent;
  be<uint32_t> detached;  // 1 once the parent is no longer watched
  UnitHead head;
  be<int32_t> speed;      // 1/16 pixel a frame
  be<int32_t> direction;  // low 9 bits used
  be<int32_t> motion_state;
  be<int32_t> speed_delay, speed_period;
  be<int32_t> flee_timer;
  be<int32_t> return_direction;
  be<uint32_t> follow_layer;
  be<int32_t> approaches_left;
  be<int32_t> children_left;
  be<uint32_t> child_parameter;
  be<uint32_t> firing;
  be<uint32_t> tinted;
  be<int32_t> fire_delay, fire_interval;
  be<int32_t> bullet_speed;
  be<int32_t> child_delay, child_period;
  be<int32_t> sprite_row, row_delay, row_period;
  be<int32_t> column_delay, column_period, sprite_column;
  be<int32_t> strength, max_strength;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<uint32_t> layer;
  be<uint32_t> attach_key;
  be<uint32_t> game_mode;
  be<uint32_t> killer_word;
  be<uint32_t> killer;
  be<uint32_t> hit_target;
  uint8_t unused_164[kSize - 164];
};
XRT_CHECK_OFFSET(SwarmDroneWork, head, 12);
XRT_CHECK_OFFSET(SwarmDroneWork, speed, 24);
XRT_CHECK_OFFSET(SwarmDroneWork, flee_timer, 44);
XRT_CHECK_OFFSET(SwarmDroneWork, children_left, 60);
XRT_CHECK_OFFSET(SwarmDroneWork, fire_delay, 76);
XRT_CHECK_OFFSET(SwarmDroneWork, sprite_row, 96);
XRT_CHECK_OFFSET(SwarmDroneWork, sprite_column, 116);
XRT_CHECK_OFFSET(SwarmDroneWork, strength, 120);
XRT_CHECK_OFFSET(SwarmDroneWork, seen, 136);
XRT_CHECK_OFFSET(SwarmDroneWork, game_mode, 148);
XRT_CHECK_OFFSET(SwarmDroneWork, hit_target, 160);
XRT_CHECK_SIZE(SwarmDroneWork, SwarmDroneWork::kSize);

// The words of the start block the drone reads.
constexpr uint32_t kDepthWord = 3, kReturnWord = 4, kChildParameterWord = 5, kModeWord = 6, kSpeedFactorWord = 7,
                   kChildrenWord = 8, kParentWord = 9;

constexpr int32_t kMaxDrones = 80;
constexpr int32_t kStrength = 84;
constexpr UnitBox kBox{18, 18, 18, 18};
constexpr int32_t kCruiseSpeed = 16, kFleeSpeed = 32, kReturnSpeed = 8;
constexpr int32_t kApproaches = 2;
constexpr int32_t kChildPeriod = 64;
constexpr int32_t kFarReach = 136 * kUnit, kNearReach = 120 * kUnit;
constexpr uint32_t kTurnStep = 4;
constexpr int32_t kFiringDepth = 130;
constexpr uint32_t kLoadPerDrone = 10;
constexpr uint32_t kBulletKind = 17;
constexpr uint32_t kSpriteBase = 11038;
constexpr uint32_t kTintColour = 0x00FF8080;
constexpr int32_t kScore = 10000;
constexpr uint32_t kEndEffectDepth = 140;

// Fire by game mode at Init: delay, interval and bullet speed, the delay
// with a random part 0 to `spread`.
struct DroneFire {
  int32_t delay;
  uint32_t spread;
  int32_t interval, bullet_speed;
};
constexpr DroneFire kModeFire[] = {{64, 0, 64, -27}, {16, 8, 32, -4}};
constexpr DroneFire kMode2Fire = {16, 4, 16, -1}, kMode2HeldFire = {32, 16, 32, -38};

gp<SwarmDroneWork> DroneWorkOf(gp<ObjectRecord> object) { return gp<SwarmDroneWork>(object->work_address); }
gp<ObjectRecord> DroneOwner(const SwarmDroneWork& w) { return gp<ObjectRecord>(w.head.owner); }
gp<HitEntry> DroneTarget(const SwarmDroneWork& w) { return gp<HitEntry>(w.hit_target); }
gp<UnitHead> DroneHead(gp<SwarmDroneWork> work) {
  return gp<UnitHead>(work.address() + offsetof(SwarmDroneWork, head));
}
bool ByteSet(const GuestContext& c) { return !PlayerStateHoldsFire(c); }

// ---- set-up -----------------------------------------------------------------

// A drone that could not be set up lowers the count again: without a
// release routine nothing else would.
void AbandonDrone(GuestContext& c, gp<ObjectRecord> object) {
  be<uint32_t>& count = Word(c, sym::SwarmDroneCount);
  count = count.get() - 1;
  c.Call(sym::EnlistObject, object);
}

void SwarmDroneInit(GuestContext& c, gp<ObjectRecord> object) {
  be<uint32_t>& count = Word(c, sym::SwarmDroneCount);
  if (static_cast<int32_t>(count.get()) >= kMaxDrones) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  count = count.get() + 1;

  const gp<SwarmDroneWork> work(TakeClassWork(c, object, SwarmDroneWork::kSize, kUnitWorkTag));
  if (!work) {
    AbandonDrone(c, object);
    return;
  }
  SwarmDroneWork& w = *work;
  w.head.owner = object.address();
  object->class_word = 0;

  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, 1u, 0u));
  if (!entry) {
    AbandonDrone(c, object);
    return;
  }
  w.hit_target = entry.address();
  entry->context = work.address();
  entry->handler = c.Address(sym::SwarmDrone_OnHit);
  entry->enabled = 0;
  SetUpUnitBox(entry, 0, DroneHead(work), kBox);

  const uint32_t u = StepUnitSeed(c);
  const uint32_t v = StepUnitSeed(c);
  w.head.x = object->x.get();
  w.head.y = object->y.get();
  w.layer = static_cast<uint32_t>(LayerIndex(object));
  object->draw_order = static_cast<int32_t>(SpawnParameter(object, kDepthWord).get() + 1);

  w.speed = kCruiseSpeed;
  w.speed_delay = 1;
  w.speed_period = 1;
  w.flee_timer = 80 - 2 * static_cast<int32_t>(u % 9);
  w.return_direction = static_cast<int32_t>(SpawnParameter(object, kReturnWord).get());
  w.follow_layer = 1;
  w.approaches_left = kApproaches;
  w.child_parameter = SpawnParameter(object, kChildParameterWord).get();
  w.children_left = static_cast<int32_t>(SpawnParameter(object, kChildrenWord).get());
  w.direction = static_cast<int32_t>(v % 17) - 8;

  // Launched with a mode, the drone starts on its return from a side.
  const uint32_t launch = SpawnParameter(object, kModeWord).get();
  if (launch == 1 || launch == 2) {
    const int32_t r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 32u));
    w.speed_period = 3;
    w.speed_delay = 3;
    w.motion_state = kReturn;
    w.tinted = 1;
    w.direction = 2 * r - 32;
    w.speed = launch == 1 ? 2 * static_cast<int32_t>(SpawnParameter(object, kSpeedFactorWord).get()) + 16 : 0;
    w.flee_timer = 0;
  }

  // A drone started without a parent reads nothing through record 0.
  const gp<ObjectRecord> parent(SpawnParameter(object, kParentWord));
  w.parent_work = parent ? parent->work_address.get() : 0;
  w.parent = parent.address();
  w.sprite_row = static_cast<int32_t>(StepUnitSeed(c) & 7);
  w.sprite_column = static_cast<int32_t>(StepUnitSeed(c) & 15);
  w.row_period = 2;
  w.column_period = 2;
  w.child_delay = kChildPeriod;
  w.child_period = kChildPeriod;
  const uint32_t mode = GameBlock::Current(c)->mode;
  w.game_mode = mode;

  if (mode <= 2) {
    const DroneFire& f = mode < 2 ? kModeFire[mode] : ByteSet(c) ? kMode2Fire : kMode2HeldFire;
    const int32_t r = f.spread != 0 ? static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, f.spread)) : 0;
    w.fire_delay = f.delay + r;
    w.fire_interval = f.interval;
    w.bullet_speed = f.bullet_speed;
    w.strength = kStrength;
  }
  w.max_strength = w.strength.get();

  StackFrame frame(c.ctx, c.base, sizeof(EmitterParameters));
  const gp<EmitterParameters> attachment = frame.Alloc<EmitterParameters>();
  *attachment = EmitterParameters{};
  attachment->follow = UnitXAddress(DroneHead(work));
  attachment->priority = BaseDrawOrder(object) - 1;
  w.attach_key = c.Call<uint32_t>(sym::AddObjectEmitter, object, attachment);

  SetClassRoutines(c, object, sym::SwarmDrone_Update, sym::SwarmDrone_Draw, sym::SwarmDrone_OnRelease);
}

// ---- update -----------------------------------------------------------------

void StepDroneMotion(GuestContext& c, gp<ObjectRecord> object, SwarmDroneWork& w);
void StartOffspring(GuestContext& c, gp<ObjectRecord> object, SwarmDroneWork& w);
void FireVolley(GuestContext& c, gp<ObjectRecord> object, SwarmDroneWork& w);

void SwarmDroneUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SwarmDroneWork> work = DroneWorkOf(object);
  SwarmDroneWork& w = *work;
  if (w.detached.get() == 0) {
    // A parent record that has been freed or given to another object is no
    // parent any more: the drone flies on alone, as when the parent leaves.
    const gp<DropLauncherWork> parent(LiveParentWork(w.parent, w.parent_work));
    const uint32_t state = parent ? parent->removal_state.get() : kLauncherLeaving;
    if (state == kLauncherLeaving) {
      w.detached = 1;
    } else if (state == kLauncherDestroyed) {
      w.detached = 1;
      c.Call(sym::SwarmDrone_BurstWithParent, work);
      return;
    }
  }

  be<uint32_t>& load = Word(c, sym::ModuleLoadCounter);
  load = load.get() + kLoadPerDrone;

  const uint32_t bits = UnitHitFlash(DroneTarget(w), w.colour, w.hit_count);
  if ((bits & kCellHitFlags) == 0 && UnitLowStrengthBlink(c, w.strength, w.max_strength)) w.colour = kLowHealthColour;

  StepDroneMotion(c, object, w);
  if (w.children_left.get() > 0) StartOffspring(c, object, w);
  if (w.approaches_left.get() == 0) w.seen = 1;

  if (w.follow_layer.get() == 1) {
    MoveUnit(c, DroneHead(work), w.speed, static_cast<uint32_t>(w.direction.get()), w.layer);
  } else {
    // Off its layer the drone keeps only the layer's scroll step.
    const CourseStep step = StepAlong(c, w.direction, w.speed);
    w.head.x = AddWrap(w.head.x, step.x);
    w.head.y = AddWrap(w.head.y, step.y);
    if (!ModulePaused(c)) w.head.x = AddWrap(w.head.x, GameBlock::Current(c).layer_step(w.layer).get());
  }

  if (LeaveWhenOutOfSight(c, object, DroneTarget(w), w.seen, w.head.x, w.head.y, w.layer)) return;

  w.column_delay = SubWrap(w.column_delay, 1);
  if (w.column_delay.get() < 0) {
    w.sprite_column = w.sprite_column.get() >= 15 ? 0 : w.sprite_column.get() + 1;
    w.column_delay = w.column_period.get();
  }
  w.row_delay = SubWrap(w.row_delay, 1);
  if (w.row_delay.get() < 0) {
    w.sprite_row = (w.sprite_row.get() + 1) & 7;
    w.row_delay = w.row_period.get();
  }

  if (w.firing.get() == 1) FireVolley(c, object, w);
}

// ---- motion -----------------------------------------------------------------

// One speed step up to `top` whenever the speed delay has run out.
void SpeedUp(SwarmDroneWork& w, int32_t top) {
  if (w.speed_delay.get() >= 0) return;
  if (w.speed.get() < top) w.speed = w.speed.get() + 1;
  w.speed_delay = w.speed_period.get();
}

// One speed step down whenever the speed delay has run out; true when the
// speed is then at `floor` or below.
bool SlowDown(SwarmDroneWork& w, int32_t floor) {
  if (w.speed_delay.get() >= 0) return false;
  w.speed = SubWrap(w.speed, 1);
  w.speed_delay = w.speed_period.get();
  return w.speed.get() <= floor;
}

void SetSpeedSteps(SwarmDroneWork& w, int32_t steps, DroneMotion next) {
  w.speed_period = steps;
  w.speed_delay = steps;
  w.motion_state = next;
}

bool PlayersAway(GuestContext& c, const SwarmDroneWork& w, int32_t reach) {
  return c.Call<uint32_t>(sym::IsAwayFromPlayersBy, w.head.x.get(), w.head.y.get(), reach) != 0;
}

uint32_t TurnToward(GuestContext& c, uint32_t target, int32_t direction) {
  return c.Call<uint32_t>(sym::TurnAngleToward, target, static_cast<uint32_t>(direction), kTurnStep);
}

void StepDroneMotion(GuestContext& c, gp<ObjectRecord> object, SwarmDroneWork& w) {
  switch (w.motion_state.get()) {
    case kCruise:
      w.speed_delay = SubWrap(w.speed_delay, 1);
      SpeedUp(w, kCruiseSpeed);
      if (w.approaches_left.get() != 0 && PlayersAway(c, w, kFarReach)) {
        SetSpeedSteps(w, 2, kChase);
        w.approaches_left = std::max(w.approaches_left.get() - 1, 0);
      }
      break;
    case kReturn:
      w.speed_delay = SubWrap(w.speed_delay, 1);
      if (SlowDown(w, kReturnSpeed)) {
        // Back on course: hittable, firing and free of its layer.
        w.speed = kReturnSpeed;
        w.follow_layer = 0;
        w.firing = 1;
        object->draw_order = kFiringDepth;
        c.Call<uint32_t>(sym::SetObjectEmitterPriority, object, w.attach_key.get());
        if (const gp<HitEntry> entry = DroneTarget(w)) entry->enabled = 1;
        SetSpeedSteps(w, 2, kChase);
      }
      w.direction = static_cast<int32_t>(TurnToward(c, static_cast<uint32_t>(w.return_direction.get()), w.direction));
      break;
    case kChase: {
      const uint32_t a = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.head.x.get(), w.head.y.get());
      w.direction = static_cast<int32_t>(TurnToward(c, a, w.direction));
      w.speed_delay = SubWrap(w.speed_delay, 1);
      SpeedUp(w, kCruiseSpeed);
      if (!PlayersAway(c, w, kNearReach)) SetSpeedSteps(w, 0, kBrake);
      break;
    }
    case kBrake:
      w.speed_delay = SubWrap(w.speed_delay, 1);
      if (SlowDown(w, 0)) {
        w.speed = 0;
        SetSpeedSteps(w, 2, kFlee);
        w.direction = AddWrap(w.direction, 256);
      }
      break;
    case kFlee:
      w.speed_delay = SubWrap(w.speed_delay, 1);
      SpeedUp(w, kFleeSpeed);
      w.flee_timer = SubWrap(w.flee_timer, 1);
      if (w.flee_timer.get() <= 0) {
        w.speed_delay = 0;
        w.speed_period = 2;
        w.motion_state = kReturn;
      }
      break;
    default:
      break;
  }
}

// ---- offspring and firing ---------------------------------------------------

void StartOffspring(GuestContext& c, gp<ObjectRecord> object, SwarmDroneWork& w) {
  w.child_delay = SubWrap(w.child_delay, 1);
  if (w.child_delay.get() >= 0) return;
  w.children_left = w.children_left.get() - 1;
  w.child_delay = w.child_period.get();
  const int32_t r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 32u));
  DroneStartBlock block{};
  block.depth = BaseDrawOrder(object);
  block.direction = 2 * r - 32;
  block.child_parameter = w.child_parameter.get();
  block.launch_mode = 2;
  block.speed_factor = 0;
  block.children = w.children_left.get();
  block.parent = w.parent.get();
  StartDrone(c, w.head.x, w.head.y, block);
  w.approaches_left = 0;
}

void DroneShot(GuestContext& c, gp<ObjectRecord> object, const SwarmDroneWork& w, int32_t speed, uint32_t angle) {
  FireUnitShot(c, object, {kBulletKind, w.head.x, w.head.y, speed, angle});
}

uint32_t DroneDraw(GuestContext& c, uint32_t n) { return c.Call<uint32_t>(sym::RandomInt, n); }

void FireVolley(GuestContext& c, gp<ObjectRecord> object, SwarmDroneWork& w) {
  w.fire_delay = SubWrap(w.fire_delay, 1);
  if (w.fire_delay.get() >= 0) return;
  w.fire_delay = w.fire_interval.get();
  const uint32_t a = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.head.x.get(), w.head.y.get());
  const int32_t s = w.bullet_speed;
  const bool held = PlayerStateHoldsFire(c);
  switch (w.game_mode.get()) {
    case 0:
      // Held back, one volley in four.
      if (held && DroneDraw(c, 3) != 0) return;
      DroneShot(c, object, w, s, a);
      return;
    case 1: {
      if (held && DroneDraw(c, 4) != 0) return;
      DroneShot(c, object, w, s - 8, a);
      const uint32_t r = DroneDraw(c, 16);
      DroneShot(c, object, w, s - 4, a + 3 * r - 24);
      return;
    }
    default:
      break;
  }
  // Mode 2 and up aim along the nearest of 32 directions.
  if (held) {
    DroneShot(c, object, w, s - 3, (a + 8) & 0x1F0);
    const uint32_t r = DroneDraw(c, 16);
    DroneShot(c, object, w, s, (a + r) & 0x1F0);
    return;
  }
  DroneShot(c, object, w, s - 8, (a + 8) & 0x1F0);
  const uint32_t r = DroneDraw(c, 16);
  const uint32_t b = a + 3 * r - 24;
  DroneShot(c, object, w, s, (b + 8) & 0x1F0);
  const uint32_t r2 = DroneDraw(c, 16);
  DroneShot(c, object, w, s + 3, (b + 3 * r2 - 16) & 0x1F0);
}

// ---- hit and bursts ---------------------------------------------------------

// Whose kill the burst's effect is linked to.
struct DroneKill {
  uint32_t word, killer, word_b, word_a;
};

void BreakUpDrone(GuestContext& c, gp<SwarmDroneWork> work, const DroneKill& kill, bool parting_shot) {
  SwarmDroneWork& w = *work;
  const gp<ObjectRecord> object = DroneOwner(w);
  const int32_t x = w.head.x, y = w.head.y;
  const int32_t p = DrawOrderOverride(object, 0);
  const int32_t o = BurstSpread(StepUnitSeed(c) % 15);

  SetSpawnPosition(c, x, y);
  const gp<DelayedEffectRecord> e(c.Call<uint32_t>(sym::SpawnDelayedEffect, 0u, p));
  SetFragmentFlight(c, e, w.speed, static_cast<uint32_t>(w.direction.get() + 4 * o));
  SetSpawnPosition(c, x, y);
  Creation(c).number = static_cast<uint32_t>(p - 1);
  Creation(c).kind = 0;
  c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, p - 1);
  // In the library's form of the link: the first character's normal module
  // takes the killer's word and the killer alone.
  LinkEffectToKillWords(c, e, object, kill.word, kill.killer, kill.word_b, kill.word_a);

  if (parting_shot) {
    const uint32_t a = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, x, y);
    const uint32_t r = DroneDraw(c, 16);
    DroneShot(c, object, w, 2, a + r - 8);
  }
  if (kill.word == 0) {
    SetSpawnPosition(c, x, y);
    Creation(c).number = kEndEffectDepth;
    Creation(c).kind = 0;
    c.Call<uint32_t>(sym::SpawnEffect, 0u, kEndEffectDepth, 0u);
  }
  if (const gp<HitEntry> entry = DroneTarget(w)) entry->enabled = 0;
  c.Call(sym::EnlistObject, object);
}

void SwarmDroneBurst(GuestContext& c, gp<SwarmDroneWork> work) {
  const SwarmDroneWork& w = *work;
  const gp<ObjectRecord> object = DroneOwner(w);
  c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  BreakUpDrone(c, work, {w.killer_word.get(), w.killer.get(), object->free_words[0].get(), object->free_words[1].get()},
               false);
}

void SwarmDroneBurstWithParent(GuestContext& c, gp<SwarmDroneWork> work) {
  const DropLauncherWork& parent = *gp<DropLauncherWork>(work->parent_work);
  const bool parting = work->game_mode.get() == 2 && ByteSet(c);
  BreakUpDrone(
      c, work,
      {parent.killer_word.get(), parent.killer.get(), parent.killer_words[0].get(), parent.killer_words[1].get()},
      parting);
}

uint32_t SwarmDroneOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<SwarmDroneWork> work) {
  SwarmDroneWork& w = *work;
  if (w.strength.get() <= 0) return 1;
  w.strength = SubWrap(w.strength, hit->damage);
  if (w.strength.get() > 0) return 1;
  const gp<ObjectRecord> object = DroneOwner(w);
  TakeKillAttribution(object, hit, w.killer_word, w.killer);
  AwardKill(c, object, hit, static_cast<uint32_t>(kScore));
  SwarmDroneBurst(c, work);
  return 0;
}

// ---- drawing ----------------------------------------------------------------

void SwarmDroneDraw(GuestContext& c, gp<ObjectRecord> object) {
  const SwarmDroneWork& w = *DroneWorkOf(object);
  const uint32_t id =
      kSpriteBase + 16 * static_cast<uint32_t>(w.sprite_row.get()) + static_cast<uint32_t>(w.sprite_column.get());
  const gp<SpriteCommand> s =
      DrawSprite(c, BuildSpriteId(id), w.head.x, w.head.y, static_cast<uint32_t>(BaseDrawOrder(object)));
  if (!s) return;
  s->colour = w.tinted.get() == 1 && w.colour.get() == kPartColour ? kTintColour : w.colour.get();
}

// ---- release ----------------------------------------------------------------

void SwarmDroneOnRelease(GuestContext& c, gp<ObjectRecord> object) {
  be<uint32_t>& count = Word(c, sym::SwarmDroneCount);
  count = count.get() - 1;
  // With the release stack full the target is switched off where it stands.
  RetireHitEntry(c, DroneTarget(*DroneWorkOf(object)));
}

}  // namespace

XRT_GUEST_ROUTINE(sym::SwarmDrone_OnRelease, SwarmDroneOnRelease);
XRT_GUEST_ROUTINE(sym::SwarmDrone_Draw, SwarmDroneDraw);
XRT_GUEST_ROUTINE(sym::SwarmDrone_Burst, SwarmDroneBurst);
XRT_GUEST_ROUTINE(sym::SwarmDrone_OnHit, SwarmDroneOnHit);
XRT_GUEST_ROUTINE(sym::SwarmDrone_Init, SwarmDroneInit);
// Every library updates the drones and bursts them with their parent with
// these steps: the other libraries take the base library's values and read
// no player-state byte, so that they fire the set byte's volleys and the
// parting shot of mode 2, their bullets made straight from the pool.
XRT_GUEST_ROUTINE(sym::SwarmDrone_Update, SwarmDroneUpdate);
XRT_GUEST_ROUTINE(sym::SwarmDrone_BurstWithParent, SwarmDroneBurstWithParent);

}  // namespace swarm_drone
}  // namespace orvane::module
