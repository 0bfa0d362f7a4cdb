// Effect bursts from the large composite's limbs. Each shot of a burst takes
// its limb from a short index table of the game's data and adds satellite
// entries of type 14 at the limb's position: the first form one along a
// sweeping direction and one along the burst's aim, the second form one
// aimed entry with a random word. Three bursts, then the task ends.
#include "generated/module/build/build_descriptor.h"
#include "generated/module/composites/mounted_attacks.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/module_image.h"
#include "generated/module/tasks/large_composite.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace part_table_effects {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The schedule both forms keep at the head of their records.
struct EffectSchedule {
  be<int32_t> mode;             // +0: the caller's mode
  be<int32_t> pause_countdown;  // +4
  be<int32_t> pause;            // +8
  be<int32_t> shot_countdown;   // +12
  be<int32_t> interval;         // +16
  be<int32_t> shots_left;       // +20: 0 between bursts
  be<int32_t> shots;            // +24
  be<int32_t> growth;           // +28: added to +24 after each burst
  be<int32_t> bursts_left;      // +32
  be<int32_t> unused_36;
  be<int32_t> aim;  // +40: the burst's aim
};
XRT_CHECK_OFFSET(EffectSchedule, bursts_left, 32);
XRT_CHECK_SIZE(EffectSchedule, 44);

struct SweepEffectBlock {
  EffectSchedule s;
  be<int32_t> sweep;       // +44: one sign step off the aim before each pair
  be<int32_t> aimed_word;  // +48
  be<int32_t> sweep_word;  // +52: falls shot by shot, never reset
  be<int32_t> burst_word;  // +56: cleared at each burst end
  be<int32_t> sign;        // +60
  be<int32_t> x_offset;    // +64
  uint8_t unused_68[4];
  be<int32_t> unused_72;
  be<uint32_t> table;  // +76
};
XRT_CHECK_OFFSET(SweepEffectBlock, sweep, 44);
XRT_CHECK_OFFSET(SweepEffectBlock, sign, 60);
XRT_CHECK_OFFSET(SweepEffectBlock, table, 76);
XRT_CHECK_SIZE(SweepEffectBlock, 80);

struct AimedEffectBlock {
  EffectSchedule s;
  uint8_t unused_44[4];
  be<int32_t> burst_word;  // +48: cleared at each burst end
  be<int32_t> unused_52;
  be<int32_t> x_offset;  // +56
  uint8_t unused_60[4];
  be<int32_t> unused_64;
  be<uint32_t> table;  // +68
};
XRT_CHECK_OFFSET(AimedEffectBlock, burst_word, 48);
XRT_CHECK_OFFSET(AimedEffectBlock, x_offset, 56);
XRT_CHECK_OFFSET(AimedEffectBlock, table, 68);
XRT_CHECK_SIZE(AimedEffectBlock, 72);

constexpr int32_t kLateStartMode = 11;
constexpr uint32_t kEntryType = 14;
constexpr uint32_t kEntryWordA = 130;
constexpr uint32_t kSweepEntryWord = 18, kAimedEntryWord = 19;

void FillEffectSchedule(EffectSchedule& s, int32_t mode, int32_t pause, int32_t shots) {
  s.mode = mode;
  s.pause_countdown = mode == kLateStartMode ? pause : 0;
  s.pause = pause;
  s.shot_countdown = 4;
  s.interval = 2;
  s.shots_left = 0;
  s.shots = shots;
  s.growth = 0;
  s.bursts_left = 3;
  s.unused_36 = 256;
}

// The limb a shot leaves from: the table's entry for the shot's place in its
// burst. The table is the game's data; an entry that names no limb of the
// work area gives no position (false).
bool ShotLimb(gp<ObjectRecord> owner, const EffectSchedule& s, uint32_t table, int32_t x_offset, int32_t& x,
              int32_t& y) {
  const int32_t k = SubWrap(s.shots.get(), s.shots_left.get());
  const uint32_t j = gp<be<uint32_t>>(table)[static_cast<uint32_t>(k)].get();
  if (j >= LargeComposite::kLimbs) return false;
  const gp<LimbRecord> limb = LargeComposite::Of(owner).limb(j);
  x = AddWrap(limb->x.get(), x_offset);
  y = limb->y.get();
  return true;
}

// Counts the shot; after the burst's last one the burst word is cleared and
// the task ends after its last burst.
void CountShot(const TaskRun& run, EffectSchedule& s, be<int32_t>& burst_word) {
  s.shots_left = SubWrap(s.shots_left.get(), 1);
  if (s.shots_left.get() >= 1) return;
  s.shots_left = 0;
  burst_word = 0;
  s.bursts_left = SubWrap(s.bursts_left.get(), 1);
  s.shots = AddWrap(s.shots.get(), s.growth.get());
  if (s.bursts_left.get() < 1) run.End();
}

// The pause between bursts; true while it runs (the frame is spent).
bool BurstPause(EffectSchedule& s) {
  if (s.shots_left.get() != 0) return false;
  if (CountDown(s.pause_countdown)) {
    s.pause_countdown = s.pause.get();
    s.shots_left = s.shots.get();
  }
  return true;
}

