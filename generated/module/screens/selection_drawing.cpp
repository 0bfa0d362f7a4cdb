// The common part of the mode selection screen's frame: the slides, the
// cursor's scroll and glows, the rows' appearance and highlights, the ripples,
// and the drawing of the cursor, the frame and the rows with their labels;
// and the intro's sweep sprite and dissolve grid.
#include <algorithm>

#include "generated/module/math/random_angles.h"
#include "generated/module/screens/selection_screen.h"
#include "generated/module/stage/selection_pieces.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace selection_drawing {
namespace {

// Moves the parts of the selection screen on by one frame and draws them, working on the
// SelectionWork block that the controller's state step has just updated. RunSelectionCommonPart
// does all the stepping first and the drawing after it; the screen's state is only read here, to
// decide which parts may move yet. The cursor's height comes from the list offsets, while the rows
// stay at fixed places and change by their levels and highlights. DrawSelectionSweep and
// DrawSelectionGrid serve the intro, which ends when the grid reports no cell left.
constexpr int32_t kUnit = kSelectionUnit;
constexpr int32_t kOpaque = 255;
constexpr int32_t kCentreX = 120 * kUnit, kRightEdge = 240 * kUnit;

constexpr uint32_t kFrameSprite = 5707, kFrameMarkSprite = 5725, kBarEndSprite = 5724, kBarSprite = 5723;
constexpr uint32_t kGridLayer = 250, kSweepLayer = 252;
constexpr uint32_t kSweepLevel = 0xC0, kSweepColour = 0x70BF70;
constexpr uint32_t kWhite = 0x00FFFFFF, kBlack = 0;

// The row table's sprites of a row: its shadowed label, the bar's two
// labels, its arrow and its two highlights.
enum RowPiece : uint32_t {
  // The values index the row table through RowOffset and RowSprite, so they have to keep the
  // table's order.
  kLabel = 0,
  kLabelB = 1,
  kBarLabel = 2,
  kBarLabelGlow = 3,
  kArrow = 4,
  kHighlight = 5,
  kHighlightB = 6
};

// A scroll takes eight frames, from phase 16 to 128. That matches the life of a ripple, as 255
// less 32 a frame reaches 0 in the eighth.
constexpr int32_t kScrollStep = 16, kScrollEnd = 128;
constexpr int32_t kRippleFall = 32;
constexpr int32_t kRowRise = 8, kHighlightRise = 8, kHighlightFall = 8, kHighlightFastFall = 16;
constexpr int32_t kHighlightSlowBelow = 64;
constexpr int32_t kFlashFall = 8;
constexpr int32_t kBounceEnd = 128;
// The cursor's bounce grows by 2 a frame, by 32 in the module that hands
// the commit to its own routine.
int32_t BounceStep() { return Build().selection_screen == SelectionScreenVersion::kOwnCommit ? 32 : 2; }
constexpr uint32_t kAnimFrames = 9;
constexpr int32_t kArrowLevel = 63, kArrowFall = 2;

struct BurstPair {
  int32_t speed;
  uint32_t angle_a, angle_b;
};

int32_t Units(int32_t n) { return MulWrap(n, kUnit); }

void FallTo0(be<int32_t>& value, int32_t by) { value = std::max(SubWrap(value, by), 0); }

uint32_t RowCount(gp<SelectionWork> w) {
  // Keeps the row loops inside arrays of kSelectionRows entries whatever row_count holds; a
  // negative count gives no rows.
  return static_cast<uint32_t>(std::clamp(w->row_count.get(), 0, static_cast<int32_t>(kSelectionRows)));
}

// A kind-0 glow written straight into the first free burst record.
void PutGlowBurst(gp<SelectionWork> w, int32_t x, int32_t y, int32_t speed, uint32_t angle, int32_t delay) {
  // A phase of 0 marks a free record. The search stops after filling one, and when none is free
  // the glow is left out.
  for (ScreenEffect& e : w->effects) {
    if (e.phase.get() != 0) continue;
    e.phase = 1;
    e.kind = 0;
    e.level = 64;
    e.speed = speed;
    e.angle = angle;
    e.x = x;
    e.y = y;
    e.delay = delay;
    return;
  }
}

void StepSlides(GuestContext& c, gp<SelectionWork> w) {
  const int32_t step = w->slide_in_step;
  for (SelectionSlide& slide : w->slides) {
    // Speed 0 marks a slide that has arrived. The others keep their delay until the pause's wait
    // begins, so they stand still during the intro.
    if (slide.speed.get() == 0) continue;
    if (slide.delay.get() != 0) {
      if (w->state.get() >= kSelectionPauseWait) slide.delay = SubWrap(slide.delay, 1);
      continue;
    }
    // Goes back over the distances that InitSelectionScreen added up, with speeds 128, 126 and so
    // on down to 2, so a slide arrives after 64 moving frames. For this, slide_in_step has to
    // equal the step of the set-up's loop.
    const int32_t speed3 = MulWrap(3, slide.speed);
    slide.x = SubWrap(slide.x, MulWrap(speed3, Sine(c, slide.angle)));
    slide.y = SubWrap(slide.y, MulWrap(speed3, Sine(c, slide.angle.get() + 128)));
    slide.level = AddWrap(slide.level, MulWrap(4, step));
    slide.speed = SubWrap(slide.speed, step);
    if (slide.speed.get() <= 0) {
      // Setting the place to 0 drops whatever remainder the sine steps leave, and the level that
      // has been rising is brought back to 255.
      slide.x = 0;
      slide.y = 0;
      slide.level = kOpaque;
      slide.speed = 0;
    }
  }
}

// The list's y at the cursor, without the row's own offset.
int32_t ListY(gp<SelectionWork> w) { return AddWrap(AddWrap(w->list_base_y, w->list_offset), w->scroll_offset); }

void StepScroll(GuestContext& c, gp<SelectionWork> w) {
  if (w->scrolling.get() == 0) return;
  w->scroll_phase = AddWrap(w->scroll_phase, kScrollStep);
  const int32_t rows = w->row_spacing.get() / kUnit;
  // The shift is done on an unsigned value because the product is negative when the cursor goes to
  // a later row, and older C++ standards leave a left shift of a negative number undefined.
  w->scroll_offset = static_cast<int32_t>(
      static_cast<uint32_t>(MulWrap(MulWrap(w->scroll_direction, rows), Sine(c, w->scroll_phase))) << 4);
  if (w->scroll_phase.get() >= kScrollEnd) {
    w->scrolling = 0;
    w->scroll_offset = 0;
    // The finished scroll passes into list_offset. For the third row and a spacing of 0x380000 it
    // becomes -0x700000, so ListY gives 0xE40000 - 0x700000 = 0x740000, that row's own y. Both
    // offsets are settled before the bursts and the ripple below ask for ListY.
    w->list_offset = -MulWrap(w->row_spacing, w->cursor);
    if (static_cast<uint32_t>(w->cursor.get()) < kSelectionRows) w->row_flash[w->cursor] = kOpaque;
    // Four delays at two angles each take up to eight burst records.
    for (int32_t d = 0; d <= 6; d += 2) {
      for (uint32_t angle : {384u, 128u}) PutGlowBurst(w, kCentreX, ListY(w), 64, angle, d);
    }
    w->pulse_phase = 0;
  }
  // Each scrolling frame, the last one included, leaves one ripple at the cursor's present height,
  // in the first entry whose level is 0; with none free it is left out.
  for (SelectionRipple& ripple : w->ripples) {
    if (ripple.level.get() != 0) continue;
    ripple.level = kOpaque;
    ripple.frame = w->anim_frame.get();
    ripple.x = kCentreX;
    ripple.y = ListY(w);
    break;
  }
}

const RowPosition& CursorRow(gp<SelectionWork> w) {
  // The remainder of the unsigned cursor keeps the index inside the array, even for a negative
  // cursor.
  return w->rows[static_cast<uint32_t>(w->cursor.get()) % kSelectionRows];
}

void AddCursorGlows(GuestContext& c, gp<SelectionWork> w) {
  const int32_t state = w->state;
  if (w->scrolling.get() != 0 || state < kSelectionCursorIn || state == kSelectionSubEventA ||
      state == kSelectionSubEventB) {
    return;
  }
  const uint32_t frame = Word(c, sym::StageFrameCounter);
  // One frame in sixteen is left out. Each of the others asks for six glows, three delays at two
  // angles 256 apart, which turn with the frame counter.
  if ((frame & 15) == 0) return;
  const RowPosition& row = CursorRow(w);
  const int32_t x = AddWrap(row.x, kCentreX), y = AddWrap(ListY(w), row.y);
  for (int32_t d = 0; d <= 6; d += 3) {
    for (uint32_t angle : {400u, 144u}) PutGlowBurst(w, x, y, 24, (frame & kAngleMask) + angle, d);
  }
}

void StepRows(GuestContext& c, gp<SelectionWork> w) {
  const int32_t state = w->state;
  const uint32_t rows = RowCount(w);
  for (uint32_t i = 0; i < rows; ++i) {
    if (state >= kSelectionPauseWait) {
      if (w->row_delay[i].get() != 0) {
        w->row_delay[i] = SubWrap(w->row_delay[i], 1);
      } else {
        // A level of 0 marks the row's first visible frame, since it goes to 8 right below. The
        // eight effects from the two screen edges therefore appear once per row.
        if (w->row_level[i].get() == 0) {
          const int32_t y = SubWrap(w->list_base_y, MulWrap(static_cast<int32_t>(i), w->row_spacing));
          for (uint32_t d = 0; d <= 6; d += 2) {
            selection_pieces::AddScreenEffect(c, i + 1, kRightEdge, static_cast<uint32_t>(y), 192, 384, d);
            selection_pieces::AddScreenEffect(c, i + 1, 0, static_cast<uint32_t>(y), 192, 128, d);
          }
        }
        w->row_level[i] = std::min(AddWrap(w->row_level[i], kRowRise), kOpaque);
      }
    }
    if (state >= kSelectionCursorIn) {
      if (w->bounce_phase.get() < kBounceEnd) {
        // This stands inside the loop over the rows, so the phase moves once per row: three rows
        // with a step of 2 add 6 a frame and reach 128 in 22 frames.
        w->bounce_phase = std::min(AddWrap(w->bounce_phase, BounceStep()), kBounceEnd);
      }
      if (w->row_flash[i].get() != 0) FallTo0(w->row_flash[i], kFlashFall);
      be<int32_t>& highlight = w->row_highlight[i];
      if (static_cast<int32_t>(i) == w->cursor.get()) {
        highlight = std::min(AddWrap(highlight, kHighlightRise), kOpaque);
      } else {
        // From 255 a highlight loses 16 a frame for twelve frames, down to 63, and then 8 a frame
        // for eight more.
        FallTo0(highlight, highlight.get() < kHighlightSlowBelow ? kHighlightFall : kHighlightFastFall);
      }
    }
  }
}

void DrawRipples(GuestContext& c, gp<SelectionWork> w) {
  for (SelectionRipple& ripple : w->ripples) {
    if (ripple.level.get() == 0) continue;
    // The fall comes before the drawing, so a new ripple is first seen at 223.
    FallTo0(ripple.level, kRippleFall);
    DrawSelectionBlended(c, SelectionSprite(kSelectionGlowSprite), ripple.x, ripple.y, 240, kAdditivePattern,
                         ripple.level);
  }
}

void DrawCursor(GuestContext& c, gp<SelectionWork> w) {
  const int32_t level = w->cursor_level;
  if (level == 0) return;
  const RowPosition& row = CursorRow(w);
  const int32_t x = AddWrap(row.x, kCentreX), y = AddWrap(ListY(w), row.y);
  const uint32_t glow = SelectionSprite(kSelectionGlowSprite);
  // Four black copies, each one unit further left and up than the last, form the shadow. With the
  // cursor at 255 their levels are 63, 71, 79 and 87.
  for (int32_t k = 0; k < 4; ++k) {
    DrawSelectionBlended(c, glow, AddWrap(x, Units(8 - k)), AddWrap(y, Units(k - 12)), 240, kAdditivePatternB,
                         level / 4 + 8 * k, kBlack);
  }
  DrawSelectionBlended(c, SelectionSprite(kSelectionCoreSprite), x, y, 241, kAdditivePattern, level);
  const int32_t top = SubWrap(y, Units(4));
  DrawSelectionBlended(c, glow, x, top, 241, kAdditivePatternB, level);
  if (w->cursor_flash.get() != 0) {
    DrawSelectionBlended(c, glow, x, top, 241, kAdditivePattern, w->cursor_flash, kWhite);
  }
  // Adds a pulse around 64: a sine of 4096 gives 64 + 48 = 112, and one of -4096 gives 16.
  DrawSelectionBlended(c, glow, x, top, 241, kAdditivePattern,
                       64 + MulWrap(3, MulWrap(Sine(c, w->glow_phase), 256)) / 65536);
}

void DrawFrame(GuestContext& c, gp<SelectionWork> w) {
  const int32_t fx = w->frame.x, fy = w->frame.y;
  const uint32_t frame = SelectionSprite(kFrameSprite);
  for (int32_t k = 0; k < 4; ++k) {
    DrawSelectionBlended(c, frame, AddWrap(fx, Units(108 - k)), AddWrap(fy, Units(274 + k)), 236,
                         kAdditivePatternB, 64 + 8 * k, kBlack);
  }
  DrawSprite(c, frame, AddWrap(fx, Units(96)), AddWrap(fy, Units(286)), 241);
  // The mark follows one and a half times the frame's y, so it pulls ahead of the frame during the
  // slide-out.
  DrawSprite(c, SelectionSprite(kFrameMarkSprite), AddWrap(fx, Units(98)), AddWrap(MulWrap(3, fy) / 2, Units(290)),
             241);
}

// A highlight sprite of a row: its level, the pulse at full highlight, and
// the row's flash. The first of the row's two moves the pulse on.
void DrawHighlight(GuestContext& c, gp<SelectionWork> w, uint32_t id, int32_t x, int32_t y, uint32_t layer,
                   int32_t highlight, int32_t flash, bool moves_pulse) {
  DrawSelectionBlended(c, id, x, y, layer, kAdditivePatternB, highlight);
  // Moving the phase for only the first of a row's two highlights lets both be drawn at the same
  // point of the pulse.
  if (moves_pulse) w->pulse_phase = AddWrap(w->pulse_phase, 4) & kAngleMask;
  if (highlight == kOpaque) {
    // The phase is cut to 0 to 255, and a sine of 4096 makes a level of 64.
    DrawSelectionBlended(c, id, x, y, layer, kAdditivePattern,
                         MulWrap(Sine(c, static_cast<uint32_t>(w->pulse_phase.get()) & 255), 1024) / 65536);
  }
  if (flash != 0) DrawSelectionBlended(c, id, x, y, layer, kAdditivePattern, flash, kWhite);
}

void DrawRow(GuestContext& c, gp<SelectionWork> w, uint32_t i) {
  // Rows are placed without the scroll offsets, so it is the cursor that travels over a standing
  // list. A row's own x and y are what SlideOut moves.
  const int32_t base = SubWrap(w->list_base_y, MulWrap(static_cast<int32_t>(i), w->row_spacing));
  const int32_t rx = w->rows[i].x, ry = AddWrap(base, w->rows[i].y);
  const SelectionRow row = SelectionRowOf(c, i);
  const auto off = [&](uint32_t n) { return RowOffset(row, n); };
  const auto at_x = [&](uint32_t n) { return AddWrap(rx, Units(off(n).x.get() + 120)); };
  const auto at_y = [&](uint32_t n) { return AddWrap(ry, Units(off(n).y.get())); };

  const int32_t level = w->row_level[i];
  if (level != 0) {
    for (int32_t k = 0; k < 4; ++k) {
      DrawSelectionBlended(c, RowSprite(row, kLabel), AddWrap(rx, Units(off(kLabel).x.get() - k + 128)),
                           SubWrap(AddWrap(ry, Units(off(kLabel).y.get() + k)), Units(8)), 236, kAdditivePatternB,
                           level / 4 + 8 * k, kBlack);
    }
    for (uint32_t n : {kLabel, kLabelB}) {
      DrawSelectionBlended(c, RowSprite(row, n), at_x(n), at_y(n), 237, kAdditivePatternB, level);
    }
  }

  const int32_t highlight = w->row_highlight[i];
  // A row without a highlight draws no bar. While the cursor changes rows, the old row and the new
  // one both get past this point, and their bar labels cross-fade.
  if (highlight == 0) return;
  const int32_t flash = w->row_flash[i];
  DrawHighlight(c, w, RowSprite(row, kHighlight), at_x(kHighlight), at_y(kHighlight), 239, highlight, flash, true);
  DrawHighlight(c, w, RowSprite(row, kHighlightB), at_x(kHighlightB), at_y(kHighlightB), 240, highlight, flash,
                false);

  const int32_t bx = w->bar.x;
  // The bounce phase lifts the bar into place. With a sine of 4096 at angle 128 it starts at (2304
  // - 4096) * 1024 = -0x1C0000, and with a sine of 0 at angle 256 it ends at 0x240000 above bar.y.
  const int32_t by = AddWrap(w->bar.y, MulWrap(SubWrap(2304, Sine(c, w->bounce_phase.get() + 128)), 1024));
  FlagSprite(c, DrawSprite(c, SelectionSprite(kBarSprite), AddWrap(bx, kCentreX), SubWrap(by, Units(5)), 237),
             kShadowPattern);
  const auto bar_x = [&](uint32_t n, int32_t dx) { return AddWrap(bx, Units(off(n).x.get() + dx)); };
  const auto bar_y = [&](uint32_t n) { return AddWrap(by, Units(off(n).y.get())); };
  DrawSelectionBlended(c, RowSprite(row, kBarLabel), bar_x(kBarLabel, 116), bar_y(kBarLabel), 238,
                       kAdditivePatternB, highlight);
  DrawSelectionBlended(c, RowSprite(row, kBarLabelGlow), bar_x(kBarLabelGlow, 116), bar_y(kBarLabelGlow), 238,
                       kAdditivePattern, highlight);

  const uint32_t arrow = RowSprite(row, kArrow);
  if (static_cast<int32_t>(i) == w->cursor.get()) {
    // The spread runs at twice the highlight, so two arrow copies fly in from both sides and meet
    // at 116 when the highlight reaches 128. At a highlight of 64 the spread is 128 and s is 120,
    // which puts them at -4 and 236, each 120 units away.
    const int32_t spread = std::min(2 * highlight, kOpaque);
    const int32_t s = spread * 240 / 255;
    if (spread < kOpaque) {
      DrawSelectionBlended(c, arrow, bar_x(kArrow, s - 124), bar_y(kArrow), 238, kAdditivePattern, spread / 4, kWhite);
      DrawSelectionBlended(c, arrow, bar_x(kArrow, 356 - s), bar_y(kArrow), 238, kAdditivePattern, spread / 4, kWhite);
      // Reloaded for as long as the copies are apart, so the fade starts once they have met and
      // then takes 32 frames, from 63 down by 2.
      w->arrow_level = kArrowLevel;
    } else if (w->arrow_level.get() != 0) {
      FallTo0(w->arrow_level, kArrowFall);
      for (int32_t copy = 0; copy < 2; ++copy) {
        DrawSelectionBlended(c, arrow, bar_x(kArrow, 116), bar_y(kArrow), 238, kAdditivePattern, w->arrow_level,
                             kWhite);
      }
    }
  }
  // Drawn for a row the cursor has left as well, so its arrow fades out together with the
  // highlight.
  DrawSelectionBlended(c, arrow, bar_x(kArrow, 116), bar_y(kArrow), 238, kAdditivePattern, highlight);
  DrawSprite(c, SelectionSprite(kBarEndSprite), AddWrap(bx, kCentreX), by, 239);
}

}  // namespace
}  // namespace selection_drawing

