#include "generated/module/players/player_side_routines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_record.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kSideGameBlockBytes = 16384;

// A game block with its two player records pointing back at it, and a
// recording double of the sound ring.
class PlayerSideRoutinesTest : public ModuleTest {
 protected:
  explicit PlayerSideRoutinesTest(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    block_ = Alloc(kSideGameBlockBytes);
    SetWord(sym::GameBlockPointer, block_);
    for (uint32_t k = 0; k < 2; ++k) {
      record_[k] = block_ + Build().player_block_a + k * PlayerRecordSize();
      Poke<int8_t>(record_[k] + 1, static_cast<int8_t>(k));
      Poke<uint32_t>(record_[k] + Build().player_game_block, block_);
    }
    RegisterRoutine(ThisImage(), sym::PushSoundCommand);
    object_ = Alloc(512);
  }
  SlotPlayerRecord& R(uint32_t k = 0) { return *gp<SlotPlayerRecord>(record_[k]); }
  GameBlock Block() { return GameBlock(block_); }
  std::vector<uint32_t> Sound(size_t i) {
    const auto calls = CallsOf(sym::PushSoundCommand);
    if (i >= calls.size()) return {};
    return {static_cast<uint32_t>(calls[i].r[0]), static_cast<uint32_t>(calls[i].r[1]),
            static_cast<uint32_t>(calls[i].r[2]), static_cast<uint32_t>(calls[i].r[3])};
  }

  uint32_t block_ = 0, object_ = 0;
  uint32_t record_[2] = {};
};

TEST_F(PlayerSideRoutinesTest, ToggleSideSwitchesAndPlaysTheNewSidesSound) {
  const struct {
    uint32_t from, new_side_flag;
    std::vector<uint32_t> sound;
  } cases[] = {
      {0, 0, {6, 222, 95, 254}},
      {0, 3, {6, 182, 105, 254}},
      {1, 0, {5, 222, 95, 254}},
      {1, 1, {5, 182, 105, 254}},
  };
  size_t n = 0;
  for (const auto& k : cases) {
    R().current_slot = k.from;
    R().slot(k.from ^ 1).flag = k.new_side_flag;
    R().slot(k.from).flag = k.new_side_flag == 0 ? 1 : 0;  // the old side's flag plays no part
    Call(sym::ToggleSide, record_[0]);
    EXPECT_EQ(R().current_slot.get(), k.from ^ 1);
    EXPECT_EQ(Sound(n++), k.sound);
  }
}

TEST_F(PlayerSideRoutinesTest, CanSelectSide) {
  const struct {
    uint32_t current, side;
    int32_t charge;
    uint32_t override_word, result;
  } cases[] = {
      {0, 0, 500, 0, 1},  // the current side even when charged
      {0, 1, 0, 0, 1},    // an empty side
      {0, 1, 1, 0, 0},    // a charged side that is not current
      {1, 0, -3, 0, 0},
      {1, 0, 9999, 1, 1},  // the override opens every side
  };
  for (const auto& k : cases) {
    R().current_slot = k.current;
    R().slot(k.side).gauge = k.charge;
    R().link_word = k.override_word;
    EXPECT_EQ(Call<uint32_t>(sym::CanSelectSide, record_[0], k.side), k.result) << k.current << k.side << k.charge;
  }
}

TEST_F(PlayerSideRoutinesTest, SideWordsAndCharges) {
  R().current_slot = 1;
  R().slot(0).vx = 11;
  R().slot(0).vy = -12;
  R().slot(1).vx = 21;
  R().slot(1).vy = 22;
  R().slot(0).stock = 3;
  R().slot(1).stock = 4;
  EXPECT_EQ(Call<int32_t>(sym::ReadSideWordC, record_[0], 0u), 3);
  EXPECT_EQ(Call<int32_t>(sym::ReadSideWordC, record_[0], 1u), 4);

  const uint32_t out = Alloc(8);
  Poke<int32_t>(out, 99);
  Poke<int32_t>(out + 4, 99);
  EXPECT_EQ(Call<uint32_t>(sym::ReadSideWordsAB, record_[0], 0u, out, out + 4), 1u);
  EXPECT_EQ(Peek<int32_t>(out), 11);
  EXPECT_EQ(Peek<int32_t>(out + 4), -12);
  EXPECT_EQ(Call<uint32_t>(sym::ReadCurrentSideWordsAB, record_[0], 0u, out + 4), 1u);  // A skipped
  EXPECT_EQ(Peek<int32_t>(out), 11);
  EXPECT_EQ(Peek<int32_t>(out + 4), 22);
  EXPECT_EQ(Call<uint32_t>(sym::ReadCurrentSideWordsAB, record_[0], out, 0u), 1u);
  EXPECT_EQ(Peek<int32_t>(out), 21);

  Call(sym::SetSideCharges, record_[0], 700, 800);
  EXPECT_EQ(R().slot(1).gauge.get(), 700);
  EXPECT_EQ(R().slot(0).gauge.get(), 800);
  Call(sym::SetSideCharges, 0u, 1, 2);  // no record: nothing happens
  EXPECT_EQ(R().slot(1).gauge.get(), 700);
}

