// G2A's body volleys: fans from muzzles fixed to its position. The aimed
// fan jitters about the aim below the body and closes with one dense fan
// when it is stopped; the growing fan gains a bullet a volley until it is
// stopped; the pincer fires two fans from the sides whose aim offsets close
// in; the side fan fires six straight fans from alternating sides.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g2a_sub_tasks.h"
#include "generated/module/composites/unit2a_common_tasks.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g2a_body_volleys {

constexpr int32_t kBelow = 0x100000;  // the aimed fans' muzzle, 16 pixels below the body

// The start words of the four volleys' blocks; the others keep what the
// task memory held.
struct VolleyStart {
  int32_t interval;
  int32_t volleys, volleys_clear;  // the second while the player-state byte is clear
  int32_t fan;
  int32_t kind;
  int32_t speed;
  bool counts_volleys;  // +28 counts the volleys from 0
};
constexpr VolleyStart kAimedFan{
    .interval = 14, .volleys = 6, .volleys_clear = 6, .fan = 13, .kind = 52, .speed = -32, .counts_volleys = false};
constexpr VolleyStart kGrowingFan{
    .interval = 14, .volleys = 6, .volleys_clear = 6, .fan = 1, .kind = 40, .speed = -16, .counts_volleys = false};
constexpr VolleyStart kPincerFan{
    .interval = 16, .volleys = 12, .volleys_clear = 6, .fan = 100, .kind = 19, .speed = -32, .counts_volleys = true};
constexpr VolleyStart kSideFan{
    .interval = 34, .volleys = 6, .volleys_clear = 6, .fan = 5, .kind = 19, .speed = -28, .counts_volleys = true};

uint32_t StartVolley(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, CodeSymbol worker,
                     const VolleyStart& start) {
  return StartSubTask<G2AVolleyBlock>(c, owner, manager, handle, worker, [&](gp<G2AVolleyBlock> b) {
    FillSubTaskCounters(b->schedule, 16, start.interval, PlayerStateSet(c) ? start.volleys : start.volleys_clear);
    // The pincer and the side fan count their volleys from here; a counter
    // left to what the task memory held would pick the side fan's first
    // muzzle at random.
    if (start.counts_volleys) b->counter = 0;
    b->fan = start.fan;
    b->kind = start.kind;
    b->speed = start.speed;
    b->start_speed = start.speed;
  });
}

// Runs one frame of a volley worker: `interval` reloads the countdown from
// the block's interval and the player-state byte.
template <typename Interval, typename Volley>
uint32_t RunVolley(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, Interval&& interval,
                   Volley&& volley) {
  return RunG2AWorker<G2AVolleyBlock>(
      c, owner, manager, handle, ResetG2AVolleySpeed,
      [&](const G2AVolleyBlock& b) { return interval(b.schedule.step_interval.get(), PlayerStateSet(c)); },
      [&](const TaskRun& run, G2AVolleyBlock& b, gp<G2AWorkArea> w) { return volley(run, b, *w); });
}

// The aim from the muzzle below the body, turned toward (which leaves it
// at the aim) and kept in the block.
int32_t AimBelow(GuestContext& c, gp<ObjectRecord> owner, G2AVolleyBlock& b, G2APoint at) {
  const uint32_t aim = SubTaskAim(c, owner, at.x, at.y);
  b.angle = static_cast<int32_t>(aim);
  b.angle = TurnSubTaskAngle(c, aim, b.angle, 4);
  return b.angle;
}

// A jitter of -8 to +8 in steps of 2.
int32_t Jitter(GuestContext& c) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 8u)) * 2 - 8; }

// ---- aimed fan ---------------------------------------------------------------------

uint32_t G2AAimedFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>>) {
  return StartVolley(c, owner, manager, handle, sym::G2AAimedFan, kAimedFan);
}

// An aimed fan of 13 every 15 frames (25 while the player-state byte is
// clear); when stopped, one dense fan in its place, and the task ends.
uint32_t G2AAimedFan(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  return RunVolley(
      c, owner, manager, handle, [](int32_t interval, bool players) { return players ? interval : interval + 10; },
      [&](const TaskRun& run, G2AVolleyBlock& b, const G2AWorkArea& w) -> uint32_t {
        const G2APoint at{w.origin_x, AddWrap(w.origin_y.get(), kBelow)};
        const int32_t angle = AddWrap(AimBelow(c, owner, b, at), Jitter(c));
        const bool players = PlayerStateSet(c);
        if (!SubTaskStopRequested(run)) {
          FireSubTaskFan(c, owner, {b.kind, at.x, at.y, b.speed, angle, b.fan, players ? 24 : 29, -1});
          return 1;
        }
        const int32_t closing = AddWrap(b.fan.get(), 22);
        FireSubTaskFan(c, owner,
                       {b.kind, at.x, at.y, b.speed, angle, players ? closing : closing / 4, players ? 4 : 12, -1});
        return run.End();
      });
}

// ---- growing fan -------------------------------------------------------------------

uint32_t G2AGrowingFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>>) {
  return StartVolley(c, owner, manager, handle, sym::G2AGrowingFan, kGrowingFan);
}

