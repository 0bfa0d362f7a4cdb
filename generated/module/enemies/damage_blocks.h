#pragma once
// What the block-built composite enemies share: the damage block each of
// their hit-point shares lives in, the hit record their hit routines are
// handed, the defeat request their children watch, and the module gauge
// they publish their hit points in. The block code below is the one rule
// all of them follow for the tint of a block, for main hit points that run
// out, for switching and handing back a block's collision group and for
// the gauge slots.

#include <cstdint>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/game_pools.h"

namespace orvane::module {

// One damage block: its collision group, the position pairs its nodes
// follow, its hit points with their start and warning threshold, the hit
// marker, the tint it is drawn with and its contact count. The layout is
// the damageable part's; block 0 of an enemy holds its main hit points.
using TwinBlock = Type1a3Part;

// The hit record the contact pass hands a block's hit routine: HitRecord
// (+0 flags, +4 damage, +8 the hitter's record or 0).

// How an enemy (or one of its phases) ended, for its request routine and for
// the children that break up as soon as `kind` is not 0. The hitter words
// are 0 without a hitter.
struct DefeatRequest {
  be<uint32_t> kind;             // PhaseEndKind: 0 none, 1 by damage, 2 timed out or asked for
  be<uint32_t> hitter_word_20;   // the hitter's chain_hold
  be<uint32_t> hitter;           // the hitter's record
  // The hitter's two kill words: +164 and +176 of the base layout, where
  // its own library's player record keeps them (HitSource b and c).
  be<uint32_t> hitter_word_164;
  be<uint32_t> hitter_word_176;
};
XRT_CHECK_OFFSET(DefeatRequest, hitter_word_20, 4);
XRT_CHECK_OFFSET(DefeatRequest, hitter, 8);
XRT_CHECK_OFFSET(DefeatRequest, hitter_word_164, 12);
XRT_CHECK_OFFSET(DefeatRequest, hitter_word_176, 16);
XRT_CHECK_SIZE(DefeatRequest, 20);

// The module gauge the enemies publish in: GaugeBlock (maxima at +0x28,
// values at +0x48, the two halfword tables at +0x68 and +0x78, the flag word
// `refill` at +0x88).

// Which of an enemy's four per-mode set-up rows (and gauge maxima) a game
// plays with: 0 for mode 0 and for modes 3 and above, 1 for mode 1, 2 for
// mode 2 and 3 for mode 2 while the player-state byte is 0.
inline constexpr uint32_t kBlockSetUpRows = 4;
inline uint32_t BlockSetUpRow(uint32_t mode, uint8_t player_state) {
  if (mode == 1) return 1;
  if (mode == 2) return player_state != 0 ? 2 : 3;
  return 0;
}
// The word of a core's score table that a mode scores with: the tables
// hold a word for each mode word 0 to 3. A mode word past them (the game
// sets none) scores with the last word rather than with what lies beyond.
inline constexpr uint32_t kBlockScoreWords = 4;
inline uint32_t BlockScoreIndex(uint32_t mode) { return mode < kBlockScoreWords ? mode : kBlockScoreWords - 1; }

// Gives the block that a set-up row names its hit points, with its warning
// threshold at a quarter of them unless the block is joined. The block
// number comes from the game's table: a row that names a block the enemy
// lacks (`count` blocks) gives no block anything and is logged; the answer
// is then false, and the row makes no collision group either.
bool ApplyBlockSetUpRow(gp<TwinBlock> blocks, uint32_t count, const PartTableEntry& row, const char* enemy);

// Main hit points that ran out come back as this many while the defeat
// switch is 0.
inline constexpr int32_t kBlockSpareHitPoints = 512;

// The tint step of one update over an enemy's `count` blocks in index
// order: a block with contact (or every block on a `hit_frame`, damage
// handed in by a child) flashes, a block below its threshold shows the
// warning. Which blocks take the step differs by enemy: the timed core and
// the two-block core pass over a block without a collision group altogether
// (its tint keeps whatever a joined block's warning wrote), the three-block
// and three-phase cores tint it like the others, with no contact of its own.
enum class GrouplessBlocks : uint8_t { kSkipped, kTinted };
void TintTwinBlocks(GuestContext& c, gp<TwinBlock> blocks, uint32_t count, bool hit_frame, GrouplessBlocks groupless);

// The defeat switch for main hit points at 0 or below, once the enemy may
// be defeated: while the switch is 0 they become 512 again and the answer
// is false; true when the enemy is to be defeated.
bool MainHitPointsRunOut(GuestContext& c, TwinBlock& main);

// Fills the request with `kind` and the hitter of `hit` (its words 0
// without a hitter), read on the library's own player record.
void RecordDefeatRequest(gp<DefeatRequest> request, uint32_t kind, gp<HitRecord> hit);

// Switches the collision groups of the blocks on or off (word +8); blocks
// without one are skipped.
void SetTwinBlocksActive(gp<TwinBlock> blocks, uint32_t count, uint32_t value);

// Hands the blocks' collision groups back to the release list; a group the
// full list cannot take is switched off all the same.
void ReleaseTwinBlocks(GuestContext& c, gp<TwinBlock> blocks, uint32_t count);

// Clears all eight slots of the gauge tables and raises the gauge flag, as
// the enemies' inits do.
void ResetGauge(GuestContext& c);

// Publishes one gauge slot: its maximum, and the hit points as its value,
// never below 0.
void PublishGaugeSlot(GuestContext& c, uint32_t slot, int32_t maximum, int32_t hit_points);

}  // namespace orvane::module