TEST_F(PlayerSideRoutinesTest, ClearPlayerCountersClearsItsWordsOnly) {
  for (uint32_t off = 4; off < kSlotPlayerRecordSize; off += 4) Poke<uint32_t>(record_[0] + off, 0xA5A5A5A5);
  Call(sym::ClearPlayerCounters, record_[0]);
  const std::vector<uint32_t> cleared = {12, 40, 148, 152, 156, 160, 164, 168, 172, 184, 188, 512, 824};
  for (uint32_t off = 4; off < kSlotPlayerRecordSize; off += 4) {
    const bool is_cleared = std::find(cleared.begin(), cleared.end(), off) != cleared.end();
    EXPECT_EQ(Peek<uint32_t>(record_[0] + off), is_cleared ? 0u : 0xA5A5A5A5u) << off;
  }
}

TEST_F(PlayerSideRoutinesTest, SetPlayerMarkRefusesWhileGuarded) {
  R().words_836[1] = 1;
  EXPECT_EQ(Call<uint32_t>(sym::SetPlayerMark, record_[0]), 0u);
  EXPECT_EQ(R().words_836[0].get(), 0u);
  EXPECT_EQ(Block().second_stage_hold().get(), 0u);
  R().words_836[1] = 0;
  EXPECT_EQ(Call<uint32_t>(sym::SetPlayerMark, record_[0]), 1u);
  EXPECT_EQ(R().words_836[0].get(), 1u);
  EXPECT_EQ(Block().second_stage_hold().get(), 1u);
}

TEST_F(PlayerSideRoutinesTest, ResetPlayerRecord) {
  // The start values are the play-kind table's words.
  const uint32_t start = Addr(sym::PlayKindTable);
  Poke<int32_t>(start + 12, 1234);                     // tally
  for (uint32_t m = 0; m < 3; ++m) Poke<int32_t>(start + 16 + 4 * m, 100 + static_cast<int32_t>(m));
  Poke<int32_t>(start + 28, 5000);
  Poke<int32_t>(start + 32, 6000);
  Poke<uint32_t>(start + 36, 0x77);
  // Word +20 of the course table's entry of each play mode.
  for (uint32_t m = 0; m < 3; ++m) Poke<int32_t>(Addr(sym::CourseTable) + 24 * m + 20, m == 1 ? 6 : 5);

  const struct {
    int32_t state;
    uint32_t mode, segment;
    int32_t spendable, tally, current_charge, other_charge;
    uint32_t level_frames;
    int8_t power;
  } cases[] = {
      {2, 0, 0, 100, 1234, 5000, 6000, 0x77, 3},  // preset; mode 0's entry is not 6
      {2, 1, 0, 101, 1234, 5000, 6000, 0x77, 0},  // mode 1's entry is 6: power cleared
      {2, 2, 0, 102, 1234, 5000, 6000, 0x77, 3},
      {2, 1, 4, 101, 1234, 5000, 6000, 0x77, 3},  // a segment keeps the power
      {1, 1, 0, 0, 0, 9, 9, 0x11, 0},             // no preset: counters cleared only
      {2, 5, 0, 0, 1234, 5000, 6000, 0x77, 3},    // a mode past the tables: no start amount, power kept
  };
  for (const auto& k : cases) {
    Call(sym::ClearPlayerCounters, record_[0]);
    R().pickup_total = 55;
    R().lifetime_pickups = 66;
    R().miss_mark = 7;
    R().power() = 3;
    R().current_slot = 1;
    R().slot(0).gauge = 9;
    R().slot(1).gauge = 9;
    Block().play_kind() = k.state;
    Block()->mode = k.mode;
    Block()->stage_segment = static_cast<int32_t>(k.segment);
    Block()->level_frames = 0x11;
    Call(sym::ResetPlayerForSegment, record_[0], block_);
    EXPECT_EQ(R().miss_mark.get(), 0u);
    EXPECT_EQ(R().pickup_total.get(), k.spendable) << k.state << " " << k.mode;
    EXPECT_EQ(R().lifetime_pickups.get(), k.tally);
    EXPECT_EQ(R().slot(1).gauge.get(), k.current_charge);
    EXPECT_EQ(R().slot(0).gauge.get(), k.other_charge);
    EXPECT_EQ(Block()->level_frames.get(), k.level_frames);
    EXPECT_EQ(R().power(), k.power) << k.state << " " << k.mode << " " << k.segment;
  }
}

