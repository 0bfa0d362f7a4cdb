#pragma once
// The phase tasks of the composite enemies and the debris bursts they
// throw: the phase block every phase main routine keeps its state in, the
// link records that tie a burst's pieces to a part of the body, and the
// burst steps the phases of both composites use.

#include <cstdint>

#include "generated/module/enemies/burst_table.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/game_block.h"

namespace orvane::module {

// The task memory of a phase main routine: word +0 is its state, the rest
// belongs to the phase.
struct PhaseBlock {
  be<int32_t> state;
};
XRT_CHECK_SIZE(PhaseBlock, 4);

// A link record of the work area: while enabled, every piece and spark of a
// burst is handed the four words to follow.
struct PartLink {
  uint8_t owner_owned_0[8];
  be<int32_t> enabled;  // 1 = active
  be<uint32_t> words[4];
};
XRT_CHECK_OFFSET(PartLink, enabled, 8);
XRT_CHECK_OFFSET(PartLink, words, 12);
XRT_CHECK_SIZE(PartLink, 28);

// A record of the final explosion's table (game data).
struct FinalDebrisRecord {
  be<uint32_t> kind;
  be<uint32_t> value;  // its low half becomes the piece's value word
  be<int32_t> offset_x, offset_y;
  be<int32_t> speed_factor;
  be<int32_t> direction;  // 512 units a turn, turned by 480
  be<int32_t> look;
  be<uint32_t> effect_kind;
  be<int32_t> effect_count;
  be<uint32_t> mark;
};
XRT_CHECK_OFFSET(FinalDebrisRecord, speed_factor, 16);
XRT_CHECK_OFFSET(FinalDebrisRecord, mark, 36);
XRT_CHECK_SIZE(FinalDebrisRecord, 40);

// How a burst links its pieces.
enum class BurstLinking : uint8_t {
  kWithWorkArea,  // only when there is a work area and the link is enabled
  kWhenEnabled,   // whenever the link is enabled
  kNever,
  // When enabled and the work area names an owner: a missing work area or
  // owner links nothing.
  kOwnerTarget,
};
struct DebrisBurstStyle {
  BurstLinking linking;
  bool slowing_sparks;                                // the sparks' speed steps (+164, +168, +172) are set to 1
  bool links_sparks = true;                           // composite B links only its pieces
  bool even_sparks_only = false;                      // a spark for records 0, 2, 4, ... only
  bool piece_spawn_words = false;                     // the piece's kind and priority go into the spawn block too
  CodeSymbol small_effects = sym::SpawnPooledEffect;  // the allocator of the records' small effects
  bool whole_value = false;                           // the piece keeps the record's whole value word
  bool sets_link_word = true;                         // pieces and sparks take the burst's link word
  // Composite unit B's driven burst: the effects are unit entries of the
  // owner `unit_entry_context` instead of small effects.
  bool effects_as_unit_entries = false;
  uint32_t unit_entry_context = 0;
};

// One debris burst from `table` (`count` records) around `at`, read for
// each record: per record a piece flying out of the record's direction, a
// spark near the origin and the record's small effects; the shared seed is
// stepped inline, the same number of times whether or not the pools had
// room.
void ThrowDebrisBurst(GuestContext& c, uint32_t work, gp<PartLink> link, gp<DebrisEntry> table, int32_t count,
                      gp<BurstPosition> at, int32_t priority, uint32_t burst_flag, const DebrisBurstStyle& style);

// The phases' bursts: the first links only with a work area, the second
// whenever the link is enabled (its sparks slow down), the third throws the
// fixed table of the final explosion and never links.
void SpawnLinkedDebrisBurst(GuestContext& c, uint32_t work, gp<PartLink> link, gp<DebrisEntry> table, int32_t count,
                            gp<BurstPosition> at, int32_t priority, uint32_t burst_flag);
void SpawnLinkedDebrisBurstB(GuestContext& c, uint32_t work, gp<PartLink> link, gp<DebrisEntry> table, int32_t count,
                             gp<BurstPosition> at, int32_t priority, uint32_t burst_flag);
void SpawnDebrisBurstFixed(GuestContext& c, gp<BurstPosition> at, int32_t priority, uint32_t burst_flag);
using LinkedDebrisBurst = void (*)(GuestContext&, uint32_t, gp<PartLink>, gp<DebrisEntry>, int32_t, gp<BurstPosition>,
                                   int32_t, uint32_t);

// A fragment-pool record at (x, y) with the spawn block's kind and priority
// set too; 0 when the pool is full.
gp<DebrisRecord> SpawnPhaseFragment(GuestContext& c, uint32_t kind, int32_t priority, int32_t x, int32_t y);
// `count` effects of `kind` at (x, y) from the pool `spawner` fills;
// `each` gets every effect the pool returned (0 included).
template <typename Each>
void SpawnPoolEffects(GuestContext& c, CodeSymbol spawner, uint32_t kind, int32_t count, int32_t priority, int32_t x,
                      int32_t y, Each&& each) {
  CreationWords& spawn = Creation(c);
  for (int32_t k = 0; k < count; ++k) {
    spawn.x = x;
    spawn.y = y;
    spawn.number = static_cast<uint32_t>(priority);
    spawn.kind = kind;
    each(c.Call<uint32_t>(spawner, kind, static_cast<uint32_t>(priority)));
  }
}
// The same with the small-effect pool.
template <typename Each>
void SpawnSmallEffects(GuestContext& c, uint32_t kind, int32_t count, int32_t priority, int32_t x, int32_t y,
                       Each&& each) {
  SpawnPoolEffects(c, sym::SpawnPooledEffect, kind, count, priority, x, y, each);
}

// The pieces of one volley of a composite's final phase: a piece of `kind`
// (order `order` + 1) and one of `second_kind` (order `order`) at (x, y),
// each with the low half of `value` and thrown on `angle` at 16 plus a draw
// of 16, the first marked when a draw of 10 comes below 5; then a spark of
// kind 11 (order `order` + 2, value 4) a draw of 32 pixels right of
// `spark_x` and one down from `spark_y`, thrown on `angle` at 28.
struct VolleyPieces {
  uint32_t kind, value, second_kind;
  int32_t x, y, spark_x, spark_y, order, angle;
  bool whole_value = false;  // the pieces keep the whole value word, not its low half
};
void ThrowVolleyPieces(GuestContext& c, const VolleyPieces& v);
// A final burst's spark: kind 11 at (x, y) with `order` and value 4, thrown
// at 48 on a drawn heading.
void ThrowBurstShard(GuestContext& c, int32_t x, int32_t y, int32_t order);
// `count` effects of `kind` at (x, y) from `spawner`'s pool, each headed
// 480 plus six bits of an inline seed step (stepped for refused ones too).
void SpawnSeededEffects(GuestContext& c, CodeSymbol spawner, uint32_t kind, int32_t count, int32_t order, int32_t x,
                        int32_t y);

// The white-out overlay over the whole screen: 80 tiles placed by their
// corners, blended at `level` (its low 8 bits).
void DrawWhiteOutOverlay(GuestContext& c, int32_t level);

}  // namespace orvane::module
