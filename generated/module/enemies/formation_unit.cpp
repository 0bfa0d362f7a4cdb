// The formation unit: a small enemy its parent holds in one numbered slot of
// its formation and then lets fly off. Its set-up, its per-frame update
// (end signal, hit flash, motion and screen test), its motion of mode 0 and
// its hit routine; the satellite routines draw it, burst it and move it in
// modes 1 and 2.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/formation_unit.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// Flies a small enemy through two phases: it homes on a slot in its parent's work area, then goes
// free, slowing down and starting further objects while it has shots. Set-up fills the work area
// the other routines share and picks the motion routine by game mode. In mode 0 that motion
// routine only steers, writing heading and speed, and the update turns them into position. The
// parent is looked up again at each use, because it can go before the unit does; the update then
// bursts the unit.
enum FormationState : int32_t { kFormationHeld = 0, kFormationReleased = 10 };

// The words a spawner leaves in the unit's spawn block: parent record, slot,
// launch word, shots.
struct FormationSpawnWords {
  // These bytes only keep the words after them at the offsets that set-up reads, with parent at 12
  // and shots at 24.
  uint8_t spawner_owned_0[12];
  be<uint32_t> parent;
  be<int32_t> slot;
  be<uint32_t> launch;
  be<uint32_t> shots;
  uint8_t spawner_owned_28[16];
};
// The same layout is laid over a record's parameters in set-up and built on the stack in
// FormationReleasedStep, so a change of size or order affects both.
XRT_CHECK_SIZE(FormationSpawnWords, 44);
XRT_CHECK_OFFSET(ObjectRecord, parameters, 120);

constexpr int32_t kFormationStartSpeed = 32, kFormationSlowSpeed = 16, kFormationLeastSpeed = 20;
constexpr int32_t kFormationStartHeading = 256;
// The low-health blink starts below a quarter of the maximum, 1024 / 4 = 256. A held unit at 512
// does not reach it, while a launched one at 192 blinks from its first update.
constexpr int32_t kFormationHitPoints = 1024, kFormationLaunchedHitPoints = 192, kFormationHeldHitPoints = 512;
constexpr int16_t kFormationLossPeriod = 2, kFormationLaunchedLossPeriod = 1, kFormationShotPeriod = 40;
constexpr int32_t kFormationFullAppearance = 36;
constexpr int32_t kFormationDrawOrder = 130;
constexpr int32_t kFormationWord44 = 2;
constexpr int32_t kFormationBox = 12;
constexpr uint32_t kFormationTurnStep = 14;
constexpr int32_t kFormationNearSlot = 32 * kUnit;
constexpr int32_t kFormationSpin = 16;
constexpr uint32_t kFormationShotKind = 212;
constexpr int32_t kFormationShotLowestY = 16 * kUnit;
constexpr uint32_t kFormationBulletKind = 18;
// The mask ignores bit 0, so the blink shows while the frame counter modulo 16 is 0 or 1: two
// frames in every sixteen.
constexpr uint32_t kFormationBlinkFrames = 0xE;
constexpr int32_t kFormationLowestAimedY = 96 * kUnit, kFormationLowestFanY = 48 * kUnit;

gp<FormationUnitWork> FormationWorkOf(uint32_t object) {
  return gp<FormationUnitWork>(gp<ObjectRecord>(object)->work_address);
}

