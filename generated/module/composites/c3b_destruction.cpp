// Composite unit B's destruction: the outer parts fly off, the hull is
// shaken apart by 34 shots of pieces under a rising flash, the screen turns
// white, the hull bursts into 45 pieces of debris, a white overlay fades
// out, and at last the stage moves on to its next segment.
#include <algorithm>

#include "generated/module/composites/c3b.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The states run in the order listed and none is entered twice. The numbers only label the states,
// so the gaps between them have no effect. A state sets the counters its successor needs before it
// switches.
enum C3BDestructionState : int32_t {
  kC3BOpening = 0,
  kC3BPartsBreaking = 1,
  kC3BArming = 2,
  kC3BShaking = 10,
  kC3BWhiteOut = 20,
  kC3BWhiteHold = 25,
  kC3BExplosion = 30,
  kC3BFadeA = 34,
  kC3BFadeB = 35,
  kC3BFadeEnd = 40,
};

constexpr int32_t kC3BBaseRise = 50 * kUnit;
constexpr int32_t kC3BShots = 34;
constexpr int32_t kC3BShotPeriod = 4;
constexpr uint32_t kC3BBurstOffsets = 8, kC3BPieces = 8;
constexpr uint32_t kC3BThirdPieceKind = 10;
constexpr uint32_t kC3BShotSparkKind = 11;
constexpr int32_t kC3BOverlayStart = 192, kC3BOverlayStep = 3;
constexpr int32_t kC3BExplosionRise = 96 * kUnit;
// The final explosion's flash: the camera table of kind 4.
constexpr uint32_t kFinalFlashPattern = 4;

// What one call of the step works with. It is built anew on each call, because x and y are copies
// of the unit's position and base is a point from the step's own CompositeBPoints. A frame kept
// for a later call would hold old values.
struct C3BDestructionFrame {
  GuestContext& c;
  uint32_t object;
  uint32_t manager;
  gp<ThreePhaseCoreWork> work;
  gp<C3BDestructionBlock> block;
  int32_t layer, x, y;
  gp<BurstPosition> base;

  int32_t Random(uint32_t n) const { return C3BRandom(c, n); }
};

// The flash's grey on the five layer entries' colour words.
void C3BSetFlashColours(const C3BDestructionFrame& f, int32_t level) {
  const uint32_t g = static_cast<uint32_t>(level);
  // The level goes into three neighbouring bytes, so 162 (0xA2) gives 0xA2A2A2. It is not masked
  // here; a level above 255 would run into the next byte, so callers have to stay within 0 to 255.
  for (uint32_t k = 0; k < ThreePhaseCoreWork::kBlocks; ++k) C3BFlashColourWord(f.work, k) = g << 16 | g << 8 | g;
}

// A shot's piece with its value, speed and angle; `flagged` draws whether it
// takes the flag word.
void C3BShotPiece(const C3BDestructionFrame& f, uint32_t kind, int32_t layer, int32_t x, int32_t y, uint32_t value,
                  int32_t angle, bool flagged) {
  // The piece can be null, so the writes to its fields below are guarded.
  const gp<DebrisRecord> p = C3BPiece(f.c, kind, layer, x, y);
  if (p) p->value = value & 0xFFFF;
  C3BSetVelocity(f.c, p, f.Random(16) + 16, angle);
  if (p) p->link = 0;
  // The random draw stands before the test of p, so a flagged piece uses up the same number of
  // draws whether or not it could be made.
  if (flagged && f.Random(10) < 5 && p) p->mark = 1;
}

