#include "generated/module/players/second_layout_side_routines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/players/ship_routines.h"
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
    EXPECT_EQ(Call<uint32_t>(sym::PlayerShipMessage, contact_, 0xDEADu, side_), 1u) << std::hex << k.flags;
    EXPECT_EQ(Called(), k.called) << std::hex << k.flags << " " << k.player_guard;
  }
  ClearCalls();
  Poke<uint32_t>(contact_, 0x40);
  Poke<uint32_t>(contact_ + 4, 0);
  Call(sym::PlayerShipMessage, contact_, 0u, side_);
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

// ---- The first character's normal module's side objects ---------------------

// Its block with both two-side player records pointing back at it, player
// 0's two side objects in the ship records, a contact record, and doubles
// of the charge, special, hit, sound and effect routines.
class SelaNormalSideObjects : public SecondLayoutSideRoutines {
 protected:
  static constexpr uint32_t kSideStride = 1928;
  static constexpr uint32_t kSlots = 208, kSlotSize = 312, kGauge = 308, kStock = 300;

  SelaNormalSideObjects() : SecondLayoutSideRoutines(kSelaNormalBuild) {
    block_ = Alloc(8192);
    for (uint32_t k = 0; k < 2; ++k) {
      record_[k] = block_ + 1712 + 868 * k;
      Poke<uint32_t>(record_[k] + 132, block_);
    }
    for (uint32_t k = 0; k < 2; ++k) {
      objects_[k] = Addr(sym::PlayerShipRecords) + kSideStride * k;
      std::fill_n(HostOf(objects_[k]), 400, 0);
      Poke<uint8_t>(objects_[k] + 1, static_cast<uint8_t>(k));
      Poke<uint32_t>(objects_[k] + 80, record_[0]);
    }
    side_ = objects_[0];
    contact_ = Alloc(28);
    std::fill_n(HostOf(Addr(sym::SideAutoSpecials)), 320, 0);
    SetWord(sym::GaugeModeWordA, 0);
    SetWord(sym::GaugeModeWordB, 0);
    for (CodeSymbol s : {sym::PushSoundCommand, sym::AdjustSlotGauge, sym::SpendSlotGauge, sym::TriggerSpecial}) {
      RegisterRoutine(ThisImage(), s);
    }
    RegisterRoutine(ThisImage(), sym::RandomInt, [](PPCContext& c, uint8_t*) { c.r3 = 1; });
    for (CodeSymbol s : {sym::SideEffectA, sym::SideEffectB, sym::SideEffectC, sym::SideEffectD}) {
      RegisterRoutine(ThisImage(), s, [this, s](PPCContext& c, uint8_t*) {
        std::array<uint8_t, 36> copy{};
        std::memcpy(copy.data(), HostOf(static_cast<uint32_t>(c.r3)), copy.size());
        effects_.push_back({Addr(s), copy});
      });
    }
  }
  uint32_t Gauge(uint32_t slot) { return record_[0] + kSlots + kSlotSize * slot + kGauge; }
  uint32_t Contact(uint32_t flags, uint32_t object = 0) {
    Poke<uint32_t>(contact_, flags);
    return Call<uint32_t>(sym::SideObjectContact, contact_, 0u, objects_[object]);
  }
  int32_t O(uint32_t offset, uint32_t object = 0) { return Peek<int32_t>(objects_[object] + offset); }
  // The charges the contact asked for: (record, side, amount).
  std::vector<std::array<int32_t, 3>> Charges() {
    std::vector<std::array<int32_t, 3>> out;
    for (const auto& call : CallsOf(sym::AdjustSlotGauge)) {
      out.push_back({static_cast<int32_t>(call.r[0]), static_cast<int32_t>(call.r[1]), static_cast<int32_t>(call.r[2])});
    }
    return out;
  }
  struct Effect {
    uint32_t routine;
    std::array<uint8_t, 36> block;
  };
  static uint32_t BlockWord(const Effect& e, uint32_t at) {
    return uint32_t{e.block[at]} << 24 | uint32_t{e.block[at + 1]} << 16 | uint32_t{e.block[at + 2]} << 8 | e.block[at + 3];
  }

