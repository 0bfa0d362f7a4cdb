// The third character's composite main task: the opening and its part
// bursts, the waits for the attack tasks, the counters' period, the fade,
// the burst of the body in seed order, the smoke, the whitening end and the
// overlay; states it does not know; and the libraries that run it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/composites/composite_a.h"
#include "generated/module/players/ambrel_mode_block.h"
#include "generated/module/tests/g2a_phase_fixture.h"
#include "xrt/kit/routine.h"

namespace orvane::module {
namespace {

// The unit's words in the third character's work area.
constexpr uint32_t kBurstWord = 32, kPushSpeed = 36, kPushDirection = 40, kSoundCountdown = 48, kSoundReload = 52,
                   kOverlay = 56, kEmitterX = 440, kEmitterY = 444, kColour = 1308, kGrey = 1412,
                   kEmitterRecord = 1480;
// The task block's words.
constexpr uint32_t kState = 0, kPeriod = 4, kPeriodReload = 8, kCycle = 12, kCounter = 16, kWord20 = 20,
                   kCountdown = 24, kSecond = 28, kThird = 32, kSwitches = 36, kAttackTask = 56;
// The mode block's words.
constexpr uint32_t kStartA = 512, kStartB = 516, kStartC = 524, kTransition = 2292, kPatternKind = 6544,
                   kPatternRecord = 6560;

// One call of the scatter routine as its double saw it. x and y are copied out of the pair passed
// by address during the call, so what the task writes there afterwards can't change the record.
struct Scatter {
  uint32_t work, record, table;
  int32_t count, x, y, order, word;
};
// One request for an effect entry. Kind, order and direction come from the argument registers, the
// point from the spawn position as it stood during that call.
struct Effect {
  uint32_t kind;
  int32_t order, x, y;
  uint32_t direction;
};

// Doubles stand in for the routines the main task calls and keep their arguments. Tests that check
// random values run a HostSeed beside the task and must draw from it in the task's own order: one
// draw too many, too few or out of turn shifts the values after it, and the closing seed
// comparison fails.
class AmbrelCompositeMainTaskTest : public G2APhaseTest {
 protected:
  // Orders in the checks are given relative to this: the timed bursts lie at kL + 2, the thrown
  // parts at kL + 4, shards, particles and sparks at kL + 5 or in the same range.
  static constexpr int32_t kL = kBase + 9;  // the layer base

  explicit AmbrelCompositeMainTaskTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : G2APhaseTest(build) {
    // The game block pointer is set at the fixed distance from this block's start, so a word the
    // task reaches through the pointer is the one ModeWord reads. The highest offset used, 6560,
    // fits in the 8192 bytes.
    mode_block_ = Alloc(8192);
    SetWord(sym::GameBlockPointer, mode_block_ + kAmbrelModeBlockToGameBlock);
    // The emitter point, 40 and 60 pixels, differs from the body point the checks expect, 100 and
    // 150, so a burst thrown from the wrong one of the two shows.
    Poke<int32_t>(work_ + kEmitterX, 40 * kPx);
    Poke<int32_t>(work_ + kEmitterY, 60 * kPx);
    // Only slot 4 gets a value here. The burst must leave both the number 4 and this address in
    // the mode block.
    SetWord(sym::EffectPatternAddresses, 0xBEEF, 4);
    // Forty-five debris entries of ten words, nearly all telling their index. In order: kind, the
    // word kept at +100, x and y offset, speed, direction, the word kept at +112, particle kind,
    // particle count, the word kept at +148. Entry 1 alone asks for particles, two of them; it
    // gives kind 301, one pixel right and one up, speed 11, direction 201.
    for (uint32_t i = 0; i < 45; ++i) {
      const uint32_t e = Addr(sym::FinalDebrisTable) + 40 * i;
      const uint32_t w[10] = {300 + i, 0x10000 + i, i * kPx, static_cast<uint32_t>(-kPx), 10 + i, 200 + i, 7,
                              90,      i == 1 ? 2u : 0u, i & 1};
      for (uint32_t n = 0; n < 10; ++n) Poke<uint32_t>(e + 4 * n, w[n]);
    }
    // The task asks this to learn whether its attack task still runs. A test sets task_runs_ to 1
    // to hold it running and to 0 to let it end.
    RegisterRoutine(ThisImage(), sym::IsTaskInPool20, [this](PPCContext& c, uint8_t*) { c.r3 = task_runs_; });
    RegisterRoutine(ThisImage(), sym::ScatterEffectRecords, [this](PPCContext& c, uint8_t*) {
      const uint32_t at = static_cast<uint32_t>(c.r7);
      scatters_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), static_cast<uint32_t>(c.r5),
                           static_cast<int32_t>(c.r6), Peek<int32_t>(at), Peek<int32_t>(at + 4),
                           static_cast<int32_t>(c.r8), static_cast<int32_t>(c.r9)});
    });
    RegisterRoutine(ThisImage(), sym::AllocEffectEntry64, [this](PPCContext& c, uint8_t*) {
      // The kind and the direction must stand in the creation words as well as in the registers,
      // so the task has to fill the block before it makes the call.
      const uint32_t block = Addr(sym::CreationWords);
      EXPECT_EQ(Peek<uint32_t>(block + 16), static_cast<uint32_t>(c.r3));
      EXPECT_EQ(Peek<uint32_t>(block + 4), static_cast<uint32_t>(c.r5));
      effects_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), SpawnX(), SpawnY(),
                          static_cast<uint32_t>(c.r5)});
    });
    RegisterRoutine(ThisImage(), sym::AllocEffectRecord, [this](PPCContext& c, uint8_t*) {
      // A full pool answers 0, yet the request is still recorded. The sizes of records_ and
      // particles_ therefore count requests, not records given out.
      const uint32_t r = records_full_ ? 0 : Alloc(188);
      records_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), SpawnX(), SpawnY(), r});
      c.r3 = r;
    });
    RegisterRoutine(ThisImage(), sym::AllocEffectRecordLimited, [this](PPCContext& c, uint8_t*) {
      const uint32_t r = particles_full_ ? 0 : Alloc(56);
      particles_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), SpawnX(), SpawnY(), r});
      c.r3 = r;
    });
    // These only answer 1. The tasks started through them do no work of their own, so changes in
    // the block, the work area and the seed come from the main task.
    for (CodeSymbol s : {sym::StopMarkedPriorityTask, sym::EmitCompositeBurst, sym::SetVelocityFromAngleB,
                         sym::PushSoundCommand, sym::CompositeStandAloneTask, sym::CompositeTaskA, sym::CompositeTaskB,
                         sym::StartAttackCode12})
      RegisterRoutine(ThisImage(), s, [](PPCContext& c, uint8_t*) { c.r3 = 1; });
  }

  // The main task started as its starter leaves it: state 0 with an empty
  // block.
  uint32_t Started() {
    // The block has 60 bytes because its last word, the attack task's handle, lies at 56. It is
    // zeroed word by word, which gives state 0, and the logs are emptied last so that a test sees
    // only the calls made by its own phases.
    const uint32_t handle = Call<uint32_t>(sym::StartTask5, manager_, Addr(sym::AmbrelCompositeMainTask), 0u);
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory5, manager_, handle, 60u);
    EXPECT_NE(block, 0u);
    for (uint32_t i = 0; i < 60; i += 4) Poke<uint32_t>(block + i, 0);
    ClearAll();
    return handle;
  }
  // Empties the logs only. The work area, the mode block and the seed keep their values, so a test
  // with several steps carries them from one to the next.
  void ClearAll() {
    ClearLogs();
    scatters_.clear();
    effects_.clear();
    records_.clear();
  }
  int32_t WorkWord(uint32_t offset) { return Peek<int32_t>(work_ + offset); }
  void SetWorkWord(uint32_t offset, int32_t value) { Poke<int32_t>(work_ + offset, value); }
  uint32_t ModeWord(uint32_t offset) { return Peek<uint32_t>(mode_block_ + offset); }
  // The three start words in the order 512, 516, 524; the word at 520 between them is not read.
  std::vector<uint32_t> StartWords() { return {ModeWord(kStartA), ModeWord(kStartB), ModeWord(kStartC)}; }
  static std::vector<uint32_t> Args(const xrt::testkit::RecordedCall& call, int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<uint32_t>(call.r[i]));
    return out;
  }

  uint32_t mode_block_ = 0;
  uint32_t task_runs_ = 0;
  bool records_full_ = false;
  std::vector<Scatter> scatters_;
  std::vector<Effect> effects_;
  std::vector<Spawned> records_;
};

