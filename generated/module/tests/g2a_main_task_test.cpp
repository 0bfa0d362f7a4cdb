#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "generated/module/composites/g2a_phase_tasks.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/tests/g2a_phase_fixture.h"

namespace orvane::module {
namespace {

// Light-object words.
constexpr uint32_t kValue = 100, kLook = 112, kAlpha = 140, kLayerWord = 144, kMark = 148;

class G2AMainTaskTest : public G2APhaseTest {
 protected:
  static constexpr int32_t kP = kBase + 9;  // the main task's order value

  G2AMainTaskTest() {
    PlaceSegments();
    for (uint32_t i = 0; i < 8; ++i) {
      const uint32_t k = Addr(sym::G2AVolleyKinds) + 36 * i;
      const uint32_t w[9] = {40 + i, 0xABC0000u + i, i * kPx, static_cast<uint32_t>(-3 * kPx), 0, 0, 0, 70 + i, i % 3};
      for (uint32_t n = 0; n < 9; ++n) Poke<uint32_t>(k + 4 * n, w[n]);
      Poke<int32_t>(Addr(sym::G2AVolleyOffsets) + 8 * i, (2 * static_cast<int32_t>(i) + 1) * kPx - 7);
      Poke<int32_t>(Addr(sym::G2AVolleyOffsets) + 8 * i + 4, -static_cast<int32_t>(i) * kPx);
    }
    for (uint32_t i = 0; i < 64; ++i) {
      const uint32_t e = Addr(sym::G2ABurstParts) + 40 * i;
      const uint32_t w[10] = {300 + i, 0x10000 + i,      i * kPx, static_cast<uint32_t>(-kPx), 10 + i, 200 + i, 7,
                              90,      i == 1 ? 2u : 0u, i & 1};
      for (uint32_t n = 0; n < 10; ++n) Poke<uint32_t>(e + 4 * n, w[n]);
    }
    Poke<uint32_t>(Addr(sym::CameraTableList) + 16, 0xCAFE);
  }

