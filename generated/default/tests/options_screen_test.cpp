// The options screen: its rows and help texts by mode number, the values
// from the settings copy, the defaults notice, the decided rows and the
// clearing of a mode's records.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "generated/default/frontend/options_screen.h"
#include "generated/default/tests/options_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Option 0's default is byte 4, value 2. Option 1's is 3, held in both bytes 5 and 6. Options 2 to
// 4 default to 0 in bytes 1 to 3.
constexpr std::array<uint8_t, 16> kDefaults{0, 0, 0, 0, 2, 3, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0};
// The screen holds its own copy of the whole save block. The copy starts with the 16 header bytes,
// and the mode blocks of 720 bytes follow, so mode m's records begin at 16 + 720 * m.
constexpr uint32_t kHeader = offsetof(OptionsScreen, settings);

// Fixture for the options screen. Tests change settings_ before they create a screen, because the
// constructor copies it. The helpers then act on screen_, and events_ logs the calls made on the
// way, in order.
class OptionsScreenTest : public OptionsTest {
 protected:
  OptionsScreenTest() {
    SeedDerivedTable(sym::OptionsScreen_vtable, 25);
    const uint32_t table = Addr(sym::OptionsScreen_vtable);
    // These five slots are filled after the table is seeded, so that virtual calls made through
    // them reach the options screen's own routines.
    Poke<uint32_t>(table, Addr(sym::OptionsScreen_DeletingDestructor));
    Poke<uint32_t>(table + 4 * kWidgetSlotWaitForChild, Addr(sym::OptionsScreen_AfterQuestion));
    Poke<uint32_t>(table + 4 * kContainerSlotReport, Addr(sym::OptionsScreen_OnChoice));
    Poke<uint32_t>(table + 4 * kContainerSlotValueChanged, Addr(sym::OptionsScreen_ValueChanged));
    Poke<uint32_t>(table + 4 * kOptionsSlotOptionValueAddress, Addr(sym::OptionsScreen_OptionValueAddress));
    SeedTable(sym::TextPanel_vtable, {Addr(sym::TextPanel_DeletingDestructor)});

    PokeText(sym::OptionsScreen_Caption, "Options");
    Poke<float>(Addr(sym::OptionsScreen_TextSpacingY), 4.5f);
    // Each text names its own place: the letter is the row table, the number the row. "C3" sits at
    // (2 * 12 + 3) * 32 = 1248 bytes, so a wrong table or stride shows up as a wrong string.
    const char letters[] = "ABCD";
    for (uint32_t t = 0; t < 4; ++t) {
      for (uint32_t r = 0; r < 12; ++r) {
        PokeTextAt(Addr(sym::OptionsScreen_RowTexts) + (t * 12 + r) * 32, letters[t] + std::to_string(r));
      }
    }
    // The labels form one run shared by the choice lists, so a label's number tells which list a
    // row was given.
    for (uint32_t i = 0; i < 72; ++i) PokeTextAt(Addr(sym::OptionsScreen_ChoiceLabels) + i * 16, "c" + std::to_string(i));
    // Three tables of nine texts: two alternatives for the help entries and one for the help rows.
    // "E2.4" lies at (9 + 4) * 32 = 416 bytes.
    const char* help[] = {"E1.", "E2.", "R."};
    for (uint32_t h = 0; h < 3; ++h) {
      for (uint32_t e = 0; e < 9; ++e) {
        PokeTextAt(Addr(sym::OptionsScreen_HelpTexts) + (h * 9 + e) * 32, help[h] + std::to_string(e));
      }
    }
    PokeText(sym::OptionsScreen_NoticeKey, "notice");
    PokeText(sym::OptionsScreen_ClearQuestionKey, "clearq");
    PokeText(sym::OptionsScreen_ClearedKey, "cleared");
    texts_["/notice"] = "Changed";
    texts_["/clearq"] = "Clear?";
    texts_["/cleared"] = "Cleared";

    // The stubs for the two list setters take the records from r4 and the count from r5 and turn
    // them into strings during the call. Each call replaces the strings of the one before, so the
    // tests see the latest screen's tables.
    RegisterRoutine(ThisImage(), sym::ListWidget_SetEntries, [this](PPCContext& ctx, uint8_t*) {
      help_entries_ = HelpTable(uint32_t(ctx.r4), int32_t(ctx.r5), sizeof(MenuTextRowProbe));
    });
    RegisterRoutine(ThisImage(), sym::ListWidget_SetRows, [this](PPCContext& ctx, uint8_t*) {
      help_rows_ = HelpTable(uint32_t(ctx.r4), int32_t(ctx.r5), sizeof(MenuPartRowProbe));
    });
    for (uint32_t i = 0; i < 16; ++i) Poke<uint8_t>(settings_ + i, kDefaults[i]);
    target_ = Alloc(16);
  }

