// The activation of settings screens B, D and G: the help pages built once
// and opened in a text list, B's notes, the defaults restored, closing and
// the id reported.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "generated/default/frontend/settings_text_pages.h"
#include "generated/default/tests/text_views_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

// Put in the screen by MakeScreen and expected again on each child. It is not zero, so a child
// whose pad was left unset would show.
constexpr int32_t kPagesPad = 2;
// Stands in the screen's state word before an activation. Opening a page or restoring defaults
// must leave it there, while notes, closing and committing replace it.
constexpr uint32_t kPagesStartState = 0x82000200;

// One child found in the screen's task list. The text form lets a test compare all the children,
// in order, with one vector of strings.
struct Opened {
  uint32_t task;
  std::string what;  // "page <table>" or "note <text>"
};

class SettingsActivationTest : public TextViewTest {
 protected:
  // Puts the live settings where the image looks for them, behind the save data pointer, seeds the
  // page and note literals, and replaces the routines an activation calls with doubles that check
  // their arguments and log the call.
  SettingsActivationTest() {
    const uint32_t save_data = Alloc(sizeof(SaveDataObject));
    live_ = Alloc(sizeof(ScreenSettings));
    Poke<uint32_t>(Addr(sym::SaveDataPointer), save_data);
    Poke<uint32_t>(save_data + offsetof(SaveDataObject, screen_settings), live_);

    // Each line's text names its index and the address of its table, so a line built into the
    // wrong slot or the wrong page reads differently. All five screens are seeded, because one
    // fixture serves the cases of every one of them.
    for (const auto& pages : {std::span<const TextPageTable>(kScreenBTextPages),
                              std::span<const TextPageTable>(kScreenDTextPages),
                              std::span<const TextPageTable>(kScreenGTextPages),
                              std::span<const TextPageTable>(kScreenFTextPages),
                              std::span<const TextPageTable>(kScreenHTextPages)}) {
      for (const TextPageTable& page : pages) {
        for (size_t i = 0; i < page.lines.size(); ++i) {
          PokeText(Addr(page.lines[i].text), "line " + std::to_string(i) + " of " + std::to_string(Addr(page.table)));
        }
      }
    }
    // Both notes use the same section text, so only the key tells them apart: item 6 must give
    // "<notes:note6>" and item 7 "<notes:note7>".
    PokeText(Addr(sym::Settings_MenuScreenB_NoteKey6), "note6");
    PokeText(Addr(sym::Settings_MenuScreenB_NoteSection6), "notes");
    PokeText(Addr(sym::Settings_MenuScreenB_NoteKey7), "note7");
    PokeText(Addr(sym::Settings_MenuScreenB_NoteSection7), "notes");

    // Keeps the address of each registered routine instead of registering it. The order is kept
    // too, since the build test compares it with the order of the pages.
    RegisterRoutine(ThisImage(), sym::atexit, [this](PPCContext& ctx, uint8_t*) {
      exits_.push_back(uint32_t(ctx.r3));
    });
    // A table whose only entry is the freeing destructor. The constructor double below writes it
    // into the panel, as the real constructor does not run here.
    panel_table_ = Table({FreeingDestructor()});
    // Stands in for the note panel's constructor: r3 is the panel, r4 its text, r5 the word it
    // reports into and r6 the pad. The text is kept under the panel's address, which is how
    // Children finds it again.
    RegisterRoutine(ThisImage(), sym::StringWidget_StringWidget, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t panel = uint32_t(ctx.r3);
      Poke<uint32_t>(panel, panel_table_);
      EXPECT_EQ(uint32_t(ctx.r5), screen_ + offsetof(ContainerScreen, result));
      EXPECT_EQ(int32_t(ctx.r6), kPagesPad);
      notes_[panel] = ReadString(uint32_t(ctx.r4));
    });
    // The third argument is the mask of what to restore, logged in decimal, so mask 16 becomes
    // "reset 16". The live settings come first and the edited ones second.
    RegisterRoutine(ThisImage(), sym::ResetScreenSettingsSlot, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), live_);
      EXPECT_EQ(uint32_t(ctx.r4), edited_);
      events_.push_back("reset " + std::to_string(uint32_t(ctx.r5)));
    });
    // Logged in the same list as the reset and the text refresh, so that a restore can be checked
    // for its order: reset, apply, texts.
    RegisterRoutine(ThisImage(), sym::ApplyScreenSettings, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r4), edited_);
      events_.push_back("apply");
    });
    RegisterRoutine(ThisImage(), sym::ContainerWidget_RefreshItemTexts, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), screen_);
      events_.push_back("texts");
    });
    // The activation calls the screen's hook through entry 9 of its table. The nine entries before
    // it are zero, so the hook is the only virtual call a screen made here can answer.
    screen_table_ = Table({0, 0, 0, 0, 0, 0, 0, 0, 0, NewRoutine([this](PPCContext& ctx, uint8_t*) {
                             EXPECT_EQ(uint32_t(ctx.r3), screen_);
                             events_.push_back("hook");
                           })});
  }

  // A screen whose items have the given ids, the one at `selected` chosen.
  void MakeScreen(SettingsClass kind, std::vector<int32_t> ids, int32_t selected, bool with_target = true) {
    // B holds the settings it edits inside the screen; the other kinds hold a pointer to a
    // separate record. D, F, G and H therefore share one size here.
    const bool copy = kind == SettingsClass::kB;
    screen_ = HeapAlloc(copy ? kSettingsCopyScreenSize : kScreenHSize);
    GuestContext c = Guest();
    // The group is constructed first to give the screen an empty child list, and then the test's
    // table goes into its first word so that the hook call reaches the double.
    ConstructTaskGroup(c, gp<TaskGroup>(screen_));
    Poke<uint32_t>(screen_, screen_table_);
    Poke<uint32_t>(screen_ + offsetof(ContainerScreen, state_routine), kPagesStartState);
    target_ = with_target ? Alloc(4) : 0;
    // Neither -1 nor an id used in the cases, so a test can tell a reported value from a word
    // nobody wrote.
    if (target_) Poke<int32_t>(target_, 12345);
    Poke<uint32_t>(screen_ + offsetof(ContainerScreen, result_target), target_);
    Poke<int32_t>(screen_ + offsetof(ContainerScreen, pad_index), kPagesPad);
    Poke<int32_t>(screen_ + offsetof(ContainerScreen, current), selected);
    const gp<GuestVector> items(screen_ + offsetof(ContainerScreen, items));
    // The vector has to be constructed before the loop appends to it.
    ConstructVector(c, items);
    for (int32_t id : ids) {
      MenuItemRecord record{};
      // The record is appended as raw bytes, so all of it is cleared first, padding included. With
      // the length left at zero and the inline capacity set, its text is a valid empty string that
      // owns no heap block.
      std::memset(&record, 0, sizeof(record));
      record.text.capacity = kInlineCapacity;
      record.id = id;
      record.flags = 0;
      AppendElement(c, kImageHeap, items, {reinterpret_cast<const uint8_t*>(&record), sizeof(record)});
    }
    // edited_ is the address the reset and apply doubles expect: inside the screen for B,
    // otherwise a new record whose address is written into the screen.
    edited_ = copy ? screen_ + uint32_t(offsetof(SettingsCopyScreen, copy)) : Alloc(sizeof(ScreenSettingsRecord));
    if (!copy) Poke<uint32_t>(screen_ + offsetof(SettingsEditScreen, settings), edited_);
  }

  void Activate(CodeSymbol routine, int32_t argument) { Call(routine, screen_, argument); }

  // Walks the screen's sequence list from its head and describes each task, checking on the way
  // that a page reports into the screen's result word and uses its pad. For a note the constructor
  // double has already checked both.
  std::vector<Opened> Children() {
    std::vector<Opened> out;
    const uint32_t list = screen_ + offsetof(TaskGroup, sequence);
    // The word at +4 of a task links to the next one, and zero ends the list.
    for (uint32_t task = Peek<uint32_t>(list + offsetof(TaskList, head)); task; task = Peek<uint32_t>(task + 4)) {
      // A page is known by the table of the text list class. Any other child counts as a note, and
      // one that did not pass through the constructor double gets the bare text "note ".
      if (Peek<uint32_t>(task) == Addr(sym::TextListWidget_vtable)) {
        out.push_back({task, "page " + std::to_string(Peek<uint32_t>(task + offsetof(TextListWidget, table))) + " " +
                                 std::to_string(Peek<int32_t>(task + offsetof(TextListWidget, count)))});
        EXPECT_EQ(Peek<uint32_t>(task + offsetof(Widget, first)), screen_ + offsetof(ContainerScreen, result));
        EXPECT_EQ(Peek<int32_t>(task + offsetof(TextView, pad)), kPagesPad);
      } else {
        out.push_back({task, "note " + notes_[task]});
      }
    }
    return out;
  }
  // Gives the same text as Children does for an open page: the decimal address of the line table,
  // then the number of lines. A table at 4096 with 3 lines gives "page 4096 3".
  std::string PageOf(const TextPageTable& page) {
    return "page " + std::to_string(Addr(page.table)) + " " + std::to_string(page.lines.size());
  }
  uint32_t State() { return Peek<uint32_t>(screen_ + offsetof(ContainerScreen, state_routine)); }

  uint32_t live_ = 0;
  uint32_t screen_ = 0;
  uint32_t screen_table_ = 0;
  uint32_t panel_table_ = 0;
  uint32_t target_ = 0;
  // The settings record the screen edits, set by MakeScreen.
  uint32_t edited_ = 0;
  // Routines handed to atexit, in order, over the whole test and not per screen.
  std::vector<uint32_t> exits_;
  // Hook, reset, apply and text refresh calls in the order they came.
  std::vector<std::string> events_;
  // Text of each note by the address of its panel.
  std::map<uint32_t, std::string> notes_;
};

