// The debug main menu: the first entry's notice frames and the block it
// brings in, later entries, the cursor's wrap, selection, and a cursor
// handed back from outside the item range.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/input/pad_state.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kGrey = 0x80808080, kLit = 0x80808000;

struct MenuLine {
  int32_t x, y;
  uint32_t order, text, colour, layer;
  bool operator==(const MenuLine&) const = default;
};

class DebugMainMenuTest : public ModuleTest {
 protected:
  explicit DebugMainMenuTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    RegisterRoutine(ThisImage(), sym::QueueDebugText, [this](PPCContext& c, uint8_t*) {
      lines_.push_back({static_cast<int32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<uint32_t>(c.r5),
                        static_cast<uint32_t>(c.r6), WordAt(sym::DebugTextColour),
                        uint32_t{Peek<uint32_t>(Addr(sym::TextOptionByte))}});
    });
    RegisterRoutine(ThisImage(), sym::memcpy);
    // Row k stands at (k, 100 + 16 k) with text 0x1000 + k.
    for (uint32_t k = 0; k < 12; ++k) {
      Poke<uint32_t>(Addr(sym::DebugMenuRows) + 12 * k, k);
      Poke<uint32_t>(Addr(sym::DebugMenuRows) + 12 * k + 4, 100 + 16 * k);
      Poke<uint32_t>(Addr(sym::DebugMenuRows) + 12 * k + 8, 0x1000 + k);
    }
  }

  void SetReady(uint32_t ready) { SetWord(sym::StepState, ready, 0); }
  void Open(uint32_t cursor) { EXPECT_EQ(Call<uint32_t>(sym::OpenDebugMainMenu, cursor), 1u); }
  // One frame of the current page with these pad words of the first pad.
  void Frame(uint32_t repeat = 0, uint32_t pressed = 0) {
    Poke<uint32_t>(Addr(sym::PadStates) + 8, pressed);
    Poke<uint32_t>(Addr(sym::PadStates) + 12, repeat);
    lines_.clear();
    GuestContext c = Guest();
    EXPECT_EQ(c.Call<uint32_t>(WordAt(sym::StepState, 3), WordAt(sym::StepState, 4)), 1u);
  }
  std::vector<uint32_t> Slot() { return {WordAt(sym::StepState, 3), WordAt(sym::StepState, 4)}; }
  int32_t Cursor() { return static_cast<int32_t>(WordAt(sym::DebugMenuWords, 1)); }
  uint32_t State() { return WordAt(sym::DebugMenuWords, 0); }

  // The lines of an active frame with the cursor on `cursor`.
  std::vector<MenuLine> ActiveLines(int32_t cursor) {
    std::vector<MenuLine> out;
    for (int32_t k = 0; k < 12; ++k) {
      out.push_back({k, 100 + 16 * k, 250, 0x1000u + k, k == cursor + 1 ? kLit : kGrey, 0});
    }
    out.push_back({32, 100 + 16 * (cursor + 1), 250, Addr(sym::DebugMenuMarker), kLit, 0});
    return out;
  }
  MenuLine Notice() { return {40, 240, 251, Addr(sym::DebugMenuNotice), kLit, 1}; }

  std::vector<MenuLine> lines_;
};

TEST_F(DebugMainMenuTest, OpeningResetsTheMenuAndMakesItTheCurrentPage) {
  SetWord(sym::DebugMenuWords, 2, 0);
  SetWord(sym::DebugMenuWords, 9, 2);
  Open(6);
  EXPECT_EQ(Slot(), (std::vector<uint32_t>{Addr(sym::DebugMainMenu), 6}));
  EXPECT_EQ(State(), 0u);
  EXPECT_EQ(Cursor(), 6);
  EXPECT_EQ(WordAt(sym::DebugMenuWords, 2), 0u);
}

// The first entry: the notice on the entering frame and the three after
// it, the pad ignored; on the fifth frame the block is brought in and the
// pad already acts.
TEST_F(DebugMainMenuTest, FirstEntryShowsTheNoticeForFourFramesThenBringsTheBlockIn) {
  SetReady(0);
  Open(3);
  for (int frame = 1; frame <= 4; ++frame) {
    SCOPED_TRACE(frame);
    Frame(kPadDown, 0x10);
    std::vector<MenuLine> expected = {Notice()};
    for (int32_t k = 0; k < 12; ++k) expected.push_back({k, 100 + 16 * k, 250, 0x1000u + k, kGrey, 0});
    EXPECT_EQ(lines_, expected);
    EXPECT_EQ(State(), 1u);
    EXPECT_EQ(Cursor(), 3);
    EXPECT_TRUE(CallsOf(sym::memcpy).empty());
    EXPECT_EQ(Slot()[0], Addr(sym::DebugMainMenu));
  }
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::TextOptionByte)), 0u);
  Frame(kPadDown);
  ASSERT_EQ(CallsOf(sym::memcpy).size(), 1u);
  EXPECT_EQ(CallsOf(sym::memcpy)[0].r[0], Addr(sym::DebugWorkArea));
  // The block the settings screen keeps behind the settings.
  EXPECT_EQ(CallsOf(sym::memcpy)[0].r[1], Addr(sym::DebugSaveArea) + 28);
  EXPECT_EQ(CallsOf(sym::memcpy)[0].r[2], 480u);
  EXPECT_EQ(WordAt(sym::StepState, 0), 1u);
  EXPECT_EQ(State(), 2u);
  EXPECT_EQ(Cursor(), 4);
  EXPECT_EQ(lines_, ActiveLines(4));
}

