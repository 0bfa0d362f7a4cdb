/*
 * Gives the calling thread a name through the platform's own call, cutting or widening the text to
 * what that call takes.
 */
#include "src/pavik_engine/gpu/backend/render_thread/thread_description.h"

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace pavik::gpu::render_thread {

void NameCurrentThread(std::string_view name) {
#ifdef _WIN32
  // Looked up at run time: older systems lack the call.
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const auto set = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (set == nullptr) return;
  const std::wstring wide(name.begin(), name.end());
  set(GetCurrentThread(), wide.c_str());
#else
  // Linux allows 16 bytes with the terminator and rejects longer names outright, so the name is
  // cut first.
  const std::string text(name.substr(0, 15));
  pthread_setname_np(pthread_self(), text.c_str());
#endif
}

}  // namespace pavik::gpu::render_thread
