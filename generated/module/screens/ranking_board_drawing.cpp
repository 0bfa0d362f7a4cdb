// The ranking board's drawing: the scrolling backdrop, the frame with its
// title, headings, table indicator, category tabs and set arrows, one cell
// of a row, and the digit and pieced-glyph texts the cells are made of.
#include "generated/module/build/routine_versions.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/screens/ranking_board.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace board_drawing {

// Turns a board block into sprite commands for one frame and steps the animation words as it goes.
// The board's frame calls the backdrop, then the frame, then the cell drawing for cells that are
// not fully covered. Scroll, tab phase, indicator and arrow levels live in the words after the
// cells, and the sparkle phase in the cell, so a second call in one frame would run the animation
// at double speed. Cell elements take sprite and offset from the module's element tables, and a
// cell's cover becomes the level they are blended at.
constexpr int32_t kPixel = 0x10000;
constexpr uint32_t kShadedPattern = 0x02070000;
constexpr uint32_t kGrey = 0x00404040, kShadowGrey = 0x00303030, kWhite = 0x00FFFFFF;
constexpr int32_t kFull = 255, kLevelStep = 8;
constexpr uint32_t kBackdropLayer = 240, kTextLayer = 241, kTabLayer = 242, kFrameLayer = 243, kMarkLayer = 244;

// The board's own sprites, as the first two characters' modules have them.
constexpr uint32_t kBackdropSprite = 5675, kBackdropMiddleSprite = 5685;
constexpr uint32_t kTitleSprite = 9613, kFirstHeadingSprite = 9595;
constexpr uint32_t kIndicatorGlowSprite = 9600, kIndicatorSprite = 9599;
constexpr uint32_t kLeftArrowSprite = 9594, kRightArrowSprite = 9593;
constexpr uint32_t kRankGlyph = 9589, kKindRankGlyph = 9577;
constexpr uint32_t kRankOverlay = 9585, kKindRankOverlay = 9573;
constexpr uint32_t kCountDigits = 9615;
constexpr uint32_t kFirstLetterSprite = 1620;  // the same in every library

constexpr uint32_t kBackdropRows = 10;
// Equals two backdrop strips of 240 pixels, the distance after which the pattern repeats.
constexpr int32_t kBackdropRepeat = 480 * kPixel;
constexpr uint32_t kTitleLevel = 0xC0;
// Gives four headings, at x 48, 96, 144 and 192; their sprite ids follow one another.
constexpr int32_t kHeadingsEnd = 240 * kPixel, kHeadingStep = 48 * kPixel;
constexpr int32_t kTabX = 120, kTabY = 292;
constexpr int32_t kTabPulseBase = 160;
constexpr uint32_t kTabPhaseStep = 4;
constexpr uint32_t kShadowedTab = 2;

constexpr int32_t kRowHeight = 0x00880000;
constexpr int32_t kLowestCell = -55 * kPixel;
constexpr int32_t kGlyphRowStep = 0x00380000, kPieceStep = 0x00780000;
// The place value of the tenth digit, enough for the largest 32-bit number, 4294967295.
constexpr uint32_t kDigitsDivisor = 1000000000;
constexpr int32_t kLetterStep = 18 * kPixel;
constexpr int32_t kLargestCount = 9;

// Elements of a cell (entries of the element tables).
constexpr uint32_t kElements = 52;
// Names with First or Frames are bases that an index is added to, so the gaps are taken: the five
// places use 15 to 19 and 20 to 24, and plain badges use 27 to 31. Ringed badges run from 33 to
// 37, so the last of them is the same element as kBrokenBadge.
enum CellElement : uint32_t {
  kPlaceFrame = 10,
  kFirstPlayerMark = 11,
  kFirstColumnMark = 15,
  kFirstColumnBadge = 20,
  kLeftTrim = 25,
  kRightTrim = 26,
  kFirstPlainBadge = 27,
  kOpenBadge = 32,
  kFirstRingedBadge = 33,
  kBrokenBadge = 37,
  kBadgeRing = 39,
  kSecondRing = 40,
  kThirdRing = 41,
  kSparkle = 42,
  kKeyFrame = 43,
  kKeyDigits = 44,
  kNameFrames = 45,
  kFirstPlayerTag = 48,
  kCountFrame = 50,
  kCountTrim = 51,
};

