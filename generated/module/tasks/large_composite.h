#pragma once
// The work area that the large composite enemies share with the task
// routines of their battle phases, their level ramps and their part motion,
// spark, throw, spray and fade tasks: the header, the part records, the
// limbs, the point and swept records, the level ramp records and the words
// the tasks drive. The part records lie 804 bytes apart from the start of
// the area, so part 0's words share the header's record; a part's word +876
// is the next part's +72.
//
// A ramp claims its record by writing the record's state word; its worker
// runs only while the state is still the one it needs, so the newest
// starter on a record wins.
//
// The header, the hit groups' entries, the drift position, the phase-change
// word and the colour effect's words are the three-phase core's own words
// (`ThreePhaseCoreWork`); the view reads them there.
//
// In the first character's normal-style module the words from +35,232 on
// lie 4 bytes later and the target link records 12 bytes later (the
// build descriptor's `composite_late_shift` and `composite_link_shift`).

#include <cstddef>
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/enemies/three_phase_core.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// One limb: a position that follows a cubic path of up to 128 points out
// from its base point and back.
struct LimbRecord {
  static constexpr uint32_t kControlWords = 8;
  static constexpr uint32_t kSettleWords = 16;
  static constexpr uint32_t kPathPoints = 128;
  // The path's room: the 128 points and the overrun of a frame's last batch
  // up to the end of the record.
  static constexpr uint32_t kPathRoom = 250;

  be<uint32_t> hold_a;  // 1 from arrival until the retract shot starts
  be<uint32_t> hold_b;
  be<int32_t> x, y;  // 16.16
  uint8_t owner_owned_16[16];
  be<int32_t> word_32;
  uint8_t owner_owned_36[4];
  be<int32_t> settle_word;  // copied into the sixteen words below on arrival
  be<int32_t> settled[kSettleWords];
  be<uint32_t> heading;        // on arrival
  be<int32_t> base_x, base_y;  // whole pixels
  uint8_t owner_owned_120[52];
  be<int32_t> busy;                     // 2 while the limb holds at the end of its reach
  be<int32_t> controls[kControlWords];  // P0 to P3 as (x, y): whole pixels plus 512
  be<int32_t> arrival_word;
  be<int32_t> path[kPathRoom][2];  // offsets from the base point, 16.16
  uint8_t owner_owned_2212[4];
};
XRT_CHECK_OFFSET(LimbRecord, x, 8);
XRT_CHECK_OFFSET(LimbRecord, word_32, 32);
XRT_CHECK_OFFSET(LimbRecord, settle_word, 40);
XRT_CHECK_OFFSET(LimbRecord, settled, 44);
XRT_CHECK_OFFSET(LimbRecord, heading, 108);
XRT_CHECK_OFFSET(LimbRecord, base_x, 112);
XRT_CHECK_OFFSET(LimbRecord, busy, 172);
XRT_CHECK_OFFSET(LimbRecord, controls, 176);
XRT_CHECK_OFFSET(LimbRecord, arrival_word, 208);
XRT_CHECK_OFFSET(LimbRecord, path, 212);
XRT_CHECK_SIZE(LimbRecord, 2216);

// A 48-byte record of the array at work +80: a position, and for the
// records 5 to 9 a level counter with its state word.
struct ShortRampRecord {
  be<int32_t> level;
  uint8_t owner_owned_4[8];
  be<int32_t> x, y;
  uint8_t owner_owned_20[24];
  be<int32_t> state;
};
XRT_CHECK_OFFSET(ShortRampRecord, x, 12);
XRT_CHECK_OFFSET(ShortRampRecord, state, 44);
XRT_CHECK_SIZE(ShortRampRecord, 48);

// A part's words (0 left, 1 right), 804 bytes apart from the start of the
// work area. The tasks that hold a part by address hold its word +76.
struct CompositePart {
  static constexpr uint32_t kHeld = 76;

  uint8_t others_0[72];
  be<int32_t> word_72;
  be<int32_t> ready;  // 1 once its spark run ended: the part may swing
  be<int32_t> sparked;
  be<int32_t> x, y;
  be<int32_t> offset_x, offset_y;  // from its ramp record's position
  uint8_t others_100[20];
  // The part's own motion: a mode, a state, a target point and a step.
  be<int32_t> motion_mode;
  be<int32_t> motion_state;
  be<int32_t> target_x, target_y;
  uint8_t others_136[4];
  be<int32_t> motion_step;
  uint8_t others_144[20];
  be<int32_t> turn_angle;  // 0..511
  be<int32_t> swing_flag;  // 1 while swung or turned
  uint8_t others_172[8];
  be<int32_t> step;           // 7 .. 15 through a spark run
  be<uint32_t> control_task;  // the handle of the task that drives the part
  be<int32_t> word_188;
  be<int32_t> saved_angle;
  uint8_t others_196[4];
  be<int32_t> pulse;
  be<int32_t> pulse_word;
  be<int32_t> run_words[48];  // cleared as a spark run starts
  uint8_t others_400[4];
  be<int32_t> copies[4];  // the position twice, as x, y, x, y
  be<int32_t> words_420[3];
  uint8_t others_432[372];

