// The sign-in part of the console services: the four users' sign-in
// states, the game's active user and the request for the system's sign-in
// UI, which waits for the UI to appear and to close again before it takes
// the requested user.
//
//   Life     SigninState::SigninState, SigninState::Refresh
//   Update   SigninState::Update (the request steps, then the notification)
//   Users    SigninState::AcquireUser, ::GetSigninState, ::HasActiveUser,
//            ::IsIdle, ClearActiveIndex, GetActiveIndex
//   Changes  SigninState::GetChanged, SigninState::ClearChanged

#include <cstring>

#include "generated/default/services/console_parts.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr int32_t kNoActiveUser = -1;

enum RequestState : uint32_t {
  kRequestNew = 0,
  kRequestIdle = 1,
  kRequestAsked = 2,
  kRequestAwaitingUi = 3,
  kRequestUiShown = 4,
};


uint32_t SigninStateOf(GuestContext& c, uint32_t user) { return c.Import<uint32_t>("XUserGetSigninState", user); }

// The names are compared up to their NUL, and never past the 16 bytes of
// the kept name.
bool SameName(const char* a, const char* b) { return std::strncmp(a, b, kUserNameSize) == 0; }

}  // namespace

gp<UserState> SigninStateConstructor(GuestContext& c, gp<UserState> signin, uint32_t listener) {
  StartPart(c, signin.at<Task>(), sym::SigninState_vtable);
  signin->listener = listener;
  signin->state = kRequestNew;
  signin->active_user = uint32_t(kNoActiveUser);
  signin->changed = 0;
  RefreshSignin(c, signin);
  return signin;
}

// An active user who signed out, or whose slot now holds another profile
// (another name), is dropped.
void RefreshSignin(GuestContext& c, gp<UserState> signin) {
  for (uint32_t user = 0; user < kNoUser; ++user) {
    signin->sign_in[user] = SigninStateOf(c, user);
    if (user != signin->active_user) continue;

    StackFrame frame(c.ctx, c.base, kUserNameSize);
    const gp<char> name = frame.Alloc<char>(kUserNameSize);
    c.Import("XUserGetName", user, name.address(), kUserNameSize);
    if (signin->sign_in[user] == 0 || !SameName(name.get(), signin->active_name)) {
      signin->active_user = uint32_t(kNoActiveUser);
    }
  }
}

// A user who is not signed in gets the sign-in UI at the next update.
int32_t AcquireUser(GuestContext& c, gp<UserState> signin, uint32_t user) {
  signin->active_user = uint32_t(kNoActiveUser);
  if (user >= kNoUser) return kNoActiveUser;
  if (SigninStateOf(c, user) == 0) {
    signin->requested_user = user;
    signin->state = kRequestAsked;
  } else {
    signin->active_user = user;
    c.Import("XUserGetName", user, signin.address() + uint32_t(offsetof(UserState, active_name)), kUserNameSize);
  }
  return int32_t(signin->active_user.get());
}

// After the UI has closed the requested user becomes the active one when
// now signed in; a user still signed out asks for the UI again, and that
// request is dropped at once by the return to idle.
void UpdateSignin(GuestContext& c, gp<UserState> signin) {
  switch (signin->state) {
    case kRequestNew:
      signin->state = kRequestIdle;
      break;
    case kRequestAsked:
      c.Import("XShowSigninUI", kSigninPanes, uint32_t{0});
      signin->state = kRequestAwaitingUi;
      break;
    case kRequestAwaitingUi:
      if (const gp<SystemStatus> status = TheSystemStatus(c); status && status->system_ui_shown != 0) {
        signin->state = kRequestUiShown;
      }
      break;
    case kRequestUiShown:
      if (const gp<SystemStatus> status = TheSystemStatus(c); status && status->system_ui_shown == 0) {
        AcquireUser(c, signin, signin->requested_user);
        signin->state = kRequestIdle;
      }
      break;
    default:
      break;
  }

  uint32_t parameter = 0;
  if (TakeNotification(c, signin->listener, kNotifySigninChanged, &parameter)) {
    signin->changed = 1;
    signin->changed_users = parameter;
    RefreshSignin(c, signin);
  }
}

// User -1 asks for the active user.
uint32_t GetSigninState(GuestContext&, gp<UserState> signin, int32_t user) {
  const uint32_t index = user == kNoActiveUser ? signin->active_user.get() : uint32_t(user);
  return index < kNoUser ? signin->sign_in[index].get() : 0;
}

uint32_t HasActiveUser(GuestContext&, gp<UserState> signin) { return signin->active_user < kNoUser ? 1 : 0; }

uint32_t IsSigninIdle(GuestContext&, gp<UserState> signin) { return signin->state == kRequestIdle ? 1 : 0; }

void ClearActiveIndex(GuestContext&, gp<UserState> part) { part->active_user = uint32_t(kNoActiveUser); }

int32_t GetActiveIndex(GuestContext&, gp<UserState> part) { return int32_t(part->active_user.get()); }

void ClearSigninChanged(GuestContext&, gp<UserState> signin) { signin->changed = 0; }

// Looking does not clear the flag.
uint32_t GetSigninChanged(GuestContext&, gp<UserState> signin, gp<be<uint32_t>> parameter) {
  if (parameter) *parameter = signin->changed_users;
  return signin->changed;
}

XRT_GUEST_ROUTINE(sym::SigninState_SigninState, SigninStateConstructor);
XRT_GUEST_ROUTINE(sym::SigninState_Refresh, RefreshSignin);
XRT_GUEST_ROUTINE(sym::SigninState_AcquireUser, AcquireUser);
XRT_GUEST_ROUTINE(sym::SigninState_Update, UpdateSignin);
XRT_GUEST_ROUTINE(sym::SigninState_GetSigninState, GetSigninState);
XRT_GUEST_ROUTINE(sym::SigninState_HasActiveUser, HasActiveUser);
XRT_GUEST_ROUTINE(sym::SigninState_IsIdle, IsSigninIdle);
XRT_GUEST_ROUTINE(sym::ClearActiveIndex, ClearActiveIndex);
XRT_GUEST_ROUTINE(sym::GetActiveIndex, GetActiveIndex);
XRT_GUEST_ROUTINE(sym::SigninState_ClearChanged, ClearSigninChanged);
XRT_GUEST_ROUTINE(sym::SigninState_GetChanged, GetSigninChanged);
XRT_GUEST_ROUTINE(sym::SigninState_DeletingDestructor, DeletePlainPart);

}  // namespace orvane::main_image
