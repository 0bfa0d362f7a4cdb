// The activation of settings screens A, F and H: the sub-screens opened on
// the record they edit, A's messages and commit, the presets and row copies
// of F and H; and the chain from screen A through H back to the live
// settings.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "generated/default/frontend/settings_builders.h"
#include "generated/default/tests/settings_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

// The controller number given to the screens under test. The sub-screens and message widgets they
// open are expected to carry the same number.
constexpr int32_t kSubScreenPad = 3;
// Planted as the state routine before an activation. A test that still finds this value knows the
// activation moved the screen to no new state.
constexpr uint32_t kSubScreenStartState = 0x82000300;
// Offset in an opener of the word its child reports to. In screen A the edited copy of the
// settings starts right after it, at 360.
constexpr uint32_t kResultWord = 356;

// Runs the activation routines on screens in guest memory while the routines they call are
// replaced by lambdas that append to log_. A test builds a screen, selects an item, clears the
// log, activates, then reads the child list, the state routine, the result word and the logged
// order. Clearing matters because building a screen logs calls too.
class SubScreenTest : public SettingsTest {
 protected:
  SubScreenTest() {
    auto logging = [this](const char* what) {
      return [this, what](PPCContext& ctx, uint8_t*) { log_.push_back({what, uint32_t(ctx.r3), uint32_t(ctx.r4)}); };
    };
    // Showing a caption is expected to pass row -1 and a zero third argument. The entry's second
    // value is fixed at 0, so it identifies the list widget alone.
    RegisterRoutine(ThisImage(), sym::ListWidget_ShowRowText, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(int32_t(ctx.r4), -1);
      EXPECT_EQ(ctx.r5, 0u);
      log_.push_back({"caption", uint32_t(ctx.r3), 0});
    });
    // A one-word table whose slot 0 frees the object. Groups and message widgets both receive it,
    // so deleting a task list can destroy them, and tests recognise a group by this address in its
    // first word.
    group_table_ = HeapAlloc(4);
    Poke<uint32_t>(group_table_, FreeingDestructor());
    RegisterRoutine(ThisImage(), sym::WidgetGroup_WidgetGroup, [this](PPCContext& ctx, uint8_t*) {
      Poke<uint32_t>(uint32_t(ctx.r3), group_table_);
      log_.push_back({"group", uint32_t(ctx.r3), uint32_t(ctx.r4)});
    });
    // Answers with section, slash, key instead of a real text, so that the message shown reveals
    // which pair was looked up: key "first" in section "notes" gives "notes/first".
    RegisterRoutine(ThisImage(), sym::LookUpText, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t result = uint32_t(ctx.r3);
      const std::string text = ReadString(uint32_t(ctx.r5)) + "/" + ReadString(uint32_t(ctx.r4));
      GuestContext c = Guest();
      AssignChars(c, gp<GuestString>(result), String(text), uint32_t(text.size()));
    });
    // Keeps the text apart from the call log, because a log entry has room for a name and two
    // words only. The logged second word is where the message will report its result.
    RegisterRoutine(ThisImage(), sym::StringWidget_StringWidget, [this](PPCContext& ctx, uint8_t*) {
      Poke<uint32_t>(uint32_t(ctx.r3), group_table_);
      messages_.push_back(ReadString(uint32_t(ctx.r4)));
      EXPECT_EQ(int32_t(ctx.r6), kSubScreenPad);
      log_.push_back({"message", uint32_t(ctx.r3), uint32_t(ctx.r5)});
    });
    // Logs the second and third arguments, the record and the slot selector, unlike the shared
    // logger, which takes the first two. The two preset routines below do the same.
    RegisterRoutine(ThisImage(), sym::ResetScreenSettingsSlot, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({"reset", uint32_t(ctx.r4), uint32_t(ctx.r5)});
    });
    RegisterRoutine(ThisImage(), sym::ApplyScreenLayoutPreset, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({"wide preset", uint32_t(ctx.r4), uint32_t(ctx.r5)});
    });
    RegisterRoutine(ThisImage(), sym::ApplyPictureStylePreset, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({"narrow preset", uint32_t(ctx.r4), uint32_t(ctx.r5)});
    });
    RegisterRoutine(ThisImage(), sym::ContainerWidget_RefreshItemTexts, logging("refresh"));
    // All the class tables share this one routine, so a "hook" entry tells that the virtual call
    // happened and on which screen, but not which table it went through.
    const uint32_t hook = NewRoutine(logging("hook"));
    const struct {
      DataSymbol table;
      CodeSymbol destructor;
    } classes[] = {{sym::Settings_MenuScreenA_vtable, sym::Settings_MenuScreenA_Destructor},
                   {sym::Settings_MenuScreenD_vtable, sym::Settings_MenuScreenD_Destructor},
                   {sym::Settings_MenuScreenE_vtable, sym::Settings_MenuScreenE_Destructor},
                   {sym::Settings_MenuScreenF_vtable, sym::Settings_MenuScreenF_Destructor},
                   {sym::Settings_MenuScreenG_vtable, sym::Settings_MenuScreenG_Destructor},
                   {sym::Settings_MenuScreenH_vtable, sym::Settings_MenuScreenH_Destructor}};
    // Only two slots of each table are filled: slot 0 for deletion and the hook slot. Slots are
    // four bytes wide, hence the factor 4.
    for (const auto& k : classes) {
      Poke<uint32_t>(Addr(k.table), Addr(k.destructor));
      Poke<uint32_t>(Addr(k.table) + 4 * kWidgetSlotAcknowledgeChoice, hook);
    }
    // The base's destructor frees the screen when asked to.
    RegisterRoutine(ThisImage(), sym::ContainerWidget_DeletingDestructor, [this](PPCContext& ctx, uint8_t*) {
      // The SettingsTest constructor has already run and registered a version that only logs. This
      // one also frees the block when bit 0 of the flags is set, which the chain test needs for
      // its checks on live blocks.
      const uint32_t screen = uint32_t(ctx.r3), flags = uint32_t(ctx.r4);
      log_.push_back({"base destructor", screen, flags});
      GuestContext c = Guest();
      if (flags & 1) c.Call(sym::operator_delete, screen);
    });
  }

  // Screen A from the live settings.
  uint32_t BuildScreenA() {
    // The four allocated bytes are the result word that Reported reads back. The screen's own copy
    // of the settings is filled from live_ by the builder, so live values must be poked before
    // this call.
    const uint32_t screen = NewScreen(kSettingsCopyScreenSize);
    Call(sym::Settings_ScreenBuilderA, screen, Alloc(4), kSubScreenPad);
    // The lists the container base gives every screen.
    GuestContext c = Guest();
    // The routine registered for the base constructor does not build these lists, yet activation
    // links children into the sequence list and Children walks it.
    ConstructList(c, SequenceOf(gp<TaskGroup>(screen)), sym::SequenceList_vtable);
    ConstructList(c, ParallelOf(gp<TaskGroup>(screen)), sym::ParallelList_vtable);
    Poke<uint32_t>(screen + offsetof(ContainerScreen, container.widget.state_routine), kSubScreenStartState);
    return screen;
  }
  // A sub-screen built by hand: its items, the record it edits, its word.
  uint32_t SubScreen(DataSymbol table, uint32_t size, std::vector<int32_t> ids, int32_t selected, int32_t word = 0) {
    const uint32_t screen = NewScreen(size);
    GuestContext c = Guest();
    ConstructTaskGroup(c, gp<TaskGroup>(screen));
    // Written after the group construction, so that the screen ends up with the table of the class
    // under test.
    Poke<uint32_t>(screen, Addr(table));
    Poke<uint32_t>(screen + offsetof(ContainerScreen, container.widget.state_routine), kSubScreenStartState);
    Poke<uint32_t>(screen + offsetof(ContainerScreen, container.widget.content_list), list_);
    Poke<uint32_t>(screen + offsetof(ContainerScreen, container.widget.first), Alloc(4));
    Poke<int32_t>(screen + offsetof(ContainerScreen, container.controller), kSubScreenPad);
    std::vector<std::pair<int32_t, int32_t>> items;
    for (int32_t id : ids) items.push_back({id, 0});
    SetItems(screen, items);
    Poke<int32_t>(screen + offsetof(ContainerScreen, container.current), selected);
    // The fixture remembers one record only, so record_ belongs to the sub-screen built last.
    record_ = SettingsFor(screen, false);
    // The meaning of this word depends on the class: F and H read it as the preset or row to load,
    // while G holds its mode there.
    Poke<int32_t>(screen + offsetof(SettingsEditScreen, class_word), word);
    return screen;
  }
  // Selects by id, while the screen stores an index, so tests need not know the item order. With
  // duplicate ids the first match wins; an unknown id records a failure, leaves the selection as
  // it was and lets the test go on.
  void Select(uint32_t screen, int32_t id) {
    for (int32_t i = 0; i < ItemCount(gp<ContainerScreen>(screen)); ++i) {
      if (Peek<int32_t>(Item(screen, uint32_t(i)) + 28) == id) {
        Poke<int32_t>(screen + offsetof(ContainerScreen, container.current), i);
        return;
      }
    }
    ADD_FAILURE() << "no item " << id;
  }
  // Follows the list from its head through the word at offset 4 of each task. The result is in
  // list order, so a group linked before its sub-screen is element 0.
  std::vector<uint32_t> Children(uint32_t screen) {
    std::vector<uint32_t> out;
    const uint32_t list = screen + offsetof(TaskGroup, sequence);
    for (uint32_t task = Peek<uint32_t>(list + offsetof(TaskList, head)); task; task = Peek<uint32_t>(task + 4)) {
      out.push_back(task);
    }
    return out;
  }
  // Copies the terminating zero as well, which ReadString needs to find the end of a key or
  // section.
  void PokeString(uint32_t at, const std::string& text) {
    std::memcpy(base() + at, text.c_str(), text.size() + 1);
  }
  uint32_t State(uint32_t screen) { return Peek<uint32_t>(screen + offsetof(ContainerScreen, container.widget.state_routine)); }
  // Follows two steps: the screen holds the address of its result word, and the value lies there.
  // It must not be used on a screen whose address was set to zero.
  int32_t Reported(uint32_t screen) {
    return Peek<int32_t>(Peek<uint32_t>(screen + offsetof(ContainerScreen, container.widget.first)));
  }
  // A sub-screen as the opener's child: built by the builder of its class
  // on the opener's record, reporting to the opener's result word.
  void ExpectSubScreen(uint32_t opener, uint32_t sub, DataSymbol table, uint32_t record) {
    EXPECT_EQ(Peek<uint32_t>(sub), Addr(table));
    EXPECT_EQ(Peek<uint32_t>(sub + offsetof(ContainerScreen, container.widget.first)), opener + kResultWord);
    EXPECT_EQ(Peek<int32_t>(sub + offsetof(ContainerScreen, container.controller)), kSubScreenPad);
    // The address itself must match, not just the contents: the sub-screen then edits the opener's
    // record in place and nothing has to be copied back.
    EXPECT_EQ(Peek<uint32_t>(sub + offsetof(SettingsEditScreen, settings)), record);
  }

  uint32_t group_table_ = 0;
  uint32_t record_ = 0;
  // Grows over all the screens a test builds, and clearing log_ does not empty it.
  std::vector<std::string> messages_;
};

