// The four-part unit's end: the defeat task with its part throws, the
// wreck task with its final blast, the three throwers, and the whole chain
// from the defeat's start to the unit's removal on the real task manager.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/composites/quad_unit.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/defeat_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kPx = 0x10000;
constexpr uint32_t kHitWord = 0x51, kHitter = 0x52, kFree0 = 0x61, kFree1 = 0x62;
constexpr int32_t kUnitX = 100 * kPx, kUnitY = 90 * kPx;
constexpr int32_t kDrawOrder = 20, kDrawOffset = 7;  // the base layer 27
constexpr int32_t kScroll = 2;

// A piece table entry: type 30 + i, value 0x7770000 + i, offset (i, 2i)
// pixels, speed 10 + i, direction step i, look 6, spark type 50 + i and
// `sparks` sparks.
void FillPieces(uint32_t table, uint32_t count, int32_t sparks) {
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t n = static_cast<int32_t>(i);
    const int32_t w[9] = {30 + n, 0x7770000 + n, n * kPx, 2 * n * kPx, 10 + n, n, 6, 50 + n, sparks};
    for (uint32_t k = 0; k < 9; ++k) gp<be<int32_t>>(table + 36 * i + 4 * k)[0] = w[k];
  }
}

class QuadUnitEndTest : public DefeatTest {
 protected:
  explicit QuadUnitEndTest(const BuildDescriptor& build = kSelaRuzareraBuild) : DefeatTest(build) {
    Poke<uint32_t>(work_ + offsetof(UnitCCoreWork, object), owner_);
    Poke<uint32_t>(work_ + offsetof(UnitCCoreWork, task_manager), manager_);
    Poke<int32_t>(work_ + offsetof(UnitCCoreWork, x), kUnitX);
    Poke<int32_t>(work_ + offsetof(UnitCCoreWork, y), kUnitY);
    Poke<int32_t>(work_ + offsetof(UnitCCoreWork, layer), kScroll);
    Poke<int32_t>(work_ + offsetof(UnitCCoreWork, speed), 5);
    Poke<uint32_t>(work_ + offsetof(UnitCCoreWork, hitter_word), kHitWord);
    Poke<uint32_t>(work_ + offsetof(UnitCCoreWork, hitter), kHitter);
    Poke<uint32_t>(work_ + offsetof(UnitCCoreWork, tint), 0x123456);
    for (uint32_t k = 0; k < UnitCCoreWork::kBreakParts; ++k) {
      Poke<int32_t>(BreakPoint(k), (200 + 10 * static_cast<int32_t>(k)) * kPx);
      Poke<int32_t>(BreakPoint(k) + 4, (300 + 10 * static_cast<int32_t>(k)) * kPx);
    }
    Poke<int32_t>(owner_ + offsetof(ObjectRecord, draw_order), kDrawOrder);
    Poke<int32_t>(owner_ + offsetof(ObjectRecord, draw_order_offset), kDrawOffset);
    Poke<uint32_t>(owner_ + offsetof(ObjectRecord, free_words), kFree0);
    Poke<uint32_t>(owner_ + offsetof(ObjectRecord, free_words) + 4, kFree1);
    Poke<uint32_t>(owner_ + offsetof(ObjectRecord, script_running), 1);

    FillPieces(Addr(sym::QuadPartBodyWreckPiecesA), 6, 1);
    FillPieces(Addr(sym::QuadPartBodyWreckPiecesB), 6, 0);
    FillPieces(Addr(sym::QuadPartPartWreckPieces), 5, 2);
    FillPieces(Addr(sym::QuadPartClosingWreckPieces), 12, 1);
    FillBlast(0);
    SetWord(sym::G2CFlashSceneValue, 0x4321);
    HoldEndFlag(Guest()) = 1;
    SetWord(sym::SpawnVetoWord, 2);
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = draw_; });
    for (CodeSymbol s : {sym::StopMirroredDraw, sym::SetObjectTargetTwoWords, sym::QuadPartDefeatMotion})
      RegisterRoutine(ThisImage(), s);
  }

  uint32_t BreakPoint(uint32_t k) const { return work_ + UnitCCoreWork::kBreakPartsOffset + 48 * k; }
  uint32_t Gone(uint32_t k) const { return BreakPoint(k) + 28; }
  int32_t Work(uint32_t offset) { return Peek<int32_t>(work_ + offset); }
  // Blast entry i: type 70 + i, value 0x55550000 + i, offset (-i, i)
  // pixels, speed 3 + i, direction i, look 3 i - 7 (a negative one among
  // them), spark type 90 + i, spark count i % 4 - 1 (-1, 0, 1, 2), mark i.
  void FillBlast(int32_t sparks_shift) {
    for (uint32_t i = 0; i < 41; ++i) {
      const int32_t n = static_cast<int32_t>(i);
      const int32_t w[10] = {70 + n, 0x55550000 + n, -n * kPx, n * kPx, 3 + n, n, 3 * n - 7, 90 + n,
                             n % 4 - 1 + sparks_shift, n};
      for (uint32_t k = 0; k < 10; ++k) SetWord(sym::QuadPartWreckBlast, static_cast<uint32_t>(w[k]), 10 * i + k);
    }
  }
  uint32_t StartDefeat() { return Call<uint32_t>(sym::StartTask5, manager_, Addr(sym::StartQuadPartDefeat), 0u); }
  // The frames on which the spawners handed out pieces of `kind`.
  std::vector<int> FramesOf(uint32_t kind) {
    std::vector<int> out;
    for (const Spawned& s : fragments_)
      if (s.kind == kind) out.push_back(s.frame);
    return out;
  }

  uint32_t draw_ = 0;
};

