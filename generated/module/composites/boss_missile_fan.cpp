// The boss's missile fan volley: every volley launches one missile (a listed
// object of type 194) from a muzzle at one side of the boss, its heading
// scattered around the launch direction, and fires one or two bullets from
// the centre muzzle along the aim latched at the first volley. The variant
// the caller picks (0 to 4) moves the side muzzle, goes to every missile and
// picks the bullets' spreads. The task ends after its volleys.
#include <algorithm>
#include <cstdint>

#include "generated/module/composites/boss_patterns.h"
#include "generated/module/composites/sub_task_model.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace boss_missile_fan {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr uint32_t kMissileType = 194;
constexpr int32_t kNearSide = 0x140000, kFarSide = 0x240000;  // 20.0 for odd variants, 36.0 for even
constexpr int32_t kSideMuzzleRise = 0x2C0000;                 // 44.0
constexpr int32_t kCentreMuzzleRise = 0x440000;               // 68.0
constexpr int32_t kLowPlayerY = 0xF00000;                     // 240.0
constexpr int32_t kNoAim = 256;
constexpr int32_t kLastVariant = 4;

struct MissileFanRecord {
  be<int32_t> variant;  // +0: 0 to 4
  G2CSchedule frame;    // +4 .. +24: volleys left, volley count
  be<int32_t> unused_28, unused_32;
  be<int32_t> launch;       // +36: the missiles' mean heading
  be<int32_t> kind;         // +40
  be<int32_t> term;         // +44: grows a step every volley
  be<int32_t> missile_add;  // +48: added to the level word for the missiles
  be<int32_t> aim;          // +52: latched at the first volley
  be<int32_t> side;         // +56: +1 or -1
  be<int32_t> spread;       // +60: the launch direction's angle from straight up
};
XRT_CHECK_OFFSET(MissileFanRecord, frame, 4);
XRT_CHECK_OFFSET(MissileFanRecord, launch, 36);
XRT_CHECK_OFFSET(MissileFanRecord, aim, 52);
XRT_CHECK_SIZE(MissileFanRecord, 64);

// The block each missile gets; the words its type doesn't take stay 0.
struct MissileInit {
  be<int32_t> unset_0[3];
  be<int32_t> variant;  // +12
  be<int32_t> heading;  // +16
  be<int32_t> speed;    // +20: the level word, less 4, plus the record's addend
  be<uint32_t> owner;   // +24
  be<int32_t> unset_28[4];
};
XRT_CHECK_OFFSET(MissileInit, variant, 12);
XRT_CHECK_OFFSET(MissileInit, owner, 24);
XRT_CHECK_SIZE(MissileInit, kSpawnParameterBytes);

// The launch direction: up and out to the record's side, or straight out
// along it while the target player is low on the screen.
int32_t LaunchDirection(GuestContext& c, gp<ObjectRecord> owner, const MissileFanRecord& r) {
  int32_t launch = SubWrap(-256, MulWrap(r.spread.get(), r.side.get())) & 511;
  xrt::kit::StackFrame frame(c.ctx, c.base, 8);
  const gp<be<int32_t>> target = frame.Alloc<be<int32_t>>(2);
  const bool found =
      c.Call<uint32_t>(sym::GetTargetPlayerPosition, owner.address(), target.address(), (target + 1).address()) != 0;
  if (found && target[1].get() >= kLowPlayerY) launch = (SubWrap(-2, r.side.get()) & 3) * 128;
  return launch;
}

uint32_t MissileFanVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> parameters) {
  return StartBossPattern<MissileFanRecord>(c, owner, manager, handle, sym::MissileFanVolleyWorker,
                                            [&](MissileFanRecord& r) {
                                              const bool set = BossPlayersSet(c);
                                              r.variant = parameters[2].get();
                                              StartBossFrame(r.frame, {0, set ? 12 : 32, 4, 2, parameters[0].get()});
                                              r.unused_28 = 4;
                                              r.unused_32 = 3;
                                              r.kind = 19;
                                              r.term = set ? -20 : -36;
                                              r.missile_add = 0;
                                              r.aim = kNoAim;
                                              r.side = BossSideOf(parameters[1].get());
                                              r.spread = set ? 80 : 112;
                                              r.launch = LaunchDirection(c, owner, r);
                                            });
}

void FireCentre(GuestContext& c, gp<ObjectRecord> owner, const MissileFanRecord& r, int32_t x, int32_t y, int32_t term,
                int32_t ways, int32_t spacing) {
  FireBossBullet(c, owner, r.kind.get(), x, y, term, r.aim.get(), ways, spacing, 0);
}

void MissileVolley(GuestContext& c, gp<ObjectRecord> owner, MissileFanRecord& r) {
  const int32_t r16 = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u));
  const int32_t heading = AddWrap(r.launch.get(), MulWrap(4, r16 - 8));
  const G2COrigin p = BossReferencePoint(owner);
  const int32_t v = r.variant.get();
  const int32_t side = (v & 1) != 0 ? kNearSide : kFarSide;
  WithParameterBlock(
      c, kSpawnParameterBytes,
      [&](gp<be<int32_t>> words) {
        MissileInit& init = *gp<MissileInit>(words.address());
        init.variant = v;
        init.heading = heading;
        const int32_t level = static_cast<int32_t>(Word(c, sym::EmitterShotSpeed).get());
        init.speed = SubWrap(AddWrap(r.missile_add.get(), level), 4);
        init.owner = owner.address();
      },
      [&](gp<be<int32_t>> words) {
        return c.Call<uint32_t>(sym::StartListedObject, kMissileType, AddWrap(p.x, MulWrap(r.side.get(), side)),
                                SubWrap(p.y, kSideMuzzleRise), words.address());
      });

  const int32_t cy = SubWrap(p.y, kCentreMuzzleRise);
  const int32_t a = BossAim(c, owner, p.x, cy);
  if (r.frame.steps_left.get() == r.frame.steps.get()) r.aim = a;
  // Variants past the last fire nothing; the term still grows.
  const bool fires = v >= 0 && v <= kLastVariant;
  const bool second = r.frame.steps_left.get() % 2 == 0;
  if (BossPlayersSet(c)) {
    if (fires) FireCentre(c, owner, r, p.x, cy, r.term.get(), v + 3, 64);
    r.term = std::min(AddWrap(r.term.get(), 2), 24);
    if (fires && second) FireCentre(c, owner, r, p.x, cy, AddWrap(r.term.get(), 8), v + 4, 64);
  } else {
    if (fires) FireCentre(c, owner, r, p.x, cy, r.term.get(), v + 1, 104);
    r.term = std::min(AddWrap(r.term.get(), 1), 16);
    if (fires && second) FireCentre(c, owner, r, p.x, cy, AddWrap(r.term.get(), 4), v + 2, 104);
  }
}

uint32_t MissileFanVolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return RunBossPattern<MissileFanRecord>(
      c, owner, manager, handle, [&](const TaskRun& run, MissileFanRecord& r) -> uint32_t {
        const BossFrameStep step = BossCountdownFrame(
            r.frame, r.frame.step_interval.get(), [&] { r.aim = kNoAim; }, [&] { MissileVolley(c, owner, r); });
        if (step == BossFrameStep::kVolleyOver) run.End();
        return 1;
      });
}

}  // namespace boss_missile_fan
}  // namespace

XRT_GUEST_ROUTINE(sym::MissileFanVolleyStarter, boss_missile_fan::MissileFanVolleyStarter);
XRT_GUEST_ROUTINE(sym::MissileFanVolleyWorker, boss_missile_fan::MissileFanVolleyWorker);

}  // namespace orvane::module