// [A]

TEST_F(SubScreenTest, ScreenAOpensItsSubScreensOnItsCopy) {
  const struct {
    int32_t id;
    DataSymbol table;
  } cases[] = {{0, sym::Settings_MenuScreenH_vtable},
               {1, sym::Settings_MenuScreenF_vtable},
               {2, sym::Settings_MenuScreenD_vtable}};
  // Each row gets a new screen, since an activation leaves children linked and the state routine
  // changed.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.id);
    const uint32_t a = BuildScreenA();
    Select(a, row.id);
    log_.clear();
    Call(sym::Settings_MenuScreenA_ActivateItem, a, 0);

    const std::vector<uint32_t> children = Children(a);
    // Stops the test here on a wrong count, because the lines below index both children.
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(Peek<uint32_t>(children[0]), group_table_);
    // The record is the copy inside A, not live_, so edits made in a sub-screen stay out of the
    // live settings record until A commits.
    ExpectSubScreen(a, children[1], row.table, a + 360);
    EXPECT_EQ(State(a), Addr(sym::ContainerWidget_SubScreenStateStub));
    EXPECT_EQ(Reported(a), row.id);
    // The order is part of the contract: the choice is acknowledged first, then the caption is
    // shown, and only then is the group constructed.
    const std::vector<LoggedCall> order = Logged({"hook", "caption", "group"});
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0].what, "hook");
    EXPECT_EQ(order[1], (LoggedCall{"caption", list_, 0}));
    EXPECT_EQ(order[2], (LoggedCall{"group", children[0], a}));
  }
}