  uint32_t objects_[2] = {};
  std::vector<Effect> effects_;
};

// Kind 0 raises the level below 7 and plays the pickup sound of the side
// (brighter when the current side's word is set); kind 1 the kind's sound;
// other kinds nothing. The raise is the units' own level change: the
// player's shot level, its row of the shot type's level table and the shot
// type's work table.
TEST_F(SelaNormalSideObjects, PickupsRaiseTheLevelAndPlayTheSideSound) {
  UseModuleRoutine(sym::RaiseSideLevel);
  struct WorkTable {
    uint32_t record;
    int16_t level;
    uint32_t unit;
    bool operator==(const WorkTable&) const = default;
  };
  std::vector<WorkTable> work_tables;
  RegisterRoutine(ThisImage(), sym::SetUpWorkTableC, [&](PPCContext& ctx, uint8_t*) {
    const uint32_t block = static_cast<uint32_t>(ctx.r3);
    work_tables.push_back({Peek<uint32_t>(block), Peek<int16_t>(block + 8), Peek<uint32_t>(block + 12)});
  });
  // Level rows of shot type 0: level L holds (L, 20 + L, 40 + L).
  const uint32_t rows = Alloc(3 * 8);
  for (uint8_t level = 0; level < 8; ++level) {
    for (uint8_t b = 0; b < 3; ++b) Poke<uint8_t>(rows + 3 * level + b, static_cast<uint8_t>(20 * b + level));
  }
  SetWord(sym::SceneLookupTables, rows, 0);
  const struct {
    uint32_t kind, object;
    int32_t level;
    uint32_t current_flag;
    bool raise, kind_sound;
    std::vector<uint32_t> sound;  // command, three arguments; empty: none
    int8_t shot_level;            // the player's
    int32_t level_after;
    std::array<uint8_t, 3> rhythm;  // +150, +153, +155 after
  } cases[] = {
      {0, 0, 6, 0, true, false, {5, 240, 95, 254}, 7, 7, {27, 7, 47}},
      {0, 0, 7, 0, false, false, {5, 240, 95, 254}, 7, 7, {0, 0, 0}},
      {0, 0, -1, 0, false, false, {5, 240, 95, 254}, 7, -1, {0, 0, 0}},
      {0, 1, 0, 1, true, false, {6, 200, 105, 254}, 3, 3, {23, 3, 43}},
      {1, 0, 0, 0, false, true, {}, 7, 0, {0, 0, 0}},
      {2, 0, 0, 0, false, false, {}, 7, 0, {0, 0, 0}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.kind * 100 + k.level);
    ClearCalls();
    work_tables.clear();
    Poke<uint32_t>(contact_ + 4, k.kind);
    Poke<int32_t>(objects_[k.object] + 56, k.level);
    for (uint32_t at : {150u, 153u, 155u}) Poke<uint8_t>(objects_[k.object] + at, 0);
    Poke<int8_t>(record_[0] + 7, k.shot_level);
    Poke<uint32_t>(record_[0] + kSlots, k.current_flag);  // current side 0's word +0
    EXPECT_EQ(Contact(0x40 | 0x18, k.object), 1u);
    EXPECT_EQ(CallsOf(sym::RaiseSideLevel).size(), k.raise ? 1u : 0u);
    EXPECT_EQ(O(56, k.object), k.level_after);
    EXPECT_EQ((std::array<uint8_t, 3>{Peek<uint8_t>(objects_[k.object] + 150), Peek<uint8_t>(objects_[k.object] + 153),
                                      Peek<uint8_t>(objects_[k.object] + 155)}),
              k.rhythm);
    using WorkTables = std::vector<WorkTable>;
    const WorkTables expected = k.raise ? WorkTables{{record_[0], k.shot_level, k.object}} : WorkTables{};
    EXPECT_EQ(work_tables, expected);
    EXPECT_EQ(CallsOf(sym::SideKindSound).size(), k.kind_sound ? 1u : 0u);
    const auto sounds = CallsOf(sym::PushSoundCommand);
    ASSERT_EQ(sounds.size(), k.sound.empty() ? 0u : 1u);
    if (!sounds.empty()) {
      for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(static_cast<uint32_t>(sounds[0].r[i]), k.sound[i]);
    }
    EXPECT_TRUE(CallsOf(sym::PlayerSideHit).empty());
  }
}