// ---- the starters ----------------------------------------------------------------

TEST_F(QuadUnitEndTest, DefeatStarterHalvesTheModeWordAndClearsItsBlock) {
  struct Case {
    int32_t mode, halved;
  } cases[] = {{5, 2}, {4, 2}, {-5, -2}, {0, 0}};
  for (const Case& k : cases) {
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    Poke<int32_t>(work_ + offsetof(UnitCCoreWork, speed), k.mode);
    // A soiled block, as the heap hands blocks out.
    const uint32_t hog = Call<uint32_t>(sym::StartTask5, manager_, Addr(sym::GuestReturnOne), 0u);
    const uint32_t soiled = Call<uint32_t>(sym::AllocTaskMemory5, manager_, hog, 40u);
    for (uint32_t i = 0; i < 10; ++i) Poke<uint32_t>(soiled + 4 * i, 0xDEADBEEF);
    Call<uint32_t>(sym::KillTask5, manager_, hog);
    StartDefeat();
    Step();
    EXPECT_EQ(Work(offsetof(UnitCCoreWork, speed)), k.halved) << k.mode;
    EXPECT_EQ(Pool5Routines(), std::vector<uint32_t>{Addr(sym::QuadPartDefeatTask)});
    const gp<QuadPartDefeatRecord> r = BlockOf<QuadPartDefeatRecord>(sym::QuadPartDefeatTask);
    ASSERT_TRUE(r);
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(Peek<uint32_t>(r.address() + 4 * i), 0u) << i;
  }
}

