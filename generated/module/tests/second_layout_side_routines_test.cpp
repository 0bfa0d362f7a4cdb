#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kSecondLayoutBlockBytes = 4096;

// The side routines the contact may call.
enum Neighbour { kRaise, kSound, kHit };

// A block with both player records (second character's layout) pointing
// back at it, a side object of player 0, a contact record and doubles of
// the side routines the contact calls.
class SecondLayoutSideRoutines : public ModuleTest {
 protected:
  explicit SecondLayoutSideRoutines(const BuildDescriptor& build = kTamoNormalBuild) : ModuleTest(build) {
    block_ = Alloc(kSecondLayoutBlockBytes);
    for (uint32_t k = 0; k < 2; ++k) {
      record_[k] = block_ + 1448 + 196 * k;
      Poke<uint32_t>(record_[k] + 128, block_);
    }
    side_ = Alloc(160);
    Poke<uint32_t>(side_ + 80, record_[0]);
    contact_ = Alloc(8);
    for (CodeSymbol s : {sym::RaiseSideLevel, sym::SideKindSound, sym::PlayerSideHit}) {
      RegisterRoutine(ThisImage(), s);
    }
    RegisterRoutine(ThisImage(), sym::FindPlayerHighScoreRank,
                    [this](PPCContext& c, uint8_t*) { c.r3 = rank_; });
  }
  // The routines the contact called (each at most once here).
  std::vector<Neighbour> Called() {
    std::vector<Neighbour> called;
    const CodeSymbol symbols[] = {sym::RaiseSideLevel, sym::SideKindSound, sym::PlayerSideHit};
    for (int n = 0; n < 3; ++n) {
      for (const auto& call : CallsOf(symbols[n])) {
        EXPECT_EQ(static_cast<uint32_t>(call.r[0]), side_);
        called.push_back(static_cast<Neighbour>(n));
      }
    }
    return called;
  }

  uint32_t block_ = 0, side_ = 0, contact_ = 0, rank_ = 0;
  uint32_t record_[2] = {};
};

TEST_F(SecondLayoutSideRoutines, ContactIsAPickupOrAHitNeverAnAutomaticBomb) {
  const struct {
    uint32_t flags, kind;
    uint8_t ignore_harm;
    uint32_t block_guard, player_guard;
    std::vector<Neighbour> called;
  } cases[] = {
      {0x40, 0, 0, 0, 0, {kRaise, kSound}},
      {0x40, 1, 0, 0, 0, {}},
      {0x48, 0, 0, 0, 0, {kRaise, kSound}},  // a pickup is never a hit
      {0x08, 0, 0, 0, 30, {}},
      {0x08, 0, 0, 2, 0, {}},
      {0x08, 0, 1, 0, 0, {}},
      {0x01, 0, 0, 0, 0, {}},  // no harmful flag
      {0x08, 0, 0, 0, 0, {kHit}},
      {0x10, 0, 0, 0, 0, {kHit}},
      {0x400, 0, 0, 0, 0, {kHit}},
      {0x800, 0, 0, 0, 0, {kHit}},
      {0x08, 0, 0, 1, 0xFFFFFFFF, {kHit}},  // the guards' sum wraps to 0
  };
  for (const auto& k : cases) {
    ClearCalls();
    Poke<uint32_t>(contact_, k.flags);
    Poke<uint32_t>(contact_ + 4, k.kind);
    Poke<uint8_t>(side_ + 84, k.ignore_harm);
    Poke<uint32_t>(block_ + 120, k.block_guard);
    Poke<uint32_t>(record_[0] + 112, k.player_guard);
    Poke<uint8_t>(record_[0] + 6, 2);  // bombs in hand change nothing
    EXPECT_EQ(Call<uint32_t>(sym::SideObjectContact, contact_, 0xDEADu, side_), 1u) << std::hex << k.flags;
    EXPECT_EQ(Called(), k.called) << std::hex << k.flags << " " << k.player_guard;
  }
  ClearCalls();
  Poke<uint32_t>(contact_, 0x40);
  Poke<uint32_t>(contact_ + 4, 0);
  Call(sym::SideObjectContact, contact_, 0u, side_);
  ASSERT_EQ(CallsOf(sym::RaiseSideLevel).size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(CallsOf(sym::RaiseSideLevel)[0].r[1]), 0u);
}

TEST_F(SecondLayoutSideRoutines, BothPlayersIdleReadsOnlyTheBusyWords) {
  const uint32_t holder = Alloc(8);
  Poke<uint32_t>(holder + 4, block_);
  Poke<uint8_t>(block_ + 144, 0);  // the base build's early out plays no part
  for (auto [busy0, busy1, idle] : {std::tuple{0u, 0u, 1u}, {1u, 0u, 0u}, {0u, 7u, 0u}, {3u, 3u, 0u}}) {
    Poke<uint32_t>(record_[0] + 28, busy0);
    Poke<uint32_t>(record_[1] + 28, busy1);
    EXPECT_EQ(Call<uint32_t>(sym::BothPlayersIdle, holder), idle) << busy0 << " " << busy1;
  }
}