// A charging contact without the chargeable flag changes nothing, not even
// the heat; with it the heat rises by 8 up to 255 and the glow words are set.
TEST_F(SelaNormalSideObjects, ChargingContactsNeedTheChargeableFlag) {
  Poke<uint32_t>(objects_[0] + 340, 1);
  Poke<int32_t>(objects_[0] + 352, 250);
  Poke<int32_t>(objects_[0] + 280, 9);
  Contact(0x08);
  EXPECT_EQ(O(352), 250);
  EXPECT_EQ(O(272), 0);
  EXPECT_TRUE(CallsOf(sym::PlayerSideHit).empty());
  Poke<int32_t>(objects_[0] + 260, 1);  // a near contact already held
  Contact(0x10);
  EXPECT_EQ(O(352), 255);
  EXPECT_EQ(O(272), 1);
  EXPECT_EQ(O(276), 47);
  EXPECT_EQ(O(280), 9);  // kept while it is set
  EXPECT_TRUE(Charges().empty());
}

// Contact mode 1: the charge fills by 1 and the full-charge mark follows
// the mode while the other side is full, until both sides are full (unless
// the block's gate word is set) or the mark is set.
TEST_F(SelaNormalSideObjects, FillingContactsByModeAndMark) {
  const struct {
    const char* what;
    uint32_t mode, gate, link;
    int32_t gauge0, gauge1, mark;
    int32_t mark_after;
    bool charged;
  } cases[] = {
      {"mode 0, other side full", 0, 0, 0, 100, 9999, 0, 16, true},
      {"mode 1, other side full", 1, 0, 0, 100, 9999, 0, 32, true},
      {"mode 2, other side full", 2, 0, 0, 100, 9999, 0, 48, true},
      {"other side not full", 1, 0, 0, 100, 9998, 0, 0, true},
      {"linked", 1, 0, 1, 100, 9999, 0, 0, true},
      {"mode 3", 3, 0, 0, 100, 9999, 0, 0, false},
      {"both full", 0, 0, 0, 9999, 9999, 0, 0, false},
      {"both full, gate set", 0, 1, 0, 9999, 9999, 0, 16, true},
      {"mark set", 0, 0, 0, 100, 9999, 32, 32, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ClearCalls();
    Poke<uint32_t>(objects_[0] + 340, 1);
    Poke<uint8_t>(objects_[0] + 156, 1);
    Poke<int32_t>(objects_[0] + 264, k.mark);
    Poke<uint32_t>(block_ + 84, k.mode);
    Poke<uint32_t>(block_ + 3504, k.gate);
    Poke<uint32_t>(record_[0] + 204, k.link);
    Poke<int32_t>(Gauge(0), k.gauge0);
    Poke<int32_t>(Gauge(1), k.gauge1);
    Poke<uint32_t>(record_[0] + 852, 5);
    Contact(0x10);
    EXPECT_EQ(O(264), k.mark_after);
    using Charged = std::vector<std::array<int32_t, 3>>;
    const Charged expected = k.charged ? Charged{{static_cast<int32_t>(record_[0]), 0, 1}} : Charged{};
    EXPECT_EQ(Charges(), expected);
    // The side's ring-burst flag is cleared unless the step was left early.
    const bool left_early = (k.mark != 0) || (k.gate == 0 && k.gauge0 >= 9999 && k.gauge1 >= 9999);
    EXPECT_EQ(Peek<uint32_t>(record_[0] + 852), left_early ? 5u : 0u);
    EXPECT_EQ(O(272), 1);
  }
}

// Other contact modes: a near contact (8.0 or less by the game's measure)
// drains 111 once per hold; a far one fills by the mode words after a rest
// of 5, once per short timer; nothing while the other side is full.
TEST_F(SelaNormalSideObjects, GrazingContactsNearAndFar) {
  const struct {
    const char* what;
    int32_t dx, dy;
    int32_t near_timer, short_timer, rest;
    uint32_t mode, mode_word_a, mode_word_b;
    int32_t other_gauge;
    std::vector<int32_t> charges;  // amounts asked for
    int32_t rest_after, short_after;
  } cases[] = {
      {"near", 0x80000, 0, 0, 0, 3, 0, 0, 0, 0, {-111}, 5, 32},
      {"near by the larger plus half the smaller", 0x60000, -0x40000, 0, 0, 3, 0, 0, 0, 0, {-111}, 5, 32},
      {"just far", 0x60000, -0x40002, 0, 0, 0, 0, 0, 0, 0, {1}, 0, 1},
      {"near while held", 0, 0, 7, 0, 3, 0, 0, 0, 0, {}, 3, 0},
      {"far resting", 0x100000, 0, 0, 0, 3, 0, 0, 0, 0, {}, 2, 1},
      {"far, short timer running", 0x100000, 0, 0, 4, 0, 0, 0, 0, 0, {}, 0, 4},
      {"far, mode 1", 0x100000, 0, 0, 0, 0, 1, 0, 0, 0, {2}, 0, 1},
      {"far, first mode word", 0x100000, 0, 0, 0, 0, 1, 2, 0, 0, {3}, 0, 1},
      {"far, second mode word", 0x100000, 0, 0, 0, 0, 0, 0, 5, 0, {3}, 0, 1},
      {"other side full", 0, 0, 0, 0, 3, 0, 0, 0, 9999, {}, 3, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ClearCalls();
    Poke<uint32_t>(objects_[0] + 340, 1);
    Poke<uint8_t>(objects_[0] + 156, 0);
    Poke<int32_t>(objects_[0] + 4, 0x300000);
    Poke<int32_t>(objects_[0] + 8, 0x400000);
    Poke<int32_t>(contact_ + 20, 0x300000 + k.dx);
    Poke<int32_t>(contact_ + 24, 0x400000 + k.dy);
    Poke<int32_t>(objects_[0] + 260, k.near_timer);
    Poke<int32_t>(objects_[0] + 256, k.short_timer);
    Poke<int32_t>(objects_[0] + 300, k.rest);
    Poke<int32_t>(objects_[0] + 284, 0);
    Poke<uint32_t>(block_ + 84, k.mode);
    SetWord(sym::GaugeModeWordA, k.mode_word_a);
    SetWord(sym::GaugeModeWordB, k.mode_word_b);
    Poke<int32_t>(Gauge(1), k.other_gauge);
    Poke<uint32_t>(record_[0] + 852, 5);
    Contact(0x10);
    std::vector<int32_t> amounts;
    for (const auto& charge : Charges()) {
      EXPECT_EQ(charge[1], 0);
      amounts.push_back(charge[2]);
    }
    EXPECT_EQ(amounts, k.charges);
    EXPECT_EQ(O(300), k.rest_after);
    EXPECT_EQ(O(256), k.short_after);
    const bool near = !k.charges.empty() && k.charges[0] == -111;
    EXPECT_EQ(O(284), near ? 1 : 0);
    if (near) {
      EXPECT_EQ(O(260), 32);
      EXPECT_EQ(O(292), 3);  // RandomInt(2) answered 1
      EXPECT_EQ(CallsOf(sym::RandomInt).size(), 1u);
      EXPECT_EQ(static_cast<uint32_t>(CallsOf(sym::RandomInt)[0].r[0]), 2u);
    }
    EXPECT_EQ(Peek<uint32_t>(record_[0] + 852), near ? 0u : 5u);
    EXPECT_EQ(O(276), 47);
  }
}

// A harmful contact on a side with specials left, while neither player
// holds an automatic special back, starts one; otherwise both of the
// player's side objects take the hit. The guards stop either.
TEST_F(SelaNormalSideObjects, HarmfulContactsUseASpecialOrHitBothSides) {
  const struct {
    const char* what;
    uint32_t object, flags;
    int32_t stock;
    uint32_t held_a, held_b;
    uint8_t kind, ignore;
    uint32_t block_guard, player_guard;
    bool special, hit;
  } cases[] = {
      {"special", 0, 0x08, 2, 0, 0, 3, 0, 0, 0, true, false},
      {"special from side 1", 1, 0x800, 1, 0, 0, 0, 0, 0, 0, true, false},
      {"special of an unknown kind", 0, 0x08, 1, 0, 0, 4, 0, 0, 0, true, false},
      {"special of a kind byte past 127", 0, 0x08, 1, 0, 0, 200, 0, 0, 0, true, false},
      {"no specials left", 0, 0x08, 0, 0, 0, 0, 0, 0, 0, false, true},
      {"player 0 holds back", 1, 0x10, 1, 1, 0, 0, 0, 0, 0, false, true},
      {"player 1 holds back", 0, 0x400, 1, 0, 1, 0, 0, 0, 0, false, true},
      {"not harmful", 0, 0x01, 1, 0, 0, 0, 0, 0, 0, false, false},
      {"ignored", 0, 0x08, 1, 0, 0, 0, 1, 0, 0, false, false},
      {"block guard", 0, 0x08, 1, 0, 0, 0, 0, 1, 0, false, false},
      {"guards' sum wraps to 0", 0, 0x08, 0, 0, 0, 0, 0, 1, 0xFFFFFFFF, false, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ClearCalls();
    std::fill_n(HostOf(Addr(sym::SideAutoSpecials)), 320, 0);
    const uint32_t special = Addr(sym::SideAutoSpecials) + 160 * k.object;
    Poke<uint32_t>(special + 84, 9);
    Poke<int32_t>(record_[0] + kSlots + kSlotSize * k.object + kStock, k.stock);
    Poke<int32_t>(record_[0] + kSlots + kSlotSize * (k.object ^ 1) + kStock, 5);
    Poke<uint32_t>(record_[0] + 12, k.held_a);
    Poke<uint32_t>(record_[1] + 12, k.held_b);
    Poke<uint8_t>(objects_[k.object] + 158, k.kind);
    Poke<uint8_t>(objects_[k.object] + 84, k.ignore);
    Poke<uint32_t>(block_ + 120, k.block_guard);
    Poke<uint32_t>(record_[0] + 116, k.player_guard);
    EXPECT_EQ(Contact(k.flags, k.object), 1u);

    EXPECT_EQ(CallsOf(sym::SpendSlotGauge).size(), k.special ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(special + 80), k.special ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(special + 84), k.special ? 0u : 9u);
    EXPECT_EQ(Peek<uint32_t>(special + 88), k.special ? 1u : 0u);
    if (k.special) {
      EXPECT_EQ(Peek<uint32_t>(record_[0] + 12), 1u);
    }
    const auto launches = CallsOf(sym::TriggerSpecial);
    ASSERT_EQ(launches.size(), k.special && k.kind < 4 ? 1u : 0u);
    if (!launches.empty()) {
      EXPECT_EQ(static_cast<uint32_t>(launches[0].r[0]), record_[0]);
      EXPECT_EQ(static_cast<uint32_t>(launches[0].r[1]), k.kind);
      EXPECT_EQ(static_cast<uint32_t>(launches[0].r[2]), 1u);
    }
    const auto hits = CallsOf(sym::PlayerSideHit);
    ASSERT_EQ(hits.size(), k.hit ? 2u : 0u);
    if (k.hit) {
      EXPECT_EQ(static_cast<uint32_t>(hits[0].r[0]), objects_[k.object]);
      EXPECT_EQ(static_cast<uint32_t>(hits[1].r[0]), objects_[k.object ^ 1]);
    }
  }

  // A special already running on that side is left as it is.
  ClearCalls();
  const uint32_t special = Addr(sym::SideAutoSpecials);
  Poke<uint32_t>(special + 80, 0);
  Poke<uint32_t>(special + 96, 1);
  Poke<uint32_t>(special + 84, 9);
  Poke<uint32_t>(record_[0] + 12, 0);
  Poke<uint32_t>(record_[1] + 12, 0);
  Poke<uint32_t>(block_ + 120, 0);
  Poke<uint32_t>(record_[0] + 116, 0);
  Poke<int32_t>(record_[0] + kSlots + kStock, 1);
  Poke<uint8_t>(objects_[0] + 84, 0);
  Contact(0x08);
  EXPECT_EQ(Peek<uint32_t>(special + 80), 0u);
  EXPECT_EQ(Peek<uint32_t>(special + 84), 9u);
  EXPECT_EQ(CallsOf(sym::TriggerSpecial).size(), 1u);
}

// The kind effect (the slot unit's shot routine) runs for the current
// side, a side with an empty charge or linked sides; each kind's blocks,
// then the record's two words.
TEST_F(SelaNormalSideObjects, KindEffectGateBlocksAndStores) {
  const struct {
    const char* what;
    uint32_t object, current, link;
    int32_t charge;
    uint8_t kind;
    std::vector<CodeSymbol> effects;
    bool stores;
  } cases[] = {
      {"kind 0, current side", 0, 0, 0, 500, 0, {sym::SideEffectA}, true},
      {"kind 1, empty charge", 1, 0, 0, 0, 1, {sym::SideEffectB}, true},
      {"kind 2, linked", 1, 0, 1, 500, 2, {sym::SideEffectC, sym::SideEffectD}, true},
      {"kind 3", 0, 0, 0, 500, 3, {}, true},
      {"kind 4", 0, 0, 0, 500, 4, {}, false},
      {"kind byte past 127", 0, 0, 0, 500, 200, {}, false},
      {"gate closed", 1, 0, 0, 500, 0, {}, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ClearCalls();
    effects_.clear();
    const uint32_t o = objects_[k.object];
    Poke<uint32_t>(record_[0] + 832, k.current);
    Poke<uint32_t>(record_[0] + 204, k.link);
    Poke<int32_t>(record_[0] + kSlots + kSlotSize * k.object + kGauge, k.charge);
    Poke<uint8_t>(o + 158, k.kind);
    Poke<int32_t>(o + 56, 0x12345);
    Poke<int32_t>(o + 4, 0x110000);
    Poke<int32_t>(o + 8, 0x220000);
    Poke<int8_t>(o + 144, -3);
    Poke<uint16_t>(o + 180, 0xBEEF);
    Poke<uint32_t>(record_[0] + 52, 0);
    Poke<uint32_t>(record_[0] + 56, 0);
    Call(sym::SideObjectKindEffect, o);
    ASSERT_EQ(effects_.size(), k.effects.size());
    for (size_t i = 0; i < effects_.size(); ++i) {
      const Effect& e = effects_[i];
      EXPECT_EQ(e.routine, Addr(k.effects[i]));
      EXPECT_EQ(BlockWord(e, 0), record_[0]);
      EXPECT_EQ(BlockWord(e, 4) >> 16, 0x2345u);
      EXPECT_EQ(BlockWord(e, 16), 0x110000u);
      EXPECT_EQ(BlockWord(e, 20), 0x220000u);
      EXPECT_EQ(BlockWord(e, 32), i == 1 ? k.object << 24 : k.object);
      EXPECT_EQ(BlockWord(e, 12) >> 16, k.kind == 2 && i == 0 ? 0xBEEFu : 0u);
      EXPECT_EQ(BlockWord(e, 8), 0u);
    }
    EXPECT_EQ(Peek<uint32_t>(record_[0] + 52), k.stores ? 1u : 0u);
    EXPECT_EQ(Peek<int32_t>(record_[0] + 56), k.stores ? -3 : 0);
  }
}

// ---- A row per library ------------------------------------------------------

struct SecondLayoutCarried {
  const BuildDescriptor* build;
  bool side_routines, option_skip;
};

const std::vector<SecondLayoutCarried>& SecondLayoutRows() {
  static const std::vector<SecondLayoutCarried> rows = {
      {&kSelaRuzareraBuild, false, false},  {&kSelaNormalBuild, false, false},
      {&kTamoRuzareraBuild, true, true},    {&kTamoNormalBuild, true, true},
      {&kAmbrelRuzareraBuild, false, false}, {&kAmbrelNormalBuild, false, false},
      {&kVostikRuzareraBuild, true, false}, {&kVostikNormalBuild, true, false},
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
  ASSERT_NE(ThisImage().RoutineOf(sym::Type1a3ThirdPhaseAllowed), nullptr);
  EXPECT_EQ((ThisImage().RoutineOf(sym::Type1a3ThirdPhaseAllowed) == &xrt::kit::Entry<&BothPlayersIdle, &ThisImage>),
            row.side_routines);
  // The entry getter stands at the ranked-entry getter of the same word,
  // which the other word-table libraries keep (the eleven-digit libraries
  // register none there).
  ASSERT_EQ(ThisImage().RoutineOf(sym::GetRankedEntryWord28) == nullptr,
            GetParam()->score_digits == ScoreDigitsVersion::kDecimal);
  EXPECT_EQ(
      (ThisImage().RoutineOf(sym::GetRankedEntryWord28) == &xrt::kit::Entry<&GetHighScoreEntryWord28, &ThisImage>),
      row.side_routines);
  // The first character's normal module has a side object contact of its
  // own (its kind effect step is its ship's shot routine); on the second
  // layout the contact is the ship's and stands at the ship's hit handler
  // only.
  const bool sela_normal = GetParam() == &kSelaNormalBuild;
  EXPECT_EQ(ThisImage().RoutineOf(sym::SideObjectContact) != nullptr, sela_normal);
  EXPECT_EQ((ThisImage().RoutineOf(sym::PlayerShipMessage) == &xrt::kit::Entry<&SideObjectShipContact, &ThisImage>),
            row.side_routines);
  // The option-byte comparison is the record head's default test; only the
  // second character's passes over byte 3.
  for (uint32_t b = 0; b < 8; ++b) {
    Poke<uint8_t>(Addr(sym::OptionBytePattern) + b, static_cast<uint8_t>(0x30 + b));
    Poke<uint8_t>(Addr(sym::StoredHeader) + Build().record_head_values + b, static_cast<uint8_t>(0x30 + b + (b == 3)));
  }
  EXPECT_EQ(Call<uint32_t>(sym::OptionBytesMatch, 1u), row.option_skip ? 1u : 0u);
  if (row.side_routines) {
    // The same layout in both characters: player 1's busy word at +1644 + 28.
    const uint32_t holder = Alloc(8);
    Poke<uint32_t>(holder + 4, block_);
    Poke<uint32_t>(block_ + 1644 + 28, 1);
    EXPECT_EQ(Call<uint32_t>(sym::BothPlayersIdle, holder), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, SecondLayoutLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

// The second and fourth characters' libraries' routines on their layout.
class SecondLayoutShipRoutines : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SecondLayoutShipRoutines() : ModuleTest(*GetParam()) {}
};

// The rank finder walks the tables (36-byte entries from block +368, table =
// mode + 3 x ship byte) for the player's marker and keeps the rank in the
// record's word +172.
TEST_P(SecondLayoutShipRoutines, FindsThePlayersMarkedPlace) {
  const uint32_t block = Alloc(kSecondLayoutBlockBytes);
  const uint32_t record = block + 1448 + 196;
  Poke<uint32_t>(record + 128, block);
  Poke<uint8_t>(record + 1, 1);  // player 1: marker 254
  Poke<uint8_t>(record + 8, 1);  // ship byte
  Poke<uint32_t>(block + 84, 2);  // play mode: table 2 + 3 x 1 = 5
  const uint32_t table = block + 368 + 36 * 5 * 5;
  Poke<uint8_t>(table + 36 * 1 + 32, 255);  // player 0's place is passed over
  Poke<uint8_t>(table + 36 * 3 + 32, 254);
  Poke<int32_t>(record + 172, 9);
  EXPECT_EQ(Call<uint32_t>(sym::FindPlayerHighScoreRank, record), 4u);
  EXPECT_EQ(Peek<int32_t>(record + 172), 4);
  Poke<uint8_t>(table + 36 * 3 + 32, 0);
  EXPECT_EQ(Call<uint32_t>(sym::FindPlayerHighScoreRank, record), 0u);
  EXPECT_EQ(Peek<int32_t>(record + 172), 4);
}

// On this layout the side object is the ship: its contact's level raise,
// sound and hit are the ship's own routines.
TEST_P(SecondLayoutShipRoutines, TheSideObjectsRoutinesAreTheShips) {
  ExpectSameRoutine(sym::RaiseSideLevel, sym::ApplyShipType);
  ExpectSameRoutine(sym::SideKindSound, sym::PlayShipChangeSound);
  EXPECT_NE(ThisImage().RoutineOf(sym::PlayerSideHit), nullptr);
}

INSTANTIATE_TEST_SUITE_P(SecondLayouts, SecondLayoutShipRoutines,
                         ::testing::Values(&kTamoRuzareraBuild, &kTamoNormalBuild, &kVostikRuzareraBuild,
                                           &kVostikNormalBuild),
                         BuildName);

// The kind effects of the first character's normal module are the ship
// types' shot spawners, so its kind effect step reaches a routine for every
// kind.
class SideKindEffectSpawners : public ModuleTest {
 protected:
  SideKindEffectSpawners() : ModuleTest(kSelaNormalBuild) {}
};

TEST_F(SideKindEffectSpawners, EveryKindEffectIsAShotSpawner) {
  ExpectSameRoutine(sym::SideEffectA, sym::SceneGroup2Spawn);
  ExpectSameRoutine(sym::SideEffectB, sym::SpawnSpreadingShots);
  ExpectSameRoutine(sym::SideEffectC, sym::SpawnFragmentingShots);
  ExpectSameRoutine(sym::SideEffectD, sym::SpawnReleasingShots);
}

// The side object's kind sound is the ship's change sound, in every
// library: the side picks the command byte, the kind pair the sound.
class SideKindSoundLibraries : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SideKindSoundLibraries() : ModuleTest(*GetParam()) { RegisterRoutine(ThisImage(), sym::PushSoundCommand); }
};

TEST_P(SideKindSoundLibraries, SideAndKindChooseTheSound) {
  ASSERT_NE(ThisImage().RoutineOf(sym::SideKindSound), nullptr);
  const struct {
    uint8_t side, kind;
    std::array<uint32_t, 4> pushed;
  } cases[] = {
      {0, 0, {5, 240, 95, 254}},
      {1, 1, {6, 240, 95, 254}},
      {0, 2, {5, 200, 105, 254}},
      {1, 3, {6, 200, 105, 254}},
  };
  const uint32_t side = Alloc(160);
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "side " << int{k.side} << " kind " << int{k.kind});
    ClearCalls();
    Poke<uint8_t>(side + 1, k.side);
    Poke<uint8_t>(side + 158, k.kind);
    Call<uint32_t>(sym::SideKindSound, side);
    const auto calls = CallsOf(sym::PushSoundCommand);
    ASSERT_EQ(calls.size(), 1u);
    for (size_t n = 0; n < 4; ++n) EXPECT_EQ(static_cast<uint32_t>(calls[0].r[n]), k.pushed[n]);
  }
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, SideKindSoundLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
