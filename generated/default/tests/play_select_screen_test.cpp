// The play selection screen: its two layouts, the content-changed refresh,
// the marketplace button and steps, the choices and sub-choices, and the
// content checks with their file-size thresholds.

#include <gtest/gtest.h>

#include "generated/default/frontend/menu_rows.h"
#include "generated/default/frontend/play_select_screen.h"
#include "generated/default/tests/screens_test.h"

namespace orvane::main_image {
namespace {

using Events = std::vector<std::string>;

// The fake CreateFile answers this handle, and the fakes of GetFileSize and CloseHandle compare
// what they get with it, so passing on any other handle shows up as a failed check or as "close
// 0".
constexpr uint32_t kFileHandle = 0x1234;
// Poked into guest memory as the title id. The marketplace test expects it back as the upper 32
// bits of the offer id.
constexpr uint32_t kTitleId = 0x4D5307D1;

// Fixture that runs the guest's play selection screen against faked neighbours. Fakes append a
// line to events_ or answer from the fields below, so a test sets the fields, calls one guest
// routine, then compares the events with the screen's state and step. Guest objects are reached by
// address through Peek and Poke.
class PlaySelectScreenTest : public ScreensTest {
 protected:
  PlaySelectScreenTest() {
    PokeText(sym::ListWidget_Name, "listwid");
    PokeText(sym::MenuScreen_ListCaption, "menu list");
    PokeText(sym::PlaySelectScreen_FiveEntryName, "select for five");
    PokeText(sym::PlaySelectScreen_FourEntryName, "select for four entries");
    // Keys and sections are separate strings because the LookUpText fake joins them: "no files"
    // and "select" come out as "no files/select" in the notice events.
    for (const auto& [symbol, text] : std::vector<std::pair<DataSymbol, std::string>>{
             {sym::PlaySelectScreen_Entry0, "entry_0"}, {sym::PlaySelectScreen_Entry1, "entry_1"},
             {sym::PlaySelectScreen_Entry2, "entry_2"}, {sym::PlaySelectScreen_Entry3, "entry_3"},
             {sym::PlaySelectScreen_Entry4, "entry_4"}, {sym::PlaySelectScreen_NoContentKey, "no content"},
             {sym::PlaySelectScreen_NoContentSection, "select"}, {sym::PlaySelectScreen_NoFilesKey, "no files"},
             {sym::PlaySelectScreen_NoFilesSection, "select"}, {sym::PlaySelectScreen_FirstContentPath, "dlc1:\\data"},
             {sym::PlaySelectScreen_SecondContentPath, "dlc2:\\data"}}) {
      PokeText(symbol, text);
    }
    Poke<uint32_t>(Addr(sym::PlaySelectScreen_TitleId), kTitleId);
    SeedTable(sym::ListWidget_vtable, {Addr(sym::ListWidget_DeletingDestructor)});
    std::vector<uint32_t> slots(24, 0);
    // Each slot first gets a routine of its own, so a virtual call to a slot not replaced below
    // still lands on something callable. The real routines then overwrite the slots these tests
    // exercise.
    for (uint32_t& slot : slots) slot = NewRoutine();
    slots[0] = Addr(sym::PlaySelectScreen_DeletingDestructor);
    slots[3] = Addr(sym::PlaySelectScreen_RunState);
    slots[kMenuSlotInputHook] = Addr(sym::PlaySelectScreen_InputHook);
    slots[kMenuSlotSubChoice] = Addr(sym::PlaySelectScreen_OnSubChoice);
    slots[kPlaySelectSlotCheckContent] = Addr(sym::PlaySelectScreen_CheckContent);
    slots[kPlaySelectSlotCheckContentFiles] = Addr(sym::PlaySelectScreen_CheckContentFiles);
    slots[kPlaySelectSlotShowMarketplace] = Addr(sym::PlaySelectScreen_ShowMarketplace);
    slots[kPlaySelectSlotWaitMarketplace] = Addr(sym::PlaySelectScreen_WaitMarketplace);
    slots[kPlaySelectSlotEndStep] = Addr(sym::PlaySelectScreen_EndStep);
    // Guest pointers are 32 bits wide, hence the step of 4 bytes per slot.
    for (uint32_t i = 0; i < slots.size(); ++i) Poke<uint32_t>(Addr(sym::PlaySelectScreen_vtable) + 4 * i, slots[i]);
    save_data_ = Alloc(sizeof(SaveDataObject));
    Poke<uint32_t>(Addr(sym::SaveDataPointer), save_data_);

    // The list widget's record operations of the other share: the rows keep
    // their ids and states.
    RegisterRoutine(ThisImage(), sym::ListWidget_SetRowTexts, [this](PPCContext& ctx, uint8_t*) {
      events_.push_back("row texts " + std::to_string(uint32_t(ctx.r5)));
    });
    // Stands in for the copy of the rows into the widget. It copies the first two words of each
    // row and leaves the rest of the record unset, so a test that needs another field must extend
    // the loop.
    RegisterRoutine(ThisImage(), sym::ListWidget_SetRows, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t rows = uint32_t(ctx.r3) + offsetof(ListWidget, rows);
      const uint32_t count = uint32_t(ctx.r5);
      const uint32_t first = HeapAlloc(count * uint32_t(sizeof(MenuPartRow)));
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t from = uint32_t(ctx.r4) + i * uint32_t(sizeof(MenuPartRow));
        Poke<uint32_t>(first + i * uint32_t(sizeof(MenuPartRow)), Peek<uint32_t>(from));
        Poke<uint32_t>(first + i * uint32_t(sizeof(MenuPartRow)) + 4, Peek<uint32_t>(from + 4));
      }
      Poke<uint32_t>(rows + offsetof(GuestVector, first), first);
      // The guest vector keeps one-past-the-end addresses. Making last and end equal describes a
      // block that is exactly full: 5 rows end at first + 5 * sizeof(MenuPartRow).
      Poke<uint32_t>(rows + offsetof(GuestVector, last), first + count * uint32_t(sizeof(MenuPartRow)));
      Poke<uint32_t>(rows + offsetof(GuestVector, end), first + count * uint32_t(sizeof(MenuPartRow)));
      events_.push_back("rows " + std::to_string(count));
    });
    // r3 points to the string that receives the result, r4 to the key and r5 to the section. The
    // result is made a valid empty string first, because the assign call works on an existing
    // string.
    RegisterRoutine(ThisImage(), sym::LookUpText, [this](PPCContext& ctx, uint8_t*) {
      const std::string text = ReadString(uint32_t(ctx.r4)) + "/" + ReadString(uint32_t(ctx.r5));
      MakeEmpty(gp<GuestString>(uint32_t(ctx.r3)));
      Call(sym::std_string_assign_chars, uint32_t(ctx.r3), String(text), uint32_t(text.size()));
    });
    // The text is read before its string is emptied, otherwise the event would lose it. The new
    // object gets probe_table_ as its vtable, which lets the task list delete it later like a real
    // widget.
    RegisterRoutine(ThisImage(), sym::TextWidget_TextWidget, [this](PPCContext& ctx, uint8_t*) {
      events_.push_back("notice " + ReadString(uint32_t(ctx.r4)) + " kind " + std::to_string(uint32_t(ctx.r5)));
      MakeEmpty(gp<GuestString>(uint32_t(ctx.r4)));
      Poke<uint32_t>(uint32_t(ctx.r3), probe_table_);
    });
    // Records the key and whether the sub-choice is to be written into the screen's own result
    // field, which is what ties the sub-choice back to this screen.
    RegisterRoutine(ThisImage(), sym::SubChoiceScreen_SubChoiceScreen, [this](PPCContext& ctx, uint8_t*) {
      events_.push_back("sub-choice screen " + std::to_string(int32_t(ctx.r5)) + " to " +
                        (uint32_t(ctx.r4) == screen_ + offsetof(MenuScreen, result) ? "the screen" : "elsewhere"));
      Poke<uint32_t>(uint32_t(ctx.r3), probe_table_);
    });
    RegisterRoutine(ThisImage(), sym::ContentCheckTask_ContentCheckTask, [this](PPCContext& ctx, uint8_t*) {
      events_.push_back("content check");
      Poke<uint32_t>(uint32_t(ctx.r3), probe_table_);
    });
    // The value is read when the guest asks, so a test can change loader_state_ between two calls
    // on the same screen.
    RegisterRoutine(ThisImage(), sym::ServicesRoot_ContentLoaderState,
                    [this](PPCContext& ctx, uint8_t*) { ctx.r3 = uint32_t(loader_state_); });
    RegisterRoutine(ThisImage(), sym::ServicesRoot_FirstContentDeviceLost,
                    [this](PPCContext& ctx, uint8_t*) { ctx.r3 = device_lost_; });
    // Releasing and creating log separate events so that their order can be checked: the old
    // loaders have to go before new ones are made.
    RegisterRoutine(ThisImage(), sym::ServicesRoot_ReleaseContentLoaders,
                    [this](PPCContext&, uint8_t*) { events_.push_back("release loaders"); });
    RegisterRoutine(ThisImage(), sym::ServicesRoot_CreateContentLoaders,
                    [this](PPCContext&, uint8_t*) { events_.push_back("create loaders"); });
    FakeImport("XBackgroundDownloadSetMode", [this](PPCContext& ctx, uint8_t*) {
      events_.push_back("background mode " + std::to_string(uint32_t(ctx.r3)));
    });
    // Logs the path and the six remaining arguments in order. A failed open answers 0xFFFFFFFF,
    // the Win32 invalid handle value, and not 0.
    FakeImport("CreateFile", [this](PPCContext& ctx, uint8_t*) {
      events_.push_back("open " + ReadText(uint32_t(ctx.r3)) + " " + std::to_string(uint32_t(ctx.r4)) + " " +
                        std::to_string(uint32_t(ctx.r5)) + " " + std::to_string(uint32_t(ctx.r6)) + " " +
                        std::to_string(uint32_t(ctx.r7)) + " " + std::to_string(uint32_t(ctx.r8)) + " " +
                        std::to_string(uint32_t(ctx.r9)));
      ctx.r3 = file_opens_ ? kFileHandle : 0xFFFFFFFFu;
    });
    FakeImport("GetFileSize", [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), kFileHandle);
      // The pointer for the upper half of the size must be null, so the screen works with the
      // lower 32 bits alone.
      EXPECT_EQ(uint32_t(ctx.r4), 0u);
      ctx.r3 = file_size_;
    });
    // Logs "close 1" for the handle that was opened and "close 0" for any other.
    FakeImport("CloseHandle", [this](PPCContext& ctx, uint8_t*) {
      events_.push_back("close " + std::to_string(uint32_t(ctx.r3) == kFileHandle));
    });
    FakeImport("XShowMarketplaceDownloadItemsUI", [this](PPCContext& ctx, uint8_t*) {
      const uint32_t offer = uint32_t(ctx.r5);
      // The 64-bit offer id is put together from two guest words, the upper one first, as the
      // guest is big-endian.
      offer_ = uint64_t{Peek<uint32_t>(offer)} << 32 | Peek<uint32_t>(offer + 4);
      events_.push_back("marketplace " + std::to_string(uint32_t(ctx.r3)) + " " + std::to_string(uint32_t(ctx.r4)) +
                        " " + std::to_string(uint32_t(ctx.r6)) + " " +
                        std::to_string(uint32_t(ctx.r7) == screen_ + offsetof(PlaySelectScreen, marketplace_result)) +
                        std::to_string(uint32_t(ctx.r8) == screen_ + offsetof(PlaySelectScreen, marketplace_overlapped)));
      // 997 is ERROR_IO_PENDING. Written to the first word of the overlapped structure, it makes
      // the request look as if it is still running until a test overwrites it.
      Poke<uint32_t>(uint32_t(ctx.r8), 997);
    });
    // One-entry vtable shared by the faked objects; its first slot is a destructor that frees the
    // block. It may be filled in after the fakes are registered because they read probe_table_
    // when they are called.
    probe_table_ = Alloc(16);
    Poke<uint32_t>(probe_table_, FreeingDestructor());
    // Guest cells whose addresses go to the screen's constructor; the screen reports its outcome
    // and the selected item through them.
    result_ = Alloc(4);
    choice_ = Alloc(4);
  }

  // Bit 0 of content stands for the first package and bit 1 for the second. Both the packages and
  // the sign-in must be set before the constructor runs, because it derives the layout and the
  // disabled entry from them. screen_ is overwritten without deleting the previous screen.
  uint32_t NewScreen(uint32_t content, bool online) {
    Poke<uint32_t>(save_data_ + offsetof(SaveDataObject, content_present), content);
    SetUser(online ? 1 : 0, online);
    screen_ = HeapAlloc(sizeof(PlaySelectScreen));
    Call(sym::PlaySelectScreen_PlaySelectScreen, screen_, result_, choice_);
    return screen_;
  }
  // Walks the screen's guest vector from first to last and returns each entry's value with its
  // unavailable flag; an empty vector gives an empty list.
  std::vector<std::pair<int32_t, uint32_t>> Entries() {
    std::vector<std::pair<int32_t, uint32_t>> entries;
    const uint32_t first = Peek<uint32_t>(screen_ + offsetof(MenuScreen, rows) + offsetof(GuestVector, first));
    const uint32_t last = Peek<uint32_t>(screen_ + offsetof(MenuScreen, rows) + offsetof(GuestVector, last));
    for (uint32_t at = first; at != last; at += sizeof(MenuEntry)) {
      entries.push_back({Peek<int32_t>(at + offsetof(MenuEntry, value)), Peek<uint32_t>(at + offsetof(MenuEntry, unavailable))});
    }
    return entries;
  }
  // Reads the state from the list widget's copy of the rows, not from the screen's entries, so the
  // two can be compared. The id is used as an index, which holds as long as rows are stored in id
  // order.
  uint32_t RowState(uint32_t id) {
    const uint32_t list = Peek<uint32_t>(screen_ + offsetof(MenuScreen, list_widget));
    const uint32_t first = Peek<uint32_t>(list + offsetof(ListWidget, rows) + offsetof(GuestVector, first));
    return Peek<uint32_t>(first + id * uint32_t(sizeof(MenuPartRow)) + offsetof(MenuPartRow, display_state));
  }
  uint32_t State() { return Peek<uint32_t>(screen_ + offsetof(MenuScreen, state_routine)); }
  // Zero means that no step is pending; otherwise this is the stub of the vtable slot that the
  // next run calls in place of the state routine.
  uint32_t Step() { return Peek<uint32_t>(screen_ + offsetof(PlaySelectScreen, step)); }
  uint32_t BackgroundDownload() { return Peek<uint32_t>(hub_ + offsetof(ServiceHub, background_download)); }
  // Puts a reused screen back to waiting for input. 99 is a marker that no case expects to be
  // written, so finding it afterwards proves that the cell was left alone. Events are taken last
  // so that whatever the earlier lines log is dropped too.
  void Reset() {
    Poke<int32_t>(result_, 99);
    Poke<int32_t>(choice_, 99);
    Poke<uint32_t>(screen_ + offsetof(MenuScreen, state_routine), Addr(SlotStub(kMenuSlotInput)));
    Poke<uint32_t>(screen_ + offsetof(PlaySelectScreen, step), 0);
    Call(sym::TaskList_DeleteAll, screen_ + offsetof(TaskGroup, sequence));
    TakeEvents();
  }

  uint32_t save_data_ = 0, screen_ = 0, result_ = 0, choice_ = 0, probe_table_ = 0;
  // In these tests 1 stands for a package that is there and 4 for one that is not.
  int32_t loader_state_ = 1;
  uint32_t device_lost_ = 0;
  bool file_opens_ = true;
  uint32_t file_size_ = 0;
  uint64_t offer_ = 0;
};

