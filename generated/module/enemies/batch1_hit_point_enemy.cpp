// The first batch's enemy E in the common build: its body and overlay
// sprites, and its hit routine, which takes the damage and, once the hit
// points are gone, breaks the enemy up by the play mode: a replacement
// object in mode 0, four shards of debris in mode 1, a wreck and a spray of
// bullets in mode 2, nothing in higher modes. The enemy then leaves.

#include <array>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/enemies/batch1_hit_point_enemy.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/work_block_heap.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace batch1_hit_point_enemy {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;

constexpr uint32_t kDrawWord = 214;
constexpr uint32_t kOverlayMode = 0x0221F000;
// The tables hold eight body rows of 16 variants and an overlay row each.
constexpr uint32_t kBodyRows = 128, kOverlayRows = 16;

constexpr uint32_t kReplacementKind = 130;
constexpr uint32_t kWreckKind = 18, kSmallShardKind = 20, kLargeShardKind = 21;
constexpr uint32_t kBrightShard = 135, kDarkShard = 127;
// 80.0 in 16.16: a wreck higher up than this fires no spray.
constexpr int32_t kSprayLine = 0x500000;
constexpr uint32_t kSprayBullet = 17;

gp<Batch1EnemyEWorkArea> WorkOf(uint32_t object) {
  return gp<Batch1EnemyEWorkArea>(WorkBlocksOf(object)->address.get());
}

}  // namespace batch1_hit_point_enemy
}  // namespace

void Batch1EnemyEDraw(GuestContext& c, gp<ObjectRecord> object) {
  using namespace batch1_hit_point_enemy;
  const Batch1EnemyEWorkArea& w = *WorkOf(object.address());
  const uint32_t variant = w.variant.get();
  // Eight frames to a variant: variant 3, frame 5 gives 29, which picks both the sprite and its
  // offset row.
  const uint32_t k = w.frame.get() + 8 * variant;
  // A variant or frame past the tables reads the row of its place in them.
  const PixelOffset body = OffsetPairAt(c, sym::Batch1EnemyEBodyOffsets, k % kBodyRows);
  // Only the offset row wraps. Variant 16, frame 0 makes k 128, which reads row 0 but still draws
  // the sprite 128 past the base.
  DrawSprite(c, Build().batch1_e_body_sprite + k, AddWrap(w.x.get(), body.dx), AddWrap(w.y.get(), body.dy), kDrawWord);
  const PixelOffset overlay = OffsetPairAt(c, sym::Batch1EnemyEOverlayOffsets, variant % kOverlayRows);
  // The overlay depends on the variant alone, so it stays the same while the body steps through
  // its frames.
  FlagSprite(c,
             DrawSprite(c, Build().batch1_e_overlay_sprite + variant, AddWrap(w.x.get(), overlay.dx),
                        AddWrap(w.y.get(), overlay.dy), kDrawWord),
             kOverlayMode, w.overlay_word.get());
}

