// The jointed giant's init, script event, draw, attack routines and hit
// routine (its update and release are in enemy_42e_update.cpp). Eleven
// swaying parts make its body, in the pose its facing picks; once the play
// counter reaches its variant's mark it throws a spray of 26 pieces, rises
// into view and fires aimed bursts by game mode. 7,168 points of damage
// destroy it.
//
// Index:
//   [init]     JointedGiantInit
//   [event]    JointedGiantAnimEvent
//   [attacks]  the spray, the rise and the bursts of the three modes
//   [draw]     JointedGiantDraw
//   [hit]      JointedGiantOnHit
#include <algorithm>
#include <cstdint>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_41cd_kills.h"
#include "generated/module/enemies/enemy_42e.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scenery_sequence.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace jointed_giant {

gp<HitEntry> GiantEntry(const JointedGiantWork& w) { return gp<HitEntry>(w.hit_target); }

// The giant is the same routine in every library: it reads the game block's
// player-state byte itself in all of them (a clear byte gives the gentler
// bursts), and its shots go through the firing routines, which apply each
// library's own firing rules.
bool GiantStateByteClear(const GuestContext& c) { return GameBlock::Current(c)->fire_anywhere == 0; }

// ---- [init] ----------------------------------------------------------------

constexpr UnitBox kGiantBox{56, 56, 28, 28};
constexpr int32_t kGiantDepth = 70, kFarLayerDepth = 83, kFrontDepth = 52;
constexpr uint32_t kFarLayer = 2;
// Layer kinds 6 to 8 ride the scenery sequence's drop channels of those
// numbers, down by the channel's offset.
constexpr int32_t kFirstDropKind = 6, kLastDropKind = 8;
constexpr int32_t kTurnedAFrom = 288, kTurnedBTo = 224, kMode0SideFrom = 225;
constexpr int32_t kGiantStrength = 7168;
constexpr int32_t kStartPhases[kGiantOscillators] = {264, 260, 344, 256, 388, 344, 304, 308, 300, 348, 352};

// The pause before the first burst, the burst's shot reload and size, the
// pause between bursts, by mode and (the second row) while the player-state
// byte holds fire. A front-facing giant waits longer before its first one.
struct BurstSetUp {
  int32_t first_pause, front_first_pause;
  int32_t shot_reload, shots, pause_reload;
};
constexpr BurstSetUp kBurstSetUps[3][2] = {
    {{16, 256, 3, 4, 24}, {16, 256, 3, 2, 48}},
    {{4, 192, 16, 8, 48}, {4, 192, 16, 8, 48}},
    {{4, 192, 2, 16, 48}, {16, 192, 3, 8, 48}},
};

void JointedGiantInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<JointedGiantWork> work(
      TakeUnitWork(c, object, sizeof(JointedGiantWork), sym::JointedGiantInit, ScoreLink::kKeep).address());
  if (!work) return;
  JointedGiantWork& w = *work;

  // The giant takes hits once its attack starts (or its script says so).
  const gp<HitEntry> entry =
      GiveUnitHitTarget(c, object, gp<UnitHead>(work.address()), 1, 0, sym::JointedGiantOnHit, kGiantBox, 0);
  w.hit_target = entry.address();
  if (!entry) return;
  entry->context = object.address();
  entry->enabled = 0;

  object->draw_order = kGiantDepth;
  w.x = object->x.get();
  w.y = object->y.get();
  StartScriptNow(c, object, sym::JointedGiantAnimEvent);

  w.layer = StartLayer(object);
  if (w.layer == kFarLayer) object->draw_order = kFarLayerDepth;

  w.base_x = w.x.get();
  w.base_y = w.y.get();
  w.layer_kind = static_cast<int32_t>(object->spawn_word_b.get());
  if (const int32_t kind = w.layer_kind; kind >= kFirstDropKind && kind <= kLastDropKind) {
    w.layer_drop = kind - kFirstDropKind + 1;
    w.y = AddWrap(w.y.get(), MotionChannels(c).offset[kind][kChannelY].get());
  }

  const int32_t angle = w.heading & static_cast<int32_t>(kAngleMask);
  w.heading = angle;
  w.pose = angle >= kTurnedAFrom ? kGiantTurnedA : kGiantFront;
  if (angle <= kTurnedBTo) w.pose = kGiantTurnedB;
  if (w.pose == kGiantFront) object->draw_order = kFrontDepth;

  w.set_up_words[0] = 1;
  w.set_up_words[1] = 1;
  w.start_heading = angle;
  for (GiantAnimation* a : {&w.animation_a, &w.animation_b}) {
    a->countdown = 2;
    a->reload = 2;
  }
  w.animation_c.countdown = 3;
  w.animation_c.reload = 3;
  for (GiantTrailPoint& p : w.trail) p = {w.x, w.y};
  for (uint32_t k = 0; k < kGiantOscillators; ++k) w.oscillators[k].phase = kStartPhases[k];

  const uint32_t mode = GameBlock::Current(c)->mode;
  if (mode < 3) {
    const BurstSetUp& s = kBurstSetUps[mode][GiantStateByteClear(c) ? 1 : 0];
    w.pause = w.pose == kGiantFront ? s.front_first_pause : s.first_pause;
    w.shot_reload = s.shot_reload;
    w.shots_per_burst = s.shots;
    w.pause_reload = s.pause_reload;
    w.stopped = 0;
    if (mode == 0) {
      // The side bit: one draw, then the facing decides where it can.
      w.burst_shots = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 1u));
      if (angle >= kTurnedAFrom) w.burst_shots = 1;
      if (angle < kMode0SideFrom) w.burst_shots = 0;
      w.burst_ended = 0;
      w.mode0_steps[0] = 8;
      w.mode0_steps[1] = 8;
      w.bursts_left = w.shots_per_burst.get();
    }
    w.strength = kGiantStrength;
    SetModeRoutine(c, object, mode, sym::JointedGiantAttackMode0, sym::JointedGiantAttackMode1,
                   sym::JointedGiantAttackMode2);
  }
  w.word_168_copy = w.word_168.get();
  w.max_strength = w.strength.get();
  SetClassRoutines(c, object, sym::Enemy42EUpdate, sym::JointedGiantDraw, sym::JointedGiantRelease);
}

// ---- [event] ---------------------------------------------------------------

uint32_t JointedGiantAnimEvent(GuestContext&, uint32_t event, int32_t value_a, int32_t value_b, uint32_t,
                               gp<ObjectRecord> object) {
  JointedGiantWork& w = *JointedGiantWorkOf(object);
  w.heading = value_b & static_cast<int32_t>(kAngleMask);
  if (value_b < 512) {
    w.speed = value_a;
  } else {
    w.speed = 0;
    w.stopped = 1;
  }
  if (event == 4) SetEntryActive(GiantEntry(w), 1);
  if (event == 5) SetEntryActive(GiantEntry(w), 0);
  return 1;
}

// ---- [attacks] -------------------------------------------------------------

// A record of the spray table: the piece's kind, the bases of its speed
// and angle and its start delay.
struct GiantSprayRecord {
  be<uint32_t> kind;
  uint8_t unused_4[12];
  be<int32_t> speed_base;
  be<int32_t> angle_base;
  be<int32_t> start_delay;
  uint8_t unused_28[12];
};
XRT_CHECK_OFFSET(GiantSprayRecord, speed_base, 16);
XRT_CHECK_SIZE(GiantSprayRecord, 40);

constexpr uint32_t kSprayPieces = 26;
constexpr uint32_t kFastSprayPieces = 10, kUndelayedPieces = 6;
constexpr int32_t kSprayLift = 12 * kUnit;
constexpr int32_t kSprayNearDepth = 84;
constexpr int32_t kSprayMarks[] = {505, 505, 548, 597};  // by variant

