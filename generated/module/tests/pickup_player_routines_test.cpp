#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_score.h"
#include "generated/module/stage/launch_options.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kPickupBlockBytes = 4096;
constexpr uint32_t kPickupRecordBytes = 256;
constexpr uint32_t kCap = 3999999999u;

// A game block with one player record pointing back at it, the event-key
// lookup answering from a flag, and recording doubles of the kill award,
// the one-shot events and the sound ring.
class PickupPlayerRoutines : public ModuleTest {
 protected:
  explicit PickupPlayerRoutines(const BuildDescriptor& build = kVostikNormalBuild) : ModuleTest(build) {
    block_ = Alloc(kPickupBlockBytes);
    SetWord(sym::GameBlockPointer, block_);
    record_ = Alloc(kPickupRecordBytes);
    Poke<uint8_t>(record_ + 0, 1);
    Poke<uint32_t>(record_ + 128, block_);
    Poke<uint32_t>(block_ + 52, kKey);
    RegisterRoutine(ThisImage(), sym::IsJobAlive, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = key_found_ && static_cast<uint32_t>(ctx.r3) == kKey ? 1 : 0;
    });
    RegisterRoutine(ThisImage(), sym::ArmOneShotEvent);
    RegisterRoutine(ThisImage(), sym::PushSoundCommand);
    RegisterRoutine(ThisImage(), sym::AwardKillScore, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0x5A; });
  }
  void Mode(uint32_t mode) { Poke<uint32_t>(block_ + 84, mode); }
  void Level(int32_t level) { Poke<int32_t>(block_ + 88, level); }
  uint32_t W(uint32_t offset) { return Peek<uint32_t>(record_ + offset); }
  void SetW(uint32_t offset, uint32_t value) { Poke<uint32_t>(record_ + offset, value); }

  static constexpr uint32_t kKey = 0x4411;
  bool key_found_ = true;
  uint32_t block_ = 0, record_ = 0;
};

TEST_F(PickupPlayerRoutines, AddScoreCapsAndRaisesNoEvents) {
  const struct {
    uint32_t score, points;
    bool key_found;
    uint32_t no_score;
    uint32_t result, stored;
  } cases[] = {
      {3999999990u, 100, true, 0, 1, kCap},      // capped at 3,999,999,999, not 4,000,000,000
      {3999999990u, 9, true, 0, 1, kCap},        // reaching the cap exactly
      {3999999990u, 8, true, 0, 1, 3999999998u},
      {99999999u, 1, true, 0, 1, 100000000u},     // passing a hundred million: no event
      {3999999000u, 0xFFFFFFFFu, true, 0, 1, 3999998999u},  // a sum past 32 bits wraps before the cap
      {500, 100, false, 0, 0, 500},               // the player's event key is gone
      {500, 100, true, 1, 0, 500},                // the no-score word
  };
  for (const auto& k : cases) {
    key_found_ = k.key_found;
    SetW(24, k.score);
    SetW(136, k.no_score);
    EXPECT_EQ(Call<uint32_t>(sym::AddScore, record_, k.points), k.result) << k.score << "+" << k.points;
    EXPECT_EQ(W(24), k.stored) << k.score << "+" << k.points;
  }
  EXPECT_TRUE(CallsOf(sym::ArmOneShotEvent).empty());
  // The second player's key is the block's next word.
  key_found_ = true;
  SetW(136, 0);
  SetW(24, 0);
  Poke<int8_t>(record_ + 1, 1);
  Poke<uint32_t>(block_ + 56, kKey);
  Poke<uint32_t>(block_ + 52, 0);
  EXPECT_EQ(Call<uint32_t>(sym::AddScore, record_, 7u), 1u);
  EXPECT_EQ(W(24), 7u);
}

TEST_F(PickupPlayerRoutines, KillBonusFromThePickupValueOutsideModeOne) {
  const uint32_t kill = Alloc(16);
  const uint32_t object = Alloc(16);
  const struct {
    uint32_t mode;
    int32_t level;
    bool credited;
    int32_t value;
    uint32_t points;
  } cases[] = {
      {1, 0, true, 37, 500},     // mode 1: the points unchanged
      {0, 0, true, 37, 4200},    // 100 x 37 added
      {2, 6, true, 37, 4200},    // at any level
      {0, 0, true, 0, 500},
      {0, 0, false, 37, 500},    // no credited player: no bonus
  };
  size_t n = 0;
  for (const auto& k : cases) {
    Mode(k.mode);
    Level(k.level);
    Poke<int32_t>(record_ + 160, k.value);
    Poke<uint32_t>(kill + 8, k.credited ? record_ : 0);
    EXPECT_EQ(Call<uint32_t>(sym::AwardKillScoreBonus, object, kill, 500u), 0x5Au);
    const auto calls = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(calls.size(), ++n);
    EXPECT_EQ(static_cast<uint32_t>(calls.back().r[0]), object);
    EXPECT_EQ(static_cast<uint32_t>(calls.back().r[1]), kill);
    EXPECT_EQ(static_cast<uint32_t>(calls.back().r[2]), k.points) << k.mode << " " << k.value;
  }
}

