// The common build's twin-gun cannon init in each library, on the scripted
// units' doubles: the mode's word set whatever the player-state byte holds,
// the pauses drawn from the seed, the library's words, and an init that
// goes no further without a hit entry.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/scripted_unit_fixture.h"

namespace orvane::module {
namespace {

using scripted_unit_tests::InlineDraw;
using scripted_unit_tests::kPx;
using scripted_unit_tests::kWorkSize;
using scripted_unit_tests::RandomDraw;

// Checks the state that one init call leaves behind in four places: the object's routine slots,
// its work area, the hit entry with its box, and the global hold-fire and seed words. Doubles
// stand in for the script interpreter and the hit list, so a test decides what the init receives
// from them. Three tests follow a completed set-up across modes, random draws and spawn words, and
// two stop it early for want of a hit entry or a work block. Expected values branch on the build
// descriptor where the libraries differ.
constexpr uint32_t kSpawnWordA = 116, kVariantWord = 100, kSubVariant = 164;

class TwinGunEnemyInits : public scripted_unit_tests::ScriptedUnitTest,
                          public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  TwinGunEnemyInits() : ScriptedUnitTest(*GetParam()) {
    for (CodeSymbol s : {sym::TwinGunCannonEnemy_AnimEvent}) RegisterRoutine(ThisImage(), s);
  }
  // Tests call this repeatedly on one object, so the two results that an init may leave unwritten
  // are cleared first. Without that, mode 3 after mode 1 would still show mode 1's attack routine
  // at +72 and a hold word of 1.
  void Init(uint32_t mode) {
    SetWord(sym::HoldFireWordA, 0);
    Poke<uint32_t>(object_ + 72, 0);
    RunInit(sym::TwinGunEnemyInit, mode, 0);  // the byte is never read
  }
  bool Vostik() const { return scripted_unit_tests::IsVostik(*GetParam()); }
  bool Ambrel() const { return scripted_unit_tests::IsAmbrel(*GetParam()); }
};

TEST_P(TwinGunEnemyInits, EachModeWritesItsWordSet) {
  struct Field {
    uint32_t offset;
    // Indexed by mode, 0 to 2.
    int32_t values[3];
  };
  // The script's first run sets the heading; the guns start along it.
  RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext& ctx, uint8_t*) {
    // r3 is the object and its word at +2304 points to the work area, so this puts 300 in work
    // word +48. The table's 300 at +52 and +68 can then be told from a default heading.
    Poke<uint32_t>(Peek<uint32_t>(static_cast<uint32_t>(ctx.r3) + 2304) + 48, 300);
  });
  // An entry that carries a word for its boxes.
  RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
    // Each init gets a new entry, and entry_ keeps the latest, so the checks in the mode loop look
    // at the entry of the current pass.
    entry_ = NewHitArea(static_cast<uint32_t>(c.r3));
    Poke<uint32_t>(entry_ + 24, 0x5150);
    c.r3 = entry_;
  });
  // Offsets are into the work area: +72 here is a plain word that must be 1, while the attack
  // routine sits at +72 of the object.
  const Field fields[] = {
      {52, {300, 300, 300}}, {68, {300, 300, 300}}, {56, {1, 1, 1}}, {60, {1, 1, 1}}, {72, {1, 1, 1}},
      {152, {92, 64, 64}}, {156, {0, 4, 4}},    {160, {48, 68, 68}},    {168, {2, 3, 2}},     {176, {5, 6, 8}},
      {180, {5, 5, 5}},    {184, {5, 5, 5}},    {204, {1, 1, 7}},       {212, {64, 64, 64}},  {216, {8, 8, 8}},
      {220, {32, 40, 40}}, {228, {6, 4, 4}},    {236, {1, 1, 1}},       {240, {1, 1, 1}},     {244, {3, 4, 4}},
      {248, {3, 4, 4}},    {260, {48, 48, 48}}, {308, {4, 4, 4}},       {312, {8, 48, 48}},   {320, {4, 4, 4}},
      {328, {1, 1, 1}},    {332, {10, 5, 5}},   {336, {10, 5, 5}},      {340, {-88, -88, -88}},
      {344, {88, 88, 88}}, {348, {24, 20, 24}}, {352, {-24, -20, -24}}, {356, {256, 256, 256}},
      // The words every mode shares: the position at the spawn point (100, 200),
      // the guns 28 pixels to each side and 8 below, the tread and frame
      // timers, the opening countdown and the cannon's direction.
      {4, {100 * kPx, 100 * kPx, 100 * kPx}}, {8, {200 * kPx, 200 * kPx, 200 * kPx}},
      {12, {72 * kPx, 72 * kPx, 72 * kPx}},   {16, {208 * kPx, 208 * kPx, 208 * kPx}},
      {20, {128 * kPx, 128 * kPx, 128 * kPx}}, {24, {208 * kPx, 208 * kPx, 208 * kPx}},
      {80, {3, 3, 3}},     {84, {3, 3, 3}},     {96, {3, 3, 3}},        {100, {3, 3, 3}},     {112, {3, 3, 3}},
      {116, {3, 3, 3}},    {92, {7, 7, 7}},     {120, {7, 7, 7}},       {124, {16, 16, 16}},  {128, {2, 2, 2}},
      {140, {256, 256, 256}},
  };
  const CodeSymbol slots[] = {sym::TwinGunCannonEnemy_AttackMode0, sym::TwinGunCannonEnemy_AttackMode1,
                              sym::TwinGunCannonEnemy_AttackMode2};
  for (uint32_t mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(mode);
    Init(mode);
    for (const Field& f : fields) EXPECT_EQ(W(f.offset), f.values[mode]) << "+" << f.offset;
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), Addr(slots[mode]));
    EXPECT_EQ(WorkWord(0), object_);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::TwinGunCannonEnemy_Update));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::TwinGunCannonEnemy_Draw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::TwinGunCannonEnemy_MessageHandler));
    EXPECT_EQ(WorkWord(420), entry_);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::TwinGunCannonEnemy_HitHandler));
    EXPECT_EQ(Peek<uint32_t>(entry_ + 36), object_);
    EXPECT_EQ(Peek<uint32_t>(Box() + 60), work_ + 4);  // the box follows the unit's position
    EXPECT_EQ(Peek<uint32_t>(Box() + 64), 0x5150u);  // the entry's word, copied into its box
    const int32_t hp = Vostik() ? 0x6000 : 0x5E00, second = Vostik() ? 0xB000 : 0xAC00;
    EXPECT_EQ(W(388), hp);
    EXPECT_EQ(W(392), second);
    EXPECT_EQ(W(396), hp);
    // Init cleared this word beforehand, so 0 means that Vostik's mode 2 does not raise the hold,
    // while the other combinations must set it to 1.
    EXPECT_EQ(WordAt(sym::HoldFireWordA), Vostik() && mode == 2 ? 0u : 1u);
    EXPECT_EQ(W(104), Ambrel() ? 4 : 0);
    EXPECT_EQ(W(108), Ambrel() ? 11 : 7);
    EXPECT_EQ(Peek<uint32_t>(object_ + kWorkSize), GetParam() == &kSelaNormalBuild ? 520u : 516u);
  }
}

