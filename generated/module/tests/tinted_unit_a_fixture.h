#pragma once
// The composite enemy with the tinted picture A for the tests of its task
// routines: the composite owner with its task manager and the doubles of the
// spawn services, read through the tinted unit's work-area view, with
// doubles also at the spark ring, the emitter table, the picture task's
// suspend and resume and the sound pushes.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/sprite_effect_pool.h"
#include "generated/module/enemies/tinted_unit_a.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/tests/composite_task_fixture.h"

namespace orvane::module {

class TintedUnitATest : public CompositeTaskTest {
 protected:
  explicit TintedUnitATest(const BuildDescriptor& build = kSelaRuzareraBuild) : CompositeTaskTest(build) {
    static_assert(sizeof(TintedUnitAWork) <= sizeof(PhasedTargetWork));
    RegisterRoutine(ThisImage(), sym::SpawnSpriteEffect, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = 0;
      if (spark_ring_full_) return;
      sparks_.push_back(Alloc(84));
      ctx.r3 = sparks_.back();
    });
    RegisterRoutine(ThisImage(), sym::AddObjectEmitter, [this](PPCContext& ctx, uint8_t*) {
      std::vector<uint32_t> words;
      for (uint32_t k = 0; k < 9; ++k) words.push_back(Peek<uint32_t>(static_cast<uint32_t>(ctx.r4) + 4 * k));
      emitter_parameters_.push_back(words);
      ctx.r3 = emitter_table_full_ ? 0 : ++emitter_serial_;
    });
    for (CodeSymbol s : {sym::RemoveObjectEmitter, sym::SuspendUnitPriorityTaskA, sym::ResumeUnitPriorityTaskA,
                         sym::PushSoundCommand, sym::PushSoundCommandC}) {
      RegisterRoutine(ThisImage(), s);
    }
    for (uint32_t a = 0; a < 512; ++a) Poke<int32_t>(Addr(sym::SineTable512) + 4 * a, TableSine(a));
  }

  static int32_t TableSine(uint32_t a) { return static_cast<int32_t>(3 * (a & 511)) - 700; }

  gp<TintedUnitAWork> W() { return gp<TintedUnitAWork>(work_); }
  uint32_t PartAt(uint32_t i) { return TintedUnitAPart(W(), i).address(); }
  UnitPartRecord& P(uint32_t i) { return *TintedUnitAPart(W(), i); }
  template <typename T>
  T& At(uint32_t address) {
    return *gp<T>(address);
  }

  // A task of `routine` on a block the test fills, as a starter would have.
  template <typename Block>
  uint32_t StartOnBlock(CodeSymbol routine, gp<Block>* block) {
    const uint32_t handle = Start(sym::GuestReturnOne);
    *block = gp<Block>(Call<uint32_t>(sym::AllocTaskMemory20, manager_, handle, uint32_t{sizeof(Block)}));
    EXPECT_TRUE(*block);
    Call<uint32_t>(sym::SetTaskRoutine20, manager_, handle, Addr(routine));
    return handle;
  }
  // The block of a running task, as its worker fetches it (0 once the task
  // has ended).
  template <typename Block>
  gp<Block> BlockOf(uint32_t handle) {
    return gp<Block>(Call<uint32_t>(sym::AllocTaskMemory20, manager_, handle, 0u));
  }
  // Frames until the task has ended (at most `limit`): the frame it ended on,
  // counted from 1, or 0 when it still runs.
  int FramesToEnd(uint32_t handle, int limit) {
    for (int frame = 1; frame <= limit; ++frame) {
      Frame();
      if (!Running(handle)) return frame;
    }
    return 0;
  }
  // The first argument words of each recorded call of `symbol`.
  std::vector<std::vector<uint32_t>> Args(CodeSymbol symbol, size_t count) {
    std::vector<std::vector<uint32_t>> out;
    for (const auto& call : CallsOf(symbol)) {
      std::vector<uint32_t> words;
      for (size_t k = 0; k < count; ++k) words.push_back(static_cast<uint32_t>(call.r[k]));
      out.push_back(words);
    }
    return out;
  }

  bool spark_ring_full_ = false, emitter_table_full_ = false;
  uint32_t emitter_serial_ = 0x40;
  std::vector<uint32_t> sparks_;
  // The nine words of each emitter block handed to AddObjectEmitter.
  std::vector<std::vector<uint32_t>> emitter_parameters_;
};

}  // namespace orvane::module
