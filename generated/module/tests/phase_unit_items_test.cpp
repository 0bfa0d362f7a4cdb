// The phase unit's items and burst rings: item lifetimes and motion, the
// ring table, the burst task's releases, turning and stop, and the rings'
// frame step with its trails, sprays and late flag.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/enemies/phase_unit.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kPx = 0x10000;

class PhaseUnitItemsTest : public EnemyTest {
 protected:
  PhaseUnitItemsTest() : EnemyTest(kAmbrelRuzareraBuild) {
    Unit().object = object_;
    Log(sym::GetLayerScroll, 1, [this] { return static_cast<uint32_t>(scroll_); });
    // The approach double: speed 2.0 toward the target, angle 100.
    RegisterRoutine(ThisImage(), sym::AimAndApproachSpeed, [this](PPCContext& c, uint8_t*) {
      ++approaches_;
      Poke<int32_t>(static_cast<uint32_t>(c.r7), approach_speed_);
      Poke<int32_t>(static_cast<uint32_t>(c.r8), 100);
    });
    Log(sym::AllocEffectListEntry, 3, [this] { return Alloc(100); });
    Log(sym::SetVelocityFromAngleB, 3, [] { return 1u; });
    Log(sym::KillTask20, 2, [] { return 1u; });
  }
  PhaseUnitWork& Unit() { return *gp<PhaseUnitWork>(work_); }
  void Spawn(int32_t kind, int32_t a, int32_t b, int32_t angle = 0, int32_t speed = 0) {
    Call(sym::SpawnPhaseUnitItem, object_, kind, a, b, 115, angle, speed, 7);
  }
  // Frames the item in slot `i` lives, at most `limit`.
  int FramesToFree(uint32_t i, int limit = 400) {
    for (int f = 1; f <= limit; ++f) {
      Call(sym::StepPhaseUnitItems, object_);
      if (Unit().items[i].state.get() == 0) return f;
    }
    return -1;
  }
  int32_t scroll_ = 0;
  int32_t approach_speed_ = 2 * kPx;
  int approaches_ = 0;
};

TEST_F(PhaseUnitItemsTest, ItemsLiveTheirFramesByKind) {
  struct Row {
    const char* name;
    int32_t kind, a, b;
    int frames;
    int32_t unit_x = 0, unit_y = 0;
  };
  const int32_t far = 200 * kPx;
  for (const Row& r : {Row{"kind 0 far from the unit", 0, far, far, 72}, Row{"kind 0 at the unit", 0, 0, 0, 24},
                       // 10.0 and 5.0 off: 12.5 by the larger plus half the smaller.
                       Row{"kind 0 near the unit off the axes", 0, 110 * kPx, 35 * kPx, 24, 100 * kPx, 30 * kPx},
                       // 12.0 and 8.0 off: 16.0, not below it.
                       Row{"kind 0 just out of reach", 0, 112 * kPx, 38 * kPx, 72, 100 * kPx, 30 * kPx},
                       Row{"kind 1", 1, far, far, 44}, Row{"kind 2", 2, 100 * kPx, 100 * kPx, 32},
                       Row{"kind 3", 3, far, far, 20}, Row{"kind 2 outside", 2, 300 * kPx, 100 * kPx, 1},
                       Row{"kind 2 with word B at 300.0 inside", 2, 100 * kPx, 300 * kPx, 32},
                       Row{"kind 2 at word B 392.0", 2, 100 * kPx, 392 * kPx, 1},
                       Row{"kind 2 at word A -40.0", 2, -40 * kPx, 100 * kPx, 1},
                       Row{"kind 2 at word B -40.0", 2, 100 * kPx, -40 * kPx, 1},
                       Row{"kind 5 is never stepped", 5, far, far, -1}}) {
    SCOPED_TRACE(r.name);
    std::memset(HostOf(work_), 0, PhaseUnitWork::kSize);
    Unit().object = object_;
    Unit().x = r.unit_x;
    Unit().y = r.unit_y;
    Spawn(r.kind, r.a, r.b);
    const PhaseUnitItem& item = Unit().items[1];
    ASSERT_EQ(item.state.get(), 1);
    if (r.kind <= 3) {
      EXPECT_EQ(item.priority.get(), 115);
      EXPECT_EQ(item.extra.get(), 7);
      EXPECT_EQ(item.word_56.get(), 30);
    }
    EXPECT_EQ(FramesToFree(1), r.frames);
    EXPECT_EQ(Unit().active_items.get(), r.frames > 0 ? 0 : 1);
  }
}

