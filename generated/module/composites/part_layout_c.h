#pragma once
// Part-layout library C: the work area of a composite body with a second
// moving point, its layout routine and mover, and the motions that run as
// the routine of the owner's main task record.
//
// The body has an anchor and a second point (an offset from the anchor with
// its own heading and speed); each can take a kick that dies down by 2
// speed units per frame. Once per frame a motion steers the anchor and the
// second point and calls the mover, which moves both and lays out the 23
// swaying body parts, the body animation, three aimed elements, an arm that
// hangs toward a point of the trail and the 72-point trail.
//
// Positions are 16.16 words; angles run 512 to the turn; a speed is
// multiplied by a sine-table entry without a shift.

#include <cstddef>
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/enemies/unit_parts.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"

namespace orvane::module {

// A body part: six 48-byte slots, slot 0 this frame and slots 1 to 5 the
// five frames before. The layout writes the sway words of slot 0 and copies
// the slots along; the enemy's code owns the rest.
struct BodyPartRecordC {
  static constexpr uint32_t kSlots = 6;
  struct Slot {
    uint8_t owner_owned_0[24];
    be<int32_t> smoke_layer;  // the draw layer base of the seek motions' puffs (body part 9)
    be<uint32_t> phase;       // 0..511
    be<int32_t> sway_x, sway_y;
    uint8_t owner_owned_40[8];
  };
  Slot slots[kSlots];
};
XRT_CHECK_OFFSET(BodyPartRecordC::Slot, smoke_layer, 24);
XRT_CHECK_OFFSET(BodyPartRecordC::Slot, sway_y, 36);
XRT_CHECK_SIZE(BodyPartRecordC, 288);

// The arm: a hand that seeks a point of the trail, and the four control
// points (whole units) of the curve from its root on the body to the hand.
struct ArmRecordC {
  uint8_t owner_owned_0[8];
  be<int32_t> hand_x, hand_y;
  uint8_t owner_owned_16[24];
  be<uint32_t> hand_heading;
  be<int32_t> hand_speed;
  uint8_t owner_owned_48[12];
  be<int32_t> control[4][2];  // root, two inner points, hand
  be<int32_t> bend;           // half the root-to-hand distance, at most 5
};
XRT_CHECK_OFFSET(ArmRecordC, hand_heading, 40);
XRT_CHECK_OFFSET(ArmRecordC, control, 60);
XRT_CHECK_OFFSET(ArmRecordC, bend, 92);
XRT_CHECK_SIZE(ArmRecordC, 96);

struct TrailPointC {
  be<int32_t> x, y;
};
XRT_CHECK_SIZE(TrailPointC, 8);

struct MuzzlePointC {
  be<int32_t> x, y;
};
XRT_CHECK_SIZE(MuzzlePointC, 8);

// The wander box: offsets from the box's centre.
struct WanderBoxC {
  be<int32_t> largest_x, smallest_x, largest_y, smallest_y;
};
XRT_CHECK_SIZE(WanderBoxC, 16);

struct PartLayoutAreaC {
  static constexpr uint32_t kBodyParts = 23;
  static constexpr uint32_t kElements = 20;
  static constexpr uint32_t kTrail = 72;
  // The elements the layout and the seek motions use.
  static constexpr uint32_t kAimedElement = 0, kSeekElement = 2, kLeftElement = 16, kRightElement = 17,
                            kBodyAnimation = 19;

