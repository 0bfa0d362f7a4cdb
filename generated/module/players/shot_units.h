#pragma once
// The player's shot units. Each shot type keeps a fixed pool of 164-byte
// slots in module data, split into groups (one per player, or per player and
// gun); a group starts with one live count per batch member, then its slots,
// then the next-slot index, one variant counter per member, the animation
// phase counter, the spread index and the slots-in-use word last. Weapon
// routines fire shots through a unit's spawn routine, the shot driver walks
// every unit's slots once a frame, and the stage reset clears every pool.

#include <array>
#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

inline constexpr uint32_t kShotSlotSize = 164;
inline constexpr uint32_t kMaxShotMembers = 5;

// Slot states.
inline constexpr int8_t kShotFree = 0;
inline constexpr int8_t kShotNew = 1;
inline constexpr int8_t kShotFlying = 2;
inline constexpr int8_t kShotSpent = 3;

struct ShotSlot {
  int8_t state;
  uint8_t player;
  uint8_t started;            // 0 until the current slot routine has run its first frame
  uint8_t member;             // the shot's place in its spawn batch
  uint8_t level;              // score per hit: 10 x (level + 1)
  int8_t launch_countdown;    // frames of launch flash left
  uint8_t unit_owned_6[2];
  be<int32_t> x, y;           // 16.16 field pixels
  be<int32_t> vx, vy;         // per frame
  uint8_t unit_owned_24[8];
  be<int32_t> flash_x, flash_y;
  uint8_t unit_owned_40[16];
  be<uint16_t> flash_sprite;
  uint8_t unit_owned_58[10];
  be<int32_t> speed;
  union {
    be<int32_t> step_timer;   // of the releasing shot: frames to its next slow-down and turn
    be<int32_t> path_t;       // of the option-launched object: its place on its path, 0 to 128
    be<int32_t> speed_term;   // of the anchored object: 0 at spawn, grows while it bends
  };
  be<int32_t> heading;        // 512 units per turn
  union {
    be<int32_t> drift;        // of the released shot: x step of its drift phase; of the
                              // releasing shot: its turn, handed on as the drift
    be<int32_t> bends;        // of the anchored object: non-zero turns it toward its owner's line
  };
  be<int32_t> drift_frames;   // of the released shot: frames of drift phase left
  be<int32_t> launch_damage;  // the damage the start step gives the first box
  be<int32_t> damage;         // the damage the flight gives the first box
  be<int32_t> hit_points;
  be<uint32_t> player_record;
  be<int16_t> request_angle;  // of the fused carrier shot: the spawn request's angle
  uint8_t unit_owned_106[4];
  int8_t frame;
  union {
    uint8_t spread;           // low byte of the spread table word at spawn (unit B's
                              // frame offset, replaced by the frame as it breaks up)
    int8_t fuse;              // of the fused carrier shot: frames left before it splits
  };
  int8_t countdown;
  uint8_t reload;
  uint8_t variant;            // of unit B's objects: the slot rotation value
  union {
    uint8_t contact_frames;   // of the released shot: frames it has spent in contact
    uint8_t curve_flag;       // of the slot units' curve shot: non-zero follows the curve
  };
  union {
    uint8_t glow_row;         // of the fused carrier shot: its glow sprites' row
    uint8_t hit_phase;        // of the option-launched object: bit 0 switches its body each frame
    uint8_t glow_step;        // of unit B's objects: the glow sprite step
  };
  union {
    uint8_t spawn_cleared_byte; // of the option-launched object: cleared at spawn
    int8_t glow_countdown;      // of unit B's objects: frames to the next glow step
    uint8_t halo;               // of the slot units' curve shot: its halo's fade level, 0 to 64
  };
  uint8_t unit_owned_118[2];
  be<int32_t> sprite_set;     // unit B's type value
  be<int32_t> sprite_set_b;   // unit B's second type word
  be<uint32_t> body;          // its collision entry, 0 when none
  union {
    be<uint32_t> spawn_cleared; // of the fused carrier, released and releasing shots: cleared at spawn
    be<uint32_t> mark;          // of the option-launched object: the lock target it destroyed, or 0
  };
  union {
    be<uint32_t> gun_record;    // of the gun shots: the firing gun's record
    be<uint32_t> option_link;   // of the option-launched object: its option's link
  };
  be<uint32_t> routine;       // the slot routine the walk runs
  be<int32_t> hit_effect;     // of the option-launched object: 4 once a contact has sparked
  uint8_t unit_owned_148[8];
  be<int32_t> gun;            // of the gun shots: the gun number
  be<uint32_t> side_block;    // of the spreading shot: the slot's 8-byte block
};
XRT_CHECK_OFFSET(ShotSlot, launch_countdown, 5);
XRT_CHECK_OFFSET(ShotSlot, x, 8);
XRT_CHECK_OFFSET(ShotSlot, vy, 20);
XRT_CHECK_OFFSET(ShotSlot, flash_x, 32);
XRT_CHECK_OFFSET(ShotSlot, flash_sprite, 56);
XRT_CHECK_OFFSET(ShotSlot, speed, 68);
XRT_CHECK_OFFSET(ShotSlot, step_timer, 72);
XRT_CHECK_OFFSET(ShotSlot, heading, 76);
XRT_CHECK_OFFSET(ShotSlot, drift, 80);
XRT_CHECK_OFFSET(ShotSlot, drift_frames, 84);
XRT_CHECK_OFFSET(ShotSlot, launch_damage, 88);
XRT_CHECK_OFFSET(ShotSlot, hit_points, 96);
XRT_CHECK_OFFSET(ShotSlot, player_record, 100);
XRT_CHECK_OFFSET(ShotSlot, request_angle, 104);
XRT_CHECK_OFFSET(ShotSlot, frame, 110);
XRT_CHECK_OFFSET(ShotSlot, fuse, 111);
XRT_CHECK_OFFSET(ShotSlot, glow_row, 116);
XRT_CHECK_OFFSET(ShotSlot, variant, 114);
XRT_CHECK_OFFSET(ShotSlot, contact_frames, 115);
XRT_CHECK_OFFSET(ShotSlot, sprite_set, 120);
XRT_CHECK_OFFSET(ShotSlot, body, 128);
XRT_CHECK_OFFSET(ShotSlot, spawn_cleared, 132);
XRT_CHECK_OFFSET(ShotSlot, gun_record, 136);
XRT_CHECK_OFFSET(ShotSlot, routine, 140);
XRT_CHECK_OFFSET(ShotSlot, path_t, 72);
XRT_CHECK_OFFSET(ShotSlot, speed_term, 72);
XRT_CHECK_OFFSET(ShotSlot, bends, 80);
XRT_CHECK_OFFSET(ShotSlot, hit_phase, 116);
XRT_CHECK_OFFSET(ShotSlot, spawn_cleared_byte, 117);
XRT_CHECK_OFFSET(ShotSlot, glow_step, 116);
XRT_CHECK_OFFSET(ShotSlot, glow_countdown, 117);
XRT_CHECK_OFFSET(ShotSlot, mark, 132);
XRT_CHECK_OFFSET(ShotSlot, option_link, 136);
XRT_CHECK_OFFSET(ShotSlot, hit_effect, 144);
XRT_CHECK_OFFSET(ShotSlot, gun, 156);
XRT_CHECK_OFFSET(ShotSlot, side_block, 160);
XRT_CHECK_OFFSET(ShotSlot, curve_flag, 115);
XRT_CHECK_OFFSET(ShotSlot, halo, 117);
XRT_CHECK_SIZE(ShotSlot, kShotSlotSize);

