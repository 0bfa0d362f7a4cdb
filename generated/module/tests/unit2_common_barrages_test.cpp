// The group-2 composites' common fan barrages, side rings, aimed stream and
// four-point volley, frame by frame on the owner's 30-record pool: the
// worked timelines, each bullet's request words, the held fire, the stop
// word, tasks without task memory, and each library's copy.
#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/tests/g2b_sub_task_fixture.h"

namespace orvane::module {
namespace {

using g2b_sub_task_tests::kAreaOwner;
using g2b_sub_task_tests::kBodyX;
using g2b_sub_task_tests::kBodyY;
using g2b_sub_task_tests::kMuzzleY;
using sub_task_tests::Aim;
using sub_task_tests::Args;

constexpr uint32_t kEntryBytes = 108;
constexpr uint32_t kEntries = 600;

// A request the pool double handed out: the frame, the arguments and the
// entry.
struct PoolCall {
  int frame;
  Args args;  // kind, x, y, speed, direction
  uint32_t entry;
};

// The part points the four-point volley fires from: part i of the unit at
// (100 + i, 200 + 2i) pixels.
int32_t PartX(uint32_t i) { return static_cast<int32_t>(100 + i) * kPx; }
int32_t PartY(uint32_t i) { return static_cast<int32_t>(200 + 2 * i) * kPx; }

class Unit2CommonBarrageTest : public g2b_sub_task_tests::G2BSubTaskTest,
                               public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Unit2CommonBarrageTest() : G2BSubTaskTest(*GetParam()) {
    // The unit's work area reaches past the sub-tasks' usual one.
    area_ = Alloc(16384);
    Poke<uint32_t>(object_ + 2304, area_);
    Poke<int32_t>(area_, kAreaOwner);
    MoveBody(kBodyX, kBodyY);
    for (uint32_t i = 21; i <= 24; ++i) {
      Poke<int32_t>(area_ + 13404 + 88 * (i - 21), PartX(i));
      Poke<int32_t>(area_ + 13408 + 88 * (i - 21), PartY(i));
    }
    entries_ = Alloc(kEntryBytes * kEntries);
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      if (pool_full_ || next_ == kEntries) {
        ctx.r3 = 0;
        pool_.push_back({frame_, CallArgs(ctx), 0});
        return;
      }
      // The pool's defaults: state 1, the kind, the shot words, +18 = +22 =
      // 1, +26 = 1, the rest 0.
      const uint32_t e = entries_ + kEntryBytes * next_++;
      for (uint32_t i = 0; i < kEntryBytes; ++i) Poke<uint8_t>(e + i, 0);
      Poke<uint8_t>(e, 1);
      Poke<uint8_t>(e + 1, static_cast<uint8_t>(ctx.r3));
      Poke<uint16_t>(e + 18, 1);
      Poke<uint16_t>(e + 22, 1);
      Poke<uint16_t>(e + 26, 1);
      pool_.push_back({frame_, CallArgs(ctx), e});
      ctx.r3 = e;
    });
  }
  static Args CallArgs(const PPCContext& ctx) {
    return {static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
            static_cast<int32_t>(ctx.r6), static_cast<int32_t>(ctx.r7)};
  }
  bool Common() const { return GetParam() != &kSelaRuzareraBuild; }
  bool Vostik() const { return GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild; }
  bool Ambrel() const { return GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild; }

  // Starts `worker` on the 30-pool with a block of `words` already taken, as
  // its starter would leave it; frames are counted from 1.
  uint32_t StartOnBlock(CodeSymbol worker, uint32_t size, const std::vector<int32_t>& words) {
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(worker), Alloc(80));
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle, size);
    for (uint32_t i = 0; i < size / 4; ++i) Poke<int32_t>(block + 4 * i, i < words.size() ? words[i] : 0);
    frame_ = 0;
    return handle;
  }
  std::vector<PoolCall> PoolOn(int frame) const {
    std::vector<PoolCall> out;
    for (const PoolCall& p : pool_) {
      if (p.frame == frame) out.push_back(p);
    }
    return out;
  }
  std::vector<int> PoolFrames() const {
    std::vector<int> out;
    for (const PoolCall& p : pool_) {
      if (out.empty() || out.back() != p.frame) out.push_back(p.frame);
    }
    return out;
  }
  int32_t Half(uint32_t entry, uint32_t offset) { return Peek<int16_t>(entry + offset); }
  // The entry's words that the tasks may touch: state, +16, +18, +20, +26,
  // +28, the template flag and the template's owner.
  Args EntryWords(uint32_t e) {
    return {Peek<uint8_t>(e),   Half(e, 16), Half(e, 18), Half(e, 20), Half(e, 26), Half(e, 28), Peek<int32_t>(e + 32),
            Peek<int32_t>(e + 36)};
  }

  uint32_t entries_ = 0, next_ = 0;
  std::vector<PoolCall> pool_;
};

