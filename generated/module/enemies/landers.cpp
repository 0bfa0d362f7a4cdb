// The landers: two children of the two-block core that come down onto a
// target point, land with a shot that depends on the game mode, crouch and
// take off until they leave the screen. Lander A is lobbed straight at the
// point over a rising and falling height, and can be hit only once it has
// landed; lander B falls to a line, moves to the point's x, waits and moves
// in. Both break up at once when the core files its defeat request.
//
// Sections: [twins] [set-up] [motion] [landing shots] [phases] [update]
//           [hits and break-up]
#include "generated/module/enemies/landers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/two_block_children.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace landers {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// ---- [twins] ----------------------------------------------------------------

// A landing shot: bullet kind, speed word, turn from the volley's
// direction, and the bullet's words +18 and +20.
struct LandingShot {
  uint32_t kind;
  int32_t speed;
  int32_t turn;
  uint32_t word_18, word_20;
};

// Where a volley's direction comes from: a draw of 0 to 511, the aim at the
// player, or the aim spread by a draw of -64 to 56 in steps of 8.
enum class VolleyBase : uint8_t { kRandom, kAim, kAimSpread };

struct LandingVolley {
  VolleyBase base;
  uint32_t shots;
  LandingShot shot[2];
};

// The volleys of modes 0 to 2, with a player-state byte and without.
using LandingVolleys = LandingVolley[3][2];

// clang-format off
constexpr LandingVolleys kLanderAVolleys = {
    {{VolleyBase::kRandom, 1, {{38, 2, 0, 16, 32}}},   {VolleyBase::kRandom, 1, {{38, 2, 0, 16, 32}}}},
    {{VolleyBase::kAim, 1, {{35, -36, 0, 21, 14}}},    {VolleyBase::kAim, 1, {{35, -36, 0, 21, 14}}}},
    {{VolleyBase::kAim, 1, {{48, -26, 0, 65, 6}}},     {VolleyBase::kAim, 1, {{48, -36, 0, 16, 32}}}},
};
constexpr LandingVolleys kLanderBVolleys = {
    // Without a player-state byte mode 0 still aims and draws, and fires nothing.
    {{VolleyBase::kAimSpread, 1, {{38, -32, 0, 8, 32}}}, {VolleyBase::kAimSpread, 0, {}}},
    {{VolleyBase::kRandom, 1, {{38, -25, 0, 16, 32}}},   {VolleyBase::kRandom, 1, {{38, -25, 0, 16, 32}}}},
    {{VolleyBase::kRandom, 2, {{35, -32, 8, 32, 16}, {35, -28, 0, 32, 16}}},
     {VolleyBase::kRandom, 1, {{35, -40, 32, 8, 64}}}},
};
// clang-format on

// What a phase does each frame.
enum class LanderStage : uint8_t { kApproach, kFall, kWaitThenApproach, kLanding, kCrouch, kMoveOff };

constexpr LanderStage kLanderAStages[] = {LanderStage::kApproach, LanderStage::kLanding, LanderStage::kCrouch,
                                          LanderStage::kMoveOff};
constexpr LanderStage kLanderBStages[] = {LanderStage::kFall, LanderStage::kWaitThenApproach, LanderStage::kLanding,
                                          LanderStage::kCrouch, LanderStage::kMoveOff};

struct LanderTwin {
  bool lobbed;  // lander A
  CodeSymbol hit, update, draw, release;
  uint32_t entry_active;  // at the start
  int32_t speed;
  int32_t aim_frames;
  int32_t hit_points;   // below mode 3
  int32_t box_posture;  // the screen box counts from this posture on
  int32_t top_speed;    // moving off
  const LanderStage* stages;
  size_t stage_count;
  const LandingVolleys& volleys;
};

constexpr LanderTwin kLanderA{.lobbed = true,
                              .hit = sym::LanderAHit,
                              .update = sym::LanderAUpdate,
                              .draw = sym::LanderADraw,
                              .release = sym::ReleaseListedEntryQ,
                              .entry_active = 0,
                              .speed = 14,
                              .aim_frames = 256,
                              .hit_points = 320,
                              .box_posture = kLanderLanded,
                              .top_speed = 10,
                              .stages = kLanderAStages,
                              .stage_count = std::size(kLanderAStages),
                              .volleys = kLanderAVolleys};
