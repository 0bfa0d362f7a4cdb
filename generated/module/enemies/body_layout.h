#pragma once
// The composite body's work area and the steps its layout shares.
//
// A large composite enemy is one body with many dependent pieces: four
// anchors, 37 wave segments with five frames of history, 40 part records
// (animation timers, two turrets, two arm joints, two tentacle bases), two
// arms, eight tentacles and a 72-frame trail of the body position. None of
// them moves by itself: once per frame the body's main task calls
// MoveBodyAndLayout, which moves the body and the anchors and then advances
// every piece by one frame (BodyLayoutStep). The owner's routines set the
// state words that pick the sections and read the results.
//
// Positions are 16.16 words; angles run 512 to the turn. A speed or length
// is multiplied by a sine-table entry without a shift, which gives the 16.16
// offset.

#include <cstdint>

#include "generated/module/enemies/unit_parts.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// A wave entry's angle and y; the owner keeps the rest of its 48 bytes.
struct BodyWave {
  be<int32_t> angle;
  uint8_t owner_owned_4[4];
  be<int32_t> y;
};
XRT_CHECK_SIZE(BodyWave, 12);
inline constexpr uint32_t kBodyWaveStride = 48;

// One of the two arms: a hand that moves by its own speed and heading, can
// be sent to a point and back (the reach states), aims at the player and is
// drawn as a chain of four points with their last six positions.
struct ArmRecord {
  static constexpr uint32_t kChainPoints = 4;  // shoulder, two elbows, hand
  static constexpr uint32_t kHistory = 6;
  static constexpr uint32_t kWaves = 9;

  be<int32_t> active;  // 1: the arm aims, its elbows settle, its reach runs
  be<int32_t> chain;   // 1: the link chain is computed
  be<int32_t> hand_x, hand_y;
  be<int32_t> shoulder_dx, shoulder_dy;  // from the joint's position
  uint8_t owner_owned_24[16];
  be<int32_t> heading;
  be<int32_t> speed;
  be<int32_t> reach_state;         // 0 to 6; 7 and above: the reach does nothing
  be<int32_t> target_x, target_y;  // stage x, y
  be<int32_t> speed_step;
  be<int32_t> reach_index;  // into ArmReachTable
  be<int32_t> half_distance;
  be<int32_t> countdown;
  be<int32_t> reload;
  be<int32_t> saved_x, saved_y;  // stage x, y
  be<int32_t> aim;
  be<int32_t> aim_hold;  // not 0: the layout does not aim the arm
  uint8_t owner_owned_96[16];
  be<int32_t> push_speed;
  be<int32_t> push_heading;
  be<int32_t> push_decay;  // per frame; 0 means 3
  uint8_t owner_owned_124[8];
  be<int32_t> history[kChainPoints][kHistory][2];  // whole pixels; slot 0 this frame
  be<int32_t> links;                               // half the shoulder-to-hand distance, at most 9
  be<int32_t> elbow[2][2];
  be<int32_t> settled[2];
  be<int32_t> elbow_mode;        // 0, 1 loose (1 also places them), 2 on the line
  be<int32_t> hand_dx, hand_dy;  // from the shoulder, captured by reach state 5
  be<int32_t> retraction;        // in 128ths, applied by reach state 6
  uint8_t waves_and_owner_owned[432];
  be<int32_t> word_800;

  // Wave entry e (0 to 8), 48 bytes apart: the last one runs into the
  // record's final words.
  BodyWave& wave(uint32_t e) { return *reinterpret_cast<BodyWave*>(waves_and_owner_owned + 28 + kBodyWaveStride * e); }
};
XRT_CHECK_OFFSET(ArmRecord, heading, 40);
XRT_CHECK_OFFSET(ArmRecord, reach_state, 48);
XRT_CHECK_OFFSET(ArmRecord, aim, 88);
XRT_CHECK_OFFSET(ArmRecord, push_speed, 112);
XRT_CHECK_OFFSET(ArmRecord, history, 132);
XRT_CHECK_OFFSET(ArmRecord, links, 324);
XRT_CHECK_OFFSET(ArmRecord, settled, 344);
XRT_CHECK_OFFSET(ArmRecord, retraction, 364);
XRT_CHECK_OFFSET(ArmRecord, word_800, 800);
XRT_CHECK_SIZE(ArmRecord, 804);

// One of the eight tentacles: its tip steers toward a point in front of its
// root on a tentacle base and it is described by four control points.
struct TentacleRecord {
  static constexpr uint32_t kWaves = 16;
  enum Extension : int32_t { kFree = 0, kGrowing = 2, kGrown = 3, kShrinking = 4 };