void DrawSelectionSweep(GuestContext& c, gp<SelectionWork> w, int32_t x, int32_t y) {
  // sweep_frame runs from 0 to 31, so the module's first sweep sprite has to be followed by the
  // other 31 in order.
  const uint32_t id = Build().selection_sweep_sprite + static_cast<uint32_t>(w->sweep_frame.get());
  DrawSelectionBlended(c, id, x, y, selection_drawing::kSweepLayer, kAdditivePattern,
                       selection_drawing::kSweepLevel, selection_drawing::kSweepColour);
}

uint32_t DrawSelectionGrid(GuestContext& c, gp<SelectionWork> w) {
  uint32_t shown = 0;
  for (uint32_t r = 0; r < kDissolveRows; ++r) {
    for (uint32_t col = 0; col < kDissolveColumns; ++col) {
      const int32_t level = w->grid[r * kDissolveColumns + col];
      // Tests for exactly 0, which is the value StepIntro gives a dissolved cell; the count of the
      // rest tells it whether to go on.
      if (level == 0) continue;
      ++shown;
      DrawSelectionBlended(c, kSelectionSparkSprite, static_cast<int32_t>(col << 21), static_cast<int32_t>(r << 21),
                           selection_drawing::kGridLayer, kAdditivePattern, level);
    }
  }
  return shown;
}

