/*
 * Drives the enemy of type 1a-3 from set-up to removal on a synthetic part table: a body that
 * carries the health and a shield that blocks damage while its counter runs. Init builds the work
 * area; hits, pending damage or a spent time limit then end phases, which stores a record, starts
 * the next controller task and reports the end. Work words set by hand go in after Init, which
 * would overwrite them. Rows that set up again call FreeHeaps first, since a set-up takes work
 * blocks and a task manager. The library tests repeat the main path on each build, where some
 * offsets differ.
 */
#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/enemies/type_1a3.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"
#include "generated/module/tests/killer_words.h"

namespace orvane::module {
namespace {

// Work-area offsets of the type.
constexpr uint32_t kBody = 1180, kShield = 1324;
// Offsets within a part's block, to be added to kBody or kShield. The blocks are 1324 - 1180 = 144
// bytes apart, so the shield's low-health word is at 1324 + 108 = 1432.
constexpr uint32_t kHealth = 100, kLowHealth = 108, kHitLatch = 112, kNoBlink = 116, kColour = 120;
constexpr uint32_t kShieldCounter = 1164, kShieldFade = 1168, kShieldScale = 1172;
constexpr uint32_t kDefeated = 1476, kNoDamage = 1480, kPhase = 1484, kPhaseEnded = 1488;
// The pending hit is an eight-word record, 1496 to 1527, with kT1 straight behind it.
constexpr uint32_t kPending = 1492, kPendingHit = 1496;
constexpr uint32_t kT1 = 1528, kT2 = 1532, kMaxima = 1536, kGaugeReset = 1548;
// kTimeLeft and kPhaseDone have one word per phase, so phase C's time is at 1568; kRecords holds
// entries of 28 bytes.
constexpr uint32_t kTimeLeft = 1560, kPhaseDone = 1572, kRecords = 1584;
constexpr int32_t kType1a3T1 = 0x91E80;
// The body's full health is phase A's share on top of T1: 0x91E80 + 0xCBE80 = 0x15DD00.
constexpr int32_t kBodyHealth = kType1a3T1 + 0xCBE80;
// The gauge block's arrays.
constexpr uint32_t kGaugeMaxima = 0x28, kGaugeValues = 0x48, kGaugeRefill = 0x88;

// An object of type 1a-3 set up from a synthetic part table: a body of
// two cells and a shield of three, with doubles of the display list, the
// score, the bullet requests and the entry flagging.
class Type1a3Test : public EnemyTest {
 protected:
  explicit Type1a3Test(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      // Gives the set-up an entry with linked cells to fill, or 0 to play a full list.
      c.r3 = list_full_ ? 0 : NewEntry(static_cast<uint32_t>(c.r3), cell_word_);
    });
    RegisterRoutine(ThisImage(), sym::AwardKillScore, [this](PPCContext& c, uint8_t*) {
      awards_.push_back(KillAwardOf(c.r3, c.r4, c.r5));
    });
    for (CodeSymbol s : {sym::FlagEntriesAndNotify, sym::SetRequestWord, sym::ApplyRequestWord}) {
      // Registered without a body, these leave just the record of the call, which Calls counts.
      RegisterRoutine(ThisImage(), s);
    }
    SetGameWord(build.hit_mode_word, 1);  // the play-mode word: defeats allowed
    // The part table and its layouts.
    const uint32_t body_layout = Alloc(64), shield_layout = Alloc(96);
    // The values are the anchor part, the anchor slot, a cell word, two offsets, four halfword
    // extents and a last word. 0xFFF0 is -16 as a halfword and tests the sign extension.
    SetLayout(body_layout, 0, {0, 3, 0x11, 0xFFFE0000, 0x30000, 0xFFF0, 16, 8, 8, 0x22});
    SetLayout(body_layout, 1, {1, 11, 0x12, 0, 0, 4, 4, 4, 4, 0x23});
    for (uint32_t k = 0; k < 3; ++k) SetLayout(shield_layout, k, {1, k, 0x13, 0, 0, 1, 1, 1, 1, 0});
    SetTable(0,
             {0, static_cast<uint32_t>(kBodyHealth), Addr(sym::Type1a3HitEntry), body_layout, 2});
    SetTable(1, {1, 4000, Addr(sym::Type1a3ShieldHit), shield_layout, 3});
    for (uint32_t i = 0; i < 3; ++i) SetWord(sym::Type1a3TimeLimits, 600 + i, i);
    // One pair per shield cell; Type1a3LayoutShield multiplies it by the shield's scale.
    const int32_t pairs[6] = {-40, 24, 40, 24, 0, -48};
    for (uint32_t i = 0; i < 6; ++i)
      SetWord(sym::Type1a3ShieldLayout, static_cast<uint32_t>(pairs[i]), i);
    SetWord(sym::Type1a3PhaseAScore, 1000);
    SetWord(sym::Type1a3PhaseBScore, 2000);
    SetWord(sym::Type1a3PhaseCScore, 3000);
    player_ = PlayerRecord(0);
  }