// Moves an id from the list above to the build in force. The sum is signed, so a shift can also
// lower the id. Letter sprites and ids read from the element tables are used without it.
uint32_t BoardSprite(uint32_t id) {
  return static_cast<uint32_t>(static_cast<int32_t>(id) + Build().ranking_board_sprite_shift);
}

// Keeps the low byte, so a level has to be within 0..255 before it gets here: 256 would come out
// as 0 and -1 as 255.
uint32_t Level(int32_t level) { return (static_cast<uint32_t>(level) & 0xFF) << kFadeShift; }

void Blend(GuestContext& c, gp<SpriteCommand> item, uint32_t mode, int32_t level) {
  FlagSprite(c, item, mode | Level(level));
}

// A full rise takes 32 calls: 31 steps reach 248 and the next is held at 255. LowerLevel likewise
// needs 32, going from 7 to 0 at the end.
int32_t RaiseLevel(int32_t level) { return level + kLevelStep > kFull ? kFull : level + kLevelStep; }
int32_t LowerLevel(int32_t level) { return level - kLevelStep < 0 ? 0 : level - kLevelStep; }

// A tab of the frame: the addresses of its three sprite ids and of their
// offsets (x, y halfword pairs in pixels).
struct RankingTab {
  be<uint32_t> sprites;
  be<uint32_t> unused_4;
  be<uint32_t> offsets;
  uint8_t unused_12[8];
};
// The tab table is indexed as an array straight in the module's memory, so the size is the stride
// between tabs.
XRT_CHECK_SIZE(RankingTab, 20);

// Single signed bytes, which need no byte-order wrapper when read directly from the module's
// memory.
struct GlyphRow {
  int8_t x;  // pixels
  int8_t pieces;
};

// Four bytes, matching the 4 * n stride in ElementAt. Both halves are unsigned, unlike the signed
// tab offsets.
struct ElementPosition {
  be<uint16_t> x;  // pixels
  be<uint16_t> y;
};

// The layout table gives the start and piece count of two rows. Pieces stand 120 pixels apart and
// the second row 56 pixels below the first. Sprite ids run on from one row to the next: with two
// pieces and then one, the rows use first, first + 1 and first + 2.
void DrawPiecedRows(GuestContext& c, uint32_t first, int32_t x, int32_t y, uint32_t layer, uint32_t mode,
                    int32_t level, bool shadow) {
  const GlyphRow* rows = reinterpret_cast<const GlyphRow*>(HostOf(c.Address(sym::RankingGlyphLayout)));
  uint32_t id = first;
  for (uint32_t r = 0; r < 2; ++r) {
    const int32_t x0 = AddWrap(x, rows[r].x * kPixel);
    for (int32_t j = 0; j < rows[r].pieces; ++j) {
      const gp<SpriteCommand> piece = DrawSprite(c, id, AddWrap(x0, MulWrap(j, kPieceStep)), y, layer);
      // DrawSprite can return a null handle, so the colour is written only after a test.
      if (shadow && piece) piece->colour = kShadowGrey;
      Blend(c, piece, mode, level);
      ++id;
    }
    y = SubWrap(y, kGlyphRowStep);
  }
}

void DrawPiecedGlyphA(GuestContext& c, uint32_t first, int32_t x, int32_t y, int32_t level) {
  DrawPiecedRows(c, first, x, y, kTextLayer, kAdditivePatternB, level, false);
}

void DrawPiecedGlyphB(GuestContext& c, uint32_t first, int32_t x, int32_t y, int32_t level) {
  DrawPiecedRows(c, first, x, y, kTextLayer, kAdditivePattern, level, false);
}

// The glyph's grey shadow, on whole pixels.
void DrawPiecedGlyph(GuestContext& c, uint32_t first, int32_t x, int32_t y, int32_t level) {
  // The shadow lies 16 pixels to the right and 16 down. Dividing and multiplying by kPixel drops
  // the fraction towards zero, so x at 10.5 pixels gives 26 rather than 26.5.
  const int32_t sx = AddWrap(x, 16 * kPixel) / kPixel * kPixel;
  const int32_t sy = SubWrap(y, 16 * kPixel) / kPixel * kPixel;
  DrawPiecedRows(c, first, sx, sy, kBackdropLayer, kShadedPattern, level, true);
}