  // The main task after its starter's tick.
  uint32_t Started() {
    const uint32_t handle = StartPhase(sym::G2AMainTaskStarter);
    EXPECT_EQ(RunPhase(handle), 1);
    ClearLogs();
    return handle;
  }
  std::vector<uint32_t> Sound(const xrt::testkit::RecordedCall& call) {
    return {static_cast<uint32_t>(call.r[0]), static_cast<uint32_t>(call.r[1]), static_cast<uint32_t>(call.r[2]),
            static_cast<uint32_t>(call.r[3])};
  }
  uint8_t SegmentRequest() { return Peek<uint8_t>(Addr(sym::StageSegmentRequest)); }
};

TEST_F(G2AMainTaskTest, StarterClampsTheSpeedTurnsTheBodyAndSwitches) {
  const struct { int32_t speed, expected; } rows[] = {{9, 1}, {1, 1}, {0, 0}, {-3, -3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.speed);
    W()->move_param = row.speed;
    HoldEndFlag(Guest()) = 5;
    const uint32_t handle = Started();
    EXPECT_EQ(W()->move_param.get(), row.expected);
    EXPECT_EQ(W()->move_heading.get(), 256);
    EXPECT_EQ(Peek<uint32_t>(object_ + 96), 0u);
    EXPECT_EQ(HoldEndFlag(Guest()).get(), 0u);
    EXPECT_EQ(WordAt(sym::EnemyDefeatWord), 1u);
    EXPECT_EQ(WordAt(sym::EnemyDefeatWordB), 1u);
    EXPECT_EQ(State(handle), 0);
    EXPECT_EQ(Routine(handle), Addr(sym::G2AMainTask));
    Call(sym::KillTask5, manager_, handle);
  }
}

// Without task memory the starter and the worker end their task at once
// and write nothing.
TEST_F(G2AMainTaskTest, WithoutTaskMemoryTheTaskEndsAndWritesNothing) {
  for (CodeSymbol routine : {sym::G2AMainTaskStarter, sym::G2AMainTask}) {
    SCOPED_TRACE(Addr(routine));
    W()->move_param = 9;
    W()->flash_level = 5;
    SetWord(sym::EnemyDefeatWord, 0);
    const uint32_t handle = Call<uint32_t>(sym::StartTask5, manager_, Addr(routine), 0u);
    FillTaskMemory();
    ClearLogs();
    EXPECT_EQ(RunPhase(handle), 0);
    EXPECT_EQ(PhaseRecord(handle), 0u);
    EXPECT_EQ(W()->move_param.get(), 9);
    EXPECT_EQ(WordAt(sym::EnemyDefeatWord), 0u);
    EXPECT_TRUE(tiles_.empty());
    EXPECT_TRUE(CallsOf(sym::PushSoundCommandC).empty());
    Call(sym::ResetTaskSystem);
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
    W()->unit_task_manager = manager_;
  }
}

// The opening: sound, the drift (installed only when it is not the record's
// last routine), three bursts on phase record 3 from 50 pixels above the
// body, the timers and the impulse, with the draws in order.
TEST_F(G2AMainTaskTest, OpeningBurstsAndDrawsTheTimers) {
  for (const bool drifting : {false, true}) {
    SCOPED_TRACE(drifting);
    const uint32_t handle = Started();
    ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemoryUnits,
                             manager_ + offsetof(TaskManager, main) + offsetof(MainTaskRecord, memory), 64u),
              0u);
    M()->main.routine = 0x1234;
    M()->main.initial = drifting ? Addr(sym::G2ADriftStarter) : Addr(sym::G2AMoveStarter);
    HostSeed h = Host();
    RunPhase(handle);
    EXPECT_EQ(Sound(CallsOf(sym::PushSoundCommandC).at(0)), (std::vector<uint32_t>{5, 95, 50, 35}));
    EXPECT_EQ(M()->main.initial.get(), Addr(sym::G2ADriftStarter));
    EXPECT_EQ(M()->main.routine.get(), drifting ? 0x1234u : Addr(sym::G2ADriftStarter));
    EXPECT_EQ(M()->main.memory.address.get() != 0, drifting);
    ASSERT_EQ(bursts_.size(), 3u);
    const struct {
      DataSymbol table;
      uint32_t count;
      int32_t order;
    } expected[] = {{sym::G2AFinalShellTable, 4, kP + 1}, {sym::G2AShellTableA, 6, kP}, {sym::G2AShellTableB, 6, kP}};
    for (size_t i = 0; i < 3; ++i) {
      const BurstCall& b = bursts_[i];
      EXPECT_EQ(b.spawner, Addr(sym::G2ASpawnBurstB));
      EXPECT_EQ(b.work, work_);
      EXPECT_EQ(b.link, Record(2));
      EXPECT_EQ(b.table, Addr(expected[i].table));
      EXPECT_EQ(b.count, expected[i].count);
      EXPECT_EQ(b.x, 100 * kPx);
      EXPECT_EQ(b.y, 100 * kPx);
      EXPECT_EQ(b.order, expected[i].order);
      EXPECT_EQ(b.layer, kLayer);
    }
    // State 1 runs in the same frame: each timer has already counted once.
    EXPECT_EQ(State(handle), 1);
    EXPECT_EQ(BlockWord(handle, 24), static_cast<int32_t>(h.Int(4)) + 34 - 1);
    EXPECT_EQ(BlockWord(handle, 28), static_cast<int32_t>(h.Int(4)) + 10 - 1);
    EXPECT_EQ(BlockWord(handle, 32), static_cast<int32_t>(h.Int(4)) + 16 - 1);
    EXPECT_EQ(W()->push_count.get(), 32);
    EXPECT_EQ(W()->push_angle.get(), static_cast<int32_t>(h.Int(8)) + 60);
    EXPECT_EQ(Seed(), h.seed);
    Call(sym::KillTask5, manager_, handle);
  }
}

// Each timer bursts from its segment in the frame it passes from 1 to 0; a
// timer at 0 never does; only the first starts the piece task.
TEST_F(G2AMainTaskTest, PieceBurstsFollowTheirTimers) {
  const uint32_t handle = Started();
  SetBlockWord(handle, 0, 1);
  SetBlockWord(handle, 24, 3);
  SetBlockWord(handle, 28, 0);
  SetBlockWord(handle, 32, 1);
  std::vector<std::pair<int, uint32_t>> seen;  // frame, segment
  for (int frame = 1; frame <= 3; ++frame) {
    ClearLogs();
    RunPhase(handle);
    for (const BurstCall& b : bursts_) {
      EXPECT_EQ(b.spawner, Addr(sym::G2ASpawnBurstB));
      EXPECT_EQ(b.table, Addr(sym::G2APieceBurstTable));
      EXPECT_EQ(b.count, 7u);
      EXPECT_EQ(b.link, Record(2));
      EXPECT_EQ(b.order, kP + 2);
      EXPECT_EQ(b.y, 2 * b.x);
      seen.push_back({frame, static_cast<uint32_t>(b.x / kPx)});
    }
    EXPECT_EQ(StartedRoutines(),
              frame == 3 ? std::vector<uint32_t>{Addr(sym::PartDebrisStarterE)} : std::vector<uint32_t>{});
    if (frame == 3) {
      EXPECT_EQ(started_[0].manager, manager_);
    }
    EXPECT_EQ(State(handle), frame == 3 ? 2 : 1);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int, uint32_t>>{{1, 15}, {3, 6}}));
}

