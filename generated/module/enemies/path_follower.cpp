// The parent-guided path follower: an object that belongs to a parent and
// homes along the two cubic segments the parent keeps in its work area. It
// hands every hit it takes on to the parent, fires bursts by the game mode,
// and throws its debris and leaves when the parent breaks up; at the path's
// end it leaves quietly.
//
// Index:
//   [records]  the work area and the parent's words
//   [set-up]   the init and its values by mode
//   [hits]     hit forwarding and release
//   [drawing]  head and body
//   [update]   the path and the break-up
//   [attacks]  the three attack routines

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/direct_shots.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/work_block_heap.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/sprites/sprite_pool.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// ---- [records] -------------------------------------------------------------

struct FollowerWork {
  be<uint32_t> owner;
  be<int32_t> x, y;
  be<uint32_t> parent_work;
  be<int16_t> slot;          // the follower's slot in the parent
  be<int16_t> path_step;     // 0..15 along the current segment
  be<int16_t> path_segment;  // 0 or 1
  uint8_t unused_22[2];
  be<int32_t> speed;
  be<uint32_t> heading;
  be<int32_t> spawn_heading;
  be<int32_t> spawn_diagonal;
  be<int32_t> frame_timer;
  be<int32_t> frame_period;
  be<int32_t> frame;
  uint8_t unused_52[4];
  be<int32_t> preset_a;
  be<int32_t> age;  // frames on the path; counted down by 6 while breaking up
  be<int32_t> preset_b;
  be<int32_t> preset_c;
  be<int32_t> shot_timer;
  be<int32_t> shot_period;
  be<int32_t> shots_left;  // 0 while no burst runs
  be<int32_t> shots_per_burst;
  be<uint32_t> fire_angle;
  be<int32_t> preset_e;
  be<int32_t> aimed_speed;
  be<int32_t> burst_aimed_speed;
  be<int32_t> hit_points;  // never lowered: the hits go to the parent
  uint8_t unused_108[4];
  be<int32_t> max_hit_points;
  be<uint32_t> tint;
  be<int32_t> hit_frames;
  uint8_t unused_124[4];
  be<int32_t> layer;
  be<uint32_t> spawn_word_copy;
  be<int32_t> preset_d;
  uint8_t unused_140[4];
  be<uint32_t> mode;
  be<uint32_t> hit_entry;  // 0 when the list had none
  uint8_t unused_152[4];
};
XRT_CHECK_OFFSET(FollowerWork, parent_work, 12);
XRT_CHECK_OFFSET(FollowerWork, slot, 16);
XRT_CHECK_OFFSET(FollowerWork, path_segment, 20);
XRT_CHECK_OFFSET(FollowerWork, speed, 24);
XRT_CHECK_OFFSET(FollowerWork, spawn_diagonal, 36);
XRT_CHECK_OFFSET(FollowerWork, frame, 48);
XRT_CHECK_OFFSET(FollowerWork, preset_a, 56);
XRT_CHECK_OFFSET(FollowerWork, shot_timer, 72);
XRT_CHECK_OFFSET(FollowerWork, fire_angle, 88);
XRT_CHECK_OFFSET(FollowerWork, hit_points, 104);
XRT_CHECK_OFFSET(FollowerWork, max_hit_points, 112);
XRT_CHECK_OFFSET(FollowerWork, hit_frames, 120);
XRT_CHECK_OFFSET(FollowerWork, layer, 128);
XRT_CHECK_OFFSET(FollowerWork, mode, 144);
XRT_CHECK_OFFSET(FollowerWork, hit_entry, 148);
XRT_CHECK_SIZE(FollowerWork, 156);

// One segment of the parent's path: four control points (x, y), the first
// followed by two words the follower does not read.
struct FollowerPathSegment {
  be<int32_t> p0[2];
  uint8_t parent_owned_8[8];
  be<int32_t> p1[2];
  be<int32_t> p2[2];
  be<int32_t> p3[2];
};
XRT_CHECK_SIZE(FollowerPathSegment, 40);

