// Composite enemy G5B's object launches: the offset launch sequence, six
// bursts that each start an object of listed type 211 with its entry of the
// launch tables (the first two bursts also fire aimed bullets from the
// entry's point), and the triple launches, volleys of three objects of type
// 210 fanned around a middle that closes in on the base direction volley by
// volley until the owner asks the step to stop.
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g5b_steps.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/enemies/unit_c.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g5b_object_launches {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// ---- the offset launch sequence ------------------------------------------------

struct OffsetLaunchBlock {
  G5BStepHead schedule;
  be<int32_t> entry;           // +24: the burst's entry of the tables
  be<int32_t> firing_bursts;   // +28: bursts that still fire bullets
  be<int32_t> last_direction;  // +32
  uint8_t unused_36[8];
  be<int32_t> word_b, word_b_reload;  // +44, +48
  be<int32_t> word_c, word_c_reload;  // +52, +56
  be<int32_t> kind;                   // +60
  be<int32_t> speed, speed_reload;    // +64, +68
};
XRT_CHECK_OFFSET(OffsetLaunchBlock, entry, 24);
XRT_CHECK_OFFSET(OffsetLaunchBlock, word_b, 44);
XRT_CHECK_OFFSET(OffsetLaunchBlock, kind, 60);
XRT_CHECK_SIZE(OffsetLaunchBlock, 72);

// The parameter block of a launched object.
struct OffsetLaunchObject {
  uint8_t unused_0[12];
  be<uint32_t> owner;              // +12
  be<int32_t> offset_x, offset_y;  // +16, +20
  be<int32_t> byte_value;          // +24
  be<int32_t> word_value;          // +28
  uint8_t unused_32[12];
};
XRT_CHECK_OFFSET(OffsetLaunchObject, owner, 12);
XRT_CHECK_OFFSET(OffsetLaunchObject, word_value, 28);
XRT_CHECK_SIZE(OffsetLaunchObject, kSpawnParameterBytes);

constexpr uint32_t kOffsetLaunchEntries = 6;
constexpr uint32_t kOffsetLaunchType = 211;

struct LaunchEntry {
  int32_t offset_x, offset_y;
  int32_t byte_value, word_value;
};
LaunchEntry EntryOf(const GuestContext& c, uint32_t i) {
  const gp<be<int32_t>> offsets(c.Address(sym::OffsetLaunchOffsets) + 8 * i);
  return {offsets[0].get(), offsets[1].get(), *gp<int8_t>(c.Address(sym::OffsetLaunchBytes) + i),
          gp<be<int16_t>>(c.Address(sym::OffsetLaunchWords) + 2 * i)->get()};
}

void LaunchOffsetObject(GuestContext& c, gp<ObjectRecord> owner, int32_t x, int32_t y, const LaunchEntry& e) {
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(OffsetLaunchObject));
  const gp<OffsetLaunchObject> p = frame.Alloc<OffsetLaunchObject>();
  p->owner = owner.address();
  p->offset_x = e.offset_x;
  p->offset_y = e.offset_y;
  p->byte_value = e.byte_value;
  p->word_value = e.word_value;
  c.Call(sym::StartListedObject, kOffsetLaunchType, x, y, p.address());
}

// A shot of the sequence: aimed bullets from the entry's point while the
// first bursts last, and at each burst's first shot the burst's object.
uint32_t OffsetLaunchShot(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, OffsetLaunchBlock& b,
                          const G2AWorkArea& w, G5BFire fire) {
  G5BStepHead& s = b.schedule;
  const G2APoint enemy = G5BBody(w);
  const uint32_t i = static_cast<uint32_t>(b.entry.get());
  const LaunchEntry e = EntryOf(c, i);
  const G2APoint at{AddWrap(enemy.x, e.offset_x), AddWrap(enemy.y, e.offset_y)};
  const int32_t direction = G5BAim(c, owner, at);
  b.last_direction = direction;
  if (b.firing_bursts.get() != 0) {
    fire(c, owner, b.kind.get(), at, b.speed.get(), direction, b.word_b.get(), b.word_c.get(), 0);
    b.speed = AddWrap(b.speed.get(), 20);
    b.word_b = AddWrap(b.word_b.get(), 6);
    b.word_c = AddWrap(b.word_c.get(), 6);
  }
  if (G5BFirstShot(s)) LaunchOffsetObject(c, owner, enemy.x, enemy.y, e);
  if (CountStep(s)) return 1;
  b.firing_bursts = b.firing_bursts.get() - 1 > 0 ? b.firing_bursts.get() - 1 : 0;
  b.entry = static_cast<int32_t>(i + 1);
  if (i + 1 == kOffsetLaunchEntries) return run.End();
  return 1;
}