constexpr LanderTwin kLanderB{.lobbed = false,
                              .hit = sym::LanderBHit,
                              .update = sym::LanderBUpdate,
                              .draw = sym::LanderBDraw,
                              .release = sym::ReleaseListedEntryQTwin,
                              .entry_active = 1,
                              .speed = 48,
                              .aim_frames = 0,
                              .hit_points = 256,
                              .box_posture = kLanderTakenOff,
                              .top_speed = 12,
                              .stages = kLanderBStages,
                              .stage_count = std::size(kLanderBStages),
                              .volleys = kLanderBVolleys};

// The spawn words a lander starts from (object words +132 to +156).
struct LanderSpawnWords {
  uint8_t spawner_owned_0[12];
  be<int32_t> target_x, target_y;
  be<int32_t> word_140, word_144;
  be<uint32_t> parent;
  uint8_t spawner_owned_32[12];
};
XRT_CHECK_OFFSET(LanderSpawnWords, target_x, 12);
XRT_CHECK_OFFSET(LanderSpawnWords, parent, 28);
XRT_CHECK_SIZE(LanderSpawnWords, 44);

constexpr uint32_t kWorkTag = 0xFEDCBA98;
constexpr uint32_t kNodeTag = 1;
constexpr int32_t kNodeBox = 18;
constexpr int32_t kDrawOrder = 43;
constexpr int32_t kTakeOffDirection = 256;
constexpr int32_t kLandingFrames = 5, kLandingHold = 16;
constexpr int32_t kMotionFrames = 6, kAirFrames = 8;
constexpr int32_t kLandingReach = 4 * kUnit;
constexpr int32_t kFarthestCloseness = 128 * kUnit;
// Lander B's fall ends at this line, and it waits there before it moves in.
constexpr int32_t kFallLine = 0x1800000;
constexpr int32_t kFallWait = 80, kFallSlowDown = 8;
constexpr uint32_t kBlinkFrames = 0xE;

// The box a lander must have been inside (16.16; x with the layer's offset
// added).
constexpr int32_t kBoxTop = -0x100000, kBoxBottom = 0x1500000, kBoxLeft = -0x380000, kBoxRight = 0x1280000;

const LanderSpawnWords& SpawnOf(gp<ObjectRecord> object) {
  return *reinterpret_cast<const LanderSpawnWords*>(object->parameters);
}
gp<LanderWork> LanderOf(gp<ObjectRecord> object) { return gp<LanderWork>(object->work_address.get()); }
uint32_t WordAt(gp<LanderWork> w, size_t offset) { return w.address() + static_cast<uint32_t>(offset); }

DefeatRequest RequestOf(const LanderWork& w) {
  const gp<ObjectRecord> object(w.object.get());
  return ParentDefeatRequest(SpawnOf(object).parent.get(), w.parent_work);
}

int32_t Draw(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }
int32_t AimFrom(GuestContext& c, gp<ObjectRecord> object, const LanderWork& w) {
  return static_cast<int32_t>(c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.x.get(), w.y.get()));
}

// ---- [set-up] ---------------------------------------------------------------