TEST_F(QuadUnitEndTest, WreckStarterPreparesTheUnit) {
  struct Case {
    int32_t mode, after;
  } cases[] = {{2, 1}, {1, 1}, {0, 0}, {-3, -3}};
  for (const Case& k : cases) {
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    Poke<int32_t>(work_ + offsetof(UnitCCoreWork, speed), k.mode);
    HoldEndFlag(Guest()) = 1;
    Call<uint32_t>(sym::StartTask5, manager_, Addr(sym::StartQuadPartWreck), 0u);
    Step();
    EXPECT_EQ(Work(offsetof(UnitCCoreWork, speed)), k.after) << k.mode;
    EXPECT_EQ(Work(offsetof(UnitCCoreWork, brightness)), 128);
    EXPECT_EQ(Peek<uint32_t>(owner_ + offsetof(ObjectRecord, script_running)), 0u);
    EXPECT_EQ(HoldEndFlag(Guest()).get(), 0u);
    const gp<QuadPartWreckRecord> r = BlockOf<QuadPartWreckRecord>(sym::QuadPartWreckTask);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->state.get(), 2);
    EXPECT_EQ(r->countdown.get(), 16);
    for (uint32_t i = 1; i < 10; ++i)
      if (i != 6) {
        EXPECT_EQ(Peek<uint32_t>(r.address() + 4 * i), 0u) << i;
      }
  }
}

// Without task memory neither starter writes anything: its task ends.
TEST_F(QuadUnitEndTest, StartersWithoutTaskMemoryEndTheirTask) {
  RegisterRoutine(ThisImage(), sym::AllocTaskMemory5, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  for (CodeSymbol starter : {sym::StartQuadPartDefeat, sym::StartQuadPartWreck}) {
    Call<uint32_t>(sym::StartTask5, manager_, Addr(starter), 0u);
    Step();
    EXPECT_TRUE(Pool5Routines().empty());
    EXPECT_EQ(Work(offsetof(UnitCCoreWork, speed)), 5);
    EXPECT_EQ(Work(offsetof(UnitCCoreWork, brightness)), 0);
    EXPECT_EQ(HoldEndFlag(Guest()).get(), 1u);
  }
}

// ---- the defeat ------------------------------------------------------------------

// The parts go on the frames their countdowns give, in the order B, A, D, C
// (the least draws) and with the greatest draws 4 frames later each.
TEST_F(QuadUnitEndTest, PartsGoOnTheirCountdowns) {
  for (uint32_t draw : {0u, 4u}) {
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    tasks_.clear();
    draw_ = draw;
    frame_ = 0;
    StartDefeat();
    Step();  // the starter
    Step();  // defeat state 0
    const int start = frame_;
    EXPECT_EQ(Work(offsetof(UnitCCoreWork, push_speed)), 48);
    EXPECT_EQ(static_cast<uint32_t>(Work(offsetof(UnitCCoreWork, push_angle))), (draw - 5) & 511);
    for (int i = 0; i < 60; ++i) {
      SoilStack();  // the end tasks' parameter blocks must not carry it
      Step();
    }
    const auto ends = [&](CodeSymbol s) { return TasksOf(s); };
    const std::vector<Started> outer = ends(sym::QuadPartOuterEndTask), inner = ends(sym::QuadPartInnerEndTask);
    ASSERT_EQ(outer.size(), 2u);
    ASSERT_EQ(inner.size(), 2u);
    const int d = static_cast<int>(draw);
    EXPECT_EQ(outer[0].frame - start, 4 + d);  // B, part 6
    EXPECT_EQ(outer[0].words[0], 6u);
    EXPECT_EQ(outer[1].frame - start, 10 + d);  // A, part 5
    EXPECT_EQ(outer[1].words[0], 5u);
    EXPECT_EQ(inner[0].frame - start, 28 + d);  // D, part 4
    EXPECT_EQ(inner[0].words[0], 4u);
    EXPECT_EQ(inner[1].frame - start, 40 + d);  // C, part 3
    EXPECT_EQ(inner[1].words[0], 3u);
    for (const Started& t : tasks_) EXPECT_EQ(t.words, (std::vector<uint32_t>{t.words[0], 0, 0, 0}));
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<int32_t>(Gone(k)), 1) << k;
  }
}