TEST_F(PhaseUnitItemsTest, ItemsMoveAlongTheirAngleWithTheUnitAndTheScroll) {
  // Unit motion of the last frame: history entry 1 less entry 2.
  Unit().history[1].x = 10 * kPx;
  Unit().history[2].x = 7 * kPx;
  Unit().history[1].y = 5 * kPx;
  Unit().history[2].y = 6 * kPx;
  Unit().x = 900 * kPx;
  scroll_ = kPx / 2;
  const GuestContext c = Guest();
  struct Row {
    int32_t kind;
    bool along, with_unit;
  };
  for (const Row& r : {Row{0, true, true}, Row{1, true, true}, Row{2, true, false}, Row{3, false, false}}) {
    SCOPED_TRACE(r.kind);
    std::memset(HostOf(work_), 0, 11760);
    Unit().object = object_;
    Unit().history[1].x = 10 * kPx;
    Unit().history[2].x = 7 * kPx;
    Unit().history[1].y = 5 * kPx;
    Unit().history[2].y = 6 * kPx;
    Spawn(r.kind, 50 * kPx, 60 * kPx, 0x281, 3);  // the angle's low 9 bits: 129
    Call(sym::StepPhaseUnitItems, object_);
    const PhaseUnitItem& item = Unit().items[1];
    int32_t a = 50 * kPx + kPx / 2, b = 60 * kPx;
    if (r.along) {
      a += 3 * Sine(c, 129);
      b += 3 * Sine(c, 129 + 128);
    }
    if (r.with_unit) {
      a += 3 * kPx;
      b -= kPx;
    }
    EXPECT_EQ(item.a.get(), a);
    EXPECT_EQ(item.b.get(), b);
  }
}

TEST_F(PhaseUnitItemsTest, SpawningSearchesOnFromTheCursorAndStopsWhenFull) {
  Unit().item_cursor = 126;
  Unit().items[127].state = 1;
  Unit().active_items = 1;
  Spawn(1, 0, 0);
  EXPECT_EQ(Unit().item_cursor.get(), 0);  // 127 taken: wrapped to 0
  EXPECT_EQ(Unit().items[0].state.get(), 1);
  EXPECT_EQ(Unit().active_items.get(), 2);
  // A cursor out of the table is wrapped into it.
  Unit().item_cursor = -3;
  Spawn(1, 0, 0);
  EXPECT_EQ(Unit().item_cursor.get(), static_cast<int32_t>((0xFFFFFFFDu + 1) % 128));
  // With 128 active, nothing is taken and the cursor stays.
  Unit().active_items = 128;
  Unit().item_cursor = 40;
  Unit().items[41].state = 0;
  Spawn(1, 0, 0);
  EXPECT_EQ(Unit().item_cursor.get(), 40);
  EXPECT_EQ(Unit().items[41].state.get(), 0);
}