void LanderInit(GuestContext& c, gp<ObjectRecord> object, const LanderTwin& t) {
  const gp<LanderWork> work(TakeWorkOrLeave(c, object, sizeof(LanderWork), kWorkTag));
  if (!work) return;
  LanderWork& w = *work;
  const LanderSpawnWords& spawn = SpawnOf(object);
  w.object = object.address();
  object->class_word = 0;

  const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddCollisionGroup, 1u, 0u));
  w.entry = entry.address();
  if (entry) {
    entry->context = work.address();
    entry->handler = c.Address(t.hit);
    entry->enabled = t.entry_active;
    if (const gp<HitShape> node = FindCell(entry, 0)) {
      node->params.tag = kNodeTag;
      node->params.extent_right = kNodeBox;
      node->params.extent_left = kNodeBox;
      node->params.extent_down = kNodeBox;
      node->params.extent_up = kNodeBox;
      node->params.position = WordAt(work, offsetof(LanderWork, x));
    }
  }

  object->draw_order = kDrawOrder;
  w.x = object->x.get();
  w.y = object->y.get();
  w.scroll_layer = 0;
  const GameBlock block = GameBlock::Current(c);
  w.target_x = SubWrap(spawn.target_x, block.layer_x_offset(0));
  w.target_y = spawn.target_y.get();
  w.leave_direction = spawn.word_140.get();
  w.word_72 = spawn.word_144.get();
  const gp<ObjectRecord> parent(spawn.parent.get());
  // A spawn block that names no parent gives the lander none, rather than a
  // work area read through address 0; the lander then breaks up as when its
  // parent has gone.
  w.parent_work = parent ? parent->work_address.get() : 0;
  w.distance = EstimatedDistance(w.x, w.y, w.target_x, w.target_y);

  if (t.lobbed) {
    w.direction = static_cast<int32_t>(
        c.Call<uint32_t>(sym::DirectionToPoint, w.target_x.get(), w.target_y.get(), w.x.get(), w.y.get()));
    w.air_period = Draw(c, 2);
    w.word_44 = 128;
    w.word_84 = 2;
    w.word_88 = 32;
    w.word_92 = 1;
    w.start_direction = w.direction.get();
  } else {
    w.direction = 2 * Draw(c, 16) - 16;
    w.air_period = Draw(c, 2);
    w.word_80 = 80 + Draw(c, 16);
    w.word_84 = 64;
    w.word_92 = 3;
    w.word_100 = 5;
    w.start_direction = w.direction.get();
    w.word_108 = 1;
    w.word_112 = 1;
  }
  w.speed = t.speed;
  w.aim_frames = t.aim_frames;
  w.word_132 = 2;
  w.motion_period = 2;
  w.landing_countdown = kLandingHold;
  w.landing_period = 3;
  w.mode = block->mode.get();
  const int32_t hit_points = w.mode.get() < 3 ? t.hit_points : 0;
  w.hit_points = hit_points;
  w.start_hit_points = hit_points;

  object->update = c.Address(t.update);
  object->draw = c.Address(t.draw);
  object->release = c.Address(t.release);
}

// ---- [motion] ---------------------------------------------------------------

void Move(GuestContext& c, LanderWork& w, uint32_t direction) {
  w.x = AddWrap(w.x, MulWrap(Sine(c, direction), w.speed.get()));
  w.y = AddWrap(w.y, MulWrap(Sine(c, direction + 128), w.speed.get()));
}

void ScrollPosition(GuestContext& c, gp<LanderWork> w) {
  const uint32_t x = WordAt(w, offsetof(LanderWork, x));
  c.Call(sym::ApplyLayerScroll, w->scroll_layer.get(), x, x, WordAt(w, offsetof(LanderWork, y)));
}
// The target point keeps in step with the scroll as the game has it: its y
// word takes both offsets and its x word the layer's step.
void ScrollTarget(GuestContext& c, gp<LanderWork> w) {
  const uint32_t y = WordAt(w, offsetof(LanderWork, target_y));
  c.Call(sym::ApplyLayerScroll, w->scroll_layer.get(), WordAt(w, offsetof(LanderWork, target_x)), y, y);
}

// Counts a countdown down; true when it went below 0 (and is reloaded).
bool CountdownPast(be<int32_t>& countdown, const be<int32_t>& period) {
  countdown = SubWrap(countdown, 1);
  if (countdown.get() >= 0) return false;
  countdown = period.get();
  return true;
}
void StepFrame(be<int32_t>& countdown, const be<int32_t>& period, be<int32_t>& frame, int32_t frames) {
  if (CountdownPast(countdown, period)) frame = frame.get() + 1 >= frames ? 0 : frame.get() + 1;
}

bool InBox(GuestContext& c, gp<ObjectRecord> object, const LanderWork& w) {
  const int32_t y = w.y.get();
  const int32_t h = AddWrap(w.x, GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(LayerIndex(object))));
  return kBoxTop < y && y < kBoxBottom && kBoxLeft < h && h < kBoxRight;
}

// ---- [landing shots] --------------------------------------------------------

void FireLandingShot(GuestContext& c, gp<ObjectRecord> object, const LanderWork& w, const LanderTwin& t) {
  const uint32_t mode = w.mode.get();
  if (mode > 2) return;
  const bool player = GameBlock::Current(c)->fire_anywhere != 0;
  const LandingVolley& v = t.volleys[mode][player ? 0 : 1];
  int32_t direction = 0;
  if (v.base == VolleyBase::kRandom) {
    direction = Draw(c, 511);
  } else {
    direction = AimFrom(c, object, w);
    if (v.base == VolleyBase::kAimSpread) direction = AddWrap(direction, 8 * Draw(c, 16) - 64);
  }
  for (uint32_t k = 0; k < v.shots; ++k) {
    const LandingShot& s = v.shot[k];
    c.Call<uint32_t>(sym::FireEnemyBullet, object, s.kind, w.x.get(), w.y.get(), static_cast<uint32_t>(s.speed),
                     static_cast<uint32_t>(AddWrap(direction, s.turn)), s.word_18, s.word_20, 0u);
  }
}

