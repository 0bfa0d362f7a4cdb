// The small target: a 48-pixel hit box that rides one scroll layer, shows a
// flash on every second frame it is hit, and bursts after 8,192 points of
// damage; once it has been on screen it goes when it leaves.
#include <cstddef>
#include <cstdint>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace small_target {
namespace {

struct SmallTargetWork {
  be<uint32_t> owner;
  be<int32_t> x, y;
  be<int32_t> hit_points;
  be<int32_t> layer;  // the scroll layer's index
  be<uint32_t> seen;  // 1 once the target has been inside the screen
  be<uint32_t> colour;
  be<int32_t> hit_frames;
  be<uint16_t> flash_frame;
  uint8_t unused_34[2];
  be<uint32_t> hit_entry;
};
XRT_CHECK_OFFSET(SmallTargetWork, hit_points, 12);
XRT_CHECK_OFFSET(SmallTargetWork, colour, 24);
XRT_CHECK_OFFSET(SmallTargetWork, flash_frame, 32);
XRT_CHECK_OFFSET(SmallTargetWork, hit_entry, 36);
XRT_CHECK_SIZE(SmallTargetWork, 40);

constexpr int32_t kHitPoints = 8192;
constexpr int32_t kDrawDepthBase = 130;
constexpr uint32_t kHitGroup = 0;
constexpr UnitBox kBox{24, 24, 24, 24};
constexpr uint32_t kFlashSprite = 901, kFlashFrameMask = 3, kFlashLayer = 218;
constexpr uint32_t kFlashPattern = 0x02232000;
// The screen area, in pixels, that the target's 64-pixel square must reach
// into to count as on screen.
constexpr int32_t kHalfSize = 32 * kUnit;
constexpr int32_t kScreenTop = 0, kScreenBottom = 320 * kUnit, kScreenLeft = -40 * kUnit, kScreenRight = 280 * kUnit;
constexpr uint32_t kBurstDirector = 3;
constexpr uint32_t kBurstPieceKind = 4, kBurstPieceAux = 4;

gp<SmallTargetWork> SmallTargetOf(gp<ObjectRecord> object) { return gp<SmallTargetWork>(object->work_address); }

bool OnScreen(const GameBlock& game, const SmallTargetWork& w) {
  const int32_t x = AddWrap(w.x, game.layer_x_offset(static_cast<uint32_t>(w.layer.get())).get());
  const int32_t y = w.y;
  return AddWrap(y, kHalfSize) > kScreenTop && SubWrap(y, kHalfSize) < kScreenBottom &&
         AddWrap(x, kHalfSize) > kScreenLeft && SubWrap(x, kHalfSize) < kScreenRight;
}

}  // namespace

void InitSmallTarget(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap, or without a hit entry and its box, the
  // object is enlisted and the init goes no further.
  const gp<SmallTargetWork> work(TakeWorkOrLeave(c, object, sizeof(SmallTargetWork), kUnitWorkTag));
  if (!work) return;
  SmallTargetWork& w = *work;
  w.owner = object.address();
  w.hit_points = kHitPoints;

  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, 1u, kHitGroup));
  w.hit_entry = entry.address();
  if (!entry) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  entry->context = work.address();
  entry->handler = c.Address(sym::HitSmallTarget);
  entry->enabled = 1;
  const gp<HitShape> box = LayoutCell(entry, 0);
  if (!box) {
    RetireHitEntry(c, entry);
    c.Call(sym::EnlistObject, object);
    return;
  }
  HitShapeParams& p = box->params;
  SetBoxReach(p, kBox);
  p.position = UnitXAddress(gp<UnitHead>(work.address()));
  p.value = static_cast<uint32_t>(w.hit_points.get());

  object->draw_order = kDrawDepthBase;
  w.x = object->x.get();
  w.y = object->y.get();
  w.layer = LayerIndex(object);
  SetClassRoutines(c, object, sym::UpdateSmallTarget, sym::DrawSmallTarget, sym::ReleaseSmallTarget);
}

void UpdateSmallTarget(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SmallTargetWork> work = SmallTargetOf(object);
  SmallTargetWork& w = *work;
  const gp<HitEntry> entry(w.hit_entry);
  UnitHitFlash(entry, w.colour, w.hit_frames);
  if (ModulePaused(c)) return;

  // The target rides its layer: the layer's drift, less the frame's
  // movement of the layer.
  const auto layer = static_cast<uint32_t>(w.layer.get());
  const GameBlock game = GameBlock::Current(c);
  const GameBlock motion(object->game_block);
  w.x = SubWrap(AddWrap(w.x, game.layer_step(layer)), motion.layer_x(layer));
  w.y = SubWrap(w.y, motion.layer_y(layer));

  if (OnScreen(game, w)) {
    w.seen = 1;
    return;
  }
  if (w.seen == 0) return;
  SetEntryActive(entry, 0);
  c.Call(sym::EnlistObject, object);
}

void DrawSmallTarget(GuestContext& c, gp<ObjectRecord> object) {
  SmallTargetWork& w = *SmallTargetOf(object);
  if ((Word(c, sym::StageFrameCounter).get() & 1) != 0) w.flash_frame = static_cast<uint16_t>(w.flash_frame + 1);
  if (w.colour != kHitFlashColour) return;
  const gp<SpriteCommand> sprite =
      DrawSprite(c, kFlashSprite + (w.flash_frame & kFlashFrameMask), w.x, w.y, kFlashLayer);
  FlagSprite(c, sprite, kFlashPattern);
}

void ReleaseSmallTarget(GuestContext& c, gp<ObjectRecord> object) {
  // With the release queue full the entry is still switched off, so that
  // it calls no handler on the freed work area.
  RetireHitEntry(c, gp<HitEntry>(SmallTargetOf(object)->hit_entry));
}

uint32_t HitSmallTarget(GuestContext& c, gp<HitRecord> hit, uint32_t /*box*/, gp<SmallTargetWork> work) {
  SmallTargetWork& w = *work;
  if (w.hit_points <= 0) return 1;
  w.hit_points = SubWrap(w.hit_points, hit->damage);
  if (w.hit_points > 0) return 1;

  const gp<ObjectRecord> owner(w.owner);
  const int32_t depth = DrawOrderOverride(owner, 0);
  c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  c.Call(sym::SpawnItem, kBurstDirector, w.x.get(), w.y.get());
  CreationWords& spawn = Creation(c);
  spawn.kind = kBurstPieceAux;
  spawn.number = static_cast<uint32_t>(AddWrap(depth, 2));
  SetSpawnPosition(c, w.x, w.y);
  const gp<DelayedEffectRecord> piece(c.Call<uint32_t>(sym::SpawnDelayedEffect, kBurstPieceKind, AddWrap(depth, 2)));
  if (piece) piece->anchor = w.layer.get();
  SetEntryActive(gp<HitEntry>(w.hit_entry), 0);
  c.Call(sym::EnlistObject, owner);
  return 0;
}

XRT_GUEST_ROUTINE(sym::InitSmallTarget, InitSmallTarget);
XRT_GUEST_ROUTINE(sym::UpdateSmallTarget, UpdateSmallTarget);
XRT_GUEST_ROUTINE(sym::DrawSmallTarget, DrawSmallTarget);
XRT_GUEST_ROUTINE(sym::ReleaseSmallTarget, ReleaseSmallTarget);
XRT_GUEST_ROUTINE(sym::HitSmallTarget, HitSmallTarget);

}  // namespace small_target
}  // namespace orvane::module
