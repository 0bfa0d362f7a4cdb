/*
 * Runs the real methods of five menu screens and a choice dialog on a hand-filled block of guest
 * memory, while the widget code beneath them is replaced by recorded doubles. The first fixture
 * links up the user, pad and screen words; its tests set words by offset, call one method and read
 * back the state, the opener's word, the return block and the call log. The second fixture also
 * doubles the allocator and the constructors, so the children a choice queues can be read back as
 * text. Loops share one screen, so the words and logs under test have to be put back before the
 * next case.
 */
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "generated/default/frontend/menu_screen.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Marks a word that must not be written. It differs from the rows, answers and -1 used in the
// cases, so it cannot be mistaken for a result.
constexpr int32_t kUntouched = 0x5A5A;

// No constructor runs on screen_; only the words the methods under test need are filled. The
// offsets used throughout are +72 for the state, +156 for the cursor, +160 for the saved cursor,
// +164 for the pointer to the opener's word and +188 for the return block.
class MenuScreenTest : public MainImageTest {
 protected:
  MenuScreenTest() {
    const uint32_t hub = Alloc(128);
    const uint32_t console = Alloc(128);
    users_ = Alloc(64);
    input_ = Alloc(64);
    Poke<uint32_t>(Addr(sym::ServiceHubPointer), hub);
    // The methods find the users and the pad through this chain: the global pointer, the hub's
    // word at +76, then +76 for the users and +80 for the input. A break anywhere in it would
    // leave them reading the wrong memory.
    Poke<uint32_t>(hub + 76, console);
    Poke<uint32_t>(console + 76, users_);
    Poke<uint32_t>(console + 80, input_);
    // Index 4 is past the four user slots, so tests start with nobody signed in unless they call
    // SetUser themselves.
    SetUser(4, 0);

    for (CodeSymbol s : {sym::CompositeWidget_MoveCursor, sym::DialogWidget_ScrollTo,
                         sym::CompositeWidget_SetChoiceFlag, sym::CompositeWidget_RefreshRows,
                         sym::CompositeWidget_Activate, sym::ObjectRegistry_Broadcast,
                         sym::ObjectRegistry_NotifyAll, sym::InputMapping_FindPressingPad,
                         sym::CompositeWidget_Destructor, sym::DialogWidget_Destructor}) {
      // Registered without a body: the call is recorded with its registers and nothing else
      // happens, so changes in screen_ come from the method under test.
      RegisterRoutine(ThisImage(), s);
    }
    // This one must give an answer, which the sign-in test sets for each case through
    // choice_two_flag_.
    RegisterRoutine(ThisImage(), sym::CompositeWidget_ChoiceTwoFlag,
                    [this](PPCContext& ctx, uint8_t*) { ctx.r3 = choice_two_flag_; });

    screen_ = HeapAlloc(sizeof(MenuScreenWithReturn));
    opener_ = Alloc(4);
    block_ = Alloc(72);
    Poke<int32_t>(opener_, kUntouched);
    Poke<int32_t>(block_ + kReturnFlag, kUntouched);
    Poke<int32_t>(block_ + kReturnValue, kUntouched);
    Poke<uint32_t>(screen_ + 20, 0);
    // The word at +36 is the address of the link to fill next. In an empty list that is the head
    // at +16 itself; after one child has been appended it is that child's link at +4.
    Poke<uint32_t>(screen_ + 36, screen_ + 16);  // empty sequence list
    Poke<uint32_t>(screen_ + 164, opener_);
    Poke<uint32_t>(screen_ + 188, block_);
    Poke<int32_t>(screen_ + 156, 4);
    Poke<int32_t>(screen_ + 160, 2);
  }

  void SetUser(uint32_t index, uint32_t sign_in) {
    Poke<uint32_t>(users_ + 40, index);
    // The guard keeps the index intact: the sign-in words run from +24 to +36, and 24 + 4 * 4 = 40
    // would overwrite the index just stored.
    if (index < 4) Poke<uint32_t>(users_ + 24 + 4 * index, sign_in);
  }
  // Choice rows with the given values.
  void SetRows(const std::vector<int32_t>& values) {
    const uint32_t first = Alloc(uint32_t(values.size() * sizeof(MenuChoiceRow)) + 4);
    for (size_t i = 0; i < values.size(); ++i) Poke<int32_t>(first + uint32_t(i * sizeof(MenuChoiceRow)) + 28, values[i]);
    // First and end pointers of the row vector. The end lies one past the last row, so four values
    // make rows 0 to 3 valid and 4 the first index out of range.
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
  // Returns the first recorded call of that routine, or null if it did not run. The pointer goes
  // into the call log, so use it before the log is cleared or grows.
  const xrt::testkit::RecordedCall* Find(CodeSymbol s) {
    for (const auto& call : calls())
      if (call.address == Addr(s)) return &call;
    return nullptr;
  }

  uint32_t users_ = 0, input_ = 0, screen_ = 0, opener_ = 0, block_ = 0;
  uint32_t choice_two_flag_ = 0;
};

// One answer from a child and what it should leave behind. kUntouched in the last three fields
// means that the word must not be written.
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

// The row decides how an answer is read. Rows 6 and -1 are questions: 1 finishes, anything else
// returns to idle. Row 0 passes on 0 or 1 as a flag, row 2 finishes on 16 but not on 15, and row 3
// passes its value on unless it is -1. Rows 2 and 3 need the return block; without it they fall
// back to the menu.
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
    // Cursor 6 with saved cursor 2 is what a question leaves behind. A question's answer must
    // bring back 2, while answers from other rows must leave 6 alone.
    Poke<int32_t>(screen_ + 156, 6);
    Poke<int32_t>(screen_ + 160, 2);
    Call(sym::MenuScreenC_OnChildResult, screen_, k.row, k.answer);
    EXPECT_EQ(State(), Addr(k.state));
    EXPECT_EQ(OpenerWord(), k.opener);
    EXPECT_EQ(Peek<int32_t>(block_ + kReturnFlag), k.flag);
    EXPECT_EQ(Peek<int32_t>(block_ + kReturnValue), k.value);
    const bool question = k.row == 6 || k.row == -1;
    EXPECT_EQ(Peek<int32_t>(screen_ + 156), question ? 2 : 6) << "the cursor comes back after the question";
    // Going back to the menu state resets the saved cursor to -1; finishing and returning to idle
    // leave the 2 in place.
    EXPECT_EQ(Peek<int32_t>(screen_ + 160), Addr(k.state) == Addr(menu) ? -1 : 2);
  }
}