// What an activation is expected to do. The six page values must stay together and in order,
// because the test subtracts kPage1 to index the screen's pages. kClose and kCommit end in the
// same state, but kCommit also copies B's settings to the live ones.
enum class Act { kNothing, kPage1, kPage2, kPage3, kPage4, kPage5, kPage6, kNote, kClose, kCommit, kRestore };

// One activation and its outcome. Id, argument and mode are the input; the rest is what the test
// expects to find afterwards.
struct ActivateItemCase {
  std::string name;
  SettingsClass screen;
  int32_t id;        // of the selected item
  int32_t argument;  // -1: cancelled
  int32_t mode;      // G's mode word
  // Expected:
  Act act;
  std::string note;
  // Empty for a restore that resets nothing, which still has to apply the settings and refresh the
  // texts.
  std::optional<uint32_t> mask;  // of the restored defaults
};

class SettingsActivationCaseTest : public SettingsActivationTest,
                                   public ::testing::WithParamInterface<ActivateItemCase> {};

// Runs one row: builds the screen, activates the chosen item, then checks the reported id, the
// children, the state, the live settings and the logged calls.
TEST_P(SettingsActivationCaseTest, ActsOnTheChosenId) {
  const ActivateItemCase& row = GetParam();
  // The chosen item stands between two others, so a routine that took the first or last item
  // instead of the selected one would report -199 or 42.
  MakeScreen(row.screen, {-199, row.id, 42}, 1);
  std::span<const TextPageTable> pages;
  CodeSymbol routine{};
  switch (row.screen) {
    case SettingsClass::kB:
      pages = kScreenBTextPages;
      routine = sym::Settings_MenuScreenB_ActivateItem;
      break;
    case SettingsClass::kD:
      pages = kScreenDTextPages;
      routine = sym::Settings_MenuScreenD_ActivateItem;
      break;
    case SettingsClass::kF:
      pages = kScreenFTextPages;
      routine = sym::Settings_MenuScreenF_ActivateItem;
      break;
    case SettingsClass::kH:
      pages = kScreenHTextPages;
      routine = sym::Settings_MenuScreenH_ActivateItem;
      break;
    default:
      pages = kScreenGTextPages;
      routine = sym::Settings_MenuScreenG_ActivateItem;
      // Only G gets a mode, as its restore picks the mask by this word.
      Poke<int32_t>(screen_ + offsetof(SettingsEditScreen, class_word), row.mode);
      break;
  }
  // Marks one word of B's copy while the same word of the live settings is still zero. Finding the
  // mark in the live settings afterwards proves the commit.
  if (row.screen == SettingsClass::kB) Poke<int32_t>(edited_ + 1400, 0x5A5A);

  Activate(routine, row.argument);

  // The id is reported even when it leads to no action, and a cancel reports -1 whatever item is
  // selected.
  const int32_t reported = row.argument == -1 ? -1 : row.id;
  EXPECT_EQ(Peek<int32_t>(target_), reported);
  // The hook comes before any other logged call. The check for an empty log keeps front() from
  // being called on nothing.
  EXPECT_EQ(events_.empty() ? "" : events_.front(), "hook");
  const std::vector<Opened> children = Children();
  std::vector<std::string> opened;
  for (const Opened& child : children) opened.push_back(child.what);
  std::vector<std::string> expected_children;
  uint32_t state = kPagesStartState;
  switch (row.act) {
    case Act::kPage1:
    case Act::kPage2:
    case Act::kPage3:
    case Act::kPage4:
    case Act::kPage5:
    case Act::kPage6:
      // For example, kPage3 lies two after kPage1 and so picks pages[2].
      expected_children.push_back(PageOf(pages[int(row.act) - int(Act::kPage1)]));
      break;
    case Act::kNote:
      expected_children.push_back("note " + row.note);
      // Unlike a page, a note also moves the screen to its sub-screen state.
      state = Addr(sym::ContainerWidget_SubScreenStateStub);
      break;
    case Act::kClose:
    case Act::kCommit:
      state = Addr(sym::ContainerWidget_ClosingStateStub);
      break;
    default:
      break;
  }
  EXPECT_EQ(opened, expected_children);
  EXPECT_EQ(State(), state);
  // This tells a commit from a plain close, which leaves the live word at zero.
  EXPECT_EQ(Peek<int32_t>(live_ + 1400), row.act == Act::kCommit ? 0x5A5A : 0);
  std::vector<std::string> restored;
  // After the hook, a restore with mask 16 must log "reset 16", "apply" and "texts"; without a
  // mask only the last two; any other action nothing.
  if (row.act == Act::kRestore) {
    if (row.mask) restored.push_back("reset " + std::to_string(*row.mask));
    restored.insert(restored.end(), {"apply", "texts"});
  }
  EXPECT_EQ(std::vector<std::string>(events_.begin() + 1, events_.end()), restored);
}

