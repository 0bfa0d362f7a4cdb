// Composite unit 2B's raised aimed shot and side bursts as the common build
// fires them, frame by frame from blocks as their starters fill them: the
// shots each volley takes from the pool (with the words the pool hands on),
// blocked fire, a full pool, the stop word, tasks without task memory, and
// a row per library.
#include "generated/module/composites/g2b_sub_tasks.h"
#include "generated/module/tests/g2b_sub_task_fixture.h"

namespace orvane::module {
namespace common_unit_2b_tests {
namespace {

using g2b_sub_task_tests::kBodyX;
using g2b_sub_task_tests::kBodyY;
using sub_task_tests::Aim;
using sub_task_tests::Args;
using sub_task_tests::Logged;

using BlockWords = std::vector<std::pair<uint32_t, int32_t>>;

// A shot as the pool saw it: (kind, x, y, speed, angle) as taken and, once
// its template was copied, the request's state byte, words +18 and +20, the
// template's owner word and whether any other template word was set.
struct Shot {
  int frame;
  Args taken;
  Args request;
  bool operator==(const Shot&) const = default;
};
void PrintTo(const Shot& s, std::ostream* os) {
  *os << "frame " << s.frame << " taken " << ::testing::PrintToString(s.taken) << " request "
      << ::testing::PrintToString(s.request);
}

class Unit2BTest : public g2b_sub_task_tests::G2BSubTaskTest {
 protected:
  explicit Unit2BTest(const BuildDescriptor& build = kSelaNormalBuild) : G2BSubTaskTest(build) {
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t entry = static_cast<uint32_t>(ctx.r3), t = static_cast<uint32_t>(ctx.r4);
      int32_t others = 0;
      for (uint32_t i = 1; i < 18; ++i) others |= Peek<int32_t>(t + 4 * i);
      log_.push_back({frame_,
                      Addr(sym::CopyBulletTemplate),
                      {Peek<uint8_t>(entry), Peek<int16_t>(entry + 18), Peek<int16_t>(entry + 20), Peek<int32_t>(t),
                       others != 0}});
      ctx.r3 = 0;
    });
  }

  // Starts `worker` on the 30-pool with a block of `size` bytes (dirty
  // where `words` leaves it alone).
  uint32_t StartWorker(CodeSymbol worker, uint32_t size, const BlockWords& words) {
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(worker), Alloc(80));
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle, size);
    for (uint32_t i = 0; i < size / 4; ++i) Poke<uint32_t>(block + 4 * i, 0xDEADBEEF);
    for (auto [offset, value] : words) Poke<int32_t>(block + offset, value);
    return handle;
  }
  std::vector<Shot> Shots() {
    std::vector<Shot> out;
    for (const Logged& l : log_) {
      if (l.routine == Addr(sym::AllocBullet)) out.push_back({l.frame, l.args, {}});
      if (l.routine == Addr(sym::CopyBulletTemplate) && !out.empty()) out.back().request = l.args;
    }
    return out;
  }
  // A moving shot of the owner with words `w18` and `w20`.
  Shot Moving(int frame, int32_t kind, int32_t x, int32_t y, int32_t speed, int32_t angle, int32_t w18, int32_t w20) {
    return {frame, {kind, x, y, speed, angle & 0xFFFF}, {2, w18, w20, Owner(), 0}};
  }
  void SetNoFire(bool on) { SetWord(sym::NoFireTimer, on ? 1u : 0u); }
};

// ---- [raised aimed shot] ----------------------------------------------------------

// The block as the starter fills it: one volley a burst, kind 46, the burst's
// speed at +52 (+48 is the stale speed the burst resets).
BlockWords RaisedAimBlock(int32_t volleys) {
  return {{0, 0}, {4, 128}, {8, 0}, {12, 4}, {16, 0}, {20, volleys}, {44, 0x1234502E}, {48, 77}, {52, -10}};
}

