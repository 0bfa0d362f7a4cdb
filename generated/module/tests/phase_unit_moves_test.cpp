// The phase unit's motion (entry step, move, scroll, history, fade, attack
// animation, facing) and its attack tasks (starters, sounds, the three own
// workers with their effects, items and seed steps).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/enemies/phase_unit.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kPx = 0x10000;

class PhaseUnitMoves : public EnemyTest {
 protected:
  PhaseUnitMoves() : EnemyTest(kAmbrelRuzareraBuild) {
    Unit().object = object_;
    Log(sym::CompositePartDispatcher, 1);
    Log(sym::PushSoundCommand, 4);
    Log(sym::PushSoundCommandB, 4);
    Log(sym::AllocEffectEntry64, 4, [this] { return Alloc(64); });
    Log(sym::DirectionToward, 4, [] { return 77u; });
    Log(sym::ActivateObjectRecord, 1);
    channel_ = Alloc(12);
    RegisterRoutine(ThisImage(), sym::ClearChannelResult, [this](PPCContext& c, uint8_t*) { c.r3 = channel_; });
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
  }
  PhaseUnitWork& Unit() { return *gp<PhaseUnitWork>(work_); }
  void Move() { Call(sym::MovePhaseUnit, work_); }
  // Starts `starter` in the 20-record pool and runs it once; the handle.
  uint32_t Start(CodeSymbol starter) {
    const uint32_t handle = Call<uint32_t>(sym::StartTask20, manager_, Addr(starter), 0u);
    EXPECT_EQ(Call<uint32_t>(starter, object_, manager_, handle, 0u), 1u);
    return handle;
  }
  uint32_t Block(uint32_t handle) { return Call<uint32_t>(sym::AllocTaskMemory20, manager_, handle, 0u); }
  uint32_t Routine20(uint32_t handle) {
    for (const TaskRecord& r : gp<TaskManager>(manager_)->pool20) {
      if (r.state.get() != 0 && r.handle.get() == handle) return r.routine.get();
    }
    return 0;
  }
  // Runs `worker` frame by frame (the frame counter rising from 0) until it
  // ends; the frames it ran.
  int RunUntilEnd(CodeSymbol worker, uint32_t handle, int limit = 400) {
    for (int f = 1; f <= limit; ++f) {
      SetWord(sym::StageFrameCounter, static_cast<uint32_t>(f - 1));
      if (Call<uint32_t>(worker, object_, manager_, handle, 0u) == 0) return f;
    }
    return -1;
  }
  std::vector<uint32_t> Sounds() {
    std::vector<uint32_t> out;
    for (const auto& call : Logged(sym::PushSoundCommand)) out.push_back(call[1]);
    return out;
  }
  uint32_t channel_ = 0, manager_ = 0;
};

TEST_F(PhaseUnitMoves, EntryStepStartsTheMotionSeventeenPassesAfterTheFlightEnds) {
  const uint32_t main = manager_ + 5720;
  Unit().speed = 4;
  int passes = 0;
  for (; passes < 40 && Unit().move_speed.get() == 0; ++passes) {
    if (passes == 3) Unit().speed = 0;
    EXPECT_EQ(Call<uint32_t>(sym::StepPhaseUnitMotion, object_, manager_, main), 1u);
  }
  EXPECT_EQ(passes, 3 + 1 + 17);
  EXPECT_EQ(Unit().move_speed.get(), 1);
  EXPECT_EQ(Count(sym::CompositePartDispatcher), static_cast<size_t>(passes));
  EXPECT_EQ(Logged(sym::CompositePartDispatcher)[0][0], work_);
}

