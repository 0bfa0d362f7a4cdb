#pragma once
// The ranking name entry screen: up to two players who reached a place in
// the ranking enter a three-letter name under a countdown. Its block in the
// game block, each player's record in it with the player's effect rings, and
// what the screen's files share.

#include <cstddef>
#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr int32_t kNameEntryPixel = 0x10000;

// The letter grid: 7 columns by 4 rows, cell = row x 7 + column; the last
// cell ends the name.
inline constexpr int32_t kLetterGridColumns = 7, kLetterGridRows = 4;
inline constexpr int32_t kLetterGridCells = kLetterGridColumns * kLetterGridRows;
inline constexpr int8_t kEndCell = 27;
inline constexpr int8_t kEmptyCell = -2;
inline constexpr int32_t kNameLength = 3;
inline constexpr int32_t kCellWidth = 18 * kNameEntryPixel, kCellHeight = 28 * kNameEntryPixel;

enum NameEntryScreenState : uint16_t {
  kNameEntryFadeIn = 0,
  kNameEntryEntering = 1,
  kNameEntryHold = 2,
  kNameEntryFadeOut = 3,
  kNameEntryEnded = 4,
};

enum NameEntryPlayerState : uint16_t {
  kPlayerAbsent = 0,
  kPlayerEntering = 1,
  kPlayerConfirming = 2,
  kPlayerClosing = 3,
  kPlayerDone = 4,
};

// ---- The player's effect rings ----

struct NameEntrySmallEffect {
  be<uint32_t> state;  // 0 free
  be<int32_t> x, y;
  be<uint32_t> life;
  be<uint32_t> value;  // its sprite
};
XRT_CHECK_SIZE(NameEntrySmallEffect, 20);

struct TrailPoint {
  be<int32_t> x, y;
};
XRT_CHECK_SIZE(TrailPoint, 8);

enum LetterEffectState : uint32_t { kLetterFree = 0, kLetterFlying = 1, kLetterBurst = 100 };

struct NameEntryLetterEffect {
  be<uint32_t> state;
  be<int32_t> x, y;
  be<int32_t> radius;  // the burst's
  be<int32_t> speed;   // the burst's
  TrailPoint trail[6];
  be<uint16_t> name_position;
  uint8_t unused_70[2];
  be<uint32_t> level;
  be<uint32_t> cell;
  uint8_t unused_80[8];
};
XRT_CHECK_OFFSET(NameEntryLetterEffect, trail, 20);
XRT_CHECK_OFFSET(NameEntryLetterEffect, name_position, 68);
XRT_CHECK_OFFSET(NameEntryLetterEffect, level, 72);
XRT_CHECK_OFFSET(NameEntryLetterEffect, cell, 76);
XRT_CHECK_SIZE(NameEntryLetterEffect, 88);

struct NameEntrySpark {
  be<uint32_t> state;
  be<int32_t> x, y;
  be<int32_t> vx, vy;
  uint8_t unused_20[52];
  be<uint32_t> level;
  be<uint32_t> cell;
  be<uint32_t> angle;
  be<uint32_t> speed;
};
XRT_CHECK_OFFSET(NameEntrySpark, level, 72);
XRT_CHECK_OFFSET(NameEntrySpark, angle, 80);
XRT_CHECK_SIZE(NameEntrySpark, 88);

inline constexpr uint32_t kSmallEffects = 8, kLetterEffects = 10, kSparks = 20;

// ---- The player's record ----

