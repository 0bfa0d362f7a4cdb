// The chain barrier's set-up, step, drawing, burst and removal. The pieces
// are hittable but ignore their hits. The barrier leaves quietly once both
// end pieces are above the view, and bursts when its parent posts its end
// code.
#include <cstddef>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/chain_barrier.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kBarrierDrawOrder = 100;
constexpr uint32_t kBarrierHitKey = 21;
constexpr uint32_t kBarrierNodes = kBarrierEndPieces + kBarrierLinkSlots;
constexpr uint32_t kBarrierNodeWord = 63;
constexpr int32_t kBarrierEndExtent = 24;
constexpr int32_t kBarrierLinkExtent = 4;
constexpr uint32_t kBarrierHeadingSpread = 32;
constexpr int32_t kBarrierHeading = 256;
constexpr int32_t kBarrierOtherSideHeading = 224;
constexpr int32_t kBarrierPhaseStep = 5;
constexpr int32_t kBarrierDrop = 64 * kUnit;
// Both end pieces at or above this height: the barrier has left the view.
constexpr int32_t kBarrierGoneY = -64 * kUnit;
// The links divide each step between the end pieces into 256 phase units.
constexpr int32_t kBarrierPhaseUnits = 256;

// The modes with a motion routine.
constexpr uint32_t kAimedMode = 0, kMirrorMode = 1, kScatterMode = 2;

// The parent's end record: the end code and the four target words.
constexpr uint32_t kBarrierParentEnd = 15696;

// Links and end pieces: a body sprite and, tinted, a glow on the links and
// two on each end piece, 4 pixels above and below it.
constexpr uint32_t kBarrierLinkSprite = 34441;
constexpr uint32_t kBarrierEndSprite = 34409;
constexpr uint32_t kBarrierLinkGlow = 403;
constexpr uint32_t kBarrierEndGlow = 419;
constexpr uint32_t kBarrierBodyLayer = 211;
constexpr uint32_t kBarrierLinkGlowLayer = 218;
constexpr int32_t kBarrierEndGlowOffset = 4 * kUnit;
constexpr uint32_t kBarrierGlowMode = kAdditivePattern | 0xC000;
constexpr uint32_t kBarrierGlowColour = 0x00FF00FF;

// The burst: a ring entry of kind 5 at each link and of kind 6 at each end.
constexpr uint32_t kBarrierLinkBurst = 5;
constexpr uint32_t kBarrierEndBurst = 6;

// The words the set-up keeps and nothing reads.
constexpr uint16_t kBarrierKept232[] = {2, 2, 40, 40};
constexpr uint32_t kBarrierKept260 = 47;
constexpr uint32_t kBarrierKept332 = 32;

// The firing values every barrier starts with, and those its mode changes.
constexpr int32_t kChainDelay = 56;
constexpr int32_t kLateChainDelay = 72;  // modes 1 and 2
constexpr int32_t kChainDelayPeriod = 16;
constexpr int32_t kChainPeriod = 4;
constexpr int32_t kChainSwitchValue = 4;
constexpr int32_t kBarrierLinks = 5;
constexpr int32_t kScatterLinks = 7;
constexpr int32_t kSoftScatterLinks = 3;
constexpr int32_t kAimedVolleys = 8;
constexpr int32_t kPairPeriod = 32;
constexpr int32_t kPairSpeed = -16;

struct BarrierParentEnd {
  uint32_t code;
  uint32_t target[4];
};

// The parent's end record as the barrier reads it. A parent that has gone
// (or that the barrier never had) ends the barrier as end code 2 would.
BarrierParentEnd BarrierEndOf(gp<ObjectRecord> object, gp<ChainBarrierWork> w) {
  const uint32_t parent = LiveParentWork(object, w->parent);
  if (!parent) return {kPhaseTimedOut, {}};
  const gp<be<uint32_t>> end(parent + kBarrierParentEnd);
  return {end[0], {end[1], end[2], end[3], end[4]}};
}