// The second package decides between five and four entries: content 2 adds the entry with value 3,
// content 1 leaves it out. The first package decides whether the entry with value 2 is available.
TEST_F(PlaySelectScreenTest, TheLayoutAndTheEntryOfKeyTwoFollowThePackagesAndTheSignIn) {
  struct Case {
    const char* name;
    uint32_t content;
    bool online;
    std::vector<std::pair<int32_t, uint32_t>> entries;
    const char* model_name;
    // The displayed state of row 2, which is separate from the entry's flag: it is 1 when the
    // first package is absent and the player is signed in, while the flag is 1 without the package
    // either way.
    uint32_t row2;
  };
  const Case cases[] = {
      {"both packages", 3, true, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, "select for five", 0},
      {"the first only: four entries", 1, true, {{0, 0}, {1, 0}, {2, 0}, {4, 0}}, "select for four entries", 0},
      {"the second only, signed in", 2, true, {{0, 0}, {1, 0}, {2, 1}, {3, 0}, {4, 0}}, "select for five", 1},
      {"neither, not signed in: only the entry is disabled",
       0, false, {{0, 0}, {1, 0}, {2, 1}, {4, 0}}, "select for four entries", 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    NewScreen(row.content, row.online);
    // The widget gets five rows in both layouts; only the screen's own entry list shrinks to four.
    EXPECT_EQ(TakeEvents(), (Events{"row texts 5", "rows 5", "background mode 1"}));
    EXPECT_EQ(Entries(), row.entries);
    EXPECT_EQ(ReadString(screen_ + offsetof(MenuScreen, layout_name)), row.model_name);
    EXPECT_EQ(Peek<uint32_t>(screen_ + offsetof(MenuScreen, kind)), 5u);
    EXPECT_EQ(Peek<uint8_t>(screen_ + offsetof(PlaySelectScreen, five_entry_layout)), (row.content & 2) ? 1 : 0);
    EXPECT_EQ(RowState(2), row.row2);
    EXPECT_EQ(Peek<uint32_t>(screen_), Addr(sym::PlaySelectScreen_vtable));
    EXPECT_EQ(BackgroundDownload(), 1u);
    // The argument 1 asks the deleting destructor to free the memory as well. Destruction must
    // also take back the background download setting that the constructor made.
    Call(sym::PlaySelectScreen_DeletingDestructor, screen_, uint32_t{1});
    EXPECT_EQ(BackgroundDownload(), 0u);
    EXPECT_FALSE(IsLiveBlock(screen_));
  }
}

// The screen starts without packages, so key 2 is disabled. One run with the change flag set must
// then enable it if the first package has arrived, and must clear the flag even if it has not.
TEST_F(PlaySelectScreenTest, NewContentEnablesKeyTwoOnceTheFirstPackageIsThereAndIsAlwaysTaken) {
  for (const bool arrived : {true, false}) {
    SCOPED_TRACE(arrived);
    NewScreen(0, true);
    Poke<int32_t>(screen_ + offsetof(MenuScreen, cursor), 2);
    // Replacing the state routine with a logger shows the order within one run: the row is
    // refreshed first, then the state routine is called.
    const uint32_t state = NewRoutine([this](PPCContext&, uint8_t*) { events_.push_back("state"); });
    Poke<uint32_t>(screen_ + offsetof(MenuScreen, state_routine), state);
    Poke<uint32_t>(hub_ + offsetof(ServiceHub, content_changed), 1);
    Poke<uint32_t>(save_data_ + offsetof(SaveDataObject, content_present), arrived ? 1 : 0);
    TakeEvents();
    Call(sym::PlaySelectScreen_RunState, screen_);
    EXPECT_EQ(TakeEvents(), arrived ? (Events{"row text 2 0", "state"}) : (Events{"state"}));
    EXPECT_EQ(Entries()[2].second, arrived ? 0u : 1u);
    EXPECT_EQ(RowState(2), arrived ? 0u : 1u);
    EXPECT_EQ(Peek<uint32_t>(hub_ + offsetof(ServiceHub, content_changed)), 0u);
  }
}

// The first case meets every condition, and each later case breaks exactly one of them, so a
// failure points to the condition that is no longer checked.
TEST_F(PlaySelectScreenTest, TheFurtherButtonOpensTheMarketplaceOnlyOnTheDisabledEntryForAnOnlinePlayer) {
  struct Case {
    const char* name;
    uint32_t content;
    bool online;
    int32_t cursor;
    uint32_t pressed;
    bool opens;
  };
  const Case cases[] = {
      {"disabled key 2, signed in", 0, true, 2, kButtonExtra, true},
      {"no further button", 0, true, 2, kButtonConfirm, false},
      {"another entry", 0, true, 1, kButtonExtra, false},
      {"key 2 enabled", 1, true, 2, kButtonExtra, false},
      {"not signed in", 0, false, 2, kButtonExtra, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    NewScreen(row.content, row.online);
    Poke<int32_t>(screen_ + offsetof(MenuScreen, cursor), row.cursor);
    Press(Peek<int32_t>(screen_ + offsetof(MenuScreen, pad_index)), row.pressed);
    // A return of 1 reports the input as handled. The hook does not call the marketplace itself;
    // it stores the step that will do so on a later run.
    EXPECT_EQ(Call<uint32_t>(sym::PlaySelectScreen_InputHook, screen_), row.opens ? 1u : 0u);
    EXPECT_EQ(Step(), row.opens ? Addr(SlotStub(kPlaySelectSlotShowMarketplace)) : 0u);
  }
}

TEST_F(PlaySelectScreenTest, TheMarketplaceStepsWaitForTheSystemScreen) {
  NewScreen(0, true);
  // Dirties a word past the first one, so that the zero expected below proves the overlapped
  // structure is cleared before it is reused.
  Poke<uint32_t>(screen_ + offsetof(PlaySelectScreen, marketplace_overlapped) + 8, 0x55);
  Call(sym::PlaySelectScreen_ShowMarketplace, screen_);
  EXPECT_EQ(TakeEvents().back(), "marketplace 1 1001 1 11");
  // The offer id has the title id in its upper half and 1 in its lower half: 0x4D5307D100000001.
  EXPECT_EQ(offer_, uint64_t{kTitleId} << 32 | 1);
  EXPECT_EQ(Peek<uint32_t>(screen_ + offsetof(PlaySelectScreen, marketplace_overlapped) + 8), 0u);
  EXPECT_EQ(Step(), Addr(SlotStub(kPlaySelectSlotWaitMarketplace)));
  const uint32_t state = NewRoutine([this](PPCContext&, uint8_t*) { events_.push_back("state"); });
  Poke<uint32_t>(screen_ + offsetof(MenuScreen, state_routine), state);
  // While a step is set, a run calls the step and not the state routine. Two runs show that
  // waiting can repeat without moving on.
  Call(sym::PlaySelectScreen_RunState, screen_);
  Call(sym::PlaySelectScreen_RunState, screen_);
  EXPECT_EQ(Step(), Addr(SlotStub(kPlaySelectSlotWaitMarketplace))) << "997 while the call runs";
  // Zero in the first word marks the request as finished. From here it takes three runs: the first
  // moves on to the end step, the second clears the step, and the third reaches the state routine
  // again.
  Poke<uint32_t>(screen_ + offsetof(PlaySelectScreen, marketplace_overlapped), 0);
  Call(sym::PlaySelectScreen_RunState, screen_);
  EXPECT_EQ(Step(), Addr(SlotStub(kPlaySelectSlotEndStep)));
  Call(sym::PlaySelectScreen_RunState, screen_);
  EXPECT_EQ(Step(), 0u);
  EXPECT_TRUE(TakeEvents().empty()) << "the state routine waits for the steps";
  Call(sym::PlaySelectScreen_RunState, screen_);
  EXPECT_EQ(TakeEvents(), (Events{"state"}));
}

// -1 and 4 both close the screen with result 3. 0 and 3 open a sub-choice, and 7 matches no entry.
// Whenever the screen stays open, -1 replaces the 99 that Reset left in the result.
TEST_F(PlaySelectScreenTest, AChoiceClosesOpensTheSubChoiceOrReturnsToTheInput) {
  struct Case {
    int32_t choice;
    int32_t result;
    uint32_t state;
    Events events;
  };
  const Case cases[] = {
      {-1, 3, kMenuSlotClose, {}},
      {4, 3, kMenuSlotClose, {}},
      {0, -1, kPlaySelectSlotSubChoiceDone, {"row text -1 0", "sub-choice screen 0 to the screen"}},
      {3, -1, kPlaySelectSlotSubChoiceDone, {"row text -1 0", "sub-choice screen 3 to the screen"}},
      {7, -1, kMenuSlotInput, {}},
  };
  NewScreen(3, true);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.choice);
    Reset();
    Call(sym::PlaySelectScreen_OnChoice, screen_, row.choice);
    EXPECT_EQ(TakeEvents(), row.events);
    EXPECT_EQ(Peek<int32_t>(result_), row.result);
    EXPECT_EQ(State(), Addr(SlotStub(row.state)));
    // The sub-choice screen is queued as the one child of the screen's task sequence; the other
    // choices must queue nothing.
    EXPECT_EQ(ListChildren(screen_ + offsetof(TaskGroup, sequence)).size(), row.events.empty() ? 0u : 1u);
  }
}

