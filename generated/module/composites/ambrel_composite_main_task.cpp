// The third character's form of composite enemy A's last phase, the end of
// the fight: the opening bursts start the unit's first attack task, three
// timers burst parts of the body, the attack task of code 12 runs while the
// counters cycle, then the body fades in, whitens, bursts in one frame into
// its 45 table parts and the screen flashes white until the stage is asked
// for its next segment. The flash overlay is drawn after every frame's step.
// The task's starter puts the encounter into its first phase.
// In the third character's modules the unit keeps the body's colour, grey
// level, emitter point and emitter record at places of its own in its work
// area.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/composite_a.h"
#include "generated/module/composites/composite_debris.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/ambrel_mode_block.h"
#include "generated/module/tasks/phase_task.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace ambrel_composite_main_task {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The task's block (its starter takes 60 bytes).
struct AmbrelMainTaskBlock {
  be<int32_t> state;
  be<int32_t> period_countdown, period_reload;
  be<int32_t> cycle_index;  // 0 to 7
  be<int32_t> counter;      // 0 to 7
  be<int32_t> word_20;      // 34, set as the attack begins
  be<int32_t> countdown;    // the state's main countdown; also the first part burst's
  be<int32_t> second_timer, third_timer;
  be<int32_t> switch_countdown;  // until the start words are set
  uint8_t unused_40[16];
  be<uint32_t> attack_task;  // the 20-pool task the states wait for
};
XRT_CHECK_OFFSET(AmbrelMainTaskBlock, countdown, 24);
XRT_CHECK_OFFSET(AmbrelMainTaskBlock, switch_countdown, 36);
XRT_CHECK_OFFSET(AmbrelMainTaskBlock, attack_task, 56);
XRT_CHECK_SIZE(AmbrelMainTaskBlock, 60);

// The unit's work area as this task reads it in the third character's
// modules: the body point, the bursts' word, the body's impulse, the sound
// countdowns, the white overlay, the emitter point, the body's colour and
// grey level and the emitter record the bursts link to.
struct AmbrelMainWork {
  uint8_t owned_0[8];
  be<int32_t> x, y;  // 16.16
  uint8_t owned_16[16];
  be<int32_t> burst_word;  // passed to the emitters
  be<int32_t> push_speed;
  be<int32_t> push_direction;
  uint8_t owned_44[4];
  be<int32_t> sound_countdown, sound_reload;
  be<int32_t> overlay;  // the white overlay's level, 0 to 255
  uint8_t owned_60[380];
  be<int32_t> emitter_x, emitter_y;
  uint8_t owned_448[860];
  be<uint32_t> colour;
  uint8_t owned_1312[100];
  be<int32_t> grey_level;  // 0 to 255
  uint8_t owned_1416[64];
  uint8_t emitter_record[4];
};
XRT_CHECK_OFFSET(AmbrelMainWork, x, 8);
XRT_CHECK_OFFSET(AmbrelMainWork, burst_word, 32);
XRT_CHECK_OFFSET(AmbrelMainWork, push_speed, 36);
XRT_CHECK_OFFSET(AmbrelMainWork, sound_countdown, 48);
XRT_CHECK_OFFSET(AmbrelMainWork, overlay, 56);
XRT_CHECK_OFFSET(AmbrelMainWork, emitter_x, 440);
XRT_CHECK_OFFSET(AmbrelMainWork, colour, 1308);
XRT_CHECK_OFFSET(AmbrelMainWork, grey_level, 1412);
XRT_CHECK_OFFSET(AmbrelMainWork, emitter_record, 1480);

constexpr int32_t kLayerBase = 9;
constexpr int32_t kOverlayTop = 255;
constexpr int32_t kGreyTop = 255;
constexpr int32_t kDebrisRecords = 45;
constexpr int32_t kSideBurst = 64 * kUnit;
constexpr int32_t kShardAbove = 50 * kUnit;
constexpr uint32_t kShardKind = 11;
constexpr uint32_t kSmokeKind = 12, kSparkKind = 13;
constexpr uint32_t kEndPattern = 4;