TEST_F(AmbrelCompositeMainTaskTest, OpeningSoundsBurstsStartsTheFirstAttackTaskAndStepsTheTimers) {
  const uint32_t handle = Started();
  // A value the task would not leave there, so that the later check proves it was replaced.
  M()->main.initial = 0x1234;
  HostSeed host = Host();
  ASSERT_EQ(RunPhase(handle), 1);
  const auto sound_c = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sound_c.size(), 1u);
  EXPECT_EQ(Args(sound_c[0], 4), (std::vector<uint32_t>{5, 95, 50, 35}));
  const auto sound = CallsOf(sym::PushSoundCommand);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ(Args(sound[0], 4), (std::vector<uint32_t>{6, 253, 125, 254}));
  EXPECT_EQ(WorkWord(kColour), 0x808080);
  EXPECT_EQ(M()->main.initial.get(), Addr(sym::CompositeStandAloneTask));

  // The opening throws three tables from the body point in this order, the first one layer above
  // the other two.
  const struct {
    DataSymbol table;
    int32_t count, order;
  } expected[] = {{sym::CompositeAFinalShellTable, 4, kL + 1},
                  {sym::CompositeAShellTableA, 6, kL},
                  {sym::CompositeAShellTableB, 6, kL}};
  ASSERT_EQ(scatters_.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Scatter& s = scatters_[i];
    EXPECT_EQ(s.work, work_);
    EXPECT_EQ(s.record, work_ + kEmitterRecord);
    EXPECT_EQ(s.table, Addr(expected[i].table));
    EXPECT_EQ(s.count, expected[i].count);
    EXPECT_EQ(s.x, 100 * kPx);
    EXPECT_EQ(s.y, 150 * kPx);
    EXPECT_EQ(s.order, expected[i].order);
    EXPECT_EQ(s.word, kLayer);
  }
  // The draws in their order; the state-1 step runs in the same call.
  const int32_t first = static_cast<int32_t>(host.Int(4)) + 34, second = static_cast<int32_t>(host.Int(4)) + 10;
  // The subtraction can go below zero and the mask brings it back onto the circle of 512: a draw
  // of 3 gives -5, kept as 507.
  const int32_t third = static_cast<int32_t>(host.Int(4)) + 16;
  const int32_t direction = (static_cast<int32_t>(host.Int(16)) - 8) & 511;
  EXPECT_EQ(Seed(), host.seed);
  // Each timer is one below its drawn value because state 1 already counts in the call that leaves
  // state 0. With a draw of 2 the first timer is set to 36 and reads 35 here.
  EXPECT_EQ(BlockWord(handle, kCountdown), first - 1);
  EXPECT_EQ(BlockWord(handle, kSecond), second - 1);
  EXPECT_EQ(BlockWord(handle, kThird), third - 1);
  EXPECT_EQ(BlockWord(handle, kSwitches), 15);
  EXPECT_EQ(WorkWord(kPushSpeed), 48);
  EXPECT_EQ(WorkWord(kPushDirection), direction);
  EXPECT_EQ(StartedRoutines(), std::vector<uint32_t>{Addr(sym::CompositeTaskA)});
  // The handle is kept in the block, since the later states need it to ask whether this task has
  // ended.
  EXPECT_EQ(static_cast<uint32_t>(BlockWord(handle, kAttackTask)), started_.at(0).handle);
  EXPECT_EQ(State(handle), 1);
  // The overlay is still 0 at the opening, and at 0 no tile is drawn.
  EXPECT_TRUE(tiles_.empty());
}

