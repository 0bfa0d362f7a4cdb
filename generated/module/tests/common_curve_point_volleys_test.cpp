// The common build's curve volley, curve fans and part-point bursts of
// composite enemy G5B: the set player-state byte's patterns whatever the
// byte holds, every bullet a request of the step's own with the owner's
// template, held back only by the no-fire word, and the ends of the
// open-ended steps at their owner's stop word.
#include <cstring>
#include <utility>
#include <vector>

#include "generated/module/enemies/unit_c.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {
namespace common_curve_point_volleys_test {

// Positions are 16.16 fixed point, so one pixel is 0x10000; Aim shifts right by 16 to get back to
// whole pixels.
constexpr int32_t kPx = 0x10000;
constexpr uint32_t kSeed = 0x2468ACE;

// One AllocBullet request, stored in call order. `run` is Drive's run number at that moment, and
// `entry` is 0 when the pool was set full.
struct Shot {
  int run;
  int32_t kind, x, y, speed, angle;
  uint32_t entry;
};

// Builds the owner, work area and task block in guest memory and replaces the routines the steps
// call with recorders. A test sets the block through a starter or SetBlock, calls the worker frame
// by frame with Drive, then reads the records and block words.
class CurvePointFixture : public ModuleTest {
 protected:
  static constexpr uint32_t kManager = 0x100, kHandle = 5;
  static constexpr int32_t kBodyX = 100 * kPx, kBodyY = 200 * kPx;