  be<uint32_t> owner;  // the ObjectRecord
  uint8_t owner_owned_4[4];
  be<int32_t> x, y;
  be<int32_t> speed;
  be<uint32_t> heading;
  uint8_t owner_owned_24[8];
  be<int32_t> layer;
  be<int32_t> kick_speed;
  be<uint32_t> kick_heading;
  uint8_t owner_owned_44[44];
  ArmRecordC arm;
  uint8_t owner_owned_184[68];
  be<int32_t> fade;  // 0..255
  uint8_t owner_owned_256[8];
  be<uint32_t> first_companions[2];   // the serials of the companions of the parts, 0 for none
  be<uint32_t> second_companions[2];  // the same after the second break
  be<uint32_t> part_attachments[4];
  be<uint32_t> attachment;  // an attachment of the owner, 0 for none
  be<int32_t> second_x, second_y;  // offset from the anchor
  be<uint32_t> second_heading;
  be<int32_t> second_speed;
  be<int32_t> second_kick_speed;
  be<uint32_t> second_kick_heading;
  be<int32_t> second_follows;  // not 0: the second point keeps its place in the world
  BodyPartRecordC parts[kBodyParts];
  uint8_t owner_owned_6952[156];
  be<int32_t> arm_control;  // 0 or less off, 1 start, 2 running
  uint8_t owner_owned_7112[16];
  UnitPartRecord own_elements[3];  // the enemy's own, ahead of element 0
  UnitPartRecord elements[kElements];
  TrailPointC trail[kTrail];  // point 0 the newest
  uint8_t owner_owned_9728[8];
  be<uint32_t> hit_entry;  // the owner's hit-box list entry, 0 for none
  uint8_t owner_owned_9740[220];
  be<int32_t> release_word;  // handed on with the seek motions' released object
  uint8_t owner_owned_9964[96];
  // The muzzle points the second composite enemy's attack sub-tasks fire
  // from, kept by its layout.
  MuzzlePointC c1, c2;  // the crossfire's corners
  MuzzlePointC p1, p2;  // the spiral pair's muzzles
  MuzzlePointC q;       // the aimed curtain's muzzle
  MuzzlePointC m2, m1;  // the twin streams' muzzles
  // From here the wander box, at the library's offset (wander_box()).
  uint8_t box_and_owner_owned[120];

  // The four wander box offsets (the library's own place for them).
  WanderBoxC& wander_box() {
    return *reinterpret_cast<WanderBoxC*>(reinterpret_cast<uint8_t*>(this) + Build().part_layout_c_wander_box);
  }
};
XRT_CHECK_OFFSET(PartLayoutAreaC, layer, 32);
XRT_CHECK_OFFSET(PartLayoutAreaC, arm, 88);
XRT_CHECK_OFFSET(PartLayoutAreaC, fade, 252);
XRT_CHECK_OFFSET(PartLayoutAreaC, first_companions, 264);
XRT_CHECK_OFFSET(PartLayoutAreaC, part_attachments, 280);
XRT_CHECK_OFFSET(PartLayoutAreaC, attachment, 296);
XRT_CHECK_OFFSET(PartLayoutAreaC, second_follows, 324);
XRT_CHECK_OFFSET(PartLayoutAreaC, parts, 328);
XRT_CHECK_OFFSET(PartLayoutAreaC, arm_control, 7108);
XRT_CHECK_OFFSET(PartLayoutAreaC, own_elements, 7128);
XRT_CHECK_OFFSET(PartLayoutAreaC, elements, 7392);
XRT_CHECK_OFFSET(PartLayoutAreaC, trail, 9152);
XRT_CHECK_OFFSET(PartLayoutAreaC, hit_entry, 9736);
XRT_CHECK_OFFSET(PartLayoutAreaC, release_word, 9960);
XRT_CHECK_OFFSET(PartLayoutAreaC, c1, 10060);
XRT_CHECK_OFFSET(PartLayoutAreaC, p1, 10076);
XRT_CHECK_OFFSET(PartLayoutAreaC, q, 10092);
XRT_CHECK_OFFSET(PartLayoutAreaC, m1, 10108);
XRT_CHECK_SIZE(PartLayoutAreaC, 10236);

inline gp<PartLayoutAreaC> LayoutAreaCOf(gp<ObjectRecord> owner) {
  return gp<PartLayoutAreaC>(owner->work_address.get());
}

// Point 1 is the goal, point 2 the mover: stores the heading from the mover
// toward the goal at `heading_word` (when not 0) and the table speed for
// their distance at `speed_word`.
void SeekSpeedByDistance(GuestContext& c, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t speed_word,
                         uint32_t heading_word);
// The library's layout and mover (work area address; the mover returns 1).
void LayoutPartsC(GuestContext& c, gp<PartLayoutAreaC> area);
uint32_t MovePartLayoutC(GuestContext& c, gp<PartLayoutAreaC> area);

// The main task record's block for a motion: `size` bytes asked for (0 to
// fetch the block the record holds), 0 when the task memory has no room.
template <typename Block>
gp<Block> MotionBlockC(GuestContext& c, gp<MainTaskRecord> record, uint32_t size) {
  c.Call<uint32_t>(sym::AllocTaskMemoryUnits, record.address() + offsetof(MainTaskRecord, memory), size);
  return gp<Block>(record->memory.address.get());
}
// Installs `motion` as the record's routine from the next frame on; returns 1.
inline uint32_t InstallMotionC(GuestContext& c, gp<MainTaskRecord> record, CodeSymbol motion) {
  record->routine = c.Address(motion);
  return 1;
}

}  // namespace orvane::module