// From the opening to the end: each state's frames; the last state asks
// for the next stage segment every frame once its timer has run out, and
// the flash overlay is left out in those frames.
TEST_F(G2AMainTaskTest, StatesLastTheirFramesAndTheEndRequestsTheNextSegment) {
  const uint32_t handle = Started();
  RunPhase(handle);
  const int32_t longest = std::max({BlockWord(handle, 24), BlockWord(handle, 28), BlockWord(handle, 32)});
  std::vector<std::pair<int32_t, int>> runs = {{1, 1}};
  for (int n = 0; n < 2000 && State(handle) != 40; ++n) {
    ASSERT_EQ(RunPhase(handle), 1);
    const int32_t state = State(handle);
    if (runs.back().first != state) runs.push_back({state, 0});
    ++runs.back().second;
  }
  // Each frame is noted with the state it leaves: state 1 lasts its
  // longest timer, state 10 34 volleys five frames apart, state 20 16
  // frames and then climbs by 8 from 128 - 34 (21 frames).
  const std::vector<std::pair<int32_t, int>> expected = {{1, longest}, {2, 1},   {10, 166}, {20, 37}, {25, 17},
                                                         {30, 1},      {34, 19}, {35, 73},  {40, 1}};
  ASSERT_EQ(runs.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(runs[i].first, expected[i].first);
    if (i + 1 < expected.size()) {
      EXPECT_EQ(runs[i].second, expected[i].second) << "state " << expected[i].first;
    }
  }
  EXPECT_EQ(W()->Tail().glow_level.get(), 255);
  for (int n = 1; n <= 120; ++n) {
    RunPhase(handle);
    if (n == 105) {
      EXPECT_EQ(GameBlock::Fixed(Guest()).top_dim_request().get(), 1u);
    }
  }
  EXPECT_EQ(SegmentRequest(), 0);
  for (int n = 0; n < 2; ++n) {
    Poke<uint8_t>(Addr(sym::StageSegmentRequest), 0);
    W()->flash_level = 9;
    ClearLogs();
    EXPECT_EQ(RunPhase(handle), 1);
    EXPECT_EQ(SegmentRequest(), 1);
    EXPECT_TRUE(tiles_.empty());
    EXPECT_EQ(State(handle), 40);
  }
}