  explicit CurvePointFixture(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    owner_ = Alloc(2400);
    work_ = Alloc(sizeof(G2AWorkArea));
    Poke<uint32_t>(owner_ + 2304, work_);
    // The word at +8 begins at 1 so that a starter's flip shows as 0.
    Poke<uint32_t>(owner_ + 8, 1);
    G2AWorkArea& w = *gp<G2AWorkArea>(work_);
    w.origin_x = kBodyX;
    w.origin_y = kBodyY;
    // The four part points sit in part_records 21 to 24; SetPoint adds the 21.
    for (uint32_t k = 0; k < 4; ++k) SetPoint(k, PartX(k), PartY(k));
    SetWord(sym::GameBlockPointer, Alloc(512));
    GameBlock::Current(Guest())->fire_anywhere = 0;  // the common steps never look
    block_ = Alloc(160);
    // The 0xAB fill makes a word the starter leaves unwritten read as garbage, not as a lucky
    // zero. It is done once only, so a second start in the same test finds the first one's words.
    std::memset(gp<uint8_t>(block_).get(), 0xAB, 160);  // task memory isn't cleared
    SetWord(sym::RandomSeed, kSeed);

    // The replacements capture `this` and read memory_, stop_ and pool_full_ at call time, so a
    // test can change them between runs.
    RegisterRoutine(ThisImage(), sym::AllocTaskMemory30,
                    [this](PPCContext& ctx, uint8_t*) { ctx.r3 = memory_ ? block_ : 0; });
    RegisterRoutine(ThisImage(), sym::GetTaskWord30, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = stop_; });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& ctx, uint8_t*) {
      aims_.push_back({run_, static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)});
      ctx.r3 = static_cast<uint32_t>(Aim(static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)));
    });
    // The curves' points: curve 1 at (1000 + t, t), curve 0 at (2000 + t, t).
    RegisterRoutine(ThisImage(), sym::UnitPatternStep, [this](PPCContext& ctx, uint8_t*) {
      // r4 is the phase, r3 picks the curve, and the point goes out through the pointers in r5 and
      // r6. Phase 32 on curve 0 gives (2032, 32), so a bullet's position tells both its curve and
      // its phase.
      const int32_t t = static_cast<int32_t>(ctx.r4);
      Poke<int32_t>(static_cast<uint32_t>(ctx.r5), ((ctx.r3 != 0 ? 1000 : 2000) + t) * kPx);
      Poke<int32_t>(static_cast<uint32_t>(ctx.r6), t * kPx);
      EXPECT_EQ(static_cast<uint32_t>(ctx.r7), work_);
    });
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      // A full pool returns 0 but the request is still recorded, so shots_.size() counts requests,
      // not bullets obtained.
      const uint32_t entry = pool_full_ ? 0 : Alloc(112);
      // Cleared so that a field reading 0 later means the worker left it alone or wrote 0.
      if (entry != 0) std::memset(gp<uint8_t>(entry).get(), 0, 112);
      shots_.push_back({run_, static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                        static_cast<int32_t>(ctx.r6), static_cast<int32_t>(ctx.r7), entry});
      ctx.r3 = entry;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      // The template's words are read during the call, so it does not matter if the worker reuses
      // that storage afterwards.
      copies_.push_back({static_cast<uint32_t>(ctx.r3), Peek<uint32_t>(static_cast<uint32_t>(ctx.r4)),
                         Peek<uint32_t>(static_cast<uint32_t>(ctx.r4) + 4), Peek<uint32_t>(static_cast<uint32_t>(ctx.r4) + 40)});
    });
    // These only record the call: no routine is installed and no task is freed. Drive therefore
    // calls the worker itself and takes a recorded KillTask30 as the task's end.
    for (CodeSymbol s : {sym::SetTaskRoutine30, sym::KillTask30, sym::FireEnemyBulletChecked}) {
      RegisterRoutine(ThisImage(), s, [this, s](PPCContext& ctx, uint8_t*) {
        calls_.push_back({run_, Addr(s), static_cast<uint32_t>(ctx.r5)});
        ctx.r3 = 1;
      });
    }
  }

  struct Copy {
    uint32_t entry, owner, word_4, word_40;
  };
  struct Called {
    int run;
    uint32_t routine, third;
  };
  struct Aimed {
    int run;
    int32_t x, y;
  };

  static int32_t Aim(int32_t x, int32_t y) { return ((x >> 16) + 2 * (y >> 16)) & 511; }
  // Each point has its own x (300, 310, 320, 330), so a shot's x alone shows which point fired it.
  static int32_t PartX(uint32_t k) { return (300 + 10 * static_cast<int32_t>(k)) * kPx; }
  static int32_t PartY(uint32_t k) { return (400 + 20 * static_cast<int32_t>(k)) * kPx; }
  void SetPoint(uint32_t k, int32_t x, int32_t y) {
    G2AWorkArea& w = *gp<G2AWorkArea>(work_);
    w.part_records[21 + k].anchor_x = x;
    w.part_records[21 + k].anchor_y = y;
  }

  uint32_t Start(CodeSymbol starter) {
    DirtyStack();
    return Call<uint32_t>(starter, owner_, kManager, kHandle, 0u);
  }
  // Runs the worker `runs` times or until it returns 0; the run it did so on.
  int Drive(CodeSymbol worker, int runs) {
    // Run numbers restart at 1 on each Drive, while shots_ and aims_ keep growing; clear them
    // before driving again or the old runs mix with the new ones.
    for (run_ = 1; run_ <= runs; ++run_) {
      DirtyStack();
      const uint32_t r = Call<uint32_t>(worker, owner_, kManager, kHandle, 0u);
      // The count covers all of calls_, so after a kill calls_ must be cleared, or the next Drive
      // would take its first run for the end. The worker must return 0 exactly when the task was
      // killed.
      const bool killed = Count(sym::KillTask30) != 0;
      EXPECT_EQ(r, killed ? 0u : 1u) << "run " << run_;
      if (killed) return run_;
    }
    return 0;
  }
  size_t Count(CodeSymbol s) {
    size_t n = 0;
    for (const Called& c : calls_) n += c.routine == Addr(s) ? 1 : 0;
    return n;
  }
  // Only neighbouring equal runs are merged, which suffices because requests are recorded in run
  // order within one Drive.
  std::vector<int> ShotRuns() const {
    std::vector<int> out;
    for (const Shot& s : shots_)
      if (out.empty() || out.back() != s.run) out.push_back(s.run);
    return out;
  }
  std::vector<Shot> ShotsOn(int run) const {
    std::vector<Shot> out;
    for (const Shot& s : shots_)
      if (s.run == run) out.push_back(s);
    return out;
  }
  size_t AimsOn(int run) const {
    size_t n = 0;
    for (const Aimed& a : aims_) n += a.run == run ? 1 : 0;
    return n;
  }
  int32_t BlockWord(uint32_t offset) { return Peek<int32_t>(block_ + offset); }
  void SetBlock(std::initializer_list<std::pair<uint32_t, int32_t>> words) {
    for (const auto& [offset, value] : words) Poke<int32_t>(block_ + offset, value);
  }
  // Fills the 4096 bytes below the stack pointer with a pattern, so a local the guest code fails
  // to initialise does not pass as zero. The template checks for zeroed words depend on this.
  void DirtyStack() {
    const uint32_t sp = static_cast<uint32_t>(ctx().r1);
    for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0xA5A5A5A5);
  }
  // The ASSERT leaves only this helper, not the calling test. The guest is big-endian, so the low
  // half of the word at +4 is the field at +6.
  void ExpectOwnerTemplates() {
    ASSERT_FALSE(copies_.empty());
    for (const Copy& c : copies_) {
      EXPECT_EQ(c.owner, owner_);
      EXPECT_EQ(c.word_4 & 0xFFFF, 0u) << "the field at +6";
      EXPECT_EQ(c.word_40, 0u) << "the rest of the template is zeroed";
    }
  }

  uint32_t owner_ = 0, work_ = 0, block_ = 0, stop_ = 0;
  bool memory_ = true, pool_full_ = false;
  int run_ = 0;
  std::vector<Shot> shots_;
  std::vector<Copy> copies_;
  std::vector<Called> calls_;
  std::vector<Aimed> aims_;
};

