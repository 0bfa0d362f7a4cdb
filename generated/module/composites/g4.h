#pragma once
// Composite enemy G4: a part-layout A body with seven body parts of its own,
// run as tasks on its task manager. The entry task brings it in and hands
// over to the attack plan of its mode, the time-limit task sends it away
// after 1,680 frames, and the debris thrower scatters pieces, sparks and
// small effects around a point of the body.

#include <cstddef>
#include <cstdint>

#include "generated/module/composites/part_layout_a.h"
#include "generated/module/enemies/burst_table.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// The words the unit keeps in library A's head bytes.
struct CompositeEnemyG4Head {
  be<uint32_t> owner;
  be<uint32_t> player_block;
  be<int32_t> x, y;
  uint8_t layout_owned_16[4];
  be<int32_t> spread;  // parts spread level
  be<uint32_t> heading;
  be<uint32_t> manager;
  be<int32_t> mode;
  be<int32_t> player;  // the layer index, also the debris' owner word
  uint8_t layout_owned_40[68];
  be<int32_t> sound_countdown, sound_period;
  be<int32_t> flash_level;
};
XRT_CHECK_OFFSET(CompositeEnemyG4Head, spread, 20);
XRT_CHECK_OFFSET(CompositeEnemyG4Head, manager, 28);
XRT_CHECK_OFFSET(CompositeEnemyG4Head, player, 36);
XRT_CHECK_OFFSET(CompositeEnemyG4Head, sound_countdown, 108);
XRT_CHECK_OFFSET(CompositeEnemyG4Head, flash_level, 116);

struct CompositeEnemyG4Part {
  be<uint32_t> sprite_entry;  // its sprite-list entry
  uint8_t unit_owned_4[116];
  be<uint32_t> colour;
  uint8_t unit_owned_124[20];
};
XRT_CHECK_OFFSET(CompositeEnemyG4Part, colour, 120);
XRT_CHECK_SIZE(CompositeEnemyG4Part, 144);

// The attacker link: its kind and the four words the debris follow.
struct CompositeEnemyG4Link {
  be<int32_t> kind;  // 1 defeated, 2 timed out
  be<uint32_t> words[4];
};
XRT_CHECK_SIZE(CompositeEnemyG4Link, 20);

struct CompositeEnemyG4WorkArea {
  static constexpr uint32_t kParts = 7;
  PartLayoutArea layout;
  CompositeEnemyG4Part parts[kParts];
  uint8_t unit_owned_15592[28];
  be<int32_t> brightness;
  be<int32_t> timed_out;
  be<int32_t> frames;  // counted by the time-limit task
  CompositeEnemyG4Link link;
  uint8_t unit_owned_15652[116];

  CompositeEnemyG4Head& head() { return *reinterpret_cast<CompositeEnemyG4Head*>(this); }
};
XRT_CHECK_OFFSET(CompositeEnemyG4WorkArea, parts, 14584);
XRT_CHECK_OFFSET(CompositeEnemyG4WorkArea, brightness, 15620);
XRT_CHECK_OFFSET(CompositeEnemyG4WorkArea, timed_out, 15624);
XRT_CHECK_OFFSET(CompositeEnemyG4WorkArea, link, 15632);
XRT_CHECK_SIZE(CompositeEnemyG4WorkArea, 15768);

inline gp<CompositeEnemyG4WorkArea> CompositeEnemyG4Of(gp<ObjectRecord> owner) {
  return gp<CompositeEnemyG4WorkArea>(owner->work_address.get());
}

// What the composites' debris throwers differ in: whether each piece and
// spark is handed to a target, and the five words it gets.
struct PartDebrisTarget {
  bool linked;
  uint32_t words[5];
};

// Per row a piece, a spark and the row's small effects around `at` (read
// anew for every row), on `layer`, each owned by `owner`; three seed steps
// a row.
void ThrowPartDebris(GuestContext& c, gp<DebrisEntry> rows, int32_t count, gp<BurstPosition> at, int32_t layer,
                     int32_t owner, const PartDebrisTarget& target);

// G4's debris burst: every piece and spark follows the attacker of `link`.
void BurstDebrisG4(GuestContext& c, gp<CompositeEnemyG4WorkArea> work, gp<CompositeEnemyG4Link> link,
                   gp<DebrisEntry> rows, int32_t count, gp<BurstPosition> at, int32_t layer, int32_t owner);

}  // namespace orvane::module