void FormationUnitInit(GuestContext& c, gp<ObjectRecord> object) {
  const uint32_t o = object.address();
  const gp<FormationUnitWork> work(TakeWorkOrLeave(c, object, FormationUnitWork::kSize, sym::FormationUnitInit));
  // Nothing has been registered at this point, so leaving here needs no undoing.
  if (!work) return;
  FormationUnitWork& w = *work;
  w.owner = o;

  const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddCollisionGroup, 1u, 0u));
  w.list_record = entry.address();
  if (entry) {
    // The context is the work area, which FormationUnitHit receives as its last argument.
    entry->context = work.address();
    entry->handler = c.Address(sym::FormationUnitHit);
    entry->enabled = 1;
    const gp<HitShape> node = LayoutCell(entry, 0);
    if (node) {
      node->params.flags = 1;
      node->params.extent_right = kFormationBox;
      node->params.extent_left = kFormationBox;
      node->params.extent_down = kFormationBox;
      node->params.extent_up = kFormationBox;
      // The node holds the address of the x, y pair, not a copy, so the box follows the unit
      // without further writes. The two words must stay adjacent and in this order.
      node->params.position = work.address() + static_cast<uint32_t>(offsetof(FormationUnitWork, x));
    }
  }

  const FormationSpawnWords& spawn = *reinterpret_cast<const FormationSpawnWords*>(object->parameters);
  w.x = object->x.get();
  w.y = object->y.get();
  object->draw_order = kFormationDrawOrder;
  w.move_speed = kFormationStartSpeed;
  w.heading = kFormationStartHeading;
  const gp<ObjectRecord> parent(spawn.parent);
  // A spawn block that names no parent gives the unit none, rather than a
  // work area read through address 0; the unit then ends as when its parent
  // has gone.
  w.parent_work = parent ? parent->work_address.get() : 0;
  // Record and work area are kept as a pair: FormationParentWork accepts the parent only while the
  // record is active and still names this work area.
  w.parent_object = spawn.parent.get();
  w.slot_index = spawn.slot.get();
  // Only the low 16 bits of the launch and shot words are kept, so a launch word of 65536 would
  // count as not launched.
  w.launch = static_cast<uint16_t>(spawn.launch.get());
  w.shots_left = static_cast<uint16_t>(spawn.shots.get());
  w.slow_countdown = kFormationLossPeriod;
  w.slow_period = kFormationLossPeriod;
  w.shot_countdown = kFormationShotPeriod;
  w.shot_period = kFormationShotPeriod;
  w.size_step = 0;
  w.hit_points = kFormationHitPoints;
  w.hit_points_max = kFormationHitPoints;
  w.follow_flag = 1;
  const GameBlock block = GameBlock::Current(c);
  // The mode is fixed for the unit's life here. It selects the motion routine below and later the
  // last bullet in FormationUnitHit.
  w.mode = block->mode.get();

  if (w.launch.get() != 0) {
    // A launched unit skips the held phase: it can be damaged at once, has its full size step and
    // starts in the released state.
    w.follow_flag = 0;
    w.slow_period = kFormationLaunchedLossPeriod;
    w.hit_points = kFormationLaunchedHitPoints;
    w.size_step = kFormationFullAppearance;
    int32_t heading =
        static_cast<int32_t>(c.Call<uint32_t>(sym::AimAtTargetPlayer, o, w.x.get(), w.y.get()) & kAngleMask);
    // The aim is limited to 32 units either side of 256, straight towards lower y. The random
    // spread comes after the limit and adds -64 to 64, so the final heading lies between 160 and
    // 352.
    if (heading < 224) heading = 224;
    if (heading > 288) heading = 288;
    // The seed advances in every mode, even where the heading it spreads is replaced just below.
    const uint32_t seed = AdvanceRandomSeed(c);
    heading += 4 * (static_cast<int32_t>((seed >> 16) % 33) - 16);
    if (static_cast<int32_t>(w.mode.get()) >= 1) {
      // In modes 1 and up the slot's release angle replaces the aim. If the parent has already
      // gone, the aimed heading serves as the base instead. A draw of 0 turns it by -64, a draw of
      // 16 by nothing.
      const uint32_t parent_work = FormationParentWork(w);
      const int32_t release =
          parent_work ? static_cast<int32_t>(FormationSlotOf(parent_work, w)->release_angle.get()) : heading;
      heading = AddWrap(release, 4 * static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 32u)) - 64);
    }
    w.heading = heading;
    w.sat_state = kFormationReleased;
  }
  w.word_44 = kFormationWord44;
  w.word_48 = kFormationWord44;

  switch (w.mode.get()) {
    case 0:
      object->second_update = c.Address(sym::FormationUnitMotion0);
      break;
    case 1:
      object->second_update = c.Address(sym::FormationUnitMotion1);
      break;
    case 2:
      object->second_update = c.Address(sym::FormationUnitMotion2);
      break;
    default:
      break;  // the slot keeps what it held
  }
  object->update = c.Address(sym::FormationUnitUpdate);
  object->draw = c.Address(sym::FormationUnitDraw);
  object->release = c.Address(sym::ReleaseListedEntryR);
}

