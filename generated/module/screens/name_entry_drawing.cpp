// The name entry screen's fixed drawing, once a frame before its state
// machine: the scrolling backdrop, the header, the two cross-fading
// countdown numbers (and the seconds counter behind them), the title with its
// shimmering echoes, the decorative tile groups, the players' markers with
// the beam between them, the frame group and each player's ranking panel.
// Beside it the four tile routines it draws with.
#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/screens/name_entry.h"
#include "generated/module/screens/score_number.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace name_entry_drawing {

// Sprite coordinates are 16.16 fixed point, so a whole pixel count must be multiplied by this
// before it is drawn or added to a position.
constexpr int32_t kPx = kNameEntryPixel;

// One row of a tile group: the pixel offset of its first tile and its tile count. Both are signed
// bytes, and a count of zero or less draws nothing.
struct RowEntry {
  int8_t dx, tiles;
};
XRT_CHECK_SIZE(RowEntry, 2);

// Whole pixels from the panel's origin. An entry is four bytes, the same as a sprite word, which
// lets one byte offset address both tables.
struct LayoutOffset {
  be<int16_t> dx, dy;
};
XRT_CHECK_SIZE(LayoutOffset, 4);

// A player's panel: its origin, its sprite table and layout record (both
// read at element offsets).
struct PanelLayout {
  be<int32_t> x, y;
  be<uint32_t> sprites;
  uint8_t unused_12[4];
  be<uint32_t> layout;
};
XRT_CHECK_SIZE(PanelLayout, 20);

// The shift is added as a signed number because it may move ids down as well as up. Ids read from
// the panel tables, and the marker and beam ids, do not pass through here.
uint32_t Id(uint32_t id) { return static_cast<uint32_t>(static_cast<int32_t>(id) + Build().name_entry_sprite_shift); }
// Only the low eight bits of alpha survive: 256 would come out as 0 and -1 as 255, so callers have
// to keep it within 0..255.
uint32_t Mode(uint32_t pattern, int32_t alpha) { return pattern | (static_cast<uint32_t>(alpha) & 0xFF) << kFadeShift; }
uint32_t Blend(int32_t alpha) { return Mode(kAdditivePattern, alpha); }
uint32_t BlendB(int32_t alpha) { return Mode(kAdditivePatternB, alpha); }
constexpr uint32_t kBlendC = 0x02220000;
constexpr uint32_t kMarkerBlend = 0x0207FF00;

gp<SpriteCommand> Draw(GuestContext& c, uint32_t id, int32_t x, int32_t y, uint32_t layer) {
  return DrawSprite(c, id, x, y, layer);
}
// Division truncates toward zero, so minus half a pixel gives 0, where a right shift would give
// -1.
int32_t WholePart(int32_t value) { return value / kPx; }
uint32_t FrameCounter(const GuestContext& c) { return Word(c, sym::StageFrameCounter); }

// The echo phases of the title, the frame group and the panels' crest.
struct Echo {
  int32_t scale, alpha;
};
// The phase p moves on every third frame and repeats after 48; the copies k = 0..3 lie three
// phases apart. Phase 0 gives scale 16 and alpha 47, phase 1 gives scale 0 and alpha 43, phase 15
// gives scale -224 and alpha 0. An echo is thus at alpha 0 when it jumps back to its start.
Echo EchoOf(uint32_t frame, uint32_t k) {
  const int32_t p = static_cast<int32_t>((frame / 3 + 3 * k) % 16);
  return {16 * (1 - p), (15 - p) * 47 / 15};
}

// ---- [Backdrop, header, countdown] ----

constexpr int32_t kScrollStep = 0x8000, kScrollWrap = 480 * kPx;

