// Scene group 2: the volley elements. Each flies straight from its start
// point at its own angle and speed, drifts with its side's scroll and ends
// when it leaves the field; when its hit points run out it bursts: slows
// down, turns a little at random, starts an effect object, plays a sound and
// vanishes after eight animation frames.
#include <algorithm>
#include <cstddef>

#include "generated/module/math/random_angles.h"
#include "generated/module/players/score_award.h"
#include "generated/module/stage/scene_groups.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// Moves, draws and ends the elements of two blocks, one per side. The update pass calls the
// routine each element stores, and a result of 0 makes it release the element and lower the
// block's counts, which the spawn had raised. An element starts in the flight routine; a hit that
// uses up its hit points stores the burst routine instead. Both routines treat sub-state 0 as
// their first call, so whoever changes the routine must also reset the sub-state.
constexpr int32_t kFieldBottom = 0x1680000;
constexpr int32_t kFieldRight = 0x1180000;
constexpr int32_t kFieldLeft = -0x280000;
constexpr uint8_t kFlashFrames = 2;
constexpr int kFlightFrames = 3;  // frames 0..2 while flying
constexpr int kBurstFrames = 8;   // frames 0..7 while bursting
constexpr uint32_t kVolleyLayer = 150;
constexpr uint32_t kFlashLayer = 151;
constexpr uint32_t kBurstLayer = 152;
constexpr uint32_t kTrailSprites = 403;
constexpr uint32_t kBurstEffect = 1;
constexpr uint32_t kBurstEffectValue = 153;
constexpr uint32_t kBurstEffectRange = 64;
constexpr uint32_t kBurstSound = 69;
constexpr uint32_t kBurstVolume = 24;
constexpr uint32_t kBurstPriority = 17;
constexpr uint32_t kBurstSoundHold = 3;

// Owner object word +72: how far the owner moved the flash's x this frame.
int32_t OwnerFlashShift(uint32_t owner) {
  constexpr uint32_t kFlashShiftWord = 72;
  return *gp<be<int32_t>>(owner + kFlashShiftWord);
}

// Angles from 256 on draw the mirrored sprite of the angle's reflection.
struct VolleyFacing {
  uint32_t angle;
  uint32_t mirror;
};
// Angle 300 becomes 212 with the mirror bit set, so one half turn of sprites serves both halves.
// The angle must already lie in 0 to 511, or the subtraction wraps.
VolleyFacing FacingOf(const SceneElement& e) {
  const uint32_t a = static_cast<uint32_t>(e.angle.get());
  return a >= 256 ? VolleyFacing{512 - a, 1} : VolleyFacing{a, 0};
}

// [Set-up and update]

void SceneGroup2Setup(GuestContext& c) {
  std::fill_n(HostOf(c.Address(sym::SceneGroup2Pool)), kSceneSides * sizeof(SceneGroup2Block), 0);
  uint32_t seed = Word(c, sym::RandomSeed);
  for (uint32_t b = 0; b < kSceneSides; ++b) {
    SceneGroup2Block& block = Group2Blocks(c)[b];
    // Each counter starts at a random 0 to 2, taken from the seed's upper half. The spawn steps it
    // and copies it into the flicker byte, which selects the flash sprite. The seed is stored
    // after each step because other code draws from the same word.
    for (be<uint32_t>& counter : block.volley_counter) {
      seed = NextSeed(seed);
      Word(c, sym::RandomSeed) = seed;
      counter = (seed >> 16) % 3;
    }
  }
}

void SceneGroup2Update(GuestContext& c) {
  for (uint32_t b = 0; b < kSceneSides; ++b) {
    const gp<SceneGroup2Block> block = Group2Blocks(c) + static_cast<int32_t>(b);
    // Counts the block's live elements, so an idle block is skipped without searching its slots.
    if (block->active == 0) continue;
    for (uint32_t i = 0; i < kGroup2Elements; ++i) {
      SceneGroup2Element& element = block->elements[i];
      if (element.head.state == kElementFree) continue;
      const uint32_t o = VolleyElementAddress(block, i);
      // The routine is read anew on each pass, so a change made by the hit handler takes effect at
      // the next update.
      if (c.Call<uint32_t>(element.head.routine.get(), o) == 0)
        EndVolleyElement(c, *block, element);
    }
  }
}

// [Element routines]

void SceneGroup2DrawElement(GuestContext& c, gp<SceneGroup2Element> o) {
  // Draws the start flash at the base position, not at the flying element's own place.
  const SceneElement& e = o->head;
  const VolleyFacing facing = FacingOf(e);
  FlagSprite(
      c, DrawSprite(c, e.sprite_base + 3 * (facing.angle >> 3), e.base_x, e.base_y, kFlashLayer),
      facing.mirror << 26 | 0x02218000);
  FlagSprite(c, DrawSprite(c, kTrailSprites + e.kind, e.base_x, e.base_y, kFlashLayer), 0x02218000,
             0x00802020);
}

