/*
 * Tests the part of the console services that keeps each user's sign-in state, the active user and
 * a pending request to sign in. The fixture fills a table of users and builds the part with a
 * listener; the tests then change users, the system UI flag or notifications and call the part's
 * routines. A request moves from state 2 to 3 when the sign-in UI is asked for, to 4 once the UI
 * is open, and to 1 after it has closed. Each step needs an update, so the order of flag changes
 * and updates matters.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "generated/default/services/console_parts.h"
#include "generated/default/tests/console_hub_test.h"

namespace orvane::main_image {
namespace {

// All bits set, which is -1 where a routine returns the user as a signed number.
constexpr uint32_t kNone = 0xFFFFFFFF;

class SigninTest : public ConsoleHubTest {
 protected:
  SigninTest() {
    status_ = Alloc(sizeof(SystemStatus));
    // The part finds the system UI flag through the console services, so the record that
    // SetUiShown writes to is registered there.
    SetPart(offsetof(ConsoleServices, status), status_);
    // Users 0 and 2 are signed in, with states 1 and 2; users 1 and 3 stay signed out.
    users_[0] = {1, "Ada"};
    users_[2] = {2, "Grace"};
    part_ = gp<UserState>(Alloc(sizeof(UserState)));
    Call(sym::SigninState_SigninState, part_.address(), kSystemListener);
    // Drops what construction logged, so a test sees only the calls it caused.
    imports_.clear();
  }
  void Update() { Call(sym::SigninState_Update, part_.address()); }
  int32_t Acquire(uint32_t user) { return Call<int32_t>(sym::SigninState_AcquireUser, part_.address(), user); }
  void SetUiShown(uint32_t shown) { Poke<uint32_t>(status_ + offsetof(SystemStatus, system_ui_shown), shown); }
  // The length is bounded by the field, so a name that fills it without a terminator is still read
  // correctly.
  std::string ActiveName() { return std::string(part_->active_name, strnlen(part_->active_name, kUserNameSize)); }

  uint32_t status_ = 0;
  gp<UserState> part_;
};

TEST_F(SigninTest, ConstructionRefreshesTheStatesWithoutAnActiveUser) {
  EXPECT_EQ(part_->task.vtable.get(), Addr(sym::SigninState_vtable));
  EXPECT_EQ(part_->listener.get(), kSystemListener);
  EXPECT_EQ(part_->state.get(), 0u);
  EXPECT_EQ(part_->active_user.get(), kNone);
  EXPECT_EQ(part_->changed.get(), 0u);
  const uint32_t states[] = {1, 0, 2, 0};
  for (uint32_t u = 0; u < kNoUser; ++u) EXPECT_EQ(part_->sign_in[u].get(), states[u]) << u;
}

// The active user is kept only while signed in under the same name.
TEST_F(SigninTest, RefreshKeepsOrDropsTheActiveUser) {
  struct Case {
    const char* what;
    uint32_t state_now;
    const char* name_now;
    uint32_t active_after;
  } cases[] = {
      {"unchanged", 2, "Grace", 2},
      {"signed in again, locally", 1, "Grace", 2},
      {"signed out", 0, "Grace", kNone},
      {"another profile on the slot", 2, "Linus", kNone},
      {"a longer name", 2, "GraceH", kNone},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    users_[2] = {2, "Grace"};
    // Acquired anew in each case, since the case before may have dropped the active user.
    ASSERT_EQ(Acquire(2), 2);
    // The name must match as a whole: "GraceH" begins with "Grace" and still drops the user. A
    // change from state 2 to 1 under the same name keeps it.
    users_[2] = {test.state_now, test.name_now};
    Call(sym::SigninState_Refresh, part_.address());
    EXPECT_EQ(part_->active_user.get(), test.active_after);
    EXPECT_EQ(part_->sign_in[2].get(), test.state_now);
  }
}

TEST_F(SigninTest, RefreshWithoutAnActiveUserReadsNoName) {
  users_[1] = {2, "Linus"};
  Call(sym::SigninState_Refresh, part_.address());
  EXPECT_EQ(part_->sign_in[1].get(), 2u);
  // With no active user there is no name to compare, so refreshing the states makes no logged
  // import call.
  EXPECT_TRUE(imports_.empty());
}

TEST_F(SigninTest, AcquireUserTakesASignedInUserAtOnceAndAsksForTheOthers) {
  struct Case {
    uint32_t user;
    int32_t result;
    uint32_t request_state;
    uint32_t requested;
  } cases[] = {
      {2, 2, 0, 0},         // signed in: the state machine is left alone
      {1, -1, 2, 1},        // signed out: the sign-in UI at the next update
      {4, -1, 0, 0},        // no such user
      {kNone, -1, 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.user);
    part_->state = 0;
    part_->requested_user = 0;
    // Zero is a valid user, so finding kNone afterwards shows that a failed acquire clears the
    // active user, even while a request is pending.
    part_->active_user = 0;
    EXPECT_EQ(Acquire(test.user), test.result);
    EXPECT_EQ(part_->state.get(), test.request_state);
    EXPECT_EQ(part_->requested_user.get(), test.requested);
    EXPECT_EQ(part_->active_user.get(), uint32_t(test.result));
  }
  Acquire(2);
  EXPECT_EQ(ActiveName(), "Grace");
}

// The request waits for the system UI to appear and to close again before
// it takes the user.
TEST_F(SigninTest, ARequestShowsTheUiAndTakesTheUserOnceItHasClosed) {
  // Runs the same request twice, once with the user signing in and once with the UI closed without
  // a sign-in.
  for (const bool signs_in : {true, false}) {
    SCOPED_TRACE(signs_in);
    users_[1] = {0, ""};
    Acquire(1);
    Update();
    EXPECT_EQ(part_->state.get(), 3u);
    EXPECT_EQ(imports_, (std::vector<std::string>{"sign-in UI 1 0"}));
    Update();
    EXPECT_EQ(part_->state.get(), 3u) << "the UI has not appeared yet";
    SetUiShown(1);
    // Two updates with the UI open leave the request in state 4; it does not finish until the UI
    // has closed.
    Update();
    Update();
    EXPECT_EQ(part_->state.get(), 4u);
    if (signs_in) users_[1] = {1, "Linus"};
    SetUiShown(0);
    Update();
    EXPECT_EQ(part_->state.get(), 1u) << "a user still signed out drops the request";
    EXPECT_EQ(part_->active_user.get(), signs_in ? 1u : kNone);
    if (signs_in) {
      EXPECT_EQ(ActiveName(), "Linus");
    }
    // The next round again expects exactly one UI call in the log.
    imports_.clear();
  }
}

TEST_F(SigninTest, UpdateStepsThroughTheRequestStates) {
  struct Case {
    uint32_t before;
    // State 0 moves on to 1 and 1 stays; 5 and kNone are no request states and are left as they
    // are.
    uint32_t after;
  } cases[] = {{0, 1}, {1, 1}, {5, 5}, {kNone, kNone}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.before);
    part_->state = test.before;
    Notify(kSystemListener, kNotifySigninChanged, 0x4);
    Update();
    EXPECT_EQ(part_->state.get(), test.after);
    EXPECT_EQ(part_->changed.get(), 1u) << "the notification is taken in every state";
    part_->changed = 0;
  }
}

TEST_F(SigninTest, ASigninChangeIsKeptUntilCleared) {
  users_[3] = {2, "Ken"};
  Notify(kSystemListener, kNotifySigninChanged, 0x8);
  Update();
  EXPECT_EQ(part_->sign_in[3].get(), 2u) << "the change refreshes the states";
  // Asking twice gives the same answer, so reading the change does not clear it; only ClearChanged
  // does.
  for (int look = 0; look < 2; ++look) {
    const uint32_t out = Alloc(4);
    EXPECT_EQ(Call<uint32_t>(sym::SigninState_GetChanged, part_.address(), out), 1u);
    EXPECT_EQ(Peek<uint32_t>(out), 0x8u);
  }
  // A null output address is accepted, and the answer is then the return value alone.
  EXPECT_EQ(Call<uint32_t>(sym::SigninState_GetChanged, part_.address(), uint32_t{0}), 1u);
  Call(sym::SigninState_ClearChanged, part_.address());
  EXPECT_EQ(Call<uint32_t>(sym::SigninState_GetChanged, part_.address(), uint32_t{0}), 0u);
}

TEST_F(SigninTest, StateQueries) {
  Acquire(2);
  struct Case {
    int32_t user;
    // User -1 means the active user, here 2, so its state is 2. The values 4 and -2 name no user
    // and give 0.
    uint32_t state;
  } cases[] = {{-1, 2}, {0, 1}, {1, 0}, {2, 2}, {4, 0}, {-2, 0}};
  for (const Case& test : cases) {
    EXPECT_EQ(Call<uint32_t>(sym::SigninState_GetSigninState, part_.address(), test.user), test.state) << test.user;
  }
  EXPECT_EQ(Call<uint32_t>(sym::SigninState_HasActiveUser, part_.address()), 1u);
  EXPECT_EQ(Call<int32_t>(sym::GetActiveIndex, part_.address()), 2);
  Call(sym::ClearActiveIndex, part_.address());
  EXPECT_EQ(Call<int32_t>(sym::GetActiveIndex, part_.address()), -1);
  EXPECT_EQ(Call<uint32_t>(sym::SigninState_HasActiveUser, part_.address()), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::SigninState_GetSigninState, part_.address(), -1), 0u) << "no active user";
  // Of these three states only 1 counts as idle, not the initial 0.
  for (const uint32_t state : {0u, 1u, 2u}) {
    part_->state = state;
    EXPECT_EQ(Call<uint32_t>(sym::SigninState_IsIdle, part_.address()), state == 1 ? 1u : 0u);
  }
}

}  // namespace
}  // namespace orvane::main_image
