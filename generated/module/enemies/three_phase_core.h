#pragma once
// The three-phase core: a composite enemy of five damage blocks whose main
// hit points (block 0) drain in three phases, each with its own share, score,
// timer and defeat request. Its controller, attack and defeat tasks run on its
// own task manager and meet it in the work area below; its children (the
// segment ring, the escort flyers) find the live core through the live
// instance word.

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/enemies/damage_blocks.h"

namespace orvane::module {

// A level counter with the state word of the ramp that drives it, 88
// bytes: the composite's eight at +33,020 and those of other owners further
// down the work area (the launch phase's eight step counters among them).
struct LevelRampRecord {
  be<int32_t> level;
  uint8_t owner_owned_4[8];
  be<int32_t> x, y;  // 16.16
  uint8_t owner_owned_20[28];
  be<int32_t> scale;  // reset to 256 by the ramps that end on it
  be<int32_t> angle;  // reset to 256 by the ramp that ends on both words
  uint8_t owner_owned_56[8];
  be<int32_t> flag;
  be<int32_t> state;  // 0 idle, 1 or 2 a ramp running, 3 fully up
  // Parts 0 and 1: 1 from the launch's preparation until the part's control
  // task starts; on any record, 1 once a throw of it ended.
  be<int32_t> hand_off;
  be<int32_t> held;  // set by the starters of the scaled ramps and by the deployment
  uint8_t owner_owned_80[8];
};
XRT_CHECK_OFFSET(LevelRampRecord, x, 12);
XRT_CHECK_OFFSET(LevelRampRecord, scale, 48);
XRT_CHECK_OFFSET(LevelRampRecord, angle, 52);
XRT_CHECK_OFFSET(LevelRampRecord, flag, 64);
XRT_CHECK_OFFSET(LevelRampRecord, state, 68);
XRT_CHECK_OFFSET(LevelRampRecord, hand_off, 72);
XRT_CHECK_OFFSET(LevelRampRecord, held, 76);
XRT_CHECK_SIZE(LevelRampRecord, 88);

// One of the attack records the core's attack step runs.
struct CoreAttackRecord {
  be<uint32_t> active;  // 1 while the record runs
  be<uint32_t> kind;
  uint8_t attack_owned_8[112];
};
XRT_CHECK_SIZE(CoreAttackRecord, 120);

// The core's words from +35,232 on, which the first character's
// normal-style library keeps 4 bytes later (the build descriptor's
// `composite_late_shift`, as for the tasks that share the area): its
// attack records are the satellite table the starter fills there.
struct ThreePhaseCoreLateWords {
  static constexpr uint32_t kAttacks = 128;
  static constexpr uint32_t kRings = 2;

  uint8_t task_owned_0[8];
  // Where the escorts fly: two rings of 16 points (mode 0) or a fan (mode 1).
  be<uint32_t> formation_mode;
  be<uint32_t> signal;  // set by the tasks, read by the escorts and the query
  be<int32_t> ring_centre[kRings][2];
  be<int32_t> ring_radius[kRings];
  be<int32_t> ring_turn[kRings];  // angle units per step
  be<uint32_t> ring_present[kRings];
  uint8_t task_owned_56[8];
  CoreAttackRecord attacks[kAttacks];
  uint8_t unused_15424[4];
  be<uint32_t> mirror_shot;  // non-zero: the spread attack also launches a mirrored object
};
XRT_CHECK_OFFSET(ThreePhaseCoreLateWords, formation_mode, 35240 - 35232);
XRT_CHECK_OFFSET(ThreePhaseCoreLateWords, signal, 35244 - 35232);
XRT_CHECK_OFFSET(ThreePhaseCoreLateWords, ring_centre, 35248 - 35232);
XRT_CHECK_OFFSET(ThreePhaseCoreLateWords, ring_radius, 35264 - 35232);
XRT_CHECK_OFFSET(ThreePhaseCoreLateWords, ring_turn, 35272 - 35232);
XRT_CHECK_OFFSET(ThreePhaseCoreLateWords, ring_present, 35280 - 35232);
XRT_CHECK_OFFSET(ThreePhaseCoreLateWords, attacks, 35296 - 35232);
XRT_CHECK_OFFSET(ThreePhaseCoreLateWords, mirror_shot, 50660 - 35232);

struct ThreePhaseCoreWork {
  static constexpr uint32_t kSize = 50664;
  static constexpr uint32_t kLateWords = 35232;
  static constexpr uint32_t kBlocks = 5;
  static constexpr uint32_t kPhases = 3;
  static constexpr uint32_t kHistory = 72;