// Ten rows of 32 pixels, each of two 240-pixel strips with the first repeated at the right. At a
// scroll of -480 pixels the third tile stands at -8, just where the first stands at 0, so the wrap
// does not show.
void DrawBackdrop(GuestContext& c, NameEntryTail& tail) {
  const int32_t scroll = tail.backdrop_scroll;
  for (uint32_t r = 0; r < 10; ++r) {
    const int32_t y = (288 - 32 * static_cast<int32_t>(r)) * kPx;
    const struct {
      uint32_t id;
      int32_t dx;
    } tiles[3] = {{5675, -8}, {5685, 232}, {5675, 472}};
    for (const auto& t : tiles) {
      // The items are drawn where their reference point lies.
      if (const gp<SpriteCommand> s = Draw(c, Id(t.id + r), AddWrap(scroll, t.dx * kPx), y, 240); s) {
        s->x = s->reference_x.get();
        s->y = s->reference_y.get();
      }
    }
  }
  // Half a pixel a frame, so the pattern repeats after 960 frames. Adding the wrap width instead
  // of resetting to 0 keeps the half pixel: -480.5 becomes -0.5.
  int32_t next = SubWrap(scroll, kScrollStep);
  if (next < -kScrollWrap) next = AddWrap(next, kScrollWrap);
  tail.backdrop_scroll = next;
}

void DrawHeader(GuestContext& c) {
  FlagSprite(c, Draw(c, Id(5674), 80 * kPx, 300 * kPx, 243), 0x0221A000);
  Draw(c, Id(5670), 80 * kPx, 296 * kPx, 243);
  FlagSprite(c, Draw(c, Id(5706), 215 * kPx, 300 * kPx, 242), kShadowPattern);
  Draw(c, Id(5705), 215 * kPx, 296 * kPx, 242);
}

// Timer values of a display, which counts down from 90. The other display starts when this one has
// 30 left, so one fades out over the same frames in which the other fades in.
constexpr int32_t kDisplayFadeIn = 59, kDisplayFadeOut = 31, kDisplaySwitch = 30, kDisplayTime = 90;

// Both displays' numbers, fading in over their first 30 frames and out over
// their last 30; the seconds counter behind them.
void RunCountdown(GuestContext& c, NameEntryBlock block) {
  NameEntryTail& tail = *block.tail();
  for (uint32_t d = 0; d < 2; ++d) {
    const int32_t t = tail.display_timer[d];
    const int32_t number = tail.display_number[d];
    int32_t n = number;
    // Units first, then the tens 14 pixels to the left: 37 puts 7 at x 223 and 3 at 209. Both
    // digits are always drawn, so 5 appears as 05.
    for (int32_t digit = 0; digit < 2; ++digit) {
      const gp<SpriteCommand> s =
          Draw(c, Id(5695 + static_cast<uint32_t>(n % 10)), (223 - 14 * digit) * kPx, 304 * kPx, 242);
      // At 90 the alpha is 0 and at 60 it is 255; at 30 it is 255 and at 0 it is 0. In between the
      // sprite keeps its plain mode. A display showing 0 skips the fade-out, so the final 00 stays
      // solid after its timer has run out.
      if (t > kDisplayFadeIn) FlagSprite(c, s, BlendB((90 - t) * 255 / 30));
      else if (t < kDisplayFadeOut && number > 0) FlagSprite(c, s, BlendB(t * 255 / 30));
      n /= 10;
    }
  }
  for (be<int32_t>& t : tail.display_timer) {
    if (t.get() > 0) t = t.get() - 1;
  }
  const uint32_t active = tail.active_display.get() & 1;
  // Tested after the decrement, so it holds for one frame of each run. The other display takes the
  // number that the seconds will reach next. Handovers come every 60 frames whatever the reload
  // is, so they keep step with the seconds only when a second also lasts 60 frames. With no
  // seconds left there is no handover, and the last number stays.
  if (tail.display_timer[active].get() == kDisplaySwitch && block->seconds > 0) {
    const uint32_t other = active ^ 1;
    tail.active_display = other;
    tail.display_timer[other] = kDisplayTime;
    tail.display_number[other] = block->seconds - 1;
  }

  // A second lasts one frame more than the reload: the count runs to -1.
  block->frame_countdown = static_cast<int8_t>(block->frame_countdown - 1);
  if (block->frame_countdown < 0) {
    // The counter is signed, so a reload above 127 would turn negative here.
    block->frame_countdown = static_cast<int8_t>(block->frame_reload);
    block->seconds = static_cast<int8_t>(std::max(block->seconds - 1, 0));
  }
}

// ---- [Title, decorations, frame group] ----