namespace {
namespace batch1_hit_point_enemy {

uint32_t Random(GuestContext& c, uint32_t limit) { return c.Call<uint32_t>(sym::RandomInt, limit); }

// A shard of debris at the enemy's point, set moving; none when the pool
// is full.
gp<DelayedEffectRecord> Shard(GuestContext& c, const Batch1EnemyEWorkArea& w, uint32_t kind, uint32_t parameter,
                              int32_t speed, int32_t angle) {
  // The call below takes no position, so the point has to be in the creation words first.
  Creation(c).x = w.x.get();
  Creation(c).y = w.y.get();
  // Used here to create an object, whatever its name says: the result is taken as the new record's
  // address, 0 for none.
  const gp<DelayedEffectRecord> shard(c.Call<uint32_t>(sym::ObjectHitTest, kind, parameter));
  if (shard) c.Call(sym::SetVelocityFromAngle, shard.address(), speed, angle);
  return shard;
}

void StartReplacement(GuestContext& c, const Batch1EnemyEWorkArea& w) {
  // 44 bytes hold exactly the 11 words of the block. It goes away with this frame, so its address
  // serves only for the call below.
  xrt::kit::StackFrame frame(c.ctx, c.base, 44);
  const gp<std::array<be<uint32_t>, 11>> block = frame.Alloc<std::array<be<uint32_t>, 11>>(1);
  (*block)[3] = w.handed_word.get();
  (*block)[4] = static_cast<uint32_t>(w.speed.get());
  (*block)[5] = static_cast<uint32_t>(w.heading.get());
  (*block)[6] = w.variant.get();
  c.Call<uint32_t>(sym::StartListedObject, kReplacementKind, w.x.get(), w.y.get(), block.address());
}

// Two pairs, each a bright and a dark shard with the same kind, speed, angle and mirroring, so the
// two move together. The first pair keeps the enemy's own motion; the second is faster and turned
// a little. Each shard is checked on its own, as one may be missing.
void ScatterDebris(GuestContext& c, const Batch1EnemyEWorkArea& w) {
  const uint32_t b = Random(c, 1) == 0 ? 1 : 0;
  if (const auto p = Shard(c, w, kWreckKind, kBrightShard, w.speed.get(), w.heading.get())) {
    p->mirror = b;
    // Only the bright shards get this alpha; the dark ones keep what they were created with.
    p->alpha = 128;
    p->flags = 10;
  }
  if (const auto p = Shard(c, w, kWreckKind, kDarkShard, w.speed.get(), w.heading.get())) {
    p->mirror = b;
    p->flags = 8;
  }
  const uint32_t kind = Random(c, 1) == 0 ? kSmallShardKind : kLargeShardKind;
  // A draw of 8 keeps the heading, 0 turns it by -32 and 15 by +28, in steps of 4.
  const int32_t angle = AddWrap(w.heading.get(), 4 * (static_cast<int32_t>(Random(c, 15)) - 8));
  const uint32_t b2 = Random(c, 1) == 0 ? 1 : 0;
  // One and a half times the speed, multiplied first so that less is lost: 5 gives 15 / 2 = 7,
  // where halving first would give 6.
  const int32_t speed = MulWrap(3, w.speed.get()) / 2;
  if (const auto p = Shard(c, w, kind, kBrightShard, speed, angle)) {
    p->mirror = b2;
    p->alpha = 128;
    p->flags = 2;
  }
  // Shard itself writes only x and y, so the last shard's kind and number are put in the creation
  // words here as well as passed as arguments.
  Creation(c).kind = kind;
  Creation(c).number = kDarkShard;
  if (const auto p = Shard(c, w, kind, kDarkShard, speed, angle)) p->mirror = b2;
}

// The turn is added to the one random angle that the whole spray shares.
struct SprayShot {
  int32_t speed, turn;
};
constexpr std::array<SprayShot, 4> kFourShotSpray{{{-8, 0}, {-13, 8}, {-18, 0}, {-23, 8}}};
constexpr std::array<SprayShot, 2> kTwoShotSpray{{{-28, 16}, {-38, 8}}};

void Wreck(GuestContext& c, const Batch1EnemyEWorkArea& w) {
  // One more than the owner's base draw order.
  const uint32_t parameter = static_cast<uint32_t>(AddWrap(BaseDrawOrder(gp<ObjectRecord>(w.owner.get())), 1));
  Creation(c).x = w.x.get();
  Creation(c).y = w.y.get();
  Creation(c).kind = kWreckKind;
  Creation(c).number = parameter;
  c.Call<uint32_t>(sym::ObjectHitTest, kWreckKind, parameter);
  // Tested after the wreck is created, so the height decides only about the bullets.
  if (w.y.get() < kSprayLine) return;
  // Drawn once for all shots, which keeps the spray's shape: an angle of 100 sends the four shots
  // at 100, 108, 100 and 108, each at its own speed.
  const int32_t a = static_cast<int32_t>(Random(c, 511));
  const auto fire = [&](const SprayShot& s) {
    // Holds back the bullets alone; the wreck is there already.
    if (Word(c, sym::NoFireTimer).get() != 0) return;
    TakeOwnedPoolShot(c, w.owner.get(), {static_cast<int32_t>(kSprayBullet), w.x.get(), w.y.get(), s.speed,
                                         AddWrap(a, s.turn)},
                      CarryWords(32, 16));
  };
  if (Build().batch1_e_two_shot_spray) {
    for (const SprayShot& s : kTwoShotSpray) fire(s);
  } else {
    for (const SprayShot& s : kFourShotSpray) fire(s);
  }
}

}  // namespace batch1_hit_point_enemy
}  // namespace

// Returns 1 while the enemy stays in play, also when the hit is ignored, and 0 for the hit that
// ends it.
uint32_t Batch1EnemyEHit(GuestContext& c, uint32_t hitter, uint32_t collision, uint32_t object) {
  using namespace batch1_hit_point_enemy;
  // A non-zero word here makes the hit count for nothing: no damage is taken.
  if (gp<be<uint32_t>>(collision + 40)->get() != 0) return 1;
  Batch1EnemyEWorkArea& w = *WorkOf(object);
  // An enemy already out of points ignores further hits, so it cannot break up twice.
  if (w.hit_points.get() <= 0) return 1;
  // The damage is the hitter's second word. With 5 points left, damage of 5 gives 0 and damage of
  // 8 gives -3; both end the enemy.
  w.hit_points = xrt::kit::SubWrap(w.hit_points.get(), static_cast<int32_t>(gp<be<uint32_t>>(hitter + 4)->get()));
  if (w.hit_points.get() > 0) return 1;
  // The break-up reads position, speed and heading from the work area, so it comes before the
  // object is enlisted to leave.
  switch (GameBlock::Current(c)->mode.get()) {
    case 0: StartReplacement(c, w); break;
    case 1: ScatterDebris(c, w); break;
    case 2: Wreck(c, w); break;
    default: break;
  }
  if (const gp<HitEntry> entry{w.entry.get()}) entry->enabled = 0;
  c.Call(sym::EnlistObject, w.owner.get());
  return 0;
}

}  // namespace orvane::module
