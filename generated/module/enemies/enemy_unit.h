#pragma once
// The steps every enemy unit of the turret crawlers, the small gunners and
// the enemy types around them shares: the work area that starts with its
// owner and position, the hit target and its first box, the alternate
// motion chosen by game mode, the hit flash and low-strength blink, the
// visible area a unit leaves by, its motion along the script's course, the
// kill attribution a fatal hit keeps, the spawn position the effect
// spawners read and the inline random step.
//
// The script start is StartScriptNow (layer_riders.h) and the draw's screen
// point ToScreen (layer_targets.h).

#include <cstdint>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

// The words every unit's work area starts with: the object record it
// belongs to and its live position (16.16), which its hit boxes follow.
struct UnitHead {
  be<uint32_t> owner;
  be<int32_t> x, y;
};
XRT_CHECK_SIZE(UnitHead, 12);

inline constexpr uint32_t kUnitWorkTag = 0xFEDCBA98;

// What taking the work area does to the record's score link (+12): most
// units clear it, the units that score through it keep the value their
// spawner gave.
enum class ScoreLink { kClear, kKeep };

// The work area of `size` bytes, tagged `tag` (or the init's own address),
// zeroed, with its owner set and the record's score link cleared or kept.
// Without room in the heap the object is enlisted for removal and the result
// is 0: the init goes no further.
gp<UnitHead> TakeUnitWork(GuestContext& c, gp<ObjectRecord> object, uint32_t size, uint32_t tag = kUnitWorkTag,
                          ScoreLink link = ScoreLink::kClear);
gp<UnitHead> TakeUnitWork(GuestContext& c, gp<ObjectRecord> object, uint32_t size, CodeSymbol init,
                          ScoreLink link = ScoreLink::kClear);

// The address of a unit's x word; y follows it.
inline uint32_t UnitXAddress(gp<UnitHead> unit) { return unit.address() + offsetof(UnitHead, x); }

// A hit box's reach from the unit's position, in whole pixels.
struct UnitBox {
  int32_t right, left, down, up;
};
inline void SetBoxReach(HitShapeParams& p, const UnitBox& box) {
  p.extent_right = box.right;
  p.extent_left = box.left;
  p.extent_down = box.down;
  p.extent_up = box.up;
}

// A hit target of `boxes` boxes on `layer`, hittable, whose hit routine
// `on_hit` is handed the work area; its first box is set up as SetUpUnitBox
// does. Without a target the object is enlisted for removal and the result
// is 0: the init goes no further.
gp<HitEntry> GiveUnitHitTarget(GuestContext& c, gp<ObjectRecord> object, gp<UnitHead> work, uint32_t boxes,
                               uint32_t layer, CodeSymbol on_hit, const UnitBox& box, uint32_t hit_word = 1);
// Box k of the target: its hit word, its reach, the unit's position to
// follow and the target's link value when it has one. Nothing for a box the
// target lacks.
void SetUpUnitBox(gp<HitEntry> entry, uint32_t k, gp<UnitHead> work, const UnitBox& box, uint32_t hit_word = 1);

// The alternate motion of the game mode: the mode 0, 1 or 2 routine, none
// for a mode of 3 or more.
void SetModeRoutine(const GuestContext& c, gp<ObjectRecord> object, uint32_t mode, CodeSymbol mode0, CodeSymbol mode1,
                    CodeSymbol mode2);

// On which hit frames a unit shows the flash colour: the count before the
// frame's hit is odd (the first hit frame plain) or the count after it (the
// first one flashes).
enum class FlashCount { kBefore, kAfter };

// The hit flash at the start of an update: ORs and clears the hit bits of
// the target's boxes, then the normal colour or, when a bit of `mask` was
// hit, one more hit frame and the flash colour on every second one. The
// bits that were hit. (Inline, as the visible area below: every unit takes
// both each frame.)
inline uint32_t UnitHitFlash(gp<HitEntry> entry, be<uint32_t>& colour, be<int32_t>& hit_count,
                             uint32_t mask = kCellHitFlags, FlashCount odd = FlashCount::kBefore) {
  const uint32_t bits = TakeHitContactFlags(entry);
  colour = kPartColour;
  if ((bits & mask) != 0) {
    const int32_t old = hit_count.get();
    hit_count = AddWrap(old, 1);
    const int32_t tested = odd == FlashCount::kBefore ? old : hit_count.get();
    if ((tested & 1) != 0) colour = kHitFlashColour;
  }
  return bits;
}
// The low-strength blink: below a quarter of the reference strength, on
// the frames whose counter has bits 1 to 3 clear.
bool UnitLowStrengthBlink(const GuestContext& c, int32_t strength, int32_t max_strength);