TEST_F(AmbrelCompositeMainTaskTest, TimersAtOneTwoAndThreeBurstOnThreeFramesAndTheLastArms) {
  const uint32_t handle = Started();
  SetBlockWord(handle, kState, 1);
  // Values 1, 2 and 3 make the timers run out on successive calls, so each burst can be checked by
  // itself. The switch countdown of 2 reaches 0 on the second call, which sets the first two start
  // words.
  SetBlockWord(handle, kCountdown, 1);
  SetBlockWord(handle, kSecond, 2);
  SetBlockWord(handle, kThird, 3);
  SetBlockWord(handle, kSwitches, 2);
  const struct {
    int32_t x;
    bool task_b, switches;
    int32_t state;
  } frames[] = {{40 * kPx, true, false, 1}, {(40 - 64) * kPx, false, true, 1}, {(40 + 64) * kPx, false, true, 2}};
  // The bursts lie at the emitter, 64 pixels left of it and 64 right: x is 40, then -24, then 104.
  // Only the first starts task B, and only the third moves the state on to 2.
  for (const auto& frame : frames) {
    SCOPED_TRACE(frame.x);
    ClearAll();
    ASSERT_EQ(RunPhase(handle), 1);
    ASSERT_EQ(scatters_.size(), 1u);
    EXPECT_EQ(scatters_[0].table, Addr(sym::CompositeATimedBurstTable));
    EXPECT_EQ(scatters_[0].count, 7);
    EXPECT_EQ(scatters_[0].x, frame.x);
    EXPECT_EQ(scatters_[0].y, 60 * kPx);
    EXPECT_EQ(scatters_[0].order, kL + 2);
    EXPECT_EQ(StartedRoutines(),
              frame.task_b ? std::vector<uint32_t>{Addr(sym::CompositeTaskB)} : std::vector<uint32_t>{});
    EXPECT_EQ(StartWords(), frame.switches ? (std::vector<uint32_t>{1, 1, 0}) : (std::vector<uint32_t>{0, 0, 0}));
    EXPECT_EQ(State(handle), frame.state);
  }
  // A timer that has run out stays at 0 through the two later calls; were it to go on below 0 or
  // start over, the single burst per frame would not hold.
  EXPECT_EQ(BlockWord(handle, kCountdown), 0);
}

TEST_F(AmbrelCompositeMainTaskTest, ArmingWaitsForTheFirstTaskAndTheCountdownThenStartsCode12) {
  const uint32_t handle = Started();
  SetBlockWord(handle, kState, 2);
  // With the countdown already at 0, only the running task holds the state back.
  SetBlockWord(handle, kCountdown, 0);
  task_runs_ = 1;
  ASSERT_EQ(RunPhase(handle), 1);
  EXPECT_EQ(BlockWord(handle, kCountdown), 0);  // not counted while the task runs
  EXPECT_EQ(State(handle), 2);
  task_runs_ = 0;
  HostSeed host = Host();
  ASSERT_EQ(RunPhase(handle), 1);
  EXPECT_EQ(State(handle), 10);
  EXPECT_EQ(StartedRoutines(), std::vector<uint32_t>{Addr(sym::StartAttackCode12)});
  EXPECT_EQ(static_cast<uint32_t>(BlockWord(handle, kAttackTask)), started_.at(0).handle);
  // The cycle is drawn before the push direction; swapping the two draws in the task would change
  // both values.
  EXPECT_EQ(BlockWord(handle, kCycle), static_cast<int32_t>(host.Int(7)));
  EXPECT_EQ(WorkWord(kPushDirection), (static_cast<int32_t>(host.Int(16)) - 8) & 511);
  EXPECT_EQ(Seed(), host.seed);
  EXPECT_EQ(BlockWord(handle, kPeriodReload), 4);
  // The period starts at 0 while its reload is 4, so the first call in state 10 is already a
  // period call.
  EXPECT_EQ(BlockWord(handle, kPeriod), 0);
  EXPECT_EQ(BlockWord(handle, kWord20), 34);
  EXPECT_EQ(WorkWord(kPushSpeed), 32);
  EXPECT_EQ(WorkWord(kSoundCountdown), 4);
  EXPECT_EQ(WorkWord(kSoundReload), 4);
  EXPECT_EQ(StartWords(), (std::vector<uint32_t>{1, 1, 1}));
}

