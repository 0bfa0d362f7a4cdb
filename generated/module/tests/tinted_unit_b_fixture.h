#pragma once
// The tinted enemy B for the tests of its tasks, drift orbs and orb ring: an
// object record in use with the enemy's work area and a claimed task manager,
// and recording doubles at the spawners, the velocity and target setters, the
// sound ring, the burst effect and the picture's suspend and resume.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/sprite_effect_pool.h"
#include "generated/module/enemies/tinted_unit_b.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/composite_task_fixture.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

class TintedUnitBTest : public ModuleTest {
 protected:
  // A spawner's call with the shared argument words as they stood.
  struct Spawn {
    uint32_t routine;  // the spawner's address
    uint32_t a1, a2, a3, a4;
    CreationWords args;
    uint32_t record;  // 0 when the pool was full
  };

  explicit TintedUnitBTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    object_ = Addr(sym::ObjectTable);
    work_ = Alloc(sizeof(TintedUnitBWork));
    game_block_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, game_block_);
    Poke<uint32_t>(object_, 1);
    Poke<uint32_t>(object_ + offsetof(ObjectRecord, game_block), game_block_);
    Poke<uint32_t>(object_ + offsetof(ObjectRecord, work_address), work_);
    Poke<uint32_t>(work_, object_);
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
    // The sine table in its 4.12 form, and the rotations' scale.
    for (uint32_t i = 0; i < 512; ++i) {
      SetWord(sym::SineTable512,
              static_cast<uint32_t>(static_cast<int32_t>(std::lround(4096 * std::sin(i * 3.141592653589793 / 256)))),
              i);
    }
    const double scale = 1.0 / 65536;
    uint64_t bits;
    std::memcpy(&bits, &scale, sizeof(bits));
    Poke<uint64_t>(Addr(sym::RotationScale), bits);
    Spawner(sym::NewSpawnedObject, sizeof(DelayedEffectRecord));
    Spawner(sym::NewParticle, 56);
    Spawner(sym::NewParticleB, 64);
    Spawner(sym::NewSpark, sizeof(SpriteEffectRecord));
    for (CodeSymbol s :
         {sym::SetVelocityFromAngle, sym::SetObjectTarget, sym::SetObjectTargetTwoWords, sym::PushSoundCommandC,
          sym::SpawnEffect, sym::SuspendUnitPriorityTaskB, sym::ResumeUnitPriorityTaskB}) {
      RegisterRoutine(ThisImage(), s, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
    }
  }

  // A sprite the drawing double handed out.
  struct Drawn {
    uint32_t id;
    int32_t x, y;
    uint32_t depth;
    uint32_t command;
  };

  // An object the enemy carries: record `index` of the table, in use, at
  // (x, y) on scroll layer `view`, with the enemy as its parent and `heading`
  // and `pass` as its first two spawn parameters.
  gp<ObjectRecord> Carried(uint32_t index, int32_t x, int32_t y, int32_t view = 1, uint32_t heading = 0,
                           uint32_t pass = 0) {
    const gp<ObjectRecord> o(Addr(sym::ObjectTable) + kObjectRecordSize * index);
    o->active = 1;
    o->removal = 0;
    o->x = x;
    o->y = y;
    o->scroll_layer = view;
    o->draw_order_overrides[0] = -1;
    o->game_block = game_block_;
    SpawnParameter(o, 3) = object_;
    SpawnParameter(o, 4) = heading;
    SpawnParameter(o, 5) = pass;
    return o;
  }
  // The doubles of what the carried objects draw and start.
  void UseChildDoubles() {
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t command = NewDrawCommand();
      drawn_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                        static_cast<uint32_t>(ctx.r6), command});
      ctx.r3 = command;
    });
    for (CodeSymbol s : {sym::StartListedObject, sym::FireEnemyBullet, sym::CopyBulletTemplate}) {
      RegisterRoutine(ThisImage(), s, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
    }
  }
  uint32_t FlaggedSprites() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }

  gp<TintedUnitBWork> W() { return gp<TintedUnitBWork>(work_); }
  gp<ObjectRecord> Owner() { return gp<ObjectRecord>(object_); }

  // A 20-pool task of `routine` with a parameter block of `words`.
  uint32_t Start(CodeSymbol routine, std::vector<uint32_t> words = {}) {
    const uint32_t block = Alloc(kTaskParameterSize);
    for (uint32_t i = 0; i < words.size(); ++i) Poke<uint32_t>(block + 4 * i, words[i]);
    return Call<uint32_t>(sym::StartTask20, manager_, Addr(routine), block);
  }
  gp<TaskRecord> Task(uint32_t handle) {
    return gp<TaskRecord>(Call<uint32_t>(sym::FindTaskRecord20, manager_, handle));
  }
  // Runs the task's routine once; its result.
  uint32_t RunTask(uint32_t handle) {
    const gp<TaskRecord> t = Task(handle);
    EXPECT_TRUE(t);
    if (!t) return 0;
    GuestContext c = Guest();
    return c.Call<uint32_t>(t->routine.get(), object_, manager_, handle,
                            t.address() + static_cast<uint32_t>(offsetof(TaskRecord, parameters)));
  }
  bool Running(uint32_t handle) { return Call<uint32_t>(sym::HasRunningTask20, manager_, handle) != 0; }
  uint32_t RoutineOf(uint32_t handle) {
    const gp<TaskRecord> t = Task(handle);
    return t ? t->routine.get() : 0;
  }
  // Takes every unit of task memory, so that no task gets a block.
  void FillTaskMemory() {
    const uint32_t hog = Start(sym::GuestReturnOne);
    ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemory20, manager_, hog, 399u * 64u), 0u);
  }

  std::vector<Spawn> SpawnsOf(CodeSymbol routine) const {
    std::vector<Spawn> out;
    for (const Spawn& s : spawns_) {
      if (s.routine == const_cast<TintedUnitBTest*>(this)->Addr(routine)) out.push_back(s);
    }
    return out;
  }

  void SetSeed(uint32_t seed) { SetWord(sym::RandomSeed, seed); }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }

  uint32_t object_ = 0, work_ = 0, game_block_ = 0, manager_ = 0;
  bool pools_full_ = false;
  std::vector<Spawn> spawns_;
  std::vector<Drawn> drawn_;

 private:
  void Spawner(CodeSymbol symbol, uint32_t size) {
    const uint32_t address = Addr(symbol);
    RegisterRoutine(ThisImage(), symbol, [this, address, size](PPCContext& ctx, uint8_t*) {
      const uint32_t record = pools_full_ ? 0 : Alloc(size);
      spawns_.push_back({address, static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                         static_cast<uint32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6),
                         *gp<CreationWords>(Addr(sym::CreationWords)), record});
      ctx.r3 = record;
    });
  }
};

}  // namespace orvane::module