// The effect pattern request, past the mode block's fields (from its
// +6544): the pattern's kind, its step and its record.
struct EffectPatternRequest {
  be<uint32_t> kind;
  be<uint32_t> step;
  uint8_t owned_8[8];
  be<uint32_t> record;
};
XRT_CHECK_OFFSET(EffectPatternRequest, record, 16);
constexpr uint32_t kEffectPatternRequest = 6544;
gp<EffectPatternRequest> PatternRequest(const GuestContext& c) {
  return gp<EffectPatternRequest>(AmbrelModeBlock::Current(c).address() + kEffectPatternRequest);
}
void SetStartWords(const GuestContext& c, uint32_t a, uint32_t b, uint32_t d) {
  const AmbrelModeBlock mode = AmbrelModeBlock::Current(c);
  mode->start_word_a = a;
  mode->start_word_b = b;
  mode->start_word_c = d;
}

// One call of the task: the task, its block, the work area, the body point
// captured at entry and the layer base.
struct Frame {
  const PhaseTask& run;
  AmbrelMainTaskBlock& b;
  gp<AmbrelMainWork> work;
  int32_t x, y, layer;

  GuestContext& c() const { return run.c; }
  AmbrelMainWork& w() const { return *work; }
  int32_t Random(uint32_t n) const { return static_cast<int32_t>(c().Call<uint32_t>(sym::RandomInt, n)); }
  bool TaskRuns() const {
    return c().Call<uint32_t>(sym::IsTaskInPool20, run.manager, b.attack_task.get()) != 0;
  }
  // A burst of `count` records of `table` from the pair at `at`, linked to
  // the emitter record.
  void Scatter(DataSymbol table, int32_t count, uint32_t at, int32_t order) const {
    c().Call(sym::ScatterEffectRecords, work.address(),
             work.address() + static_cast<uint32_t>(offsetof(AmbrelMainWork, emitter_record)), c().Address(table),
             count, at, order, w().burst_word.get());
  }
  void ScatterAt(DataSymbol table, int32_t count, int32_t px, int32_t py, int32_t order) const {
    xrt::kit::StackFrame frame(c().ctx, c().base, sizeof(BurstPosition));
    const gp<BurstPosition> at = frame.Alloc<BurstPosition>();
    at->x = px;
    at->y = py;
    Scatter(table, count, at.address(), order);
  }
  // An effect of the 64-entry list at (px, py).
  void Effect64(uint32_t kind, int32_t order, int32_t px, int32_t py, uint32_t direction) const {
    CreationWords& block = Creation(c());
    block.x = px;
    block.value = direction;
    block.y = py;
    block.number = static_cast<uint32_t>(order);
    block.kind = kind;
    block.extra = 0;
    c().Call(sym::AllocEffectEntry64, kind, order, direction, 0u);
  }
  // An effect record at (px, py) from the pool with or without its load
  // limit; 0 when the pool is full.
  gp<DebrisRecord> Record(CodeSymbol pool, uint32_t kind, int32_t order, int32_t px, int32_t py) const {
    CreationWords& block = Creation(c());
    block.x = px;
    block.y = py;
    block.kind = kind;
    block.number = static_cast<uint32_t>(order);
    return gp<DebrisRecord>(c().Call<uint32_t>(pool, kind, order));
  }
  // A record thrown at `speed` along `direction`; a record the pool did not
  // give is not thrown (its velocity would be written at address 0).
  void Throw(gp<DebrisRecord> record, int32_t speed, int32_t direction) const {
    if (record) c().Call(sym::SetVelocityFromAngleB, record.address(), speed, direction);
  }
};

uint32_t Grey(int32_t level) { return static_cast<uint32_t>(MulWrap(level, 0x010101)); }

// A countdown lowered by one that went below 0.
bool RanOut(be<int32_t>& countdown) {
  countdown = SubWrap(countdown.get(), 1);
  return countdown.get() < 0;
}