// ---- the triple launches -------------------------------------------------------

// The two launches' blocks differ only in their size.
template <uint32_t Size>
struct TripleLaunchBlockOf {
  G5BStepHead schedule;  // +16: non-zero once the volleys have begun, +20 its value
  be<int32_t> side;      // +24
  uint8_t unused_28[8];
  be<int32_t> base;  // +36
  uint8_t unused_40[4];
  be<int32_t> spread;  // +44
  uint8_t unused_48[Size - 48];
};
using TripleLaunchBlock = TripleLaunchBlockOf<104>;
using WideTripleLaunchBlock = TripleLaunchBlockOf<108>;
XRT_CHECK_OFFSET(TripleLaunchBlock, side, 24);
XRT_CHECK_OFFSET(TripleLaunchBlock, base, 36);
XRT_CHECK_OFFSET(TripleLaunchBlock, spread, 44);
XRT_CHECK_SIZE(TripleLaunchBlock, 104);
XRT_CHECK_SIZE(WideTripleLaunchBlock, 108);

// The parameter block of a launched object.
struct TripleLaunchObject {
  uint8_t unused_0[12];
  be<int32_t> value;      // +12
  be<int32_t> direction;  // +16
  be<uint32_t> owner;     // +20
  uint8_t unused_24[20];
};
XRT_CHECK_OFFSET(TripleLaunchObject, direction, 16);
XRT_CHECK_SIZE(TripleLaunchObject, kSpawnParameterBytes);

constexpr uint32_t kTripleLaunchType = 210;
constexpr int32_t kLaunchSide = 0x3C0000;  // 60 pixels either side
constexpr int32_t kLaunchRow = -0x200000;  // 32 pixels up
constexpr int32_t kSpreadStep = 4, kLeastSpread = 16;

// What the two launches differ in.
struct TripleLaunch {
  int32_t value;  // handed to the objects
  int32_t fan_step;
  int32_t (*interval)(int32_t reload, bool mode);
};

// A volley: three objects from the side's launch point, fanned around a
// middle that lies `spread` off the base on the side's hand.
template <typename Block>
uint32_t TripleLaunchVolley(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, Block& b, const G2AWorkArea& w,
                            const TripleLaunch& launch) {
  const bool side0 = b.side.get() == 0;
  const G2APoint at{side0 ? AddWrap(w.origin_x.get(), kLaunchSide) : SubWrap(w.origin_x.get(), kLaunchSide),
                    AddWrap(w.origin_y.get(), kLaunchRow)};
  const int32_t middle = AddWrap(b.base.get(), side0 ? SubWrap(0, b.spread.get()) : b.spread.get());
  for (const int32_t turn : {0, launch.fan_step, -launch.fan_step}) {
    xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(TripleLaunchObject));
    const gp<TripleLaunchObject> p = frame.Alloc<TripleLaunchObject>();
    p->value = launch.value;
    p->direction = AddWrap(middle, turn);
    p->owner = owner.address();
    c.Call(sym::StartListedObject, kTripleLaunchType, at.x, at.y, p.address());
  }
  const int32_t spread = SubWrap(b.spread.get(), kSpreadStep);
  b.spread = spread <= kLeastSpread ? kLeastSpread : spread;
  if (SubTaskStopRequested(run)) return run.End();
  return 1;
}

// The wait runs out once: the volleys then go on until the owner asks the
// step to stop.
template <typename Block>
uint32_t RunTripleLaunch(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                         const TripleLaunch& launch) {
  const gp<ObjectRecord> owner(object);
  return RunG5BStep<Block>(
      c, object, manager, handle, [](Block&) {},
      [&](const Block& b) { return launch.interval(b.schedule.step_interval.get(), StepPlayerStateSet(c)); },
      [&](const TaskRun& run, Block& b, gp<G2AWorkArea> w) {
        return TripleLaunchVolley(c, owner, run, b, *w, launch);
      });
}

constexpr TripleLaunch kTripleLaunch{16, 48,
                                     [](int32_t reload, bool mode) { return mode ? reload : MulWrap(reload, 2); }};
constexpr TripleLaunch kWideTripleLaunch{32, 64,
                                         [](int32_t reload, bool mode) { return mode ? reload : AddWrap(reload, 10); }};