uint32_t PieceAnchor(gp<ChainBarrierWork> w, uint32_t node) {
  if (node < kBarrierEndPieces) return w.address() + offsetof(ChainBarrierWork, end) + 8 * node;
  return w.address() + offsetof(ChainBarrierWork, link) + 8 * (node - kBarrierEndPieces);
}

void SetUpBarrierEntry(GuestContext& c, gp<ChainBarrierWork> w) {
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddHitArea, kBarrierNodes, kBarrierHitKey));
  w->entry = entry.address();
  // Without an entry the pieces can't be hit; the barrier runs all the same.
  if (!entry) return;
  entry->context = w.address();
  entry->handler = c.Address(sym::GuestReturnOne);
  entry->enabled = 1;
  for (uint32_t node = 0; node < kBarrierNodes; ++node) {
    const gp<HitShape> cell = LayoutCell(entry, node);
    if (!cell) continue;
    const int32_t extent = node < kBarrierEndPieces ? kBarrierEndExtent : kBarrierLinkExtent;
    cell->params.flags = kBarrierNodeWord;
    cell->params.extent_right = extent;
    cell->params.extent_left = extent;
    cell->params.extent_down = extent;
    cell->params.extent_up = extent;
    cell->params.position = PieceAnchor(w, node);
  }
}

// The heading: of two draws in a row only the second counts; a barrier on
// the other side draws a third.
struct BarrierHeading {
  int32_t heading, phase_step;
};
BarrierHeading DrawHeading(GuestContext& c, gp<ObjectRecord> object) {
  c.Call<uint32_t>(sym::RandomInt, kBarrierHeadingSpread);
  BarrierHeading h{
      kBarrierHeading + static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kBarrierHeadingSpread)),
      kBarrierPhaseStep};
  if (SpawnParameter(object, 4) != 0) {
    h = {kBarrierOtherSideHeading +
             static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kBarrierHeadingSpread)),
         -kBarrierPhaseStep};
  }
  return h;
}

// Mode 2's firing values. The base library softens them while the state
// byte is clear; the library that keeps no pair count fires its risen pairs
// by the pair period alone.
void SetUpScatterFire(const GuestContext& c, gp<ChainBarrierWork> w) {
  const BuildDescriptor& build = Build();
  w->chain_delay = kLateChainDelay;
  w->end_fire_period = 2;
  w->pair_countdown = 0;
  w->pair_period = kPairPeriod;
  w->pair_speed = kPairSpeed;
  w->links = kScatterLinks;
  if (build.barrier_counts_pairs) {
    w->end_fire_countdown = 7;
    w->pairs_left = 1;
  }
  if (build.player_state_fire_rules && GameBlock::Current(c)->fire_anywhere == 0) {
    w->end_fire_countdown = 16;
    w->end_fire_period = 4;
    w->links = kSoftScatterLinks;
  }
}

// One piece's burst. The links and end piece 1 leave the creation words'
// number and kind as they stand, for their ring entries and effects alike;
// only end piece 2 sets them, as the game does.
void BurstBarrierPiece(GuestContext& c, gp<ObjectRecord> object, const BarrierParentEnd& end,
                       uint32_t kind, uint32_t number, int32_t x, int32_t y, bool sets_words) {
  CreationWords& words = Creation(c);
  words.x = x;
  words.y = y;
  if (sets_words) {
    words.number = number;
    words.kind = kind;
  }
  const uint32_t particle = c.Call<uint32_t>(sym::AllocParticleA, kind, number);
  if (end.code != kPhaseEndedByDamage) return;
  LinkParticleToTarget(c, particle, object->class_word.get(), end.target[0], end.target[1],
                       end.target[2], end.target[3]);
  if (end.target[0] != 0) return;
  const uint32_t effect = Build().end_effect_value;
  words.x = x;
  words.y = y;
  if (sets_words) {
    words.number = effect;
    words.kind = 0;
  }
  c.Call(sym::SpawnEffect, 0u, effect, 0u);
}

}  // namespace

// ---- Set-up ----------------------------------------------------------------

void ChainBarrierInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<ChainBarrierWork> w(TakeClassWork(c, object, kBarrierWorkSize, sym::ChainBarrierInit));
  if (!w) {
    // The heading's draws are made all the same, so that the seed runs on
    // as with room in the heap.
    DrawHeading(c, object);
    return;
  }
  w->object = object.address();
  SetUpBarrierEntry(c, w);

  w->spawn_x = object->x.get();
  w->spawn_y = object->y.get();
  object->draw_order = kBarrierDrawOrder;
  w->kept_332 = kBarrierKept332;

  const BarrierHeading h = DrawHeading(c, object);
  w->heading = h.heading;
  w->phase_step = h.phase_step;

  w->parent = ParentWorkAtSetUp(object);
  w->parent_object = SpawnParameter(object, 3).get();
  w->parent_word = SpawnParameter(object, 5).get();

  // Every piece starts 64 pixels below the parent; one spawned without a
  // live parent has none to read and starts below its own spawn point.
  const uint32_t parent = LiveParentWork(object, w->parent);
  const int32_t x = parent ? gp<be<int32_t>>(parent + 8)->get() : object->x.get();
  const int32_t y = AddWrap(parent ? gp<be<int32_t>>(parent + 12)->get() : object->y.get(), kBarrierDrop);
  for (uint32_t e = 0; e < kBarrierEndPieces; ++e) {
    w->end[e][0] = x;
    w->end[e][1] = y;
  }
  for (uint32_t k = 0; k < kBarrierLinkSlots; ++k) {
    w->link[k][0] = x;
    w->link[k][1] = y;
  }
  w->run_direction[0] = h.heading + 128;
  w->run_direction[1] = h.heading - 128;

  w->links = kBarrierLinks;
  for (uint32_t i = 0; i < 4; ++i) w->kept_232[i] = kBarrierKept232[i];
  w->kept_260 = kBarrierKept260;
  w->chain_period = kChainPeriod;
  w->chain_switch_value = kChainSwitchValue;
  w->stream_direction = h.heading + 256;
  w->chain_delay_period = kChainDelayPeriod;
  w->chain_delay = kChainDelay;

  // Modes 3 and above have no motion: the barrier stays where it was made.
  switch (GameBlock::Current(c)->mode.get()) {
    case kAimedMode:
      w->end_fire_period = 2;
      w->aimed_speed = 0;
      w->volleys_left = kAimedVolleys;
      object->second_update = c.Address(sym::ChainBarrierAimedMotion);
      break;
    case kMirrorMode:
      w->chain_delay = kLateChainDelay;
      w->end_fire_period = 5;
      object->second_update = c.Address(sym::ChainBarrierMirrorMotion);
      break;
    case kScatterMode:
      SetUpScatterFire(c, w);
      object->second_update = c.Address(sym::ChainBarrierScatterMotion);
      break;
    default:
      break;
  }

  object->update = c.Address(sym::ChainBarrierUpdate);
  object->draw = c.Address(sym::ChainBarrierDraw);
  object->release = c.Address(sym::ChainBarrierRelease);
}

// ---- Step ------------------------------------------------------------------

void ChainBarrierBurst(GuestContext& c, gp<ChainBarrierWork> w) {
  const gp<ObjectRecord> object(w->object);
  const uint32_t number = static_cast<uint32_t>(DrawOrderOverride(object, 0)) + 2;
  const BarrierParentEnd end = BarrierEndOf(object, w);
  for (int32_t k = 0; k < w->links; ++k) {
    BurstBarrierPiece(c, object, end, kBarrierLinkBurst, number, w->link[k][0], w->link[k][1], false);
  }
  BurstBarrierPiece(c, object, end, kBarrierEndBurst, number, w->end[0][0], w->end[0][1], false);
  BurstBarrierPiece(c, object, end, kBarrierEndBurst, number, w->end[1][0], w->end[1][1], true);
  SetEntryActive(gp<HitEntry>(w->entry), 0);
}

void ChainBarrierUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<ChainBarrierWork> w(object->work_address);
  if (BarrierEndOf(object, w).code != kPhaseRunning) {
    ChainBarrierBurst(c, w);
    c.Call(sym::EnlistObject, object);
    return;
  }

  if (!ModulePaused(c)) {
    const int32_t drift = static_cast<int32_t>(Word(c, sym::LayerStepCopy, w->layer).get());
    for (uint32_t e = 0; e < kBarrierEndPieces; ++e) w->end[e][0] = AddWrap(w->end[e][0], drift);
  }
  for (uint32_t e = 0; e < kBarrierEndPieces; ++e) {
    w->end[e][1] = SubWrap(w->end[e][1], w->rise_speed[e]);
  }
  if (w->end[1][1] <= kBarrierGoneY && w->end[0][1] <= kBarrierGoneY) {
    SetEntryActive(gp<HitEntry>(w->entry), 0);
    c.Call(sym::EnlistObject, object);
    return;
  }

  // The links divide the line from end piece 2 toward end piece 1 into N
  // steps, shifted by phase / 256 of a step.
  const int32_t n = w->links;
  const int32_t divisor = MulWrap(n, kBarrierPhaseUnits);
  const int32_t dx = divisor == 0 ? 0 : SubWrap(w->end[0][0], w->end[1][0]) / divisor;
  const int32_t dy = divisor == 0 ? 0 : SubWrap(w->end[0][1], w->end[1][1]) / divisor;
  const int32_t p = w->phase;
  const int32_t x0 = AddWrap(w->end[1][0], MulWrap(p, dx));
  const int32_t y0 = AddWrap(w->end[1][1], MulWrap(p, dy));
  for (int32_t k = 0; k < n; ++k) {
    w->link[k][0] = AddWrap(x0, MulWrap(k, MulWrap(dx, kBarrierPhaseUnits)));
    w->link[k][1] = AddWrap(y0, MulWrap(k, MulWrap(dy, kBarrierPhaseUnits)));
  }
}

// ---- Drawing ---------------------------------------------------------------

void ChainBarrierDraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<ChainBarrierWork> w(object->work_address);
  const uint32_t link_sprite = BuildSpriteId(kBarrierLinkSprite);
  for (int32_t k = 0; k < w->links; ++k) {
    const int32_t x = w->link[k][0], y = w->link[k][1];
    DrawSprite(c, link_sprite, x, y, kBarrierBodyLayer);
    FlagSprite(c, DrawSprite(c, kBarrierLinkGlow, x, y, kBarrierLinkGlowLayer), kBarrierGlowMode,
               kBarrierGlowColour);
  }
  const uint32_t end_sprite = BuildSpriteId(kBarrierEndSprite);
  for (uint32_t e = 0; e < kBarrierEndPieces; ++e) {
    const int32_t x = w->end[e][0], y = w->end[e][1];
    DrawSprite(c, end_sprite, x, y, kBarrierBodyLayer);
    for (int32_t offset : {kBarrierEndGlowOffset, -kBarrierEndGlowOffset}) {
      FlagSprite(c, DrawSprite(c, kBarrierEndGlow, x, AddWrap(y, offset), kBarrierBodyLayer),
                 kBarrierGlowMode, kBarrierGlowColour);
    }
  }
}

// ---- Removal ---------------------------------------------------------------

void ChainBarrierRelease(GuestContext& c, gp<ObjectRecord> object) {
  RemoveChildEntry(c, object, offsetof(ChainBarrierWork, entry));
}

XRT_GUEST_ROUTINE(sym::ChainBarrierInit, ChainBarrierInit);
XRT_GUEST_ROUTINE(sym::ChainBarrierUpdate, ChainBarrierUpdate);
XRT_GUEST_ROUTINE(sym::ChainBarrierBurst, ChainBarrierBurst);
XRT_GUEST_ROUTINE(sym::ChainBarrierDraw, ChainBarrierDraw);
XRT_GUEST_ROUTINE(sym::ChainBarrierRelease, ChainBarrierRelease);

}  // namespace orvane::module