// A volley frame: two light objects of the entry's kinds and a scatter
// record at the offset pair's point, the particles of the entry, the glow;
// the draws happen whether or not the pools had room.
TEST_F(G2AMainTaskTest, VolleysSpawnAtTheOffsetPairAndRaiseTheGlow) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    lights_full_ = particles_full_ = full;
    const uint32_t handle = Started();
    SetBlockWord(handle, 0, 10);
    SetBlockWord(handle, 4, 0);
    SetBlockWord(handle, 8, 4);
    SetBlockWord(handle, 12, 7);
    SetBlockWord(handle, 16, 1);
    SetBlockWord(handle, 20, 2);
    SetBlockWord(handle, 28, 0);
    W()->sound_countdown = 3;
    W()->Tail().glow_level = 200;
    HostSeed h = Host();
    RunPhase(handle);
    const int32_t a = static_cast<int32_t>(h.Int(511));
    const int32_t speed1 = static_cast<int32_t>(h.Int(16)) + 16;
    const bool marked = h.Int(10) < 5;
    const int32_t speed2 = static_cast<int32_t>(h.Int(16)) + 16;
    const int32_t dx = static_cast<int32_t>(h.Int(32)) - 16, dy = static_cast<int32_t>(h.Int(32)) + 64;
    h.Int(5);  // the spare countdown's reload
    EXPECT_EQ(Seed(), h.seed);

    // The offset pair 7: dX halved toward zero, dY from 10 pixels above
    // the body.
    const int32_t sx = 100 * kPx + (15 * kPx - 7) / 2, sy = 150 * kPx - 10 * kPx - 7 * kPx;
    ASSERT_EQ(lights_.size(), 3u);
    EXPECT_EQ(lights_[0].kind, 41u);
    EXPECT_EQ(lights_[0].order, kP + 1);
    EXPECT_EQ(lights_[1].kind, 6u);
    EXPECT_EQ(lights_[1].order, kP);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(lights_[i].x, sx);
      EXPECT_EQ(lights_[i].y, sy);
    }
    EXPECT_EQ(lights_[2].kind, 11u);
    EXPECT_EQ(lights_[2].order, kP + 2);
    EXPECT_EQ(lights_[2].x, 100 * kPx + dx * kPx);
    EXPECT_EQ(lights_[2].y, 100 * kPx + dy * kPx);
    const auto velocities = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(velocities.size(), 3u);
    const int32_t speeds[3] = {speed1, speed2, 28};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(velocities[i].r[0], lights_[i].record);
      EXPECT_EQ(static_cast<int32_t>(velocities[i].r[1]), speeds[i]);
      EXPECT_EQ(static_cast<int32_t>(velocities[i].r[2]), a);
    }
    if (!full) {
      EXPECT_EQ(Peek<uint32_t>(lights_[0].record + kValue), 1u);
      EXPECT_EQ(Peek<uint32_t>(lights_[1].record + kValue), 1u);
      EXPECT_EQ(Peek<uint32_t>(lights_[0].record + kMark), marked ? 1u : 0u);
      EXPECT_EQ(Peek<uint32_t>(lights_[0].record + kLayerWord), 0u);
      EXPECT_EQ(Peek<uint32_t>(lights_[2].record + kValue), 4u);
      EXPECT_EQ(Peek<uint32_t>(lights_[2].record + kLook), 3u);
      EXPECT_EQ(Peek<uint32_t>(lights_[2].record + kAlpha), 80u);
    }
    ASSERT_EQ(particles_.size(), 1u);
    EXPECT_EQ(particles_[0].kind, 71u);
    EXPECT_EQ(particles_[0].order, kP + 1);
    EXPECT_EQ(particles_[0].x, 101 * kPx);
    EXPECT_EQ(particles_[0].y, 97 * kPx);
    if (!full) {
      EXPECT_EQ(Peek<uint16_t>(particles_[0].record + 26), static_cast<uint16_t>(a));
    }

    EXPECT_EQ(BlockWord(handle, 4), 4);
    EXPECT_EQ(BlockWord(handle, 12), 0);
    EXPECT_EQ(BlockWord(handle, 16), 2);
    EXPECT_EQ(BlockWord(handle, 20), 1);
    // The colour's g is not masked: 201 + 128 runs into the next byte.
    EXPECT_EQ(W()->Tail().glow_level.get(), 201);
    EXPECT_EQ(W()->main_part.colour.get(), 329u | 329u << 8 | 329u << 16);

    // The next four frames only count down; the fifth volleys again.
    ClearLogs();
    for (int n = 0; n < 4; ++n) RunPhase(handle);
    EXPECT_TRUE(lights_.empty());
    EXPECT_EQ(W()->Tail().glow_level.get(), 201);
    RunPhase(handle);
    EXPECT_EQ(lights_.size(), 3u);
    // The last volley mirrors the glow and whitens from there.
    EXPECT_EQ(State(handle), 20);
    EXPECT_EQ(W()->Tail().glow_level.get(), 128 - 202);
    EXPECT_EQ(BlockWord(handle, 24), 16);
    Call(sym::KillTask5, manager_, handle);
  }
}

TEST_F(G2AMainTaskTest, VolleySoundsPickOneOfTwoEveryInterval) {
  const uint32_t handle = Started();
  SetBlockWord(handle, 0, 10);
  SetBlockWord(handle, 4, 100);
  SetBlockWord(handle, 20, 50);
  W()->sound_countdown = 0;
  W()->sound_interval = 2;
  for (int n = 0; n < 6; ++n) {
    ClearLogs();
    HostSeed h = Host();
    RunPhase(handle);
    const auto sounds = CallsOf(sym::PushSoundCommandC);
    if (n % 3 != 0) {
      EXPECT_TRUE(sounds.empty());
      continue;
    }
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(Sound(sounds[0]),
              h.Int(1) == 0 ? (std::vector<uint32_t>{5, 91, 60, 33}) : (std::vector<uint32_t>{5, 93, 40, 32}));
  }
}