  // The part a task holds by the address of its word +76.
  static gp<CompositePart> Held(uint32_t address) { return gp<CompositePart>(address - kHeld); }
};
XRT_CHECK_OFFSET(CompositePart, word_72, 72);
XRT_CHECK_OFFSET(CompositePart, ready, CompositePart::kHeld);
XRT_CHECK_OFFSET(CompositePart, sparked, 80);
XRT_CHECK_OFFSET(CompositePart, x, 84);
XRT_CHECK_OFFSET(CompositePart, offset_x, 92);
XRT_CHECK_OFFSET(CompositePart, motion_mode, 120);
XRT_CHECK_OFFSET(CompositePart, target_y, 132);
XRT_CHECK_OFFSET(CompositePart, motion_step, 140);
XRT_CHECK_OFFSET(CompositePart, turn_angle, 164);
XRT_CHECK_OFFSET(CompositePart, step, 180);
XRT_CHECK_OFFSET(CompositePart, control_task, 184);
XRT_CHECK_OFFSET(CompositePart, saved_angle, 192);
XRT_CHECK_OFFSET(CompositePart, pulse, 200);
XRT_CHECK_OFFSET(CompositePart, run_words, 208);
XRT_CHECK_OFFSET(CompositePart, copies, 404);
XRT_CHECK_OFFSET(CompositePart, words_420, 420);
XRT_CHECK_SIZE(CompositePart, 804);

// One of the four sub-objects whose offset pair sweeps out along an arc.
struct SweptRecord {
  uint8_t owner_owned_0[28];
  be<int32_t> phase;  // 0 .. 128
  be<int32_t> offset_x, offset_y;
  uint8_t owner_owned_40[248];
};
XRT_CHECK_OFFSET(SweptRecord, phase, 28);
XRT_CHECK_SIZE(SweptRecord, 288);

// A 60-byte point record that a homing task flies.
struct HomingPointRecord {
  uint8_t owner_owned_0[48];
  be<int32_t> x, y;
  be<int16_t> speed;
  be<uint16_t> heading;
};
XRT_CHECK_OFFSET(HomingPointRecord, speed, 56);
XRT_CHECK_SIZE(HomingPointRecord, 60);

// An emitter's position, 88 bytes apart.
struct CompositeEmitter {
  be<int32_t> x, y;
};

// The block of a part's spark run, filled by the part's control starter.
struct PartSparkBlock {
  be<int32_t> phase;
  be<uint32_t> part;  // 0 left, 1 right
  be<int32_t> countdown;
  be<int32_t> reload;
  uint8_t spark_owned_16[80];
};
XRT_CHECK_SIZE(PartSparkBlock, 96);

// The words of the work area that the tasks use.
class LargeComposite {
 public:
  static constexpr uint32_t kLimbs = 8;
  static constexpr uint32_t kStepCounters = 8;
  static constexpr uint32_t kEmitters = 4;
  static constexpr uint32_t kPartStride = 804;
  static constexpr uint32_t kPoints = 728, kLimbRecords = 1692, kShortRecords = 80;
  static constexpr uint32_t kArcAngle = 1684, kFadeLevelB = 3816, kFadeColourB = 3820;
  static constexpr uint32_t kPairSerialsB = 19420, kPairSerialsA = 19428;
  static constexpr uint32_t kSwept = 27900, kPhase = 31768, kRamps = 33020;
  static constexpr uint32_t kLeftBurstPoint = 34456, kRightBurstPoint = 34600;
  static constexpr uint32_t kEffectLevel = offsetof(ThreePhaseCoreWork, effect_level);
  static constexpr uint32_t kEffectColour = offsetof(ThreePhaseCoreWork, effect_colour);
  static constexpr uint32_t kFadeLevelA = kEffectLevel;

  explicit LargeComposite(uint32_t address) : address_(address) {}
  static LargeComposite Of(gp<ObjectRecord> object) { return LargeComposite(object->work_address); }
  static LargeComposite Of(uint32_t object) { return Of(gp<ObjectRecord>(object)); }
  uint32_t address() const { return address_; }

  template <typename T = be<int32_t>>
  gp<T> At(uint32_t offset) const {
    return gp<T>(address_ + offset);
  }

