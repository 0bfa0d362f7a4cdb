#pragma once
// Part-layout library B: a composite body held by an anchor and a second
// point, each with a steering velocity (the mover's) and a push velocity
// that the layout applies and lets die away; a 72-point trail pushed every
// frame, a small animation counter, particles into the owner's particle
// ring and a level that steps toward a requested level. Its motions wander
// inside a box, home on a fixed point, wander near their starting point,
// or approach a target and hand over to a wander on arrival.

#include <cstdint>

#include "generated/module/composites/part_layout_a.h"

namespace orvane::module {

// The work area as library B lays it out; the enemy keeps fields of its own
// in the bytes it does not name.
struct PartLayoutAreaB {
  static constexpr uint32_t kTrailPoints = 72;
  static constexpr uint32_t kParticles = 128;
  static constexpr uint32_t kParticleSize = 96;

  be<uint32_t> owner;
  uint8_t enemy_owned_4[4];
  be<int32_t> x, y;  // the anchor
  be<int32_t> speed;
  be<uint32_t> heading;
  uint8_t enemy_owned_24[8];
  be<int32_t> layer;
  be<int32_t> push_speed;  // loses 2 per frame
  be<uint32_t> push_heading;
  be<int32_t> near_target_in_body;  // 0: the wander-near target x is a layer x
  uint8_t enemy_owned_48[16];
  be<int32_t> level;            // on a circle of 1024
  be<int32_t> requested_level;  // 0: none
  be<int32_t> homing_glow;      // raised while homing in animation mode 7
  be<int32_t> particles_off;    // particles only while 0
  uint8_t enemy_owned_80[8];
  be<int32_t> second_x, second_y;
  be<uint32_t> second_heading;
  be<int32_t> second_speed;  // the point moves only while this is not 0
  be<int32_t> second_push_speed;
  be<uint32_t> second_push_heading;
  be<int32_t> second_hold;  // not 0: the point keeps its place against the anchor's moves
  uint8_t enemy_owned_116[288];
  be<int32_t> anim_frame;
  be<int32_t> anim_countdown;
  be<int32_t> anim_mark;  // 2 at every frame advance
  be<int32_t> particle_x, particle_y;
  uint8_t enemy_owned_424[48];
  be<int32_t> anim_mode;  // 0 and 7: 16 frames, 2: 8 frames, others: still
  uint8_t enemy_owned_476[104];
  LayoutTrailPoint trail[kTrailPoints];  // 0 is this frame's anchor
  uint8_t enemy_owned_1156[728];
  uint8_t particle_ring[kParticles * kParticleSize];
  be<uint32_t> particle_index;
  be<uint32_t> particle_count;
  uint8_t enemy_owned_14180[12300];
  be<int32_t> box_max_x, box_min_x, box_max_y, box_min_y;  // the wander box, offsets from its centre
};
XRT_CHECK_OFFSET(PartLayoutAreaB, layer, 32);
XRT_CHECK_OFFSET(PartLayoutAreaB, level, 64);
XRT_CHECK_OFFSET(PartLayoutAreaB, second_x, 88);
XRT_CHECK_OFFSET(PartLayoutAreaB, second_hold, 112);
XRT_CHECK_OFFSET(PartLayoutAreaB, anim_frame, 404);
XRT_CHECK_OFFSET(PartLayoutAreaB, particle_y, 420);
XRT_CHECK_OFFSET(PartLayoutAreaB, anim_mode, 472);
XRT_CHECK_OFFSET(PartLayoutAreaB, trail, 580);
XRT_CHECK_OFFSET(PartLayoutAreaB, particle_ring, 1884);
XRT_CHECK_OFFSET(PartLayoutAreaB, particle_index, 14172);
XRT_CHECK_OFFSET(PartLayoutAreaB, box_max_x, 26480);
XRT_CHECK_SIZE(PartLayoutAreaB, 26496);

inline gp<PartLayoutAreaB> PartLayoutAreaBOf(gp<ObjectRecord> owner) {
  return gp<PartLayoutAreaB>(owner->work_address.get());
}

// The approach's block in the main task record's memory.
struct LayoutApproachB {
  be<int32_t> state;  // 0 speeding up, 1 slowing down
  uint8_t unused_4[12];
  be<int32_t> target_x, target_y;
  be<int32_t> countdown, reload, step;
  be<int32_t> half_distance;
  uint8_t unused_40[8];
};
XRT_CHECK_OFFSET(LayoutApproachB, half_distance, 36);
XRT_CHECK_SIZE(LayoutApproachB, 48);

// The wandering and homing motions' block.
struct LayoutWanderB {
  uint8_t unused_0[8];
  be<int32_t> start_x, start_y;    // wander near: where the motion started
  be<int32_t> target_x, target_y;  // box centre, current target or homing target
  uint8_t unused_24[24];
  be<int16_t> turn_heading;  // wander box: the heading it turns to
  uint8_t turning;
  uint8_t unused_51;
};
XRT_CHECK_OFFSET(LayoutWanderB, turn_heading, 48);
XRT_CHECK_SIZE(LayoutWanderB, 52);

void LayoutPartsB(GuestContext& c, gp<PartLayoutAreaB> area);
uint32_t MovePartLayoutB(GuestContext& c, gp<PartLayoutAreaB> area);

}  // namespace orvane::module