// What a weapon routine hands a spawn routine (the option-launched objects
// read the level as their pattern number and the member as the firing
// option's sub-group).
struct ShotRequest {
  be<uint32_t> player_record;
  be<uint16_t> level;
  be<int16_t> heading;
  be<int16_t> member;         // the gun or member number, where the unit takes one
  union {
    // What the fused carrier shot hands its follow-up shots: whether they
    // split (and, below, the side, 0 or 2, they open to).
    be<uint16_t> split;
    be<int16_t> released_heading;  // the heading a released shot flies on
    be<uint16_t> low_charge;       // type-3 option shots: 1 below the charge threshold
  };
  union {
    be<uint16_t> side;
    // The start requests of the type-0 and type-3 options that reach their
    // owner through its owner block: the side, which is the owner's unit
    // number, as a whole word.
    be<uint32_t> unit_side;
  };
  be<int32_t> x, y;
  uint8_t caller_owned_24[4];
  union {
    be<uint32_t> mode;        // the firing mode, where the unit takes one
    be<int32_t> drift;        // a released shot's drift step
  };
  union {
    be<uint32_t> gun_record;   // the gun shots' firing gun record
    be<uint32_t> option_link;  // the firing option's link, for the objects that follow its path
    be<uint32_t> owner_side;   // the firing option's side, where the options have an owner block
    // The firing unit, where the player's two units share one record: the
    // common build's spreading and fused carrier shots take their group
    // from it.
    be<uint32_t> unit;
  };
};
XRT_CHECK_OFFSET(ShotRequest, heading, 6);
XRT_CHECK_OFFSET(ShotRequest, member, 8);
XRT_CHECK_OFFSET(ShotRequest, split, 10);
XRT_CHECK_OFFSET(ShotRequest, released_heading, 10);
XRT_CHECK_OFFSET(ShotRequest, side, 12);
XRT_CHECK_OFFSET(ShotRequest, unit_side, 12);
XRT_CHECK_OFFSET(ShotRequest, gun_record, 32);
XRT_CHECK_OFFSET(ShotRequest, x, 16);
XRT_CHECK_OFFSET(ShotRequest, mode, 28);
XRT_CHECK_SIZE(ShotRequest, 36);