class CommonCurvePointVolleys : public CurvePointFixture {};

// ---- the curve volley ----------------------------------------------------------------

TEST_F(CommonCurvePointVolleys, CurveVolleyFiresSixteenAimedBulletsOnItsSecondRunAndEnds) {
  // Both passes share one owner, so its word at +8 goes 1, 0, 1. The records are cleared because
  // the first pass ends in a kill, and because aims_[0] must be the current pass's first aim.
  for (bool held : {false, true}) {
    SCOPED_TRACE(held);
    shots_.clear();
    calls_.clear();
    aims_.clear();
    SetWord(sym::NoFireTimer, held ? 1 : 0);
    ASSERT_EQ(Start(sym::CurveBurstStarter), 1u);
    EXPECT_EQ(Peek<uint32_t>(owner_ + 8), held ? 1u : 0u) << "each start flips the target player";
    EXPECT_EQ(Drive(sym::CurveBurstWorker, 5), 2);
    // One aim from below the body, then one from each point.
    EXPECT_EQ(AimsOn(2), 17u);
    EXPECT_EQ(aims_[0].x, kBodyX);
    // 0x100000 is 16 pixels, so the first aim is taken from (100, 216), which gives 532 & 511 =
    // 20.
    EXPECT_EQ(aims_[0].y, kBodyY + 0x100000);
    EXPECT_EQ(BlockWord(32), Aim(kBodyX, kBodyY + 0x100000));
    if (held) {
      EXPECT_TRUE(shots_.empty());
      continue;
    }
    const std::vector<Shot> s = ShotsOn(2);
    ASSERT_EQ(s.size(), 16u);
    for (size_t i = 0; i < s.size(); ++i) {
      // Bullets come in pairs, curve 1 then curve 0, over eight phases 16 apart. Bullet 5 has
      // phase 32 on curve 0: x 2032, y 32, angle 2096 & 511 = 48.
      const int32_t t = 16 * static_cast<int32_t>(i / 2);
      const int32_t x = ((i % 2 == 0 ? 1000 : 2000) + t) * kPx;
      EXPECT_EQ(s[i].kind, 40);
      EXPECT_EQ(s[i].x, x) << i;
      EXPECT_EQ(s[i].y, t * kPx) << "phase 112 is the last: the curve's end never fires";
      EXPECT_EQ(s[i].speed, 10);
      EXPECT_EQ(s[i].angle, Aim(x, t * kPx));
    }
    ExpectOwnerTemplates();
  }
  EXPECT_EQ(Count(sym::FireEnemyBulletChecked), 0u);
}