// A player's record from its ranking kind on (everything but the key). In
// the libraries with the larger record this part starts 8 bytes later.
struct NameEntryPlayerFields {
  be<uint32_t> kind;          // the player block's kind: the ranking row is row base + 3 x kind
  be<uint16_t> state;         // NameEntryPlayerState
  be<uint16_t> player_byte;   // the player block's byte +9
  be<uint16_t> place;         // ranking place - 1 (0..4)
  be<uint16_t> attribute_a, attribute_b, attribute_c, attribute_d;
  be<int16_t> length;         // letters of the name so far (the cursor's place in it)
  be<uint32_t> player_block;
  be<int32_t> column, row;    // the grid cursor
  be<int32_t> cursor_x, cursor_y;  // eased toward the cursor's cell, 16.16
  be<uint16_t> cursor_phase;
  be<uint16_t> closing_counter;
  int8_t closing_countdown;
  uint8_t closing_reload;
  uint8_t unused_46[2];
  int8_t cells[4];            // the grid cell of each name position
  uint8_t name[4];            // the letters, filled at confirmation
  NameEntrySmallEffect small_effects[kSmallEffects];
  NameEntryLetterEffect letter_effects[kLetterEffects];
  NameEntrySpark sparks[kSparks];
  be<uint32_t> letter_index, spark_index, small_index;
  be<int32_t> flash;          // 255 after confirmation
  be<int32_t> marker_phase;
  be<int32_t> marker_swing;
  uint8_t unused_2880[4];
  be<int32_t> marker_x, marker_y;
  be<int32_t> marker_glow;
  be<int32_t> marker_base_x, marker_base_y;
  be<uint32_t> pulse_phase;
};
XRT_CHECK_OFFSET(NameEntryPlayerFields, state, 4);
XRT_CHECK_OFFSET(NameEntryPlayerFields, place, 8);
XRT_CHECK_OFFSET(NameEntryPlayerFields, length, 18);
XRT_CHECK_OFFSET(NameEntryPlayerFields, player_block, 20);
XRT_CHECK_OFFSET(NameEntryPlayerFields, cursor_x, 32);
XRT_CHECK_OFFSET(NameEntryPlayerFields, cursor_phase, 40);
XRT_CHECK_OFFSET(NameEntryPlayerFields, closing_countdown, 44);
XRT_CHECK_OFFSET(NameEntryPlayerFields, cells, 48);
XRT_CHECK_OFFSET(NameEntryPlayerFields, name, 52);
XRT_CHECK_OFFSET(NameEntryPlayerFields, small_effects, 56);
XRT_CHECK_OFFSET(NameEntryPlayerFields, letter_effects, 216);
XRT_CHECK_OFFSET(NameEntryPlayerFields, sparks, 1096);
XRT_CHECK_OFFSET(NameEntryPlayerFields, letter_index, 2856);
XRT_CHECK_OFFSET(NameEntryPlayerFields, small_index, 2864);
XRT_CHECK_OFFSET(NameEntryPlayerFields, flash, 2868);
XRT_CHECK_OFFSET(NameEntryPlayerFields, marker_x, 2884);
XRT_CHECK_OFFSET(NameEntryPlayerFields, pulse_phase, 2904);
XRT_CHECK_SIZE(NameEntryPlayerFields, 2908);

// The two layouts of the record.
struct NameEntryPlayer {
  be<uint32_t> key;
  NameEntryPlayerFields fields;
};
XRT_CHECK_OFFSET(NameEntryPlayer, fields, 4);
XRT_CHECK_SIZE(NameEntryPlayer, 2912);

struct NameEntryPlayerWide {
  be<uint32_t> key;
  uint8_t wide_key_8[8];      // the larger record's own bytes, not read here
  NameEntryPlayerFields fields;
};
XRT_CHECK_OFFSET(NameEntryPlayerWide, fields, 12);
XRT_CHECK_SIZE(NameEntryPlayerWide, 2920);

// ---- The block ----

struct NameEntryHeader {
  be<uint32_t> game;          // the game block the screen was started with
  uint8_t unused_4[4];
  be<uint16_t> state;         // NameEntryScreenState
  be<int16_t> fade;           // 0..255, 255 black
  be<int16_t> hold;
  int8_t frame_countdown;     // frames of the current second
  uint8_t frame_reload;
  int8_t seconds;
  uint8_t players;            // registered players
  uint8_t unused_18[2];
  be<uint32_t> word_20;       // written, not read by the screen
  be<uint32_t> row_base;      // the game block's mode word
  uint8_t unused_28[4];
  be<uint16_t> input_selector;
  uint8_t unused_34[2];
};
XRT_CHECK_OFFSET(NameEntryHeader, state, 8);
XRT_CHECK_OFFSET(NameEntryHeader, frame_countdown, 14);
XRT_CHECK_OFFSET(NameEntryHeader, players, 17);
XRT_CHECK_OFFSET(NameEntryHeader, word_20, 20);
XRT_CHECK_OFFSET(NameEntryHeader, row_base, 24);
XRT_CHECK_OFFSET(NameEntryHeader, input_selector, 32);
XRT_CHECK_SIZE(NameEntryHeader, 36);

