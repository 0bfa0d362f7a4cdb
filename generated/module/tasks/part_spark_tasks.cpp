// The large composite's spark and throw effects: the ten-spark bursts, a
// part's spark run after it is handed over, the throw of a ramp record that
// sheds pieces on its way, and the set of seven pieces that bursts at its
// end.
#include <cstddef>
#include <cstdint>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/tasks/large_composite.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace part_spark_tasks {

// Throws sparks, pieces and particles around the large composite, driven by two workers that keep
// their place in a task block between runs. One steps a part through a short series of spark
// bursts and then marks it ready; the other moves a ramp record along the composite's arc angle,
// shedding a piece and a particle on every third run, and finishes with the piece set. Spawn calls
// go with the shared creation words, so these are filled just before the call. SeedDraw advances
// one seed, so adding, dropping or reordering a draw changes the later ones.
constexpr int32_t kPieceLevel = 112;  // the pieces' word +140

// ---- spark bursts ----------------------------------------------------------------

constexpr uint32_t kSparkKind = 4;
// The sparks' extra words run from 16 to 25.
constexpr uint32_t kFirstSpark = 16, kSparks = 10;

// Uses the high half of the advanced seed, so a draw lies in 0 to 65535 before the caller reduces
// it.
uint32_t SeedDraw(GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

// Ten sparks around (x, y), each up to 4 pixels off and turned up to 16
// units either way from `angle`.
void SparkBurst(GuestContext& c, uint32_t object, int32_t x, int32_t y, int32_t angle) {
  CreationWords& spawn = Creation(c);
  spawn.kind = kSparkKind;
  const int32_t depth = AddWrap(BaseDrawOrder(gp<ObjectRecord>(object)), 2);
  spawn.number = static_cast<uint32_t>(depth);
  for (uint32_t i = kFirstSpark; i < kFirstSpark + kSparks; ++i) {
    spawn.extra = i;
    // Each spark takes three draws in a fixed order: x, y, turn. A draw mod 9 less 4 gives -4 to
    // +4 pixels; the low five bits less 16 give -16 to +15, so the turn is one unit short on the
    // positive side.
    const int32_t u1 = static_cast<int32_t>(SeedDraw(c) % 9);
    const int32_t u2 = static_cast<int32_t>(SeedDraw(c) % 9);
    const int32_t u3 = static_cast<int32_t>(SeedDraw(c) & 31);
    spawn.x = AddWrap(x, MulWrap(u1 - 4, kUnit));
    spawn.y = AddWrap(y, MulWrap(u2 - 4, kUnit));
    const int32_t h = AddWrap(angle, u3 - 16);
    spawn.value = static_cast<uint32_t>(h);
    c.Call<uint32_t>(sym::SpawnParticleB, kSparkKind, depth, h, i);
  }
}

// ---- piece set ---------------------------------------------------------------------

constexpr uint32_t kPieceSetEntries = 7;

// A piece with its velocity along `heading`.
void LaunchPiece(GuestContext& c, gp<DelayedEffectRecord> piece, int32_t speed, int32_t heading) {
  // The piece must not be null; both callers test it first. Angle and speed are kept beside the
  // velocity computed from them, so the two must change together.
  piece->angle1 = static_cast<uint32_t>(heading);
  piece->speed1 = speed;
  SetDelayedEffectVelocity(c, piece->vx1, piece->vy1, speed, static_cast<uint32_t>(heading));
  piece->alpha = kPieceLevel;
}

// Seven pieces and their particles around the (x, y) pair at `point`, from
// the piece set table; the seed advances for every entry, piece or not.
void SpawnPieceSet(GuestContext& c, uint32_t point, int32_t depth) {
  CreationWords& spawn = Creation(c);
  spawn.number = static_cast<uint32_t>(depth);
  // The point is two consecutive 32-bit words, x then y, in the same fixed-point units as the
  // table offsets added to them.
  const gp<be<int32_t>> at(point);
  const gp<DebrisEntry> table = c.Data<DebrisEntry>(sym::PieceSetTable);
  for (uint32_t n = 0; n < kPieceSetEntries; ++n) {
    const DebrisEntry& t = table[n];
    const int32_t x = AddWrap(at[0], t.offset_x), y = AddWrap(at[1], t.offset_y);
    spawn.x = x;
    spawn.y = y;
    spawn.kind = t.kind;
    const gp<DelayedEffectRecord> piece(c.Call<uint32_t>(sym::SpawnDelayedEffect, t.kind.get(), depth));
    // The table holds directions in steps of 8 angle units, and the draw turns them by -8 to +8:
    // direction 16 gives 128, so a heading from 120 to 136. Drawing before the null test keeps the
    // seed's course independent of whether the piece was created.
    const int32_t h = AddWrap(MulWrap(8, t.direction), static_cast<int32_t>(SeedDraw(c) % 17) - 8);
    if (piece) {
      LaunchPiece(c, piece, t.speed, h);
      piece->start_delay = t.look.get();
      piece->flags = t.value.get() & 0xFFFF;
    }
    if (t.particle_count.get() <= 0) continue;
    // The position is stored again so that the particles start at the entry's point whatever the
    // piece's spawn call left in the words.
    spawn.x = x;
    spawn.y = y;
    for (int32_t k = 0; k < t.particle_count.get(); ++k) {
      spawn.kind = t.particle_kind;
      c.Call<uint32_t>(sym::SpawnPooledEffect, t.particle_kind.get(), depth);
    }
  }
}

// ---- part spark run ------------------------------------------------------------------

constexpr int32_t kSparkFirstStep = 7, kSparkLastStep = 15;
constexpr int32_t kSparkSpread = 128;
// Eight pixels, added outward in x (right for part 1, left for part 0) and downward in y.
constexpr int32_t kSparkReach = 8 * kUnit;

// A step every third frame from the second on: the first step resets the
// part's run words and sparks, the next four spark along the angle kept then;
// the last marks the part ready and lets it go.
uint32_t PartSparkTask(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle);
  return RunWorker<PartSparkBlock>(run, [&](gp<PartSparkBlock> m) -> uint32_t {
    const LargeComposite work = LargeComposite::Of(object);
    CompositePart& part = *work.part(m->part);
    if (m->phase.get() == 0) {
      // Phase 0 falls through to the countdown, so the first run already counts as a frame.
      part.step = kSparkFirstStep;
      m->phase = 1;
    } else if (m->phase.get() != 1) {
      return 1;
    }
    const int32_t left = SubWrap(m->countdown, 1);
    m->countdown = left;
    if (left >= 0) return 1;
    m->countdown = m->reload.get();
    const bool right = m->part.get() != 0;
    // The ramp record is read afresh at each due step, so the bursts follow it if it moves.
    const LevelRampRecord& ramp = *work.ramp(right ? 1 : 0);
    const int32_t x = AddWrap(ramp.x, right ? kSparkReach : -kSparkReach);
    const int32_t y = AddWrap(ramp.y, kSparkReach);
    const int32_t step = part.step.get();
    if (step == kSparkFirstStep) {
      part.sparked = 1;
      part.word_188 = kSparkSpread;
      part.copies[0] = part.x.get();
      part.copies[1] = part.y.get();
      part.copies[2] = part.x.get();
      part.copies[3] = part.y.get();
      for (be<int32_t>& w : part.words_420) w = 0;
      part.swing_flag = 0;
      for (be<int32_t>& w : part.run_words) w = 0;
      // The angle is frozen here because the later bursts must keep this direction even if the
      // part turns meanwhile.
      part.saved_angle = part.turn_angle.get();
      SparkBurst(c, object, x, y, part.turn_angle);
    }
    // Steps 12 to 14 throw nothing and only let time pass. With the step at 14, the increment
    // gives 15, the test below fails and the run ends, eight due steps after step 7.
    if (step >= 8 && step <= 11) SparkBurst(c, object, x, y, part.saved_angle);
    part.step = AddWrap(step, 1);
    if (part.step.get() <= 14) return 1;
    part.step = kSparkLastStep;
    part.control_task = 0;
    part.ready = 1;
    part.motion_state = 0;
    return run.End();
  });
}

