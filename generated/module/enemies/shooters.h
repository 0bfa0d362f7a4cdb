#pragma once
// What the shooters of the stage share: the move along the heading and
// speed their animation script hands them, with the scroll of their layer;
// the window they leave by once they have been inside it; the animation
// event that sets the move; the release of their body; and the debris of
// their kill and their blast.

#include <cstdint>

#include "generated/module/enemies/layer_targets.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// Headings from here on stop a shooter.
inline constexpr int32_t kShooterLastHeading = 512;

// One frame's move: speed times the sine of the heading on x and its cosine
// on y, then the frame's scroll change of scroll layer `layer` on x.
inline void StepShooter(const GuestContext& c, gp<ObjectRecord> object, be<int32_t>& x, be<int32_t>& y,
                        uint32_t heading, int32_t speed, uint32_t layer) {
  const uint32_t h = heading & kAngleMask;
  x = AddWrap(x.get(), MulWrap(Sine(c, h), speed));
  y = AddWrap(y.get(), MulWrap(Sine(c, h + 128), speed));
  x = AddWrap(x.get(), GameBlock(object->game_block).layer_step(layer).get());
}

// Inside the window, with the share of the segment offset of the object's
// layer added to x: -32.0 < y < 352.0 and -72.0 < x < 312.0.
inline bool InShooterWindow(gp<ObjectRecord> object, int32_t x, int32_t y) {
  const GameBlock block(object->game_block);
  const int32_t shared_x = AddWrap(x, block.layer_x_offset(static_cast<uint32_t>(LayerIndex(object))).get());
  return AddWrap(y, 0x200000) > 0 && SubWrap(y, 0x200000) < 0x1400000 && AddWrap(shared_x, 0x200000) > -0x280000 &&
         SubWrap(AddWrap(shared_x, 0x200000), 0x400000) < 0x1180000;
}

// The animation event: the heading is stored as it comes, the speed only
// with a heading below 512 (else 0). Always 1.
template <typename W>
uint32_t TakeShooterMove(gp<ObjectRecord> object, int32_t speed, uint32_t heading) {
  const gp<W> w = LayerWork<W>(object);
  w->heading = heading;
  w->speed = static_cast<int32_t>(heading) < kShooterLastHeading ? speed : 0;
  return 1;
}

// The release: the body goes to the release list. A full list leaves it
// switched off, so that it never calls its hit routine on an object that has
// gone; a shooter that never got its work area has nothing to give back.
template <typename W>
void ReleaseShooterBody(GuestContext& c, gp<ObjectRecord> object) {
  const gp<W> w = LayerWork<W>(object);
  if (w) RetireHitEntry(c, gp<HitEntry>(w->body));
}

// The blast sound of a shooter's end.
inline void PlayShooterBlast(GuestContext& c) { c.Call<uint32_t>(sym::PushSoundCommandC, 5u, 91u, 60u, 33u); }

// The end of a shooter without a kill (timed_shooter.cpp): four pieces of
// debris, three kind-4 pieces (the first two thrown off) and a kind-5 one
// about (x, y); the body is switched off.
void BlowUpShooter(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y, uint32_t body);

// Four pieces of debris at (x, y) on `layer`.
inline void SpawnShooterDebris(GuestContext& c, int32_t x, int32_t y, uint32_t layer) {
  CreationWords& spawn = Creation(c);
  for (int i = 0; i < 4; ++i) {
    spawn.x = x;
    spawn.y = y;
    c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, layer);
  }
}

}  // namespace orvane::module
