// The text views in motion: opening with the marks, manual scrolling of
// both classes, the text set's roll with its fades, the layout of the lines
// at the window's edges and the frame's update.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "generated/default/tests/text_views_test.h"
#include "generated/default/widgets/layer_slots.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kShownAlpha = 0xAABBCC10;  // the colour NewView gives every item

class TextViewScrollingTest : public TextViewTest {
 protected:
  TextViewScrollingTest() {
    PokeText(Addr(sym::TextSetWidget_UpKey), "setup^");
    PokeText(Addr(sym::TextSetWidget_DownKey), "setdown_");
    PokeText(Addr(sym::TextListWidget_UpKey), "lstup^");
    PokeText(Addr(sym::TextListWidget_DownKey), "lstdown_");
    SetPad(0, 0);
  }

  uint32_t TextSet(float box_height, uint32_t lines, bool automatic = false, float fade = 0) {
    const uint32_t view = NewView(kTextSetWidgetSize, sym::TextSetWidget_vtable, MakeVec2(300, box_height),
                                  std::vector<float>(lines, 0.0f));
    Poke<uint8_t>(view + offsetof(TextSetWidget, automatic), automatic ? 1 : 0);
    Poke<float>(view + offsetof(TextSetWidget, fade), fade);
    return view;
  }
  uint32_t TextList(float box_height, uint32_t lines) {
    return NewView(kTextListWidgetSize, sym::TextListWidget_vtable, MakeVec2(300, box_height),
                   std::vector<float>(lines, 0.0f));
  }
  uint32_t UpMark(uint32_t view) { return Peek<uint32_t>(view + offsetof(TextView, up_mark)); }
  uint32_t DownMark(uint32_t view) { return Peek<uint32_t>(view + offsetof(TextView, down_mark)); }
  float Fade(uint32_t view) { return Peek<float>(view + offsetof(TextSetWidget, fade)); }
  uint8_t Automatic(uint32_t view) { return Peek<uint8_t>(view + offsetof(TextSetWidget, automatic)); }
  uint32_t AlphaOf(uint32_t item) { return ColourOf(item) & 0xFF; }
};

// [opening]

// A hub without its pad part: there is no repeat to set, and the marks are
// made all the same.
TEST_F(TextViewScrollingTest, TextListOpenWithoutAPadPartStillPlacesTheMarks) {
  const uint32_t view = TextList(100, 0);
  Poke<uint32_t>(view + offsetof(Widget, display_node), 0);
  DropInputMapping();
  Call(sym::TextListWidget_Open, view);
  EXPECT_EQ(Peek<uint32_t>(mapping_ + offsetof(InputMapping, repeat_mask)), 0u);
  EXPECT_NE(UpMark(view), 0u);
  EXPECT_NE(DownMark(view), 0u);
}

TEST_F(TextViewScrollingTest, TextListOpenPlacesTheMarksAndCallsTheSetUpSlots) {
  const uint32_t view = TextList(100, 0);
  Poke<float>(view + offsetof(TextView, class_pair), 500.0f);
  Poke<float>(view + offsetof(TextView, class_pair) + 4, 60.0f);
  Poke<uint32_t>(view + offsetof(Widget, display_node), 0);

  Call(sym::TextListWidget_Open, view);

  EXPECT_EQ(Peek<uint32_t>(mapping_ + offsetof(InputMapping, repeat_mask)), 0xFFFFFFFFu);
  EXPECT_EQ(Peek<int32_t>(mapping_ + offsetof(InputMapping, repeat_delay)), 20);
  EXPECT_EQ(Peek<int32_t>(mapping_ + offsetof(InputMapping, repeat_interval)), 3);
  const uint32_t up = UpMark(view);
  const uint32_t down = DownMark(view);
  ASSERT_NE(up, 0u);
  ASSERT_NE(down, 0u);
  EXPECT_EQ(LayerTasks(view), (std::vector<uint32_t>{up, down}));
  // x: cw * FCentre; the upper mark FHalf * 60 + ch above the origin line,
  // the lower one FHalf * 60 below it.
  EXPECT_EQ(ItemAt(up).x, -4.0f);
  EXPECT_EQ(ItemAt(up).y, -50.0f);
  EXPECT_EQ(ItemAt(down).x, -4.0f);
  EXPECT_EQ(ItemAt(down).y, 30.0f);
  const uint32_t second_font = Peek<uint32_t>(view + offsetof(TextView, second_font));
  EXPECT_EQ(item_fonts_[up], second_font);
  EXPECT_EQ(item_texts_[up], "<:lstup^>");
  EXPECT_EQ(item_texts_[down], "<:lstdown_>");

  EXPECT_EQ(view_slots_, (std::vector<uint32_t>{21, 8, 22, 23}));
  EXPECT_EQ(uint32_t(slot_arguments_[0]), Peek<uint32_t>(view + offsetof(Widget, display_node)));
  EXPECT_EQ(PairOf(slot_arguments_[1]).x, 500.0f);
  EXPECT_EQ(PairOf(slot_arguments_[1]).y, 60.0f);
  // An empty page: the scroll step leaves both marks hidden.
  EXPECT_EQ(HiddenOf(up), 1);
  EXPECT_EQ(HiddenOf(down), 1);
}

