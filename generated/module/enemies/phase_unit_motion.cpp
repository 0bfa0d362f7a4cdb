// The phase unit's motion: the stand-alone task that its composite main
// task installs runs the entry step (wait for the entry flight to end, then
// start the point-to-point motion), and the part-layout dispatcher makes the
// unit's move every pass: the unit and its part offset move and scroll, the
// position history shifts, the animations advance, the unit fades, turns and
// publishes its position.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/part_layout_b.h"
#include "generated/module/enemies/phase_unit.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/task_manager.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace phase_unit_motion {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The entry step's block in the stand-alone record's task memory.
struct EntryBlock {
  be<int32_t> state;  // 0 flying in, 1 waiting, 2 done
  be<int32_t> countdown;
};
constexpr int32_t kEntryWait = 16;

constexpr int32_t kFadeStep = 4;
constexpr int32_t kFullFade = 255;
constexpr int32_t kFadingCode = 9;  // attack codes from here on fade the unit out
constexpr int32_t kSlowDown = 2;
constexpr uint32_t kFacingStep = 2;
constexpr uint32_t kFacingMask = 1023;
constexpr int32_t kMaxTargetFacing = 255;

// The animation words of the composite units' common code: which record
// advances, its reload and the frame it wraps at.
enum AnimationWord : uint32_t { kAnimationIndex, kAnimationReload, kAnimationLimit };
constexpr uint32_t kAnimationRecords = 2;  // the attack record and the body's counter

uint32_t StepPhaseUnitMotion(GuestContext& c, gp<ObjectRecord> object, uint32_t, gp<MainTaskRecord> record) {
  const gp<PhaseUnitWork> w = PhaseUnitOf(object);
  const uint32_t descriptor = record.address() + static_cast<uint32_t>(offsetof(MainTaskRecord, memory));
  // A record that holds its block keeps it. Without task memory the entry
  // step waits; the unit still moves.
  c.Call<uint32_t>(sym::AllocTaskMemoryUnits, descriptor, 0u);
  if (record->memory.address.get() != 0) {
    EntryBlock& b = *gp<EntryBlock>(record->memory.address.get());
    switch (b.state.get()) {
      case 0:
        if (w->speed.get() <= 0) {
          b.state = 1;
          b.countdown = kEntryWait;
        }
        break;
      case 1:
        b.countdown = SubWrap(b.countdown.get(), 1);
        if (b.countdown.get() < 0) {
          w->move_speed = 1;
          b.state = 2;
        }
        break;
      default:
        break;
    }
  }
  c.Call(sym::CompositePartDispatcher, w.address());
  return 1;
}

void Advance(const GuestContext& c, be<int32_t>& x, be<int32_t>& y, int32_t speed, int32_t angle) {
  const uint32_t a = static_cast<uint32_t>(angle);
  x = AddWrap(x.get(), MulWrap(speed, Sine(c, a)));
  y = AddWrap(y.get(), MulWrap(speed, Sine(c, a + 128)));
}

int32_t SlowDown(int32_t speed) { return speed > kSlowDown ? speed - kSlowDown : 0; }

// Turns the 10-bit facing toward the target by the facing step, the short
// way round; a difference of 512 or more turns downward.
int32_t TurnFacing(int32_t facing, int32_t target) {
  const uint32_t now = static_cast<uint32_t>(facing), to = static_cast<uint32_t>(target);
  const uint32_t diff = (to - now) & kFacingMask;
  if (diff == 0) return facing;
  if (diff < 512) return diff <= kFacingStep ? target : static_cast<int32_t>((now + kFacingStep) & kFacingMask);
  return 1024 - diff <= kFacingStep ? target : static_cast<int32_t>((now - kFacingStep) & kFacingMask);
}

