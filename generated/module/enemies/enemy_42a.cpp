// The large swaying gunship's set-up, its two emitters, its drawing and its
// release (enemy_42a.h).
//
//   [set-up]   Init and its mode table, AttachEmitters
//   [drawing]  Draw and its sprite table
//   [release]  Release
#include "generated/module/enemies/enemy_42a.h"

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/effects/object_emitters.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

void SetEnemy42APresence(const GuestContext& c, uint32_t value) {
  Word(c, sym::Unit29_132Word) = value;
  Word(c, sym::ThirdHoldWord) = value;
}

namespace enemy_42a {
namespace {

// ---- [set-up] ----------------------------------------------------------------

constexpr int32_t kDrawLayer = 130;
constexpr int32_t kGraceFrames = 192;
constexpr int32_t kModeZeroPresenceDelay = 48;
constexpr int32_t kLeftHalfX = 120 * kUnit;  // mode 0 starts its arm shots on the right from here

// The body box, then the wide box 24 pixels lower; both flagged 1 and
// numbered.
constexpr UnitBox kBodyBox{32, 32, 64, 32};
constexpr UnitBox kWingBox{80, 80, 16, 16};
constexpr uint32_t kBoxFlags = 1;
constexpr int32_t kWingBoxDrop = 24 * kUnit;

constexpr int32_t kSwayPhases[kEnemy42ASwayRecords] = {256, 388, 392, 396, 400, 300, 344,
                                                       388, 256, 264, 344, 348, 352, 356};

// The hit points and attack words of a game mode.
struct Enemy42AModeRow {
  int32_t hit_points;
  int32_t volley_delay, volley_period, shot_period, volley_size, volley_speed;
  int32_t run_delay, run_period, arm_period, arm_shots;
};
constexpr int32_t kModeZeroPoints = 18944, kModePoints = 18432;
// Rows of modes 0, 1 and 2: with the player-state byte set, and clear.
constexpr Enemy42AModeRow kModeRows[3][2] = {
    {{kModeZeroPoints, 96, 4, 2, 5, 4, 256, 64, 26, 6}, {kModeZeroPoints, 96, 12, 2, 1, 4, 256, 84, 26, 2}},
    {{kModePoints, 176, 48, 3, 7, 0, 128, 64, 24, 2}, {kModePoints, 176, 48, 3, 7, 0, 128, 64, 24, 2}},
    {{kModePoints, 176, 48, 3, 11, 0, 128, 64, 24, 2}, {kModePoints, 192, 128, 5, 6, 0, 128, 64, 24, 2}},
};

void SetUpBox(gp<HitEntry> entry, uint32_t k, gp<UnitHead> head, const UnitBox& box, int32_t drop) {
  SetUpUnitBox(entry, k, head, box, 0);
  const gp<HitShape> shape = LayoutCell(entry, k);
  if (!shape) return;
  shape->params.flags = kBoxFlags;
  shape->params.offset_word_y = static_cast<uint32_t>(drop);
  shape->params.copy_word = k;
}

// The two exhaust emitters either side, below the body, turning with the
// heading.
struct Enemy42AEmitter {
  int32_t offset_x, base_angle;
};
constexpr Enemy42AEmitter kEmitters[] = {{-44 * kUnit, 232}, {44 * kUnit, 280}};
constexpr int32_t kEmitterKind = 5;
constexpr int32_t kEmitterDrop = 32 * kUnit;

void Enemy42AAttachEmitters(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Enemy42AWork> work(object->work_address);
  for (const Enemy42AEmitter& e : kEmitters) {
    StackFrame frame(c.ctx, c.base, sizeof(EmitterParameters));
    const gp<EmitterParameters> p = frame.Alloc<EmitterParameters>();
    p->sprite_set = kEmitterKind;
    p->follow = UnitXAddress(gp<UnitHead>(work.address()));
    p->offset_x = e.offset_x;
    p->offset_y = kEmitterDrop;
    p->priority = BaseDrawOrder(object) - 1;
    p->angle_word = work.address() + static_cast<uint32_t>(offsetof(Enemy42AWork, heading));
    p->base_angle = e.base_angle;
    c.Call<uint32_t>(sym::AddObjectEmitter, object, p);
  }
}

void SetModeWords(GuestContext& c, gp<ObjectRecord> object, Enemy42AWork& w) {
  const uint32_t mode = GameBlock::Current(c)->mode;
  const Enemy42ARules& rules = Build().enemy_42a;
  SetModeRoutine(c, object, mode, sym::Enemy42AAttackA, sym::Enemy42AAttackB, sym::Enemy42AAttackC);
  // A mode of 3 or more: no attacks, no grace and no hit points, so that
  // shots never destroy the unit.
  if (mode >= 3) return;

  const Enemy42AModeRow& row = kModeRows[mode][PlayerStateHoldsFire(c) ? 1 : 0];
  w.hit_points = row.hit_points;
  w.volley_delay = row.volley_delay;
  w.volley_period = row.volley_period;
  w.shot_period = row.shot_period;
  w.volley_size = row.volley_size;
  w.volley_speed = row.volley_speed;
  w.run_delay = row.run_delay;
  w.run_period = row.run_period;
  w.arm_period = row.arm_period;
  w.arm_shots_per_run = row.arm_shots;
  w.run_copy_source = 1;
  if (mode == 0) {
    w.presence_delay = kModeZeroPresenceDelay;
    if (w.head.x <= kLeftHalfX) w.arm_shot_index = 1;
  }
  w.grace = kGraceFrames;
  if (mode == 0) return;
  // Outside the base library the init raises one presence word, not two;
  // the unit's end still clears both. The unit's own description says so
  // without naming the word; the first character's normal module's summary
  // of its init says it raises both the hold-fire word and the presence word
  // there. The unit's description holds, and of its two words the hold-fire
  // word, which the other guns watch, is the one raised (which word it is
  // isn't given).
  if (rules.both_presence_words) {
    SetEnemy42APresence(c, 1);
  } else {
    Word(c, sym::Unit29_132Word) = 1;
  }
}

void Enemy42AInit(GuestContext& c, gp<ObjectRecord> object) {
  // The record keeps the score link its creation gave it.
  const gp<Enemy42AWork> work(
      TakeUnitWork(c, object, sizeof(Enemy42AWork), sym::Enemy42AInit, ScoreLink::kKeep).address());
  if (!work) return;
  Enemy42AWork& w = *work;
  const gp<UnitHead> head(work.address());
  const gp<HitEntry> entry = GiveUnitHitTarget(c, object, head, 2, 0, sym::Enemy42AHitRoutine, kBodyBox, 0);
  if (!entry) return;
  w.hit_entry = entry.address();
  // The hit routine is handed the object, not the work area.
  entry->context = object.address();
  SetUpBox(entry, 0, head, kBodyBox, 0);
  SetUpBox(entry, 1, head, kWingBox, kWingBoxDrop);

  object->draw_order = kDrawLayer;
  w.head.x = object->x.get();
  w.head.y = object->y.get();
  StartScriptNow(c, object, sym::Enemy41EAnimEventTwin);

  w.aim_delay = 1;
  w.aim_period = 1;
  for (uint32_t g = 0; g < 2; ++g) {
    Enemy42AAnimGroup& group = w.groups[g];
    group.delay = 3 - static_cast<int32_t>(g);
    group.period = 3 - static_cast<int32_t>(g);
    for (int32_t i = 0; i < 4; ++i) group.frames[i] = i;
  }
  w.aim_heading = w.heading.get();

  for (Enemy42APoint& point : w.history) {
    point.x = w.head.x.get();
    point.y = w.head.y.get();
  }
  for (uint32_t k = 0; k < kEnemy42ASwayRecords; ++k) w.sway[k].slots[0].phase = kSwayPhases[k];

  Enemy42AAttachEmitters(c, object);
  SetModeWords(c, object, w);
  w.full_hit_points = w.hit_points.get();
  SetClassRoutines(c, object, sym::Enemy42AUpdate, sym::Enemy42ADraw, sym::Enemy42ARelease);
}

// ---- [drawing] ---------------------------------------------------------------

constexpr uint32_t kShadowSprite = 0x3442;
constexpr uint32_t kKeelSprite = 0x3418, kBodySprite = 0x3416, kCoreSprite = 0x3417, kTurretSprites = 0x3419;
constexpr int32_t kTurretLow = 216, kTurretStep = 10;

// Where an animated part takes its frame: a frame of animation group 1 or
// 2, or a flare's.
enum class Enemy42AFrameSource : uint8_t { kGroup1, kGroup2, kFlare };

// An animated side part: its first sprite, its frame (source and index)
// and the frame and offset tables, its sway record, its place from the
// centre (mirrored parts move the other way by the table's x offset),
// whether it rides the body's sway and is drawn only while alive.
struct Enemy42APart {
  uint32_t sprite;
  Enemy42AFrameSource source;
  uint32_t index;
  DataSymbol frames, offsets;
  uint32_t sway;
  int32_t x, y;
  bool mirrored, on_body;
};

constexpr Enemy42APart kLowerParts[] = {
    {0x342A, Enemy42AFrameSource::kGroup1, 2, sym::Enemy42AGroup1Frames, sym::Enemy42ALowerPairOffsets, 3, -16 * kUnit,
     56 * kUnit, false, false},
    {0x342A, Enemy42AFrameSource::kGroup1, 3, sym::Enemy42AGroup1Frames, sym::Enemy42ALowerPairOffsets, 4, 16 * kUnit,
     56 * kUnit, true, false},
    {0x3422, Enemy42AFrameSource::kGroup1, 0, sym::Enemy42AGroup1Frames, sym::Enemy42AInnerPairOffsets, 1, -20 * kUnit,
     4 * kUnit, false, false},
    {0x3422, Enemy42AFrameSource::kGroup1, 1, sym::Enemy42AGroup1Frames, sym::Enemy42AInnerPairOffsets, 2, 20 * kUnit,
     4 * kUnit, true, false},
};
constexpr Enemy42APart kSideParts[] = {
    {0x343A, Enemy42AFrameSource::kGroup2, 2, sym::Enemy42AGroup2Frames, sym::Enemy42ASidePairOffsets, 12, -44 * kUnit,
     16 * kUnit, false, false},
    {0x343A, Enemy42AFrameSource::kGroup2, 3, sym::Enemy42AGroup2Frames, sym::Enemy42ASidePairOffsets, 13, 44 * kUnit,
     16 * kUnit, true, false},
};
constexpr Enemy42APart kFlareParts[] = {
    {0x3406, Enemy42AFrameSource::kFlare, 0, sym::Enemy42AFlareFrames, sym::Enemy42AFlareOffsets, 8, -32 * kUnit,
     -36 * kUnit, false, true},
    {0x3406, Enemy42AFrameSource::kFlare, 1, sym::Enemy42AFlareFrames, sym::Enemy42AFlareOffsets, 9, 32 * kUnit,
     -36 * kUnit, true, true},
};
constexpr Enemy42APart kTailParts[] = {
    {0x3432, Enemy42AFrameSource::kGroup2, 0, sym::Enemy42AGroup2Frames, sym::Enemy42ATailPairOffsets, 10, -28 * kUnit,
     52 * kUnit, false, false},
    {0x3432, Enemy42AFrameSource::kGroup2, 1, sym::Enemy42AGroup2Frames, sym::Enemy42ATailPairOffsets, 11, 28 * kUnit,
     52 * kUnit, true, false},
};

// A sway record's current offset in the drawing's scale.
int32_t SwayDx(const Enemy42AWork& w, uint32_t k) { return w.sway[k].slots[0].dx / 10; }
int32_t SwayDy(const Enemy42AWork& w, uint32_t k) { return w.sway[k].slots[0].dy / 10; }

int32_t FrameWord(const Enemy42AWork& w, Enemy42AFrameSource source, uint32_t index) {
  switch (source) {
    case Enemy42AFrameSource::kGroup1:
      return w.groups[0].frames[index];
    case Enemy42AFrameSource::kGroup2:
      return w.groups[1].frames[index];
    case Enemy42AFrameSource::kFlare:
      break;
  }
  return w.flares[index].frame;
}

// A sprite of the hull in the unit's tint, mirrored when asked.
void DrawHullSprite(GuestContext& c, uint32_t id, int32_t x, int32_t y, uint32_t layer, uint32_t tint,
                    bool mirrored = false) {
  const gp<SpriteCommand> sprite = DrawSprite(c, id, x, y, layer);
  if (!sprite) return;
  sprite->colour = tint;
  MirrorSprite(sprite, mirrored ? 1 : 0);
}

void DrawParts(GuestContext& c, const Enemy42AWork& w, std::span<const Enemy42APart> parts, int32_t body,
               uint32_t layer) {
  const int32_t x = w.head.x, y = w.head.y;
  for (const Enemy42APart& part : parts) {
    const gp<int8_t> frames(c.Address(part.frames));
    const int32_t f = frames[static_cast<uint32_t>(FrameWord(w, part.source, part.index))];
    const PixelOffset o = OffsetPairAt(c, part.offsets, static_cast<uint32_t>(f));
    const int32_t ox = part.mirrored ? -o.dx : o.dx;
    const int32_t px = AddWrap(AddWrap(AddWrap(x, SwayDx(w, part.sway)), ox), part.x);
    int32_t py = AddWrap(AddWrap(y, SwayDy(w, part.sway)), o.dy);
    if (part.on_body) py = AddWrap(py, body);
    DrawHullSprite(c, BuildSpriteId(part.sprite) + static_cast<uint32_t>(f), px, AddWrap(py, part.y), layer, w.tint,
                   part.mirrored);
  }
}

void Enemy42ADraw(GuestContext& c, gp<ObjectRecord> object) {
  const Enemy42AWork& w = Enemy42AWorkOf(object);
  const auto layer = static_cast<uint32_t>(BaseDrawOrder(object));
  const int32_t x = w.head.x, y = w.head.y;
  const uint32_t tint = w.tint;
  const int32_t body = SwayDy(w, 5);
  const bool whole = static_cast<int32_t>(w.life_state.get()) <= static_cast<int32_t>(kEnemy42ADestroyed);

  FlagSprite(c, DrawSprite(c, BuildSpriteId(kShadowSprite), AddWrap(x, 24 * kUnit), SubWrap(y, 88 * kUnit), layer - 1),
             kShadowPattern);
  DrawParts(c, w, kLowerParts, body, layer);
  DrawHullSprite(c, BuildSpriteId(kKeelSprite), x, AddWrap(AddWrap(y, SwayDy(w, 7)), 44 * kUnit), layer, tint);
  DrawParts(c, w, kSideParts, body, layer);
  if (whole) DrawParts(c, w, kFlareParts, body, layer);
  DrawHullSprite(c, BuildSpriteId(kBodySprite), x, AddWrap(y, body), layer, tint);
  DrawHullSprite(c, BuildSpriteId(kCoreSprite), x, AddWrap(AddWrap(y, SwayDy(w, 6)), 8 * kUnit), layer, tint);
  DrawParts(c, w, kTailParts, body, layer);
  if (!whole) return;
  const int32_t i = (w.turret_angle - kTurretLow) / kTurretStep;
  const PixelOffset o = OffsetPairAt(c, sym::Enemy42ATurretOffsets, static_cast<uint32_t>(i));
  const int32_t ty = AddWrap(AddWrap(AddWrap(y, SwayDy(w, 0)), body), o.dy);
  DrawHullSprite(c, BuildSpriteId(kTurretSprites) + static_cast<uint32_t>(i), AddWrap(x, o.dx), SubWrap(ty, 24 * kUnit),
                 layer, tint);
}

// ---- [release] ---------------------------------------------------------------

void Enemy42ARelease(GuestContext& c, gp<ObjectRecord> object) {
  // A full release stack leaves the entry registered but switched off.
  RetireHitEntry(c, gp<HitEntry>(Enemy42AWorkOf(object).hit_entry));
  SetEnemy42APresence(c, 0);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Enemy42AInit, Enemy42AInit);
XRT_GUEST_ROUTINE(sym::Enemy42AAttachEmitters, Enemy42AAttachEmitters);
XRT_GUEST_ROUTINE(sym::Enemy42ADraw, Enemy42ADraw);
XRT_GUEST_ROUTINE(sym::Enemy42ARelease, Enemy42ARelease);

}  // namespace enemy_42a
}  // namespace orvane::module