TEST_F(TextViewScrollingTest, MissingKeyGivesAnEmptyMark) {
  PokeText(Addr(sym::TextListWidget_UpKey), "miss^^");
  const uint32_t view = TextList(100, 0);
  Call(sym::TextListWidget_Open, view);
  ASSERT_NE(UpMark(view), 0u);
  EXPECT_EQ(item_texts_[UpMark(view)], "");
  EXPECT_EQ(ItemAt(UpMark(view)).x, -4.0f);
}

TEST_F(TextViewScrollingTest, MarkThatCannotBeAllocatedIsLeftOut) {
  // A long page, scrolled half way: both marks would show.
  for (uint32_t failing : {1u, 2u}) {
    SCOPED_TRACE(failing);
    const uint32_t view = TextList(100, 10);
    SetPosition(view, 50, 50);
    {
      xrt::testkit::FailingAllocator fail(failing);
      Call(sym::TextListWidget_Open, view);
    }
    const uint32_t kept = failing == 1 ? DownMark(view) : UpMark(view);
    EXPECT_EQ(failing == 1 ? UpMark(view) : DownMark(view), 0u);
    ASSERT_NE(kept, 0u);
    EXPECT_EQ(LayerTasks(view), (std::vector<uint32_t>{kept}));
    EXPECT_EQ(HiddenOf(kept), 0);
    SetPad(0, kUp | kDown);
    Call(sym::TextListWidget_InputState, view);
    SetPad(0, 0);
  }
}

TEST_F(TextViewScrollingTest, TextSetOpenStartsTheFadeIn) {
  const uint32_t view = TextSet(100, 10);
  Call(sym::TextSetWidget_Open, view, 0u, 0u);
  EXPECT_EQ(item_texts_[UpMark(view)], "<:setup^>");
  EXPECT_EQ(item_texts_[DownMark(view)], "<:setdown_>");
  EXPECT_EQ(view_slots_, (std::vector<uint32_t>{21, 8, 22, 23}));
  EXPECT_EQ(Automatic(view), 1);
  // FUnit, then one frame of the fade-in.
  EXPECT_EQ(Fade(view), 0.75f);
  EXPECT_EQ(AlphaOf(Items(view)[0]), 50u);
  EXPECT_EQ(HiddenOf(UpMark(view)), 1);
  EXPECT_EQ(HiddenOf(DownMark(view)), 1);
}

// [text list]

struct ListScrollCase {
  std::string name;
  uint32_t lines;  // of 20 each
  float box_height;
  float position;
  uint32_t held;
  // Expected:
  float after;
  bool up_hidden;
  bool down_hidden;
};

class TextListScrollTest : public TextViewScrollingTest, public ::testing::WithParamInterface<ListScrollCase> {};

