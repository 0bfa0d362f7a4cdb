/*
 * Runs one phase task at a time against guest memory laid out by the constructor. A test starts
 * the task with StartPhase, steps it with RunPhase, then compares the words of its task memory and
 * the logs filled by the doubles with what it expects. The task helpers go through manager_, so a
 * test that resets the task system has to store a new manager there before it uses them again.
 * Logs grow until ClearLogs, which a test calls just before the frame it wants to look at.
 */
#pragma once
// G2A's object with its work area, stage record and the module's own task
// manager; doubles at the spawners, sound, drawing and the neighbours'
// routines that its phase tasks reach, and logs of the bursts and of the
// tasks started on the pools of 5 and 20.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "generated/module/enemies/unit_c.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/composite_task_fixture.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

class G2APhaseTest : public ModuleTest {
 protected:
  struct Spawned {
    uint32_t kind;
    int32_t order, x, y;
    uint32_t record;  // 0 when the pool was full
  };
  // For the fixed spawner, work, link and table stay 0, as its double reads no such arguments.
  struct BurstCall {
    uint32_t spawner, work, link, table, count;
    int32_t x, y, order, layer;
  };
  struct TaskStart {
    uint32_t manager, routine;
    std::optional<uint32_t> first_word;  // none without a parameter block
    uint32_t handle;
  };

  static constexpr uint32_t kClassWord = 0x5151;
  static constexpr int32_t kBase = 20;  // the object's order base
  static constexpr int32_t kLayer = 3;

  explicit G2APhaseTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    object_ = Addr(sym::ObjectTable);
    work_ = Alloc(G2AWorkArea::Size());
    stage_ = Alloc(2048);
    entry_ = Alloc(64);
    Poke<uint32_t>(object_, 1);
    Poke<uint32_t>(object_ + 12, kClassWord);
    // The order base is split over two words, 15 here and 5 at offset 184, which together give
    // kBase.
    Poke<int32_t>(object_ + 168, kBase - 5);
    Poke<int32_t>(object_ + 184, 5);
    Poke<uint32_t>(object_ + 96, 7);
    Poke<uint32_t>(object_ + offsetof(ObjectRecord, work_address), work_);
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
    W()->owner = object_;
    W()->player_block_link = stage_;
    W()->unit_task_manager = manager_;
    W()->origin_x = 100 * kPx;
    W()->origin_y = 150 * kPx;
    W()->burst_copy_word = kLayer;
    // The phase tests watch this entry's word at offset 8: the starter clears it and the hand-over
    // sets it to 1.
    W()->main_part.entry = entry_;
    // A ramp instead of a sine: entry 0 holds -900, entry 180 holds 0 and entry 511 holds 1655. No
    // two entries are equal, so a wrong index gives a wrong value.
    for (uint32_t a = 0; a < 512; ++a)
      Poke<int32_t>(Addr(sym::SineTable512) + 4 * a, 5 * static_cast<int32_t>(a) - 900);
    SetWord(sym::RandomSeed, 0x2468);