// The object a per-player step is handed: amount +4, level +12, flag +16,
// delays +20/+24, enable +36.
TEST_F(PlayerSideRoutinesTest, ApplyObjectToSideGauge) {
  const struct {
    uint32_t enabled;
    int32_t word_a, word_b, delay, amount, gauge;
    int32_t gauge_after, delay_after;
    uint16_t flag;
  } cases[] = {
      {0, 0, 0, 5, 0x10000, 0x400000, 0x400000, 1, 0},       // disabled: the delay is set to 1
      {1, 1, 0, 0, 0x10000, 0x400000, 0x400000, 1, 0},       // side word A set
      {1, 0, -1, 0, 0x10000, 0x400000, 0x400000, 1, 0},      // side word B set
      {1, 0, 0, 3, 0x10000, 0x400000, 0x400000, 2, 0},       // the delay counts down first
      {1, 0, 0, 0, 0x10000, 0x400000, 0x3F0000, 0, 0},       // between the limits
      {1, 0, 0, 0, -0x100000, 0xE00000, 0xE80000, 0, 1},     // a negative amount stops at 232.0
      {1, 0, 0, 0, 0x10000, 0x90000, 0x80000, 0, 1},         // exactly 8.0 raises the flag
      {1, 0, 0, 0, 0x7FFFFFFF, -0x10000000, 0xE80000, 0, 1}, // the sum wraps past the top
  };
  for (uint32_t p = 0; p < 2; ++p) {
    for (const auto& k : cases) {
      SlotPlayerRecord& r = R(p);
      r.current_slot = p;
      r.current().x = k.gauge;
      r.current().y = 0x123456;
      r.current().vx = k.word_a;
      r.current().vy = k.word_b;
      Poke<int32_t>(object_ + 4, k.amount);
      Poke<uint16_t>(object_ + 16, 0);
      Poke<int32_t>(object_ + 20 + 4 * p, k.delay);
      Poke<int32_t>(object_ + 20 + 4 * (p ^ 1), 42);
      Poke<uint32_t>(object_ + 36, k.enabled);
      Call(sym::ApplyObjectToSideGauge, record_[p], object_);
      EXPECT_EQ(r.current().x.get(), k.gauge_after) << p << " " << k.gauge << " " << k.amount;
      EXPECT_EQ(r.current().y.get(), 0x123456);
      EXPECT_EQ(Peek<int32_t>(object_ + 20 + 4 * p), k.delay_after);
      EXPECT_EQ(Peek<int32_t>(object_ + 20 + 4 * (p ^ 1)), 42);
      EXPECT_EQ(Peek<uint16_t>(object_ + 16), k.flag);
    }
  }
}

TEST_F(PlayerSideRoutinesTest, PassSideWordAToObject) {
  const struct {
    uint32_t enabled;
    int32_t level, word_a, after;
  } cases[] = {
      {0, 0, 5, 0},     // disabled
      {1, 0, -5, -5},   // no level yet
      {1, 3, -5, -5},   // a larger word
      {1, -7, 5, -7},   // a smaller one
      {1, 5, -5, 5},    // the same size
      {1, INT32_MIN, 1, INT32_MIN},
  };
  R().current_slot = 1;
  for (const auto& k : cases) {
    R().current().vx = k.word_a;
    Poke<int32_t>(object_ + 12, k.level);
    Poke<uint32_t>(object_ + 36, k.enabled);
    Call(sym::PassSideWordAToObject, record_[0], object_);
    EXPECT_EQ(Peek<int32_t>(object_ + 12), k.after) << k.level << " " << k.word_a;
  }
}