// The parent's words that its followers read and write.
inline constexpr uint32_t kFollowerSlots = 76;
struct FollowerParentWork {
  uint8_t parent_owned_0[12];
  FollowerPathSegment path[2];
  uint8_t parent_owned_92[8];
  be<int32_t> strongest_hit_damage;
  uint8_t parent_owned_104[32];
  HitRecord strongest_hit;  // handed to the kill score
  be<uint32_t> state;       // 0: follow; otherwise break up (2: and score)
  uint8_t parent_owned_172[8];
  be<uint32_t> slot_done[kFollowerSlots];
  be<uint32_t> fire_enable;
  be<int32_t> aimed_speed_word;  // mode 0's bullet speed
  // Where the first character's normal module keeps the same two words.
  be<uint32_t> direct_fire_enable;
  be<int32_t> direct_aimed_speed_word;
  uint8_t parent_owned_500[28];
  be<uint32_t> body_tint;
  uint8_t parent_owned_532[544];
  be<uint32_t> piece_targets[4];  // the first debris piece's target words
};
XRT_CHECK_OFFSET(FollowerParentWork, path, 12);
XRT_CHECK_OFFSET(FollowerParentWork, strongest_hit_damage, 100);
XRT_CHECK_OFFSET(FollowerParentWork, strongest_hit, 136);
XRT_CHECK_OFFSET(FollowerParentWork, state, 168);
XRT_CHECK_OFFSET(FollowerParentWork, slot_done, 180);
XRT_CHECK_OFFSET(FollowerParentWork, fire_enable, 484);
XRT_CHECK_OFFSET(FollowerParentWork, aimed_speed_word, 488);
XRT_CHECK_OFFSET(FollowerParentWork, direct_fire_enable, 492);
XRT_CHECK_OFFSET(FollowerParentWork, direct_aimed_speed_word, 496);
XRT_CHECK_OFFSET(FollowerParentWork, body_tint, 528);
XRT_CHECK_OFFSET(FollowerParentWork, piece_targets, 1076);

inline constexpr uint32_t kFollowerBreakUpAndScore = 2;

// What the follower writes into the effect it spawns at its break-up.
struct FollowerEffect {
  uint8_t effect_owned_0[16];
  be<int32_t> layer;
};
XRT_CHECK_OFFSET(FollowerEffect, layer, 16);

// The spawn parameter words the parent fills: the parent record (3), the
// heading (4), the slot in the upper half (5) and the draw order plus 1 (6).
constexpr uint32_t kFollowerHeadingWord = 4;
constexpr uint32_t kFollowerSlotWord = 5;
constexpr uint32_t kFollowerOrderWord = 6;

gp<FollowerWork> FollowerOf(gp<ObjectRecord> object) { return gp<FollowerWork>(object->work_address); }

// The parent's words while the parent record is still the live object that
// holds them; a parent that has gone is neither read nor written.
gp<FollowerParentWork> FollowerParent(gp<FollowerWork> w) {
  return gp<FollowerParentWork>(LiveParentWork(gp<ObjectRecord>(w->owner), w->parent_work));
}

gp<HitEntry> FollowerEntry(gp<FollowerWork> w) { return gp<HitEntry>(w->hit_entry); }

// ---- [set-up] --------------------------------------------------------------

constexpr uint32_t kFollowerHitGroup = 0;
constexpr int32_t kFollowerBoxExtent = 36;
constexpr uint32_t kFollowerFrames = 5;  // the first frame is drawn from 0..5
constexpr int32_t kFollowerSpeed = 16;
constexpr int32_t kFollowerPresetA = 128;
constexpr int32_t kFollowerFramePeriod = 4;
constexpr int32_t kFollowerPresetE = 2;
constexpr uint32_t kFollowerModes = 3;

struct FollowerBurst {
  int32_t shot_period, shots_per_burst;
};
// The values an init sets by the mode word: the bursts while the
// player-state byte is 0 (calm) and while it is not, the preset word, the
// hit points while the byte is 0 (the base build's only: the others read
// no byte and take the library's values) and the attack routine.
struct FollowerModeSetUp {
  FollowerBurst calm, engaged;
  int32_t preset_c;
  int32_t calm_hit_points;
  CodeSymbol attack;
};
constexpr FollowerModeSetUp kFollowerModeSetUps[kFollowerModes] = {
    {{1, 1}, {1, 1}, 0, 8896, sym::Unit29_120_AttackMode0},
    {{5, 1}, {2, 5}, 7, 8896, sym::Unit29_120_AttackMode1},
    {{2, 8}, {2, 8}, 7, 8128, sym::Unit29_120_AttackMode2},
};