void DrawTitleEchoes(GuestContext& c) {
  // The echoes use the same first id, row table and base point (124, 224) as the banner drawn
  // after them, so a change to the title's place has to be made in both.
  const uint32_t frame = FrameCounter(c);
  for (uint32_t k = 0; k < 4; ++k) {
    const Echo e = EchoOf(frame, k);
    DrawTileRows(c, Id(5588), SubWrap(124 * kPx, MulWrap(Sine(c, 112 + frame % 8), e.scale)),
                 SubWrap(224 * kPx, MulWrap(Sine(c, 240 + frame % 8), e.scale)), 24, 24,
                 c.Address(sym::NameEntryTitleRows), 8, static_cast<uint32_t>(e.alpha), 241);
  }
  DrawTileBanner(c);
}

void DrawDecorations(GuestContext& c) {
  DrawTileRows(c, Id(5646), 100 * kPx, 208 * kPx, 88, 88, c.Address(sym::NameEntryDecorRowsA), 2, 192, 242);
  DrawTileRows(c, Id(5649), 140 * kPx, 160 * kPx, 24, 88, c.Address(sym::NameEntryDecorRowsB), 2, 192, 242);
  DrawTileColumn(c);
}

// The four sprites of the frame group with their element offsets, each
// given the same mode and colour.
void DrawFrameGroup(GuestContext& c, int32_t x0, int32_t y0, int32_t shift_x, int32_t shift_y, uint32_t layer,
                    uint32_t mode, bool black) {
  // Two by two: columns 72 pixels apart, the second row 56 lower in y. A mode of 0 leaves the
  // sprite's own mode alone.
  for (uint32_t e = 0; e < 4; ++e) {
    const int32_t column = static_cast<int32_t>(e % 2), row = static_cast<int32_t>(e / 2);
    const gp<SpriteCommand> s = Draw(c, Id(5584 + e), AddWrap(x0, (72 * column + shift_x) * kPx),
                                     AddWrap(y0, (-56 * row + shift_y) * kPx), layer);
    if (black && s) s->colour = 0;
    if (mode != 0) FlagSprite(c, s, mode);
  }
}

void DrawFrame(GuestContext& c) {
  const uint32_t frame = FrameCounter(c);
  for (uint32_t k = 0; k < 4; ++k) {
    const Echo e = EchoOf(frame, k);
    const int32_t dx = MulWrap(Sine(c, 112 + frame % 8), e.scale), dy = MulWrap(Sine(c, 240 + frame % 8), e.scale);
    // Each echo is drawn twice, displaced by equal amounts to opposite sides of (87, 169).
    DrawFrameGroup(c, SubWrap(87 * kPx, dx), SubWrap(169 * kPx, dy), 0, 0, 241, Blend(e.alpha), false);
    DrawFrameGroup(c, AddWrap(87 * kPx, dx), AddWrap(169 * kPx, dy), 0, 0, 241, Blend(e.alpha), false);
  }
  // Four black copies, moved one pixel further left and up in y each time with alphas 63, 71, 79
  // and 87, lead along the diagonal toward the plain frame at (80, 176).
  for (int32_t h = 0; h < 4; ++h) DrawFrameGroup(c, 88 * kPx, 168 * kPx, -h, h, 244, BlendB(63 + 8 * h), true);
  DrawFrameGroup(c, 80 * kPx, 176 * kPx, 0, 0, 244, 0, false);
}

// ---- [Markers] ----