// Only rows 1 and 3 can finish, and only with answer 1. Finishing writes the row to the opener and
// notifies the registry; other answers return to the menu, reset the saved cursor and notify
// nobody.
TEST_F(MenuScreenTest, TopMenuFinishesOnlyOnConfirmedRows) {
  struct Case {
    int32_t row, answer;
    bool finishes;
  };
  for (const Case k : std::vector<Case>{{1, 1, true}, {3, 1, true}, {1, 0, false}, {2, 1, false}, {0, 1, false}}) {
    // Row and answer in one number for the failure message: 31 is row 3 with answer 1.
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
  // A null pointer means that no one waits for the result. The write is skipped, but the state and
  // the return block's flag must still be set.
  Poke<uint32_t>(screen_ + 164, 0);
  Call(sym::MenuScreenC_OnChildResult, screen_, 0, 1);
  EXPECT_EQ(State(), Addr(sym::CompositeWidget_DoneState));
  EXPECT_EQ(Peek<int32_t>(block_ + kReturnFlag), 1);
  Call(sym::MenuScreenA_OnChildResult, screen_, 1, 1);
  EXPECT_EQ(State(), Addr(sym::CompositeWidget_DoneState));
}

TEST_F(MenuScreenTest, CursorMovesDropThePendingMove) {
  for (CodeSymbol move : {sym::MenuScreenA_OnCursorMove, sym::MenuScreenC_OnCursorMove, sym::ChoiceDialog_OnCursorMove}) {
    // Two nonzero words, so that the zeros read after the call can only come from the method.
    Poke<uint32_t>(input_ + 20, 5);
    Poke<uint32_t>(input_ + 24, 6);
    ClearCalls();
    Call(move, screen_, 3);
    EXPECT_EQ(Peek<uint32_t>(input_ + 20), 0u);
    EXPECT_EQ(Peek<uint32_t>(input_ + 24), 0u);
    // The dialog scrolls where the menus move their cursor, but both hand on the screen and the
    // index unchanged.
    const CodeSymbol base =
        Addr(move) == Addr(sym::ChoiceDialog_OnCursorMove) ? sym::DialogWidget_ScrollTo : sym::CompositeWidget_MoveCursor;
    ASSERT_NE(Find(base), nullptr);
    EXPECT_EQ(Find(base)->r[0], screen_);
    EXPECT_EQ(Find(base)->r[1], 3u);
  }
}

// A hub without its pad part: the cursor moves, with no move words to drop
// and no pad to look for.
TEST_F(MenuScreenTest, WithoutAPadPartTheCursorStillMoves) {
  // Row 0 would normally make the B and D screens look for the pressing pad. Having valid rows
  // here ensures that the missing look-up is due to the missing pad part and not to a failed row
  // check.
  SetRows({0, 1, 2, 3});
  Poke<uint32_t>(input_ + 20, 5);
  DropInputMapping();
  for (CodeSymbol move : {sym::MenuScreenA_OnCursorMove, sym::MenuScreenC_OnCursorMove, sym::ChoiceDialog_OnCursorMove,
                          sym::MenuScreenB_OnCursorMove, sym::MenuScreenD_OnCursorMove}) {
    ClearCalls();
    Call(move, screen_, 0);
    EXPECT_EQ(Find(sym::InputMapping_FindPressingPad), nullptr);
    const CodeSymbol base =
        Addr(move) == Addr(sym::ChoiceDialog_OnCursorMove) ? sym::DialogWidget_ScrollTo : sym::CompositeWidget_MoveCursor;
    ASSERT_NE(Find(base), nullptr);
    EXPECT_EQ(Find(base)->r[1], 0u);
  }
  // The input block itself still exists, so the old 5 shows that the words were not cleared behind
  // the dropped part.
  EXPECT_EQ(Peek<uint32_t>(input_ + 20), 5u);
}

// The row values equal their indices here: values 0 and 1 trigger the look-up, 2 and 3 do not.
// Indices 4 and -1 have no row to read, so they must skip the look-up and still reach the cursor
// move.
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

// The wanted flag is 0 for a user whose sign-in word is 2 and 1 otherwise, including when there is
// no user. The row is changed and refreshed only if the current flag differs: user 0 with state 2
// and flag 1 sets 0, but with flag 0 nothing happens.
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
    // This must be an ASSERT, since the register checks below only make sense once the call's
    // presence matches the case.
    ASSERT_EQ(set != nullptr, k.set_to >= 0);
    EXPECT_EQ(Find(sym::CompositeWidget_RefreshRows) != nullptr, k.set_to >= 0);
    if (set) {
      // The first argument picks choice 2, the one whose flag the doubled query reports; the
      // second is the new flag.
      EXPECT_EQ(set->r[1], 2u);
      EXPECT_EQ(set->r[2], uint32_t(k.set_to));
    }
  }
}