  // Builds an entry as the display list would hand it out: the first cell hangs at entry + 28,
  // each further one at its predecessor's first word. The 0x7FFF at cell + 48 is old content,
  // which the set-up replaces with the layout's last word.
  uint32_t NewEntry(uint32_t cells, uint32_t cell_word) {
    const uint32_t entry = Alloc(40);
    Poke<uint32_t>(entry + 20, cells);
    Poke<uint32_t>(entry + 24, cell_word);
    uint32_t previous = 0;
    for (uint32_t k = 0; k < cells; ++k) {
      const uint32_t cell = Alloc(100);
      Poke<uint32_t>(cell + 8, 1);
      Poke<uint32_t>(cell + 16, 1);
      Poke<uint32_t>(cell + 48, 0x7FFF);
      Poke<uint32_t>(previous ? previous : entry + 28, cell);
      previous = cell;
    }
    return entry;
  }
  // Writes one 32-byte layout and needs ten values: five words, four halfwords from +20 and a word
  // at +28. The halfwords keep the low 16 bits.
  void SetLayout(uint32_t table, uint32_t k, std::vector<uint32_t> v) {
    const uint32_t l = table + 32 * k;
    for (uint32_t i = 0; i < 5; ++i) Poke<uint32_t>(l + 4 * i, v[i]);
    for (uint32_t i = 0; i < 4; ++i)
      Poke<uint16_t>(l + 20 + 2 * i, static_cast<uint16_t>(v[5 + i]));
    Poke<uint32_t>(l + 28, v[9]);
  }
  void SetTable(uint32_t i, std::vector<uint32_t> v) {
    for (uint32_t w = 0; w < 5; ++w) SetWord(sym::Type1a3PartTable, v[w], 5 * i + w);
  }
  // The work blocks and task managers free again (all blocks taken when
  // `full`), so that each row of a table sets up a fresh object.
  void FreeHeaps(bool full = false) {
    std::memset(HostOf(Addr(sym::WorkBlockMap)), full ? 1 : 0, 1500);
    std::memset(HostOf(Addr(sym::TaskManagerArray)), 0, 88480);
  }
  void Init() {
    Call(sym::Type1a3Init, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  uint32_t Entry(uint32_t part) { return WorkWord(part + 0); }
  // Follows k links from the entry's first cell, so the part needs an entry and more than k cells.
  uint32_t Cell(uint32_t part, uint32_t k) {
    uint32_t cell = Peek<uint32_t>(Entry(part) + 28);
    for (uint32_t i = 0; i < k; ++i) cell = Peek<uint32_t>(cell);
    return cell;
  }
  int32_t Health() { return static_cast<int32_t>(WorkWord(kBody + kHealth)); }
  void SetHealth(int32_t h) { SetWorkWord(kBody + kHealth, static_cast<uint32_t>(h)); }
  // Sends one hit straight to the damage routine; word 1 is the damage, word 2 the source player,
  // 0 for none. The returned address lets a test check that the same record reaches the score.
  uint32_t Hit(int32_t damage, uint32_t source = 0) {
    const uint32_t hit = Words({0, static_cast<uint32_t>(damage), source, 0, 0, 0, 0, 0});
    Call(sym::Type1a3Hit, hit, object_);
    return hit;
  }
  uint32_t Gauge(uint32_t offset) { return Peek<uint32_t>(Addr(sym::GaugeBlock) + offset); }
  size_t Calls(CodeSymbol s) { return CallsTo(Addr(s)); }
  // The routine of the running controller task in the manager's pool of 5.
  std::vector<uint32_t> Controllers() {
    std::vector<uint32_t> out;
    const uint32_t manager = WorkWord(24);
    for (uint32_t i = 0; i < 5; ++i) {
      const uint32_t record = manager + 104 * i;
      // A non-zero halfword at +6 marks a running task; +12 is its routine.
      if (Peek<uint16_t>(record + 6) != 0) out.push_back(Peek<uint32_t>(record + 12));
    }
    return out;
  }

  std::vector<KillAward> awards_;
  bool list_full_ = false;
  uint32_t cell_word_ = 0;
  uint32_t player_ = 0;
};

TEST_F(Type1a3Test, SetsUpItsPartsGaugeAndFirstController) {
  cell_word_ = 0x5150;
  // Leftovers of an earlier object in this word and the next two; the set-up has to clear them.
  SetWord(sym::Type1a8OverlayTaskHandle, 7);
  SetWord(sym::GaugeBlock, 9, 20);  // a gauge value from before
  SetWord(sym::EnemyStartWordA, 3);
  Poke<int32_t>(object_ + 32, 0x500000);
  Poke<int32_t>(object_ + 36, 0x300000);
  SetGameWord(84, 2);
  Init();
  EXPECT_EQ(WordAt(sym::Type1a3LiveObject), object_);
  EXPECT_EQ(WorkWord(0), object_);
  EXPECT_EQ(WorkWord(4), game_block_);
  EXPECT_EQ(WorkWord(28), 2u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2320), Addr(sym::Type1a3Init));  // the work area's tag
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Type1a3Update));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::Type1a3Remove));
  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 113u);
  EXPECT_EQ(WordAt(sym::Type1a8OverlayTaskHandle), 0u);
  EXPECT_EQ(WordAt(sym::GaugeBlock, 20), 0u);
  EXPECT_EQ(WordAt(sym::EnemyStartWordA), 0u);
  // Health from the table; the linked body keeps its own threshold, the
  // shield's is a quarter of its health.
  EXPECT_EQ(Health(), kBodyHealth);
  EXPECT_EQ(WorkWord(kBody + 104), static_cast<uint32_t>(kBodyHealth));
  // 0x247A0 is a quarter of T1, not of the full health, so the body counts as low in the last
  // quarter of phase B.
  EXPECT_EQ(WorkWord(kBody + kLowHealth), 0x247A0u);
  EXPECT_EQ(WorkWord(kShield + kLowHealth), 1000u);
  EXPECT_EQ(WorkWord(kT1), static_cast<uint32_t>(kType1a3T1));
  EXPECT_EQ(WorkWord(kMaxima), 0xCBE80u);
  EXPECT_EQ(WorkWord(kTimeLeft + 8), 602u);
  EXPECT_EQ(WorkWord(64), 128u);
  EXPECT_EQ(WorkWord(580 + 8 * 71), 0x500000u);
  EXPECT_EQ(WorkWord(580 + 8 * 71 + 4), 0x300000u);
  EXPECT_EQ(WorkWord(1160), static_cast<uint32_t>(-0x600000));
  // The display entries: owner, hit routine, cells from their layouts.
  EXPECT_EQ(Peek<uint32_t>(Entry(kBody) + 36), object_);
  EXPECT_EQ(Peek<uint32_t>(Entry(kBody) + 32), Addr(sym::Type1a3HitEntry));
  EXPECT_EQ(Peek<uint32_t>(Entry(kShield) + 32), Addr(sym::Type1a3ShieldHit));
  const uint32_t cell = Cell(kBody, 0);
  EXPECT_EQ(Peek<uint32_t>(cell + 24), 0x11u);
  // Anchor part 0, slot 3: the positions start 4 bytes into a part's block, at 1184, and take 8
  // bytes each. The second cell's anchor lies in the other part, 144 bytes on.
  EXPECT_EQ(Peek<uint32_t>(cell + 60), work_ + 1184 + 8 * 3);
  EXPECT_EQ(Peek<uint32_t>(cell + 52), 0xFFFE0000u);
  EXPECT_EQ(Peek<uint32_t>(cell + 56), 0x30000u);
  EXPECT_EQ(Peek<int32_t>(cell + 32), -16);  // sign-extended
  EXPECT_EQ(Peek<uint32_t>(cell + 48), 0x22u);
  EXPECT_EQ(Peek<uint32_t>(cell + 64), 0x5150u);
  EXPECT_EQ(Peek<uint32_t>(Cell(kBody, 1) + 60), work_ + 1184 + 144 + 8 * 11);
  // The parts start switched off; Type1a3SetPartsActive turns the entries on later.
  EXPECT_EQ(Peek<uint32_t>(Entry(kBody) + 8), 0u);
  EXPECT_EQ(WorkWord(kBody + kColour), 0x808080u);
  EXPECT_EQ(WorkWord(kShield + kColour), 0x808080u);
  EXPECT_EQ(Controllers(), std::vector<uint32_t>{Addr(sym::Type1a3StartController)});
  EXPECT_EQ(Peek<uint32_t>(WorkWord(24) + 5824), Addr(sym::Type1a3TaskMain));
}

