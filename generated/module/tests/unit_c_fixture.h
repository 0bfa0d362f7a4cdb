#pragma once
// Unit C's object with its work area, the game block it reads and a hitter
// record, and recording doubles at the routines of the unit's neighbours
// that its set-up, damage and phase routines call.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/enemies/unit_c.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

class UnitCTest : public ModuleTest {
 protected:
  explicit UnitCTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    object_ = Addr(sym::ObjectTable);
    work_ = Alloc(G2AWorkArea::Size());
    game_block_ = Alloc(2048);
    hitter_ = Alloc(256);
    Poke<uint32_t>(object_, 1);
    Poke<uint32_t>(object_ + offsetof(ObjectRecord, work_address), work_);
    SetWord(sym::GameBlockPointer, game_block_);
    W()->owner = object_;
    W()->unit_task_manager = kManager;
    for (CodeSymbol s : {sym::AwardKillScore, sym::SetRequestWordPair, sym::RequestAndMarkEntries, sym::KillAllTasks30,
                         sym::KillAllTasks5, sym::KillAllTasks20, sym::StartTask5, sym::SignalOneShotEvent}) {
      RegisterRoutine(ThisImage(), s);
    }
  }

  gp<G2AWorkArea> W() { return gp<G2AWorkArea>(work_); }
  gp<ObjectRecord> O() { return gp<ObjectRecord>(object_); }
  void SetMode(uint32_t mode) { Poke<uint32_t>(game_block_ + 84, mode); }
  void SetStage(uint32_t stage) { Poke<uint32_t>(game_block_ + 88, stage); }
  // The game block's play mode, which lets the fight end while it is not 0.
  void AllowDefeat(bool allowed) {
    Poke<uint32_t>(game_block_ + 328 - Build().late_words_shift, allowed ? 1 : 0);
  }
  // The hitter's chain word and the two words its phase ends hand on, and
  // its early bonus word.
  void SetHitter(uint32_t value, uint32_t bonus, uint32_t word_b, uint32_t word_c) {
    Poke<uint32_t>(hitter_ + 20, value);
    Poke<uint32_t>(hitter_ + Build().target_bonus_early, bonus);
    Poke<uint32_t>(hitter_ + Build().hit_source_words.b, word_b);
    Poke<uint32_t>(hitter_ + Build().hit_source_words.c, word_c);
  }
  uint32_t FieldAddress(size_t offset) const { return work_ + static_cast<uint32_t>(offset); }

  // The routines of the task starts, in order.
  std::vector<uint32_t> Started5() const {
    std::vector<uint32_t> out;
    for (const auto& call : CallsOf(sym::StartTask5)) out.push_back(static_cast<uint32_t>(call.r[1]));
    return out;
  }

  static constexpr uint32_t kManager = 0x00A00000;
  uint32_t object_ = 0, work_ = 0, game_block_ = 0, hitter_ = 0;
};

}  // namespace orvane::module