void Opening(const Frame& f) {
  GuestContext& c = f.c();
  AmbrelMainTaskBlock& b = f.b;
  c.Call(sym::PushSoundCommandC, 5u, 95u, 50u, 35u);
  c.Call(sym::PushSoundCommand, 6u, 253u, 125u, 254u);
  f.w().colour = 0x808080;
  // The stand-alone record runs the unit's drift unless it already does.
  c.Call(sym::EnsureMainTask, f.run.manager, c.Address(sym::CompositeStandAloneTask), 0u);
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BurstPosition));
  const gp<BurstPosition> at = frame.Alloc<BurstPosition>();
  at->x = f.x;
  at->y = f.y;
  f.Scatter(sym::CompositeAFinalShellTable, 4, at.address(), f.layer + 1);
  f.Scatter(sym::CompositeAShellTableA, 6, at.address(), f.layer);
  f.Scatter(sym::CompositeAShellTableB, 6, at.address(), f.layer);
  b.countdown = f.Random(4) + 34;
  b.second_timer = f.Random(4) + 10;
  b.switch_countdown = 16;
  b.third_timer = f.Random(4) + 16;
  f.w().push_speed = 48;
  f.w().push_direction = (f.Random(16) - 8) & static_cast<int32_t>(kAngleMask);
  b.attack_task = c.Call<uint32_t>(sym::StartTask20, f.run.manager, c.Address(sym::CompositeTaskA), 0u, 0u);
  b.state = 1;
}

// Each timer bursts in the frame it passes from 1 to 0, the first from the
// emitter point (and starts the unit's second attack task), the others 64
// pixels to its left and right.
void PartBursts(const Frame& f) {
  GuestContext& c = f.c();
  AmbrelMainTaskBlock& b = f.b;
  if (b.switch_countdown.get() != 0) {
    b.switch_countdown = b.switch_countdown.get() - 1;
    if (b.switch_countdown.get() == 0) SetStartWords(c, 1, 1, 0);
  }
  const int32_t ex = f.w().emitter_x.get(), ey = f.w().emitter_y.get();
  const int32_t order = f.layer + 2;
  if (b.countdown.get() > 0) {
    b.countdown = b.countdown.get() - 1;
    if (b.countdown.get() == 0) {
      f.Scatter(sym::CompositeATimedBurstTable, 7,
                f.work.address() + static_cast<uint32_t>(offsetof(AmbrelMainWork, emitter_x)), order);
      c.Call(sym::StartTask20, f.run.manager, c.Address(sym::CompositeTaskB), 0u);
    }
  }
  if (b.second_timer.get() > 0) {
    b.second_timer = b.second_timer.get() - 1;
    if (b.second_timer.get() == 0) f.ScatterAt(sym::CompositeATimedBurstTable, 7, SubWrap(ex, kSideBurst), ey, order);
  }
  if (b.third_timer.get() > 0) {
    b.third_timer = b.third_timer.get() - 1;
    if (b.third_timer.get() == 0) f.ScatterAt(sym::CompositeATimedBurstTable, 7, AddWrap(ex, kSideBurst), ey, order);
  }
  if (AddWrap(AddWrap(b.countdown.get(), b.second_timer.get()), b.third_timer.get()) == 0) {
    b.countdown = 0;
    b.state = 2;
  }
}

// Once the first attack task is over and the countdown has run out, the
// attack task of code 12 starts.
void Arm(const Frame& f) {
  GuestContext& c = f.c();
  AmbrelMainTaskBlock& b = f.b;
  if (f.TaskRuns()) return;
  if (!RanOut(b.countdown)) return;
  b.period_reload = 4;
  b.period_countdown = 0;
  b.cycle_index = f.Random(7);
  b.counter = 0;
  b.word_20 = 34;
  b.attack_task = c.Call<uint32_t>(sym::StartTask20, f.run.manager, c.Address(sym::StartAttackCode12), 0u);
  SetStartWords(c, 1, 1, 1);
  f.w().push_speed = 32;
  f.w().push_direction = (f.Random(16) - 8) & static_cast<int32_t>(kAngleMask);
  b.state = 10;
  f.w().sound_reload = 4;
  f.w().sound_countdown = 4;
}

// Every fifth call the counters step; when the attack task has ended there,
// the body flashes and throws 32 sparks.
void Attack(const Frame& f) {
  GuestContext& c = f.c();
  AmbrelMainTaskBlock& b = f.b;
  if (!RanOut(b.period_countdown)) return;
  b.period_countdown = b.period_reload.get();
  f.Random(511);  // drawn and never used
  if (RanOut(b.second_timer)) b.second_timer = f.Random(5) + 40;
  b.cycle_index = (b.cycle_index.get() + 1) & 7;
  b.counter = b.counter.get() + 1 == 8 ? 0 : b.counter.get() + 1;
  if (f.TaskRuns()) return;
  b.state = 34;
  b.countdown = 96;
  f.w().overlay = 192;
  c.Call(sym::StopMarkedPriorityTask, f.run.manager);
  for (int32_t i = 0; i < 32; ++i) {
    const int32_t r = f.Random(32) - 16;
    const int32_t px = AddWrap(f.x, MulWrap(r, kUnit));
    const int32_t py = AddWrap(f.y, MulWrap(16 - f.Random(8), kUnit));
    f.Effect64(kSparkKind, f.layer + 5, px, py, static_cast<uint32_t>(r) & kAngleMask);
  }
}

