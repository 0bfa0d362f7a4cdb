#pragma once
// A player ship in its event node with a one-shape hit entry, its player
// record in a zeroed game block, its pose, a direction table, a sine table
// and doubles at the routines outside the ship's own that it calls.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_pose.h"
#include "generated/module/players/player_ship.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

class PlayerShipTest : public ModuleTest {
 protected:
  static constexpr uint32_t kKey = 0x51;
  static constexpr uint32_t kGameBlockBytes = 8192;
  static constexpr int32_t kShapeX = 0x30000, kShapeY = -0x20000;
  static constexpr double kPi = 3.14159265358979323846;

  explicit PlayerShipTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    game_ = Alloc(kGameBlockBytes);
    SetWord(sym::GameBlockPointer, game_);
    for (uint32_t k = 0; k < 2; ++k) {
      Status(k).game_block() = game_;
      Status(k)->number = static_cast<int8_t>(k);
    }
    Game()->flow_word_128 = 1;  // play input accepted
    Game()->stage = 2;

    entry_ = Alloc(kHitEntrySize);
    shape_ = Alloc(sizeof(HitShape));
    Entry()->first_shape = shape_;
    Entry()->enabled = 1;
    Shape()->params.offset_word_x = static_cast<uint32_t>(kShapeX);
    Shape()->params.offset_word_y = static_cast<uint32_t>(kShapeY);

    Ship()->player = 0;
    Ship()->status = Status(0).address();
    Ship()->hit_entry = entry_;
    Ship()->speed = 3;
    Ship()->exhaust_timer = 100;
    Ship()->cycle_timer = 100;
    Ship()->second_cycle_timer = 100;
    Ship()->left_tilt_timer = 1;
    Ship()->right_tilt_timer = 1;
    nodes_ = ListEventNodes(kKey, kKey + 1);
    gp<EventNode>(nodes_.node)->argument = Ship().address();

    Call(sym::InitPose, 0u, game_);
    Call<uint32_t>(sym::SetPoseType, Pose().address(), 0u);
    for (uint32_t a = 0; a < 512; ++a) Poke<int32_t>(Addr(sym::SineTable512) + 4 * a, Sine(a));
    Doubles();
  }

  GameBlock Game() { return GameBlock(game_); }
  PlayerBlock Status(uint32_t k = 0) { return Game().player(k); }
  gp<PlayerShip> Ship() { return ShipOf(Guest(), 0); }
  gp<HitEntry> Entry() { return gp<HitEntry>(entry_); }
  gp<HitShape> Shape() { return gp<HitShape>(shape_); }
  gp<PlayerPose> Pose() { return gp<PlayerPose>(PoseRecordOf(Guest(), 0)); }
  // A sine table of unit 16,384.
  static int32_t Sine(uint32_t a) { return static_cast<int32_t>(std::lround(std::sin(a * kPi / 256) * 16384)); }

  // Places the ship at (x, y): its published position carries the offsets.
  void Place(int32_t x, int32_t y) {
    Status().x() = x + kShapeX;
    Status().y() = y + kShapeY;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) Call(sym::PlayerShipStep, kKey);
  }

  // The input the double of the controls reader hands out.
  uint32_t held = 0, pressed = 0;
  // What the random double answers (RandomInt(n) gives n / 2 by default).
  std::deque<uint32_t> randoms;
  // Records the exhaust particles the double hands out (0 after `particles_left`).
  std::vector<uint32_t> particles;
  int particles_left = 1000;

 private:
  void Doubles() {
    RegisterRoutine(ThisImage(), sym::ReadPlayerControls, [this](PPCContext& ctx, uint8_t*) {
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r4), held);
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r5), pressed);
    });
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t n = static_cast<uint32_t>(ctx.r3);
      if (randoms.empty()) {
        ctx.r3 = n / 2;
      } else {
        ctx.r3 = randoms.front();
        randoms.pop_front();
      }
    });
    RegisterRoutine(ThisImage(), sym::SpawnSpriteEffect, [this](PPCContext& ctx, uint8_t*) {
      if (particles_left-- <= 0) {
        ctx.r3 = 0;
        return;
      }
      const uint32_t particle = Alloc(sizeof(SpriteEffectRecordBytes));
      particles.push_back(particle);
      ctx.r3 = particle;
    });
    for (CodeSymbol neighbour :
         {sym::PlayerInputAndFire, sym::PlayerSpecialStep, sym::SignalOneShotEvent, sym::ApplyShipType,
          sym::SetVelocityFromAngleB, sym::PushSoundCommand, sym::TriggerSpecial, sym::SpawnItem,
          sym::StartType0Options, sym::StartType1Options, sym::StartType3Options, sym::ClearType0Options,
          sym::ClearType1Options, sym::ClearType3Options, sym::CallTableEntryRoutine}) {
      RegisterRoutine(ThisImage(), neighbour);
    }
    // The loss of a ship lowers the stock, as the players' score side does.
    RegisterRoutine(ThisImage(), sym::LoseLife, [this](PPCContext& ctx, uint8_t*) {
      const PlayerBlock status(static_cast<uint32_t>(ctx.r3));
      status.stock() = static_cast<int16_t>(status.stock().get() - 1);
    });
  }
  struct SpriteEffectRecordBytes {
    uint8_t bytes[84];
  };

  uint32_t game_ = 0, entry_ = 0, shape_ = 0;
  ListedNodes nodes_{};
};

}  // namespace orvane::module
