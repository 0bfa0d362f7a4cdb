// The third character's weapon-table routines: the hit of a table-A chain
// (its near reach is short, and a hit low on the screen locks one of the
// owner's slots onto the target), the hit of a table-D entry (its reach is
// measured from the owner, and both of the owner's lock slots are held on
// the target), and the table-D sprite, which the reduced display draws on
// alternate frames only.

#include <algorithm>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/ambrel_mode_block.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace ambrel_weapon_tables {

// The header of a weapon-table entry from its state byte (R): the fields
// the hit and sprite routines use.
struct WeaponEntryHeader {
  uint8_t state;             // 0 removed, 1 to 4
  uint8_t player;            // the owner's player index: the phase of the alternate drawing
  uint8_t owned_2[2];
  uint8_t score_units;
  uint8_t owned_5[3];
  be<int32_t> x;
  be<int32_t> y;
  uint8_t owned_16[40];
  be<uint16_t> sprite_base;  // table D
  uint8_t owned_58[18];
  be<int32_t> direction;     // table D: 256 or more draws the sprite mirrored
  uint8_t owned_80[20];
  be<uint32_t> owner;        // the owning player record
  uint8_t owned_104[10];
  uint8_t sprite_offset;     // table D
  uint8_t owned_115[21];
  be<uint32_t> slot_object;  // table A: its word +12 is the owner's lock slot number
  uint8_t owned_140[20];
  be<uint32_t> chain;        // table A: the chain record's points
};
XRT_CHECK_OFFSET(WeaponEntryHeader, score_units, 4);
XRT_CHECK_OFFSET(WeaponEntryHeader, x, 8);
XRT_CHECK_OFFSET(WeaponEntryHeader, sprite_base, 56);
XRT_CHECK_OFFSET(WeaponEntryHeader, direction, 76);
XRT_CHECK_OFFSET(WeaponEntryHeader, owner, 100);
XRT_CHECK_OFFSET(WeaponEntryHeader, sprite_offset, 114);
XRT_CHECK_OFFSET(WeaponEntryHeader, slot_object, 136);
XRT_CHECK_OFFSET(WeaponEntryHeader, chain, 160);

// The collision pass's hit record as the weapon hits read it: the target's
// box edges in whole pixels, and the word the hit keeps its reach in
// (table A: the number of chain points to test, then the reach below the
// entry; table D: the reach itself).
struct WeaponHitRecord {
  uint8_t owned_0[44];
  be<int32_t> bottom;
  be<int32_t> top;
  be<int32_t> right;
  be<int32_t> left;
  be<int32_t> word_60;
  be<int32_t> reach;
};
XRT_CHECK_OFFSET(WeaponHitRecord, bottom, 44);
XRT_CHECK_OFFSET(WeaponHitRecord, word_60, 60);
XRT_CHECK_OFFSET(WeaponHitRecord, reach, 64);

// A chain point; the record keeps its points from its start, before the
// hold countdown at +440.
struct ChainPoint {
  be<int32_t> x;
  be<int32_t> y;
};
constexpr uint32_t kChainCountdownOffset = 440;
constexpr int32_t kChainPoints = kChainCountdownOffset / sizeof(ChainPoint);

constexpr int32_t kUnitsPerPixel = 0x10000;
constexpr int32_t kChainMargin = 8 * kUnitsPerPixel;
constexpr int32_t kChainNearReach = 16 * kUnitsPerPixel;
constexpr int32_t kLockLine = 320 * kUnitsPerPixel;
constexpr int32_t kEntryDNearReach = 60 * kUnitsPerPixel;
constexpr uint32_t kSpriteDLayer = 151;
constexpr int32_t kMirroredFrom = 256;
constexpr uint32_t kMirrorBit = 0x04000000;
constexpr uint32_t kReducedDisplay = 2;

// The player record words the hits read: the active word and the y.
struct OwnerWords {
  uint8_t owned_0[20];
  be<uint32_t> active;
  uint8_t owned_24[64];
  be<int32_t> y;
};
XRT_CHECK_OFFSET(OwnerWords, active, 20);
XRT_CHECK_OFFSET(OwnerWords, y, 88);

int32_t Pixels(int32_t whole) { return static_cast<int32_t>(static_cast<uint32_t>(whole) << 16); }
uint32_t TargetObject(uint32_t target) { return gp<be<uint32_t>>(target + 12)->get(); }

// The display mode word of the player block (mode block +484): 2 is the
// reduced drawing.
uint32_t DisplayModeWord(const GuestContext& c) {
  return gp<be<uint32_t>>(AmbrelModeBlock::Current(c).address() + 484)->get();
}
// The continue word (mode block +472).
uint32_t ContinueWord(const GuestContext& c) { return AmbrelModeBlock::Current(c)->pattern_start.get(); }