// ---- the curve fans --------------------------------------------------------------------

TEST_F(CommonCurvePointVolleys, CurveFanFiresElevenTurnedBulletsMarkedOneUntilStopped) {
  // As the module's data fills the block: a wait of 0, a burst every 3
  // frames, one burst per wave, speed -18.
  SetBlock({{0, 0}, {4, 0}, {8, 2}, {12, 2}, {16, 0}, {20, 1}, {84, 99}, {88, -18}});
  // No starter runs here, as SetBlock fills the words directly. Word 84 begins at 99, yet the
  // first fan has speed -18, so the worker must take the speed from word 88 before it fires.
  EXPECT_EQ(Drive(sym::CurveFanWorker, 7), 0);
  EXPECT_EQ(ShotRuns(), (std::vector<int>{4, 7}));
  // This aim is from 16 pixels above the body, (100, 184), and gives 468.
  const int32_t aim = Aim(kBodyX, kBodyY - 0x100000);
  const std::vector<Shot> s = ShotsOn(4);
  ASSERT_EQ(s.size(), 11u);
  for (size_t k = 0; k < s.size(); ++k) {
    // The fan turns as it walks the curve: bullet 0 gets 468 + 64 = 532 and bullet 10, at phase
    // 110, gets 422. The mask is 16 bits wide, so 532 is not wrapped at 512.
    const int32_t t = 11 * static_cast<int32_t>(k);
    EXPECT_EQ(s[k].kind, 20);
    EXPECT_EQ(s[k].x, (1000 + t) * kPx);
    EXPECT_EQ(s[k].speed, -18);
    EXPECT_EQ(s[k].angle, (aim + 64 - t) & 0xFFFF);
    EXPECT_EQ(Peek<uint16_t>(s[k].entry + 16), 1u);
    EXPECT_EQ(Peek<uint32_t>(s[k].entry + 32), 1u) << "the template attached";
    EXPECT_EQ(Peek<uint32_t>(s[k].entry + 36), owner_);
    EXPECT_EQ(Peek<uint32_t>(s[k].entry + 76), 0u);
  }
  // The speed word rises by 2 with each burst.
  EXPECT_EQ(ShotsOn(7)[0].speed, -16);

  // The stop word ends the task at its next burst.
  stop_ = 1;
  shots_.clear();
  // The last burst was on run 7, so the next, three frames on, is run 3 of this Drive. It still
  // fires its eleven bullets before the task ends.
  EXPECT_EQ(Drive(sym::CurveFanWorker, 5), 3);
  EXPECT_EQ(ShotsOn(3).size(), 11u);
}

TEST_F(CommonCurvePointVolleys, CurveFanHeldOrWithAFullPoolStillSpeedsUpAndWithNoWavesNeverFires) {
  // With the waits at 0 the first run only sets up and the second is a burst. Word 84 is left at
  // its garbage fill and must come from word 88.
  SetBlock({{0, 0}, {4, 0}, {8, 0}, {12, 0}, {16, 0}, {20, 1}, {88, -18}});
  SetWord(sym::NoFireTimer, 1);
  Drive(sym::CurveFanWorker, 2);
  EXPECT_TRUE(shots_.empty());
  // The held burst still adds its 2 to -18; the burst with the full pool below adds 2 more.
  EXPECT_EQ(BlockWord(84), -16);
  SetWord(sym::NoFireTimer, 0);
  pool_full_ = true;
  Drive(sym::CurveFanWorker, 1);
  EXPECT_EQ(shots_.size(), 11u);
  EXPECT_EQ(BlockWord(84), -14);

  shots_.clear();
  pool_full_ = false;
  // Only word 20 differs from the first set-up, 0 in place of 1; six runs then pass without a
  // request and word 16 stays 0.
  SetBlock({{0, 0}, {4, 0}, {8, 0}, {12, 0}, {16, 0}, {20, 0}, {88, -18}});
  Drive(sym::CurveFanWorker, 6);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(BlockWord(16), 0);
}