// The selection is key * 2 + sub_choice, so key 3 with sub-choice 1 gives 7. Keys 0, 1 and 3
// report it at once with result 6, while key 2 gives selections 4 and 5, which go through the
// content checks first. Values out of range leave both cells at 99.
TEST_F(PlaySelectScreenTest, ASubChoiceReportsTheSelectionOrChecksTheContentFirst) {
  struct Case {
    const char* name;
    uint32_t key, sub_choice;
    int32_t loader_state;
    uint32_t lost;
    int32_t result, choice;
    uint32_t state, step;
    Events events;
  };
  const Case cases[] = {
      {"key 3, second choice", 3, 1, 1, 0, 6, 7, kMenuSlotClose, 0, {}},
      {"key 0, first choice", 0, 0, 1, 0, 6, 0, kMenuSlotClose, 0, {}},
      {"a key out of range", 4, 0, 1, 0, 99, 99, kMenuSlotInput, 0, {}},
      {"a sub-choice out of range", 1, 2, 1, 0, 99, 99, kMenuSlotInput, 0, {}},
      {"selection 4 with the package there", 2, 0, 1, 0, 99, 99, kMenuSlotInput, kPlaySelectSlotCheckContentFiles, {}},
      {"selection 5 with its device lost",
       2, 1, 1, 1, 99, 99, kMenuSlotInput, kPlaySelectSlotCheckContent,
       {"release loaders", "create loaders", "content check"}},
      {"selection 4 without the package",
       2, 0, 4, 0, 99, 99, kMenuSlotInput, kPlaySelectSlotCheckContent,
       {"release loaders", "create loaders", "content check"}},
  };
  NewScreen(3, true);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Reset();
    loader_state_ = row.loader_state;
    // A lost device forces the loaders to be rebuilt even though the loader state is still 1, as
    // the case of selection 5 shows.
    device_lost_ = row.lost;
    Call(sym::PlaySelectScreen_OnSubChoice, screen_, row.key, row.sub_choice);
    EXPECT_EQ(TakeEvents(), row.events);
    EXPECT_EQ(Peek<int32_t>(result_), row.result);
    EXPECT_EQ(Peek<int32_t>(choice_), row.choice);
    EXPECT_EQ(State(), Addr(SlotStub(row.state)));
    EXPECT_EQ(Step(), row.step ? Addr(SlotStub(row.step)) : 0u);
  }
}