void DrawMarkers(GuestContext& c, NameEntryBlock block) {
  for (uint32_t i : {1u, 0u}) {
    const NameEntryPlayerFields& p = *block.player(i);
    // A marker at x 0 or below skips the player's beam as well as the marker.
    if (p.state.get() == kPlayerAbsent || p.marker_x.get() <= 0) continue;
    // The sprite changes with every five whole pixels of swing, in opposite directions for the two
    // players: a swing of 23 gives n = 4, so sprite 384 for player 0 and 376 for player 1.
    const int32_t n = WholePart(p.marker_swing) / 5;
    const uint32_t id = static_cast<uint32_t>(380 + (i == 1 ? -n : n));
    FlagSprite(c, Draw(c, id, p.marker_base_x, p.marker_base_y, 242), kMarkerBlend, i == 1 ? 0x008F8F00 : 0x00004F4F);
    if (i == 0) FlagSprite(c, Draw(c, id, p.marker_base_x, p.marker_base_y, 242), kBlendC, 0x00FF0000);

    // The beam toward the other player's cursor.
    const uint32_t o = i ^ 1;
    const NameEntryPlayerFields& other = *block.player(o);
    if (other.state.get() == kPlayerAbsent) continue;
    // Here the swing keeps its fraction: 30 pixels of it move the target by 2 pixels in x and y.
    const int32_t q = other.marker_swing / 15;
    const int32_t a = o == 1 ? 48 * kPx : 40 * kPx, b = o == 1 ? 180 * kPx : 184 * kPx;
    // The other player's cursor on screen, from that player's own grid base. Its y is subtracted
    // because the cursor's y grows down the grid while screen y falls.
    const int32_t rx = SubWrap(AddWrap(a, other.cursor_x), q), ry = SubWrap(AddWrap(b, q), other.cursor_y);
    // The extra 8 pixels serve only the angle and the distance; the beam sprite is still placed
    // from rx and ry.
    const int32_t aim_x = AddWrap(rx, o == 1 ? 8 * kPx : -8 * kPx), aim_y = AddWrap(ry, o == 1 ? -8 * kPx : 8 * kPx);
    const uint32_t angle = c.Call<uint32_t>(sym::AngleStep, aim_x, aim_y, p.marker_x.get(), p.marker_y.get());
    const int32_t d = c.Call<int32_t>(sym::ApproxDistance, p.marker_x.get(), p.marker_y.get(), aim_x, aim_y);
    // For a distance in 16.16 this gives two units per pixel: 100 pixels make 51200 after the
    // shift and 200 at the end. Without the shift the product would pass 32 bits signed from about
    // 205 pixels on.
    const int32_t length = MulWrap(d >> 7, 160) / 40960;
    FlagSprite(c,
               Draw(c, 0, AddWrap(rx, MulWrap(length, Sine(c, angle))), AddWrap(ry, MulWrap(length, Sine(c, angle + 128))),
                    244),
               BlendB(64 - WholePart(p.marker_swing)), 0);
  }
}

// ---- [Panels] ----

struct Panel {
  // Holds references to the context and the layout record, so it must not outlive the DrawPanel
  // call that builds it.
  GuestContext& c;
  const PanelLayout& row;
  int32_t x0, y0;
  uint32_t pulse_mode;
  int32_t pulse;  // the pulse's integer part

  // k is a byte offset, not an index: element 20 is the sixth word. The same k finds the matching
  // entry in the layout table.
  uint32_t SpriteAt(uint32_t k) const { return *gp<be<uint32_t>>(row.sprites + k); }
  int32_t X(uint32_t k) const { return AddWrap(x0, gp<LayoutOffset>(row.layout + k)->dx.get() * kPx); }
  int32_t Y(uint32_t k) const { return AddWrap(y0, gp<LayoutOffset>(row.layout + k)->dy.get() * kPx); }
  gp<SpriteCommand> Element(uint32_t k, uint32_t layer = 245, int32_t dx = 0, int32_t dy = 0) const {
    return Draw(c, SpriteAt(k), AddWrap(X(k), dx), AddWrap(Y(k), dy), layer);
  }
  void Pulsed(uint32_t k, uint32_t layer = 245) const { FlagSprite(c, Element(k, layer), pulse_mode); }
};

