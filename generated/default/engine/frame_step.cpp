// The game application's frame step as a float, for code that reaches it
// through a routine pointer.

#include "generated/default/engine/game_app.h"

namespace orvane::main_image {
namespace {

float FrameStepAsFloat(GuestContext& c) { return FrameStepOf(TheGameApp(c)); }

}  // namespace

XRT_GUEST_ROUTINE(sym::FrameStepAsFloat, FrameStepAsFloat);

}  // namespace orvane::main_image