// Right-aligned in ten places: leading zeros are skipped, the units always
// drawn.
void DrawNumber(GuestContext& c, uint32_t value, uint32_t first, int32_t x, int32_t y, int32_t step, int32_t level) {
  bool started = false;
  for (uint32_t divisor = kDigitsDivisor; divisor != 0; divisor /= 10) {
    const uint32_t d = value / divisor;
    if (d != 0) started = true;
    if (d != 0 || started || divisor == 1) {
      Blend(c, DrawSprite(c, first + d, x, y, kTextLayer), kAdditivePatternB, level);
    }
    value -= d * divisor;
    // Skipped zeros move x as well, which is what keeps the units in the same place for short and
    // long numbers.
    x = AddWrap(x, step);
  }
}

void DrawBackdrop(GuestContext& c, uint32_t block) {
  // The words are found by the build's offset because the digit board's wider cells push them
  // further into the block.
  RankingBoardWords& w = *BoardWords(block);
  int32_t s = w.scroll;
  for (uint32_t i = 0; i < kBackdropRows; ++i) {
    const int32_t y = 0x01200000 - static_cast<int32_t>(i) * 0x00200000;
    // Three strips at s - 8, s + 232 and s + 472 pixels. The outer two use the same sprites 480
    // pixels apart, so when the scroll wraps the third strip stands where the first one was and no
    // seam shows.
    PlaceByCorner(DrawSprite(c, BoardSprite(kBackdropSprite + i), SubWrap(s, 0x00080000), y, kBackdropLayer));
    PlaceByCorner(DrawSprite(c, BoardSprite(kBackdropMiddleSprite + i), AddWrap(s, 0x00E80000), y, kBackdropLayer));
    PlaceByCorner(DrawSprite(c, BoardSprite(kBackdropSprite + i), AddWrap(s, 0x01D80000), y, kBackdropLayer));
  }
  // Half a pixel a frame, so one repeat takes 960 frames. Starting from 0 the stored scroll stays
  // between -480 and 0: a step to -480.5 is put back to -0.5.
  s -= kPixel / 2;
  if (s < -kBackdropRepeat) s += kBackdropRepeat;
  w.scroll = s;
}