// ---- [fan barrages] ------------------------------------------------------------

// The pairs of a fan: centre - gap - g k, then centre + gap + g k.
std::vector<int32_t> FanHeadings(int32_t centre, int32_t gap, int32_t pairs, int32_t spacing) {
  std::vector<int32_t> out;
  for (int32_t k = 0; k < pairs; ++k) {
    out.push_back((centre - gap - spacing * k) & 0xFFFF);
    out.push_back((centre + gap + spacing * k) & 0xFFFF);
  }
  return out;
}

TEST_P(Unit2CommonBarrageTest, WideFanFiresItsPairsAndAHeavyRandomBulletEveryFourFramesUntilStopped) {
  if (!Common()) GTEST_SKIP() << "the base library has no common fan";
  SetSeed(777);
  // The first copy of the gap fan's starter, at the base build's sweep fan.
  const uint32_t handle = Launch(sym::G2BSweepFanStarter, {1});
  EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(sym::WideFanBarrageTask));
  SetPlayers(false);  // never read
  for (int f = 1; f <= 10; ++f) {
    DirtyStack();
    EXPECT_EQ(Run(handle), 1u);
  }
  EXPECT_EQ(PoolFrames(), (std::vector<int>{2, 6, 10}));
  const int32_t pairs = Ambrel() ? 13 : 14, spacing = Ambrel() ? 18 : 14;
  const int32_t gap = Ambrel() ? 46 : 32;  // the third character's starter opens the gap wider
  HostSeed seed{777};
  for (int volley = 0; volley < 3; ++volley) {
    SCOPED_TRACE(volley);
    const std::vector<PoolCall> calls = PoolOn(2 + 4 * volley);
    ASSERT_EQ(calls.size(), static_cast<size_t>(2 * pairs + 1));
    const int32_t centre = 224 + 6 * volley;
    std::vector<int32_t> headings;
    for (int i = 0; i < 2 * pairs; ++i) {
      headings.push_back(calls[i].args[4]);
      EXPECT_EQ((Args{calls[i].args[0], calls[i].args[1], calls[i].args[2], calls[i].args[3]}),
                (Args{46, kBodyX, kMuzzleY, 0}));
      // Plain bullets: the pool's defaults and the owner's template.
      EXPECT_EQ(EntryWords(calls[i].entry), (Args{1, 0, 1, 0, 1, 0, 1, Owner()}));
    }
    EXPECT_EQ(headings, FanHeadings(centre, gap - volley, pairs, spacing));
    const int32_t r = static_cast<int32_t>(seed.Int(8));
    const PoolCall heavy = calls.back();
    EXPECT_EQ(heavy.args, (Args{15, kBodyX, kMuzzleY, -2, centre + 2 * r - 8}));
    EXPECT_EQ(EntryWords(heavy.entry), (Args{2, 1, 9, 24, 2, -2, 1, Owner()}));
  }
  EXPECT_EQ(BlockWord(handle, 36), gap - 3);
  EXPECT_EQ(BlockWord(handle, 40), 224 + 18);
  // The period that sees the stop word still fires its volley.
  Stop(handle);
  RunFor(handle, 3);
  EXPECT_TRUE(Alive(handle));
  EXPECT_EQ(Run(handle), 1u);
  EXPECT_FALSE(Alive(handle));
  EXPECT_EQ(PoolFrames().back(), 14);
}