TEST_F(Type1a3Test, ASetUpThatCannotGetWhatItNeedsGivesUpSafely) {
  struct Case {
    const char* name;
    bool heap_full, managers_taken, list_full;
    bool enlisted, set_up;
  };
  // Without a work area or a task manager the object goes on the removal list; without display
  // entries it is set up all the same.
  const Case cases[] = {
      {"no work area", true, false, false, true, false},
      {"no task manager", false, true, false, true, false},
      {"no display entries", false, false, true, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FreeHeaps(k.heap_full);
    // The halfword at +5828 marks a manager as taken, and the loop marks all ten.
    for (uint32_t m = 0; k.managers_taken && m < 10; ++m) {
      Poke<uint16_t>(Addr(sym::TaskManagerArray) + 8848 * m + 5828, 1);
    }
    // Wipes what the row before left in the object, so the checks see this row's set-up.
    SetWord(sym::RemovalCount, 0);
    Poke<uint32_t>(object_ + 112, 0);
    Poke<uint32_t>(object_ + 84, 0);
    Poke<uint32_t>(object_ + 64, 0);
    Poke<uint32_t>(object_ + 2304, 0);
    list_full_ = k.list_full;
    Init();
    EXPECT_EQ(Peek<uint32_t>(object_ + 112), k.enlisted ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), k.set_up ? Addr(sym::Type1a3Update) : 0u);
    if (k.managers_taken) {
      // Its removal lets go of the live-object word.
      EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::Type1a3Remove));
      Call(sym::Type1a3Remove, object_);
      EXPECT_EQ(WordAt(sym::Type1a3LiveObject), 0u);
    }
    if (k.list_full) {
      // The parts have no entries; the frame goes on without them.
      EXPECT_EQ(Entry(kBody), 0u);
      // The running timer counts as a player event, which makes the update load the shield's
      // counter. Both calls below have to cope with parts whose entry is 0.
      SetWord(sym::NoFireTimer, 1);
      Call(sym::Type1a3Update, object_);
      Call(sym::Type1a3SetPartsActive, object_, 1u);
      EXPECT_EQ(WorkWord(kShieldCounter), 47u);
      SetWord(sym::NoFireTimer, 0);
    }
  }
}

