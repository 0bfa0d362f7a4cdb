#pragma once
// Fixture of the stage change's tests: a game block of its own, the stage
// change's work area, and recording doubles at everything the controller and
// the tally reach outside their own code (the stage flow, the player
// iterators, the score, the sounds and the sprites). The result screen is
// the real one.

#include <cstdint>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/stage/stage_transition.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module::stage_change_test {

struct DrawnSprite {
  uint32_t id;
  int32_t x, y;
  uint32_t layer;
  uint32_t command;  // 0 when none was made
};

class StageChangeTest : public ModuleTest {
 protected:
  static constexpr uint32_t kGameBlockBytes = 6200;

  explicit StageChangeTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    block_ = Alloc(kGameBlockBytes);
    for (CodeSymbol symbol :
         {sym::SignalKeyedEvents, sym::SignalOneShotEvent, sym::CallTableEntryRoutine, sym::DispatchStagePhase,
          sym::DispatchStagePhaseB, sym::ReleaseStageTable, sym::RestartSegment, sym::SaveFlowSnapshot,
          sym::ResetGamePools, sym::RequestHostSound, sym::StopLayer0Motion, sym::FastForwardSegment,
          sym::RunCallbackSlotB, sym::AddScore, sym::LoseLife,
          sym::PushSoundCommandB}) {
      RegisterRoutine(ThisImage(), symbol);
    }
    RegisterRoutine(ThisImage(), sym::LoadStageTable, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = next_serial_++; });
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t command = no_commands_ ? 0 : NewDrawCommand();
      drawn_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                        static_cast<uint32_t>(ctx.r6), command});
      ctx.r3 = command;
    });
    Poke<uint32_t>(Addr(sym::StageTransitionWork), block_);
  }

  GameBlock Block() { return GameBlock(block_); }
  gp<StageTransitionWork> Work() { return TransitionWork(Guest()); }
  PlayerBlock Player(uint32_t k) { return Block().player(k); }
  uint32_t BlendCount() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }

  // The points of every AddScore call for the player, in order.
  std::vector<int32_t> ScoresOf(uint32_t player) const {
    std::vector<int32_t> points;
    for (const auto& call : CallsOf(sym::AddScore)) {
      if (call.r[0] == player) points.push_back(static_cast<int32_t>(call.r[1]));
    }
    return points;
  }
  int64_t ScoreTotal(uint32_t player) const {
    int64_t total = 0;
    for (int32_t p : ScoresOf(player)) total += p;
    return total;
  }

  uint32_t block_ = 0;
  uint32_t next_serial_ = 0x51;
  bool no_commands_ = false;
  std::vector<DrawnSprite> drawn_;
};

}  // namespace orvane::module::stage_change_test
