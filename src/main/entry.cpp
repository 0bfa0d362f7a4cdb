#include "src/main/entry.h"

#include <memory>

#include "src/main/orvane_app.h"
#include "src/main/program_settings.h"
#include "xrt/base/cvar.h"
#include "xrt/base/logging.h"
#include "xrt/ui/headless_windowed_app_context.h"
#include "xrt/ui/sdl_windowed_app_context.h"

namespace orvane {
namespace {

// The plain start gives every run the SDL context and ends a run whose SDL
// video can't start with exit code 1. The shader tool modes show nothing,
// so they run on a context without windows and never start SDL video: they
// run on a machine without a display too (the launcher's child runs among
// them). They are asked for on the command line or in the
// environment. Every other run gets the SDL context, or nothing when SDL
// video can't start (the reason is logged).
std::unique_ptr<xrt::ui::WindowedAppContext> CreateUIContext() {
  if (ShaderToolModeAsked()) return std::make_unique<xrt::ui::HeadlessWindowedAppContext>();
  auto context = std::make_unique<xrt::ui::SDLWindowedAppContext>();
  if (!context->Initialize()) return nullptr;
  return context;
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments, const PlatformUIThread& platform) {
  std::vector<const char*> argv;
  argv.reserve(arguments.size());
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  const std::vector<std::string> positional =
      xrt::cvar::Init(static_cast<int>(argv.size()), argv.data());
  xrt::cvar::ApplyEnvironment();
  xrt::InitLoggingEarly();

  int exit_code = 1;
  {
    const std::unique_ptr<xrt::ui::WindowedAppContext> context = CreateUIContext();
    if (!context) return 1;
    if (!platform.initialize()) return 1;

    std::unique_ptr<xrt::XrtApp> app = GetAppFactory()(*context);
    app->set_positional_options(
        xrt::ui::PairPositionalOptions(app->positional_option_names(), positional));
    exit_code = app->OnInitialize() ? context->RunMainMessageLoop() : 1;
    app->app_context().ExecutePendingFunctionsFromUIThread(false);
    app->OnDestroy();
    app.reset();
  }
  platform.uninitialize();
  return exit_code;
}

}  // namespace orvane
