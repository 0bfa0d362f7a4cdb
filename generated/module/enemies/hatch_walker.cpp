// The hatch walker: a legged walker that follows its script with its scroll
// layer and keeps the view it had at the start (side, front, or the side
// mirrored). Its hatch stays shut for 128 frames, opens in eight steps and
// launches one object of type 109; only then do hits take its strength.
//
// Index:
//   [work]     the work area
//   [set-up]   Init
//   [frame]    Update and the hatch
//   [draw]     Draw
//   [death]    OnHit
#include <cstddef>
#include <cstdint>

#include "generated/module/effects/burst_records.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_41cd_kills.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace hatch_walker {

// ---- [work] ----------------------------------------------------------------

// The target lies at +120, where the shared release of that entry finds it.
struct HatchWalkerWork {
  UnitHead head;
  be<int32_t> speed;
  be<int32_t> direction;
  be<int32_t> facing;  // the direction at the start, 0 to 511
  be<int32_t> hatch_state;
  be<int32_t> shut_countdown;
  be<int32_t> walk_countdown, walk_period;
  be<int32_t> walk_frame;  // counts up; drawn modulo 12
  be<int32_t> hatch_countdown, hatch_period;
  be<int32_t> hatch_frame;  // 0 to 7
  uint8_t unused_56[32];
  be<int32_t> strength;
  uint8_t unused_92[4];
  be<int32_t> max_strength;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<uint32_t> layer;
  uint8_t unused_116[4];
  be<uint32_t> hit_target;
  uint8_t unused_124[4];
  be<uint32_t> killer_word, killer;
};
XRT_CHECK_OFFSET(HatchWalkerWork, speed, 12);
XRT_CHECK_OFFSET(HatchWalkerWork, hatch_state, 24);
XRT_CHECK_OFFSET(HatchWalkerWork, walk_frame, 40);
XRT_CHECK_OFFSET(HatchWalkerWork, hatch_frame, 52);
XRT_CHECK_OFFSET(HatchWalkerWork, strength, 88);
XRT_CHECK_OFFSET(HatchWalkerWork, max_strength, 96);
XRT_CHECK_OFFSET(HatchWalkerWork, layer, 112);
XRT_CHECK_OFFSET(HatchWalkerWork, hit_target, 120);
XRT_CHECK_OFFSET(HatchWalkerWork, killer, 132);
XRT_CHECK_SIZE(HatchWalkerWork, 136);

enum HatchState : int32_t { kShut = 0, kOpening = 1, kLaunching = 2, kOpen = 3 };

// The block the launched object starts with: the walker's facing.
struct HatchWalkerLaunch {
  uint8_t unused_0[12];
  be<uint32_t> cleared_12;
  be<uint32_t> facing;  // 0 front, 1 mirrored side, 2 side
  uint8_t unused_20[24];
};
XRT_CHECK_OFFSET(HatchWalkerLaunch, facing, 16);
XRT_CHECK_SIZE(HatchWalkerLaunch, 44);

// One row of the fragment table.
struct HatchWalkerFragment {
  be<uint32_t> kind;
  be<uint32_t> flags;  // its low 16 bits are the fragment's flags
  be<int32_t> dx, dy;  // 16.16
  be<int32_t> speed;   // 8 less than the fragment's
  be<int32_t> direction;
  be<uint32_t> mirror;
  be<int32_t> start_delay;
  uint8_t unused_32[8];
};
XRT_CHECK_SIZE(HatchWalkerFragment, 40);

constexpr int32_t kDepth = 70, kDeepLayerDepth = 100;
constexpr int32_t kDeepLayer = 2;
constexpr int32_t kStrength = 512;
constexpr UnitBox kBox{18, 18, 18, 18};
constexpr int32_t kShutFrames = 128;
constexpr int32_t kWalkPeriod = 4, kHatchPeriod = 1, kHatchOpenFrame = 7;
constexpr uint32_t kWalkFrames = 12, kStartFrames = 6;
constexpr uint32_t kLaunchedType = 109;
// Facings: up to kSideLast the side view, from kMirroredFirst its mirror,
// the front view between.
constexpr int32_t kSideLast = 224, kMirroredFirst = 288;
constexpr uint32_t kKillScore = 2930;
constexpr uint32_t kFragments = 9;
constexpr int32_t kFragmentAlpha = 192, kFragmentSpeedUp = 8;