// The diagonal of the quarter the spawn heading lies in.
int32_t SpawnDiagonal(int32_t heading) {
  if (heading < 128) return 64;
  if (heading < 256) return 192;
  if (heading < 384) return 320;
  return 448;
}

void SetUpFollowerMode(GuestContext& c, gp<ObjectRecord> object, gp<FollowerWork> w) {
  const GameBlock game = GameBlock::Current(c);
  w->mode = game->mode.get();
  // A mode word of 3 or more sets up no attack at all.
  if (w->mode >= kFollowerModes) return;
  const FollowerModeSetUp& m = kFollowerModeSetUps[w->mode];
  // Only the base build reads the player-state byte; the others set up as
  // for a byte that is not 0.
  const bool engaged = !Build().player_state_fire_rules || game->fire_anywhere != 0;
  const FollowerBurst& burst = engaged ? m.engaged : m.calm;
  w->shot_period = burst.shot_period;
  w->shots_per_burst = burst.shots_per_burst;
  w->preset_c = m.preset_c;
  w->preset_e = kFollowerPresetE;
  if (w->mode == 0) w->fire_angle = w->heading.get();
  w->hit_points = engaged ? Build().follower_hit_points[w->mode] : m.calm_hit_points;
  object->second_update = c.Address(m.attack);
}

}  // namespace

void Unit29_120Init(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap the follower leaves before it writes anything.
  const gp<FollowerWork> w(
      TakeWorkOrLeave(c, object, static_cast<uint32_t>(sizeof(FollowerWork)), kUntaggedWorkBlocks));
  if (!w) return;
  w->owner = object.address();

  // A full list gives no entry: the follower flies on without being hit.
  const gp<HitEntry> entry =
      TakeHittableEntry(c, w.address(), 1, kFollowerHitGroup, sym::Unit29_120_OnHit);
  w->hit_entry = entry.address();
  if (const gp<HitShape> box = LayoutCell(entry, 0)) {
    box->params.extent_right = kFollowerBoxExtent;
    box->params.extent_left = kFollowerBoxExtent;
    box->params.extent_down = kFollowerBoxExtent;
    box->params.extent_up = kFollowerBoxExtent;
    box->params.position = w.address() + static_cast<uint32_t>(offsetof(FollowerWork, x));
  }

  const uint32_t frame = (AdvanceRandomSeed(c) >> 16) % (kFollowerFrames + 1);

  w->x = object->x.get();
  w->y = object->y.get();
  w->layer = LayerIndex(object);
  object->draw_order = SubWrap(static_cast<int32_t>(SpawnParameter(object, kFollowerOrderWord).get()), 1);
  w->spawn_word_copy = object->spawn_word_b.get();
  w->parent_work = ParentWorkAtSetUp(object);
  w->heading = SpawnParameter(object, kFollowerHeadingWord).get();
  w->speed = kFollowerSpeed;
  w->slot = static_cast<int16_t>(SpawnParameter(object, kFollowerSlotWord).get() >> 16);
  w->preset_a = kFollowerPresetA;
  w->frame_period = kFollowerFramePeriod;
  w->preset_d = 0;
  w->spawn_heading = static_cast<int32_t>(w->heading.get() & kAngleMask);
  w->frame = static_cast<int32_t>(frame);
  w->spawn_diagonal = SpawnDiagonal(w->spawn_heading);

  SetUpFollowerMode(c, object, w);
  w->max_hit_points = w->hit_points.get();
  SetClassRoutines(c, object, sym::Unit29_120_Update, sym::Unit29_120_Draw, sym::Unit29_120_Release);
}

// ---- [hits] ----------------------------------------------------------------

// The follower loses nothing: the parent keeps the strongest hit of all its
// followers (a tie goes to the later hit) for its kill score.
uint32_t Unit29_120OnHit(GuestContext&, gp<HitRecord> hit, uint32_t, gp<FollowerWork> w) {
  const gp<FollowerParentWork> parent = FollowerParent(w);
  if (parent && hit->damage.get() >= parent->strongest_hit_damage.get()) {
    parent->strongest_hit_damage = hit->damage.get();
    std::memcpy(&parent->strongest_hit, HostOf(hit.address()), sizeof(HitRecord));
  }
  return 1;
}

