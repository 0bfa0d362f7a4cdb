// The scripts of the two full-screen sequences: what state 0 writes into the
// panels and pages, the opening state, and the panel work of each page
// state. The frame step that runs them is in screen_sequence.cpp.
//
//   SEQUENCE B    eleven panels, seventeen pages (variant 1)
//   SEQUENCE A    ten panels, nineteen pages (variant 0)
#include "generated/module/screens/screen_sequence.h"

namespace orvane::module {
namespace {
namespace screen_scripts {

using namespace screen_sequence;

// Supplies the start values, step functions and state tables that drive two full-screen sequences
// through one shared frame step. State 0 calls a script's init and the opening then runs each
// frame until it sets state 2. From there the frame step finds the row for the current state and
// calls its hooks in order: skip, every, then during while the page delay runs or after_delay once
// it is 0, and before, once_finished and on_advance as the page ends. The hooks change only the
// panel array in the work block, so progress lives there and the tables stay constant.
constexpr int32_t kEighth = 0x2000, kThreeSixteenths = 0x3000, kQuarter = 0x4000;
constexpr int32_t kFull = 255;

// x and y are offsets that the draw tail adds to the picture's own position. A panel with alpha 0
// is not drawn at all, so most entries can start in place and wait unseen. picture indexes the
// script's picture table, while draw_kind selects the draw call.
struct PanelStart {
  int32_t x, y;
  int16_t alpha, delay;
  int32_t picture, draw_kind;
};

// Sets every scripted field, so nothing from an earlier run shows through in the first count
// panels. Entries past count keep their old contents.
void WritePanels(ScreenWorkBlock& w, const PanelStart* starts, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    SequencePanel& p = w.panels[i];
    p.x = starts[i].x;
    p.y = starts[i].y;
    p.alpha = starts[i].alpha;
    p.delay = starts[i].delay;
    p.picture = starts[i].picture;
    p.draw_kind = starts[i].draw_kind;
  }
}

// Both arrays are indexed by page, not by state number, and need count entries. Level 0 keeps a
// page undrawn until its own state has run out the delay.
void WritePages(ScreenWorkBlock& w, const int16_t* delays, const int16_t* holds, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) {
    w.pages[k].level = 0;
    w.pages[k].delay = delays[k];
    w.pages[k].hold = holds[k];
  }
}

// The opening's first part, the same in both: nothing until the screen has
// faded in, then the centre panel brightens while panel 0's delay runs out.
// False while the opening waits.
bool OpeningUnderWay(ScreenWorkBlock& w) {
  if (w.phase.get() <= 0) return false;
  // From 0 the steps of 6 reach 252 on the 42nd frame, and the 43rd gives 258, which is capped at
  // 255.
  const int32_t centre = AddWrap(w.centre_panel_alpha.get(), 6);
  w.centre_panel_alpha = centre >= kFull ? kFull : centre;
  SequencePanel& first = w.panels[0];
  // Both start tables give panel 0 a delay of 0, so this passes at once. A delay of n would hold
  // the caller back for n frames while the centre panel went on brightening.
  if (first.delay.get() != 0) {
    first.delay = static_cast<int16_t>(first.delay.get() - 1);
    return false;
  }
  return true;
}

// ===========================================================================
// SEQUENCE B

// clang-format off
const PanelStart kPanelsB[11] = {
//   x            y             alpha  delay  picture  kind
    {0,            0,            0,     0,     0,       0},  // panel 0
    {0,            Pixels(-168), 0,     0,     1,       0},  // panel 1
    {0,            0,            0,     0,     2,       0},  // panel 2
    {0,            0,            0,     0,     3,       0},  // panel 3
    {0,            0,            0,     0,     4,       0},  // panel 4
    {0,            0,            0,     0,     5,       0},  // panel 5
    {0,            0,            0,     0,     6,       0},  // panel 6
    {0,            0,            0,     90,    2,       3},  // panel 7
    {0,            0,            0,     90,    2,       4},  // panel 8
    {Pixels(-64),  Pixels(-40),  0,     90,    2,       5},  // panel 9
    {0,            0,            0,     0,     3,       0},  // panel 10
};
// clang-format on
const int16_t kPageDelaysB[17] = {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 46};
// A page leaves when its hold drops below 0, so 105 means 106 frames counted from the one in which
// its labels are done. A delay of 16 is exactly 16 frames.
const int16_t kPageHoldsB[17] = {105, 90, 105, 105, 90, 90, 90, 120, 90, 90, 98, 90, 90, 90, 90, 90, 144};

// The counts must agree with .panels and .pages in kSequenceB, since the draw loops and the
// fade-out walk the same arrays by those numbers.
void InitSequenceB(ScreenWorkBlock& w) {
  WritePanels(w, kPanelsB, 11);
  WritePages(w, kPageDelaysB, kPageHoldsB, 17);
}

// Panel 0 climbs to its place as it appears.
void ClimbFirstPanel(SequencePanel* p) {
  // Positions are 16.16 fixed point, so this is an eighth of a pixel per frame and the full 168
  // pixels take 1344 frames. That is why the climb is repeated in states 2 to 4; from state 5 on
  // the panel stays where it got to.
  LowerTo(p[0].y, kEighth, Pixels(-168));
  RaiseTo(p[0].alpha, 4, kFull);
}

// Ends on the centre panel, not on panel 0. After 43 frames panel 0 is only at 43 * 4 = 172, and
// state 2 carries on the same climb.
void OpenSequenceB(ScreenWorkBlock& w) {
  if (!OpeningUnderWay(w)) return;
  ClimbFirstPanel(w.panels);
  if (w.centre_panel_alpha.get() == kFull) w.sequence_state = 2;
}

// Panel 1 comes down to its place as it appears.
void LowerSecondPanel(SequencePanel* p) {
  // The 88 pixels from -168 to -80 take 352 frames at a quarter pixel, so states 6, 7 and 8 all
  // keep calling this.
  RaiseTo(p[1].y, kQuarter, Pixels(-80));
  RaiseTo(p[1].alpha, 4, kFull);
}
void SwapFirstForSecond(SequencePanel* p) {
  LowerTo(p[0].alpha, 4, 0);
  LowerSecondPanel(p);
}
void BrightenPanel7(SequencePanel* p) { RaiseTo(p[7].alpha, 2, kFull); }
// Runs once, as state 8 ends. The cut is made in a single frame, with panel 7 drawn after these
// panels because drawing follows the index. Panel 5 stays at 0 until state 12.
void ShowTrio(SequencePanel* p) {
  p[1].alpha = 0;
  p[2].alpha = kFull;
  p[3].alpha = kFull;
  p[4].alpha = kFull;
  p[5].alpha = 0;
}
// Called in states 9, 11 and 12. State 10 ends by putting y of panels 2, 4 and 5 back to 0, so
// they rise a second time from there.
void RaiseQuartet(SequencePanel* p) {
  for (int i = 2; i <= 5; ++i) LowerTo(p[i].y, kThreeSixteenths, Pixels(-88));
}
// Panel 7 dims to 20 while the quartet rises.
void DimPanel7(SequencePanel* p) {
  // The floor of 20 lies above 0, so the test keeps an unseen panel from being treated as one to
  // dim towards 20.
  if (p[7].alpha.get() != 0) LowerTo(p[7].alpha, 2, 20);
  RaiseQuartet(p);
}
// After the page, panel 7 waits out its delay, then outgrows the dimming.
void RecoverPanel7(SequencePanel* p) {
  // The delay of 90 goes negative on the 91st finished frame. DimPanel7 still takes 2 earlier in
  // each frame, so the 3 added here gain only 1 net once the panel is off the floor. With a hold
  // of 120 there are 121 finished frames, and the last 31 brighten it.
  p[7].delay = static_cast<int16_t>(p[7].delay.get() - 1);
  if (p[7].delay.get() < 0) RaiseTo(p[7].alpha, 3, kFull);
}
// A fixed value, so state 10 starts from the same level however far the recovery got.
void SettlePanel7(SequencePanel* p) { p[7].alpha = 96; }
// Panel 8 takes over from panels 7 and 3.
void BrightenPanel8(SequencePanel* p) {
  // The sum is made in 32 bits and tested before narrowing. From 0 the 63rd call gives 252 and the
  // 64th gives 256, which sets 255 and cuts panels 7 and 3 in the same frame. Later calls take the
  // same branch and change nothing.
  const int32_t alpha = p[8].alpha.get() + 4;
  if (alpha > kFull) {
    p[8].alpha = kFull;
    p[7].alpha = 0;
    p[3].alpha = 0;
  } else {
    p[8].alpha = static_cast<int16_t>(alpha);
  }
}
// Panel 5 is still at alpha 0 but moves along, so that it is already in line with panels 2 and 4
// when it brightens.
void SlideLeftTrio(SequencePanel* p) {
  for (const int i : {2, 4, 5}) LowerTo(p[i].x, kQuarter, Pixels(-104));
}
// The slide needs 416 frames for its 104 pixels, and the page may end sooner. Setting the end
// values outright gives state 11 the same start in either case.
void PlaceLeftTrio(SequencePanel* p) {
  p[7].alpha = 0;
  p[3].alpha = 0;
  for (const int i : {2, 4, 5}) {
    p[i].x = Pixels(-104);
    p[i].y = 0;
  }
}
// At 1 per frame a full panel needs 255 frames, so the fade is shared by states 11 and 12.
void DimPanel8(SequencePanel* p) {
  if (p[8].alpha.get() != 0) LowerTo(p[8].alpha, 1, 0);
  RaiseQuartet(p);
}
void BrightenPanel5(SequencePanel* p) { RaiseTo(p[5].alpha, 4, kFull); }
// Panel 6 rises into view.
void ShowLastPanelB(SequencePanel* p) {
  // Serves states 17 and 20, as 144 pixels at a quarter pixel take 576 frames. Panel 6 is also the
  // script's fading_panel, which the fade-out state dims.
  RaiseTo(p[6].alpha, 4, kFull);
  LowerTo(p[6].y, kQuarter, Pixels(-144));
}
// Panel 3 has been at 0 since state 10, so in practice this fades panels 2, 4 and 5, at half the
// rate at which panel 6 appears.
void SwapQuartetForLast(SequencePanel* p) {
  for (int i = 2; i <= 5; ++i) LowerTo(p[i].alpha, 2, 0);
  ShowLastPanelB(p);
}

// clang-format off
const PageStateRow kPageStatesB[] = {
//  state page next level           skip     every              during   after_delay         before   once_finished  on_advance
    {2,   0,   3,   kFullPageLevel, nullptr, ClimbFirstPanel,   nullptr, nullptr,            nullptr, nullptr,       nullptr},
    {3,   1,   4,   kFullPageLevel, nullptr, ClimbFirstPanel,   nullptr, nullptr,            nullptr, nullptr,       nullptr},
    {4,   2,   5,   kFullPageLevel, nullptr, ClimbFirstPanel,   nullptr, nullptr,            nullptr, nullptr,       nullptr},
    {5,   3,   6,   kFullPageLevel, nullptr, nullptr,           nullptr, nullptr,            nullptr, nullptr,       nullptr},
    {6,   4,   7,   kFullPageLevel, nullptr, nullptr,           nullptr, SwapFirstForSecond, nullptr, nullptr,       nullptr},
    {7,   5,   8,   kFullPageLevel, nullptr, LowerSecondPanel,  nullptr, nullptr,            nullptr, nullptr,       nullptr},
    {8,   6,   9,   kFullPageLevel, nullptr, LowerSecondPanel,  nullptr, BrightenPanel7,     nullptr, nullptr,       ShowTrio},
    {9,   7,   10,  kFullPageLevel, nullptr, DimPanel7,         nullptr, nullptr,            nullptr, RecoverPanel7, SettlePanel7},
    {10,  8,   11,  kFullPageLevel, nullptr, BrightenPanel8,    nullptr, SlideLeftTrio,      nullptr, nullptr,       PlaceLeftTrio},
    {11,  9,   12,  kFullPageLevel, nullptr, DimPanel8,         nullptr, nullptr,            nullptr, nullptr,       nullptr},
    {12,  10,  13,  kFullPageLevel, nullptr, DimPanel8,         nullptr, BrightenPanel5,     nullptr, nullptr,       nullptr},
    {13,  11,  14,  kFullPageLevel, nullptr, nullptr,           nullptr, nullptr,            nullptr, nullptr,       nullptr},
    {14,  12,  15,  kFullPageLevel, nullptr, nullptr,           nullptr, nullptr,            nullptr, nullptr,       nullptr},
    {15,  13,  16,  kFullPageLevel, nullptr, nullptr,           nullptr, nullptr,            nullptr, nullptr,       nullptr},
    {16,  14,  17,  kFullPageLevel, nullptr, nullptr,           nullptr, nullptr,            nullptr, nullptr,       nullptr},
    {17,  15,  20,  kFullPageLevel, nullptr, SwapQuartetForLast, nullptr, nullptr,           nullptr, nullptr,       nullptr},
    {20,  16,  21,  kFullPageLevel, nullptr, ShowLastPanelB,    nullptr, nullptr,            nullptr, nullptr,       nullptr},
};
// clang-format on

const SequenceScript kSequenceB = {
    .panels = 11,
    .pages = 17,
    .last_page_state = 20,
    .hold_state = 21,
    .fade_state = 22,
    .fading_panel = 6,
    .cluster_kind = true,
    .page_table = sym::PageSourceTableB,
    .picture_table = sym::PanelPictureTableB,
    .init = InitSequenceB,
    .opening = OpenSequenceB,
    .rows = kPageStatesB,
    .row_count = sizeof(kPageStatesB) / sizeof(kPageStatesB[0]),
};

// After state 20 the frame step adds 1 to reach the hold state 21, or 2 to reach the fade state 22
// if end_choice is nonzero, so these three numbers must stay consecutive. States 18 and 19 have no
// row and only draw.
void RunScreenSequenceB(GuestContext& c, gp<ScreenWorkBlock> w) { RunSequenceFrame(c, w, kSequenceB); }

// ===========================================================================
// SEQUENCE A

// clang-format off
const PanelStart kPanelsA[10] = {
//   x            y             alpha  delay  picture  kind
    {0,            0,            0,     0,     0,       0},  // panel 0
    {0,            Pixels(-136), 0,     0,     0,       0},  // panel 1
    {0,            Pixels(-78),  0,     32,    2,       0},  // panel 2
    {0,            Pixels(-78),  0,     0,     3,       0},  // panel 3
    {0,            Pixels(-78),  0,     0,     4,       0},  // panel 4
    {0,            Pixels(-40),  0,     0,     2,       0},  // panel 5
    {0,            Pixels(-40),  0,     0,     3,       0},  // panel 6
    {0,            0,            0,     0,     5,       0},  // panel 7
    {0,            Pixels(-64),  0,     0,     6,       0},  // panel 8
    {0,            0,            0,     0,     2,       3},  // panel 9
};
// clang-format on
const int16_t kPageDelaysA[19] = {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 150, 16, 16, 16, 16, 16, 16, 16, 46};
// A hold of 0, on pages 6 and 14, moves on in the very frame in which the page counts as finished.
const int16_t kPageHoldsA[19] = {75, 90, 90, 90, 90, 90, 0, 105, 90, 70, 90, 90, 90, 90, 0, 90, 90, 90, 144};
// The draw loop passes over pages at level 0, so 1 is the lowest level at which the labels are
// still handed to the draw call. One decay step of 8 then clears it.
constexpr int16_t kFaintPageLevel = 1;  // page 14 runs its labels unseen

// Writes ten panels, so an eleventh in the block keeps its old contents; the script's .panels of
// 10 keeps it from being drawn.
void InitSequenceA(ScreenWorkBlock& w) {
  WritePanels(w, kPanelsA, 10);
  WritePages(w, kPageDelaysA, kPageHoldsA, 19);
}

// Here panel 0 decides the end. It needs 64 frames at 4 per frame, by which time the centre panel,
// full after 43, has finished too.
void OpenSequenceA(ScreenWorkBlock& w) {
  if (!OpeningUnderWay(w)) return;
  SequencePanel& first = w.panels[0];
  const int32_t alpha = first.alpha.get() + 4;
  if (alpha >= kFull) {
    first.alpha = kFull;
    w.sequence_state = 2;
  } else {
    first.alpha = static_cast<int16_t>(alpha);
  }
}

// Move is given no limit, so the panel goes on rising for all of state 4, even after its alpha
// reaches 0 and it is no longer drawn.
void DriftFirstPanel(SequencePanel* p) {
  LowerTo(p[0].alpha, 2, 0);
  Move(p[0].y, -kQuarter);
}
void BrightenPanel1(SequencePanel* p) { RaiseTo(p[1].alpha, 4, kFull); }
// Runs from the first frame of state 7, so the crossfade starts during the page delay. Panel 4
// stops at 192 and stays partly transparent.
void SwapSecondForTrio(SequencePanel* p) {
  LowerTo(p[1].alpha, 4, 0);
  RaiseTo(p[2].alpha, 4, kFull);
  RaiseTo(p[3].alpha, 4, kFull);
  RaiseTo(p[4].alpha, 4, 192);
}
// Panel 2's delay holds the trio before it slides down.
void SlideTrioDown(SequencePanel* p) {
  // This is reached only after the page's own delay of 16, so the trio stands still for 16 + 32 =
  // 48 frames. Panel 2's counter serves all three.
  if (p[2].delay.get() != 0) {
    p[2].delay = static_cast<int16_t>(p[2].delay.get() - 1);
    return;
  }
  for (int i = 2; i <= 4; ++i) Move(p[i].y, kQuarter);
}
void BrightenPanel9(SequencePanel* p) { RaiseTo(p[9].alpha, 2, kFull); }
// Runs once as state 8 ends, while panel 9, which has the highest index, is drawn over the trio.
// It also undoes the downward slide, which had no limit.
void PlaceTrio(SequencePanel* p) {
  for (int i = 2; i <= 4; ++i) {
    p[i].x = Pixels(-96);
    p[i].y = Pixels(-78);
  }
  p[4].alpha = 208;
}
// While panel 9 is still visible it fades, faster while bright, and the
// page waits.
bool FadingPanel9(SequencePanel* p) {
  // Returning true ends the page step before its delay or level is touched, and the earlier pages
  // do not decay either. From 255, 64 frames of 2 lead to 127 and 127 frames of 1 lead to 0, so a
  // full panel holds the page for 191 frames.
  const int32_t alpha = p[9].alpha.get();
  if (alpha == 0) return false;
  LowerTo(p[9].alpha, alpha > 128 ? 2 : 1, 0);
  return true;
}
// Panel 4 drifts off right and down at 22.5 degrees while it fades; panels
// 2 and 3 slide right.
void DriftPanel4(SequencePanel* p) {
  // The two moves make a step of about half a pixel. From PlaceTrio's 208 the fade takes 104
  // frames, which carries the panel about 48 pixels right and 20 down.
  if (p[4].alpha.get() != 0) {
    LowerTo(p[4].alpha, 2, 0);
    Move(p[4].x, 0x7640);
    Move(p[4].y, 0x30F8);
  }
  Move(p[2].x, kQuarter);
  Move(p[3].x, kQuarter);
}
// Continues the slide from state 11 at the same speed, from the first frame of state 12. The
// movement is outside the alpha test, so it goes on after the pair has faded.
void FadeRightPair(SequencePanel* p) {
  for (int i = 2; i <= 3; ++i) {
    Move(p[i].x, kQuarter);
    if (p[i].alpha.get() != 0) LowerTo(p[i].alpha, 4, 0);
  }
}
// Panels 5 and 6 brighten while page 10 waits.
void BrightenLowerPair(SequencePanel* p) {
  // As the during hook this stops when the delay ends, so the brightening has to fit into it. It
  // takes 64 of page 10's 150 frames: 63 steps of 4 give 252, which is above 250 and becomes 255.
  for (int i = 5; i <= 6; ++i) {
    const int32_t alpha = p[i].alpha.get();
    if (alpha < kFull) p[i].alpha = static_cast<int16_t>(alpha > 250 ? kFull : alpha + 4);
  }
}
// Starts when page 10's delay is over, so it never works against BrightenLowerPair. Panel 5 stays
// up until page 14.
void DimPanel6(SequencePanel* p) {
  if (p[6].alpha.get() != 0) LowerTo(p[6].alpha, 4, 0);
}
// Page 14's finish counts only once panel 5 has faded out.
bool Panel5Gone(SequencePanel* p) {
  // The page level is set before this is asked, so the labels run on during the fade. From 255 the
  // 128th call reaches 0 but still returns false; the next one returns true.
  if (p[5].alpha.get() == 0) return true;
  LowerTo(p[5].alpha, 2, 0);
  return false;
}
// Runs after the delay in state 17 but on every frame of state 18, so the rise does not pause for
// page 16's delay.
void ShowPanel7(SequencePanel* p) {
  RaiseTo(p[7].alpha, 2, kFull);
  LowerTo(p[7].y, kQuarter, Pixels(-144));
}
void DimPanel7Slowly(SequencePanel* p) { LowerTo(p[7].alpha, 1, 0); }
// Finishes the fade that state 19 began at 1 per frame. Panel 8 keeps rising while the trail and
// the hold run, but stops where it is once state 22 is left, as no later state moves it.
void ShowLastPanelA(SequencePanel* p) {
  LowerTo(p[7].alpha, 2, 0);
  RaiseTo(p[8].alpha, 4, kFull);
  LowerTo(p[8].y, kQuarter, Pixels(-168));
}

// clang-format off
const PageStateRow kPageStatesA[] = {
//  state page next level            skip          every              during             after_delay        before      once_finished on_advance
    {2,   0,   3,   kFullPageLevel,  nullptr,      nullptr,           nullptr,           nullptr,           nullptr,    nullptr, nullptr},
    {3,   1,   4,   kFullPageLevel,  nullptr,      nullptr,           nullptr,           nullptr,           nullptr,    nullptr, nullptr},
    {4,   2,   5,   kFullPageLevel,  nullptr,      DriftFirstPanel,   nullptr,           BrightenPanel1,    nullptr,    nullptr, nullptr},
    {5,   3,   6,   kFullPageLevel,  nullptr,      nullptr,           nullptr,           nullptr,           nullptr,    nullptr, nullptr},
    {6,   4,   7,   kFullPageLevel,  nullptr,      nullptr,           nullptr,           nullptr,           nullptr,    nullptr, nullptr},
    {7,   5,   8,   kFullPageLevel,  nullptr,      SwapSecondForTrio, nullptr,           SlideTrioDown,     nullptr,    nullptr, nullptr},
    {8,   6,   9,   kFullPageLevel,  nullptr,      nullptr,           nullptr,           BrightenPanel9,    nullptr,    nullptr, PlaceTrio},
    {9,   7,   10,  kFullPageLevel,  FadingPanel9, nullptr,           nullptr,           nullptr,           nullptr,    nullptr, nullptr},
    {10,  8,   11,  kFullPageLevel,  nullptr,      nullptr,           nullptr,           nullptr,           nullptr,    nullptr, nullptr},
    {11,  9,   12,  kFullPageLevel,  nullptr,      nullptr,           nullptr,           DriftPanel4,       nullptr,    nullptr, nullptr},
    {12,  10,  13,  kFullPageLevel,  nullptr,      FadeRightPair,     BrightenLowerPair, DimPanel6,         nullptr,    nullptr, nullptr},
    {13,  11,  14,  kFullPageLevel,  nullptr,      nullptr,           nullptr,           nullptr,           nullptr,    nullptr, nullptr},
    {14,  12,  15,  kFullPageLevel,  nullptr,      nullptr,           nullptr,           nullptr,           nullptr,    nullptr, nullptr},
    {15,  13,  16,  kFullPageLevel,  nullptr,      nullptr,           nullptr,           nullptr,           nullptr,    nullptr, nullptr},
    {16,  14,  17,  kFaintPageLevel, nullptr,      nullptr,           nullptr,           nullptr,           Panel5Gone, nullptr, nullptr},
    {17,  15,  18,  kFullPageLevel,  nullptr,      nullptr,           nullptr,           ShowPanel7,        nullptr,    nullptr, nullptr},
    {18,  16,  19,  kFullPageLevel,  nullptr,      ShowPanel7,        nullptr,           nullptr,           nullptr,    nullptr, nullptr},
    {19,  17,  22,  kFullPageLevel,  nullptr,      DimPanel7Slowly,   nullptr,           nullptr,           nullptr,    nullptr, nullptr},
    {22,  18,  23,  kFullPageLevel,  nullptr,      ShowLastPanelA,    nullptr,           nullptr,           nullptr,    nullptr, nullptr},
};
// clang-format on

const SequenceScript kSequenceA = {
    .panels = 10,
    .pages = 19,
    .last_page_state = 22,
    .hold_state = 23,
    .fade_state = 24,
    .fading_panel = 8,
    .cluster_kind = false,
    .page_table = sym::PageSourceTableA,
    .picture_table = sym::PanelPictureTableA,
    .init = InitSequenceA,
    .opening = OpenSequenceA,
    .rows = kPageStatesA,
    .row_count = sizeof(kPageStatesA) / sizeof(kPageStatesA[0]),
};

// The last page state 22 leads to 23 or 24 in the same way as in the other sequence, and states 20
// and 21 only draw.
void RunScreenSequenceA(GuestContext& c, gp<ScreenWorkBlock> w) { RunSequenceFrame(c, w, kSequenceA); }

}  // namespace screen_scripts
}  // namespace

// The wrappers are in an unnamed namespace and cannot be named from other source files, so they
// are tied to their symbols here.
XRT_GUEST_ROUTINE(sym::RunScreenSequenceA, screen_scripts::RunScreenSequenceA);
XRT_GUEST_ROUTINE(sym::RunScreenSequenceB, screen_scripts::RunScreenSequenceB);

}  // namespace orvane::module