// Items 3 and 4 open a single message widget. Unlike the sub-screens they bring no group and no
// caption, but A still waits in the sub-screen state and the message reports to the same result
// word.
TEST_F(SubScreenTest, ScreenAShowsItsMessagesWithoutGroup) {
  PokeString(Addr(sym::Settings_MenuScreenA_MessageKey1), "first");
  PokeString(Addr(sym::Settings_MenuScreenA_MessageSection1), "notes");
  PokeString(Addr(sym::Settings_MenuScreenA_MessageKey2), "second");
  PokeString(Addr(sym::Settings_MenuScreenA_MessageSection2), "tips");
  for (int32_t id : {3, 4}) {
    const uint32_t a = BuildScreenA();
    Select(a, id);
    log_.clear();
    Call(sym::Settings_MenuScreenA_ActivateItem, a, 0);
    ASSERT_EQ(Children(a).size(), 1u);
    EXPECT_EQ(Logged({"message"}), (std::vector<LoggedCall>{{"message", Children(a)[0], a + kResultWord}}));
    EXPECT_TRUE(Logged({"caption", "group"}).empty());
    EXPECT_EQ(State(a), Addr(sym::ContainerWidget_SubScreenStateStub));
  }
  // One entry per screen in the order of activation, each pairing a key with its own section.
  // Swapped keys or sections would show here.
  EXPECT_EQ(messages_, (std::vector<std::string>{"notes/first", "tips/second"}));
}