// The option shots' request of the library whose option units reach the
// player through its own block: the side in the link's place, the link
// after it.
struct OwnerBlockShotRequest {
  ShotRequest request;
  be<uint32_t> option_link;
};
XRT_CHECK_OFFSET(OwnerBlockShotRequest, option_link, 36);
XRT_CHECK_SIZE(OwnerBlockShotRequest, 40);

// How a unit's walk runs a slot: once per frame, or, for a new slot, its
// routine and then the routine it installed, in the same frame.
enum class ShotWalk : uint8_t { kSingleStep, kDoubleStep };
// What seeds a unit's variant counters: the seed's upper half mod 3 or AND 3.
enum class ShotSeed : uint8_t { kMod3, kAnd3 };

// A unit's pool: `groups` groups of `members` count words and `slots`
// slots, each slot with `side_bytes` more in a block after the slots.
struct ShotUnitShape {
  DataSymbol pool;
  uint32_t groups;
  uint32_t members;
  uint32_t slots;
  uint32_t side_bytes;
  uint32_t group_size;
  ShotWalk walk;
  ShotSeed seed;
  bool bodies;  // the slots take collision entries
  // The option-launched objects' pool: the phase word also seeded (from a
  // second draw, the seed's bits 24-25), a live count for every slot number
  // a spawn gives (at +4 x slot; 0: one per member) and the mark word
  // cleared as a slot is freed.
  bool seeds_phase = false;
  uint32_t counted_slots = 0;
  bool clears_mark = false;