// The point-to-point motion moves the unit with its own words and its own
// move, inside its work area, to the target given in layer coordinates, and
// hands the record back to the unit's stand-alone step on arrival.
TEST_F(PhaseUnitMoves, PointMoveStaysInTheUnitsAreaAndEndsOnTheStandAloneStep) {
  Log(sym::DirectionToward, 4, [] { return 128u; });  // the target lies along +x
  const uint32_t main = manager_ + 5720;
  MainTaskRecord& record = gp<TaskManager>(manager_)->main;
  const uint32_t table = Addr(sym::ApproachTableB);
  for (uint32_t n = 0; n < 16; ++n) {
    Poke<int32_t>(table + 8 * n, 0);
    Poke<int32_t>(table + 8 * n + 4, n == 15 ? 3 : 0);  // only the last entry ramps
  }
  GameBlock(game_block_).layer_x_offset(2) = 10 * kPx;
  std::memset(HostOf(work_ + PhaseUnitWork::kSize), 0xA5, 26500 - PhaseUnitWork::kSize);
  PhaseUnitWork& w = Unit();
  w.scroll_layer = 2;
  w.x = 100 * kPx;
  w.y = 50 * kPx;
  const uint32_t parameters = Alloc(80);
  Poke<int32_t>(parameters, 20);  // past the table: its last entry
  Poke<int32_t>(parameters + 4, 140 * kPx);
  Poke<int32_t>(parameters + 8, 50 * kPx);
  Call<uint32_t>(sym::InitMainTaskRecord, manager_, Addr(sym::MoveToPointTask), parameters);

  GuestContext c = Guest();
  int32_t top_speed = 0;
  int passes = 0;
  for (; passes < 200 && record.routine.get() != Addr(sym::CompositeStandAloneTask); ++passes) {
    EXPECT_EQ(c.Call<uint32_t>(record.routine.get(), object_, manager_, main, main + 16), 1u);
    if (passes == 0) {
      EXPECT_EQ(w.move_speed.get(), 1);
      EXPECT_EQ(w.move_heading.get(), 128);  // straight along +x
    }
    top_speed = std::max(top_speed, w.move_speed.get());
  }
  EXPECT_LT(passes, 200);
  EXPECT_GE(top_speed, 4);
  EXPECT_EQ(w.move_speed.get(), 0);
  EXPECT_NEAR(w.x.get(), 130 * kPx, 4 * kPx);
  EXPECT_EQ(Count(sym::CompositePartDispatcher), static_cast<size_t>(passes - 1));
  const uint8_t* past = HostOf(work_ + PhaseUnitWork::kSize);
  for (uint32_t i = 0; i < 26500 - PhaseUnitWork::kSize; ++i) ASSERT_EQ(past[i], 0xA5) << "byte " << i;
}

TEST_F(PhaseUnitMoves, MoveScrollsUnlessPausedAndShiftsTheHistory) {
  const GuestContext c = Guest();
  for (bool paused : {false, true}) {
    SCOPED_TRACE(paused);
    std::memset(HostOf(work_), 0, PhaseUnitWork::kSize);
    SetWord(sym::ModulePauseWord, paused ? 1 : 0);
    SetGameWord(204 + 4 * 2, static_cast<uint32_t>(3 * kPx));
    PhaseUnitWork& w = Unit();
    w.scroll_layer = 2;
    w.x = 100 * kPx;
    w.y = 50 * kPx;
    w.speed = 5;
    w.angle = 40;
    w.part_speed = 1;
    w.part_angle = 300;
    for (uint32_t i = 0; i < 72; ++i) w.history[i].x = static_cast<int32_t>(i) * kPx;
    Move();
    const int32_t s = paused ? 0 : 3 * kPx;
    const int32_t x = 100 * kPx + 5 * Sine(c, 40) + s;
    EXPECT_EQ(w.x.get(), x);
    EXPECT_EQ(w.y.get(), 50 * kPx + 5 * Sine(c, 168));
    EXPECT_EQ(w.part_offset_x.get(), Sine(c, 300));
    EXPECT_EQ(w.history[0].x.get(), x);
    EXPECT_EQ(w.history[1].x.get(), 0 + s);
    EXPECT_EQ(w.history[71].x.get(), 70 * kPx + s);  // entry 71 dropped
    EXPECT_EQ(w.speed.get(), 3);
    EXPECT_EQ(w.part_speed.get(), 0);
  }
  SetWord(sym::ModulePauseWord, 0);
  // A layer number the block hasn't doesn't scroll.
  Unit().scroll_layer = 9;
  Unit().x = 0;
  Unit().speed = 0;
  Move();
  EXPECT_EQ(Unit().x.get(), 0);
}