TEST_F(PhaseUnitItemsTest, TheRingTableHandsOutSixteenRecords) {
  for (uint32_t i = 0; i < 16; ++i) {
    const uint32_t ring = Call<uint32_t>(sym::TakeBurstRecord, object_);
    EXPECT_EQ(ring, work_ + 11768 + 92 * i);
    EXPECT_EQ(Peek<int32_t>(ring), static_cast<int32_t>(i + 1));
  }
  EXPECT_EQ(Call<uint32_t>(sym::TakeBurstRecord, object_), 0u);
  Call(sym::SpawnBurstRing, object_, 1, 2);
  EXPECT_EQ(Unit().burst_flag.get(), 0);  // no record: the flag stays
  // A freed record is cleared and taken again.
  std::memset(HostOf(work_ + 11768 + 92 * 4), 0x5A, 92);
  Unit().rings[4].number = 0;
  Call(sym::SpawnBurstRing, object_, 11 * kPx, 12 * kPx);
  const PhaseUnitRing& r = Unit().rings[4];
  EXPECT_EQ(Unit().burst_flag.get(), 1);
  EXPECT_EQ(r.number.get(), 5);
  EXPECT_EQ(r.x.get(), 11 * kPx);
  EXPECT_EQ(r.y.get(), 12 * kPx);
  EXPECT_EQ(r.turn_step.get(), 8);
  EXPECT_EQ(r.sprite_step.get(), 4);
  EXPECT_EQ(r.trail_countdown.get(), 2);
  EXPECT_EQ(r.level.get(), 255);
  EXPECT_EQ(r.priority.get(), 210);
  EXPECT_EQ(r.flash.get(), 255);
  EXPECT_EQ(r.state.get(), 0);
  EXPECT_EQ(r.growth_reload.get(), 0);
  // Ring words by number; 16 and above write nothing.
  const uint32_t out = Words({0xEE, 0xEE});
  Call(sym::GetBurstRecordWords, object_, 4u, out, 0u);
  EXPECT_EQ(Peek<int32_t>(out), 11 * kPx);
  EXPECT_EQ(Peek<uint32_t>(out + 4), 0xEEu);
  Call(sym::GetBurstRecordWords, object_, 16u, out, out + 4);
  EXPECT_EQ(Peek<int32_t>(out), 11 * kPx);
  EXPECT_EQ(Peek<uint32_t>(out + 4), 0xEEu);
}

