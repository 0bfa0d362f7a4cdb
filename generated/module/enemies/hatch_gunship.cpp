// The hatch gunship: a heavy flyer that follows its script with its scroll
// layer and trails exhaust. While it can be hit, a gun hatch on its back
// opens in seven steps and two muzzles fire bursts of aimed pairs from it;
// outside mode 0 the hatch closes above a line near the middle of the
// screen and opens anew once the gunship is below it again. The variant
// started as type 84 has its own sprites and muzzles and is never mirrored.
//
// Index:
//   [work]     the two work areas
//   [set-up]   Init, the script event
//   [frame]    Update and Draw
//   [hatch]    the hatch cycle and its three firing routines
//   [death]    OnHit
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace hatch_gunship {

// ---- [work] ----------------------------------------------------------------

// The base library's work area. The target lies where the shared release
// of the entry at +136 finds it.
struct HatchGunshipWork {
  UnitHead head;
  be<uint32_t> spawn_kind;  // the object type: 84 is the second variant
  be<int32_t> speed;
  be<int32_t> direction;
  be<uint32_t> hatch_state;
  be<int32_t> anim_countdown, anim_period, anim_frame;
  be<int32_t> hatch_countdown, hatch_period, hatch_step;
  be<int32_t> fire_countdown;
  be<int32_t> burst_left, burst_length;
  be<uint32_t> aim_a, aim_b;
  be<int32_t> speed_adjust;
  be<int32_t> strength, max_strength;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<uint32_t> layer;
  be<uint32_t> killer_word, killer;
  uint8_t unused_108[28];
  be<uint32_t> hit_target;
  uint8_t unused_140[4];
};
XRT_CHECK_OFFSET(HatchGunshipWork, spawn_kind, 12);
XRT_CHECK_OFFSET(HatchGunshipWork, hatch_state, 24);
XRT_CHECK_OFFSET(HatchGunshipWork, hatch_step, 48);
XRT_CHECK_OFFSET(HatchGunshipWork, burst_length, 60);
XRT_CHECK_OFFSET(HatchGunshipWork, speed_adjust, 72);
XRT_CHECK_OFFSET(HatchGunshipWork, colour, 84);
XRT_CHECK_OFFSET(HatchGunshipWork, layer, 96);
XRT_CHECK_OFFSET(HatchGunshipWork, killer, 104);
XRT_CHECK_OFFSET(HatchGunshipWork, hit_target, 136);
XRT_CHECK_SIZE(HatchGunshipWork, 144);

// The other libraries' work area: the hatch's words a word later, the
// closed hatch's next wait kept in a word of its own, the aims, then the
// single shots of state 3 (no routine of the gunship enters it; the
// attacks run it when they find it there) and the shots' speed base; the
// strength, colour, sight, layer and attribution words after them, up to
// the target at +136 where the shared release finds it.
struct CommonHatchGunshipWork {
  UnitHead head;
  be<uint32_t> spawn_kind;
  be<int32_t> speed;
  be<int32_t> direction;
  be<uint32_t> hatch_state;
  be<int32_t> anim_countdown, anim_period, anim_frame;
  uint8_t unused_40[4];
  be<int32_t> hatch_countdown, hatch_period, hatch_step;
  be<int32_t> fire_countdown;
  be<int32_t> wait_reload;  // what the wait of the closed hatch hands on to the first shot step
  be<int32_t> burst_left, burst_length;
  be<uint32_t> aim_a, aim_b;
  be<int32_t> single_countdown;
  uint8_t unused_84[4];
  be<int32_t> singles_left, singles_per_round;
  be<uint32_t> single_count;  // its lowest bit picks the muzzle
  be<int32_t> speed_adjust;
  be<int32_t> strength, max_strength;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<uint32_t> layer;
  be<uint32_t> killer_word, killer;
  be<uint32_t> hit_target;
  uint8_t unused_140[4];
};
XRT_CHECK_OFFSET(CommonHatchGunshipWork, hatch_countdown, 44);
XRT_CHECK_OFFSET(CommonHatchGunshipWork, hatch_step, 52);
XRT_CHECK_OFFSET(CommonHatchGunshipWork, wait_reload, 60);
XRT_CHECK_OFFSET(CommonHatchGunshipWork, burst_length, 68);
XRT_CHECK_OFFSET(CommonHatchGunshipWork, aim_b, 76);
XRT_CHECK_OFFSET(CommonHatchGunshipWork, single_countdown, 80);
XRT_CHECK_OFFSET(CommonHatchGunshipWork, singles_left, 88);
XRT_CHECK_OFFSET(CommonHatchGunshipWork, single_count, 96);
XRT_CHECK_OFFSET(CommonHatchGunshipWork, speed_adjust, 100);
XRT_CHECK_OFFSET(CommonHatchGunshipWork, strength, 104);
XRT_CHECK_OFFSET(CommonHatchGunshipWork, killer, 132);
XRT_CHECK_OFFSET(CommonHatchGunshipWork, hit_target, 136);
XRT_CHECK_SIZE(CommonHatchGunshipWork, 144);

// The libraries that never read the player-state byte keep the common
// work area and take their own lines and pauses, and the single shots of
// state 3.
template <typename W>
inline constexpr bool kCommonRules = std::is_same_v<W, CommonHatchGunshipWork>;

enum HatchState : uint32_t { kClosed = 0, kOpening = 1, kOpen = 2, kSingleShots = 3, kClosing = 4 };

constexpr uint32_t kSecondVariant = 84;
constexpr int32_t kDepth = 70;
constexpr int32_t kStrength = 1280;
constexpr UnitBox kBox{34, 30, 30, 18};
constexpr int32_t kAnimPeriod = 2, kAnimFrames = 16, kHatchPeriod = 2, kHatchOpen = 7;
constexpr int32_t kShotGap = 4;
constexpr uint32_t kShotKind = 61;
constexpr uint32_t kKillScore = 680;
constexpr int32_t kEndEffectDepth = 140;

template <typename W>
gp<W> WorkOf(gp<ObjectRecord> object) {
  return gp<W>(object->work_address);
}
template <typename W>
gp<HitEntry> TargetOf(gp<W> w) {
  return gp<HitEntry>(w->hit_target);
}
bool StateByteSet(const GuestContext& c) { return !PlayerStateHoldsFire(c); }
constexpr int32_t kSingleGap = 8, kSingleSpeed = 6;
template <typename W>
bool FacesRight(gp<W> w) {
  return (static_cast<uint32_t>(w->direction.get()) & kAngleMask) < 256;
}
int32_t Pixels(int32_t n) { return n * kUnit; }

}  // namespace hatch_gunship