TEST_F(Type1a3Test, PartNumbersAndAnchorsFromTheTableAreBounded) {
  struct Case {
    const char* name;
    uint32_t table_part, anchor_part, anchor_slot;
    bool entry, anchored;
  };
  // Parts are 0 and 1, anchor slots 0 to 11. Slot 12 would lie 4 + 8 * 12 = 100 bytes into the
  // part, on its health word. A bad part number skips the whole table row; a bad anchor leaves the
  // cell without one but keeps the part.
  const Case cases[] = {
      {"in range", 0, 1, 11, true, true},
      {"a third part", 2, 0, 0, false, false},
      {"anchor part 2", 0, 2, 0, true, false},
      {"anchor slot 12", 0, 0, 12, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FreeHeaps();
    const uint32_t layout = Alloc(32);
    SetLayout(layout, 0, {k.anchor_part, k.anchor_slot, 0, 0, 0, 0, 0, 0, 0, 0});
    SetTable(0, {k.table_part, 5000, 0, layout, 1});
    Init();
    EXPECT_EQ(Entry(kBody) != 0, k.entry);
    if (k.entry) {
      EXPECT_EQ(Peek<uint32_t>(Cell(kBody, 0) + 60) != 0, k.anchored);
    }
    EXPECT_EQ(WorkWord(kBody + kHealth), k.entry ? 5000u : 0u);
  }
}

TEST_F(Type1a3Test, PingPongAtEachOfItsAddresses) {
  struct Case {
    uint32_t x, n, result;
  };
  // The result climbs with x up to n and comes back down: x = 5 with n = 3 gives 6 - 5 = 1. For n
  // = 0 there is no period to divide by, and 7 gives 0 - 7, wrapped.
  const Case cases[] = {
      {5, 3, 1}, {2, 3, 2},
      {3, 3, 3}, {6, 3, 0},
      {0, 3, 0}, {7, 0, 0u - 7},
      {0, 0, 0}, {0xFFFFFFFF, 0x80000000, 1},  // 2n wraps to 0: x stays, 2n - x wraps
  };
  for (CodeSymbol s : {sym::PingPong, sym::PingPongTwin1, sym::PingPongTwin2, sym::PingPongTwin3}) {
    for (const Case& k : cases)
      EXPECT_EQ(Call<uint32_t>(s, k.x, k.n), k.result) << k.x << " " << k.n;
  }
}

TEST_F(Type1a3Test, TheShieldFadesInWhileThePlayerEventHoldsAndOutAfterIt) {
  Init();
  Poke<uint32_t>(PlayerRecord(1) + 12, 1);
  std::vector<uint32_t> fades;
  for (int f = 0; f < 34; ++f) {
    Call(sym::Type1a3Update, object_);
    fades.push_back(WorkWord(kShieldFade));
  }
  // The fade grows by 8 a frame: 31 frames give 248, and the 32nd stops at 255 instead of 256.
  EXPECT_EQ(fades[0], 8u);
  EXPECT_EQ(fades[30], 248u);
  EXPECT_EQ(fades[31], 255u);
  EXPECT_EQ(WorkWord(kShieldScale), 64u);
  EXPECT_EQ(Peek<uint32_t>(Entry(kShield) + 8), 1u);
  Poke<uint32_t>(PlayerRecord(1) + 12, 0);
  fades.clear();
  for (int f = 0; f < 48; ++f) {
    Call(sym::Type1a3Update, object_);
    fades.push_back(WorkWord(kShieldFade));
  }
  // The checked values fit 255 * n / 48 with n = 47, 46 and 2; the frame after that drops to 0 and
  // switches the entry off.
  EXPECT_EQ(fades[0], 249u);
  EXPECT_EQ(fades[1], 244u);
  EXPECT_EQ(fades[45], 10u);
  EXPECT_EQ(fades[46], 0u);
  EXPECT_EQ(Peek<uint32_t>(Entry(kShield) + 8), 0u);
  // While it stands no damage is taken.
  Poke<uint32_t>(PlayerRecord(0) + 12, 1);
  // The update has to run before the hit, as it loads the counter that blocks damage.
  Call(sym::Type1a3Update, object_);
  Hit(1000);
  EXPECT_EQ(Health(), kBodyHealth);
}

TEST_F(Type1a3Test, TheShieldGrowsOneStepAFrameUpTo160) {
  Init();
  SetWorkWord(kShieldScale, 158);
  // The first contact sets the latch and the other two find it set, so three calls grow the scale
  // by one. Clearing the latch by hand makes room for the next step.
  for (int i = 0; i < 3; ++i) Call<uint32_t>(sym::Type1a3ShieldHit, 0u, 0u, object_);
  EXPECT_EQ(WorkWord(kShieldScale), 159u);
  SetWorkWord(kShield + kHitLatch, 0);
  EXPECT_EQ(Call<uint32_t>(sym::Type1a3ShieldHit, 0u, 0u, object_), 1u);
  SetWorkWord(kShield + kHitLatch, 0);
  Call<uint32_t>(sym::Type1a3ShieldHit, 0u, 0u, object_);
  EXPECT_EQ(WorkWord(kShieldScale), 160u);
  // Cell extents: the layout pair times the scale over 16, toward zero.
  SetWorkWord(kShieldScale, 65);
  Call(sym::Type1a3LayoutShield, work_);
  EXPECT_EQ(Peek<int32_t>(Cell(kShield, 0) + 32), -40 * 65 / 16);
  // -40 * 65 / 16 is -162.5, cut to -162; an arithmetic right shift would give -163. A pair's
  // first value fills both +32 and +36.
  EXPECT_EQ(Peek<int32_t>(Cell(kShield, 0) + 36), -162);
  EXPECT_EQ(Peek<int32_t>(Cell(kShield, 2) + 44), -48 * 65 / 16);
}

TEST_F(Type1a3Test, HitFlashesAlternateAndTheLowHealthBlinkShowsTwoFramesInSixteen) {
  Init();
  // Two frames with the body's cell hit: the second flashes.
  std::vector<uint32_t> colours;
  for (int f = 0; f < 2; ++f) {
    // The hit lands on the body's second cell, so the update has to look past the first one; it
    // also clears the bits. The first hit frame keeps the plain colour.
    Poke<uint32_t>(Cell(kBody, 1) + 20, 0x400);
    Call(sym::Type1a3Update, object_);
    colours.push_back(WorkWord(kBody + kColour));
    EXPECT_EQ(Peek<uint32_t>(Cell(kBody, 1) + 20), 0u);
  }
  EXPECT_EQ(colours, (std::vector<uint32_t>{0x808080, 0xC0C000}));
  // Low health: the linked body blinks on frames with bits 1 to 3 clear. It
  // colours both parts, but the shield's own step comes after it and
  // resets the shield's colour.
  SetHealth(0x247A0 - 1);
  int blinking = 0;
  for (uint32_t t = 0; t < 16; ++t) {
    SetWord(sym::StageFrameCounter, t);
    Call(sym::Type1a3Update, object_);
    if (WorkWord(kBody + kColour) == 0xFF1010) ++blinking;
    EXPECT_EQ(WorkWord(kShield + kColour), 0x808080u);
  }
  EXPECT_EQ(blinking, 2);
}

TEST_F(Type1a3Test, TheGaugeShowsTheBarTheHealthIsIn) {
  struct Case {
    int32_t health;
    uint32_t values[3];
  };
  // Each bar shows its own slice of the health: at 0x15DD00 the first has 0xCBE80 and the second
  // is full with 0x91E80. Health at or below 0 empties both, and a negative rest turns up in the
  // third value.
  const Case cases[] = {
      {kBodyHealth, {0xCBE80, 0x91E80, 0}},
      {kType1a3T1 + 1, {1, 0x91E80, 0}},
      {kType1a3T1, {0, kType1a3T1, 0}},  // exactly T1: (0, T1 - T2, max 3)
      {1, {0, 1, 0}},
      {0, {0, 0, 0}},
      {-5, {0, 0, static_cast<uint32_t>(-5)}},
  };
  Init();
  for (const Case& k : cases) {
    // Written directly instead of through a hit, so no phase ends and T1 keeps its value from row
    // to row.
    SetHealth(k.health);
    Call(sym::Type1a3Update, object_);
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(Gauge(kGaugeValues + 4 * i), k.values[i]) << k.health;
    EXPECT_EQ(Gauge(kGaugeMaxima + 4), 0x91E80u);
  }
}

TEST_F(Type1a3Test, ThePendingDamageIsAppliedOnceUnlessTheTypeTakesNone) {
  Init();
  SetWorkWord(kPending, 500);
  Call(sym::Type1a3Update, object_);
  EXPECT_EQ(Health(), kBodyHealth - 500);
  EXPECT_EQ(WorkWord(kPending), 0u);
  SetWorkWord(kPending, 500);
  // Damage that arrives while the type takes none is dropped, not kept for later: the pending word
  // is 0 though the health hasn't moved.
  SetWorkWord(kNoDamage, 1);
  Call(sym::Type1a3Update, object_);
  EXPECT_EQ(Health(), kBodyHealth - 500);
  EXPECT_EQ(WorkWord(kPending), 0u);
  // The pending hit's player scores a phase end it causes.
  SetWorkWord(kNoDamage, 0);
  SetWorkWord(kPending, static_cast<uint32_t>(kBodyHealth));
  // Offset 8 is the source word of a hit record. The damage equals the whole health, yet it ends
  // one phase, and the award names the record inside the work area as its hit.
  Poke<uint32_t>(work_ + kPendingHit + 8, player_);
  Call(sym::Type1a3Update, object_);
  ASSERT_EQ(awards_.size(), 1u);
  EXPECT_EQ(awards_[0].hit, work_ + kPendingHit);
  EXPECT_EQ(WorkWord(kRecords + 16), player_);
}

// Phase by play-mode word by shield by damage to exactly T1 (or T2, 0).
TEST_F(Type1a3Test, DamageEndsPhasesAtTheirThresholdsAndDefeatsOnlyWhenAllowed) {
  struct Case {
    const char* name;
    uint32_t phase;
    uint32_t play_mode;
    int32_t shield;
    int32_t damage_past;  // damage beyond reaching the phase's threshold (-1: one short)
    bool third_allowed;
    // What follows.
    uint32_t phase_after;
    int32_t health_after;  // INT32_MIN: the threshold itself
    bool defeated;
    uint32_t score;  // 0: none
    CodeSymbol controller;
  };
  // INT32_MIN can't be a health here, so it marks the row's own threshold; + 1 marks the case one
  // point short.
  constexpr int32_t kThreshold = INT32_MIN;
  // The shield blocks a hit outright. Without the play-mode word phase A still ends, but B and C
  // are held at 512 health, with no score and no new controller. In phase B an allowed third phase
  // comes before a defeat.
  const Case cases[] = {
      {"A exactly T1", kPhaseA, 1, 0, 0, false, kPhaseB, kThreshold, false, 1000,
       sym::Type1a3AfterPhaseAController},
      {"A exactly T1, no defeat allowed", kPhaseA, 0, 0, 0, false, kPhaseB, kThreshold, false, 1000,
       sym::Type1a3AfterPhaseAController},
      {"A one short", kPhaseA, 1, 0, -1, false, kPhaseA, kThreshold + 1, false, 0,
       sym::Type1a3StartController},
      {"A shielded", kPhaseA, 1, 5, 0, false, kPhaseA, kBodyHealth, false, 0,
       sym::Type1a3StartController},
      {"B into C", kPhaseB, 1, 0, 0, true, kPhaseC, 0x2C680, false, 2000,
       sym::Type1a3AfterPhaseBController},
      {"B defeat", kPhaseB, 1, 0, 100, false, kPhaseB, 0, true, 2000, sym::Type1a3DefeatController},
      {"B held", kPhaseB, 0, 0, 100, true, kPhaseB, 512, false, 0, sym::Type1a3StartController},
      {"B shielded", kPhaseB, 1, 1, 100, true, kPhaseB, kBodyHealth, false, 0,
       sym::Type1a3StartController},
      {"C defeat", kPhaseC, 1, 0, 0, false, kPhaseC, 0, true, 3000, sym::Type1a3DefeatController},
      {"C held", kPhaseC, 0, 0, 7, false, kPhaseC, 512, false, 0, sym::Type1a3StartController},
      {"C shielded", kPhaseC, 0, 9, 7, false, kPhaseC, kBodyHealth, false, 0,
       sym::Type1a3StartController},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FreeHeaps();
    awards_.clear();
    Init();
    SetGameWord(328, k.play_mode);
    SetGameWord(144, k.third_allowed ? 0x01000000 : 0);  // the player-state byte
    SetWorkWord(kPhase, k.phase);
    SetWorkWord(kShieldCounter, static_cast<uint32_t>(k.shield));
    const int32_t threshold = k.phase == kPhaseA ? kType1a3T1 : 0;
    // With T1 at 0 the whole body health can be taken off in one hit, and damage_past counts from
    // 0.
    if (k.phase != kPhaseA) SetWorkWord(kT1, 0);
    // For phase A this is 0x15DD00 - 0x91E80 = 0xCBE80; damage_past -1 leaves one point above T1
    // and ends nothing.
    const int32_t damage = kBodyHealth - threshold + k.damage_past;
    Hit(damage, player_);
    const int32_t expected = k.health_after == kThreshold       ? threshold
                             : k.health_after == kThreshold + 1 ? threshold + 1
                                                                : k.health_after;
    EXPECT_EQ(Health(), expected);
    EXPECT_EQ(WorkWord(kPhase), k.phase_after);
    EXPECT_EQ(WorkWord(kDefeated), k.defeated ? 1u : 0u);
    EXPECT_EQ(awards_.size(), k.score ? 1u : 0u);
    if (k.score && !awards_.empty()) {
      EXPECT_EQ(awards_[0].points, k.score);
      EXPECT_EQ(awards_[0].object, object_);
    }
    EXPECT_EQ(Controllers(), std::vector<uint32_t>{Addr(k.controller)});
    if (k.score) {
      // After a phase end the object takes no more damage, so a test that goes on hitting has to
      // set kNoDamage back to 0.
      EXPECT_EQ(WorkWord(kNoDamage), 1u);
      EXPECT_EQ(WorkWord(kPhaseEnded), 1u);
    }
    if (k.defeated) {
      EXPECT_EQ(WordAt(sym::EnemyDefeatWord), 1u);
      EXPECT_EQ(Peek<uint32_t>(Entry(kBody) + 8), 0u);
      EXPECT_EQ(WorkWord(kBody + kNoBlink), 1u);
      // A defeat goes into record 2 whether it comes in phase B or C; kind 1 at +8 marks an end by
      // damage.
      EXPECT_EQ(WorkWord(kRecords + 2 * 28 + 8), 1u);
    }
    SetWord(sym::EnemyDefeatWord, 0);
  }
}

TEST_F(Type1a3Test, EnteringPhaseCRefillsTheBodyAndResetsTheGauge) {
  Init();
  // The player-state byte is the top byte of this big-endian word, so 0x01000000 sets it to 1.
  SetGameWord(144, 0x01000000);
  SetWorkWord(kPhase, kPhaseB);
  SetWorkWord(kT1, 0);
  SetWord(sym::GaugeBlock, 1, kGaugeRefill / 4);
  Hit(kBodyHealth);
  // A quarter of the new health 0x2C680, just as the earlier threshold was a quarter of T1.
  EXPECT_EQ(WorkWord(kBody + kLowHealth), 0xB1A0u);
  EXPECT_EQ(WorkWord(kMaxima), 0x2C680u);
  EXPECT_EQ(WorkWord(kMaxima + 4), 0u);
  EXPECT_EQ(WorkWord(kGaugeReset), 1u);
  EXPECT_EQ(Gauge(kGaugeRefill), 0u);
  std::vector<int> cleared, refilled;
  // The reset is spread over frames: the display word is cleared on frame 33 and the refill flag
  // comes back on frame 37. Writing 77 before each update shows that the clearing happens on one
  // frame alone.
  for (int f = 1; f <= 40; ++f) {
    SetWord(sym::GaugeBlock, 77, 0x68 / 4);  // a display halfword pair the reset clears
    Call(sym::Type1a3Update, object_);
    if (WordAt(sym::GaugeBlock, 0x68 / 4) == 0) cleared.push_back(f);
    if (Gauge(kGaugeRefill) == 1 && refilled.empty()) refilled.push_back(f);
  }
  EXPECT_EQ(cleared, std::vector<int>{33});
  EXPECT_EQ(refilled, std::vector<int>{37});
  EXPECT_EQ(WorkWord(kGaugeReset), 4u);
}

TEST_F(Type1a3Test, TheKillBonusComesFromTheSourcePlayerUnlessTheModeIsOne) {
  struct Case {
    uint32_t mode, stage;
    bool source;
    uint32_t points;
  };
  // At stage 3 the bonus word is +160 (7), at stage 4 it is +164 (9), worth 100 points a unit on
  // top of the 1000. Mode 1 or a hit without a source leaves the plain score.
  const Case cases[] = {
      {0, 3, true, 1000 + 100 * 7}, {0, 4, true, 1000 + 100 * 9}, {2, 0, true, 1000 + 100 * 7},
      {1, 3, true, 1000},           {0, 3, false, 1000},
  };
  Poke<uint32_t>(player_ + 160, 7);
  Poke<uint32_t>(player_ + 164, 9);
  for (const Case& k : cases) {
    FreeHeaps();
    awards_.clear();
    Init();
    SetGameWord(84, k.mode);
    SetGameWord(88, k.stage);
    Hit(kBodyHealth - kType1a3T1, k.source ? player_ : 0);
    ASSERT_EQ(awards_.size(), 1u);
    EXPECT_EQ(awards_[0].points, k.points) << k.mode << " " << k.stage << " " << k.source;
  }
}

TEST_F(Type1a3Test, ThePhaseEndRecordKeepsTheSourcePlayersWords) {
  Init();
  Poke<uint32_t>(player_ + 20, 0x20);
  Poke<uint32_t>(player_ + 164, 0x164);
  Poke<uint32_t>(player_ + 176, 0x176);
  // The record takes the player's words +164, +176 and +20, and the object gets the first two as
  // well. Three different values show which word went where.
  const uint32_t hit = Hit(kBodyHealth - kType1a3T1, player_);
  EXPECT_EQ(WorkWord(kRecords + 0), 0x164u);
  EXPECT_EQ(WorkWord(kRecords + 4), 0x176u);
  EXPECT_EQ(WorkWord(kRecords + 8), 1u);
  EXPECT_EQ(WorkWord(kRecords + 12), 0x20u);
  EXPECT_EQ(WorkWord(kRecords + 16), player_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x164u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x176u);
  EXPECT_EQ(awards_[0].hit, hit);
  EXPECT_EQ(WorkWord(kBody + kHitLatch), 1u);
}

TEST_F(Type1a3Test, TimeLimitsEndPhaseAWithoutScoreAndDefeatOnlyWhenAllowed) {
  struct Case {
    const char* name;
    uint32_t phase, play_mode, paused;
    uint32_t phase_after, time_after;
    bool defeated;
    CodeSymbol controller;
  };
  // A counter at 0 falls to -1 and has run out. Phase A then goes on to B without any permission;
  // B and C need the play-mode word to end in a defeat and otherwise start again with 300. A pause
  // leaves the counter at 0.
  const Case cases[] = {
      {"A", kPhaseA, 0, 0, kPhaseB, 0xFFFFFFFF, false, sym::Type1a3AfterPhaseAController},
      {"B restarts", kPhaseB, 0, 0, kPhaseB, 300, false, sym::Type1a3StartController},
      {"B defeats", kPhaseB, 1, 0, kPhaseB, 0xFFFFFFFF, true, sym::Type1a3DefeatController},
      {"C restarts", kPhaseC, 0, 0, kPhaseC, 300, false, sym::Type1a3StartController},
      {"C defeats", kPhaseC, 1, 0, kPhaseC, 0xFFFFFFFF, true, sym::Type1a3DefeatController},
      {"paused", kPhaseA, 1, 1, kPhaseA, 0, false, sym::Type1a3StartController},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FreeHeaps();
    awards_.clear();
    Init();
    SetGameWord(328, k.play_mode);
    SetWord(sym::ModulePauseWord, k.paused);
    SetWorkWord(kPhase, k.phase);
    SetWorkWord(kTimeLeft + 4 * k.phase, 0);
    Call(sym::Type1a3TaskMain, object_, WorkWord(24), 0u);
    EXPECT_EQ(WorkWord(kPhase), k.phase_after);
    EXPECT_EQ(WorkWord(kTimeLeft + 4 * k.phase), k.time_after);
    EXPECT_EQ(WorkWord(kDefeated), k.defeated ? 1u : 0u);
    EXPECT_TRUE(awards_.empty());
    EXPECT_EQ(Controllers(), std::vector<uint32_t>{Addr(k.controller)});
    if (k.phase_after != k.phase || k.defeated) {
      // Kind 2 marks an end by time, against 1 for damage; a restart isn't an end and skips this
      // block.
      const uint32_t record = k.phase == kPhaseA ? 0 : 2;
      EXPECT_EQ(WorkWord(kRecords + 28 * record + 8), 2u);
      EXPECT_EQ(WorkWord(kPhaseDone + 4 * k.phase), 1u);
    }
    if (k.name == std::string("A")) {
      // The time-out cuts the health to T1, so phase B starts from the same health as after
      // damage.
      EXPECT_EQ(Health(), kType1a3T1);
    }
    SetWord(sym::ModulePauseWord, 0);
  }
}

TEST_F(Type1a3Test, APhaseEndReportClearsTheEmittersAndCancelsTheBullets) {
  struct Case {
    const char* name;
    uint32_t kind, source_word_c, mode;
    bool manager;
    bool request;   // through SetRequestWord
    uint32_t flag;  // the flag ApplyRequestWord gets, when it is called
    bool applied;
  };
  // A time-out comes before the chain word: kind 2 is applied with flag -1 even in mode 1. Kind 1
  // goes through SetRequestWord when the mode is 1 and the chain word isn't 0, and is otherwise
  // applied with flag 0. Without a bullet manager neither is called.
  const Case cases[] = {
      {"time-out", 2, 5, 1, true, false, 0xFFFFFFFF, true},
      {"by a chain player", 1, 5, 1, true, true, 0, false},
      {"by a player, other mode", 1, 5, 0, true, false, 0, true},
      {"without a chain word", 1, 0, 1, true, false, 0, true},
      {"no bullet manager", 1, 0, 0, false, false, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ClearCalls();
    const uint32_t manager = k.manager ? Alloc(BulletManager::Size()) : 0;
    SetWord(sym::BulletManagerPtr, manager);
    SetGameWord(84, k.mode);
    // The first words of two emitter blocks, 12292 bytes apart; the report clears both, even
    // without a bullet manager.
    SetWorkWord(1884, 1);
    SetWorkWord(1884 + 12292, 1);
    const uint32_t record = Words({0, 0, k.kind, k.source_word_c, player_, 0, 0});
    Call(sym::Type1a3ReportPhaseEnd, object_, record);
    EXPECT_EQ(WorkWord(1884), 0u);
    EXPECT_EQ(WorkWord(1884 + 12292), 0u);
    EXPECT_EQ(Calls(sym::SetRequestWord), k.request ? 1u : 0u);
    ASSERT_EQ(Calls(sym::ApplyRequestWord), k.applied ? 1u : 0u);
    for (const auto& call : calls()) {
      if (call.address == Addr(sym::SetRequestWord)) {
        EXPECT_EQ(call.r[0], 176u);
        EXPECT_EQ(call.r[1], player_);
        EXPECT_EQ(call.r[2], 5u);
        EXPECT_EQ(call.r[3], 0u);
      }
      if (call.address == Addr(sym::ApplyRequestWord)) {
        EXPECT_EQ(static_cast<uint32_t>(call.r[0]), k.flag);
        EXPECT_EQ(call.r[1], 0u);
      }
    }
    if (k.applied) {
      EXPECT_EQ(Peek<uint32_t>(manager + 296020), 176u);
      EXPECT_EQ(Peek<uint32_t>(manager + 296016), k.flag);
    }
  }
}

TEST_F(Type1a3Test, TheThirdPhaseAndThePlayerEventTests) {
  Init();
  struct Case {
    uint8_t state;
    uint32_t hold0, hold1;
    uint32_t allowed;
  };
  // The third phase needs the state byte set and word +28 of both players at 0; either player
  // alone is enough to refuse it.
  for (const Case& k : {Case{1, 0, 0, 1}, Case{0, 0, 0, 0}, Case{1, 1, 0, 0}, Case{1, 0, 1, 0}}) {
    SetGameWord(144, static_cast<uint32_t>(k.state) << 24);
    Poke<uint32_t>(PlayerRecord(0) + 28, k.hold0);
    Poke<uint32_t>(PlayerRecord(1) + 28, k.hold1);
    EXPECT_EQ(Call<uint32_t>(sym::Type1a3ThirdPhaseAllowed, work_), k.allowed);
  }
  // Player 1's word +28 is still 1 from the last row and doesn't count as an event; the timer or a
  // player's word +12 does.
  EXPECT_EQ(Call<uint32_t>(sym::Type1a3PlayerEventActive, work_), 0u);
  SetWord(sym::NoFireTimer, 3);
  EXPECT_EQ(Call<uint32_t>(sym::Type1a3PlayerEventActive, work_), 1u);
  SetWord(sym::NoFireTimer, 0);
  Poke<uint32_t>(PlayerRecord(0) + 12, 1);
  EXPECT_EQ(Call<uint32_t>(sym::Type1a3PlayerEventActive, work_), 1u);
}

TEST_F(Type1a3Test, RemovalQueuesBothEntriesWhileTheQueueHasRoom) {
  Init();
  Call(sym::Type1a3SetPartsActive, object_, 1u);
  Call(sym::Type1a3Remove, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 2u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, 0), Entry(kBody));
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, 1), Entry(kShield));
  EXPECT_EQ(Peek<uint32_t>(Entry(kShield) + 8), 0u);
  EXPECT_EQ(WordAt(sym::Type1a3LiveObject), 0u);
  // A full queue takes neither entry: both are switched off and lose their
  // hit routines, so no contact reaches the object's reused record.
  const uint32_t full = Build().sprite_list_entries;
  SetWord(sym::HitRemovalCount, full);
  Call(sym::Type1a3SetPartsActive, object_, 1u);
  for (const uint32_t part : {kBody, kShield}) {
    // Filled again, so that a handler of 0 afterwards is the second removal's doing.
    gp<HitEntry>(Entry(part))->handler = Addr(sym::Type1a3HitEntry);
  }
  Call(sym::Type1a3Remove, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), full);
  for (const uint32_t part : {kBody, kShield}) {
    EXPECT_EQ(gp<HitEntry>(Entry(part))->enabled.get(), 0u) << part;
    EXPECT_EQ(gp<HitEntry>(Entry(part))->handler.get(), 0u) << part;
  }
}