void Unit29_120Release(GuestContext& c, gp<ObjectRecord> object) {
  RetireHitEntry(c, FollowerEntry(FollowerOf(object)));
}

// ---- [drawing] -------------------------------------------------------------

namespace {

constexpr uint32_t kFollowerHeadSprite = 15721;
constexpr int32_t kFollowerHeadDx = 8 * kUnit;
constexpr int32_t kFollowerHeadDy = -32 * kUnit;

// The body's 33 directions (mirrored past 32) in the sprite set of its slot.
struct FollowerBodySet {
  uint32_t first_sprite;
  DataSymbol offsets;
};
constexpr FollowerBodySet kFollowerFirstBody{14376, sym::FollowerBodyOffsetsFirst};
constexpr FollowerBodySet kFollowerOddBody{14310, sym::FollowerBodyOffsetsOdd};
constexpr FollowerBodySet kFollowerEvenBody{14343, sym::FollowerBodyOffsetsEven};

const FollowerBodySet& BodySetOf(int32_t slot) {
  if (slot == 0) return kFollowerFirstBody;
  return (slot & 1) != 0 ? kFollowerOddBody : kFollowerEvenBody;
}

}  // namespace

void Unit29_120Draw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<FollowerWork> w = FollowerOf(object);
  const int32_t order = BaseDrawOrder(object);
  const uint32_t heading = w->heading;

  const uint32_t d = ((heading + 8) >> 4) & 31;
  const PixelOffset head = OffsetPairAt(c, sym::FollowerHeadOffsets, d);
  FlagSprite(c,
             DrawSprite(c, kFollowerHeadSprite + d, AddWrap(w->x, head.dx + kFollowerHeadDx),
                        AddWrap(w->y, head.dy + kFollowerHeadDy), SubWrap(order, 1)),
             kShadowPattern);

  uint32_t e = ((heading + 4) >> 3) & 63;
  const uint32_t mirrored = e > 32 ? 1 : 0;
  if (mirrored) e = 64 - e;
  const FollowerBodySet& set = BodySetOf(w->slot);
  const PixelOffset body = OffsetPairAt(c, set.offsets, e);
  const gp<SpriteCommand> sprite =
      DrawSprite(c, set.first_sprite + e, AddWrap(w->x, mirrored ? -body.dx : body.dx), AddWrap(w->y, body.dy), order);
  if (!sprite) return;
  MirrorSprite(sprite, mirrored);
  // The body takes the parent's colour while the parent is there.
  if (const gp<FollowerParentWork> parent = FollowerParent(w)) sprite->colour = parent->body_tint.get();
}

// ---- [update] --------------------------------------------------------------

