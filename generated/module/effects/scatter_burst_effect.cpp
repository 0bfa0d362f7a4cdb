// The short burst effect of the fourth character's modules, their break-up
// of a stage object of unit C: on its first frame it switches its first
// collision node off, turns a little off its base heading at half speed,
// scatters three entries into ring C around itself and plays its sound;
// every frame it moves, draws its frame and its glow, and it ends after its
// eighth frame.
#include "generated/module/effects/scatter_burst_effect.h"

#include <cstddef>
#include <cstdint>

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/players/shot_steps.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace scatter_burst_effect {

struct BurstEffectRecord {
  uint8_t state;
  uint8_t sound_variant;  // added to the sound's command byte
  uint8_t started;
  uint8_t owned_3;
  uint8_t look;  // below 4: the smaller glow
  uint8_t owned_5[3];
  be<int32_t> x, y;
  be<int32_t> velocity_x, velocity_y;
  uint8_t owned_24[44];
  be<int32_t> speed;
  uint8_t owned_72[4];
  be<int32_t> heading;
  be<uint32_t> tint;  // non-zero: the blue tint and the larger glow
  uint8_t owned_84[26];
  uint8_t frame;  // 0 to 7
  uint8_t owned_111;
  uint8_t countdown;
  uint8_t reload;
  uint8_t owned_114[6];
  be<uint32_t> sprite_base;  // index into the sprite-base table
  uint8_t owned_124[4];
  be<uint32_t> hit_entry;
};
XRT_CHECK_OFFSET(BurstEffectRecord, look, 4);
XRT_CHECK_OFFSET(BurstEffectRecord, x, 8);
XRT_CHECK_OFFSET(BurstEffectRecord, velocity_y, 20);
XRT_CHECK_OFFSET(BurstEffectRecord, speed, 68);
XRT_CHECK_OFFSET(BurstEffectRecord, heading, 76);
XRT_CHECK_OFFSET(BurstEffectRecord, tint, 80);
XRT_CHECK_OFFSET(BurstEffectRecord, frame, 110);
XRT_CHECK_OFFSET(BurstEffectRecord, countdown, 112);
XRT_CHECK_OFFSET(BurstEffectRecord, sprite_base, 120);
XRT_CHECK_OFFSET(BurstEffectRecord, hit_entry, 128);
// The effect is the object's own slot, seen with the words the break-up uses.
static_assert(offsetof(BurstEffectRecord, sound_variant) == offsetof(ShotSlot, player));
static_assert(offsetof(BurstEffectRecord, look) == offsetof(ShotSlot, level));
static_assert(offsetof(BurstEffectRecord, x) == offsetof(ShotSlot, x));
static_assert(offsetof(BurstEffectRecord, speed) == offsetof(ShotSlot, speed));
static_assert(offsetof(BurstEffectRecord, heading) == offsetof(ShotSlot, heading));
static_assert(offsetof(BurstEffectRecord, tint) == offsetof(ShotSlot, bends));
static_assert(offsetof(BurstEffectRecord, frame) == offsetof(ShotSlot, frame));
static_assert(offsetof(BurstEffectRecord, sprite_base) == offsetof(ShotSlot, sprite_set));
static_assert(offsetof(BurstEffectRecord, hit_entry) == offsetof(ShotSlot, body));

constexpr uint32_t kAngleMask = 511;
constexpr uint8_t kRunning = 3;
constexpr int32_t kUnit = 0x10000;
constexpr uint32_t kScatterKind = 1, kScatterNumber = 153, kScatterExtra = 64;
constexpr uint32_t kLayer = 152;
constexpr uint32_t kTintColour = 0x1080FF;
constexpr uint32_t kSmallGlow = 393, kLargeGlow = 403;
constexpr uint32_t kGlowPattern = 0x02218000;
constexpr uint8_t kFrames = 8;
constexpr uint32_t kSoundGuard = 3;

// One draw of the shared generator: the upper half of the new seed, mod n.
int32_t Draw(const GuestContext& c, uint32_t n) { return static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % n); }