TEST_P(Unit2CommonBarrageTest, DenseFanNarrowsPastItsCentreAndStepsTheGeneratorWhileFireIsHeld) {
  if (!Common()) GTEST_SKIP() << "the base library has no common fan";
  // The gap fan's starter, with the base build's values, installs it.
  const uint32_t started = Launch(sym::G2BGapFanVolleyStarter, {1});
  EXPECT_EQ(Peek<uint32_t>(Record30(started) + offsetof(TaskRecord, routine)), Addr(sym::DenseFanBarrageTask));
  Call<uint32_t>(sym::KillAllTasks30, manager_);
  // The dense starter's block, its gap already 1 and the centre at 224.
  const uint32_t handle =
      StartOnBlock(sym::DenseFanBarrageTask, 60, {0, 128, 0, 14, 0, 1, 0, 0, 13, 1, 224, 0, 46, 0, 0});
  SetSeed(5);
  RunFor(handle, 2);
  const int32_t pairs = Vostik() ? 8 : 18;
  std::vector<int32_t> headings;
  for (const PoolCall& p : PoolOn(2)) headings.push_back(p.args[4]);
  headings.pop_back();
  EXPECT_EQ(headings, FanHeadings(224, 1, pairs, 8));
  RunFor(handle, 15);
  // Past 0 the gap turns negative and the pairs cross over the centre.
  headings.clear();
  for (const PoolCall& p : PoolOn(17)) headings.push_back(p.args[4]);
  headings.pop_back();
  EXPECT_EQ(headings, FanHeadings(237, 0, pairs, 8));
  EXPECT_EQ(BlockWord(handle, 36), -1);

  // Held fire: no bullet, but one draw a volley; the fan still narrows and
  // turns.
  SetWord(sym::NoFireTimer, 1);
  const size_t before = pool_.size();
  RunFor(handle, 15);
  EXPECT_EQ(pool_.size(), before);
  HostSeed s{5};
  for (int i = 0; i < 3; ++i) s.Next();
  EXPECT_EQ(Seed(), s.seed);
  EXPECT_EQ(BlockWord(handle, 36), -2);
  EXPECT_EQ(BlockWord(handle, 40), 263);
}

// ---- [side rings] --------------------------------------------------------------

TEST_P(Unit2CommonBarrageTest, SideRingFiresEightRingsFiveFramesApartOnAlternateSidesThenEnds) {
  if (!Common()) GTEST_SKIP() << "the base library has no common ring";
  SetSeed(31);
  // The first copy of the twin ring's starter, at the base build's ring
  // volley.
  const uint32_t handle = Launch(sym::G2BRingVolleyStarter);
  EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(sym::SideRingTask));
  HostSeed seed{31};
  const int32_t side = static_cast<int32_t>(seed.Next() % 2);
  SetPlayers(false);  // never read
  EXPECT_EQ(RunUntilGone(handle), 37);
  EXPECT_EQ(PoolFrames(), (std::vector<int>{2, 7, 12, 17, 22, 27, 32, 37}));
  for (int ring = 0; ring < 8; ++ring) {
    SCOPED_TRACE(ring);
    const std::vector<PoolCall> calls = PoolOn(2 + 5 * ring);
    ASSERT_EQ(calls.size(), 32u);
    const uint32_t phase = 2 * seed.Int(255);
    const int32_t cx = kBodyX - 0x400000 + (((side + ring) & 1) != 0 ? 0x800000 : 0);
    const int32_t cy = kBodyY - 0x440000;
    for (uint32_t k = 0; k < 32; k += 7) {
      const uint32_t a = phase + 16 * k;
      EXPECT_EQ(calls[k].args, (Args{18, cx + 384 * Sin(a), cy + 384 * Cos(a), -20, static_cast<int32_t>(a + 256)}));
      // State 1 and the pool's words, the area owner's template, +16 = -1.
      EXPECT_EQ(EntryWords(calls[k].entry), (Args{1, -1, 1, 0, 1, 0, 1, kAreaOwner}));
    }
  }
}