void DrawPanel(GuestContext& c, NameEntryBlock block, uint32_t i) {
  NameEntryPlayerFields& p = *block.player(i);
  const PanelLayout& row = c.Data<PanelLayout>(sym::NameEntryPanelLayouts)[i];
  // Drawing advances the phase, also for an absent player; a full pulse takes 128 frames.
  p.pulse_phase = (p.pulse_phase.get() + 4) % 512;
  // The alphas made from this are 191 + pulse and 160 - pulse, so it has to stay within -95..64
  // for both to fit the fade byte.
  const int32_t pulse = MulWrap(Sine(c, p.pulse_phase), 1024) / kPx;
  const Panel panel{c, row, AddWrap(row.x, 56 * kPx), AddWrap(row.y, 200 * kPx),
                    Blend(191 + pulse), pulse};
  const uint32_t frame = FrameCounter(c);
  // Two table words per kind. Elements 4 and 16 have uses of their own, so only kinds 0 and 1 fit.
  const uint32_t kind_element = 8 * p.kind.get();

  for (int32_t side : {-8, 8}) {
    const gp<SpriteCommand> s = panel.Element(4, 245, side * kPx);
    FlagSprite(c, s, panel.pulse_mode);
    if (i == 1) MirrorSprite(s, 1);
  }
  panel.Pulsed(16);
  panel.Element(20);
  // An absent player's panel shows its two closing elements and its kind, and reads neither the
  // score nor the place.
  if (p.state.get() == kPlayerAbsent) {
    panel.Pulsed(180, 246);
    panel.Element(184, 246);
    panel.Pulsed(kind_element);
    return;
  }

  const uint32_t row_base = block->row_base;
  // The element ranges adjoin: row bases 0..3 fill 24..36, kind and player byte together 44..56,
  // and places 0..4 fill 60..76 and again 80..96. A larger value would draw the next group's
  // element.
  panel.Element(24 + 4 * row_base);
  DrawScore(c, block.key(i), panel.SpriteAt(176), panel.X(176), panel.Y(176));
  panel.Pulsed(40);
  panel.Element(44 + 4 * (2 * p.kind.get() + p.player_byte.get()));
  panel.Element(60 + 4 * p.place.get());
  panel.Element(80 + 4 * p.place.get(), 247);
  panel.Pulsed(172);
  panel.Pulsed(100);
  panel.Element(104);

  for (uint32_t k = 0; k < 4; ++k) {
    const Echo e = EchoOf(frame, k);
    const int32_t dx = MulWrap(Sine(c, 240 + frame % 8), e.scale), dy = MulWrap(Sine(c, 112 + frame % 8), e.scale);
    FlagSprite(c, panel.Element(168, 245, -dx, -dy), Blend(e.alpha));
    FlagSprite(c, panel.Element(168, 245, dx, dy), Blend(e.alpha));
  }
  // The pulse is subtracted, so the crest dims while the pulsed elements brighten.
  FlagSprite(c, panel.Element(168), Blend(160 - pulse));

  const uint32_t a = p.attribute_a, attr_c = p.attribute_c;
  // With attribute_a = 2, an attribute_c of 3 draws 140, 156 and a pulsing 164, while 0 falls
  // through to the last branch and draws 116 alone. From 5 on attribute_a no longer picks an
  // element, since 108 + 4a and 132 + 4a have five entries each.
  if (attr_c != 0 && a < 5) {
    panel.Element(132 + 4 * a);
    panel.Element(156);
    if (attr_c == 2) FlagSprite(c, panel.Element(160), BlendB(191 + pulse));
    if (attr_c == 3) FlagSprite(c, panel.Element(164), BlendB(191 + pulse));
  } else if (a > 4) {
    if (row_base <= 1) {
      panel.Element(128);
    } else if (attr_c < 2) {
      panel.Element(148);
      panel.Element(156);
    } else if (attr_c == 3) {
      panel.Element(128);
      // Flickers over the plain element: two frames at alpha 191, two at 0.
      FlagSprite(c, panel.Element(128), Blend((frame & 2) != 0 ? 191 : 0));
    } else {
      panel.Element(128);
    }
  } else {
    panel.Element(108 + 4 * a);
  }
  panel.Pulsed(kind_element);
}

}  // namespace name_entry_drawing
}  // namespace

// ---- [Tile routines] ----

void DrawTileRows(GuestContext& c, uint32_t first, int32_t x, int32_t y, int32_t column_step, int32_t row_step,
                  uint32_t table, uint32_t rows, uint32_t alpha, uint32_t layer) {
  using namespace name_entry_drawing;
  // The id runs on from row to row: rows of 3 and 2 tiles starting at id 10 use 10..12 and then
  // 13..14. The caller passes an id that is already shifted, and a table with at least the given
  // number of rows.
  uint32_t id = first;
  for (uint32_t r = 0; r < rows; ++r) {
    const RowEntry& entry = gp<RowEntry>(table)[r];
    for (int32_t j = 0; j < entry.tiles; ++j, ++id) {
      FlagSprite(c, Draw(c, id, AddWrap(x, (entry.dx + j * column_step) * kPx), y, layer),
                 Blend(static_cast<int32_t>(alpha)));
    }
    y = SubWrap(y, row_step * kPx);
  }
}