// ---- [phases] ---------------------------------------------------------------

void Land(GuestContext& c, gp<ObjectRecord> object, LanderWork& w, const LanderTwin& t) {
  if (t.lobbed) {
    w.y = AddWrap(w.y, w.height);
    w.height = 0;
    SetEntryActive(gp<HitEntry>(w.entry.get()), 1);
  } else {
    w.speed = 0;
  }
  w.posture = kLanderLanded;
  w.phase = w.phase.get() + 1;
  FireLandingShot(c, object, w, t);
}

// Straight at the target point: lander A measures what is left of the way
// after its move, lander B before it.
void Approach(GuestContext& c, gp<ObjectRecord> object, gp<LanderWork> work, const LanderTwin& t) {
  LanderWork& w = *work;
  if (t.lobbed) ScrollTarget(c, work);
  StepFrame(w.air_countdown, w.air_period, w.air_frame, kAirFrames);
  const int32_t before = EstimatedDistance(w.x, w.y, w.target_x, w.target_y);
  const uint32_t a = c.Call<uint32_t>(sym::DirectionToPoint, w.target_x.get(), w.target_y.get(), w.x.get(), w.y.get());
  w.direction = static_cast<int32_t>(a);
  Move(c, w, a);
  const int32_t d = t.lobbed ? EstimatedDistance(w.x, w.y, w.target_x, w.target_y) : before;
  w.closeness = (128 - std::min(d, kFarthestCloseness) / kUnit) / 16;
  if (d <= kLandingReach) {
    Land(c, object, w, t);
    return;
  }
  // The height grows over the first half of the way and shrinks over the
  // second.
  if (t.lobbed) w.height = AddWrap(w.height, SubWrap(d, w.distance.get() / 2) / 16);
}

void Crouch(GuestContext& c, gp<ObjectRecord> object, LanderWork& w, const LanderTwin& t) {
  w.landing_countdown = SubWrap(w.landing_countdown, 1);
  if (w.landing_countdown.get() >= 0) return;
  w.direction = kTakeOffDirection;
  w.speed = 0;
  w.posture = kLanderTakenOff;
  if (t.lobbed) {
    // Lander A never turns toward this, but its draw moves the seed on.
    w.leave_direction = 248 + Draw(c, 16);
    w.aim = AimFrom(c, object, w);
  } else {
    w.leave_direction = 240 + 2 * Draw(c, 16);
  }
  w.phase = w.phase.get() + 1;
}

void StepPhase(GuestContext& c, gp<ObjectRecord> object, gp<LanderWork> work, const LanderTwin& t) {
  LanderWork& w = *work;
  const int32_t phase = w.phase.get();
  if (phase < 0 || static_cast<size_t>(phase) >= t.stage_count) return;
  switch (t.stages[phase]) {
    case LanderStage::kApproach:
      Approach(c, object, work, t);
      break;
    case LanderStage::kFall:
      StepFrame(w.air_countdown, w.air_period, w.air_frame, kAirFrames);
      Move(c, w, static_cast<uint32_t>(w.direction.get()));
      if (w.y.get() >= kFallLine) {
        w.x = w.target_x.get();
        w.wait = kFallWait;
        w.speed = SubWrap(w.speed, kFallSlowDown);
        w.phase = phase + 1;
      }
      break;
    case LanderStage::kWaitThenApproach:
      if (w.wait.get() != 0) {
        w.wait = std::max(SubWrap(w.wait, 1), 0);
      } else {
        Approach(c, object, work, t);
      }
      break;
    case LanderStage::kLanding:
      if (CountdownPast(w.landing_countdown, w.landing_period)) w.landing_frame = w.landing_frame.get() + 1;
      if (w.landing_frame.get() >= kLandingFrames) {
        w.landing_countdown = kLandingHold;
        w.phase = phase + 1;
      }
      break;
    case LanderStage::kCrouch:
      Crouch(c, object, w, t);
      break;
    case LanderStage::kMoveOff:
      if (w.speed.get() < t.top_speed) w.speed = w.speed.get() + 1;
      break;
  }
}

