// The drop-and-swing piece of the composite enemy with the tinted picture
// A: the piece drops from the enemy trailing sparks, swings back up into its
// resting place once it is low enough, throws spark pairs on the way and a
// spray when it arrives, and then starts a timed call sequence. The piece is
// the work area's drop offset from the enemy's origin.
#include "generated/module/enemies/tinted_unit_a.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module::drop_swing {
namespace {

struct DropSwingBlock {
  be<int32_t> drop_state;
  be<int32_t> unused_4;
  be<int32_t> descent_step;  // the piece falls descent_step / 16 pixels a frame
  be<int32_t> rest_offset_x, rest_offset_y;
  be<int32_t> unused_20;
  be<int32_t> swing_amplitude;  // 16.16, left to swing at the start of the swing
  be<int32_t> swing_phase;      // 0 to 128 in steps of 2
  uint8_t unused_32[16];
};
XRT_CHECK_OFFSET(DropSwingBlock, swing_amplitude, 24);
XRT_CHECK_SIZE(DropSwingBlock, 48);

enum DropState : int32_t { kDropStarted = 0, kDropFalling = 1, kDropSwinging = 10 };

constexpr uint32_t kDropPiece = 5;
constexpr uint32_t kHiddenWhileDropping = 8;
constexpr int32_t kRestX = 0x400000;   // 64.0
constexpr int32_t kRestY = -0x240000;  // -36.0
constexpr int32_t kDropParamA = 64;
constexpr int32_t kDescentStep = 32;  // 2.0 a frame
constexpr int32_t kDescentUnit = 4096;
constexpr int32_t kSwingDepth = 0x1800000;  // 384.0: below it the piece swings back
constexpr int32_t kSwingEnd = 128;
constexpr int32_t kSwingSparks = 80;      // from this phase on the piece throws spark pairs
constexpr int32_t kSprayRise = 0x100000;  // the sprays leave 16.0 above the resting place
constexpr int32_t kDroppingState = 2, kSwingingState = 1;
constexpr int32_t kLandedFrame = 7;
constexpr uint32_t kSparkKind = 2;
constexpr int kSwingPairs = 2, kArrivalPairs = 8;

uint32_t DropDraw(GuestContext& c, uint32_t n) { return c.Call<uint32_t>(sym::RandomInt, n); }

// One spark of the ring at the creation words' position, its variant, speed
// and direction drawn in that order; the speed is 4 + a draw of 0..spread and
// the direction base - a draw of 0..turn. The draws happen whether or not the
// ring had a spark. The second spark of each pair also leaves its variant in
// the creation words.
struct SparkThrow {
  bool marks_variant;
  uint32_t speed_spread;
  int32_t base;
  uint32_t turn;
};

void ThrowDropSpark(GuestContext& c, uint32_t owner_word, const SparkThrow& t) {
  const uint32_t variant = DropDraw(c, 15);
  if (t.marks_variant) Creation(c).extra = variant;
  const uint32_t spark = c.Call<uint32_t>(sym::SpawnSpriteEffect, kSparkKind, owner_word, variant);
  const int32_t speed = 4 + static_cast<int32_t>(DropDraw(c, t.speed_spread));
  const uint32_t direction =
      static_cast<uint32_t>(SubWrap(t.base, static_cast<int32_t>(DropDraw(c, t.turn)))) & kAngleMask;
  c.Call<uint32_t>(sym::SetVelocityFromAngleB, spark, speed, direction);
}

//                                    marks spread  base  turn
constexpr SparkThrow kFallTrail{true, 32, -240, 31};          // 242..272
constexpr SparkThrow kSwingPair[] = {{false, 32, 136, 31},    // 105..136
                                     {true, 32, -104, 31}};   // 377..408
constexpr SparkThrow kArrivalPair[] = {{false, 16, 152, 63},  // 89..152
                                       {true, 16, -88, 63}};  // 361..424

void AimSparks(GuestContext& c, gp<TintedUnitAWork> work, int32_t x, int32_t y) {
  CreationWords& spawn = Creation(c);
  spawn.x = x;
  spawn.y = y;
  spawn.number = work->spark_owner.get();
  spawn.kind = kSparkKind;
}

void ThrowSparkPairs(GuestContext& c, gp<TintedUnitAWork> work, gp<DropSwingBlock> b, const SparkThrow (&pair)[2],
                     int pairs) {
  AimSparks(c, work, AddWrap(work->origin_x.get(), b->rest_offset_x.get()),
            SubWrap(AddWrap(work->origin_y.get(), b->rest_offset_y.get()), kSprayRise));
  for (int k = 0; k < pairs; ++k) {
    for (const SparkThrow& t : pair) ThrowDropSpark(c, work->spark_owner.get(), t);
  }
}

void StartDrop(GuestContext& c, gp<ObjectRecord> owner, gp<TintedUnitAWork> work, gp<DropSwingBlock> b) {
  StartEmitterSlot8(c, owner);
  TintedUnitAPart(work, kDropPiece)->anim_state = kDroppingState;
  TintedUnitAPart(work, kHiddenWhileDropping)->hidden_flag = 1;
  b->rest_offset_x = kRestX;
  b->rest_offset_y = kRestY;
  work->drop_param_a = kDropParamA;
  work->drop_param_b = 8 + static_cast<int32_t>(DropDraw(c, 16));
  b->descent_step = kDescentStep;
  b->drop_state = kDropFalling;
}

uint32_t Fall(GuestContext& c, gp<TintedUnitAWork> work, gp<DropSwingBlock> b) {
  const int32_t dy = AddWrap(work->drop_offset_y.get(), MulWrap(b->descent_step.get(), kDescentUnit));
  work->drop_offset_y = dy;
  if ((Word(c, sym::StageTickWord).get() & 3) == 0) {
    AimSparks(c, work, AddWrap(work->origin_x.get(), work->drop_offset_x.get()), AddWrap(work->origin_y.get(), dy));
    ThrowDropSpark(c, work->spark_owner.get(), kFallTrail);
  }
  if (AddWrap(work->origin_y.get(), dy) > kSwingDepth) {
    TintedUnitAPart(work, kDropPiece)->anim_frame = kLandedFrame;
    work->drop_offset_x = b->rest_offset_x.get();
    b->drop_state = kDropSwinging;
    c.Call<uint32_t>(sym::StartTask20, work->unit_task_manager.get(), c.Address(sym::PartFrameStarterF), 0u);
    b->swing_phase = 0;
    b->swing_amplitude = SubWrap(dy, b->rest_offset_y.get());
  }
  return 1;
}

// The piece rises by amplitude x (1 - cos): at phase 0 it stays where it
// fell to, at 128 it rests. The amplitude is cut to whole 1/16 pixels first.
uint32_t Swing(GuestContext& c, const TaskRun& run, gp<TintedUnitAWork> work, gp<DropSwingBlock> b) {
  const int32_t phase = b->swing_phase.get();
  const int32_t amplitude = b->swing_amplitude.get();
  const int32_t wave = MulWrap(amplitude / kDescentUnit, Sine(c, static_cast<uint32_t>(phase)));
  if (phase >= kSwingSparks) TintedUnitAPart(work, kDropPiece)->anim_state = kSwingingState;
  work->drop_offset_y = AddWrap(SubWrap(amplitude, wave), b->rest_offset_y.get());
  if ((Word(c, sym::StageTickWord).get() & 1) == 0 && phase >= kSwingSparks) {
    ThrowSparkPairs(c, work, b, kSwingPair, kSwingPairs);
  }

  b->swing_phase = AddWrap(phase, 2);
  if (b->swing_phase.get() < kSwingEnd) return 1;

  ThrowSparkPairs(c, work, b, kArrivalPair, kArrivalPairs);
  work->drop_offset_x = b->rest_offset_x.get();
  work->drop_offset_y = b->rest_offset_y.get();
  c.Call<uint32_t>(sym::StartTask20, run.manager(), c.Address(sym::CallSequenceStarterB), 0u);
  return run.End();
}

uint32_t DropSwingStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return StartWorker<DropSwingBlock>(run, sym::DropSwingWorker,
                                     [](gp<DropSwingBlock> b) { b->drop_state = kDropStarted; });
}

uint32_t DropSwingWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<DropSwingBlock>(run, [&](gp<DropSwingBlock> b) -> uint32_t {
    const gp<TintedUnitAWork> work = TintedUnitAWorkOf(owner);
    if (b->drop_state.get() == kDropStarted) StartDrop(c, owner, work, b);
    switch (b->drop_state.get()) {
      case kDropFalling:
        return Fall(c, work, b);
      case kDropSwinging:
        return Swing(c, run, work, b);
      default:
        return 1;
    }
  });
}

}  // namespace

XRT_GUEST_ROUTINE(sym::DropSwingStarter, DropSwingStarter);
XRT_GUEST_ROUTINE(sym::DropSwingWorker, DropSwingWorker);

}  // namespace orvane::module::drop_swing
