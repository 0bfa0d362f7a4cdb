// The third character's weapon-table routines: the table-A chains' frame
// (while the owner is active a chain takes the owner's direction; otherwise
// it turns one unit a frame, toward the aim while a horizontal direction is
// held, else back toward 0), the draws of the table-A and
// table-B chains (the reduced display shows each player's chains on
// alternate frames only, and a table-A chain's glows can alternate with its
// segments), the hit of a table-A chain (its near reach is short, and a cut
// above the line 320.0 locks one of the owner's slots onto the target), the
// hit of a table-D entry (its reach is measured from the owner, and both of
// the owner's lock slots are held on the target), and the table-D sprite,
// which the reduced display draws on alternate frames only.
//
// Sections:
//   [Entries]        the owner words and the alternate drawing's phase
//   [Table A frame]  the chains' direction
//   [Draws]          what the chains show
//   [Hits]           the hits' score award
#include "generated/module/players/ambrel_weapon_tables.h"

#include <algorithm>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/ambrel_mode_block.h"
#include "generated/module/players/player_ship.h"
#include "generated/module/players/score_award.h"
#include "generated/module/players/type1_option_lock.h"
#include "generated/module/players/type3_hold.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/stage/beam_pools.h"
#include "generated/module/stage/scene_groups.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace ambrel_weapon_tables {

// [Entries] --------------------------------------------------------------------

constexpr int32_t kUnitsPerPixel = 0x10000;
constexpr int32_t kChainMargin = 8 * kUnitsPerPixel;
constexpr int32_t kChainNearReach = 16 * kUnitsPerPixel;
constexpr int32_t kLockLine = 320 * kUnitsPerPixel;
constexpr int32_t kEntryDNearReach = 60 * kUnitsPerPixel;
constexpr uint32_t kSpriteDLayer = 151;
constexpr int32_t kMirroredFrom = 256;

// The player record words the weapon routines read: the active word and the
// position.
struct OwnerWords {
  uint8_t owned_0[20];
  be<uint32_t> active;
  uint8_t owned_24[60];
  be<int32_t> x;
  be<int32_t> y;
};
XRT_CHECK_OFFSET(OwnerWords, active, 20);
XRT_CHECK_OFFSET(OwnerWords, x, 84);
XRT_CHECK_OFFSET(OwnerWords, y, 88);

// Whole pixels of a hit record's box edge, as 16.16.
int32_t Pixels(uint32_t whole) { return static_cast<int32_t>(whole << 16); }
// The object that the collision pass's report names as struck.
uint32_t TargetObject(uint32_t target) { return gp<HitReport>(target)->other_entry.get(); }

// The continue word (mode block +472).
uint32_t ContinueWord(const GuestContext& c) { return AmbrelModeBlock::Current(c)->pattern_start.get(); }

// An entry's phase of the alternate drawing: the module's frame counter and
// the owner's index. The reduced display (the player block's display mode
// word at 2, `PlainPlayMode`) draws an entry only in phase 0, so the two
// players' entries take turns.
uint32_t PhaseBit(const GuestContext& c, uint8_t player) {
  return (Word(c, sym::StageFrameCounter).get() + player) & 1;
}

// [Table A frame] ------------------------------------------------------------

constexpr uint32_t kHorizontalInput = 0x4 | 0x8;
constexpr int32_t kAimLineY = 304 * kUnitsPerPixel;  // the line of the point a turning chain looks at
constexpr uint32_t kHalfTurn = 256;
constexpr uint32_t kSwing = 32;  // a turning chain stays within this of 0

// Whether the owner holds a horizontal direction this frame.
bool HorizontalInputHeld(GuestContext& c, uint32_t owner) {
  xrt::kit::StackFrame frame(c.ctx, c.base, 2 * sizeof(be<uint32_t>));
  const gp<be<uint32_t>> words = frame.Alloc<be<uint32_t>>(2);
  c.Call(sym::GetOwnerInput, owner, words.address(), words.address() + 4);
  return (words->get() & kHorizontalInput) != 0;
}