TEST_P(TextListScrollTest, ScrollManual) {
  const ListScrollCase& row = GetParam();
  const uint32_t view = TextList(row.box_height, row.lines);
  SetPosition(view, row.position, row.position);
  SetPad(0, row.held);
  Call(sym::TextListWidget_ScrollManual, view);
  EXPECT_EQ(PositionOf(view), row.after);
  EXPECT_EQ(HiddenOf(UpMark(view)), row.up_hidden ? 1 : 0);
  EXPECT_EQ(HiddenOf(DownMark(view)), row.down_hidden ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextListScrollTest,
    ::testing::Values(
        // Three lines in a box ten cells high: only the way up does anything.
        ListScrollCase{"ShortPageDownDoesNothing", 3, 200, 0, kDown, 0, true, true},
        ListScrollCase{"ShortPageUpBackToTop", 3, 200, 5, kUp, 3, false, true},
        ListScrollCase{"ShortPageUpClamped", 3, 200, 1, kUp, 0, true, true},
        // Ten lines in a box of 100: the limit is 200 - 100.
        ListScrollCase{"LongPageDown", 10, 100, 0, kDown, 2, true, false},
        ListScrollCase{"LongPageMiddle", 10, 100, 50, 0, 50, false, false},
        ListScrollCase{"LongPageDownToLimit", 10, 100, 99, kDown, 100, false, true},
        ListScrollCase{"LongPageAtLimit", 10, 100, 100, 0, 100, false, true},
        // Up is clamped first, then down applies: the up mark stays hidden.
        ListScrollCase{"BothAtTop", 10, 100, 0, kUp | kDown, 2, true, false},
        // A page as high as its box has the limit 0: down is pulled back.
        ListScrollCase{"FitsExactly", 5, 100, 0, kDown, 0, true, true}),
    [](const auto& info) { return info.param.name; });

// A pad outside 0 to 4, or any pad of a hub without its pad part: no
// button counts.
TEST_F(TextViewScrollingTest, PadOutsideTheRangeOrWithoutAPadPartCountsNoButton) {
  struct Case {
    int32_t pad;
    bool part;
  };
  // The row without the part comes last: the part stays away.
  for (const Case& row : {Case{-1, true}, Case{5, true}, Case{0, false}}) {
    SCOPED_TRACE(row.pad);
    const uint32_t view = TextList(100, 10);
    SetPosition(view, 50, 50);
    SetPad(row.pad, kUp | kDown, kCancel);
    Poke<int32_t>(mapping_ + offsetof(InputMapping, active_pad), row.pad);
    if (!row.part) DropInputMapping();
    Call(sym::TextListWidget_InputState, view);
    EXPECT_EQ(PositionOf(view), 50.0f);
    EXPECT_TRUE(sounds_.empty());
  }
}

// [layout]

struct WindowCase {
  std::string name;
  float y;
  // Expected:
  bool hidden;
  uint32_t alpha;  // the colour's low byte
};

class TextViewWindowTest : public TextViewScrollingTest, public ::testing::WithParamInterface<WindowCase> {};

// Box 100, cell 20, FHalf 0.5: the window is -40 to 20; FAlphaFull 200.
TEST_P(TextViewWindowTest, LinesFadeOverOneCellBeyondTheEdges) {
  const WindowCase& row = GetParam();
  for (bool text_set : {false, true}) {
    SCOPED_TRACE(text_set);
    const uint32_t view = text_set ? TextSet(100, 1) : TextList(100, 1);
    const uint32_t item = Items(view)[0];
    Poke<float>(item + 124, row.y + 10);
    SetPosition(view, 10, 0);
    Call(text_set ? sym::TextSetWidget_LayoutLines : sym::TextListWidget_ApplyScroll, view, uint64_t{0});
    EXPECT_EQ(ItemAt(item).y, row.y);
    EXPECT_EQ(HiddenOf(item), row.hidden ? 1 : 0);
    EXPECT_EQ(ColourOf(item), (kShownAlpha & ~0xFFu) | row.alpha);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextViewWindowTest,
    ::testing::Values(WindowCase{"Inside", 0, false, 200}, WindowCase{"AtTop", -40, false, 200},
                      WindowCase{"AtBottom", 20, false, 200},
                      WindowCase{"QuarterCellAboveTop", -45, false, 150},
                      WindowCase{"ThreeQuartersBelowBottom", 35, false, 50},
                      WindowCase{"OneCellAboveTop", -60, false, 0},
                      // Hidden, its colour left alone.
                      WindowCase{"FarBelow", 50, true, 0x10}),
    [](const auto& info) { return info.param.name; });

TEST_F(TextViewScrollingTest, WhileARollFadeRunsTheLayoutOnlyHides) {
  const uint32_t view = TextSet(100, 2, true, -0.5f);
  const std::vector<uint32_t> items = Items(view);
  Poke<float>(items[0] + 124, 0);
  Poke<float>(items[1] + 124, 50);
  Poke<uint8_t>(items[0] + offsetof(Task, hidden), 1);
  Call(sym::TextSetWidget_LayoutLines, view, uint64_t{0});
  EXPECT_EQ(HiddenOf(items[0]), 0);
  EXPECT_EQ(HiddenOf(items[1]), 1);
  EXPECT_EQ(ColourOf(items[0]), kShownAlpha);
  EXPECT_EQ(ColourOf(items[1]), kShownAlpha);
}

// [text set]

struct SetScrollCase {
  std::string name;
  uint32_t lines;  // of 20 each
  float position;
  uint32_t held;
  // Expected:
  float after;
  bool up_hidden;
  bool down_hidden;
  bool automatic;
};

class TextSetScrollTest : public TextViewScrollingTest, public ::testing::WithParamInterface<SetScrollCase> {};

// Box 100: the limit M is n * 20 - 50.
TEST_P(TextSetScrollTest, ScrollManual) {
  const SetScrollCase& row = GetParam();
  const uint32_t view = TextSet(100, row.lines);
  SetPosition(view, row.position, row.position);
  SetPad(0, row.held);
  Call(sym::TextSetWidget_ScrollManual, view);
  EXPECT_EQ(PositionOf(view), row.after);
  EXPECT_EQ(HiddenOf(UpMark(view)), row.up_hidden ? 1 : 0);
  EXPECT_EQ(HiddenOf(DownMark(view)), row.down_hidden ? 1 : 0);
  EXPECT_EQ(Automatic(view), row.automatic ? 1 : 0);
  EXPECT_EQ(select_rows_, row.automatic ? std::vector<uint32_t>{0} : std::vector<uint32_t>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextSetScrollTest,
    ::testing::Values(SetScrollCase{"UpPastTheTop", 10, 1, kUp, 0, true, false, false},
                      SetScrollCase{"Down", 10, 10, kDown, 12, false, false, false},
                      SetScrollCase{"Fast", 10, 10, kDown | kFast, 14, false, false, false},
                      SetScrollCase{"FastTimesIndent", 10, 10, kDown | kFast | kFaster, 18, false, false, false},
                      SetScrollCase{"IndentTimesIndent", 10, 10, kDown | kFaster, 14, false, false, false},
                      SetScrollCase{"BothHeldStays", 10, 10, kUp | kDown, 10, false, false, false},
                      SetScrollCase{"DownToLimit", 10, 149, kDown, 150, false, true, false},
                      // A text shorter than the window ends at its negative limit.
                      SetScrollCase{"ShortText", 1, 0, 0, -30, true, true, false},
                      SetScrollCase{"AutoButtonWithScrollStaysManual", 10, 10, kAuto | kDown, 12, false, false,
                                    false},
                      SetScrollCase{"AutoButtonAlone", 10, 10, kAuto, 10, false, false, true}),
    [](const auto& info) { return info.param.name; });

// Three lines in a box of 100: M = 10.
TEST_F(TextViewScrollingTest, RollFadeOutRewindAndFadeIn) {
  const uint32_t view = TextSet(100, 3, true, 0);
  const std::vector<uint32_t> items = Items(view);
  Poke<uint8_t>(items[2] + offsetof(Task, hidden), 1);
  SetPosition(view, 8, 8);
  struct Frame {
    float position;
    float fade;
    uint32_t shown_alpha;   // of the shown items
    uint32_t hidden_alpha;  // of the hidden one
  };
  const std::vector<Frame> frames = {
      {9, 0, 0x10, 0x10},     // rolling: no alpha
      {10, -1, 0x10, 0x10},   // the end: F := FRollEnd
      {10, -0.75f, 150, 0x10},  // fading out
      {10, -0.5f, 100, 0x10},
      {10, -0.25f, 50, 0x10},
      {0, 1, 0, 0x10},        // faded out: back to the top, the fade-in next
      {0, 0.75f, 50, 0x10},   // fading in
      {0, 0.5f, 100, 0x10},
      {0, 0.25f, 150, 0x10},
      {0, 0, 200, 200},       // faded in: every item gets the full alpha
      {1, 0, 200, 200},       // rolling again
  };
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    Call(sym::TextSetWidget_ScrollAuto, view);
    EXPECT_EQ(PositionOf(view), frames[i].position);
    EXPECT_EQ(Fade(view), frames[i].fade);
    EXPECT_EQ(AlphaOf(items[0]), frames[i].shown_alpha);
    EXPECT_EQ(AlphaOf(items[2]), frames[i].hidden_alpha);
    EXPECT_EQ(ColourOf(items[0]) >> 8, kShownAlpha >> 8);
    EXPECT_EQ(HiddenOf(UpMark(view)), 1);
    EXPECT_EQ(HiddenOf(DownMark(view)), 1);
  }
}

// A fade step is one fused multiply-add rounded once: F -/+ s x FFadeStep
// lands just past the midpoint between two singles, where a rounding
// through double precision would tie to the even neighbour instead.
TEST_F(TextViewScrollingTest, FadeStepsRoundOnce) {
  const float unit = std::ldexp(float((1 << 23) + 1), -23);  // 1 + 2^-23
  // s x FFadeStep = 2^-24 - 2^-70.
  Poke<float>(Addr(sym::FUnit), unit);
  Poke<float>(Addr(sym::FFadeStep), std::ldexp(float((1 << 23) - 1), -47));
  for (float fade : {unit, -unit}) {
    SCOPED_TRACE(fade);
    const uint32_t view = TextSet(100, 3, true, fade);
    Call(sym::TextSetWidget_ScrollAuto, view);
    // F -/+ (2^-24 - 2^-70) = +/-(1 + 2^-24 + 2^-70): F itself again.
    EXPECT_EQ(Fade(view), fade);
  }
}

TEST_F(TextViewScrollingTest, AutoButtonRollsFaster) {
  const uint32_t view = TextSet(100, 10, true, 0);
  SetPad(0, kAuto);
  Call(sym::TextSetWidget_ScrollAuto, view);
  EXPECT_EQ(PositionOf(view), 3.0f);
  EXPECT_EQ(Automatic(view), 1);
}

TEST_F(TextViewScrollingTest, ShortTextKeepsCycling) {
  // One line: M = -30; the first frame reaches the end at once.
  const uint32_t view = TextSet(100, 1, true, 0);
  Call(sym::TextSetWidget_ScrollAuto, view);
  EXPECT_EQ(PositionOf(view), -30.0f);
  EXPECT_EQ(Fade(view), -1.0f);
  for (int i = 0; i < 4; ++i) Call(sym::TextSetWidget_ScrollAuto, view);
  EXPECT_EQ(PositionOf(view), 0.0f);
  EXPECT_EQ(Fade(view), 1.0f);
}

TEST_F(TextViewScrollingTest, ScrollButtonLeavesTheRollAtFullAlpha) {
  for (float fade : {0.0f, 0.5f, -0.5f}) {
    SCOPED_TRACE(fade);
    select_rows_.clear();
    const uint32_t view = TextSet(100, 3, true, fade);
    const std::vector<uint32_t> items = Items(view);
    Poke<uint8_t>(items[1] + offsetof(Task, hidden), 1);
    SetPad(0, kDown);
    Call(sym::TextSetWidget_ScrollAuto, view);
    EXPECT_EQ(Automatic(view), 0);
    EXPECT_EQ(Fade(view), 0.0f);
    EXPECT_EQ(select_rows_, (std::vector<uint32_t>{1}));
    EXPECT_EQ(AlphaOf(items[0]), 0xFFu);
    EXPECT_NE(AlphaOf(items[1]), 0xFFu);
  }
}

TEST_F(TextViewScrollingTest, AutoButtonHeldWithScrollKeepsRolling) {
  const uint32_t view = TextSet(100, 10, true, 0);
  SetPad(0, kAuto | kDown);
  Call(sym::TextSetWidget_ScrollAuto, view);
  EXPECT_EQ(Automatic(view), 1);
  EXPECT_TRUE(select_rows_.empty());
}

// [update]

TEST_F(TextViewScrollingTest, UpdateLaysOutOnlyAfterAMove) {
  const uint32_t view = TextSet(100, 10);
  const uint32_t item = Items(view)[0];
  SetPosition(view, 10, 10);
  Call(sym::TextSetWidget_Update, view);
  EXPECT_EQ(ItemAt(item).y, 0.0f);
  EXPECT_EQ(captions_, 1u);

  SetPad(0, kDown);
  Call(sym::TextSetWidget_Update, view);
  EXPECT_EQ(PositionOf(view), 12.0f);
  EXPECT_EQ(Peek<float>(view + offsetof(TextView, laid_out_position)), 12.0f);
  EXPECT_EQ(ItemAt(item).y, -2.0f);
  EXPECT_EQ(captions_, 2u);
}

TEST_F(TextViewScrollingTest, CancelAfterTheScrollPlaysAndCloses) {
  // Slots 1 and 2 busy: the sound goes to slot 3.
  for (uint32_t slot : {1u, 2u}) Poke<uint32_t>(sound_ + offsetof(SoundSystem, slots) + 28 * slot + 4, 1);
  const uint32_t set = TextSet(100, 10);
  const uint32_t list = TextList(100, 10);
  SetPosition(set, 10, 10);
  SetPosition(list, 10, 10);
  SetPad(0, kDown, kCancel);
  Call(sym::TextSetWidget_Update, set);
  Call(sym::TextListWidget_InputState, list);
  for (uint32_t view : {set, list}) {
    EXPECT_EQ(PositionOf(view), 12.0f);
    EXPECT_EQ(ItemAt(Items(view)[0]).y, -2.0f);
    EXPECT_EQ(Peek<uint32_t>(view + offsetof(Widget, state_routine)), Addr(sym::CompositeWidget_DoneState));
  }
  EXPECT_EQ(sounds_, (std::vector<std::pair<uint32_t, uint32_t>>{{3, 3}, {3, 3}}));
  EXPECT_EQ(captions_, 0u);
}

TEST_F(TextViewScrollingTest, WithoutListWidgetTheHelpLineIsLeftAlone) {
  const uint32_t view = TextSet(100, 10, true, 0);
  Poke<uint32_t>(view + offsetof(Widget, content_list), 0);
  SetPad(0, kDown);
  Call(sym::TextSetWidget_Update, view);
  EXPECT_EQ(Automatic(view), 0);
  SetPad(0, kAuto);
  Call(sym::TextSetWidget_Update, view);
  EXPECT_EQ(Automatic(view), 1);
  EXPECT_TRUE(select_rows_.empty());
  EXPECT_EQ(captions_, 0u);
}

TEST_F(TextViewScrollingTest, CancelWithEverySlotBusyPlaysInSlotOne) {
  for (uint32_t slot = 1; slot < kSoundSlotCount; ++slot) {
    Poke<uint32_t>(sound_ + offsetof(SoundSystem, slots) + 28 * slot + 4, 1);
  }
  const uint32_t list = TextList(100, 1);
  SetPad(0, 0, kCancel);
  Call(sym::TextListWidget_InputState, list);
  EXPECT_EQ(sounds_, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 3}}));
}

}  // namespace
}  // namespace orvane::main_image
