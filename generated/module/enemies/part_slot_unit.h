#pragma once
// The seven-part-slot composite unit: one object whose work area holds the
// body and six part slots with their hit boxes, two movers, the picture
// records, 21 muzzles, four destructible slot parts, a position trail and
// the link records of its hitters. Its own task manager runs the entrance,
// time-out and defeat sequences and the part tasks (slot bursts, salvos,
// the curve move) that the files in tasks/ hold.

#include <cstddef>
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/unit_parts.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// One of the unit's two movers: the words the init sets.
struct PartSlotMover {
  static constexpr uint32_t kJoints = 21;

  uint8_t task_owned_0[8];
  be<int32_t> x, y;  // 16.16
  uint8_t task_owned_16[24];
  be<int32_t> angle;
  uint8_t task_owned_44[8];
  be<int32_t> param_select;  // the word before the mover's parameter
  uint8_t task_owned_56[52];
  be<int32_t> scale[2];
  uint8_t task_owned_116[36];
  // Joint j's word is word 38 + 12 j; the last joint ends the record.
  struct Joint {
    be<int32_t> word;
    uint8_t task_owned_4[44];
  } joints[kJoints - 1];
  be<int32_t> last_joint;
  uint8_t task_owned_1116[20];

  be<int32_t>& joint(uint32_t j) { return j + 1 < kJoints ? joints[j].word : last_joint; }
};
XRT_CHECK_OFFSET(PartSlotMover, x, 8);
XRT_CHECK_OFFSET(PartSlotMover, angle, 40);
XRT_CHECK_OFFSET(PartSlotMover, param_select, 52);
XRT_CHECK_OFFSET(PartSlotMover, scale, 108);
XRT_CHECK_OFFSET(PartSlotMover, joints, 152);
XRT_CHECK_OFFSET(PartSlotMover, last_joint, 1112);
XRT_CHECK_SIZE(PartSlotMover, 1136);

// A picture record the unit's picture routine reads: its picture word.
struct PartSlotPicture {
  uint8_t picture_owned_0[28];
  be<uint32_t> picture_word;
  uint8_t picture_owned_32[256];
};
XRT_CHECK_SIZE(PartSlotPicture, 288);

// A muzzle of the unit's salvos.
struct MuzzleRecord {
  be<int32_t> x, y;  // 16.16
  be<int32_t> angle;
  uint8_t unused_12[4];
  be<uint32_t> fired;  // 1 once a salvo fired from it or started on it
};
XRT_CHECK_SIZE(MuzzleRecord, 20);

// One of the four destructible parts (part slots 3 to 6) as the picture
// draws them and their bursts throw from them.
struct SlotPartRecord {
  uint8_t owned_0[12];
  be<int32_t> x, y;  // 16.16
  uint8_t owned_20[40];
  be<uint32_t> burst_flag;
  uint8_t owned_64[4];
  be<uint32_t> hidden_flag;
  uint8_t owned_72[12];
};
XRT_CHECK_OFFSET(SlotPartRecord, x, 12);
XRT_CHECK_OFFSET(SlotPartRecord, burst_flag, 60);
XRT_CHECK_OFFSET(SlotPartRecord, hidden_flag, 68);
XRT_CHECK_SIZE(SlotPartRecord, 84);

// A part slot: laid out as the other composite enemies' damageable parts
// (entry, anchor pairs, hit points, marks, colour, flash counter).
using PartSlot = Type1a3Part;

// The unit's work area. The hit report kept of the strongest body hit has
// the build's hit-report size, and the part links follow it, so both are
// reached through accessors.
struct PartSlotUnitWork {
  static constexpr uint32_t kSlots = 7;
  static constexpr uint32_t kMuzzles = 21;
  static constexpr uint32_t kSlotParts = 4;
  static constexpr uint32_t kPictures = 25;
  static constexpr uint32_t kTrail = 462;
  static constexpr uint32_t kPartLinks = 4;

