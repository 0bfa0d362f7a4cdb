// One shot's road from the fire button to the score, through the real
// routines of the ship, its fire control, the type-3 shot unit, the stage
// hub, the collision registry and its pass: the ship is set up, a tap of
// fire fires its type's shot, the hub moves it onto an enemy box, the pass
// reports the touch, the shot's hit scores for its player and breaks it up,
// and the pass after its end gives its collision entry back. Only what lies
// outside these (the controls, drawing, sounds, the score itself, the other
// shot units' walks, the ship type's data tables) is doubled.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_ship.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module::ship_shot_chain_test {
namespace {

constexpr uint32_t kEvent = 0x31, kOtherEvent = 0x32;
constexpr uint32_t kFire = 0x10;
constexpr uint32_t kPattern = 2;  // the player's set-up byte picks the shot pattern
constexpr int16_t kSpeed = 12;
constexpr uint32_t kShotValue = 12, kShotHitPoints = 3;
constexpr uint32_t kEnemyGroup = 0;     // hostile shapes that touch the sides' bodies
constexpr uint32_t kEnemyDamage = 5;    // more than the shot's hit points
constexpr uint32_t kShipGroup = 2;      // player 0's ship
constexpr uint32_t kShotBodyGroup = 4;  // player 0's bodies, where its type-3 shots stand

// The hub's steps of the scene groups and the other shot units, which it
// reaches through the dispatcher (units B, C and A run, on empty groups).
constexpr CodeSymbol kOtherUnitSteps[] = {
    sym::SceneGroup2Update,  sym::WalkSpreadShots,       sym::SceneGroup1Update, sym::WalkSpreadingShots,
    sym::WalkPulledShots,    sym::WalkAimedGunShots,     sym::WalkGunShots,      sym::WalkFragmentingShots,
    sym::WalkShotFragments,  sym::WalkReleasingShots,    sym::WalkReleasedShots, sym::SceneGroup4Update,
    sym::WalkFusedCarrierShots, sym::SceneGroup3Update};

class ShipShotChainTest : public ModuleTest {
 protected:
  ShipShotChainTest() {
    for (uint32_t i = 0; i < 512; ++i) {
      const double s = std::sin(2 * std::numbers::pi * i / 512) * 4096;
      SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(s))), i);
    }
    SetWord(sym::RandomSeed, 0x2468ACE1);
    game_ = Addr(sym::PlayerBlock);
    SetWord(sym::GameBlockPointer, game_);
    Game()->flow_word_128 = 1;  // play input accepted
    Game()->stage = 2;
    // Hostile shapes exchange values above the stage's line only.
    SetWord(sym::SideThresholdTable, 1000, 2);
    Game().player_choice_mode() = 1;

    for (uint32_t k = 0; k < 2; ++k) {
      Game().player(k)->number = static_cast<int8_t>(k);
      Game().player(k).game_block() = game_;
    }
    // Player 0 chose ship type 3 (2 x 1 + 1) and shot pattern kPattern.
    const PlayerBlock status = Status();
    status->kind = 1;
    status->ranking_byte = 1;
    status->setup_byte = kPattern;
    status.x() = 120 * kUnit;
    status.y() = 280 * kUnit;

    ShotPattern();
    Doubles();
    nodes_ = ListEventNodes(kEvent, kOtherEvent);
    Call(sym::ResetHitRegistry);
    Call(sym::ResetStageUnitD);
  }

  GameBlock Game() { return GameBlock(game_); }
  PlayerBlock Status() { return Game().player(0); }
  ShotGroup Shots() { return ShotGroupOf(Guest(), kStageUnitDShape, 0); }
  uint32_t Entries() { return WordAt(sym::HitEntryCount); }
  uint32_t Shapes() { return WordAt(sym::HitShapeCount); }
  uint32_t GroupCount(uint32_t group) { return HitGroupHeadOf(Guest(), group)->count; }

  // An enemy's entry of one box, `half` pixels to each side of (x, y), that
  // deals `damage` to what it touches.
  uint32_t EnemyBox(int32_t x, int32_t y, int32_t half, uint32_t damage) {
    const uint32_t entry = Call<uint32_t>(sym::RegisterHitEntry, 1u, kEnemyGroup);
    const gp<HitShape> shape(gp<HitEntry>(entry)->first_shape);
    shape->params.offset_word_x = static_cast<uint32_t>(x);
    shape->params.offset_word_y = static_cast<uint32_t>(y);
    shape->params.extent_right = half;
    shape->params.extent_left = half;
    shape->params.extent_down = half;
    shape->params.extent_up = half;
    shape->params.value = damage;
    Call(sym::SetHitHandler, entry, enemy_handler_, entry);
    Call(sym::SetHitEntryEnabled, entry, 1u);
    return entry;
  }

  uint32_t held = 0, pressed = 0;
  uint32_t enemy_reports = 0;
  ListedNodes nodes_{};

 private:
  // Unit D's tables for kPattern: one slot of speed kSpeed, 8 pixels right
  // and 4 up of the ship, heading down the screen.
  void ShotPattern() {
    Poke<int8_t>(Addr(sym::StageUnitDSlotCounts) + kPattern, 1);
    const uint32_t speeds = Alloc(16);
    for (uint32_t i = 0; i < 4; ++i) {
      Poke<int16_t>(speeds + 4 * i, kSpeed);
      Poke<int16_t>(speeds + 4 * i + 2, 6);
    }
    SetWord(sym::StageUnitDSpeeds, speeds, kPattern);
    SetWord(sym::StageUnitDOffsets,
            Words({static_cast<uint32_t>(8 * kUnit), static_cast<uint32_t>(-4 * kUnit), 0, 0, 0, 0}), kPattern);
    SetWord(sym::StageUnitDValues, Words({kShotValue, kShotHitPoints, kShotValue, kShotHitPoints}), kPattern);
    SetWord(sym::StageUnitDSpriteSets, Words({1, 1, 1, 1}), kPattern);
    SetWord(sym::StageUnitDExtents, Words({6, 9, 6, 9}), kPattern);
  }

  void Doubles() {
    RegisterRoutine(ThisImage(), sym::ReadPlayerControls, [this](PPCContext& ctx, uint8_t*) {
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r4), held);
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r5), pressed);
    });
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = NewDrawCommand(); });
    RegisterRoutine(ThisImage(), sym::SetEventEntry, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0x77; });
    // Player 0 is in play, player 1 is not.
    RegisterRoutine(ThisImage(), sym::EventTableLookupB, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = static_cast<uint32_t>(ctx.r3) == Status().address() ? 1 : 0;
    });
    for (CodeSymbol routine : kOtherUnitSteps) RegisterRoutine(ThisImage(), routine);
    // The ship type's speeds and shape come from tables of the game's data,
    // which the type switch reads: it has its own tests.
    for (CodeSymbol routine : {sym::ApplyShipType, sym::AddScore, sym::PushSoundCommand, sym::PushSoundCommandB,
                               sym::SpawnParticle, sym::CallTableEntryRoutine}) {
      RegisterRoutine(ThisImage(), routine);
    }
    // The ship's exhaust finds the effect pool full.
    RegisterRoutine(ThisImage(), sym::SpawnSpriteEffect, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
    enemy_handler_ = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      ++enemy_reports;
      ctx.r3 = 1;
    });
  }

  uint32_t game_ = 0, enemy_handler_ = 0;
};

