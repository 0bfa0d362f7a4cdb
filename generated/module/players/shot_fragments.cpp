// The shot fragments a bursting fragmenting shot throws out. A fragment has
// no collision entry: it flies from the request's place, heading and speed,
// slows by 8 a frame down to 4, draws its core and a three-image trail picked
// by the frames it has left, and ends after its lifetime or outside the
// field.

#include "generated/module/objects/game_block.h"
#include "generated/module/players/shot_steps.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

namespace shot_fragments {

constexpr int32_t kLimitCap = 12;
constexpr int32_t kPhaseLast = 7;
constexpr int32_t kSpreadLast = 13;
constexpr uint32_t kCoreLayer = 149;
constexpr uint32_t kCoreSprite = 45171;
constexpr uint32_t kCoreMode = 0x0207E000;
constexpr uint32_t kCoreColour = 0x00E0E0E0;
constexpr uint32_t kTrailSprite = 45166;
// The trail base is the lifetime + 11, and stays at 43 past lifetime 31.
constexpr int32_t kLongestTrail = 31;
constexpr int32_t kTrailShift = 11;
constexpr int32_t kLongTrailBase = 43;
constexpr int32_t kSpeedLoss = 8;
constexpr int32_t kLeastSpeed = 4;

// The trail's images, nearest first: draw mode and colour.
struct TrailImage {
  uint32_t mode, colour;
};
constexpr TrailImage kTrailImages[] = {
    {0x02218000, 0x00006078}, {0x02216800, 0x00005088}, {0x02215000, 0x00004098}};

}  // namespace shot_fragments

// Places up to one fragment for each member the slot search returns and gives them all the
// request's place, heading and speed; members differ by the table entries read with their index k.
// A filled slot runs Start at its first step and Flight from then on. The result is 1 on every
// path, so it doesn't tell the caller whether anything was placed.
uint32_t SpawnShotFragments(GuestContext& c, gp<ShotRequest> request) {
  using namespace shot_fragments;
  const uint32_t p = static_cast<uint8_t>(PlayerBlock(request->player_record)->number);
  // A player number past the pool's groups places nothing.
  if (p >= kShotFragmentShape.groups) return 1;
  const ShotGroup group = ShotGroupOf(c, kShotFragmentShape, p);
  const uint32_t level = request->level;
  const int32_t batch = static_cast<int8_t>(*gp<uint8_t>(c.Address(sym::ShotFragmentBatchSizes) + level));
  auto limit = [&](uint32_t k) {
    return CappedShotLimit(c, ShotEntryHalf(ShotLevelEntry(c, sym::ShotFragmentMembers, level, k, 4), 1),
                           kLimitCap);
  };
  const ShotPicks picks = SearchShotSlots(group, batch, limit);
  // Both counters advance once per request that gets past the player check, even when no member
  // finds a slot.
  AdvanceShotCounter(group.phase(), kPhaseLast);
  AdvanceShotCounter(group.spread(), kSpreadLast);

  for (uint32_t k = 0; k < picks.members; ++k) {
    // A negative pick means this member got no slot; the others are still placed.
    if (picks.slot[k] < 0) continue;
    const gp<ShotSlot> slot = group.slot(static_cast<uint32_t>(picks.slot[k]));
    slot->member = static_cast<uint8_t>(k);
    // The member's live count and the group's count rise together, once per filled slot, so
    // skipped members must not reach these lines.
    group.live(k) = group.live(k) + 1;
    group.in_use() = group.in_use() + 1;
    slot->variant = static_cast<uint8_t>(AdvanceShotCounter(group.variant(k), 2));
    slot->x = request->x.get();
    slot->y = request->y.get();
    // The request's member field carries the launch speed here, not an index.
    const int32_t speed = request->member;
    const uint32_t heading = static_cast<uint16_t>(request->heading.get()) & kAngleMask;
    slot->speed = speed;
    slot->heading = static_cast<int32_t>(heading);
    const uint32_t sprites = ShotLevelEntry(c, sym::ShotFragmentSpriteSets, level, k, 8);
    slot->sprite_set = ShotEntryWord(sprites, 0);
    slot->sprite_set_b = ShotEntryWord(sprites, 1);
    // The lifetime is the low byte of the sprite set's entry.
    slot->spread = static_cast<uint8_t>(ShotSpriteBase(c, sym::ShotFragmentLifetimes, slot->sprite_set));
    slot->player = static_cast<uint8_t>(p);
    slot->state = kShotNew;
    slot->player_record = request->player_record.get();
    slot->level = static_cast<uint8_t>(level);
    const uint32_t pair = ShotLevelEntry(c, sym::ShotFragmentDamagePairs, level, k, 8);
    const uint32_t damage = static_cast<uint32_t>(ShotEntryWord(pair, 0));
    // The scale is 100 of 100, so a damage of 30 becomes 3000 and then 30 again.
    slot->launch_damage = static_cast<int32_t>(damage * 100u / 100u);
    slot->damage = static_cast<int32_t>(damage);
    slot->hit_points = ShotEntryWord(pair, 1);
    SetShotVelocity(c, slot, speed, heading);
    *gp<be<uint32_t>>(slot.address() + 144) = 0u;
    slot->started = 0;
    slot->routine = c.Address(sym::ShotFragmentStart);
  }
  return 1;
}

