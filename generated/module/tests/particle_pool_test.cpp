// The particle pool: the spawn over each library's record layout and under
// the load limit, the setters and kind table reads, which libraries
// register which routines, and the update's motion, clipping and release.
#include <gtest/gtest.h>

#include <vector>

#include "generated/module/tests/layer_sprites_fixture.h"

namespace orvane::module {
namespace {

class ParticlePoolTest : public EffectDrawTest {
 protected:
  explicit ParticlePoolTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EffectDrawTest(build) {
    FillKindTable(sym::ParticleKindTable, 15);
    Call(sym::ResetManagerD, stage_);
  }
  uint32_t Record(uint32_t k) { return Addr(sym::ParticlePoolRecords) + Build().particle_record_size * k; }
  uint32_t Spawn(uint32_t kind = 0, uint32_t parameter = 0, uint32_t angle = 0, uint32_t spread = 0) {
    return Call<uint32_t>(sym::SpawnParticle, kind, parameter, angle, spread);
  }
  uint32_t Count() { return WordAt(sym::ParticlePoolCount); }
  // The load-limit word of the scene's stage block.
  void SetLimitHold(uint32_t value) { Poke<uint32_t>(Addr(sym::SceneContext) + 316 - Build().late_words_shift, value); }
};

class ParticlePoolByLibraryTest : public ParticlePoolTest,
                                  public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ParticlePoolByLibraryTest() : ParticlePoolTest(*GetParam()) {}
  bool OwnSpawn() const { return GetParam()->particle_spawn == ParticleSpawnVersion::kOwn; }
};

// Every library steps the pool: the base library with the base walk, the
// seven others with the common walk over their own pool (passing over
// records their first-frame routine frees). Every library spawns, the
// fourth character's under a load limit of its own.
TEST_P(ParticlePoolByLibraryTest, RegistersTheCommonRoutinesWhereTheLibraryUsesThem) {
  EXPECT_EQ(GetParam()->particle_update == ParticleUpdateVersion::kPassOverCleared,
            GetParam() != &kSelaRuzareraBuild);
  for (CodeSymbol routine : {sym::UpdateParticles, sym::SpawnParticle, sym::ResetManagerD, sym::SetParticleVelocity, sym::SetParticleAnchor,
                             sym::GetParticleStartRoutine, sym::GetParticleStepRoutine}) {
    EXPECT_NE(ThisImage().RoutineOf(routine), nullptr);
  }
  // Only the longer record has a flag word to set.
  EXPECT_EQ(ThisImage().RoutineOf(sym::SetEffectFlagWord) != nullptr, GetParam() == &kSelaNormalBuild);
}

// A particle that its first-frame routine frees: the base walk goes on to
// move and step it; the common walk, which every other library runs,
// passes over it.
TEST_P(ParticlePoolByLibraryTest, EveryLibrarysUpdateStartsAndStepsAParticle) {
  SetSpawnPosition(Px(50), Px(60));
  const uint32_t p = Spawn();
  ASSERT_NE(p, 0u);
  Call(sym::UpdateParticles);
  EXPECT_EQ(started_, std::vector<uint32_t>{p});
  EXPECT_EQ(stepped_, std::vector<uint32_t>{p});
  EXPECT_EQ(Count(), 1u);

  const uint32_t freed = Spawn(1);
  ASSERT_NE(freed, 0u);
  SetKindRow(sym::ParticleKindTable, 1, NewRoutine([this](PPCContext& c, uint8_t*) {
               Poke<uint8_t>(static_cast<uint32_t>(c.r3), 0);
               c.r3 = 1;
             }),
             step_);
  stepped_.clear();
  Call(sym::UpdateParticles);
  const bool base = GetParam() == &kSelaRuzareraBuild;
  const std::vector<uint32_t> stepped = base ? std::vector<uint32_t>{p, freed} : std::vector<uint32_t>{p};
  EXPECT_EQ(stepped_, stepped);
}

TEST_P(ParticlePoolByLibraryTest, FillsTheLibrarysLayoutAndKeepsTheRestOfTheRecord) {
  if (OwnSpawn()) GTEST_SKIP() << "the library spawns with its own routine";
  const uint32_t size = GetParam() == &kSelaNormalBuild ? 56 : 52;
  const uint32_t capacity = GetParam() == &kSelaNormalBuild ? 512 : 64;
  EXPECT_EQ(Record(1) - Record(0), size);
  for (uint32_t b = 0; b < size; ++b) Poke<uint8_t>(Record(0) + b, 0xEE);
  SetSpawnPosition(Px(12), Px(34));
  ASSERT_EQ(Spawn(0x105, 0x12345, 0x10203, 0x1FFFE), Record(0));
  const uint32_t p = Record(0);
  EXPECT_EQ(Peek<uint8_t>(p), 1u);
  EXPECT_EQ(Peek<uint8_t>(p + 1), 0u);
  EXPECT_EQ(Peek<uint8_t>(p + 2), 5u);
  EXPECT_EQ(Peek<uint8_t>(p + 3), 0u);
  EXPECT_EQ(Peek<uint8_t>(p + 4), 0u);
  EXPECT_EQ(Peek<uint8_t>(p + 5), 0xEEu);
  EXPECT_EQ(Peek<uint32_t>(p + 8), 0xEEEEEEEEu);
  EXPECT_EQ(Peek<int32_t>(p + 12), Px(12));
  EXPECT_EQ(Peek<int32_t>(p + 16), Px(34));
  EXPECT_EQ(Peek<uint32_t>(p + 20), 0u);
  EXPECT_EQ(Peek<uint32_t>(p + 24), 0u);
  EXPECT_EQ(Peek<uint16_t>(p + 28), 0x2345u);
  EXPECT_EQ(Peek<uint16_t>(p + TailOffset(30)), 0u);
  EXPECT_EQ(Peek<uint16_t>(p + TailOffset(32)), 0x0203u);
  EXPECT_EQ(Peek<uint16_t>(p + TailOffset(34)), 0xEEEEu);
  EXPECT_EQ(Peek<uint16_t>(p + TailOffset(36)), 0u);
  EXPECT_EQ(Peek<int16_t>(p + TailOffset(38)), -2);
  EXPECT_EQ(Peek<uint8_t>(p + TailOffset(40)), 0xEEu);
  EXPECT_EQ(Peek<int8_t>(p + TailOffset(43)), -1);
  if (GetParam() == &kSelaNormalBuild) {
    EXPECT_EQ(Peek<uint16_t>(p + 30), 0xEEEEu);
    EXPECT_EQ(Peek<uint32_t>(p + 32), 0xEEEEEEEEu);  // the flag word is not cleared
  }
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(Spawn(), Record(1));
  for (uint32_t k = 2; k < capacity; ++k) ASSERT_EQ(Spawn(), Record(k));
  EXPECT_EQ(Spawn(), 0u);
}

// While the stage block's hold word is 0 a load word of 15 or more refuses
// every spawn, even into an empty pool.
TEST_P(ParticlePoolByLibraryTest, RefusesSpawnsUnderTheLoadLimit) {
  if (OwnSpawn()) GTEST_SKIP() << "the library spawns with its own routine";
  struct Case {
    uint32_t hold;
    uint32_t load;
    bool refused;
  };
  for (const Case& k : {Case{0, 15, true}, Case{0, 0x80000000, false}, Case{0, 14, false}, Case{1, 15, false}}) {
    SCOPED_TRACE(testing::Message() << k.hold << " " << k.load);
    Call(sym::ResetManagerD, stage_);
    SetLimitHold(k.hold);
    SetWord(sym::SpawnLoadWord, k.load);
    EXPECT_EQ(Spawn() == 0, k.refused);
    EXPECT_EQ(Count(), k.refused ? 0u : 1u);
  }
}

TEST_P(ParticlePoolByLibraryTest, SetsAGivenRecordsVelocityAndAnchor) {
  const uint32_t p = Record(3);
  EXPECT_EQ(Call<uint32_t>(sym::SetParticleVelocity, 0u, 5u, 10u), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::SetParticleAnchor, 0u, 2u), 0u);
  Poke<uint8_t>(p, 1);
  EXPECT_EQ(Call<uint32_t>(sym::SetParticleVelocity, p, -3, 0x10200u), 1u);
  EXPECT_EQ(Peek<int32_t>(p + 24), -3 * Sine(128 + 0x200 % 512));
  EXPECT_EQ(Peek<int32_t>(p + 20), -3 * Sine(0));
  EXPECT_EQ(Peek<uint16_t>(p + TailOffset(30)), 0xFFFDu);
  EXPECT_EQ(Peek<uint16_t>(p + TailOffset(32)), 0x0200u);
  EXPECT_EQ(Peek<uint8_t>(p), 5u);
  EXPECT_EQ(Call<uint32_t>(sym::SetParticleAnchor, p, 0x102u), 1u);
  EXPECT_EQ(Peek<int8_t>(p + TailOffset(43)), 2);
  if (GetParam() == &kSelaNormalBuild) {
    Poke<uint32_t>(p + 28, 0x11112222);
    Poke<uint32_t>(p + 36, 0x33334444);
    EXPECT_EQ(Call<uint32_t>(sym::SetEffectFlagWord, 0u, 0x802010u), 0u);
    EXPECT_EQ(Call<uint32_t>(sym::SetEffectFlagWord, p, 0x80201001u), 1u);
    EXPECT_EQ(Peek<uint32_t>(p + 32), 0x80201001u);
    EXPECT_EQ(Peek<uint32_t>(p + 28), 0x11112222u);
    EXPECT_EQ(Peek<uint32_t>(p + 36), 0x33334444u);
  }
}