// ---- ramp record throw ------------------------------------------------------------------

struct PartThrowBlock {
  be<int32_t> phase;
  be<uint32_t> record;  // the LevelRampRecord thrown
  be<int32_t> depth;    // the owner's draw order + 11
  uint8_t unused_12[4];
  be<int32_t> countdown;
  be<int32_t> reload;
  be<int32_t> entry;  // of the arc spray table
  be<int32_t> side;   // +1 right, -1 left
  uint8_t unused_32[4];
  be<int32_t> speed;
  be<int32_t> steps_left;
  uint8_t unused_44[12];
  be<uint32_t> parameter;
};
// The unused gaps hold the named words at these offsets, so a field can't be added or moved
// without taking its bytes from a gap.
XRT_CHECK_OFFSET(PartThrowBlock, countdown, 16);
XRT_CHECK_OFFSET(PartThrowBlock, speed, 36);
XRT_CHECK_OFFSET(PartThrowBlock, parameter, 56);
XRT_CHECK_SIZE(PartThrowBlock, 60);

constexpr int32_t kThrowDepth = 11;
constexpr int32_t kThrowMotionMode = 20, kThrowMotionWord = 4;
constexpr int32_t kThrowTargetRight = 272 * kUnit, kThrowTargetLeft = -32 * kUnit;
// Seven sheds from entry 8 use entries 8 to 14, so the step count ends the throw well before the
// table limit of 23.
constexpr int32_t kThrowFirstEntry = 8, kArcSprayEntries = 23, kThrowSteps = 7;
constexpr int32_t kComposingPhase = 3;  // the part turns with the throw while the composite is in it
constexpr uint32_t kThrowParticle = 24, kEndPiece = 6;
constexpr uint32_t kEndPieceLook = 10;