template <typename Block>
void FillLaunch(Block& b, uint32_t parameters, int32_t wait, int32_t pause, int32_t interval, int32_t value,
                int32_t spread) {
  FillSubTaskCounters(b.schedule, pause, interval, value);
  b.schedule.wait = wait;
  b.side = G5BParameter(parameters, 0);
  b.base = 256;
  b.spread = spread;
}

uint32_t StartOffsetLaunchG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t) {
  return StartG5BStep<OffsetLaunchBlock>(c, object, manager, handle, sym::OffsetLaunchG5BWorker,
                                         [](OffsetLaunchBlock& b) {
                                           FillSubTaskCounters(b.schedule, 16, 16, 2);
                                           b.entry = 0;
                                           b.firing_bursts = 2;
                                           b.word_b_reload = 11;
                                           b.word_c_reload = 4;
                                           b.kind = 19;
                                           b.speed_reload = -4;
                                         });
}
uint32_t RunOffsetLaunch(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, G5BFire fire) {
  const gp<ObjectRecord> owner(object);
  return RunG5BStep<OffsetLaunchBlock>(
      c, object, manager, handle,
      [](OffsetLaunchBlock& b) {
        // Each burst starts its words afresh; bullet word B starts two higher
        // every burst.
        b.word_b = b.word_b_reload.get();
        b.speed = b.speed_reload.get();
        b.word_c = b.word_c_reload.get();
        b.word_b_reload = AddWrap(b.word_b_reload.get(), 2);
      },
      kG2AStepInterval,
      [&](const TaskRun& run, OffsetLaunchBlock& b, gp<G2AWorkArea> w) {
        return OffsetLaunchShot(c, owner, run, b, *w, fire);
      });
}
uint32_t OffsetLaunchG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunOffsetLaunch(c, object, manager, handle, &FireG5B);
}
// The other libraries' copy takes its bullets from the pool directly; the
// values settled for it are the base library's: the same kinds, words and
// launches.
uint32_t CommonOffsetLaunchG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunOffsetLaunch(c, object, manager, handle, &FireG5BFromPool);
}

uint32_t StartTripleLaunchG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                              uint32_t parameters) {
  return StartG5BStep<TripleLaunchBlock>(c, object, manager, handle, sym::TripleLaunchG5BWorker,
                                         [&](TripleLaunchBlock& b) {
                                           FillLaunch(b, parameters, 0, 16, 32, 10, 64);
                                           G5BRandomValue(c);  // a draw the starter keeps nowhere we read
                                         });
}
uint32_t TripleLaunchG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunTripleLaunch<TripleLaunchBlock>(c, object, manager, handle, kTripleLaunch);
}

uint32_t StartWideTripleLaunchG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                  uint32_t parameters) {
  const bool mode = PlayerStateSet(c);
  return StartG5BStep<WideTripleLaunchBlock>(c, object, manager, handle, sym::WideTripleLaunchG5BWorker,
                                             [&](WideTripleLaunchBlock& b) {
                                               if (mode) {
                                                 FillLaunch(b, parameters, 0, 16, 16, 10, 64);
                                               } else {
                                                 FillLaunch(b, parameters, 15, 32, 32, 5, 96);
                                               }
                                               G5BRandomValue(c);  // a draw the starter keeps nowhere we read
                                             });
}
uint32_t WideTripleLaunchG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunTripleLaunch<WideTripleLaunchBlock>(c, object, manager, handle, kWideTripleLaunch);
}

}  // namespace g5b_object_launches
}  // namespace

XRT_GUEST_ROUTINE(sym::StartOffsetLaunchG5B, g5b_object_launches::StartOffsetLaunchG5B);
ORVANE_ROUTINE_VERSIONS(sym::OffsetLaunchG5BWorker, &BuildDescriptor::step_worker_copies,
                        &g5b_object_launches::OffsetLaunchG5BWorker, &g5b_object_launches::CommonOffsetLaunchG5BWorker);
XRT_GUEST_ROUTINE(sym::StartTripleLaunchG5B, g5b_object_launches::StartTripleLaunchG5B);
XRT_GUEST_ROUTINE(sym::TripleLaunchG5BWorker, g5b_object_launches::TripleLaunchG5BWorker);
XRT_GUEST_ROUTINE(sym::StartWideTripleLaunchG5B, g5b_object_launches::StartWideTripleLaunchG5B);
XRT_GUEST_ROUTINE(sym::WideTripleLaunchG5BWorker, g5b_object_launches::WideTripleLaunchG5BWorker);

}  // namespace orvane::module
