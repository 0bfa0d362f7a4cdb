/*
 * Ends the program on abort and keeps the guest routines that atexit records until the title
 * exits. Abort goes through a replaceable handler held in an atomic, while Atexit and
 * RunAtExitRoutines share one mutex-guarded list used as a stack.
 */
#include "xrt/guestlib/crt/process.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "xrt/base/logging.h"
#include "xrt/guest/code_space.h"
#include "xrt/guestlib/crt/common.h"

namespace xrt::crt {
namespace {

void ExitNow(int exit_code) { std::_Exit(exit_code); }

std::atomic<ExitHandler> g_exit_handler{&ExitNow};

struct ExitRoutines {
  std::mutex mutex;
  std::vector<uint32_t> routines;
};

ExitRoutines& Recorded() {
  static ExitRoutines recorded;
  return recorded;
}

}  // namespace

ExitHandler SetExitHandler(ExitHandler handler) {
  return g_exit_handler.exchange(handler ? handler : &ExitNow);
}

void Abort(GuestContext&) {
  XRT_LOG_CRITICAL(CrtLog(), "Guest code called abort; the program ends with exit code {}",
                   kAbortExitCode);
  // The default handler calls std::_Exit, which need not flush open streams, so logs and stdio are
  // flushed before it runs.
  spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& logger) { logger->flush(); });
  std::fflush(nullptr);
  g_exit_handler.load()(kAbortExitCode);
  throw runtime::GuestThreadStop{0};
}

void AbortEntry(PPCContext& ctx, uint8_t* base) {
  GuestContext c{ctx, base, CrtImage()};
  Abort(c);
}

int32_t Atexit(GuestContext&, uint32_t routine) {
  if (routine == 0) {
    XRT_LOG_WARN(CrtLog(), "atexit with a null routine; not recorded");
    return -1;
  }
  ExitRoutines& recorded = Recorded();
  std::lock_guard lock(recorded.mutex);
  recorded.routines.push_back(routine);
  return 0;
}

void RunAtExitRoutines(runtime::ThreadState& thread) {
  ExitRoutines& recorded = Recorded();
  for (;;) {
    uint32_t routine = 0;
    {
      // The lock covers only the pop, not the guest call, since a routine may itself call atexit
      // and take this mutex. With A then B recorded, B runs first; if B records C, C runs before
      // A.
      std::lock_guard lock(recorded.mutex);
      if (recorded.routines.empty()) return;
      routine = recorded.routines.back();
      recorded.routines.pop_back();
    }
    try {
      runtime::HostToGuestCall(thread, routine, {});
    } catch (const runtime::GuestThreadStop&) {
      XRT_LOG_ERROR(CrtLog(), "Exit routine {:08X} stopped; running the remaining ones", routine);
    }
  }
}

}  // namespace xrt::crt