void MovePhaseUnit(GuestContext& c, gp<PhaseUnitWork> work) {
  PhaseUnitWork& w = *work;
  if (w.speed.get() != 0) Advance(c, w.x, w.y, w.speed, w.angle);
  if (w.part_speed.get() != 0) Advance(c, w.part_offset_x, w.part_offset_y, w.part_speed, w.part_angle);

  // The unit scrolls with its layer; a layer number the block hasn't
  // doesn't scroll.
  int32_t scroll = 0;
  const uint32_t layer = static_cast<uint32_t>(w.scroll_layer.get());
  if (Word(c, sym::ModulePauseWord).get() == 0 && layer < GameBlock::kLayers) {
    scroll = GameBlock::Current(c).layer_step(layer).get();
  }
  w.x = AddWrap(w.x.get(), scroll);
  for (PhaseUnitPosition& p : w.history) p.x = AddWrap(p.x.get(), scroll);
  std::memmove(&w.history[1], &w.history[0], sizeof(PhaseUnitPosition) * (PhaseUnitWork::kHistory - 1));
  w.history[0].x = w.x.get();
  w.history[0].y = w.y.get();

  const uint32_t index = Word(c, sym::PhaseUnitAnimationWords, kAnimationIndex);
  if (index < kAnimationRecords) {
    PhaseUnitAttack& r = *PhaseUnitAnimationRecord(work, index);
    r.countdown = SubWrap(r.countdown.get(), 1);
    if (r.countdown.get() < 0) {
      r.countdown = static_cast<int32_t>(Word(c, sym::PhaseUnitAnimationWords, kAnimationReload).get());
      r.cycle = AddWrap(r.cycle.get(), 1);
      if (r.cycle.get() >= static_cast<int32_t>(Word(c, sym::PhaseUnitAnimationWords, kAnimationLimit).get())) {
        r.cycle = 0;
      }
    }
  }

  PhaseUnitAttack& attack = w.attack;
  const int32_t code = attack.code;
  w.fade = code < kFadingCode ? std::min(AddWrap(w.fade.get(), kFadeStep), kFullFade)
                              : std::max(SubWrap(w.fade.get(), kFadeStep), 0);
  if (code == 0 || code == 2 || code == 7) {
    attack.countdown = SubWrap(attack.countdown.get(), 1);
    if (attack.countdown.get() < 0) {
      attack.countdown = 2;
      attack.reload = 2;
      attack.cycle = AddWrap(attack.cycle.get(), 1);
      if (attack.cycle.get() >= (code == 0 ? 16 : 8)) attack.cycle = 0;
    }
  }

  w.speed = SlowDown(w.speed);
  w.part_speed = SlowDown(w.part_speed);
  if (w.part_follows.get() != 0) {
    w.part_offset_x = AddWrap(w.part_offset_x.get(), SubWrap(w.history[1].x.get(), w.history[2].x.get()));
    w.part_offset_y = AddWrap(w.part_offset_y.get(), SubWrap(w.history[1].y.get(), w.history[2].y.get()));
  }

  if (w.target_facing.get() != 0) {
    if (w.target_facing.get() > kMaxTargetFacing) w.target_facing = kMaxTargetFacing;
    w.facing = TurnFacing(w.facing, w.target_facing);
    Word(c, sym::PhaseUnitPositionWords, 0) = static_cast<uint32_t>(w.x.get());
    Word(c, sym::PhaseUnitPositionWords, 1) = static_cast<uint32_t>(w.y.get());
  } else {
    Word(c, sym::PhaseUnitPositionWords, 2) = static_cast<uint32_t>(w.x.get());
    Word(c, sym::PhaseUnitPositionWords, 3) = static_cast<uint32_t>(w.y.get());
  }
}

// ---- The point-to-point motion --------------------------------------------
//
// The volleys and the attack cycle send the unit to a point on its
// stand-alone record. The move ramps up and down as the composite bodies'
// approach does (table index clamped to the table's 16 entries, target x in
// layer coordinates, speed at most 28), but it moves the unit with its own
// point-to-point words (+16 speed, +20 heading) and lays it out with the
// unit's own dispatcher: the composite bodies' layout would write their
// trail, particle ring and level over the unit's history, items and past the
// end of its 13,276-byte work area. On arrival the record goes back to the
// unit's stand-alone step, which holds the unit there.

constexpr int32_t kPointMoveMaxSpeed = 28;
constexpr uint32_t kPointMoveTurnStep = 4;
constexpr uint32_t kPointMoveAimedWithin = 64;

// One pass of the unit's own motion: along its point-to-point speed and
// heading, then the unit's move.
void StepUnitAlongPointMove(GuestContext& c, gp<PhaseUnitWork> work) {
  PhaseUnitWork& w = *work;
  Advance(c, w.x, w.y, w.move_speed, w.move_heading);
  c.Call(sym::CompositePartDispatcher, work.address());
}

// The target x in the unit's coordinates; a layer number the block hasn't
// has no offset, as it has no scroll.
int32_t PointMoveTargetX(const GuestContext& c, const PhaseUnitWork& w, const LayoutApproachB& m) {
  const uint32_t layer = static_cast<uint32_t>(w.scroll_layer.get());
  return layer < GameBlock::kLayers ? SubWrap(m.target_x.get(), PartLayoutLayerOffset(c, w.scroll_layer.get()))
                                    : m.target_x.get();
}