TEST_F(PickupPlayerRoutines, PickupCountersByKindAndFlag) {
  const struct {
    uint32_t kind, doubled;
    int32_t value, total;          // before
    int32_t counter_rise;          // of the kind's counter
    int32_t value_after, total_after;
    uint32_t result;
  } cases[] = {
      {0, 0, 0, 0, 1, 1, 1, 1},
      {0, 1, 0, 0, 2, 2, 2, 1},
      {1, 0, 5, 5, 1, 8, 8, 1},
      {1, 1, 5, 5, 2, 11, 11, 1},
      {2, 1, 0, 0, 1, 10, 10, 1},       // kinds 2 and 3 count once, flag or not
      {3, 1, 0, 0, 1, 20, 20, 1},
      {2, 0, 9995, 99995, 1, 9999, 99999, 1},  // both caps
      {3, 0, 9999, 99999, 1, 9999, 99999, 1},
      {4, 1, 5, 5, 0, 5, 5, 0},         // no such kind: nothing changes
      {0xFFFFFFFFu, 0, 5, 5, 0, 5, 5, 0},
  };
  for (const auto& k : cases) {
    for (uint32_t i = 0; i < 4; ++i) Poke<int32_t>(record_ + 144 + 4 * i, 10 * static_cast<int32_t>(i));
    Poke<int32_t>(record_ + 160, k.value);
    Poke<int32_t>(record_ + 164, k.total);
    EXPECT_EQ(Call<uint32_t>(sym::AddPickupCounters, record_, k.kind, k.doubled), k.result) << k.kind;
    for (uint32_t i = 0; i < 4; ++i) {
      const int32_t rise = i == k.kind ? k.counter_rise : 0;
      EXPECT_EQ(Peek<int32_t>(record_ + 144 + 4 * i), 10 * static_cast<int32_t>(i) + rise) << k.kind << " " << i;
    }
    EXPECT_EQ(Peek<int32_t>(record_ + 160), k.value_after) << k.kind;
    EXPECT_EQ(Peek<int32_t>(record_ + 164), k.total_after) << k.kind;
  }
}

// A player enters play again through the respawn.
TEST_F(PickupPlayerRoutines, EntryResetsTheRecordAndPlaysTheEntrySound) {
  for (uint32_t offset = 8; offset < 200; offset += 4) SetW(offset, 0xA5A5A5A5u);
  SetW(128, block_);
  Poke<uint8_t>(record_ + 6, 0x11);
  Poke<uint8_t>(record_ + 8, 0);
  Poke<uint8_t>(record_ + 10, 0x2C);
  Poke<int32_t>(record_ + 160, 9999);
  Poke<int32_t>(record_ + 164, 99999);
  Poke<int8_t>(record_ + 1, 1);
  // The launch options' special stock after a respawn, as the host's option
  // request sets it.
  Poke<uint8_t>(Addr(sym::LaunchOptions) + offsetof(LaunchOptions, respawn_special), 0x07);
  Mode(0);
  Level(0);
  Call(sym::RespawnPlayer, record_, 0xB40000u);

  for (uint32_t offset : {12u, 72u, 76u, 136u, 140u, 144u, 148u, 152u, 156u, 176u, 180u}) {
    EXPECT_EQ(W(offset), 0u) << offset;
  }
  EXPECT_EQ(W(112), 256u);
  EXPECT_EQ(W(64), 0xB40000u);
  EXPECT_EQ(W(68), 0x320000u);
  EXPECT_EQ(Peek<uint8_t>(record_ + 9), 0x2C);
  EXPECT_EQ(Peek<uint8_t>(record_ + 6), 0x07);
  EXPECT_EQ(Peek<int32_t>(record_ + 160), 7499);
  EXPECT_EQ(Peek<int32_t>(record_ + 164), 49999);
  EXPECT_EQ(W(24), 0xA5A5A5A5u);   // the score stays
  EXPECT_EQ(W(128), block_);
  const auto sounds = CallsOf(sym::PushSoundCommand);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(sounds[0].r[0]), 6u);
  EXPECT_EQ(static_cast<uint32_t>(sounds[0].r[1]), 0xF2u);
  EXPECT_EQ(static_cast<uint32_t>(sounds[0].r[2]), 95u);
  EXPECT_EQ(static_cast<uint32_t>(sounds[0].r[3]), 254u);
}

