// The hatch enemy: a large two-box unit that follows its script, fires from
// two guns and, by game mode, through a hatch it opens and closes, blinks
// when hit or badly damaged and dies in a long explosion. This file holds
// its set-up, its drawing and its script events; the frame and the
// destruction are in enemy_41a_update.cpp, the attacks in
// enemy_41a_attacks.cpp. Its hit routine and release are the fire holder's
// (fire_holder_hits.cpp).

#include "generated/module/enemies/enemy_41a.h"

#include <cstdint>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/effects/object_emitters.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace enemy_41a {
namespace {

// ---- set-up ----------------------------------------------------------------

constexpr uint32_t kHoldAll = 2;  // the hold-fire word's value that keeps the unit from appearing
constexpr uint32_t kHitBoxes = 2, kHitList = 0;
constexpr uint32_t kBoxFlags = 1;
constexpr UnitBox kBodyBox{28, 28, 32, 32};
constexpr UnitBox kWingBox{96, 96, 20, 20};
constexpr int32_t kDrawOrder = 130;

// The strength, grace and volley words of a game mode.
struct Enemy41AModeRow {
  int32_t hit_points, grace;
  int32_t first_burst_delay, burst_interval, volley_interval, volleys_per_burst;
};
constexpr Enemy41AModeRow kModeRows[] = {
    {4080, 144, 16, 8, 2, 4},
    {4080, 208, 16, 8, 2, 4},
    {3824, 208, 16, 8, 2, 6},
};
// Mode 2 while the player-state rules hold fire: slower bursts of fewer
// volleys.
constexpr Enemy41AModeRow kGentleMode2Row{3824, 208, 32, 16, 3, 4};

// The four exhaust emitters: kind and offset from the unit (pixels).
struct Enemy41AEmitter {
  int32_t kind, dx, dy;
};
constexpr Enemy41AEmitter kEmitters[] = {{1, 32, 16}, {1, -32, 16}, {0, 60, 4}, {0, -60, 4}};

void AttachEmitters(GuestContext& c, const Enemy41A& u) {
  for (const Enemy41AEmitter& e : kEmitters) {
    StackFrame frame(c.ctx, c.base, sizeof(EmitterParameters));
    const gp<EmitterParameters> p = frame.Alloc<EmitterParameters>();
    p->sprite_set = e.kind;
    p->follow = UnitXAddress(u.head);
    p->offset_x = e.dx * kUnit;
    p->offset_y = e.dy * kUnit;
    p->priority = BaseDrawOrder(u.object);
    c.Call<uint32_t>(sym::AddObjectEmitter, u.object, p);
  }
}

void Enemy41AInit(GuestContext& c, gp<ObjectRecord> object) {
  if (Word(c, sym::SpawnVetoWord) == kHoldAll) {
    c.Call(sym::EnlistObject, object);
    return;
  }

  // Without room for the work area or a hit entry the unit is enlisted for
  // removal and installs no routine.
  const gp<UnitHead> head = TakeUnitWork(c, object, Enemy41AWorkSize(), sym::Enemy41AInit, ScoreLink::kKeep);
  if (!head) return;
  const Enemy41A u = Enemy41A::Of(object);
  Enemy41AState& w = *u.state;

  // Both boxes take box flags 1 and no hit word.
  const gp<HitEntry> entry =
      GiveUnitHitTarget(c, object, head, kHitBoxes, kHitList, sym::RecordBoxHit, kBodyBox, 0);
  if (!entry) return;
  w.hit_entry = entry.address();
  SetUpUnitBox(entry, 1, head, kWingBox, 0);
  for (uint32_t k = 0; k < kHitBoxes; ++k) {
    if (const gp<HitShape> box = LayoutCell(entry, k)) box->params.flags = kBoxFlags;
  }
  // The box number picks the hit copy that the hit routine fills.
  if (const gp<HitShape> wing = LayoutCell(entry, 1)) wing->params.copy_word = 1;

  object->draw_order = kDrawOrder;
  head->x = object->x.get();
  head->y = object->y.get();
  StartScriptNow(c, object, sym::Enemy41AAnimEvent);

  Word(c, sym::ShotHoldWordB) = 1;
  Word(c, sym::BreakUpSignal) = 0;
  w.frame_period = 1;
  w.plane = LayerIndex(object);

  // Three steps of the seed; the second gives the starting frame.
  StepUnitSeed(c);
  w.frame = static_cast<int32_t>(StepUnitSeed(c) & 7);
  StepUnitSeed(c);

  const uint32_t mode = GameBlock::Current(c)->mode;
  if (mode < 3) {
    const Enemy41AModeRow& row = mode == 2 && PlayerStateHoldsFire(c) ? kGentleMode2Row : kModeRows[mode];
    w.hit_points = row.hit_points;
    w.grace = row.grace;
    w.burst_countdown = row.first_burst_delay;
    w.burst_interval = row.burst_interval;
    w.volley_interval = row.volley_interval;
    w.volleys_per_burst = row.volleys_per_burst;
  }
  SetModeRoutine(c, object, mode, sym::Enemy41AAttackA, sym::Enemy41AAttackB, sym::Enemy41AAttackC);
  w.full_hit_points = w.hit_points.get();

  AttachEmitters(c, u);
  SetClassRoutines(c, object, sym::Enemy41AUpdate, sym::Enemy41ADraw, sym::ReleaseFireHolder);
}

uint32_t Enemy41AAnimEvent(GuestContext&, uint32_t event, uint32_t speed, uint32_t heading, uint32_t,
                           gp<ObjectRecord> object) {
  const Enemy41A u = Enemy41A::Of(object);
  return FollowScriptEvent(event, u.state->heading, u.state->speed, speed, heading, u.hit_entry());
}

// ---- drawing ---------------------------------------------------------------

constexpr uint32_t kShadowSprite = 0x2C70;
constexpr uint32_t kBodyStrip = 0x2C30, kArmStrip = 0x2C50;
constexpr uint32_t kCoreSprite = 0x2C1F, kHatchStrip = 0x2C20;
constexpr int32_t kArmReach = 48 * kUnit;

void TintSprite(gp<SpriteCommand> sprite, uint32_t tint) {
  if (sprite) sprite->colour = tint;
}

void Enemy41ADraw(GuestContext& c, gp<ObjectRecord> object) {
  const Enemy41A u = Enemy41A::Of(object);
  const Enemy41AState& w = *u.state;
  const auto layer = static_cast<uint32_t>(BaseDrawOrder(object));
  const int32_t x = u.head->x, y = u.head->y;
  const auto f = static_cast<uint32_t>(w.frame.get()) & 31;
  const uint32_t tint = w.tint;

  FlagSprite(c, DrawSprite(c, BuildSpriteId(kShadowSprite), AddWrap(x, 24 * kUnit), SubWrap(y, 88 * kUnit), layer - 1),
             kShadowPattern);
  TintSprite(DrawSprite(c, BuildSpriteId(kBodyStrip + f), x, AddWrap(y, 56 * kUnit), layer), tint);

  // The two arms mirror each other about the unit's x.
  const PixelOffset arm = OffsetPairAt(c, sym::Enemy41ADrawOffsets, f);
  const int32_t arm_y = AddWrap(y, arm.dy);
  TintSprite(DrawSprite(c, BuildSpriteId(kArmStrip + f), AddWrap(x, SubWrap(arm.dx, kArmReach)), arm_y, layer), tint);
  const gp<SpriteCommand> mirrored =
      DrawSprite(c, BuildSpriteId(kArmStrip + f), AddWrap(x, SubWrap(kArmReach, arm.dx)), arm_y, layer);
  if (mirrored) {
    mirrored->colour = tint;
    mirrored->header = mirrored->header.get() | kMirrorBit;
  }

  TintSprite(DrawSprite(c, BuildSpriteId(kCoreSprite), x, y, layer), tint);
  const auto hatch = static_cast<uint32_t>(w.hatch_frame.get());
  TintSprite(DrawSprite(c, BuildSpriteId(kHatchStrip + hatch), x, SubWrap(y, 8 * kUnit), layer), tint);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Enemy41AInit, Enemy41AInit);
XRT_GUEST_ROUTINE(sym::Enemy41AAnimEvent, Enemy41AAnimEvent);
XRT_GUEST_ROUTINE(sym::Enemy41ADraw, Enemy41ADraw);

}  // namespace enemy_41a
}  // namespace orvane::module
