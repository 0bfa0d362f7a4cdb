#pragma once
// The players' pose records: which animation frame the ship shows (idle
// loop, tilt with its lean-in and release, the hold after destruction, the
// destruction sequence with its end routine, and the special-attack pose).

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// Pose states.
inline constexpr int32_t kPoseIdle = 0;
inline constexpr int32_t kPoseTiltRight = 1;   // tilt class 1
inline constexpr int32_t kPoseTiltLeft = 2;    // tilt class 2
inline constexpr int32_t kPoseDestroyed = 3;
inline constexpr int32_t kPoseDestruction = 6;
inline constexpr int32_t kPoseSpecial = 7;

struct PlayerPose {
  be<uint32_t> owner;
  uint8_t pose_owned_4[4];
  be<uint32_t> table;            // the PoseTable in use
  be<int32_t> type;              // 0..3
  uint8_t pose_owned_16[4];
  be<int32_t> requested;
  be<int32_t> state;
  uint8_t pose_owned_28[4];
  be<int32_t> allow_external;    // non-zero: requests of states 4 and above are taken
  be<int32_t> player;
  be<int32_t> releasing;         // the tilt states' release phase
  be<int32_t> release_frame;     // 0..3
  be<int32_t> release_timer, release_reload;
  be<int32_t> lean_frame;
  be<int32_t> lean_timer, lean_reload;
  be<int32_t> idle_frame;
  be<int32_t> idle_timer, idle_reload;  // also the destruction sequence's
  be<int32_t> special;
  be<int32_t> special_frame;
  be<int32_t> special_timer, special_reload;
  be<int32_t> destruction;
  be<int32_t> destruction_frame;  // counts to 16
  be<uint32_t> end_argument;
  be<uint32_t> end_routine;       // called as the destruction ends (0 = none)
  uint8_t pose_owned_112[48];
};
XRT_CHECK_OFFSET(PlayerPose, table, 8);
XRT_CHECK_OFFSET(PlayerPose, requested, 20);
XRT_CHECK_OFFSET(PlayerPose, allow_external, 32);
XRT_CHECK_OFFSET(PlayerPose, releasing, 40);
XRT_CHECK_OFFSET(PlayerPose, release_reload, 52);
XRT_CHECK_OFFSET(PlayerPose, lean_frame, 56);
XRT_CHECK_OFFSET(PlayerPose, idle_frame, 68);
XRT_CHECK_OFFSET(PlayerPose, idle_reload, 76);
XRT_CHECK_OFFSET(PlayerPose, special, 80);
XRT_CHECK_OFFSET(PlayerPose, special_reload, 92);
XRT_CHECK_OFFSET(PlayerPose, destruction, 96);
XRT_CHECK_OFFSET(PlayerPose, end_argument, 104);
XRT_CHECK_OFFSET(PlayerPose, end_routine, 108);
XRT_CHECK_SIZE(PlayerPose, 160);

// One animation of a pose table (module data): its frames' sprite ids, their
// offsets, the count and loop start, and the part's attribute and offset.
struct PosePart {
  be<uint32_t> frames;   // u32 sprite ids
  be<uint32_t> offsets;  // s8 x, s8 y pairs
  int8_t count;
  int8_t loop_start;
  be<int16_t> attribute;
  int8_t x, y;
  uint8_t part_owned_14[2];
};
XRT_CHECK_OFFSET(PosePart, count, 8);
XRT_CHECK_OFFSET(PosePart, attribute, 10);
XRT_CHECK_OFFSET(PosePart, x, 12);
XRT_CHECK_SIZE(PosePart, 16);

// The parts of a pose table, in its order.
enum PosePartIndex : uint32_t {
  kPosePartIdle,
  kPosePartLeanRight,
  kPosePartLeanLeft,
  kPosePartReleaseRight,
  kPosePartReleaseLeft,
  kPosePartDestruction,
  kPosePartSpecial,
};

// What GetPoseFrame fills (+8 is not written).
struct PoseFrame {
  be<uint32_t> sprite;
  be<int32_t> attribute;
  uint8_t frame_owned_8[4];
  be<int32_t> x, y;  // 16.16
};
XRT_CHECK_SIZE(PoseFrame, 20);

void PoseStep(GuestContext& c, uint32_t record);
// The destruction sequence a hit starts: the pose ends it by calling the
// routine that answers 1 with `ship`.
void StartPoseDestruction(GuestContext& c, gp<PlayerPose> pose, uint32_t ship);
// Starts the special-attack pose unless it or the destruction runs; false
// when refused.
bool StartPoseSpecial(gp<PlayerPose> pose);
// Requests a pose state; refused (false) while the destruction runs.
bool RequestPoseState(gp<PlayerPose> pose, int32_t state);

}  // namespace orvane::module