void DrawFrame(GuestContext& c, uint32_t block) {
  // This view also serves the digit board, since the fields before the cells have the same layout
  // in both blocks. Only category and set may be read through it; cells and words lie elsewhere in
  // the digit block and the words come from BoardWords.
  const RankingBoardBlock& b = *gp<RankingBoardBlock>(block);
  RankingBoardWords& w = *BoardWords(block);

  Blend(c, DrawSprite(c, BoardSprite(kTitleSprite), 0x00780000, 0x01200000, kFrameLayer), kAdditivePattern,
        kTitleLevel);
  uint32_t heading = kFirstHeadingSprite;
  for (int32_t x = kHeadingStep; x < kHeadingsEnd; x += kHeadingStep) {
    DrawSprite(c, BoardSprite(heading++), x, 0x01280000, kFrameLayer);
  }

  // working_row is set by the row fill, so the indicator fades over 32 frames after the shown
  // table changes.
  const int32_t indicator = w.working_row.get() != 0 ? RaiseLevel(w.indicator_level) : LowerLevel(w.indicator_level);
  w.indicator_level = indicator;
  if (indicator != 0) {
    // The glow is held to 192 at full level; an indicator of 128 gives 96.
    Blend(c, DrawSprite(c, BoardSprite(kIndicatorGlowSprite), 0x00800000, 0x01300000, kMarkLayer), kAdditivePattern,
          indicator * 192 / 255);
    Blend(c, DrawSprite(c, BoardSprite(kIndicatorSprite), 0x007C0000, 0x01300000, kMarkLayer), kAdditivePatternB,
          indicator);
  }

  const gp<RankingTab> tabs = c.Data<RankingTab>(sym::RankingTabTable);
  for (uint32_t k = 0; k < kBoardTabs; ++k) {
    // The levels change when the loop reaches the chosen tab, so a tab before it has already been
    // drawn with its old level. Going from category 0 to 2 shows both tabs for one frame, while
    // going from 2 to 0 does not. A negative category matches no tab and leaves the levels as they
    // were, all zero on a new block.
    if (static_cast<int32_t>(k) == b.category.get()) {
      for (uint32_t t = 0; t < kBoardTabs; ++t) w.tab_levels[t] = t == k ? kFull : 0;
    }
    const int32_t level = w.tab_levels[k];
    if (level == 0) continue;
    const uint32_t sprites = tabs[k].sprites, offsets = tabs[k].offsets;
    // Part n has its sprite id at 4 * n and its signed x and y halfwords at 4 * n and 4 * n + 2,
    // relative to the common tab position.
    const auto part = [&](uint32_t n, uint32_t layer) {
      const int32_t x = (kTabX + gp<be<int16_t>>(offsets + 4 * n)->get()) * kPixel;
      const int32_t y = (kTabY + gp<be<int16_t>>(offsets + 4 * n + 2)->get()) * kPixel;
      return DrawSprite(c, gp<be<uint32_t>>(sprites + 4 * n)->get(), x, y, layer);
    };
    Blend(c, part(2, kTabLayer), kAdditivePatternB, level);
    w.tab_phase = (w.tab_phase.get() + kTabPhaseStep) & kAngleMask;
    const gp<SpriteCommand> pulse = part(1, kFrameLayer);
    // In builds with this flag the third tab's middle part is flagged as a shadow, with no level
    // and no pulse.
    if (Build().ranking_tab_shadow && k == kShadowedTab) {
      FlagSprite(c, pulse, kShadowPattern);
    } else {
      // The factor divides the sine value by 64, so a value of 4096 adds 64 and gives 224. The sum
      // is not clamped here, and Level keeps its low byte.
      Blend(c, pulse, kAdditivePattern, kTabPulseBase + Sine(c, w.tab_phase) * 1024 / 65536);
    }
    Blend(c, part(0, kFrameLayer), kAdditivePatternB, level);
  }

  // Only set 1 lights the right arrow; any other value of the set word lights the left one. The
  // two levels move in opposite directions, so a change crossfades over 32 frames.
  const bool right = b.set.get() == 1;
  w.arrow_levels[1] = right ? RaiseLevel(w.arrow_levels[1]) : LowerLevel(w.arrow_levels[1]);
  w.arrow_levels[0] = right ? LowerLevel(w.arrow_levels[0]) : RaiseLevel(w.arrow_levels[0]);
  struct Arrow {
    uint32_t sprite;
    int32_t x, y;
  };
  const Arrow arrows[2] = {{BoardSprite(kLeftArrowSprite), 0x00240000, 0x01200000},
                           {BoardSprite(kRightArrowSprite), 0x00D00000, 0x01240000}};
  // Grey copies of both arrows go down first and stay visible where the lit copy has faded out.
  for (const Arrow& a : arrows) {
    if (const gp<SpriteCommand> grey = DrawSprite(c, a.sprite, a.x, a.y, kMarkLayer); grey) grey->colour = kGrey;
  }
  for (uint32_t i = 0; i < 2; ++i) {
    if (w.arrow_levels[i].get() == 0) continue;
    Blend(c, DrawSprite(c, arrows[i].sprite, arrows[i].x, arrows[i].y, kMarkLayer), kAdditivePatternB,
          w.arrow_levels[i]);
  }
}

// Where a cell's elements are drawn from.
struct CellOrigin {
  int32_t x, y;
  int32_t level;
};

// The element's position from the cell's origin; false for an element
// number past the tables (the numbers come from the ranking entries).
bool ElementAt(GuestContext& c, const CellOrigin& o, uint32_t n, uint32_t& id, int32_t& x, int32_t& y) {
  if (n >= kElements) return false;
  id = gp<be<uint32_t>>(Word(c, sym::RankingElementSprites).get() + 4 * n)->get();
  const ElementPosition& at = *gp<ElementPosition>(Word(c, sym::RankingElementPositions).get() + 4 * n);
  x = AddWrap(o.x, static_cast<int32_t>(at.x.get()) * kPixel);
  y = AddWrap(o.y, static_cast<int32_t>(at.y.get()) * kPixel);
  return true;
}

