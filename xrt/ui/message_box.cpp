/*
 * Logs the message at the level of its type, then shows it through SDL when there is a display.
 * Logging comes first, so the text is kept even when the box can't be shown.
 */
#include "xrt/ui/message_box.h"

#include <SDL3/SDL_messagebox.h>

#include <string>

#include "xrt/ui/ui_log.h"

namespace xrt {

bool ShowSimpleMessageBox(SimpleMessageBoxType type, std::string_view message) {
  // SDL needs a null-terminated string, which a string_view does not promise.
  const std::string text(message);
  SDL_MessageBoxFlags flags = SDL_MESSAGEBOX_INFORMATION;
  const char* title = "Information";
  switch (type) {
    case SimpleMessageBoxType::kError:
      flags = SDL_MESSAGEBOX_ERROR;
      title = "Error";
      XRT_LOG_ERROR(ui::UILog(), "Message box: {}", text);
      break;
    case SimpleMessageBoxType::kWarning:
      flags = SDL_MESSAGEBOX_WARNING;
      title = "Warning";
      XRT_LOG_WARN(ui::UILog(), "Message box: {}", text);
      break;
    case SimpleMessageBoxType::kHelp: XRT_LOG_INFO(ui::UILog(), "Message box: {}", text); break;
  }
  if (!ui::HasDisplayForMessageBox()) return false;
  // The null parent lets the box appear before any window exists.
  if (!SDL_ShowSimpleMessageBox(flags, title, text.c_str(), nullptr)) {
    XRT_LOG_WARN(ui::UILog(), "The message box could not be shown: {}", SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace xrt
