// Windows side of the base services' host calls.

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <string>

#include "xrt/base/filesystem.h"
#include "xrt/base/per_thread.h"
#include "xrt/base/platform.h"
#include "xrt/base/thread.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
// Older SDK headers lack this flag. Defining it here lets the code build with them, and SleepTimer
// copes at run time with a system that refuses it.
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace xrt {
namespace {

// UTF-8 and UTF-16 both ways; with no flags given, Windows turns a malformed
// sequence into U+FFFD instead of failing.
std::wstring Widen(std::string_view utf8) {
  // The conversion call treats a length of zero as an error, so empty text is answered here.
  if (utf8.empty()) return {};
  // The first call only measures, the second converts. The length is passed explicitly, so no
  // terminating zero is needed or counted: the two bytes C3 A9 give a size of 1.
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                       nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// The same measure-then-convert pair in the other direction; the single unit U+00E9 gives a size
// of 2.
std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

// The system allocates the message, so it is copied and then released with LocalFree. System
// messages usually end in a line break, which is trimmed so that the text fits inside a longer
// one. A code without a message becomes, for example, "error 1234".
std::string ErrorText(DWORD error) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring text = length ? std::wstring(message, length) : std::wstring();
  if (message) LocalFree(message);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
    text.pop_back();
  }
  return text.empty() ? "error " + std::to_string(error) : Narrow(text);
}

// One waitable timer per sleeping thread, closed when the thread ends. A
// high-resolution timer where the system has one, a plain one otherwise.
class SleepTimer {
 public:
  SleepTimer() {
    handle_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                     TIMER_ALL_ACCESS);
    // A system that does not know the high-resolution flag fails the first call, so a plain timer
    // is tried. If that fails too, the handle stays null and Wait returns false.
    if (!handle_) handle_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  }
  ~SleepTimer() {
    if (handle_) CloseHandle(handle_);
  }
  // A copy would close the same handle a second time.
  SleepTimer(const SleepTimer&) = delete;
  SleepTimer& operator=(const SleepTimer&) = delete;

  // Returns false when there is no timer or it could not be set or waited for; the caller then
  // sleeps by other means.
  bool Wait(std::chrono::microseconds duration) {
    if (!handle_) return false;
    LARGE_INTEGER due;
    // A wait of 1500 microseconds becomes -15000.
    due.QuadPart = -static_cast<LONGLONG>(duration.count()) * 10;  // relative, 100 ns units
    if (!SetWaitableTimer(handle_, &due, 0, nullptr, nullptr, FALSE)) return false;
    return WaitForSingleObject(handle_, INFINITE) == WAIT_OBJECT_0;
  }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace

std::string path_to_utf8(const std::filesystem::path& path) { return Narrow(path.native()); }

std::filesystem::path to_path(std::string_view utf8) {
  return std::filesystem::path(Widen(utf8));
}

namespace filesystem {

std::filesystem::path GetExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A path that does not fit is cut off and the returned length equals the buffer size, so only
    // a smaller length proves the path whole. The buffer otherwise doubles, from 260 characters to
    // 520 and so on.
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::filesystem::path GetUserFolder() {
  PWSTR folder = nullptr;
  std::filesystem::path path;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &folder))) {
    path = folder;
  }
  // The folder text has to be released whether or not the call succeeded; a null pointer is
  // allowed here.
  CoTaskMemFree(folder);
  return path;
}

}  // namespace filesystem

namespace thread {

void Sleep(std::chrono::microseconds duration) {
  if (duration.count() <= 0) return;
  // The fallback takes whole milliseconds and rounds up, so a short wait never becomes Sleep(0): 1
  // microsecond gives 1 ms, 1500 give 2 ms.
  if (!base::PerThread<SleepTimer>().Wait(duration)) {
    ::Sleep(static_cast<DWORD>((duration.count() + 999) / 1000));
  }
}

}  // namespace thread

namespace platform {

std::optional<std::string> EnvironmentValue(std::string_view name) {
  const std::wstring wide_name = Widen(name);
  // A size of zero is told apart by the last error alone, so an older "not found" code must not
  // linger from an earlier call.
  SetLastError(ERROR_SUCCESS);
  const DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  // The measured size includes the terminating zero while the second call's length does not, so
  // the resize drops it: "abc" measures 4 and ends at 3.
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
  value.resize(length);
  return Narrow(value);
}

std::string WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path temporary = path;
  temporary += L".tmp";
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return "cannot create " + path_to_utf8(temporary) + ": " + ErrorText(GetLastError());
  }
  std::string failure;
  size_t written = 0;
  while (written < bytes.size()) {
    // WriteFile takes a 32-bit count, so large contents go out in pieces of at most 1 GiB; 2.5 GiB
    // takes at least three calls.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - written, 1u << 30));
    DWORD done = 0;
    if (!WriteFile(file, bytes.data() + written, chunk, &done, nullptr) || done == 0) {
      failure = "cannot write " + path_to_utf8(temporary) + ": " + ErrorText(GetLastError());
      break;
    }
    written += done;
  }
  if (failure.empty() && !FlushFileBuffers(file)) {
    failure = "cannot write " + path_to_utf8(temporary) + " to the disk: " +
              ErrorText(GetLastError());
  }
  // The file was opened without sharing, so it could not be moved or deleted while this handle is
  // open. The close therefore comes before both, on success and on failure.
  CloseHandle(file);
  if (failure.empty() && !MoveFileExW(temporary.c_str(), path.c_str(),
                                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    failure = "cannot replace " + path_to_utf8(path) + ": " + ErrorText(GetLastError());
  }
  if (!failure.empty()) DeleteFileW(temporary.c_str());
  return failure;
}

}  // namespace platform
}  // namespace xrt
