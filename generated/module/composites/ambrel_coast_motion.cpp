// The third character's coasting motion of the first composite unit, run on
// its stand-alone task record: the starter holds the speed to at most 32,
// then every frame the speed falls by one down to 0 while the unit moves
// and its parts are laid out, so it coasts to a stop. They are that
// character's versions of the unit's cruise and run at the cruise's symbols
// (composite_body_moves.cpp).
#include "generated/module/composites/ambrel_coast_motion.h"

#include "generated/module/composites/part_layout_a.h"
#include "generated/module/objects/task_manager.h"

namespace orvane::module {
namespace {
namespace ambrel_coast_motion {

constexpr uint32_t kCoastBlockBytes = 56;  // neither routine reads it
constexpr int32_t kCoastTopSpeed = 32;

}  // namespace ambrel_coast_motion
}  // namespace

using namespace ambrel_coast_motion;

uint32_t AmbrelStartCoastTask(GuestContext& c, gp<ObjectRecord> object, gp<TaskManager>, gp<MainTaskRecord> record) {
  const gp<PartLayoutArea> w = PartLayoutAreaOf(object);
  MotionMemory<uint8_t>(c, record, kCoastBlockBytes);
  // Negative speeds stay: the unit keeps moving backwards.
  if (w->speed.get() >= kCoastTopSpeed) w->speed = kCoastTopSpeed;
  return InstallMotion(c, record, sym::AmbrelCoastTask);
}

uint32_t AmbrelCoastTask(GuestContext& c, gp<ObjectRecord> object, gp<TaskManager>, gp<MainTaskRecord> record) {
  const gp<PartLayoutArea> w = PartLayoutAreaOf(object);
  MotionMemory<uint8_t>(c, record, 0);
  // The speed falls before the move, so a unit held at 32 moves with 31 in
  // its first frame and stands still from its 32nd, as one started at 10
  // moves with 9 first.
  if (w->speed.get() > 0) w->speed = w->speed.get() - 1;
  c.Call(sym::MoveAndLayOutParts, w.address());
  return 1;
}

}  // namespace orvane::module
