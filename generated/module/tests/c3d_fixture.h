#pragma once
// Fixture of composite unit D's tests: the unit's object with a full work
// area and a task manager whose 5-pool runs the sequences under the
// module's own task tick, the module's random generator and velocity
// routine, burst tables in module data, and recording doubles at the
// spawners, the sound ring, the drawing, the unit type's routines and the
// routines the sequences start. The spawn doubles hand out records until
// their pool is made full.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/composites/c3d.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/tests/phase_cycle_fixture.h"

namespace orvane::module {

class C3DTest : public PhaseCycleTest {
 protected:
  static constexpr int32_t kPx = 0x10000;
  static constexpr int32_t kX = 200 * kPx, kY = 100 * kPx;          // the unit
  static constexpr int32_t kCoreX = 210 * kPx, kCoreY = 120 * kPx;  // animation record 0
  static constexpr int32_t kOrder = 20 + 3 + 5;                     // draw order 20, its offset 3
  static constexpr uint32_t kTag = 9;                               // the link word
  static constexpr uint32_t kClassWord = 0x77;                      // the owner's word +12
  static constexpr uint32_t kSeed = 0x1234567;

  // A record a spawn double made: its two arguments, the four spawn words
  // as the routine had set them, and its address (0: pool full).
  struct Spawned {
    uint32_t kind, order;
    int32_t x, y;
    uint32_t number, spawn_kind;
    uint32_t record;
  };

  C3DTest() {
    work_ = Alloc(sizeof(PhasedTargetWork));
    Poke<uint32_t>(owner_ + 2304, work_);
    Poke<int32_t>(owner_ + 168, 20);
    Poke<int32_t>(owner_ + 184, 3);
    Poke<uint32_t>(owner_ + 12, kClassWord);
    PhasedTargetWork& w = *W();
    w.object = owner_;
    w.game_block = Alloc(256);
    w.manager = manager_;
    w.x = kX;
    w.y = kY;
    w.layer_index = kTag;
    for (uint32_t i = 0; i < 3; ++i) {
      w.anims[i].x = kCoreX + static_cast<int32_t>(i) * 40 * kPx;
      w.anims[i].y = kCoreY + static_cast<int32_t>(i) * 8 * kPx;
    }
    for (uint32_t i = 0; i < 2; ++i) {
      w.parts[i].x = (150 + 100 * static_cast<int32_t>(i)) * kPx;
      w.parts[i].y = 90 * kPx;
    }
    for (TargetElement& e : w.elements) e.colour = 0x808080;
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, a * 0x10 + 1, a);
    SetWord(sym::RandomSeed, kSeed);

    struct Pool {
      CodeSymbol symbol;
      std::vector<Spawned>* log;
      uint32_t size;
    };
    for (const Pool& pool : {Pool{sym::SpawnPoolObject, &pieces_, 188}, Pool{sym::SpawnPooledEffect, &particles_, 56},
                             Pool{sym::SpawnLayerSprite, &units_, 64}, Pool{sym::SpawnEffect, &effects_, 200}}) {
      RegisterRoutine(ThisImage(), pool.symbol, [this, pool](PPCContext& ctx, uint8_t*) {
        const uint32_t record = pools_full_ ? 0 : Alloc(pool.size);
        const CreationWords& spawn = *Guest().Data<CreationWords>(sym::CreationWords);
        pool.log->push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), spawn.x, spawn.y,
                             spawn.number, spawn.kind, record});
        ctx.r3 = record;
      });
    }
    RegisterRoutine(ThisImage(), sym::DrawSpriteById,
                    [this](PPCContext& ctx, uint8_t*) { ctx.r3 = sprites_full_ ? 0 : NewDrawCommand(); });
    RegisterRoutine(ThisImage(), sym::HasRunningTask20, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = running_.count(static_cast<uint32_t>(ctx.r4)) ? 1 : 0;
    });
    for (CodeSymbol symbol :
         {sym::PushSoundCommandC, sym::SetObjectTarget, sym::SetOwnTaskStateG, sym::UnitHelperB,
          sym::StartLayerPriorityTasksD, sym::PhaseChangeBroadcast, sym::Composite3DMainRoutineDefeat,
          sym::Composite3DMainRoutineEntry1, sym::Composite3DMainRoutineEntry2, sym::Composite3DAttackFirst0,
          sym::Composite3DAttackFirst1, sym::Composite3DAttackFirst2, sym::Composite3DAttackSecond0,
          sym::Composite3DAttackSecond1, sym::Composite3DAttackSecond2}) {
      RegisterRoutine(ThisImage(), symbol);
    }
  }

  gp<PhasedTargetWork> W() { return gp<PhasedTargetWork>(work_); }
  // A table of `count` descriptors at `table`, each with its index in its
  // kind, value and offsets.
  void FillDescriptors(DataSymbol table, uint32_t count, int32_t effects = 2) {
    for (uint32_t i = 0; i < count; ++i) {
      DebrisEntry& d = Guest().Data<DebrisEntry>(table)[i];
      d.kind = 30 + i;
      d.value = 0x10000 + i;
      d.offset_x = static_cast<int32_t>(i) * 4 * kPx;
      d.offset_y = -static_cast<int32_t>(i) * 2 * kPx;
      d.speed = 3 + static_cast<int32_t>(i);
      d.direction = 5 + static_cast<int32_t>(i);
      d.look = 40 + static_cast<int32_t>(i);
      d.particle_kind = 60 + i;
      d.particle_count = effects;
    }
  }
  void ClearLogs() {
    ClearCalls();
    pieces_.clear();
    particles_.clear();
    units_.clear();
    effects_.clear();
    tasks_.clear();
    moves_.clear();
  }

  bool pools_full_ = false, sprites_full_ = false;
  std::vector<Spawned> pieces_, particles_, units_, effects_;
};

}  // namespace orvane::module
