/*
 * Takes a title from its entry point to its exit code. StartupEntry hands the image recorded at
 * registration to RunStartup, which works from its own copy of the shared environment. A failed
 * step ends the start-up with the failure code before main is called. The heap has to come before
 * both the initialisers and BuildArguments, which allocates argv from it.
 */
#include "xrt/guestlib/crt/startup.h"

#include <atomic>
#include <mutex>
#include <optional>

#include "xrt/base/logging.h"
#include "xrt/guest/memory_access.h"
#include "xrt/guest/thread_state.h"
#include "xrt/guestlib/crt/allocation.h"
#include "xrt/guestlib/crt/allocator.h"
#include "xrt/guestlib/crt/common.h"
#include "xrt/guestlib/crt/process.h"

namespace xrt::crt {
namespace {

struct Environment {
  std::mutex mutex;
  StartupEnvironment environment;
};

Environment& TheEnvironment() {
  static Environment environment;
  return environment;
}

std::atomic<kit::GuestImage*> g_startup_image{nullptr};

// The heap is the title's first need: initialisers allocate.
bool InitializeTitle(const StartupEnvironment& environment) {
  // An allocator that is already active is kept and init_heap is not called. An empty init_heap is
  // tested for first, because calling an empty std::function throws, and counts as failure.
  if (ActiveAllocator()) return true;
  if (environment.init_heap && environment.init_heap()) return true;
  XRT_LOG_CRITICAL(CrtLog(), "The title has no guest heap; it cannot start");
  return false;
}

void RunInitializers(kit::GuestContext& c, const kit::GuestImage& image) {
  const std::optional<kit::DataSymbol> list = image.FindData(kInitializerListSymbol);
  if (!list) return;
  const uint32_t address = image.Address(*list);
  // The symbol's size is in bytes and an entry is a 4-byte address, so a size of 12 gives 3
  // entries.
  const uint32_t count = image.symbols()[list->index].size / 4;
  for (uint32_t i = 0; i < count; ++i) {
    if (const uint32_t routine = LoadBE<uint32_t>(c.base, address + i * 4)) c.Call(routine);
  }
}

// argv: the pointer array (ended by a null pointer) followed by the texts,
// in one block of the guest heap that lives as long as the title.
std::optional<uint32_t> BuildArguments(kit::GuestContext& c,
                                       const std::vector<std::string>& arguments) {
  // One pointer for each argument plus the closing null. The arguments a and bc need a 12-byte
  // table and 2 + 3 bytes of text, 17 in all, with the first text at block + 12.
  const uint32_t table_size = static_cast<uint32_t>((arguments.size() + 1) * 4);
  uint64_t size = table_size;
  for (const std::string& argument : arguments) size += argument.size() + 1;
  // The sum is 64-bit so that it is tested before being narrowed to Malloc's 32-bit size.
  if (size > UINT32_MAX) return std::nullopt;
  const uint32_t block = Malloc(c, static_cast<uint32_t>(size)).address();
  if (!block) return std::nullopt;
  uint32_t text = block + table_size;
  for (size_t i = 0; i < arguments.size(); ++i) {
    StoreBE<uint32_t>(c.base, block + static_cast<uint32_t>(i * 4), text);
    for (char ch : arguments[i]) StoreBE<uint8_t>(c.base, text++, static_cast<uint8_t>(ch));
    StoreBE<uint8_t>(c.base, text++, 0);
  }
  // The last slot of the table; with no arguments it is the whole table.
  StoreBE<uint32_t>(c.base, block + table_size - 4, 0);
  return block;
}

}  // namespace

void SetStartupEnvironment(StartupEnvironment environment) {
  Environment& held = TheEnvironment();
  std::lock_guard lock(held.mutex);
  held.environment = std::move(environment);
}

kit::GuestImage* StartupImage() { return g_startup_image.load(); }
void SetStartupImage(kit::GuestImage* image) { g_startup_image.store(image); }

uint32_t RunStartup(kit::GuestContext& c, const kit::GuestImage& image) {
  StartupEnvironment environment;
  {
    Environment& held = TheEnvironment();
    std::lock_guard lock(held.mutex);
    // Copied so that the lock is not held while init_heap and guest code run. An environment set
    // meanwhile affects only a later start-up.
    environment = held.environment;
  }
  const std::optional<kit::CodeSymbol> main = image.FindCode(kMainSymbol);
  // A main without an address is refused like an absent one, before the heap or an initialiser is
  // touched.
  if (!main || !image.Address(*main)) {
    XRT_LOG_CRITICAL(CrtLog(), "The image {} has no main; the title cannot start", image.name());
    return kStartupFailedExitCode;
  }
  if (!InitializeTitle(environment)) return kStartupFailedExitCode;
  RunInitializers(c, image);
  const std::optional<uint32_t> argv = BuildArguments(c, environment.arguments);
  if (!argv) {
    XRT_LOG_CRITICAL(CrtLog(), "No guest memory for the command line; the title cannot start");
    return kStartupFailedExitCode;
  }
  const uint32_t argc = static_cast<uint32_t>(environment.arguments.size());
  const uint32_t exit_code = c.Call<uint32_t>(*main, argc, *argv);
  XRT_LOG_INFO(CrtLog(), "main returned {}; running the exit routines", exit_code);
  // Runs on the thread that ran main, which must have a ThreadState. The exit code is already
  // held, so the routines cannot change it.
  RunAtExitRoutines(*runtime::ThreadState::Get());
  return exit_code;
}

void StartupEntry(PPCContext& ctx, uint8_t* base) {
  kit::GuestImage* image = StartupImage();
  if (!image) {
    XRT_LOG_CRITICAL(CrtLog(), "The C runtime start-up ran with no image to start");
    ctx.r3 = kStartupFailedExitCode;
    return;
  }
  kit::GuestContext c{ctx, base, *image};
  ctx.r3 = RunStartup(c, *image);
}

}  // namespace xrt::crt