    // The position is read during the call, because the creation words are shared and the next
    // spawn may overwrite them. The full flag is also read per call, so a test can flip it between
    // frames.
    RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [this](PPCContext& c, uint8_t*) {
      const uint32_t r = lights_full_ ? 0 : Alloc(188);
      lights_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), SpawnX(), SpawnY(), r});
      c.r3 = r;
    });
    RegisterRoutine(ThisImage(), sym::SpawnPooledEffect, [this](PPCContext& c, uint8_t*) {
      const uint32_t r = particles_full_ ? 0 : Alloc(56);
      particles_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), SpawnX(), SpawnY(), r});
      c.r3 = r;
    });
    // The stamped words derive from the arguments: r4 = 10 gives 11 at offset 12, and r5 = 20
    // gives 22 at offset 16.
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
      const uint32_t e = NewDrawCommand();
      Poke<uint32_t>(e, 0x11);
      Poke<uint32_t>(e + 12, static_cast<uint32_t>(c.r4) + 1);
      Poke<uint32_t>(e + 16, static_cast<uint32_t>(c.r5) + 2);
      tiles_.push_back(e);
      c.r3 = e;
    });
    for (CodeSymbol s : {sym::G2ASpawnBurst, sym::G2ASpawnBurstB}) {
      // Both spawners take the same arguments, so the symbol is captured by value to record which
      // one was called. r7 is a guest address, and the point behind it is copied at once since the
      // caller may reuse that memory.
      RegisterRoutine(ThisImage(), s, [this, s](PPCContext& c, uint8_t*) {
        const uint32_t at = static_cast<uint32_t>(c.r7);
        bursts_.push_back({Addr(s), static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4),
                           static_cast<uint32_t>(c.r5), static_cast<uint32_t>(c.r6), Peek<int32_t>(at),
                           Peek<int32_t>(at + 4), static_cast<int32_t>(c.r8), static_cast<int32_t>(c.r9)});
      });
    }
    RegisterRoutine(ThisImage(), sym::G2ASpawnBurstFixed, [this](PPCContext& c, uint8_t*) {
      const uint32_t at = static_cast<uint32_t>(c.r3);
      bursts_.push_back({Addr(sym::G2ASpawnBurstFixed), 0, 0, 0, 12, Peek<int32_t>(at), Peek<int32_t>(at + 4),
                         static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5)});
    });
    for (CodeSymbol s : {sym::StartTask5, sym::StartTask20}) {
      // Fetched before the double is registered; looked up afterwards, the symbol would lead back
      // to the double itself.
      const auto real = ThisImage().RoutineOf(s);
      RegisterRoutine(ThisImage(), s, [this, real](PPCContext& c, uint8_t* b) {
        // The arguments are copied first because the real start returns its handle in r3, over the
        // manager.
        const uint32_t manager = static_cast<uint32_t>(c.r3), routine = static_cast<uint32_t>(c.r4);
        const uint32_t params = static_cast<uint32_t>(c.r5);
        std::optional<uint32_t> first;
        if (params != 0) first = Peek<uint32_t>(params);
        // A refused start is still logged, with handle 0, but no task record is made.
        if (pool_full_) {
          c.r3 = 0;
        } else {
          real(c, b);
        }
        started_.push_back({manager, routine, first, static_cast<uint32_t>(c.r3)});
      });
    }
    for (CodeSymbol s : G2ANeighbours()) RegisterRoutine(ThisImage(), s, [](PPCContext& c, uint8_t*) { c.r3 = 1; });
  }

  // The routines of G2A's neighbours that the phases reach, doubled.
  static std::vector<CodeSymbol> G2ANeighbours() {
    return {sym::SetVelocityFromAngle, sym::SpawnEffect,          sym::PushSoundCommandC,
            sym::G2ADriftStarter,      sym::G2AMoveStarter,       sym::G2AHover,
            sym::StartAssembly2Base,   sym::SetOwnTaskStateD,     sym::StopEmitterSlots01C,
            sym::StopEmitterSlots23C,  sym::StopEmitterSlots47C,  sym::StartEmitterSlots01C,
            sym::StartPartOrderA,      sym::StartPartOrderE,      sym::StartPartOrderF,
            sym::G2AOpeningTask,       sym::G2AArrivalTask,       sym::PartDebrisStarterE,
            sym::G2APhaseCloseTask,    sym::PartDebrisStarterA,   sym::PartDebrisStarterD14,
            sym::PartDebrisStarterD15, sym::G2APhaseAFinalTask,   sym::PartDebrisStarterB31,
            sym::PartDebrisStarterB32, sym::PartDebrisStarterC29, sym::PartDebrisStarterC30,
            sym::G2APhaseBSideTask1,   sym::G2APhaseBSideTask2,   sym::G2APhaseBSideTask4,
            sym::G2APhaseBSideTask5,   sym::G2APhaseBFinalTask,   sym::G2APhaseAFollowUp0,
            sym::AttackCycleStarter,   sym::CycleBPhase1Init,     sym::G2APhaseBFollowUp0,
            sym::G2APhaseBFollowUp1,   sym::G2APhaseBFollowUp2,   sym::G2AEntryFollowUp0,
            sym::G2AEntryFollowUp1,    sym::G2AEntryFollowUp2};
  }

  gp<G2AWorkArea> W() { return gp<G2AWorkArea>(work_); }
  gp<TaskManager> M() { return gp<TaskManager>(manager_); }
  int32_t SpawnX() { return Peek<int32_t>(Addr(sym::CreationWords)); }
  int32_t SpawnY() { return Peek<int32_t>(Addr(sym::CreationWords) + 8); }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }
  // Draws on this copy leave the guest's seed alone. Take it before the frame, repeat the draws in
  // the task's order, then compare its seed with Seed().
  HostSeed Host() { return HostSeed{Seed()}; }
  int32_t Order(int32_t k) const { return kBase + k; }
  uint32_t Record(uint32_t k) const {
    return work_ + static_cast<uint32_t>(G2AWorkArea::TailOffset(offsetof(G2ATail, phase_results))) + 20 * k;
  }
  // The base point of segment `s`, set apart for each segment.
  void PlaceSegments() {
    // Segment 6 lands at 6 and 12 pixels, so a burst's position tells which segment it came from.
    for (uint32_t s = 0; s < G2AWorkArea::kParts; ++s) {
      W()->part_records[s].pos_x = static_cast<int32_t>(s) * kPx;
      W()->part_records[s].pos_y = static_cast<int32_t>(s) * 2 * kPx;
    }
  }

  // A phase task started with `starter` on the object's manager, as the
  // object's routines start them; its handle.
  uint32_t StartPhase(CodeSymbol starter) {
    // This start passes through the logging double too, hence the clear: the log then holds only
    // what the phase itself starts. pool_full_ must be false here, or the handle is 0.
    const uint32_t handle = Call<uint32_t>(sym::StartTask5, manager_, Addr(starter), 0u);
    started_.clear();
    return handle;
  }
  uint32_t PhaseRecord(uint32_t handle) { return Call<uint32_t>(sym::FindTaskRecord5, manager_, handle); }
  uint32_t Routine(uint32_t handle) {
    const uint32_t record = PhaseRecord(handle);
    return record == 0 ? 0 : Peek<uint32_t>(record + offsetof(TaskRecord, routine));
  }
  // One frame of the phase task: its current routine's result, or -1 once
  // the task is gone.
  int64_t RunPhase(uint32_t handle) {
    // Looked up anew each frame, since a starter replaces the routine word with the phase's main
    // routine. The routine is called directly, so sub-tasks it starts get no turn of their own.
    // The 64-bit result keeps -1 apart from every 32-bit value a routine can return.
    const uint32_t record = PhaseRecord(handle);
    if (record == 0) return -1;
    GuestContext c = Guest();
    return c.Call<uint32_t>(Peek<uint32_t>(record + offsetof(TaskRecord, routine)), object_, manager_, handle,
                            record + offsetof(TaskRecord, parameters));
  }
  // Asking for 0 bytes gives the block the task already holds, so this is of use only once the
  // task has one.
  uint32_t Block(uint32_t handle) { return Call<uint32_t>(sym::AllocTaskMemory5, manager_, handle, 0u); }
  int32_t BlockWord(uint32_t handle, uint32_t offset) { return Peek<int32_t>(Block(handle) + offset); }
  void SetBlockWord(uint32_t handle, uint32_t offset, int32_t value) { Poke<int32_t>(Block(handle) + offset, value); }
  int32_t State(uint32_t handle) { return BlockWord(handle, 0); }
  // Takes every unit of task memory, so that no task gets a block.
  void FillTaskMemory() {
    const uint32_t hog = Call<uint32_t>(sym::StartTask20, manager_, Addr(sym::GuestReturnOne), 0u);
    // One holder task takes 399 units of 64 bytes, 25536 in all, so call this before another task
    // has a block. A failed assertion leaves only this helper, not the calling test.
    ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemory20, manager_, hog, 399u * 64u), 0u);
    started_.clear();
  }
  // The routines started on a pool, in order.
  std::vector<uint32_t> StartedRoutines() const {
    std::vector<uint32_t> out;
    for (const TaskStart& s : started_) out.push_back(s.routine);
    return out;
  }
  // The full flags, the random seed and guest memory keep their values.
  void ClearLogs() {
    ClearCalls();
    lights_.clear();
    particles_.clear();
    bursts_.clear();
    started_.clear();
    tiles_.clear();
  }

  // Guest addresses, not host pointers; read what they name through Peek, W() or M().
  uint32_t object_ = 0, work_ = 0, stage_ = 0, entry_ = 0, manager_ = 0;
  bool lights_full_ = false, particles_full_ = false, pool_full_ = false;
  std::vector<Spawned> lights_, particles_;
  std::vector<BurstCall> bursts_;
  std::vector<TaskStart> started_;
  std::vector<uint32_t> tiles_;
};

}  // namespace orvane::module
