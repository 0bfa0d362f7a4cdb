#pragma once
// The wreck tables of the large units and the thrower that scatters a
// table's pieces from a point: per entry a main piece flying off on the
// entry's direction, a small type-11 piece on a drawn one, and the entry's
// sparks. The large unit and the four-part unit throw their wrecks with it;
// each of their throwers is one style of the same loop.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// An entry of a piece table (game data).
struct WreckPieceEntry {
  be<int32_t> type;       // the main piece's sprite type
  be<int32_t> word_100;   // the main piece's word +100
  be<int32_t> offset_x;   // from the throw point, 16.16
  be<int32_t> offset_y;
  be<int32_t> speed;      // the main piece's speed
  be<int32_t> direction;  // d: the piece flies on (d + 1) x 8 plus a draw of 0..16
  be<int32_t> word_112;   // the main piece's word +112; the small piece's is 2 or 4 more
  be<int32_t> spark_type;
  be<int32_t> spark_count;  // 0 or less: no sparks
};
XRT_CHECK_OFFSET(WreckPieceEntry, speed, 16);
XRT_CHECK_OFFSET(WreckPieceEntry, word_112, 24);
XRT_CHECK_OFFSET(WreckPieceEntry, spark_count, 32);
XRT_CHECK_SIZE(WreckPieceEntry, 36);

// An entry of a final blast table (game data); each user turns its speed,
// direction, +112 value and spark count into the piece's own way.
struct WreckBlastEntry {
  be<int32_t> type;
  be<int32_t> word_100;
  be<int32_t> offset_x;  // 16.16
  be<int32_t> offset_y;
  be<int32_t> speed;
  be<int32_t> direction;
  be<int32_t> word_112;
  be<int32_t> spark_type;
  be<int32_t> spark_count;
  be<int32_t> word_148;
};
XRT_CHECK_OFFSET(WreckBlastEntry, spark_count, 32);
XRT_CHECK_OFFSET(WreckBlastEntry, word_148, 36);
XRT_CHECK_SIZE(WreckBlastEntry, 40);

// How a throw ties its pieces to the hit that beat the unit.
struct WreckPieceLink {
  enum class Mode : uint8_t {
    kNever,
    kAlways,
    kWhileDefeated,  // only while the unit end word says the player beat the unit (1)
  };
  Mode mode = Mode::kNever;
  // The short form (the piece and the two hit words) of the other builds.
  bool hit_words_only = false;
  // The object's word +12, the two hit words, the object's +2328 and +2332.
  uint32_t words[5] = {};
};

// The steps in which one unit's throwers differ.
struct WreckThrowStyle {
  bool value_low_half = false;  // the main piece keeps only the low 16 bits of entry +4
  // The main piece's +112 is entry +24 plus twice a drawn bit (one more seed
  // step after its direction); otherwise entry +24 as it stands.
  bool main_drawn_bit = false;
  bool main_alpha = true;          // the main piece's +140 := 112 (otherwise it keeps its own)
  bool marks_part = false;         // both pieces' +148 := the part index (drawn-bit styles)
  int32_t part_index = 0;
  int32_t small_layer_offset = 0;  // the small piece's layer against the main piece's
  bool small_jitter = false;       // the small piece leaves up to 4 pixels off the point (two steps)
  int32_t small_speed = 64;
  bool small_drawn_bit = true;     // the small piece's +112 := entry +24 + 2 + twice a drawn bit
  int32_t small_alpha = 112;       // the small piece's +140
};

// Ties one piece to the hit as `link` says; a refused piece (0) is handed
// on all the same (the service ignores it).
void LinkWreckPiece(GuestContext& c, const WreckPieceLink& link, uint32_t piece);

// Throws `count` entries of `table` from the x, y pair at `point` (16.16):
// the pieces go on `layer` with scroll layer `scroll_layer`. The module's
// seed is copied once on entry and stepped inline, every step stored back,
// whether or not the lists had room for the pieces.
void ThrowWreckPieces(GuestContext& c, gp<WreckPieceEntry> table, int32_t count, uint32_t point, int32_t layer,
                      int32_t scroll_layer, const WreckPieceLink& link, const WreckThrowStyle& style);

// The large unit's thrower: `work` is its work area (the object record in
// its first word, the two hit words at +7700 and +7704); with `link_flag` 1
// the pieces follow the defeating hit while the unit end word is 1.
void SpawnWreckPieces(GuestContext& c, uint32_t work, gp<WreckPieceEntry> table, int32_t count, uint32_t point,
                      int32_t layer, int32_t scroll_layer, uint32_t link_flag);

}  // namespace orvane::module
