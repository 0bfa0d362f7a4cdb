#pragma once
// The records that the composite enemies' sub-tasks step, and the words of
// the two work areas they reach: the timed twin-block core's element
// records and defeat words, and the three-block core's part records, level,
// linked groups and link slots.
//
// A sub-task claims the record it works on by writing the record's mode
// word; its worker runs only while the mode is still its own, so another
// starter takes a record over simply by writing another mode.

#include <cstddef>
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/enemies/unit_parts.h"
#include "generated/module/module_image.h"

namespace orvane::module {

// One element of the timed twin-block core's picture.
struct ElementRecord {
  be<int32_t> step;  // the position the step tasks move by one
  uint8_t owner_4[8];
  be<int32_t> pos_x, pos_y;  // 16.16
  uint8_t owner_20[40];
  be<uint32_t> burst_flag_a;
  be<int32_t> mode;  // 0 idle, else the mode of the action that owns it
  be<uint32_t> burst_flag_b;
  uint8_t owner_72[12];
};
XRT_CHECK_OFFSET(ElementRecord, pos_x, 12);
XRT_CHECK_OFFSET(ElementRecord, burst_flag_a, 60);
XRT_CHECK_OFFSET(ElementRecord, mode, 64);
XRT_CHECK_SIZE(ElementRecord, 84);

inline constexpr uint32_t kCoreElements = 20;

// The timed twin-block core's work words that its element tasks use.
struct ElementCoreWork {
  be<uint32_t> object;  // the core's own ObjectRecord
  uint8_t owner_4[32];
  be<int32_t> burst_word;  // copied by the first element burst
  be<int32_t> burst_sway;  // 48 once a side element bursts
  be<int32_t> burst_heading;
  uint8_t owner_48[5028];
  ElementRecord elements[kCoreElements];
};
XRT_CHECK_OFFSET(ElementCoreWork, burst_word, 36);
XRT_CHECK_OFFSET(ElementCoreWork, burst_heading, 44);
XRT_CHECK_OFFSET(ElementCoreWork, elements, 5076);

inline gp<ElementRecord> CoreElement(gp<ElementCoreWork> work, uint32_t k) {
  return work.at<ElementRecord>(offsetof(ElementCoreWork, elements) + sizeof(ElementRecord) * k);
}

// The player who defeated the core: the hitter's word +20 and its record.
// They lie among the words from +7680 on, which some builds keep
// Build().timed_core_tail_shift bytes later.
struct CoreDefeatHitter {
  be<int32_t> word_20;
  be<uint32_t> record;
};
inline gp<CoreDefeatHitter> DefeatHitterOf(gp<ElementCoreWork> work) {
  return gp<CoreDefeatHitter>(work.address() + 7700 + Build().timed_core_tail_shift);
}

inline constexpr uint32_t kCoreParts = 33;
inline constexpr uint32_t kCoreLinkSlots = 2;

// The three-block core's work words that its part tasks use.
struct PartCoreWork {
  be<uint32_t> object;  // the core's own ObjectRecord
  uint8_t owner_4[20];
  be<uint32_t> task_manager;  // the manager its sub-tasks run on
  uint8_t owner_28[4];
  be<int32_t> burst_word;  // copied by the twin bursts
  be<int32_t> burst_sway;
  be<int32_t> burst_heading;
  uint8_t owner_44[28];
  be<int32_t> level;
  be<int32_t> level_target;
  be<int32_t> level_period;
  uint8_t owner_84[10700];
  UnitPartRecord parts[kCoreParts];
  uint8_t owner_13688[1608];
  be<uint32_t> second_linked;  // the second linked collision group, or 0
  uint8_t owner_15300[140];
  be<uint32_t> third_linked;
  uint8_t owner_15444[140];
  be<int32_t> fade_level_b;  // the level of its fading controller
  be<uint32_t> fade_tint_b;  // and its colour, 0x00RRGGBB
  uint8_t owner_15592[104];
  ParentLinkRecord link_slots[kCoreLinkSlots];
};
XRT_CHECK_OFFSET(PartCoreWork, task_manager, 24);
XRT_CHECK_OFFSET(PartCoreWork, burst_word, 32);
XRT_CHECK_OFFSET(PartCoreWork, level, 72);
XRT_CHECK_OFFSET(PartCoreWork, level_period, 80);
XRT_CHECK_OFFSET(PartCoreWork, parts, 10784);
XRT_CHECK_OFFSET(PartCoreWork, second_linked, 15296);
XRT_CHECK_OFFSET(PartCoreWork, third_linked, 15440);
XRT_CHECK_OFFSET(PartCoreWork, fade_level_b, 15584);
XRT_CHECK_OFFSET(PartCoreWork, link_slots, 15696);

inline gp<UnitPartRecord> CorePart(gp<PartCoreWork> work, uint32_t n) {
  return work.at<UnitPartRecord>(offsetof(PartCoreWork, parts) + sizeof(UnitPartRecord) * n);
}

// The effect sprays around a point (x, y in 16.16) toward `direction`:
// ten close ones, and three spread along the direction.
uint32_t SprayEffectsA(GuestContext& c, uint32_t object, int32_t x, int32_t y, int32_t direction);
uint32_t SprayEffectsB(GuestContext& c, uint32_t object, int32_t x, int32_t y, int32_t direction);

}  // namespace orvane::module