// Only sign-in word 2 with a valid user leaves the row unmarked. User 5 is marked although the
// case says 2, because SetUser stores no sign-in word for an index past 3.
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
  // Two steps lead to the options: the global points to the save data, whose first word points to
  // the options block.
  Poke<uint32_t>(Addr(sym::SaveDataPointer), save);
  Poke<uint32_t>(save, options);
  const std::array<uint8_t, 16> defaults{0, 0, 0, 0, 2, 3, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    int changed;  // byte index changed, -1 for none, 16+ beyond the head
    uint32_t expected;
  };
  // A change at byte 15 is still noticed and one at byte 16 is not, which fixes the compared
  // length at 16 bytes.
  for (const Case k : std::vector<Case>{{-1, 1}, {0, 0}, {4, 0}, {7, 0}, {15, 0}, {16, 1}, {40, 1}}) {
    SCOPED_TRACE(k.changed);
    // Bytes past the head get 0x77 even in the unchanged case, so a comparison running too far
    // would fail at once. The changed byte becomes 9, a value that no default has.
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
  // The options were never filled in, so the head is not at its defaults and the refresh has to
  // set the list's byte at +204 to 1. It also makes exactly one virtual call on the loader,
  // through slot 12.
  Call(sym::MenuScreenB_Refresh, screen_);
  EXPECT_EQ(Peek<uint8_t>(list + 204), 1) << "the zeroed head differs from the defaults";
  EXPECT_EQ(State(), Addr(sym::CompositeWidget_MenuState));
  EXPECT_EQ(SlotsCalledOn(loader), std::vector<int>{12});
}

TEST_F(MenuScreenTest, TopMenuAnnouncesItselfAndClosesThroughItsQueue) {
  const uint32_t finisher = NewProbe(3, sizeof(Task));
  // The close asks for a task that will run Task_Finish on the screen. The double checks those two
  // arguments and hands back a probe whose address can be followed into the queue.
  RegisterRoutine(ThisImage(), sym::NewCallbackTask, [&](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(ctx.r3, screen_);
    EXPECT_EQ(ctx.r4, Addr(sym::Task_Finish));
    ctx.r3 = finisher;
  });
  Call(sym::MenuScreenA_Activate, screen_);
  Call(sym::MenuScreenA_Close, screen_);
  EXPECT_EQ(Called(), (std::vector<uint32_t>{Addr(sym::CompositeWidget_Activate), Addr(sym::ObjectRegistry_Broadcast),
                                             Addr(sym::NewCallbackTask), Addr(sym::ObjectRegistry_Broadcast)}));
  // Both broadcasts go to the same routine and are told apart by the first argument: 1 on
  // activation, 0 on closing. The order was checked just above, so the fixed positions 1 and 3 are
  // valid.
  EXPECT_EQ(calls()[1].r[0], 1u);
  EXPECT_EQ(calls()[3].r[0], 0u);
  // The queue was empty, so the task becomes the head, and the address of the next link moves to
  // the task's own link at +4.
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
  // The two objects are told apart by size: 108 bytes for the frame, 388 for the screen. The size
  // is noted even when the request fails, so both requests are expected in both passes.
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
    // Empty the queue again; otherwise the second pass would append behind the children of the
    // first.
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
    // The builder must not run on a null block, so its absence is expected in the failing pass.
    EXPECT_EQ(Find(sym::ScreenBuilderG) != nullptr, !fail);
    const uint32_t frame = Peek<uint32_t>(screen_ + 16);
    ASSERT_NE(frame, 0u);
    // After a successful append, +36 holds the screen's address plus 4, so subtracting 4 gives the
    // child that the frame must point to. If the allocation failed, the frame stays the last child
    // with a null link.
    EXPECT_EQ(Peek<uint32_t>(frame + 4), fail ? 0u : Peek<uint32_t>(screen_ + 36) - 4)
        << "a screen that could not be allocated is not linked";
    // Even without the screen the choice goes on to the child state, with the opener's word set to
    // -1 while the choice is pending.
    EXPECT_EQ(State(), Addr(sym::CompositeWidget_ChildState));
    EXPECT_EQ(OpenerWord(), -1);
  }

  ClearCalls();
  // Row 3 opens nothing: it finishes at once, reports itself and makes no recorded call.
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
    // Clearing the first word beforehand shows that the destructor itself stores the table
    // address.
    Poke<uint32_t>(screen_, 0);
    Call(k.destructor, screen_);
    EXPECT_EQ(Peek<uint32_t>(screen_), Addr(k.table));
    // Exactly one call is allowed, so these destructors release nothing of their own through
    // recorded routines.
    ASSERT_EQ(Called(), std::vector<uint32_t>{Addr(k.base)});
    EXPECT_EQ(calls()[0].r[0], screen_);
  }
}