TEST_F(PickupPlayerRoutines, EntryValueFloorAndSoundByKindAndLevel) {
  const struct {
    uint32_t mode;
    int32_t level;
    uint8_t kind;
    int32_t value, value_after;
    uint32_t pitch, volume;
  } cases[] = {
      {0, 0, 0, 1, 0, 0xF2, 95},   // 3 x 1 / 4 is 0
      {1, 0, 0, 1, 1, 0xF2, 95},   // in mode 1 at least 1
      {1, 0, 0, 8, 6, 0xF2, 95},
      {0, 1, 0, 0, 0, 0xF2, 95},
      {0, 2, 0, 4, 3, 0xF3, 95},   // a step higher from level 2 on
      {0, 0, 3, 4, 3, 0xCA, 105},  // the other kind's sound
      {0, 9, 1, 4, 3, 0xCB, 105},
      {0, -1, 1, 4, 3, 0xCB, 105},  // the level compared unsigned
  };
  size_t n = 0;
  for (const auto& k : cases) {
    Mode(k.mode);
    Level(k.level);
    Poke<uint8_t>(record_ + 8, k.kind);
    Poke<int32_t>(record_ + 160, k.value);
    Call(sym::RespawnPlayer, record_, 0x780000u);
    EXPECT_EQ(Peek<int32_t>(record_ + 160), k.value_after) << k.mode << " " << k.value;
    const auto sounds = CallsOf(sym::PushSoundCommand);
    ASSERT_EQ(sounds.size(), ++n);
    EXPECT_EQ(static_cast<uint32_t>(sounds.back().r[0]), 5u);
    EXPECT_EQ(static_cast<uint32_t>(sounds.back().r[1]), k.pitch) << k.level << " " << int(k.kind);
    EXPECT_EQ(static_cast<uint32_t>(sounds.back().r[2]), k.volume);
  }
}

// Which libraries carry the routines, and how each library's AddScore
// treats the hundred-million mark.
class PickupPlayerLibraries : public PickupPlayerRoutines,
                              public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  PickupPlayerLibraries() : PickupPlayerRoutines(*GetParam()) {}
};

TEST_P(PickupPlayerLibraries, CarriedByTheFourthCharacterOnly) {
  struct Row {
    const BuildDescriptor* build;
    bool carried;
    size_t events;  // raised by AddScore passing a hundred million in mode 0
  };
  const std::vector<Row> rows = {{&kSelaRuzareraBuild, false, 1},  {&kSelaNormalBuild, false, 0},
              {&kTamoRuzareraBuild, false, 1},  {&kTamoNormalBuild, false, 1},
              {&kAmbrelRuzareraBuild, false, 0}, {&kAmbrelNormalBuild, false, 0},
              {&kVostikRuzareraBuild, true, 0}, {&kVostikNormalBuild, true, 0}};
  const Row& row = LibraryRow(rows, GetParam());
  // The kill bonus runs at AwardKillScoreWithBonus, and the entry of a
  // player at RespawnPlayer, which every library has.
  EXPECT_NE(ThisImage().RoutineOf(sym::AwardKillScoreBonus), nullptr);
  EXPECT_EQ(ThisImage().RoutineOf(sym::AddPickupCounters) != nullptr, row.carried);
  EXPECT_EQ((ThisImage().RoutineOf(sym::RespawnPlayer) == &xrt::kit::Entry<&ResetPlayerEntry, &ThisImage>),
            row.carried);
  if (Build().add_score == AddScoreVersion::kDecimalDigits) return;  // another score form
  Mode(0);
  SetW(Build().player_game_block, block_);
  SetW(24, 99999999u);
  EXPECT_EQ(Call<uint32_t>(sym::AddScore, record_, 1u), 1u);
  EXPECT_EQ(W(24), 100000000u);
  EXPECT_EQ(CallsOf(sym::ArmOneShotEvent).size(), row.events);
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, PickupPlayerLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