// The limits are inclusive and differ by selection: 50,000,000 bytes for 4 and 200,000,000 for 5.
// One byte less counts as no files.
TEST_F(PlaySelectScreenTest, TheContentChecksNeedThePackageAndFilesOfTheirSize) {
  struct Case {
    const char* name;
    int32_t selection;
    bool opens;
    uint32_t size;
    bool chosen;
  };
  const Case cases[] = {
      {"exactly 50,000,000 bytes", 4, true, 50'000'000, true},
      {"49,999,999 bytes", 4, true, 49'999'999, false},
      {"a file that cannot be opened", 4, false, 0, false},
      // A failed size query answers 0xFFFFFFFF: no file, not a large one.
      {"a size that cannot be read", 4, true, 0xFFFFFFFF, false},
      {"selection 5 takes the second files", 5, true, 200'000'000, true},
      {"199,999,999 bytes of the second files", 5, true, 199'999'999, false},
  };
  NewScreen(3, true);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Reset();
    // The check takes its selection from the screen and not from an argument, so it has to be
    // poked before each call.
    Poke<int32_t>(screen_ + offsetof(PlaySelectScreen, selection), row.selection);
    // Sets a step that is not zero, so that the zero expected at the end shows that the check
    // cleared it itself.
    Poke<uint32_t>(screen_ + offsetof(PlaySelectScreen, step), Addr(SlotStub(kPlaySelectSlotCheckContentFiles)));
    file_opens_ = row.opens;
    file_size_ = row.size;
    Call(sym::PlaySelectScreen_CheckContentFiles, screen_);
    // The numbers are the Win32 arguments for reading an existing file: GENERIC_READ (0x80000000),
    // FILE_SHARE_READ, no security attributes, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL and no
    // template.
    Events expected = {std::string("open ") + (row.selection == 4 ? "dlc1:\\data" : "dlc2:\\data") +
                       " 2147483648 1 0 3 128 0"};
    // An opened file has to be closed whatever its size turns out to be, and a failed open must
    // not lead to a close.
    if (row.opens) expected.push_back("close 1");
    if (!row.chosen) expected.push_back("notice no files/select kind 2");
    EXPECT_EQ(TakeEvents(), expected);
    EXPECT_EQ(Peek<int32_t>(result_), row.chosen ? 6 : 99);
    EXPECT_EQ(Peek<int32_t>(choice_), row.chosen ? row.selection : 99);
    EXPECT_EQ(State(), Addr(SlotStub(row.chosen ? kMenuSlotClose : kMenuSlotInput)));
    EXPECT_EQ(Step(), 0u);
  }

  // The first content check has two ways out: without the package it shows a notice, clears the
  // step and stays at the input; with loader state 1 it hands over to the file check.
  Reset();
  loader_state_ = 4;
  Poke<uint32_t>(screen_ + offsetof(PlaySelectScreen, step), Addr(SlotStub(kPlaySelectSlotCheckContent)));
  Call(sym::PlaySelectScreen_CheckContent, screen_);
  EXPECT_EQ(TakeEvents(), (Events{"notice no content/select kind 2"}));
  EXPECT_EQ(Step(), 0u);
  EXPECT_EQ(State(), Addr(SlotStub(kMenuSlotInput)));
  loader_state_ = 1;
  Call(sym::PlaySelectScreen_CheckContent, screen_);
  EXPECT_EQ(Step(), Addr(SlotStub(kPlaySelectSlotCheckContentFiles)));
}

}  // namespace
}  // namespace orvane::main_image