// Returns a null handle for a rejected number, so a caller that changes the command afterwards has
// to test it.
gp<SpriteCommand> DrawElement(GuestContext& c, const CellOrigin& o, uint32_t n, int32_t level,
                              uint32_t mode = kAdditivePatternB, uint32_t layer = kTextLayer) {
  uint32_t id;
  int32_t x, y;
  if (!ElementAt(c, o, n, id, x, y)) return gp<SpriteCommand>(0);
  const gp<SpriteCommand> item = DrawSprite(c, id, x, y, layer);
  Blend(c, item, mode, level);
  return item;
}

// Four pairs of sparks running in and out of the sparkle element, then the
// element itself, pulsing.
void DrawSparkle(GuestContext& c, const CellOrigin& o, int32_t s) {
  uint32_t id;
  int32_t px, py;
  if (!ElementAt(c, o, kSparkle, id, px, py)) return;
  const int32_t frame = static_cast<int32_t>(Word(c, sym::StageFrameCounter).get());
  // 112 has its low three bits clear, so the direction runs through 112 to 119 and jitters from
  // frame to frame.
  const uint32_t d = (static_cast<uint32_t>(frame) & 7) | 112;
  const int32_t f = frame / 3;
  const int32_t a = o.level;
  for (int32_t i = 0; i < 4; ++i) {
    // The pairs are three steps apart in a cycle of 16 steps, each three frames long. At f = 0 the
    // steps are 0, 3, 6 and 9, giving m of 16, -32, -80 and -128 and, at full level, brightness
    // 47, 37, 28 and 18. Sparks thus fade as they move out and reach 0 at step 15.
    const int32_t v = (f + 3 * i) & 15;
    const int32_t m = 16 * (1 - v);
    const int32_t level = (47 * (15 - v)) / 15 * a / 255;
    const int32_t dx = MulWrap(Sine(c, d), m), dy = MulWrap(Sine(c, d + 128), m);
    Blend(c, DrawSprite(c, id, SubWrap(px, dx), SubWrap(py, dy), kTextLayer), kAdditivePattern, level);
    Blend(c, DrawSprite(c, id, AddWrap(px, dx), AddWrap(py, dy), kTextLayer), kAdditivePattern, level);
  }
  // s is subtracted here but added for the badge's rings, so the two pulse against each other: at
  // full level an s of 64 gives 96 here and 255 there.
  Blend(c, DrawSprite(c, id, px, py, kTextLayer), kAdditivePattern, (160 - s) * a / 255);
}

// attribute_a is masked to 0..15 when the cell is loaded. Up to 4 it picks the badge itself, and
// attribute_c decides whether rings are added. Above 4 the badge depends on category and
// attribute_c: open in the first two categories or for attribute_c 2 or at least 4, broken with a
// ring for attribute_c up to 1, and open with a flashing glow for 3.
void DrawBadge(GuestContext& c, const RankingCell& cell, const CellOrigin& o, int32_t s) {
  const int32_t a = o.level;
  const int32_t attribute_a = cell.attribute_a, attribute_c = cell.attribute_c, category = cell.category;
  if (attribute_a <= 4) {
    if (attribute_c == 0) {
      DrawElement(c, o, kFirstPlainBadge + static_cast<uint32_t>(attribute_a), a);
      return;
    }
    DrawElement(c, o, kFirstRingedBadge + static_cast<uint32_t>(attribute_a), a);
    DrawElement(c, o, kBadgeRing, a);
    if (attribute_c == 2) DrawElement(c, o, kSecondRing, (s + 191) * a / 255);
    if (attribute_c == 3) DrawElement(c, o, kThirdRing, (s + 191) * a / 255);
    return;
  }
  if (category <= 1 || attribute_c == 2 || attribute_c >= 4) {
    DrawElement(c, o, kOpenBadge, a);
  } else if (attribute_c <= 1) {
    DrawElement(c, o, kBrokenBadge, a);
    DrawElement(c, o, kBadgeRing, a);
  } else {
    // Lit for two frames, dark for the next two.
    DrawElement(c, o, kOpenBadge, a);
    const uint32_t lit = (Word(c, sym::StageFrameCounter).get() >> 1) & 1;
    // The glow is a second, white copy over the badge, at 191 when lit and the cell is at full
    // level.
    const int32_t level = static_cast<int32_t>(lit * static_cast<uint32_t>(a) * 191 / 255);
    if (const gp<SpriteCommand> glow = DrawElement(c, o, kOpenBadge, level, kAdditivePattern); glow) {
      glow->colour = kWhite;
    }
  }
}

