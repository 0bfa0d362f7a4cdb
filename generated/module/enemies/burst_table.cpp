/*
 * Turns a table of burst entries into delayed ring particles and sparks, and draws runs of
 * consecutive sprites at small offsets. For each entry the emitter fills the shared creation
 * words, calls the start routine, then writes the entry's motion into the record it gets back.
 * Random draws advance one shared seed, so their number and order are part of the result.
 */
#include "generated/module/enemies/burst_table.h"

#include "generated/module/effects/delayed_effects.h"

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// A draw made here with the generator's own arithmetic: 0 to n.
uint32_t BurstDraw(const GuestContext& c, uint32_t n) {
  // Takes the upper 16 bits of the advanced value; n = 16 gives 17 outcomes. n must not be
  // 0xFFFFFFFF, as n + 1 would wrap to a zero divisor.
  return static_cast<uint16_t>(AdvanceRandomSeed(c) >> 16) % (n + 1);
}

constexpr uint32_t kDirectionSpread = 16;  // 8 units either side
constexpr int32_t kParticleAlpha = 112;
constexpr uint32_t kSparkDelayBase = 8;
constexpr uint32_t kSparkDelaySpread = 80;

}  // namespace

void EmitBurstTable(GuestContext& c, gp<BurstEntry> table, uint32_t count, gp<BurstPosition> at,
                    uint32_t parameter, int32_t layer) {
  CreationWords& spawn = Creation(c);
  for (uint32_t i = 0; i < count; ++i) {
    const BurstEntry& e = table[i];
    // The position is read again for each entry, so a change to it during the loop moves the later
    // entries.
    const int32_t x = AddWrap(at->x.get(), e.offset_x.get());
    const int32_t y = AddWrap(at->y.get(), e.offset_y.get());
    spawn.x = x;
    spawn.number = parameter;
    spawn.y = y;
    spawn.kind = e.kind_a.get();
    const gp<DelayedEffectRecord> p(c.Call<uint32_t>(sym::StartRingEntry, e.kind_a.get(), parameter));

    // Both draws are made with or without a particle, so that the seed does
    // not depend on how full the pool is.
    const int32_t direction =
        SubWrap(AddWrap(e.direction.get(), static_cast<int32_t>(BurstDraw(c, kDirectionSpread))),
                static_cast<int32_t>(kDirectionSpread / 2));
    if (p) {
      p->angle1 = static_cast<uint32_t>(direction);
      // One and a half times the table speed, rounded toward zero: 5 gives 7 and -5 gives -7.
      const int32_t speed = MulWrap(3, e.speed.get()) / 2;
      p->speed1 = speed;
      SetDelayedEffectVelocity(c, p->vx1, p->vy1, speed, static_cast<uint32_t>(direction));
      p->mirror = e.mirror.get();
    }
    const int32_t extra = static_cast<int32_t>(BurstDraw(c, 1));
    if (p) {
      p->alpha = kParticleAlpha;
      p->anchor = layer;
      // The extra is 0 or 1, so a lifetime of 30 becomes 30 or 32.
      p->start_delay = AddWrap(e.lifetime.get(), 2 * extra);
      p->flags = e.variant.get() & 0xFFFF;
    }

    // A pair count of 3 starts six sparks. An entry uses two draws plus one per spark, whether or
    // not the starts succeed.
    const int32_t sparks = MulWrap(2, e.pair_count.get());
    if (sparks <= 0) continue;
    spawn.number = parameter + 1;
    for (int32_t k = 0; k < sparks; ++k) {
      spawn.x = x;
      spawn.y = y;
      spawn.kind = e.kind_b.get();
      const gp<BurstSpark> q(c.Call<uint32_t>(sym::StartCreationRecord, e.kind_b.get(), parameter + 1));
      // Gives 8 to 88 inclusive, drawn before the null test to keep the seed in step.
      const uint32_t delay = kSparkDelayBase + BurstDraw(c, kSparkDelaySpread);
      if (q) q->word_26 = static_cast<uint16_t>(delay);
    }
  }
}

void DrawSpriteGroup(GuestContext& c, gp<SpriteGroup> group, int32_t x, int32_t y, uint32_t priority) {
  const uint32_t first = group->first_sprite.get();
  const uint32_t count = group->count.get();
  if (first == 0 || count == 0) return;
  DrawSpriteRun(c, first, count, group->offsets.get(), x, y, priority);
}

void DrawSpriteRun(GuestContext& c, uint32_t first, uint32_t count, uint32_t offsets, int32_t x, int32_t y,
                   uint32_t priority) {
  for (uint32_t i = 0; i < count; ++i) {
    // Sprite 3 reads bytes 6 and 7; a byte of 0xFE moves it by -2 pixels.
    const int32_t dx = *gp<int8_t>(offsets + 2 * i);
    const int32_t dy = *gp<int8_t>(offsets + 2 * i + 1);
    DrawSprite(c, first + i, AddWrap(x, dx * kUnit), AddWrap(y, dy * kUnit), priority);
  }
}

XRT_GUEST_ROUTINE(sym::EmitBurstTable, EmitBurstTable);
XRT_GUEST_ROUTINE(sym::DrawSpriteGroup, DrawSpriteGroup);

}  // namespace orvane::module