gp<HatchWalkerWork> WorkOf(gp<ObjectRecord> object) { return gp<HatchWalkerWork>(object->work_address); }
gp<HitEntry> TargetOf(gp<HatchWalkerWork> w) { return gp<HitEntry>(w->hit_target); }
int32_t Pixels(int32_t n) { return n * kUnit; }

}  // namespace hatch_walker

using hatch_walker::HatchWalkerWork;

// ---- [set-up] --------------------------------------------------------------

void HatchWalkerInit(GuestContext& c, gp<ObjectRecord> object) {
  using namespace hatch_walker;
  // The walker keeps its score link. Without room for the work area or the
  // target the object leaves at once.
  const gp<HatchWalkerWork> w(
      TakeUnitWork(c, object, sizeof(HatchWalkerWork), kUnitWorkTag, ScoreLink::kKeep).address());
  if (!w) return;
  const int32_t depth = LayerIndex(object) == kDeepLayer ? kDeepLayerDepth : kDepth;
  if (!StartScriptedUnit(c, object, w, sym::HatchWalkerOnHit, kBox, depth, sym::HatchWalkerAnimEvent)) return;

  w->layer = static_cast<uint32_t>(LayerIndex(object));
  w->walk_period = kWalkPeriod;
  w->facing = static_cast<int32_t>(static_cast<uint32_t>(w->direction.get()) & kAngleMask);
  w->walk_frame = static_cast<int32_t>(StepUnitSeed(c) % kStartFrames);

  // From mode 3 on there is no hatch and no strength: the walker walks on
  // until it leaves.
  const uint32_t mode = GameBlock::Current(c)->mode;
  if (mode < 3) {
    SetModeRoutine(c, object, mode, sym::HatchWalkerHatchTwinB, sym::HatchWalkerHatchTwinA, sym::HatchWalkerHatch);
    w->hatch_countdown = kHatchPeriod;
    w->hatch_period = kHatchPeriod;
    w->shut_countdown = kShutFrames;
    w->strength = kStrength;
  }
  w->max_strength = w->strength.get();
  SetClassRoutines(c, object, sym::HatchWalkerUpdate, sym::HatchWalkerDraw, sym::HatchWalkerRelease);
}

// ---- [frame] ---------------------------------------------------------------

void HatchWalkerUpdate(GuestContext& c, gp<ObjectRecord> object) {
  using namespace hatch_walker;
  const gp<HatchWalkerWork> w = WorkOf(object);
  // The count with this frame's hit flashes when odd: the first hit frame
  // shows the flash.
  if (!StepScriptedUnit(c, object, w, FlashCount::kAfter)) return;

  // The legs move only while the walker does.
  if (w->speed != 0 && CountDown(w->walk_countdown)) {
    w->walk_frame = AddWrap(w->walk_frame.get(), 1);
    w->walk_countdown = w->walk_period.get();
  }
}

void HatchWalkerHatch(GuestContext& c, gp<ObjectRecord> object) {
  using namespace hatch_walker;
  const gp<HatchWalkerWork> w = WorkOf(object);
  switch (w->hatch_state.get()) {
    case kShut:
      w->shut_countdown = SubWrap(w->shut_countdown.get(), 1);
      if (w->shut_countdown <= 0) w->hatch_state = kOpening;
      break;
    case kOpening:
      if (CountDown(w->hatch_countdown)) {
        w->hatch_frame = AddWrap(w->hatch_frame.get(), 1);
        w->hatch_countdown = w->hatch_period.get();
        if (w->hatch_frame >= kHatchOpenFrame) w->hatch_state = kLaunching;
      }
      break;
    case kLaunching: {
      // The launched object learns which way the walker faces. A full
      // object table launches nothing; the hatch stays open all the same.
      const int32_t f = w->facing;
      StackFrame frame(c.ctx, c.base, sizeof(HatchWalkerLaunch));
      const gp<HatchWalkerLaunch> block = frame.Alloc<HatchWalkerLaunch>();
      block->cleared_12 = 0;
      block->facing = f >= kMirroredFirst ? 1 : f <= kSideLast ? 2 : 0;
      c.Call<uint32_t>(sym::StartListedObject, kLaunchedType, w->head.x.get(), w->head.y.get(), block);
      w->hatch_state = kOpen;
      break;
    }
    default:
      break;
  }
}

// ---- [draw] ----------------------------------------------------------------

namespace hatch_walker {

// One body sprite: its base id and frame, its point and whether it is
// mirrored.
struct BodySprite {
  uint32_t id, frame;
  int32_t x, y;
  bool mirrored;
};

}  // namespace hatch_walker

