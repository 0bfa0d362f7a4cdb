#include "generated/default/frontend/front_end_services.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kHubConsole = 76;
constexpr uint32_t kConsoleUserState = 76;
constexpr uint32_t kConsoleInputMapping = 80;
constexpr uint32_t kUserActive = 40;
constexpr uint32_t kUserSignIn = 24;

uint32_t WordAt(uint32_t address) { return gp<be<uint32_t>>(address)->get(); }

uint32_t ConsoleServices(GuestContext& c) {
  return WordAt(WordAt(c.Address(sym::ServiceHubPointer)) + kHubConsole);
}

}  // namespace

uint32_t UserStateObject(GuestContext& c) { return WordAt(ConsoleServices(c) + kConsoleUserState); }

uint32_t InputMappingObject(GuestContext& c) { return WordAt(ConsoleServices(c) + kConsoleInputMapping); }

uint32_t ActiveUser(GuestContext& c) { return WordAt(UserStateObject(c) + kUserActive); }

bool ActiveUserSignedIn(GuestContext& c) {
  const uint32_t user = ActiveUser(c);
  return user < kNoUser && WordAt(UserStateObject(c) + kUserSignIn + 4 * user) == kSignedInOnline;
}

}  // namespace orvane::main_image
