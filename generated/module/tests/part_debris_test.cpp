/*
 * Runs the part debris tasks from their starters to their end and checks what every phase creates.
 * The fixture fills the debris tables with values that reveal their entry, and records the
 * velocity calls next to the spawned objects and particles. A starter fills a block and turns its
 * own task into the worker, which throws a phase on every third run. The main test first runs the
 * task to its end and then replays all the random draws with a host seed, so the expected values
 * must be computed in the order the worker draws. The remaining tests cover a full ring, links
 * that are not live and a lack of task memory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/tests/unit_c_parts_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kPartX = 120 * kPx, kPartY = 90 * kPx;
constexpr int32_t kDebrisLayer = 20;  // the owner's depth base 16 plus its offset 4
constexpr uint32_t kDebrisCopyWord = 0x0C0FFEE0;

// The arguments of one SetVelocityFromAngle call, in register order from r3 to r5. `record` is 0
// when the object could not be created.
struct Velocity {
  uint32_t record;
  int32_t speed;
  uint32_t heading;
};

class PartDebrisTest : public UnitCPartsTest {
 protected:
  PartDebrisTest() {
    SetDepth(16, 4);
    SetWork(offsetof(G2AWorkArea, burst_copy_word), static_cast<int32_t>(kDebrisCopyWord));
    Poke<uint32_t>(object_ + offsetof(ObjectRecord, class_word), 0x1111);
    // Entry i: kind 40 + i, value 0xABC00000 + i, offsets that a shift
    // would round the other way.
    for (DataSymbol table : {sym::PartDebrisTableA, sym::PartDebrisTableB, sym::PartDebrisTableD}) {
      // 23 entries serve the longest run; the others read 12 and 17 of them.
      for (uint32_t i = 0; i < 23; ++i) {
        // An entry is 9 words long: word 0 is the kind, word 1 the value, words 2 and 3 the x and
        // y offsets. Since each word changes with i, a phase that reads the wrong entry fails its
        // check.
        SetWord(table, 40 + i, 9 * i);
        SetWord(table, 0xABC00000 + i, 9 * i + 1);
        SetWord(table, static_cast<uint32_t>(-(0x10003 + 0x10000 * static_cast<int32_t>(i))), 9 * i + 2);
        SetWord(table, 0x20005 + 0x8000 * i, 9 * i + 3);
      }
    }
    // Takes the place of the game's routine to keep the raw arguments. The record must be stored
    // before r3 is overwritten with the result, which is 1 for a record and 0 for none.
    RegisterRoutine(ThisImage(), sym::SetVelocityFromAngle, [this](PPCContext& ctx, uint8_t*) {
      velocities_.push_back(
          {static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5)});
      ctx.r3 = ctx.r3 != 0;
    });
  }
  // Gives link `index` words that name both their place and their link: link 1 holds 0x101, 0x201,
  // 0x301 and 0x401. Only `enabled` is left to the caller, as it decides whether the link is live.
  void SetLink(uint32_t index, uint32_t enabled) {
    const uint32_t link = work_ + G2AWorkArea::TailOffset(offsetof(G2ATail, parent_links)) + sizeof(ParentLinkRecord) * index;
    Poke<uint32_t>(link + offsetof(ParentLinkRecord, enabled), enabled);
    Poke<uint32_t>(link + offsetof(ParentLinkRecord, link_value), 0x100 + index);
    Poke<uint32_t>(link + offsetof(ParentLinkRecord, link_a), 0x200 + index);
    Poke<uint32_t>(link + offsetof(ParentLinkRecord, link_b), 0x300 + index);
    Poke<uint32_t>(link + offsetof(ParentLinkRecord, link_c), 0x400 + index);
  }

  std::vector<Velocity> velocities_;
};

// One starter and the whole run it must produce. `ends_on` counts the runs after the starter's own
// and is 3 * phases - 2, so 12 phases end on run 34, 17 on 49 and 23 on 67.
struct DebrisCase {
  const char* name;
  CodeSymbol starter, worker;
  uint32_t part;
  int32_t layer_added, side;
  bool a;  // the member with two objects a phase, spawned higher
  DataSymbol table;
  uint32_t phases;
  int ends_on;
  uint32_t sound_a, sound_b, sound_c;
  int32_t set_up_state;  // of the part (of part 7 for A)
  bool pushes;
};

class PartDebrisRunTest : public PartDebrisTest, public ::testing::WithParamInterface<DebrisCase> {};

TEST_P(PartDebrisRunTest, ThrowsOnePhaseEveryThirdRunOffThePart) {
  const DebrisCase& k = GetParam();
  SetPartAt(k.part, kPartX, kPartY);
  SetPart(k.part, 2, 0);
  SetPart(7, 0, 0);
  SetLink(1, 1);
  // The argument picks link 1, the one made live above, and must turn up in the block at offset
  // 56.
  const uint32_t handle = Start(k.starter, {1});
  // The first run belongs to the starter alone: it fills the block, pushes the sound and switches
  // the routine, but throws nothing yet.
  ASSERT_EQ(RunTask(handle), 1u);
  EXPECT_EQ(RoutineOf(handle), Addr(k.worker));
  const uint32_t block = BlockOf(handle);
  EXPECT_EQ(Peek<int32_t>(block), 0);
  EXPECT_EQ(Peek<uint32_t>(block + 4), Part(k.part));
  EXPECT_EQ(Peek<int32_t>(block + 8), kDebrisLayer + k.layer_added);
  if (k.a) {
    EXPECT_EQ(Peek<uint32_t>(block + 12), kDebrisCopyWord);
  }
  EXPECT_EQ(Peek<int32_t>(block + 28), k.side);
  EXPECT_EQ(Peek<uint32_t>(block + 56), 1u);
  const auto sounds = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].r[0], 5u);
  EXPECT_EQ(sounds[0].r[1], k.sound_a);
  EXPECT_EQ(sounds[0].r[2], k.sound_b);
  EXPECT_EQ(sounds[0].r[3], k.sound_c);

  std::vector<int> fired;
  int ended = 0;
  for (int run = 1; run <= 80 && ended == 0; ++run) {
    // Each phase throws three particles, so a grown list marks a phase. The check comes after the
    // end check because the last phase and the end fall on the same run.
    const size_t before = particles_.size();
    if (RunTask(handle) == 0) ended = run;
    if (particles_.size() != before) fired.push_back(run);
  }
  EXPECT_EQ(ended, k.ends_on);
  EXPECT_FALSE(Running(handle));
  ASSERT_EQ(fired.size(), k.phases);
  for (uint32_t n = 0; n < k.phases; ++n) EXPECT_EQ(fired[n], static_cast<int>(1 + 3 * n));

  // The set-up of the first run.
  HostSeed seed{kSeed};
  const int32_t depth = kDebrisLayer + k.layer_added;
  if (k.a) {
    EXPECT_EQ(State(7), k.set_up_state);
    EXPECT_EQ(State(k.part), 0);
  } else {
    EXPECT_EQ(State(k.part), k.set_up_state);
    EXPECT_EQ(Peek<uint32_t>(Part(k.part) + offsetof(UnitPartRecord, burst_flag)), 1u);
    EXPECT_EQ(Peek<uint32_t>(Part(k.part) + offsetof(UnitPartRecord, hidden_flag)), 1u);
  }
  // The push takes one draw before the first phase draws anything, so it must stay ahead of the
  // loop below. Without the draw, the angle is 459 for side 1 and 43 for side -1.
  if (k.pushes) {
    EXPECT_EQ(Work(offsetof(G2AWorkArea, push_count)), 48);
    EXPECT_EQ(Work(offsetof(G2AWorkArea, push_angle)), 208 * k.side + static_cast<int32_t>(seed.Int(16)) + 251);
  }

  // Every phase, drawn in the order the game draws.
  const uint32_t per_phase = k.a ? 2 : 1;
  ASSERT_EQ(objects_.size(), per_phase * k.phases);
  ASSERT_EQ(velocities_.size(), per_phase * k.phases);
  ASSERT_EQ(particles_.size(), 3 * k.phases);
  const auto targets = CallsOf(sym::SetObjectTarget);
  // One link call a phase, also for A with its two objects: only the first is linked.
  ASSERT_EQ(targets.size(), k.phases);
  for (uint32_t n = 0; n < k.phases; ++n) {
    // For n = 0 this is -65539 / 4 = -16384, where a shift would give -16385.
    const int32_t ox = -(0x10003 + 0x10000 * static_cast<int32_t>(n)) / 4;
    const int32_t oy = (0x20005 + 0x8000 * static_cast<int32_t>(n)) / 4;
    const int32_t x = k.a ? kPartX + ox : k.side * (ox + 24 * kPx) + kPartX;
    const int32_t y = k.a ? kPartY + oy + 64 * kPx : kPartY + oy;
    // Heading first, then speed. Side 1 takes 40 off the base of 248 and side -1 adds 40, so the
    // two sides fan out in mirrored directions.
    const uint32_t heading = 248 + seed.Int(16) - static_cast<uint32_t>((k.a ? 96 : 40) * k.side);
    const int32_t speed = static_cast<int32_t>(seed.Int(16)) + 72;

    const SpawnCall& first = objects_[per_phase * n];
    EXPECT_EQ(first.kind, 40 + n);
    EXPECT_EQ(first.depth, k.a ? depth : depth + 1);
    EXPECT_EQ(first.x, x) << n;
    EXPECT_EQ(first.y, y) << n;
    const Velocity& v = velocities_[per_phase * n];
    EXPECT_EQ(v.record, first.record);
    EXPECT_EQ(v.speed, speed);
    EXPECT_EQ(v.heading, heading);
    // The table value is 0xABC00000 + n and only n arrives, so the upper half is dropped.
    EXPECT_EQ(Peek<uint32_t>(first.record + offsetof(DelayedEffectRecord, flags)), n);
    EXPECT_EQ(Peek<uint32_t>(first.record + offsetof(DelayedEffectRecord, anchor)), k.a ? 0u : kDebrisCopyWord);
    EXPECT_EQ(targets[n].r[0], first.record);
    EXPECT_EQ(targets[n].r[1], 0x1111u);
    EXPECT_EQ(targets[n].r[2], 0x101u);
    EXPECT_EQ(targets[n].r[3], 0x201u);
    EXPECT_EQ(targets[n].r[4], 0x301u);
    EXPECT_EQ(targets[n].r[5], 0x401u);

    if (k.a) {
      const SpawnCall& second = objects_[2 * n + 1];
      EXPECT_EQ(second.kind, 40 + n);
      EXPECT_EQ(second.depth, depth + 1);
      EXPECT_EQ(second.x, x);
      EXPECT_EQ(second.y, y);
      // The second object draws its speed before its turn and flies at twice the drawn speed,
      // within a small turn of the first one's heading.
      const int32_t speed2 = 2 * (static_cast<int32_t>(seed.Int(16)) + 72);
      const uint32_t heading2 = heading + seed.Int(32) - 16;
      EXPECT_EQ(velocities_[2 * n + 1].speed, speed2);
      EXPECT_EQ(velocities_[2 * n + 1].heading, heading2);
      EXPECT_EQ(Peek<int32_t>(second.record + offsetof(DelayedEffectRecord, start_delay)), 2);
      EXPECT_EQ(Peek<int32_t>(second.record + offsetof(DelayedEffectRecord, alpha)), 112);
      EXPECT_EQ(Peek<uint32_t>(second.record + offsetof(DelayedEffectRecord, flags)), 4u);
    }

    for (uint32_t q = 0; q < 3; ++q) {
      const SpawnCall& p = particles_[3 * n + q];
      EXPECT_EQ(p.kind, q == 0 ? 0u : 24u);
      EXPECT_EQ(p.depth, depth + 1);
      EXPECT_EQ(p.x, x);
      EXPECT_EQ(p.y, y);
      EXPECT_EQ(p.arg_kind, 24u);
      if (q == 2) {
        EXPECT_EQ(p.number, static_cast<uint32_t>(depth + 1));
      }
      // The record keeps the angle as a halfword, so the sum is cut to 16 bits before the
      // comparison.
      const uint16_t angle = static_cast<uint16_t>(heading + seed.Mod(65) - 32);
      EXPECT_EQ(Peek<uint16_t>(p.record + offsetof(PooledEffectRecord, word_26)), angle);
    }
  }
  // A matching seed at the end rules out any draw that the replay did not make.
  EXPECT_EQ(Seed(), seed.seed);
}

INSTANTIATE_TEST_SUITE_P(Starters, PartDebrisRunTest,
                         ::testing::Values(DebrisCase{"A", sym::PartDebrisStarterA, sym::PartDebrisRunA, 6, 6, 0, true,
                                                      sym::PartDebrisTableA, 12, 34, 94, 60, 33, 1, false},
                                           DebrisCase{"B32", sym::PartDebrisStarterB32, sym::PartDebrisRunB, 32, 7, +1,
                                                      false, sym::PartDebrisTableB, 23, 67, 95, 50, 35, 3, false},
                                           DebrisCase{"B31", sym::PartDebrisStarterB31, sym::PartDebrisRunB, 31, 7, -1,
                                                      false, sym::PartDebrisTableB, 23, 67, 95, 50, 35, 3, false},
                                           DebrisCase{"C30", sym::PartDebrisStarterC30, sym::PartDebrisRunC, 30, 7, +1,
                                                      false, sym::PartDebrisTableB, 23, 67, 95, 50, 35, 6, true},
                                           DebrisCase{"C29", sym::PartDebrisStarterC29, sym::PartDebrisRunC, 29, 7, -1,
                                                      false, sym::PartDebrisTableB, 23, 67, 95, 50, 35, 6, true},
                                           DebrisCase{"D15", sym::PartDebrisStarterD15, sym::PartDebrisRunD, 15, 4, +1,
                                                      false, sym::PartDebrisTableD, 17, 49, 95, 50, 35, 6, true},
                                           DebrisCase{"D14", sym::PartDebrisStarterD14, sym::PartDebrisRunD, 14, 4, -1,
                                                      false, sym::PartDebrisTableD, 17, 49, 95, 50, 35, 6, true}),
                         [](const ::testing::TestParamInfo<DebrisCase>& info) { return std::string(info.param.name); });

// A full ring gives no objects: the phase still draws, hands the missing
// object to the link (which does nothing with it) and throws its particles.
TEST_F(PartDebrisTest, AFullRingStillDrawsLinksNothingAndThrowsParticles) {
  // B32 neither pushes nor spawns a second object, which leaves just the draws of a plain phase to
  // count.
  objects_full_ = true;
  SetLink(0, 1);
  const uint32_t handle = Start(sym::PartDebrisStarterB32, {0});
  // The first run is the starter's, the second is the worker's first phase.
  RunTask(handle);
  RunTask(handle);
  ASSERT_EQ(objects_.size(), 1u);
  EXPECT_EQ(objects_[0].record, 0u);
  ASSERT_EQ(velocities_.size(), 1u);
  EXPECT_EQ(velocities_[0].record, 0u);
  const auto targets = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0].r[0], 0u);
  EXPECT_EQ(particles_.size(), 3u);
  HostSeed seed{kSeed};
  // Five draws: the heading, the speed and one for each of the three particles.
  for (int n = 0; n < 5; ++n) seed.Next();
  EXPECT_EQ(Seed(), seed.seed);
}

// Only a link whose first word is exactly 1 links the debris.
TEST_F(PartDebrisTest, OnlyAnEnabledWordOf1Links) {
  for (uint32_t enabled : {0u, 2u}) {
    SetLink(2, enabled);
    const uint32_t handle = Start(sym::PartDebrisStarterA, {2});
    RunTask(handle);
    RunTask(handle);
    EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty()) << enabled;
    // Ends the task after its first phase, so that nothing of it is left when the next value is
    // tried.
    Call<uint32_t>(sym::KillTask20, manager_, handle);
  }
}

// Without task memory a starter ends its own task: no sound, no debris.
TEST_F(PartDebrisTest, StarterWithoutABlockEndsWithoutSound) {
  FillTaskMemory();
  const uint32_t handle = Start(sym::PartDebrisStarterC30, {0});
  // A result of 0 means the task ended within this run.
  EXPECT_EQ(RunTask(handle), 0u);
  EXPECT_FALSE(Running(handle));
  EXPECT_TRUE(CallsOf(sym::PushSoundCommandC).empty());
}

}  // namespace
}  // namespace orvane::module
