#pragma once
// Fixture of the G2C core's phase task tests: the core's object with a full
// work area, three part objects and a stage record, its phase tasks run by
// the module's own task tick, the module's random generator, and recording
// doubles at the bursts, spawners, movements, sub-tasks and follow-ups the
// phases reach. The spawn doubles hand out records until their pool is
// made full.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/composites/g2c_phase_blocks.h"
#include "generated/module/tests/phase_cycle_fixture.h"

namespace orvane::module {

class G2CPhaseTest : public PhaseCycleTest {
 protected:
  static constexpr int32_t kPx = 0x10000;
  static constexpr int32_t kX = 100 * kPx, kY = 80 * kPx;
  static constexpr int32_t kOrder = 20 + 3 + 5;  // draw order 20, its offset 3
  static constexpr uint32_t kLayer = 2;
  static constexpr uint32_t kSeed = 0x1234567;

  // A record a spawn double made: its kind and order argument, the spawn
  // position the routine had set, and its guest address (0: pool full).
  struct Spawned {
    uint32_t kind, order;
    int32_t x, y;
    uint32_t record;
  };
  // A call of a burst spawner: its arguments, the origin pair read at the
  // call.
  struct BurstCall {
    uint32_t spawner, owner, link, table, count;
    int32_t x, y;
    uint32_t order, layer;
  };

  G2CPhaseTest() {
    work_ = Alloc(G2CWorkArea::kSize);
    Poke<uint32_t>(owner_ + 2304, work_);
    Poke<int32_t>(owner_ + 168, 20);
    Poke<int32_t>(owner_ + 184, 3);
    G2CWorkArea& w = *W();
    w.object = owner_;
    w.game_block = Alloc(256);
    w.task_manager = manager_;
    w.x = kX;
    w.y = kY;
    w.start_layer = kLayer;
    for (G2CPartRecord& part : w.blocks) {
      part.entry = Alloc(64);
      Poke<uint32_t>(part.entry + 8, 1);
    }
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, a * 0x10 + 1, a);
    SetWord(sym::RandomSeed, kSeed);

    for (CodeSymbol symbol :
         {sym::StartMainTaskCruiseBodyB, sym::StartMainTaskMoveToBodyB, sym::MainTaskWanderBodyB,
          sym::StartAssembly4Base, sym::SuspendAssembly4Base, sym::PushSoundCommandC, sym::StopSlot0AndFlagEntries,
          sym::SetVelocityFromAngle, sym::G2CSpawnBurstFixed, sym::PatternTriadRoot0, sym::PatternTriadRoot1,
          sym::PatternTriadRoot2, sym::PatternSwayRoot0, sym::PatternSwayRoot1, sym::PatternSwayRoot2,
          sym::PatternQuadRoot0, sym::PatternQuadRoot1, sym::PatternQuadRoot2}) {
      RegisterRoutine(ThisImage(), symbol);
    }
    for (CodeSymbol symbol : {sym::G2CSpawnBurst, sym::G2CSpawnBurstB}) {
      RegisterRoutine(ThisImage(), symbol, [this, symbol](PPCContext& ctx, uint8_t*) {
        const uint32_t at = static_cast<uint32_t>(ctx.r7);
        bursts_.push_back({Addr(symbol), static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                           static_cast<uint32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6), Peek<int32_t>(at),
                           Peek<int32_t>(at + 4), static_cast<uint32_t>(ctx.r8), static_cast<uint32_t>(ctx.r9)});
      });
    }
    RegisterRoutine(ThisImage(), sym::HasRunningTask20, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = running_.count(static_cast<uint32_t>(ctx.r4)) ? 1 : 0;
    });
    struct Pool {
      CodeSymbol symbol;
      std::vector<Spawned>* log;
      uint32_t size;
    };
    for (const Pool& pool :
         {Pool{sym::SpawnDelayedEffect, &lights_, 192}, Pool{sym::SpawnPooledEffect, &particles_, 56},
          Pool{sym::SpawnLayerSprite, &units_, 64}, Pool{sym::SpawnEffect, &effects_, 128}}) {
      RegisterRoutine(ThisImage(), pool.symbol, [this, pool](PPCContext& ctx, uint8_t*) {
        const uint32_t record = pools_full_ ? 0 : Alloc(pool.size);
        const CreationWords& spawn = *Guest().Data<CreationWords>(sym::CreationWords);
        pool.log->push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), spawn.x, spawn.y, record});
        ctx.r3 = record;
      });
    }
    RegisterRoutine(ThisImage(), sym::DrawSpriteById,
                    [this](PPCContext& ctx, uint8_t*) { ctx.r3 = sprites_full_ ? 0 : NewDrawCommand(); });
  }

  gp<G2CWorkArea> W() { return gp<G2CWorkArea>(work_); }
  void ClearLogs() {
    ClearCalls();
    lights_.clear();
    particles_.clear();
    units_.clear();
    effects_.clear();
    bursts_.clear();
    tasks_.clear();
    moves_.clear();
  }

  bool pools_full_ = false, sprites_full_ = false;
  std::vector<Spawned> lights_, particles_, units_, effects_;
  std::vector<BurstCall> bursts_;
};

}  // namespace orvane::module