  gp<ThreePhaseCoreWork> core() const { return gp<ThreePhaseCoreWork>(address_); }
  be<uint32_t>& object() const { return core()->object; }
  be<int32_t>& x() const { return core()->x; }
  be<int32_t>& y() const { return core()->y; }
  be<uint32_t>& task_manager() const { return core()->task_manager; }
  be<uint32_t>& mode() const { return core()->mode; }
  be<int32_t>& layer() const { return Word<int32_t>(44); }
  be<int32_t>& drift_speed() const { return Word<int32_t>(48); }
  be<int32_t>& drift_heading() const { return Word<int32_t>(52); }

  gp<CompositePart> part(uint32_t p) const { return At<CompositePart>(kPartStride * p); }
  be<int32_t>& arc_base_angle() const { return Word<int32_t>(kArcAngle); }
  gp<HomingPointRecord> point(uint32_t k) const {
    return At<HomingPointRecord>(kPoints + sizeof(HomingPointRecord) * k);
  }
  gp<ShortRampRecord> short_record(uint32_t k) const {
    return At<ShortRampRecord>(kShortRecords + sizeof(ShortRampRecord) * k);
  }
  gp<LimbRecord> limb(uint32_t k) const { return At<LimbRecord>(kLimbRecords + sizeof(LimbRecord) * k); }
  // The two offset pairs the deployment sets (x, y each, 16.16).
  be<int32_t>& wing_offset(uint32_t i) const { return Word<int32_t>(19452 + 4 * i); }
  gp<SweptRecord> swept(uint32_t j) const { return At<SweptRecord>(kSwept + sizeof(SweptRecord) * j); }
  be<int32_t>& launch_flag() const { return Word<int32_t>(30272); }
  be<int32_t>& drift_steps() const { return Word<int32_t>(31700); }
  // The phase word: 1 launching, 2 afterwards, 3 while a thrown side's part turns.
  be<int32_t>& phase() const { return Word<int32_t>(kPhase); }
  // The launch phase's step counter k: the level and state words of an
  // 88-byte ramp record.
  gp<LevelRampRecord> step_counter(uint32_t k) const {
    return At<LevelRampRecord>(31788 + sizeof(LevelRampRecord) * k);
  }
  gp<CompositeEmitter> emitter(uint32_t i) const { return At<CompositeEmitter>(32680 + 88 * i); }
  gp<LevelRampRecord> ramp(uint32_t r) const { return At<LevelRampRecord>(kRamps + sizeof(LevelRampRecord) * r); }
  be<int32_t>& drift_x() const { return core()->spawn_words[0]; }
  be<int32_t>& drift_y() const { return core()->spawn_words[1]; }
  // Hit group j's entry.
  be<uint32_t>& hit_group(uint32_t j) const { return core()->blocks[j].entry; }
  // The colour effect's level and colour, handed to its task by address.
  be<int32_t>& effect_level() const { return core()->effect_level; }
  be<uint32_t>& effect_colour() const { return core()->effect_colour; }
  uint32_t effect_level_address() const { return address_ + kEffectLevel; }
  uint32_t effect_colour_address() const { return address_ + kEffectColour; }
  // The phase-change word, cleared as the launch ends.
  be<uint32_t>& launch_word() const { return core()->phase_change; }
  // Target link record j: a flag (1 = link) and the four words handed on;
  // unshifted, the core's defeat request j.
  be<uint32_t>& link(uint32_t j, uint32_t word) const {
    return Word<uint32_t>(offsetof(ThreePhaseCoreWork, requests) + Build().composite_link_shift +
                          sizeof(DefeatRequest) * j + 4 * word);
  }
  be<int32_t>& spawn_serial() const { return Late(35232); }
  be<int32_t>& deploy_word() const { return Late(35236); }
  be<int32_t>& formation_word() const {
    return Late(ThreePhaseCoreWork::kLateWords + offsetof(ThreePhaseCoreLateWords, formation_mode));
  }
  // 1 while the limbs are deployed: the core's signal word.
  be<int32_t>& deployed() const {
    return Late(ThreePhaseCoreWork::kLateWords + offsetof(ThreePhaseCoreLateWords, signal));
  }
  // The attack cycles' words: a word the sequencer clears as it starts, the
  // count of finished passes (4 bytes later together with the late words),
  // the word the pair attacks' cover volley clears, and the sweep counter.
  be<int32_t>& cycle_word() const { return Word<int32_t>(35040); }
  be<int32_t>& pass_counter() const { return Late(35220); }
  be<int32_t>& cover_word() const { return Late(35240); }
  be<int32_t>& sweep_counter() const { return Late(50660); }

 private:
  template <typename T>
  be<T>& Word(uint32_t offset) const {
    return *gp<be<T>>(address_ + offset);
  }
  be<int32_t>& Late(uint32_t offset) const { return Word<int32_t>(offset + Build().composite_late_shift); }

  uint32_t address_;
};

}  // namespace orvane::module