TEST_F(SubScreenTest, ScreenALeavingCommitsItsCopy) {
  struct Case {
    int32_t id, argument, reported;
  };
  // Item 5 leaves by being chosen. Argument -1 leaves whatever is selected and reports -1 instead
  // of the item's id, so item 3 opens no message in the last case.
  for (const Case& row : {Case{5, 0, 5}, Case{0, -1, -1}, Case{3, -1, -1}}) {
    SCOPED_TRACE(row.reported);
    const uint32_t a = BuildScreenA();
    Select(a, row.id);
    Poke<int32_t>(a + 360 + Wide(2, 8), 777);
    Call(sym::Settings_MenuScreenA_ActivateItem, a, row.argument);
    EXPECT_EQ(std::memcmp(base() + live_, base() + a + 360, sizeof(ScreenSettingsRecord)), 0);
    EXPECT_EQ(State(a), Addr(sym::ContainerWidget_ClosingStateStub));
    EXPECT_TRUE(Children(a).empty());
    EXPECT_EQ(Reported(a), row.reported);
  }
}

// Activating a spacer still reports its id but opens nothing and keeps the state.
TEST_F(SubScreenTest, ScreenASpacerAndNoListWidget) {
  const uint32_t a = BuildScreenA();
  Select(a, kSpacerId);
  Call(sym::Settings_MenuScreenA_ActivateItem, a, 0);
  EXPECT_TRUE(Children(a).empty());
  EXPECT_EQ(State(a), kSubScreenStartState);
  EXPECT_EQ(Reported(a), kSpacerId);

  const uint32_t b = BuildScreenA();
  // With no list widget the caption must be skipped, and with no result address nothing may be
  // reported. The group and the sub-screen are opened all the same.
  Poke<uint32_t>(b + offsetof(ContainerScreen, container.widget.content_list), 0);
  Poke<uint32_t>(b + offsetof(ContainerScreen, container.widget.first), 0);
  Select(b, 2);
  log_.clear();
  Call(sym::Settings_MenuScreenA_ActivateItem, b, 0);
  EXPECT_EQ(Children(b).size(), 2u);
  EXPECT_TRUE(Logged({"caption"}).empty());
}