uint32_t SceneGroup2Main(GuestContext& c, gp<SceneGroup2Element> o) {
  SceneElement& e = o->head;
  // The scroll is added from the second call on; the first call sets the element up at its exact
  // spawn position.
  if (e.sub_state != 0) {
    e.x = AddWrap(e.x, ScrollOf(c, e.side));
  } else {
    const gp<HitEntry> entry(e.entry);
    SetUpContactCell(FirstCell(entry), o.address() + offsetof(SceneElement, x),
                     KindRecord<SceneBoxRecord>(c, sym::SceneGroup2BoxTable, e.kind) + e.slot,
                     e.value);
    entry->enabled = 1;

    // Keeps the start point for the flash, which stays behind while x and y move on.
    e.base_x = e.x;
    e.base_y = e.y;
    e.sprite_base = static_cast<uint16_t>(static_cast<int8_t>(e.flicker) +
                                          TableHalf(c, sym::SceneGroup2FlashBases, e.sprite_set));
    e.sub_state = 1;
    // The hit handler ignores an element until it is in this state.
    e.state = kElementRunning;
    e.flash_frames = kFlashFrames;
  }

  if (e.flash_frames != 0) {
    // The flash is drawn on two calls: at count 2 exactly on the start point, at count 1 shifted
    // by the owner's movement. After that the count is 0 and it is gone.
    if (e.flash_frames != kFlashFrames) e.base_x = AddWrap(e.base_x, OwnerFlashShift(e.owner));
    SceneGroup2DrawElement(c, o);
    --e.flash_frames;
  }

  e.x = AddWrap(e.x, e.velocity_x);
  e.y = AddWrap(e.y, e.velocity_y);
  const int32_t x = e.x;
  const int32_t y = e.y;
  // The bounds are 360 pixels down, 280 to the right and -40 to the left. The test follows the
  // move, so an element that has just left is ended without being drawn.
  if (y >= kFieldBottom || x >= kFieldRight || x <= kFieldLeft) return 0;

  // The spawn sets timer 0 and reload 2, so the frame advances on the first call and then on every
  // third one.
  if (e.timer == 0) {
    e.timer = e.reload;
    e.frame = e.frame + 1 >= kFlightFrames ? 0 : e.frame + 1;
  } else {
    --e.timer;
  }

  const VolleyFacing facing = FacingOf(e);
  // Each facing covers eight angle steps and has three animation frames: angle 212 at frame 1 adds
  // 1 + 3 * 26 = 79 to the set's base.
  const uint32_t id =
      TableHalf(c, sym::SceneGroup2FlyBases, e.sprite_set) + e.frame + 3 * (facing.angle >> 3);
  MirrorSprite(DrawSprite(c, id, x, y, kVolleyLayer), facing.mirror);
  // A second, tinted copy one velocity step back makes a short trail.
  FlagSprite(c, DrawSprite(c, id, SubWrap(x, e.velocity_x), SubWrap(y, e.velocity_y), kVolleyLayer),
             facing.mirror << 26 | 0x02218000, 0x00806040);
  return 1;
}