void RunSelectionCommonPart(GuestContext& c, gp<SelectionWork> w) {
  using namespace selection_drawing;
  // The steps run before the drawing so that this frame's places and levels are shown. StepScroll
  // comes ahead of AddCursorGlows, so the glows return in the very frame in which a scroll ends.
  selection_pieces::StepSpiralPieces(c);
  selection_pieces::StepInOutSlides(c);
  StepSlides(c, w);
  StepScroll(c, w);
  AddCursorGlows(c, w);
  StepRows(c, w);
  if (w->state.get() >= kSelectionCursorIn && w->cursor_flash.get() != 0) FallTo0(w->cursor_flash, kFlashFall);
  if (w->state.get() >= kSelectionChoosing) {
    w->anim_timer = SubWrap(w->anim_timer, 1);
    if (w->anim_timer.get() < 0) {
      // A reload of 2 advances the animation every third frame. The cursor's entry holds the frame
      // at 8, so the first advance wraps it to 0.
      w->anim_timer = w->anim_reload.get();
      w->anim_frame = static_cast<int32_t>(static_cast<uint32_t>(AddWrap(w->anim_frame, 1)) % kAnimFrames);
    }
  }
  selection_screen::StepSelectionBursts(c);
  selection_screen::StepSelectionSparks(c);

  DrawRipples(c, w);
  DrawCursor(c, w);
  DrawFrame(c, w);
  const uint32_t rows = RowCount(w);
  for (uint32_t i = 0; i < rows; ++i) DrawRow(c, w, i);
}

}  // namespace orvane::module