TEST_F(Type1a3Test, TheBodysHitRoutineTakesEveryHit) {
  Init();
  const uint32_t hit = Words({0, 10, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(Call<uint32_t>(sym::Type1a3HitEntry, hit, 0u, object_), 1u);
  EXPECT_EQ(Health(), kBodyHealth - 10);
  Call(sym::Type1a3HideShield, object_);
  EXPECT_EQ(Peek<uint32_t>(Entry(kShield) + 8), 0u);
}

// A phase's end is reported at the report's symbol, where the fourth
// character's libraries post it with their own request routine.
TEST_F(Type1a3Test, APhaseEndIsReportedThroughTheReportsSymbol) {
  Init();
  std::vector<uint32_t> reports;
  // Replaces the routine at its symbol; a phase end that reached the report any other way would
  // leave the list empty.
  RegisterRoutine(ThisImage(), sym::Type1a3ReportPhaseEnd,
                  [&reports](PPCContext& c, uint8_t*) { reports.push_back(static_cast<uint32_t>(c.r3)); });
  Hit(kBodyHealth - kType1a3T1);
  EXPECT_EQ(WorkWord(kPhase), static_cast<uint32_t>(kPhaseB));
  EXPECT_EQ(reports, std::vector<uint32_t>{object_});
}

// One version in every library, its symbols placed or not.
class Type1a3LibraryTest : public Type1a3Test,
                           public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Type1a3LibraryTest() : Type1a3Test(*GetParam()) {}
};

TEST_P(Type1a3LibraryTest, APhaseEndsByDamageAndTheEnemyIsDefeatedInPhaseB) {
  Init();
  Hit(kBodyHealth - kType1a3T1);
  EXPECT_EQ(WorkWord(kPhase), static_cast<uint32_t>(kPhaseB));
  EXPECT_EQ(Health(), kType1a3T1);
  ASSERT_EQ(awards_.size(), 1u);
  EXPECT_EQ(awards_[0].points, 1000u);
  // The words after the pending hit record lie a word further in the first
  // character's normal module: T1 at +1532 (elsewhere +1528), phase A's end
  // record's kind at +1596 (elsewhere +1592).
  const bool sela_normal = GetParam() == &kSelaNormalBuild;
  // Words before the pending hit's end, such as kPhase and kNoDamage, keep their places, so the
  // same constants serve both layouts.
  EXPECT_EQ(WorkWord(sela_normal ? 1532 : 1528), static_cast<uint32_t>(kType1a3T1));
  EXPECT_EQ(WorkWord(sela_normal ? 1596 : 1592), 1u);
  // The first phase end has switched damage off. The next hit then takes the health from T1 to
  // exactly 0.
  SetWorkWord(kNoDamage, 0);
  // The player-state byte is 0 and neither player is busy: the base test
  // allows no third phase, the second layout's allows it.
  Hit(kType1a3T1);
  if (Build().second_layout_side_routines == OwnRoutineVersion::kCarried) {
    EXPECT_EQ(WorkWord(kPhase), static_cast<uint32_t>(kPhaseC));
    EXPECT_EQ(WorkWord(kDefeated), 0u);
    EXPECT_EQ(Controllers(), std::vector<uint32_t>{Addr(sym::Type1a3AfterPhaseBController)});
  } else {
    EXPECT_EQ(WorkWord(kDefeated), 1u);
    EXPECT_EQ(awards_.back().points, 2000u);
    EXPECT_EQ(Controllers(), std::vector<uint32_t>{Addr(sym::Type1a3DefeatController)});
  }
  Call(sym::Type1a3Remove, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 2u);
}

// The phase-end record and the object keep the source player's words
// where each library's player record keeps them.
TEST_P(Type1a3LibraryTest, ThePhaseEndRecordKeepsTheSourcePlayersWordsOfItsLibrary) {
  const KillerWordsRow& row = KillerWordsOf(GetParam());
  Init();
  // Each word holds 0x1000 plus its own offset, so a value tells where it came from: 0x1014 is
  // word +20.
  for (uint32_t w : kKillerWordOffsets) Poke<uint32_t>(player_ + w, 0x1000 + w);
  Hit(kBodyHealth - kType1a3T1, player_);
  // The records lie a word further in the first character's normal module.
  const uint32_t records = GetParam() == &kSelaNormalBuild ? kRecords + 4 : kRecords;
  EXPECT_EQ(WorkWord(records + 0), 0x1000u + row.word_b);
  EXPECT_EQ(WorkWord(records + 4), 0x1000u + row.word_c);
  EXPECT_EQ(WorkWord(records + 12), 0x1014u);
  EXPECT_EQ(WorkWord(records + 16), player_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1000u + row.word_b);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x1000u + row.word_c);
}