// The counters step every fifth call, drawing the unused number each time,
// and the attack task's end is seen only on such a call; there the body
// flashes and throws 32 sparks about the body point.
TEST_F(AmbrelCompositeMainTaskTest, TheAttackEndsOnlyOnAPeriodCallWithThirtyTwoSparks) {
  const uint32_t handle = Started();
  SetBlockWord(handle, kState, 10);
  // A period word of 0 makes this call step the counters and then reload it with 4. The next four
  // calls only count it down, and the fifth steps again.
  SetBlockWord(handle, kPeriod, 0);
  SetBlockWord(handle, kPeriodReload, 4);
  // Both counters stand at 7, their last value, so the step must wrap them to 0.
  SetBlockWord(handle, kCycle, 7);
  SetBlockWord(handle, kCounter, 7);
  SetBlockWord(handle, kSecond, 0);
  task_runs_ = 1;
  HostSeed host = Host();
  ASSERT_EQ(RunPhase(handle), 1);  // period: 511 drawn, the second timer re-armed
  // The task draws this number without using it, but the draw moves the seed, so it has to come
  // before the one for the second timer.
  host.Int(511);
  EXPECT_EQ(BlockWord(handle, kSecond), static_cast<int32_t>(host.Int(5)) + 40);
  EXPECT_EQ(Seed(), host.seed);
  EXPECT_EQ(BlockWord(handle, kCycle), 0);
  EXPECT_EQ(BlockWord(handle, kCounter), 0);
  // The attack task has ended from here on, yet four calls pass in state 10 without a draw before
  // the end is noticed.
  task_runs_ = 0;
  for (int call = 0; call < 4; ++call) {
    ASSERT_EQ(RunPhase(handle), 1);
    EXPECT_EQ(State(handle), 10) << call;
  }
  EXPECT_EQ(Seed(), host.seed);
  ASSERT_EQ(RunPhase(handle), 1);
  // The second timer was re-armed with at least 40 and has not run out, so this period call makes
  // just the unused draw before the sparks.
  host.Int(511);
  EXPECT_EQ(State(handle), 34);
  EXPECT_EQ(BlockWord(handle, kCountdown), 96);
  EXPECT_EQ(CallsOf(sym::StopMarkedPriorityTask).size(), 1u);
  ASSERT_EQ(effects_.size(), 32u);
  for (const Effect& e : effects_) {
    // One draw gives both the sideways offset and the direction, a second the height. A first draw
    // of 4 makes r -12: x is 88 pixels and the direction 500.
    const int32_t r = static_cast<int32_t>(host.Int(32)) - 16;
    EXPECT_EQ(e.kind, 13u);
    EXPECT_EQ(e.order, kL + 5);
    EXPECT_EQ(e.x, 100 * kPx + r * kPx);
    EXPECT_EQ(e.direction, static_cast<uint32_t>(r) & 511);
    EXPECT_EQ(e.y, 150 * kPx + (16 - static_cast<int32_t>(host.Int(8))) * kPx);
  }
  EXPECT_EQ(Seed(), host.seed);
  // The overlay set to 192 is drawn in the same call.
  EXPECT_EQ(WorkWord(kOverlay), 192);
  EXPECT_EQ(tiles_.size(), 80u);
}

TEST_F(AmbrelCompositeMainTaskTest, TheGreyRisesByEightAfterItsCountdownAndHoldsBeforeTheBurst) {
  const uint32_t handle = Started();
  SetBlockWord(handle, kState, 20);
  SetBlockWord(handle, kCountdown, 1);
  SetWorkWord(kGrey, 240);
  const struct {
    int32_t grey, state, countdown;
  } frames[] = {{240, 20, 0}, {248, 20, 0}, {255, 25, 16}};
  // The first call only ends the countdown, the second adds 8, and the third would reach 256 but
  // is held to 255 and moves to state 25 with a hold of 16. The colour repeats the grey in its
  // three bytes: 248 gives 0xF8F8F8.
  for (const auto& f : frames) {
    ASSERT_EQ(RunPhase(handle), 1);
    EXPECT_EQ(WorkWord(kGrey), f.grey);
    EXPECT_EQ(WorkWord(kColour), f.grey * 0x010101);
    EXPECT_EQ(State(handle), f.state);
    EXPECT_EQ(BlockWord(handle, kCountdown), f.countdown);
  }
  EXPECT_EQ(StartWords(), (std::vector<uint32_t>{1, 1, 0}));
  EXPECT_TRUE(effects_.empty());  // no smoke
  // Cuts the hold of 16 short; the next call goes to state 30 and clears the first start word.
  SetBlockWord(handle, kCountdown, 0);
  ASSERT_EQ(RunPhase(handle), 1);
  EXPECT_EQ(State(handle), 30);
  EXPECT_EQ(ModeWord(kStartA), 0u);
}

