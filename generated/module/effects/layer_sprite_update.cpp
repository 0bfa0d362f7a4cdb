// The layer sprites' frame: each entry in use moves with its scroll layer,
// its follow pair and its drift, animates, fades by its kind's rule, is drawn,
// and goes once it has faded out or left the field.
#include <algorithm>

#include "generated/module/effects/free_ring.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// The frame tally that keeps the pool's count as the frame began.
constexpr uint32_t kLayerSpriteTally = 8;
constexpr uint32_t kBlendTally = kFlaggedSpriteTally;

// Kinds 0 to 3 darken to this level and stand; kinds from 11 on fade out.
constexpr uint32_t kLastDarkeningKind = 3;
constexpr uint32_t kFirstFadingKind = 11;
constexpr int16_t kDarkestLevel = 72;
constexpr int32_t kBrightestGrey = 128;
constexpr uint32_t kFadeBlend = 0x02130000;
constexpr uint32_t kGreyStep = 0x010101;

// The field an entry may stay in, bounds inside (16.16).
constexpr int32_t kLeftTop = -0x300000;
constexpr int32_t kRightEdge = 0x1200000;
constexpr int32_t kBottomEdge = 0x1700000;

struct LayerWords {
  int32_t drift[GameBlock::kLayers];
  int32_t dx[GameBlock::kLayers];
  int32_t dy[GameBlock::kLayers];
};

void Grey(gp<SpriteCommand> sprite, int16_t level) {
  const uint32_t g = static_cast<uint32_t>(std::min<int32_t>(level, kBrightestGrey));
  sprite->colour = g * kGreyStep;
}

void Move(const GuestContext& c, gp<LayerSpriteEntry> e, const LayerWords& layers) {
  // The layer byte indexes the four layers' words: only its low two bits
  // choose one, so a stray value never reads past them.
  const uint32_t k = e->layer & (GameBlock::kLayers - 1);
  e->x = SubWrap(AddWrap(e->x.get(), layers.drift[k]), layers.dx[k]);
  e->y = SubWrap(e->y.get(), layers.dy[k]);
  if (const uint32_t follow = e->follow; follow != 0) {
    e->x = AddWrap(e->x.get(), gp<be<int32_t>>(follow)->get());
    e->y = AddWrap(e->y.get(), gp<be<int32_t>>(follow + 4)->get());
  }
  const int16_t n = e->drift.get();
  if (n == 0) return;
  const uint32_t a = e->drift_angle & kAngleMask;
  e->x = AddWrap(e->x.get(), MulWrap(Sine(c, a), static_cast<int32_t>(n)));
  e->y = AddWrap(e->y.get(), MulWrap(Sine(c, a + 128), static_cast<int32_t>(n)));
  e->drift = static_cast<int16_t>(n - 1 > 0 ? n - 1 : 0);
}

void Animate(gp<LayerSpriteEntry> e) {
  if (e->hold != 0) return;
  e->countdown = static_cast<int8_t>(e->countdown - 1);
  if (e->countdown >= 0) return;
  e->countdown = static_cast<int8_t>(e->reload);
  e->frame = static_cast<uint8_t>((e->frame + 1) % 4);
}

// Draws and fades an entry; false once it has faded out.
bool DrawAndFade(GuestContext& c, gp<LayerSpriteEntry> e, const GameBlock& stage) {
  const gp<SpriteCommand> sprite =
      DrawSprite(c, e->sprite.get() + e->frame, SubWrap(e->x.get(), stage.view_x()),
                 SubWrap(e->y.get(), stage.view_y()), e->priority);
  if (sprite) {
    sprite->colour = kNeutralSpriteColour;
    MirrorSprite(sprite, e->mirror & 3);
  }

  const int16_t level = e->level.get();
  if (e->kind <= kLastDarkeningKind) {
    if (sprite) Grey(sprite, level);
    if (level > kDarkestLevel) {
      e->level = static_cast<int16_t>(level - 1);
      if (level - 1 == kDarkestLevel) e->hold = 1;
    }
    return true;
  }
  if (e->kind < kFirstFadingKind) return true;
  if (sprite) {
    FlagSprite(c, sprite, kFadeBlend | (static_cast<uint32_t>(level) & 0xFF) << kFadeShift);
    Grey(sprite, level);
  }
  e->level = static_cast<int16_t>(level - 1);
  return e->level.get() >= 1;
}

bool OnField(gp<LayerSpriteEntry> e) {
  const int32_t x = e->x.get();
  const int32_t y = e->y.get();
  return y >= kLeftTop && y <= kBottomEdge && x >= kLeftTop && x <= kRightEdge;
}

void UpdateLayerSprites(GuestContext& c) {
  be<uint32_t>& count = Word(c, sym::LayerSpriteCount);
  const uint32_t live = count;
  Word(c, sym::FrameTallies, kLayerSpriteTally) = live;
  if (live == 0) return;

  // The layers' words are read once for the whole frame.
  const GameBlock stage(Word(c, sym::LayerSpriteStage));
  LayerWords layers;
  for (uint32_t k = 0; k < GameBlock::kLayers; ++k) {
    layers.drift[k] = stage.layer_step(k);
    layers.dx[k] = stage.layer_x(k);
    layers.dy[k] = stage.layer_y(k);
  }
  const bool paused = Word(c, sym::ModulePauseWord) != 0;

  WalkLiveRecords(
      c.Address(sym::LayerSpriteEntries), sizeof(LayerSpriteEntry), kLayerSprites, live,
      [](uint32_t entry) { return gp<LayerSpriteEntry>(entry)->in_use != 0; },
      [&](uint32_t entry) {
        const gp<LayerSpriteEntry> e(entry);
        if (!paused) Move(c, e, layers);
        Animate(e);
        if (DrawAndFade(c, e, stage) && OnField(e)) return;
        e->in_use = 0;
        count = count.get() - 1;
      });
}

}  // namespace

XRT_GUEST_ROUTINE(sym::UpdateLayerSprites, UpdateLayerSprites);

}  // namespace orvane::module