// Replays the generator beside the init from the same seed, so the order of draws matters: first
// the pause at +360, then the one at +372, then the count at +200.
TEST_P(TwinGunEnemyInits, TwoInlineDrawsGiveThePausesAndRandomIntTheBurstCount) {
  for (uint32_t mode : {1u, 3u}) {
    SCOPED_TRACE(mode);
    SetWord(sym::RandomSeed, kSeed);
    uint32_t seed = kSeed;
    // The low bit of the draw is dropped and the next five are kept, which gives a pause of 92 to
    // 123.
    const int32_t a = 92 + static_cast<int32_t>((InlineDraw(seed) >> 1) & 31);
    const int32_t b = 92 + static_cast<int32_t>((InlineDraw(seed) >> 1) & 31);
    // Saved before the third draw, because mode 3 must leave the generator at this point.
    const uint32_t after_inline = seed;
    const uint32_t count = RandomDraw(seed, 1);
    Init(mode);
    EXPECT_EQ(W(360), a);
    EXPECT_EQ(W(372), b);
    EXPECT_EQ(W(368), 5);
    EXPECT_EQ(W(380), 5);
    if (mode == 3) {
      // No set, no attack routine, no hold: the generator moved by the two
      // inline steps only.
      EXPECT_EQ(Seed(), after_inline);
      EXPECT_EQ(Peek<uint32_t>(object_ + 72), 0u);
      EXPECT_EQ(WordAt(sym::HoldFireWordA), 0u);
      EXPECT_EQ(W(388), 0);
      EXPECT_EQ(W(396), 0);
    } else {
      EXPECT_EQ(Seed(), seed);
      EXPECT_EQ(WorkWord(200), count);
    }
  }
}