using hatch_gunship::CommonHatchGunshipWork;
using hatch_gunship::HatchGunshipWork;

// ---- [set-up] --------------------------------------------------------------

template <typename W>
void HatchGunshipInit(GuestContext& c, gp<ObjectRecord> object) {
  using namespace hatch_gunship;
  // The gunship keeps its score link. Without room for the work area or
  // the target the object leaves at once.
  const gp<W> w(TakeUnitWork(c, object, sizeof(W), kUnitWorkTag, ScoreLink::kKeep).address());
  if (!w) return;
  if (!StartScriptedUnit(c, object, w, sym::HatchGunship_OnHit, kBox, kDepth, sym::HatchGunship_AnimEvent)) return;

  w->layer = static_cast<uint32_t>(LayerIndex(object));
  w->spawn_kind = object->type.get();
  w->anim_period = kAnimPeriod;
  w->hatch_countdown = 0;
  w->hatch_period = kHatchPeriod;

  const uint32_t mode = GameBlock::Current(c)->mode;
  const int32_t opening = 16 - static_cast<int32_t>(Word(c, sym::DifficultyLevel).get() >> 4);
  if (mode < 3) {
    // Mode 2 holds back while the player-state byte is 0: shorter bursts,
    // slower shots and a long first wait.
    const bool held = mode == 2 && !StateByteSet(c);
    const int32_t burst = mode == 2 ? (held ? 4 : 7) : 2;
    w->burst_length = burst;
    w->burst_left = burst;
    w->speed_adjust = mode == 0 ? 0 : held ? -16 : -8;
    w->fire_countdown = held ? 64 : opening;
    w->strength = kStrength;
    SetModeRoutine(c, object, mode, sym::HatchGunship_AltMotionMode0, sym::HatchGunship_AltMotionMode1,
                   sym::HatchGunship_AltMotionMode2);
  }
  // The libraries that read no player-state byte start the single shots of
  // state 3 with their first shot nine frames on and one shot a round.
  if constexpr (kCommonRules<W>) {
    w->single_countdown = kSingleGap;
    w->singles_left = 1;
    w->singles_per_round = 1;
  }
  w->max_strength = w->strength.get();
  SetClassRoutines(c, object, sym::HatchGunship_Update, sym::HatchGunship_Draw, sym::HatchGunship_OnRelease);
}

