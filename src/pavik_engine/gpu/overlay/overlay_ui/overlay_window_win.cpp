/*
 * Puts a window procedure in front of the game window's own to copy input into the overlay's
 * queue. The window must be found before it can be hooked, and the saved previous procedure both
 * receives every message and marks the hook as installed.
 */
#include <windows.h>

#include "src/pavik_engine/gpu/backend/native_window/native_window.h"
#include "src/pavik_engine/gpu/overlay/overlay_ui/overlay_window.h"

namespace pavik::gpu::overlay {
namespace {

// Message numbers go into the queue unconverted, so the portable constants must equal the Windows
// ones.
static_assert(message::kSetFocus == WM_SETFOCUS && message::kKillFocus == WM_KILLFOCUS &&
              message::kKeyDown == WM_KEYDOWN && message::kKeyUp == WM_KEYUP &&
              message::kChar == WM_CHAR && message::kSysKeyDown == WM_SYSKEYDOWN &&
              message::kSysKeyUp == WM_SYSKEYUP && message::kMouseMove == WM_MOUSEMOVE &&
              message::kLButtonDown == WM_LBUTTONDOWN && message::kLButtonUp == WM_LBUTTONUP &&
              message::kRButtonDown == WM_RBUTTONDOWN && message::kRButtonUp == WM_RBUTTONUP &&
              message::kMButtonDown == WM_MBUTTONDOWN && message::kMButtonUp == WM_MBUTTONUP &&
              message::kMouseWheel == WM_MOUSEWHEEL && message::kMouseHWheel == WM_MOUSEHWHEEL);

HWND g_window = nullptr;
WNDPROC g_previous = nullptr;
OverlayInputQueue* g_queue = nullptr;

// The high bit means held; the low bit is only the toggle state, so 0x0001 gives false.
bool KeyHeld(int virtual_key) { return (GetKeyState(virtual_key) & 0x8000) != 0; }

// Copies the overlay's messages into the queue; every message goes on to
// the window's own procedure, whose result is returned.
LRESULT CALLBACK OverlayWndProc(HWND window, UINT kind, WPARAM wparam, LPARAM lparam) {
  if (g_queue && IsOverlayMessage(kind)) {
    OverlayInputMessage input;
    input.message = kind;
    input.wparam = static_cast<uint64_t>(wparam);
    input.lparam = static_cast<uint64_t>(lparam);
    input.ctrl = KeyHeld(VK_CONTROL);
    input.shift = KeyHeld(VK_SHIFT);
    input.alt = KeyHeld(VK_MENU);
    g_queue->Push(input);
  }
  return CallWindowProcW(g_previous, window, kind, wparam, lparam);
}

}  // namespace

bool FindOverlayWindow() {
  rhi::RenderWindow window = nullptr;
  if (!GetNativeRenderWindow(window)) return false;
  g_window = window;
  return true;
}

void HookOverlayWindow(OverlayInputQueue& queue) {
  // A second hook would save OverlayWndProc as its own predecessor, and each message would then
  // recurse without end.
  if (!g_window || g_previous) return;
  g_queue = &queue;
  g_previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(g_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OverlayWndProc)));
}

void UnhookOverlayWindow() {
  if (!g_window || !g_previous) return;
  // If another procedure was installed on top, restoring ours would cut it off. The saved
  // procedure then stays set, because messages still pass through here.
  if (GetWindowLongPtrW(g_window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&OverlayWndProc)) {
    SetWindowLongPtrW(g_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
    g_previous = nullptr;
  }
}

bool OverlayWindowClientSize(int32_t& width, int32_t& height) {
  RECT client{};
  if (!g_window || !GetClientRect(g_window, &client)) return false;
  width = client.right - client.left;
  height = client.bottom - client.top;
  return true;
}

}  // namespace pavik::gpu::overlay