namespace {

constexpr uint32_t kFollowerBlinkFrames = 0x0E;
constexpr int32_t kFollowerLastFrame = 15;
constexpr int32_t kFollowerPathSteps = 16;
constexpr int16_t kFollowerPathSegments = 2;
constexpr uint32_t kFollowerCurveStep = 8;     // 128ths of a segment per path step
constexpr int32_t kFollowerCurveBias = 512;    // keeps the curve's pixel values positive
constexpr int32_t kFollowerReach = 8 * kUnit;  // a path point counts as reached within it
constexpr int32_t kFollowerAgeStep = 6;

constexpr uint32_t kFollowerPieceKind = 5;
constexpr uint32_t kFollowerPiecePriority = 102;
constexpr uint32_t kFollowerPieceFlags = 8;
constexpr int32_t kFollowerPieceDelay = 4;
constexpr int32_t kFollowerPieceSpeed = 12;
constexpr uint32_t kFollowerPieceAngles = 63;  // the second piece flies at 8 × 0..63
constexpr uint32_t kFollowerEffectKind = 3;
constexpr uint32_t kFollowerScore = 13450;

// The curve's four control points and its point, as CubicBezierPoint reads
// and writes them: whole pixels plus the bias.
struct FollowerCurvePoint {
  be<int32_t> x, y;
};
struct FollowerCurve {
  FollowerCurvePoint controls[4];
  FollowerCurvePoint point;
};
XRT_CHECK_SIZE(FollowerCurve, 40);

void SetCurveControl(FollowerCurvePoint& control, const be<int32_t> (&p)[2]) {
  control.x = p[0].get() / kUnit + kFollowerCurveBias;
  control.y = p[1].get() / kUnit + kFollowerCurveBias;
}

void RideFollowerLayer(GuestContext& c, gp<FollowerWork> w) {
  const uint32_t x = w.address() + static_cast<uint32_t>(offsetof(FollowerWork, x));
  const uint32_t y = w.address() + static_cast<uint32_t>(offsetof(FollowerWork, y));
  c.Call(sym::ApplyLayerScroll, w->layer.get(), x, x, y);
}

// The point of the path the follower steers for: step t of segment s.
struct FollowerTarget {
  int32_t x, y;
};
FollowerTarget PathTarget(GuestContext& c, gp<FollowerWork> w, gp<FollowerParentWork> parent) {
  const FollowerPathSegment& s = parent->path[w->path_segment.get() != 0 ? 1 : 0];
  StackFrame frame(c.ctx, c.base, static_cast<uint32_t>(sizeof(FollowerCurve)));
  const gp<FollowerCurve> curve = frame.Alloc<FollowerCurve>();
  SetCurveControl(curve->controls[0], s.p0);
  SetCurveControl(curve->controls[1], s.p1);
  SetCurveControl(curve->controls[2], s.p2);
  SetCurveControl(curve->controls[3], s.p3);
  const uint32_t control = curve.address() + static_cast<uint32_t>(offsetof(FollowerCurve, controls));
  constexpr uint32_t kPoint = sizeof(FollowerCurvePoint);
  c.Call(sym::CubicBezierPoint, kFollowerCurveStep * static_cast<uint32_t>(w->path_step.get()), control,
         control + kPoint, control + 2 * kPoint, control + 3 * kPoint,
         curve.address() + static_cast<uint32_t>(offsetof(FollowerCurve, point)));
  return {static_cast<int32_t>(static_cast<uint32_t>(SubWrap(curve->point.x, kFollowerCurveBias)) << 16),
          static_cast<int32_t>(static_cast<uint32_t>(SubWrap(curve->point.y, kFollowerCurveBias)) << 16)};
}

// The follower has left its slot: the parent sees the slot done (a slot
// outside the parent's table marks nothing), the follower takes no more
// hits and goes with the next frame step.
void LeaveFollowerSlot(GuestContext& c, gp<ObjectRecord> object, gp<FollowerWork> w,
                       gp<FollowerParentWork> parent) {
  const int32_t slot = w->slot;
  if (parent && slot >= 0 && slot < static_cast<int32_t>(kFollowerSlots)) parent->slot_done[slot] = 1;
  SetEntryActive(FollowerEntry(w), 0);
  c.Call(sym::EnlistObject, object);
}

// Once the parent breaks up (or has gone) the follower rides its layer
// while its age runs down, then throws two pieces and an effect and leaves.
// A parent that has gone links no piece to a target and scores nothing.
void BreakUpFollower(GuestContext& c, gp<ObjectRecord> object, gp<FollowerWork> w,
                     gp<FollowerParentWork> parent) {
  w->tint = kPartColour;
  RideFollowerLayer(c, w);
  if (w->age != 0) {
    const int32_t age = SubWrap(w->age, kFollowerAgeStep);
    w->age = age < 1 ? 0 : age;
    return;
  }

  CreationWords& spawn = Creation(c);
  spawn.x = w->x.get();
  spawn.y = w->y.get();
  const gp<DelayedEffectRecord> first(
      c.Call<uint32_t>(sym::SpawnListObject, kFollowerPieceKind, kFollowerPiecePriority));
  if (first) {
    first->flags = kFollowerPieceFlags;
    first->anchor = w->layer.get();
  }
  if (parent) {
    LinkKill(c, first, object->class_word.get(), parent->piece_targets[0].get(),
           parent->piece_targets[1].get(), parent->piece_targets[2].get(), parent->piece_targets[3].get());
  }

  spawn.kind = kFollowerPieceKind;
  spawn.number = kFollowerPiecePriority;
  spawn.x = w->x.get();
  spawn.y = w->y.get();
  const gp<DelayedEffectRecord> second(
      c.Call<uint32_t>(sym::SpawnListObject, kFollowerPieceKind, kFollowerPiecePriority));
  if (second) second->anchor = w->layer.get();
  // The angle is drawn whether or not the pool had a piece.
  const uint32_t angle = 8 * c.Call<uint32_t>(sym::RandomInt, kFollowerPieceAngles);
  c.Call<uint32_t>(sym::SetVelocityFromAngle, second, kFollowerPieceSpeed, angle);
  if (second) {
    second->flags = kFollowerPieceFlags;
    second->start_delay = kFollowerPieceDelay;
  }

  // In mode 1 a parent with a first target word throws no effect.
  if (!(w->mode == 1 && parent && parent->piece_targets[0].get() != 0)) {
    const int32_t priority = SubWrap(DrawOrderOverride(object, 0), 1);
    spawn.number = static_cast<uint32_t>(priority);
    spawn.kind = kFollowerEffectKind;
    spawn.x = w->x.get();
    spawn.y = w->y.get();
    const gp<FollowerEffect> effect(c.Call<uint32_t>(sym::SpawnEffect, kFollowerEffectKind, priority, 0u));
    if (effect) effect->layer = w->layer.get();
  }

  if (parent && parent->state.get() == kFollowerBreakUpAndScore) {
    AwardKill(c, object,
           parent.address() + static_cast<uint32_t>(offsetof(FollowerParentWork, strongest_hit)),
           kFollowerScore);
  }
  LeaveFollowerSlot(c, object, w, parent);
}

}  // namespace

