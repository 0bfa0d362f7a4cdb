// The layer sprite pool's spawn, the setters object code applies to a new
// entry, and the two resets that empty the pool.
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"

namespace orvane::module {
namespace {

// A spawn is refused within this distance of a live entry (16.16).
constexpr int32_t kCrowdingDistance = 0x300000;
// The kind that may stand on top of others.
constexpr int32_t kUncrowdedKind = 10;
constexpr uint8_t kDefaultLayer = 1;
constexpr uint16_t kWord22AtSpawn = 16;
constexpr int16_t kFullLevel = 255;
constexpr uint8_t kFrameReload = 2;

bool Crowded(GuestContext& c, int32_t x, int32_t y) {
  for (uint32_t i = 0; i < kLayerSprites; ++i) {
    const gp<LayerSpriteEntry> e = LayerSpriteAt(c, i);
    if (e->in_use == 0) continue;
    if (ApproxDistance(c, e->x.get(), e->y.get(), x, y) <= kCrowdingDistance) return true;
  }
  return false;
}

uint32_t SpawnLayerSprite(GuestContext& c, int32_t kind, uint32_t priority) {
  be<uint32_t>& count = Word(c, sym::LayerSpriteCount);
  const CreationWords& spawn = Creation(c);
  const int32_t x = spawn.x.get();
  const int32_t y = spawn.y.get();
  if (count.get() >= kLayerSprites) return 0;
  if (kind != kUncrowdedKind && Crowded(c, x, y)) return 0;

  be<uint32_t>& ring = Word(c, sym::LayerSpriteRingIndex);
  uint32_t index = ring;
  bool found = false;
  for (uint32_t tries = 0; tries < kLayerSprites && !found; ++tries) {
    index = (index + 1) % kLayerSprites;
    found = LayerSpriteAt(c, index)->in_use == 0;
  }
  ring = index;
  if (!found) return 0;

  const gp<LayerSpriteEntry> e = LayerSpriteAt(c, index);
  const LayerSpriteKind& row =
      *gp<LayerSpriteKind>(c.Address(sym::LayerSpriteKindTable) +
                           static_cast<uint32_t>(kind) * static_cast<uint32_t>(sizeof(LayerSpriteKind)));
  e->x = x;
  e->y = y;
  e->priority = priority;
  e->cleared_1 = 0;
  e->follow = 0;
  e->mirror = 0;
  e->kind = static_cast<uint8_t>(kind);
  e->in_use = 1;
  e->layer = kDefaultLayer;
  // The game makes these draws inline, step for step as the random routine
  // does (no draw for a range of 0).
  if (row.mirror == 1 && RandomInt(c, 1) == 1) e->mirror = 1;
  e->hold = 0;
  e->frame = static_cast<uint8_t>(RandomInt(c, row.start_frames));
  const uint32_t variant = RandomInt(c, row.variants);
  e->drift = 0;
  e->drift_angle = 0;
  e->countdown = 0;
  e->hold = row.hold.get();
  e->word_22 = kWord22AtSpawn;
  e->sprite = static_cast<uint16_t>(row.first_sprite.get() + variant * row.variant_step.get());
  e->level = kFullLevel;
  e->reload = kFrameReload;

  count = count.get() + 1;
  return e.address();
}

uint32_t SetLayerSpriteFollow(GuestContext&, uint32_t entry, uint32_t pair) {
  if (entry == 0) return 0;
  gp<LayerSpriteEntry>(entry)->follow = pair;
  return 1;
}

uint32_t SetLayerSpriteLayer(GuestContext&, uint32_t entry, uint32_t layer) {
  if (entry == 0) return 0;
  gp<LayerSpriteEntry>(entry)->layer = static_cast<uint8_t>(layer);
  return 1;
}

void ResetLayerSprites(GuestContext& c) { EmptyLayerSprites(c); }

void ResetLayerSpritesFor(GuestContext& c, uint32_t stage_block) {
  Word(c, sym::LayerSpriteStage) = stage_block;
  EmptyLayerSprites(c);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::SpawnLayerSprite, SpawnLayerSprite);
XRT_GUEST_ROUTINE(sym::SetLayerSpriteFollow, SetLayerSpriteFollow);
XRT_GUEST_ROUTINE(sym::SetLayerSpriteLayer, SetLayerSpriteLayer);
XRT_GUEST_ROUTINE(sym::ResetLayerSprites, ResetLayerSprites);
XRT_GUEST_ROUTINE(sym::ResetLayerSpritesFor, ResetLayerSpritesFor);

}  // namespace orvane::module