// Each part throws five pieces from its point with its index, and C and D
// sound as they go.
TEST_F(QuadUnitEndTest, EachPartThrowsFromItsPoint) {
  StartDefeat();
  for (int i = 0; i < 50; ++i) Step();
  struct Part {
    uint32_t break_part;
    uint32_t index;
  } parts[] = {{3, 2}, {2, 3}, {1, 0}, {0, 1}};  // B, A, D, C in the order they go
  std::vector<Spawned> mains;
  std::vector<uint32_t> marks;
  for (const Spawned& s : fragments_)
    if (s.kind >= 30 && s.kind < 35 && s.layer == static_cast<uint32_t>(kDrawOrder + kDrawOffset + 4)) {
      mains.push_back(s);
      marks.push_back(Peek<uint32_t>(s.record + 148));
    }
  ASSERT_EQ(mains.size(), 20u);
  for (uint32_t p = 0; p < 4; ++p) {
    for (uint32_t i = 0; i < 5; ++i) {
      const Spawned& s = mains[5 * p + i];
      EXPECT_EQ(s.x, Peek<int32_t>(BreakPoint(parts[p].break_part)) + static_cast<int32_t>(i) * kPx);
      EXPECT_EQ(marks[5 * p + i], parts[p].index);
    }
  }
  const auto sounds = Sounds();
  ASSERT_EQ(sounds.size(), 3u);
  EXPECT_EQ(sounds[0], (std::vector<uint32_t>{5, 92, 70, 34}));
  EXPECT_EQ(sounds[1], (std::vector<uint32_t>{5, 91, 60, 33}));  // D
  EXPECT_EQ(sounds[2], (std::vector<uint32_t>{5, 94, 60, 33}));  // C
}

// A defeat that finds the 5-pool full when the wreck is due ends all the
// same: no wreck starts, not even once there is room, and the unit stays on
// the field without removal.
TEST_F(QuadUnitEndTest, DefeatEndsWithoutTheWreckWhenThePoolIsFull) {
  StartDefeat();
  std::vector<uint32_t> hogs;
  for (int i = 0; i < 4; ++i) hogs.push_back(Call<uint32_t>(sym::StartTask5, manager_, Addr(sym::GuestReturnOne), 0u));
  for (int i = 0; i < 100; ++i) Step();
  EXPECT_FALSE(BlockOf<QuadPartDefeatRecord>(sym::QuadPartDefeatTask));
  Call<uint32_t>(sym::KillTask5, manager_, hogs[0]);
  for (int i = 0; i < 200; ++i) Step();
  const auto routines = Pool5Routines();
  EXPECT_EQ(std::count(routines.begin(), routines.end(), Addr(sym::StartQuadPartWreck)) +
                std::count(routines.begin(), routines.end(), Addr(sym::QuadPartWreckTask)),
            0);
  EXPECT_TRUE(CallsOf(sym::EnlistObject).empty());
  EXPECT_EQ(Peek<uint32_t>(owner_ + 112), 0u);
}

// ---- the whole end, on the real task manager ----------------------------------

