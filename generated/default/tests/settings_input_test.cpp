/*
 * Drives the settings screens' input and activation routines frame by frame, with the routines
 * they call replaced by loggers, and checks both memory and the order of the logged calls.
 * SubScreen sets up a screen by hand, without a builder, and leaves the address of its settings in
 * record_ for the test to fill. NudgeTest moves a position pair with held buttons,
 * ScreenHInputTest covers the exchange of items and the value text, and ActivationTest covers
 * saving and applying. Replacements must be registered and the table slots patched before a
 * routine runs, which the SettingsInputTest constructor takes care of.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/tests/settings_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Single bits of the pad word, so directions can be combined with |, opposite ones included.
constexpr uint32_t kLeft = 0x200000, kRight = 0x100000, kUp = 0x400000, kDown = 0x800000;

class SettingsInputTest : public SettingsTest {
 protected:
  // Replaces the callees with loggers. The first arguments arrive in r3, r4 and r5; the loggers
  // for replace, reset and caption leave out r3 and keep the two arguments after it.
  SettingsInputTest() {
    // Routines of one argument.
    auto logging = [this](const char* what) {
      // Captures the pointer by value, as the returned routine outlives this call; the literals
      // passed in last for the whole program.
      return [this, what](PPCContext& ctx, uint8_t*) { log_.push_back({what, uint32_t(ctx.r3), 0}); };
    };
    RegisterRoutine(ThisImage(), sym::ContainerWidget_InputState, logging("base input"));
    RegisterRoutine(ThisImage(), sym::ContainerWidget_RefreshItemTexts, logging("refresh"));
    RegisterRoutine(ThisImage(), sym::FillScreenSettingsDefaults, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({"defaults", uint32_t(ctx.r3), uint32_t(ctx.r4)});
    });
    RegisterRoutine(ThisImage(), sym::atexit, logging("atexit"));
    RegisterRoutine(ThisImage(), sym::ContainerWidget_ReplaceItem, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({"replace", uint32_t(ctx.r4), uint32_t(ctx.r5)});
    });
    RegisterRoutine(ThisImage(), sym::ResetScreenSettingsSlot, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({"reset", uint32_t(ctx.r4), uint32_t(ctx.r5)});
    });
    RegisterRoutine(ThisImage(), sym::ListWidget_ShowEntryCaption, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({"caption", uint32_t(ctx.r4), uint32_t(ctx.r5)});
    });
    // The text is read at the moment of the call, since the log holds just numbers and the memory
    // may be written again later.
    RegisterRoutine(ThisImage(), sym::ItemWidget_SetText, [this](PPCContext& ctx, uint8_t*) {
      set_texts_.push_back(ReadString(uint32_t(ctx.r4)));
      log_.push_back({"set text", uint32_t(ctx.r3), 0});
    });
    hook_ = NewRoutine([this](PPCContext& ctx, uint8_t*) { log_.push_back({"hook", uint32_t(ctx.r3), 0}); });
    // Puts the hook into the same slot of every settings screen's table, so a virtual call through
    // that slot is logged whichever class the screen has. Slots are 4 bytes wide.
    for (DataSymbol table : kSettingsScreenTables) Poke<uint32_t>(Addr(table) + 4 * kWidgetSlotAcknowledgeChoice, hook_);
  }

  void Hold(uint32_t pad, uint32_t bits) {
    Poke<uint32_t>(input_ + offsetof(InputMapping, pads) + sizeof(PadEntry) * pad + offsetof(PadEntry, current), bits);
  }
  // A sub-screen of class `table` on a record with layout 2 selected.
  uint32_t SubScreen(DataSymbol table, bool embedded = false) {
    const uint32_t screen = NewScreen(kSettingsCopyScreenSize);
    Poke<uint32_t>(screen, Addr(table));
    record_ = SettingsFor(screen, embedded);
    Poke<int32_t>(record_ + 24, 2);
    Poke<int32_t>(screen + 344, 1);
    Poke<uint32_t>(screen + 128, list_);
    return screen;
  }

  uint32_t hook_ = 0;
  // Address of the settings used by the screen that SubScreen set up last.
  uint32_t record_ = 0;
  std::vector<std::string> set_texts_;
};

struct NudgeCase {
  const char* name;
  CodeSymbol routine;
  DataSymbol table;
  bool embedded;
  uint32_t word_x;  // offset of the nudged pair in the record
  int32_t pad;
  uint32_t held;
  int32_t x, y, x_after, y_after;
  // True whenever a direction is held on a usable pad, even if the limit keeps the value where it
  // was: the settings are applied and the items reloaded all the same.
  bool changed;
  bool part = true;  // the hub has its pad part
};

class NudgeTest : public SettingsInputTest, public ::testing::WithParamInterface<NudgeCase> {};

TEST_P(NudgeTest, MovesOneUnitAFrameWithinTheLimits) {
  const NudgeCase& t = GetParam();
  const uint32_t screen = SubScreen(t.table, t.embedded);
  // Mode 1 has to match the group of words that kGItem points at.
  Poke<int32_t>(screen + 364, 1);  // G's mode
  Poke<int32_t>(screen + 344, t.pad);
  Poke<int32_t>(live_ + 1468, 2);  // H shows no value text in origin mode 2
  // Marks H's items as already exchanged for origin mode 2. Otherwise H would exchange them in
  // this call and log a refresh that no button caused.
  Poke<uint32_t>(screen + 368, 1);
  SetItems(screen, {{0, 0}});
  // The bits go to pad 1 in every case, so the cases with pad 5 or -1 show that a number outside
  // the pads moves nothing.
  Hold(1, t.held);
  if (!t.part) DropInputMapping();
  Poke<int32_t>(record_ + t.word_x, t.x);
  Poke<int32_t>(record_ + t.word_x + 4, t.y);

  Call(t.routine, screen);

  EXPECT_EQ(Peek<int32_t>(record_ + t.word_x), t.x_after);
  EXPECT_EQ(Peek<int32_t>(record_ + t.word_x + 4), t.y_after);
  // The base input routine runs in every case and comes last; a change puts apply and refresh
  // before it, in that order.
  std::vector<LoggedCall> expected;
  if (t.changed) expected = {{"apply", live_, record_}, {"refresh", screen, 0}};
  expected.push_back({"base input", screen, 0});
  EXPECT_EQ(Logged({"apply", "refresh", "base input"}), expected);
  EXPECT_EQ(ItemPrevious(screen, 0), t.changed ? kValueNotSet : 0) << "the items are reloaded";
}

// Row 2 is the layout SubScreen selects. Within it the groups start at 32 and take 24 bytes per
// mode, and the pair is the third and fourth word of a group: 32 + 24 + 8 = 64.
constexpr uint32_t kGItem = Wide(2, 32 + 24 + 8);  // mode 1's position pair
// Words 6 and 7 of the row, the pair that B and H move.
constexpr uint32_t kOffsets = Wide(2, 24);

// The limits are -320 to 320 across and -256 to 256 down. Each direction is limited on its own, up
// before down: from -256, up stays at -256 and down then gives -255. A value beyond the limit is
// brought back, so 400 moved right becomes 320. The least 32-bit value minus one wraps to the
// greatest, and as a move left looks at the lower limit alone, that value is kept.
INSTANTIATE_TEST_SUITE_P(
    ThreeClasses, NudgeTest,
    ::testing::Values(
        NudgeCase{"GLeftAtLimit", sym::Settings_MenuScreenG_InputState, sym::Settings_MenuScreenG_vtable, false, kGItem,
                  1, kLeft, -320, 0, -320, 0, true},
        NudgeCase{"GRightAndDown", sym::Settings_MenuScreenG_InputState, sym::Settings_MenuScreenG_vtable, false,
                  kGItem, 1, kRight | kDown, 10, 20, 11, 21, true},
        NudgeCase{"GNothingHeld", sym::Settings_MenuScreenG_InputState, sym::Settings_MenuScreenG_vtable, false,
                  kGItem, 1, 0x1, 10, 20, 10, 20, false},
        NudgeCase{"BBothVertical", sym::Settings_MenuScreenB_InputState, sym::Settings_MenuScreenB_vtable, true,
                  kOffsets, 1, kUp | kDown, 5, -256, 5, -255, true},
        NudgeCase{"BUpAtLimit", sym::Settings_MenuScreenB_InputState, sym::Settings_MenuScreenB_vtable, true, kOffsets,
                  1, kUp, 0, -256, 0, -256, true},
        NudgeCase{"BBeyondTheLimit", sym::Settings_MenuScreenB_InputState, sym::Settings_MenuScreenB_vtable, true,
                  kOffsets, 1, kRight, 400, 0, 320, 0, true},
        NudgeCase{"HDownAtLimit", sym::Settings_MenuScreenH_InputState, sym::Settings_MenuScreenH_vtable, false,
                  kOffsets, 1, kDown, 0, 256, 0, 256, true},
        NudgeCase{"HLeastValue", sym::Settings_MenuScreenH_InputState, sym::Settings_MenuScreenH_vtable, false,
                  kOffsets, 1, kLeft, std::numeric_limits<int32_t>::min(), 0, std::numeric_limits<int32_t>::max(), 0,
                  true},
        NudgeCase{"HPadPastFour", sym::Settings_MenuScreenH_InputState, sym::Settings_MenuScreenH_vtable, false,
                  kOffsets, 5, kLeft, 3, 3, 3, 3, false},
        NudgeCase{"HNegativePad", sym::Settings_MenuScreenH_InputState, sym::Settings_MenuScreenH_vtable, false,
                  kOffsets, -1, kLeft, 3, 3, 3, 3, false},
        // Without a pad part no controller holds anything.
        NudgeCase{"GWithoutAPadPart", sym::Settings_MenuScreenG_InputState, sym::Settings_MenuScreenG_vtable, false,
                  kGItem, 1, kRight | kDown, 10, 20, 10, 20, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// H's items ------------------------------------------------------------------

class ScreenHInputTest : public SettingsInputTest {
 protected:
  // Gives H the items of the modes other than two, with ids 5 and 6 in fourth and fifth place. The
  // widget array is described by its start, its end and the end of its storage; the entries are
  // made-up numbers from 0x7000 on, enough to recognise a widget in the log. Pad 9 keeps nudging
  // out of these tests.
  ScreenHInputTest() {
    screen_ = SubScreen(sym::Settings_MenuScreenH_vtable);
    Poke<int32_t>(screen_ + 344, 9);  // no pad
    SetItems(screen_, {{0, 0}, {1, 0}, {2, 0}, {5, 0}, {6, 0}});
    const uint32_t widgets = HeapAlloc(20);
    for (uint32_t i = 0; i < 5; ++i) Poke<uint32_t>(widgets + 4 * i, 0x7000 + i);
    Poke<uint32_t>(screen_ + 252, HeapAlloc(4));
    Poke<uint32_t>(screen_ + 264, widgets);
    Poke<uint32_t>(screen_ + 268, widgets + 20);
    Poke<uint32_t>(screen_ + 272, widgets + 20);
    for (DataSymbol text : {sym::Settings_MenuScreenH_SwapText0, sym::Settings_MenuScreenH_SwapText1,
                            sym::Settings_MenuScreenH_SwapText2, sym::Settings_MenuScreenH_SwapText3}) {
      SeedLiteral(Whole(text));
    }
    Text(sym::Settings_MenuScreenH_ValueFormat, "%.2f%s");
    Text(sym::Settings_MenuScreenH_SuffixWhole, "W");
    Text(sym::Settings_MenuScreenH_SuffixOther, "O");
    Poke<float>(Addr(sym::Settings_KA), 1.0f);
    Poke<float>(Addr(sym::Settings_KB), 0.5f);
    Poke<float>(Addr(sym::Settings_KC), 2.0f);
  }
  // Copies the terminating zero as well, so a shorter text ends properly over a longer one.
  void Text(DataSymbol symbol, const std::string& text) {
    std::memcpy(base() + Addr(symbol), text.c_str(), text.size() + 1);
  }
  uint32_t screen_ = 0;
};

// Records 0 and 1 hold ids 5 and 6, records 2 and 3 hold ids 3 and 4, each 80 bytes long. Entering
// mode 2 replaces 5 and 6 with the last two; leaving it replaces 3 and 4 with the first two. The
// word at +368 remembers which pair is in place, so a call without a change of mode does nothing.
TEST_F(ScreenHInputTest, ExchangesTwoItemsWhenTheOriginModeCrossesTwo) {
  const uint32_t records = Addr(sym::Settings_MenuScreenH_SwapRecords);
  Poke<int32_t>(live_ + 1468, 2);

  Call(sym::Settings_MenuScreenH_InputState, screen_);
  EXPECT_EQ(Logged({"replace"}),
            (std::vector<LoggedCall>{{"replace", 5, records + 2 * 80}, {"replace", 6, records + 3 * 80}}));
  EXPECT_EQ(Peek<uint32_t>(screen_ + 368), 1u);
  EXPECT_EQ(ItemPrevious(screen_, 0), kValueNotSet);
  EXPECT_EQ(Logged({"refresh"}).size(), 1u);

  log_.clear();
  Call(sym::Settings_MenuScreenH_InputState, screen_);
  EXPECT_THAT(Logged({"replace", "atexit"}), IsEmpty()) << "in step: nothing to exchange, the records stay built";

  Poke<int32_t>(live_ + 1468, 0);
  Call(sym::Settings_MenuScreenH_InputState, screen_);
  EXPECT_EQ(Logged({"replace"}), (std::vector<LoggedCall>{{"replace", 3, records}, {"replace", 4, records + 80}}));
  EXPECT_EQ(Peek<uint32_t>(screen_ + 368), 0u);

  // The four records, built once with their exit routine.
  struct Words {
    // The words that tell the records apart; they agree with the entries H's builder makes for the
    // same ids. The defaulted comparison is what ElementsAre needs.
    int32_t id, flags, kind, minimum, maximum;
    bool operator==(const Words&) const = default;
  };
  std::vector<Words> built;
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t r = records + 80 * i;
    built.push_back({Peek<int32_t>(r + 28), Peek<int32_t>(r + 32), Peek<int32_t>(r + 36), Peek<int32_t>(r + 48),
                     Peek<int32_t>(r + 52)});
    EXPECT_EQ(ReadString(r).size(), 5u);
  }
  EXPECT_THAT(built, ElementsAre(Words{5, 8, 1, -120, 240}, Words{6, 2, 0, 0, 0}, Words{3, 0, 1, -110, 240},
                                 Words{4, 0, 1, -150, 240}));
  // The lowest bit of the guard says that the records are built.
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::Settings_MenuScreenH_SwapRecordsGuard)) & 1, 1u);
}

TEST_F(ScreenHInputTest, RegistersTheSwapRecordsExitRoutineOnce) {
  Call(sym::Settings_MenuScreenH_InputState, screen_);
  Call(sym::Settings_MenuScreenH_InputState, screen_);
  EXPECT_EQ(Logged({"atexit"}),
            (std::vector<LoggedCall>{{"atexit", Addr(sym::Settings_MenuScreenH_DestroySwapRecords), 0}}));
}

TEST_F(ScreenHInputTest, ShowsTheMarginAsItsValueText) {
  struct Case {
    const char* name;
    int32_t margin;
    float kc;
    int32_t mode;
    std::string text;
  };
  const Case cases[] = {
      {"whole in mode 0", 10, 2.0f, 0, "7.00W"},     // (10 × 0.5) × 0.5 + 1 = 3.5, × 2
      {"a fraction", 10, 2.5f, 0, "8.75O"},
      {"whole in mode 1", 10, 2.0f, 1, "7.00O"},
      {"negative", -6, 2.0f, 0, "-1.00W"},           // (-3 × 0.5 + 1) × 2
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // Cleared per case, so exactly one text must be set by the call. The log is not cleared, which
    // is why the check below takes its last entry.
    set_texts_.clear();
    Poke<float>(Addr(sym::Settings_KC), t.kc);
    Poke<int32_t>(live_ + 1468, t.mode);
    Poke<int32_t>(record_ + Wide(2, 8), t.margin);

    Call(sym::Settings_MenuScreenH_InputState, screen_);

    EXPECT_EQ(ReadString(Item(screen_, 3)), t.text);
    EXPECT_EQ(set_texts_, std::vector<std::string>{t.text});
    EXPECT_EQ(Logged({"set text"}).back().first, 0x7003u) << "the fourth item's text widget";
  }
}

// The format has no conversions and would print 200 characters; 127 of them and the terminating
// zero are kept.
TEST_F(ScreenHInputTest, ValueTextFromALongFormatIsBoundedAndTerminated) {
  const std::string format(200, 'x');
  Text(sym::Settings_MenuScreenH_ValueFormat, format);
  Call(sym::Settings_MenuScreenH_InputState, screen_);
  EXPECT_EQ(ReadString(Item(screen_, 3)), std::string(127, 'x'));
}

// The value text belongs to the item in fourth place. With three items the routine logs a trap and
// sets no text.
TEST_F(ScreenHInputTest, ValueTextWantsAFourthItem) {
  SetItems(screen_, {{0, 0}, {1, 0}, {2, 0}});
  Call(sym::Settings_MenuScreenH_InputState, screen_);
  EXPECT_TRUE(log().Contains("trap"));
  EXPECT_TRUE(set_texts_.empty());
  EXPECT_EQ(Logged({"base input"}).size(), 1u) << "the input state still runs";
}

// Activation -----------------------------------------------------------------

struct ActivationCase {
  const char* name;
  CodeSymbol routine;
  DataSymbol table;
  int32_t id;
  // The outcome stored at +356 before the call. Save and apply go through with 1; the cases with 0
  // and 2 are refused and just call the hook.
  int32_t result;
  std::vector<std::string> calls;  // in order
  const char* state;               // "input", "closing" or "" (unchanged)
  // Starts at 5, so an unchanged 5 means no save took place; a save leaves 0 on A and 1 on B.
  int32_t run_word;                // the copy's word +20 afterwards
  bool saved;
};

class ActivationTest : public SettingsInputTest, public ::testing::WithParamInterface<ActivationCase> {};

// Places a spacer first and the tested id second, with index 1 chosen, so that position and id
// can't be confused. Markers in the state word, the run word and the record then show what was
// touched.
TEST_P(ActivationTest, SavesAppliesOrGoesBackToInput) {
  const ActivationCase& t = GetParam();
  const uint32_t screen = SubScreen(t.table, Addr(t.table) != Addr(sym::Settings_MenuScreenH_vtable));
  SetItems(screen, {{kSpacerId, 0}, {t.id, 0}});
  Poke<int32_t>(screen + 336, 1);
  Poke<int32_t>(screen + 340, 1);
  Poke<int32_t>(screen + 356, t.result);
  Poke<uint32_t>(screen + 72, 0x1234);
  Poke<int32_t>(record_ + 20, 5);
  // A marker away from the other words used here; it reaches the live record just when the copy is
  // written over it.
  Poke<int32_t>(record_ + 1000, 77);
  Poke<float>(live_ + 1436, 0.0f);
  Poke<float>(live_ + 1440, 1.0f);
  Poke<float>(live_ + 1452, 0.0f);
  Poke<float>(live_ + 1456, 1.0f);

  Call(t.routine, screen);

  std::vector<std::string> calls;
  for (const LoggedCall& call : Logged({"defaults", "apply", "refresh", "caption", "hook"})) calls.push_back(call.what);
  EXPECT_EQ(calls, t.calls);
  const std::string state = t.state;
  if (state == "input") {
    EXPECT_EQ(Peek<uint32_t>(screen + 72), Addr(sym::ContainerWidget_InputStateStub));
    // Going back to input also clears the choice, so the same item is not activated again in the
    // next frame.
    EXPECT_EQ(Peek<int32_t>(screen + 340), -1);
  } else if (state == "closing") {
    EXPECT_EQ(Peek<uint32_t>(screen + 72), Addr(sym::ContainerWidget_ClosingStateStub));
  } else {
    EXPECT_EQ(Peek<uint32_t>(screen + 72), 0x1234u);
  }
  EXPECT_EQ(Peek<int32_t>(record_ + 20), t.run_word);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::gSettingsDirty)), t.saved ? 1 : 0);
  EXPECT_EQ(Peek<int32_t>(live_ + 1000), t.saved ? 77 : 0) << "the copy written over the live record";
  if (t.saved) {
    // The whole record must match, the run word included, so that word has to be set before the
    // copy is made.
    EXPECT_EQ(std::memcmp(base() + live_, base() + record_, sizeof(ScreenSettingsRecord)), 0);
    EXPECT_EQ(Logged({"caption"}), (std::vector<LoggedCall>{{"caption", uint32_t(-1), 0}}));
  }
}

// The ids belong to the class: 3 saves and 4 applies on A, 6 and 7 do so on B, and A's 3 on B
// merely goes back to input. Apply changes the settings without closing the screen or marking them
// as dirty.
INSTANTIATE_TEST_SUITE_P(
    ThreeClasses, ActivationTest,
    ::testing::Values(
        ActivationCase{"ASaveRefused", sym::Settings_MenuScreenA_ActivatedState, sym::Settings_MenuScreenA_vtable, 3, 0,
                       {"hook"}, "", 5, false},
        ActivationCase{"ASave", sym::Settings_MenuScreenA_ActivatedState, sym::Settings_MenuScreenA_vtable, 3, 1,
                       {"defaults", "apply", "refresh", "caption"}, "closing", 0, true},
        ActivationCase{"AApply", sym::Settings_MenuScreenA_ActivatedState, sym::Settings_MenuScreenA_vtable, 4, 1,
                       {"defaults", "apply", "refresh", "hook"}, "", 5, false},
        ActivationCase{"AApplyRefused", sym::Settings_MenuScreenA_ActivatedState, sym::Settings_MenuScreenA_vtable, 4,
                       2, {"hook"}, "", 5, false},
        ActivationCase{"AOther", sym::Settings_MenuScreenA_ActivatedState, sym::Settings_MenuScreenA_vtable, 0, 1, {},
                       "input", 5, false},
        ActivationCase{"BSave", sym::Settings_MenuScreenB_ActivatedState, sym::Settings_MenuScreenB_vtable, 6, 1,
                       {"caption"}, "closing", 1, true},
        ActivationCase{"BApply", sym::Settings_MenuScreenB_ActivatedState, sym::Settings_MenuScreenB_vtable, 7, 1,
                       {"defaults", "apply", "refresh", "hook"}, "", 5, false},
        ActivationCase{"BSaveIdOfA", sym::Settings_MenuScreenB_ActivatedState, sym::Settings_MenuScreenB_vtable, 3, 1,
                       {}, "input", 5, false},
        ActivationCase{"HAnyId", sym::Settings_MenuScreenH_ActivatedState, sym::Settings_MenuScreenH_vtable, 6, 1, {},
                       "input", 5, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A selection of -1 closes the screen and reports -1, whatever id the item has. Otherwise the id
// at the selected position is reported: 6 closes, 5 restores the defaults, and others such as 2 do
// nothing more. The hook runs once in each case.
TEST_F(SettingsInputTest, ScreenEClosesOrRestoresItsRowAndReportsTheId) {
  struct Case {
    const char* name;
    int32_t selection, id;
    bool closes, restores;
    int32_t reported;
  };
  const Case cases[] = {
      {"cancel", -1, 3, true, false, -1},
      {"leave", 0, 6, true, false, 6},
      {"defaults", 0, 5, false, true, 5},
      {"other", 0, 2, false, false, 2},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    log_.clear();
    const uint32_t screen = SubScreen(sym::Settings_MenuScreenE_vtable);
    // The screen stores the reported id through the pointer at +132, so the test gives it a word
    // of its own to write to.
    const uint32_t target = Alloc(4);
    Poke<uint32_t>(screen + 132, target);
    Poke<uint32_t>(screen + 72, 0x1234);
    SetItems(screen, {{t.id, 0}});

    Call(sym::Settings_MenuScreenE_ActivateItem, screen, t.selection);

    EXPECT_EQ(Logged({"hook"}).size(), 1u);
    EXPECT_EQ(Peek<uint32_t>(screen + 72), t.closes ? Addr(sym::ContainerWidget_ClosingStateStub) : 0x1234u);
    std::vector<LoggedCall> restored;
    // The record has to be reset before it is applied to the live settings, and the items are
    // refreshed after both.
    if (t.restores) restored = {{"reset", record_, 8}, {"apply", live_, record_}, {"refresh", screen, 0}};
    EXPECT_EQ(Logged({"reset", "apply", "refresh"}), restored);
    EXPECT_EQ(Peek<int32_t>(target), t.reported);
  }
}

}  // namespace
}  // namespace orvane::main_image