// What a choice queues in front of the screen: the constructors that ran on
// the queued children, with their arguments.
class MenuChoiceTest : public MenuScreenTest {
 protected:
  // Extends the base setup with the list, layout item, loader and save data that the choice
  // handlers read. Constructors and the allocator are doubled here once, so a test only has to set
  // names, words and a row.
  MenuChoiceTest() {
    list_ = Alloc(300);
    item_ = Alloc(32);
    loader_ = NewProbe(22, 160);
    Poke<uint32_t>(screen_ + 128, list_);
    Poke<uint32_t>(screen_ + 124, item_);
    Poke<uint32_t>(screen_ + 184, loader_);
    Poke<int32_t>(screen_ + 176, 1);
    const uint32_t save = Alloc(16);
    settings_ = Alloc(32);
    Poke<uint32_t>(Addr(sym::SaveDataPointer), save);
    Poke<uint32_t>(save, Alloc(16));
    // The save data's word at +12 leads to the settings, whose word at +20 chooses between the two
    // save screens.
    Poke<uint32_t>(save + 12, settings_);
    // The loader's slot 4 answers with this number, which then shows up as the last figure of the
    // "front end" text, for example 9 in "front end to us 0 9".
    OnSlot(loader_, 4, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = mode_number_; });
    RegisterRoutine(ThisImage(), sym::operator_new, [this](PPCContext& ctx, uint8_t*) {
      const auto size = uint32_t(ctx.r3);
      // Only a request of exactly fail_size_ bytes fails, so a test can drop one kind of child and
      // let the frame through. The default 0 matches no real object.
      const uint32_t block = size == fail_size_ ? 0 : heap().Allocate(size, 16);
      if (block) {
        // The constructor doubles write no link word. Zeroed memory gives the link at +4 a null
        // end, which the walk in Queued depends on.
        std::memset(base() + block, 0, size);
        sizes_[block] = size;
      }
      ctx.r3 = block;
    });
    RegisterRoutine(ThisImage(), sym::ListWidget_ShowRowText, [this](PPCContext& ctx, uint8_t*) {
      // Choices clear the row text by showing row -1 on the screen's own list. The flag lets a
      // test check whether that happened at all.
      EXPECT_EQ(uint32_t(ctx.r3), list_);
      EXPECT_EQ(int32_t(ctx.r4), -1);
      cleared_ = true;
    });
    Constructor(sym::FrameWidget_FrameWidget, [this](PPCContext& ctx) {
      EXPECT_EQ(uint32_t(ctx.r4), item_);
      return "frame " + ReadString(uint32_t(ctx.r5));
    });
    Constructor(sym::StringWidget_StringWidget, [this](PPCContext& ctx) {
      return "message " + ReadString(uint32_t(ctx.r4)) + " " + Reply(ctx.r5) + " pad " + std::to_string(int32_t(ctx.r6));
    });
    Constructor(sym::TextWidget_TextWidget, [this](PPCContext& ctx) {
      EXPECT_EQ(ctx.r5, 2u);
      return "notice " + ReadString(uint32_t(ctx.r4));
    });
    Constructor(sym::TextGroup_TextGroup, [](PPCContext& ctx) {
      return "text group " + std::to_string(ctx.r4) + " " + std::to_string(ctx.r5);
    });
    Constructor(sym::RankingScreenBuilder, [this](PPCContext& ctx) { return "ranking" + Loader(ctx.r4) + Block(ctx.r5); });
    Constructor(sym::ScreenBuilderC, [this](PPCContext& ctx) { return "return " + Reply(ctx.r4) + Loader(ctx.r5) + Block(ctx.r6); });
    Constructor(sym::FrontEndScreenBuilder, [this](PPCContext& ctx) {
      return "front end " + Reply(ctx.r4) + " " + std::to_string(ctx.r5) + " " + std::to_string(ctx.r6);
    });
    Constructor(sym::ScreenBuilderA, [this](PPCContext& ctx) { return "save A " + Reply(ctx.r4) + " " + std::to_string(ctx.r5); });
    Constructor(sym::ScreenBuilderB, [this](PPCContext& ctx) { return "save B " + Reply(ctx.r4) + " " + std::to_string(ctx.r5); });
    Constructor(sym::ScreenBuilderD, [this](PPCContext& ctx) { return "D " + Reply(ctx.r4) + " " + std::to_string(ctx.r5); });
    Constructor(sym::ScreenBuilderE, [this](PPCContext& ctx) { return "E " + Reply(ctx.r4) + " " + std::to_string(ctx.r5); });
    Constructor(sym::ScreenBuilderF, [this](PPCContext& ctx) { return "F " + Reply(ctx.r4) + " " + std::to_string(ctx.r5); });
    Constructor(sym::ScreenBuilderH, [this](PPCContext& ctx) {
      return "partner " + Reply(ctx.r4) + Loader(ctx.r5) + " " + std::to_string(int32_t(ctx.r6));
    });
    // The menu screens of this image are built for real on doubles of the base.
    Constructor(sym::CompositeWidget_CompositeWidget, [this](PPCContext& ctx) {
      // The real constructors of the menu screens carry on after this double, so it has to leave a
      // valid string at +88 and a list at +128 for them to work on.
      MakeEmpty(gp<GuestString>(uint32_t(ctx.r3) + 88));
      Poke<uint32_t>(uint32_t(ctx.r3) + 128, Alloc(300));
      return "screen " + Reply(ctx.r4);
    });
    for (CodeSymbol s : {sym::ListWidget_SetChoiceRows, sym::ListWidget_SetTextRows, sym::ListWidget_SetPartRows}) {
      RegisterRoutine(ThisImage(), s);
    }
    // Builds a real guest string from the two names, joined with a slash, so the handler has
    // something to release. The address is kept so that a test can look at the string afterwards.
    RegisterRoutine(ThisImage(), sym::LookUpText, [this](PPCContext& ctx, uint8_t*) {
      GuestContext c = Guest();
      const std::string text = ReadString(uint32_t(ctx.r4)) + "/" + ReadString(uint32_t(ctx.r5));
      const uint32_t out = uint32_t(ctx.r3);
      c.Call(sym::std_string_assign_chars, out, String(text), uint32_t(text.size()));
      lookups_.push_back(out);
    });
  }

  // Registers a double that notes, under the address of the object, which constructor ran and with
  // what arguments. The describing function is captured by value because it is called long after
  // this method returns. A second constructor on the same address replaces the note of the first.
  void Constructor(CodeSymbol symbol, std::function<std::string(PPCContext&)> describe) {
    RegisterRoutine(ThisImage(), symbol, [this, describe](PPCContext& ctx, uint8_t*) {
      built_[uint32_t(ctx.r3)] = describe(ctx);
    });
  }
  // A child reports into the word it is given. "to us" means that it got the address of this
  // screen's word at +168, so its answer will come back here.
  std::string Reply(uint64_t word) { return uint32_t(word) == screen_ + 168 ? "to us" : "elsewhere"; }
  std::string Loader(uint64_t word) { return uint32_t(word) == loader_ ? " loader" : " ?"; }
  std::string Block(uint64_t word) { return uint32_t(word) == block_ ? " block" : " ?"; }
  std::string ReadCString(uint32_t address) {
    std::string text;
    for (char ch; (ch = char(Peek<uint8_t>(address))) != 0; ++address) text += ch;
    return text;
  }
  void Name(DataSymbol symbol, const std::string& text) {
    // The loop runs one past the text to write the terminating zero, so a shorter name is not
    // followed by the rest of a longer one.
    for (size_t i = 0; i <= text.size(); ++i) Poke<uint8_t>(Addr(symbol) + uint32_t(i), i < text.size() ? text[i] : 0);
  }
  // The queued children, front first, as "size: what built it".
  std::vector<std::string> Queued() {
    std::vector<std::string> out;
    // Starts at the head at +16 and follows the link at +4 of each child. An object that was
    // queued without a recorded allocation or constructor would show up as "0: " with nothing
    // behind it.
    for (uint32_t child = Peek<uint32_t>(screen_ + 16); child; child = Peek<uint32_t>(child + 4)) {
      out.push_back(std::to_string(sizes_[child]) + ": " + built_[child]);
    }
    return out;
  }
  // Empties the queue and the logs between cases. It leaves the cursor words, the loader words and
  // fail_size_ as they are, so a test that needs other values there must set them itself.
  void Reset() {
    Poke<uint32_t>(screen_ + 16, 0);
    Poke<uint32_t>(screen_ + 36, screen_ + 16);
    Poke<int32_t>(opener_, kUntouched);
    Poke<uint32_t>(screen_ + 72, 0);
    built_.clear();
    sizes_.clear();
    lookups_.clear();
    cleared_ = false;
    ClearCalls();
  }

  uint32_t list_ = 0, item_ = 0, loader_ = 0, settings_ = 0, mode_number_ = 0, fail_size_ = 0;
  bool cleared_ = false;
  std::map<uint32_t, std::string> built_;
  std::map<uint32_t, uint32_t> sizes_;
  std::vector<uint32_t> lookups_;
};