// Each row changes a few spawn words against a plain one. Sub-variant 1 adds 80 and 2 adds 128 to
// both waits: in mode 0, 92 and 64 become 172 and 144, or 220 and 192.
TEST_P(TwinGunEnemyInits, TheSpawnWordsAdjustTheWaitsTheLayerAndTheStrength) {
  struct Row {
    uint32_t mode;
    int32_t variant, sub, spawn_a;
    int32_t index, depth, w152, w212, w388, w392;
  };
  // Variants 0 and 1 both give index 0, then 2 gives 1 and 3 gives 2; of these, 3 alone moves the
  // depth from 70 to 100. The pair 0x37F and 0x380 pins the threshold for strength: at 0x380 mode
  // 0 loses 0x700 from both values (0x5E00 to 0x5700), and mode 2 loses 0x800 (0x5E00 to 0x5600).
  std::vector<Row> rows = {
      {0, 0, 0, 0, 0, 70, 92, 64, 0x5E00, 0xAC00},          {0, 3, 0, 0, 2, 100, 92, 64, 0x5E00, 0xAC00},
      {0, 2, 1, 0, 1, 70, 172, 144, 0x5E00, 0xAC00},        {1, 1, 1, 0, 0, 70, 144, 144, 0x5E00, 0xAC00},
      {0, 1, 2, 0, 0, 70, 220, 192, 0x5E00, 0xAC00},        {2, 1, 2, 0, 0, 70, 192, 192, 0x5E00, 0xAC00},
      {0, 1, 0, 0x37F, 0, 70, 92, 64, 0x5E00, 0xAC00},      {0, 1, 0, 0x380, 0, 70, 92, 64, 0x5700, 0xA500},
      {2, 1, 0, 0x380, 0, 70, 64, 64, 0x5600, 0xA400},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.variant << " " << r.sub << " " << r.spawn_a);
    // All three words are written for every row, before the init reads them, so nothing carries
    // over from the row before.
    Poke<int32_t>(object_ + kVariantWord, r.variant);
    Poke<int32_t>(object_ + kSubVariant, r.sub);
    Poke<int32_t>(object_ + kSpawnWordA, r.spawn_a);
    Init(r.mode);
    EXPECT_EQ(W(412), r.index);
    EXPECT_EQ(Peek<int32_t>(object_ + 168), r.depth);
    EXPECT_EQ(W(416), r.sub);
    EXPECT_EQ(W(152), r.w152);
    EXPECT_EQ(W(212), r.w212);
    // The fourth character's strengths do not read the spawn word.
    EXPECT_EQ(W(388), Vostik() ? 0x6000 : r.w388);
    EXPECT_EQ(W(392), Vostik() ? 0xB000 : r.w392);
  }
}

// The object is still enlisted and the empty result is stored at +420, but the update routine,
// attack routine, strengths and hold word, which come after registration, stay unset.
TEST_P(TwinGunEnemyInits, AFullHitListEnlistsTheObjectAndGoesNoFurther) {
  list_full_ = true;
  Init(1);
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_EQ(WorkWord(420), 0u);
  EXPECT_NE(Peek<uint32_t>(object_ + 64), Addr(sym::TwinGunCannonEnemy_Update));
  EXPECT_EQ(Peek<uint32_t>(object_ + 72), 0u);
  EXPECT_EQ(W(388), 0);
  EXPECT_EQ(WordAt(sym::HoldFireWordA), 0u);
}

TEST_P(TwinGunEnemyInits, AFullHeapEnlistsTheObjectAndWritesNothing) {
  // Marks the block map as taken, so the init fails before it reaches the hit list; the empty call
  // list below confirms that order.
  std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
  // A marker value, so that an untouched routine slot can be told from one that was cleared.
  Poke<uint32_t>(object_ + 64, 0x1234);
  SetMode(1, 1);
  Call(sym::TwinGunEnemyInit, object_);
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_TRUE(CallsOf(sym::RegisterHitEntry).empty());
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0x1234u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 72), 0u);
  EXPECT_EQ(WordAt(sym::HoldFireWordA), 0u);
}

// Takes every descriptor except one, compared by address. A build added to AllBuilds() joins these
// tests by itself and is held to the default expectations wherever no branch names it.
std::vector<const BuildDescriptor*> CommonInitBuilds() {
  std::vector<const BuildDescriptor*> out;
  for (const BuildDescriptor* b : AllBuilds()) {
    if (b != &kSelaRuzareraBuild) out.push_back(b);
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Libraries, TwinGunEnemyInits, ::testing::ValuesIn(CommonInitBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