TEST_F(SubScreenTest, ChildrenThatCannotBeAllocatedAreLeftOut) {
  struct Case {
    const char* name;
    int32_t id;
    uint32_t failing;  // counted from the activation
    bool group, sub, waits;
  };
  // The first allocation of a sub-screen item is the group, the second the sub-screen. Losing the
  // group does not stop the sub-screen, and A waits for it; losing the sub-screen leaves the group
  // linked and the state unchanged. A message makes its own first allocation, so failing number 1
  // leaves no child at all.
  for (const Case& row : {Case{"group", 0, 1, false, true, true}, Case{"sub-screen", 0, 2, true, false, false},
                          Case{"message", 3, 1, false, false, false}}) {
    SCOPED_TRACE(row.name);
    const uint32_t a = BuildScreenA();
    Select(a, row.id);
    {
      // Created after the screen is built, so that the count starts with the activation, and ended
      // with this block before the checks run.
      xrt::testkit::FailingAllocator fail(row.failing);
      Call(sym::Settings_MenuScreenA_ActivateItem, a, 0);
    }
    const std::vector<uint32_t> children = Children(a);
    EXPECT_EQ(children.size(), size_t(row.group) + size_t(row.sub));
    if (row.group) {
      EXPECT_EQ(Peek<uint32_t>(children[0]), group_table_);
    }
    // Taken from the back because the sub-screen is the only child, at index 0, when the group
    // failed.
    if (row.sub) {
      EXPECT_EQ(Peek<uint32_t>(children.back()), Addr(sym::Settings_MenuScreenH_vtable));
    }
    EXPECT_EQ(State(a), row.waits ? Addr(sym::ContainerWidget_SubScreenStateStub) : kSubScreenStartState);
    // The id is reported even when nothing could be opened.
    EXPECT_EQ(Reported(a), row.id);
  }
}

// [F and H]

TEST_F(SubScreenTest, ScreenHOpensScreenGInEachMode) {
  // The four ids map to modes 0 to 3 by subtracting 9, so item 11 opens G with mode 2.
  for (int32_t id = 9; id <= 12; ++id) {
    const uint32_t h = SubScreen(sym::Settings_MenuScreenH_vtable, kScreenHSize, {id}, 0);
    Call(sym::Settings_MenuScreenH_ActivateItem, h, 0);
    const std::vector<uint32_t> children = Children(h);
    ASSERT_EQ(children.size(), 2u);
    ExpectSubScreen(h, children[1], sym::Settings_MenuScreenG_vtable, record_);
    EXPECT_EQ(Peek<int32_t>(children[1] + offsetof(SettingsEditScreen, class_word)), id - 9);
    EXPECT_EQ(State(h), Addr(sym::ContainerWidget_SubScreenStateStub));
    EXPECT_EQ(Reported(h), id);
  }
}

TEST_F(SubScreenTest, ScreenFOpensScreenE) {
  const uint32_t f = SubScreen(sym::Settings_MenuScreenF_vtable, kScreenFSize, {6}, 0);
  Call(sym::Settings_MenuScreenF_ActivateItem, f, 0);
  const std::vector<uint32_t> children = Children(f);
  ASSERT_EQ(children.size(), 2u);
  ExpectSubScreen(f, children[1], sym::Settings_MenuScreenE_vtable, record_);
  EXPECT_EQ(State(f), Addr(sym::ContainerWidget_SubScreenStateStub));
}

// The screen's word chooses between two kinds of load. Below 8, negatives included, it is handed
// on as a preset number; from 8 up it names row word - 8, limited to row 7. Word 10 copies row 2,
// and word 40 would mean row 32 and becomes 7.
struct RowLoadCase {
  std::string name;
  bool wide;         // H's wide rows, else F's narrow rows
  int32_t value;     // the screen's word
  int32_t selected;  // the record's index of the selected row
  // Expected:
  std::optional<int32_t> preset;
  int32_t source;    // the row copied, when no preset
  int32_t repaired;  // the selected index afterwards
};