  // The two probe types supply only a record size, which HelpTable uses as its stride and to tell
  // an entry from a row.
  struct MenuTextRowProbe {
    uint8_t bytes[88];
  };
  struct MenuPartRowProbe {
    uint8_t bytes[148];
  };

  // "id:first text" of each record of a help table; the first text follows
  // the id (an entry) or the id and the variant (a row).
  std::vector<std::string> HelpTable(uint32_t records, int32_t count, uint32_t size) {
    std::vector<std::string> out;
    const uint32_t text_at = size == sizeof(MenuTextRowProbe) ? 4 : 8;
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t record = records + uint32_t(i) * size;
      out.push_back(std::to_string(Peek<int32_t>(record)) + ":" + ReadString(record + text_at));
    }
    return out;
  }

  // The mode has to be set before the constructor runs, since that is where the row and help
  // tables are chosen. The screen is a heap block so that the deleting destructor can free it.
  // Events from construction are dropped.
  uint32_t NewScreen(int32_t mode) {
    mode_ = mode;
    screen_ = HeapAlloc(sizeof(OptionsScreen));
    Call(sym::OptionsScreen_OptionsScreen, screen_, loader_, target_);
    events_.clear();
    return screen_;
  }
  // The build creates the notice panel. Tests that call NoticeActive need this helper, because
  // Panel() is still 0 after NewScreen alone.
  uint32_t NewBuiltScreen(int32_t mode) {
    NewScreen(mode);
    Call(sym::OptionsScreen_Build, screen_);
    events_.clear();
    return screen_;
  }

  // Reads the screen's copy, not settings_; the two differ between a changed value and the save.
  std::vector<int> Header() {
    std::vector<int> out;
    for (uint32_t i = 0; i < 16; ++i) out.push_back(Peek<uint8_t>(screen_ + kHeader + i));
    return out;
  }
  void SetHeader(uint32_t byte, uint8_t value) { Poke<uint8_t>(screen_ + kHeader + byte, value); }
  // Looks an item up by the id at offset 28 and returns the first match. An unknown id is recorded
  // as a failure and gives row 0, so the test carries on. Spacers share one id and cannot be told
  // apart this way.
  uint32_t RowOfId(int32_t id) {
    for (uint32_t i = 0; i < ItemCountOf(screen_); ++i) {
      if (Peek<int32_t>(Item(screen_, i) + 28) == id) return i;
    }
    ADD_FAILURE() << "no row " << id;
    return 0;
  }
  // Selects the row and stores the new value in its item before the screen is told. The value
  // travels in the upper half of the first 64-bit argument, so 5 is passed as 0x0000000500000000.
  void ChangeValue(int32_t id, int32_t value) {
    const uint32_t row = RowOfId(id);
    Poke<int32_t>(screen_ + offsetof(ContainerWidget, current), int32_t(row));
    Poke<int32_t>(Item(screen_, row) + 40, value);
    Call(sym::OptionsScreen_ValueChanged, screen_, uint64_t(uint32_t(value)) << 32, uint64_t{0});
  }
  // For a real row the call passes 0, and the screen has to find the id from the current row.
  // Cancel passes -1 and leaves the current row as it was.
  void Decide(int32_t id) {
    if (id != -1) Poke<int32_t>(screen_ + offsetof(ContainerWidget, current), int32_t(RowOfId(id)));
    Call(sym::OptionsScreen_OnChoice, screen_, id == -1 ? -1 : 0);
  }
  uint32_t Panel() { return Peek<uint32_t>(screen_ + offsetof(OptionsScreen, notice_panel)); }
  int NoticeActive() { return Peek<uint8_t>(Panel() + offsetof(Widget, shown)); }
  // The word holds the address that receives the decided id. It is 0 after construction, and
  // deciding a row must also work in that state.
  uint32_t Result() { return Peek<uint32_t>(screen_ + offsetof(Widget, first)); }
  std::vector<uint32_t> FirstList() { return ListChildren(screen_ + offsetof(TaskGroup, sequence)); }

  uint32_t screen_ = 0;
  uint32_t target_ = 0;
  std::vector<std::string> help_entries_;
  std::vector<std::string> help_rows_;
};

