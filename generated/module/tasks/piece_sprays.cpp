// The large composite's piece sprays: from a point beside one of its
// 48-byte records, every third frame and ten times over, two pieces in a fan
// to one side and three particles, the pieces' kinds and offsets from the
// spray table. The two sprays differ in their fan, speeds and spread.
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
namespace piece_sprays {

struct PieceSprayBlock {
  be<int32_t> countdown;
  be<int32_t> reload;
  be<int32_t> step;     // 0 .. 9, the spray table's entry
  be<uint32_t> source;  // the 48-byte record sprayed from
  be<int32_t> side;     // +1 or -1
};
XRT_CHECK_SIZE(PieceSprayBlock, 20);

constexpr int32_t kSpraySteps = 10;
constexpr int32_t kSprayPeriod = 2;
constexpr int32_t kSecondPieceDelay = 2, kSecondPieceLevel = 112;
constexpr uint32_t kSprayParticles[3] = {0, 24, 24};

struct SprayStyle {
  CodeSymbol worker;
  uint32_t sound[3];        // PushSoundCommandC's last three arguments
  uint32_t left_parameter;  // parameter word 0 that sprays to the left
  int32_t depth;            // added to the owner's draw order
  int32_t x_shift;          // taken off the table's x offset before mirroring
  int32_t heading, side_turn;
  uint32_t heading_spread;  // the first heading's draw is modulo this
  int32_t first_speed, second_speed;
  uint32_t jitter_spread;
  int32_t jitter_shift;
  uint32_t kind_word_before;  // the particle before which the spawn kind word is set
};

constexpr SprayStyle kSprayA = {sym::PieceSprayTaskA, {92, 70, 34}, 3, 4, 0, 240, 128, 33, 40, 56, 129, 64, 2};
constexpr SprayStyle kSprayB = {sym::PieceSprayTaskB, {91, 60, 33}, 5, 3, 3 * kUnit, 248, 40, 17, 72, 72, 49, 24, 0};

uint32_t StartPieceSpray(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t parameters,
                         const SprayStyle& style) {
  return StartWorker<PieceSprayBlock>(TaskRun(c, object, manager, handle), style.worker, [&](gp<PieceSprayBlock> m) {
    const uint32_t source = *gp<be<uint32_t>>(parameters);
    m->countdown = 0;
    m->reload = kSprayPeriod;
    m->step = 0;
    m->source = source;
    m->side = source == style.left_parameter ? -1 : 1;
    c.Call<uint32_t>(sym::PushSoundCommandC, 5u, style.sound[0], style.sound[1], style.sound[2]);
  });
}

uint32_t Draw(GuestContext& c, uint32_t n) { return (AdvanceRandomSeed(c) >> 16) % n; }

// One frame of a spray; the seed advances seven steps on each spray step,
// whatever the spawns give.
uint32_t RunPieceSpray(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, const SprayStyle& style) {
  const TaskRun run(c, object, manager, handle);
  return RunWorker<PieceSprayBlock>(run, [&](gp<PieceSprayBlock> m) -> uint32_t {
    const int32_t left = SubWrap(m->countdown, 1);
    m->countdown = left;
    if (left >= 0) return 1;
    m->countdown = m->reload.get();
    const int32_t s = m->side.get();
    const ShortRampRecord& r = *LargeComposite::Of(object).short_record(m->source);
    const int32_t depth = AddWrap(BaseDrawOrder(gp<ObjectRecord>(object)), style.depth);
    const DebrisEntry& t = c.Data<DebrisEntry>(sym::PieceSprayTable)[static_cast<uint32_t>(m->step.get())];
    const int32_t x = AddWrap(r.x, MulWrap(s, SubWrap(t.offset_x, style.x_shift)));
    const int32_t y = AddWrap(r.y, t.offset_y);
    CreationWords& spawn = Creation(c);
    spawn.x = x;
    spawn.y = y;

    const uint32_t first = c.Call<uint32_t>(sym::SpawnDelayedEffect, t.kind.get(), depth);
    const int32_t h = style.heading - style.side_turn * s + static_cast<int32_t>(Draw(c, style.heading_spread));
    const int32_t first_speed = AddWrap(t.speed, style.first_speed + static_cast<int32_t>(Draw(c, 17)));
    c.Call<uint32_t>(sym::SetVelocityFromAngle, first, first_speed, h);

    spawn.x = x;
    spawn.y = y;
    const gp<DelayedEffectRecord> second(c.Call<uint32_t>(sym::SpawnDelayedEffect, t.kind.get(), depth));
    if (second) {
      second->start_delay = kSecondPieceDelay;
      second->flags = t.value.get() & 0xFFFF;
    }
    const int32_t second_speed = AddWrap(t.speed, style.second_speed + static_cast<int32_t>(Draw(c, 17)));
    const int32_t second_heading = h - 16 + static_cast<int32_t>(Draw(c, 33));
    c.Call<uint32_t>(sym::SetVelocityFromAngle, second.address(), second_speed, second_heading);
    if (second) second->alpha = kSecondPieceLevel;

    for (uint32_t k = 0; k < 3; ++k) {
      spawn.x = x;
      spawn.y = y;
      if (k == style.kind_word_before) spawn.kind = kSprayParticles[2];
      if (k == 2) spawn.number = static_cast<uint32_t>(depth);
      const gp<PooledEffectRecord> particle(c.Call<uint32_t>(sym::SpawnPooledEffect, kSprayParticles[k], depth));
      const int32_t jitter = static_cast<int32_t>(Draw(c, style.jitter_spread)) - style.jitter_shift;
      if (particle) particle->word_26 = static_cast<uint16_t>(h + jitter);
    }

    m->step = AddWrap(m->step, 1);
    if (m->step.get() != kSpraySteps) return 1;
    m->step = 0;
    return run.End();
  });
}

uint32_t StartPieceSprayA(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t parameters) {
  return StartPieceSpray(c, object, manager, handle, parameters, kSprayA);
}
uint32_t StartPieceSprayB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t parameters) {
  return StartPieceSpray(c, object, manager, handle, parameters, kSprayB);
}
uint32_t PieceSprayTaskA(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunPieceSpray(c, object, manager, handle, kSprayA);
}
uint32_t PieceSprayTaskB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunPieceSpray(c, object, manager, handle, kSprayB);
}

}  // namespace piece_sprays
using namespace piece_sprays;
}  // namespace

XRT_GUEST_ROUTINE(sym::StartPieceSprayA, StartPieceSprayA);
XRT_GUEST_ROUTINE(sym::StartPieceSprayB, StartPieceSprayB);
XRT_GUEST_ROUTINE(sym::PieceSprayTaskA, PieceSprayTaskA);
XRT_GUEST_ROUTINE(sym::PieceSprayTaskB, PieceSprayTaskB);

}  // namespace orvane::module