uint32_t MoveToPointStep(GuestContext& c, gp<ObjectRecord> object, gp<TaskManager> manager,
                         gp<MainTaskRecord> record);

// Without its block (the task memory is full) the starter writes nothing
// and stays the record's routine, so the move is tried again next pass.
uint32_t MoveToPointTask(GuestContext& c, gp<ObjectRecord> object, gp<TaskManager>, gp<MainTaskRecord> record,
                         gp<be<int32_t>> parameters) {
  const gp<LayoutApproachB> block = MotionMemory<LayoutApproachB>(c, record, sizeof(LayoutApproachB));
  if (!block) return 1;
  LayoutApproachB& m = *block;
  PhaseUnitWork& w = *PhaseUnitOf(object);
  FillApproach(c, m, sym::ApproachTableB, parameters);
  if (w.move_speed.get() == 0) w.move_speed = 1;
  const int32_t tx = PointMoveTargetX(c, w, m);
  m.half_distance = EstimatedDistance(tx, m.target_y.get(), w.x.get(), w.y.get()) / 2;
  w.move_heading = static_cast<int32_t>(c.Call<uint32_t>(sym::AngleStep, tx, m.target_y.get(), w.x.get(), w.y.get()));
  return InstallMotion(c, record, sym::MoveToPointStep);
}

uint32_t MoveToPointStep(GuestContext& c, gp<ObjectRecord> object, gp<TaskManager> manager,
                         gp<MainTaskRecord> record) {
  const gp<LayoutApproachB> block = MotionMemory<LayoutApproachB>(c, record, 0);
  const gp<PhaseUnitWork> work = PhaseUnitOf(object);
  StepUnitAlongPointMove(c, work);
  if (!block) return 1;
  LayoutApproachB& m = *block;
  PhaseUnitWork& w = *work;
  const int32_t tx = PointMoveTargetX(c, w, m), ty = m.target_y.get();
  const int32_t d = EstimatedDistance(tx, ty, w.x.get(), w.y.get());
  const bool arrived = ApproachSpeedFrame(w.move_speed, m, d, kPointMoveMaxSpeed, [&] {
    const uint32_t to = c.Call<uint32_t>(sym::AngleStep, tx, ty, w.x.get(), w.y.get());
    const uint32_t heading =
        c.Call<uint32_t>(sym::TurnAngleToward, to, static_cast<uint32_t>(w.move_heading.get()), kPointMoveTurnStep);
    w.move_heading = static_cast<int32_t>(heading);
    const uint32_t off = (to - heading) & 511u;
    return (off > 256 ? 512 - off : off) < kPointMoveAimedWithin;
  });
  if (!arrived) return 1;
  w.move_speed = 0;
  RestartMotion(c, manager, sym::CompositeStandAloneTask, [](gp<be<int32_t>>) {});
  return 1;
}

// The composite units' stand-alone task in the phase unit's version: the
// unit's motion step, with the stand-alone record.
uint32_t CompositeStandAloneTask(GuestContext& c, uint32_t object, uint32_t manager, uint32_t record, uint32_t) {
  return c.Call<uint32_t>(sym::StepPhaseUnitMotion, object, manager, record);
}

// The composite units' part-layout dispatcher in the phase unit's version:
// the unit's move.
void CompositePartDispatcher(GuestContext& c, uint32_t work) { c.Call(sym::MovePhaseUnit, work); }

}  // namespace phase_unit_motion
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::CompositeStandAloneTask, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &phase_unit_motion::CompositeStandAloneTask);
ORVANE_ROUTINE_VERSIONS(sym::CompositePartDispatcher, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &phase_unit_motion::CompositePartDispatcher);
ORVANE_ROUTINE_VERSIONS(sym::StepPhaseUnitMotion, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &phase_unit_motion::StepPhaseUnitMotion);
ORVANE_ROUTINE_VERSIONS(sym::MovePhaseUnit, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &phase_unit_motion::MovePhaseUnit);
ORVANE_ROUTINE_VERSIONS(sym::MoveToPointTask, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &phase_unit_motion::MoveToPointTask);
ORVANE_ROUTINE_VERSIONS(sym::MoveToPointStep, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &phase_unit_motion::MoveToPointStep);

}  // namespace orvane::module