// ---- Construction ----------------------------------------------------------

TEST_F(OptionsScreenTest, TheModeNumberChoosesTheRowTableAndTheHelpTable) {
  struct Case {
    int32_t mode;
    char table;
    const char* help;
  };
  // Modes 8 and -1 lie outside the range and fall back to table A with the first help table, as
  // mode 0 does.
  const Case cases[] = {{0, 'A', "E1."}, {1, 'A', "E1."}, {2, 'C', "E1."}, {3, 'A', "E1."}, {4, 'D', "E2."},
                        {5, 'D', "E2."}, {6, 'B', "E1."}, {7, 'B', "E1."}, {8, 'A', "E1."}, {-1, 'A', "E1."}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.mode);
    NewScreen(test.mode);
    ASSERT_EQ(ItemCountOf(screen_), 12u);
    for (uint32_t r = 0; r < 12; ++r) EXPECT_EQ(ReadString(Item(screen_, r)), test.table + std::to_string(r));
    const std::string h = test.help;
    // The ids do not run in text order near the end: text 6 belongs to id 7 and text 7 to id 6.
    // The help rows below keep the same order.
    EXPECT_THAT(help_entries_, ElementsAre("0:" + h + "0", "1:" + h + "1", "2:" + h + "2", "3:" + h + "3",
                                           "4:" + h + "4", "5:" + h + "5", "7:" + h + "6", "6:" + h + "7",
                                           "8:" + h + "8"));
    EXPECT_THAT(help_rows_, ElementsAre("0:R.0", "1:R.1", "2:R.2", "3:R.3", "4:R.4", "5:R.5", "7:R.6", "6:R.7",
                                        "8:R.8"));
  }
}