// The kill bonus comes from the two words where the library's player record
// keeps it: +160/+164, +164/+168 in the first character's normal module,
// +180/+184 in the third character's.
TEST_P(Type1a3LibraryTest, TheKillBonusComesFromTheLibrarysBonusWords) {
  const bool sela_normal = GetParam() == &kSelaNormalBuild;
  const bool third = GetParam() == &kAmbrelNormalBuild || GetParam() == &kAmbrelRuzareraBuild;
  const uint32_t early = sela_normal ? 164 : third ? 180 : 160;
  // The words around the bonus hold 1 and the right one 7, so reading a neighbour would give 1100
  // points instead of 1700.
  for (uint32_t w = 156; w <= 188; w += 4) Poke<uint32_t>(player_ + w, 1);
  Poke<uint32_t>(player_ + early, 7);
  Init();
  SetGameWord(84, 0);
  SetGameWord(88, 3);
  Hit(kBodyHealth - kType1a3T1, player_);
  ASSERT_EQ(awards_.size(), 1u);
  EXPECT_EQ(awards_[0].points, 1000u + 100 * 7);
}

INSTANTIATE_TEST_SUITE_P(Libraries, Type1a3LibraryTest, ::testing::ValuesIn(AllBuilds()),
                         BuildName);

}  // namespace
}  // namespace orvane::module