// ---- the part-point bursts --------------------------------------------------------------------

TEST_F(CommonCurvePointVolleys, PartPointBurstsGrowAndGoRoundThePoints) {
  SetWord(sym::RandomSeed, 0);  // the draw's bit is 0: A, B, C, D, A ...
  ASSERT_EQ(Start(sym::FourPointVolleyStarter), 1u);
  // Word 20 is the number of bursts in the volley, word 60 the current point, word 64 the step to
  // the next point and word 72 the speed.
  EXPECT_EQ(BlockWord(20), 3) << "the set byte's first volley, the byte clear";
  EXPECT_EQ(BlockWord(60), 0);
  EXPECT_EQ(BlockWord(64), 1);
  EXPECT_EQ(BlockWord(72), -12);
  // Sixty runs cut the third volley short after runs 55 and 58; its next burst would fall on run
  // 61.
  EXPECT_EQ(Drive(sym::FourPointVolleyWorker, 60), 0);
  // The first volley starts in the worker's first frame: 3 bursts 3 frames
  // apart; a wait of 17 frames, then 4 bursts; a wait of 15, then 5.
  EXPECT_EQ(ShotRuns(), (std::vector<int>{2, 5, 8, 28, 31, 34, 37, 55, 58}));
  for (int r : {2, 5, 8}) EXPECT_EQ(ShotsOn(r)[0].x, PartX(0));
  for (int r : {28, 37}) EXPECT_EQ(ShotsOn(r)[0].x, PartX(1));
  EXPECT_EQ(ShotsOn(55)[0].x, PartX(2));
  // Every burst takes all four aims.
  EXPECT_EQ(AimsOn(5), 4u);
  for (const Shot& s : shots_) {
    EXPECT_EQ(s.kind, 25);
    EXPECT_EQ(s.speed, -12);
  }
  ExpectOwnerTemplates();
}

TEST_F(CommonCurvePointVolleys, PartPointBurstsKeepTheFirstBurstsAimAndStopOnlyAtAVolleysEnd) {
  ASSERT_EQ(Start(sym::FourPointVolleyStarter), 1u);
  // Overrides the starter's random draw: begin at point A and step backwards, so the wrap below
  // zero gets tested.
  SetBlock({{60, 0}, {64, -1}});
  Drive(sym::FourPointVolleyWorker, 2);
  ASSERT_EQ(ShotRuns(), (std::vector<int>{2}));
  const int32_t first = ShotsOn(2)[0].angle;
  EXPECT_EQ(first, Aim(PartX(0), PartY(0)));
  // Moving point A by 40 pixels would change a fresh aim from 76 to 116, so a worker that aimed
  // again in mid-volley would be caught.
  SetPoint(0, PartX(0) + 40 * kPx, PartY(0));
  // The stop word is set with two bursts of the volley still to come; both must fire before the
  // task ends on run 6.
  stop_ = 1;
  shots_.clear();
  calls_.clear();
  // The stop word is read at the volley's end only.
  EXPECT_EQ(Drive(sym::FourPointVolleyWorker, 10), 6);
  EXPECT_EQ(ShotRuns(), (std::vector<int>{3, 6}));
  for (const Shot& s : shots_) EXPECT_EQ(s.angle, first);
  EXPECT_EQ(BlockWord(60), 3) << "a step of -1 from A wraps to D";
  // The next volley's burst count is raised even in the run that ends the task.
  EXPECT_EQ(BlockWord(20), 4);
}

