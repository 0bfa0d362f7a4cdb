/*
 * Finds the game window by walking the top-level windows with EnumWindows, whose LPARAM carries
 * the address of a local HWND into the FindGameWindow callback. The render window here is the bare
 * HWND, and both getters repeat the search on every call.
 */
#include <cwchar>

#include "src/pavik_engine/gpu/backend/native_window/native_window.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"

namespace pavik::gpu {
namespace {

HWND FindGameWindowHandle() {
  HWND found = nullptr;
  EnumWindows(&FindGameWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

BOOL CALLBACK FindGameWindow(HWND window, LPARAM found) {
  HWND& result = *reinterpret_cast<HWND*>(found);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId() || !IsWindowVisible(window) || GetWindow(window, GW_OWNER) != nullptr) {
    return TRUE;
  }
  wchar_t name[32] = {};
  GetClassNameW(window, name, 32);
  // Returning FALSE ends the walk, so a match replaces a fallback noted earlier and no later
  // window can replace the match.
  if (std::wcscmp(name, L"SDL_app") == 0) {
    result = window;
    return FALSE;
  }
  if (result == nullptr) result = window;
  return TRUE;
}

bool GetNativeRenderWindow(rhi::RenderWindow& window) {
  window = FindGameWindowHandle();
  if (window == nullptr) {
    PAVIK_LOG_ERROR("No game window yet");
    return false;
  }
  return true;
}

bool GetNativeRenderWindowSize(int32_t& width, int32_t& height) {
  const HWND window = FindGameWindowHandle();
  RECT rect = {};
  if (window == nullptr || !GetClientRect(window, &rect)) return false;
  width = rect.right - rect.left;
  height = rect.bottom - rect.top;
  return true;
}

}  // namespace pavik::gpu