int32_t GiantRandom(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

void ThrowSpray(GuestContext& c, gp<ObjectRecord> object, JointedGiantWork& w) {
  w.spray_done = 1;
  const int32_t d = w.heading > 256 ? 1 : -1;
  SetSpawnPosition(c, w.x, SubWrap(w.y.get(), kSprayLift));
  const gp<GiantSprayRecord> table(c.Address(sym::GiantSprayTable));
  for (uint32_t i = 0; i < kSprayPieces; ++i) {
    const GiantSprayRecord& r = table[i];
    Creation(c).kind = r.kind.get();
    const int32_t depth = GiantRandom(c, 1) == 0 ? kSprayNearDepth : SubWrap(BaseDrawOrder(object), 1);
    Creation(c).number = static_cast<uint32_t>(depth);
    const gp<DelayedEffectRecord> piece(c.Call<uint32_t>(sym::SpawnDelayedEffect, r.kind.get(), depth));
    const auto step = static_cast<int32_t>(i / 8);
    int32_t speed, angle;
    if (i < kFastSprayPieces) {
      speed = AddWrap(AddWrap(GiantRandom(c, 16), MulWrap(12, r.speed_base.get()) / 10), step);
      angle = AddWrap(AddWrap(MulWrap(d, r.angle_base.get()), GiantRandom(c, 8)), 252);
    } else {
      speed = AddWrap(AddWrap(GiantRandom(c, 16), MulWrap(11, r.speed_base.get()) / 10), step);
      angle = AddWrap(AddWrap(MulWrap(d, r.angle_base.get()), GiantRandom(c, 24)), 244);
    }
    c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, speed, angle);
    if (!piece) continue;
    if (d == 1) piece->mirror = 1;
    piece->anchor = static_cast<int32_t>(w.layer.get());
    if (i >= kUndelayedPieces) piece->start_delay = r.start_delay.get();
    piece->flags = 2;
    piece->alpha = 128;
  }
}

// States 0 and 1, which the three modes share; true in state 2.
bool GiantReadyToFire(GuestContext& c, gp<ObjectRecord> object, JointedGiantWork& w) {
  if (w.destruction != kGiantAlive || w.attack_state >= 3) return false;
  if (w.attack_state == 0) {
    const int32_t variant = w.layer_drop;
    const int32_t mark = kSprayMarks[std::clamp(variant, 0, 3)];
    const int32_t counter = GameBlock::Current(c).play_counter();
    if (w.spray_done == 0 && counter >= mark - 1 && variant != 0) ThrowSpray(c, object, w);
    if (counter < mark && variant != 0) return false;
    w.attack_state = 1;
    if (variant == 0) {
      w.attack_state = 2;
      w.animation_b_state = 1;
      w.pause = 64;
      w.animation_b.countdown = 48;
    } else {
      w.speed = 72;
      object->script_running = 0;
    }
    w.animation_a.countdown = variant == 0 ? 56 : 32;
    w.animation_a_state = 1;
    SetEntryActive(GiantEntry(w), 1);
    return false;
  }
  if (w.attack_state == 1) {
    w.speed = SubWrap(w.speed.get(), 2);
    if (w.speed <= 0) {
      w.speed = 0;
      w.attack_state = 2;
      w.animation_b_state = 1;
      w.animation_b.countdown = 8;
    }
    return false;
  }
  return true;
}

// Counts the pause down while no burst runs (none above `lowest_y`); true
// when a burst starts.
bool GiantBurstStarts(JointedGiantWork& w, int32_t lowest_y) {
  if (w.y < lowest_y) return false;
  w.pause = SubWrap(w.pause.get(), 1);
  if (w.pause >= 0) return false;
  w.pause = w.pause_reload.get();
  w.shots_left = w.shots_per_burst.get();
  return true;
}

// Counts the shot countdown down; true when a shot is due (reloaded with
// `extra` frames more).
bool GiantShotDue(JointedGiantWork& w, int32_t extra) {
  w.shot_countdown = SubWrap(w.shot_countdown.get(), 1);
  if (w.shot_countdown >= 0) return false;
  w.shot_countdown = AddWrap(w.shot_reload.get(), extra);
  return true;
}

struct Muzzle {
  int32_t x, y;
};
constexpr int32_t kMuzzleRise = 32 * kUnit, kMuzzleSide = 32 * kUnit;

Muzzle GiantMuzzle(const JointedGiantWork& w) {
  Muzzle m{w.x, SubWrap(w.y.get(), kMuzzleRise)};
  if (w.pose == kGiantTurnedA) m.x = SubWrap(m.x, kMuzzleSide);
  if (w.pose == kGiantTurnedB) m.x = AddWrap(m.x, kMuzzleSide);
  return m;
}