TEST_F(PhaseUnitMoves, FadeAttackAnimationAndFacing) {
  SetWord(sym::PhaseUnitAnimationWords, 2, 0);  // no animation record of the module's
  struct Row {
    int32_t code, fade, fade_after;
    int32_t cycle, countdown, cycle_after;
    int32_t countdown_after, reload_after;  // a step sets both to 2
  };
  for (const Row& r : {Row{0, 253, 255, 15, 0, 0, 2, 2}, Row{0, 10, 14, 3, 0, 4, 2, 2}, Row{2, 0, 4, 7, 0, 0, 2, 2},
                       Row{7, 0, 4, 5, 3, 5, 2, 9}, Row{7, 0, 4, 7, 0, 0, 2, 2}, Row{8, 0, 4, 5, 0, 5, 0, 9},
                       Row{9, 3, 0, 5, 0, 5, 0, 9}, Row{12, 200, 196, 9, 0, 9, 0, 9}}) {
    SCOPED_TRACE(r.code);
    PhaseUnitWork& w = Unit();
    w.attack.code = r.code;
    w.fade = r.fade;
    w.attack.cycle = r.cycle;
    w.attack.countdown = r.countdown;
    w.attack.reload = 9;
    Move();
    EXPECT_EQ(w.fade.get(), r.fade_after);
    EXPECT_EQ(w.attack.cycle.get(), r.cycle_after);
    EXPECT_EQ(w.attack.countdown.get(), r.countdown_after);
    EXPECT_EQ(w.attack.reload.get(), r.reload_after);
  }
  // The record the module's animation index names advances; an index past
  // the unit's two records advances none.
  SetWord(sym::PhaseUnitAnimationWords, 1, 0);
  SetWord(sym::PhaseUnitAnimationWords, 5, 1);
  SetWord(sym::PhaseUnitAnimationWords, 4, 2);
  Unit().body_animation.frame = 3;
  Unit().body_animation.countdown = 0;
  Move();
  EXPECT_EQ(Unit().body_animation.frame.get(), 0);
  EXPECT_EQ(Unit().body_animation.countdown.get(), 5);
  SetWord(sym::PhaseUnitAnimationWords, 2, 0);
  Move();
  EXPECT_EQ(Unit().body_animation.countdown.get(), 5);

  struct Turn {
    int32_t facing, target, after, target_after;
  };
  for (const Turn& t : {Turn{10, 20, 12, 20}, Turn{19, 20, 20, 20}, Turn{200, 300, 202, 255}, Turn{100, 50, 98, 50},
                        Turn{1000, 20, 1002, 20}, Turn{1023, 1, 1, 1},
                        // Half a turn apart: downward.
                        Turn{767, 255, 765, 255}}) {
    Unit().facing = t.facing;
    Unit().target_facing = t.target;
    Unit().x = 7;
    Unit().y = 8;
    Move();
    EXPECT_EQ(Unit().facing.get(), t.after) << t.facing << " to " << t.target;
    EXPECT_EQ(Unit().target_facing.get(), t.target_after);
    EXPECT_EQ(WordAt(sym::PhaseUnitPositionWords, 1), 8u);
  }
  Unit().target_facing = 0;
  Unit().y = 9;
  Move();
  EXPECT_EQ(WordAt(sym::PhaseUnitPositionWords, 1), 8u);
  EXPECT_EQ(WordAt(sym::PhaseUnitPositionWords, 3), 9u);
}

TEST_F(PhaseUnitMoves, PartOffsetFollowsTheUnitsLastMotion) {
  Unit().part_follows = 1;
  Unit().history[0].x = 10 * kPx;
  Unit().x = 14 * kPx;
  Unit().y = 0;
  Move();  // entry 1 = 10, entry 0 = 14
  Move();  // entry 2 = 10, entry 1 = 14
  // 10 - 0 on the first pass, 14 - 10 on the second.
  EXPECT_EQ(Unit().part_offset_x.get(), 14 * kPx);
}

