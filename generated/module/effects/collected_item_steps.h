#pragma once
// What a collected score item hands other routines, in the forms the
// library's routines take: the pickup's tally and the start of the item's
// collect phase.

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/module_image.h"

namespace orvane::module {

// Counts an item of `kind` taken by the player record `player` in the tally
// of the game's course `course` (the mode word: 1 and 2 have tallies of
// their own, every other value counts in course 0's), with the item's early
// countdown `early` and its sprite set. The library's tally takes the
// record, the kind and the early countdown, or, where it counts the sprite
// set too (the third character's tallies, and the first character's normal
// module's course-0 tally), those and the sprite set. Every pickup tally
// goes through here, so that no caller passes the other library's form.
inline void TallyPickup(GuestContext& c, uint32_t course, uint32_t player, uint32_t kind, uint32_t early,
                        uint32_t sprite_set) {
  const CodeSymbol tally = course == 1   ? sym::AddTallyCourse1
                           : course == 2 ? sym::AddTallyCourse2
                                         : sym::AddTallyCourse0;
  const PlayerCounterVersion counters = Build().player_counters;
  if (counters == PlayerCounterVersion::kAmbrel || (counters == PlayerCounterVersion::kSlots && course != 1 &&
                                                    course != 2)) {
    c.Call(tally, player, kind, early, sprite_set);
    return;
  }
  c.Call(tally, player, kind, early);
}

// Starts the collect phase `phase` of the item record `item`: 0 when the
// phase can't start (the item is then removed). The library's start takes
// the item and the phase, or, in the first character's normal module,
// which turns every collected item into a score chip, the item alone. Every
// start goes through here, so that no caller passes the other library's
// form.
inline uint32_t StartItemCollectPhase(GuestContext& c, uint32_t item, int32_t phase) {
  if (Build().item_routines == ItemRoutineSet::kOwnPickups) return c.Call<uint32_t>(sym::StartCollectPhase, item);
  return c.Call<uint32_t>(sym::StartCollectPhase, item, phase);
}

}  // namespace orvane::module
