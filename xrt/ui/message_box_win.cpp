#include <windows.h>

#include "xrt/ui/message_box.h"

namespace xrt::ui {

// A process in a service's or a non-interactive session has no desktop that
// a user could see.
bool HasDisplayForMessageBox() {
  HWINSTA station = GetProcessWindowStation();
  if (!station) return false;
  USEROBJECTFLAGS flags{};
  if (!GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof(flags), nullptr)) return true;
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

}  // namespace xrt::ui