// Whitening waits its timer, then climbs by 8 to 255 and sets the stage's
// switch words; the hold clears the first 17 frames later.
TEST_F(G2AMainTaskTest, WhitenAndHoldSetTheStageSwitches) {
  const uint32_t handle = Started();
  SetBlockWord(handle, 0, 20);
  SetBlockWord(handle, 24, 1);
  W()->Tail().glow_level = 240;
  RunPhase(handle);
  EXPECT_EQ(W()->Tail().glow_level.get(), 240);
  EXPECT_EQ(W()->main_part.colour.get(), 0xF0F0F0u);
  RunPhase(handle);
  EXPECT_EQ(W()->Tail().glow_level.get(), 248);
  EXPECT_EQ(State(handle), 20);
  RunPhase(handle);
  EXPECT_EQ(W()->Tail().glow_level.get(), 255);
  EXPECT_EQ(W()->main_part.colour.get(), 0xFFFFFFu);
  EXPECT_EQ(State(handle), 25);
  EXPECT_EQ((std::vector<uint32_t>{GameBlock::Fixed(Guest()).segment_entry_present().get(), GameBlock::Fixed(Guest()).segment_entry_word().get(),
                                   GameBlock::Fixed(Guest()).meter_reload().get()}),
            (std::vector<uint32_t>{1, 1, 0}));
  for (int n = 0; n < 16; ++n) RunPhase(handle);
  EXPECT_EQ(State(handle), 25);
  RunPhase(handle);
  EXPECT_EQ(State(handle), 30);
  EXPECT_EQ(GameBlock::Fixed(Guest()).segment_entry_present().get(), 0u);
}