  be<uint32_t> owner;
  be<uint32_t> game_block;
  be<int32_t> x, y;  // 16.16
  uint8_t unused_16[4];
  be<int32_t> move_speed;
  uint8_t unused_24[4];
  be<uint32_t> task_manager;
  be<int32_t> mode;
  be<uint32_t> burst_copy;
  uint8_t task_owned_40[64];
  be<int32_t> curve_step;
  uint8_t task_owned_108[36];
  PartSlotMover movers[2];
  uint8_t unused_2464[12];
  PartSlotPicture pictures[kPictures];
  MuzzleRecord muzzles[kMuzzles];
  uint8_t unused_10048[252];
  SlotPartRecord slot_parts[kSlotParts];
  uint8_t unused_10636[252];
  be<int32_t> trail[kTrail][2];
  PartSlot slots[kSlots];
  be<int32_t> fade_level;
  be<uint32_t> fade_colour;
  be<uint32_t> update_halted;
  be<uint32_t> defeated;
  be<uint32_t> defeat_hold;
  be<uint32_t> defeat_by_hit;
  be<int32_t> gauge_total;
  uint8_t unused_15620[4];
  be<uint32_t> damage_lock;
  be<int32_t> fight_timer;
  ParentLinkRecord body_link;
  be<int32_t> strongest_damage;
  // The strongest hit's report, then the four part links.
  uint8_t hit_and_links[112];

  static uint32_t HitReportSize() { return Build().long_hit_messages ? 36 : 32; }
  // The work area's size: the longer hit report moves the part links on.
  static uint32_t Size() { return offsetof(PartSlotUnitWork, hit_and_links) + HitReportSize() + 80; }
};
XRT_CHECK_OFFSET(PartSlotUnitWork, task_manager, 28);
XRT_CHECK_OFFSET(PartSlotUnitWork, curve_step, 104);
XRT_CHECK_OFFSET(PartSlotUnitWork, movers, 144);
XRT_CHECK_OFFSET(PartSlotUnitWork, pictures, 2428);
XRT_CHECK_OFFSET(PartSlotUnitWork, muzzles, 9628);
XRT_CHECK_OFFSET(PartSlotUnitWork, slot_parts, 10300);
XRT_CHECK_OFFSET(PartSlotUnitWork, trail, 10888);
XRT_CHECK_OFFSET(PartSlotUnitWork, slots, 14584);
XRT_CHECK_OFFSET(PartSlotUnitWork, fade_level, 15592);
XRT_CHECK_OFFSET(PartSlotUnitWork, damage_lock, 15624);
XRT_CHECK_OFFSET(PartSlotUnitWork, body_link, 15632);
XRT_CHECK_OFFSET(PartSlotUnitWork, strongest_damage, 15652);
XRT_CHECK_SIZE(PartSlotUnitWork, 15768);

inline gp<PartSlotUnitWork> PartSlotUnitOf(gp<ObjectRecord> object) {
  return gp<PartSlotUnitWork>(object->work_address);
}
inline gp<PartSlotUnitWork> PartSlotUnitOf(uint32_t object) { return PartSlotUnitOf(gp<ObjectRecord>(object)); }

inline gp<ParentLinkRecord> BodyLink(gp<PartSlotUnitWork> w) {
  return gp<ParentLinkRecord>(w.address() + offsetof(PartSlotUnitWork, body_link));
}

// The kept report of the strongest body hit, and part link i (of part
// slot 3 + i) after it.
inline gp<HitRecord> StrongestHit(gp<PartSlotUnitWork> w) {
  return gp<HitRecord>(w.address() + offsetof(PartSlotUnitWork, hit_and_links));
}
inline gp<ParentLinkRecord> PartLink(gp<PartSlotUnitWork> w, uint32_t i) {
  return gp<ParentLinkRecord>(StrongestHit(w).address() + PartSlotUnitWork::HitReportSize() +
                              sizeof(ParentLinkRecord) * i);
}

// Fills a link record for a defeat by `attacker`.
inline void LinkHitSource(gp<ParentLinkRecord> link, uint32_t attacker) {
  const HitSource s = HitSourceOf(attacker);
  link->enabled = 1;
  link->link_value = s.value;
  link->link_a = attacker;
  link->link_b = s.b;
  link->link_c = s.c;
}
// The kill score in the build's form of the call.
inline void AwardPartSlotScore(GuestContext& c, uint32_t owner, uint32_t report, uint32_t score) {
  AwardKill(c, owner, report, score);
}

void SetPartBlockSelect(GuestContext& c, gp<ObjectRecord> owner, uint32_t value);

}  // namespace orvane::module