// The ramp index and side must agree, 1 with +1 and 0 with -1, because the worker finds the part
// from the side but the record from the block. The part itself stays untouched until the worker's
// first run.
uint32_t StartPartThrow(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t parameters,
                        uint32_t ramp, int32_t side) {
  return StartWorker<PartThrowBlock>(TaskRun(c, object, manager, handle), sym::PartThrowTask,
                                     [&](gp<PartThrowBlock> m) {
                                       m->phase = 0;
                                       m->record = LargeComposite::Of(object).ramp(ramp).address();
                                       m->side = side;
                                       m->depth = AddWrap(BaseDrawOrder(gp<ObjectRecord>(object)), kThrowDepth);
                                       m->parameter = *gp<be<uint32_t>>(parameters);
                                     });
}
uint32_t StartPartThrowA(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t parameters) {
  return StartPartThrow(c, object, manager, handle, parameters, 1, +1);
}
uint32_t StartPartThrowB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t parameters) {
  return StartPartThrow(c, object, manager, handle, parameters, 0, -1);
}

// The end of a throw: a sound, the piece set at the side's burst point and
// one more piece thrown back along the last heading.
void EndPartThrow(GuestContext& c, const LargeComposite& work, gp<PartThrowBlock> m, int32_t h) {
  c.Call<uint32_t>(sym::PushSoundCommandC, 5u, 95u, 50u, 35u);
  const uint32_t point =
      work.address() + (m->side.get() == 1 ? LargeComposite::kRightBurstPoint : LargeComposite::kLeftBurstPoint);
  // This comes before the end piece's words are filled, since the set overwrites the same creation
  // words. The set is drawn at the throw's depth + 2, the end piece at + 1.
  SpawnPieceSet(c, point, AddWrap(m->depth, 2));
  const int32_t depth = AddWrap(m->depth, 1);
  CreationWords& spawn = Creation(c);
  spawn.kind = kEndPiece;
  spawn.number = static_cast<uint32_t>(depth);
  spawn.x = *gp<be<int32_t>>(point);
  spawn.y = *gp<be<int32_t>>(point + 4);
  const gp<DelayedEffectRecord> piece(c.Call<uint32_t>(sym::SpawnDelayedEffect, kEndPiece, depth));
  const uint32_t u = SeedDraw(c);
  if (!piece) return;
  // Speed is 4 to 8: a draw of 13 leaves 3 and gives 7. Adding 256 is half a turn, as 128 is the
  // quarter turn between sine and cosine.
  LaunchPiece(c, piece, static_cast<int32_t>(u % 5 + 4), AddWrap(h, 256));
  piece->flags = kEndPieceLook;
}