void C3BOpening(const C3BDestructionFrame& f) {
  GuestContext& c = f.c;
  C3BSound(c, 5, 95, 50, 35);
  const gp<TaskManager> manager(f.manager);
  // The routine is installed only when the main record does not already start from it, so a record
  // that has it is not initialised a second time.
  if (manager->main.initial.get() != c.Address(sym::DestructionMainRoutineB)) {
    c.Call<uint32_t>(sym::InitMainTaskRecord, manager, c.Address(sym::DestructionMainRoutineB), 0u);
  }
  const uint32_t link = C3BLink(f.work, kC3BDestructionLink);
  C3BPartBurst(c, f.work.address(), link, c.Data<DebrisEntry>(sym::Composite3BBreakTable4), 4, f.base,
               AddWrap(f.layer, 1));
  C3BPartBurst(c, f.work.address(), link, c.Data<DebrisEntry>(sym::Composite3BBreakTable6A), 6, f.base, f.layer);
  C3BPartBurst(c, f.work.address(), link, c.Data<DebrisEntry>(sym::Composite3BBreakTable6B), 6, f.base, f.layer);
  // Three staggered clocks: the outer parts wait 14 and 22 frames and the state as a whole 34,
  // each plus its own small draw. All three must be set here, since C3BPartsBreaking runs right
  // after this in the same frame.
  f.block->countdown = f.Random(4) + 34;
  f.block->part_countdowns[0] = f.Random(4) + 14;
  f.block->part_countdowns[1] = f.Random(4) + 22;
  f.work->drift_speed = 32;
  f.work->drift_heading = (f.Random(8) + 60) & kAngleMask;
  for (be<int32_t>& w : f.work->break_words) w = 1;
  f.block->state = kC3BPartsBreaking;
}

// The countdowns stop at 0; each outer part breaks off on the frame its
// countdown reaches 0.
void C3BPartsBreaking(const C3BDestructionFrame& f) {
  GuestContext& c = f.c;
  C3BDestructionBlock& b = *f.block;
  ThreePhaseCoreWork& w = *f.work;
  if (b.countdown.get() > 0) b.countdown = b.countdown.get() - 1;
  for (uint32_t i = 0; i < 2; ++i) {
    // True for one frame only, so the burst and the drift change below happen once per part
    // although the counter stays at 0 afterwards.
    if (!CountDownToZero(b.part_countdowns[i])) continue;
    LevelRampRecord& part = w.ramps[kC3BOuterPart + i];
    C3BPartBurstLinked(c, f.work.address(), C3BLink(f.work, kC3BDestructionLink),
                       c.Data<DebrisEntry>(sym::Composite3BBreakTable7), 7, C3BPartPosition(f.work, kC3BOuterPart + i),
                       AddWrap(f.layer, 2));
    w.break_speeds[i] = 32;
    // Either break overwrites the hull's drift speed and heading set by the opening, so the part
    // that breaks last decides the drift. Should both break in one frame, the second part wins.
    w.drift_speed = 48;
    // The two parts get headings on opposite sides of 0: the first starts from -164, which the
    // mask brings into the angle range, the second from 156.
    w.break_headings[i] = (i == 0 ? f.Random(8) - 164 : f.Random(8) + 156) & kAngleMask;
    part.held = 1;
    w.drift_heading = i == 0 ? f.Random(16) + 43 : f.Random(16) + 459;
  }
  // All three clocks must have run out. The main one usually ends last, but testing the part
  // clocks too makes sure that neither part is still attached when the shots begin.
  if (b.countdown.get() == 0 && b.part_countdowns[0].get() == 0 && b.part_countdowns[1].get() == 0) {
    b.countdown = 0;
    b.state = kC3BArming;
  }
}

