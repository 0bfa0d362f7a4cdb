#pragma once
// Composite bodies A and B: two large enemies that are each one object.
// Their parts are neither objects nor tasks: the work area holds the body's
// position, heading and speed, a trail of its last 72 positions, every
// part's swing with six frames of history, and the parts' frame counters
// and spin angles. The body's main task runs one of its moves each frame;
// every move steps the body first (StepCompositeBodyA / B), which moves it
// and then updates all the rest.

#include <cstdint>

#include "generated/module/module_image.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// One part in one frame; the bodies' frame update touches only the swing
// angle and the two offsets, the unit's other routines own the rest.
struct PartSnapshot {
  uint8_t unit_owned_0[28];
  be<int32_t> swing;     // 512 units a turn
  be<int32_t> offset_x;  // 16.16
  be<int32_t> offset_y;  // 16.16
  uint8_t unit_owned_40[8];
};
XRT_CHECK_OFFSET(PartSnapshot, swing, 28);
XRT_CHECK_OFFSET(PartSnapshot, offset_x, 32);
XRT_CHECK_OFFSET(PartSnapshot, offset_y, 36);
XRT_CHECK_SIZE(PartSnapshot, 48);

// Snapshot 0 is this frame, 1 to 5 the five frames before (1 the latest).
struct PartHistory {
  static constexpr uint32_t kFrames = 6;
  PartSnapshot frame[kFrames];
};
XRT_CHECK_SIZE(PartHistory, 288);

// A part's animation frame (or spin angle), its countdown to the next
// frame and the period it last loaded.
struct PartFrameEntryA {
  be<int32_t> frame;
  be<int32_t> left;
  be<int32_t> period;
  uint8_t unit_owned_12[72];
};
XRT_CHECK_SIZE(PartFrameEntryA, 84);

struct PartFrameEntryB {
  be<int32_t> frame;
  be<int32_t> left;
  be<int32_t> period;
  uint8_t unit_owned_12[56];
  be<int32_t> hold;  // non-zero stops the spin and the first frame link
  uint8_t unit_owned_72[16];
};
XRT_CHECK_OFFSET(PartFrameEntryB, hold, 68);
XRT_CHECK_SIZE(PartFrameEntryB, 88);

struct BodyTrailPoint {
  be<int32_t> x, y;
};
// Entry 0 is the newest position.
struct BodyTrail {
  static constexpr uint32_t kPoints = 72;
  BodyTrailPoint point[kPoints];
};
XRT_CHECK_SIZE(BodyTrail, 576);

struct CompositeBodyA {
  static constexpr uint32_t kGroups = 16;
  static constexpr uint32_t kEntries = 17;
  be<uint32_t> owner;
  uint8_t unit_owned_4[4];
  be<int32_t> x, y;
  uint8_t unit_owned_16[4];
  be<int32_t> speed;
  be<int32_t> heading;
  be<uint32_t> sub_manager;  // where the spin ramp and wobble tasks start
  uint8_t unit_owned_32[4];
  be<int32_t> player;
  be<int32_t> push_speed;
  be<int32_t> push_heading;
  uint8_t unit_owned_48[4];
  be<int32_t> lifted;  // 0 on the ground
  be<int32_t> lift;    // 16.16, the behaviour adds it to y
  uint8_t unit_owned_60[4];
  be<int32_t> hopped;
  uint8_t unit_owned_68[28];
  be<int32_t> spin_speed;
  be<int32_t> spin_target;
  be<int32_t> spin_restart;
  uint8_t unit_owned_108[44];
  PartHistory groups[kGroups];
  PartFrameEntryA entries[kEntries];
  BodyTrail trail;
};
XRT_CHECK_OFFSET(CompositeBodyA, x, 8);
XRT_CHECK_OFFSET(CompositeBodyA, speed, 20);
XRT_CHECK_OFFSET(CompositeBodyA, heading, 24);
XRT_CHECK_OFFSET(CompositeBodyA, sub_manager, 28);
XRT_CHECK_OFFSET(CompositeBodyA, player, 36);
XRT_CHECK_OFFSET(CompositeBodyA, push_speed, 40);
XRT_CHECK_OFFSET(CompositeBodyA, lifted, 52);
XRT_CHECK_OFFSET(CompositeBodyA, lift, 56);
XRT_CHECK_OFFSET(CompositeBodyA, hopped, 64);
XRT_CHECK_OFFSET(CompositeBodyA, spin_speed, 96);
XRT_CHECK_OFFSET(CompositeBodyA, spin_restart, 104);
XRT_CHECK_OFFSET(CompositeBodyA, groups, 152);
XRT_CHECK_OFFSET(CompositeBodyA, entries, 4760);
XRT_CHECK_OFFSET(CompositeBodyA, trail, 6188);
XRT_CHECK_SIZE(CompositeBodyA, 6764);

