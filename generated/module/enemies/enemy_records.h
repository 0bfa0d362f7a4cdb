#pragma once
// The records the enemy types of this folder share: the hit record a display
// entry's hit routine receives, the phase-end record that a multi-phase
// enemy fills and its children watch, the health gauge, the part table and
// cell layouts from which an enemy builds its display entries, and the
// damageable part that keeps one display entry with its health.
//
// Index:
//   [records]   HitRecord, PhaseEndRecord, PartTableEntry, CellLayout, Type1a3Part
//   [sprites]   drawing a faded sprite
//   [parts]     building a part's display entry, the hit flash and blink
//   [phases]    gauge bars, kill points, the phase-end bullet cancel

#include <cstdint>

#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_pool.h"

namespace orvane::module {

// ---- [records] -------------------------------------------------------------

// What a hit routine is handed: the hit's flags (bit 0x400: no score), its
// damage and the player record it came from (0 = none).
struct HitRecord {
  be<uint32_t> flags;
  be<int32_t> damage;
  be<uint32_t> source;      // a PlayerBlock
  be<uint32_t> other_body;  // the collision entry of the other party of the hit
  uint8_t hit_owned_16[12];
  be<uint32_t> last_word;  // non-zero: the braking spinner throws its second spark kind
};
XRT_CHECK_OFFSET(HitRecord, source, 8);
XRT_CHECK_OFFSET(HitRecord, other_body, 12);
XRT_CHECK_OFFSET(HitRecord, last_word, 28);
XRT_CHECK_SIZE(HitRecord, 32);

// The three words of a hit's attacker that a defeat keeps for its link and
// its children (all 0 without an attacker): the chain word, and the two
// words the player record keeps where its library lays them out (+164 and
// +176, +168 and +184 in the first character's normal module, +184 and
// +196 in the third character's modules).
struct HitSource {
  uint32_t value, b, c;
};
inline HitSource HitSourceOf(uint32_t attacker) {
  if (attacker == 0) return {0, 0, 0};
  const HitSourceWords& at = Build().hit_source_words;
  return {gp<be<uint32_t>>(attacker + at.value)->get(), gp<be<uint32_t>>(attacker + at.b)->get(),
          gp<be<uint32_t>>(attacker + at.c)->get()};
}

// The two words a killing hit keeps in the record (free words +2328 and
// +2332): the attacker's chain bookkeeping, 0 without an attacker. The
// units that keep them so (class K, the layer targets, the neck unit, the
// sturdy target, the trail shooter) name +164 and +176 in every library,
// the neck unit and the sturdy target +184 and +196 in the third
// character's. But
// the player record keeps these words where its library lays it out:
// +164 and +176, +184 and +196 in the third character's modules, +168 and
// +184 in the first character's normal module (where +164 is the pick-up
// total and +176 the gauge-gain count), and every routine of a library
// reads that library's record. The record's layout decides, as for the
// other units that keep a killer's words (HitSourceOf).
inline void KeepKillerWords(gp<ObjectRecord> object, uint32_t attacker) {
  const HitSource killer = HitSourceOf(attacker);
  object->free_words[0] = killer.b;
  object->free_words[1] = killer.c;
}

// How a phase of a multi-phase enemy ended, for its children and for the
// bullet cancel. The source words come from the player that ended it (all
// 0 without one).
enum PhaseEndKind : uint32_t { kPhaseRunning = 0, kPhaseEndedByDamage = 1, kPhaseTimedOut = 2 };

struct PhaseEndRecord {
  be<uint32_t> source_word_a;  // the player's kill words (HitSource b and c)
  be<uint32_t> source_word_b;
  be<uint32_t> kind;           // PhaseEndKind
  be<uint32_t> source_word_c;  // its chain word (HitSource value)
  be<uint32_t> source;         // the player record
  uint8_t unused_20[4];
  be<uint32_t> request_argument;  // never written: 0
};
XRT_CHECK_OFFSET(PhaseEndRecord, kind, 8);
XRT_CHECK_OFFSET(PhaseEndRecord, source, 16);
XRT_CHECK_OFFSET(PhaseEndRecord, request_argument, 24);
XRT_CHECK_SIZE(PhaseEndRecord, 28);

// One part of an enemy in the module's part tables.
struct PartTableEntry {
  be<uint32_t> part;  // the part it makes
  be<int32_t> health;
  be<uint32_t> hit_routine;  // put into the display entry
  be<uint32_t> layout;       // its cells' CellLayout table
  be<uint32_t> cells;
};
XRT_CHECK_SIZE(PartTableEntry, 20);

// One cell of a part's display entry: the anchor slot it follows and the
// words it starts with.
struct CellLayout {
  be<uint32_t> anchor_part;
  be<uint32_t> anchor_slot;
  be<uint32_t> mode;  // the cell's mode word
  be<uint32_t> offset_word_x;
  be<uint32_t> offset_word_y;
  be<int16_t> extents[4];  // right, left, below, above
  be<uint32_t> value;
};
XRT_CHECK_OFFSET(CellLayout, extents, 20);
XRT_CHECK_SIZE(CellLayout, 32);

// A damageable part (laid out as type 1a-3's parts, which other enemies
// copy): its display entry, the anchor points its cells
// follow, its health and the colour it is drawn with.
struct Type1a3Part {
  static constexpr uint32_t kAnchorSlots = 12;