  constexpr uint32_t slots_offset() const { return 4 * members; }
  constexpr uint32_t side_offset() const { return slots_offset() + kShotSlotSize * slots; }
  constexpr uint32_t next_slot_offset() const { return side_offset() + side_bytes * slots; }
  constexpr uint32_t variants_offset() const { return next_slot_offset() + 4; }
  constexpr uint32_t phase_offset() const { return variants_offset() + 4 * members; }
  constexpr uint32_t spread_offset() const { return phase_offset() + 4; }
  constexpr uint32_t in_use_offset() const { return group_size - 4; }
  // The last value of a variant counter: the range the reset seeds.
  constexpr int32_t last_variant() const { return seed == ShotSeed::kMod3 ? 2 : 3; }
};

// One group of a unit's pool.
class ShotGroup {
 public:
  ShotGroup(const ShotUnitShape& shape, uint32_t address) : shape_(shape), address_(address) {}
  uint32_t address() const { return address_; }
  const ShotUnitShape& shape() const { return shape_; }

  be<int32_t>& live(uint32_t member) const { return At(4 * member); }
  gp<ShotSlot> slot(uint32_t index) const {
    return gp<ShotSlot>(address_ + shape_.slots_offset() + kShotSlotSize * index);
  }
  uint32_t side_block(uint32_t index) const { return address_ + shape_.side_offset() + shape_.side_bytes * index; }
  be<int32_t>& next_slot() const { return At(shape_.next_slot_offset()); }
  be<int32_t>& variant(uint32_t member) const { return At(shape_.variants_offset() + 4 * member); }
  be<int32_t>& phase() const { return At(shape_.phase_offset()); }
  be<int32_t>& spread() const { return At(shape_.spread_offset()); }
  // The spreading shot's side toggle, the word after the spread index; in
  // unit B the same word is the group's spawn cooldown.
  be<int32_t>& side_toggle() const { return At(shape_.spread_offset() + 4); }
  be<int32_t>& spawn_cooldown() const { return At(shape_.spread_offset() + 4); }
  be<int32_t>& in_use() const { return At(shape_.in_use_offset()); }

 private:
  be<int32_t>& At(uint32_t offset) const { return *gp<be<int32_t>>(address_ + offset); }
  ShotUnitShape shape_;
  uint32_t address_;
};

inline ShotGroup ShotGroupOf(const GuestContext& c, const ShotUnitShape& shape, uint32_t group) {
  return ShotGroup(shape, c.Address(shape.pool) + shape.group_size * group);
}

// The ten units: the spread shot, the gun shot, the pulled spread shot, the
// aimed gun shot, the spreading shot (whose group length is the library's),
// the fused carrier shot, the released and the releasing shot, the shot
// fragment (which takes no collision entries) and the fragmenting shot.
inline constexpr ShotUnitShape kSpreadShotShape{sym::SpreadShotPool, 2, 4, 56, 0, 9232,
                                                ShotWalk::kSingleStep, ShotSeed::kMod3, true};
inline constexpr ShotUnitShape kGunShotShape{sym::GunShotPool, 8, 1, 16, 0, 2648,
                                             ShotWalk::kDoubleStep, ShotSeed::kMod3, true};
inline constexpr ShotUnitShape kPulledShotShape{sym::PulledShotPool, 2, 5, 60, 0, 9896,
                                                ShotWalk::kDoubleStep, ShotSeed::kMod3, true};
inline constexpr ShotUnitShape kAimedGunShotShape{sym::AimedGunShotPool, 8, 1, 16, 0, 2648,
                                                  ShotWalk::kDoubleStep, ShotSeed::kMod3, true};
inline constexpr ShotUnitShape kFusedCarrierShotShape{sym::FusedCarrierShotPool, 2, 4, 64, 0, 10544,
                                                      ShotWalk::kDoubleStep, ShotSeed::kAnd3, true};
inline constexpr ShotUnitShape kReleasedShotShape{sym::ReleasedShotPool, 10, 1, 16, 0, 2648,
                                                  ShotWalk::kDoubleStep, ShotSeed::kAnd3, true};
