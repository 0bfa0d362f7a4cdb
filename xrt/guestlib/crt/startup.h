#pragma once
// The C runtime's start-up: what the title's image runs first on its guest
// main thread. In order it initialises the title (the guest heap, when the
// runtime has not set one up), runs the image's static initialisers from
// the image's own list, builds the command line (argc, argv) and calls the
// image's main; main's result, once the exit routines recorded with atexit
// have run, is the exit code of the main thread. The C runtime keeps its
// per-thread state on the host, and the kernel gives every guest thread its
// thread-local block, so start-up has no thread-local data of its own to
// set up.
//
// Map names of the image whose start-up it is (RegisterCrtRoutines
// registers the start-up when the map has mainCRTStartup):
//   code mainCRTStartup   the start-up itself; the image's entry point
//   data crt_initializers the initialiser list: guest routine addresses, the
//                         map's size giving their number; 0 entries are
//                         skipped
//   code main             the game's main(argc, argv)

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "xrt/kit/guest_image.h"
#include "xrt/kit/routine.h"

namespace xrt::crt {

inline constexpr char kStartupSymbol[] = "mainCRTStartup";
inline constexpr char kInitializerListSymbol[] = "crt_initializers";
inline constexpr char kMainSymbol[] = "main";

// The exit code of a start-up that could not reach main.
inline constexpr uint32_t kStartupFailedExitCode = 255;

// What the runtime hands to the title's start-up.
struct StartupEnvironment {
  // main's argv; argv[0] is the image's path.
  std::vector<std::string> arguments;
  // Sets up the guest heap when none is active; false when it cannot.
  std::function<bool()> init_heap;
};

// Replaces the environment the next start-up runs with.
void SetStartupEnvironment(StartupEnvironment environment);

// The image whose map has the start-up (the title's executable image), or
// null. Set by RegisterCrtRoutines.
kit::GuestImage* StartupImage();
void SetStartupImage(kit::GuestImage* image);

// The start-up of `image` (which must be bound): main's result, or
// kStartupFailedExitCode, with a log line, when the title cannot be
// initialised, the image has no main or the command line has no room.
uint32_t RunStartup(kit::GuestContext& c, const kit::GuestImage& image);

// The start-up's recompiled-function form: RunStartup of StartupImage().
void StartupEntry(PPCContext& ctx, uint8_t* base);

}  // namespace xrt::crt