const std::optional<uint32_t> kNoMask;

// Ids mean different things on different screens: 3 opens B's third page but D's first, and 5
// restores defaults on D but opens the second page on G. The cancel rows select ids that would
// otherwise open a page, so the argument must win over the id. G's mode 0 restores with mask 32
// and mode 3 with 256, while 4 and -1 lie outside the range and reset nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsActivationCaseTest,
    ::testing::Values(
        ActivateItemCase{"BCancelCommits", SettingsClass::kB, 3, -1, 0, Act::kCommit, "", kNoMask},
        ActivateItemCase{"BPage1", SettingsClass::kB, 0, 0, 0, Act::kPage1, "", kNoMask},
        ActivateItemCase{"BPage2", SettingsClass::kB, 1, 0, 0, Act::kPage2, "", kNoMask},
        ActivateItemCase{"BTwoNothing", SettingsClass::kB, 2, 0, 0, Act::kNothing, "", kNoMask},
        ActivateItemCase{"BPage3", SettingsClass::kB, 3, 0, 0, Act::kPage3, "", kNoMask},
        ActivateItemCase{"BPage4", SettingsClass::kB, 4, 0, 0, Act::kPage4, "", kNoMask},
        ActivateItemCase{"BFiveNothing", SettingsClass::kB, 5, 0, 0, Act::kNothing, "", kNoMask},
        ActivateItemCase{"BNote6", SettingsClass::kB, 6, 0, 0, Act::kNote, "<notes:note6>", kNoMask},
        ActivateItemCase{"BNote7", SettingsClass::kB, 7, 0, 0, Act::kNote, "<notes:note7>", kNoMask},
        ActivateItemCase{"BEightCommits", SettingsClass::kB, 8, 0, 0, Act::kCommit, "", kNoMask},
        ActivateItemCase{"BSpacerNothing", SettingsClass::kB, -199, 0, 0, Act::kNothing, "", kNoMask},
        ActivateItemCase{"DCancelCloses", SettingsClass::kD, 3, -1, 0, Act::kClose, "", kNoMask},
        ActivateItemCase{"DZeroNothing", SettingsClass::kD, 0, 0, 0, Act::kNothing, "", kNoMask},
        ActivateItemCase{"DPage1", SettingsClass::kD, 3, 0, 0, Act::kPage1, "", kNoMask},
        ActivateItemCase{"DPage2", SettingsClass::kD, 4, 0, 0, Act::kPage2, "", kNoMask},
        ActivateItemCase{"DRestoresPlainWords", SettingsClass::kD, 5, 0, 0, Act::kRestore, "", 16u},
        ActivateItemCase{"DSixCloses", SettingsClass::kD, 6, 0, 0, Act::kClose, "", kNoMask},
        ActivateItemCase{"DSevenNothing", SettingsClass::kD, 7, 0, 0, Act::kNothing, "", kNoMask},
        ActivateItemCase{"GCancelCloses", SettingsClass::kG, 0, -1, 0, Act::kClose, "", kNoMask},
        ActivateItemCase{"GPage1", SettingsClass::kG, 0, 0, 0, Act::kPage1, "", kNoMask},
        ActivateItemCase{"GOneNothing", SettingsClass::kG, 1, 0, 0, Act::kNothing, "", kNoMask},
        ActivateItemCase{"GPage2", SettingsClass::kG, 5, 0, 0, Act::kPage2, "", kNoMask},
        ActivateItemCase{"GRestoresModeZero", SettingsClass::kG, 6, 0, 0, Act::kRestore, "", 32u},
        ActivateItemCase{"GRestoresModeThree", SettingsClass::kG, 6, 0, 3, Act::kRestore, "", 256u},
        ActivateItemCase{"GModeOutsideResetsNothing", SettingsClass::kG, 6, 0, 4, Act::kRestore, "", kNoMask},
        ActivateItemCase{"GNegativeModeResetsNothing", SettingsClass::kG, 6, 0, -1, Act::kRestore, "", kNoMask},
        ActivateItemCase{"GSevenCloses", SettingsClass::kG, 7, 0, 0, Act::kClose, "", kNoMask},
        ActivateItemCase{"FPage1", SettingsClass::kF, 0, 0, 0, Act::kPage1, "", kNoMask},
        ActivateItemCase{"FPage2", SettingsClass::kF, 1, 0, 0, Act::kPage2, "", kNoMask},
        ActivateItemCase{"FTwoNothing", SettingsClass::kF, 2, 0, 0, Act::kNothing, "", kNoMask},
        ActivateItemCase{"FPage3", SettingsClass::kF, 3, 0, 0, Act::kPage3, "", kNoMask},
        ActivateItemCase{"FFourNothing", SettingsClass::kF, 4, 0, 0, Act::kNothing, "", kNoMask},
        ActivateItemCase{"FFiveNothing", SettingsClass::kF, 5, 0, 0, Act::kNothing, "", kNoMask},
        ActivateItemCase{"HPage1", SettingsClass::kH, 0, 0, 0, Act::kPage1, "", kNoMask},
        ActivateItemCase{"HPage2", SettingsClass::kH, 1, 0, 0, Act::kPage2, "", kNoMask},
        ActivateItemCase{"HPage3", SettingsClass::kH, 2, 0, 0, Act::kPage3, "", kNoMask},
        ActivateItemCase{"HThreeNothing", SettingsClass::kH, 3, 0, 0, Act::kNothing, "", kNoMask},
        ActivateItemCase{"HPage4", SettingsClass::kH, 5, 0, 0, Act::kPage4, "", kNoMask},
        ActivateItemCase{"HSixNothing", SettingsClass::kH, 6, 0, 0, Act::kNothing, "", kNoMask},
        ActivateItemCase{"HPage5", SettingsClass::kH, 7, 0, 0, Act::kPage5, "", kNoMask},
        ActivateItemCase{"HPage6", SettingsClass::kH, 8, 0, 0, Act::kPage6, "", kNoMask},
        ActivateItemCase{"HFifteenNothing", SettingsClass::kH, 15, 0, 0, Act::kNothing, "", kNoMask}),
    [](const auto& info) { return info.param.name; });