TEST_F(SecondLayoutSideRoutines, HighScoreWordOfThePlayersOwnEntry) {
  Poke<uint32_t>(block_ + 84, 1);   // play mode
  Poke<uint8_t>(record_[1] + 8, 1);  // table selector: table 1 + 3 = 4
  for (uint32_t r = 1; r <= 5; ++r) Poke<uint32_t>(block_ + 368 + 180 * 4 + 36 * (r - 1) + 28, 100 + r);
  for (auto [rank, word] : {std::pair{0u, 0u}, {1u, 101u}, {3u, 103u}, {5u, 105u}}) {
    rank_ = rank;
    ClearCalls();
    EXPECT_EQ(Call<uint32_t>(sym::GetHighScoreEntryWord28, record_[1]), word) << rank;
    ASSERT_EQ(CallsOf(sym::FindPlayerHighScoreRank).size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(CallsOf(sym::FindPlayerHighScoreRank)[0].r[0]), record_[1]);
  }
}

TEST_F(SecondLayoutSideRoutines, PairEntryReadsTheLowerTable) {
  for (uint32_t i = 0; i < 4; ++i) {
    Poke<uint32_t>(block_ + 268 + 8 * i, 10 * i + 1);
    Poke<uint32_t>(block_ + 272 + 8 * i, 10 * i + 2);
  }
  const uint32_t out = Alloc(8);
  EXPECT_EQ(Call<uint32_t>(sym::GetPairEntry, block_, out, 2u), 1u);
  EXPECT_EQ(Peek<uint32_t>(out), 21u);  // +284
  EXPECT_EQ(Peek<uint32_t>(out + 4), 22u);  // +288
}

TEST_F(SecondLayoutSideRoutines, OptionBytesMayPassOverByteThree) {
  const uint32_t header = Addr(sym::StoredHeader) + 20;
  const uint32_t pattern = Addr(sym::OptionBytePattern);
  const struct {
    int differing;  // -1: none
    uint32_t skip, match;
  } cases[] = {
      {-1, 0, 1}, {-1, 1, 1}, {3, 1, 1}, {3, 0, 0}, {0, 1, 0}, {7, 1, 0}, {4, 0, 0},
  };
  for (const auto& k : cases) {
    for (uint32_t b = 0; b < 8; ++b) {
      Poke<uint8_t>(pattern + b, static_cast<uint8_t>(0x30 + b));
      Poke<uint8_t>(header + b, static_cast<uint8_t>(0x30 + b + (static_cast<int>(b) == k.differing ? 1 : 0)));
    }
    EXPECT_EQ(Call<uint32_t>(sym::OptionBytesMatch, k.skip), k.match) << k.differing << " " << k.skip;
  }
}

// ---- A row per library ------------------------------------------------------

struct SecondLayoutCarried {
  const BuildDescriptor* build;
  bool side_routines, pair_getter, option_skip;
};

const std::vector<SecondLayoutCarried>& SecondLayoutRows() {
  static const std::vector<SecondLayoutCarried> rows = {
      {&kSelaRuzareraBuild, false, false, false},  {&kSelaNormalBuild, false, false, false},
      {&kTamoRuzareraBuild, true, true, true},     {&kTamoNormalBuild, true, true, true},
      {&kAmbrelRuzareraBuild, false, true, false}, {&kAmbrelNormalBuild, false, true, false},
      {&kVostikRuzareraBuild, true, true, false},  {&kVostikNormalBuild, true, true, false},
  };
  return rows;
}

class SecondLayoutLibraries : public SecondLayoutSideRoutines,
                              public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SecondLayoutLibraries() : SecondLayoutSideRoutines(*GetParam()) {}
};

TEST_P(SecondLayoutLibraries, EachLibraryCarriesItsOwn) {
  const SecondLayoutCarried& row = LibraryRow(SecondLayoutRows(), GetParam());
  for (CodeSymbol s : {sym::SideObjectContact, sym::BothPlayersIdle, sym::GetHighScoreEntryWord28}) {
    EXPECT_EQ(ThisImage().RoutineOf(s) != nullptr, row.side_routines);
  }
  EXPECT_EQ(ThisImage().RoutineOf(sym::GetPairEntry) != nullptr, row.pair_getter);
  EXPECT_EQ(ThisImage().RoutineOf(sym::OptionBytesMatch) != nullptr, row.option_skip);
  if (row.side_routines) {
    // The same layout in both characters: player 1's busy word at +1644 + 28.
    const uint32_t holder = Alloc(8);
    Poke<uint32_t>(holder + 4, block_);
    Poke<uint32_t>(block_ + 1644 + 28, 1);
    EXPECT_EQ(Call<uint32_t>(sym::BothPlayersIdle, holder), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, SecondLayoutLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
