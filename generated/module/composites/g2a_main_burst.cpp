// The end of G2A's main task: in one frame the whole body bursts into its
// 64 table parts with their particles and a fixed burst, the body stops
// being drawn and its last effect slots go; then a full-screen flash fades
// and the stage is asked for its next segment, every frame from then on.
#include <algorithm>

#include "generated/module/composites/composite_debris.h"
#include "generated/module/composites/g2a_phase_tasks.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kG2ABurstParts = 64;
constexpr int32_t kG2ABurstOrder = 4;
constexpr uint32_t kG2AShardKind = 11;
constexpr int32_t kG2AShardAbove = 0x320000;  // 50 pixels above the body
constexpr uint32_t kG2AEndPattern = 4;
constexpr int32_t kG2AFlashStart = 192;
constexpr int32_t kG2AFlashStep = 3;

void G2ABurstVelocity(GuestContext& c, gp<DebrisRecord> r, int32_t speed, int32_t direction) {
  c.Call(sym::SetVelocityFromAngle, r.address(), speed, direction);
}

// The flash falls by 3 a frame, down to 0.
void G2AFlashDown(G2AWorkArea& w) { w.flash_level = std::max(SubWrap(w.flash_level.get(), kG2AFlashStep), 0); }

}  // namespace

void G2AMainBurst(const G2AMainFrame& f) {
  const G2APhaseRun& r = f.run;
  GuestContext& c = r.c;
  G2AWorkArea& w = *r.work;
  if (!G2ACountdownBelowZero(f.block->timer)) return;
  c.Call(sym::PushSoundCommandC, 5u, 97u, 70u, 37u);
  c.Call(sym::PushSoundCommandC, 6u, 100u, 110u, 50u);

  const int32_t q = AddWrap(f.p, kG2ABurstOrder);
  const gp<FinalDebrisRecord> parts = c.Data<FinalDebrisRecord>(sym::G2ABurstParts);
  for (int32_t i = 0; i < kG2ABurstParts; ++i) {
    const FinalDebrisRecord& e = parts[i];
    const int32_t px = AddWrap(w.origin_x.get(), e.offset_x.get());
    const int32_t py = AddWrap(w.origin_y.get(), e.offset_y.get());
    const gp<DebrisRecord> part = SpawnPhaseFragment(c, e.kind.get(), q, px, py);
    if (part) part->value = e.value.get() & 0xFFFF;
    const int32_t a = r.Random(16);
    const int32_t b = r.Random(16);
    G2ABurstVelocity(c, part, AddWrap(MulWrap(e.speed_factor.get(), 5) / 10, a), AddWrap(e.direction.get(), b - 40));
    const int32_t look = r.Random(1);
    if (part) {
      part->look = AddWrap(e.look.get(), look);
      part->link = 0;
      part->alpha = 112;
      part->mark = e.mark.get();
    }
    if (i % 3 == 0) {
      const gp<DebrisRecord> shard =
          SpawnPhaseFragment(c, kG2AShardKind, q + 1, w.origin_x.get(), SubWrap(w.origin_y.get(), kG2AShardAbove));
      if (shard) shard->value = 4;
      G2ABurstVelocity(c, shard, 48, r.Random(511));
      if (shard) {
        shard->look = 0;
        shard->alpha = 160;
      }
    }
    SpawnPoolEffects(c, sym::SpawnPooledEffect, e.effect_kind.get(), e.effect_count.get(), q + 1, px, py,
                     [&c](uint32_t particle) {
                       // The seed steps whether or not the pool had room.
                       const uint32_t turn = (AdvanceRandomSeed(c) >> 16 & 63) + 480;
                       if (particle) gp<PooledEffectRecord>(particle)->word_26 = static_cast<uint16_t>(turn);
                     });
  }
  c.Call(sym::G2ASpawnBurstFixed, r.BodyPoint(), q + 1, w.burst_copy_word.get());

  w.push_count = 48;
  w.push_angle = (r.Random(8) - 4) & static_cast<int32_t>(kAngleMask);
  StartEffectPattern(c, kG2AEndPattern);
  SetEndScene(c, 1, 1, 1);
  c.Call(sym::SetOwnTaskStateD, r.manager, 0u);
  c.Call(sym::StopEmitterSlots47C, r.owner);
  f.block->state = kG2AMainFlash;
  f.block->timer = 18;
  w.flash_level = kG2AFlashStart;
}

void G2AMainFlashFade(const G2AMainFrame& f) {
  G2AMainTaskBlock& b = *f.block;
  G2AFlashDown(*f.run.work);
  if (!G2ACountdownBelowZero(b.timer)) return;
  if (b.state.get() == kG2AMainFlash) {
    SetEndScene(f.run.c, 1, 1, 0);
    b.state = kG2AMainFade;
    b.timer = 72;
  } else {
    EndSceneGate(f.run.c) = 0;
    b.state = kG2AMainEndState;
    b.timer = 120;
  }
}

bool G2AMainEnd(const G2AMainFrame& f) {
  G2AMainTaskBlock& b = *f.block;
  G2AFlashDown(*f.run.work);
  if (b.timer.get() == 16) GameBlock::Fixed(f.run.c).top_dim_request() = 1;
  if (!G2ACountdownBelowZero(b.timer)) return false;
  // The fight is over: the request stands every frame until the stage
  // segment changes and the enemy is gone.
  *f.run.c.Data<uint8_t>(sym::StageSegmentRequest) = 1;
  return true;
}

}  // namespace orvane::module