class RowLoadTest : public SubScreenTest, public ::testing::WithParamInterface<RowLoadCase> {};

TEST_P(RowLoadTest, LoadsAPresetOrCopiesARow) {
  const RowLoadCase& row = GetParam();
  const uint32_t screen =
      row.wide ? SubScreen(sym::Settings_MenuScreenH_vtable, kScreenHSize, {13}, 0, row.value)
               : SubScreen(sym::Settings_MenuScreenF_vtable, kScreenFSize, {7}, 0, row.value);
  // The record keeps one selected index for the wide rows and another for the narrow rows, at
  // different offsets.
  const uint32_t index_at = row.wide ? 24 : 28;
  const uint32_t size = row.wide ? 128 : 44;
  // Reads record_ when called, so the screen must be built first.
  const auto row_at = [&](int32_t r) { return record_ + (row.wide ? Wide(uint32_t(r), 0) : Narrow(uint32_t(r), 0)); };
  for (int32_t r = 0; r < 8; ++r) {
    // Every word tells its row and offset: row 3 at offset 8 holds 3008. Offsets stay below 128,
    // so values of different rows cannot coincide.
    for (uint32_t w = 0; w < size; w += 4) Poke<int32_t>(row_at(r) + w, 1000 * r + int32_t(w));
  }
  Poke<int32_t>(record_ + index_at, row.selected);
  std::vector<uint8_t> source(size);
  // Saved before the activation, so the check compares against the row as it was and not against
  // whatever the call left there.
  std::memcpy(source.data(), base() + row_at(row.source), size);
  // The row is copied with the runtime's memcpy.
  RegisterRoutine(ThisImage(), sym::memcpy, [this](PPCContext& ctx, uint8_t*) {
    std::memmove(base() + uint32_t(ctx.r3), base() + uint32_t(ctx.r4), uint32_t(ctx.r5));
    log_.push_back({"copy", uint32_t(ctx.r3), uint32_t(ctx.r4)});
  });
  log_.clear();

  Call(row.wide ? sym::Settings_MenuScreenH_ActivateItem : sym::Settings_MenuScreenF_ActivateItem, screen, 0);

  std::vector<LoggedCall> expected;
  if (row.preset) {
    // A preset is loaded over defaults, so the reset must come before it. The selector differs by
    // kind: 2 for the wide rows, 12 for the narrow ones. Preset -2 is compared as its unsigned
    // 32-bit pattern.
    expected = {{"reset", record_, row.wide ? 2u : 12u},
                {row.wide ? "wide preset" : "narrow preset", record_, uint32_t(*row.preset)}};
  } else {
    // An index outside 0 to 7 is brought back to the nearest end and stored in the record before
    // it picks the target row: 12 becomes 7 and -3 becomes 0.
    EXPECT_EQ(Peek<int32_t>(record_ + index_at), row.repaired);
    // H folds the row codes (a wide row's first two words) before.
    const uint32_t skip = row.wide ? 8 : 0;
    EXPECT_EQ(std::memcmp(base() + row_at(row.repaired) + skip, source.data() + skip, size - skip), 0);
    expected = {{"copy", row_at(row.repaired), row_at(row.source)}};
  }
  // Both kinds of load end the same way: the record is applied to the live settings, then the
  // screen refreshes its item texts.
  expected.push_back({"apply", live_, record_});
  expected.push_back({"refresh", screen, 0});
  std::vector<LoggedCall> logged = Logged({"reset", "wide preset", "narrow preset", "copy", "apply", "refresh"});
  // The second register is no argument of this call and holds whatever was left in it, so it is
  // cleared before comparing.
  for (LoggedCall& call : logged) {
    if (call.what == "refresh") call.second = 0;  // takes the screen alone
  }
  // Guards the iterator arithmetic below, which would step before the beginning of a shorter log.
  ASSERT_GE(logged.size(), expected.size());
  // H folds its row codes first, which may apply once more before.
  EXPECT_EQ(std::vector<LoggedCall>(logged.end() - int(expected.size()), logged.end()), expected);
  EXPECT_EQ(Reported(screen), row.wide ? 13 : 7);
}

