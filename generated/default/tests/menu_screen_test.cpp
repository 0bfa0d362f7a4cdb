#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "generated/default/frontend/menu_screen.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {
namespace {

constexpr int32_t kUntouched = 0x5A5A;

class MenuScreenTest : public MainImageTest {
 protected:
  MenuScreenTest() {
    const uint32_t hub = Alloc(128);
    const uint32_t console = Alloc(128);
    users_ = Alloc(64);
    input_ = Alloc(64);
    Poke<uint32_t>(Addr(sym::ServiceHubPointer), hub);
    Poke<uint32_t>(hub + 76, console);
    Poke<uint32_t>(console + 76, users_);
    Poke<uint32_t>(console + 80, input_);
    SetUser(4, 0);

    for (CodeSymbol s : {sym::CompositeWidget_MoveCursor, sym::DialogWidget_ScrollTo,
                         sym::CompositeWidget_SetChoiceFlag, sym::CompositeWidget_RefreshRows,
                         sym::CompositeWidget_Activate, sym::ObjectRegistry_Broadcast,
                         sym::ObjectRegistry_NotifyAll, sym::InputMapping_FindPressingPad,
                         sym::CompositeWidget_Destructor, sym::DialogWidget_Destructor}) {
      RegisterRoutine(ThisImage(), s);
    }
    RegisterRoutine(ThisImage(), sym::CompositeWidget_ChoiceTwoFlag,
                    [this](PPCContext& ctx, uint8_t*) { ctx.r3 = choice_two_flag_; });

    screen_ = HeapAlloc(sizeof(MenuScreenWithReturn));
    opener_ = Alloc(4);
    block_ = Alloc(72);
    Poke<int32_t>(opener_, kUntouched);
    Poke<int32_t>(block_ + kReturnFlag, kUntouched);
    Poke<int32_t>(block_ + kReturnValue, kUntouched);
    Poke<uint32_t>(screen_ + 20, 0);
    Poke<uint32_t>(screen_ + 36, screen_ + 16);  // empty sequence list
    Poke<uint32_t>(screen_ + 164, opener_);
    Poke<uint32_t>(screen_ + 188, block_);
    Poke<int32_t>(screen_ + 156, 4);
    Poke<int32_t>(screen_ + 160, 2);
  }

  void SetUser(uint32_t index, uint32_t sign_in) {
    Poke<uint32_t>(users_ + 40, index);
    if (index < 4) Poke<uint32_t>(users_ + 24 + 4 * index, sign_in);
  }
  // Choice rows with the given values.
  void SetRows(const std::vector<int32_t>& values) {
    const uint32_t first = Alloc(uint32_t(values.size() * sizeof(MenuChoiceRow)) + 4);
    for (size_t i = 0; i < values.size(); ++i) Poke<int32_t>(first + uint32_t(i * sizeof(MenuChoiceRow)) + 28, values[i]);
    Poke<uint32_t>(screen_ + 144, first);
    Poke<uint32_t>(screen_ + 148, first + uint32_t(values.size() * sizeof(MenuChoiceRow)));
  }
  uint32_t State() { return Peek<uint32_t>(screen_ + 72); }
  int32_t OpenerWord() { return Peek<int32_t>(opener_); }
  std::vector<uint32_t> Called() {
    std::vector<uint32_t> out;
    for (const auto& call : calls()) out.push_back(call.address);
    return out;
  }
  const xrt::testkit::RecordedCall* Find(CodeSymbol s) {
    for (const auto& call : calls())
      if (call.address == Addr(s)) return &call;
    return nullptr;
  }

