// The full-screen sequence's fading sprites: 1,024 entries of its work block
// that drift at a fixed velocity while their fade value rises and falls.
// Free entries are handed out and taken back through a ring of their
// addresses, so starting and ending one costs the same whatever the pool
// holds. The captions start them; the screen's frame moves, fades and draws
// them.
#include <cstddef>

#include "generated/module/math/random_angles.h"
#include "generated/module/screens/screen_work_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace fading_sprites {

constexpr uint8_t kFree = 0, kFadingIn = 1, kFadingOut = 2;
constexpr uint8_t kKinds = 4;
constexpr uint8_t kGlowKind = 3, kRawSpriteKind = 2;
constexpr uint32_t kSpriteBase = 372, kGlowCoreBase = 357;

// How each kind fades: kinds without a fade-in step fade out from their
// start value at once; the others rise to their cap, then fall.
struct FadeRule {
  int32_t fade_in;    // added while fading in (0: the kind has no fade-in)
  int32_t cap;        // the value that ends the fade-in
  int32_t fade_out;   // taken away while fading out
  bool free_at_zero;  // freed at 0 already, not only below it
};
constexpr FadeRule kFadeRules[kKinds] = {
    {0, 0, 18, false},   // kind 0
    {16, 192, 8, true},  // kind 1
    {0, 0, 2, false},    // kind 2
    {8, 240, 4, true},   // kind 3
};

// The next ring slot after `slot`.
int32_t NextSlot(int32_t slot) {
  const int32_t next = AddWrap(slot, 1);
  return next < static_cast<int32_t>(kFadeSprites) ? next : 0;
}

void ApplyFadeRule(FadeSprite& e) {
  const FadeRule& rule = kFadeRules[e.kind];
  if (e.state == kFadingIn && rule.fade_in != 0) {
    e.fade = AddWrap(e.fade, rule.fade_in);
    if (e.fade > rule.cap) {
      e.fade = rule.cap;
      e.state = kFadingOut;
    }
  } else {
    e.fade = SubWrap(e.fade, rule.fade_out);
  }
  if (e.fade < 0 || (rule.free_at_zero && e.fade == 0)) {
    e.state = kFree;
    e.fade = 0;
  }
}

}  // namespace fading_sprites
}  // namespace

// Starts a fading sprite from the entry the ring hands out next; nothing
// when all 1,024 are in use. An entry of a kind above 3 is taken with its
// other words left as they were (it stays taken for the rest of the
// screen).
void EmitFadeSprite(GuestContext& c, gp<ScreenWorkBlock> block, uint32_t kind, int32_t x, int32_t y, uint32_t layer,
                    uint32_t angle, uint32_t speed, uint32_t sprite_offset, int32_t fade) {
  ScreenWorkBlock& b = *block;
  if (b.fade_sprite_count > static_cast<int32_t>(kFadeSprites) - 1) return;
  const int32_t slot = b.ring_take;
  FadeSprite& e = *gp<FadeSprite>(b.fade_sprite_ring[static_cast<uint32_t>(slot)].get());
  b.ring_take = fading_sprites::NextSlot(slot);

  e.kind = static_cast<uint8_t>(kind);
  e.state = fading_sprites::kFadingIn;
  b.fade_sprite_count = AddWrap(b.fade_sprite_count, 1);
  if (e.kind >= fading_sprites::kKinds) return;

  e.y = y;
  e.x = x;
  e.speed = static_cast<uint16_t>(speed);
  e.sprite_offset = static_cast<int16_t>(sprite_offset);
  e.angle = static_cast<uint16_t>(angle);
  e.fade = fade;
  e.layer = layer;
  const uint32_t direction = angle & kAngleMask;
  const int32_t velocity = static_cast<int16_t>(speed);
  e.vy = MulWrap(velocity, Sine(c, direction + 128));
  e.vx = MulWrap(velocity, Sine(c, direction));
}

// Moves and fades every entry in use; an entry that ends goes back into the
// ring.
void UpdateFadeSprites(GuestContext&, gp<ScreenWorkBlock> block) {
  ScreenWorkBlock& b = *block;
  for (uint32_t i = 0; i < kFadeSprites; ++i) {
    FadeSprite& e = b.fade_sprites[i];
    if (e.state == fading_sprites::kFree) continue;
    if (e.kind < fading_sprites::kKinds) {
      e.x = AddWrap(e.x, e.vx);
      e.y = AddWrap(e.y, e.vy);
      fading_sprites::ApplyFadeRule(e);
    }
    if (e.state != fading_sprites::kFree) continue;
    b.fade_sprite_count = SubWrap(b.fade_sprite_count, 1);
    const int32_t slot = b.ring_return;
    b.fade_sprite_ring[static_cast<uint32_t>(slot)] =
        block.address() + offsetof(ScreenWorkBlock, fade_sprites) + i * sizeof(FadeSprite);
    b.ring_return = fading_sprites::NextSlot(slot);
  }
}

// Draws every entry in use: kinds 0 and 1 from the strip at 372, kind 2 by
// its raw offset, kind 3 as a dimmer coloured glow under its core sprite.
void DrawFadeSprites(GuestContext& c, gp<ScreenWorkBlock> block) {
  for (const FadeSprite& e : block->fade_sprites) {
    if (e.state == fading_sprites::kFree || e.kind >= fading_sprites::kKinds) continue;
    const uint32_t offset = static_cast<uint32_t>(static_cast<int32_t>(e.sprite_offset));
    const int32_t fade = e.fade;
    if (e.kind == fading_sprites::kRawSpriteKind) {
      FlagSprite(c, DrawSprite(c, offset, e.x, e.y, e.layer), BlendMode(kAdditivePattern, fade));
      continue;
    }
    if (e.kind != fading_sprites::kGlowKind) {
      FlagSprite(c, DrawSprite(c, fading_sprites::kSpriteBase + offset, e.x, e.y, e.layer),
                 BlendMode(kAdditivePattern, fade));
      continue;
    }
    FlagSprite(c, DrawSprite(c, fading_sprites::kSpriteBase + offset, e.x, e.y, e.layer),
               BlendMode(kAdditivePattern, MulWrap(fade, 2) / 3), Build().fade_sprite_glow_colour);
    FlagSprite(c, DrawSprite(c, fading_sprites::kGlowCoreBase + offset, e.x, e.y, e.layer),
               BlendMode(kAdditivePattern, fade));
  }
}

XRT_GUEST_ROUTINE(sym::EmitFadeSprite, EmitFadeSprite);
XRT_GUEST_ROUTINE(sym::UpdateFadeSprites, UpdateFadeSprites);
XRT_GUEST_ROUTINE(sym::DrawFadeSprites, DrawFadeSprites);

}  // namespace orvane::module