// Counts a 16-bit countdown down; true when it went below 0 (and is
// reloaded).
bool FormationCountdownDue(be<int16_t>& countdown, uint16_t reload) {
  // The reload happens below 0, not at 0, so a period of n comes due every n + 1 calls: a shot
  // period of 40 means every 41st call, a loss period of 2 every third.
  countdown = static_cast<int16_t>(countdown.get() - 1);
  if (countdown.get() >= 0) return false;
  countdown = static_cast<int16_t>(reload);
  return true;
}

void FormationHeldStep(GuestContext& c, FormationUnitWork& w) {
  // Written on every held step, so a unit enters the released phase with 512 hit points, whatever
  // set-up gave it.
  w.hit_points = kFormationHeldHitPoints;
  const uint32_t parent_work = FormationParentWork(w);
  if (parent_work != 0) {
    const SatelliteSlot& slot = *FormationSlotOf(parent_work, w);
    // The direction is worked out from the slot and the unit's position, and the heading is turned
    // towards it by the turn step instead of being set outright, so the unit curves in.
    const uint32_t direction = c.Call<uint32_t>(sym::AngleStep, slot.x.get(), slot.y.get(), w.x.get(), w.y.get());
    w.heading = static_cast<int32_t>(
        c.Call<uint32_t>(sym::TurnAngleToward, direction, static_cast<uint32_t>(w.heading.get()), kFormationTurnStep));
    const int32_t d = EstimatedDistance(slot.x, slot.y, w.x, w.y);
    // Within 32 units of the slot the speed is halved from 32 to 16.
    w.move_speed = d < kFormationNearSlot ? kFormationSlowSpeed : kFormationStartSpeed;
    // Release clears follow_flag, which opens the unit to damage, and spreads the slot's angle by
    // 3 * (r - 16): a draw of 0 gives -48, 16 gives 0. The released step first runs on the next
    // motion call.
    if (slot.released.get() != 0) {
      const int32_t r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 32u));
      w.sat_state = kFormationReleased;
      w.follow_flag = 0;
      w.heading = AddWrap(static_cast<int32_t>(slot.release_angle.get()), 3 * (r - 16));
    }
  }
  if (w.size_step.get() < kFormationFullAppearance) w.size_step = w.size_step.get() + 1;
}

void FormationReleasedStep(GuestContext& c, FormationUnitWork& w) {
  if (FormationCountdownDue(w.slow_countdown, w.slow_period)) {
    const int32_t speed = SubWrap(w.move_speed, 1);
    // The floor also works upwards: a unit released near its slot at speed 16 goes to 20 at its
    // first loss. One released at 32 gets there after twelve losses.
    w.move_speed = speed <= kFormationLeastSpeed ? kFormationLeastSpeed : speed;
  }
  w.spin = AddWrap(w.spin, kFormationSpin);
  // The order of the tests matters: the shot countdown runs only while shots remain.
  if (w.shots_left.get() == 0 || !FormationCountdownDue(w.shot_countdown, w.shot_period)) return;
  w.shots_left = static_cast<uint16_t>(w.shots_left.get() - 1);
  // At or below 16 units of y the remaining shots are dropped for good, not postponed.
  if (w.y.get() <= kFormationShotLowestY) {
    w.shots_left = 0;
    return;
  }
  StackFrame frame(c.ctx, c.base, sizeof(FormationSpawnWords));
  const gp<FormationSpawnWords> block = frame.Alloc<FormationSpawnWords>();
  block->parent = w.parent_object.get();
  block->slot = w.slot_index.get();
  // A non-zero launch word sends a unit set up from this block straight into the released state.
  // It also inherits the count already reduced above: a unit with 3 shots passes on 2.
  block->launch = 1;
  block->shots = w.shots_left.get();
  c.Call<uint32_t>(sym::StartListedObject, kFormationShotKind, w.x.get(), w.y.get(), block.address());
}