TEST_F(OptionsScreenTest, RowsCarryTheirIdsKindsAndChoices) {
  NewScreen(6);
  // Row table B's own choice lists follow S5, S7 and table A's three.
  struct Row {
    int32_t id;
    int32_t kind;
    int32_t value;
    std::vector<std::string> choices;
  };
  // The shared lists take c0 to c4 and c5 to c11. Table A's three lists of five then take c12 to
  // c26, so table B's own begin at c27. The values 2 and 3 come from the default header.
  const std::vector<Row> rows = {
      {0, kItemChoice, 2, {"c0", "c1", "c2", "c3", "c4"}},
      {1, kItemChoice, 3, {"c5", "c6", "c7", "c8", "c9", "c10", "c11"}},
      {2, kItemChoice, 0, {"c27", "c28", "c29", "c30", "c31"}},
      {kSpacerId, kItemPlain, 20, {}},
      {3, kItemChoice, 0, {"c32", "c33", "c34", "c35", "c36"}},
      {kSpacerId, kItemPlain, 20, {}},
      {4, kItemChoice, 0, {"c37", "c38", "c39", "c40", "c41"}},
      {kSpacerId, kItemPlain, 20, {}},
      {7, kItemPlain, 0, {}},
      {6, kItemPlain, 0, {}},
      {kSpacerId, kItemPlain, 20, {}},
      {8, kItemPlain, 0, {}},
  };
  ASSERT_EQ(ItemCountOf(screen_), rows.size());
  for (uint32_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const uint32_t item = Item(screen_, i);
    EXPECT_EQ(Peek<int32_t>(item + 28), rows[i].id);
    EXPECT_EQ(Peek<uint32_t>(item + 32), 0u);
    EXPECT_EQ(Peek<int32_t>(item + 36), rows[i].kind);
    EXPECT_EQ(Peek<int32_t>(item + 40), rows[i].value);
    EXPECT_EQ(Peek<int32_t>(item + 44), rows[i].kind == kItemChoice ? -99 : 0);
    EXPECT_EQ(Peek<int32_t>(item + 48), 0);
    EXPECT_EQ(Peek<int32_t>(item + 52), 0);
    std::vector<std::string> choices;
    // The words at 68 and 72 are the begin and end of the item's choices, which are 80 bytes
    // apart. Plain rows have an empty range.
    const uint32_t first = Peek<uint32_t>(item + 68);
    for (uint32_t at = first; at < Peek<uint32_t>(item + 72); at += 80) choices.push_back(ReadString(at));
    EXPECT_EQ(choices, rows[i].choices);
  }
}

TEST_F(OptionsScreenTest, ConstructionSetsTheContainerAndCopiesTheSettings) {
  // These two writes land in the last mode's block and, at 5804, beyond all eight blocks, which
  // end at 16 + 720 * 8 = 5776. A copy that stopped at the header or the blocks would fail the
  // comparison below.
  Poke<uint8_t>(settings_ + 16 + 720 * 7 + 5, 0x5A);
  Poke<uint32_t>(settings_ + 5804, 0x01020304);
  NewScreen(0);
  EXPECT_EQ(Peek<uint32_t>(screen_), Addr(sym::OptionsScreen_vtable));
  EXPECT_EQ(ReadString(screen_ + offsetof(ContainerWidget, caption)), "Option");
  EXPECT_EQ(PeekVec(screen_ + offsetof(ContainerWidget, text_spacing)), std::pair(0.0f, 4.5f));
  EXPECT_EQ(Peek<int32_t>(screen_ + offsetof(ContainerWidget, min_value_cells)), 6);
  EXPECT_EQ(Peek<uint8_t>(screen_ + offsetof(ContainerWidget, fade_enabled)), 0);
  EXPECT_EQ(Result(), 0u);
  EXPECT_EQ(Peek<uint32_t>(screen_ + offsetof(OptionsScreen, context)), loader_);
  EXPECT_EQ(Peek<uint32_t>(screen_ + offsetof(OptionsScreen, result_target)), target_);
  EXPECT_EQ(Panel(), 0u);
  // The flag is set although record bytes were changed above: only the header counts towards the
  // defaults.
  EXPECT_EQ(Peek<uint8_t>(screen_ + offsetof(OptionsScreen, at_defaults)), 1);
  EXPECT_EQ(std::memcmp(HostOf(screen_ + kHeader), HostOf(settings_), sizeof(SaveDataBlock)), 0);

  // The copy is the screen's own.
  SetHeader(4, 4);
  EXPECT_EQ(Peek<uint8_t>(settings_ + 4), 2);
}

// ---- Values ----------------------------------------------------------------

