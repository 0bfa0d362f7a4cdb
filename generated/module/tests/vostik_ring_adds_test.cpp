// The two rings' adds in every library, at the load limit: the fourth
// character's modules add to ring B whatever the load word holds and refuse
// a ring C entry whenever the load word is above 14, also while the game
// block's hold word would let the other libraries' gate through; the other
// libraries refuse both at 15 and above only while the hold word is 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/tests/effect_pools_fixture.h"

namespace orvane::module {
namespace {

struct RingAddRow {
  const BuildDescriptor* build;
  bool fourth;  // the fourth character's adds
};

const std::vector<RingAddRow> kRingAddRows = {
    {&kSelaRuzareraBuild, false}, {&kSelaNormalBuild, false},  {&kTamoRuzareraBuild, false},
    {&kTamoNormalBuild, false},   {&kAmbrelRuzareraBuild, false}, {&kAmbrelNormalBuild, false},
    {&kVostikRuzareraBuild, true}, {&kVostikNormalBuild, true},
};

class VostikRingAdds : public EffectPoolsTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  VostikRingAdds() : EffectPoolsTest(*GetParam()), row_(LibraryRow(kRingAddRows, GetParam())) {
    Call(sym::ResetManagerB, stage_);
    Call(sym::ResetManagerD, stage_);
  }
  uint32_t AddB() { return Call<uint32_t>(sym::SpawnPooledEffect, 3u, 0x1234u); }
  uint32_t AddC() { return Call<uint32_t>(sym::SpawnParticle, 5u, 0x11u, 0x22u, 0x33u); }
  void Hold(uint32_t value) { GameBlock(Addr(sym::SceneContext)).sound_hold() = value; }

  const RingAddRow& row_;
};

TEST_P(VostikRingAdds, TheLoadLimitRefusesByTheLibrarysGate) {
  struct Case {
    uint32_t load, hold;
    bool common_refuses, fourth_refuses_c;
  } cases[] = {
      {14, 0, false, false},
      {15, 0, true, true},
      {15, 1, false, true},  // the hold word lets only the common gate through
      {0xFFFFFFFF, 0, false, false},  // the load word is signed
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.load);
    Call(sym::ResetManagerB, stage_);
    Call(sym::ResetManagerD, stage_);
    SetWord(sym::SpawnLoadWord, k.load);
    Hold(k.hold);
    const bool b_refused = AddB() == 0;
    const bool c_refused = AddC() == 0;
    EXPECT_EQ(b_refused, row_.fourth ? false : k.common_refuses);
    EXPECT_EQ(c_refused, row_.fourth ? k.fourth_refuses_c : k.common_refuses);
    // A refusal moves neither the cursor nor the count.
    EXPECT_EQ(WordAt(sym::ParticlePoolCount), c_refused ? 0u : 1u);
    EXPECT_EQ(WordAt(sym::ParticlePoolTake), c_refused ? 0u : 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, VostikRingAdds, ::testing::ValuesIn(AllBuilds()), BuildName);

// The fourth character's ring C entry: its fields, the origin words reused
// by a second add, a full ring and the cursor's wrap from 63 to 0.
class VostikRingCEntry : public EffectPoolsTest {
 protected:
  VostikRingCEntry() : EffectPoolsTest(kVostikNormalBuild) { Call(sym::ResetManagerD, stage_); }
  uint32_t AddC(uint32_t kind = 5) { return Call<uint32_t>(sym::SpawnParticle, kind, 0x11u, 0x22u, 0x33u); }
  uint32_t Entry(uint32_t k) { return Addr(sym::ParticlePoolRecords) + 52 * k; }
};

TEST_F(VostikRingCEntry, WritesItsFieldsAndWrapsTheCursorAfterAFullRing) {
  // Stale bytes of a former entry where the add writes.
  for (uint32_t offset = 0; offset < 52; ++offset) Poke<uint8_t>(Entry(0) + offset, 0xEE);
  SetSpawnPosition(Px(40), Px(-7));
  const uint32_t first = AddC(0x105);
  ASSERT_EQ(first, Entry(0));
  const struct {
    uint32_t offset, width, value;
  } fields[] = {
      {0, 1, 1},        {1, 1, 0},        {2, 1, 5},  {3, 1, 0},  {4, 1, 0},
      {12, 4, static_cast<uint32_t>(Px(40))}, {16, 4, static_cast<uint32_t>(Px(-7))},
      {20, 4, 0},       {24, 4, 0},       {28, 2, 0x11}, {30, 2, 0}, {32, 2, 0x22},
      {36, 2, 0},       {38, 2, 0x33},    {43, 1, 0xFF},
  };
  for (const auto& f : fields) {
    const uint32_t got = f.width == 1   ? Peek<uint8_t>(first + f.offset)
                         : f.width == 2 ? Peek<uint16_t>(first + f.offset)
                                        : Peek<uint32_t>(first + f.offset);
    EXPECT_EQ(got, f.value) << "+" << f.offset;
  }
  // The origin words are read again: a second add lands at the same place.
  const uint32_t second = AddC();
  EXPECT_EQ(Peek<uint32_t>(second + 12), Peek<uint32_t>(first + 12));
  EXPECT_EQ(Peek<uint32_t>(second + 16), Peek<uint32_t>(first + 16));

  for (uint32_t k = 2; k < 64; ++k) ASSERT_EQ(AddC(), Entry(k));
  EXPECT_EQ(WordAt(sym::ParticlePoolTake), 0u);
  EXPECT_EQ(AddC(), 0u);
  EXPECT_EQ(WordAt(sym::ParticlePoolCount), 64u);
}

}  // namespace
}  // namespace orvane::module