TEST_F(PhaseUnitItemsTest, TheBurstTaskReleasesTurnsAndStops) {
  const uint32_t manager = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
  Unit().x = 40 * kPx;
  Unit().y = 50 * kPx;
  const gp<TaskManager> m(manager);
  // The two starters differ in the direction only; B's task runs on.
  struct Starter {
    CodeSymbol routine;
    int32_t direction;
  };
  uint32_t handle = 0;
  for (const Starter& s : {Starter{sym::StartPhaseUnitBurstTaskA, -1}, Starter{sym::StartPhaseUnitBurstTaskB, 1}}) {
    SCOPED_TRACE(s.direction);
    Unit().burst_angle = 33;
    Unit().burst_stop = 1;
    handle = Call<uint32_t>(sym::StartTask20, manager, Addr(s.routine), 0u);
    EXPECT_EQ(Call<uint32_t>(s.routine, object_, manager, handle, 0u), 1u);
    EXPECT_EQ(Unit().turn_rate.get(), 128 * s.direction);
    EXPECT_EQ(Unit().turn_target.get(), 128 * s.direction);
    EXPECT_EQ(Unit().turn_step.get(), 4 * s.direction);
    EXPECT_EQ(Unit().burst_radius.get(), 1184);
    EXPECT_EQ(Unit().burst_angle.get(), 0);
    EXPECT_EQ(Unit().burst_stop.get(), 0);
    // The centre: the unit's first position word and the block's ring count.
    EXPECT_EQ(Unit().burst_x.get(), 40 * kPx);
    EXPECT_EQ(Unit().burst_y.get(), 16);
    uint32_t routine = 0;
    for (const TaskRecord& record : m->pool20) {
      if (record.state.get() != 0 && record.handle.get() == handle) routine = record.routine.get();
    }
    EXPECT_EQ(routine, Addr(sym::RunBurstTask));
    const gp<PhaseUnitBurstBlock> block(Call<uint32_t>(sym::AllocTaskMemory20, manager, handle, 0u));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->stage.get(), 0);
    EXPECT_EQ(block->stopping.get(), 0);
    EXPECT_EQ(block->direction.get(), s.direction);
    EXPECT_EQ(block->rings_left.get(), 16);
    EXPECT_EQ(block->release_countdown.get(), 8);
    EXPECT_EQ(block->release_reload.get(), 8);
    EXPECT_EQ(block->centre_countdown.get(), 0);
  }
  // A new target: the rate closes on it by 8 a frame without passing it.
  EXPECT_EQ(Call<uint32_t>(sym::PostBurstRequest, object_, 150, -8), 1u);
  std::vector<int> releases;
  std::vector<int32_t> rates;
  for (int f = 1; f <= 140; ++f) {
    // A lower target: the rate falls to it by 8 a frame.
    if (f == 5) {
      EXPECT_EQ(Call<uint32_t>(sym::PostBurstRequest, object_, 130, 8), 1u);
    }
    uint32_t used = 0;
    for (const PhaseUnitRing& r : Unit().rings) used += r.number.get() > 0 ? 1 : 0;
    EXPECT_EQ(Call<uint32_t>(sym::RunBurstTask, object_, manager, handle, 0u), 1u);
    uint32_t now = 0;
    for (const PhaseUnitRing& r : Unit().rings) now += r.number.get() > 0 ? 1 : 0;
    if (now > used) releases.push_back(f);
    if (f <= 7) rates.push_back(Unit().turn_rate.get());
  }
  ASSERT_EQ(releases.size(), 16u);
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(releases[i], static_cast<int>(8 * (i + 1)));
  EXPECT_EQ(rates, (std::vector<int32_t>{136, 144, 150, 150, 142, 134, 130}));
  EXPECT_EQ(Unit().turn_step.get(), -8);
  // The centre follows the unit every second frame.
  Unit().x = 70 * kPx;
  Call<uint32_t>(sym::RunBurstTask, object_, manager, handle, 0u);
  Call<uint32_t>(sym::RunBurstTask, object_, manager, handle, 0u);
  EXPECT_EQ(Unit().burst_x.get(), 70 * kPx);

  // The stop: the rings end, the radius shrinks by 8 a frame, then the task
  // kills itself; later requests are refused.
  EXPECT_EQ(Call<uint32_t>(sym::StopBurstTask, object_, manager, 77u, 0u), 0u);
  EXPECT_EQ(Logged(sym::KillTask20).back(), (std::vector<uint32_t>{manager, 77}));
  EXPECT_EQ(Call<uint32_t>(sym::PostBurstRequest, object_, 150, 8), 0u);
  // The angle still turns while stopping, by the rate over 16 truncated
  // toward zero: -135 turns it by -8.
  Unit().turn_rate = -135;
  Unit().burst_angle = 0;
  EXPECT_EQ(Call<uint32_t>(sym::RunBurstTask, object_, manager, handle, 0u), 1u);
  EXPECT_EQ(Unit().burst_angle.get(), 504);
  for (const PhaseUnitRing& r : Unit().rings) EXPECT_EQ(r.ending.get(), 1);
  int frames = 0;
  while (Call<uint32_t>(sym::RunBurstTask, object_, manager, handle, 0u) == 1 && frames < 500) ++frames;
  EXPECT_EQ(frames, 1184 / 8);
  EXPECT_EQ(Unit().burst_radius.get(), 0);
  EXPECT_EQ(Logged(sym::KillTask20).back(), (std::vector<uint32_t>{manager, handle}));
}

TEST_F(PhaseUnitItemsTest, RunningRingsTrailAndSteerForTheirSlots) {
  SetWord(sym::RandomSeed, 1234);
  Unit().burst_angle = 40;
  Unit().burst_radius = 1184;
  Unit().burst_x = 100 * kPx;
  Unit().burst_y = 80 * kPx;
  Unit().turn_target = 128;
  Call(sym::SpawnBurstRing, object_, 90 * kPx, 70 * kPx);  // ring 1
  Call(sym::SpawnBurstRing, object_, 90 * kPx, 70 * kPx);  // ring 2
  const GuestContext c = Guest();
  std::vector<int> trail_frames;
  for (int f = 1; f <= 9; ++f) {
    const int32_t before = Unit().active_items;
    Call(sym::StepBurstRings, object_);
    if (Unit().active_items.get() > before) trail_frames.push_back(f);
  }
  // Both rings trail every third frame; their turn steps grow every frame.
  EXPECT_EQ(trail_frames, (std::vector<int>{3, 6, 9}));
  EXPECT_EQ(Unit().active_items.get(), 6);
  EXPECT_EQ(Unit().rings[0].turn_step.get(), 17);
  EXPECT_EQ(Unit().items[1].kind.get(), 3);
  EXPECT_EQ(Unit().items[1].priority.get(), 211);
  // Ring 1 aims at the burst angle itself, ring 2 32 steps back.
  const PhaseUnitRing& r1 = Unit().rings[0];
  const PhaseUnitRing& r2 = Unit().rings[1];
  EXPECT_EQ(r1.target_x.get(), 100 * kPx + Sine(c, 40) * 1184);
  EXPECT_EQ(r2.target_y.get(), 80 * kPx + Sine(c, (40 - 32 + 128) & 511) * 1184);
  EXPECT_EQ(r1.speed.get(), 2 * kPx);
  // The sprite steps turn up with each trail item while the turning target
  // is positive (the turning step, 0 here, plays no part).
  EXPECT_EQ(r1.sprite_step.get(), 3);
  EXPECT_EQ(r2.sprite_step.get(), 4);
  // The seed is untouched by running rings.
  EXPECT_EQ(WordAt(sym::RandomSeed), 1234u);
  // A target that is not positive puts ring 2 32 steps ahead instead.
  Unit().turn_target = -1;
  Call(sym::StepBurstRings, object_);
  EXPECT_EQ(r2.target_y.get(), 80 * kPx + Sine(c, (40 + 32 + 128) & 511) * 1184);
}