// ---- [frame] ---------------------------------------------------------------

template <typename W>
void HatchGunshipUpdate(GuestContext& c, gp<ObjectRecord> object) {
  using namespace hatch_gunship;
  const gp<W> w = WorkOf<W>(object);
  if (!StepScriptedUnit(c, object, w)) return;

  if (CountDown(w->anim_countdown)) {
    w->anim_frame = (w->anim_frame.get() + 1) % kAnimFrames;
    w->anim_countdown = w->anim_period.get();
  }
  if ((Word(c, sym::StageFrameCounter).get() & 7) == 0) {
    SpawnLayerParticle(c, w->head.x, w->head.y, 9, BaseDrawOrder(object) - 1, w->layer);
  }
}

template <typename W>
void HatchGunshipDraw(GuestContext& c, gp<ObjectRecord> object) {
  using namespace hatch_gunship;
  const gp<W> w = WorkOf<W>(object);
  const ScreenPoint at = ToScreen(object, w->head.x, w->head.y);
  const uint32_t depth = static_cast<uint32_t>(BaseDrawOrder(object));
  const uint32_t frame = static_cast<uint32_t>(w->anim_frame.get());
  const uint32_t step = static_cast<uint32_t>(w->hatch_step.get());
  const auto finish = [&](gp<SpriteCommand> sprite, bool mirrored) {
    if (!sprite) return;
    sprite->colour = w->colour.get();
    MirrorSprite(sprite, mirrored ? 1 : 0);
  };

  if (w->spawn_kind == kSecondVariant) {
    const BodyOffset b = FrameOffset(c, sym::HatchGunshipBodyOffsets, frame);
    finish(DrawSprite(c, BuildSpriteId(12040 + frame), AddWrap(at.x, b.dx), AddWrap(at.y, b.dy), depth), false);
    const BodyOffset h = FrameOffset(c, sym::HatchGunshipHatchOffsets, step);
    finish(DrawSprite(c, BuildSpriteId(12072 + step), AddWrap(at.x, SubWrap(h.dx, Pixels(4))),
                      AddWrap(at.y, AddWrap(h.dy, Pixels(8))), depth),
           false);
    return;
  }

  const bool right = FacesRight(w);
  const BodyOffset b = FrameOffset(c, sym::HatchGunshipBodyOffsets, 16 + frame);
  finish(DrawSprite(c, BuildSpriteId(12056 + frame), right ? SubWrap(at.x, b.dx) : AddWrap(at.x, b.dx),
                    AddWrap(at.y, b.dy), depth),
         right);
  // This hatch's screen point comes from the view routine, on copies of the
  // position.
  StackFrame frame_words(c.ctx, c.base, 8);
  const gp<be<int32_t>> pos = frame_words.Alloc<be<int32_t>>(2);
  pos[0] = w->head.x.get();
  pos[1] = w->head.y.get();
  c.Call(sym::SubtractViewOffset, object, pos.address(), pos.address() + 4);
  const BodyOffset h = FrameOffset(c, sym::HatchGunshipHatchOffsets, 8 + step);
  const int32_t hx = SubWrap(h.dx, Pixels(4));
  finish(DrawSprite(c, BuildSpriteId(12080 + step), right ? SubWrap(pos[0].get(), hx) : AddWrap(pos[0].get(), hx),
                    AddWrap(pos[1].get(), AddWrap(h.dy, Pixels(8))), depth),
         right);
}

// ---- [hatch] ---------------------------------------------------------------

