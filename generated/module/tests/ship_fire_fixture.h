#pragma once
// Fixture of the player ship's fire control, destruction and set-up tests:
// the shot units' fixture (sine table, seeded random word, game block and
// the collision entry doubles) with player 1's record inside the game block
// and its ship, and recording doubles of the shot spawners, the option
// units' hold starts, the special attack, the sounds and the ship routines
// the fire control and the destruction reach.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_ship.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/tests/shot_fixture.h"

namespace orvane::module {

// What a shot spawner was handed; `unit` is the request's word +32.
struct SpawnCall {
  uint32_t spawner;
  uint32_t owner;
  int16_t formation, heading, member, frame;
  int32_t x, y;
  uint32_t unit = 0;
  bool operator==(const SpawnCall&) const = default;
};

// A row of the spread steering: the ship type, whether the ship is in the
// hold-fire mode, the held word, the spread before and after `frames`
// frames, the library, and the spread timer's reload.
struct SpreadCase {
  const char* name;
  int8_t type;
  bool hold;
  uint32_t held;
  int16_t start;
  int frames;
  int16_t end;
  const BuildDescriptor* build = &kSelaRuzareraBuild;
  uint8_t reload = 0;
};

class ShipFireTest : public ShotUnitTest {
 protected:
  static constexpr uint32_t kPlayer = 1;
  static constexpr int32_t kPx = 0x10000;

  explicit ShipFireTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ShotUnitTest(build) {
    status_ = GameBlock(game_).player(kPlayer).address();
    Status()->number = static_cast<int8_t>(kPlayer);
    Status().game_block() = game_;

    ship_ = ShipOf(Guest(), kPlayer);
    ship_->status = status_;
    ship_->player = kPlayer;
    ship_->formation = 5;
    ship_->frame_counter = 44;
    ship_->x = 100 * kPx;
    ship_->y = 200 * kPx;

    for (CodeSymbol spawner : {sym::SceneGroup2Spawn, sym::SceneGroup4Spawn, sym::SpawnSpreadShots,
                               sym::SpawnPulledShots, sym::SpawnSpreadingShots, sym::SpawnFusedCarrierShots,
                               sym::SpawnReleasingShots, sym::SpawnFragmentingShots, sym::SpawnStageObjectsB,
                               sym::SpawnStageObjectsD}) {
      RegisterRoutine(ThisImage(), spawner, [this, spawner](PPCContext& ctx, uint8_t*) {
        const gp<ShotRequest> request(static_cast<uint32_t>(ctx.r3));
        spawns.push_back({Addr(spawner), request->player_record, static_cast<int16_t>(request->level.get()),
                          request->heading, request->member, static_cast<int16_t>(request->side.get()),
                          request->x, request->y, Peek<uint32_t>(request.address() + 32)});
        ctx.r3 = 1;
      });
    }
    RegisterRoutine(ThisImage(), sym::TriggerSpecial, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = special_starts[ctx.r4 & 3];
    });
    for (CodeSymbol routine : {sym::StartType1Hold, sym::StartType3Hold, sym::PushSoundCommand,
                               sym::PushSoundCommandC, sym::PushSoundCommandE,
                               sym::CallTableEntryRoutine, sym::ApplyShipType}) {
      RegisterRoutine(ThisImage(), routine);
    }
  }

  PlayerBlock Status() { return PlayerBlock(status_); }
  GameBlock Game() { return GameBlock(game_); }

  // One frame of the fire control.
  uint32_t Run(uint32_t held, uint32_t pressed = 0) {
    return Call<uint32_t>(sym::PlayerInputAndFire, ship_.address(), held, pressed);
  }
  // The spawns of this frame only.
  std::vector<SpawnCall> Frame(uint32_t held, uint32_t pressed = 0) {
    spawns.clear();
    Run(held, pressed);
    return spawns;
  }
  // The expected request of a shot of `spawner`, with the frame counter
  // where `frame` and `unit` in its word +32.
  SpawnCall Shot(CodeSymbol spawner, bool frame = false, int16_t heading = 0, uint32_t unit = 0) {
    return SpawnCall{Addr(spawner), status_, 5, heading, 0, static_cast<int16_t>(frame ? 44 : 0),
                     ship_->x, ship_->y, unit};
  }
  // The spread after the row's frames (fire held too in the hold-fire
  // mode).
  int16_t SteerSpread(const SpreadCase& row) {
    ship_->ship_type = row.type;
    ship_->hold_fire_mode = row.hold ? 1 : 0;
    ship_->spread_offset = row.start;
    ship_->spread_reload = row.reload;
    ship_->spread_timer = static_cast<int8_t>(row.reload);
    for (int f = 0; f < row.frames; ++f) Run(row.held | (row.hold ? 0x10u : 0u));
    return ship_->spread_offset.get();
  }
  uint32_t UnitWordAt(DataSymbol blocks, uint32_t block_size, uint32_t offset) {
    return Peek<uint32_t>(Addr(blocks) + block_size * kPlayer + offset);
  }
  void SetUnitWord(DataSymbol blocks, uint32_t block_size, uint32_t offset, uint32_t value) {
    Poke<uint32_t>(Addr(blocks) + block_size * kPlayer + offset, value);
  }

  // The sequence's draws, as the seed gives them.
  uint32_t NextDraw() { return ShotUnitTest::NextDraw(host_seed_); }

  uint32_t status_ = 0;
  gp<PlayerShip> ship_;
  uint32_t host_seed_ = kSeed;
  uint32_t special_starts[4] = {1, 1, 1, 1};
  std::vector<SpawnCall> spawns;
};

}  // namespace orvane::module