void Unit29_120Update(GuestContext& c, gp<ObjectRecord> object) {
  const gp<FollowerWork> w = FollowerOf(object);
  const gp<FollowerParentWork> parent = FollowerParent(w);
  if (!parent || parent->state.get() != 0) {
    BreakUpFollower(c, object, w, parent);
    return;
  }

  w->age = AddWrap(w->age, 1);

  // A hit flashes the follower on every other hit frame; without one it
  // blinks below a quarter of its hit points.
  const uint32_t hits = TakeHitContactFlags(FollowerEntry(w));
  w->tint = kPartColour;
  if ((hits & kCellHitFlags) == 0) {
    if (w->hit_points < w->max_hit_points / 4 &&
        (Word(c, sym::StageFrameCounter).get() & kFollowerBlinkFrames) == 0) {
      w->tint = kLowHealthColour;
    }
  } else {
    w->hit_frames = AddWrap(w->hit_frames, 1);
    if ((w->hit_frames & 1) != 0) w->tint = kHitFlashColour;
  }

  const uint32_t a = w->heading.get() & kAngleMask;
  w->x = AddWrap(w->x, MulWrap(Sine(c, a), w->speed));
  w->y = AddWrap(w->y, MulWrap(Sine(c, a + 128), w->speed));
  RideFollowerLayer(c, w);

  if (w->speed != 0) {
    w->frame_timer = SubWrap(w->frame_timer, 1);
    if (w->frame_timer < 0) {
      w->frame = AddWrap(w->frame, 1);
      w->frame_timer = w->frame_period.get();
      if (w->frame > kFollowerLastFrame) w->frame = 0;
    }
  }

  const FollowerTarget target = PathTarget(c, w, parent);
  w->heading = c.Call<uint32_t>(sym::AngleBetweenPoints, target.x, target.y, w->x.get(), w->y.get());
  if (ApproxDistance(c, target.x, target.y, w->x, w->y) > kFollowerReach) return;

  w->path_step = static_cast<int16_t>(w->path_step + 1);
  if (w->path_step < kFollowerPathSteps) return;
  w->path_step = 0;
  w->path_segment = static_cast<int16_t>(w->path_segment + 1);
  if (w->path_segment < kFollowerPathSegments) return;
  LeaveFollowerSlot(c, object, w, parent);
}

// ---- [attacks] -------------------------------------------------------------