uint32_t AimFromMuzzle(GuestContext& c, gp<ObjectRecord> object, Muzzle m) {
  return c.Call<uint32_t>(sym::AimAtTargetPlayer, object, m.x, m.y);
}

UnitShot FanShot(uint32_t kind, Muzzle m, int32_t speed, uint32_t angle, uint32_t a, uint32_t b, uint32_t extra = 0) {
  return {kind, m.x, m.y, speed, angle, true, a, b, extra};
}

constexpr uint32_t kSmallBullet = 18, kLargeBullet = 19;
constexpr int32_t kMode0LowestY = 200 * kUnit, kLowestY = 160 * kUnit;
constexpr int32_t kHighShotY = 144 * kUnit, kHeldShotY = 200 * kUnit;

void JointedGiantAttackMode0(GuestContext& c, gp<ObjectRecord> object) {
  JointedGiantWork& w = *JointedGiantWorkOf(object);
  if (!GiantReadyToFire(c, object, w)) return;
  if (w.shots_left == 0) {
    GiantBurstStarts(w, kMode0LowestY);
    return;
  }
  const bool held = GiantStateByteClear(c);
  if (!GiantShotDue(w, held ? 20 : 0)) return;
  const Muzzle m = GiantMuzzle(w);
  const uint32_t aim = AimFromMuzzle(c, object, m);
  if (w.shots_left == w.shots_per_burst) {
    w.burst_aim = aim;
    const uint32_t spread = held ? 104 : 64;
    FireUnitShotThroughServices(c, object, FanShot(kLargeBullet, m, -16, aim - spread, 3, 32));
    FireUnitShotThroughServices(c, object, FanShot(kLargeBullet, m, -16, aim + spread, 3, 32));
  }
  if (held) {
    FireUnitShotThroughServices(c, object, {kSmallBullet, m.x, m.y, -14, w.burst_aim});
  } else {
    FireUnitShotThroughServices(c, object, {kSmallBullet, m.x, m.y, 4, w.burst_aim});
    FireUnitShotThroughServices(c, object, FanShot(kSmallBullet, m, 0, w.burst_aim, 2, 16));
  }
  w.shots_left = SubWrap(w.shots_left.get(), 1);
  if (w.shots_left == 0) {
    w.burst_ended = 1;
    w.burst_shots = AddWrap(w.burst_shots.get(), 1);
    w.bursts_left = SubWrap(w.bursts_left.get(), 1);
  }
}

// Modes 1 and 2: a pause (none above 160 pixels), then the burst, whose
// shot of `kMode` the step fires.
template <int kMode>
void JointedGiantAttack(GuestContext& c, gp<ObjectRecord> object) {
  JointedGiantWork& w = *JointedGiantWorkOf(object);
  if (!GiantReadyToFire(c, object, w)) return;
  if (w.shots_left == 0) {
    if (GiantBurstStarts(w, kLowestY)) {
      w.shot_step = 0;
      w.burst_shots = 0;
    }
    return;
  }
  const bool held = GiantStateByteClear(c);
  if (!GiantShotDue(w, kMode == 1 && held ? 10 : 0)) return;
  const Muzzle m = GiantMuzzle(w);
  const bool even = (w.burst_shots & 1) == 0;
  if constexpr (kMode == 1) {
    const uint32_t aim = AimFromMuzzle(c, object, m);
    w.burst_aim = aim;
    w.shot_step = AddWrap(w.shot_step.get(), 8);
    if (m.y >= kHighShotY) {
      if (even) {
        FireUnitShotThroughServices(c, object, FanShot(kLargeBullet, m, -20, aim, 9, 10));
      } else {
        FireUnitShotThroughServices(c, object, FanShot(kLargeBullet, m, held ? -5 : 5, aim, 8, 20));
        w.shot_countdown = 32;
      }
    }
  } else {
    if (w.shots_left == w.shots_per_burst) w.burst_aim = AimFromMuzzle(c, object, m);
    w.shot_step = AddWrap(w.shot_step.get(), 8);
    const bool second = (w.burst_shots & 4) != 0;
    if (held && m.y >= kHeldShotY) {
      FireUnitShotThroughServices(c, object,
                                  second ? FanShot(kLargeBullet, m, -17, w.burst_aim, 8, 44, 0xFFFFFFFF)
                                         : FanShot(kSmallBullet, m, -30, w.burst_aim, 5, 40));
    } else if (!held && m.y >= kHighShotY) {
      FireUnitShotThroughServices(
          c, object,
          second ? FanShot(kLargeBullet, m, 3, w.burst_aim, 16, 20) : FanShot(kSmallBullet, m, -20, w.burst_aim, 9, 5));
    }
  }
  w.shots_left = SubWrap(w.shots_left.get(), 1);
  w.burst_shots = AddWrap(w.burst_shots.get(), 1);
}

