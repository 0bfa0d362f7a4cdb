// The game's main: the engine singletons in their fixed order, then the
// root task and the frame loop.

#include "generated/default/crt_calls.h"
#include "generated/default/engine/game_app.h"
#include "xrt/base/logging.h"

namespace orvane::main_image {
namespace {

// What the video set-up copies into its live configuration.
struct VideoRequest {
  be<uint32_t> mode;
  be<float> first;
  be<float> second;
};
XRT_CHECK_SIZE(VideoRequest, 12);

constexpr uint32_t kVideoMode = 1;

}  // namespace

int32_t GameMain(GuestContext& c) {
  {
    StackFrame frame(c.ctx, c.base, sizeof(VideoRequest));
    const gp<VideoRequest> request = frame.Alloc<VideoRequest>();
    request->mode = kVideoMode;
    request->first = c.Data<be<float>>(sym::VideoRequestFirstFloat)->get();
    request->second = c.Data<be<float>>(sym::VideoRequestSecondFloat)->get();
    c.Call(sym::CreateVideoSetup, request);
  }

  gp<GameApp> app = GuestNew<GameApp>(c, sizeof(GameApp));
  if (app) app = c.Call<gp<GameApp>>(sym::GameApp_GameApp, app);
  *c.Data<be_gp<GameApp>>(sym::GameAppPointer) = app;
  if (!app) {
    // Every later singleton registers with the game application's lists.
    XRT_LOG_ERROR(GameLog(), "Out of guest memory for the game application; the game cannot start");
    return 1;
  }

  c.Call(sym::CreateDrawContext, c.Data<be<uint32_t>>(sym::ViewModeWord)->get());
  c.Call(sym::CreatePadManager);
  c.Call(sym::CreateFrameClock);
  c.Call(sym::RunGame);
  return 0;
}

XRT_GUEST_ROUTINE(sym::GameMain, GameMain);

}  // namespace orvane::main_image