namespace hatch_gunship {

// What the three firing routines do their own way: the line above which
// the hatch holds or closes, re-aiming, the shots and the pause after a
// burst.
struct HatchFire {
  uint32_t mode;
  int32_t line;      // y at or above which the open hatch does nothing more
  bool closes;       // at the line the hatch closes (else it only holds fire)
  bool reaims;       // later shots turn toward the player by 2
  bool needs_state;  // fires only with the player-state byte set
  bool long_form;    // the shots carry the bullet words
  uint32_t word_a, word_b;
  bool rising_speed;  // each pair 2 faster than the one before
  int32_t (*pause)(const GuestContext& c);
};

uint32_t Level(const GuestContext& c) { return Word(c, sym::DifficultyLevel).get(); }
int32_t PauseMode0(const GuestContext& c) { return 120 - static_cast<int32_t>((5 * Level(c)) >> 4); }
int32_t PauseMode1(const GuestContext& c) { return 104 - static_cast<int32_t>(Level(c) >> 2); }
int32_t PauseMode2(const GuestContext& c) {
  return StateByteSet(c) ? 56 - static_cast<int32_t>((3 * Level(c)) >> 4) : 80;
}

constexpr HatchFire kMode0{0, 0x980000, false, false, true, false, 0, 0, false, PauseMode0};
constexpr HatchFire kMode1{1, 0x900000, true, true, false, true, 3, 26, false, PauseMode1};
constexpr HatchFire kMode2{2, 0x880000, true, false, true, true, 3, 32, true, PauseMode2};

struct Point {
  int32_t x, y;
};

int32_t CommonPause(const GuestContext& c, uint32_t mode) {
  const HatchGunshipCommonRules& r = Build().hatch_gunship_common;
  if (mode == 0) return r.mode_0_pause - static_cast<int32_t>((5 * Level(c)) >> 4);
  // Mode 1 keeps only the low 28 bits of the quartered intensity.
  if (mode == 1) return r.mode_1_pause - static_cast<int32_t>((Level(c) >> 2) & 0x0FFFFFFF);
  return 56 - static_cast<int32_t>((3 * Level(c)) >> 4);
}
constexpr uint32_t kSingleKind = 18;

uint32_t AimFrom(GuestContext& c, gp<ObjectRecord> object, Point p) {
  return c.Call<uint32_t>(sym::AimAtTargetPlayer, object, p.x, p.y);
}

// The open hatch: the line test, the shot spacing, the pair of shots and
// the burst's end.
template <typename W>
void FireFromHatch(GuestContext& c, gp<ObjectRecord> object, gp<W> w, const HatchFire& rules) {
  constexpr bool own = kCommonRules<W>;
  if (w->head.y <= (own ? Build().hatch_gunship_common.lines[rules.mode] : rules.line)) {
    if (rules.closes) w->hatch_state = kClosing;
    return;
  }
  if (!CountDown(w->fire_countdown)) return;
  w->fire_countdown = kShotGap;

  const int32_t x = w->head.x, y = w->head.y;
  Point a, b;
  if (w->spawn_kind == kSecondVariant) {
    a = {x, AddWrap(y, Pixels(8))};
    b = {AddWrap(x, Pixels(12)), AddWrap(y, Pixels(16))};
  } else if (FacesRight(w)) {
    a = {AddWrap(x, Pixels(2)), AddWrap(y, Pixels(16))};
    b = {SubWrap(x, Pixels(12)), AddWrap(y, Pixels(16))};
  } else {
    a = {SubWrap(x, Pixels(2)), AddWrap(y, Pixels(16))};
    b = {AddWrap(x, Pixels(12)), AddWrap(y, Pixels(16))};
  }

  if (w->burst_left == w->burst_length) {
    w->aim_a = AimFrom(c, object, a);
    w->aim_b = AimFrom(c, object, b);
  } else if (rules.reaims) {
    // The common build keeps the low 16 bits of a turned aim.
    constexpr uint32_t kKept = own ? 0xFFFFu : 0xFFFFFFFFu;
    w->aim_a = c.Call<uint32_t>(sym::TurnAngleToward, AimFrom(c, object, a), w->aim_a.get(), 2u) & kKept;
    w->aim_b = c.Call<uint32_t>(sym::TurnAngleToward, AimFrom(c, object, b), w->aim_b.get(), 2u) & kKept;
  }

  if (!rules.needs_state || StateByteSet(c)) {
    int32_t speed = w->speed_adjust;
    if (rules.rising_speed) speed = AddWrap(speed, 2 * SubWrap(w->burst_length.get(), w->burst_left.get()));
    FireUnitShot(c, object, {kShotKind, a.x, a.y, speed, w->aim_a, rules.long_form, rules.word_a, rules.word_b});
    FireUnitShot(c, object, {kShotKind, b.x, b.y, speed, w->aim_b, rules.long_form, rules.word_a, rules.word_b});
  }

  w->burst_left = SubWrap(w->burst_left.get(), 1);
  if (w->burst_left == 0) {
    w->burst_left = w->burst_length.get();
    w->fire_countdown = own ? CommonPause(c, rules.mode) : rules.pause(c);
  }
}

// State 3: a single shot every nine frames from the two muzzles in turn,
// along gun 1's aim, until the round is done; then the hatch closes.
void FireSingles(GuestContext& c, gp<ObjectRecord> object, gp<CommonHatchGunshipWork> w, const HatchFire& rules) {
  if (!CountDown(w->single_countdown)) return;
  w->single_countdown = kSingleGap;
  const int32_t x = w->head.x, y = w->head.y;
  const bool even = (w->single_count.get() & 1) == 0;
  const Point muzzle = even ? Point{x, AddWrap(y, Pixels(8))} : Point{AddWrap(x, Pixels(12)), AddWrap(y, Pixels(16))};
  const int32_t speed = rules.mode == 0 ? AddWrap(w->speed_adjust.get(), kSingleSpeed) : kSingleSpeed;
  const uint32_t word_b = rules.mode == 1 ? static_cast<uint32_t>(Build().hatch_gunship_common.mode_1_single_20) : 28;
  FireUnitShot(c, object, {kSingleKind, muzzle.x, muzzle.y, speed, w->aim_a, true, 4, word_b});
  w->single_count = w->single_count.get() + 1;
  w->singles_left = SubWrap(w->singles_left.get(), 1);
  if (w->singles_left > 0) return;
  w->single_countdown = 0;
  w->hatch_state = kClosing;
  w->singles_left = w->singles_per_round.get();
}

// The hatch cycle runs only while the gunship can be hit, so the script's
// switches freeze and resume it where it stands.
template <const HatchFire& kRules, typename W>
void RunHatch(GuestContext& c, gp<ObjectRecord> object) {
  const gp<W> w = WorkOf<W>(object);
  if (TargetOf(w)->enabled != 1 || w->hatch_state > kClosing) return;
  switch (w->hatch_state.get()) {
    case kClosed:
      if (CountDown(w->fire_countdown)) {
        w->hatch_state = kOpening;
        // The first shot step comes on the first open frame: the base
        // library's wait hands on 0, the common one its reload word (0
        // from the init).
        if constexpr (kCommonRules<W>) {
          w->fire_countdown = w->wait_reload.get();
        } else {
          w->fire_countdown = 0;
        }
      }
      break;
    case kOpening:
      if (CountDown(w->hatch_countdown)) {
        w->hatch_step = AddWrap(w->hatch_step.get(), 1);
        w->hatch_countdown = w->hatch_period.get();
      }
      if (w->hatch_step >= kHatchOpen) {
        w->hatch_step = kHatchOpen;
        w->hatch_state = kOpen;
      }
      break;
    case kClosing:
      if (CountDown(w->hatch_countdown)) {
        w->hatch_step = SubWrap(w->hatch_step.get(), 1);
        w->hatch_countdown = w->hatch_period.get();
      }
      if (w->hatch_step <= 0) {
        w->hatch_step = 0;
        w->hatch_state = kClosed;
      }
      break;
    case kOpen:
      FireFromHatch(c, object, w, kRules);
      break;
    case kSingleShots:
      if constexpr (kCommonRules<W>) FireSingles(c, object, w, kRules);
      break;
    default:
      break;
  }
}

}  // namespace hatch_gunship