TEST_F(Unit2BTest, RaisedAimFiresItsBurstOfAimedShotsFromAboveTheBodyAndEnds) {
  const int32_t y = kBodyY - 0x280000;
  const int32_t aim = Aim(kBodyX, y);
  struct Case {
    const char* name;
    int32_t volleys;
    bool no_fire, full;
    std::vector<int> frames;  // of the volleys
    CodeSymbol worker = sym::CompositeUnit2BRaisedAimTask;
    bool players = true;
  };
  // The first block's aimed shot is the same worker, which fires the set
  // byte's shot with the byte clear too.
  for (const Case& k :
       std::vector<Case>{{"one volley", 1, false, false, {2}},
                         {"three volleys", 3, false, false, {2, 7, 12}},
                         {"no fire", 1, true, false, {2}},
                         {"full pool", 1, false, true, {2}},
                         {"aimed shot, byte clear", 3, false, false, {2, 7, 12}, sym::G2BAimedShot, false}}) {
    SCOPED_TRACE(k.name);
    log_.clear();
    frame_ = 0;
    SetNoFire(k.no_fire);
    SetPlayers(k.players);
    pool_full_ = k.full;
    const uint32_t handle = StartWorker(k.worker, 56, RaisedAimBlock(k.volleys));
    EXPECT_EQ(RunToEnd(handle), k.frames.back());
    EXPECT_FALSE(Alive(handle));
    EXPECT_EQ(FramesOf(sym::AimAtTargetPlayer), k.frames);
    std::vector<Shot> expected;
    if (!k.no_fire) {
      for (int f : k.frames) {
        Shot s = Moving(f, 46, kBodyX, y, -10, aim, 11, 12);
        if (k.full) s.request.clear();
        expected.push_back(s);
      }
    }
    EXPECT_EQ(Shots(), expected);
  }
}

// ---- [side bursts] ----------------------------------------------------------------

// The block as the starter fills it, the first side bit `bit`.
BlockWords SideBurstBlock(int32_t bit) {
  return {{0, 0},   {4, 5},    {8, 0},    {12, 3}, {16, 0},  {20, 5},  {24, 9},
          {28, -9}, {32, bit}, {36, 256}, {40, 0}, {76, 33}, {80, 55}, {84, -16}};
}

// The volley frames of the first two bursts: five volleys 4 frames apart,
// then a 6-frame wait, and the next burst's first volley when the volley
// countdown reloaded by the last one runs out.
const std::vector<int> kFirstBurst = {2, 6, 10, 14, 18}, kSecondBurst = {28, 32, 36, 40, 44};

struct SideShape {
  CodeSymbol worker;
  int32_t turn;
  int32_t w18[2], w20[2];
};

class Unit2BSideTest : public Unit2BTest {
 protected:
  // The two shots of volley `v` (from 0) of a burst on `right`, aimed at
  // `aim`, from the body at x `bx`.
  void ExpectSideVolley(const std::vector<Shot>& shots, size_t at, int frame, bool right, int32_t aim, int32_t v,
                        int32_t bx, const SideShape& s) {
    const int32_t side = right ? 1 : -1;
    const int32_t angle = aim + side * -1 * s.turn * v;
    const int32_t speed = -16 + 3 * v;
    ASSERT_GE(shots.size(), at + 2);
    EXPECT_EQ(shots[at], Moving(frame, 33, bx + side * 0x140000, kBodyY - 0x4A0000, speed, angle, s.w18[0], s.w20[0]));
    EXPECT_EQ(shots[at + 1],
              Moving(frame, 33, bx + side * 0x180000, kBodyY - 0x600000, speed, angle, s.w18[1], s.w20[1]));
  }