TEST_F(DebugMainMenuTest, LaterEntriesSkipTheNoticeAndActOnTheEnteringFrame) {
  SetReady(1);
  Open(7);
  Frame(kPadDown);
  EXPECT_EQ(State(), 2u);
  EXPECT_EQ(Cursor(), 8);
  EXPECT_EQ(lines_, ActiveLines(8));
  EXPECT_TRUE(CallsOf(sym::memcpy).empty());
}

TEST_F(DebugMainMenuTest, TheCursorWrapsAndUpWinsOverDown) {
  struct Case {
    int32_t from;
    uint32_t repeat;
    int32_t to;
  };
  for (const Case& k : std::vector<Case>{{0, kPadUp, 10},
                                         {10, kPadDown, 0},
                                         {5, kPadUp | kPadDown, 4},
                                         {5, kPadDown, 6},
                                         {5, 0, 5}}) {
    SCOPED_TRACE(k.from);
    SetReady(1);
    Open(static_cast<uint32_t>(k.from));
    Frame(k.repeat);
    EXPECT_EQ(Cursor(), k.to);
  }
}

// Any of the three buttons opens the page under the cursor, moved in the
// same frame, with argument 0; the menu still draws that frame.
TEST_F(DebugMainMenuTest, SelectionOpensThePageUnderTheMovedCursor) {
  struct Case {
    uint32_t cursor, repeat, pressed;
    CodeSymbol page;
  };
  for (const Case& k : std::vector<Case>{{0, 0, 0x10, sym::OpenDebugPage0},
                                         {2, 0, 0x20, sym::OpenDebugPage2},
                                         {10, kPadDown, 0x40, sym::OpenDebugPage0},
                                         {4, kPadDown, 0x20, sym::OpenDebugPage5},
                                         {9, 0, 0x40, sym::OpenDebugPage9},
                                         {0, kPadUp, 0x10, sym::OpenDebugPage10}}) {
    SCOPED_TRACE(k.cursor);
    SetReady(1);
    Open(k.cursor);
    Frame(k.repeat, k.pressed);
    EXPECT_EQ(Slot(), (std::vector<uint32_t>{Addr(k.page), 0}));
    EXPECT_EQ(lines_.size(), 13u);
  }
  // Other buttons open nothing.
  Open(1);
  Frame(0, 0x8F);
  EXPECT_EQ(Slot(), (std::vector<uint32_t>{Addr(sym::DebugMainMenu), 1}));
}

// A page that hands back an item outside 0..10 opens nothing on selection
// and gets no marker beyond the rows; the rows are drawn all grey.
TEST_F(DebugMainMenuTest, ACursorOutsideTheItemsOpensNothing) {
  SetReady(1);
  Open(40);
  Frame(0, 0x10);
  EXPECT_EQ(Slot(), (std::vector<uint32_t>{Addr(sym::DebugMainMenu), 40}));
  ASSERT_EQ(lines_.size(), 12u);
  for (const MenuLine& line : lines_) EXPECT_EQ(line.colour, kGrey);
}

// Every library holds the same menu at its own addresses.
class DebugMainMenuEveryLibraryTest : public DebugMainMenuTest,
                                      public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  DebugMainMenuEveryLibraryTest() : DebugMainMenuTest(*GetParam()) {}
};

TEST_P(DebugMainMenuEveryLibraryTest, RunsTheSameMenu) {
  SetReady(0);
  Open(0);
  for (int frame = 1; frame <= 4; ++frame) Frame();
  EXPECT_EQ(State(), 1u);
  Frame(kPadUp, 0x10);
  EXPECT_EQ(CallsOf(sym::memcpy).size(), 1u);
  EXPECT_EQ(lines_, ActiveLines(10));
  EXPECT_EQ(Slot(), (std::vector<uint32_t>{Addr(sym::OpenDebugPage10), 0}));
}

INSTANTIATE_TEST_SUITE_P(Libraries, DebugMainMenuEveryLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