// The first activation builds all the pages of its screen, not just the one it opens. The guard
// word holds one bit per page, so B's four pages leave 15.
TEST_F(SettingsActivationTest, PagesAreBuiltOnceWithOneExitRoutineEach) {
  MakeScreen(SettingsClass::kB, {0, 1}, 0);
  Activate(sym::Settings_MenuScreenB_ActivateItem, 0);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::Settings_MenuScreenB_TextPageGuard)), 15u);
  std::vector<uint32_t> destructors;
  for (const TextPageTable& page : kScreenBTextPages) destructors.push_back(Addr(page.destroy));
  // One exit routine per page, registered in the order of the pages.
  EXPECT_EQ(exits_, destructors);
  for (const TextPageTable& page : kScreenBTextPages) {
    for (size_t i = 0; i < page.lines.size(); ++i) {
      // Line records lie one after another in the table, each with its kind in the first word and
      // its text object at +4.
      const uint32_t record = Addr(page.table) + uint32_t(i) * sizeof(TextLineRecord);
      EXPECT_EQ(Peek<uint32_t>(record), page.lines[i].kind);
      EXPECT_EQ(ReadString(record + 4), "line " + std::to_string(i) + " of " + std::to_string(Addr(page.table)));
    }
    // The last line of each of B's pages has kind 3.
    EXPECT_EQ(page.lines.back().kind, 3u);
  }
  // A word inside the first line's text object, compared again after the second activation to show
  // that the text was not built anew.
  const uint32_t first_page_text = Peek<uint32_t>(Addr(kScreenBTextPages[0].table) + 8);

  // Again, and with one bit already set on another screen: nothing is built
  // twice, and the pages stay the same objects.
  Poke<uint32_t>(Addr(sym::Settings_MenuScreenD_TextPageGuard), 2);
  // Selects the item with id 1, so the second activation opens the second page beside the first.
  Poke<int32_t>(screen_ + offsetof(ContainerScreen, current), 1);
  Activate(sym::Settings_MenuScreenB_ActivateItem, 0);
  EXPECT_EQ(exits_.size(), 4u);
  EXPECT_EQ(Peek<uint32_t>(Addr(kScreenBTextPages[0].table) + 8), first_page_text);
  const std::vector<Opened> children = Children();
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].what, PageOf(kScreenBTextPages[0]));
  EXPECT_EQ(children[1].what, PageOf(kScreenBTextPages[1]));

  // D's guard already holds bit 1, so only the first page is built. That adds one exit routine to
  // B's four, making five, and turns the guard from 2 into 3.
  MakeScreen(SettingsClass::kD, {0}, 0);
  Activate(sym::Settings_MenuScreenD_ActivateItem, 0);
  ASSERT_EQ(exits_.size(), 5u);
  EXPECT_EQ(exits_.back(), Addr(kScreenDTextPages[0].destroy));
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::Settings_MenuScreenD_TextPageGuard)), 3u);
}