// ---- [update] ---------------------------------------------------------------

void LanderBreakUp(GuestContext& c, gp<LanderWork> work, uint32_t ordered);

void TakeOffTurn(GuestContext& c, LanderWork& w, const LanderTwin& t) {
  const auto turn = [&](int32_t target, uint32_t step) {
    w.direction = static_cast<int32_t>(c.Call<uint32_t>(sym::TurnAngleToward, static_cast<uint32_t>(target),
                                                        static_cast<uint32_t>(w.direction.get()), step));
  };
  if (!t.lobbed) {
    turn(w.leave_direction, 4);
  } else if (w.aim_frames.get() > 0) {
    turn(w.aim, 1);
    w.aim_frames = w.aim_frames.get() - 1;
  } else {
    turn(kTakeOffDirection, 1);
  }
}

void LanderUpdate(GuestContext& c, gp<ObjectRecord> object, const LanderTwin& t) {
  const gp<LanderWork> work = LanderOf(object);
  LanderWork& w = *work;
  const gp<HitEntry> entry(w.entry.get());
  if (RequestOf(w).kind.get() != 0) {
    LanderBreakUp(c, work, 1);
    SetEntryActive(entry, 0);
    c.Call(sym::EnlistObject, object);
    return;
  }

  const uint32_t contacts = TakeHitContactFlags(entry);
  w.tint = kPartColour;
  if ((contacts & kCellHitFlags) == 0) {
    if (w.hit_points.get() < w.start_hit_points.get() / 4 &&
        (Word(c, sym::StageFrameCounter).get() & kBlinkFrames) == 0) {
      w.tint = kLowHealthColour;
    }
  } else {
    w.hit_frames = AddWrap(w.hit_frames, 1);
    if ((w.hit_frames.get() & 1) != 0) w.tint = kHitFlashColour;
  }

  if (w.posture.get() >= kLanderTakenOff) {
    AimFrom(c, object, w);  // refreshes the record's target player
    TakeOffTurn(c, w, t);
    Move(c, w, static_cast<uint32_t>(w.direction.get()));
  }
  ScrollPosition(c, work);

  if (w.posture.get() >= t.box_posture) {
    if (InBox(c, object, w)) {
      w.seen = 1;
    } else if (w.seen.get() != 0) {
      SetEntryActive(entry, 0);
      c.Call(sym::EnlistObject, object);
      return;
    }
  }
  if (!t.lobbed) ScrollTarget(c, work);

  StepPhase(c, object, work, t);

  if (w.speed.get() != 0) StepFrame(w.motion_countdown, w.motion_period, w.motion_frame, kMotionFrames);
}

// ---- [hits and break-up] ----------------------------------------------------

constexpr uint32_t kFragmentKind = 0;
constexpr int32_t kFragmentSpeed = 4, kFragmentAlpha = 96, kFragmentValue = 2;
constexpr uint32_t kDebrisKind = 12;
constexpr uint32_t kEffectKind = 2;