// ---- [death] ---------------------------------------------------------------

namespace hatch_gunship {

// The four thrown effects of the destruction: kind, offset (pixels), depth
// above P, and their +100, alpha and +112 words.
struct ThrownEffect {
  uint32_t kind;
  int32_t dx, dy;
  int32_t depth;
  uint32_t flags;
  int32_t alpha, start_delay;
};
constexpr ThrownEffect kThrown[] = {
    {2, -24, -16, 2, 10, 0x80, 3},
    {0, 24, -8, 2, 10, 0x70, 6},
    {5, -16, 24, 2, 10, 0x60, 6},
    {4, 20, -8, 3, 10, 0x50, 9},
};
constexpr int32_t kThrownSpeed = 12;

template <typename W>
void BurstApart(GuestContext& c, gp<ObjectRecord> object, gp<W> w) {
  const int32_t p = DrawOrderOverride(object, 0);
  const int32_t x = w->head.x, y = w->head.y;
  const auto finish = [&](gp<DelayedEffectRecord> e) {
    if (e) e->anchor = static_cast<int32_t>(w->layer.get());
    LinkEffectToKill(c, e, object, w->killer_word, w->killer);
  };

  for (int i = 0; i < 6; ++i) {
    SetSpawnPosition(c, x, y);
    c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, p + 1);
  }