TEST_F(QuadUnitEndTest, DefeatToRemoval) {
  draw_ = 0;  // the least countdowns: the last part goes 40 frames after the defeat's first
  StartDefeat();
  std::vector<uint32_t> tints;
  std::vector<int32_t> alphas;
  std::vector<uint32_t> switch_word;
  int asked = 0, started = 0, blast = 0, enlisted = 0;
  for (int i = 0; i < 400 && enlisted == 0; ++i) {
    Step();
    tints.push_back(static_cast<uint32_t>(Work(offsetof(UnitCCoreWork, tint))));
    alphas.push_back(Work(offsetof(UnitCCoreWork, flash_alpha)));
    switch_word.push_back(GameBlock::Fixed(Guest()).segment_entry_present().get());
    const auto pool = Pool5Routines();
    const bool wreck = std::count(pool.begin(), pool.end(), Addr(sym::QuadPartWreckTask)) != 0;
    if (asked == 0 && (wreck || std::count(pool.begin(), pool.end(), Addr(sym::StartQuadPartWreck)) != 0))
      asked = frame_;
    if (started == 0 && wreck) started = frame_;
    if (blast == 0 && WordAt(sym::CameraTableState, 0) == 4) blast = frame_;
    if (Peek<uint32_t>(owner_ + 112) != 0) enlisted = frame_;
  }
  // Frame 1 the defeat's starter, 2 its first frame, 42 the last part
  // (C), 43 its state 2, 59 the wreck is asked for; then 16 frames of wait
  // and 8 of whitening after the wreck's starter, the blast on the second
  // frame after, and the removal 97 frames on.
  EXPECT_EQ(TasksOf(sym::QuadPartInnerEndTask).back().frame, 42);
  EXPECT_EQ(asked, 59);
  ASSERT_GE(started, asked);
  EXPECT_EQ(blast, started + 26);
  EXPECT_EQ(enlisted, blast + 97);
  EXPECT_EQ(tints[started - 1], 0x123456u);  // the starter leaves the colour alone
  for (int f = started + 1; f <= started + 16; ++f) EXPECT_EQ(tints[f - 1], 0x808080u) << f;
  for (int f = started + 17; f <= started + 23; ++f) {
    const uint32_t level = 128 + 16 * static_cast<uint32_t>(f - started - 16);
    EXPECT_EQ(tints[f - 1], level * 0x010101u) << f;
  }
  EXPECT_EQ(tints[started + 24 - 1], 0xFFFFFFu);
  EXPECT_EQ(tints.back(), 0xFFFFFFu);
  EXPECT_EQ(alphas[blast - 1], 192);
  for (int f = blast + 1; f <= blast + 64; ++f) EXPECT_EQ(alphas[f - 1], 192 - 3 * (f - blast)) << f;
  EXPECT_EQ(alphas[blast + 64], 0);
  EXPECT_EQ(alphas.back(), 0);
  // The flash word is 1 from the blast and goes for the last 16 frames.
  EXPECT_EQ(switch_word[blast - 1], 1u);
  EXPECT_EQ(switch_word[enlisted - 17], 1u);  // 17 frames before the removal
  EXPECT_EQ(switch_word[enlisted - 16], 0u);
  EXPECT_EQ(GameBlock::Fixed(Guest()).segment_entry_word().get(), 1u);
  EXPECT_EQ(GameBlock::Fixed(Guest()).meter_reload().get(), 0u);
  EXPECT_EQ(WordAt(sym::CameraTableState, 0), 4u);
  EXPECT_EQ(WordAt(sym::CameraTableState, 1), 0u);
  EXPECT_EQ(WordAt(sym::CameraTableState, 4), 0x4321u);
  EXPECT_EQ(WordAt(sym::SpawnVetoWord), 0u);
  EXPECT_EQ(ArgumentsOf(sym::StopMirroredDraw, 1), (std::vector<std::vector<uint32_t>>{{manager_}}));
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  // The wreck is never ended: it keeps returning 0.
  const gp<QuadPartWreckRecord> wreck = BlockOf<QuadPartWreckRecord>(sym::QuadPartWreckTask);
  ASSERT_TRUE(wreck);
  GuestContext c = Guest();
  EXPECT_EQ(c.Call<uint32_t>(sym::QuadPartWreckTask, owner_, manager_, Manager()->pool5[0].handle.get(), 0u), 0u);
}