inline constexpr ShotUnitShape kReleasingShotShape{sym::ReleasingShotPool, 2, 5, 50, 0, 8256,
                                                   ShotWalk::kDoubleStep, ShotSeed::kAnd3, true};
inline constexpr ShotUnitShape kShotFragmentShape{sym::ShotFragmentPool, 2, 1, 24, 0, 3960,
                                                  ShotWalk::kDoubleStep, ShotSeed::kMod3, false};
inline constexpr ShotUnitShape kFragmentingShotShape{sym::FragmentingShotPool, 2, 1, 16, 0, 2648,
                                                     ShotWalk::kDoubleStep, ShotSeed::kMod3, true};
// `StageUnitD`, the ship-type-3 shots: a group per side; its variant
// counter is slot 0's frame selector, its phase and spread words the spawn
// cycle and spawn variant counters.
inline constexpr ShotUnitShape kStageUnitDShape{sym::StageUnitDTable, 2, 1, 16, 0, 2648,
                                                ShotWalk::kDoubleStep, ShotSeed::kAnd3, true};
// `StageUnitC`, the objects the type-3 options send off from their anchors:
// four groups per side, no reset of its own and no spread word; its
// variant word is the spawn cycle counter, its phase word the spawn variant
// counter. The common build's groups hold 24 objects.
inline constexpr ShotUnitShape kStageUnitCShape{sym::StageUnitCTable, 8, 1, 16, 0, 2644,
                                                ShotWalk::kDoubleStep, ShotSeed::kAnd3, true};
inline constexpr ShotUnitShape kWideStageUnitCShape{sym::StageUnitCTable, 8, 1, 24, 0, 3956,
                                                    ShotWalk::kDoubleStep, ShotSeed::kAnd3, true};

// The units whose spawns place a pattern of slot numbers: a pattern's slot
// count is a signed byte, so 128 slot numbers cover every pattern.
inline constexpr uint32_t kPatternSlotNumbers = 128;

// The objects the type-3 options launch along their paths: a group per side
// and option, of 24 slots; a spawn's slot numbers count at +4 x slot.
inline constexpr ShotUnitShape kStageUnitAShape{sym::StageUnitAPool, 8, 1, 24, 0, 3960,
                                                ShotWalk::kDoubleStep, ShotSeed::kAnd3, true,
                                                true, kPatternSlotNumbers, true};
// Unit B, the objects the ship-type-3 hold fire launches: a group of 16
// per side; a spawn's slot numbers count at +4 x slot and keep their
// rotations in the variant words, the phase and spread words are the call
// rotation and call counter, and the spawn cooldown follows them.
inline constexpr ShotUnitShape kStageUnitBShape{sym::StageUnitBPool, 2, 1, 16, 0, 2652,
                                                ShotWalk::kDoubleStep, ShotSeed::kMod3, true,
                                                false, kPatternSlotNumbers, false};

// The spreading shot's groups: 8-byte side blocks after the slots and one
// word more before the slots-in-use word.
inline constexpr uint32_t kSpreadingShotSideBytes = 8;
inline constexpr ShotUnitShape SpreadingShotShape(uint32_t slots) {
  return ShotUnitShape{sym::SpreadingShotPool, 2, 5, slots, kSpreadingShotSideBytes,
                       4 * 5 + (kShotSlotSize + kSpreadingShotSideBytes) * slots + 4 + 4 * 5 + 16,
                       ShotWalk::kDoubleStep, ShotSeed::kMod3, true};
}
ShotUnitShape SpreadingShotShapeOfBuild();

// Zeroes a unit's whole pool.
void ClearShotPool(GuestContext& c, const ShotUnitShape& shape);
// Clears a unit's pool and seeds its variant counters (the spreading shot's
// slots also get the addresses of their side blocks).
void ResetShotPool(GuestContext& c, const ShotUnitShape& shape);
// Runs every live slot of a unit once and frees the slots that end.
void WalkShotPool(GuestContext& c, const ShotUnitShape& shape);
// A slot's end outside the walk: free, its collision entry given back.
void ReleaseShotSlot(GuestContext& c, gp<ShotSlot> slot);