  gp<DelayedEffectRecord> e = SpawnUnitEffect(c, 3, p + 2, x, y);
  if (e) {
    SetEffectDrop(e, 4, 0x4000);
    e->flags = 8;
  }
  finish(e);

  for (const ThrownEffect& t : kThrown) {
    // The last one also sets the spawn's kind and depth words.
    if (&t == &kThrown[3]) {
      CreationWords& spawn = Creation(c);
      spawn.kind = t.kind;
      spawn.number = static_cast<uint32_t>(p + t.depth);
    }
    e = SpawnUnitEffect(c, t.kind, p + t.depth, AddWrap(x, Pixels(t.dx)), AddWrap(y, Pixels(t.dy)));
    const int32_t angle = 8 * static_cast<int32_t>(StepUnitSeed(c) & 63);
    if (e) {
      SetEffectCourse(c, e, kThrownSpeed, angle);
      e->flags = t.flags;
      e->alpha = t.alpha;
      e->start_delay = t.start_delay;
    }
    finish(e);
  }
}

}  // namespace hatch_gunship

template <typename W>
uint32_t HatchGunshipHit(GuestContext& c, gp<HitRecord> hit, uint32_t /*box*/, gp<W> w) {
  using namespace hatch_gunship;
  const gp<ObjectRecord> object(w->head.owner);
  if (!TakeFatalHit(object, hit, *w)) return 1;

  c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  AwardKill(c, object, hit, kKillScore);
  BurstApart(c, object, w);
  TargetOf(w)->enabled = 0;
  if (w->killer_word == 0) SpawnClosingEffect(c, w->head.x, w->head.y, kEndEffectDepth);
  c.Call(sym::EnlistObject, object);
  return 0;
}

// Every library sets the gunship up, draws it and takes its hits with these
// steps on its own work area: the other libraries take the base library's
// values with the set player-state byte's mode 2, the state-3 words of their
// attacks, their own sprite ids and scroll offsets, and the attacker's words
// at their own offsets. Their set-up, draw and hit are said to differ from
// the base ones in constants of their own too, but those constants are not
// given: the other libraries keep the base build's, the kill's end effect
// 140 among them.
#define ORVANE_HATCH_GUNSHIP(symbol, body)                                                  \
  ORVANE_ROUTINE_VERSIONS(symbol, &BuildDescriptor::hatch_gunship, &body<HatchGunshipWork>, \
                          &body<CommonHatchGunshipWork>)
ORVANE_HATCH_GUNSHIP(sym::HatchGunship_Init, HatchGunshipInit);
ORVANE_HATCH_GUNSHIP(sym::HatchGunship_Draw, HatchGunshipDraw);
ORVANE_HATCH_GUNSHIP(sym::HatchGunship_OnHit, HatchGunshipHit);
ORVANE_HATCH_GUNSHIP(sym::HatchGunship_Update, HatchGunshipUpdate);
ORVANE_HATCH_GUNSHIP(sym::HatchGunship_AnimEvent, FollowScriptCourse);
#undef ORVANE_HATCH_GUNSHIP
#define ORVANE_HATCH_ATTACK(symbol, rules)                                                  \
  ORVANE_ROUTINE_VERSIONS(symbol, &BuildDescriptor::hatch_gunship,                          \
                          &hatch_gunship::RunHatch<hatch_gunship::rules, HatchGunshipWork>, \
                          &hatch_gunship::RunHatch<hatch_gunship::rules, CommonHatchGunshipWork>)
ORVANE_HATCH_ATTACK(sym::HatchGunship_AltMotionMode2, kMode2);
ORVANE_HATCH_ATTACK(sym::HatchGunship_AltMotionMode1, kMode1);
ORVANE_HATCH_ATTACK(sym::HatchGunship_AltMotionMode0, kMode0);
#undef ORVANE_HATCH_ATTACK

}  // namespace orvane::module