// The final blast: 41 pieces in the table's order with twice their spark
// counts of sparks, every piece linked to the hit.
TEST_F(QuadUnitEndTest, FinalBlastPieces) {
  Call<uint32_t>(sym::StartTask5, manager_, Addr(sym::StartQuadPartWreck), 0u);
  for (int i = 0; i < 27; ++i) Step();
  const int32_t layer = kDrawOrder + kDrawOffset + 5;
  std::vector<Spawned> blast;
  for (const Spawned& s : fragments_)
    if (s.kind >= 70 && s.kind < 111) blast.push_back(s);
  ASSERT_EQ(blast.size(), 41u);
  const auto velocities = ArgumentsOf(sym::SetVelocityFromAngle, 3);
  ASSERT_EQ(velocities.size(), 41u);
  std::vector<uint32_t> spark_kinds;
  for (const Spawned& s : smalls_) spark_kinds.push_back(s.kind);
  std::vector<uint32_t> expected_sparks;
  for (int32_t i = 0; i < 41; ++i) {
    const Spawned& s = blast[static_cast<size_t>(i)];
    EXPECT_EQ(s.kind, static_cast<uint32_t>(70 + i));
    EXPECT_EQ(s.layer, static_cast<uint32_t>(layer));
    EXPECT_EQ(s.x, kUnitX - i * kPx);
    EXPECT_EQ(s.y, kUnitY + i * kPx);
    EXPECT_EQ(velocities[static_cast<size_t>(i)], (std::vector<uint32_t>{s.record, 3u + i, 8u * i}));
    EXPECT_EQ(Peek<int32_t>(s.record + 112), (3 * i - 7) / 3) << i;  // toward zero: -7 gives -2
    EXPECT_EQ(Peek<uint32_t>(s.record + 144), static_cast<uint32_t>(kScroll));
    EXPECT_EQ(Peek<int32_t>(s.record + 140), 112);
    EXPECT_EQ(Peek<uint32_t>(s.record + 148), static_cast<uint32_t>(i));
    EXPECT_EQ(Peek<uint32_t>(s.record + 100), static_cast<uint32_t>(i));  // the low half only
    for (int32_t k = 0; k < 2 * (i % 4 - 1); ++k) expected_sparks.push_back(90 + i);
  }
  // The closing throw's sparks (type 50 + i) come after the blast's.
  spark_kinds.resize(expected_sparks.size());
  EXPECT_EQ(spark_kinds, expected_sparks);
  for (size_t k = 0; k < expected_sparks.size(); ++k) EXPECT_EQ(smalls_[k].layer, static_cast<uint32_t>(layer + 1));
  // 41 blast pieces and 24 closing pieces, each linked with all five words.
  const auto links = ArgumentsOf(sym::SetObjectTarget, 6);
  ASSERT_EQ(links.size(), 41u + 24u);
  EXPECT_EQ(links[0], (std::vector<uint32_t>{blast[0].record, DefeatTest::kClassWord, kHitWord, kHitter, kFree0,
                                             kFree1}));
  EXPECT_EQ(Sounds(), (std::vector<std::vector<uint32_t>>{{5, 97, 70, 37}, {6, 100, 110, 50}}));
}

// The big explosion comes only for a unit whose beating hit had no chain
// word.
TEST_F(QuadUnitEndTest, BlastEffectOnlyWithoutHitWord) {
  for (uint32_t hit_word : {0u, kHitWord}) {
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    effects_.clear();
    Poke<uint32_t>(work_ + offsetof(UnitCCoreWork, hitter_word), hit_word);
    Call<uint32_t>(sym::StartTask5, manager_, Addr(sym::StartQuadPartWreck), 0u);
    for (int i = 0; i < 27; ++i) Step();
    if (hit_word != 0) {
      EXPECT_TRUE(effects_.empty());
      continue;
    }
    ASSERT_EQ(effects_.size(), 1u);
    EXPECT_EQ(effects_[0].kind, 0u);
    EXPECT_EQ(effects_[0].layer, 140u);
    EXPECT_EQ(effects_[0].x, kUnitX);
    EXPECT_EQ(effects_[0].y, kUnitY);
    EXPECT_EQ(effects_[0].layer_word, 140u);
  }
}

// ---- the throwers ----------------------------------------------------------------

struct ThrowerCase {
  const char* name;
  uint32_t entries;
  uint32_t steps_per_entry;
  int32_t small_speed, main_alpha, small_alpha;
  bool marks_part, small_look;
};