// An entry's phase of the alternate drawing: the module's frame counter and
// the owner's index.
uint32_t PhaseBit(const GuestContext& c, const WeaponEntryHeader& r) {
  return (Word(c, sym::StageFrameCounter).get() + r.player) & 1;
}

// Awards the hit at (x, y) to the owner through a point in the stack.
void AwardAtPoint(GuestContext& c, uint32_t target, const WeaponEntryHeader& r, int32_t x, int32_t y, bool near) {
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(ChainPoint));
  const gp<ChainPoint> point = frame.Alloc<ChainPoint>();
  point->x = x;
  point->y = y;
  c.Call(sym::AmbrelAwardScoreWithEffect, target, r.owner.get(), static_cast<uint32_t>(r.score_units),
         point.address(), near ? 1u : 0u);
}

uint32_t AmbrelHitWeaponEntryA(GuestContext& c, uint32_t target, gp<WeaponHitRecord> hit, gp<WeaponEntryHeader> entry) {
  const WeaponEntryHeader& r = *entry;
  // The chain's points before its countdown word: a count beyond them
  // tests no more.
  const int32_t count = std::clamp(hit->word_60.get(), 0, kChainPoints);
  const int32_t left = SubWrap(Pixels(hit->left), kChainMargin), right = AddWrap(Pixels(hit->right), kChainMargin);
  const int32_t top = SubWrap(Pixels(hit->top), kChainMargin), bottom = AddWrap(Pixels(hit->bottom), kChainMargin);
  const gp<ChainPoint> points(r.chain.get());
  int32_t best = -1;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t x = points[i].x, y = points[i].y;
    if (x < left || x > right || y < top || y > bottom) continue;
    if (best < 0 || y <= points[best].y) best = i;
  }
  if (best < 0) return 0;
  const int32_t y = points[best].y;
  if (y > AddWrap(hit->reach, r.y)) return 0;
  const int32_t reach = SubWrap(y, r.y);
  hit->reach = reach;
  // An entry without owner keeps the reach but scores for no one.
  const uint32_t owner = r.owner.get();
  if (owner == 0) return 0;
  AwardAtPoint(c, target, r, r.x, y, reach <= kChainNearReach);
  if (gp<OwnerWords>(owner)->active.get() != 0 && (ContinueWord(c) != 0 || y < kLockLine)) {
    c.Call(sym::LockSlotOnTarget, owner, gp<be<uint32_t>>(r.slot_object.get() + 12)->get(), TargetObject(target));
  }
  return 1;
}

uint32_t AmbrelHitWeaponEntryD(GuestContext& c, uint32_t target, gp<WeaponHitRecord> hit, gp<WeaponEntryHeader> entry) {
  const WeaponEntryHeader& r = *entry;
  const int32_t limit = Pixels(hit->top);
  if (hit->word_60 < limit) return 0;
  hit->word_60 = limit;
  // An entry without owner keeps the limit but scores and locks for no one.
  const uint32_t owner = r.owner.get();
  if (owner == 0) return 0;
  AwardAtPoint(c, target, r, r.x, limit, SubWrap(limit, gp<OwnerWords>(owner)->y) <= kEntryDNearReach);
  const uint32_t object = TargetObject(target);
  c.Call(sym::HoldLockSlot, owner, object, 0u);
  c.Call(sym::HoldLockSlot, owner, object, 1u);
  return 1;
}

void AmbrelDrawWeaponSpriteD(GuestContext& c, gp<WeaponEntryHeader> entry) {
  const WeaponEntryHeader& r = *entry;
  if (DisplayModeWord(c) == kReducedDisplay && PhaseBit(c, r) != 0) return;
  const uint32_t sprite = static_cast<uint32_t>(r.sprite_base.get()) + r.sprite_offset;
  const gp<be<uint32_t>> queued(c.Call<uint32_t>(sym::DrawSpriteById, sprite, r.x.get(), r.y.get(), kSpriteDLayer));
  if (queued && r.direction >= kMirroredFrom) *queued = queued->get() | kMirrorBit;
}

}  // namespace ambrel_weapon_tables
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::AmbrelHitWeaponEntryA, &BuildDescriptor::ambrel_unit_variants, kNotBuilt,
                        &ambrel_weapon_tables::AmbrelHitWeaponEntryA);
ORVANE_ROUTINE_VERSIONS(sym::AmbrelHitWeaponEntryD, &BuildDescriptor::ambrel_unit_variants, kNotBuilt,
                        &ambrel_weapon_tables::AmbrelHitWeaponEntryD);
ORVANE_ROUTINE_VERSIONS(sym::AmbrelDrawWeaponSpriteD, &BuildDescriptor::ambrel_unit_variants, kNotBuilt,
                        &ambrel_weapon_tables::AmbrelDrawWeaponSpriteD);

}  // namespace orvane::module
