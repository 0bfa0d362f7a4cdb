#pragma once
// Fixture of the effect manager's tests: the pool reset on a game block of
// its own, a sine table, routines at the first effect kinds that record the
// records they run, and doubles of the angle routine and the one-shot event
// signal.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "generated/module/effects/effect_record.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

class EffectManagerTest : public ModuleTest {
 protected:
  static constexpr int32_t kU = 0x10000;  // one whole unit in 16.16
  static constexpr uint32_t kKinds = 4;
  static constexpr uint32_t kLayer = 140;

  explicit EffectManagerTest(const BuildDescriptor& build = kSelaRuzareraBuild);

  GuestContext c() { return Guest(); }
  EffectManager Manager() { return EffectManager::Block(c()); }
  EffectRecord Record(uint32_t k) { return Manager().record(k); }
  GameBlock Stage() { return GameBlock(stage_); }
  PlayerBlock Player(uint32_t k) { return Stage().player(k); }
  int32_t SineAt(uint32_t index) { return static_cast<int32_t>(WordAt(sym::SineTable512, index & 511)); }

  // A spawn at (x, y) through the dispatcher.
  uint32_t Spawn(int32_t x = 100 * kU, int32_t y = 100 * kU, int32_t kind = 0, uint32_t player = 0,
                 uint32_t layer = kLayer);
  uint32_t Unlink(uint32_t record) { return Call<uint32_t>(sym::UnlinkEffectRecord, Manager().address(), record); }
  void Frame() { Call(sym::UpdateEffects); }
  // The live list from the head, following the next words.
  std::vector<uint32_t> List();
  // The records a kind's routine ran, in order.
  std::vector<uint32_t> ran;
  // What each record's routine returns (1 for a record not listed), and an
  // action that runs first.
  std::map<uint32_t, uint32_t> results;
  std::function<void(uint32_t)> on_run;

  // A hit entry, enabled, as a record's sprite-list entry.
  uint32_t NewHitEntry();

  uint32_t stage_ = 0;
  uint32_t kind_routines_[kKinds] = {};
  // The angle the double of the angle routine returns, and what it was given.
  uint32_t angle = 100;
  std::vector<std::vector<int32_t>> angle_calls;
  std::vector<uint32_t> signalled;
};

}  // namespace orvane::module