// The area in which units are in sight: -16 < y < 336 and -56 < x < 296
// pixels, x moved by the horizontal offset of the unit's layer; a unit with
// a `reach` (16.16) stays in sight that much further above and below, one
// with a `side_reach` that much further left and right.
inline constexpr int32_t kUnitSightTop = -16 * kUnit, kUnitSightBottom = 336 * kUnit;
inline constexpr int32_t kUnitSightLeft = -56 * kUnit, kUnitSightRight = 296 * kUnit;
inline bool InUnitVisibleArea(const GuestContext& c, int32_t x, int32_t y, uint32_t layer, int32_t reach = 0,
                              int32_t side_reach = 0) {
  const int32_t shifted = AddWrap(x, GameBlock::Current(c).layer_x_offset(layer).get());
  return kUnitSightTop - reach < y && y < kUnitSightBottom + reach && kUnitSightLeft - side_reach < shifted &&
         shifted < kUnitSightRight + side_reach;
}
// Inside, the unit has been seen; once outside after that, its target takes
// no more hits and the object is enlisted for removal: true then.
bool LeaveWhenOutOfSight(GuestContext& c, gp<ObjectRecord> object, gp<HitEntry> entry, be<uint32_t>& seen, int32_t x,
                         int32_t y, uint32_t layer, int32_t reach = 0, int32_t side_reach = 0);

// One frame's move by `speed` along `angle`, then the ride with the scroll
// layer.
void MoveUnit(GuestContext& c, gp<UnitHead> unit, int32_t speed, uint32_t angle, uint32_t layer);

// What a fatal hit keeps of its attacker: its chain word and the attacker
// itself in the work area, the build's two attacker words in the record
// (all 0 without an attacker).
void TakeKillAttribution(gp<ObjectRecord> object, gp<HitRecord> hit, be<uint32_t>& killer_word, be<uint32_t>& killer);

// The position the effect spawners take for their next record.
void SetSpawnPosition(const GuestContext& c, int32_t x, int32_t y);

// The position with the depth and kind the spawners take for their next
// record.
void SetSpawnWords(const GuestContext& c, int32_t x, int32_t y, int32_t depth, uint32_t kind);

// A unit's countdown word lowered by one: it runs out (true) when it goes
// below 0, so that an interval of n acts every n + 1 frames.
inline bool UnitCountdownRunsOut(be<int32_t>& countdown) {
  countdown = static_cast<int32_t>(static_cast<uint32_t>(countdown.get()) - 1);
  return countdown < 0;
}

// One inline step of the shared random seed: the upper 16 bits of the new
// seed.
uint32_t StepUnitSeed(const GuestContext& c);

// One shot of `kind` from (x, y) with the speed word and angle; `words`
// shots carry the bullet's two motion words (a fan: bullets per way and
// their spacing), `steps` shots its two speed-step words (bullets at rising
// speeds and the speed increment), and a non-zero `extra` goes into the
// bullet's layer word. A shot that ignores the no-fire word is made even
// while it is set.
struct UnitShot {
  uint32_t kind;
  int32_t x, y;
  int32_t speed;
  uint32_t angle;
  bool words = false;
  uint32_t word_a = 0, word_b = 0;
  uint32_t extra = 0;
  bool ignores_no_fire = false;
  bool steps = false;
  uint32_t step_a = 0, step_b = 0;
};
// Where the library applies the player-state rules the shot goes through
// the checked firing routines (the long form for `words` shots, the fifth
// variant for `steps` shots, the sixth for shots with both); the other
// libraries make the bullet themselves as MakeUnitBullet does.
void FireUnitShot(GuestContext& c, gp<ObjectRecord> shooter, const UnitShot& shot);
// The shot through the firing routines in every library, for the types
// that are the same routine in all of them; each library's firing routines
// apply its own rules.
void FireUnitShotThroughServices(GuestContext& c, gp<ObjectRecord> shooter, const UnitShot& shot);
// The bullet made straight from the pool, held back by the no-fire word
// alone (unless the shot ignores it).
void MakeUnitBullet(GuestContext& c, gp<ObjectRecord> shooter, const UnitShot& shot);

// True where the library applies the player-state rules and the game
// block's player-state byte is 0: longer waits, and no shots from above
// 160 pixels.
bool PlayerStateHoldsFire(const GuestContext& c);

}  // namespace orvane::module
