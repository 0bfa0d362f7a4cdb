#pragma once
// Fixture of the composite enemies' defeat tests: the phase-cycle owner and
// task manager, with recording doubles at the spawners (each entity noted
// with the spawn words it was placed by), the sounds, the effect ring, the
// sprite draws and the removal list.

#include <cstdint>
#include <vector>

#include "generated/module/objects/creation_words.h"
#include "generated/module/tests/phase_cycle_fixture.h"

namespace orvane::module {

class DefeatTest : public PhaseCycleTest {
 protected:
  static constexpr uint32_t kSeed = 0x13579BDF;
  static constexpr uint32_t kClassWord = 0x55;

  // An entity, pool entry or effect a spawner handed out (0 when refused),
  // with the spawn words and arguments it was called with.
  struct Spawned {
    int frame;
    uint32_t record, kind, layer;
    int32_t x, y;
    uint32_t layer_word, kind_word;
  };

  explicit DefeatTest(const BuildDescriptor& build = kSelaRuzareraBuild) : PhaseCycleTest(build) {
    Poke<uint32_t>(owner_ + 12, kClassWord);
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, a + 1, a);
    SetWord(sym::RandomSeed, kSeed);
    Record(sym::SpawnPoolEntity, room_, 176, fragments_);
    Record(sym::SpawnSmallPoolEntity, small_room_, 56, smalls_);
    Record(sym::SpawnEffect, effect_room_, 64, effects_);
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = draw_room_ == 0 ? 0 : NewDrawCommand();
      if (draw_room_ != 0) --draw_room_;
      if (ctx.r3 != 0) tiles_.push_back({frame_, static_cast<uint32_t>(ctx.r3)});
    });
    RegisterRoutine(ThisImage(), sym::EnlistObject, [this](PPCContext& ctx, uint8_t*) {
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r3) + 112, 1);
    });
    for (CodeSymbol s : {sym::PushSoundCommandC, sym::SetVelocityFromAngle, sym::SetObjectTarget,
                         sym::SetOwnTaskStateA, sym::SetOwnTaskStateC, sym::KillAllTasks30, sym::KillAllTasks20})
      RegisterRoutine(ThisImage(), s);
    SetWord(sym::FrameTallies, 0, kFlaggedTally);
  }

  // One frame of the owner's tasks; an enlisted object is gone and runs
  // nothing more.
  void Step() {
    if (Peek<uint32_t>(owner_ + 112) != 0) return;
    Frame();
  }
  std::vector<std::vector<uint32_t>> Sounds() { return ArgumentsOf(sym::PushSoundCommandC, 4); }
  std::vector<Spawned> Of(const std::vector<Spawned>& all, int frame) const {
    std::vector<Spawned> out;
    for (const Spawned& s : all)
      if (s.frame == frame) out.push_back(s);
    return out;
  }
  uint32_t FlaggedTally() { return WordAt(sym::FrameTallies, kFlaggedTally); }

  static constexpr uint32_t kFlaggedTally = 9;
  uint32_t room_ = 100000, small_room_ = 100000, effect_room_ = 100000, draw_room_ = 100000;
  std::vector<Spawned> fragments_, smalls_, effects_;
  struct Tile {
    int frame;
    uint32_t entry;
  };
  std::vector<Tile> tiles_;

 private:
  void Record(CodeSymbol s, uint32_t& room, uint32_t size, std::vector<Spawned>& log) {
    RegisterRoutine(ThisImage(), s, [this, &room, size, &log](PPCContext& ctx, uint8_t*) {
      const CreationWords& spawn = *Guest().Data<CreationWords>(sym::CreationWords);
      const uint32_t kind = static_cast<uint32_t>(ctx.r3), layer = static_cast<uint32_t>(ctx.r4);
      const uint32_t record = room == 0 ? 0 : Alloc(size);
      if (room != 0) --room;
      log.push_back({frame_, record, kind, layer, spawn.x.get(), spawn.y.get(), spawn.number.get(), spawn.kind.get()});
      ctx.r3 = record;
    });
  }
};

}  // namespace orvane::module
