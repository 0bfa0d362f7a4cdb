// The type-4 owner's element ring: each frame its class moves and fades the
// active elements (they follow the owner and the scroll, step their frames
// and free themselves as they fade or fly out), and the figure's extra task
// draws them.
//
// Index: the update; the drawing; the task.
#include <iterator>
#include <span>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/enemies/assembly_type4.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kElementActive = 1;
constexpr uint32_t kLastElementKind = 3;
enum ElementKind : uint32_t { kRisingSpark, kFadingSpark, kRisingFlare, kFlyingShape };
enum ElementPhase : uint32_t { kRising, kFalling };

// Owner work words: its position, and where it stood when the elements were
// last moved.
constexpr uint32_t kOwnerX = 14664, kOwnerY = 14668;
constexpr uint32_t kOwnerLastX = 14672, kOwnerLastY = 14676;
// The scroll layer whose step moves the elements.
constexpr uint32_t kRingScrollLayer = 1;

be<int32_t>& RingOwnerWord(uint32_t work, uint32_t offset) {
  return *gp<be<int32_t>>(work + offset);
}

uint32_t RingWork(uint32_t owner) { return gp<ObjectRecord>(owner)->work_address; }

// ---- The update ---------------------------------------------------------------

// A spark rises to level 160 while its frames run to 31, then fades.
constexpr int32_t kSparkLevelStep = 8, kSparkTopLevel = 160, kSparkLastFrame = 31;
// A flare rises to level 192 four frames at a time up to 47, then fades
// slowly while its frames run back.
constexpr int32_t kFlareRiseStep = 16, kFlareTopLevel = 192, kFlareFrameStep = 4;
constexpr int32_t kFlareLastFrame = 47, kFlareFadeStep = 2;
// A flying shape leaves the ring beyond these bounds (16.16).
constexpr int32_t kShapeTop = -40 * kUnit, kShapeBottom = 392 * kUnit;
constexpr int32_t kShapeLeft = -40 * kUnit, kShapeRight = 280 * kUnit;

// One frame of the countdown: true when it ran out and was reloaded.
bool CountDown(RingElement& e) {
  e.countdown = SubWrap(e.countdown, 1);
  if (e.countdown.get() >= 0) return false;
  e.countdown = e.period.get();
  return true;
}

// Lowers the level; at 0 the element is free again.
void FadeElement(RingElement& e, int32_t step) {
  e.level = SubWrap(e.level, step);
  if (e.level.get() > 0) return;
  e.level = 0;
  e.active = 0;
}

void RiseElement(RingElement& e, int32_t step, int32_t top) {
  e.level = AddWrap(e.level, step);
  if (e.level.get() > top) e.level = top;
}

void UpdateSpark(RingElement& e) {
  if (e.phase.get() == kRising) {
    RiseElement(e, kSparkLevelStep, kSparkTopLevel);
    if (CountDown(e)) e.frame = AddWrap(e.frame, 1);
    if (e.frame.get() >= kSparkLastFrame) {
      e.frame = kSparkLastFrame;
      e.phase = kFalling;
    }
  } else if (e.phase.get() == kFalling) {
    FadeElement(e, kSparkLevelStep);
  }
}

void UpdateFlare(RingElement& e) {
  if (e.phase.get() == kRising) {
    RiseElement(e, kFlareRiseStep, kFlareTopLevel);
    if (CountDown(e)) e.frame = AddWrap(e.frame, kFlareFrameStep);
    if (e.frame.get() > kFlareLastFrame) {
      e.frame = kFlareLastFrame;
      e.phase = kFalling;
    }
  } else if (e.phase.get() == kFalling) {
    // A flare whose level runs out is freed, and its frames still step.
    FadeElement(e, kFlareFadeStep);
    if (CountDown(e)) e.frame = SubWrap(e.frame, 1);
    if (e.frame.get() < 0) {
      e.frame = 0;
      e.active = 0;
    }
  }
}

void UpdateShape(GuestContext& c, RingElement& e) {
  const uint32_t a = e.angle.get() & kAngleMask;
  e.x = AddWrap(e.x, MulWrap(e.speed.get(), Sine(c, a)));
  e.y = AddWrap(e.y, MulWrap(e.speed.get(), Sine(c, a + 128)));
  e.x = AddWrap(e.x, c.Call<int32_t>(sym::GetScrollStep, kRingScrollLayer));
  const int32_t x = e.x.get(), y = e.y.get();
  if (y <= kShapeTop || y >= kShapeBottom || x <= kShapeLeft || x >= kShapeRight) e.active = 0;
}

// ---- The drawing --------------------------------------------------------------

constexpr uint32_t kSparkSprite = 372;
constexpr uint32_t kFlareSprite = 45166;
constexpr uint32_t kRisingSparkColour = 0x00806010;
constexpr uint32_t kFadingSparkColour = 0x00601080;
constexpr uint32_t kFlareColour = 0x00601080;
constexpr uint32_t kFlareGlowPattern = 0x02070000;
constexpr int32_t kHaloLevel = 32;  // the first sprite of a spark or flare is this much brighter

uint32_t FadeBits(int32_t level) {
  return (static_cast<uint32_t>(level) & 0xFF) << kFadeShift;
}