TEST_F(PlayerSideRoutinesTest, SpendAndTallyAndTheTallyClamp) {
  const struct {
    uint32_t mode;
    int32_t value, tally, amount, value_after, tally_after;
  } cases[] = {
      {0, 100, 5, 30, 70, 6},
      {1, 100, 5, 300, 0, 6},              // spending more than the value leaves 0
      {0, 10, 999998, 1, 9, 999999},       // the tally stops at 999,999
      {0, 10, 999999, 1, 9, 999999},
      {0, INT32_MIN, 0, 1, INT32_MAX, 1},  // the difference wraps, as the game's 32-bit sum does
      {2, 100, 5, 30, 100, 5},             // the mode stops it
  };
  for (const auto& k : cases) {
    SetWord(sym::GaugeModeWordA, k.mode);
    R().pickup_total = k.value;
    R().lifetime_pickups = k.tally;
    Call(sym::SpendAndTally, record_[0], k.amount);
    EXPECT_EQ(R().pickup_total.get(), k.value_after) << k.value << " " << k.amount;
    EXPECT_EQ(R().lifetime_pickups.get(), k.tally_after);
  }
  for (int32_t tally : {-4, 0, 12}) {
    R().lifetime_pickups = tally;
    Call(sym::ClampPlayerTally, record_[0]);
    EXPECT_EQ(R().lifetime_pickups.get(), tally < 0 ? 0 : tally);
  }
}

// ---- A row per library ------------------------------------------------------

struct CarriedRoutines {
  const BuildDescriptor* build;
  uint32_t counter;     // the counter word, 0: the counter step is not carried
  bool side_routines;   // the two-side record's own routines
  uint32_t spendable, tally, publish_count, entry_bytes;  // 0: not carried
};

const std::vector<CarriedRoutines>& CarriedRoutineRows() {
  static const std::vector<CarriedRoutines> rows = {
      {&kSelaRuzareraBuild, 0, false, 0, 0, 0, 0},
      {&kSelaNormalBuild, 36, true, 164, 168, 332, 388},
      {&kTamoRuzareraBuild, 0, false, 0, 0, 0, 0},
      {&kTamoNormalBuild, 0, false, 0, 0, 0, 0},
      {&kAmbrelRuzareraBuild, 48, false, 180, 184, 328, 376},
      {&kAmbrelNormalBuild, 48, false, 180, 184, 328, 376},
      {&kVostikRuzareraBuild, 28, false, 0, 0, 0, 0},
      {&kVostikNormalBuild, 28, false, 0, 0, 0, 0},
  };
  return rows;
}

class PlayerSideRoutineLibraries : public PlayerSideRoutinesTest,
                                   public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  PlayerSideRoutineLibraries() : PlayerSideRoutinesTest(*GetParam()) {}
  const CarriedRoutines& Row() { return LibraryRow(CarriedRoutineRows(), GetParam()); }
};