  // Runs two bursts of `s`; the body moves 8 pixels right after the first
  // volley, which the bursts' aims must not follow.
  void CheckTwoBursts(const SideShape& s, int32_t bit) {
    SCOPED_TRACE(bit);
    log_.clear();
    frame_ = 0;
    MoveBody(kBodyX, kBodyY);
    const uint32_t handle = StartWorker(s.worker, 96, SideBurstBlock(bit));
    const int32_t aim = Aim(kBodyX, kBodyY - 0x400000);
    const int32_t moved = kBodyX + 8 * 0x10000;
    EXPECT_EQ(Run(handle), 1u);
    EXPECT_EQ(Run(handle), 1u);
    MoveBody(moved, kBodyY);
    for (int f = 3; f <= 44; ++f) EXPECT_EQ(Run(handle), 1u);
    const int32_t moved_aim = Aim(moved, kBodyY - 0x400000);
    const std::vector<Shot> shots = Shots();
    ASSERT_EQ(shots.size(), 20u);
    const bool first_right = bit == 0;  // the counter moves on before the first burst
    for (int32_t v = 0; v < 5; ++v) {
      SCOPED_TRACE(v);
      ExpectSideVolley(shots, 2 * v, kFirstBurst[v], first_right, aim, v, v == 0 ? kBodyX : moved, s);
      ExpectSideVolley(shots, 10 + 2 * v, kSecondBurst[v], !first_right, moved_aim, v, moved, s);
    }
    EXPECT_EQ(BlockWord(handle, 32), bit + 2);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
};

const SideShape kSideBurstA{sym::CompositeUnit2BSideBurstTask, 1, {7, 8}, {24, 32}};
const SideShape kSideBurstB{sym::CompositeUnit2BSideBurstTaskB, 2, {3, 2}, {96, 112}};

TEST_F(Unit2BSideTest, SideBurstsAlternateSidesAndTurnTheirStreamAwayFromEachBurstsFirstAim) {
  for (const SideShape* s : {&kSideBurstA, &kSideBurstB}) {
    SCOPED_TRACE(Addr(s->worker));
    CheckTwoBursts(*s, 1);
    CheckTwoBursts(*s, 0);
  }
}

TEST_F(Unit2BSideTest, SideBurstsEndOnlyAtTheEndOfABurstOnceAskedToStopWhetherTheyFireOrNot) {
  struct Case {
    const char* name;
    bool no_fire, full;
    size_t taken, copied;  // per burst
  };
  for (const SideShape* s : {&kSideBurstA, &kSideBurstB}) {
    for (const Case& k : std::vector<Case>{
             {"firing", false, false, 10, 10}, {"no fire", true, false, 0, 0}, {"full pool", false, true, 10, 0}}) {
      SCOPED_TRACE(k.name);
      log_.clear();
      frame_ = 0;
      SetNoFire(k.no_fire);
      pool_full_ = k.full;
      const uint32_t handle = StartWorker(s->worker, 96, SideBurstBlock(1));
      for (int f = 1; f <= 10; ++f) EXPECT_EQ(Run(handle), 1u);
      Stop(handle);
      EXPECT_EQ(RunToEnd(handle), 18);
      EXPECT_FALSE(Alive(handle));
      EXPECT_EQ(FramesOf(sym::AimAtTargetPlayer), kFirstBurst);
      EXPECT_EQ(Of(sym::AllocBullet).size(), k.taken);
      EXPECT_EQ(Of(sym::CopyBulletTemplate).size(), k.copied);
      SetNoFire(false);
      pool_full_ = false;
    }
  }
}

TEST_F(Unit2BSideTest, SideBurstsAdvanceTheirSweepAndSpeedWithoutFiring) {
  SetNoFire(true);
  const uint32_t handle = StartWorker(sym::CompositeUnit2BSideBurstTask, 96, SideBurstBlock(1));
  RunFor(handle, 18);
  // The burst was on the left: its sweep rose by one a volley, the right's
  // was reset and left alone; the speed rose by 3 a volley.
  EXPECT_EQ(BlockWord(handle, 28), 5);
  EXPECT_EQ(BlockWord(handle, 24), 0);
  EXPECT_EQ(BlockWord(handle, 80), -1);
  EXPECT_EQ(BlockWord(handle, 16), 0);
  EXPECT_TRUE(Alive(handle));
}

TEST_F(Unit2BTest, WorkersWithoutTaskMemoryEndAtOnce) {
  for (CodeSymbol worker :
       {sym::CompositeUnit2BRaisedAimTask, sym::CompositeUnit2BSideBurstTask, sym::CompositeUnit2BSideBurstTaskB}) {
    CheckEndsWithoutTaskMemory(worker);
  }
}

// ---- [the libraries] ----------------------------------------------------------------

class Unit2BBuildTest : public Unit2BSideTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Unit2BBuildTest() { SetBuild(*GetParam()); }
  bool Base() const { return GetParam() == &kSelaRuzareraBuild; }
  bool Ambrel() const { return GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild; }
};

// The base build has workers of its own in these places; every common-build
// library runs these there, the second character's with the first side
// burst's words +20 wider.
TEST_P(Unit2BBuildTest, EveryCommonLibraryCarriesTheWorkersTheSecondCharactersWithWiderSideShots) {
  const struct {
    CodeSymbol worker;
    RecompiledFunction common;
  } versions[] = {
      {sym::G2BAimedShot, &xrt::kit::Entry<&CompositeUnit2BRaisedAimTask, &ThisImage>},
      {sym::G2BAimedFan, &xrt::kit::Entry<&CompositeUnit2BRaisedAimTask, &ThisImage>},
      {sym::G2BSidePairVolley, &xrt::kit::Entry<&CompositeUnit2BSideBurstTask, &ThisImage>},
      {sym::G2BSideSweepStreams, &xrt::kit::Entry<&CompositeUnit2BSideBurstTaskB, &ThisImage>},
  };
  for (const auto& v : versions) {
    ASSERT_NE(ThisImage().RoutineOf(v.worker), nullptr);
    EXPECT_EQ(ThisImage().RoutineOf(v.worker) == v.common, !Base());
  }
  if (Base()) return;
  SideShape a = kSideBurstA;
  if (Ambrel()) {
    a.w20[0] = 40;
    a.w20[1] = 48;
  }
  CheckTwoBursts(a, 1);
  CheckTwoBursts(kSideBurstB, 1);
}

INSTANTIATE_TEST_SUITE_P(Libraries, Unit2BBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace common_unit_2b_tests
}  // namespace orvane::module