void FadeIn(const Frame& f) {
  AmbrelMainTaskBlock& b = f.b;
  if (b.countdown.get() > 0) {
    b.countdown = b.countdown.get() - 1;
  } else {
    f.w().grey_level = AddWrap(f.w().grey_level.get(), 8);
    if (f.w().grey_level.get() >= kGreyTop) {
      f.w().grey_level = kGreyTop;
      b.countdown = 16;
      b.state = 25;
      SetStartWords(f.c(), 1, 1, 0);
    }
  }
  f.w().colour = Grey(f.w().grey_level.get());
}

void Hold(const Frame& f) {
  AmbrelMainTaskBlock& b = f.b;
  if (!RanOut(b.countdown)) return;
  AmbrelModeBlock::Current(f.c())->start_word_a = 0;
  b.countdown = 0;
  b.state = 30;
}

// The body bursts into its 45 table parts, with a shard for every fourth
// and each part's particles; the seed steps once per particle whether or
// not the pool had room.
void Burst(const Frame& f) {
  GuestContext& c = f.c();
  AmbrelMainTaskBlock& b = f.b;
  if (!RanOut(b.countdown)) return;
  c.Call(sym::PushSoundCommandC, 5u, 97u, 70u, 37u);
  const gp<FinalDebrisRecord> parts = c.Data<FinalDebrisRecord>(sym::FinalDebrisTable);
  for (int32_t i = 0; i < kDebrisRecords; ++i) {
    const FinalDebrisRecord& e = parts[i];
    const int32_t px = AddWrap(f.x, e.offset_x.get()), py = AddWrap(f.y, e.offset_y.get());
    const gp<DebrisRecord> part = f.Record(sym::AllocEffectRecord, e.kind.get(), f.layer + 4, px, py);
    if (part) part->value = e.value.get();
    f.Throw(part, AddWrap(MulWrap(e.speed_factor.get(), 3) / 2, 80) / 2, AddWrap(e.direction.get(), 480));
    if (part) {
      part->look = e.look.get();
      part->alpha = 112;
      part->mark = e.mark.get();
    }
    if (i % 4 == 0) {
      const gp<DebrisRecord> shard = f.Record(sym::AllocEffectRecord, kShardKind, f.layer + 5, f.x,
                                              SubWrap(f.y, kShardAbove));
      if (shard) shard->value = 4;
      const int32_t direction = f.Random(511);
      f.Throw(shard, 48, direction);
      if (shard) {
        shard->alpha = 160;
        shard->look = 0;
      }
    }
    for (int32_t k = 0; k < e.effect_count.get(); ++k) {
      const gp<PooledEffectRecord> particle(
          f.Record(sym::AllocEffectRecordLimited, e.effect_kind.get(), f.layer + 5, px, py).address());
      const uint32_t turn = (AdvanceRandomSeed(c) >> 16 & 63) + 480;
      if (particle) particle->word_26 = static_cast<uint16_t>(turn);
    }
  }
  c.Call(sym::EmitCompositeBurst, f.work.address() + static_cast<uint32_t>(offsetof(AmbrelMainWork, x)), f.layer + 5,
         f.w().burst_word.get());
  f.w().push_speed = 48;
  f.w().push_direction = (f.Random(8) - 4) & static_cast<int32_t>(kAngleMask);
  const gp<EffectPatternRequest> request = PatternRequest(c);
  request->kind = kEndPattern;
  request->step = 0;
  request->record = Word(c, sym::EffectPatternAddresses, kEndPattern).get();
  SetStartWords(c, 1, 1, 0);
  c.Call(sym::StopMarkedPriorityTask, f.run.manager);
  b.state = 35;
  b.countdown = 96;
  f.w().overlay = 192;
}

