#pragma once
// The work area that the large composite enemies share with the task
// routines of their battle phases: the header, the part records, the limbs,
// the level ramp records and the words the phase tasks drive. The part
// records lie 804 bytes apart from the start of the area, so part 0's words
// share the header's record; a part's word +876 is the next part's +72.
//
// In the first character's normal-style module the words from +35,232 on
// lie 4 bytes later and the target link records 12 bytes later (the
// build descriptor's `composite_late_shift` and `composite_link_shift`).

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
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

// A level counter with the state word of the ramp that drives it.
struct LevelRampRecord {
  be<int32_t> level;
  uint8_t owner_owned_4[8];
  be<int32_t> x, y;
  uint8_t owner_owned_20[28];
  be<int32_t> word_48;
  be<int32_t> angle;
  uint8_t owner_owned_56[8];
  be<int32_t> flag;
  be<int32_t> state;
  be<int32_t> word_72;
  be<int32_t> word_76;
  uint8_t owner_owned_80[8];
};
XRT_CHECK_OFFSET(LevelRampRecord, x, 12);
XRT_CHECK_OFFSET(LevelRampRecord, word_48, 48);
XRT_CHECK_OFFSET(LevelRampRecord, flag, 64);
XRT_CHECK_OFFSET(LevelRampRecord, state, 68);
XRT_CHECK_OFFSET(LevelRampRecord, word_76, 76);
XRT_CHECK_SIZE(LevelRampRecord, 88);

// A part's words, 804 bytes apart from the start of the work area.
struct CompositePart {
  uint8_t others_0[72];
  be<int32_t> word_72;
  be<int32_t> ready;  // 1 once the part may swing
  uint8_t others_80[4];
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
  be<int32_t> turn_angle;
  be<int32_t> swing_flag;  // 1 while swung
  uint8_t others_172[12];
  be<uint32_t> control_task;  // the handle of the task that controls the part
  uint8_t others_188[12];
  be<int32_t> pulse;
  be<int32_t> pulse_word;
  uint8_t others_208[596];
};
XRT_CHECK_OFFSET(CompositePart, ready, 76);
XRT_CHECK_OFFSET(CompositePart, x, 84);
XRT_CHECK_OFFSET(CompositePart, offset_x, 92);
XRT_CHECK_OFFSET(CompositePart, motion_mode, 120);
XRT_CHECK_OFFSET(CompositePart, target_y, 132);
XRT_CHECK_OFFSET(CompositePart, motion_step, 140);
XRT_CHECK_OFFSET(CompositePart, turn_angle, 164);
XRT_CHECK_OFFSET(CompositePart, control_task, 184);
XRT_CHECK_OFFSET(CompositePart, pulse, 200);
XRT_CHECK_SIZE(CompositePart, 804);

// A step counter of the launch phase, 88 bytes apart.
struct CompositeStepCounter {
  be<int32_t> counter;
  uint8_t others_4[64];
  be<int32_t> flag;
  uint8_t others_72[16];
};
XRT_CHECK_OFFSET(CompositeStepCounter, flag, 68);
XRT_CHECK_SIZE(CompositeStepCounter, 88);

// An emitter's position, 88 bytes apart.
struct CompositeEmitter {
  be<int32_t> x, y;
};

// The words of the work area that the phase tasks use.
class LargeComposite {
 public:
  static constexpr uint32_t kLimbs = 8;
  static constexpr uint32_t kStepCounters = 8;
  static constexpr uint32_t kEmitters = 4;
  static constexpr uint32_t kEffectLevel = 35028;
  static constexpr uint32_t kEffectColour = 35032;

  explicit LargeComposite(uint32_t address) : address_(address) {}
  static LargeComposite Of(gp<ObjectRecord> object) { return LargeComposite(object->work_address); }
  uint32_t address() const { return address_; }

  be<uint32_t>& object() const { return At<uint32_t>(0); }
  be<int32_t>& x() const { return At<int32_t>(8); }
  be<int32_t>& y() const { return At<int32_t>(12); }
  be<uint32_t>& task_manager() const { return At<uint32_t>(36); }
  be<int32_t>& mode() const { return At<int32_t>(40); }
  be<int32_t>& layer() const { return At<int32_t>(44); }
  be<int32_t>& drift_speed() const { return At<int32_t>(48); }
  be<int32_t>& drift_heading() const { return At<int32_t>(52); }

  gp<CompositePart> part(uint32_t p) const { return gp<CompositePart>(address_ + 804 * p); }
  be<int32_t>& arc_base_angle() const { return At<int32_t>(1684); }
  gp<LimbRecord> limb(uint32_t k) const { return gp<LimbRecord>(address_ + 1692 + sizeof(LimbRecord) * k); }
  // The two offset pairs the deployment sets (x, y each, 16.16).
  be<int32_t>& wing_offset(uint32_t i) const { return At<int32_t>(19452 + 4 * i); }
  be<int32_t>& launch_flag() const { return At<int32_t>(30272); }
  be<int32_t>& drift_steps() const { return At<int32_t>(31700); }
  be<int32_t>& launch_phase() const { return At<int32_t>(31768); }  // 1 launching, 2 afterwards
  gp<CompositeStepCounter> step_counter(uint32_t k) const {
    return gp<CompositeStepCounter>(address_ + 31788 + sizeof(CompositeStepCounter) * k);
  }
  gp<CompositeEmitter> emitter(uint32_t i) const { return gp<CompositeEmitter>(address_ + 32680 + 88 * i); }
  gp<LevelRampRecord> ramp(uint32_t r) const {
    return gp<LevelRampRecord>(address_ + 33020 + sizeof(LevelRampRecord) * r);
  }
  be<int32_t>& drift_x() const { return At<int32_t>(34300); }
  be<int32_t>& drift_y() const { return At<int32_t>(34304); }
  // Hit group j's pointer.
  be<uint32_t>& hit_group(uint32_t j) const { return At<uint32_t>(34308 + 144 * j); }
  // The colour effect's level and colour, handed to its task by address.
  be<int32_t>& effect_level() const { return At<int32_t>(kEffectLevel); }
  be<uint32_t>& effect_colour() const { return At<uint32_t>(kEffectColour); }
  uint32_t effect_level_address() const { return address_ + kEffectLevel; }
  uint32_t effect_colour_address() const { return address_ + kEffectColour; }
  be<int32_t>& launch_word() const { return At<int32_t>(35040); }
  // Target link record j: a flag (1 = link) and the four words handed on.
  be<uint32_t>& link(uint32_t j, uint32_t word) const {
    return At<uint32_t>(35136 + Build().composite_link_shift + 20 * j + 4 * word);
  }
  be<int32_t>& spawn_serial() const { return Late(35232); }
  be<int32_t>& deploy_word() const { return Late(35236); }
  be<int32_t>& formation_word() const { return Late(35240); }
  be<int32_t>& deployed() const { return Late(35244); }  // 1 while the limbs are deployed

 private:
  template <typename T>
  be<T>& At(uint32_t offset) const {
    return *gp<be<T>>(address_ + offset);
  }
  be<int32_t>& Late(uint32_t offset) const { return At<int32_t>(offset + Build().composite_late_shift); }

  uint32_t address_;
};

}  // namespace orvane::module