// The screen has a null result target, so there is nowhere to report the id, yet G's item 7 must
// still close it.
TEST_F(SettingsActivationTest, WithoutResultWordTheActionsStillRun) {
  MakeScreen(SettingsClass::kG, {7}, 0, false);
  Activate(sym::Settings_MenuScreenG_ActivateItem, 0);
  EXPECT_EQ(State(), Addr(sym::ContainerWidget_ClosingStateStub));
}

// Index 1 is just past the only item. Nothing may be reported and not even the hook is called,
// although id 5 would restore defaults on D if it were chosen.
TEST_F(SettingsActivationTest, SelectionOutsideTheItemsGoesNoFurther) {
  MakeScreen(SettingsClass::kD, {5}, 1);
  Activate(sym::Settings_MenuScreenD_ActivateItem, 0);
  EXPECT_EQ(Peek<int32_t>(target_), 12345);
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(State(), kPagesStartState);
}

TEST_F(SettingsActivationTest, ChildThatCannotBeAllocatedIsNotOpened) {
  struct Case {
    SettingsClass screen;
    CodeSymbol routine;
    int32_t id;
    uint32_t failing;  // the child's allocation, after the pages' first build
  };
  // Covers a page and a note on B and a page on G, which keeps its settings in a separate record.
  for (const Case& row : {Case{SettingsClass::kB, sym::Settings_MenuScreenB_ActivateItem, 0, 1},
                          Case{SettingsClass::kB, sym::Settings_MenuScreenB_ActivateItem, 6, 1},
                          Case{SettingsClass::kG, sym::Settings_MenuScreenG_ActivateItem, 5, 1}}) {
    SCOPED_TRACE(row.id);
    MakeScreen(row.screen, {row.id}, 0);
    // The pages first, so that only the child's allocation is counted.
    Poke<uint32_t>(Addr(sym::Settings_MenuScreenB_TextPageGuard), 15);
    // 15 marks B's four pages as built and 3 marks G's two.
    Poke<uint32_t>(Addr(sym::Settings_MenuScreenG_TextPageGuard), 3);
    {
      // The inner block ends the failing allocator before the checks below run.
      xrt::testkit::FailingAllocator fail(row.failing);
      Activate(row.routine, 0);
    }
    // The id is reported before the child is allocated, so it stands. The state does not change,
    // not even for the note, which would otherwise have moved the screen to its sub-screen state.
    EXPECT_TRUE(Children().empty());
    EXPECT_EQ(State(), kPagesStartState);
    EXPECT_EQ(Peek<int32_t>(target_), row.id);
  }
}

}  // namespace
}  // namespace orvane::main_image