// One shot: three pieces, a spark and pooled effects that share one angle, then the step to the
// next table entries, a brighter flash, and the count that ends the shaking.
void C3BShot(const C3BDestructionFrame& f) {
  GuestContext& c = f.c;
  C3BDestructionBlock& b = *f.block;
  ThreePhaseCoreWork& w = *f.work;
  CreationWords& spawn = Creation(c);
  // The cast to unsigned comes before the remainder, so even a negative index lands inside the
  // table: -1 becomes 4294967295, and that modulo 8 is 7.
  const uint32_t i = static_cast<uint32_t>(b.offset_index.get()) % kC3BBurstOffsets;
  const uint32_t j = static_cast<uint32_t>(b.piece_index.get()) % kC3BPieces;
  const BurstPosition& offset = c.Data<BurstPosition>(sym::Composite3BBurstOffsets)[i];
  const DebrisEntry& d = c.Data<DebrisEntry>(sym::Composite3BPieceTable)[j];
  const int32_t angle = f.Random(511);
  const int32_t base_y = SubWrap(f.y, kC3BBaseRise);
  const int32_t near_x = AddWrap(f.x, offset.x.get() / 2);
  // The base lies 50 units above the unit, so adding 40 puts this point 10 units above it before
  // the table's offset counts. Of the horizontal offset only half is used, which keeps the pieces
  // closer to the middle.
  const int32_t near_y = AddWrap(AddWrap(base_y, offset.y.get()), 40 * kUnit);
  const int32_t upper = AddWrap(f.layer, 1);

  C3BShotPiece(f, d.kind.get(), upper, near_x, near_y, d.value.get(), angle, true);
  // An even draw picks which of the two outer parts the second piece comes from; its position is
  // then shifted at random around that part.
  const LevelRampRecord& part = w.ramps[kC3BOuterPart + (f.Random(10) < 5 ? 0 : 1)];
  const int32_t part_x = AddWrap(part.x.get(), MulWrap(f.Random(16) - 8, kUnit));
  const int32_t part_y = AddWrap(part.y.get(), MulWrap(f.Random(16) - 8, kUnit));
  C3BShotPiece(f, d.kind.get(), upper, part_x, part_y, d.value.get(), angle, true);
  // The third piece shares the first one's place, value and angle but has a fixed kind, lies one
  // layer lower and never takes the flag word.
  C3BShotPiece(f, kC3BThirdPieceKind, f.layer, near_x, near_y, d.value.get(), angle, false);

  spawn.kind = kC3BShotSparkKind;
  const int32_t spark_x = AddWrap(f.x, MulWrap(f.Random(32) - 16, kUnit));
  const int32_t spark_y = AddWrap(base_y, MulWrap(f.Random(32) + 64, kUnit));
  spawn.number = static_cast<uint32_t>(AddWrap(f.layer, 2));
  const gp<DebrisRecord> spark = C3BPiece(c, kC3BShotSparkKind, AddWrap(f.layer, 2), spark_x, spark_y);
  if (spark) {
    spark->link = 0;
    spark->value = 4;
  }
  C3BSetVelocity(c, spark, 28, angle);
  if (spark) {
    spark->look = 3;
    spark->alpha = 80;
  }

  // Both indices advance by one and wrap from 7 to 0, so the pairing of offset and piece stays
  // fixed during a run and repeats every 8 shots. The random start of the offset index makes the
  // pairing differ between runs. 34 shots are four full rounds and two more.
  b.offset_index = static_cast<int32_t>((i + 1) & 7);
  b.piece_index = j + 1 == kC3BPieces ? 0 : static_cast<int32_t>(j + 1);

  SpawnPoolEffects(c, sym::SpawnPooledEffect, d.particle_kind.get(), d.particle_count.get(), upper,
                   AddWrap(f.x, d.offset_x.get()), AddWrap(base_y, d.offset_y.get()), [&](uint32_t q) {
                     // The angle is written straight into the effect's memory, so address 0 has to
                     // be left out.
                     if (q != 0) *gp<be<uint16_t>>(q + kC3BParticleAngle) = static_cast<uint16_t>(angle);
                   });

  w.flash_level = std::min(w.flash_level.get() + 1, 255);
  // The grey is the level plus 128 per channel, unclamped.
  C3BSetFlashColours(f, w.flash_level.get() + 128);

  // The count is lowered after the shot, so a start value of 34 gives exactly 34 shots, and the
  // last of them still throws its pieces before the state changes.
  b.shots_left = b.shots_left.get() - 1;
  if (b.shots_left.get() <= 0) {
    b.countdown = 16;
    w.flash_level = 128 - w.flash_level.get();
    b.state = kC3BWhiteOut;
  }
}

void C3BShaking(const C3BDestructionFrame& f) {
  C3BDestructionBlock& b = *f.block;
  ThreePhaseCoreWork& w = *f.work;
  // The sound has its own countdown and reload, separate from the shots, so either rhythm can be
  // changed without moving the other.
  if (StepCountdown(w.sound_countdown, 0)) {
    w.sound_countdown = w.sound_reload;
    const int32_t r = f.Random(1);
    C3BSound(f.c, 5, 91 + 2 * static_cast<uint32_t>(r), r == 0 ? 60 : 40, r == 0 ? 33 : 32);
  }
  if (!StepCountdown(b.shot_countdown, 0)) return;
  // The reload must come before the shot: the countdown has just run out, and the shot itself does
  // not set it again.
  b.shot_countdown = b.shot_period;
  C3BShot(f);
}

