#pragma once
// What the object types that ride one scroll layer share beside the layer
// types' shared routines (enemies/layer_targets.h: the work area that
// enlists its object without room, the screen point, the killer's words):
// carrying a position along with its layer, a script started from an init,
// the scripted heading and speed, and the step along a heading.

#include <cstdint>

#include "generated/module/enemies/layer_targets.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// The start layer of an object: its 1-based spawn layer as an index.
inline uint32_t StartLayer(gp<ObjectRecord> object) { return static_cast<uint32_t>(LayerIndex(object)); }

// Carries (x, y) along with layer k by the game block's own layer words (not
// the frame's copies that ApplyLayerScroll reads): the layer's drift (not
// while paused), less its displacement.
inline void RideGameBlockLayer(const GuestContext& c, const GameBlock& game, uint32_t layer, be<int32_t>& x,
                               be<int32_t>& y) {
  const int32_t drift = ModulePaused(c) ? 0 : game.layer_step(layer).get();
  x = SubWrap(AddWrap(x, drift), game.layer_x(layer));
  y = SubWrap(y, game.layer_y(layer));
}

// Starts the object's script from its init: the script event routine, the
// running word, and the script's first step at once, so that its register
// words are set before the init goes on.
inline void StartScriptNow(GuestContext& c, gp<ObjectRecord> object, CodeSymbol event) {
  object->script_step = c.Address(event);
  object->script_running = 1;
  object->script_word = 0;
  c.Call<uint32_t>(sym::ScriptInterpreter, object);
}

// The heading and speed of a script frame (its flags and value words): a
// flags word of 512 or more (signed) stops the object.
inline void SetCourseOfFrame(be<int32_t>& heading, be<int32_t>& speed, uint32_t value, uint32_t flags) {
  heading = static_cast<int32_t>(flags);
  speed = heading < 512 ? static_cast<int32_t>(value) : 0;
}

// One frame's movement along `heading` (its low 9 bits) at `speed`: x takes
// the sine, y the cosine; the products keep their low 32 bits.
struct CourseStep {
  int32_t x, y;
};
inline CourseStep StepAlong(const GuestContext& c, int32_t heading, int32_t speed) {
  const auto a = static_cast<uint32_t>(heading) & kAngleMask;
  return {MulWrap(Sine(c, a), speed), MulWrap(Sine(c, a + 128), speed)};
}

}  // namespace orvane::module