// A chosen row and what should follow. The field clears is false for choices that queue nothing
// and for the main menu's question, which leave the row text standing.
struct ChoiceCase {
  std::string name;
  int32_t row;
  std::vector<std::string> queued;
  CodeSymbol state;
  int32_t opener;
  bool clears = true;
};

TEST_F(MenuChoiceTest, TopMenuChoices) {
  Name(sym::MenuScreenA_Row1Frame, "f1");
  Name(sym::MenuScreenA_Row2Frame, "f2");
  Name(sym::MenuScreenA_Row3Frame, "f3");
  Name(sym::MenuScreenA_LocalMessage, "local");
  Name(sym::MenuScreenA_NoPartnerMessage, "alone");
  Name(sym::MenuScreenA_PartnerMessage, "partner");
  Name(sym::MenuScreenA_ModeMessage, "mode");
  Name(sym::MenuScreenA_Row3Message, "leave");
  // Row 1 depends on the first three words: offline gives the local message, online with the other
  // pad at -1 gives the one for no partner, and any other pad, 0 included, gives the partner
  // message. Row 3 has its own message in mode 3.
  struct Setup {
    int32_t online, player, other_pad, mode;
  };
  const std::vector<std::pair<Setup, ChoiceCase>> cases = {
      {{0, 0, 0, 0}, {"offline", 1, {"108: frame f1", "116: message local/ to us pad 1"}, sym::CompositeWidget_ChildState, -1}},
      {{1, 0, -1, 0}, {"no partner", 1, {"108: frame f1", "116: message alone/ to us pad 1"}, sym::CompositeWidget_ChildState, -1}},
      {{1, 1, 0, 0}, {"partner", 1, {"108: frame f1", "116: message partner/ to us pad 1"}, sym::CompositeWidget_ChildState, -1}},
      {{0, 0, 0, 0}, {"settings", 2, {"108: frame f2", "188: screen to us"}, sym::CompositeWidget_ChildState, -1}},
      {{0, 0, 0, 3}, {"leave in mode 3", 3, {"108: frame f3", "116: message mode/ to us pad 1"}, sym::CompositeWidget_ChildState, -1}},
      {{0, 0, 0, 1}, {"leave", 3, {"108: frame f3", "116: message leave/ to us pad 1"}, sym::CompositeWidget_ChildState, -1}},
      {{0, 0, 0, 0}, {"start", 0, {}, sym::CompositeWidget_DoneState, 0, false}},
      {{0, 0, 0, 0}, {"outside", 7, {}, sym::CompositeWidget_DoneState, 7, false}},
  };
  for (const auto& [setup, k] : cases) {
    SCOPED_TRACE(k.name);
    Reset();
    Poke<int32_t>(loader_ + 112, setup.online);
    Poke<int32_t>(loader_ + 116, setup.player);
    // The other player's pad.
    Poke<int32_t>(loader_ + 128 + 4 * uint32_t(setup.player ^ 1), setup.other_pad);
    // The player's own pad is set to 5, so a handler that read the wrong slot would find a partner
    // in the case that expects none.
    Poke<int32_t>(loader_ + 128 + 4 * uint32_t(setup.player), 5);
    Poke<int32_t>(loader_ + 124, setup.mode);
    Call(sym::MenuScreenA_OnChoice, screen_, k.row);
    EXPECT_THAT(Queued(), ElementsAreArray(k.queued));
    EXPECT_EQ(State(), Addr(k.state));
    EXPECT_EQ(OpenerWord(), k.opener);
    EXPECT_EQ(cleared_, k.clears);
  }
}