  uint32_t users_ = 0, input_ = 0, screen_ = 0, opener_ = 0, block_ = 0;
  uint32_t choice_two_flag_ = 0;
};

struct ChildResultCase {
  const char* name;
  int32_t row;
  int32_t answer;
  bool with_block;
  CodeSymbol state;
  int32_t opener;
  int32_t flag;   // return block +60
  int32_t value;  // return block +64
};

TEST_F(MenuScreenTest, MainMenuChildResultsFinishOrReturnToTheMenu) {
  const CodeSymbol done = sym::CompositeWidget_DoneState, menu = sym::CompositeWidget_MenuState,
                   idle = sym::CompositeWidget_IdleState;
  const std::vector<ChildResultCase> cases = {
      {"quit confirmed", 6, 1, true, done, 6, kUntouched, kUntouched},
      {"quit refused", 6, 0, true, idle, kUntouched, kUntouched, kUntouched},
      {"back confirmed", -1, 1, true, done, -1, kUntouched, kUntouched},
      {"back refused", -1, 2, true, idle, kUntouched, kUntouched, kUntouched},
      {"online yes", 0, 1, true, done, 0, 1, kUntouched},
      {"online no", 0, 0, true, done, 0, 0, kUntouched},
      {"online other answer", 0, 2, true, menu, kUntouched, kUntouched, kUntouched},
      {"options", 1, 1, true, done, 1, 1, kUntouched},
      {"ranking 16", 2, 16, true, done, 2, kUntouched, kUntouched},
      {"ranking 15", 2, 15, true, menu, kUntouched, kUntouched, kUntouched},
      {"ranking without block", 2, 16, false, menu, kUntouched, kUntouched, kUntouched},
      {"front end value", 3, 7, true, done, 3, kUntouched, 7},
      {"front end none", 3, -1, true, menu, kUntouched, kUntouched, kUntouched},
      {"front end without block", 3, 7, false, menu, kUntouched, kUntouched, kUntouched},
      {"settings", 4, 1, true, menu, kUntouched, kUntouched, kUntouched},
      {"outside the rows", 9, 1, true, menu, kUntouched, kUntouched, kUntouched},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Poke<int32_t>(opener_, kUntouched);
    Poke<int32_t>(block_ + kReturnFlag, kUntouched);
    Poke<int32_t>(block_ + kReturnValue, kUntouched);
    Poke<uint32_t>(screen_ + 188, k.with_block ? block_ : 0);
    Poke<int32_t>(screen_ + 156, 6);
    Poke<int32_t>(screen_ + 160, 2);
    Call(sym::MenuScreenC_OnChildResult, screen_, k.row, k.answer);
    EXPECT_EQ(State(), Addr(k.state));
    EXPECT_EQ(OpenerWord(), k.opener);
    EXPECT_EQ(Peek<int32_t>(block_ + kReturnFlag), k.flag);
    EXPECT_EQ(Peek<int32_t>(block_ + kReturnValue), k.value);
    const bool question = k.row == 6 || k.row == -1;
    EXPECT_EQ(Peek<int32_t>(screen_ + 156), question ? 2 : 6) << "the cursor comes back after the question";
    EXPECT_EQ(Peek<int32_t>(screen_ + 160), Addr(k.state) == Addr(menu) ? -1 : 2);
  }
}

TEST_F(MenuScreenTest, TopMenuFinishesOnlyOnConfirmedRows) {
  struct Case {
    int32_t row, answer;
    bool finishes;
  };
  for (const Case k : std::vector<Case>{{1, 1, true}, {3, 1, true}, {1, 0, false}, {2, 1, false}, {0, 1, false}}) {
    SCOPED_TRACE(k.row * 10 + k.answer);
    Poke<int32_t>(opener_, kUntouched);
    Poke<int32_t>(screen_ + 160, 2);
    ClearCalls();
    Call(sym::MenuScreenA_OnChildResult, screen_, k.row, k.answer);
    EXPECT_EQ(State(), Addr(k.finishes ? sym::CompositeWidget_DoneState : sym::CompositeWidget_MenuState));
    EXPECT_EQ(OpenerWord(), k.finishes ? k.row : kUntouched);
    EXPECT_EQ(Peek<int32_t>(screen_ + 160), k.finishes ? 2 : -1);
    EXPECT_EQ(Find(sym::ObjectRegistry_NotifyAll) != nullptr, k.finishes);
  }
}

TEST_F(MenuScreenTest, ScreenWithoutResultWordFinishesWithoutWriting) {
  Poke<uint32_t>(screen_ + 164, 0);
  Call(sym::MenuScreenC_OnChildResult, screen_, 0, 1);
  EXPECT_EQ(State(), Addr(sym::CompositeWidget_DoneState));
  EXPECT_EQ(Peek<int32_t>(block_ + kReturnFlag), 1);
  Call(sym::MenuScreenA_OnChildResult, screen_, 1, 1);
  EXPECT_EQ(State(), Addr(sym::CompositeWidget_DoneState));
}

TEST_F(MenuScreenTest, CursorMovesDropThePendingMove) {
  for (CodeSymbol move : {sym::MenuScreenA_OnCursorMove, sym::MenuScreenC_OnCursorMove, sym::ChoiceDialog_OnCursorMove}) {
    Poke<uint32_t>(input_ + 20, 5);
    Poke<uint32_t>(input_ + 24, 6);
    ClearCalls();
    Call(move, screen_, 3);
    EXPECT_EQ(Peek<uint32_t>(input_ + 20), 0u);
    EXPECT_EQ(Peek<uint32_t>(input_ + 24), 0u);
    const CodeSymbol base =
        Addr(move) == Addr(sym::ChoiceDialog_OnCursorMove) ? sym::DialogWidget_ScrollTo : sym::CompositeWidget_MoveCursor;
    ASSERT_NE(Find(base), nullptr);
    EXPECT_EQ(Find(base)->r[0], screen_);
    EXPECT_EQ(Find(base)->r[1], 3u);
  }
}

TEST_F(MenuScreenTest, PlayerRowsLookForThePressingPad) {
  SetRows({0, 1, 2, 3});
  struct Case {
    int32_t row;
    bool looks;
  };
  for (CodeSymbol move : {sym::MenuScreenB_OnCursorMove, sym::MenuScreenD_OnCursorMove}) {
    for (const Case k : std::vector<Case>{{0, true}, {1, true}, {2, false}, {3, false}, {4, false}, {-1, false}}) {
      SCOPED_TRACE(k.row);
      ClearCalls();
      Call(move, screen_, k.row);
      const auto* look = Find(sym::InputMapping_FindPressingPad);
      EXPECT_EQ(look != nullptr, k.looks);
      if (look) {
        EXPECT_EQ(look->r[0], input_);
        EXPECT_EQ(look->r[1], 1u);
      }
      ASSERT_NE(Find(sym::CompositeWidget_MoveCursor), nullptr) << "the cursor moves also out of range";
      EXPECT_EQ(uint32_t(Find(sym::CompositeWidget_MoveCursor)->r[1]), uint32_t(k.row));
    }
  }
}

TEST_F(MenuScreenTest, SignInRowFollowsTheSignInState) {
  struct Case {
    uint32_t user, sign_in, flag;
    int set_to;  // -1: nothing changes
  };
  for (const Case k : std::vector<Case>{{0, 2, 1, 0}, {0, 2, 0, -1}, {1, 1, 0, 1}, {4, 2, 0, 1}, {4, 0, 1, -1}, {3, 2, 3, 0}}) {
    SCOPED_TRACE(k.user * 100 + k.sign_in * 10 + k.flag);
    SetUser(k.user, k.sign_in);
    choice_two_flag_ = k.flag;
    ClearCalls();
    EXPECT_EQ(Call<uint32_t>(sym::MenuScreenD_RefreshSignIn, screen_), 0u);
    const auto* set = Find(sym::CompositeWidget_SetChoiceFlag);
    ASSERT_EQ(set != nullptr, k.set_to >= 0);
    EXPECT_EQ(Find(sym::CompositeWidget_RefreshRows) != nullptr, k.set_to >= 0);
    if (set) {
      EXPECT_EQ(set->r[1], 2u);
      EXPECT_EQ(set->r[2], uint32_t(k.set_to));
    }
  }
}

TEST_F(MenuScreenTest, ResetMarksTheOnlineRowWithoutASignedInUser) {
  for (const auto& [user, sign_in, marks] : std::vector<std::array<uint32_t, 3>>{{0, 2, 0}, {0, 1, 1}, {5, 2, 1}}) {
    SetUser(user, sign_in);
    ClearCalls();
    Call(sym::MenuScreenD_Reset, screen_);
    EXPECT_EQ(State(), Addr(sym::CompositeWidget_MenuState));
    EXPECT_EQ(Peek<int32_t>(screen_ + 160), -1);
    EXPECT_EQ(Find(sym::CompositeWidget_SetChoiceFlag) != nullptr, marks == 1);
  }
}

TEST_F(MenuScreenTest, OptionsAtDefaultsComparesOnlyTheHead) {
  const uint32_t save = Alloc(16);
  const uint32_t options = Alloc(64);
  Poke<uint32_t>(Addr(sym::SaveDataPointer), save);
  Poke<uint32_t>(save, options);
  const std::array<uint8_t, 16> defaults{0, 0, 0, 0, 2, 3, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    int changed;  // byte index changed, -1 for none, 16+ beyond the head
    uint32_t expected;
  };
  for (const Case k : std::vector<Case>{{-1, 1}, {0, 0}, {4, 0}, {7, 0}, {15, 0}, {16, 1}, {40, 1}}) {
    SCOPED_TRACE(k.changed);
    for (uint32_t i = 0; i < 64; ++i) Poke<uint8_t>(options + i, i < 16 ? defaults[i] : 0x77);
    if (k.changed >= 0) Poke<uint8_t>(options + uint32_t(k.changed), 9);
    EXPECT_EQ(Call<uint32_t>(sym::OptionsAtDefaults), k.expected);
  }
}

TEST_F(MenuScreenTest, OptionsScreenRefreshShowsChangedOptions) {
  const uint32_t save = Alloc(16);
  const uint32_t options = Alloc(16);
  Poke<uint32_t>(Addr(sym::SaveDataPointer), save);
  Poke<uint32_t>(save, options);
  const uint32_t list = Alloc(300);
  Poke<uint32_t>(screen_ + 128, list);
  const uint32_t loader = NewProbe(13);
  Poke<uint32_t>(screen_ + 184, loader);
  Call(sym::MenuScreenB_Refresh, screen_);
  EXPECT_EQ(Peek<uint8_t>(list + 204), 1) << "the zeroed head differs from the defaults";
  EXPECT_EQ(State(), Addr(sym::CompositeWidget_MenuState));
  EXPECT_EQ(SlotsCalledOn(loader), std::vector<int>{12});
}

TEST_F(MenuScreenTest, TopMenuAnnouncesItselfAndClosesThroughItsQueue) {
  const uint32_t finisher = NewProbe(3, sizeof(Task));
  RegisterRoutine(ThisImage(), sym::NewCallbackTask, [&](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(ctx.r3, screen_);
    EXPECT_EQ(ctx.r4, Addr(sym::Task_Finish));
    ctx.r3 = finisher;
  });
  Call(sym::MenuScreenA_Activate, screen_);
  Call(sym::MenuScreenA_Close, screen_);
  EXPECT_EQ(Called(), (std::vector<uint32_t>{Addr(sym::CompositeWidget_Activate), Addr(sym::ObjectRegistry_Broadcast),
                                             Addr(sym::NewCallbackTask), Addr(sym::ObjectRegistry_Broadcast)}));
  EXPECT_EQ(calls()[1].r[0], 1u);
  EXPECT_EQ(calls()[3].r[0], 0u);
  EXPECT_EQ(Peek<uint32_t>(screen_ + 16), finisher);
  EXPECT_EQ(Peek<uint32_t>(screen_ + 36), finisher + 4);
}

TEST_F(MenuScreenTest, OnlineRowQueuesItsFrameAndScreen) {
  for (const char* c = "frame_online"; *c; ++c) Poke<uint8_t>(Addr(sym::OnlineFrameName) + uint32_t(c - "frame_online"), uint8_t(*c));
  const uint32_t list = Alloc(300), item = Alloc(16), loader = Alloc(16);
  Poke<uint32_t>(screen_ + 128, list);
  Poke<uint32_t>(screen_ + 124, item);
  Poke<uint32_t>(screen_ + 184, loader);
  std::vector<uint32_t> allocated;
  bool fail_screen = false;
  RegisterRoutine(ThisImage(), sym::operator_new, [&](PPCContext& ctx, uint8_t*) {
    const uint32_t size = uint32_t(ctx.r3);
    ctx.r3 = fail_screen && size == 388 ? 0 : Alloc(size);
    allocated.push_back(size);
  });
  std::string frame_name;
  RegisterRoutine(ThisImage(), sym::FrameWidget_FrameWidget, [&](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(ctx.r4, item);
    frame_name = ReadString(uint32_t(ctx.r5));
  });
  RegisterRoutine(ThisImage(), sym::ScreenBuilderG, [&](PPCContext& ctx, uint8_t*) { EXPECT_EQ(ctx.r4, loader); });
  RegisterRoutine(ThisImage(), sym::ListWidget_ShowRowText);

  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail);
    fail_screen = fail;
    allocated.clear();
    ClearCalls();
    Poke<uint32_t>(screen_ + 16, 0);
    Poke<uint32_t>(screen_ + 36, screen_ + 16);
    Poke<int32_t>(opener_, kUntouched);
    Call(sym::MenuScreenD_OnChoice, screen_, 2);
    EXPECT_EQ(allocated, (std::vector<uint32_t>{108, 388}));
    const auto* clear = Find(sym::ListWidget_ShowRowText);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->r[0], list);
    EXPECT_EQ(int32_t(clear->r[1]), -1);
    EXPECT_EQ(frame_name, "frame_online");
    EXPECT_EQ(Find(sym::ScreenBuilderG) != nullptr, !fail);
    const uint32_t frame = Peek<uint32_t>(screen_ + 16);
    ASSERT_NE(frame, 0u);
    EXPECT_EQ(Peek<uint32_t>(frame + 4), fail ? 0u : Peek<uint32_t>(screen_ + 36) - 4)
        << "a screen that could not be allocated is not linked";
    EXPECT_EQ(State(), Addr(sym::CompositeWidget_ChildState));
    EXPECT_EQ(OpenerWord(), -1);
  }

  ClearCalls();
  Call(sym::MenuScreenD_OnChoice, screen_, 3);
  EXPECT_EQ(State(), Addr(sym::CompositeWidget_DoneState));
  EXPECT_EQ(OpenerWord(), 3);
  EXPECT_TRUE(calls().empty());
}