TEST_F(OptionsScreenTest, RowsTakeTheirValuesFromTheHeaderAndDamagedBytesTheDefaults) {
  struct Case {
    const char* name;
    std::array<uint8_t, 8> header;  // bytes 0 to 7
    std::array<int32_t, 5> values;  // options 0 to 4
    std::array<uint8_t, 8> after;
  };
  // Options 0, 2, 3 and 4 have five choices and option 1 has seven, so 5 and 7 are the first
  // values out of range. A bad byte is replaced by its default in the copy as well. Byte 5 is not
  // checked: it keeps its 7 or 9 while byte 6 goes back to 3.
  const Case cases[] = {
      {"in range", {9, 4, 3, 2, 4, 6, 6, 1}, {4, 6, 4, 3, 2}, {9, 4, 3, 2, 4, 6, 6, 1}},
      {"at the counts", {0, 5, 5, 5, 5, 7, 7, 1}, {2, 3, 0, 0, 0}, {0, 0, 0, 0, 2, 7, 3, 1}},
      {"far past them", {0, 255, 9, 200, 99, 9, 250, 1}, {2, 3, 0, 0, 0}, {0, 0, 0, 0, 2, 9, 3, 1}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    for (uint32_t i = 0; i < 8; ++i) Poke<uint8_t>(settings_ + i, test.header[i]);
    NewScreen(0);
    for (int32_t id = 0; id < 5; ++id) {
      EXPECT_EQ(Value(screen_, RowOfId(id)), test.values[uint32_t(id)]) << id;
      EXPECT_EQ(Peek<int32_t>(Item(screen_, RowOfId(id)) + 44), -99);
    }
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Header()[i], test.after[i]) << i;
    // Every value has a text: the build reaches all of them.
    Call(sym::OptionsScreen_Build, screen_);
  }
}

TEST_F(OptionsScreenTest, OptionValueAddressNamesTheHeaderByteOfEachOption) {
  NewScreen(0);
  const std::pair<int32_t, uint32_t> cases[] = {{0, kHeader + 4}, {1, kHeader + 6}, {2, kHeader + 1},
                                                {3, kHeader + 2}, {4, kHeader + 3}, {5, kHeader + 7}};
  for (const auto& [id, offset] : cases) EXPECT_EQ(Call<uint32_t>(sym::OptionsScreen_OptionValueAddress, screen_, id), screen_ + offset);
  // Command rows and negative ids have no header byte, and the routine answers 0 for them.
  for (const int32_t id : {6, 7, 8, -1, -199}) EXPECT_EQ(Call<uint32_t>(sym::OptionsScreen_OptionValueAddress, screen_, id), 0u);
}

TEST_F(OptionsScreenTest, ChangedValuesReachTheHeaderAndTheNoticeFollowsTheDefaults) {
  NewBuiltScreen(0);
  EXPECT_EQ(NoticeActive(), 0);

  // Option 1 is stored twice. Its address names byte 6, and byte 5 has to follow. If byte 5 kept
  // the 5 when the value returns to 3, the header would still differ from the defaults and the
  // notice would stay.
  ChangeValue(1, 5);
  EXPECT_EQ(Header()[5], 5);
  EXPECT_EQ(Header()[6], 5);
  EXPECT_EQ(NoticeActive(), 1);
  ChangeValue(1, 3);
  EXPECT_EQ(NoticeActive(), 0);

  ChangeValue(0, 3);
  EXPECT_EQ(Header()[4], 3);
  EXPECT_EQ(Peek<uint8_t>(screen_ + offsetof(OptionsScreen, at_defaults)), 0);
  EXPECT_EQ(NoticeActive(), 1);
  ChangeValue(0, 2);
  EXPECT_EQ(NoticeActive(), 0);
  EXPECT_EQ(Peek<uint8_t>(screen_ + offsetof(OptionsScreen, at_defaults)), 1);

  // A command row has no byte: nothing changes.
  const std::vector<int> before = Header();
  ChangeValue(8, 4);
  EXPECT_EQ(Header(), before);
  EXPECT_EQ(Peek<uint8_t>(settings_ + 4), 2);  // the record waits for the save
}

