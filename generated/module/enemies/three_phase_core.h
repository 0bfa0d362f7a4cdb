#pragma once
// The three-phase core: a composite enemy of five damage blocks whose main
// hit points (block 0) drain in three phases, each with its own share, score,
// timer and defeat request. Its controller, attack and defeat tasks run on its
// own task manager and meet it in the work area below; its children (the
// segment ring, the escort flyers) find the live core through the live
// instance word.

#include <cstdint>

#include "generated/module/enemies/damage_blocks.h"

namespace orvane::module {

// One of the attack records the core's attack step runs.
struct CoreAttackRecord {
  be<uint32_t> active;  // 1 while the record runs
  be<uint32_t> kind;
  uint8_t attack_owned_8[112];
};
XRT_CHECK_SIZE(CoreAttackRecord, 120);

struct ThreePhaseCoreWork {
  static constexpr uint32_t kSize = 50664;
  static constexpr uint32_t kBlocks = 5;
  static constexpr uint32_t kPhases = 3;
  static constexpr uint32_t kHistory = 72;
  static constexpr uint32_t kAttacks = 128;
  static constexpr uint32_t kRings = 2;

  be<uint32_t> object;
  be<uint32_t> game_block;  // current when the init ran
  be<int32_t> x, y;         // 16.16, the spawn position
  uint8_t task_owned_16[12];
  be<int32_t> word_28;  // 16
  uint8_t task_owned_32[4];
  be<uint32_t> task_manager;  // 0 when none could be had
  be<uint32_t> mode;          // the game block's mode word at set-up
  // The tables the core's tasks read (filled by the init).
  uint8_t task_tables_44[33680];
  be<int32_t> history[kHistory][2];
  be<int32_t> spawn_words[2];  // the record's spawn words +132 and +136
  TwinBlock blocks[kBlocks];
  // The colour effect's level and colour words, handed to its task by address.
  be<int32_t> effect_level;
  be<uint32_t> effect_colour;
  be<uint32_t> defeated;        // after the last phase: the update only publishes the gauge
  be<uint32_t> phase_change;    // from a phase end until the tasks clear it: no damage is taken
  be<uint32_t> phase;           // 0, 1 or 2
  be<uint32_t> phase_ended;     // raised by a phase end, read and cleared by the tasks
  be<int32_t> pending_damage;   // handed in by the children, taken by the update
  HitRecord pending_hit;        // the last hit a child handed in
  be<int32_t> thresholds[2];    // main hit points at which phases 0 and 1 end
  be<int32_t> shares[kPhases];  // each phase's share of the hit points (the gauge maxima)
  uint8_t unused_35108[4];
  be<int32_t> timers[kPhases];       // each phase's countdown
  be<uint32_t> phase_over[kPhases];  // a phase's timer runs only while its word is 0
  DefeatRequest requests[kPhases];
  uint8_t unused_35196[8];
  be<uint32_t> random_bit;
  uint8_t task_owned_35208[32];
  // Where the escorts fly: two rings of 16 points (mode 0) or a fan (mode 1).
  be<uint32_t> formation_mode;
  be<uint32_t> signal;  // set by the tasks, read by the escorts and the query
  be<int32_t> ring_centre[kRings][2];
  be<int32_t> ring_radius[kRings];
  be<int32_t> ring_turn[kRings];  // angle units per step
  be<uint32_t> ring_present[kRings];
  uint8_t task_owned_35288[8];
  CoreAttackRecord attacks[kAttacks];
  uint8_t unused_50656[8];
};
XRT_CHECK_OFFSET(ThreePhaseCoreWork, word_28, 28);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, task_manager, 36);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, mode, 40);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, history, 33724);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, spawn_words, 34300);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, blocks, 34308);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, effect_level, 35028);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, defeated, 35036);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, phase, 35044);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, pending_damage, 35052);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, pending_hit, 35056);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, thresholds, 35088);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, shares, 35096);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, timers, 35112);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, phase_over, 35124);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, requests, 35136);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, random_bit, 35204);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, formation_mode, 35240);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, signal, 35244);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, ring_centre, 35248);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, ring_radius, 35264);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, ring_turn, 35272);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, ring_present, 35280);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, attacks, 35296);
XRT_CHECK_SIZE(ThreePhaseCoreWork, ThreePhaseCoreWork::kSize);

// The phase whose end breaks the segment ring up.
inline constexpr uint32_t kRingBreakPhase = 1;

}  // namespace orvane::module
