#pragma once
// Unit C for the tests of its picture and part tasks: an object record in
// use with unit C's work area and a task manager whose tasks a test runs one
// at a time, and recording doubles at the spawners, the target link, the
// sound ring and the unit's routines of other subsystems that the tasks
// reach.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "generated/module/enemies/unit_c.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/composite_owner_fixture.h"
#include "generated/module/tests/composite_task_fixture.h"

namespace orvane::module {

// The creation words at the moment a spawner was called, with its
// arguments.
struct SpawnCall {
  uint32_t kind;
  int32_t depth;
  int32_t x, y;
  uint32_t value, number, arg_kind, extra;
  uint32_t heading, fourth;  // NewParticleB's further arguments
  uint32_t record;           // what the double returned
};

class UnitCPartsTest : public CompositeOwnerTest {
 protected:
  static constexpr uint32_t kSeed = 0x2468ACE1;

  explicit UnitCPartsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : CompositeOwnerTest(build) {
    work_ = Alloc(G2AWorkArea::Size());
    Poke<uint32_t>(object_ + offsetof(ObjectRecord, work_address), work_);
    Poke<uint32_t>(work_ + offsetof(G2AWorkArea, owner), object_);
    Poke<uint32_t>(work_ + offsetof(G2AWorkArea, unit_task_manager), manager_);
    SetWord(sym::RandomSeed, kSeed);

    RegisterRoutine(ThisImage(), sym::NewSpawnedObject, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = Spawned(objects_, ctx, objects_full_ ? 0 : Alloc(176));
    });
    RegisterRoutine(ThisImage(), sym::NewParticle, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = Spawned(particles_, ctx, particles_full_ ? 0 : Alloc(56));
    });
    RegisterRoutine(ThisImage(), sym::NewParticleB, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = Spawned(particles_b_, ctx, particles_full_ ? 0 : Alloc(64));
    });
    for (CodeSymbol s :
         {sym::SetObjectTarget, sym::PushSoundCommandC, sym::AddObjectEmitter, sym::ResumeUnitPriorityTaskC}) {
      RegisterRoutine(ThisImage(), s, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
    }
  }

  // The task's block as the task memory holds it (0 when it has none).
  uint32_t BlockOf(uint32_t handle) {
    const uint32_t record = Call<uint32_t>(sym::FindTaskRecord20, manager_, handle);
    return record ? Peek<uint32_t>(record + offsetof(TaskRecord, memory)) : 0;
  }

  uint32_t Part(uint32_t k) const {
    return work_ + static_cast<uint32_t>(offsetof(G2AWorkArea, part_records) + sizeof(UnitPartRecord) * k);
  }
  int32_t Frame(uint32_t k) { return Peek<int32_t>(Part(k) + offsetof(UnitPartRecord, anim_frame)); }
  int32_t State(uint32_t k) { return Peek<int32_t>(Part(k) + offsetof(UnitPartRecord, anim_state)); }
  void SetPart(uint32_t k, int32_t frame, int32_t state) {
    Poke<int32_t>(Part(k) + offsetof(UnitPartRecord, anim_frame), frame);
    Poke<int32_t>(Part(k) + offsetof(UnitPartRecord, anim_state), state);
  }
  void SetPartAt(uint32_t k, int32_t x, int32_t y) {
    Poke<int32_t>(Part(k) + offsetof(UnitPartRecord, pos_x), x);
    Poke<int32_t>(Part(k) + offsetof(UnitPartRecord, pos_y), y);
  }
  void SetDepth(int32_t base, int32_t offset) {
    Poke<int32_t>(object_ + offsetof(ObjectRecord, draw_order), base);
    Poke<int32_t>(object_ + offsetof(ObjectRecord, draw_order_offset), offset);
  }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }

  bool objects_full_ = false, particles_full_ = false;
  std::vector<SpawnCall> objects_, particles_, particles_b_;

 private:
  uint32_t Spawned(std::vector<SpawnCall>& log, const PPCContext& ctx, uint32_t record) {
    const uint32_t words = Addr(sym::CreationWords);
    const auto word = [&](size_t offset) { return Peek<uint32_t>(words + static_cast<uint32_t>(offset)); };
    log.push_back(SpawnCall{static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                            static_cast<int32_t>(word(offsetof(CreationWords, x))),
                            static_cast<int32_t>(word(offsetof(CreationWords, y))),
                            word(offsetof(CreationWords, value)), word(offsetof(CreationWords, number)),
                            word(offsetof(CreationWords, kind)), word(offsetof(CreationWords, extra)),
                            static_cast<uint32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6), record});
    return record;
  }
};

}  // namespace orvane::module