TEST_F(OptionsScreenTest, BytesOfNoOptionKeepTheNoticeUntilTheDefaultsAreRestored) {
  // No option row writes these bytes, and their default is 0, so a 1 in any of them is a
  // difference the rows cannot undo.
  for (const uint32_t byte : {0u, 8u, 9u, 15u}) {
    SCOPED_TRACE(byte);
    for (uint32_t i = 0; i < 16; ++i) Poke<uint8_t>(settings_ + i, kDefaults[i]);
    Poke<uint8_t>(settings_ + byte, 1);
    NewBuiltScreen(0);
    const uint32_t result = Alloc(4);
    Poke<uint32_t>(screen_ + offsetof(Widget, first), result);
    EXPECT_EQ(NoticeActive(), 1);
    // Option 2 is already 0, so this adds no difference of its own but makes the screen compare
    // again.
    ChangeValue(2, 0);
    EXPECT_EQ(NoticeActive(), 1);

    // Option 1 is moved off its default first, so that row 7 has to reset both the header and the
    // value shown in the row.
    ChangeValue(1, 5);
    Decide(7);
    EXPECT_THAT(Header(), ElementsAreArray(kDefaults));
    EXPECT_EQ(Value(screen_, RowOfId(1)), 3);
    EXPECT_EQ(NoticeActive(), 0);
    EXPECT_EQ(Peek<int32_t>(result), 7);
  }
}

// ---- Decided rows ----------------------------------------------------------

TEST_F(OptionsScreenTest, CancelAndTheSaveRowWriteTheOptionsBackAndSave) {
  for (const int32_t id : {-1, 8}) {
    SCOPED_TRACE(id);
    NewBuiltScreen(0);
    const uint32_t result = Alloc(4);
    Poke<uint32_t>(screen_ + offsetof(Widget, first), result);
    ChangeValue(0, 4);
    // A byte in mode 2's block shows that the whole copy goes back to settings_, not just the
    // header.
    Poke<uint8_t>(screen_ + kHeader + 16 + 720 * 2, 0x77);
    events_.clear();
    Decide(id);

    EXPECT_EQ(Peek<int32_t>(result), id);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(Peek<uint8_t>(target_ + i), Header()[i]);
    EXPECT_EQ(std::memcmp(HostOf(settings_), HostOf(screen_ + kHeader), sizeof(SaveDataBlock)), 0);
    // Option 0 is still 4 and not its default of 2; the notice goes because the screen is closing.
    EXPECT_EQ(NoticeActive(), 0);
    EXPECT_EQ(State(screen_), Addr(sym::Widget_WaitForSaveState));
    // The two children are the blocker and the save, and the event list below shows the blocker
    // being made first.
    EXPECT_EQ(FirstList().size(), 2u);
    EXPECT_THAT(events_, ElementsAre("acknowledge", "help -1 0", "hide " + std::to_string(Panel()),
                                     "blocker for " + std::to_string(screen_), "save 0 1"));
  }
}

TEST_F(OptionsScreenTest, WithoutRoomForTheBlockerOrTheSaveTheScreenStillCloses) {
  NewBuiltScreen(0);
  {
    // The first allocation fails and so do those after it, so neither the blocker nor the save can
    // be made. The screen must still enter its waiting state and fill the target.
    xrt::testkit::FailingAllocator fail(1, xrt::testkit::FailingAllocator::After::kFail);
    Decide(8);
  }
  EXPECT_THAT(FirstList(), IsEmpty());
  EXPECT_EQ(State(screen_), Addr(sym::Widget_WaitForSaveState));
  EXPECT_EQ(Peek<uint8_t>(target_ + 4), 2);
}

TEST_F(OptionsScreenTest, OptionRowsReportTheirIdAndChangeNothing) {
  NewBuiltScreen(0);
  const uint32_t result = Alloc(4);
  Poke<uint32_t>(screen_ + offsetof(Widget, first), result);
  const uint32_t state = State(screen_);
  for (const int32_t id : {0, 1, 2, 3, 4}) {
    events_.clear();
    Decide(id);
    EXPECT_EQ(Peek<int32_t>(result), id);
    EXPECT_EQ(State(screen_), state);
    EXPECT_THAT(events_, ElementsAre("acknowledge"));
  }
  EXPECT_THAT(FirstList(), IsEmpty());
}

// ---- Clearing a mode's records -----------------------------------------------