void DrawTileBanner(GuestContext& c) {
  using namespace name_entry_drawing;
  uint32_t id = Id(5588);
  const RowEntry* rows = &c.Data<RowEntry>(sym::NameEntryTitleRows)[0];
  // Eight rows, y 224 down to 56, matching the row count the echoes pass for the same table.
  for (int32_t y = 224, r = 0; y > 32; y -= 24, ++r) {
    for (int32_t j = 0; j < rows[r].tiles; ++j, ++id) {
      FlagSprite(c, Draw(c, id, (rows[r].dx + 124 + 24 * j) * kPx, y * kPx, 241), 0x0223A000);
    }
  }
}

void DrawTileColumn(GuestContext& c) {
  using namespace name_entry_drawing;
  uint32_t id = Id(5659);
  const RowEntry* rows = &c.Data<RowEntry>(sym::NameEntryColumnRows)[0];
  // Four rows, at y 280, 208, 136 and 64; the table needs an entry for each.
  for (int32_t y = 280, r = 0; y > -8; y -= 72, ++r) {
    for (int32_t j = 0; j < rows[r].tiles; ++j, ++id) Draw(c, id, (rows[r].dx + 116 + 120 * j) * kPx, y * kPx, 242);
  }
}

void DrawDecimal(GuestContext& c, uint32_t value, uint32_t zero, int32_t x, int32_t y) {
  bool drawn = false;
  uint32_t power = 1000000000;
  // Ten cells hold the largest 32-bit value. Leading zeros leave their cells empty, so the units
  // always stand 117 pixels right of x: 305 draws at 91, 104 and 117. The test for power 1 makes a
  // value of 0 draw a single 0.
  for (int32_t cell = 0; cell < 10; ++cell, power /= 10) {
    const uint32_t digit = value / power % 10;
    if (digit != 0 || drawn || power == 1) {
      DrawSprite(c, zero + digit, AddWrap(x, 13 * cell * kNameEntryPixel), y, 245);
      drawn = true;
    }
  }
}

// The score as eleven decimal digits, the units first: the significant
// digits only (nothing for a score of 0), the units 99 pixels right of x and
// each higher digit 11 pixels further left.
void DrawDigitScoreNumber(GuestContext& c, uint32_t digits, uint32_t zero, int32_t x, int32_t y) {
  constexpr int32_t kDigits = 11;
  // The second argument is the guest address of eleven digit bytes here, where DrawDecimal takes
  // the number itself.
  const uint8_t* d = HostOf(digits);
  int32_t n = kDigits;
  while (n > 0 && d[n - 1] == 0) --n;
  // Digits 5, 0, 3 in memory are the score 305: the 5 goes to x + 99, the 0 to x + 88 and the 3 to
  // x + 77.
  for (int32_t j = 0; j < n; ++j) {
    DrawSprite(c, zero + d[j], AddWrap(x, (110 - 11 * (j + 1)) * kNameEntryPixel), y, 245);
  }
}

void DrawNameEntryScreen(GuestContext& c, NameEntryBlock block) {
  using namespace name_entry_drawing;
  // The scroll, the countdown and the pulse phases all advance inside these calls, so a second
  // call in one frame would run them at double speed.
  DrawBackdrop(c, *block.tail());
  DrawHeader(c);
  RunCountdown(c, block);
  DrawTitleEchoes(c);
  DrawDecorations(c);
  DrawMarkers(c, block);
  DrawFrame(c);
  for (uint32_t i = 0; i < 2; ++i) DrawPanel(c, block, i);
}

XRT_GUEST_ROUTINE(sym::DrawTileBanner, DrawTileBanner);
XRT_GUEST_ROUTINE(sym::DrawTileRows, DrawTileRows);
XRT_GUEST_ROUTINE(sym::DrawTileColumn, DrawTileColumn);
// The libraries whose scores are decimal digits draw a digit array there.
ORVANE_ROUTINE_VERSIONS(sym::DrawDecimal, &BuildDescriptor::ranking_scores, &DrawDecimal, &DrawDigitScoreNumber);

}  // namespace orvane::module