  be<int32_t> retract_words[2];  // cleared once the tentacle has shrunk away
  be<int32_t> tip_x, tip_y;
  uint8_t owner_owned_16[16];
  be<int32_t> heading;
  be<int32_t> speed;   // 1 to 16
  be<int32_t> facing;  // set by the owner
  uint8_t owner_owned_44[68];
  be<int32_t> control[4][2];  // whole pixels: root, two control points, tip
  be<int32_t> links;          // half the root-to-tip distance, at most 14
  be<int32_t> wobble_a[2];
  be<int32_t> wobble_b[2];
  be<int32_t> phase_a, phase_b;
  be<int32_t> extension_state;
  uint8_t owner_owned_176[32];
  be<int32_t> extension;  // 0 to 128
  uint8_t owner_owned_212[1196];
  uint8_t waves_and_owner_owned[808];

  BodyWave& wave(uint32_t e) { return *reinterpret_cast<BodyWave*>(waves_and_owner_owned + kBodyWaveStride * e); }
};
XRT_CHECK_OFFSET(TentacleRecord, heading, 32);
XRT_CHECK_OFFSET(TentacleRecord, control, 112);
XRT_CHECK_OFFSET(TentacleRecord, links, 144);
XRT_CHECK_OFFSET(TentacleRecord, phase_a, 164);
XRT_CHECK_OFFSET(TentacleRecord, extension_state, 172);
XRT_CHECK_OFFSET(TentacleRecord, extension, 208);
XRT_CHECK_OFFSET(TentacleRecord, waves_and_owner_owned, 1408);
XRT_CHECK_SIZE(TentacleRecord, 2216);

// A wave segment: the current state and those of the five frames before.
struct SegmentRecord {
  struct Slot {
    uint8_t owner_owned_0[28];
    be<int32_t> angle;
    be<int32_t> x, y;
    uint8_t owner_owned_40[8];
  };
  static constexpr uint32_t kSlots = 6;
  Slot slots[kSlots];
};
XRT_CHECK_OFFSET(SegmentRecord::Slot, angle, 28);
XRT_CHECK_SIZE(SegmentRecord, 288);

struct BodyWork {
  static constexpr uint32_t kAnchors = 4;
  static constexpr uint32_t kSegments = 37;
  static constexpr uint32_t kParts = 40;
  static constexpr uint32_t kTrail = 72;
  static constexpr uint32_t kArms = 2;
  static constexpr uint32_t kTentacles = 8;

  be<uint32_t> owner;  // the ObjectRecord
  uint8_t owner_owned_4[4];
  be<int32_t> x, y;
  uint8_t owner_owned_16[12];
  be<int32_t> speed;
  be<int32_t> heading;
  be<uint32_t> task_manager;
  uint8_t owner_owned_40[4];
  be<int32_t> layer;          // the scroll layer the body follows
  be<int32_t> impulse_speed;  // on top of the speed, lowered by 2 a frame
  be<int32_t> impulse_heading;
  be<int32_t> screen_targets;  // not 0: wander targets are screen x
  uint8_t owner_owned_60[16];
  ArmRecord arms[kArms];
  be<int32_t> joint_base;
  be<int32_t> timer_35_runs;
  TentacleRecord tentacles[kTentacles];
  uint8_t owner_owned_19420[16];
  be<int32_t> anchor_pos[kAnchors][2];
  be<int32_t> anchor_heading[kAnchors];
  be<int32_t> anchor_speed[kAnchors];  // 0: the anchor stands
  be<int32_t> anchor_impulse[kAnchors];
  be<int32_t> anchor_impulse_heading[kAnchors];
  uint8_t owner_owned_19532[16];
  SegmentRecord segments[kSegments];
  UnitPartRecord parts[kParts];
  be<int32_t> trail[kTrail][2];  // entry n: the body's position n frames ago

  // The body's stage (1, 2 or 3): part record 17's state word.
  int32_t stage() const { return parts[17].anim_state.get(); }
};
XRT_CHECK_OFFSET(BodyWork, speed, 28);
XRT_CHECK_OFFSET(BodyWork, layer, 44);
XRT_CHECK_OFFSET(BodyWork, arms, 76);
XRT_CHECK_OFFSET(BodyWork, joint_base, 1684);
XRT_CHECK_OFFSET(BodyWork, tentacles, 1692);
XRT_CHECK_OFFSET(BodyWork, anchor_pos, 19436);
XRT_CHECK_OFFSET(BodyWork, anchor_heading, 19468);
XRT_CHECK_OFFSET(BodyWork, anchor_impulse_heading, 19516);
XRT_CHECK_OFFSET(BodyWork, segments, 19548);
XRT_CHECK_OFFSET(BodyWork, parts, 30204);
XRT_CHECK_OFFSET(BodyWork, trail, 33724);
XRT_CHECK_SIZE(BodyWork, 34300);