TEST_P(Unit2CommonBarrageTest, SecondSideRingIsTheSameRoutineOnTheBaseStartersValues) {
  if (!Common()) GTEST_SKIP() << "the base library has no common ring";
  // The twin ring's starter, with the base build's values, installs it.
  const uint32_t started = Launch(sym::G2BTwinRingStarter);
  EXPECT_EQ(Peek<uint32_t>(Record30(started) + offsetof(TaskRecord, routine)), Addr(sym::SideRingTaskB));
  Call<uint32_t>(sym::KillAllTasks30, manager_);
  // Two rings 17 frames apart, kind 19, starting on the lower side; the
  // generator's first draw 0 puts the first bullet at angle 0.
  const uint32_t handle = StartOnBlock(sym::SideRingTaskB, 56, {0, 128, 0, 16, 0, 2, 0, 0, 0, 256, 0, 19, -20, -20});
  SetSeed(0);
  HostSeed seed{0};
  const uint32_t first = seed.Int(255);
  EXPECT_EQ(RunUntilGone(handle), 19);
  EXPECT_EQ(PoolFrames(), (std::vector<int>{2, 19}));
  const PoolCall p = PoolOn(2)[0];
  EXPECT_EQ(p.args, (Args{19, kBodyX - 0x400000 + 384 * Sin(2 * first), kBodyY - 0x440000 + 384 * Cos(2 * first), -20,
                          static_cast<int32_t>(2 * first + 256)}));
  // The second ring closes on the other side.
  const uint32_t second = seed.Int(255);
  EXPECT_EQ(PoolOn(19)[0].args[1], kBodyX + 0x400000 + 384 * Sin(2 * second));
}

// ---- [aimed stream] ------------------------------------------------------------

// The starter's block: a shot every 15 frames, kind 52 at -32, word A 13.
const std::vector<int32_t> kStreamBlock = {0, 16, 0, 14, 0, 6, 0, 0, 0, 0, 0, 13, 52, -32, -32};

// The stream runs at the aimed fan's symbol, with the player-state byte
// clear, which it never reads.
TEST_P(Unit2CommonBarrageTest, AimedStreamFiresSpreadAimedShotsUntilTheStopWordsLastShot) {
  if (!Common()) GTEST_SKIP() << "the base library has no common stream";
  SetPlayers(false);
  const uint32_t handle = StartOnBlock(sym::G2AAimedFan, 60, kStreamBlock);
  SetSeed(91);
  HostSeed seed{91};
  RunFor(handle, 32);
  const int32_t x = kBodyX, y = kBodyY + 0x100000;
  const auto shots = ArgsOf(sym::FireEnemyBullet);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(FramesOf(sym::FireEnemyBullet), (std::vector<int>{2, 17, 32}));
  for (const Args& s : shots) {
    const int32_t direction = Aim(x, y) + 2 * static_cast<int32_t>(seed.Int(8)) - 8;
    EXPECT_EQ(s, (Args{Owner(), 52, x, y, -32, direction, 13, Vostik() ? 8 : 24, -1}));
  }
  Stop(handle);
  RunFor(handle, 14);
  EXPECT_TRUE(Alive(handle));
  EXPECT_EQ(Run(handle), 1u);
  EXPECT_FALSE(Alive(handle));
  const int32_t direction = Aim(x, y) + 2 * static_cast<int32_t>(seed.Int(8)) - 8;
  // The common build's last shot is heavier; the fourth character's is an
  // ordinary one.
  EXPECT_EQ(ArgsOf(sym::FireEnemyBullet).back(),
            (Args{Owner(), 52, x, y, -32, direction, Vostik() ? 13 : 35, Vostik() ? 8 : 4, -1}));
}

