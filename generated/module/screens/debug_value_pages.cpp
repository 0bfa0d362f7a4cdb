// Two pages of the debug menu: one that adjusts two small signed settings
// of the module over a tiled backdrop, and one that shows colour bars in
// grey, red, green and blue under its lines of text.
#include <algorithm>
#include <cstdint>

#include "generated/module/screens/debug_page_lines.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/stage/launch_options.h"

namespace orvane::module {
namespace {
namespace debug_value_pages {

// Each page has an entry routine that installs its frame routine in the shared step slot, and the
// frame routine then redraws the whole page on every run. The adjusting page loads both settings
// into a working block on entry, edits them there from the first pad's repeat bits, and writes
// them back to the launch options only when the back chord is held. The colour bar page keeps no
// state of its own. Sprite positions here are scaled by 0x10000 per pixel, while text positions
// are plain pixels.
constexpr int32_t kPixel = 0x10000;

// The page edits working copies of the two settings of the launch options.
struct AdjustedValues {
  int8_t a, b;
};

// Both ends are inclusive, and all four limits fit the int8_t fields.
constexpr int32_t kLeastA = -15, kMostA = 31, kLeastB = -7, kMostB = 7;
constexpr uint32_t kValueAdjustEntry = 4, kColourBarsEntry = 3;

constexpr uint32_t kBackdropSprite = 370;
constexpr uint32_t kBackdropColumns = 15, kBackdropRows = 20;
// 15 columns by 20 rows of 16 pixels cover 240 by 320.
constexpr int32_t kBackdropTile = 16 * kPixel;
constexpr uint32_t kLabelColour = 0x80804000;
constexpr uint32_t kLabelLines = 2;
constexpr int32_t kValueX = 120, kValueAY = 104, kValueBY = 120;
constexpr uint32_t kValueWidth = 2;
constexpr int32_t kFooterX = 0, kFooterY = 296;

constexpr uint32_t kColourBarLines = 34;
constexpr uint32_t kBarSprite = 371;
constexpr uint32_t kBarRows = 32;
constexpr int32_t kBarBottom = 280 * kPixel, kBarRowStep = 8 * kPixel;
// Each bar's x and the channels its shade goes into.
struct Bar {
  int32_t x;
  // A multiplier that copies the shade into bytes: 128 * 0x010101 gives 0x808080, 128 * 0x000100
  // gives 0x008000. Shades stay below 256, so no byte carries into the next.
  uint32_t channels;
};
constexpr Bar kBars[] = {{56 * kPixel, 0x010101},  {72 * kPixel, 0x010101},  {104 * kPixel, 0x010000},
                         {120 * kPixel, 0x010000}, {136 * kPixel, 0x000100}, {152 * kPixel, 0x000100},
                         {168 * kPixel, 0x000001}, {184 * kPixel, 0x000001}};
// Over 32 rows the shade falls from 128 to 128 - 4 * 31 = 4, so the top row is not quite black.
constexpr int32_t kBrightestShade = 128, kShadeStep = 4;

gp<AdjustedValues> Working(const GuestContext& c) { return c.Data<AdjustedValues>(sym::ValueAdjustWorking); }

// Stops at the limits instead of wrapping. With both flags set the step up comes first, so 5 stays
// 5 but 31 with a most of 31 becomes 30.
int8_t Adjust(int8_t value, bool up, bool down, int32_t least, int32_t most) {
  int32_t v = value;
  if (up) v = std::min(v + 1, most);
  if (down) v = std::max(v - 1, least);
  return static_cast<int8_t>(v);
}

void QueueTableLines(GuestContext& c, DataSymbol table, uint32_t lines) {
  for (uint32_t k = 0; k < lines; ++k) {
    const gp<ScreenLine> line(c.Address(table) + k * sizeof(ScreenLine));
    QueueDebugPageText(c, line->x, line->y, line->text);
  }
}

// The value is widened with its sign before the unsigned cast, so -3 is passed as 0xFFFFFFFD and
// not as 253.
void QueueValue(GuestContext& c, int32_t y, int8_t value) {
  QueueDebugPageNumber(c, kValueX, y, static_cast<uint32_t>(static_cast<int32_t>(value)), kValueWidth);
}

void DrawBackdrop(GuestContext& c) {
  for (uint32_t j = 0; j < kBackdropRows; ++j) {
    for (uint32_t i = 0; i < kBackdropColumns; ++i) {
      PlaceByCorner(DrawSprite(c, kBackdropSprite, static_cast<int32_t>(i) * kBackdropTile,
                               static_cast<int32_t>(j) * kBackdropTile, kScreenTextLevel));
    }
  }
}

void DrawColourBars(GuestContext& c) {
  for (const Bar& bar : kBars) {
    for (uint32_t k = 0; k < kBarRows; ++k) {
      const int32_t row = static_cast<int32_t>(k);
      // Row 0 is the brightest and lowest at 280; row 31 ends at 280 - 31 * 8 = 32.
      const gp<SpriteCommand> tile = DrawSprite(c, kBarSprite, bar.x, kBarBottom - row * kBarRowStep, kScreenTextLevel);
      // A null result means there is no command to place or colour, so that tile is skipped.
      if (!tile) continue;
      PlaceByCorner(tile);
      tile->colour = static_cast<uint32_t>(kBrightestShade - kShadeStep * row) * bar.channels;
    }
  }
}

uint32_t EnterValueAdjustPage(GuestContext& c, uint32_t argument) {
  InstallDebugPage(c, c.Address(sym::ValueAdjustPage), argument);
  const LaunchOptions& options = Launch(c);
  *Working(c) = {options.adjust_a, options.adjust_b};
  return 1;
}

uint32_t ValueAdjustPage(GuestContext& c, uint32_t) {
  const uint32_t repeat = Pad(c, 0).repeat.get();
  AdjustedValues& v = *Working(c);
  // Down raises a and up lowers it; below, left raises b and right lowers it.
  v.a = Adjust(v.a, repeat & kPadDown, repeat & kPadUp, kLeastA, kMostA);
  v.b = Adjust(v.b, repeat & kPadLeft, repeat & kPadRight, kLeastB, kMostB);

  // Leaving keeps the values; the page still draws this frame.
  if (DebugPageBackHeld(c)) {
    // Runs after the adjustment, so a step made in the leaving frame is kept too.
    Launch(c).adjust_a = v.a;
    Launch(c).adjust_b = v.b;
    ReturnToDebugTop(c, kValueAdjustEntry);
  }

  DrawBackdrop(c);
  SetDebugTextColour(c, kLabelColour);
  QueueTableLines(c, sym::ValueAdjustLabels, kLabelLines);
  QueueValue(c, kValueAY, v.a);
  QueueValue(c, kValueBY, v.b);
  SetDebugTextColour(c, kScreenGrey);
  // The word holds the text's address, so it is read first.
  QueueDebugPageText(c, kFooterX, kFooterY, Word(c, sym::ValueAdjustFooter).get());
  return 1;
}

uint32_t EnterColourBarsPage(GuestContext& c, uint32_t argument) {
  InstallDebugPage(c, c.Address(sym::ColourBarsPage), argument);
  return 1;
}

uint32_t ColourBarsPage(GuestContext& c, uint32_t) {
  if (DebugPageBackHeld(c)) ReturnToDebugTop(c, kColourBarsEntry);
  SetDebugTextColour(c, kScreenGrey);
  QueueTableLines(c, sym::ColourBarsTexts, kColourBarLines);
  DrawColourBars(c);
  return 1;
}

}  // namespace debug_value_pages
}  // namespace

XRT_GUEST_ROUTINE(sym::EnterValueAdjustPage, debug_value_pages::EnterValueAdjustPage);
XRT_GUEST_ROUTINE(sym::ValueAdjustPage, debug_value_pages::ValueAdjustPage);
XRT_GUEST_ROUTINE(sym::EnterColourBarsPage, debug_value_pages::EnterColourBarsPage);
XRT_GUEST_ROUTINE(sym::ColourBarsPage, debug_value_pages::ColourBarsPage);

}  // namespace orvane::module
