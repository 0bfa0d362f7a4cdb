#pragma once
// The records of the large composite's work area that its level ramps,
// part motion, spark, throw, spray and fade tasks step: the 88-byte ramp
// records and the 48-byte records beside them, the two parts' words, the
// four swept sub-objects, the point records and the limbs' busy words.
//
// A ramp claims its record by writing the record's state word; its worker
// runs only while the state is still the one it needs, so the newest
// starter on a record wins.

#include <cstddef>
#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// A level counter with its state word, 88 bytes: the composite's eight at
// +33,020 and those of other owners further down the work area.
struct LevelRampRecord {
  be<int32_t> level;
  uint8_t owner_4[8];
  be<int32_t> x, y;  // 16.16
  uint8_t owner_20[28];
  be<int32_t> scale_a, scale_b;  // reset to 256 by the ramps that end on them
  uint8_t owner_56[12];
  be<int32_t> state;   // 0 idle, 1 or 2 a ramp running, 3 fully up
  be<int32_t> thrown;  // 1 once a throw of the record ended
  be<int32_t> held;    // set by the starters of the scaled ramps
  uint8_t owner_80[8];
};
XRT_CHECK_OFFSET(LevelRampRecord, x, 12);
XRT_CHECK_OFFSET(LevelRampRecord, scale_a, 48);
XRT_CHECK_OFFSET(LevelRampRecord, state, 68);
XRT_CHECK_OFFSET(LevelRampRecord, thrown, 72);
XRT_CHECK_OFFSET(LevelRampRecord, held, 76);
XRT_CHECK_SIZE(LevelRampRecord, 88);

// A 48-byte record of the array at work +80: a position, and for the
// records 5 to 9 a level counter with its state word.
struct ShortRampRecord {
  be<int32_t> level;
  uint8_t owner_4[8];
  be<int32_t> x, y;
  uint8_t owner_20[24];
  be<int32_t> state;
};
XRT_CHECK_OFFSET(ShortRampRecord, x, 12);
XRT_CHECK_OFFSET(ShortRampRecord, state, 44);
XRT_CHECK_SIZE(ShortRampRecord, 48);

// The words of one of the composite's two parts (0 left, 1 right), from
// work +76 + 804 p.
struct CompositePart {
  be<int32_t> ready;  // 1 once its spark run ended
  be<int32_t> sparked;
  be<int32_t> x, y;
  uint8_t owner_16[28];
  be<int32_t> motion_mode;
  be<int32_t> motion_word;
  be<int32_t> target_x, target_y;
  uint8_t owner_60[4];
  be<int32_t> motion_word_140;
  uint8_t owner_68[20];
  be<int32_t> angle;  // 0..511
  be<int32_t> turn_flag;
  uint8_t owner_96[8];
  be<int32_t> step;    // 7 .. 15 through a spark run
  be<int32_t> driver;  // the handle of the task that drives the part
  be<int32_t> word_188;
  be<int32_t> saved_angle;
  uint8_t owner_120[12];
  be<int32_t> run_words[48];  // cleared as a spark run starts
  uint8_t owner_324[4];
  be<int32_t> copies[4];  // the position twice, as x, y, x, y
  be<int32_t> words_420[3];
  uint8_t owner_356[448];
};
XRT_CHECK_OFFSET(CompositePart, motion_mode, 44);
XRT_CHECK_OFFSET(CompositePart, motion_word_140, 64);
XRT_CHECK_OFFSET(CompositePart, angle, 88);
XRT_CHECK_OFFSET(CompositePart, step, 104);
XRT_CHECK_OFFSET(CompositePart, saved_angle, 116);
XRT_CHECK_OFFSET(CompositePart, run_words, 132);
XRT_CHECK_OFFSET(CompositePart, copies, 328);
XRT_CHECK_OFFSET(CompositePart, words_420, 344);
XRT_CHECK_SIZE(CompositePart, 804);

// One of the four sub-objects whose offset pair sweeps out along an arc.
struct SweptRecord {
  uint8_t owner_0[28];
  be<int32_t> phase;  // 0 .. 128
  be<int32_t> offset_x, offset_y;
  uint8_t owner_40[248];
};
XRT_CHECK_OFFSET(SweptRecord, phase, 28);
XRT_CHECK_SIZE(SweptRecord, 288);

// A 60-byte point record that a homing task flies.
struct HomingPointRecord {
  uint8_t owner_0[48];
  be<int32_t> x, y;
  be<int16_t> speed;
  be<uint16_t> heading;
};
XRT_CHECK_OFFSET(HomingPointRecord, speed, 56);
XRT_CHECK_SIZE(HomingPointRecord, 60);

// The busy word of a limb, the only word of it these tasks touch.
struct LimbBusyWords {
  uint8_t owner_0[172];
  be<int32_t> busy;
  uint8_t owner_176[2040];
};
XRT_CHECK_SIZE(LimbBusyWords, 2216);

// The composite's work area as these tasks see it.
class CompositeWork {
 public:
  static constexpr uint32_t kParts = 76, kPartStride = 804;
  static constexpr uint32_t kPoints = 728, kLimbs = 1692, kShortRecords = 80;
  static constexpr uint32_t kArcAngle = 1684, kFadeLevelB = 3816, kFadeColourB = 3820;
  static constexpr uint32_t kPairSerialsB = 19420, kPairSerialsA = 19428;
  static constexpr uint32_t kSwept = 27900, kPhase = 31768, kRamps = 33020;
  static constexpr uint32_t kLeftBurstPoint = 34456, kRightBurstPoint = 34600, kFadeLevelA = 35028;

  explicit CompositeWork(uint32_t address) : address_(address) {}
  static CompositeWork Of(uint32_t object) { return CompositeWork(gp<ObjectRecord>(object)->work_address); }
  uint32_t address() const { return address_; }

  template <typename T = be<int32_t>>
  gp<T> At(uint32_t offset) const {
    return gp<T>(address_ + offset);
  }
  gp<LevelRampRecord> ramp(uint32_t r) const { return At<LevelRampRecord>(kRamps + sizeof(LevelRampRecord) * r); }
  gp<CompositePart> part(uint32_t p) const { return At<CompositePart>(kParts + kPartStride * p); }
  gp<SweptRecord> swept(uint32_t j) const { return At<SweptRecord>(kSwept + sizeof(SweptRecord) * j); }
  gp<HomingPointRecord> point(uint32_t k) const {
    return At<HomingPointRecord>(kPoints + sizeof(HomingPointRecord) * k);
  }
  gp<LimbBusyWords> limb(uint32_t k) const { return At<LimbBusyWords>(kLimbs + sizeof(LimbBusyWords) * k); }
  gp<ShortRampRecord> short_record(uint32_t k) const {
    return At<ShortRampRecord>(kShortRecords + sizeof(ShortRampRecord) * k);
  }

 private:
  uint32_t address_;
};

}  // namespace orvane::module