TEST_F(CommonCurvePointVolleys, PartPointBurstsHeldStillCountAndAStarterWithoutABlockEnds) {
  ASSERT_EQ(Start(sym::FourPointVolleyStarter), 1u);
  SetWord(sym::NoFireTimer, 1);
  // Eight runs cover the bursts due on runs 2, 5 and 8, so the held volley completes: word 20 goes
  // from 3 to 4 and word 16 returns to 0.
  Drive(sym::FourPointVolleyWorker, 8);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(BlockWord(20), 4);
  EXPECT_EQ(BlockWord(16), 0);

  memory_ = false;
  calls_.clear();
  // Set back to 1 so the last check can show that a starter without a block leaves the target
  // player unflipped.
  Poke<uint32_t>(owner_ + 8, 1);
  Start(sym::FourPointVolleyStarter);
  EXPECT_EQ(Count(sym::KillTask30), 1u);
  EXPECT_EQ(Count(sym::SetTaskRoutine30), 0u);
  EXPECT_EQ(Peek<uint32_t>(owner_ + 8), 1u);
}

// ---- the pod steps ----------------------------------------------------------------

class CommonPodHopSteps : public CurvePointFixture {
 protected:
  // Salvos, pod, fan size, bursts per salvo, first wait.
  uint32_t StartPod(CodeSymbol starter, std::initializer_list<uint32_t> words) {
    // The parameter words go in as the fourth argument, where Start passes 0.
    const uint32_t params = Words(words);
    DirtyStack();
    return Call<uint32_t>(starter, owner_, kManager, kHandle, params);
  }
  G2AArm& Pod() { return gp<G2AWorkArea>(work_)->mover_a; }
  // The pod's first run picks its spot; it is there at once.
  void Arrive() {
    // Nothing in the test moves the pod, so the travelling flag is cleared by hand to stand for
    // its arrival. This uses Drive, so shots_ should be cleared before the next one.
    Drive(sym::PodHopShotWorker, 1);
    EXPECT_EQ(Pod().travelling.get(), 1);
    EXPECT_EQ(Pod().relocating.get(), 1);
    Pod().travelling = 0;
  }
  // Kind and speed come from the request, the rest from the bullet entry as it is now, so the
  // entry must not be 0.
  std::vector<int32_t> Fan(const Shot& s) {
    return {s.kind, s.speed, Peek<uint8_t>(s.entry), Peek<uint16_t>(s.entry + 18), Peek<uint16_t>(s.entry + 20)};
  }
};

TEST_F(CommonPodHopSteps, ASalvoFiresItsPairedFansAndTheExtraFanOnEverySecondBurst) {
  ASSERT_EQ(StartPod(sym::PodHopShotStarter, {1, 0, 5, 3, 0}), 1u);
  EXPECT_EQ(Peek<uint32_t>(owner_ + 8), 0u);
  Pod().mover_x = 300 * kPx;
  Pod().mover_y = 250 * kPx;
  Arrive();
  shots_.clear();
  // Run 1 starts the salvo and the bursts fall on runs 2, 7 and 12. With a single salvo asked for,
  // the last burst's run also ends the task.
  EXPECT_EQ(Drive(sym::PodHopShotWorker, 20), 12) << "the salvo starts, then three bursts 5 frames apart";
  EXPECT_EQ(ShotRuns(), (std::vector<int>{2, 7, 12}));
  const std::vector<Shot> first = ShotsOn(2), second = ShotsOn(7);
  ASSERT_EQ(first.size(), 2u);
  // The fan size of 5 is split between the pair: the halfwords at +18 are 3 and 2.
  EXPECT_EQ(Fan(first[0]), (std::vector<int32_t>{25, -8, 2, 3, 56}));
  EXPECT_EQ(Fan(first[1]), (std::vector<int32_t>{25, -24, 2, 2, 56}));
  EXPECT_EQ(first[0].x, 300 * kPx);
  EXPECT_EQ(first[0].angle, Aim(300 * kPx, 250 * kPx));
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(Fan(second[2]), (std::vector<int32_t>{18, -15, 2, 5, 24}));
  EXPECT_EQ(Pod().relocating.get(), 0) << "the last salvo frees the pod";
  ExpectOwnerTemplates();
  EXPECT_EQ(Count(sym::FireEnemyBulletChecked), 0u);
}