// The burst of the body: 45 parts, a shard for every fourth, each part's
// particles with one seed step each whether or not the pool had room; a
// part the pool did not give is not thrown.
TEST_F(AmbrelCompositeMainTaskTest, TheBurstThrowsFortyFivePartsInSeedOrder) {
  // The second pass refuses every record and particle. The requests and the final seed must come
  // out as in a pass with room, while no velocity is set.
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    const uint32_t handle = Started();
    records_full_ = particles_full_ = full;
    SetBlockWord(handle, kState, 30);
    SetBlockWord(handle, kCountdown, 0);
    HostSeed host = Host();
    ASSERT_EQ(RunPhase(handle), 1);
    EXPECT_EQ(Args(CallsOf(sym::PushSoundCommandC).at(0), 4), (std::vector<uint32_t>{5, 97, 70, 37}));
    // Forty-five parts and a shard for each index divisible by 4, from 0 to 44, which makes
    // twelve.
    ASSERT_EQ(records_.size(), 45u + 12u);
    const auto velocities = CallsOf(sym::SetVelocityFromAngleB);
    EXPECT_EQ(velocities.size(), full ? 0u : 57u);
    size_t r = 0, v = 0, particle = 0;
    for (uint32_t i = 0; i < 45; ++i) {
      SCOPED_TRACE(i);
      const Spawned& part = records_[r++];
      EXPECT_EQ(part.kind, 300 + i);
      EXPECT_EQ(part.order, kL + 4);
      EXPECT_EQ(part.x, 100 * kPx + static_cast<int32_t>(i) * kPx);
      EXPECT_EQ(part.y, 149 * kPx);
      if (!full) {
        EXPECT_EQ(Peek<uint32_t>(part.record + 100), 0x10000 + i);
        EXPECT_EQ(Peek<int32_t>(part.record + 112), 7);
        EXPECT_EQ(Peek<int32_t>(part.record + 140), 112);
        EXPECT_EQ(Peek<uint32_t>(part.record + 148), i & 1);
        // The speed is worked out in whole numbers: for part 1, 11 * 3 / 2 is 16, plus 80 is 96,
        // halved is 48. The direction is the table's plus 480 and is handed on without a mask,
        // here 681.
        EXPECT_EQ(Args(velocities[v++], 3),
                  (std::vector<uint32_t>{part.record, ((10 + i) * 3 / 2 + 80) / 2, 200 + i + 480}));
      }
      if (i % 4 == 0) {
        const Spawned& shard = records_[r++];
        EXPECT_EQ(shard.kind, 11u);
        EXPECT_EQ(shard.order, kL + 5);
        EXPECT_EQ(shard.y, 100 * kPx);
        // Drawn outside the check for room, because the task takes the shard's direction from the
        // seed even when it got no record.
        const uint32_t direction = host.Int(511);
        if (!full) {
          EXPECT_EQ(Args(velocities[v++], 3), (std::vector<uint32_t>{shard.record, 48, direction}));
          EXPECT_EQ(Peek<int32_t>(shard.record + 140), 160);
        }
      }
      for (uint32_t k = 0; k < (i == 1 ? 2u : 0u); ++k) {
        const Spawned& p = particles_.at(particle++);
        EXPECT_EQ(p.kind, 90u);
        EXPECT_EQ(p.order, kL + 5);
        // The low six bits of one seed step plus 480, so 480 to 543, stored as a halfword without
        // wrapping at 512.
        const uint32_t turn = (host.Next() & 63) + 480;
        if (!full) {
          EXPECT_EQ(Peek<uint16_t>(p.record + 26), turn);
        }
      }
    }
    EXPECT_EQ(particles_.size(), 2u);
    const auto fixed = CallsOf(sym::EmitCompositeBurst);
    ASSERT_EQ(fixed.size(), 1u);
    EXPECT_EQ(Args(fixed[0], 3), (std::vector<uint32_t>{work_ + 8, kL + 5, kLayer}));
    EXPECT_EQ(WorkWord(kPushDirection), (static_cast<int32_t>(host.Int(8)) - 4) & 511);
    EXPECT_EQ(Seed(), host.seed);
    EXPECT_EQ(WorkWord(kPushSpeed), 48);
    EXPECT_EQ(ModeWord(kPatternKind), 4u);
    EXPECT_EQ(ModeWord(kPatternRecord), 0xBEEFu);
    EXPECT_EQ(StartWords(), (std::vector<uint32_t>{1, 1, 0}));
    EXPECT_EQ(CallsOf(sym::StopMarkedPriorityTask).size(), 1u);
    EXPECT_EQ(State(handle), 35);
    EXPECT_EQ(BlockWord(handle, kCountdown), 96);
    EXPECT_EQ(WorkWord(kOverlay), 192);
    // Ends this pass's task, so that the next pass starts its own with a zeroed block.
    Call(sym::KillTask5, manager_, handle);
  }
}