TEST_P(PlayerSideRoutineLibraries, EachLibraryCarriesItsRoutinesOnItsLayout) {
  const CarriedRoutines& row = Row();
  for (CodeSymbol symbol :
       {sym::ReadSideWordC, sym::SetSideCharges, sym::ReadSideWordsAB, sym::ReadCurrentSideWordsAB,
        sym::ClearPlayerCounters, sym::SetPlayerMark, sym::ToggleSide, sym::CanSelectSide,
        sym::ClampPlayerTally, sym::SpendAndTally}) {
    EXPECT_EQ(ThisImage().RoutineOf(symbol) != nullptr, row.side_routines);
  }
  // The side gauge's push stands at the segment job's player push, and the
  // side word's hand-over at its peak-move tracker, which the other
  // libraries keep.
  ASSERT_NE(ThisImage().RoutineOf(sym::DriftPlayerWithSegment), nullptr);
  EXPECT_EQ((ThisImage().RoutineOf(sym::DriftPlayerWithSegment) == &xrt::kit::Entry<&ApplyObjectToSideGauge, &ThisImage>),
            row.side_routines);
  ASSERT_NE(ThisImage().RoutineOf(sym::TrackPeakPlayerMove), nullptr);
  EXPECT_EQ((ThisImage().RoutineOf(sym::TrackPeakPlayerMove) == &xrt::kit::Entry<&PassSideWordAToObject, &ThisImage>),
            row.side_routines);
  EXPECT_EQ(ThisImage().RoutineOf(sym::IncrementPlayerCounter) != nullptr, row.counter != 0);
  // The publication of a player's words stands at the play step's count of
  // a joined player, which the other libraries keep.
  ASSERT_NE(ThisImage().RoutineOf(sym::CountJoinedPlayer), nullptr);
  EXPECT_EQ((ThisImage().RoutineOf(sym::CountJoinedPlayer) == &xrt::kit::Entry<&PublishPlayerWords, &ThisImage>),
            row.spendable != 0);
  // The reset at a segment's start on the two-side record stands at the base
  // reset, which the other libraries keep.
  ASSERT_NE(ThisImage().RoutineOf(sym::ResetPlayerForSegment), nullptr);
  EXPECT_EQ((ThisImage().RoutineOf(sym::ResetPlayerForSegment) == &xrt::kit::Entry<&ResetPlayerRecord, &ThisImage>),
            row.side_routines);
  // The continue wait on the record's own layout stands at the base start of
  // the continue wait, which the other libraries keep.
  ASSERT_NE(ThisImage().RoutineOf(sym::StartContinueWait), nullptr);
  EXPECT_EQ((ThisImage().RoutineOf(sym::StartContinueWait) == &xrt::kit::Entry<&PresetEntryBytes, &ThisImage>),
            row.spendable != 0);

  if (row.counter != 0) {
    for (auto [before, after] : {std::pair{0, 1}, {8, 9}, {9, 9}, {40, 9}}) {
      Poke<int32_t>(record_[1] + row.counter, before);
      Call(sym::IncrementPlayerCounter, record_[1]);
      EXPECT_EQ(Peek<int32_t>(record_[1] + row.counter), after) << before;
    }
  }
  if (row.spendable != 0) {
    const uint32_t published = Addr(sym::PublishedPlayerWords);
    for (uint32_t i = 0; i < 6; ++i) Poke<uint32_t>(published + 4 * i, 0xEE);
    Poke<int32_t>(object_ + row.publish_count, 4);
    Poke<int32_t>(record_[1] + row.spendable, 321);
    Poke<int32_t>(record_[1] + row.tally, 654);
    Poke<uint32_t>(record_[1] + 12, 0);
    Call(sym::CountJoinedPlayer, record_[1], object_);
    EXPECT_EQ(Peek<int32_t>(object_ + row.publish_count), 5);
    EXPECT_EQ(Peek<uint32_t>(published + 4), 0xEEu);  // no flag: untouched
    EXPECT_EQ(Peek<int32_t>(published + 12), 321);
    EXPECT_EQ(Peek<int32_t>(published + 20), 654);
    EXPECT_EQ(Peek<uint32_t>(published + 0), 0xEEu);  // player 0's words untouched
    Poke<uint32_t>(record_[1] + 12, 2);
    Call(sym::CountJoinedPlayer, record_[1], object_);
    EXPECT_EQ(Peek<uint32_t>(published + 4), 1u);

    Poke<uint32_t>(record_[0] + 140, 0);
    Call(sym::StartContinueWait, record_[0]);
    EXPECT_EQ(Peek<uint32_t>(record_[0] + 144), 1u);
    EXPECT_EQ(Peek<uint32_t>(record_[0] + 140), 0u);  // the base layout's wait word
    EXPECT_EQ(Peek<uint8_t>(block_ + row.entry_bytes), 9);
    EXPECT_EQ(Peek<uint8_t>(block_ + row.entry_bytes + 1), 90);
    EXPECT_EQ(Peek<uint8_t>(block_ + row.entry_bytes + 2), 90);
  }
}

// The play step clears and reads the joined players' flags and tallies
// where the library's count leaves them: where the records count on their
// own layout the game block holds a player record at the base layout's
// words, which the step leaves alone.
TEST_P(PlayerSideRoutineLibraries, ThePlayStepClearsTheJoinedWordsWhereTheCountLeavesThem) {
  const bool published = Row().spendable != 0;
  for (CodeSymbol s : {sym::SpawnRequestedPlayers, sym::CountActivePlayer, sym::CountJoinedPlayer,
                       sym::CountLivePlayer, sym::UpdatePlayerLife}) {
    RegisterRoutine(ThisImage(), s);
  }
  // The base layout's words, where the late words of the block lie.
  const uint32_t flow_block = Addr(sym::PlayerBlock) - Build().late_words_shift;
  const uint32_t table = Addr(sym::PublishedPlayerWords);
  constexpr uint32_t kStale = 0x5A5A5A5A;
  for (uint32_t i = 0; i < 4; ++i) Poke<uint32_t>(flow_block + 1936 + 4 * i, kStale);
  for (uint32_t i = 0; i < 6; ++i) Poke<uint32_t>(table + 4 * i, kStale);
  Call(sym::RunPlayStep);
  for (uint32_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Peek<uint32_t>(flow_block + 1936 + 4 * k), published ? kStale : 0u);
    EXPECT_EQ(Peek<uint32_t>(flow_block + 1944 + 4 * k), published ? kStale : 0u);
    EXPECT_EQ(Peek<uint32_t>(table + 4 * k), published ? 0u : kStale);       // the flag
    EXPECT_EQ(Peek<uint32_t>(table + 16 + 4 * k), published ? 0u : kStale);  // the tally
    EXPECT_EQ(Peek<uint32_t>(table + 8 + 4 * k), kStale);                    // the spendable value
  }
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, PlayerSideRoutineLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