  be<uint32_t> object;
  be<uint32_t> game_block;  // current when the init ran
  be<int32_t> x, y;         // 16.16, the spawn position
  uint8_t task_owned_16[12];
  be<int32_t> word_28;  // 16
  be<int32_t> word_32;
  be<uint32_t> task_manager;  // 0 when none could be had
  be<uint32_t> mode;          // the game block's mode word at set-up
  uint8_t task_owned_44[4];
  // The body's drift: a speed and a heading (0..511) the tasks set.
  be<int32_t> drift_speed;
  be<int32_t> drift_heading;
  uint8_t task_owned_56[4];
  be<int32_t> sound_countdown;  // the destruction's rumble and its reload
  be<int32_t> sound_reload;
  be<int32_t> overlay_level;  // the white overlay's alpha (low byte), 0 for none
  // The tables the core's tasks read (filled by the init), with the words
  // of the parts the phase ends swing off.
  uint8_t task_tables_72[96];
  be<int32_t> swing_word_168;
  uint8_t task_tables_172[16];
  struct SwingWords {
    be<int32_t> word_188, word_192, word_196;
  };
  SwingWords swing_a;  // +188
  uint8_t task_tables_200[792];
  SwingWords swing_b;  // +992
  uint8_t task_tables_1004[18416];
  be<uint32_t> pair_keys_e[2];  // the entry's attached pair, removed at the first phase end
  be<uint32_t> pair_keys_a[2];  // the first phase end's attached pair
  uint8_t task_tables_19436[16];
  // Where the attack streams' two guns sit, relative to the body: x, y each.
  be<int32_t> stream_guns[2][2];
  uint8_t task_tables_19468[40];
  // The outer parts as they break off: a speed and a heading each, and four
  // words the destruction raises.
  be<int32_t> break_speeds[2];
  uint8_t task_tables_19516[8];
  be<int32_t> break_headings[2];
  be<int32_t> break_words[4];
  uint8_t task_tables_19548[10724];
  be<uint32_t> launch_flag;
  uint8_t task_tables_30276[1424];
  // Nine counters; the first one's state is the unit's phase word.
  LevelRampRecord steps[9];
  uint8_t task_tables_32492[528];
  // The parts' records: 0 and 1 thrown at the second phase end, 4 and 5 the
  // side turrets' records, 6 and 7 the outer parts the destruction breaks.
  LevelRampRecord ramps[8];
  be<int32_t> history[kHistory][2];
  be<int32_t> spawn_words[2];  // the record's spawn words +132 and +136
  TwinBlock blocks[kBlocks];
  // The colour effect's level and colour words, handed to its task by address.
  be<int32_t> effect_level;
  be<uint32_t> effect_colour;
  be<uint32_t> defeated;             // after the last phase: the update only publishes the gauge
  be<uint32_t> phase_change;         // from a phase end until the tasks clear it: no damage is taken
  be<uint32_t> phase;                // 0, 1 or 2
  be<uint32_t> phase_ended;          // raised by a phase end, read and cleared by the tasks
  be<int32_t> pending_damage;        // handed in by the children, taken by the update
  HitRecord pending_hit;             // the last hit a child handed in
  be<int32_t> thresholds[2];         // main hit points at which phases 0 and 1 end
  be<int32_t> shares[kPhases];       // each phase's share of the hit points (the gauge maxima)
  be<int32_t> flash_level;           // 0..255, the destruction's flash
  be<int32_t> timers[kPhases];       // each phase's countdown
  be<uint32_t> phase_over[kPhases];  // a phase's timer runs only while its word is 0
  DefeatRequest requests[kPhases];
  uint8_t unused_35196[8];
  be<uint32_t> random_bit;
  uint8_t task_owned_35208[20];
  be<int32_t> drop_word;  // cleared as a drop attack starts
  // The words from +35,232 on (ThreePhaseCoreLateWords), where the running
  // library keeps them; the area's last words are room for their shift.
  uint8_t late_words_35232[kSize - kLateWords];
};
XRT_CHECK_OFFSET(ThreePhaseCoreWork, word_28, 28);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, task_manager, 36);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, mode, 40);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, drift_speed, 48);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, sound_countdown, 60);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, overlay_level, 68);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, swing_word_168, 168);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, swing_a, 188);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, swing_b, 992);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, pair_keys_e, 19420);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, pair_keys_a, 19428);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, stream_guns, 19452);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, break_speeds, 19508);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, break_headings, 19524);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, break_words, 19532);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, launch_flag, 30272);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, steps, 31700);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, ramps, 33020);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, history, 33724);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, spawn_words, 34300);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, blocks, 34308);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, effect_level, 35028);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, defeated, 35036);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, phase, 35044);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, pending_damage, 35052);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, drop_word, 35228);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, pending_hit, 35056);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, thresholds, 35088);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, shares, 35096);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, flash_level, 35108);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, timers, 35112);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, phase_over, 35124);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, requests, 35136);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, random_bit, 35204);
XRT_CHECK_OFFSET(ThreePhaseCoreWork, late_words_35232, ThreePhaseCoreWork::kLateWords);
XRT_CHECK_SIZE(ThreePhaseCoreWork, ThreePhaseCoreWork::kSize);

// The words from +35,232 on, where the running library keeps them.
inline gp<ThreePhaseCoreLateWords> ThreePhaseCoreLate(gp<ThreePhaseCoreWork> work) {
  return work.at<ThreePhaseCoreLateWords>(ThreePhaseCoreWork::kLateWords + Build().composite_late_shift);
}

// The phase whose end breaks the segment ring up.
inline constexpr uint32_t kRingBreakPhase = 1;

}  // namespace orvane::module
