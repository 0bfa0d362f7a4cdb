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

  be<uint32_t> object;
  be<uint32_t> game_block;  // current when the init ran
  be<int32_t> x, y;         // 16.16
  be<int32_t> word_16;      // 16
  uint8_t task_owned_20[4];
  be<uint32_t> task_manager;
  be<uint32_t> mode;         // the game block's mode word at set-up
  be<uint32_t> start_layer;  // 0
  uint8_t task_owned_36[16];
  be<uint32_t> word_52;
  uint8_t task_owned_56[44];
  be<uint32_t> word_100, word_104;
  uint8_t task_owned_108[16];
  be<uint32_t> word_124;
  uint8_t task_owned_128[2332];
  TriBlockTaskRecord task_records[kTaskRecords];
  uint8_t task_owned_10524[260];
  UnitPartRecord parts[kParts];
  be<int32_t> history[kHistory][2];
  uint8_t task_owned_15144[8];
  TwinBlock blocks[kBlocks];  // block 0 holds the main hit points
  be<int32_t> fade_level;
  be<uint32_t> fade_tint;
  be<uint32_t> defeated;      // the update then only publishes the gauge
  be<uint32_t> stage_change;  // hits and handed-in damage do nothing while set
  be<uint32_t> phase;         // the stage being fought, 0 to 2
  be<uint32_t> stage_ended_notice;
  be<int32_t> pending_damage;  // handed in by the children, taken by the update
  HitRecord pending_hit;       // the last child's hit record
  uint8_t unused_15644[4];
  be<int32_t> stage_end[2];  // main hit points at which stages 1 and 2 end
  be<int32_t> segments[3];   // the gauge segments of the three stages
  uint8_t unused_15668[4];
  be<int32_t> stage_timers[kStages];
  be<uint32_t> stage_ended[kStages];
  DefeatRequest requests[kStages];  // how each stage ended, for the children
  uint8_t task_owned_15756[28];
  TriBlockProjectile projectiles[kProjectiles];
  uint8_t task_owned_26024[40];
};
XRT_CHECK_OFFSET(G2CWorkArea, word_16, 16);
XRT_CHECK_OFFSET(G2CWorkArea, task_manager, 24);
XRT_CHECK_OFFSET(G2CWorkArea, start_layer, 32);
XRT_CHECK_OFFSET(G2CWorkArea, word_52, 52);
XRT_CHECK_OFFSET(G2CWorkArea, word_100, 100);
XRT_CHECK_OFFSET(G2CWorkArea, word_124, 124);
XRT_CHECK_OFFSET(G2CWorkArea, task_records, 2460);
XRT_CHECK_OFFSET(G2CWorkArea, parts, 10784);
XRT_CHECK_OFFSET(G2CWorkArea, history, 14568);
XRT_CHECK_OFFSET(G2CWorkArea, blocks, 15152);
XRT_CHECK_OFFSET(G2CWorkArea, fade_level, 15584);
XRT_CHECK_OFFSET(G2CWorkArea, defeated, 15592);
XRT_CHECK_OFFSET(G2CWorkArea, pending_damage, 15608);
XRT_CHECK_OFFSET(G2CWorkArea, pending_hit, 15612);
XRT_CHECK_OFFSET(G2CWorkArea, stage_end, 15648);
XRT_CHECK_OFFSET(G2CWorkArea, segments, 15656);
XRT_CHECK_OFFSET(G2CWorkArea, stage_timers, 15672);
XRT_CHECK_OFFSET(G2CWorkArea, stage_ended, 15684);
XRT_CHECK_OFFSET(G2CWorkArea, requests, 15696);
XRT_CHECK_OFFSET(G2CWorkArea, projectiles, 15784);
XRT_CHECK_SIZE(G2CWorkArea, G2CWorkArea::kSize);

inline gp<G2CWorkArea> G2CWorkAreaOf(uint32_t object) {
  return gp<G2CWorkArea>(gp<ObjectRecord>(object)->work_address);
}
inline gp<TwinBlock> TriBlockCoreBlocks(gp<G2CWorkArea> work) {
  return work.at<TwinBlock>(offsetof(G2CWorkArea, blocks));
}

// Widens the hit box of block 0's second node, as the part sequence does
// once the core has opened.
void SetPartNodeBoxWide(GuestContext& c, uint32_t object);

}  // namespace orvane::module