void AddEntry(GuestContext& c, gp<ObjectRecord> owner, int32_t x, int32_t y, int32_t direction, int32_t word,
              int32_t last) {
  c.Call(sym::StartSatellite, owner.address(), kEntryType, x, y, kEntryWordA, direction, word, last);
}

uint32_t SweepEffectFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, SweepEffectBlock& b) {
  EffectSchedule& s = b.s;
  if (BurstPause(s)) return 1;
  if (!CountDown(s.shot_countdown)) return 1;
  s.shot_countdown = s.interval.get();
  c.Call<uint32_t>(sym::RandomInt, 64u);  // drawn and not used
  int32_t x = 0, y = 0;
  if (ShotLimb(owner, s, b.table.get(), b.x_offset.get(), x, y)) {
    if (s.shots_left.get() == s.shots.get()) {
      const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
      s.aim = aim;
      b.sweep = aim;
    }
    // One build other than the base one is said to take the set byte's
    // direction and word steps here whatever the player-state byte holds,
    // but no library is named for it (the first character's normal module's
    // firing routines never read the byte, yet this worker adds entries to
    // the owner's effect ring rather than firing, and that library carries
    // it at no known address): every library steps by the byte.
    const bool set = PlayerStateSet(c);
    b.sweep = AddWrap(b.sweep.get(), set ? MulWrap(5, b.sign.get()) : b.sign.get());
    AddEntry(c, owner, x, y, b.sweep.get(), b.sweep_word.get(), kSweepEntryWord);
    b.sweep_word = SubWrap(b.sweep_word.get(), set ? 2 : 1);
    AddEntry(c, owner, x, y, s.aim.get(), b.aimed_word.get(), kAimedEntryWord);
  }
  CountShot(run, s, b.burst_word);
  return 1;
}

uint32_t AimedEffectFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, AimedEffectBlock& b) {
  EffectSchedule& s = b.s;
  if (BurstPause(s)) return 1;
  if (!CountDown(s.shot_countdown)) return 1;
  s.shot_countdown = s.interval.get();
  c.Call<uint32_t>(sym::RandomInt, 64u);  // drawn and not used
  int32_t x = 0, y = 0;
  const bool limb = ShotLimb(owner, s, b.table.get(), b.x_offset.get(), x, y);
  if (limb && s.shots_left.get() == s.shots.get()) s.aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
  // The entry's random word is drawn even for a shot without a limb, so the
  // draws that follow stay the same.
  const int32_t r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 4u));
  if (limb) {
    const int32_t level = static_cast<int32_t>(Word(c, sym::EmitterShotSpeed).get());
    AddEntry(c, owner, x, y, s.aim.get(), SubWrap(r, level), s.mode.get());
  }
  CountShot(run, s, b.burst_word);
  return 1;
}

}  // namespace part_table_effects
}  // namespace

using namespace part_table_effects;

uint32_t PartTableEffectStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                uint32_t parameters) {
  return StartQuietSubTask<SweepEffectBlock>(
      c, gp<ObjectRecord>(object), manager, handle, sym::PartTableEffectWorker, [&](SweepEffectBlock& b) {
        const bool set = PlayerStateSet(c);
        const bool other_side = StarterParameter(parameters, 1) != 0;
        FillEffectSchedule(b.s, StarterParameter(parameters, 0), set ? 8 : 16, set ? 4 : 3);
        // The burst's aim words are taken at its first shot; they start at 0
        // so that a burst whose first shot names no limb still reads a known
        // aim.
        b.s.aim = 0;
        b.sweep = 0;
        b.aimed_word = set ? -16 : -26;
        b.sweep_word = set ? -20 : -30;
        b.burst_word = 0;
        b.sign = other_side ? 1 : -1;
        b.x_offset = 0;
        b.unused_72 = 32;
        b.table = c.Address(other_side ? sym::PartEffectIndicesOtherSide : sym::PartEffectIndices);
      });
}
uint32_t PartTableEffectWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunMountedFrame<SweepEffectBlock>(c, object, manager, handle, SweepEffectFrame);
}

uint32_t PartTableEffectStarterB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                 uint32_t parameters) {
  return StartQuietSubTask<AimedEffectBlock>(
      c, gp<ObjectRecord>(object), manager, handle, sym::PartTableEffectWorkerB, [&](AimedEffectBlock& b) {
        const bool other_side = StarterParameter(parameters, 1) != 0;
        FillEffectSchedule(b.s, StarterParameter(parameters, 0), 8, 4);
        b.s.aim = 0;
        b.burst_word = 0;
        b.unused_52 = other_side ? 1 : -1;
        b.x_offset = 0;
        b.unused_64 = 32;
        b.table = c.Address(other_side ? sym::PartEffectIndicesBOtherSide : sym::PartEffectIndicesB);
      });
}
uint32_t PartTableEffectWorkerB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunMountedFrame<AimedEffectBlock>(c, object, manager, handle, AimedEffectFrame);
}

XRT_GUEST_ROUTINE(sym::PartTableEffectStarter, PartTableEffectStarter);
XRT_GUEST_ROUTINE(sym::PartTableEffectWorker, PartTableEffectWorker);
XRT_GUEST_ROUTINE(sym::PartTableEffectStarterB, PartTableEffectStarterB);
XRT_GUEST_ROUTINE(sym::PartTableEffectWorkerB, PartTableEffectWorkerB);

}  // namespace orvane::module