TEST_F(MenuChoiceTest, OptionsChoiceReadsTheRowAtTheCursor) {
  Name(sym::MenuScreenB_RankingFrame, "fr");
  SetRows({0, 1, 2, 3});
  struct Case {
    int32_t argument, cursor;
    std::vector<std::string> queued;
    CodeSymbol state;
    int32_t opener;
  };
  // A negative argument closes with -1 whatever the cursor says. Otherwise the argument's value is
  // not used: argument 5 with the cursor on 3 reports 3. Row 2 alone queues a child, the ranking
  // screen.
  for (const Case& k : std::vector<Case>{{-1, 2, {}, sym::CompositeWidget_DoneState, -1},
                                         {0, 1, {}, sym::CompositeWidget_DoneState, 1},
                                         {5, 3, {}, sym::CompositeWidget_DoneState, 3},
                                         {0, 2, {"108: frame fr", "6200: ranking loader block"},
                                          sym::CompositeWidget_ChildState, 2},
                                         // A cursor past the rows finds no row: the screen closes.
                                         {0, 7, {}, sym::CompositeWidget_DoneState, -1}}) {
    SCOPED_TRACE(k.cursor);
    Reset();
    Poke<int32_t>(screen_ + 156, k.cursor);
    Call(sym::MenuScreenB_OnChoice, screen_, k.argument);
    EXPECT_THAT(Queued(), ElementsAreArray(k.queued));
    EXPECT_EQ(State(), Addr(k.state));
    EXPECT_EQ(OpenerWord(), k.opener);
  }
}

TEST_F(MenuChoiceTest, MainMenuChoices) {
  for (auto [symbol, name] : std::vector<std::pair<DataSymbol, std::string>>{
           {sym::MenuScreenC_Row0Frame, "f0"}, {sym::MenuScreenC_Row1Frame, "f1"}, {sym::MenuScreenC_Row2Frame, "f2"},
           {sym::MenuScreenC_Row3Frame, "f3"}, {sym::MenuScreenC_Row4Frame, "f4"}, {sym::MenuScreenC_QuitMessage, "quit"},
           {sym::MenuScreenC_SignInNotice, "sign in"}}) {
    Name(symbol, name);
  }
  mode_number_ = 9;
  const CodeSymbol child = sym::CompositeWidget_ChildState;
  // The leading number is 1 when the user should not count as signed in. In that case the notice
  // goes ahead of the frame and the screen, but the online menu is queued all the same.
  const std::vector<std::pair<uint32_t, ChoiceCase>> cases = {
      {0, {"quit", 6, {"116: message quit/ to us pad -1"}, child, -1, false}},
      {0, {"back", -1, {"116: message quit/ to us pad -1"}, child, -1, false}},
      {0, {"online, signed in", 0, {"108: frame f0", "188: screen to us"}, child, -1}},
      {1, {"online, not signed in", 0, {"264: notice sign in/", "108: frame f0", "188: screen to us"}, child, -1}},
      {0, {"options", 1, {"108: frame f1", "192: screen to us"}, child, -1}},
      {0, {"return screen", 2, {"108: frame f2", "412: return to us loader block"}, child, -1}},
      {0, {"front end", 3, {"108: frame f3", "11440: front end to us 0 9"}, child, -1}},
      {0, {"settings", 4, {"108: frame f4", "188: screen to us"}, child, -1}},
      {0, {"start", 5, {}, sym::CompositeWidget_DoneState, 5, false}},
      {0, {"outside", 8, {}, sym::CompositeWidget_DoneState, 8, false}},
  };
  for (const auto& [sign_in, k] : cases) {
    SCOPED_TRACE(k.name);
    Reset();
    SetUser(0, sign_in ? 1 : 2);
    // A cursor of 4 and a saved cursor of 0 are both recognisable afterwards, which makes the
    // exchange done by a question visible.
    Poke<int32_t>(screen_ + 156, 4);
    Poke<int32_t>(screen_ + 160, 0);
    Call(sym::MenuScreenC_OnChoice, screen_, k.row);
    EXPECT_THAT(Queued(), ElementsAreArray(k.queued));
    EXPECT_EQ(State(), Addr(k.state));
    EXPECT_EQ(OpenerWord(), k.opener);
    EXPECT_EQ(cleared_, k.clears);
    const bool question = k.row == 6 || k.row == -1;
    // The question moves the cursor to row 6, also when it was reached by going back, and keeps
    // the old 4 in the saved cursor. The child's answer later restores it from there.
    EXPECT_EQ(Peek<int32_t>(screen_ + 156), question ? 6 : 4);
    EXPECT_EQ(Peek<int32_t>(screen_ + 160), question ? 4 : 0);
  }
}

