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

#include "generated/module/enemies/timed_twin_core.h"
#include "generated/module/enemies/unit_parts.h"
#include "generated/module/module_image.h"

namespace orvane::module {

inline gp<ElementRecord> CoreElement(gp<TimedCoreWork> work, uint32_t k) {
  return work.at<ElementRecord>(offsetof(TimedCoreWork, elements) + sizeof(ElementRecord) * k);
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