// The block's words after the two player records.
struct NameEntryTail {
  be<int32_t> display_timer[2];
  be<int32_t> display_number[2];
  be<uint32_t> active_display;
  be<int32_t> backdrop_scroll;
  uint8_t unused_24[4];
};
XRT_CHECK_SIZE(NameEntryTail, 28);

// The block, its records placed by the library's record size.
class NameEntryBlock {
 public:
  explicit NameEntryBlock(uint32_t address) : address_(address) {}
  explicit NameEntryBlock(gp<NameEntryHeader> header) : address_(header.address()) {}
  // The block of a game block.
  static NameEntryBlock Of(uint32_t game) { return NameEntryBlock(game + Build().name_entry_block); }
  static uint32_t Size() { return sizeof(NameEntryHeader) + 2 * Build().name_entry_player_size + sizeof(NameEntryTail); }

  uint32_t address() const { return address_; }
  NameEntryHeader* operator->() const { return gp<NameEntryHeader>(address_).operator->(); }

  uint32_t player_address(uint32_t i) const {
    return address_ + static_cast<uint32_t>(sizeof(NameEntryHeader)) + i * Build().name_entry_player_size;
  }
  be<uint32_t>& key(uint32_t i) const { return *gp<be<uint32_t>>(player_address(i)); }
  gp<NameEntryPlayerFields> player(uint32_t i) const {
    return gp<NameEntryPlayerFields>(player_address(i) + Build().name_entry_player_size -
                                     static_cast<uint32_t>(sizeof(NameEntryPlayerFields)));
  }
  gp<NameEntryTail> tail() const { return gp<NameEntryTail>(player_address(2)); }

 private:
  uint32_t address_;
};

// ---- Module data ----

// A player's panel row: its origin and its cursor tables.
struct NameEntryPanelRow {
  be<int32_t> x, y;
  be<uint32_t> cursor_sprites;  // guest address of the cursor's sprite words
  uint8_t unused_12[4];
  be<uint32_t> cursor_offsets;  // guest address of the cursor's (dx, dy) byte pairs
};
XRT_CHECK_SIZE(NameEntryPanelRow, 20);

struct NameOrigin {
  be<int32_t> x, y;
};
XRT_CHECK_SIZE(NameOrigin, 8);

inline const NameEntryPanelRow& PanelRow(const GuestContext& c, uint32_t i) {
  return c.Data<NameEntryPanelRow>(sym::NameEntryPanelRows)[i];
}
inline const NameOrigin& NameOriginOf(const GuestContext& c, uint32_t i) {
  return c.Data<NameOrigin>(sym::NameEntryNameOrigins)[i];
}

// ---- The routines the screen's files call of one another ----

void SpawnLetterEffectA(GuestContext& c, gp<NameEntryHeader> block, uint32_t i, uint32_t cell, int32_t dx, int32_t dy,
                        uint32_t position);
void SpawnLetterEffectB(GuestContext& c, gp<NameEntryHeader> block, uint32_t i, uint32_t value, int32_t x, int32_t y);
void SpawnSmallEffect(GuestContext& c, gp<NameEntryHeader> block, uint32_t i, uint32_t value, int32_t x, int32_t y);
void SpawnSpark(GuestContext& c, gp<NameEntryHeader> block, uint32_t i, uint32_t cell, uint32_t position);
void HandleNameEntryInput(GuestContext& c, gp<NameEntryHeader> block);
void DrawNameEntryPanels(GuestContext& c, gp<NameEntryHeader> block);
// The screen's fixed drawing, with its countdown displays and seconds counter.
void DrawNameEntryScreen(GuestContext& c, NameEntryBlock block);
void DrawTileRows(GuestContext& c, uint32_t first, int32_t x, int32_t y, int32_t column_step, int32_t row_step,
                  uint32_t table, uint32_t rows, uint32_t alpha, uint32_t layer);
void DrawTileBanner(GuestContext& c);
void DrawTileColumn(GuestContext& c);
void DrawDecimal(GuestContext& c, uint32_t value, uint32_t zero, int32_t x, int32_t y);
void DrawDigitScoreNumber(GuestContext& c, uint32_t digits, uint32_t zero, int32_t x, int32_t y);
uint32_t ReplaceListedName(GuestContext& c, gp<uint8_t> name);

}  // namespace orvane::module