// Leaving this menu differs from the other rows: it queues a frame and a text group and still goes
// straight to the done state. The opener then gets the row, 5 or -1, and not the pending -1 of a
// child.
TEST_F(MenuChoiceTest, SettingsChoices) {
  for (auto [symbol, name] : std::vector<std::pair<DataSymbol, std::string>>{
           {sym::MenuScreenE_Row0Frame, "f0"}, {sym::MenuScreenE_Row1Frame, "f1"}, {sym::MenuScreenE_Row2Frame, "f2"},
           {sym::MenuScreenE_Row3Frame, "f3"}, {sym::MenuScreenE_Row4Frame, "f4"}, {sym::MenuScreenE_CloseFrame, "fc"}}) {
    Name(symbol, name);
  }
  // With player 1, the other player's pad is the word at +128. Its value 3 is the last number
  // expected in "partner to us loader 3".
  Poke<int32_t>(loader_ + 116, 1);
  Poke<int32_t>(loader_ + 128, 3);
  const CodeSymbol child = sym::CompositeWidget_ChildState;
  const std::vector<std::pair<uint32_t, ChoiceCase>> cases = {
      {0, {"partner", 0, {"108: frame f0", "104: partner to us loader 3"}, child, -1}},
      {0, {"save, second form", 1, {"108: frame f1", "1768: save B to us 1"}, child, -1}},
      {1, {"save, first form", 1, {"108: frame f1", "1768: save A to us 1"}, child, -1}},
      {0, {"row 2", 2, {"108: frame f2", "372: F to us 1"}, child, -1}},
      {0, {"row 3", 3, {"108: frame f3", "372: D to us 1"}, child, -1}},
      {0, {"row 4", 4, {"108: frame f4", "308: E to us 1"}, child, -1}},
      {0, {"leave", 5, {"108: frame fc", "8304: text group 0 1"}, sym::CompositeWidget_DoneState, 5}},
      {0, {"back", -1, {"108: frame fc", "8304: text group 0 1"}, sym::CompositeWidget_DoneState, -1}},
  };
  for (const auto& [form, k] : cases) {
    SCOPED_TRACE(k.name);
    Reset();
    // Row 1 is the only one that reads this word: 0 leads to the second save builder, 1 to the
    // first.
    Poke<uint32_t>(settings_ + 20, form);
    Call(sym::MenuScreenE_OnChoice, screen_, k.row);
    EXPECT_THAT(Queued(), ElementsAreArray(k.queued));
    EXPECT_EQ(State(), Addr(k.state));
    EXPECT_EQ(OpenerWord(), k.opener);
    EXPECT_TRUE(cleared_);
  }
}

TEST_F(MenuChoiceTest, AMessageThatCannotBeAllocatedIsLeftOutAndItsTextReleased) {
  // The text has to be too long for the string's inline buffer; a short one would own no heap
  // memory and its release would leave no trace.
  Name(sym::MenuScreenC_QuitMessage, "a question long enough for the heap");
  // Set before Reset, which does not touch it. 116 is the size of the message box, the only child
  // of this question.
  fail_size_ = 116;
  Reset();
  Call(sym::MenuScreenC_OnChoice, screen_, 6);
  EXPECT_THAT(Queued(), IsEmpty());
  ASSERT_EQ(lookups_.size(), 1u);
  EXPECT_EQ(State(), Addr(sym::CompositeWidget_ChildState));
  // The word at +24 is the string's capacity. It returns to the inline value only when the heap
  // buffer has been given up, so it shows that the failing path still cleans up the text.
  EXPECT_EQ(Peek<uint32_t>(lookups_[0] + 24), kInlineCapacity) << "the looked-up text is released";
}

