// The showpiece unit's set-up: its work area, filled from the object record
// and its spawn parameters, and the unit's routines in the record's slots.
#include <cstring>

#include "generated/module/enemies/showpiece.h"

namespace orvane::module {
namespace {
namespace showpiece_set_up {

constexpr int32_t kDrawOrder = 130;
constexpr uint32_t kFrames = 16;

uint32_t Parameter(gp<ObjectRecord> object, uint32_t n) { return SpawnParameter(object, n).get(); }

void SetUpShowpieceUnit(GuestContext& c, gp<ObjectRecord> object) {
  // Without a work area there is no unit: the object lists itself for removal.
  if (c.Call<uint32_t>(sym::AllocWorkBlocks, object, kShowpieceWorkSize, c.Address(sym::SetUpShowpieceUnit)) == 0) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  const gp<ShowpieceWorkArea> w = ShowpieceWorkOf(object);
  std::memset(w.get(), 0, kShowpieceWorkSize);
  w->layer = 1;

  w->object = object.address();
  w->x = object->x.get();
  w->y = object->y.get();
  w->target_x = static_cast<int32_t>(Parameter(object, 6));
  w->target_y = static_cast<int32_t>(Parameter(object, 7));
  w->speed = 0;
  w->heading = 0;
  w->state = 0;
  w->countdown = 0;
  w->tick = 1;
  w->tick_reload = 1;
  // The start frame comes from the spawn data: it is taken as one of the 16
  // frames, so that it always names a body sprite and an afterimage offset.
  w->frame = static_cast<int32_t>(Parameter(object, 4) % kFrames);
  w->fade_a = static_cast<int32_t>(Parameter(object, 3));
  w->axis = 256;
  w->frame_count = Word(c, sym::StageFrameCounter).get();
  w->body_alpha = 255;
  w->grey = 128;

  object->draw_order = kDrawOrder;
  Word(c, sym::ShowpieceInstance) = object.address();

  object->update = c.Address(sym::UpdateShowpieceUnit);
  object->draw = c.Address(sym::DrawShowpieceUnit);
  object->release = c.Address(sym::ForgetShowpieceUnit);
}

}  // namespace showpiece_set_up
}  // namespace

void SetUpShowpieceUnit(GuestContext& c, gp<ObjectRecord> object) { showpiece_set_up::SetUpShowpieceUnit(c, object); }

}  // namespace orvane::module