struct CompositeBodyB {
  static constexpr uint32_t kGroups = 37;
  static constexpr uint32_t kEntries = 43;
  be<uint32_t> owner;
  uint8_t unit_owned_4[4];
  be<int32_t> x, y;
  be<int32_t> speed;
  be<int32_t> heading;
  be<uint32_t> sub_manager;
  uint8_t unit_owned_28[4];
  be<int32_t> player;
  be<int32_t> push_speed;
  be<int32_t> push_heading;
  be<int32_t> offset_moving;   // set by the first push until the offset is back at 0
  be<int32_t> return_heading;  // from the offset's end back to 0
  be<int32_t> fixed_target;    // 0: targets are taken off the player's offset
  uint8_t unit_owned_56[16];
  be<int32_t> spin_speed;
  be<int32_t> spin_target;
  be<int32_t> spin_restart;
  uint8_t unit_owned_84[16];
  be<int32_t> offset_x, offset_y;
  be<int32_t> drift_heading;
  be<int32_t> drift_speed;
  be<int32_t> push2_speed;
  be<int32_t> push2_heading;
  uint8_t unit_owned_124[4];
  PartHistory groups[kGroups];
  PartFrameEntryB entries[kEntries];
  BodyTrail trail;
};
XRT_CHECK_OFFSET(CompositeBodyB, speed, 16);
XRT_CHECK_OFFSET(CompositeBodyB, sub_manager, 24);
XRT_CHECK_OFFSET(CompositeBodyB, player, 32);
XRT_CHECK_OFFSET(CompositeBodyB, offset_moving, 44);
XRT_CHECK_OFFSET(CompositeBodyB, fixed_target, 52);
XRT_CHECK_OFFSET(CompositeBodyB, spin_speed, 72);
XRT_CHECK_OFFSET(CompositeBodyB, spin_restart, 80);
XRT_CHECK_OFFSET(CompositeBodyB, offset_x, 100);
XRT_CHECK_OFFSET(CompositeBodyB, drift_speed, 112);
XRT_CHECK_OFFSET(CompositeBodyB, push2_heading, 120);
XRT_CHECK_OFFSET(CompositeBodyB, groups, 128);
XRT_CHECK_OFFSET(CompositeBodyB, entries, 10784);
XRT_CHECK_OFFSET(CompositeBodyB, trail, 14568);
XRT_CHECK_SIZE(CompositeBodyB, 15144);

// The image's lists of the parts that spin (entry indices) and that
// animate (entry, frame count, period), and body B's frame links.
inline constexpr uint32_t kBodySpinListLength = 8;
inline constexpr uint32_t kBodyAFrameTriples = 5;
inline constexpr uint32_t kBodyBFrameTriples = 8;
inline constexpr uint32_t kBodyBLinkL1Words = 14;
inline constexpr uint32_t kBodyBLinkL2Words = 30;
inline constexpr uint32_t kBodyBLinkL3Words = 14;
inline constexpr uint32_t kBodyBLinkL4Words = 14;

uint32_t StepCompositeBodyA(GuestContext& c, gp<CompositeBodyA> w);
void UpdateCompositeBodyA(GuestContext& c, gp<CompositeBodyA> w);
uint32_t StepCompositeBodyB(GuestContext& c, gp<CompositeBodyB> w);
void UpdateCompositeBodyB(GuestContext& c, gp<CompositeBodyB> w);

}  // namespace orvane::module
