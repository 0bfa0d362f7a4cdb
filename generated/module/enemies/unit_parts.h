#pragma once
// The records that the composite enemies share with the task routines that
// animate them: the 88-byte part record of a work area's part table, and the
// link records through which a parent tells its parts to end and hands them
// what to link their last debris to.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// One part of a composite enemy's picture. The enemy's picture task draws it
// by its state and frame at its position; the part tasks step its frame and
// state, and the bursts spawn from its position.
struct UnitPartRecord {
  be<int32_t> anim_frame;
  be<int32_t> frame_countdown;
  be<int32_t> countdown_reload;
  be<int32_t> pos_x, pos_y;        // 16.16
  be<int32_t> anchor_x, anchor_y;  // 16.16
  uint8_t owner_owned_28[20];
  be<uint32_t> turn_angle;         // 512 units per turn
  be<uint32_t> angle_b;
  uint8_t owner_owned_56[4];
  be<uint32_t> mark_flag;
  be<uint32_t> burst_flag;
  be<int32_t> anim_state;          // or the claim word of the action that owns the part
  be<uint32_t> hidden_flag;
  be<uint32_t> hold_flag;
  uint8_t owner_owned_80[8];
};
XRT_CHECK_OFFSET(UnitPartRecord, pos_x, 12);
XRT_CHECK_OFFSET(UnitPartRecord, anchor_x, 20);
XRT_CHECK_OFFSET(UnitPartRecord, turn_angle, 48);
XRT_CHECK_OFFSET(UnitPartRecord, burst_flag, 64);
XRT_CHECK_OFFSET(UnitPartRecord, anim_state, 68);
XRT_CHECK_OFFSET(UnitPartRecord, hidden_flag, 72);
XRT_CHECK_OFFSET(UnitPartRecord, hold_flag, 76);
XRT_CHECK_SIZE(UnitPartRecord, 88);

// A parent's link words: `enabled` non-zero tells its parts to end (1 also
// links their last spawned record), the other four are what the parts hand
// to SetObjectTarget.
struct ParentLinkRecord {
  be<uint32_t> enabled;
  be<uint32_t> link_value;
  be<uint32_t> link_a;
  be<uint32_t> link_b;
  be<uint32_t> link_c;
};
XRT_CHECK_SIZE(ParentLinkRecord, 20);

// Two further link words ahead of a parent link.
struct WideLinkRecord {
  be<uint32_t> link_d;
  be<uint32_t> link_e;
  ParentLinkRecord link;
};
XRT_CHECK_SIZE(WideLinkRecord, 28);

}  // namespace orvane::module
