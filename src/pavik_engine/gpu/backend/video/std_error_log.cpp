#include "src/pavik_engine/gpu/backend/video/std_error_log.h"

#include <cstdio>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#include <share.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "src/pavik_engine/gpu/guest/pavik_log.h"

namespace pavik::gpu {

namespace {

#if defined(_WIN32)
constexpr const char* kNullDevice = "NUL";

FILE* OpenShared(const std::filesystem::path& path) { return _wfsopen(path.c_str(), L"w", _SH_DENYNO); }
int Duplicate(int from, int to) { return _dup2(from, to); }
int Descriptor(FILE* file) { return _fileno(file); }
#else
constexpr const char* kNullDevice = "/dev/null";

FILE* OpenShared(const std::filesystem::path& path) { return std::fopen(path.c_str(), "w"); }
int Duplicate(int from, int to) { return dup2(from, to); }
int Descriptor(FILE* file) { return fileno(file); }
#endif

}  // namespace

bool StdErrorAttached() {
#if defined(_WIN32)
  const int descriptor = _fileno(stderr);
  return descriptor >= 0 && _get_osfhandle(descriptor) >= 0;
#else
  return fcntl(STDERR_FILENO, F_GETFD) != -1;
#endif
}

bool RedirectStdErrorTo(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // Standard error gets a descriptor of its own first, which the log file's
  // then replaces.
  if (std::freopen(kNullDevice, "w", stderr) == nullptr) return false;
  FILE* log = OpenShared(folder / "rhi_stderr.log");
  if (log == nullptr) return false;
  const bool redirected = Duplicate(Descriptor(log), Descriptor(stderr)) != -1;
  std::fclose(log);
  if (redirected) std::setvbuf(stderr, nullptr, _IONBF, 0);
  return redirected;
}

// The shell's summary of the device creation puts the "logs" folder beside
// the executable; the device creation's own account names the folder "logs"
// alone, which is the working folder. The device creation's own account
// holds: the folder is "logs" in the working folder.
void RedirectStdErrorWhenDetached() {
  if (StdErrorAttached()) return;
  if (RedirectStdErrorTo("logs")) PAVIK_LOG_INFO("rhi's error messages go to logs/rhi_stderr.log");
}

}  // namespace pavik::gpu