TEST_F(OptionsScreenTest, TheClearRowAsksFirst) {
  NewBuiltScreen(3);
  // The controller number has to reach the question, which reports it as "pad 2". The question is
  // also given the address of clear_answer, so its answer lands in the screen itself.
  Poke<int32_t>(screen_ + offsetof(ContainerWidget, controller), 2);
  Decide(6);
  EXPECT_THAT(events_, ElementsAre("acknowledge", "question Clear? answer " +
                                                      std::to_string(screen_ + offsetof(OptionsScreen, clear_answer)) +
                                                      " pad 2"));
  EXPECT_EQ(FirstList().size(), 1u);
  EXPECT_EQ(State(screen_), Addr(sym::Widget_WaitForChildState));
}

TEST_F(OptionsScreenTest, AClearedModeZeroesItsBlockInTheCopyAndTheRecord) {
  struct Case {
    int32_t mode;
    int32_t answer;
    bool cleared;
  };
  // Of the answers tried, only 1 clears. Modes 8 and -1 have no block, so even answer 1 must leave
  // the memory around the blocks untouched.
  const Case cases[] = {{3, 1, true}, {0, 1, true}, {7, 1, true}, {3, 0, false}, {3, 2, false},
                        {8, 1, false}, {-1, 1, false}};
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::Message() << test.mode << " " << test.answer);
    // Setting bit 0 keeps each byte from being zero, so a cleared byte always stands out. The loop
    // starts at 16 to leave the header at its defaults.
    for (uint32_t i = 16; i < sizeof(SaveDataBlock); ++i) Poke<uint8_t>(settings_ + i, uint8_t(i | 1));
    NewBuiltScreen(test.mode);
    Poke<int32_t>(screen_ + offsetof(OptionsScreen, clear_answer), test.answer);
    Call(sym::OptionsScreen_ClearRecords, screen_);

    for (uint32_t i = 16; i < sizeof(SaveDataBlock); ++i) {
      // For mode 3 the block runs from 16 + 2160 = 2176 up to, but not including, 2896. The bytes
      // on either side must keep their pattern.
      const bool in_block = test.cleared && i >= 16 + 720u * uint32_t(test.mode) && i < 16 + 720u * uint32_t(test.mode + 1);
      const uint8_t expected = in_block ? 0 : uint8_t(i | 1);
      ASSERT_EQ(Peek<uint8_t>(screen_ + kHeader + i), expected) << i;
      // Clearing reaches settings_ at once, unlike a changed option, which waits for the screen to
      // close.
      ASSERT_EQ(Peek<uint8_t>(settings_ + i), expected) << i;
    }
    if (test.cleared) {
      EXPECT_THAT(events_, ElementsAre("records cleared", "message Cleared kind 2", "acknowledge"));
      EXPECT_EQ(FirstList().size(), 1u);
    } else {
      EXPECT_THAT(events_, ElementsAre("acknowledge"));
      EXPECT_THAT(FirstList(), IsEmpty());
    }
  }
}

TEST_F(OptionsScreenTest, TheAnswerIsActedOnOnceTheQuestionHasGone) {
  NewBuiltScreen(1);
  Decide(6);
  // Stands in for the player's answer. It is written after the row is decided, because deciding
  // the row resets the answer.
  Poke<int32_t>(screen_ + offsetof(OptionsScreen, clear_answer), 1);
  events_.clear();
  Call(sym::OptionsScreen_AfterQuestion, screen_);
  EXPECT_EQ(State(screen_), Addr(sym::Widget_RunningState));
  EXPECT_THAT(events_, ElementsAre("records cleared", "message Cleared kind 2", "acknowledge"));
}