// Smoke and sparks on even frames while the overlay falls by 2; 34 hands
// over to 35 after its countdown, 35 to the end with 30 frames.
TEST_F(AmbrelCompositeMainTaskTest, SmokeOnEvenFramesAndTheHandOversToTheEnd) {
  const uint32_t handle = Started();
  SetBlockWord(handle, kState, 34);
  SetBlockWord(handle, kCountdown, 0);
  SetWorkWord(kOverlay, 3);
  // An even frame counter lets the smoke and the spark appear; the same task at counter 3 below
  // throws neither.
  SetWord(sym::StageFrameCounter, 2);
  HostSeed host = Host();
  ASSERT_EQ(RunPhase(handle), 1);
  ASSERT_EQ(effects_.size(), 2u);
  EXPECT_EQ(effects_[0].kind, 12u);
  EXPECT_EQ(effects_[0].order, kL + 2);
  // Four draws in a fixed order: smoke x, smoke height, the spark's shared offset and direction,
  // spark height. The smoke lies above the body point, the spark below it.
  EXPECT_EQ(effects_[0].x, 100 * kPx + (static_cast<int32_t>(host.Int(96)) - 48) * kPx);
  EXPECT_EQ(effects_[0].y, 150 * kPx - (static_cast<int32_t>(host.Int(24)) + 32) * kPx);
  const int32_t r = static_cast<int32_t>(host.Int(32)) - 16;
  EXPECT_EQ(effects_[1].kind, 13u);
  EXPECT_EQ(effects_[1].x, 100 * kPx + r * kPx);
  EXPECT_EQ(effects_[1].direction, static_cast<uint32_t>(r) & 511);
  EXPECT_EQ(effects_[1].y, 150 * kPx + (static_cast<int32_t>(host.Int(48)) + 16) * kPx);
  EXPECT_EQ(WorkWord(kOverlay), 1);
  EXPECT_EQ(State(handle), 35);
  // Coming through state 34 leaves 72 frames for state 35, where the burst of the body enters it
  // with 96.
  EXPECT_EQ(BlockWord(handle, kCountdown), 72);
  SetWord(sym::StageFrameCounter, 3);
  SetBlockWord(handle, kCountdown, 0);
  ClearAll();
  ASSERT_EQ(RunPhase(handle), 1);
  EXPECT_TRUE(effects_.empty());
  // The overlay was 1, and a fall of 2 stops at 0 instead of going below.
  EXPECT_EQ(WorkWord(kOverlay), 0);
  EXPECT_EQ(State(handle), 40);
  EXPECT_EQ(BlockWord(handle, kCountdown), 30);
}