TEST_P(ParticlePoolByLibraryTest, ReadsTheKindTablesRoutines) {
  SetKindRow(sym::ParticleKindTable, 7, 0x11111111, 0x22222222);
  EXPECT_EQ(Call<uint32_t>(sym::GetParticleStartRoutine, 7u), 0x11111111u);
  EXPECT_EQ(Call<uint32_t>(sym::GetParticleStepRoutine, 7u), 0x22222222u);
}

TEST_P(ParticlePoolByLibraryTest, ResetClearsOnlyTheInUseAndKindBytes) {
  if (OwnSpawn()) GTEST_SKIP() << "the library spawns with its own routine";
  const uint32_t p = Spawn(3, 9);
  Call(sym::ResetManagerD, stage_);
  EXPECT_EQ(Peek<uint8_t>(p), 0u);
  EXPECT_EQ(Peek<uint8_t>(p + 2), 0u);
  EXPECT_EQ(Peek<uint16_t>(p + 28), 9u);
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(WordAt(sym::ParticlePoolTake), 0u);
  EXPECT_EQ(WordAt(sym::ParticlePoolGive), 0u);
  EXPECT_EQ(WordAt(sym::ParticlePoolStage), stage_);
  EXPECT_EQ(Spawn(), Record(0));
}

INSTANTIATE_TEST_SUITE_P(Libraries, ParticlePoolByLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The update in the base library.
class ParticleUpdateTest : public ParticlePoolTest {
 protected:
  uint32_t SpawnAt(int32_t x, int32_t y) {
    SetSpawnPosition(x, y);
    return Spawn();
  }
  void Update() { Call(sym::UpdateParticles); }
  int32_t X(uint32_t p) { return Peek<int32_t>(p + 12); }
  int32_t Y(uint32_t p) { return Peek<int32_t>(p + 16); }
};

TEST_F(ParticleUpdateTest, MovesByVelocityDriftAndAnchor) {
  Poke<int32_t>(stage_ + 212, 7);
  Poke<int32_t>(stage_ + 216, 1000);
  Poke<int32_t>(stage_ + 272 + 8 * 2, 30);
  Poke<int32_t>(stage_ + 276 + 8 * 2, -40);
  const uint32_t anchored = SpawnAt(Px(50), Px(60));
  const uint32_t free = SpawnAt(Px(80), Px(90));
  Call(sym::SetParticleAnchor, anchored, 2u);
  Poke<int32_t>(anchored + 20, 100);
  Poke<int32_t>(anchored + 24, -200);
  // Word +88 of the stage block chooses the drift: +212 when not 0.
  Update();
  EXPECT_EQ(X(anchored), Px(50) - 30 + 100 + 1000);
  EXPECT_EQ(Y(anchored), Px(60) + 40 - 200);
  EXPECT_EQ(X(free), Px(80) + 1000);
  Poke<uint32_t>(stage_ + 88, 1);
  Update();
  EXPECT_EQ(X(free), Px(80) + 1007);
  EXPECT_EQ(Y(free), Px(90));
  EXPECT_EQ(started_, (std::vector<uint32_t>{anchored, free}));
  EXPECT_EQ(stepped_, (std::vector<uint32_t>{anchored, free, anchored, free}));
  EXPECT_EQ(Peek<uint8_t>(anchored + 1), 1u);
  EXPECT_EQ(WordAt(sym::FrameTallies, 6), 2u);
}

// A particle on the field's edge stays; one past it goes without its
// per-frame routine, but after its first-frame routine.
TEST_F(ParticleUpdateTest, ClipsAtTheFieldsEdgesAfterTheFirstFrameRoutine) {
  struct Case {
    int32_t x, y;
    bool kept;
  };
  const Case cases[] = {
      {0xF00000, 0, true},   {0xF00001, 0, false}, {0, 0x1400000, true},
      {0, 0x1400001, false}, {-1, Px(5), false},   {Px(5), -1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.x << "," << k.y);
    Call(sym::ResetManagerD, stage_);
    started_.clear();
    stepped_.clear();
    const uint32_t p = SpawnAt(k.x, k.y);
    Update();
    EXPECT_EQ(started_, std::vector<uint32_t>{p});
    EXPECT_EQ(stepped_.size(), k.kept ? 1u : 0u);
    EXPECT_EQ(Peek<uint8_t>(p) != 0, k.kept);
    EXPECT_EQ(Count(), k.kept ? 1u : 0u);
  }
}

TEST_F(ParticleUpdateTest, DoesNothingButCopyTheCountWhenEmpty) {
  SetWord(sym::FrameTallies, 9, 6);
  Update();
  EXPECT_EQ(WordAt(sym::FrameTallies, 6), 0u);
  EXPECT_TRUE(started_.empty());
  EXPECT_TRUE(stepped_.empty());
}

}  // namespace
}  // namespace orvane::module
