// Launcher file operations on Windows. Files are opened through their literal
// paths ("\\?\C:\..."), so that the system never rewrites a name on the way
// (no device names such as CON, no dropped trailing dots), and then handed to
// the C runtime as FILE streams.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "src/launcher/launcher_dialog/host_file.h"

namespace orvane::launcher::host {
namespace {

namespace fs = std::filesystem;

std::wstring LiteralPath(const fs::path& path) {
  std::error_code ec;
  fs::path full = fs::absolute(path, ec);
  if (ec) full = path;
  std::wstring text = full.make_preferred().wstring();
  if (text.rfind(L"\\\\?\\", 0) == 0) return text;
  if (text.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + text.substr(2);
  return L"\\\\?\\" + text;
}

// Hands a system handle to the C runtime; the stream owns it afterwards.
File Stream(HANDLE handle, int flags, const char* mode) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  File file(_fdopen(fd, mode));
  if (!file) _close(fd);
  return file;
}

File Create(const fs::path& path, DWORD flags, std::error_code* error) {
  HANDLE handle = CreateFileW(LiteralPath(path).c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *error = std::error_code(static_cast<int>(GetLastError()), std::system_category());
    return nullptr;
  }
  File file = Stream(handle, _O_WRONLY, "wb");
  if (!file) *error = std::make_error_code(std::errc::io_error);
  return file;
}

}  // namespace

File OpenForReading(const fs::path& path) {
  HANDLE handle = CreateFileW(LiteralPath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return Stream(handle, _O_RDONLY, "rb");
}

File OpenForWriting(const fs::path& path) {
  std::error_code ignored;
  return Create(path, 0, &ignored);
}

File CreateForWriting(const fs::path& path, std::error_code* error) {
  if (IsLink(path)) {
    *error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return nullptr;
  }
  // With FILE_FLAG_OPEN_REPARSE_POINT a link that appears meanwhile is
  // replaced itself, never followed.
  return Create(path, FILE_FLAG_OPEN_REPARSE_POINT, error);
}

bool SeekTo(std::FILE* file, uint64_t offset) {
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
}

uint64_t FileSize(std::FILE* file) {
  const __int64 size = _filelengthi64(_fileno(file));
  return size > 0 ? static_cast<uint64_t>(size) : 0;
}

bool IsLink(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(LiteralPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

fs::path HostName(std::string_view disc_name) {
  if (disc_name.empty()) return {};
  const int length = static_cast<int>(disc_name.size());
  const int size = MultiByteToWideChar(CP_ACP, 0, disc_name.data(), length, nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, disc_name.data(), length, wide.data(), size);
  return fs::path(wide);
}

std::string ReplaceWithFile(const fs::path& from, const fs::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
    return {};
  }
  return std::system_category().message(static_cast<int>(GetLastError()));
}

}  // namespace orvane::launcher::host