void FormationUnitMotion0(GuestContext& c, uint32_t object) {
  FormationUnitWork& w = *FormationWorkOf(object);
  // A state other than these two leaves heading and speed as they are, and the update keeps the
  // unit flying on them.
  if (w.sat_state.get() == kFormationHeld) {
    FormationHeldStep(c, w);
  } else if (w.sat_state.get() == kFormationReleased) {
    FormationReleasedStep(c, w);
  }
}

bool FormationOnScreen(GuestContext& c, const ObjectRecord& object, const FormationUnitWork& w) {
  // Layers count from 1 in the record and from 0 in the offset lookup; a layer of 0 is treated as
  // the first.
  const int32_t layer = object.scroll_layer.get() - 1;
  const int32_t sx = GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(layer < 0 ? 0 : layer));
  const int32_t top = AddWrap(w.y, 16 * kUnit);
  const int32_t left = AddWrap(AddWrap(w.x, 16 * kUnit), sx);
  // Taken together, the unit counts as on screen while y is above -16 and below 336 units, and x
  // plus the layer offset is above -56 and below 296.
  return top > 0 && SubWrap(top, 32 * kUnit) < 320 * kUnit && left > -40 * kUnit &&
         SubWrap(left, 32 * kUnit) < 280 * kUnit;
}

void FormationUnitUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<FormationUnitWork> work = FormationWorkOf(object.address());
  FormationUnitWork& w = *work;
  // A parent that has gone can no longer hold the unit or signal its end:
  // the unit bursts as at the end signal.
  const uint32_t parent_work = FormationParentWork(w);
  // The test for 0 must come first, since the end signal is read at an offset from the parent's
  // work area. Returning here skips the motion, so the unit bursts where it last stood.
  if (parent_work == 0 || gp<be<uint32_t>>(parent_work + Build().formation_end_signal)->get() != 0) {
    c.Call(sym::FormationUnitBurst, work.address());
    c.Call(sym::EnlistObject, object.address());
    return;
  }

  w.colour = kPartColour;
  const gp<HitEntry> entry(w.list_record);
  if ((TakeHitContactFlags(entry) & kCellHitFlags) != 0) {
    // The count advances only on frames with contact, so under steady fire the flash colour
    // alternates with the plain one.
    w.hit_frames = AddWrap(w.hit_frames, 1);
    if ((w.hit_frames.get() & 1) != 0) w.colour = kHitFlashColour;
  } else if (w.hit_points.get() < w.hit_points_max.get() / 4 &&
             (Word(c, sym::StageFrameCounter).get() & kFormationBlinkFrames) == 0) {
    w.colour = kLowHealthColour;
  }

  // Releases and random spreads can leave the heading outside one turn, so it is masked before
  // use. Adding 128, a quarter turn, makes the second sine a cosine: heading 256 moves the unit
  // along -y.
  const uint32_t h = static_cast<uint32_t>(w.heading.get()) & kAngleMask;
  w.x = AddWrap(w.x, MulWrap(Sine(c, h), w.move_speed.get()));
  w.y = AddWrap(w.y, MulWrap(Sine(c, h + 128), w.move_speed.get()));
  // A pause holds back only the layer's scroll step; the unit's own motion above is still applied.
  if (!ModulePaused(c)) {
    w.x = AddWrap(w.x, static_cast<int32_t>(Word(c, sym::LayerStepCopy, w.scroll_index).get()));
  }

  if (FormationOnScreen(c, *object, w)) {
    w.seen = 1;
  } else if (w.seen.get() != 0) {
    // Only a unit that has been seen is removed, so one that starts outside the screen has time to
    // fly in.
    SetEntryActive(entry, 0);
    c.Call(sym::EnlistObject, object.address());
  }
}