TEST_F(PhaseUnitMoves, StartersSetTheirCodePeriodSoundAndWorker) {
  struct Row {
    CodeSymbol starter;
    int32_t code, period;
    CodeSymbol worker;
    uint32_t toggle;  // the toggle word before the start
    bool charge;      // the charge sound B and a random draw
  };
  const std::vector<Row> rows = {
      {sym::StartAttackCode1, 1, 2, sym::AttackWorkerC, 1, false},
      {sym::StartAttackCode1, 1, 2, sym::AttackWorkerC, 2, false},
      {sym::StartAttackCode4, 4, 2, sym::AttackWorkerB, 0, true},
      {sym::StartAttackCode5, 5, 2, sym::AttackWorkerD, 0, true},
      {sym::StartAttackCode6, 6, 2, sym::AttackWorkerA, 0, false},
      {sym::StartAttackCode12, 12, 3, sym::RunAttackCode12, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    log_.clear();
    SetWord(sym::RandomSeed, 5);
    PhaseUnitWork& w = Unit();
    w.toggle = r.toggle;
    w.attack.cycle = 9;
    w.attack.code = r.code;  // the same code: the cycle is kept
    w.drift_x = 0x123;
    const uint32_t handle = Start(r.starter);
    EXPECT_EQ(w.attack.code.get(), r.code);
    EXPECT_EQ(w.attack.cycle.get(), 9);
    EXPECT_EQ(Routine20(handle), Addr(r.worker));
    const uint32_t block = Block(handle);
    EXPECT_EQ(Peek<uint32_t>(block + 4), work_ + 428);
    EXPECT_EQ(Peek<int32_t>(block + 8), r.period);
    EXPECT_EQ(Peek<int32_t>(block + 12), r.period);
    if (r.code == 12) {
      EXPECT_EQ(Peek<int32_t>(block + 16), 0x123);
    }
    EXPECT_EQ(Count(sym::PushSoundCommandB), r.charge ? 1u : 0u);
    EXPECT_EQ(WordAt(sym::RandomSeed), r.charge ? EnemyTest::Steps(5, 1) : 5u);
    std::vector<uint32_t> sounds;
    if (r.code == 1) sounds = {(r.toggle & 1) != 0 ? 251u : 249u};
    if (r.code == 6) sounds = {249};
    if (r.charge) {
      uint32_t seed = 5;
      if (EnemyTest::Draw(seed, 5) < 2) sounds = {251};
    }
    EXPECT_EQ(Sounds(), sounds);
    if (r.code == 1) {
      EXPECT_EQ(w.toggle.get(), r.toggle + 1);
    }
    Call<uint32_t>(sym::KillTask20, manager_, handle);
  }
  // A new code restarts the cycle; a busy channel pushes no sound.
  log_.clear();
  Unit().attack.code = 3;
  Poke<uint32_t>(channel_, 1);
  Start(sym::StartAttackCode6);
  EXPECT_EQ(Unit().attack.cycle.get(), 0);
  EXPECT_TRUE(Sounds().empty());
  Call(sym::PushUnitSound251);
  EXPECT_TRUE(Sounds().empty());
  Poke<uint32_t>(channel_, 0);
  Call(sym::PushUnitSound251);
  Call(sym::PushUnitSound249);
  EXPECT_EQ(Logged(sym::PushSoundCommand),
            (std::vector<std::vector<uint32_t>>{{6, 251, 125, 254}, {6, 249, 125, 254}}));
}

TEST_F(PhaseUnitMoves, WorkersEndOnAnotherCode) {
  for (CodeSymbol worker : {sym::RunAttackCode12, sym::RunAttackCode11}) {
    const uint32_t handle = Start(sym::StartAttackCode12);
    Unit().attack.code = 5;
    EXPECT_EQ(Call<uint32_t>(worker, object_, manager_, handle, 0u), 0u);
    EXPECT_EQ(Routine20(handle), 0u);
    EXPECT_EQ(Unit().attack.code.get(), 5);
  }
}

TEST_F(PhaseUnitMoves, CodeTwelveDriftsAndPuffsForTwentyFourCycles) {
  // With the heading 0 (cosine 1.0) the drift grows by t / 4 and falls by
  // 2 t / 3.0 each frame; with 256 (cosine -1.0) the other way, the
  // divisions truncating toward zero.
  struct Row {
    int32_t heading, cosine;
  };
  for (const Row& r : {Row{0, kPx}, Row{256, -kPx}}) {
    SCOPED_TRACE(r.heading);
    log_.clear();
    SetWord(sym::RandomSeed, 42);
    Unit().move_heading = r.heading;
    Unit().move_speed = 0;
    Unit().drift_x = 0;
    Unit().drift_y = 0;
    const uint32_t handle = Start(sym::StartAttackCode12);
    const int frames = RunUntilEnd(sym::RunAttackCode12, handle);
    EXPECT_EQ(frames, 72);
    EXPECT_EQ(Unit().attack.code.get(), 13);
    EXPECT_EQ(Unit().attack.cycle.get(), 0);
    EXPECT_EQ(Unit().move_speed.get(), 72);
    // Frames 0 mod 4: two puffs and four draws; 2 mod 4: one puff and a draw.
    EXPECT_EQ(Count(sym::AllocEffectEntry64), 18u * 2 + 18u);
    EXPECT_EQ(WordAt(sym::RandomSeed), EnemyTest::Steps(42, 18 * 4 + 18));
    int32_t dx = 0, dy = 0;
    for (int32_t t = 1; t <= 72; ++t) {
      dx += r.cosine * t / 4;
      dy -= 2 * r.cosine * t / 3;
    }
    EXPECT_EQ(Unit().drift_x.get(), dx);
    EXPECT_EQ(Unit().drift_y.get(), dy);
    const std::vector<uint32_t> second = Logged(sym::AllocEffectEntry64)[1];
    EXPECT_EQ(second[0], 13u);
    EXPECT_EQ(second[1], 120u);
  }
}

TEST_F(PhaseUnitMoves, CodeElevenSpraysItemsUntilItsFifteenthCycle) {
  SetWord(sym::RandomSeed, 7);
  const uint32_t handle = Start(sym::StartAttackCode12);  // any 24-byte starter
  Unit().attack.code = 11;
  Unit().attack.cycle = 0;
  Unit().attack.x = 30 * kPx;
  Unit().attack.y = 40 * kPx;
  const int frames = RunUntilEnd(sym::RunAttackCode11, handle);
  EXPECT_EQ(frames, 15 * 3);
  EXPECT_EQ(Unit().attack.cycle.get(), 15);
  // An item every frame, a second every fourth, a puff every second frame.
  EXPECT_EQ(Unit().active_items.get(), 45 + 12);
  EXPECT_EQ(Count(sym::AllocEffectEntry64), 23u);
  EXPECT_EQ(Unit().items[1].kind.get(), 2);
  EXPECT_EQ(Unit().items[1].a.get(), 30 * kPx);
  EXPECT_EQ(Unit().items[1].priority.get(), 115);
  EXPECT_EQ(Unit().items[2].priority.get(), 114);
  // Frame 20 spawns items 26 and 27, frame 21 item 28: speeds from the low
  // five bits of the frame counter, the eighth words from its low four.
  EXPECT_EQ(Unit().items[26].speed.get(), 16 + 20);
  EXPECT_EQ(Unit().items[27].speed.get(), 48 + 20);
  EXPECT_EQ(Unit().items[27].extra.get(), 4);
  EXPECT_EQ(Unit().items[28].speed.get(), 16 + 21);
  EXPECT_EQ(Unit().items[28].extra.get(), 5);
  EXPECT_EQ(WordAt(sym::RandomSeed), EnemyTest::Steps(7, 45 + 12 + 23 * 3));
}

TEST_F(PhaseUnitMoves, CodeTenChargesAndClosesTwoRings) {
  SetWord(sym::ChargeCompanionRoutine, 0x8800);
  SetWord(sym::RandomSeed, 3);
  Poke<uint32_t>(Addr(sym::ObjectTable) + 2336 + 36, 0x55);
  Unit().x = 100 * kPx;
  Unit().y = 60 * kPx;
  const uint32_t handle = Start(sym::StartAttackCode10);
  EXPECT_EQ(Unit().attack.code.get(), 10);
  EXPECT_EQ(Unit().code10_fade.get(), 255);
  EXPECT_EQ(Routine20(handle), Addr(sym::RunAttackCode10));
  // The companion takes the first free object record (the fixture's own is
  // in use).
  const uint32_t companion = Addr(sym::ObjectTable) + 2336;
  ASSERT_EQ(Count(sym::ActivateObjectRecord), 1u);
  EXPECT_EQ(Logged(sym::ActivateObjectRecord)[0][0], companion);
  EXPECT_EQ(Peek<uint32_t>(companion + 64), 0x8800u);
  EXPECT_EQ(Peek<uint32_t>(companion + 4), 159u);
  EXPECT_EQ(Peek<uint32_t>(companion + 32), 2u);
  EXPECT_EQ(Peek<uint32_t>(companion + 36), 0u);

  // 1 frame in state 0; 73 in state 10, whose cycle rises every frame
  // while the count is above 19 and every second frame after (63 steps,
  // wrapping after 16: it leaves at 12); 12 steps of four frames to pass
  // 23 in state 20; 33 in state 30.
  const int frames = RunUntilEnd(sym::RunAttackCode10, handle);
  EXPECT_EQ(frames, 1 + 73 + 4 * 12 + 33);
  EXPECT_EQ(Unit().attack.code.get(), 0);
  EXPECT_EQ(Unit().attack.cycle.get(), 0);
  EXPECT_EQ(Unit().code10_fade.get(), 0);
  EXPECT_EQ(Count(sym::DirectionToward), 32u);
  EXPECT_EQ(Unit().active_items.get(), 64);
  // The closing ring: kind 1, evenly spaced 16 steps apart.
  for (int32_t i = 0; i < 32; ++i) {
    const PhaseUnitItem& item = Unit().items[33 + i];
    EXPECT_EQ(item.kind.get(), 1);
    EXPECT_EQ(item.angle.get(), 16 * i);
    EXPECT_EQ(item.extra.get(), i % 16);
  }
  EXPECT_EQ(Unit().items[1].kind.get(), 0);
  EXPECT_EQ(Unit().items[1].angle.get(), 77);
  // The first ring item: its direction drawn first, then its speed; at
  // 3584 along the direction from the unit, aimed back at it.
  const GuestContext c = Guest();
  uint32_t seed = 3;
  const uint32_t d = (400 + EnemyTest::Draw(seed, 224)) & 511;
  const int32_t px = 100 * kPx + 3584 * Sine(c, d), py = 60 * kPx + 3584 * Sine(c, d + 128);
  EXPECT_EQ(Unit().items[1].a.get(), px);
  EXPECT_EQ(Unit().items[1].b.get(), py);
  EXPECT_EQ(Unit().items[1].speed.get(), static_cast<int32_t>(48 + EnemyTest::Draw(seed, 4)));
  EXPECT_EQ(Unit().items[1].priority.get(), 113);
  EXPECT_EQ(Logged(sym::DirectionToward)[0],
            (std::vector<uint32_t>{100u * kPx, 60u * kPx, static_cast<uint32_t>(px), static_cast<uint32_t>(py)}));
  EXPECT_EQ(Unit().items[18].extra.get(), 1);
  EXPECT_EQ(Unit().items[33].a.get(), 100 * kPx);
  EXPECT_EQ(Unit().items[33].priority.get(), 113);
  EXPECT_EQ(WordAt(sym::RandomSeed), EnemyTest::Steps(3, 32 * 2 + 32));
}

TEST_F(PhaseUnitMoves, CodeTenWithoutACompanionStillCharges) {
  for (bool table_full : {true, false}) {
    log_.clear();
    SetWord(sym::ChargeCompanionRoutine, table_full ? 0x8800 : 0);
    for (uint32_t i = 0; i < 128; ++i) Poke<uint32_t>(Addr(sym::ObjectTable) + 2336 * i, table_full ? 1 : i == 0);
    const uint32_t handle = Start(sym::StartAttackCode10);
    EXPECT_EQ(Count(sym::ActivateObjectRecord), 0u);
    EXPECT_EQ(Routine20(handle), Addr(sym::RunAttackCode10));
    Call<uint32_t>(sym::KillTask20, manager_, handle);
  }
}

}  // namespace
}  // namespace orvane::module