// ---- [draw] ----------------------------------------------------------------

// Where a part's offset comes from: a joint's x or y word (tenths of 16.16
// units), or none.
constexpr int8_t kNoJoint = -1;
// A part's frame table (pairs of signed pixel bytes), or none.
enum GiantTable : int8_t { kNoTable = -1, kTableA, kTableB, kTableC, kTableD, kTableE, kTableF, kTableG, kTableH };
// Which of the three animation frames picks a sprite or table row.
enum GiantFrame : int8_t { kNoFrame = -1, kFrame0, kFrame1, kFrame2 };

struct GiantPart {
  uint32_t sprite;
  GiantFrame sprite_frame;           // added to the sprite in the pose drawn
  GiantFrame mirrored_sprite_frame;  // the same in the mirrored pose
  int8_t x_joint, y_joint;
  GiantTable table;
  int32_t dx, dy;  // whole pixels
};

// The turned pose (the other side draws it mirrored: the table and fixed
// x offsets negated, the joints' x kept).
constexpr GiantPart kTurnedParts[] = {
    {13456, kNoFrame, kNoFrame, 10, 10, kNoTable, 12, 32},
    {13439, kNoFrame, kNoFrame, kNoJoint, 2, kNoTable, -20, 0},
    {13443, kNoFrame, kFrame0, 7, 7, kTableA, 32, -4},
    {13449, kNoFrame, kFrame0, 6, 6, kTableB, -8, -40},
    {13442, kNoFrame, kNoFrame, kNoJoint, 5, kNoTable, -28, 16},
    {13455, kNoFrame, kNoFrame, kNoJoint, 8, kNoTable, 0, 0},
    {13441, kNoFrame, kNoFrame, kNoJoint, 4, kNoTable, -28, 24},
    {13427, kFrame1, kFrame1, kNoJoint, 0, kTableC, 28, -28},
    {13433, kFrame2, kFrame2, kNoJoint, 1, kTableD, 20, -28},
    {13440, kNoFrame, kNoFrame, kNoJoint, 3, kNoTable, 16, -16},
    {13457, kNoFrame, kNoFrame, 9, 9, kNoTable, -60, -24},
};
constexpr GiantPart kFrontParts[] = {
    {13487, kNoFrame, kNoFrame, 10, 10, kNoTable, 48, 12},
    {13488, kNoFrame, kNoFrame, 9, 9, kNoTable, -48, 12},
    {13470, kNoFrame, kNoFrame, kNoJoint, 2, kNoTable, 0, 12},
    {13474, kFrame0, kFrame0, 7, 7, kTableE, 28, -28},
    {13480, kFrame0, kFrame0, 6, 6, kTableF, -28, -28},
    {13473, kNoFrame, kNoFrame, kNoJoint, 5, kNoTable, 0, 32},
    {13486, kNoFrame, kNoFrame, kNoJoint, 8, kNoTable, 0, 0},
    {13472, kNoFrame, kNoFrame, kNoJoint, 4, kNoTable, 0, 36},
    {13458, kFrame1, kFrame1, kNoJoint, 0, kTableG, 0, -36},
    {13464, kFrame2, kFrame2, kNoJoint, 1, kTableH, 0, -32},
    {13471, kNoFrame, kNoFrame, kNoJoint, 3, kNoTable, 0, -16},
};
constexpr DataSymbol kGiantTables[] = {sym::GiantFramesA, sym::GiantFramesB, sym::GiantFramesC, sym::GiantFramesD,
                                       sym::GiantFramesE, sym::GiantFramesF, sym::GiantFramesG, sym::GiantFramesH};