// One ring C entry at (x, y), in whole units.
void Scatter(GuestContext& c, const BurstEffectRecord& e, int32_t dx, int32_t dy) {
  CreationWords& origin = Creation(c);
  origin.x = AddWrap(e.x.get(), MulWrap(dx, kUnit));
  origin.y = AddWrap(e.y.get(), MulWrap(dy, kUnit));
  c.Call<uint32_t>(sym::AddRingCEntry, kScatterKind, kScatterNumber, static_cast<uint32_t>(e.heading.get()),
                   kScatterExtra);
}

void Start(GuestContext& c, BurstEffectRecord& e) {
  // The first collision node of the effect's list goes off, not the list's
  // head record; a list without a head or a node has nothing to switch off.
  if (const gp<HitEntry> entry{e.hit_entry.get()}) {
    if (const gp<HitShape> node{entry->first_shape.get()}) node->enabled = 0;
  }
  const int32_t r1 = Draw(c, 10), r2 = Draw(c, 25), r3 = Draw(c, 9);
  const uint32_t h = static_cast<uint32_t>(AddWrap(e.heading.get(), 2 * r1 - 8)) & kAngleMask;
  e.speed = e.speed.get() / 2;
  e.velocity_x = MulWrap(Sine(c, h), e.speed.get());
  e.velocity_y = MulWrap(Sine(c, (h + 128) & kAngleMask), e.speed.get());
  e.started = 1;
  e.frame = 0;
  e.countdown = 0;
  e.reload = 0;
  e.state = kRunning;
  Scatter(c, e, r2 - 12, r3);
  const int32_t r4 = Draw(c, 25), r5 = Draw(c, 9);
  Scatter(c, e, r4 - 12, r5);
  const int32_t r6 = Draw(c, 25), r7 = Draw(c, 9);
  // The third entry also leaves its words in the origin block.
  CreationWords& origin = Creation(c);
  origin.value = static_cast<uint32_t>(e.heading.get());
  origin.number = kScatterNumber;
  origin.kind = kScatterKind;
  origin.extra = kScatterExtra;
  Scatter(c, e, r6 - 12, r7);
  be<uint32_t>& guard = Word(c, sym::BurstEffectSoundGuard);
  if (guard.get() == 0) {
    guard = kSoundGuard;
    c.Call(sym::PushSoundCommandB, 3u + e.sound_variant, 85u, 22u, 17u);
  }
}

}  // namespace scatter_burst_effect
}  // namespace

uint32_t UpdateBurstEffect(GuestContext& c, gp<ShotSlot> slot) {
  using namespace scatter_burst_effect;
  BurstEffectRecord& e = *gp<BurstEffectRecord>(slot.address());
  if (e.started == 0) Start(c, e);
  e.x = AddWrap(e.x.get(), e.velocity_x.get());
  e.y = AddWrap(e.y.get(), e.velocity_y.get());
  // The breaking objects' base sprites, which the other characters' break-up
  // draws from too.
  const uint32_t base = ShotSpriteBase(c, sym::StageUnitCBreakSprites, static_cast<int32_t>(e.sprite_base.get()));
  const gp<SpriteCommand> body = DrawSprite(c, base + e.frame, e.x.get(), e.y.get(), kLayer);
  uint32_t glow = e.look < 4 ? kSmallGlow : kLargeGlow;
  if (e.tint.get() != 0) {
    if (body) body->colour = kTintColour;
    glow = kLargeGlow;
  }
  FlagSprite(c, DrawSprite(c, glow, e.x.get(), e.y.get(), kLayer), kGlowPattern);
  // The countdown byte runs below 0 to step the frame.
  e.countdown = static_cast<uint8_t>(e.countdown - 1);
  if (static_cast<int8_t>(e.countdown) < 0) {
    e.countdown = e.reload;
    e.frame = static_cast<uint8_t>(e.frame + 1);
    if (e.frame >= kFrames) return 0;
  }
  return 1;
}

}  // namespace orvane::module