namespace {

constexpr uint32_t kFollowerTurnStep = 2;
constexpr int32_t kFollowerFireTop = 112 * kUnit;  // mode 0 aims only from this height down
constexpr uint32_t kFollowerAimedKind = 20;
constexpr int32_t kFollowerCalmSpeed = -25;
constexpr int32_t kFollowerCalmDelay = 5;
constexpr uint32_t kFollowerAimedSlots = 3;  // mode 0: only every third slot fires
constexpr uint32_t kFollowerLoadStep = 10;

// Modes 1 and 2 fire pairs of bullets from both sides of the follower.
struct FollowerPairBurst {
  bool even_slots_only;
  int32_t reach;  // the sides' distance, in sine-table units
  uint32_t kind;
  bool slows_through_burst;  // the speed word is -12 - shots left, else -12
};
constexpr FollowerPairBurst kFollowerMode1Burst{true, 128, 34, false};
constexpr FollowerPairBurst kFollowerMode2Burst{false, 192, 45, true};
constexpr int32_t kFollowerPairSpeed = -12;

// The parent's fire switch and mode 0's speed word, where the library keeps
// them.
uint32_t ParentFireEnable(const FollowerParentWork& parent, bool direct) {
  return direct ? parent.direct_fire_enable.get() : parent.fire_enable.get();
}
int32_t ParentAimedSpeed(const FollowerParentWork& parent, bool direct) {
  return direct ? parent.direct_aimed_speed_word.get() : parent.aimed_speed_word.get();
}

// The checked shot of the base form, or the direct one.
void FireFollowerShot(GuestContext& c, bool direct, gp<ObjectRecord> shooter, uint32_t kind, int32_t x, int32_t y,
                      int32_t speed, uint32_t angle) {
  if (direct) {
    FireDirectShot(c, shooter.address(), kind, x, y, speed, angle);
  } else {
    c.Call(sym::FireEnemyBulletChecked, shooter, kind, x, y, speed, angle, 0u);
  }
}

template <bool kDirect>
void FirePairBurst(GuestContext& c, gp<ObjectRecord> object, const FollowerPairBurst& b) {
  const gp<FollowerWork> w = FollowerOf(object);
  if (w->shots_left == 0) {
    const gp<FollowerParentWork> parent = FollowerParent(w);
    if (!parent || ParentFireEnable(*parent, kDirect) == 0) return;
    if (b.even_slots_only && (w->slot & 1) != 0) return;
    w->fire_angle = w->heading.get();
    w->shots_left = w->shots_per_burst.get();
    return;
  }
  w->shot_timer = SubWrap(w->shot_timer, 1);
  if (w->shot_timer >= 0) return;
  w->shot_timer = w->shot_period.get();

  const uint32_t a = c.Call<uint32_t>(sym::TurnAngleToward, w->heading.get(), w->fire_angle.get(), kFollowerTurnStep);
  w->fire_angle = a;
  const int32_t ox = MulWrap(Sine(c, a + 128), b.reach);
  const int32_t oy = MulWrap(Sine(c, a + 256), b.reach);
  const int32_t speed = b.slows_through_burst ? SubWrap(kFollowerPairSpeed, w->shots_left) : kFollowerPairSpeed;
  FireFollowerShot(c, kDirect, object, b.kind, AddWrap(w->x, ox), AddWrap(w->y, oy), speed, a + 128);
  FireFollowerShot(c, kDirect, object, b.kind, SubWrap(w->x, ox), SubWrap(w->y, oy), speed, a - 128);
  w->shots_left = SubWrap(w->shots_left, 1);
}

}  // namespace

template <bool kDirect>
void Unit29_120AttackMode1(GuestContext& c, gp<ObjectRecord> object) {
  FirePairBurst<kDirect>(c, object, kFollowerMode1Burst);
}

template <bool kDirect>
void Unit29_120AttackMode2(GuestContext& c, gp<ObjectRecord> object) {
  FirePairBurst<kDirect>(c, object, kFollowerMode2Burst);
}