void HatchWalkerDraw(GuestContext& c, gp<ObjectRecord> object) {
  using namespace hatch_walker;
  const gp<HatchWalkerWork> w = WorkOf(object);
  const int32_t p = BaseDrawOrder(object);
  const ScreenPoint at = ToScreen(object, w->head.x, w->head.y);
  const int32_t sx = at.x, sy = at.y;
  const auto walk = static_cast<uint32_t>(w->walk_frame.get());
  const uint32_t w0 = walk % kWalkFrames, w3 = (walk + 3) % kWalkFrames;
  const auto k = static_cast<uint32_t>(w->hatch_frame.get());
  const int32_t s = w->hatch_state;
  const int32_t f = w->facing;

  // The two shadow pieces keep their colour.
  for (const int32_t dy : {-6, -38}) {
    FlagSprite(
        c, DrawSprite(c, 15803, AddWrap(sx, Pixels(4)), AddWrap(sy, Pixels(dy)), static_cast<uint32_t>(SubWrap(p, 1))),
        kShadowPattern);
  }

  BodySprite body[6];
  uint32_t n = 0;
  const auto add = [&](uint32_t id, uint32_t frame, int32_t x, int32_t y, bool mirrored) {
    body[n++] = {id, frame, x, y, mirrored};
  };
  const auto px = [&](int32_t dx) { return AddWrap(sx, dx); };
  const auto py = [&](int32_t dy) { return AddWrap(sy, dy); };

  if (f > kSideLast && f < kMirroredFirst) {
    // The front view: the right-hand pieces are the left ones mirrored.
    const BodyOffset l0 = FrameOffset(c, sym::HatchWalkerLegOffsets1, w0);
    const BodyOffset l3 = FrameOffset(c, sym::HatchWalkerLegOffsets1, w3);
    add(13655, w0, px(Pixels(-20)), py(Pixels(-32)), false);
    add(13655, w3, px(Pixels(20)), py(Pixels(-32)), true);
    add(13679, w0, px(SubWrap(l0.dx, Pixels(20))), py(SubWrap(l0.dy, Pixels(8))), false);
    add(13679, w3, px(SubWrap(Pixels(20), l3.dx)), py(SubWrap(l3.dy, Pixels(8))), true);
    if (s == kShut) {
      add(13667, w0, sx, sy, false);
    } else if (s == kOpening) {
      add(13636, 0, sx, py(Pixels(12)), false);
      add(13619, k, sx, sy, false);
    } else if (s > kOpening) {
      add(13635, 0, sx, sy, false);
    }
  } else {
    // The side view, and its mirror with every x offset turned round.
    const bool mirrored = f >= kMirroredFirst;
    const auto side = [&](int32_t dx) { return mirrored ? SubWrap(sx, dx) : AddWrap(sx, dx); };
    const BodyOffset l4 = FrameOffset(c, sym::HatchWalkerLegOffsets4, w3);
    const BodyOffset l2 = FrameOffset(c, sym::HatchWalkerLegOffsets2, w0);
    const BodyOffset l3 = FrameOffset(c, sym::HatchWalkerLegOffsets3, w3);
    add(13691, w0, side(Pixels(40)), py(Pixels(-12)), mirrored);
    add(13703, w3, side(AddWrap(l4.dx, Pixels(8))), py(SubWrap(l4.dy, Pixels(36))), mirrored);
    add(13727, w0, side(AddWrap(l2.dx, Pixels(24))), py(AddWrap(l2.dy, Pixels(8))), mirrored);
    add(13739, w3, side(SubWrap(l3.dx, Pixels(16))), py(SubWrap(l3.dy, Pixels(24))), mirrored);
    if (s == kShut) {
      add(13715, w0, sx, sy, mirrored);
    } else if (s == kOpening) {
      const BodyOffset h = FrameOffset(c, sym::HatchWalkerHatchOffsets, k);
      add(13654, 0, side(Pixels(-4)), py(Pixels(12)), mirrored);
      add(13637, k, side(h.dx), py(h.dy), mirrored);
    } else if (s > kOpening) {
      add(13653, 0, sx, sy, mirrored);
    }
  }

  for (uint32_t i = 0; i < n; ++i) {
    const BodySprite& b = body[i];
    const gp<SpriteCommand> sprite = DrawSprite(c, b.id + b.frame, b.x, b.y, static_cast<uint32_t>(p));
    if (!sprite) continue;
    sprite->colour = w->colour.get();
    if (b.mirrored) MirrorSprite(sprite, 1);
  }
}

