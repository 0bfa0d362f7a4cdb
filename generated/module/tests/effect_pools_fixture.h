#pragma once
// Fixture of the effect pools' tests: the module under one library's
// descriptor, a stage block in scratch memory, and kind routines that record
// which records they ran for and free the records a test names.

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

// Positions are 16.16.
constexpr int32_t Px(int32_t pixels) { return pixels * 0x10000; }

class EffectPoolsTest : public ModuleTest {
 protected:
  explicit EffectPoolsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    start_ = NewRoutine([this](PPCContext& c, uint8_t*) {
      started_.push_back(static_cast<uint32_t>(c.r3));
      c.r3 = 1;
    });
    step_ = NewRoutine([this](PPCContext& c, uint8_t*) {
      const uint32_t record = static_cast<uint32_t>(c.r3);
      stepped_.push_back(record);
      if (on_step_) on_step_(record);
      c.r3 = frees_.count(record) ? 0 : 1;
    });
    stage_ = Alloc(3072);
  }

  // Every row of a kind table names the recording routines.
  void FillKindTable(DataSymbol table, uint32_t rows) {
    for (uint32_t k = 0; k < rows; ++k) SetKindRow(table, k, start_, step_);
  }
  void SetKindRow(DataSymbol table, uint32_t kind, uint32_t start, uint32_t step) {
    Poke<uint32_t>(Addr(table) + 8 * kind, start);
    Poke<uint32_t>(Addr(table) + 8 * kind + 4, step);
  }
  std::vector<uint8_t> PeekBytes(uint32_t address, uint32_t size) {
    return std::vector<uint8_t>(base() + address, base() + address + size);
  }
  void SetSpawnPosition(int32_t x, int32_t y) {
    Poke<int32_t>(Addr(sym::CreationWords), x);
    Poke<int32_t>(Addr(sym::CreationWords) + 8, y);
  }

  uint32_t start_ = 0, step_ = 0, stage_ = 0;
  std::vector<uint32_t> started_, stepped_;
  std::set<uint32_t> frees_;                   // records whose next step returns 0
  std::function<void(uint32_t)> on_step_;      // runs inside a record's step
};

}  // namespace orvane::module