// Mode 0 fires single aimed bullets from every third slot. The base build
// softens them while the player-state byte is 0 (a longer pause, a fixed
// speed and the height rule of the checked bullet); the others fire by the
// no-fire word alone, the first character's normal module straight from the
// pool.
template <bool kStateRules, bool kDirect = false>
void Unit29_120AttackMode0(GuestContext& c, gp<ObjectRecord> object) {
  be<uint32_t>& load = Word(c, sym::FrameTallies, kObjectLoadTally);
  load = load.get() + kFollowerLoadStep;
  be<uint32_t>& second_load = Word(c, sym::ArrivalMarkerCounter);
  second_load = second_load.get() + kFollowerLoadStep;

  const gp<FollowerWork> w = FollowerOf(object);
  if (w->shots_left == 0) {
    const gp<FollowerParentWork> parent = FollowerParent(w);
    if (!parent || ParentFireEnable(*parent, kDirect) == 0) return;
    if (w->slot % static_cast<int32_t>(kFollowerAimedSlots) != 0) return;
    w->aimed_speed = ParentAimedSpeed(*parent, kDirect);
    if (w->y < kFollowerFireTop) return;
    w->shots_left = w->shots_per_burst.get();
    w->burst_aimed_speed = w->aimed_speed.get();
    return;
  }
  w->shot_timer = SubWrap(w->shot_timer, 1);
  if (w->shot_timer >= 0) return;
  const bool calm = kStateRules && GameBlock::Current(c)->fire_anywhere == 0;
  w->shot_timer = calm ? AddWrap(w->shot_period, kFollowerCalmDelay) : w->shot_period.get();

  // A shot above the height is counted all the same.
  if (w->y >= kFollowerFireTop) {
    uint32_t aim = c.Call<uint32_t>(sym::AimAngleToPlayer, object, w->x.get(), w->y.get());
    if (w->burst_aimed_speed != w->aimed_speed) {
      aim = c.Call<uint32_t>(sym::TurnAngleToward, aim, w->fire_angle.get(), kFollowerTurnStep);
    }
    w->fire_angle = aim;
    if (kDirect) {
      FireDirectShot(c, object.address(), kFollowerAimedKind, w->x.get(), w->y.get(), w->aimed_speed.get(), aim);
    } else if (kStateRules) {
      const bool calm_now = GameBlock::Current(c)->fire_anywhere == 0;
      c.Call(sym::FireEnemyBulletChecked, object, kFollowerAimedKind, w->x.get(), w->y.get(),
             calm_now ? kFollowerCalmSpeed : w->aimed_speed.get(), aim, 0u);
    } else {
      c.Call(sym::FireEnemyBulletNoHeight, object, kFollowerAimedKind, w->x.get(), w->y.get(),
             w->aimed_speed.get(), aim, 0u);
    }
  }
  w->shots_left = SubWrap(w->shots_left, 1);
}

XRT_GUEST_ROUTINE(sym::Unit29_120_Init, Unit29_120Init);
XRT_GUEST_ROUTINE(sym::Unit29_120_OnHit, Unit29_120OnHit);
XRT_GUEST_ROUTINE(sym::Unit29_120_Release, Unit29_120Release);
// Another subsystem's type installs the same release routine at its own address.
XRT_GUEST_ROUTINE(sym::Unit29_120_ReleaseTwin, Unit29_120Release);
XRT_GUEST_ROUTINE(sym::Unit29_120_Draw, Unit29_120Draw);
// The first character's normal style has an update of its own, with other
// parent offsets.
ORVANE_ROUTINE_VERSIONS(sym::Unit29_120_Update, &BuildDescriptor::follower_update, &Unit29_120Update, kNotBuilt);
// The other libraries have attack routines of their own for modes 1 and 2;
// the first character's normal module's are the base ones firing straight
// from the pool, with its parent's words further on.
ORVANE_ROUTINE_VERSIONS(sym::Unit29_120_AttackMode0, &BuildDescriptor::follower_attacks,
                        &Unit29_120AttackMode0<true>, &Unit29_120AttackMode0<false>,
                        &Unit29_120AttackMode0<false, true>);
ORVANE_ROUTINE_VERSIONS(sym::Unit29_120_AttackMode1, &BuildDescriptor::follower_attacks,
                        &Unit29_120AttackMode1<false>, kNotBuilt, &Unit29_120AttackMode1<true>);
ORVANE_ROUTINE_VERSIONS(sym::Unit29_120_AttackMode2, &BuildDescriptor::follower_attacks,
                        &Unit29_120AttackMode2<false>, kNotBuilt, &Unit29_120AttackMode2<true>);

}  // namespace orvane::module