// Words 0, 5, 7 and -2 cover the preset side, 8 the first copied row, and larger words the rows
// after it. In WideSelectedIndexRepaired word 9 copies row 1 while index 12 is repaired to 7, so
// row 7 is overwritten. The names become test name suffixes and must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowLoadTest,
    ::testing::Values(RowLoadCase{"WideDefaultsOnly", true, 0, 2, 0, 0, 2},
                      RowLoadCase{"WidePreset", true, 5, 2, 5, 0, 2},
                      RowLoadCase{"WideCopyRowZero", true, 8, 2, std::nullopt, 0, 2},
                      RowLoadCase{"WideCopyOwnRow", true, 10, 2, std::nullopt, 2, 2},
                      RowLoadCase{"WideCopyPastTheLastRow", true, 40, 2, std::nullopt, 7, 2},
                      RowLoadCase{"WideSelectedIndexRepaired", true, 9, 12, std::nullopt, 1, 7},
                      RowLoadCase{"WideNegativeSelectedIndex", true, 9, -3, std::nullopt, 1, 0},
                      RowLoadCase{"NarrowDefaultsOnly", false, 0, 4, 0, 0, 4},
                      RowLoadCase{"NarrowPreset", false, 7, 4, 7, 0, 4},
                      RowLoadCase{"NarrowNegativeValue", false, -2, 4, -2, 0, 4},
                      RowLoadCase{"NarrowCopyRowZero", false, 8, 4, std::nullopt, 0, 4},
                      RowLoadCase{"NarrowCopyPastTheLastRow", false, 15, 4, std::nullopt, 7, 4},
                      RowLoadCase{"NarrowSelectedIndexRepaired", false, 11, 9, std::nullopt, 3, 7}),
    [](const auto& info) { return info.param.name; });

TEST_F(SubScreenTest, ScreensFAndHCloseOnCancelAndTheirLastItem) {
  struct Case {
    DataSymbol table;
    uint32_t size;
    CodeSymbol routine;
    int32_t id, argument;
  };
  // Items 8 of F and 14 of H close when chosen. Items 2 and 3 are activated with -1, which closes
  // the screen without acting on them.
  for (const Case& row : {Case{sym::Settings_MenuScreenF_vtable, kScreenFSize, sym::Settings_MenuScreenF_ActivateItem, 8, 0},
                          Case{sym::Settings_MenuScreenF_vtable, kScreenFSize, sym::Settings_MenuScreenF_ActivateItem, 2, -1},
                          Case{sym::Settings_MenuScreenH_vtable, kScreenHSize, sym::Settings_MenuScreenH_ActivateItem, 14, 0},
                          Case{sym::Settings_MenuScreenH_vtable, kScreenHSize, sym::Settings_MenuScreenH_ActivateItem, 3, -1}}) {
    const uint32_t screen = SubScreen(row.table, row.size, {row.id}, 0);
    log_.clear();
    Call(row.routine, screen, row.argument);
    EXPECT_EQ(State(screen), Addr(sym::ContainerWidget_ClosingStateStub));
    EXPECT_TRUE(Children(screen).empty());
    // The choice is acknowledged exactly once, on cancel as well.
    EXPECT_EQ(Logged({"hook"}).size(), 1u);
    EXPECT_EQ(Reported(screen), row.argument == -1 ? -1 : row.id);
  }
}

// [the chain]