// The body's burst: 64 parts, a shard for every third, the particles turned
// by the inline generator, the fixed burst, the module words, the body's
// drawing stopped and the last slots released; the seed runs the same with
// the pools full.
TEST_F(G2AMainTaskTest, BurstThrowsTheBodyInSeedOrder) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    lights_full_ = particles_full_ = full;
    const uint32_t handle = Started();
    SetBlockWord(handle, 0, 30);
    SetBlockWord(handle, 24, 0);
    HostSeed h = Host();
    RunPhase(handle);
    std::vector<uint32_t> shards, turns;
    const int32_t q = kP + 4;
    size_t light = 0;
    for (uint32_t i = 0; i < 64; ++i) {
      const int32_t a = static_cast<int32_t>(h.Int(16)), b = static_cast<int32_t>(h.Int(16));
      const int32_t look = static_cast<int32_t>(h.Int(1));
      const Spawned& part = lights_.at(light++);
      EXPECT_EQ(part.kind, 300 + i);
      EXPECT_EQ(part.order, q);
      EXPECT_EQ(part.x, static_cast<int32_t>(100 + i) * kPx);
      EXPECT_EQ(part.y, 149 * kPx);
      if (!full) {
        EXPECT_EQ(Peek<uint32_t>(part.record + kValue), i);
        EXPECT_EQ(Peek<int32_t>(part.record + kLook), 7 + look);
        EXPECT_EQ(Peek<uint32_t>(part.record + kAlpha), 112u);
        EXPECT_EQ(Peek<uint32_t>(part.record + kMark), i & 1);
      }
      const auto v = CallsOf(sym::SetVelocityFromAngle);
      if (i == 5) {
        // Speed base 15: 75 / 10 = 7, plus the draw; direction 40 below.
        EXPECT_EQ(static_cast<int32_t>(v.at(light - 1).r[1]), 7 + a);
        EXPECT_EQ(static_cast<int32_t>(v.at(light - 1).r[2]), 205 + b - 40);
      }
      if (i % 3 == 0) {
        const Spawned& shard = lights_.at(light++);
        EXPECT_EQ(shard.kind, 11u);
        EXPECT_EQ(shard.order, q + 1);
        EXPECT_EQ(shard.x, 100 * kPx);
        EXPECT_EQ(shard.y, 100 * kPx);
        shards.push_back(h.Int(511));
        EXPECT_EQ(static_cast<uint32_t>(v.at(light - 1).r[2]), shards.back());
      }
      if (i == 1) {
        for (int n = 0; n < 2; ++n) turns.push_back((h.Next() & 63) + 480);
      }
    }
    EXPECT_EQ(light, lights_.size());
    EXPECT_EQ(shards.size(), 22u);
    ASSERT_EQ(particles_.size(), 2u);
    for (size_t n = 0; n < 2; ++n) {
      EXPECT_EQ(particles_[n].kind, 90u);
      EXPECT_EQ(particles_[n].order, q + 1);
      EXPECT_EQ(particles_[n].x, 101 * kPx);
      if (!full) {
        EXPECT_EQ(Peek<uint16_t>(particles_[n].record + 26), turns[n]);
      }
    }
    EXPECT_EQ(W()->push_angle.get(), (static_cast<int32_t>(h.Int(8)) - 4) & 511);
    EXPECT_EQ(Seed(), h.seed);
    EXPECT_EQ(W()->push_count.get(), 48);

    ASSERT_EQ(bursts_.size(), 1u);
    EXPECT_EQ(bursts_[0].spawner, Addr(sym::G2ASpawnBurstFixed));
    EXPECT_EQ(bursts_[0].x, 100 * kPx);
    EXPECT_EQ(bursts_[0].y, 150 * kPx);
    EXPECT_EQ(bursts_[0].order, q + 1);
    EXPECT_EQ(bursts_[0].layer, kLayer);
    EXPECT_EQ(WordAt(sym::CameraTableState, 0), 4u);
    EXPECT_EQ(WordAt(sym::CameraTableState, 1), 0u);
    EXPECT_EQ(WordAt(sym::CameraTableState, 4), 0xCAFEu);
    EXPECT_EQ((std::vector<uint32_t>{GameBlock::Fixed(Guest()).segment_entry_present().get(), GameBlock::Fixed(Guest()).segment_entry_word().get(),
                                     GameBlock::Fixed(Guest()).meter_reload().get()}),
              (std::vector<uint32_t>{1, 1, 1}));
    const auto stop = CallsOf(sym::SetOwnTaskStateD);
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_EQ(stop[0].r[0], manager_);
    EXPECT_EQ(stop[0].r[1], 0u);
    ASSERT_EQ(CallsOf(sym::StopEmitterSlots47C).size(), 1u);
    EXPECT_EQ(CallsOf(sym::StopEmitterSlots47C)[0].r[0], object_);
    EXPECT_EQ(Sound(CallsOf(sym::PushSoundCommandC).at(1)), (std::vector<uint32_t>{6, 100, 110, 50}));
    EXPECT_EQ(State(handle), 34);
    EXPECT_EQ(BlockWord(handle, 24), 18);
    // The flash starts at full level and is drawn in the same frame.
    EXPECT_EQ(W()->flash_level.get(), 192);
    EXPECT_EQ(tiles_.size(), 80u);
    Call(sym::KillTask5, manager_, handle);
  }
}

// The overlay: 80 tiles of 32 pixels placed by their corners, with the low
// byte of the flash level as alpha and the sprite count raised; none while
// the level is 0.
TEST_F(G2AMainTaskTest, FlashOverlayCoversTheScreenWhileTheLevelIsSet) {
  const uint32_t handle = Started();
  SetBlockWord(handle, 0, 7);  // a state without a step
  const struct {
    int32_t level;
    size_t tiles;
  } rows[] = {{0, 0}, {0x105, 80}, {0x100, 80}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.level);
    ClearLogs();
    W()->flash_level = row.level;
    SetWord(sym::FrameTallies, 5, 9);
    RunPhase(handle);
    ASSERT_EQ(tiles_.size(), row.tiles);
    EXPECT_EQ(WordAt(sym::FrameTallies, 9), 5 + row.tiles);
    if (row.tiles == 0) continue;
    const uint32_t t = tiles_[11];  // column 3, row 1
    EXPECT_EQ(Peek<uint32_t>(t), 0x11u | 0x02230000u | (static_cast<uint32_t>(row.level) & 0xFF) << 8);
    EXPECT_EQ(Peek<uint32_t>(t + 48), 0x00FFFFFFu);
    EXPECT_EQ(Peek<int32_t>(t + 4), 3 * 32 * kPx + 1);
    EXPECT_EQ(Peek<int32_t>(t + 8), 32 * kPx + 2);
  }
}

}  // namespace
}  // namespace orvane::module