// A spark: its frame, then a third of it one layer up in the spark's level.
void DrawSpark(GuestContext& c, const RingElement& e, uint32_t colour) {
  const int32_t f = e.frame, v = e.level;
  const uint32_t layer = static_cast<uint32_t>(e.layer.get());
  FlagSprite(c, DrawSprite(c, kSparkSprite + static_cast<uint32_t>(f), e.x, e.y, layer),
             kAdditivePattern | FadeBits(AddWrap(v, kHaloLevel)), colour);
  FlagSprite(c, DrawSprite(c, kSparkSprite + static_cast<uint32_t>(f / 3), e.x, e.y, layer + 1),
             kAdditivePattern | FadeBits(v));
}

// A flare: its frame, then two thirds of it one layer up, grey at its level.
void DrawFlare(GuestContext& c, const RingElement& e) {
  const int32_t f = e.frame, v = e.level;
  const uint32_t layer = static_cast<uint32_t>(e.layer.get());
  const uint32_t base = BuildSpriteId(kFlareSprite);
  FlagSprite(c, DrawSprite(c, base + static_cast<uint32_t>(f), e.x, e.y, layer),
             kAdditivePattern | FadeBits(AddWrap(v, kHaloLevel)), kFlareColour);
  const auto level = static_cast<uint32_t>(v);
  const uint32_t grey = level << 16 | level << 8 | level;
  FlagSprite(c,
             DrawSprite(c, base + static_cast<uint32_t>(MulWrap(f, 2) / 3), e.x, e.y, layer + 1),
             kFlareGlowPattern, grey);
}

// The flying shapes: their sprites with offsets in whole pixels.
struct ShapeSprite {
  uint32_t id;
  int32_t dx, dy;
};
constexpr ShapeSprite kShape0[] = {{966, -80, 0},  {967, -56, 16},  {968, -56, 0},
                                   {969, -64, -40}, {970, -16, -72}, {971, 0, -88},
                                   {972, 8, -112}};
constexpr ShapeSprite kShape1[] = {{973, -32, 64},  {974, -40, 32},  {975, 24, 32},
                                   {976, -40, -40}, {977, -40, -72}, {978, -24, -96},
                                   {979, -8, -96}};
constexpr ShapeSprite kShape2[] = {{980, -16, 24}, {981, -32, -16}, {982, -48, -72}};
constexpr std::span<const ShapeSprite> kShapes[] = {kShape0, kShape1, kShape2};

void DrawShape(GuestContext& c, const RingElement& e) {
  const auto shape = static_cast<uint32_t>(e.frame.get());
  if (shape >= std::size(kShapes)) return;
  for (const ShapeSprite& s : kShapes[shape]) {
    DrawSprite(c, s.id, AddWrap(e.x, PixelsToFixed(s.dx)), AddWrap(e.y, PixelsToFixed(s.dy)),
               static_cast<uint32_t>(e.layer.get()));
  }
}

}  // namespace

void UpdateRingElements(GuestContext& c, uint32_t owner) {
  const uint32_t work = RingWork(owner);
  const Assembly4Owner ring(work);
  for (uint32_t i = 0; i < kRingElements; ++i) {
    RingElement& e = *ring.element(i);
    if (e.active.get() != kElementActive || e.kind.get() > kLastElementKind) continue;
    const uint32_t kind = e.kind;
    if (kind != kFlyingShape) {
      e.x = AddWrap(e.x, SubWrap(RingOwnerWord(work, kOwnerX), RingOwnerWord(work, kOwnerLastX)));
      e.y = AddWrap(e.y, SubWrap(RingOwnerWord(work, kOwnerY), RingOwnerWord(work, kOwnerLastY)));
      e.x = AddWrap(e.x, c.Call<int32_t>(sym::GetScrollStep, kRingScrollLayer));
    }
    switch (kind) {
      case kRisingSpark:
        UpdateSpark(e);
        break;
      case kFadingSpark:
        if (e.phase.get() == kRising) FadeElement(e, kSparkLevelStep);
        break;
      case kRisingFlare:
        UpdateFlare(e);
        break;
      default:
        UpdateShape(c, e);
        break;
    }
  }
}

void DrawRingElements(GuestContext& c, uint32_t owner, uint32_t, uint32_t, uint32_t) {
  const Assembly4Owner ring(RingWork(owner));
  for (uint32_t i = 0; i < kRingElements; ++i) {
    const RingElement& e = *ring.element(i);
    if (e.active.get() != kElementActive || e.kind.get() > kLastElementKind) continue;
    switch (e.kind.get()) {
      case kRisingSpark:
        DrawSpark(c, e, kRisingSparkColour);
        break;
      case kFadingSpark:
        DrawSpark(c, e, kFadingSparkColour);
        break;
      case kRisingFlare:
        DrawFlare(c, e);
        break;
      default:
        DrawShape(c, e);
        break;
    }
  }
}

uint32_t RingElementTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle,
                         uint32_t params) {
  DrawRingElements(c, owner, manager, handle, params);
  return 1;
}

XRT_GUEST_ROUTINE(sym::UpdateRingElements, UpdateRingElements);
XRT_GUEST_ROUTINE(sym::DrawRingElements, DrawRingElements);
XRT_GUEST_ROUTINE(sym::RingElementTask, RingElementTask);

}  // namespace orvane::module