// The fragment, the debris once the lander has landed, and an effect; on
// the core's request the fragment follows the core's hitter, shot down the
// lander's sound plays.
void LanderBreakUp(GuestContext& c, gp<LanderWork> work, uint32_t ordered) {
  const LanderWork& w = *work;
  const gp<ObjectRecord> object(w.object.get());
  const DefeatRequest r = RequestOf(w);
  CreationWords& spawn = Creation(c);

  const int32_t fragment_layer = AddWrap(DrawOrderOverride(object, 0), 2);
  spawn.x = w.x.get();
  spawn.y = AddWrap(w.y, w.height);
  spawn.number = static_cast<uint32_t>(fragment_layer);
  spawn.kind = kFragmentKind;
  const gp<DebrisRecord> f(c.Call<uint32_t>(sym::SpawnPoolObject, kFragmentKind, fragment_layer));
  if (f) f->link = w.scroll_layer.get();
  const int32_t a = 508 + Draw(c, 8);
  if (f) {
    f->speed = kFragmentSpeed;
    f->angle = static_cast<uint32_t>(a);
    f->velocity_y = MulWrap(kFragmentSpeed, Sine(c, static_cast<uint32_t>(a) + 128));
    f->velocity_x = MulWrap(kFragmentSpeed, Sine(c, static_cast<uint32_t>(a)));
    f->alpha = kFragmentAlpha;
    f->value = kFragmentValue;
  }

  if (w.phase.get() != 0) {
    const int32_t debris_layer = SubWrap(DrawOrderOverride(object, 1), 2);
    spawn.kind = kDebrisKind;
    spawn.x = w.x.get();
    spawn.y = w.y.get();
    spawn.number = static_cast<uint32_t>(debris_layer);
    const gp<LayerSpriteEntry> u(c.Call<uint32_t>(sym::SpawnDebrisEntry, kDebrisKind, debris_layer));
    if (u) u->layer = static_cast<uint8_t>(w.scroll_layer.get());
  }

  if (r.kind.get() == kPhaseTimedOut) return;
  const bool mode_one = GameBlock::Current(c)->mode.get() == 1;
  bool effect = false;
  if (ordered != 0) {
    LinkKill(c, f, object->class_word.get(), r.hitter_word_20.get(), r.hitter.get(),
                     r.hitter_word_164.get(), r.hitter_word_176.get());
    effect = r.kind.get() == kPhaseEndedByDamage && !(mode_one && r.hitter_word_20.get() != 0);
  } else {
    effect = !(mode_one && w.hitter_word_20.get() != 0);
    c.Call<uint32_t>(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  }
  if (!effect) return;

  const int32_t effect_layer = SubWrap(BaseDrawOrder(object), 1);
  spawn.kind = kEffectKind;
  spawn.x = w.x.get();
  spawn.y = w.y.get();
  spawn.number = static_cast<uint32_t>(effect_layer);
  const gp<EffectRecordFixed> g(c.Call<uint32_t>(sym::SpawnEffect, kEffectKind, effect_layer, 0u));
  if (g) g->shift_index = w.scroll_layer.get();
}

// The contact routine of both landers: a lander without hit points cannot
// be destroyed; damage that uses up the rest breaks it up. The hitter's
// words are read on its library's own player record.
uint32_t LanderHit(GuestContext& c, uint32_t contact, uint32_t, uint32_t work_address) {
  const gp<HitRecord> hit(contact);
  const gp<LanderWork> work(work_address);
  LanderWork& w = *work;
  if (w.hit_points.get() <= 0) return 1;
  w.hit_points = SubWrap(w.hit_points, hit->damage.get());
  if (w.hit_points.get() > 0) return 1;

  const uint32_t hitter = hit->source.get();
  const HitSource from = HitSourceOf(hitter);
  const gp<ObjectRecord> object(w.object.get());
  w.hitter_word_20 = from.value;
  w.hitter = hitter;
  object->free_words[0] = from.b;
  object->free_words[1] = from.c;
  LanderBreakUp(c, work, 0);
  SetEntryActive(gp<HitEntry>(w.entry.get()), 0);
  c.Call(sym::EnlistObject, object);
  return 0;
}

void ReleaseListedEntryQ(GuestContext& c, gp<ObjectRecord> object) {
  RemoveChildEntry(c, object, offsetof(LanderWork, entry));
}

void LanderAInit(GuestContext& c, gp<ObjectRecord> object) { LanderInit(c, object, kLanderA); }
void LanderBInit(GuestContext& c, gp<ObjectRecord> object) { LanderInit(c, object, kLanderB); }
void LanderAUpdate(GuestContext& c, gp<ObjectRecord> object) { LanderUpdate(c, object, kLanderA); }
void LanderBUpdate(GuestContext& c, gp<ObjectRecord> object) { LanderUpdate(c, object, kLanderB); }

}  // namespace landers

XRT_GUEST_ROUTINE(sym::LanderAInit, landers::LanderAInit);
XRT_GUEST_ROUTINE(sym::LanderBInit, landers::LanderBInit);
XRT_GUEST_ROUTINE(sym::LanderAUpdate, landers::LanderAUpdate);
XRT_GUEST_ROUTINE(sym::LanderBUpdate, landers::LanderBUpdate);
XRT_GUEST_ROUTINE(sym::LanderAHit, landers::LanderHit);
XRT_GUEST_ROUTINE(sym::LanderBHit, landers::LanderHit);
XRT_GUEST_ROUTINE(sym::LanderBreakUp, landers::LanderBreakUp);
XRT_GUEST_ROUTINE(sym::ReleaseListedEntryQ, landers::ReleaseListedEntryQ);
XRT_GUEST_ROUTINE(sym::ReleaseListedEntryQTwin, landers::ReleaseListedEntryQ);

}  // namespace orvane::module
