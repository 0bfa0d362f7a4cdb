#pragma once
// The satellite table of a large composite object: 128 small free entities
// in the owner's work area (emitters that fade in and fire one volley,
// pieces that ride along with the owner and are thrown off, slowing and
// drifting pieces, a beam, two orbiting slots), with the owner's words that
// they read. The starter fills an entry, the step runs it, the drawing
// routine draws it.

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

inline constexpr uint32_t kSatelliteEntries = 128;
inline constexpr uint32_t kSatelliteKinds = 18;  // kinds 0 to 17
inline constexpr uint32_t kSatelliteSlots = 2;   // the orbiting kind's slots

struct SatelliteEntry {
  be<uint32_t> state;        // 1 active, 0 free; other values are left alone
  be<uint32_t> kind;
  be<uint32_t> phase;        // the kind's own state
  be<int32_t> x, y;
  be<int32_t> jitter_x, jitter_y;  // thrown pieces: -1.0, 0 or +1.0 each
  be<uint32_t> angle;        // direction, beam angle, or the level-1 spread width
  be<int32_t> speed;         // or a step counter
  be<int32_t> frame;         // volley counter or animation frame
  be<int32_t> countdown;     // to the next clock step
  be<int32_t> reload;        // of the countdown
  be<int32_t> brightness;
  be<int32_t> layer;
  be<int32_t> hold;          // hold countdown; the turning emitter's facing
  be<uint32_t> flip;
  be<int32_t> parameter;     // bullet template, beam length, slot, or the throw's duration
  be<int32_t> counter;
  uint8_t unused_72[4];
  be<int32_t> ground;        // burst height of the thrown pieces, their shadow's line
  be<uint32_t> beam_80, beam_84, beam_88;
  be<int32_t> shot_countdown;
  be<int32_t> shot_interval;
  be<int32_t> shots_left;
  be<int32_t> shots_per_burst;
  be<int32_t> end_x, end_y;  // where the beam leaves the play area
  be<int32_t> shot_parameter;
};
XRT_CHECK_OFFSET(SatelliteEntry, kind, 4);
XRT_CHECK_OFFSET(SatelliteEntry, x, 12);
XRT_CHECK_OFFSET(SatelliteEntry, jitter_x, 20);
XRT_CHECK_OFFSET(SatelliteEntry, angle, 28);
XRT_CHECK_OFFSET(SatelliteEntry, frame, 36);
XRT_CHECK_OFFSET(SatelliteEntry, brightness, 48);
XRT_CHECK_OFFSET(SatelliteEntry, hold, 56);
XRT_CHECK_OFFSET(SatelliteEntry, parameter, 64);
XRT_CHECK_OFFSET(SatelliteEntry, counter, 68);
XRT_CHECK_OFFSET(SatelliteEntry, ground, 76);
XRT_CHECK_OFFSET(SatelliteEntry, beam_80, 80);
XRT_CHECK_OFFSET(SatelliteEntry, shot_countdown, 92);
XRT_CHECK_OFFSET(SatelliteEntry, shots_left, 100);
XRT_CHECK_OFFSET(SatelliteEntry, end_x, 108);
XRT_CHECK_OFFSET(SatelliteEntry, shot_parameter, 116);
XRT_CHECK_SIZE(SatelliteEntry, 120);

// The owner's words that the satellites read, at the start of its work area.
struct SatelliteOwnerWork {
  be<uint32_t> object;       // the owning object record
  uint8_t owner_owned_4[4];
  be<int32_t> x, y;
  uint8_t owner_owned_16[24];
  be<uint32_t> level;        // pattern level, 0 to 2
  be<uint32_t> target;       // the target's layer index
  uint8_t owner_owned_48[0x83BC - 48];
  be<int32_t> anchor_x, anchor_y;            // this frame's anchor point
  be<int32_t> last_anchor_x, last_anchor_y;  // the last frame's
};
XRT_CHECK_OFFSET(SatelliteOwnerWork, level, 0x28);
XRT_CHECK_OFFSET(SatelliteOwnerWork, target, 0x2C);
XRT_CHECK_OFFSET(SatelliteOwnerWork, anchor_x, 0x83BC);
XRT_CHECK_OFFSET(SatelliteOwnerWork, last_anchor_y, 0x83C8);

// The table and the words around it, from the beam's hold switch on; the
// build descriptor says how much later they lie in a build's work area.
struct SatelliteArea {
  be<uint32_t> hold_switch;     // 0 releases a tracking beam
  be<uint32_t> no_fire;         // non-zero: the beam fires no bursts
  uint8_t owner_owned_8[24];
  be<uint32_t> withdraw_switch; // non-zero: hovering pieces withdraw
  uint8_t owner_owned_36[16];
  be<int32_t> slot_position[kSatelliteSlots][2];
  be<int32_t> slot_size[kSatelliteSlots];
  be<uint32_t> slot_spin[kSatelliteSlots];
  be<uint32_t> slot_live[kSatelliteSlots];
  uint8_t owner_owned_92[8];
  SatelliteEntry entries[kSatelliteEntries];
  be<uint32_t> cursor;          // the entry the starter took last
};
inline constexpr uint32_t kSatelliteAreaOffset = 0x897C;
XRT_CHECK_OFFSET(SatelliteArea, withdraw_switch, 0x899C - kSatelliteAreaOffset);
XRT_CHECK_OFFSET(SatelliteArea, slot_position, 0x89B0 - kSatelliteAreaOffset);
XRT_CHECK_OFFSET(SatelliteArea, slot_size, 0x89C0 - kSatelliteAreaOffset);
XRT_CHECK_OFFSET(SatelliteArea, slot_spin, 0x89C8 - kSatelliteAreaOffset);
XRT_CHECK_OFFSET(SatelliteArea, slot_live, 0x89D0 - kSatelliteAreaOffset);
XRT_CHECK_OFFSET(SatelliteArea, entries, 0x89E0 - kSatelliteAreaOffset);
XRT_CHECK_OFFSET(SatelliteArea, cursor, 0xC5E0 - kSatelliteAreaOffset);

inline gp<SatelliteOwnerWork> SatelliteOwnerOf(gp<ObjectRecord> object) {
  return gp<SatelliteOwnerWork>(object->work_address);
}
inline gp<SatelliteArea> SatelliteAreaOf(gp<SatelliteOwnerWork> w) {
  return gp<SatelliteArea>(w.address() + kSatelliteAreaOffset + Build().satellite_area_shift);
}

// Whether the player-state byte is set, as the satellites' volleys read it:
// builds without the player-state rules always fire as for a set byte.
inline bool SatellitePlayerStateSet(const GuestContext& c) {
  return !Build().player_state_fire_rules || GameBlock::Current(c)->fire_anywhere != 0;
}

namespace satellite_drawing {
// Draws every active entry of the owner's satellite table.
void DrawSatellites(GuestContext& c, gp<ObjectRecord> object);
}  // namespace satellite_drawing

}  // namespace orvane::module