// The 45 pieces of the hull, each with its effects turned a random bit
// from straight up.
void C3BExplosion(const C3BDestructionFrame& f) {
  GuestContext& c = f.c;
  ThreePhaseCoreWork& w = *f.work;
  C3BSound(c, 5, 97, 70, 37);
  C3BSound(c, 6, 133, 100, 50);
  const int32_t pieces = AddWrap(f.layer, 4), effects = AddWrap(f.layer, 5);
  C3BThrowDebris(
      c, f.work.address(), 0, c.Data<FinalDebrisRecord>(sym::Composite3BDebrisTable), pieces,
      [&](const FinalDebrisRecord& e) {
        return MakeBurstPosition(AddWrap(w.x.get(), e.offset_x.get()),
                                 AddWrap(SubWrap(f.y, kC3BExplosionRise), e.offset_y.get()));
      },
      [&](const FinalDebrisRecord& e, int32_t x, int32_t y) {
        SpawnSeededEffects(c, sym::SpawnPooledEffect, e.effect_kind.get(), e.effect_count.get(), effects, x, y);
      });

  C3BRingBurst(c, C3BUnitPosition(f.work), effects);
  // The ring burst at the unit is repeated at the present positions of both outer parts, which
  // have drifted away from the hull by now.
  for (uint32_t i = 0; i < 2; ++i) {
    C3BRingBurst(c, C3BPartPosition(f.work, kC3BOuterPart + i), effects);
  }
  w.drift_speed = 48;
  w.drift_heading = (f.Random(8) - 4) & kAngleMask;

  StartEffectPattern(c, kFinalFlashPattern);
  SetEndScene(c, 1, 1, 1);
  c.Call(sym::StopLayerPriorityTask, f.manager);
  // A key of 0 marks a slot without an emitter. The keys themselves are left as they are.
  for (be<uint32_t>& key : w.pair_keys_a) {
    if (key.get() != 0) c.Call(sym::RemoveObjectEmitter, f.object, key.get());
  }
  f.block->state = kC3BFadeA;
  f.block->countdown = 18;
  // The overlay shows from this very frame, since the step draws it after the state has run. At 3
  // a frame, 192 takes 64 frames to reach 0, so the fade goes on across the change from the first
  // fade state to the second.
  w.overlay_level = kC3BOverlayStart;
}

// The overlay fades by 3 a frame down to 0.
void C3BFadeOverlay(ThreePhaseCoreWork& w) {
  const int32_t level = w.overlay_level.get() - kC3BOverlayStep;
  w.overlay_level = level > 0 ? level : 0;
}