// The body's part records by role.
enum BodyPart : uint32_t {
  kBodyTurretPhase = 0,  // state 0: turrets, early timers and the first waves run
  kBodyTurretA = 1,
  kBodyTurretB = 2,
  kBodyStage = 17,
  kBodyJoint = 32,  // 32, 33: the arms' joints
  kBodyTimer35 = 35,
  kBodyTentacleBase = 38,  // 38, 39; 38's state also switches the tentacles
};

// An entry of the reach and travel tables: frames between two speed changes
// less one, and the speed change.
struct SpeedRampEntry {
  be<int32_t> reload;
  be<int32_t> step;
};
XRT_CHECK_SIZE(SpeedRampEntry, 8);

// The products of a length with the sine and cosine of an angle.
inline int32_t SinTimes(const GuestContext& c, uint32_t angle, int32_t length) {
  return MulWrap(Sine(c, angle), length);
}
inline int32_t CosTimes(const GuestContext& c, uint32_t angle, int32_t length) {
  return MulWrap(Sine(c, angle + 128), length);
}
// Moves (x, y) by `speed` along `angle`.
inline void MoveAlong(const GuestContext& c, be<int32_t>& x, be<int32_t>& y, uint32_t angle, int32_t speed) {
  x = AddWrap(x.get(), SinTimes(c, angle, speed));
  y = AddWrap(y.get(), CosTimes(c, angle, speed));
}
// A limb's four control points in whole pixels: its root (x0, y0), two
// inner points `r1` and `r2` out from the root along `angle` (each product
// with the table divided by 65,536 toward zero) and its end (x3, y3).
inline void LayLimbPoints(const GuestContext& c, be<int32_t> (&points)[4][2], int32_t x0, int32_t y0, int32_t x3,
                          int32_t y3, uint32_t angle, int32_t r1, int32_t r2) {
  const int32_t laid[4][2] = {
      {x0, y0},
      {AddWrap(x0, SinTimes(c, angle, r1) / 0x10000), AddWrap(y0, CosTimes(c, angle, r1) / 0x10000)},
      {AddWrap(x0, SinTimes(c, angle, r2) / 0x10000), AddWrap(y0, CosTimes(c, angle, r2) / 0x10000)},
      {x3, y3},
  };
  for (uint32_t k = 0; k < 4; ++k) {
    points[k][0] = laid[k][0];
    points[k][1] = laid[k][1];
  }
}
// The integer pixel part of a 16.16 value, toward zero.
inline int32_t Pixels(int32_t v) { return v / 65536; }
// A whole-pixel value as 16.16 (the guest's 32-bit product).
inline int32_t FromPixels(int32_t v) { return MulWrap(v, 65536); }

// A wave's angle advances by 8 and its y swings by `amplitude` × cos.
inline void AdvanceBodyWave(const GuestContext& c, be<int32_t>& angle, be<int32_t>& y, int32_t amplitude) {
  const uint32_t a = (static_cast<uint32_t>(angle.get()) + 8) & kAngleMask;
  angle = static_cast<int32_t>(a);
  y = AddWrap(y.get(), CosTimes(c, a, amplitude));
}

// The scroll step of the body's layer (0 while the game is paused) and the
// layer's horizontal offset.
int32_t BodyScrollStep(const GuestContext& c, const BodyWork& w);
int32_t BodyLayerOffset(const GuestContext& c, const BodyWork& w);
// The direction from (x0, y0) to (x1, y1).
uint32_t BodyDirection(GuestContext& c, int32_t x1, int32_t y1, int32_t x0, int32_t y0);
// The aim from (x, y) at the player the owner targets.
uint32_t BodyAim(GuestContext& c, const BodyWork& w, int32_t x, int32_t y);

// The layout step and its arm and tentacle sections.
uint32_t MoveBodyAndLayout(GuestContext& c, gp<BodyWork> w);
void BodyLayoutStep(GuestContext& c, gp<BodyWork> w);
void MoveBodyArms(GuestContext& c, BodyWork& w, int32_t dx);
void StepArmReaches(GuestContext& c, BodyWork& w);
void StepBodyTentacles(GuestContext& c, BodyWork& w, int32_t dx);

// The body's work area, from the owner's work-block descriptor.
gp<BodyWork> BodyWorkOf(gp<ObjectRecord> owner);

}  // namespace orvane::module