TEST_F(ShipShotChainTest, ATappedShotScoresOnAnEnemyBreaksUpAndGivesItsEntryBack) {
  Call(sym::SetupPlayerShip, kEvent, Status().address());
  const gp<PlayerShip> ship = ShipOf(Guest(), 0);
  ASSERT_EQ(ship->ship_type, 3);
  ASSERT_NE(ship->hit_entry.get(), 0u);
  EXPECT_EQ(GroupCount(kShipGroup), 1u);
  // The node runs the ship from here on.
  EXPECT_EQ(gp<EventNode>(nodes_.node)->routine.get(), Addr(sym::PlayerShipStep));

  // An enemy box stands over the ship's line of fire.
  const uint32_t enemy = EnemyBox(128 * kUnit, 300 * kUnit, 24, kEnemyDamage);
  const uint32_t entries = Entries(), shapes = Shapes();

  // Fire pressed latches, and the frame the button is let go fires the
  // type-3 shot into unit D, which registers its body among player 0's.
  held = pressed = kFire;
  Call(sym::PlayerShipStep, kEvent);
  EXPECT_EQ(Shots().in_use().get(), 0);
  EXPECT_EQ(ship->fire_latch.get(), 1);
  held = pressed = 0;
  Call(sym::PlayerShipStep, kEvent);
  ASSERT_EQ(Shots().in_use().get(), 1);
  gp<ShotSlot> shot;
  for (uint32_t i = 0; i < 16 && !shot; ++i) {
    if (Shots().slot(i)->state != kShotFree) shot = Shots().slot(i);
  }
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->player_record.get(), Status().address());
  EXPECT_EQ(shot->level, kPattern);
  EXPECT_EQ(Entries(), entries + 1);
  EXPECT_EQ(GroupCount(kShotBodyGroup), 1u);

  // The hub starts and moves it; the pass finds it on the enemy's box.
  Call(sym::StepStageObjects);
  EXPECT_EQ(shot->state, kShotFlying);
  Call(sym::RunCollisionPass);
  EXPECT_EQ(enemy_reports, 1u);
  const auto scores = CallsOf(sym::AddScore);
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].r[0], Status().address());
  EXPECT_EQ(scores[0].r[1], 10u * (kPattern + 1));
  // The enemy's damage exceeded the shot's hit points: it breaks up.
  EXPECT_EQ(shot->routine.get(), Addr(sym::BreakStageObjectD));

  // The break-up runs its frames, then the walk frees the slot and queues
  // its entry; the next pass gives the entry back and finds no more touch.
  for (int frame = 0; frame < 64 && shot->state != kShotFree; ++frame) Call(sym::StepStageObjects);
  EXPECT_EQ(shot->state, kShotFree);
  EXPECT_EQ(Shots().in_use().get(), 0);
  Call(sym::RunCollisionPass);
  EXPECT_EQ(Entries(), entries);
  EXPECT_EQ(Shapes(), shapes);
  EXPECT_EQ(GroupCount(kShotBodyGroup), 0u);
  EXPECT_EQ(GroupCount(kShipGroup), 1u);
  EXPECT_EQ(GroupCount(kEnemyGroup), 1u);
  EXPECT_NE(gp<HitEntry>(enemy)->in_use.get(), 0u);
  EXPECT_EQ(enemy_reports, 1u);
  EXPECT_EQ(CallsOf(sym::AddScore).size(), 1u);
}

}  // namespace
}  // namespace orvane::module::ship_shot_chain_test