namespace shot_fragments {

// Only hands the slot over to Flight: the fragment is neither moved nor drawn in this step, and
// its lifetime isn't used up.
uint32_t Start(GuestContext& c, gp<ShotSlot> slot) {
  slot->started = 0;
  slot->routine = c.Address(sym::ShotFragmentFlight);
  return 1;
}

// Moves and draws with the velocity set one step earlier, then slows the fragment for the next
// step. Returns 0 when the fragment is over, 1 while it goes on.
uint32_t Flight(GuestContext& c, gp<ShotSlot> slot) {
  if (slot->started == 0) {
    slot->started = 1;
    slot->state = kShotFlying;
  }
  const int32_t drift = static_cast<int32_t>(Word(c, sym::SceneScrollWords, slot->player).get());
  const int32_t vx = slot->vx, vy = slot->vy;
  const int32_t y = AddWrap(slot->y.get(), vy);
  // The scroll drift is added to the position alone and never to vx, so it doesn't build up from
  // frame to frame and the trail below leaves it out.
  const int32_t x = AddWrap(slot->x.get(), AddWrap(vx, drift));
  slot->x = x;
  slot->y = y;
  // A fragment that leaves the field ends before anything is drawn at the new place.
  if (!ShotInsideField(x, y)) return 0;

  // In a fragment the spread field is the count of frames left, and it also picks the sprites.
  const int32_t lifetime = static_cast<int8_t>(slot->spread);
  FlagSprite(c, DrawSprite(c, kCoreSprite + slot->spread, x, y, kCoreLayer), kCoreMode, kCoreColour);
  // A lifetime of 10 gives 21, so the trail sprites are 45187, 45189 and 45191; 31 gives 42, and
  // 32 or more gives 43.
  const int32_t trail = lifetime > kLongestTrail ? kLongTrailBase : lifetime + kTrailShift;
  for (int32_t i = 0; i < 3; ++i) {
    const TrailImage& image = kTrailImages[i];
    const uint32_t id = kTrailSprite + static_cast<uint32_t>(trail + 2 * i);
    // The first image lies on the core, the next two lie 2 and 4 frames of the current velocity
    // behind it.
    FlagSprite(c,
               DrawSprite(c, id, SubWrap(x, MulWrap(2 * i, vx)), SubWrap(y, MulWrap(2 * i, vy)), kShotLayer),
               image.mode, image.colour);
  }

  int32_t speed = SubWrap(slot->speed.get(), kSpeedLoss);
  // A launch speed of 30 runs 30, 22, 14, 6, then stays at 4, since 6 - 8 falls below the floor. A
  // launch speed under 4 is raised to 4 after the first flight step.
  if (speed < kLeastSpeed) speed = kLeastSpeed;
  slot->speed = speed;
  SetShotVelocity(c, slot, speed, static_cast<uint32_t>(slot->heading.get()));

  slot->spread = static_cast<uint8_t>(lifetime - 1);
  // The byte is read as signed, so counting down from 0 gives 255, which is -1, and ends the
  // fragment. A lifetime of 2 is therefore drawn three times, at 2, 1 and 0.
  return static_cast<int8_t>(slot->spread) >= 0 ? 1 : 0;
}

}  // namespace shot_fragments

XRT_GUEST_ROUTINE(sym::SpawnShotFragments, SpawnShotFragments);
XRT_GUEST_ROUTINE(sym::ShotFragmentStart, shot_fragments::Start);
XRT_GUEST_ROUTINE(sym::ShotFragmentFlight, shot_fragments::Flight);

}  // namespace orvane::module