// Places the cell, then draws its glyphs, elements, numbers and name from the fields the row fill
// loaded. Column is the place within the row and sets both the height and the place elements.
void DrawCell(GuestContext& c, uint32_t column, gp<RankingCell> at) {
  RankingCell& cell = *at;
  const int32_t k = static_cast<int32_t>(column);
  const int32_t x0 = AddWrap(AddWrap(0x00180000, cell.slide_x.get()), cell.offset.get());
  // y falls by 136 pixels a place and by the drift. With no slide or offset, place 3 starts at 602
  // - 408 = 194 and place 4 at 58. At the drift limit of 408 pixels place 0 has come down to 194,
  // and place 2 stands at -78, below the cut.
  const int32_t y0 = SubWrap(SubWrap(AddWrap(0x025A0000 - MulWrap(k, kRowHeight), cell.slide_y.get()), cell.drift.get()),
                             cell.offset.get());
  // Leaves before the sparkle phase is stepped, so the phase stands still while the cell is below
  // the board.
  if (y0 < kLowestCell) return;

  // Turns cover into brightness: 0 gives 255, and 255 or more gives 0.
  const int32_t a = cell.cover.get() < 256 ? 255 - cell.cover.get() : 0;
  const bool kind = cell.kind.get() != 0;
  const int32_t gx = AddWrap(x0, 0x00600000), gy = AddWrap(y0, 0x001C0000);
  DrawPiecedGlyphB(c, BoardSprite(kind ? kKindRankGlyph : kRankGlyph), gx, gy, a / 2 + a / 4);

  // Elements are placed from this shifted origin, while the glyphs, the letters and the count
  // start from x0 and y0.
  const CellOrigin o = {AddWrap(x0, static_cast<int32_t>(Word(c, sym::RankingCellOrigin, 0).get())),
                        AddWrap(y0, static_cast<int32_t>(Word(c, sym::RankingCellOrigin, 1).get())), a};
  const uint32_t category = static_cast<uint32_t>(cell.category.get());
  // The index has no check here; it relies on the set-up storing row % 3 in the cell. The element
  // number it yields is checked in ElementAt.
  DrawElement(c, o, Word(c, sym::RankingCategoryElements, category).get(), a * 224 / 255);

  uint32_t digits;
  int32_t kx, ky;
  // This element's sprite is the digit 0, to which DrawNumber adds the digit, so it needs the id
  // and position rather than DrawElement.
  if (ElementAt(c, o, kKeyDigits, digits, kx, ky)) DrawNumber(c, cell.key, digits, kx, ky, 0x000D0000, a);

  const uint32_t player_byte = static_cast<uint32_t>(cell.player_byte.get());
  DrawElement(c, o, kPlaceFrame, a);
  // With player_byte and kind each 0 or 1 this covers elements 11 to 14, ending just before the
  // column marks.
  DrawElement(c, o, kFirstPlayerMark + player_byte + 2 * static_cast<uint32_t>(cell.kind.get()), a);
  DrawElement(c, o, kFirstColumnMark + column, a);
  DrawElement(c, o, kFirstColumnBadge + column, a, kAdditivePatternB, kTabLayer);
  for (CellElement n : {kKeyFrame, kLeftTrim, kRightTrim}) DrawElement(c, o, n, a);

  cell.sparkle = (cell.sparkle.get() + 8) & kAngleMask;
  const int32_t s = Sine(c, cell.sparkle) * 1024 / 65536;
  DrawSparkle(c, o, s);
  DrawBadge(c, cell, o, s);

  for (uint32_t n : {kNameFrames + 2u, kNameFrames + 1u, uint32_t{kNameFrames}}) DrawElement(c, o, n, a);
  DrawElement(c, o, kFirstPlayerTag + player_byte, a);
  for (CellElement n : {kCountFrame, kCountTrim}) DrawElement(c, o, n, a);

  DrawPiecedGlyph(c, BoardSprite(kind ? kKindRankGlyph : kRankGlyph), gx, gy, a);
  DrawPiecedGlyphA(c, BoardSprite(kind ? kKindRankOverlay : kRankOverlay), gx, gy, a);

  // The name is not kept in the cell but read from the table every frame. The choice of table must
  // match the row fill's; a change to the switch or the entry shows in the letters at once, while
  // the other fields wait for the next fill.
  const DataSymbol table = (cell.table_switch.get() & 1) != 0 ? sym::WorkingRankingTable : sym::RankingTable;
  const uint32_t row = static_cast<uint32_t>(cell.row.get());
  const RankingEntry& entry = *gp<RankingEntry>(c.Address(table) + RankingRowSize() * row +
                                                static_cast<uint32_t>(sizeof(RankingEntry)) * column);
  for (uint32_t i = 0; i < 3; ++i) {
    const int32_t p = FindAlphabetIndex(c, entry.name[i]);
    // A character without a sprite leaves its slot blank. The others keep their places, since x
    // depends on i: 136, 154 and 172 pixels from x0.
    if (p < 0) continue;
    Blend(c,
          DrawSprite(c, kFirstLetterSprite + static_cast<uint32_t>(p), AddWrap(x0, 0x00880000 + static_cast<int32_t>(i) * kLetterStep),
                     AddWrap(y0, 0x00050000), kTextLayer),
          kAdditivePatternB, a);
  }

  // Capped to one digit, which DrawNumber puts in the units place: 84 + 9 x 10 = 174 pixels right
  // of x0.
  const int32_t count = cell.attribute_d.get() > kLargestCount ? kLargestCount : cell.attribute_d.get();
  DrawNumber(c, static_cast<uint32_t>(count), BoardSprite(kCountDigits), AddWrap(x0, 0x00540000), SubWrap(y0, 0x00140000),
             0x000A0000, a);
}

}  // namespace board_drawing
}  // namespace