TEST_F(PhaseUnitItemsTest, EndingRingsSprayFadeAndTheFlagFallsAFrameLate) {
  SetWord(sym::RandomSeed, 99);
  Unit().burst_radius = 1184;
  Call(sym::SpawnBurstRing, object_, 90 * kPx, 70 * kPx);
  Call(sym::SpawnBurstRing, object_, 90 * kPx, 70 * kPx);
  Unit().rings[1].state = 3;  // held: counted, never moved or freed
  // An ending ring turns its sprite step by the turning step's sign, not
  // the target's.
  Unit().turn_target = 5;
  Unit().turn_step = -4;
  Call(sym::EndPhaseUnitBursts, object_);
  EXPECT_EQ(Unit().rings[0].ending.get(), 1);
  int sprays = 0, frames = 0;
  for (int f = 0; f < 100 && Unit().rings[0].number.get() != 0; ++f) {
    SetWord(sym::StageFrameCounter, static_cast<uint32_t>(f));
    const size_t before = Count(sym::AllocEffectListEntry);
    Call(sym::StepBurstRings, object_);
    sprays += static_cast<int>(Count(sym::AllocEffectListEntry) - before);
    ++frames;
  }
  EXPECT_EQ(frames, 64);
  EXPECT_EQ(sprays, 16);
  // Two frames on its trail countdown, then a step down every frame: 62.
  EXPECT_EQ(Unit().rings[0].sprite_step.get(), (0 - 62) & 15);
  EXPECT_EQ(Unit().rings[0].level.get(), 0);
  EXPECT_EQ(Unit().rings[0].speed.get(), 6 * kPx);  // three times the approach speed
  // Two draws per spray.
  EXPECT_EQ(WordAt(sym::RandomSeed), EnemyTest::Steps(99, 2 * 16));
  const std::vector<uint32_t> spark = Logged(sym::SetVelocityFromAngleB)[0];
  EXPECT_EQ(spark[1], 28u);
  // The held ring keeps the flag up; a frame that finds no ring in use
  // clears it.
  EXPECT_EQ(Unit().rings[1].number.get(), 2);
  Unit().rings[1].number = 0;
  EXPECT_EQ(Unit().burst_flag.get(), 1);
  Call(sym::StepBurstRings, object_);
  EXPECT_EQ(Unit().burst_flag.get(), 0);

  // A ring ending in this frame is counted in it: the flag stays one more.
  Call(sym::SpawnBurstRing, object_, 0, 0);
  Unit().rings[0].ending = 1;
  Unit().rings[0].level = 4;
  Call(sym::StepBurstRings, object_);
  EXPECT_EQ(Unit().rings[0].number.get(), 0);
  EXPECT_EQ(Unit().burst_flag.get(), 1);
  Call(sym::StepBurstRings, object_);
  EXPECT_EQ(Unit().burst_flag.get(), 0);
}

}  // namespace
}  // namespace orvane::module