uint32_t SceneGroup2Burst(GuestContext& c, gp<SceneGroup2Element> o) {
  SceneElement& e = o->head;
  if (e.sub_state == 0) {
    FirstCell(gp<HitEntry>(e.entry))->enabled = 0;
    e.sub_state = 1;

    be<uint32_t>& seed = Word(c, sym::RandomSeed);
    // All three numbers are drawn up front, for the turn, the x offset and the y offset in that
    // order. Changing their number or order changes the random sequence for everything that shares
    // the seed.
    uint32_t q[3];
    for (uint32_t& value : q) {
      seed = NextSeed(seed);
      value = seed.get() >> 16;
    }

    // A quarter of the flight speed is kept, and the velocities below are worked out again from
    // it.
    const int32_t speed = e.growth.get() / 4;
    e.growth = speed;
    // Turns by an even amount from -8 to +10: a draw of 37 gives 2 * 7 - 8 = 6. Only the velocity
    // uses it; the stored angle stays, and the effect gets that unturned one.
    const uint32_t turned =
        static_cast<uint32_t>(e.angle.get() + static_cast<int32_t>(2 * (q[0] % 10)) - 8) &
        kAngleMask;
    e.velocity_x = MulWrap(Sine(c, turned), speed);
    e.velocity_y = MulWrap(Sine(c, turned + 128), speed);
    e.frame = 0;
    // Zero timer and reload make the burst advance one frame per call.
    e.timer = 0;
    e.reload = 0;
    e.state = kElementBursting;

    const uint32_t angle = static_cast<uint32_t>(e.angle.get());
    // The words are filled before the call that starts the effect. Its position is scattered by
    // -12 to +12 pixels in x and 0 to 8 in y.
    Word(c, sym::CreationWords, 0) =
        static_cast<uint32_t>(AddWrap(e.x, (static_cast<int32_t>(q[1] % 25) - 12) * 0x10000));
    Word(c, sym::CreationWords, 2) =
        static_cast<uint32_t>(AddWrap(e.y, static_cast<int32_t>(q[2] % 9) * 0x10000));
    Word(c, sym::CreationWords, 1) = angle;
    Word(c, sym::CreationWords, 3) = kBurstEffectValue;
    Word(c, sym::CreationWords, 4) = kBurstEffect;
    Word(c, sym::CreationWords, 5) = kBurstEffectRange;
    c.Call(sym::StartEffectRecord, kBurstEffect, kBurstEffectValue, angle, kBurstEffectRange);

    // While this word is non-zero, further bursts are silent. The volley spawn checks it too, so a
    // recent burst also holds back the volley sound.
    be<uint32_t>& hold = Word(c, sym::SoundRepeatGuardA);
    if (hold == 0) {
      hold = kBurstSoundHold;
      c.Call(sym::PushSoundCommandB, e.side + kSideSoundSlot, kBurstSound, kBurstVolume,
             kBurstPriority);
    }
  }

  e.x = AddWrap(e.x, e.velocity_x);
  e.y = AddWrap(e.y, e.velocity_y);
  const uint32_t set = e.sprite_set;
  FlagSprite(
      c,
      DrawSprite(c, TableHalf(c, sym::SceneGroup2BurstBases, set) + e.frame, e.x, e.y, kBurstLayer),
      0x02136000, 0x00808080);
  FlagSprite(c,
             DrawSprite(c, kTrailSprites + 3 * set, SubWrap(e.x, e.velocity_x),
                        SubWrap(e.y, e.velocity_y), kBurstLayer),
             0x02213000, 0x00807020);

  if (e.timer != 0) {
    --e.timer;
    return 1;
  }
  // Frames 0 to 7 are drawn, one per call; the eighth call raises the frame to 8 and returns 0,
  // which ends the element.
  e.timer = e.reload;
  ++e.frame;
  return e.frame == kBurstFrames ? 0 : 1;
}

// [Hit]

uint32_t SceneGroup2Hit(GuestContext& c, uint32_t contact, uint32_t, gp<SceneGroup2Element> o) {
  SceneElement& e = o->head;
  // An element not yet flying, or already bursting, takes no damage and gives no award.
  if (e.state != kElementRunning) return 1;
  // The award marks the element's own position, with no effect of its own.
  AwardHit(c, contact, e.owner.get(), static_cast<uint32_t>(e.kind), PositionOf(gp<SceneElement>(o.address())), 0u);
  constexpr uint32_t kContactDamage = 4;
  e.hit_points = SubWrap(e.hit_points, *gp<be<int32_t>>(contact + kContactDamage));
  // Only the routine and sub-state change here; the slowdown, sound and effect wait for the burst
  // routine's first call.
  if (e.hit_points.get() <= 0) {
    FirstCell(gp<HitEntry>(e.entry))->enabled = 0;
    e.sub_state = 0;
    e.routine = c.Address(sym::SceneGroup2Burst);
  }
  return 1;
}

}  // namespace

// Undoes the spawn's counting, so it must run exactly once per started element. The slot byte must
// still hold the element's index in its volley, because it selects the use count to lower.
void EndVolleyElement(GuestContext& c, SceneGroup2Block& block, SceneGroup2Element& element) {
  element.head.state = kElementFree;
  QueueRelease(c, element.head.entry);
  be<uint32_t>& uses = block.use_count[element.head.slot];
  uses = uses.get() - 1;
  block.active = block.active.get() - 1;
}

XRT_GUEST_ROUTINE(sym::SceneGroup2Setup, SceneGroup2Setup);
XRT_GUEST_ROUTINE(sym::SceneGroup2Update, SceneGroup2Update);
// The flight and burst routines are reached through the address stored in the element, so they
// need these registrations although nothing here calls them by name.
XRT_GUEST_ROUTINE(sym::SceneGroup2Main, SceneGroup2Main);
XRT_GUEST_ROUTINE(sym::SceneGroup2Burst, SceneGroup2Burst);
XRT_GUEST_ROUTINE(sym::SceneGroup2DrawElement, SceneGroup2DrawElement);
XRT_GUEST_ROUTINE(sym::SceneGroup2Hit, SceneGroup2Hit);

}  // namespace orvane::module