class QuadUnitThrowerTest : public QuadUnitEndTest {
 protected:
  void Throw(const ThrowerCase& k, uint32_t point, int32_t layer, int32_t part) {
    GuestContext c = Guest();
    const std::string name = k.name;
    if (name == "part") {
      c.Call(sym::ThrowPartWreckPieces, work_, point, layer, kScroll, part);
    } else if (name == "body") {
      c.Call(sym::ThrowBodyWreckPieces, work_, Addr(sym::QuadPartBodyWreckPiecesA), point, layer, kScroll);
    } else {
      c.Call(sym::ThrowClosingWreckPieces, work_, point, layer, kScroll);
    }
  }
};

// The members against the shared loop: how far each steps the seed, the
// small piece's speed and alpha, which pieces keep the part index, and the
// layers of the main piece (the given one), the small piece (one higher)
// and the sparks (the given one again).
TEST_F(QuadUnitThrowerTest, MembersOfTheSharedLoop) {
  const ThrowerCase cases[] = {
      {"part", 5, 4, 32, 112, 112, true, true},
      {"body", 6, 3, 32, 112, 112, false, false},
      {"closing", 12, 5, 48, 0, 88, false, false},  // the main piece keeps its own alpha (0 here)
  };
  for (const ThrowerCase& k : cases) {
    SCOPED_TRACE(k.name);
    fragments_.clear();
    smalls_.clear();
    SetWord(sym::RandomSeed, kSeed);
    const uint32_t point = BreakPoint(1);
    Throw(k, point, 40, 7);
    EXPECT_EQ(Seed(), SeedAfter(kSeed, k.entries * k.steps_per_entry));
    ASSERT_EQ(fragments_.size(), 2 * k.entries);
    struct {
      uint32_t seed;
      uint32_t Next() { return (seed = NextSeed(seed)) >> 16; }
    } seed{kSeed};
    for (uint32_t i = 0; i < k.entries; ++i) {
      const Spawned& main = fragments_[2 * i];
      const Spawned& small = fragments_[2 * i + 1];
      EXPECT_EQ(main.layer, 40u);
      EXPECT_EQ(small.layer, 41u);
      EXPECT_EQ(small.kind, 11u);
      EXPECT_EQ(small.kind_word, 11u);
      const uint32_t direction = (i + 1) * 8 + seed.Next() % 17;
      EXPECT_EQ(Peek<uint32_t>(main.record + 108), direction);
      const uint32_t bit = seed.Next() & 1;
      EXPECT_EQ(Peek<int32_t>(main.record + 112), 6 + 2 * static_cast<int32_t>(bit));
      int32_t jx = 0, jy = 0;
      if (k.steps_per_entry == 5) {
        jx = static_cast<int32_t>(seed.Next() % 9) - 4;
        jy = static_cast<int32_t>(seed.Next() % 9) - 4;
      }
      EXPECT_EQ(small.x, Peek<int32_t>(point) + jx * kPx);
      EXPECT_EQ(small.y, Peek<int32_t>(point + 4) + jy * kPx);
      EXPECT_EQ(Peek<uint32_t>(small.record + 108), seed.Next() & 511);
      EXPECT_EQ(Peek<int32_t>(small.record + 104), k.small_speed);
      EXPECT_EQ(Peek<int32_t>(main.record + 140), k.main_alpha);
      EXPECT_EQ(Peek<int32_t>(small.record + 140), k.small_alpha);
      EXPECT_EQ(Peek<uint32_t>(main.record + 148), k.marks_part ? 7u : 0u);
      EXPECT_EQ(Peek<uint32_t>(small.record + 148), k.marks_part ? 7u : 0u);
      if (k.small_look) {
        EXPECT_EQ(Peek<int32_t>(small.record + 112), 6 + 2 + 2 * static_cast<int32_t>(seed.Next() & 1));
      } else {
        EXPECT_EQ(Peek<int32_t>(small.record + 112), 0);
      }
      EXPECT_EQ(Peek<uint32_t>(main.record + 100), (0x7770000u + i) & 0xFFFFu);
      EXPECT_EQ(Peek<uint32_t>(main.record + 144), static_cast<uint32_t>(kScroll));
      EXPECT_EQ(Peek<uint32_t>(small.record + 144), static_cast<uint32_t>(kScroll));
      EXPECT_EQ(Peek<uint32_t>(small.record + 100), 4u);
    }
    for (const Spawned& s : smalls_) EXPECT_EQ(s.layer, 40u);
  }
}