TEST_F(OptionsScreenTest, WithoutRoomForTheQuestionNothingIsCleared) {
  NewBuiltScreen(1);
  // A leftover answer of 1 from an earlier question. Deciding the row must overwrite it before the
  // question is made; otherwise, with no question on screen, AfterQuestion would take the old
  // answer and clear the records.
  Poke<int32_t>(screen_ + offsetof(OptionsScreen, clear_answer), 1);
  Poke<uint8_t>(settings_ + 16 + 720, 9);
  {
    xrt::testkit::FailingAllocator fail(1);
    Decide(6);
  }
  EXPECT_THAT(FirstList(), IsEmpty());
  // The screen waits for a child even though none was made, so the next step goes straight on to
  // AfterQuestion, called by hand below.
  EXPECT_EQ(State(screen_), Addr(sym::Widget_WaitForChildState));
  events_.clear();
  Call(sym::OptionsScreen_AfterQuestion, screen_);
  EXPECT_EQ(Peek<uint8_t>(settings_ + 16 + 720), 9);
  EXPECT_THAT(events_, ElementsAre("acknowledge"));
}

// ---- Build and destruction -------------------------------------------------

TEST_F(OptionsScreenTest, TheBuildAddsTheNoticeActiveExactlyWhenTheOptionsDiffer) {
  // Value 2 is the default of byte 4 and 3 is not, so the notice must be hidden in the first pass
  // and shown in the second.
  for (const uint8_t byte4 : {uint8_t{2}, uint8_t{3}}) {
    SCOPED_TRACE(int(byte4));
    Poke<uint8_t>(settings_ + 4, byte4);
    NewScreen(0);
    Call(sym::OptionsScreen_Build, screen_);
    ASSERT_NE(Panel(), 0u);
    EXPECT_EQ(ReadString(Panel() + offsetof(TextPanel, text)), "Changed");
    const std::vector<uint32_t> second = ListChildren(screen_ + offsetof(TaskGroup, parallel));
    EXPECT_EQ(second.back(), Panel());
    EXPECT_EQ(NoticeActive(), byte4 == 2 ? 0 : 1);
    // The build makes one cell for each item, so the counts must agree.
    EXPECT_EQ(ItemCountOf(screen_), CellCount(gp<ContainerWidget>(screen_)));
  }
}

TEST_F(OptionsScreenTest, WithoutRoomForTheNoticeTheScreenBuildsWithoutIt) {
  Poke<uint8_t>(settings_ + 4, 3);
  // The notice panel is the build's last allocation.
  NewScreen(0);
  uint32_t allocations = 0;
  {
    // The limit is far above what a build needs, so this allocator only counts. The count is then
    // the number of the last allocation, which the second build is made to fail.
    xrt::testkit::FailingAllocator count(100000);
    Call(sym::OptionsScreen_Build, screen_);
    allocations = count.allocations();
  }
  const uint32_t with_panel = ListChildren(screen_ + offsetof(TaskGroup, parallel)).size();
  // A fresh screen is needed, as the first one already has its children and its panel.
  NewScreen(0);
  {
    xrt::testkit::FailingAllocator fail(allocations);
    Call(sym::OptionsScreen_Build, screen_);
  }
  EXPECT_EQ(Panel(), 0u);
  EXPECT_EQ(ListChildren(screen_ + offsetof(TaskGroup, parallel)).size(), with_panel - 1);
  EXPECT_EQ(ItemCountOf(screen_), CellCount(gp<ContainerWidget>(screen_)));
  // With no panel the change has nothing to show or hide. It must not go through the null pointer,
  // and the flag must still be updated.
  ChangeValue(0, 4);
  EXPECT_EQ(Peek<uint8_t>(screen_ + offsetof(OptionsScreen, at_defaults)), 0);
}

TEST_F(OptionsScreenTest, TheDeletingDestructorFreesTheScreenOnlyWithBitZero) {
  // The widget destructor runs for both flag values; bit 0 decides only whether the block itself
  // is freed.
  for (const uint32_t flags : {0u, 1u}) {
    SCOPED_TRACE(flags);
    NewBuiltScreen(4);
    Call(sym::OptionsScreen_DeletingDestructor, screen_, flags);
    EXPECT_EQ(IsLiveBlock(screen_), flags == 0);
    EXPECT_EQ(events_.back(), "widget destructor");
  }
}

}  // namespace
}  // namespace orvane::main_image