uint32_t PartThrowTask(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle);
  return RunWorker<PartThrowBlock>(run, [&](gp<PartThrowBlock> m) -> uint32_t {
    const LargeComposite work = LargeComposite::Of(object);
    LevelRampRecord& r = *gp<LevelRampRecord>(m->record);
    const int32_t s = m->side.get();
    CompositePart& part = *work.part(s == 1 ? 1 : 0);
    if (m->phase.get() == 0) {
      // Starting from 0, the countdown drops to -1 on this same run, so the first piece is shed at
      // once. The reload of 2 then gives runs 4, 7 and so on, and the seventh piece and the end
      // come on run 19.
      m->countdown = 0;
      m->reload = 2;
      m->entry = kThrowFirstEntry;
      m->speed = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 4u)) + 24;
      m->steps_left = kThrowSteps;
      part.target_y = 0;
      part.motion_mode = kThrowMotionMode;
      part.target_x = s == 1 ? kThrowTargetRight : kThrowTargetLeft;
      part.motion_step = kThrowMotionWord;
      part.motion_state = 0;
      m->phase = 1;
    } else if (m->phase.get() != 1) {
      return 1;
    }
    // The arc angle is read every run, so the throw bends with it. The 48 units are taken off on
    // the right and added on the left, which mirrors the two sides.
    const int32_t a = SubWrap(*work.At(LargeComposite::kArcAngle), MulWrap(48, s));
    r.x = AddWrap(r.x, MulWrap(m->speed, Sine(c, static_cast<uint32_t>(a))));
    r.y = AddWrap(r.y, MulWrap(m->speed, Sine(c, static_cast<uint32_t>(a) + 128)));
    if (work.phase().get() == kComposingPhase) {
      // The mask brings a sum that has gone below zero or past a full turn back into range.
      part.turn_angle = AddWrap(part.turn_angle, MulWrap(6, s)) & static_cast<int32_t>(kAngleMask);
    }
    // Raised after the move, so the first move uses the starting speed: from 24 the moves go 24,
    // 28, 32.
    m->speed = AddWrap(m->speed, 4);
    const int32_t left = SubWrap(m->countdown, 1);
    m->countdown = left;
    if (left >= 0) return 1;
    m->countdown = m->reload.get();

    const DebrisEntry& t = c.Data<DebrisEntry>(sym::ArcSprayTable)[static_cast<uint32_t>(m->entry.get())];
    // Only x is mirrored by the side; one table serves both throws.
    const int32_t x = AddWrap(r.x, MulWrap(s, t.offset_x)), y = AddWrap(r.y, t.offset_y);
    CreationWords& spawn = Creation(c);
    spawn.x = x;
    spawn.y = y;
    const int32_t depth = AddWrap(m->depth, 1);
    const gp<DelayedEffectRecord> piece(c.Call<uint32_t>(sym::SpawnDelayedEffect, t.kind.get(), depth));
    // The offset centres near 256, half a turn, so pieces fly back against the movement; a draw of
    // 8 gives exactly a + 256.
    const int32_t h = AddWrap(a, static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u)) + 248);
    const int32_t v = (static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u)) + 72) * 2;
    c.Call<uint32_t>(sym::SetVelocityFromAngle, piece.address(), v, h);
    if (piece) piece->flags = t.value.get() & 0xFFFF;
    spawn.x = x;
    spawn.y = y;
    spawn.kind = kThrowParticle;
    spawn.number = static_cast<uint32_t>(depth);
    const gp<PooledEffectRecord> particle(c.Call<uint32_t>(sym::SpawnPooledEffect, kThrowParticle, depth));
    const uint32_t u = SeedDraw(c);
    // The particle turns -32 to +32 from the piece's heading, cut to 16 bits. Its draw is made
    // even when no particle was created.
    if (particle) particle->word_26 = static_cast<uint16_t>(AddWrap(h, static_cast<int32_t>(u % 65) - 32));

    m->entry = AddWrap(m->entry, 1);
    m->steps_left = SubWrap(m->steps_left, 1);
    if (m->steps_left.get() > 0 && m->entry.get() < kArcSprayEntries) return 1;
    EndPartThrow(c, work, m, h);
    // Set only after the closing pieces are out, and before End, while the block is still in use.
    r.hand_off = 1;
    m->entry = 0;
    return run.End();
  });
}

}  // namespace part_spark_tasks
using namespace part_spark_tasks;
}  // namespace

// Both symbols run the same routine, so a change to SparkBurst reaches the callers of either.
XRT_GUEST_ROUTINE(sym::SparkBurstA, SparkBurst);
XRT_GUEST_ROUTINE(sym::SparkBurstB, SparkBurst);
XRT_GUEST_ROUTINE(sym::SpawnPieceSet, SpawnPieceSet);
XRT_GUEST_ROUTINE(sym::PartSparkTask, PartSparkTask);
XRT_GUEST_ROUTINE(sym::StartPartThrowA, StartPartThrowA);
XRT_GUEST_ROUTINE(sym::StartPartThrowB, StartPartThrowB);
XRT_GUEST_ROUTINE(sym::PartThrowTask, PartThrowTask);

}  // namespace orvane::module