// One probe of a spawn's slot search: the next-slot index advanced, wrapping
// to 0 past the last slot.
inline int32_t AdvanceShotProbe(const ShotGroup& group) {
  int32_t index = group.next_slot() + 1;
  if (index >= static_cast<int32_t>(group.shape().slots) || index < 0) index = 0;
  group.next_slot() = index;
  return index;
}

// A spawn's slot search: for batch members 0..n-1, the slot each takes
// (-1 for none). Up to `slots` probes from the next-slot index; a member
// takes a free slot while its live count is below its limit.
struct ShotPicks {
  int32_t slot[kMaxShotMembers];
  uint32_t members;  // the batch size, at most the unit's member words
};
template <typename Limit>
ShotPicks SearchShotSlots(const ShotGroup& group, int32_t batch, Limit limit) {
  const ShotUnitShape& shape = group.shape();
  ShotPicks picks{};
  // A batch size from the level tables never runs past the group's member
  // words.
  picks.members = batch < 0 ? 0 : static_cast<uint32_t>(batch);
  if (picks.members > shape.members) picks.members = shape.members;
  for (uint32_t k = 0; k < kMaxShotMembers; ++k) picks.slot[k] = -1;
  uint32_t k = 0;
  for (uint32_t probe = 0; probe < shape.slots; ++probe) {
    const int32_t index = AdvanceShotProbe(group);
    if (group.slot(static_cast<uint32_t>(index))->state != kShotFree) continue;
    if (k < picks.members && group.live(k) < limit(k)) picks.slot[k] = index;
    if (++k >= picks.members) break;
  }
  return picks;
}

// A live limit from the level tables, lowered to the unit's cap while two
// players are in play.
int32_t CappedShotLimit(const GuestContext& c, int32_t limit, int32_t cap);

// A pattern spawn's slot search: for slot numbers 0..slots-1, the slot each
// takes (-1 for none). Up to the group's slot count of probes from the
// next-slot index; every free slot found is offered to the next slot
// number k, which takes it while its live count is below the cap of its
// record at `slot_data` + 4 x k (s16 speed, s16 cap; lowered to
// `two_player_cap` while two players are in play).
inline constexpr int32_t kNoPatternSlot = -1;
using PatternPicks = std::array<int32_t, kPatternSlotNumbers>;
PatternPicks SearchPatternSlots(const GuestContext& c, const ShotGroup& group, int32_t slots, uint32_t slot_data,
                                int32_t two_player_cap);

// A spawn that found no collision entry for the slot it claimed for member
// (or slot number) `k` gives the slot back free and uncounted, so that
// nothing flies unhittable and without an entry to give back.
inline void GiveBackShotSlot(const ShotGroup& group, gp<ShotSlot> slot, uint32_t k) {
  slot->state = kShotFree;
  group.live(k) = group.live(k) - 1;
  group.in_use() = group.in_use() - 1;
}

// Places the shot fragments a request asks for (their heading and speed in
// the request's heading and member words); gives 1.
uint32_t SpawnShotFragments(GuestContext& c, gp<ShotRequest> request);
// Places the released shot a request hands over (the releasing shot's
// place, player, level, member, mirrored heading and turn); gives 1.
uint32_t SpawnReleasedShot(GuestContext& c, gp<ShotRequest> request);
// The slots in use of released-shot group 5 x player + member (0 for a group
// past the pool).
int32_t CountReleasedShots(GuestContext& c, uint32_t player, uint32_t member);

// A counter that advances and wraps from `last` to 0; gives the new value.
inline int32_t AdvanceShotCounter(be<int32_t>& counter, int32_t last) {
  const int32_t next = counter >= last ? 0 : counter + 1;
  counter = next;
  return next;
}

}  // namespace orvane::module