TEST_F(CommonPodHopSteps, SmallFansAreSingleBulletsAndHeldBurstsStillCount) {
  ASSERT_EQ(StartPod(sym::PodHopShotStarter, {2, 0, 1, 2, 0}), 1u);
  Arrive();
  shots_.clear();
  Drive(sym::PodHopShotWorker, 2);
  // A fan size of 1 leaves nothing for the second fan, so there is one request, and its fan fields
  // stay at the zeros the fixture wrote.
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(Fan(shots_[0]), (std::vector<int32_t>{25, -8, 0, 0, 0}));

  SetWord(sym::NoFireTimer, 1);
  shots_.clear();
  // Five runs reach the salvo's second and last burst, five frames after the first.
  Drive(sym::PodHopShotWorker, 5);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(BlockWord(76), 1) << "the extra fan's count still alternates";
  EXPECT_EQ(BlockWord(80), 2);
  // One above -15, the speed of the extra fan in the salvo test above, although nothing was fired.
  EXPECT_EQ(BlockWord(112), -14);
  EXPECT_EQ(BlockWord(0), 0) << "the salvo is over: a new spot next";
}

TEST_F(CommonPodHopSteps, TheDriftIndexIsBoundedByThePlayerAreasLayerWords) {
  // The first wait of 9 outlasts the five single runs below, so the pod only drifts.
  ASSERT_EQ(StartPod(sym::PodHopShotStarter, {1, 0, 5, 3, 9}), 1u);
  Arrive();
  GameBlock::Current(Guest()).layer_step(2) = 0x30000;
  G2AWorkArea& w = *gp<G2AWorkArea>(work_);
  struct Row {
    int32_t layer;
    uint32_t paused;
    int32_t moved;
  };
  // Index 2 moves the target by its layer's 3 pixels unless the pause word is set. Indexes 16, -1
  // and 0x7FFFFFF lie outside the layer words and must add nothing.
  for (const Row& row : {Row{2, 0, 0x30000}, Row{2, 1, 0}, Row{16, 0, 0}, Row{-1, 0, 0}, Row{0x7FFFFFF, 0, 0}}) {
    SCOPED_TRACE(row.layer);
    w.burst_copy_word = row.layer;
    SetWord(sym::ModulePauseWord, row.paused);
    // The target keeps its drift from row to row, so each row compares with the value just before
    // its own run.
    const int32_t before = Pod().mover_target_x.get();
    Drive(sym::PodHopShotWorker, 1);
    EXPECT_EQ(Pod().mover_target_x.get() - before, row.moved);
  }
}

TEST_F(CommonPodHopSteps, AnUnknownStateDoesNothing) {
  ASSERT_EQ(StartPod(sym::PodHopShotStarter, {1, 0, 5, 3, 0}), 1u);
  // Word 0 is the step's state. The worker has no case for 2, so twenty runs must return 1 with no
  // shot, no aim and no change of target.
  SetBlock({{0, 2}});
  const int32_t target = Pod().mover_target_x.get();
  Drive(sym::PodHopShotWorker, 20);
  EXPECT_TRUE(shots_.empty());
  EXPECT_TRUE(aims_.empty());
  EXPECT_EQ(Pod().mover_target_x.get(), target);
}

