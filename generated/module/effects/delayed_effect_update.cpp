// The delayed effect pool's frame: each live record waits out its start
// delay drifting with the stage, then starts (its kind's start routine and
// its burst), and from then on moves with its three velocity sets, runs its
// kind's per-frame routine and is drawn, until that routine gives it back.
#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_pool.h"

namespace orvane::module {
namespace {

// The stage words the frame reads, copied once at its start.
struct DelayedEffectStage {
  int32_t moving_drift;   // of a started record
  int32_t waiting_drift;  // of a record whose delay runs
  int32_t anchor_x[kDelayedEffectAnchors];
  int32_t anchor_y[kDelayedEffectAnchors];
};

// The burst's effects land within 8 whole units of the record on both axes.
constexpr uint32_t kDelayedBurstSpread = 17;
constexpr int32_t kDelayedBurstCentre = 8;

// The stage's second drift value moves every record; a started one takes
// the third instead while the stage's drift selector (+88) is 0.
DelayedEffectStage ReadDelayedEffectStage(const GuestContext& c) {
  const GameBlock stage(Word(c, sym::DelayedEffectStageBlock));
  DelayedEffectStage s;
  s.waiting_drift = stage.layer_step(1);
  s.moving_drift = stage->stage != 0 ? stage.layer_step(1).get() : stage.layer_step(2).get();
  for (uint32_t n = 0; n < kDelayedEffectAnchors; ++n) {
    s.anchor_x[n] = stage.layer_x(n);
    s.anchor_y[n] = stage.layer_y(n);
  }
  return s;
}

void ApplyDelayedAnchor(DelayedEffectRecord& r, const DelayedEffectStage& s) {
  const uint32_t anchor = static_cast<uint32_t>(r.anchor.get());
  if (anchor >= kDelayedEffectAnchors) return;
  r.x = SubWrap(r.x, s.anchor_x[anchor]);
  r.y = SubWrap(r.y, s.anchor_y[anchor]);
}

void FreeDelayedEffect(const GuestContext& c, gp<DelayedEffectRecord> record) {
  record->in_use = 0;
  DelayedEffectRing(c).Return(record.address());
}

// Kinds past the table's last row are served by it.
const DelayedEffectKind& DelayedKindOf(const GuestContext& c, const DelayedEffectRecord& r) {
  const uint32_t kind = std::min(r.kind.get(), kLastDelayedEffectKind);
  return c.Data<DelayedEffectKind>(sym::DelayedEffectKinds)[kind];
}

// The burst reads its count afresh before each effect, draws its offsets
// from a seed it keeps itself (storing every step back) and throws each
// effect out around the record's place after its start routine.
void SpawnStartBurst(GuestContext& c, gp<DelayedEffectRecord> record) {
  const int32_t x0 = record->x, y0 = record->y;
  if (record->burst_count <= 0) return;
  const uint32_t effect = Build().delayed_burst_effect;
  CreationWords& spawn = Creation(c);
  spawn.number = effect;
  be<uint32_t>& seed_word = Word(c, sym::RandomSeed);
  uint32_t seed = seed_word;
  for (int32_t i = 0; i < record->burst_count; ++i) {
    spawn.kind = record->burst_parameter.get();
    seed = NextSeed(seed);
    seed_word = seed;
    const int32_t dx = static_cast<int32_t>((seed >> 16) % kDelayedBurstSpread) - kDelayedBurstCentre;
    seed = NextSeed(seed);
    seed_word = seed;
    const int32_t dy = static_cast<int32_t>((seed >> 16) % kDelayedBurstSpread) - kDelayedBurstCentre;
    spawn.x = AddWrap(x0, dx * kUnit);
    spawn.y = AddWrap(y0, dy * kUnit);
    c.Call(sym::SpawnEffect, record->burst_parameter.get(), effect, record->burst_object.get());
  }
}

// A component whose change is 0 keeps the velocity it was given.
void StepDelayedComponent(const GuestContext& c, be<int32_t>& timer, int32_t reload, be<int32_t>& speed,
                   int32_t change, uint32_t angle, be<int32_t>& vx, be<int32_t>& vy) {
  timer = SubWrap(timer, 1);
  if (timer >= 0) return;
  speed = AddWrap(speed, change);
  timer = reload;
  SetDelayedEffectVelocity(c, vx, vy, speed, angle);
}

// Component 1 slows down: it stops changing once its speed is 0 or less.
void MoveDelayedEffect(const GuestContext& c, DelayedEffectRecord& r, const DelayedEffectStage& s) {
  if (r.change1 != 0 && r.speed1 > 0) {
    StepDelayedComponent(c, r.timer1, r.reload1, r.speed1, SubWrap(0, r.change1), r.angle1, r.vx1, r.vy1);
  }
  if (r.change2 != 0) StepDelayedComponent(c, r.timer2, r.reload2, r.speed2, r.change2, r.angle2, r.vx2, r.vy2);
  if (r.change3 != 0) StepDelayedComponent(c, r.timer3, r.reload3, r.speed3, r.change3, r.angle3, r.vx3, r.vy3);
  r.x = AddWrap(AddWrap(AddWrap(AddWrap(r.x, r.vx1), r.vx2), r.vx3), s.moving_drift);
  r.y = AddWrap(AddWrap(AddWrap(r.y, r.vy1), r.vy2), r.vy3);
  ApplyDelayedAnchor(r, s);
}

void UpdateDelayedEffect(GuestContext& c, gp<DelayedEffectRecord> record, const DelayedEffectStage& s) {
  DelayedEffectRecord& r = *record;
  if (r.started == 0) {
    r.start_delay = SubWrap(r.start_delay, 1);
    if (r.start_delay >= 0) {
      ApplyDelayedAnchor(r, s);
      r.x = AddWrap(r.x, s.waiting_drift);
      return;
    }
    const uint32_t start = DelayedKindOf(c, r).start;
    if (start == 0) {
      FreeDelayedEffect(c, record);
      return;
    }
    c.Call(start, record);
    SpawnStartBurst(c, record);
    r.started = 1;
  }

  MoveDelayedEffect(c, r, s);
  if (c.Call<uint32_t>(DelayedKindOf(c, r).step.get(), record) == 0) {
    FreeDelayedEffect(c, record);
    return;
  }
  // A per-frame routine that cleared the in-use word itself is not drawn.
  if (r.in_use == 0) return;
  c.Call(c.Data<be<uint32_t>>(sym::DelayedEffectDraws)[r.draw_index].get(), record);
}

void UpdateDelayedEffects(GuestContext& c) {
  const uint32_t live = Word(c, sym::DelayedEffectLive);
  Word(c, sym::FrameTallies, kDelayedEffectTally) = live;
  if (live == 0) return;
  const DelayedEffectStage stage = ReadDelayedEffectStage(c);
  // The walk ends at the last record even when the count has drifted from
  // the live records (a per-frame routine that cleared its own in-use word).
  WalkLiveRecords(
      FirstDelayedEffect(c), kDelayedEffectSize, kDelayedEffectCount, live,
      [](uint32_t record) { return gp<DelayedEffectRecord>(record)->in_use != 0; },
      [&](uint32_t record) { UpdateDelayedEffect(c, gp<DelayedEffectRecord>(record), stage); });
}

}  // namespace

// Both styles of the fourth character replace the frame with one of their own.
ORVANE_ROUTINE_VERSIONS(sym::UpdateDelayedEffects, &BuildDescriptor::delayed_effect_update,
                        &UpdateDelayedEffects, kNotBuilt);

}  // namespace orvane::module