// One frame of the state machine; false on the frame that asks for the
// next stage segment.
bool C3BDestructionState(const C3BDestructionFrame& f) {
  GuestContext& c = f.c;
  C3BDestructionBlock& b = *f.block;
  ThreePhaseCoreWork& w = *f.work;
  switch (b.state.get()) {
    case kC3BOpening:
      C3BOpening(f);
      // The parts' clocks already count on the opening frame, so a countdown of 14 reaches 0 on
      // the 14th frame, the opening included.
      C3BPartsBreaking(f);
      break;
    case kC3BPartsBreaking:
      C3BPartsBreaking(f);
      break;
    case kC3BArming:
      if (StepCountdown(b.countdown, 0)) {
        b.shot_period = kC3BShotPeriod;
        b.shot_countdown = 0;
        b.offset_index = f.Random(7);
        b.piece_index = 0;
        b.shots_left = kC3BShots;
        w.sound_reload = 4;
        w.sound_countdown = 4;
        b.state = kC3BShaking;
      }
      break;
    case kC3BShaking:
      C3BShaking(f);
      break;
    case kC3BWhiteOut:
      // For 16 frames the grey is held and merely written again; after that it climbs by 8 a
      // frame. The last step is cut off, so 250 would become 258 and is stored as 255.
      if (b.countdown.get() > 0) {
        b.countdown = b.countdown.get() - 1;
      } else {
        w.flash_level = AddWrap(w.flash_level.get(), 8);
        if (w.flash_level.get() >= 255) {
          w.flash_level = 255;
          b.countdown = 16;
          b.state = kC3BWhiteHold;
          SetEndScene(c, 1, 1, 0);
        }
      }
      C3BSetFlashColours(f, w.flash_level.get());
      break;
    case kC3BWhiteHold:
      if (StepCountdown(b.countdown, 0)) {
        EndSceneGate(c) = 0;
        b.countdown = 0;
        b.state = kC3BExplosion;
      }
      break;
    case kC3BExplosion:
      if (StepCountdown(b.countdown, 0)) C3BExplosion(f);
      break;
    case kC3BFadeA:
      C3BFadeOverlay(w);
      if (StepCountdown(b.countdown, 0)) {
        SetEndScene(c, 1, 1, 0);
        b.countdown = 72;
        b.state = kC3BFadeB;
      }
      break;
    case kC3BFadeB:
      C3BFadeOverlay(w);
      if (StepCountdown(b.countdown, 0)) {
        EndSceneGate(c) = 0;
        b.countdown = 120;
        b.state = kC3BFadeEnd;
      }
      break;
    case kC3BFadeEnd:
      C3BFadeOverlay(w);
      // Tested before the countdown is stepped, so the dimming is requested near the end of the
      // 120 frames, ahead of the segment change.
      if (b.countdown.get() == 16) GameBlock::Fixed(c).top_dim_request() = 1;
      if (StepCountdown(b.countdown, 0)) {
        *c.Data<uint8_t>(sym::StageSegmentRequest) = 1;
        return false;
      }
      break;
    // An unknown state does nothing and keeps the task alive.
    default:
      break;
  }
  return true;
}

uint32_t C3BDestructionStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, object, manager, handle, TaskPool::k5);
  return StartWorker<C3BDestructionBlock>(run, sym::Composite3BDestructionStep, [&](gp<C3BDestructionBlock> block) {
    // Only the state is set here. The countdowns need no start values, as the opening writes them
    // before they are read.
    block->state = kC3BOpening;
    gp<ObjectRecord>(object)->script_running = 0;
    ThreePhaseCoreWork& w = *C3BWorkOf(object);
    // A positive value is cut down to 1, so 4 becomes 1, while 0 or a negative value stays as it
    // is.
    if (w.word_28.get() > 0) w.word_28 = 1;
    w.word_32 = 256;
    ThreePhaseCoreLate(C3BWorkOf(object))->signal = 1;
    Word(c, sym::SequenceModeWordB) = 1;
    HoldEndFlag(c) = 0;
    c.Call<uint32_t>(sym::PhaseChangeBroadcast);
    c.Call<uint32_t>(sym::StartTask20, w.task_manager.get(), c.Address(sym::DestructionSideTask), 0u);
    Word(c, sym::DestructionFlagB) = 1;
  });
}

uint32_t C3BDestructionStep(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, object, manager, handle, TaskPool::k5);
  return RunWorker<C3BDestructionBlock>(run, [&](gp<C3BDestructionBlock> block) -> uint32_t {
    const gp<ThreePhaseCoreWork> work = C3BWorkOf(object);
    CompositeBPoints points(c, 1);
    const int32_t x = work->x.get(), y = work->y.get();
    const C3BDestructionFrame f{c,    object, manager,
                                work, block,  AddWrap(C3BBaseLayer(object), 5),
                                x,    y,      gp<BurstPosition>(points.Set(0, x, SubWrap(y, kC3BBaseRise)))};
    // On the frame that requests the next segment the step returns 0 at once, without drawing the
    // overlay.
    if (!C3BDestructionState(f)) return 0;
    if (work->overlay_level.get() != 0) DrawWhiteOutOverlay(c, work->overlay_level.get());
    return 1;
  });
}

}  // namespace

// The starter names the step by its symbol, so both routines have to be registered for the task to
// run.
XRT_GUEST_ROUTINE(sym::Composite3BDestructionStarter, C3BDestructionStarter);
XRT_GUEST_ROUTINE(sym::Composite3BDestructionStep, C3BDestructionStep);

}  // namespace orvane::module
