#pragma once
// G2A's object with a task manager of the landed task system and a zeroed
// work area, a game block whose layer drifts and is offset, a sine table
// the test writes, a known seed and a double at the direction routine that
// answers `direction_`.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "generated/module/enemies/unit_c.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

class G2ATest : public ModuleTest {
 protected:
  static constexpr int32_t kPx = 0x10000;
  static constexpr int32_t kLayer = 2;
  static constexpr uint32_t kSeed = 0x2468ACE1;

  explicit G2ATest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    SetWord(sym::RandomSeed, kSeed);
    block_ = Alloc(1024);
    SetWord(sym::GameBlockPointer, block_);
    owner_ = gp<ObjectRecord>(Addr(sym::ObjectTable));
    manager_ = gp<TaskManager>(Call<uint32_t>(sym::InitTaskManager, owner_.address(), 0u));
    owner_->work_address = Alloc(G2AWorkArea::Size());
    W().owner = owner_.address();
    W().burst_copy_word = kLayer;
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = direction_; });
  }

  G2AWorkArea& W() { return *gp<G2AWorkArea>(owner_->work_address.get()); }
  uint32_t Work() { return owner_->work_address.get(); }
  void SetSine(uint32_t a, int32_t value) { SetWord(sym::SineTable512, static_cast<uint32_t>(value), a & 511); }
  void SetDrift(int32_t drift) { GameBlock(block_).layer_step(kLayer) = drift; }
  void SetLayerOffset(int32_t offset) { GameBlock(block_).layer_x_offset(kLayer) = offset; }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }

  gp<ObjectRecord> owner_;
  gp<TaskManager> manager_;
  uint32_t block_ = 0;
  uint32_t direction_ = 0;
};

// The module generator on the host: RandomInt(n) from the next seed.
inline uint32_t G2ADraw(uint32_t& seed, uint32_t n) {
  seed = seed * 1103515245u + 12345u;
  return (seed >> 16) % (n + 1);
}

}  // namespace orvane::module