  be<uint32_t> entry;  // a HitEntry, 0 = none
  be<int32_t> anchors[kAnchorSlots][2];
  be<int32_t> health;
  be<int32_t> initial_health;
  be<int32_t> low_health;  // blinks below it
  be<uint32_t> hit_latch;  // set by the hit routines, cleared when the part flashes
  be<uint32_t> no_blink;
  be<uint32_t> colour;  // 0x00RRGGBB
  be<uint32_t> flash_counter;
  uint8_t unused_128[8];
  be<uint32_t> linked;        // its low-health blink colours every part
  be<uint32_t> invulnerable;  // where the owner's hits read it: no damage while set
};
XRT_CHECK_OFFSET(Type1a3Part, anchors, 4);
XRT_CHECK_OFFSET(Type1a3Part, health, 100);
XRT_CHECK_OFFSET(Type1a3Part, colour, 120);
XRT_CHECK_OFFSET(Type1a3Part, linked, 136);
XRT_CHECK_SIZE(Type1a3Part, 144);

inline constexpr uint32_t kPartColour = 0x808080;
inline constexpr uint32_t kHitFlashColour = 0xC0C000;
inline constexpr uint32_t kLowHealthColour = 0xFF1010;
// Cell hit flags that count as a hit.
inline constexpr uint32_t kCellHitFlags = 0xC3F;
// The hit bits that the later batches' units count as a hit (0x400 left out).
inline constexpr uint32_t kDamageHitFlags = 0x83F;

// ---- [sprites] -------------------------------------------------------------

// Draws sprite `id` at (x, y) on `layer` and, when it is drawn, flags it
// with the additive pattern at fade `level`; the sprite or none.
gp<SpriteCommand> DrawFadedSprite(GuestContext& c, uint32_t id, int32_t x, int32_t y, uint32_t layer, uint32_t level);

// The colour and fade words of a draw task's instance, as guest addresses
// (0 = none); an instance without a fade word is the base one.
struct BodyTaskParams {
  be<uint32_t> colour;
  be<uint32_t> fade;
};

// Eight copies of sprite `id` below (x, y), 3 pixels apart, fading with
// their distance from `fade_base` down and scrolling down with the stage
// frame counter `t`; each takes the colour word at `colour` when given.
void DrawTrailCopies(GuestContext& c, uint32_t id, int32_t x, int32_t y, uint32_t layer, int32_t fade_base,
                     uint32_t colour, uint32_t t);

// The offset pair of frame i in an offset table of signed byte pairs (the
// pair for frame i at table + 2 i): in whole pixels, and in 16.16.
struct BodyOffset {
  int32_t dx, dy;
};
// (Inline: the draws of every frame read several pairs each.)
inline BodyOffset FramePixels(uint32_t table, uint32_t i) {
  const uint32_t at = table + 2 * i;
  return {static_cast<int8_t>(*HostOf(at)), static_cast<int8_t>(*HostOf(at + 1))};
}
inline BodyOffset FrameOffset(const GuestContext& c, DataSymbol table, uint32_t i) {
  const BodyOffset p = FramePixels(c.Address(table), i);
  return {p.dx * kUnit, p.dy * kUnit};
}

// The looks of a body by its mode, which draw component 1a-8's body and
// draw task 1a-11's attachment share: the first sprite (the frame is added),
// the frame offsets and an extra offset in whole pixels.
struct BodyLook {
  uint32_t sprite;
  DataSymbol offsets;
  int32_t ex, ey;
};
inline constexpr uint32_t kBodyLookCount = 8;
inline constexpr BodyLook kBodyLooks[kBodyLookCount] = {
    {39298, sym::BodyOffsetsMode0, 0, 0}, {39238, sym::BodyOffsetsMode1, 0, 4},   {39250, sym::BodyOffsetsMode2, 4, 8},
    {39246, sym::BodyOffsetsMode3, 4, 8}, {39258, sym::BodyOffsetsMode4, 0, 0},   {39298, sym::BodyOffsetsMode0, 0, 0},
    {39274, sym::BodyOffsetsMode6, 0, 4}, {39282, sym::BodyOffsetsMode7, -4, 12},
};

// The scroll word: the game block's x offset of the first scroll layer.
int32_t ScrollWord(GuestContext& c);
// Where x is drawn for the scroll word: three quarters of its distance from
// screen x 160.
int32_t ParallaxX(int32_t x, int32_t scroll);

// ---- [parts] ---------------------------------------------------------------

// Cell `k` of a display entry's chain, or none when the chain is shorter.
gp<HitShape> FindCell(gp<HitEntry> entry, uint32_t k);
// The same, with the entry's cell word copied into the cell when the entry
// has one, as the layouts do before they write a cell.
gp<HitShape> LayoutCell(gp<HitEntry> entry, uint32_t k);
// Sets the entry's active word; nothing when there is no entry.
void SetEntryActive(gp<HitEntry> entry, uint32_t value);
// Gives a cell the mode, offsets, extents and value of its layout (its
// anchor is the owner's to set).
void ApplyCellLayout(gp<HitShape> cell, const CellLayout& layout);

// Makes the display entry of one part-table entry on display layer 1 for
// `owner` and lays out its cells; `parts` are the owner's parts (`count` of
// them), whose anchor slots the cells follow. An entry for a part the owner
// lacks is skipped; a cell that names an anchor the owner lacks follows no
// anchor. No entry is kept when the display list has none left.
void BuildPartEntry(GuestContext& c, gp<PartTableEntry> table, uint32_t owner, gp<Type1a3Part> parts, uint32_t count);

// The part's hit flash, or else its low-health blink (`all` are the owner's
// parts, which a linked part's blink colours; an unlinked part blinks in
// `unlinked_blink`). Clears the cells' hit flags.
void FlashOrBlink(GuestContext& c, gp<Type1a3Part> part, bool pending_damage, gp<Type1a3Part> all, uint32_t count,
                  uint32_t unlinked_blink = kLowHealthColour);

// ---- [phases] --------------------------------------------------------------

// Clears the gauge's eight bars, their maxima and the display's arrays.
void ClearGauge(GuestContext& c);

// Gauge bars 0 to 2 from the health h and the thresholds T1 > T2: above T1
// the first bar, then the second, then the third.
void ShowGaugeBars(GuestContext& c, int32_t health, int32_t t1, int32_t t2, const be<int32_t> (&maxima)[3]);

// The bonus a kill of the hit's source player adds to a score word's points:
// 100 times the player's bonus word at byte `early` of its block before stage
// 4, at byte `late` from stage 4 on; nothing in the chain mode or without a
// source. The plain form reads the player's own bonus pair.
uint32_t KillBonus(GuestContext& c, gp<HitRecord> hit, uint32_t early, uint32_t late);
uint32_t KillBonus(GuestContext& c, gp<HitRecord> hit);

// Event n of the main image's one-shot table, raised once the table is
// installed and holds it; an event whose key is set is left pending for the
// counted-event routine instead.
void RaiseOneShotEvent(GuestContext& c, uint32_t n);

// Ends every task of the manager's three pools, as a phase end does before
// it starts the next phase's controller.
void EndAllPhaseTasks(GuestContext& c, uint32_t manager);

// Fills a phase-end record for an end by damage from the hit's source, its
// words read on the library's own player record.
void RecordPhaseEndByDamage(gp<PhaseEndRecord> record, gp<HitRecord> hit);

// Cancels every active enemy bullet with the request value, as the report of
// a phase end of `kind` asks: a time-out cancels them all with the flag -1;
// an end by a player with a non-zero chain word while the game's mode word
// is 1 goes through the request word with that player (`source`,
// `source_word_c`); otherwise they are cancelled with the flag 0.
void CancelEnemyBullets(GuestContext& c, uint32_t value, uint32_t kind, uint32_t source_word_c, uint32_t source,
                        uint32_t request_argument);

// The request a defeat handler of the first character's normal module posts
// for a message of `kind` with the player words `tied` (non-zero: the
// request is the player's) and `player`: a time-out cancels with the flag -1
// (or posts nothing, where `timed_out_posts` is false); a tied request
// while the mode word is 1 goes through the request word with the player;
// otherwise the value goes to the manager with the ordinary flag 1. Nothing
// without a manager.
void PostUnitRequest(GuestContext& c, uint32_t value, uint32_t kind, uint32_t tied, uint32_t player,
                     bool timed_out_posts = true);

}  // namespace orvane::module