TEST_P(Unit2CommonBarrageTest, AimedStreamWithoutATargetFiresTowardTheBottomAndFourGivesTheAimItself) {
  if (!Common()) GTEST_SKIP() << "the base library has no common stream";
  RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 256; });
  // A seed whose first draw of 0..8 is 4.
  uint32_t start = 0;
  for (;; ++start) {
    HostSeed s{start};
    if (s.Int(8) == 4) break;
  }
  const uint32_t handle = StartOnBlock(sym::AimedStreamTask, 60, kStreamBlock);
  SetSeed(start);
  RunFor(handle, 2);
  ASSERT_EQ(ArgsOf(sym::FireEnemyBullet).size(), 1u);
  EXPECT_EQ(ArgsOf(sym::FireEnemyBullet)[0][5], 256);
}

// ---- [four-point volley] -------------------------------------------------------

const std::vector<int32_t> kVolleyBlock = {0, 32, 0, 2, 0, 6, 0, 0, 0, 0, 0, 0, 25, -24, -24};

TEST_P(Unit2CommonBarrageTest, FourPointVolleyFiresBurstsOfSixRisingVolleysEveryFiftyOneFrames) {
  if (!Common()) GTEST_SKIP() << "the base library has no common volley";
  const uint32_t handle = StartOnBlock(sym::FourPointVolleyTask, 60, kVolleyBlock);
  SetPlayers(false);  // never read
  RunFor(handle, 53);
  EXPECT_EQ(PoolFrames(), (std::vector<int>{2, 5, 8, 11, 14, 17, 53}));
  const int32_t headings[] = {272, 240, 256, 256};
  for (int v = 0; v < 6; ++v) {
    const std::vector<PoolCall> calls = PoolOn(2 + 3 * v);
    ASSERT_EQ(calls.size(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(calls[i].args, (Args{25, PartX(21 + i), PartY(21 + i), -24 + 2 * v, headings[i]}));
      EXPECT_EQ(Peek<uint8_t>(calls[i].entry), 2);
      EXPECT_EQ(Half(calls[i].entry, 18), 3);
      EXPECT_EQ(Half(calls[i].entry, 20), 32);
    }
  }
  EXPECT_EQ(PoolOn(53)[0].args[3], -24);
  // Every bullet's template goes to its entry.
  ASSERT_EQ(Of(sym::CopyBulletTemplate).size(), 28u);
  EXPECT_EQ(Of(sym::CopyBulletTemplate)[0].args[0], static_cast<int32_t>(PoolOn(2)[0].entry));
  EXPECT_EQ(Of(sym::CopyBulletTemplate)[0].args[2], Owner());
}

TEST_P(Unit2CommonBarrageTest, FourPointVolleyStoppedMidBurstEndsAfterTheSixthVolley) {
  if (!Common()) GTEST_SKIP() << "the base library has no common volley";
  const uint32_t handle = StartOnBlock(sym::FourPointVolleyTask, 60, kVolleyBlock);
  RunFor(handle, 6);
  Stop(handle);
  EXPECT_EQ(RunUntilGone(handle), 17);
  EXPECT_EQ(PoolFrames(), (std::vector<int>{2, 5, 8, 11, 14, 17}));
}

// ---- [pattern tasks] -----------------------------------------------------------

// The pattern point the double gives for (mode, step): distinct for every
// pair.
int32_t PatternX(int32_t mode, int32_t step) { return (1000 * mode + step) * kPx; }
int32_t PatternY(int32_t mode, int32_t step) { return (2000 * mode - step) * kPx; }

class Unit2PatternTaskTest : public Unit2CommonBarrageTest {
 protected:
  Unit2PatternTaskTest() {
    RegisterRoutine(ThisImage(), sym::UnitPatternStep, [this](PPCContext& ctx, uint8_t*) {
      const int32_t mode = static_cast<int32_t>(ctx.r3), step = static_cast<int32_t>(ctx.r4);
      Poke<int32_t>(static_cast<uint32_t>(ctx.r5), PatternX(mode, step));
      Poke<int32_t>(static_cast<uint32_t>(ctx.r6), PatternY(mode, step));
      EXPECT_EQ(static_cast<uint32_t>(ctx.r7), area_);
      steps_.push_back({mode, step});
    });
  }
  // The library's three pattern words: direction, aim, end.
  void SetPatternWords(int32_t direction, int32_t aim, int32_t end) {
    const uint32_t at = area_ + GetParam()->unit_2_pattern_words;
    Poke<int32_t>(at, direction);
    Poke<int32_t>(at + 4, aim);
    Poke<int32_t>(at + 8, end);
  }
  // A ring starter's block, or a walk starter's with its parameters.
  uint32_t StartRing(CodeSymbol worker, int32_t reload) {
    return StartOnBlock(worker, 112, Block(reload, 1, 0, 0, 0, -32));
  }
  uint32_t StartWalk(CodeSymbol worker, int32_t reload, int32_t shots, int32_t reverse, int32_t mode,
                     int32_t increment) {
    return StartOnBlock(worker, 112, Block(reload, shots, mode, reverse, increment, -20, 20));
  }
  static std::vector<int32_t> Block(int32_t reload, int32_t arm, int32_t mode, int32_t reverse, int32_t increment,
                                    int32_t speed, int32_t wait = 0) {
    std::vector<int32_t> w(26, 0);
    w[1] = wait;
    w[3] = reload;
    w[5] = arm;
    w[7] = mode;
    w[8] = reverse;
    w[9] = increment;
    w[24] = speed;
    w[25] = speed;
    return w;
  }
  std::vector<std::pair<int32_t, int32_t>> steps_;
};

TEST_P(Unit2PatternTaskTest, RingAFiresEightFannedMovingBulletsFromThePatternEveryFiveFramesUntilStopped) {
  if (!Common()) GTEST_SKIP() << "the base library has no common pattern tasks";
  SetPatternWords(300, 0, 0);
  const uint32_t handle = StartRing(sym::PatternRingTaskA, 4);
  SetPlayers(false);  // never read
  RunFor(handle, 12);
  EXPECT_EQ(PoolFrames(), (std::vector<int>{2, 7, 12}));
  const std::vector<PoolCall> ring = PoolOn(2);
  ASSERT_EQ(ring.size(), 8u);
  for (int32_t k = 0; k < 8; ++k) {
    const int32_t v = 16 * k;
    EXPECT_EQ(ring[k].args, (Args{20, PatternX(1, v), PatternY(1, v), -32, 300 - v + 64}));
    EXPECT_EQ(EntryWords(ring[k].entry), (Args{2, -1, 3, 32, 1, 0, 1, Owner()}));
  }
  // The stop word lets the period's ring go out, then the task ends.
  Stop(handle);
  RunFor(handle, 4);
  EXPECT_TRUE(Alive(handle));
  Run(handle);
  EXPECT_FALSE(Alive(handle));
  EXPECT_EQ(PoolFrames().back(), 17);
}

// The unit's curve starters install the workers at the curve fan's, line's,
// walk's and sweep's symbols, where these libraries run their pattern tasks:
// with the byte clear the bullets still come from the pool, on the byte-set
// schedule.
TEST_P(Unit2PatternTaskTest, TheCurveStartersRunThePatternTasksWithTheByteClear) {
  if (!Common()) GTEST_SKIP() << "the base library has no common pattern tasks";
  struct Case {
    const char* name;
    CodeSymbol starter;
    std::vector<uint32_t> params;
    std::vector<int> frames;  // of the first 20 on which bullets leave the pool
    size_t shots;             // on the first of them
    Args first;               // the first bullet's AllocBullet arguments
  };
  const std::vector<Case> cases = {
      {"curve fan", sym::G2ACurveFanStarter, {}, {2, 7, 12, 17}, 8,
       {20, PatternX(1, 0), PatternY(1, 0), -32, 300 + 64}},
      {"curve line", sym::G2ACurveLineStarter, {}, {2}, 8, {20, PatternX(1, 0), PatternY(1, 0), -32, 300 + 64}},
      {"curve walk", sym::G2ACurveWalkStarter, {0, 1, 4}, {2, 11, 20}, 1,
       {18, PatternX(1, 0), PatternY(1, 0), -20, 256}},
      {"curve sweep", sym::G2ACurveSweepStarter, {0, 1, 4}, {2, 5, 8, 11, 14, 17}, 1,
       {18, PatternX(1, 0), PatternY(1, 0), -20, 40 - 32}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    pool_.clear();
    SetPatternWords(300, 40, 0);
    SetPlayers(false);
    const uint32_t handle = Launch(k.starter, k.params);
    RunFor(handle, 20);
    EXPECT_EQ(PoolFrames(), k.frames);
    const std::vector<PoolCall> first = PoolOn(2);
    ASSERT_EQ(first.size(), k.shots);
    EXPECT_EQ(first[0].args, k.first);
  }
}

TEST_P(Unit2PatternTaskTest, RingBStoppedBeforeItsFirstPeriodFiresOneDefaultRingOnTheSecondFrame) {
  if (!Common()) GTEST_SKIP() << "the base library has no common pattern tasks";
  SetPatternWords(0, 0, 0);
  const uint32_t handle = StartRing(sym::PatternRingTaskB, 24);
  Stop(handle);
  EXPECT_EQ(RunUntilGone(handle), 2);
  const std::vector<PoolCall> ring = PoolOn(2);
  ASSERT_EQ(ring.size(), 8u);
  EXPECT_EQ(ring[7].args[4], (0 - 112 + 64) & 0xFFFF);
  for (const PoolCall& p : ring) EXPECT_EQ(EntryWords(p.entry), (Args{1, 1, 1, 0, 1, 0, 1, Owner()}));
}

TEST_P(Unit2PatternTaskTest, WalksEndWhenTheStepPassesTheEndOrThePatternEnds) {
  if (!Common()) GTEST_SKIP() << "the base library has no common pattern tasks";
  struct Case {
    const char* name;
    int32_t reverse, increment, end_after;  // end word set after this many shots (0: never)
    std::vector<int32_t> steps;             // pattern steps asked
    int gone;                               // the frame the task ended on (0: still running)
  };
  const std::vector<Case> cases = {
      {"forward by 64", 0, 64, 0, {0, 64, 128}, 20},
      {"reverse by 64", 1, 64, 0, {128, 64, 0}, 20},
      {"forward by 50", 0, 50, 0, {0, 50, 100}, 20},
      {"no increment, ended by the pattern", 0, 0, 4, {0, 0, 0, 0, 0}, 38},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    steps_.clear();
    pool_.clear();
    SetPatternWords(0, 0, 0);
    const uint32_t handle = StartWalk(sym::PatternWalkTask, 8, 1, k.reverse, 3, k.increment);
    int gone = 0;
    while (frame_ < 60 && gone == 0) {
      Run(handle);
      if (k.end_after != 0 && static_cast<int>(pool_.size()) == k.end_after) SetPatternWords(0, 0, 1);
      if (!Alive(handle)) gone = frame_;
    }
    EXPECT_EQ(gone, k.gone);
    std::vector<int32_t> asked;
    for (const auto& [mode, step] : steps_) {
      EXPECT_EQ(mode, 3);
      asked.push_back(step);
    }
    EXPECT_EQ(asked, k.steps);
    ASSERT_FALSE(pool_.empty());
    EXPECT_EQ(pool_[0].args, (Args{18, PatternX(3, k.steps[0]), PatternY(3, k.steps[0]), -20, 256}));
    // The fourth character's walk gives its bullets the moving shot's words.
    EXPECT_EQ(Peek<uint8_t>(pool_[0].entry), Vostik() ? 2 : 1);
    EXPECT_EQ(Half(pool_[0].entry, 20), Vostik() ? 32 : 0);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
}

TEST_P(Unit2PatternTaskTest, AimedWalkFiresBurstsOfSixAimedOffTheUnitsAimEveryThirtyNineFrames) {
  if (!Common()) GTEST_SKIP() << "the base library has no common pattern tasks";
  for (int32_t reverse : {0, 1}) {
    SCOPED_TRACE(reverse);
    pool_.clear();
    SetPatternWords(0, 0, 0);
    const uint32_t handle = StartWalk(sym::PatternWalkAimedTask, 2, 6, reverse, 2, 4);
    RunFor(handle, 41);
    EXPECT_EQ(PoolFrames(), (std::vector<int>{2, 5, 8, 11, 14, 17, 41}));
    for (size_t i = 0; i < pool_.size(); ++i) {
      const int32_t s = 4 * static_cast<int32_t>(i);
      const int32_t step = reverse != 0 ? 128 - s : s;
      const int32_t direction = (reverse != 0 ? s + 32 : -s - 32) & 0xFFFF;
      EXPECT_EQ(pool_[i].args, (Args{18, PatternX(2, step), PatternY(2, step), -20, direction}));
    }
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
}

TEST_P(Unit2PatternTaskTest, WithoutTaskMemoryThePatternTasksEndAndTouchNothing) {
  if (!Common()) GTEST_SKIP() << "the base library has no common pattern tasks";
  for (CodeSymbol worker :
       {sym::PatternRingTaskA, sym::PatternRingTaskB, sym::PatternWalkTask, sym::PatternWalkAimedTask}) {
    SCOPED_TRACE(Addr(worker));
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    FillTaskMemory();
    log_.clear();
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(worker), Alloc(80));
    EXPECT_EQ(Run(handle), 1u);
    EXPECT_FALSE(Alive(handle));
    EXPECT_TRUE(steps_.empty());
    EXPECT_TRUE(pool_.empty());
    Call<uint32_t>(sym::KillAllTasks20, manager_);
  }
  for (CodeSymbol worker :
       {sym::PatternRingTaskA, sym::PatternRingTaskB, sym::PatternWalkTask, sym::PatternWalkAimedTask}) {
    EXPECT_NE(ThisImage().RoutineOf(worker), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, Unit2PatternTaskTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- [held fire, full pool, no task memory, the libraries] -----------------------

TEST_P(Unit2CommonBarrageTest, HeldFireOrAFullPoolDropsOnlyBulletsAndTheCountersGoOn) {
  if (!Common()) GTEST_SKIP() << "the base library has none of these";
  for (bool held : {true, false}) {
    SCOPED_TRACE(held);
    pool_.clear();
    SetWord(sym::NoFireTimer, held ? 1 : 0);
    pool_full_ = !held;
    const uint32_t ring = Launch(sym::G2BRingVolleyStarter);
    EXPECT_EQ(RunUntilGone(ring), 37);
    const uint32_t volley = StartOnBlock(sym::FourPointVolleyTask, 60, kVolleyBlock);
    RunFor(volley, 17);
    EXPECT_EQ(BlockWord(volley, 52), -12);
    // A full pool is still asked; held fire asks it nothing.
    EXPECT_EQ(pool_.empty(), held);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
}

TEST_P(Unit2CommonBarrageTest, WithoutTaskMemoryTheWorkersEndTheirTasksAndTouchNothing) {
  if (!Common()) GTEST_SKIP() << "the base library has none of these";
  for (CodeSymbol worker : {sym::WideFanBarrageTask, sym::DenseFanBarrageTask, sym::SideRingTask, sym::SideRingTaskB,
                            sym::AimedStreamTask, sym::FourPointVolleyTask}) {
    SCOPED_TRACE(Addr(worker));
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    FillTaskMemory();
    SetSeed(99);
    log_.clear();
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(worker), Alloc(80));
    EXPECT_EQ(Run(handle), 1u);
    EXPECT_FALSE(Alive(handle));
    EXPECT_EQ(Seed(), 99u);
    EXPECT_TRUE(log_.empty());
    EXPECT_TRUE(pool_.empty());
    Call<uint32_t>(sym::KillAllTasks20, manager_);
  }
}

// The fans and the rings stand at the base build's sweep fan, gap fan, ring
// volley and twin ring workers, the aimed stream at G2A's aimed fan and the
// four-point volley at its fixed segment fans, which the base library runs
// there.
TEST_P(Unit2CommonBarrageTest, OnlyTheCommonLibrariesCarryTheRoutines) {
  for (CodeSymbol worker : {sym::WideFanBarrageTask, sym::DenseFanBarrageTask, sym::SideRingTask, sym::SideRingTaskB,
                            sym::AimedStreamTask, sym::FourPointVolleyTask}) {
    EXPECT_NE(ThisImage().RoutineOf(worker), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, Unit2CommonBarrageTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
