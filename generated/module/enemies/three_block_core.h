#pragma once
// The three-block core: a composite enemy of three damage blocks whose main
// hit points fall through the three segments of its gauge, one stage per
// segment, each stage also ended by its own time limit. Its behaviour runs
// as tasks on a manager of its own; its children hand their damage in
// through the work area, and its part sequences step the part records
// here.

#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/damage_blocks.h"
#include "generated/module/enemies/unit_parts.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// The first word of one of the records the core's tasks keep.
struct TriBlockTaskRecord {
  be<int32_t> first_word;
  uint8_t task_owned_4[284];
};
XRT_CHECK_SIZE(TriBlockTaskRecord, 288);

// One of the core's shots (the projectile step moves and ends them).
struct TriBlockProjectile {
  be<uint32_t> active;  // 1 while it flies
  uint8_t stepped_4[76];
};
XRT_CHECK_SIZE(TriBlockProjectile, 80);

// One of the core's three part records: +0 its part object (word +8 of that
// object is its active flag), +100 its life counter (part 1's is the
// enemy's), +112 the hit mark, +116 the part state word, +120 its colour
// 0x00RRGGBB.
using G2CPartRecord = TwinBlock;

struct G2CWorkArea {
  static constexpr uint32_t kSize = 26064;
  static constexpr uint32_t kTaskRecords = 28;
  // As many part records as lie between the task records' area and the
  // position history.
  static constexpr uint32_t kParts = 43;
  static constexpr uint32_t kHistory = 72;
  static constexpr uint32_t kBlocks = 3;
  static constexpr uint32_t kStages = 3;
  static constexpr uint32_t kProjectiles = 128;
  // The part whose position pair is the phases' burst origin, the two parts
  // whose first word the arc volleys and the arc stream swing, and the
  // history entry the attack sub-tasks aim from.
  static constexpr uint32_t kBurstOriginPart = 1;
  static constexpr uint32_t kArcSwingPart = 37;
  static constexpr uint32_t kStreamSwingPart = 38;
  static constexpr uint32_t kAttackOriginEntry = 12;
  // The burst links of the phases: phase A, phase B, the final phase.
  static constexpr uint32_t kFinalPhase = 2;

  be<uint32_t> object;
  be<uint32_t> game_block;  // current when the init ran; the entry task marks its word +104
  be<int32_t> x, y;         // 16.16
  be<int32_t> word_16;      // motion mode: 16 at set-up, 4 or 12 from the phases, 1 from the movement
  be<int32_t> motion_word;  // 0 or 256 from the phases; the movement keeps its heading here
  be<uint32_t> task_manager;
  be<uint32_t> mode;         // the game block's mode word at set-up; selects the phases' follow-ups
  be<uint32_t> start_layer;  // 0: the spawned records' tag and the bursts' layer
  be<int32_t> speed;         // set by the phases (32 or 48)
  be<int32_t> direction;     // set by the phases, 512 units per turn
  uint8_t task_owned_44[8];
  be<uint32_t> word_52;
  be<int32_t> sound_countdown;  // the final phase's charge sound
  be<int32_t> sound_interval;
  be<int32_t> flash_level;  // 0 to 192: the full-screen flash, its low byte the alpha
  uint8_t task_owned_68[8];
  be<int32_t> entry_state[2];  // -2 and 16 once the entry task started its sub-task
  uint8_t task_owned_84[16];
  be<uint32_t> word_100, word_104;
  uint8_t task_owned_108[16];
  be<uint32_t> word_124;
  uint8_t task_owned_128[2332];
  TriBlockTaskRecord task_records[kTaskRecords];
  uint8_t task_owned_10524[260];
  UnitPartRecord parts[kParts];
  be<int32_t> history[kHistory][2];
  uint8_t task_owned_15144[8];
  G2CPartRecord blocks[kBlocks];  // block 0 holds the main hit points
  be<int32_t> fade_level;
  be<uint32_t> fade_tint;
  be<uint32_t> defeated;            // the update then only publishes the gauge
  be<uint32_t> stage_change;        // a phase is running: hits and handed-in damage do nothing while set
  be<uint32_t> phase;               // the stage being fought, 0 to 2
  be<uint32_t> stage_ended_notice;  // the phase changed; the ending phase task clears it
  be<int32_t> pending_damage;       // handed in by the children, taken by the update
  HitRecord pending_hit;            // the last child's hit record
  be<uint32_t> attack_mode;         // 1 or 2, kept by the attack sub-tasks
  be<int32_t> stage_end[2];         // main hit points at which stages 1 and 2 end
  be<int32_t> segments[3];          // the gauge segments of the three stages
  be<int32_t> glow_level;           // the final phase's part glow, 0 to 255
  be<int32_t> stage_timers[kStages];
  be<uint32_t> stage_ended[kStages];
  DefeatRequest requests[kStages];  // how each phase began or ended: the bursts' links
  uint8_t task_owned_15756[12];
  be<int32_t> quad_cycles;    // the four-phase attack cycle's completed cycles; nothing reads it
  be<int32_t> attack_cycles;  // the three-phase attack's completed cycles, cleared by its root
  be<int32_t> sway_cycles;    // the sway patterns' completed cycles
  be<uint32_t> phase_task_active;  // from a phase starter until its task ends
  TriBlockProjectile projectiles[kProjectiles];
  be<uint32_t> next_projectile;
  uint8_t task_owned_26028[36];