uint32_t FormationUnitHit(GuestContext& c, uint32_t hit_address, uint32_t, uint32_t work_address) {
  const gp<HitRecord> hit(hit_address);
  const gp<FormationUnitWork> work(work_address);
  FormationUnitWork& w = *work;
  const int32_t damage = hit->damage;
  // Counted before any test, so the parent also records hits on a unit that is still protected or
  // already out of hit points.
  CountFormationHit(w, hit, sizeof(HitRecord));
  // A unit already at 0 stops here, so a further hit cannot fire the last bullet or burst it a
  // second time.
  if (w.hit_points.get() <= 0) return 1;
  if (w.follow_flag.get() == 0) w.hit_points = SubWrap(w.hit_points, damage);
  if (w.hit_points.get() > 0) return 1;

  const uint32_t o = w.owner;
  const int32_t x = w.x, y = w.y;
  const uint32_t a = c.Call<uint32_t>(sym::AimAtTargetPlayer, o, x, y);
  const bool state_byte = GameBlock::Current(c)->fire_anywhere != 0;
  // Modes 1 and up fire from y 48 upwards, and fire_anywhere only changes one argument. Mode 0
  // needs both y of at least 96 and fire_anywhere, and derives that argument from height: y 96
  // gives 96 / 8 - 28 = -16.
  if (static_cast<int32_t>(w.mode.get()) >= 1) {
    if (y >= kFormationLowestFanY) {
      c.Call(sym::FireEnemyBullet, o, kFormationBulletKind, x, y, static_cast<uint32_t>(state_byte ? -36 : -41), a, 10u,
             51u, 0u);
    }
  } else if (y >= kFormationLowestAimedY && state_byte) {
    c.Call(sym::FireEnemyBulletVariant5, o, kFormationBulletKind, x, y, static_cast<uint32_t>((y >> 16) / 8 - 28), a,
           2u, 4u, 0u);
  }
  c.Call(sym::FormationUnitBurst, work.address());
  c.Call(sym::EnlistObject, o);
  // 0 is returned only for the hit that destroys the unit; the other paths return 1.
  return 0;
}

}  // namespace

void CountFormationHit(const FormationUnitWork& w, gp<HitRecord> hit, uint32_t copied) {
  constexpr uint32_t kDamageTotal = 15368;
  constexpr uint32_t kLastHit = 15372;
  const uint32_t parent_work = FormationParentWork(w);
  // Once the parent has gone its work area may belong to another object, so nothing is written.
  if (parent_work == 0) return;
  be<int32_t>& total = *gp<be<int32_t>>(parent_work + kDamageTotal);
  total = AddWrap(total, hit->damage);
  // The copy starts directly after the four-byte total. The caller must pass a length that the hit
  // record really holds.
  std::memmove(xrt::kit::HostOf(parent_work + kLastHit), hit.get(), copied);
}

XRT_GUEST_ROUTINE(sym::FormationUnitInit, FormationUnitInit);
XRT_GUEST_ROUTINE(sym::FormationUnitUpdate, FormationUnitUpdate);
XRT_GUEST_ROUTINE(sym::FormationUnitMotion0, FormationUnitMotion0);
// The libraries of the common build fire the unit's last bullet inline and
// break it up in their own way.
ORVANE_ROUTINE_VERSIONS(sym::FormationUnitHit, &BuildDescriptor::formation_unit_hit, &FormationUnitHit,
                        &CommonFormationUnitHit);

}  // namespace orvane::module