// The end: the overlay rises by 3 up to 255, the transition word is set at
// 16, and the call whose countdown runs out ends the task without drawing.
TEST_F(AmbrelCompositeMainTaskTest, TheEndWhitensAndAsksForTheNextSegment) {
  const uint32_t handle = Started();
  SetBlockWord(handle, kState, 40);
  SetBlockWord(handle, kCountdown, 16);
  SetWorkWord(kOverlay, 250);
  // Set beforehand so that the last call can be seen to clear it.
  Poke<uint32_t>(mode_block_ + kStartA, 1);
  ASSERT_EQ(RunPhase(handle), 1);
  EXPECT_EQ(WorkWord(kOverlay), 253);
  EXPECT_EQ(ModeWord(kTransition), 1u);
  EXPECT_EQ(tiles_.size(), 80u);
  SetBlockWord(handle, kCountdown, 0);
  ClearAll();
  // A result of 0 tells the task manager's caller that the task is over. The overlay would reach
  // 256 and is held to 255, and the segment request byte is set.
  EXPECT_EQ(RunPhase(handle), 0);
  EXPECT_EQ(WorkWord(kOverlay), 255);
  EXPECT_TRUE(tiles_.empty());
  EXPECT_EQ(ModeWord(kStartA), 0u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::StageSegmentRequest)), 1u);
}

// A state the task does not know (41 and above included) only draws the
// overlay: nothing is drawn from the seed and no block word moves.
TEST_F(AmbrelCompositeMainTaskTest, UnknownStatesRunOnlyTheOverlay) {
  // The values lie in gaps between known states, one past the last known state 40, and far beyond
  // it.
  for (const int32_t state : {3, 9, 26, 41, 1000}) {
    SCOPED_TRACE(state);
    const uint32_t handle = Started();
    SetBlockWord(handle, kState, state);
    SetBlockWord(handle, kCountdown, 5);
    SetWorkWord(kOverlay, 7);
    const uint32_t seed = Seed();
    EXPECT_EQ(RunPhase(handle), 1);
    EXPECT_EQ(State(handle), state);
    EXPECT_EQ(BlockWord(handle, kCountdown), 5);
    EXPECT_EQ(Seed(), seed);
    EXPECT_EQ(WorkWord(kOverlay), 7);
    ASSERT_EQ(tiles_.size(), 80u);
    // The overlay's strength sits in the second lowest byte of a tile's first word, here 7, and it
    // does not fall in these states.
    EXPECT_EQ(Peek<uint32_t>(tiles_[0]) & 0xFF00u, 7u << 8);
    Call(sym::KillTask5, manager_, handle);
  }
}

// ---- the libraries ----------------------------------------------------------

class AmbrelCompositeMainTaskBuildTest : public ModuleTest,
                                         public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AmbrelCompositeMainTaskBuildTest() : ModuleTest(*GetParam()) {}
};

// The main task takes the place of composite enemy A's phase 4 in the
// third character's libraries; composite enemy B's end phase, whose starter
// the third character's starter is, stays the common one everywhere.
TEST_P(AmbrelCompositeMainTaskBuildTest, TheThirdCharactersLibrariesRunTheirOwnMainTaskAtPhaseFour) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  const RecompiledFunction own = &xrt::kit::Entry<&AmbrelCompositeMainTask, &ThisImage>;
  ASSERT_NE(ThisImage().RoutineOf(sym::CompositeAPhase4), nullptr);
  EXPECT_EQ(ThisImage().RoutineOf(sym::CompositeAPhase4) == own, ambrel);
  ASSERT_NE(ThisImage().RoutineOf(sym::CompositeBEndPhase), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::CompositeBEndPhase), own);
  // Each pair of names must give one address in every library: the main task and its starter take
  // over existing entry points and add none.
  EXPECT_EQ(Addr(sym::AmbrelCompositeMainTask), Addr(sym::CompositeAPhase4));
  EXPECT_EQ(Addr(sym::AmbrelStartCompositeTask), Addr(sym::StartCompositeBEndPhase));
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelCompositeMainTaskBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