// One unit toward the direction from the chain's aim position to the point
// at the owner's x on the line 304.0; a target one unit away is taken at
// once. The result stays within 32 units of 0.
int32_t TurnTowardAim(GuestContext& c, const SceneElement& e, const OwnerWords& owner) {
  const uint32_t target = c.Call<uint32_t>(sym::DirectionToward, owner.x.get(), kAimLineY, e.reference_x.get(),
                                           e.reference_y.get()) & kAngleMask;
  const uint32_t current = static_cast<uint32_t>(static_cast<int32_t>(e.steering.get())) & kAngleMask;
  const uint32_t d = (target - current) & kAngleMask;
  uint32_t value = current;
  if (d == 1 || d == kAngleMask) {
    value = target;
  } else if (d != 0) {
    value = (d < kHalfTurn ? current + 1 : current - 1) & kAngleMask;
  }
  if (value >= kHalfTurn && value < 512 - kSwing) value = 512 - kSwing;
  if (value < kHalfTurn && value > kSwing) value = kSwing;
  return static_cast<int32_t>(value);
}

// The chain's direction this frame. The halving and negation of the flags
// apply to the stored direction again on every frame the owner is not
// active, as the game does.
int32_t AmbrelChainDirection(GuestContext& c, gp<SceneGroup1Element> o) {
  const SceneElement& e = o->head;
  const uint32_t owner = e.owner.get();
  int32_t value = 0;
  if (owner != 0 && gp<OwnerWords>(owner)->active.get() != 0) {
    // Only the two direction records exist: a chain naming another keeps
    // its direction.
    if (o->side.get() >= kSceneSides) return e.steering.get();
    value = ShipOf(c, o->side)->spread_offset.get();
  } else if (owner != 0 && HorizontalInputHeld(c, owner)) {
    value = TurnTowardAim(c, e, *gp<OwnerWords>(owner));
  } else {
    // No horizontal direction held, or no owner to read one from (the
    // routines expect an owner; one of 0 is never read): back toward 0.
    value = static_cast<int16_t>(c.Call<uint32_t>(sym::TurnAngleToward, 0u,
                                                  static_cast<uint32_t>(static_cast<int32_t>(e.steering.get())), 1u));
  }
  return SteerByFlags(value, o->steering_flags);
}

// [Draws] ----------------------------------------------------------------------

constexpr uint32_t kPlainSegmentMode = 0x0221C000;
constexpr uint32_t kSegmentMode = 0x0221E000;
constexpr uint32_t kPlainLongBeamColour = 0x007070FF;

// A table-A chain: its segments in phase 0 only; the reduced display shows
// no glows, the full one shows them always or, with the chain's glow
// alternation on, in phase 1 only. No effect at a stopped chain's end.
SegmentBeamLook ChainLookA(const GuestContext& c, const SceneElement& e) {
  const bool phase0 = PhaseBit(c, e.side) == 0;
  if (PlainPlayMode(c)) {
    return {.segments = phase0, .segment_mode = kPlainSegmentMode, .overlays = false, .end_ring = false};
  }
  return {.segments = phase0,
          .segment_mode = kSegmentMode,
          .overlays = e.glow_alternation.get() == 0 || !phase0,
          .end_ring = false};
}

// A table-B chain: all its sprites; the reduced display shows only its point
// sprites, recoloured, and its end sprites, both in phase 0 only. The end
// effect comes every eighth frame either way.
LongBeamLook ChainLookB(const GuestContext& c, const SceneElement& e) {
  if (!PlainPlayMode(c)) {
    return {.points = true, .point_colour = 0, .overlays = true, .end = true, .ring = sym::AllocEffectEntry64};
  }
  const bool phase0 = PhaseBit(c, e.side) == 0;
  return {.points = phase0,
          .point_colour = kPlainLongBeamColour,
          .overlays = false,
          .end = phase0,
          .ring = sym::AllocEffectEntry64};
}

// [Hits] -----------------------------------------------------------------------

// Awards the hit at (x, y) to the owner through a point in the stack.
void AwardAtPoint(GuestContext& c, uint32_t target, const SceneElement& r, int32_t x, int32_t y, bool near) {
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(ChainPoint));
  const gp<ChainPoint> point = frame.Alloc<ChainPoint>();
  point->x = x;
  point->y = y;
  AwardHit(c, target, r.owner.get(), static_cast<uint32_t>(r.kind), point.address(),
         near ? 1u : 0u);
}

}  // namespace ambrel_weapon_tables
}  // namespace