// Covers both ways of making a child: a menu screen constructed in this image and a screen made by
// a builder. In either case the frame stays queued alone and the state still moves on to the child
// state.
TEST_F(MenuChoiceTest, AChildScreenThatCannotBeAllocatedIsLeftOutAndNothingIsBuilt) {
  Name(sym::MenuScreenA_Row2Frame, "f2");
  Name(sym::MenuScreenE_Row0Frame, "f0");
  Poke<int32_t>(loader_ + 116, 1);
  Poke<int32_t>(loader_ + 128, 3);
  struct Case {
    std::string name;
    CodeSymbol on_choice;
    int32_t row;
    uint32_t failing_size;
    std::string frame;
  };
  const Case cases[] = {
      {"a menu screen of this image", sym::MenuScreenA_OnChoice, 2, 188, "108: frame f2"},
      {"a screen from its builder", sym::MenuScreenE_OnChoice, 0, 104, "108: frame f0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Reset();
    fail_size_ = k.failing_size;
    Call(k.on_choice, screen_, k.row);
    EXPECT_THAT(Queued(), ElementsAre(k.frame));
    // A constructor called on a null block would add an entry under address 0, making the count 2.
    EXPECT_EQ(built_.size(), 1u) << "only the frame is built";
    EXPECT_EQ(State(), Addr(sym::CompositeWidget_ChildState));
  }
}

// The return block's word names the screen to reopen: 3 brings back the child of row 2, and 4 that
// of row 3. With 2 only the base activation runs. No frame is queued as it would be for a choice;
// the layout's parameter block is read in its place.
TEST_F(MenuChoiceTest, MainMenuActivationReentersTheScreenItCameBackFrom) {
  Name(sym::MenuScreenC_Row2Reentry, "again 2");
  Name(sym::MenuScreenC_Row3Reentry, "again 3");
  mode_number_ = 4;
  // The block starts on the layout item's own node at +16, not on what
  // that node's first word holds.
  Poke<uint32_t>(item_ + 16, Alloc(16));
  std::string block_name;
  RegisterRoutine(ThisImage(), sym::ReadParameterBlock, [&](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(uint32_t(ctx.r3), item_ + 16);
    EXPECT_EQ(ctx.r5, 0u);
    block_name = ReadCString(uint32_t(ctx.r4));
  });
  struct Case {
    int32_t back;
    std::vector<std::string> queued;
    std::string block;
    uint32_t state;
  };
  for (const Case& k : std::vector<Case>{{2, {}, "", 0},
                                         {3, {"412: return to us loader block"}, "again 2",
                                          Addr(sym::CompositeWidget_ChildState)},
                                         {4, {"11440: front end to us 0 4"}, "again 3",
                                          Addr(sym::CompositeWidget_ChildState)}}) {
    SCOPED_TRACE(k.back);
    Reset();
    block_name.clear();
    Poke<int32_t>(block_ + kReturnWord, k.back);
    Call(sym::MenuScreenC_Activate, screen_);
    // The base activation has to come first, before the screen queues anything of its own.
    EXPECT_EQ(calls()[0].address, Addr(sym::CompositeWidget_Activate));
    EXPECT_THAT(Queued(), ElementsAreArray(k.queued));
    EXPECT_EQ(block_name, k.block);
    EXPECT_EQ(State(), k.state);
    EXPECT_EQ(cleared_, k.back != 2);
    // The word is put back in each case, so the request serves for one activation only.
    EXPECT_EQ(Peek<int32_t>(block_ + kReturnWord), kReturnNormal);
    // Unlike a choice, re-entry leaves the opener's word alone and does not write -1 there.
    EXPECT_EQ(OpenerWord(), kUntouched);
  }
}

TEST_F(MenuChoiceTest, SettingsRefreshOpensARequestedSaveOrMarksUnsavedRows) {
  Name(sym::MenuScreenE_SaveFrame, "fs");
  SetRows({0, 1, 2, 3, 4, 5});
  // One answer per row. The 7 checks that any nonzero answer is passed on as state 1.
  std::vector<uint32_t> answers = {1, 0, 7, 0, 0, 1};
  size_t asked = 0;
  RegisterRoutine(ThisImage(), sym::SaveData_HasUnsavedChanges,
                  [&](PPCContext& ctx, uint8_t*) { ctx.r3 = answers[asked++ % answers.size()]; });
  std::vector<std::pair<int32_t, uint32_t>> states;
  RegisterRoutine(ThisImage(), sym::ListWidget_SetPartState, [&](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(uint32_t(ctx.r3), list_);
    states.push_back({int32_t(ctx.r4), uint32_t(ctx.r5)});
  });

  Reset();
  // A pending request takes over the whole refresh: it is cleared, the save screen is queued
  // behind its frame, and the rows are left for a later pass.
  Poke<uint8_t>(Addr(sym::SaveScreenRequest), 1);
  Call(sym::MenuScreenE_Refresh, screen_);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::SaveScreenRequest)), 0);
  EXPECT_THAT(Queued(), ElementsAre("108: frame fs", "1768: save B to us 1"));
  EXPECT_EQ(State(), Addr(sym::CompositeWidget_ChildState));
  EXPECT_TRUE(states.empty()) << "the rows are not marked in that pass";
  EXPECT_EQ(OpenerWord(), kUntouched);

  Reset();
  Call(sym::MenuScreenE_Refresh, screen_);
  // The counter was not reset between the passes, so 6 also shows that the first one asked
  // nothing.
  EXPECT_EQ(asked, 6u) << "asked once per row";
  EXPECT_EQ(states, (std::vector<std::pair<int32_t, uint32_t>>{{0, 1}, {1, 0}, {2, 1}, {3, 0}, {4, 0}, {5, 1}}));
  EXPECT_EQ(State(), Addr(sym::CompositeWidget_MenuState));
  EXPECT_THAT(Queued(), IsEmpty());
}

}  // namespace
}  // namespace orvane::main_image