void DrawRankingBackdrop(GuestContext& c, uint32_t block) { board_drawing::DrawBackdrop(c, block); }
void DrawRankingFrame(GuestContext& c, uint32_t block) { board_drawing::DrawFrame(c, block); }
// The word board's frame calls this directly with its narrower cell. The digit board must not, as
// its fields after player_byte lie at other offsets; it calls the library's routine by symbol.
void DrawRankingCell(GuestContext& c, uint32_t column, gp<RankingCell> cell) {
  board_drawing::DrawCell(c, column, cell);
}

// The libraries whose rankings keep decimal digits draw wider cells of their
// own.
#define RANKING_CELL_ROUTINE(symbol, body) \
  ORVANE_ROUTINE_VERSIONS(symbol, &BuildDescriptor::ranking_scores, body, kNotBuilt)
// One body serves both kinds of board here, because the backdrop and the frame touch no cells and
// find their words through BoardWords.
XRT_GUEST_ROUTINE(sym::DrawRankingBackdrop, board_drawing::DrawBackdrop);
XRT_GUEST_ROUTINE(sym::DrawRankingFrame, board_drawing::DrawFrame);
RANKING_CELL_ROUTINE(sym::DrawRankingCell, &board_drawing::DrawCell);
RANKING_CELL_ROUTINE(sym::DrawNumber, &board_drawing::DrawNumber);
XRT_GUEST_ROUTINE(sym::DrawPiecedGlyphA, board_drawing::DrawPiecedGlyphA);
XRT_GUEST_ROUTINE(sym::DrawPiecedGlyphB, board_drawing::DrawPiecedGlyphB);
XRT_GUEST_ROUTINE(sym::DrawPiecedGlyph, board_drawing::DrawPiecedGlyph);

}  // namespace orvane::module