  static constexpr uint32_t BurstOriginOffset();
  be<int32_t>& arc_swing() { return parts[kArcSwingPart].anim_frame; }
  be<int32_t>& stream_swing() { return parts[kStreamSwingPart].anim_frame; }
  be<int32_t>* attack_origin() { return history[kAttackOriginEntry]; }
};
XRT_CHECK_OFFSET(G2CWorkArea, word_16, 16);
XRT_CHECK_OFFSET(G2CWorkArea, motion_word, 20);
XRT_CHECK_OFFSET(G2CWorkArea, task_manager, 24);
XRT_CHECK_OFFSET(G2CWorkArea, mode, 28);
XRT_CHECK_OFFSET(G2CWorkArea, start_layer, 32);
XRT_CHECK_OFFSET(G2CWorkArea, speed, 36);
XRT_CHECK_OFFSET(G2CWorkArea, direction, 40);
XRT_CHECK_OFFSET(G2CWorkArea, word_52, 52);
XRT_CHECK_OFFSET(G2CWorkArea, sound_countdown, 56);
XRT_CHECK_OFFSET(G2CWorkArea, flash_level, 64);
XRT_CHECK_OFFSET(G2CWorkArea, entry_state, 76);
XRT_CHECK_OFFSET(G2CWorkArea, word_100, 100);
XRT_CHECK_OFFSET(G2CWorkArea, word_124, 124);
XRT_CHECK_OFFSET(G2CWorkArea, task_records, 2460);
XRT_CHECK_OFFSET(G2CWorkArea, parts, 10784);
XRT_CHECK_OFFSET(G2CWorkArea, history, 14568);
XRT_CHECK_OFFSET(G2CWorkArea, blocks, 15152);
XRT_CHECK_OFFSET(G2CWorkArea, fade_level, 15584);
XRT_CHECK_OFFSET(G2CWorkArea, defeated, 15592);
XRT_CHECK_OFFSET(G2CWorkArea, stage_change, 15596);
XRT_CHECK_OFFSET(G2CWorkArea, phase, 15600);
XRT_CHECK_OFFSET(G2CWorkArea, stage_ended_notice, 15604);
XRT_CHECK_OFFSET(G2CWorkArea, pending_damage, 15608);
XRT_CHECK_OFFSET(G2CWorkArea, pending_hit, 15612);
XRT_CHECK_OFFSET(G2CWorkArea, attack_mode, 15644);
XRT_CHECK_OFFSET(G2CWorkArea, sway_cycles, 15776);
XRT_CHECK_OFFSET(G2CWorkArea, stage_end, 15648);
XRT_CHECK_OFFSET(G2CWorkArea, segments, 15656);
XRT_CHECK_OFFSET(G2CWorkArea, glow_level, 15668);
XRT_CHECK_OFFSET(G2CWorkArea, stage_timers, 15672);
XRT_CHECK_OFFSET(G2CWorkArea, stage_ended, 15684);
XRT_CHECK_OFFSET(G2CWorkArea, requests, 15696);
XRT_CHECK_OFFSET(G2CWorkArea, attack_cycles, 15772);
XRT_CHECK_OFFSET(G2CWorkArea, quad_cycles, 15768);
XRT_CHECK_OFFSET(G2CWorkArea, phase_task_active, 15780);
XRT_CHECK_OFFSET(G2CWorkArea, projectiles, 15784);
XRT_CHECK_OFFSET(G2CWorkArea, next_projectile, 26024);
XRT_CHECK_SIZE(G2CWorkArea, G2CWorkArea::kSize);
// Where the burst origin's position pair lies in the work area.
constexpr uint32_t G2CWorkArea::BurstOriginOffset() {
  return offsetof(G2CWorkArea, parts) + sizeof(UnitPartRecord) * kBurstOriginPart + offsetof(UnitPartRecord, pos_x);
}
static_assert(G2CWorkArea::BurstOriginOffset() == 10884);
static_assert(offsetof(G2CWorkArea, parts) + sizeof(UnitPartRecord) * G2CWorkArea::kArcSwingPart == 14040);
static_assert(offsetof(G2CWorkArea, parts) + sizeof(UnitPartRecord) * G2CWorkArea::kStreamSwingPart == 14128);
static_assert(offsetof(G2CWorkArea, history) + 8 * G2CWorkArea::kAttackOriginEntry == 14664);

inline gp<G2CWorkArea> G2CWorkAreaOf(uint32_t object) {
  return gp<G2CWorkArea>(gp<ObjectRecord>(object)->work_address);
}
inline gp<TwinBlock> TriBlockCoreBlocks(gp<G2CWorkArea> work) {
  return work.at<TwinBlock>(offsetof(G2CWorkArea, blocks));
}
// How stage `stage` began or ended (0 phase A, 1 phase B, 2 the final
// phase): the link its phase's bursts are tied to.
inline gp<DefeatRequest> TriBlockRequestOf(gp<G2CWorkArea> work, uint32_t stage) {
  return work.at<DefeatRequest>(offsetof(G2CWorkArea, requests) + sizeof(DefeatRequest) * stage);
}

// Widens the hit box of block 0's second node, as the part sequence does
// once the core has opened.
void SetPartNodeBoxWide(GuestContext& c, uint32_t object);

}  // namespace orvane::module
