/*
 * Drives the G2C main task through a pool 5 task frame by frame and checks what each step writes,
 * draws from the random seed, spawns and requests. The fixture constructor fills the guest tables
 * with index-dependent values, so an expected position or kind shows which table entry was used.
 * Begin runs the starter, and Enter then overwrites the state and timer, which lets a test begin
 * at a late step without playing the earlier ones. The steps covered run from 0 through 1, 2, 10,
 * 20, 25, 30, 34 and 35 to 40. Many checks replay the seed, so the order and number of draws are
 * part of the tested behaviour, not just the results.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/composites/composite_debris.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/tests/g2c_phase_fixture.h"

namespace orvane::module {
namespace {

// Works on guest memory set up by the base fixture. Tests that loop over rows kill the task at the
// end of a pass, so the next StartCycle gets a new task and block instead of leaving two running.
class G2CMainTaskTest : public G2CPhaseTest {
 protected:
  G2CMainTaskTest() {
    // Volley offsets: pair j is (2j + 1 - 8, j) pixels, with pair 1's dX one
    // unit off an even value so that its halving shows the rounding.
    for (uint32_t j = 0; j < 8; ++j) {
      // The table is flat, two words per pair: word 2j is dX and word 2j + 1 is dY. Pair 0 gets -7
      // pixels and pair 7 gets +7.
      SetWord(sym::G2CVolleyOffsets, static_cast<uint32_t>((static_cast<int32_t>(2 * j) - 7) * kPx), 2 * j);
      SetWord(sym::G2CVolleyOffsets, j * kPx, 2 * j + 1);
    }
    // Overwrites the -5 pixels the loop gave pair 1. Halving -3 toward zero gives -1, while an
    // arithmetic shift would give -2, so the volley test can tell the two apart.
    SetWord(sym::G2CVolleyOffsets, static_cast<uint32_t>(-3), 2 * 1);
    // Entries are nine words apart. Word 0 is the piece's kind offset from 20, words 2 and 3 the
    // particle offset, word 7 the particle kind and word 8 the particle count, which runs 0, 1, 2,
    // 0 and so on. Words 4 to 6 aren't written here.
    for (uint32_t k = 0; k < 8; ++k) {
      const uint32_t e = k * 9;
      SetWord(sym::G2CVolleyKinds, 20 + k, e + 0);
      // The index sits in the low half beneath a non-zero high half. The volley test expects a
      // piece's value to be the index alone, so a copy of the whole word would show.
      SetWord(sym::G2CVolleyKinds, 0x70000 + k, e + 1);
      SetWord(sym::G2CVolleyKinds, 5 * kPx, e + 2);
      SetWord(sym::G2CVolleyKinds, static_cast<uint32_t>(-6 * kPx), e + 3);
      SetWord(sym::G2CVolleyKinds, 30 + k, e + 7);
      SetWord(sym::G2CVolleyKinds, k % 3, e + 8);
    }
    // Entries are ten words apart, 64 of them. Word 8 gives odd entries one particle and even
    // entries none, which makes 32 particles in the whole burst.
    for (uint32_t i = 0; i < 64; ++i) {
      const uint32_t e = i * 10;
      SetWord(sym::G2CBurstParts, 40 + i, e + 0);
      SetWord(sym::G2CBurstParts, 0x50000 + i, e + 1);
      SetWord(sym::G2CBurstParts, i * kPx, e + 2);
      // The extra -3 keeps dY odd and negative. Entry 0's dY of -3 halves to -1 for the piece,
      // while its particles would use -3 unhalved.
      SetWord(sym::G2CBurstParts, static_cast<uint32_t>(-3 - static_cast<int32_t>(2 * i) * kPx), e + 3);
      SetWord(sym::G2CBurstParts, 10, e + 4);
      SetWord(sym::G2CBurstParts, 100, e + 5);
      SetWord(sym::G2CBurstParts, 7, e + 6);
      SetWord(sym::G2CBurstParts, 60, e + 7);
      SetWord(sym::G2CBurstParts, i % 2, e + 8);
      SetWord(sym::G2CBurstParts, 9, e + 9);
    }
    // Each unit has its own offset, u pixels across and 2u down, so the scatter test can subtract
    // it and be left with the random part.
    for (uint32_t u = 0; u < 16; ++u) {
      SetWord(sym::G2CUnitOffsets, u * kPx, 2 * u);
      SetWord(sym::G2CUnitOffsets, 2 * u * kPx, 2 * u + 1);
    }
    SetWord(sym::G2CFlashSceneValue, 0x55);
  }

  // Fetched again on each use rather than kept, because killing and restarting the task can put
  // the block elsewhere.
  gp<G2CMainTaskBlock> Block() { return BlockOf<G2CMainTaskBlock>(sym::G2CMainTask); }
  // The task started and its first frame (the starter's) run.
  void Begin() {
    StartCycle(sym::G2CMainTaskStarter);
    Frame();
    ASSERT_TRUE(Block());
  }
  // The task put in `state` with `timer` before its next frame.
  void Enter(int32_t state, int32_t timer = 0) {
    // The starter has to run first, since it is what gives the task its block. The task's own
    // state 0 never runs, so its opening bursts and timer draws don't happen.
    Begin();
    Block()->state = state;
    Block()->timer = timer;
    // Drops what the starter logged, so that later counts begin at the frame under test.
    ClearLogs();
  }
  // The copies are ORed, not added, and g may exceed 255. For g = 329 (0x149) bit 8 of one copy
  // falls on bit 0 of the next, which is already set, so the result is 0x1494949.
  uint32_t Grey(uint32_t g) { return g | g << 8 | g << 16; }
  std::vector<uint32_t> Colours() {
    std::vector<uint32_t> out;
    for (const G2CPartRecord& part : W()->blocks) out.push_back(part.colour);
    return out;
  }
  // The end scene's words: the segment meter's present word (0), entry
  // word (1) and reload (3).
  uint32_t Scene(uint32_t i) {
    // Every index other than 0 and 1 reads the reload word; the tests pass 3 for it.
    const GameBlock b = GameBlock::Fixed(Guest());
    return (i == 0 ? b.segment_entry_present() : i == 1 ? b.segment_entry_word() : b.meter_reload()).get();
  }
  uint8_t SegmentRequest() { return Peek<uint8_t>(Addr(sym::StageSegmentRequest)); }
};

TEST_F(G2CMainTaskTest, StarterPreparesThePhaseAndSwitchesToTheTask) {
  struct Row {
    int32_t motion_mode, expected;
  };
  // The three rows show an upper limit of 1 without a lower one: -3 and 0 stay, 7 becomes 1.
  for (const Row& row : {Row{-3, -3}, Row{0, 0}, Row{7, 1}}) {
    SCOPED_TRACE(row.motion_mode);
    W()->word_16 = row.motion_mode;
    // This and the writes below start each word at a value different from the one expected, so a
    // starter that skipped a write would fail.
    W()->motion_word = 256;
    W()->phase_task_active = 0;
    Poke<uint32_t>(owner_ + 96, 1);
    SetWord(sym::EnemyDefeatWord, 0);
    HoldEndFlag(Guest()) = 1;
    SetWord(sym::EnemyDefeatWordB, 0);
    ClearCalls();
    const uint32_t handle = StartCycle(sym::G2CMainTaskStarter);
    Frame();
    EXPECT_EQ(Block()->state.get(), 0);
    EXPECT_EQ(Peek<uint32_t>(owner_ + 96), 0u);
    EXPECT_EQ(W()->word_16.get(), row.expected);
    EXPECT_EQ(W()->motion_word.get(), 0);
    EXPECT_EQ(W()->phase_task_active.get(), 1u);
    EXPECT_EQ(WordAt(sym::EnemyDefeatWord), 1u);
    EXPECT_EQ(HoldEndFlag(Guest()).get(), 0u);
    EXPECT_EQ(WordAt(sym::EnemyDefeatWordB), 1u);
    EXPECT_EQ(CallsOf(sym::StopSlot0AndFlagEntries).size(), 1u);
    // Ends this row's task so that the next row's Block() can't find the old one.
    Call(sym::KillTask5, manager_, handle);
  }
}

TEST_F(G2CMainTaskTest, WithoutTaskMemoryTheTaskEndsAndWritesNothing) {
  // Replaces the allocator with one that returns 0, so the starter gets no block. The words set
  // below must then come through unchanged.
  RegisterRoutine(ThisImage(), sym::AllocTaskMemory5, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  W()->word_16 = 7;
  W()->motion_word = 256;
  SetWord(sym::EnemyDefeatWord, 0);
  StartCycle(sym::G2CMainTaskStarter);
  Frame();
  EXPECT_TRUE(Pool5Routines().empty());
  EXPECT_EQ(W()->word_16.get(), 7);
  EXPECT_EQ(W()->motion_word.get(), 256);
  EXPECT_EQ(W()->phase_task_active.get(), 0u);
  EXPECT_EQ(WordAt(sym::EnemyDefeatWord), 0u);
  EXPECT_TRUE(CallsOf(sym::StopSlot0AndFlagEntries).empty());
}

TEST_F(G2CMainTaskTest, FirstFrameInstallsTheCruiseThrowsTheOpeningBurstsAndDrawsTheTimers) {
  Begin();
  ClearLogs();
  Frame();
  EXPECT_EQ(ArgumentsOf(sym::PushSoundCommandC, 4), (std::vector<std::vector<uint32_t>>{{5, 95, 50, 35}}));
  // The main record must already have been given the cruise starter by the end of this frame.
  EXPECT_EQ(Manager()->main.routine.get(), Addr(sym::StartMainTaskCruiseBodyB));
  const uint32_t link = work_ + 15736;
  const std::vector<BurstCall> expected = {
      {Addr(sym::G2CSpawnBurstB), work_, link, Addr(sym::G2CFinalOpeningBurst), 4, kX, kY, kOrder + 1, kLayer},
      {Addr(sym::G2CSpawnBurstB), work_, link, Addr(sym::G2CSideBurstA), 6, kX, kY, kOrder, kLayer},
      {Addr(sym::G2CSpawnBurstB), work_, link, Addr(sym::G2CSideBurstB), 6, kX, kY, kOrder, kLayer},
  };
  // An assert rather than an expect, because the loop below indexes bursts_ by the expected size.
  ASSERT_EQ(bursts_.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const BurstCall& a = bursts_[i];
    const BurstCall& e = expected[i];
    EXPECT_EQ(std::vector<uint32_t>({a.spawner, a.owner, a.link, a.table, a.count, a.order, a.layer}),
              std::vector<uint32_t>({e.spawner, e.owner, e.link, e.table, e.count, e.order, e.layer}));
    EXPECT_EQ(a.x, e.x);
    EXPECT_EQ(a.y, e.y);
  }
  // Four draws; state 1 then counts the timers down once in the same frame.
  uint32_t seed = kSeed;
  // Replays the game's draw: one seed step, then the upper 16 bits modulo n + 1, so n itself can
  // come up. draw(4) + 34 is therefore 34 to 38.
  auto draw = [&](uint32_t n) { return static_cast<int32_t>(((seed = SeedAfter(seed, 1)) >> 16) % (n + 1)); };
  // The declarators are evaluated left to right, so their order is the order of the task's draws.
  // Swapping two of them would compare the wrong timers.
  const int32_t timer = draw(4) + 34, second = draw(4) + 10, third = draw(4) + 16, turn = draw(8) + 60;
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(Block()->state.get(), 1);
  // One less than drawn, because state 0 runs on into state 1 within the frame.
  EXPECT_EQ(Block()->timer.get(), timer - 1);
  EXPECT_EQ(Block()->second_timer.get(), second - 1);
  EXPECT_EQ(Block()->third_timer.get(), third - 1);
  EXPECT_EQ(W()->speed.get(), 32);
  EXPECT_EQ(W()->direction.get(), turn);

  // State 1 lasts as long as its longest timer, state 2 one frame.
  int frames = 1;
  // The count starts at 1 because the frame above already took one step off the timers. The loop
  // has no frame limit, so a state that never advanced would hang the test.
  while (Block()->state.get() == 1) {
    Frame();
    ++frames;
  }
  // With these ranges the first timer, at least 34, outlasts the others, which reach 14 and 20 at
  // most.
  EXPECT_EQ(frames, std::max({timer, second, third}));
  EXPECT_EQ(Block()->state.get(), 2);
  Frame();
  EXPECT_EQ(Block()->state.get(), 10);
  EXPECT_EQ(Block()->volley_interval.get(), 4);
  EXPECT_EQ(Block()->volleys_left.get(), 34);
  EXPECT_EQ(Block()->kind_index.get(), 0);
  EXPECT_LE(Block()->offset_index.get(), 7);
  EXPECT_EQ(W()->sound_countdown.get(), 4);
  EXPECT_EQ(W()->sound_interval.get(), 4);
}

TEST_F(G2CMainTaskTest, AMainRecordThatAlreadyCruisesIsLeftAsItIs) {
  Begin();
  // The record's initial routine still names the cruise starter while its current routine has
  // moved on to wandering. Installing the cruise again would throw the wandering away.
  Manager()->main.initial = Addr(sym::StartMainTaskCruiseBodyB);
  Manager()->main.routine = Addr(sym::MainTaskWanderBodyB);
  Frame();
  EXPECT_EQ(Manager()->main.routine.get(), Addr(sym::MainTaskWanderBodyB));
}

TEST_F(G2CMainTaskTest, AVolleyThrowsTwoPiecesASparkAndTheKindsParticles) {
  // The second pass runs with full pools. Calls, positions and draws are checked in both passes,
  // so a failed spawn must not shorten the random sequence; only the fields of the records are
  // left out.
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    Enter(10);
    pools_full_ = full;
    G2CMainTaskBlock& b = *Block();
    // A countdown of 0 makes the volley fall on the very next frame.
    b.volley_countdown = 0;
    b.volley_interval = 4;
    b.offset_index = 1;
    b.kind_index = 2;  // two particles
    b.volleys_left = 34;
    b.second_timer = 0;
    // Keeps the sound from coming due in this frame, since it would take a draw of its own and
    // shift the replay below.
    W()->sound_countdown = 9;
    W()->glow_level = 200;
    const uint32_t start = Seed();
    Frame();

    uint32_t seed = start;
    auto draw = [&](uint32_t n) { return static_cast<int32_t>(((seed = SeedAfter(seed, 1)) >> 16) % (n + 1)); };
    // The draws in order are the shared angle, the first piece's speed, its mark, the second
    // piece's speed and the spark's two offsets. Both speeds lie in 16 to 32, the offsets in -16
    // to 16 pixels.
    const int32_t a = draw(511);
    const int32_t speed1 = draw(16) + 16;
    const int32_t mark = draw(10);
    const int32_t speed2 = draw(16) + 16;
    const int32_t dx = draw(32) - 16, dy = draw(32) - 16;
    draw(5);  // the second timer ran out: redrawn
    EXPECT_EQ(Seed(), seed);

    // Pair 1's dX of -3 halves toward zero.
    const int32_t sx = kX - 1, sy = kY + 1 * kPx;
    ASSERT_EQ(lights_.size(), 3u);
    EXPECT_EQ((std::vector<uint32_t>{lights_[0].kind, lights_[0].order, lights_[1].kind, lights_[1].order,
                                     lights_[2].kind, lights_[2].order}),
              (std::vector<uint32_t>{22, kOrder + 1, 6, kOrder, 11, kOrder + 2}));
    EXPECT_EQ(lights_[0].x, sx);
    EXPECT_EQ(lights_[0].y, sy);
    EXPECT_EQ(lights_[1].x, sx);
    EXPECT_EQ(lights_[1].y, sy);
    EXPECT_EQ(lights_[2].x, kX + dx * kPx);
    EXPECT_EQ(lights_[2].y, kY + dy * kPx);
    // All three records get the same angle. The two pieces have drawn speeds, the spark a fixed
    // 28.
    EXPECT_EQ(ArgumentsOf(sym::SetVelocityFromAngle, 3),
              (std::vector<std::vector<uint32_t>>{
                  {lights_[0].record, static_cast<uint32_t>(speed1), static_cast<uint32_t>(a)},
                  {lights_[1].record, static_cast<uint32_t>(speed2), static_cast<uint32_t>(a)},
                  {lights_[2].record, 28, static_cast<uint32_t>(a)}}));
    ASSERT_EQ(particles_.size(), 2u);
    for (const Spawned& p : particles_) {
      EXPECT_EQ(p.kind, 32u);
      EXPECT_EQ(p.order, static_cast<uint32_t>(kOrder + 1));
      EXPECT_EQ(p.x, kX + 5 * kPx);
      EXPECT_EQ(p.y, kY - 6 * kPx);
    }
    if (!full) {
      const gp<DebrisRecord> piece(lights_[0].record), second(lights_[1].record), spark(lights_[2].record);
      EXPECT_EQ(piece->value.get(), 2u);
      // The draw gives 0 to 10, so 0 to 4 set the mark and 5 to 10 leave it clear. The second
      // piece has no such draw and stays at 0.
      EXPECT_EQ(piece->mark.get(), mark < 5 ? 1u : 0u);
      EXPECT_EQ(second->value.get(), 2u);
      EXPECT_EQ(second->mark.get(), 0u);
      EXPECT_EQ(std::vector<int32_t>({spark->link.get() == 0 ? 0 : 1, static_cast<int32_t>(spark->value.get()),
                                      spark->alpha.get(), spark->look.get()}),
                std::vector<int32_t>({0, 4, 80, 3}));
      for (const Spawned& p : particles_) EXPECT_EQ(Peek<uint16_t>(p.record + 26), static_cast<uint16_t>(a));
    }
    // The glow went up by one, the colour carries past 255.
    EXPECT_EQ(W()->glow_level.get(), 201);
    EXPECT_EQ(Colours(), std::vector<uint32_t>(3, Grey(201 + 128)));  // 0x14A4A49
    EXPECT_EQ(Block()->offset_index.get(), 2);
    EXPECT_EQ(Block()->kind_index.get(), 3);
    EXPECT_EQ(Block()->volleys_left.get(), 33);
    // The countdown is reloaded from the interval in the volley's own frame.
    EXPECT_EQ(Block()->volley_countdown.get(), 4);
    pools_full_ = false;
    Call(sym::KillTask5, manager_, Manager()->pool5[0].handle.get());
  }
}

TEST_F(G2CMainTaskTest, VolleysComeEveryFifthFrameAndTheGlowStopsAt255) {
  Enter(10);
  G2CMainTaskBlock& b = *Block();
  b.volley_countdown = 0;
  b.volley_interval = 4;
  // Both indices start on their last entry, so the first volley must wrap them to 0 rather than
  // step to 8.
  b.offset_index = 7;
  b.kind_index = 7;
  b.volleys_left = 3;
  W()->glow_level = 254;
  std::vector<int> volleys;
  for (int f = 1; f <= 11; ++f) {
    const size_t before = lights_.size();
    Frame();
    if (lights_.size() != before) volleys.push_back(f);
    if (f == 1) {
      EXPECT_EQ(Block()->offset_index.get(), 0);
      EXPECT_EQ(Block()->kind_index.get(), 0);
    }
  }
  // An interval of 4 gives five frames from volley to volley: the volley's frame reloads 4, four
  // frames count it down, and the next one finds 0.
  EXPECT_EQ(volleys, (std::vector<int>{1, 6, 11}));
  // After the third and last volley the glow (held at 255) is mirrored
  // about 128 and the whitening waits 16 frames.
  EXPECT_EQ(Block()->state.get(), 20);
  EXPECT_EQ(Block()->timer.get(), 16);
  // The new level is 128 minus the old one, here -127. The colours were set before that, from the
  // held 255 plus 128.
  EXPECT_EQ(W()->glow_level.get(), 128 - 255);
  EXPECT_EQ(Colours(), std::vector<uint32_t>(3, Grey(255 + 128)));
}

TEST_F(G2CMainTaskTest, TheSoundAlternatesByADrawEveryFifthFrame) {
  Enter(10);
  // Holds volleys off for the ten frames, so the sound's draws are the only ones and the final
  // seed check can be exact.
  Block()->volley_countdown = 100;
  W()->sound_countdown = 0;
  W()->sound_interval = 4;
  const uint32_t start = Seed();
  for (int f = 0; f < 10; ++f) Frame();
  uint32_t seed = start;
  std::vector<std::vector<uint32_t>> expected;
  for (int i = 0; i < 2; ++i) {
    seed = SeedAfter(seed, 1);
    // An even draw picks the first sound, an odd one the second. With the interval at 4 the ten
    // frames hold two sounds, on frames 1 and 6.
    expected.push_back((seed >> 16) % 2 == 0 ? std::vector<uint32_t>{5, 91, 60, 33}
                                             : std::vector<uint32_t>{5, 93, 40, 32});
  }
  EXPECT_EQ(ArgumentsOf(sym::PushSoundCommandC, 4), expected);
  EXPECT_EQ(Seed(), seed);
  EXPECT_TRUE(lights_.empty());
}

TEST_F(G2CMainTaskTest, TheWhiteningWaitsThenBrightensBy8AndHolds) {
  Enter(20, 16);
  W()->glow_level = 200;
  // A timer of 16 leaves the level alone for 16 frames; the first step of 8 comes on the 17th.
  for (int f = 0; f < 16; ++f) Frame();
  EXPECT_EQ(W()->glow_level.get(), 200);
  EXPECT_EQ(Colours(), std::vector<uint32_t>(3, Grey(200)));
  Frame();
  EXPECT_EQ(W()->glow_level.get(), 208);
  EXPECT_EQ(Colours(), std::vector<uint32_t>(3, Grey(208)));
  int frames = 1;
  while (Block()->state.get() == 20) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 7);  // 208, 216, ... 248, then 256 held at 255
  EXPECT_EQ(W()->glow_level.get(), 255);
  EXPECT_EQ(Colours(), std::vector<uint32_t>(3, Grey(255)));
  EXPECT_EQ(Block()->state.get(), 25);
  EXPECT_EQ((std::vector<uint32_t>{Scene(0), Scene(1), Scene(3)}), (std::vector<uint32_t>{1, 1, 0}));
  // The hold lasts 17 frames and clears the first scene word.
  for (int f = 0; f < 16; ++f) Frame();
  EXPECT_EQ(Block()->state.get(), 25);
  Frame();
  EXPECT_EQ(Block()->state.get(), 30);
  EXPECT_EQ(Block()->timer.get(), 0);
  EXPECT_EQ(Scene(0), 0u);
}

// The end scene's words are the segment meter's: from the whitening's end
// the meter raises its request every frame (reload 0), and once the hold
// clears the present word the meter stops and clears the entry word.
TEST_F(G2CMainTaskTest, TheWhiteningsEndSceneDrivesTheSegmentMeter) {
  Enter(20, 0);
  // One step of 8 takes 250 past 255, so a single frame finishes the whitening and reaches state
  // 25.
  W()->glow_level = 250;
  Frame();
  ASSERT_EQ(Block()->state.get(), 25);
  for (int f = 0; f < 2; ++f) {
    // Cleared before each step so that the 2 read afterwards must come from this step and not from
    // the last one.
    SetWord(sym::SegmentMeterRequest, 0);
    Call(sym::StepSegmentMeter);
    EXPECT_EQ(WordAt(sym::SegmentMeterRequest), 2u) << f;
  }
  while (Block()->state.get() == 25) Frame();
  SetWord(sym::SegmentMeterRequest, 0);
  Call(sym::StepSegmentMeter);
  EXPECT_EQ(WordAt(sym::SegmentMeterRequest), 0u);
  EXPECT_EQ(Scene(1), 0u);
}

TEST_F(G2CMainTaskTest, TheBurstThrowsTheTableWithSparksAndParticlesAndStartsTheFlash) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    Enter(30);
    pools_full_ = full;
    const uint32_t start = Seed();
    Frame();
    // Per entry three draws, a fourth for every third entry's spark, one
    // inline step per particle; then the heading's draw.
    uint32_t steps = 0;
    // The sum is 192 for the pieces, 22 for the sparks and 32 for the particles, 246 in all; the
    // heading's draw makes it 247.
    for (uint32_t i = 0; i < 64; ++i) steps += 3 + (i % 3 == 0 ? 1 : 0) + i % 2;
    EXPECT_EQ(Seed(), SeedAfter(start, steps + 1));

    const int32_t yb = kY + 16 * kPx;
    const uint32_t q = kOrder + 4;
    ASSERT_EQ(lights_.size(), 64u + 22u);
    std::vector<uint32_t> spark_entries;
    size_t n = 0;
    for (uint32_t i = 0; i < 64; ++i) {
      SCOPED_TRACE(i);
      const Spawned& piece = lights_[n++];
      EXPECT_EQ(piece.kind, 40 + i);
      EXPECT_EQ(piece.order, q);
      // For entry 1 the offset is -(2 * kPx + 3) / 2, which is -(kPx + 1).
      EXPECT_EQ(piece.x, kX + static_cast<int32_t>(i) * kPx);
      // Half the entry's dY, toward zero.
      EXPECT_EQ(piece.y, yb + (-3 - static_cast<int32_t>(2 * i) * kPx) / 2);
      if (!full) {
        const gp<DebrisRecord> r(piece.record);
        EXPECT_EQ(r->value.get(), i);
        EXPECT_TRUE(r->look.get() == 7 || r->look.get() == 8);
        EXPECT_EQ(std::vector<int32_t>({r->alpha.get(), r->word_164.get(), r->word_168.get(), r->word_172.get(),
                                        static_cast<int32_t>(r->mark.get())}),
                  std::vector<int32_t>({112, 1, 0, 0, 9}));
      }
      // Pieces and sparks share one log. Piece kinds start at 40, so a kind of 11 right after a
      // piece can only be that entry's spark. The size check covers a last entry without one.
      if (n < lights_.size() && lights_[n].kind == 11) {
        const Spawned& spark = lights_[n++];
        spark_entries.push_back(i);
        EXPECT_EQ(spark.order, q + 1);
        // Sparks start from one fixed point above the origin and ignore the entry's offsets.
        EXPECT_EQ(spark.x, kX);
        EXPECT_EQ(spark.y, kY - 34 * kPx);
        if (!full) {
          EXPECT_EQ(gp<DebrisRecord>(spark.record)->alpha.get(), 160);
          EXPECT_EQ(gp<DebrisRecord>(spark.record)->value.get(), 4u);
        }
      }
    }
    EXPECT_EQ(spark_entries.size(), 22u);
    EXPECT_EQ(spark_entries.back(), 63u);
    ASSERT_EQ(particles_.size(), 32u);
    for (const Spawned& p : particles_) {
      EXPECT_EQ(p.kind, 60u);
      EXPECT_EQ(p.order, q + 1);
      // The particles take the whole dY.
      const int32_t i = (p.x - kX) / kPx;
      EXPECT_EQ(p.y, yb + (-3 - 2 * i * kPx));
      if (!full) {
        const uint16_t angle = Peek<uint16_t>(p.record + 26);
        // The angle is checked as stored, up to 543, so it isn't wrapped to 0 to 511 at this
        // point.
        EXPECT_GE(angle, 480);
        EXPECT_LE(angle, 480 + 63);
      }
    }
    EXPECT_EQ(ArgumentsOf(sym::G2CSpawnBurstFixed, 3),
              (std::vector<std::vector<uint32_t>>{{work_ + 8, q + 1, kLayer}}));
    EXPECT_EQ(W()->speed.get(), 48);
    EXPECT_LE(static_cast<uint32_t>(W()->direction.get()), 511u);
    EXPECT_EQ((std::vector<uint32_t>{WordAt(sym::CameraTableState, 0), WordAt(sym::CameraTableState, 1),
                                     WordAt(sym::CameraTableState, 4), Scene(0), Scene(1), Scene(3)}),
              (std::vector<uint32_t>{4, 0, 0x55, 1, 1, 1}));
    EXPECT_EQ(Block()->state.get(), 34);
    EXPECT_EQ(Block()->timer.get(), 18);
    EXPECT_EQ(W()->flash_level.get(), 192);
    // The flash is drawn in the burst's frame already.
    EXPECT_EQ(CallsOf(sym::DrawSpriteById).size(), 80u);
    Call(sym::KillTask5, manager_, Manager()->pool5[0].handle.get());
    pools_full_ = false;
  }
}

TEST_F(G2CMainTaskTest, UnitsAndEffectsScatterAfterTheBurst) {
  struct Row {
    uint32_t mode, first_link;
    size_t effects;
  };
  // Effects appear only in the row with mode 1 and a first link of 0; a non-zero link or another
  // mode gives none, while the units come in every row.
  for (const Row& row : {Row{1, 0, 16}, Row{1, 5, 0}, Row{2, 0, 0}, Row{0, 0, 0}}) {
    SCOPED_TRACE(row.mode * 10 + row.first_link);
    Enter(34, 18);
    W()->flash_level = 192;
    TriBlockRequestOf(W(), 2)->kind = row.mode;
    TriBlockRequestOf(W(), 2)->hitter_word_20 = row.first_link;
    for (int f = 0; f < 18; ++f) Frame();
    EXPECT_TRUE(units_.empty());
    // The flash loses 3 a frame while the timer runs: 192 - 54 = 138. The scatter itself waits for
    // the 19th frame, which finds the timer at 0.
    EXPECT_EQ(W()->flash_level.get(), 192 - 18 * 3);
    const uint32_t start = Seed();
    Frame();
    EXPECT_EQ(ArgumentsOf(sym::SuspendAssembly4Base, 1), (std::vector<std::vector<uint32_t>>{{manager_}}));
    EXPECT_EQ((std::vector<uint32_t>{Scene(0), Scene(1), Scene(3)}), (std::vector<uint32_t>{1, 1, 0}));
    // Two draws per unit and per effect, four inline steps per scatter pass.
    EXPECT_EQ(Seed(), SeedAfter(start, 2 * 16 + 2 * static_cast<uint32_t>(row.effects) + 3 * 4));
    ASSERT_EQ(units_.size(), 16u + 6u);
    for (uint32_t u = 0; u < 16; ++u) {
      SCOPED_TRACE(u);
      const Spawned& s = units_[u];
      EXPECT_EQ(std::vector<uint32_t>({s.kind, s.order}), std::vector<uint32_t>({3, 12}));
      // Taking away the unit's table offset and the fixed 64 pixels down leaves the random part,
      // whole pixels from -4 to 4 on both axes.
      const int32_t ox = s.x - kX - static_cast<int32_t>(u) * kPx,
                    oy = s.y - kY - 64 * kPx - 2 * static_cast<int32_t>(u) * kPx;
      EXPECT_TRUE(ox % kPx == 0 && ox >= -4 * kPx && ox <= 4 * kPx) << ox;
      EXPECT_TRUE(oy % kPx == 0 && oy >= -4 * kPx && oy <= 4 * kPx) << oy;
      EXPECT_EQ(gp<LayerSpriteEntry>(s.record)->layer, 0);
    }
    for (uint32_t k = 0; k < 6; ++k) {
      const Spawned& s = units_[16 + k];
      EXPECT_EQ(std::vector<uint32_t>({s.kind, s.order}),
                k % 2 == 0 ? std::vector<uint32_t>({2, 12}) : std::vector<uint32_t>({1, 13}));
      EXPECT_EQ((s.x - kX) % (6 * kPx), 0);
    }
    ASSERT_EQ(effects_.size(), row.effects);
    for (const Spawned& s : effects_) {
      EXPECT_EQ(std::vector<uint32_t>({s.kind, s.order}), std::vector<uint32_t>({3, kOrder}));
      EXPECT_EQ(static_cast<uint32_t>(EffectRecord(s.record)->shift_index.get()), kLayer);
    }
    EXPECT_EQ(Block()->state.get(), 35);
    EXPECT_EQ(Block()->timer.get(), 72);
    Call(sym::KillTask5, manager_, Manager()->pool5[0].handle.get());
  }
}

TEST_F(G2CMainTaskTest, TheScatterFollowsTheSeed) {
  Enter(34, 0);
  SetWord(sym::RandomSeed, 77);
  Frame();
  // Skips the two draws of each of the 16 table units, because the scatter passes draw after them.
  // No effects may spawn here, or their draws would come in between.
  uint32_t seed = SeedAfter(77, 2 * 16);
  std::vector<std::pair<int32_t, int32_t>> expected;
  for (int k = 0; k < 6; ++k) {
    seed = SeedAfter(seed, 1);
    const int32_t u = static_cast<int32_t>((seed >> 16) % 17);
    seed = SeedAfter(seed, 1);
    const int32_t v = static_cast<int32_t>((seed >> 16) % 17);
    // Both draws run 0 to 16, so x covers -48 to 48 pixels in steps of 6 and y covers 16 to 112. A
    // u of 8 lands exactly on kX.
    expected.push_back({kX + (3 * u - 24) * 2 * kPx, kY + 3 * v * 2 * kPx + 16 * kPx});
  }
  ASSERT_EQ(units_.size(), 22u);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(units_[16 + k].x, expected[k].first) << k;
    EXPECT_EQ(units_[16 + k].y, expected[k].second) << k;
  }
}

TEST_F(G2CMainTaskTest, TheFlashFadesAndTheStageSegmentIsRequestedEveryFrameAtTheEnd) {
  Enter(35, 72);
  // At 3 a frame 9 is gone after three frames, and the remaining frames check that the level stays
  // at 0 instead of going negative.
  W()->flash_level = 9;
  GameBlock::Fixed(Guest()).segment_entry_present() = 1;
  for (int f = 0; f < 72; ++f) Frame();
  EXPECT_EQ(Block()->state.get(), 35);
  EXPECT_EQ(W()->flash_level.get(), 0);
  Frame();
  EXPECT_EQ(Block()->state.get(), 40);
  EXPECT_EQ(Block()->timer.get(), 120);
  EXPECT_EQ(Scene(0), 0u);
  W()->flash_level = 30;
  int cleared_at = -1;
  // Frame f finds the timer at 121 - f, so frame 105 finds 16. No segment request may appear while
  // the timer runs.
  for (int f = 1; f <= 120; ++f) {
    Frame();
    if (cleared_at < 0 && GameBlock::Fixed(Guest()).top_dim_request().get() == 1) cleared_at = f;
    EXPECT_EQ(SegmentRequest(), 0);
  }
  EXPECT_EQ(cleared_at, 105);  // as the timer stood at 16
  // The word raised is the game block's top dim request.
  EXPECT_EQ(Call<uint32_t>(sym::GetTopDimRequest), 1u);
  // Raised again so that the absence of sprites below comes from the finished timer and not from a
  // level of 0.
  W()->flash_level = 30;
  for (int f = 0; f < 3; ++f) {
    ClearCalls();
    Frame();
    EXPECT_EQ(SegmentRequest(), 1) << f;
    EXPECT_TRUE(CallsOf(sym::DrawSpriteById).empty());
    // Lowered by hand after each frame, so a 1 in the next frame proves a fresh request.
    Poke<uint8_t>(Addr(sym::StageSegmentRequest), 0);
  }
  EXPECT_EQ(Block()->state.get(), 40);
}

TEST_F(G2CMainTaskTest, TheFlashOverlayCoversTheScreenAtItsLevel) {
  // No step handles state 99, so nothing but the overlay runs, and with the level still at 0 that
  // draws nothing.
  Enter(99);  // no step
  const uint32_t tally = WordAt(sym::FrameTallies, 9);
  Frame();
  EXPECT_TRUE(CallsOf(sym::DrawSpriteById).empty());
  W()->flash_level = 0x1C3;
  Frame();
  const auto draws = ArgumentsOf(sym::DrawSpriteById, 4);
  ASSERT_EQ(draws.size(), 80u);
  // The 80 sprites go row by row, 8 columns by 10 rows, 1 << 21 apart. Index 9 is column 1 of row
  // 1 and index 79 is column 7 of row 9.
  EXPECT_EQ(draws[9], (std::vector<uint32_t>{368, 1 << 21, 1 << 21, 135}));
  EXPECT_EQ(draws[79], (std::vector<uint32_t>{368, 7 << 21, 9 << 21, 135}));
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), tally + 80);
  sprites_full_ = true;
  Frame();
  // Refused sprites aren't counted, so the tally stays where the previous frame left it.
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), tally + 80);
}

}  // namespace
}  // namespace orvane::module