// An aimed fan every 15 frames, a bullet more and a unit faster each time,
// until stopped. Where the library slows it down, every 29 frames while the
// player-state byte is clear.
uint32_t G2AGrowingFan(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  return RunVolley(
      c, owner, manager, handle,
      [](int32_t interval, bool players) {
        return players || !Build().g2a_growing_fan_slows ? interval : MulWrap(2, interval);
      },
      [&](const TaskRun& run, G2AVolleyBlock& b, const G2AWorkArea& w) -> uint32_t {
        const G2APoint at{w.origin_x, AddWrap(w.origin_y.get(), kBelow)};
        const int32_t angle = AddWrap(AimBelow(c, owner, b, at), Jitter(c));
        FireSubTaskFan(c, owner, {b.kind, at.x, at.y, b.speed, angle, b.fan, 12, 2});
        b.fan = AddWrap(b.fan.get(), 1);
        b.speed = SubWrap(b.speed.get(), 1);
        return G2AEndOnStop(run);
      });
}

// ---- pincer fan --------------------------------------------------------------------

constexpr int32_t kPincerClose = 7, kPincerFloor = 4;

uint32_t G2APincerFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>>) {
  return StartVolley(c, owner, manager, handle, sym::G2APincerFan, kPincerFan);
}

// Every 17 frames a fan of 25 from each side muzzle, turned off the aim by
// an offset that closes in by 7 a volley; 12 volleys (6 while the
// player-state byte is clear).
uint32_t G2APincerFan(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  return RunVolley(
      c, owner, manager, handle, [](int32_t interval, bool) { return interval; },
      [&](const TaskRun& run, G2AVolleyBlock& b, const G2AWorkArea& w) -> uint32_t {
        const G2APoint left = G2ASideMuzzle(w, false), right = G2ASideMuzzle(w, true);
        const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, w.origin_x, left.y));
        const int32_t offset = b.fan;
        FireSubTaskFan(c, owner, {b.kind, left.x, left.y, b.speed, AddWrap(aim, offset), 25, 4, 1});
        FireSubTaskFan(c, owner, {b.kind, right.x, right.y, b.speed, SubWrap(aim, offset), 25, 4, 1});
        b.counter = AddWrap(b.counter.get(), 1);
        const int32_t closer = SubWrap(offset, kPincerClose);
        b.fan = closer <= kPincerFloor ? kPincerFloor : closer;
        return CountStep(b.schedule) ? 1 : run.End();
      });
}

// ---- side fan ----------------------------------------------------------------------

uint32_t G2ASideFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>>) {
  return StartVolley(c, owner, manager, handle, sym::G2ASideFan, kSideFan);
}

// Six straight fans from the right and left muzzles in turn, each a bullet
// larger, 2 units faster and 2 frames sooner than the last.
uint32_t G2ASideFan(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  return RunVolley(
      c, owner, manager, handle, [](int32_t interval, bool) { return interval; },
      [&](const TaskRun& run, G2AVolleyBlock& b, const G2AWorkArea& w) -> uint32_t {
        const G2APoint at = G2ASideMuzzle(w, (b.counter.get() & 1) == 0);
        SubTaskAim(c, owner, at.x, at.y);  // only picks the target anew
        const bool players = PlayerStateSet(c);
        FireSubTaskFan(
            c, owner, {b.kind, at.x, at.y, b.speed, 256, players ? b.fan.get() : b.fan.get() / 2, players ? 6 : 12, 1});
        b.counter = AddWrap(b.counter.get(), 1);
        b.fan = AddWrap(b.fan.get(), 1);
        b.speed = SubWrap(b.speed.get(), 2);
        b.schedule.step_interval = SubWrap(b.schedule.step_interval.get(), 2);
        return CountStep(b.schedule) ? 1 : run.End();
      });
}

}  // namespace g2a_body_volleys
}  // namespace

XRT_GUEST_ROUTINE(sym::G2AAimedFanStarter, g2a_body_volleys::G2AAimedFanStarter);
// The common build's aimed fan is its aimed stream (the fourth character's
// without the heavier last bullet).
ORVANE_ROUTINE_VERSIONS(sym::G2AAimedFan, &BuildDescriptor::unit_2_common_tasks, &g2a_body_volleys::G2AAimedFan,
                        &AimedStreamTask, &FourthCharacterAimedStreamTask);
XRT_GUEST_ROUTINE(sym::G2AGrowingFanStarter, g2a_body_volleys::G2AGrowingFanStarter);
XRT_GUEST_ROUTINE(sym::G2AGrowingFan, g2a_body_volleys::G2AGrowingFan);
XRT_GUEST_ROUTINE(sym::G2APincerFanStarter, g2a_body_volleys::G2APincerFanStarter);
XRT_GUEST_ROUTINE(sym::G2APincerFan, g2a_body_volleys::G2APincerFan);
ORVANE_ROUTINE_VERSIONS(sym::G2ASideFanStarter, &BuildDescriptor::unit2a_common_tasks,
                        &g2a_body_volleys::G2ASideFanStarter, &CompositeUnit2AQuickeningColumnStarter);
ORVANE_ROUTINE_VERSIONS(sym::G2ASideFan, &BuildDescriptor::unit2a_common_tasks, &g2a_body_volleys::G2ASideFan,
                        &CompositeUnit2AQuickeningColumnTask);

}  // namespace orvane::module