// ---- [death] ---------------------------------------------------------------

namespace hatch_walker {

// The destruction: score, explosions, the fragments of the module's table,
// the blast and, unless a chaining player ended it in mode 1, the effect.
void BreakUp(GuestContext& c, gp<ObjectRecord> object, gp<HitRecord> hit, gp<HatchWalkerWork> w) {
  const int32_t x = w->head.x, y = w->head.y;
  const int32_t pa = DrawOrderOverride(object, 0);

  c.Call(sym::PushSoundCommandC, 5u, 94u, 60u, 33u);
  AwardKill(c, object, hit, kKillScore);

  for (int i = 0; i < 6; ++i) {
    SetSpawnPosition(c, x, y);
    c.Call<uint32_t>(sym::SpawnPooledEffect, 8u, AddWrap(pa, 1));
  }

  const int32_t pb = AddWrap(BaseDrawOrder(object), 1);
  const gp<HatchWalkerFragment> rows(c.Address(sym::HatchWalkerFragments));
  for (uint32_t i = 0; i < kFragments; ++i) {
    const HatchWalkerFragment& row = rows[static_cast<int32_t>(i)];
    const gp<DelayedEffectRecord> e = SpawnUnitEffect(c, row.kind, pb, AddWrap(x, row.dx), AddWrap(y, row.dy));
    if (e) {
      e->alpha = kFragmentAlpha;
      SetEffectCourse(c, e, AddWrap(row.speed.get(), kFragmentSpeedUp), row.direction);
      e->mirror = row.mirror.get();
      e->flags = row.flags.get() & 0xFFFF;
      e->start_delay = row.start_delay.get();
      e->anchor = static_cast<int32_t>(w->layer.get());
    }
    LinkEffectToKill(c, e, object, w->killer_word, w->killer);
  }

  const int32_t q = DrawOrderOverride(object, 1);
  SetSpawnPosition(c, x, y);
  CreationWords& spawn = Creation(c);
  spawn.kind = 2;
  spawn.number = static_cast<uint32_t>(SubWrap(q, 2));
  if (const gp<LayerSpriteEntry> blast{c.Call<uint32_t>(sym::SpawnLayerSprite, 2u, SubWrap(q, 2))}) {
    blast->layer = static_cast<uint8_t>(w->layer.get());
  }

  TargetOf(w)->enabled = 0;

  if (GameBlock::Current(c)->mode == 1 && w->killer_word != 0) return;
  SetSpawnPosition(c, x, y);
  spawn.kind = 3;
  spawn.number = static_cast<uint32_t>(SubWrap(q, 1));
  if (const uint32_t e = c.Call<uint32_t>(sym::SpawnEffect, 3u, SubWrap(q, 1), 0u)) {
    EffectRecord(e)->shift_index = w->layer.get();
  }
}

}  // namespace hatch_walker

uint32_t HatchWalkerHit(GuestContext& c, gp<HitRecord> hit, uint32_t /*box*/, gp<HatchWalkerWork> w) {
  using namespace hatch_walker;
  // Until the hatch has opened hits only flash the walker.
  if (w->hatch_state < kLaunching) return 1;
  const gp<ObjectRecord> object(w->head.owner);
  if (!TakeFatalHit(object, hit, *w)) return 1;

  BreakUp(c, object, hit, w);
  c.Call(sym::EnlistObject, object);
  return 0;
}

XRT_GUEST_ROUTINE(sym::HatchWalkerInit, HatchWalkerInit);
XRT_GUEST_ROUTINE(sym::HatchWalkerUpdate, HatchWalkerUpdate);
XRT_GUEST_ROUTINE(sym::HatchWalkerAnimEvent, FollowScriptCourse<HatchWalkerWork>);
XRT_GUEST_ROUTINE(sym::HatchWalkerDraw, HatchWalkerDraw);
XRT_GUEST_ROUTINE(sym::HatchWalkerOnHit, HatchWalkerHit);
XRT_GUEST_ROUTINE(sym::HatchWalkerHatch, HatchWalkerHatch);
XRT_GUEST_ROUTINE(sym::HatchWalkerHatchTwinA, HatchWalkerHatch);
XRT_GUEST_ROUTINE(sym::HatchWalkerHatchTwinB, HatchWalkerHatch);

}  // namespace orvane::module