TEST_F(MenuScreenTest, DestructorsStoreTheirTableAndRunTheBase) {
  struct Case {
    CodeSymbol destructor;
    DataSymbol table;
    CodeSymbol base;
  };
  const std::vector<Case> cases = {
      {sym::MenuScreenA_Destructor, sym::MenuScreenA_vtable, sym::CompositeWidget_Destructor},
      {sym::MenuScreenB_Destructor, sym::MenuScreenB_vtable, sym::CompositeWidget_Destructor},
      {sym::MenuScreenC_Destructor, sym::MenuScreenC_vtable, sym::CompositeWidget_Destructor},
      {sym::MenuScreenD_Destructor, sym::MenuScreenD_vtable, sym::CompositeWidget_Destructor},
      {sym::MenuScreenE_Destructor, sym::MenuScreenE_vtable, sym::CompositeWidget_Destructor},
      {sym::ChoiceDialog_Destructor, sym::ChoiceDialog_vtable, sym::DialogWidget_Destructor},
  };
  for (const auto& k : cases) {
    ClearCalls();
    Poke<uint32_t>(screen_, 0);
    Call(k.destructor, screen_);
    EXPECT_EQ(Peek<uint32_t>(screen_), Addr(k.table));
    ASSERT_EQ(Called(), std::vector<uint32_t>{Addr(k.base)});
    EXPECT_EQ(calls()[0].r[0], screen_);
  }
}

}  // namespace
}  // namespace orvane::main_image
