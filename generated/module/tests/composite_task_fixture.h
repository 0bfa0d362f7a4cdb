#pragma once
// A composite owner for the pool tasks' tests: an object with its work area,
// game block and claimed task manager, and doubles at the spawn services,
// the aiming routines, the spark ring and the draw-task state that the
// tasks reach through the dispatcher.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

inline constexpr int32_t kPx = 0x10000;
inline constexpr uint32_t kWorkSize = 16284;

// The module's generator as the tasks step it.
struct HostSeed {
  uint32_t seed;
  uint32_t Next() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  }
  uint32_t Mod(uint32_t n) { return Next() % n; }
  uint32_t Int(uint32_t n) { return Next() % (n + 1); }
};

class CompositeTaskTest : public ModuleTest {
 protected:
  explicit CompositeTaskTest(const BuildDescriptor& build = kSelaRuzareraBuild);

  // Starts a 20-pool task at `routine` with a parameter block; its handle.
  uint32_t Start(CodeSymbol routine, std::vector<uint32_t> parameters = {});
  // Runs the task's current routine for one frame; its result.
  uint32_t Frame(uint32_t handle);
  bool Running(uint32_t handle);
  // The routine the task runs now.
  uint32_t RoutineOf(uint32_t handle);
  // The handles of the running tasks whose routine is `routine`.
  size_t TasksAt(CodeSymbol routine);
  void FillTaskMemory();

  uint32_t Anim(uint32_t n) const { return work_ + 6800 + 84 * n; }
  uint32_t Part(uint32_t i) const { return work_ + 100 + 372 * i; }
  int32_t WorkWord(uint32_t offset) { return Peek<int32_t>(work_ + offset); }
  void SetWorkWord(uint32_t offset, int32_t value) { Poke<int32_t>(work_ + offset, value); }
  void SetSeed(uint32_t seed) { SetWord(sym::RandomSeed, seed); }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }

  uint32_t object_ = 0, work_ = 0, manager_ = 0, game_ = 0;
  bool ring_full_ = false;
  std::vector<uint32_t> records_;    // spawn-ring records handed out, in order
  std::vector<uint32_t> particles_;  // particles handed out
};

}  // namespace orvane::module