constexpr GiantFrame kTableFrames[] = {kFrame0, kFrame0, kFrame1, kFrame2, kFrame0, kFrame0, kFrame1, kFrame2};

int32_t GiantFrameOf(const JointedGiantWork& w, GiantFrame f) {
  const GiantAnimation* animations[] = {&w.animation_a, &w.animation_b, &w.animation_c};
  return f == kNoFrame ? 0 : animations[f]->frame.get();
}

void DrawGiantPart(GuestContext& c, const JointedGiantWork& w, const GiantPart& part, bool mirrored, int32_t x0,
                   int32_t y0, uint32_t depth) {
  int32_t dx = part.dx * kUnit, dy = part.dy * kUnit;
  if (part.table != kNoTable) {
    const auto row = static_cast<uint32_t>(GiantFrameOf(w, kTableFrames[part.table]));
    const BodyOffset o = FrameOffset(c, kGiantTables[part.table], row);
    dx = AddWrap(dx, o.dx);
    dy = AddWrap(dy, o.dy);
  }
  if (mirrored) dx = -dx;
  if (part.x_joint != kNoJoint) dx = AddWrap(dx, w.oscillators[part.x_joint].side_word / 10);
  if (part.y_joint != kNoJoint) dy = AddWrap(dy, w.oscillators[part.y_joint].value / 10);
  const GiantFrame frame = mirrored ? part.mirrored_sprite_frame : part.sprite_frame;
  const uint32_t id = part.sprite + static_cast<uint32_t>(GiantFrameOf(w, frame));
  const gp<SpriteCommand> s = DrawSprite(c, id, AddWrap(x0, dx), AddWrap(y0, dy), depth);
  if (!s) return;
  s->colour = w.tint.get();
  if (mirrored) MirrorSprite(s, 1);
}

void JointedGiantDraw(GuestContext& c, gp<ObjectRecord> object) {
  const JointedGiantWork& w = *JointedGiantWorkOf(object);
  // The giant stands on a far layer: half the view's offset moves it.
  const GameBlock view(object->game_block);
  const int32_t x0 = SubWrap(w.x.get(), view.view_x() / 2), y0 = SubWrap(w.y.get(), view.view_y() / 2);
  const auto depth = static_cast<uint32_t>(BaseDrawOrder(object));
  if (w.pose == kGiantFront) {
    for (const GiantPart& part : kFrontParts) DrawGiantPart(c, w, part, false, x0, y0, depth);
    return;
  }
  const bool mirrored = w.pose == kGiantTurnedA;
  for (const GiantPart& part : kTurnedParts) DrawGiantPart(c, w, part, mirrored, x0, y0, depth);
}

// ---- [hit] -----------------------------------------------------------------

constexpr uint32_t kGiantKillPoints = 9480;

uint32_t JointedGiantOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<ObjectRecord> object) {
  JointedGiantWork& w = *JointedGiantWorkOf(object);
  if (w.strength <= 0) return 1;
  w.strength = SubWrap(w.strength.get(), hit->damage.get());
  if (w.strength > 0) return 1;
  TakeKillAttribution(object, hit, w.killer_word, w.killer);
  c.Call<uint32_t>(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  AwardKill(c, object, hit, kGiantKillPoints);
  w.destruction = kGiantDestructionRequested;
  SetEntryActive(GiantEntry(w), 0);
  return 1;
}

}  // namespace jointed_giant

XRT_GUEST_ROUTINE(sym::JointedGiantInit, jointed_giant::JointedGiantInit);
XRT_GUEST_ROUTINE(sym::JointedGiantAnimEvent, jointed_giant::JointedGiantAnimEvent);
XRT_GUEST_ROUTINE(sym::JointedGiantDraw, jointed_giant::JointedGiantDraw);
XRT_GUEST_ROUTINE(sym::JointedGiantAttackMode0, jointed_giant::JointedGiantAttackMode0);
XRT_GUEST_ROUTINE(sym::JointedGiantAttackMode1, jointed_giant::JointedGiantAttack<1>);
XRT_GUEST_ROUTINE(sym::JointedGiantAttackMode2, jointed_giant::JointedGiantAttack<2>);
XRT_GUEST_ROUTINE(sym::JointedGiantOnHit, jointed_giant::JointedGiantOnHit);

}  // namespace orvane::module