// The smoke and sparks of the burning body on even frames while the flash
// falls; 34 hands over to 35, 35 to the end.
void Smoke(const Frame& f) {
  GuestContext& c = f.c();
  AmbrelMainTaskBlock& b = f.b;
  if ((Word(c, sym::StageFrameCounter).get() & 1) == 0) {
    const int32_t sx = AddWrap(f.x, MulWrap(f.Random(96) - 48, kUnit));
    const int32_t sy = SubWrap(f.y, MulWrap(f.Random(24) + 32, kUnit));
    f.Effect64(kSmokeKind, f.layer + 2, sx, sy, 0);
    const int32_t r = f.Random(32) - 16;
    const int32_t px = AddWrap(f.x, MulWrap(r, kUnit));
    const int32_t py = AddWrap(f.y, MulWrap(f.Random(48) + 16, kUnit));
    f.Effect64(kSparkKind, f.layer + 5, px, py, static_cast<uint32_t>(r) & kAngleMask);
  }
  f.w().overlay = std::max(SubWrap(f.w().overlay.get(), 2), 0);
  if (!RanOut(b.countdown)) return;
  if (b.state.get() == 34) {
    b.state = 35;
    b.countdown = 72;
  } else {
    b.state = 40;
    b.countdown = 30;
  }
}

// The screen whitens; the task ends when the countdown runs out, asking the
// stage for its next segment.
bool End(const Frame& f) {
  GuestContext& c = f.c();
  AmbrelMainTaskBlock& b = f.b;
  f.w().overlay = std::min(AddWrap(f.w().overlay.get(), 3), kOverlayTop);
  if (b.countdown.get() == 16) AmbrelModeBlock::Current(c)->transition_word = 1;
  if (!RanOut(b.countdown)) return false;
  AmbrelModeBlock::Current(c)->start_word_a = 0;
  *c.Data<uint8_t>(sym::StageSegmentRequest) = 1;
  return true;
}

}  // namespace ambrel_composite_main_task
}  // namespace

uint32_t AmbrelCompositeMainTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  using namespace ambrel_composite_main_task;
  const PhaseTask r{c, gp<ObjectRecord>(owner), gp<TaskManager>(manager), handle};
  const gp<AmbrelMainTaskBlock> block = r.Memory5<AmbrelMainTaskBlock>();
  if (!block) return r.EndWithoutMemory();
  const gp<AmbrelMainWork> work(r.owner->work_address.get());
  const Frame f{r, *block, work, work->x.get(), work->y.get(), AddWrap(BaseDrawOrder(r.owner), kLayerBase)};
  switch (block->state.get()) {
    case 0:
      Opening(f);
      PartBursts(f);
      break;
    case 1:
      PartBursts(f);
      break;
    case 2:
      Arm(f);
      break;
    case 10:
      Attack(f);
      break;
    case 20:
      FadeIn(f);
      break;
    case 25:
      Hold(f);
      break;
    case 30:
      Burst(f);
      break;
    case 34:
    case 35:
      Smoke(f);
      break;
    case 40:
      if (End(f)) return 0;
      break;
    default:
      // Any other state, 41 and above too, only draws the overlay.
      break;
  }
  const int32_t overlay = work->overlay.get();
  if (overlay != 0) DrawWhiteOutOverlay(c, overlay);
  return 1;
}

namespace {

// The main task's starter: the encounter enters its first phase and the
// task runs the main task from its next call. The main task fetches its
// block at every call and begins in state 0, so the block is taken here
// with its state 0, as the composite phases' starters take theirs (the
// heap never clears a block); without one the task ends.
uint32_t StartCompositeMainTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const PhaseTask r{c, gp<ObjectRecord>(owner), gp<TaskManager>(manager), handle};
  const gp<ambrel_composite_main_task::AmbrelMainTaskBlock> block =
      r.TakeMemory<ambrel_composite_main_task::AmbrelMainTaskBlock>();
  if (!block) return r.EndWithoutMemory();
  block->state = 0;
  Word(c, sym::SpeedModeWord) = 1;
  r.SwitchTo(sym::AmbrelCompositeMainTask);
  Word(c, sym::EncounterCompanionWords, 0) = 1;
  return 1;
}

}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::StartCompositeMainTask, &BuildDescriptor::ambrel_unit_variants, kNotBuilt,
                        &StartCompositeMainTask);

}  // namespace orvane::module