// Screen A on the live settings opens H on its copy; H's item 7 stores a
// value, H's item 13 with word 9 copies row 1 over the selected row, and
// A's cancel commits the copy; deleting A's list ends both screens.
TEST_F(SubScreenTest, ScreenAThroughHBackToTheLiveSettings) {
  // Values repeat every 97 words. Wide rows 1 and 3 lie 64 words apart, so they differ before the
  // copy and the later comparison can tell whether it took place.
  for (uint32_t at = 0; at < sizeof(ScreenSettingsRecord); at += 4) Poke<int32_t>(live_ + at, int32_t(at / 4) % 97);
  Poke<int32_t>(live_ + 24, 3);  // the selected wide row
  Poke<int32_t>(live_ + 28, 1);
  // The first two words of each wide row are its row codes. They start at zero here, and the
  // comparison of rows 1 and 3 below covers the full 128 bytes, codes included.
  for (uint32_t r = 0; r < 8; ++r) {
    Poke<int32_t>(live_ + Wide(r, 0), 0);
    Poke<int32_t>(live_ + Wide(r, 4), 0);
  }

  const uint32_t opener = Alloc(sizeof(TaskList));
  GuestContext c = Guest();
  SeedTaskClasses();
  ConstructList(c, gp<TaskList>(opener), sym::ParallelList_vtable);
  const uint32_t a = BuildScreenA();
  // Makes the opener's list hold A, so that deleting that list later deletes the screen.
  LinkAtTail(gp<TaskList>(opener), gp<Task>(a));
  // The counter reads 1 while A exists and must be back at 0 after its deletion.
  EXPECT_EQ(Peek<int32_t>(live_ + offsetof(ScreenSettings, run_counter)), 1);

  Select(a, 0);
  Call(sym::Settings_MenuScreenA_ActivateItem, a, 0);
  const std::vector<uint32_t> children = Children(a);
  ASSERT_EQ(children.size(), 2u);
  const uint32_t h = children[1];
  ExpectSubScreen(a, h, sym::Settings_MenuScreenH_vtable, a + 360);

  Select(h, 7);
  log_.clear();
  // The value travels in the upper half of a 64-bit argument. The cast to uint32_t comes first so
  // that the sign of -40 does not spread before the shift.
  Call(sym::Settings_MenuScreenH_SetItemState, h, uint64_t(uint32_t(-40)) << 32, uint64_t{0});
  // Row 3 is the selected wide row, poked into the live settings before A copied them. The value
  // lands in A's copy at offset 24 of that row.
  EXPECT_EQ(Peek<int32_t>(a + 360 + Wide(3, 24)), -40);
  EXPECT_FALSE(Logged({"apply"}).empty());

  Select(h, 13);
  // Word 9 means row 9 - 8 = 1, copied over selected row 3. That also replaces the -40 stored
  // above.
  Poke<int32_t>(h + offsetof(SettingsEditScreen, class_word), 9);
  Call(sym::Settings_MenuScreenH_ActivateItem, h, 0);
  EXPECT_EQ(std::memcmp(base() + a + 360 + Wide(3, 0), base() + a + 360 + Wide(1, 0), 128), 0);
  // H's result word is the one inside A, so H's activation shows up here as 13.
  EXPECT_EQ(Peek<int32_t>(a + kResultWord), 13);

  Call(sym::Settings_MenuScreenA_ActivateItem, a, -1);
  EXPECT_EQ(std::memcmp(base() + live_, base() + a + 360, sizeof(ScreenSettingsRecord)), 0);
  EXPECT_EQ(State(a), Addr(sym::ContainerWidget_ClosingStateStub));

  log_.clear();
  // Children go first, because the registered base destructor frees just the screen's own block
  // and does not walk its lists.
  DeleteAllTasks(c, SequenceOf(gp<TaskGroup>(a)));
  DeleteAllTasks(c, gp<TaskList>(opener));
  EXPECT_FALSE(IsLiveBlock(h));
  EXPECT_FALSE(IsLiveBlock(children[0]));
  EXPECT_FALSE(IsLiveBlock(a));
  // The group is missing from the log since it dies through group_table_ instead. The order, H
  // before A, follows from the two deletions, and flag 1 asks for the block to be freed.
  EXPECT_EQ(Logged({"base destructor"}),
            (std::vector<LoggedCall>{{"base destructor", h, 1}, {"base destructor", a, 1}}));
  EXPECT_EQ(Peek<int32_t>(live_ + offsetof(ScreenSettings, run_counter)), 0);
}

}  // namespace
}  // namespace orvane::main_image
