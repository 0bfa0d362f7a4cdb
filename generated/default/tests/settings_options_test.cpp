/*
 * Drives two menu screens, the save options (I) and the sound levels (J), on hand-laid memory and
 * checks the words they leave and the calls they make. The fixture registers loggers in place of
 * several routines the screens use and puts two more in both vtables, so one shared log_ records
 * the order of events. A test builds a screen, pokes its starting words, calls one routine by
 * symbol, then compares memory and log. Loops over case tables clear the log at the start of each
 * round, because entries would otherwise pile up from case to case.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "generated/default/frontend/settings_builder_tables.h"
#include "generated/default/tests/settings_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::IsEmpty;

class OptionsScreenTest : public SettingsTest {
 protected:
  OptionsScreenTest() {
    // The inner lambda keeps only the pointer to the name, so pass a string literal or something
    // that outlives the routine. An entry holds the low 32 bits of r3 and r4, the first two
    // arguments of the call.
    auto logging = [this](const char* what) {
      return [this, what](PPCContext& ctx, uint8_t*) {
        log_.push_back({what, uint32_t(ctx.r3), uint32_t(ctx.r4)});
      };
    };
    RegisterRoutine(ThisImage(), sym::ListWidget_ShowEntryCaption, logging("caption"));
    RegisterRoutine(ThisImage(), sym::ContainerWidget_RefreshItemTexts, logging("refresh"));
    RegisterRoutine(ThisImage(), sym::ContainerWidget_RefreshItems, logging("base refresh items"));
    RegisterRoutine(ThisImage(), sym::ContainerWidget_OnSelectionChanged, logging("base selection"));
    RegisterRoutine(ThisImage(), sym::SetSoundVariableGroup, logging("level"));
    RegisterRoutine(ThisImage(), sym::ApplySoundVolumes, logging("apply levels"));
    RegisterRoutine(ThisImage(), sym::PlaySoundById, logging("play"));
    RegisterRoutine(ThisImage(), sym::StopSound, [this](PPCContext&, uint8_t*) { log_.push_back({"stop"}); });
    hook_ = NewRoutine([this](PPCContext& ctx, uint8_t*) { log_.push_back({"hook", uint32_t(ctx.r3), 0}); });
    // The 64-bit block in r4 packs two words, so both are logged, high half first. The screen in
    // r3 is left out.
    selection_ = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      log_.push_back({"selection", uint32_t(ctx.r4 >> 32), uint32_t(ctx.r4)});
    });
    // Table slots are 4 bytes wide, so a slot's address is its index times 4. The shared tables
    // are patched, not single screens.
    for (DataSymbol table : {sym::Settings_MenuScreenI_vtable, sym::Settings_MenuScreenJ_vtable}) {
      Poke<uint32_t>(Addr(table) + 4 * kWidgetSlotAcknowledgeChoice, hook_);
      Poke<uint32_t>(Addr(table) + 4 * kContainerSlotSelectionChanged, selection_);
    }
    // Large enough for the slot words poked further down: the last one, for slot 7, lies at 268 +
    // 28 × 7 + 4 = 468.
    sound_ = Alloc(632);
    Poke<uint32_t>(Addr(sym::SoundSystemPointer), sound_);
    SeedTaskClasses();
  }

  // Builds a screen that already has its vtable, items, list and result target. Each call replaces
  // target_, so read the reported value before building another screen.
  uint32_t Screen(DataSymbol table, const std::vector<std::pair<int32_t, int32_t>>& items) {
    const uint32_t screen = NewScreen(kScreenISize);
    Poke<uint32_t>(screen, Addr(table));
    // The word at +36 holds the address of the link to fill next. With no task that is the head
    // word at +32, not zero.
    Poke<uint32_t>(screen + 36, screen + 32);  // an empty first task list
    Poke<uint32_t>(screen + 128, list_);
    target_ = Alloc(4);
    Poke<uint32_t>(screen + 132, target_);
    // A marker for the state word: if it still reads 0x1234 afterwards, the routine requested no
    // state change.
    Poke<uint32_t>(screen + 72, 0x1234);
    SetItems(screen, items);
    return screen;
  }

  uint32_t hook_ = 0, selection_ = 0, sound_ = 0, target_ = 0;
};

// The save options -----------------------------------------------------------

// A hub without its storage-device part has no device either.
TEST_F(OptionsScreenTest, SaveOptionsGreyTheChoicesWithoutAStorageDevice) {
  // In the third row the record still says 5, but the hub's pointer to the part is zero, so the
  // screen has to end up with 0.
  struct Row {
    uint32_t record_device;  // in the part's record
    bool part;
    uint32_t device;  // what the screen sees
  } rows[] = {{0, true, 0}, {5, true, 5}, {5, false, 0}};
  for (const Row& row : rows) {
    const uint32_t device = row.device;
    SCOPED_TRACE(device);
    SCOPED_TRACE(row.part);
    log_.clear();
    Poke<uint32_t>(device_ + 52, row.record_device);
    Poke<uint32_t>(console_ + 84, row.part ? device_ : 0);
    const uint32_t screen = NewScreen(kScreenISize);

    Call(sym::Settings_ScreenBuilderI, screen, uint32_t{0}, int32_t{0});

    EXPECT_EQ(Peek<uint32_t>(screen + 368), device);
    // Without a device items 0 and 1 are greyed, so the selection starts on index 2. With one it
    // starts on 0 and no flags call is expected at all.
    EXPECT_EQ(Peek<int32_t>(screen + 336), device == 0 ? 2 : 0);
    std::vector<LoggedCall> greyed;
    if (device == 0) greyed = {{"flags", 0, 2}, {"flags", 1, 2}};
    EXPECT_EQ(Logged({"flags"}), greyed);
  }
}

TEST_F(OptionsScreenTest, SaveOptionsLeaveWithTheirValuesOrStartTheStorageCheck) {
  // A selection of -1 cancels whatever the item is: the first case has id 1 under the selection
  // and still reports -1.
  struct Case {
    const char* name;
    int32_t selection, id;
    bool leaves, checks;
    int32_t reported;
  };
  const Case cases[] = {
      {"cancel", -1, 1, true, false, -1},
      {"leave", 0, 3, true, false, 3},
      {"storage", 0, 2, false, true, 2},
      {"an option", 0, 0, false, false, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    log_.clear();
    const uint32_t screen = Screen(sym::Settings_MenuScreenI_vtable, {{t.id, 0}});
    // The screen's 7 and 8 differ from the stored 1 and 1, which makes a copy visible. The 9 at
    // +356 shows that starting the check clears the result word.
    Poke<int32_t>(screen + 360, 7);
    Poke<int32_t>(screen + 364, 8);
    Poke<int32_t>(screen + 356, 9);
    Poke<int32_t>(save_options_, 1);
    Poke<int32_t>(save_options_ + 4, 1);

    Call(sym::Settings_MenuScreenI_ActivateItem, screen, t.selection);

    EXPECT_EQ(Logged({"hook"}).size(), 1u);
    // Cancelling stores the values too: it expects 7 and 8 just as leaving does. The other two
    // cases keep the stored 1s.
    EXPECT_EQ(Peek<int32_t>(save_options_), t.leaves ? 7 : 1);
    EXPECT_EQ(Peek<int32_t>(save_options_ + 4), t.leaves ? 8 : 1);
    const uint32_t state = Peek<uint32_t>(screen + 72);
    if (t.leaves) {
      EXPECT_EQ(state, Addr(sym::ContainerWidget_ClosingStateStub));
    } else if (t.checks) {
      EXPECT_EQ(state, Addr(sym::ContainerWidget_SubScreenStateStub));
      // The head word now names the task, and the tail has moved from the head word to the task's
      // own link at +4, where a following task would be chained.
      const uint32_t task = Peek<uint32_t>(screen + 32);
      ASSERT_NE(task, 0u);
      EXPECT_EQ(Peek<uint32_t>(task), Addr(sym::StorageCheckTask_vtable));
      EXPECT_EQ(Peek<uint32_t>(task + 76), screen + 356) << "the check reports to the screen's result word";
      EXPECT_EQ(Peek<int32_t>(screen + 356), 0);
      EXPECT_EQ(Peek<uint32_t>(screen + 36), task + 4) << "the last task of the first list";
      EXPECT_EQ(Logged({"caption"}), (std::vector<LoggedCall>{{"caption", list_, uint32_t(-1)}}));
    } else {
      EXPECT_EQ(state, 0x1234u);
    }
    EXPECT_EQ(Peek<int32_t>(target_), t.reported);
  }
}

TEST_F(OptionsScreenTest, StorageCheckWithoutRoomLeavesTheScreenAsItIs) {
  const uint32_t screen = Screen(sym::Settings_MenuScreenI_vtable, {{2, 0}});
  {
    // The scope limits the failing allocation to the activation. The state change and the append
    // depend on that allocation; the hook, the caption call and the reported id do not.
    xrt::testkit::FailingAllocator fail(1);
    Call(sym::Settings_MenuScreenI_ActivateItem, screen, int32_t{0});
  }
  EXPECT_EQ(Peek<uint32_t>(screen + 32), 0u) << "nothing appended";
  EXPECT_EQ(Peek<uint32_t>(screen + 36), screen + 32);
  EXPECT_EQ(Peek<uint32_t>(screen + 72), 0x1234u);
  EXPECT_EQ(Logged({"hook", "caption"}).size(), 2u) << "what came before stays";
  EXPECT_EQ(Peek<int32_t>(target_), 2);
}

TEST_F(OptionsScreenTest, SaveOptionsKeepChangedValuesOnTheScreen) {
  // The spacer takes up index 3, so id 3 sits at index 4. Indices and ids must not be mixed up
  // here.
  const uint32_t screen = Screen(sym::Settings_MenuScreenI_vtable, {{0, 0}, {1, 0}, {2, 0}, {kSpacerId, 20}, {3, 0}});
  for (const auto& [index, word] : {std::pair{0, 360u}, std::pair{1, 364u}}) {
    Poke<int32_t>(screen + 336, index);
    Call(sym::Settings_MenuScreenI_SetItemState, screen, uint64_t{4} << 32, uint64_t{0});
    EXPECT_EQ(Peek<int32_t>(screen + word), 4);
  }
  // Ids 2 and 3 have no word on this screen, so the 6 must land nowhere. A third word would fall
  // at +368, which holds the device and has to stay 0.
  for (const int32_t index : {2, 4}) {
    Poke<int32_t>(screen + 336, index);
    Call(sym::Settings_MenuScreenI_SetItemState, screen, uint64_t{6} << 32, uint64_t{0});
  }
  EXPECT_EQ(Peek<int32_t>(screen + 360), 4);
  EXPECT_EQ(Peek<int32_t>(screen + 364), 4);
  EXPECT_EQ(Peek<int32_t>(screen + 368), 0);
  EXPECT_EQ(Call<uint32_t>(sym::Settings_MenuScreenI_FindSettingWord, screen, int32_t{-1}), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::Settings_MenuScreenI_FindSettingWord, screen, int32_t{1}), screen + 364);
  EXPECT_EQ(Call<uint32_t>(sym::Settings_MenuScreenJ_FindSettingWord, screen, int32_t{2}), screen + 368);
  EXPECT_EQ(Call<uint32_t>(sym::Settings_MenuScreenJ_FindSettingWord, screen, int32_t{3}), 0u);
}

TEST_F(OptionsScreenTest, AfterTheStorageCheckTheChoicesFollowTheDevice) {
  struct Row {
    uint32_t record_device;  // in the part's record
    bool part;
    uint32_t device;  // what the screen sees
  } rows[] = {{0, true, 0}, {3, true, 3}, {3, false, 0}};
  for (const Row& row : rows) {
    const uint32_t device = row.device;
    SCOPED_TRACE(device);
    SCOPED_TRACE(row.part);
    log_.clear();
    const uint32_t screen = Screen(sym::Settings_MenuScreenI_vtable, {{0, 0}, {1, 0}, {2, 0}});
    // Starting on index 2 makes the move to 0 visible when a device is there. Without one the
    // selection stays on 2 but is notified all the same.
    Poke<int32_t>(screen + 336, 2);
    Poke<uint32_t>(device_ + 52, row.record_device);
    Poke<uint32_t>(console_ + 84, row.part ? device_ : 0);

    Call(sym::Settings_MenuScreenI_ActivatedState, screen);

    // One number serves as the flag value, the new selected index and the high half of the
    // notification: 2 without a device, 0 with one.
    const uint32_t f = device == 0 ? 2 : 0;
    EXPECT_EQ(Logged({"hook", "flags", "selection"}),
              (std::vector<LoggedCall>{{"hook", screen, 0}, {"flags", 0, f}, {"flags", 1, f}, {"selection", f, ~0u}}));
    EXPECT_EQ(Peek<int32_t>(screen + 336), int32_t(f));
    EXPECT_EQ(Peek<int32_t>(screen + 340), -1);
  }
  log_.clear();
  const uint32_t screen = Screen(sym::Settings_MenuScreenI_vtable, {{0, 0}});
  Poke<int32_t>(screen + 336, 5);  // past the items: no id
  Call(sym::Settings_MenuScreenI_ActivatedState, screen);
  // One entry among the three names means that neither the flags nor the selection were touched,
  // and the missing item is not reported as a trap.
  EXPECT_EQ(Logged({"hook", "flags", "selection"}).size(), 1u);
  EXPECT_FALSE(log().Contains("trap"));
}

// The sound levels -----------------------------------------------------------

TEST_F(OptionsScreenTest, SoundLevelsPreviewTheCategoryInTheFirstFreeSlot) {
  // The item list is empty, so the preview can only go by the index in the high half of the block.
  const uint32_t screen = Screen(sym::Settings_MenuScreenJ_vtable, {});
  // The search is expected to start at slot 1: slot 0 is left free, yet the answer is 3.
  Poke<uint32_t>(sound_ + 268 + 28 * 1 + 4, 1);  // slots 1 and 2 playing
  Poke<uint32_t>(sound_ + 268 + 28 * 2 + 4, 1);
  struct Case {
    int32_t current;
    std::vector<LoggedCall> calls;
  };
  const uint64_t notified = 0xFFFFFFFF;
  // The sound number is 7 plus the index, so 0 plays 7 and 1 plays 8. Indices 4 and -1 play
  // nothing, but the stop still comes first and the base call last, with the low half passed on.
  const Case cases[] = {
      {1, {{"stop"}, {"play", 3, 8}, {"base selection", screen, uint32_t(notified)}}},
      {0, {{"stop"}, {"play", 3, 7}, {"base selection", screen, uint32_t(notified)}}},
      {4, {{"stop"}, {"base selection", screen, uint32_t(notified)}}},
      {-1, {{"stop"}, {"base selection", screen, uint32_t(notified)}}},
  };
  for (const Case& t : cases) {
    log_.clear();
    Call(sym::Settings_MenuScreenJ_OnSelectionChanged, screen, uint64_t(uint32_t(t.current)) << 32 | notified);
    EXPECT_EQ(log_, t.calls) << t.current;
  }
  for (uint32_t slot = 1; slot < 8; ++slot) Poke<uint32_t>(sound_ + 268 + 28 * slot + 4, 1);
  log_.clear();
  Call(sym::Settings_MenuScreenJ_OnSelectionChanged, screen, uint64_t{2} << 32);
  EXPECT_EQ(Logged({"play"}), (std::vector<LoggedCall>{{"play", 1, 9}})) << "all busy: slot 1";
}

TEST_F(OptionsScreenTest, SoundLevelsApplyAllThreeOnAChange) {
  const uint32_t screen = Screen(sym::Settings_MenuScreenJ_vtable, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  Poke<int32_t>(screen + 360, 10);
  Poke<int32_t>(screen + 364, 20);
  Poke<int32_t>(screen + 336, 2);

  Call(sym::Settings_MenuScreenJ_SetItemState, screen, uint64_t{55} << 32, uint64_t{0});

  EXPECT_EQ(Peek<int32_t>(screen + 368), 55);
  // Only the third level changed, but all three are sent. The 55 among them shows that the new
  // value is stored before the levels go out.
  EXPECT_EQ(Logged({"level"}),
            (std::vector<LoggedCall>{{"level", 0, 10}, {"level", 1, 20}, {"level", 2, 55}}));
  log_.clear();
  Poke<int32_t>(screen + 336, 3);
  Call(sym::Settings_MenuScreenJ_SetItemState, screen, uint64_t{5} << 32, uint64_t{0});
  EXPECT_THAT(Logged({"level"}), IsEmpty());
}

TEST_F(OptionsScreenTest, SoundLevelsRestoreFullLevelsOrLeaveWithTheirValues) {
  struct Case {
    const char* name;
    int32_t selection, id;
    bool leaves, restores;
    int32_t reported;
  };
  const Case cases[] = {
      {"cancel", -1, 0, true, false, -1},
      {"leave", 0, 4, true, false, 4},
      {"defaults", 0, 3, false, true, 3},
      {"a level", 0, 1, false, false, 1},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    log_.clear();
    // The item under test sits at index 3, which is also the selected index. The reported id comes
    // from there, not from the selection argument, which only tells a choice (0) from a cancel
    // (-1).
    const uint32_t screen = Screen(sym::Settings_MenuScreenJ_vtable, {{0, 0}, {1, 0}, {2, 0}, {t.id, 0}});
    Poke<int32_t>(screen + 336, 3);
    for (uint32_t i = 0; i < 3; ++i) {
      Poke<int32_t>(screen + 360 + 4 * i, 40 + int32_t(i));
      Poke<int32_t>(sound_levels_ + 4 * i, 1);
    }

    Call(sym::Settings_MenuScreenJ_ActivateItem, screen, t.selection);

    // Leaving or cancelling copies 40, 41 and 42 to the stored levels. A restore sets the screen's
    // words and items to 100, while the stored levels still read 1, as ApplySoundVolumes only logs
    // here.
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(Peek<int32_t>(sound_levels_ + 4 * i), t.leaves ? 40 + int32_t(i) : 1);
      EXPECT_EQ(Peek<int32_t>(screen + 360 + 4 * i), t.restores ? 100 : 40 + int32_t(i));
      if (t.restores) {
        EXPECT_EQ(ItemValue(screen, i), 100);
        EXPECT_EQ(ItemPrevious(screen, i), kUnshownOption);
      }
    }
    std::vector<LoggedCall> restored;
    if (t.restores) restored = {{"apply levels", sound_levels_, screen + 360}, {"refresh", screen, 0}};
    // The second argument of the refresh is not part of the check, so it is blanked before the
    // entries are compared.
    for (LoggedCall& call : log_) {
      if (call.what == "refresh") call.second = 0;
    }
    EXPECT_EQ(Logged({"apply levels", "refresh"}), restored);
    EXPECT_EQ(Peek<uint32_t>(screen + 72), t.leaves ? Addr(sym::ContainerWidget_ClosingStateStub) : 0x1234u);
    EXPECT_EQ(Peek<int32_t>(target_), t.reported);
  }
}

TEST_F(OptionsScreenTest, SoundLevelsStopThePreviewBeforeTheItemsAreRecoloured) {
  const uint32_t screen = Screen(sym::Settings_MenuScreenJ_vtable, {});
  Call(sym::Settings_MenuScreenJ_RefreshItems, screen, uint32_t{4});
  // The whole log is compared without a filter, so a reversed order or an extra logged call fails
  // too.
  EXPECT_EQ(log_, (std::vector<LoggedCall>{{"stop"}, {"base refresh items", screen, 4}}));
}

}  // namespace
}  // namespace orvane::main_image