// The barrage step fires as the base library's step does with the mode
// byte set: the lined-up volleys of kind 37 between the salvos (words C 192
// and 384 apart), the aimed pairs of kind 17 and the extra fans, each a
// request of its own with the owner's template.
TEST_F(CommonPodHopSteps, TheBarrageStepFiresTheVolleysAndPairsAtTheSetBytesWords) {
  ASSERT_EQ(StartPod(sym::PodHopBarrageStarter, {1, 0, 3, 4, 2}), 1u);
  EXPECT_EQ(BlockWord(96), 17);
  EXPECT_EQ(BlockWord(136), 2);
  Pod().mover_x = 300 * kPx;
  Pod().mover_y = 250 * kPx;
  // Does the same as Arrive, which cannot be used here because it drives the other worker.
  Drive(sym::PodHopBarrageWorker, 1);
  Pod().travelling = 0;
  shots_.clear();
  Drive(sym::PodHopBarrageWorker, 60);
  std::vector<Shot> volley, pairs, extras;
  // Sorts the requests by kind: 37 to the volleys, 17 to the pairs, and whatever is left to the
  // extra fans.
  for (const Shot& s : shots_) (s.kind == 37 ? volley : s.kind == 17 ? pairs : extras).push_back(s);
  ASSERT_GE(volley.size(), 4u);
  EXPECT_EQ(Fan(volley[0]), (std::vector<int32_t>{37, 16, 2, 2, 192}));
  EXPECT_EQ(Fan(volley[1]), (std::vector<int32_t>{37, 16, 2, 2, 384}));
  // The second volley starts at 188, four less than the first one's 192.
  EXPECT_EQ(Fan(volley[2]), (std::vector<int32_t>{37, 16, 2, 2, 188}));
  EXPECT_EQ(volley[0].x, 300 * kPx);
  // Four bursts of two fans give 8, and an extra fan on every second burst gives 2. The fan size
  // of 3 splits into 2 and 1; by the next burst the speed has gone from -30 to -29 and the
  // halfword at +20 from 32 to 33.
  ASSERT_EQ(pairs.size(), 8u);
  EXPECT_EQ(Fan(pairs[0]), (std::vector<int32_t>{17, -30, 2, 2, 32}));
  EXPECT_EQ(Fan(pairs[1]), (std::vector<int32_t>{17, -30, 2, 1, 32}));
  EXPECT_EQ(Fan(pairs[2]), (std::vector<int32_t>{17, -29, 2, 2, 33}));
  ASSERT_EQ(extras.size(), 2u);
  EXPECT_EQ(Fan(extras[0]), (std::vector<int32_t>{18, -15, 2, 3, 12}));
  ExpectOwnerTemplates();
  EXPECT_EQ(Count(sym::FireEnemyBullet), 0u);
}

// ---- a row per library ------------------------------------------------------------

class CommonCurvePointVolleysBuild : public CurvePointFixture,
                                     public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static and already set when the fixture is constructed, so it can choose the build
  // passed to the base class.
  CommonCurvePointVolleysBuild() : CurvePointFixture(*GetParam()) {}
};

// With the byte clear the base build fires single short volleys through its
// checked firing routine; every other library fires the full ones itself.
TEST_P(CommonCurvePointVolleysBuild, OnlyTheBaseLibraryFollowsTheByte) {
  // Compared by address, so AllBuilds must hand out pointers to the same descriptor objects.
  const bool base = GetParam() == &kSelaRuzareraBuild;
  ASSERT_EQ(Start(sym::FourPointVolleyStarter), 1u);
  EXPECT_EQ(BlockWord(20), base ? 1 : 3);
  Drive(sym::FourPointVolleyWorker, 2);
  // The base build's shot goes through the checked routine, which the fixture only records, so it
  // adds nothing to shots_.
  EXPECT_EQ(shots_.size(), base ? 0u : 1u);
  EXPECT_EQ(Count(sym::FireEnemyBulletChecked), base ? 1u : 0u);

  shots_.clear();
  calls_.clear();
  ASSERT_EQ(Start(sym::CurveBurstStarter), 1u);
  Drive(sym::CurveBurstWorker, 3);
  EXPECT_EQ(shots_.size(), base ? 0u : 16u);
}

// A build added to AllBuilds is run here without further changes, and is expected to behave like
// the non-base ones.
INSTANTIATE_TEST_SUITE_P(Libraries, CommonCurvePointVolleysBuild, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace common_curve_point_volleys_test
}  // namespace
}  // namespace orvane::module