void AmbrelUpdateWeaponTableA(GuestContext& c) { WalkSegmentBeams(c, &ambrel_weapon_tables::AmbrelChainDirection); }

void AmbrelDrawWeaponGroupA(GuestContext& c, uint32_t group) {
  DrawSegmentBeams(c, group, &ambrel_weapon_tables::ChainLookA);
}

void AmbrelDrawWeaponGroupB(GuestContext& c, uint32_t group) {
  DrawLongBeams(c, group, &ambrel_weapon_tables::ChainLookB);
}

// The entry's sprite base plus its flicker frame; mirrored from direction 256.
void AmbrelDrawWeaponSpriteD(GuestContext& c, gp<SceneGroup4Element> entry) {
  using namespace ambrel_weapon_tables;
  const SceneElement& r = entry->head;
  if (PlainPlayMode(c) && PhaseBit(c, r.side) != 0) return;
  const uint32_t sprite = static_cast<uint32_t>(r.sprite_base.get()) + r.flicker;
  const gp<be<uint32_t>> queued(c.Call<uint32_t>(sym::DrawSpriteById, sprite, r.x.get(), r.y.get(), kSpriteDLayer));
  if (queued && r.angle >= kMirroredFrom) *queued = queued->get() | kMirrorBit;
}

uint32_t AmbrelHitWeaponEntryA(GuestContext& c, uint32_t target, gp<HitShapeParams> hit, gp<SceneGroup1Element> entry) {
  using namespace ambrel_weapon_tables;
  const SceneElement& r = entry->head;
  // No more points than the chain holds.
  const int32_t count = std::clamp(hit->chain_points.get(), 0, static_cast<int32_t>(kGroup1Points));
  const int32_t bottom = AddWrap(Pixels(hit->recorded_box[0]), kChainMargin);
  const int32_t top = SubWrap(Pixels(hit->recorded_box[1]), kChainMargin);
  const int32_t right = AddWrap(Pixels(hit->recorded_box[2]), kChainMargin);
  const int32_t left = SubWrap(Pixels(hit->recorded_box[3]), kChainMargin);
  const ChainPoint* points = entry->points;
  int32_t best = -1;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t x = points[i].x, y = points[i].y;
    if (x < left || x > right || y < top || y > bottom) continue;
    if (best < 0 || y <= points[best].y) best = i;
  }
  if (best < 0) return 0;
  const int32_t y = points[best].y;
  if (y > AddWrap(hit->chain_length, r.y)) return 0;
  const int32_t reach = SubWrap(y, r.y);
  hit->chain_length = reach;
  // An entry without owner keeps the reach but scores for no one.
  const uint32_t owner = r.owner.get();
  if (owner == 0) return 0;
  AwardAtPoint(c, target, r, r.x, y, reach <= kChainNearReach);
  if (gp<OwnerWords>(owner)->active.get() != 0 && (ContinueWord(c) != 0 || y < kLockLine)) {
    LockType1OptionOnTarget(c, owner, gp<OptionLink>(r.linked), TargetObject(target));
  }
  return 1;
}

uint32_t AmbrelHitWeaponEntryD(GuestContext& c, uint32_t target, gp<HitShapeParams> hit, gp<SceneGroup4Element> entry) {
  using namespace ambrel_weapon_tables;
  const SceneElement& r = entry->head;
  const int32_t limit = Pixels(hit->recorded_box[1]);
  if (hit->chain_points < limit) return 0;
  hit->chain_points = limit;
  // An entry without owner keeps the limit but scores and locks for no one.
  const uint32_t owner = r.owner.get();
  if (owner == 0) return 0;
  AwardAtPoint(c, target, r, r.x, limit, SubWrap(limit, gp<OwnerWords>(owner)->y) <= kEntryDNearReach);
  const uint32_t object = TargetObject(target);
  LockType3OptionHold(c, owner, object, 0);
  LockType3OptionHold(c, owner, object, 1);
  return 1;
}

}  // namespace orvane::module
