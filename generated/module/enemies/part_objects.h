#pragma once
// The part objects that unit C's phases spawn beside it: the satellites of
// its satellite wave (formation units, whose work area formation_unit.h
// holds), the quad ring that rides beside it and the drifting parts the ring
// shoots. The ring's and the drifting parts' work areas, the parent's link
// records that end them, the break-up step each leaves when it ends, and the
// core sprite they grow through.

#include <cstddef>
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/enemies/drifters.h"
#include "generated/module/enemies/formation_unit.h"
#include "generated/module/enemies/unit_c.h"
#include "generated/module/enemies/unit_parts.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// The drifting part's work area.
struct DriftPartWork {
  static constexpr uint32_t kSize = 256;

  be<uint32_t> parent_work;
  be<int32_t> draw_depth_adjust;  // added to the sprites' priorities
  be<int32_t> x, y;               // 16.16
  be<int32_t> size_step;          // 16..47
  be<int32_t> shrink_countdown, shrink_period;
  be<int32_t> shot_countdown, shot_period;
  be<uint32_t> shot_angle;
  be<int32_t> shot_angle_step;
  be<int32_t> move_speed;
  be<uint32_t> heading;
  be<int32_t> loop_timer, loop_frame;
  be<uint32_t> owner;
  be<uint32_t> colour;
  be<uint32_t> shown;        // 1 once inside the visible area
  be<uint32_t> drift_index;  // entry of the drift table it drifts by
  be<uint32_t> mode;         // the game block's mode at spawn
  be<uint32_t> list_record;  // 0 for none
  be<int32_t> entry_size;
  uint8_t unused_88[168];
};
XRT_CHECK_OFFSET(DriftPartWork, x, 8);
XRT_CHECK_OFFSET(DriftPartWork, shot_angle, 36);
XRT_CHECK_OFFSET(DriftPartWork, owner, 60);
XRT_CHECK_OFFSET(DriftPartWork, list_record, 80);
XRT_CHECK_OFFSET(DriftPartWork, entry_size, 84);
XRT_CHECK_SIZE(DriftPartWork, DriftPartWork::kSize);

// The quad ring's work area: the ring's centre, its four orbs, and the
// timers of the three modes' attacks.
struct QuadRingWork {
  static constexpr uint32_t kSize = 376;
  static constexpr uint32_t kOrbs = 4;

  struct Point {
    be<int32_t> x, y;  // 16.16
  };

  be<uint32_t> parent_work;
  be<uint32_t> parent_object;  // handed on to the ring's shots
  be<int32_t> ring_state;      // 0 grow, then 1 and 2 by turns
  be<int32_t> centre_x, centre_y;
  Point orbs[kOrbs];
  be<uint32_t> orb_angle[kOrbs];
  be<uint32_t> side;  // 0: left of the parent, spinning backwards
  be<int32_t> pause_countdown, pause_period;
  be<int32_t> volley_countdown, volley_interval;
  be<int32_t> volleys_left;
  be<int32_t> set_size;
  be<int32_t> size_step;  // 0..47
  be<int32_t> aimed_param;
  be<int32_t> grow_countdown, grow_period;
  be<int32_t> shot_speed;
  be<int32_t> glow_level;
  be<int32_t> pattern_count;  // finished sets: odd radial, even aimed
  be<int32_t> burst_pause, burst_pause_reload;
  be<int32_t> track_interval, track_interval_reload;
  be<int32_t> burst_left, burst_length;
  be<int32_t> burst_param, burst_param_start;
  uint8_t unused_156[16];
  be<int32_t> radius;
  be<uint32_t> spin;
  be<int32_t> loop_timer, loop_frame;
  be<uint32_t> owner;
  be<uint32_t> shown;
  uint8_t unused_196[180];

  // The four guns' aim angles, further on in the area: 4 bytes further in
  // the common libraries than in the base one (Build().quad_ring_gun_angles).
  be<uint32_t>* GunAngles() {
    return reinterpret_cast<be<uint32_t>*>(reinterpret_cast<uint8_t*>(this) + Build().quad_ring_gun_angles);
  }
};
XRT_CHECK_OFFSET(QuadRingWork, centre_x, 12);
XRT_CHECK_OFFSET(QuadRingWork, orb_angle, 52);
XRT_CHECK_OFFSET(QuadRingWork, pause_countdown, 72);
XRT_CHECK_OFFSET(QuadRingWork, size_step, 96);
XRT_CHECK_OFFSET(QuadRingWork, burst_pause, 124);
XRT_CHECK_OFFSET(QuadRingWork, radius, 172);
XRT_CHECK_OFFSET(QuadRingWork, owner, 188);
XRT_CHECK_SIZE(QuadRingWork, QuadRingWork::kSize);

// The parent's two link records that end its parts: the results of its
// second and third phases, one after the other. The first ends the parts
// that break up into kind 5 (the satellites), the second those of kind 6.
enum class PartEndLink : uint32_t { kFirst = 1, kSecond = 2 };
inline gp<ParentLinkRecord> PartEndLinkOf(uint32_t parent_work, PartEndLink link) {
  return gp<ParentLinkRecord>(parent_work + G2AWorkArea::TailOffset(offsetof(G2ATail, parent_links)) +
                              sizeof(ParentLinkRecord) * static_cast<uint32_t>(link));
}

// The break-up steps of the drifting part (silent when `quiet` is set) and
// of the quad ring.
void PartBreakStepB(GuestContext& c, gp<DriftPartWork> work, uint32_t quiet);
void PartBreakStepC(GuestContext& c, gp<QuadRingWork> work);

// The visible-area test of a part at (x, y), moved by its layer's offset:
// inside, it is marked as shown; true once a part that was shown is outside,
// which then leaves. A part that was never inside stays.
inline constexpr DriftArea kPartVisibleArea{16 * kUnit, -40 * kUnit, 280 * kUnit};
inline bool PartHasLeft(const GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y, be<uint32_t>& shown) {
  const int32_t layer_x = AddWrap(x, GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(LayerIndex(object))));
  if (InsideDriftArea(layer_x, y, kPartVisibleArea)) {
    shown = 1;
    return false;
  }
  return shown != 0;
}

// The core sprite at a size step: a growth strip of 31 levels (31 x step /
// 47), each offset by its pair of the core-offset table, and at level 31 an
// eight-frame loop at the point itself. `step_loop` advances the loop: its
// timer counts down and reloads with `loop_hold` as the frame moves on.
struct PartCore {
  uint32_t id;
  int32_t x, y;
};
inline constexpr int32_t kFullGrownLevel = 31;
inline int32_t PartLevel(int32_t size_step) { return MulWrap(31, size_step) / 47; }
PartCore PartCoreSprite(const GuestContext& c, int32_t size_step, be<int32_t>& loop_timer, be<int32_t>& loop_frame,
                        int32_t loop_hold, bool step_loop, int32_t x, int32_t y);

}  // namespace orvane::module