// Full lists refuse every piece and spark: nothing is written, the links
// are still asked for with 0 and the seed steps all the same.
TEST_F(QuadUnitThrowerTest, FullListsStillStepTheSeed) {
  room_ = 0;
  small_room_ = 0;
  SetWord(sym::RandomSeed, kSeed);
  GuestContext c = Guest();
  c.Call(sym::ThrowPartWreckPieces, work_, BreakPoint(0), 40, kScroll, 1);
  EXPECT_EQ(Seed(), SeedAfter(kSeed, 5 * 4));
  const auto links = ArgumentsOf(sym::SetObjectTarget, 1);
  ASSERT_EQ(links.size(), 10u);
  for (const auto& l : links) EXPECT_EQ(l[0], 0u);
}

// The other libraries link the pieces with the two hit words alone, through
// their own form of the link routine.
class QuadUnitLinkTest : public QuadUnitEndTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  QuadUnitLinkTest() : QuadUnitEndTest(*GetParam()) {}
};

TEST_P(QuadUnitLinkTest, PiecesFollowTheHit) {
  struct Row {
    const BuildDescriptor* build;
    bool two_words;
  };
  const std::vector<Row> rows = {{&kSelaRuzareraBuild, false}, {&kSelaNormalBuild, true},
                                 {&kTamoRuzareraBuild, true},  {&kTamoNormalBuild, true},
                                 {&kAmbrelRuzareraBuild, true}, {&kAmbrelNormalBuild, true},
                                 {&kVostikRuzareraBuild, true}, {&kVostikNormalBuild, true}};
  const Row& row = LibraryRow(rows, GetParam());
  GuestContext c = Guest();
  c.Call(sym::ThrowPartWreckPieces, work_, BreakPoint(0), 40, kScroll, 1);
  const auto four = ArgumentsOf(sym::SetObjectTarget, 6);
  const auto two = ArgumentsOf(sym::SetObjectTargetTwoWords, 3);
  if (row.two_words) {
    EXPECT_TRUE(four.empty());
    ASSERT_EQ(two.size(), 10u);
    EXPECT_EQ(two[0], (std::vector<uint32_t>{fragments_[0].record, kHitWord, kHitter}));
  } else {
    EXPECT_TRUE(two.empty());
    ASSERT_EQ(four.size(), 10u);
    EXPECT_EQ(four[1],
              (std::vector<uint32_t>{fragments_[1].record, DefeatTest::kClassWord, kHitWord, kHitter, kFree0, kFree1}));
  }
}

// The tasks that end the parts are the piece sprays: the inner parts' (3 and
// 4) spray A, the outer parts' (5 and 6) spray B, in every library.
TEST_P(QuadUnitLinkTest, ThePartEndsAreThePieceSprays) {
  EXPECT_EQ(Addr(sym::QuadPartInnerEndTask), Addr(sym::StartPieceSprayA));
  EXPECT_EQ(Addr(sym::QuadPartOuterEndTask), Addr(sym::StartPieceSprayB));
  for (CodeSymbol task : {sym::QuadPartInnerEndTask, sym::QuadPartOuterEndTask}) {
    EXPECT_NE(ThisImage().RoutineOf(task), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, QuadUnitLinkTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
