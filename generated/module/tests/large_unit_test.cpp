// The large unit's wreck thrower, wreck sequence, battle phase, time limit
// and six attack patterns through their entries, on the unit's own task
// manager with doubles at the spawn, sound, bullet and aim services: the
// pieces and the seed steps of a throw, the wreck's state timeline, the
// battle phase's start-up, the time limit, each pattern's record and its
// shots frame by frame with the player-state byte set and clear, the
// per-library fan, and the cases where a routine has to make up for what it
// was handed.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/wreck_tables.h"
#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/enemies/timed_twin_core.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace {

using sub_task_tests::Args;
using sub_task_tests::Logged;
using sub_task_tests::SubTaskTest;

constexpr int32_t kUnitX = 200 * kPx, kUnitY = 150 * kPx;
constexpr int32_t kDrawOrder = 7, kDrawOffset = 3;
constexpr int32_t kL = kDrawOrder + kDrawOffset + 5;  // the wreck's base layer
constexpr int32_t kScrollLayer = 2;
constexpr uint32_t kClassWord = 0x1C, kHitA = 0xA1, kHitB = 0xB2, kFree0 = 0xC3, kFree1 = 0xD4;

// A piece entry of a test table: entry i of table t.
WreckPieceEntry PieceEntry(int32_t t, int32_t i, int32_t sparks) {
  WreckPieceEntry e{};
  e.type = 100 * t + i;
  e.word_100 = 0x12340000 + i;
  e.offset_x = (i + 1) * kPx;
  e.offset_y = -(i + 2) * kPx;
  e.speed = 20 + i;
  e.direction = i == 1 ? 63 : 4 + i;  // 63: the directions wrap past 512
  e.word_112 = 6 + i;
  e.spark_type = 50 + i;
  e.spark_count = sparks;
  return e;
}

class LargeUnitTest : public SubTaskTest {
 protected:
  explicit LargeUnitTest(const BuildDescriptor& build = kSelaRuzareraBuild) : SubTaskTest(build) {
    unit_ = Alloc(TimedCoreWork::kBaseSize + 16);
    Poke<uint32_t>(object_ + 2304, unit_);
    TimedCoreWork& w = Unit();
    w.object = object_;
    w.x = kUnitX;
    w.y = kUnitY;
    w.task_manager = manager_;
    w.start_layer = kScrollLayer;
    w.word_20 = 5;
    for (uint32_t part = 0; part < 13; ++part) {
      TimedCorePart(gp<TimedCoreWork>(unit_), part)->x = (100 + part) * kPx;
      TimedCorePart(gp<TimedCoreWork>(unit_), part)->y = (50 + 2 * part) * kPx;
    }
    Late().hitter_word_20 = kHitA;
    Late().hitter = kHitB;
    ObjectRecord& o = *gp<ObjectRecord>(object_);
    o.class_word = kClassWord;
    o.free_words[0] = kFree0;
    o.free_words[1] = kFree1;
    o.draw_order = kDrawOrder;
    o.draw_order_offset = kDrawOffset;
    SetRampSine();

    // The pieces and sparks: fresh records while the lists have room, each
    // call logged with the spawn block (x, y, layer, type) after its
    // arguments.
    for (CodeSymbol list : {sym::SpawnDelayedEffect, sym::SpawnPooledEffect}) {
      RegisterRoutine(ThisImage(), list, [this, list](PPCContext& ctx, uint8_t*) {
        Logged l{frame_, Addr(list), {static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4)}};
        for (uint32_t k : {0u, 2u, 3u, 4u}) l.args.push_back(static_cast<int32_t>(WordAt(sym::CreationWords, k)));
        const uint32_t entry = lists_full_ ? 0 : Alloc(176);
        l.args.push_back(static_cast<int32_t>(entry));
        log_.push_back(l);
        ctx.r3 = entry;
      });
    }
    Record(sym::SetObjectTarget, 6);
    Record(sym::SetObjectTargetTwoWords, 3);
    Record(sym::SetVelocityFromAngle, 3);
    Record(sym::PushSoundCommandC, 4);
    Record(sym::FireEnemyBulletChecked, 7);
    Record(sym::SpawnEffect, 3);
    Record(sym::SetOwnTaskStateE, 2);
    Record(sym::RemoveObjectEmitter, 2);
    Record(sym::EnlistObject, 1);
    Record(sym::ApplyRequestWord, 1);
    Record(sym::UnitAccessorA, 2);
    Record(sym::TimedCoreAddAttachments, 1);
    Record(sym::InitMainTaskRecord, 3, [this](Logged& l) {
      for (uint32_t i = 0; i < 20; ++i) l.args.push_back(Peek<int32_t>(static_cast<uint32_t>(l.args[2]) + 4 * i));
    });
    RegisterRoutine(ThisImage(), sym::CreatePriorityTask, [this](PPCContext& ctx, uint8_t*) {
      Logged l{frame_, Addr(sym::CreatePriorityTask), {}};
      for (uint32_t r : {ctx.r3, ctx.r4, ctx.r5}) l.args.push_back(static_cast<int32_t>(r));
      for (uint32_t i = 0; i < 20; ++i) l.args.push_back(Peek<int32_t>(static_cast<uint32_t>(ctx.r6) + 4 * i));
      log_.push_back(l);
      ctx.r3 = kBehaviourHandle;
    });
    Record(sym::DrawSpriteById, 4);
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      Logged l{frame_, Addr(sym::AllocBullet), {}};
      for (uint32_t r : {ctx.r3, ctx.r4, ctx.r5, ctx.r6, ctx.r7}) l.args.push_back(static_cast<int32_t>(r));
      log_.push_back(l);
      bullet_ = Alloc(108);
      ctx.r3 = bullet_;
    });
    Record(sym::CopyBulletTemplate, 2, [this](Logged& l) {
      for (uint32_t i = 0; i < 18; ++i) l.args.push_back(Peek<int32_t>(static_cast<uint32_t>(l.args[1]) + 4 * i));
    });
    // The pattern tasks the battle phase starts, and the routines the wreck
    // starts in the 20-record pool, only ever started here.
    for (CodeSymbol s : {sym::StartSwayPhaseA, sym::StartSwayPhaseB, sym::StartSwayPhaseC, sym::ElementBurstStarterA,
                         sym::ElementBurstStarterB, sym::ElementBurstStarterC, sym::StartFadingControllerA,
                         sym::G2BRiseStarter, sym::G2BMoveStarter, sym::PriorityControllerA}) {
      RegisterRoutine(ThisImage(), s, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
    }
    RegisterRoutine(ThisImage(), sym::GetTaskWord30, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({frame_, Addr(sym::GetTaskWord30), {}});
      ctx.r3 = end_request_;
    });
  }

  TimedCoreWork& Unit() { return *gp<TimedCoreWork>(unit_); }
  TimedCoreLateWords& Late() { return *TimedCoreLate(gp<TimedCoreWork>(unit_)); }
  uint32_t PartPoint(uint32_t part) { return TimedCorePart(gp<TimedCoreWork>(unit_), part).address(); }

  // Writes a piece table of `count` entries at `table`.
  void FillPieces(uint32_t table, int32_t t, int32_t count, int32_t sparks) {
    for (int32_t i = 0; i < count; ++i) *gp<WreckPieceEntry>(table + 36 * static_cast<uint32_t>(i)) = PieceEntry(t, i, sparks);
  }

  // A 5-pool task of `routine`, and one run of it.
  uint32_t Start5(CodeSymbol routine) {
    const uint32_t handle = Call<uint32_t>(sym::StartTask5, manager_, Addr(routine), 0u);
    EXPECT_NE(handle, 0u);
    return handle;
  }
  uint32_t Record5(uint32_t handle) { return Call<uint32_t>(sym::FindTaskRecord5, manager_, handle); }
  uint32_t Run5(uint32_t handle) {
    const uint32_t record = Record5(handle);
    EXPECT_NE(record, 0u);
    if (record == 0) return 0;
    ++frame_;
    GuestContext c = Guest();
    return c.Call<uint32_t>(Peek<uint32_t>(record + offsetof(TaskRecord, routine)), object_, manager_, handle,
                            record + offsetof(TaskRecord, parameters));
  }
  int32_t Block5Word(uint32_t handle, uint32_t offset) {
    return Peek<int32_t>(Call<uint32_t>(sym::AllocTaskMemory5, manager_, handle, 0u) + offset);
  }
  // Takes every unit of task memory, so that no task gets a block.
  void FillTaskMemory5() {
    const uint32_t hog = Call<uint32_t>(sym::StartTask5, manager_, Addr(sym::GuestReturnOne), 0u);
    ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemory5, manager_, hog, 399u * 64u), 0u);
  }

  // The frames of the calls of `routine`.
  std::vector<int> Frames(CodeSymbol routine) {
    std::vector<int> frames;
    for (const Logged& l : Of(routine)) frames.push_back(l.frame);
    return frames;
  }

  static constexpr uint32_t kBehaviourHandle = 0x4711;
  uint32_t unit_ = 0, bullet_ = 0, end_request_ = 0;
  bool lists_full_ = false;
};

// ---- the thrower ------------------------------------------------------------------

// The pieces of one entry as the thrower makes them from the seed.
struct ExpectedEntry {
  int32_t direction, small_direction, small_bit;
};

TEST_F(LargeUnitTest, ThrowerThrowsEachEntryFromTheSeed) {
  const uint32_t table = Alloc(3 * 36);
  FillPieces(table, 1, 3, 2);
  gp<WreckPieceEntry>(table + 36)->spark_count = 0;   // none
  gp<WreckPieceEntry>(table + 72)->spark_count = -1;  // none
  const uint32_t point = PartPoint(0);
  SetWord(sym::BreakUpSignal, 1);
  SetSeed(0x1234);
  HostSeed host{0x1234};
  std::vector<ExpectedEntry> want;
  for (int i = 0; i < 3; ++i) {
    ExpectedEntry e{};
    e.direction = (PieceEntry(1, i, 0).direction.get() + 1) * 8 + static_cast<int32_t>(host.Next() % 17);
    e.small_direction = static_cast<int32_t>(host.Next() & 511);
    e.small_bit = static_cast<int32_t>(host.Next() & 1);
    want.push_back(e);
  }
  Call(sym::SpawnWreckPieces, unit_, table, 3u, point, 9u, static_cast<uint32_t>(kScrollLayer), 1u);
  EXPECT_EQ(Seed(), host.seed);  // three steps an entry

  const std::vector<Logged> pieces = Of(sym::SpawnDelayedEffect);
  ASSERT_EQ(pieces.size(), 6u);
  const std::vector<Logged> sparks = Of(sym::SpawnPooledEffect);
  ASSERT_EQ(sparks.size(), 2u);  // only the first entry's two
  for (const Logged& s : sparks) EXPECT_EQ(s.args, (Args{50, 9, 101 * kPx, 48 * kPx, 9, 50, s.args[6]}));
  const std::vector<Logged> links = Of(sym::SetObjectTarget);
  ASSERT_EQ(links.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const WreckPieceEntry e = PieceEntry(1, i, 0);
    const Logged& main = pieces[2 * i];
    const Logged& small = pieces[2 * i + 1];
    EXPECT_EQ(main.args[0], e.type.get());
    EXPECT_EQ(main.args[1], 9);
    EXPECT_EQ(main.args[2], 100 * kPx + e.offset_x.get());  // the block: x, y, layer
    EXPECT_EQ(main.args[3], 50 * kPx + e.offset_y.get());
    EXPECT_EQ(main.args[4], 9);
    EXPECT_EQ(small.args, (Args{11, 9, 100 * kPx, 50 * kPx, 9, 11, small.args[6]}));

    const gp<DebrisRecord> p(static_cast<uint32_t>(main.args[6]));
    const int32_t d = want[i].direction;
    EXPECT_EQ(p->value.get(), static_cast<uint32_t>(e.word_100.get()));
    EXPECT_EQ(p->speed.get(), e.speed.get());
    EXPECT_EQ(static_cast<int32_t>(p->angle.get()), d);  // unmasked: entry 1 passes 512
    EXPECT_EQ(p->velocity_x.get(), e.speed.get() * Sin(static_cast<uint32_t>(d)));
    EXPECT_EQ(p->velocity_y.get(), e.speed.get() * Cos(static_cast<uint32_t>(d)));
    EXPECT_EQ(p->link.get(), static_cast<uint32_t>(kScrollLayer));
    EXPECT_EQ(p->alpha.get(), 112);
    EXPECT_EQ(p->look.get(), e.word_112.get());

    const gp<DebrisRecord> q(static_cast<uint32_t>(small.args[6]));
    EXPECT_EQ(q->value.get(), 4u);
    EXPECT_EQ(q->link.get(), static_cast<uint32_t>(kScrollLayer));
    EXPECT_EQ(q->speed.get(), 64);
    EXPECT_EQ(static_cast<int32_t>(q->angle.get()), want[i].small_direction);
    EXPECT_EQ(q->velocity_x.get(), 64 * Sin(static_cast<uint32_t>(want[i].small_direction)));
    EXPECT_EQ(q->velocity_y.get(), 64 * Cos(static_cast<uint32_t>(want[i].small_direction)));
    EXPECT_EQ(q->alpha.get(), 112);
    EXPECT_EQ(q->look.get(), e.word_112.get() + 2 + 2 * want[i].small_bit);

    const Args words{static_cast<int32_t>(kClassWord), static_cast<int32_t>(kHitA), static_cast<int32_t>(kHitB),
                     static_cast<int32_t>(kFree0), static_cast<int32_t>(kFree1)};
    Args main_link{main.args[6]}, small_link{small.args[6]};
    main_link.insert(main_link.end(), words.begin(), words.end());
    small_link.insert(small_link.end(), words.begin(), words.end());
    EXPECT_EQ(links[2 * i].args, main_link);
    EXPECT_EQ(links[2 * i + 1].args, small_link);
  }
}

// The pieces follow the defeating hit only with the link flag and while the
// unit end word says the player beat the unit.
TEST_F(LargeUnitTest, ThrowerLinksOnlyBeatenUnitsWithTheFlag) {
  struct Case {
    uint32_t flag, end_word;
    size_t links;
  };
  const uint32_t table = Alloc(36);
  FillPieces(table, 1, 1, 0);
  for (const Case& k : {Case{1, 1, 2}, Case{1, 2, 0}, Case{1, 0, 0}, Case{0, 1, 0}}) {
    SCOPED_TRACE(testing::Message() << k.flag << "/" << k.end_word);
    log_.clear();
    SetWord(sym::BreakUpSignal, k.end_word);
    Call(sym::SpawnWreckPieces, unit_, table, 1u, PartPoint(0), 9u, 0u, k.flag);
    EXPECT_EQ(Of(sym::SetObjectTarget).size(), k.links);
    EXPECT_TRUE(Of(sym::SetObjectTargetTwoWords).empty());
  }
}

// Full lists: nothing is written, the seed still steps three times an
// entry and the link service is handed the 0; no entries, no steps.
TEST_F(LargeUnitTest, ThrowerStepsTheSeedForRefusedPieces) {
  const uint32_t table = Alloc(2 * 36);
  FillPieces(table, 1, 2, 1);
  SetWord(sym::BreakUpSignal, 1);
  lists_full_ = true;
  SetSeed(99);
  Call(sym::SpawnWreckPieces, unit_, table, 2u, PartPoint(0), 9u, 0u, 1u);
  EXPECT_EQ(Seed(), SeedAfter(99, 6));
  ASSERT_EQ(Of(sym::SetObjectTarget).size(), 4u);
  for (const Logged& l : Of(sym::SetObjectTarget)) EXPECT_EQ(l.args[0], 0);
  EXPECT_EQ(Of(sym::SpawnPooledEffect).size(), 2u);

  log_.clear();
  Call(sym::SpawnWreckPieces, unit_, table, 0u, PartPoint(0), 9u, 0u, 1u);
  Call(sym::SpawnWreckPieces, unit_, table, static_cast<uint32_t>(-3), PartPoint(0), 9u, 0u, 1u);
  EXPECT_EQ(Seed(), SeedAfter(99, 6));
  EXPECT_TRUE(log_.empty());
}

// ---- the wreck ----------------------------------------------------------------

class LargeUnitWreckTest : public LargeUnitTest {
 protected:
  LargeUnitWreckTest() {
    FillPieces(Addr(sym::WreckBodyThrowA), 1, 4, 0);
    FillPieces(Addr(sym::WreckBodyThrowB), 2, 6, 0);
    FillPieces(Addr(sym::WreckBodyThrowC), 3, 6, 0);
    FillPieces(Addr(sym::WreckPartThrow), 4, 7, 0);
    FillPieces(Addr(sym::WreckBurstPieces), 5, 8, 2);
    FillPieces(Addr(sym::WreckClosingThrow), 6, 12, 0);
    for (uint32_t i = 0; i < 8; ++i) {
      SetWord(sym::WreckBurstPoints, static_cast<uint32_t>((2 * static_cast<int32_t>(i) - 7) * kPx + 1), 2 * i);
      SetWord(sym::WreckBurstPoints, static_cast<uint32_t>(static_cast<int32_t>(i) * kPx), 2 * i + 1);
    }
    for (uint32_t i = 0; i < 41; ++i) {
      WreckBlastEntry& e = *gp<WreckBlastEntry>(Addr(sym::WreckBlastTable) + 40 * i);
      e.type = 200 + static_cast<int32_t>(i);
      e.word_100 = 0x700 + static_cast<int32_t>(i);
      e.offset_x = static_cast<int32_t>(i) * kPx;
      e.offset_y = -static_cast<int32_t>(i) * kPx;
      e.speed = static_cast<int32_t>(i);
      e.direction = 10 + static_cast<int32_t>(i);
      e.word_112 = 9;
      e.spark_type = 60;
      e.spark_count = static_cast<int32_t>(i % 3);
      e.word_148 = 33;
    }
    SetWord(sym::G2CFlashSceneValue, 0x5151);
    HoldEndFlag(Guest()) = 1;
    bullets_ = Alloc(296032);
    SetWord(sym::BulletManagerPtr, bullets_);
    Poke<uint32_t>(object_ + 96, 7);
    Unit().attachments[0] = 0x31;
    Unit().attachments[1] = 0;
    Late().brightness = 0;
  }

  // Starts the wreck and runs its starter frame; the sequence's frames
  // are then counted from 1.
  uint32_t StartWreck() {
    const uint32_t handle = Start5(sym::StartWreckSequence);
    EXPECT_EQ(Run5(handle), 1u);
    frame_ = 0;
    return handle;
  }
  // Runs the sequence until it returns 0 (at most `limit` frames), noting
  // the state after every frame; the frame it ended on.
  int RunWreck(uint32_t handle, int limit = 1000) {
    while (frame_ < limit) {
      const uint32_t result = Run5(handle);
      if (result == 0) return frame_;
      states_.push_back(Block5Word(handle, 0));
    }
    return 0;
  }
  // The first frame that left the sequence in `state`.
  int FirstFrameIn(int32_t state) {
    for (size_t i = 0; i < states_.size(); ++i) {
      if (states_[i] == state) return static_cast<int>(i) + 1;
    }
    return 0;
  }

  uint32_t bullets_ = 0;
  std::vector<int32_t> states_;
};

TEST_F(LargeUnitWreckTest, StarterPreparesTheUnitForItsWreck) {
  Unit().word_20 = 5;
  DirtyTaskMemory();
  const uint32_t handle = StartWreck();
  EXPECT_EQ(Block5Word(handle, 0), 0);
  // Only the state is set: the other words are the sequence's to write.
  for (uint32_t offset = 4; offset < 56; offset += 4) {
    EXPECT_EQ(static_cast<uint32_t>(Block5Word(handle, offset)), kTaskMemoryGarbage) << offset;
  }
  EXPECT_EQ(Peek<uint32_t>(Record5(handle) + offsetof(TaskRecord, routine)), Addr(sym::WreckSequenceTask));
  EXPECT_EQ(Peek<uint32_t>(object_ + 96), 0u);
  EXPECT_EQ(Unit().word_20.get(), 1);
  EXPECT_EQ(HoldEndFlag(Guest()).get(), 0u);
  EXPECT_EQ(WordAt(sym::BreakUpSignal), 1u);
  EXPECT_EQ(Peek<int32_t>(bullets_ + 296020), 96);
  EXPECT_EQ(Peek<int32_t>(bullets_ + 296016), 0);
  EXPECT_EQ(Of(sym::ApplyRequestWord).size(), 1u);
}

TEST_F(LargeUnitWreckTest, StarterKeepsALowModeAndSkipsAMissingBulletManager) {
  Unit().word_20 = 0;
  SetWord(sym::BulletManagerPtr, 0);
  StartWreck();
  EXPECT_EQ(Unit().word_20.get(), 0);
  EXPECT_TRUE(Of(sym::ApplyRequestWord).empty());
}

// Without task memory the starter writes nothing and ends its task.
TEST_F(LargeUnitWreckTest, StarterWithoutTaskMemoryEndsItsTask) {
  FillTaskMemory5();
  const uint32_t handle = Start5(sym::StartWreckSequence);
  EXPECT_EQ(Run5(handle), 0u);
  EXPECT_EQ(Record5(handle), 0u);
  EXPECT_EQ(HoldEndFlag(Guest()).get(), 1u);
  EXPECT_EQ(WordAt(sym::BreakUpSignal), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 96), 7u);
  EXPECT_EQ(Unit().word_20.get(), 5);
}

// The whole sequence: the states frame by frame, the part throws and tasks,
// the bursts, the final blast and the flash, up to the unit's removal.
TEST_F(LargeUnitWreckTest, SequenceRunsItsStatesToTheUnitsRemoval) {
  SetSeed(0xBEEF);
  const uint32_t handle = StartWreck();
  // The first frame's three body throws (16 entries, three steps each)
  // come before the three countdowns are drawn.
  HostSeed host{SeedAfter(0xBEEF, 3 * 16)};
  const int32_t a = 34 + static_cast<int32_t>(host.Int(4));
  const int32_t b = 10 + static_cast<int32_t>(host.Int(4));
  const int32_t cc = 16 + static_cast<int32_t>(host.Int(4));
  const int end = RunWreck(handle);
  ASSERT_NE(end, 0);

  // State 1 from the first frame; the parts go when their countdowns run
  // out, counting the first frame: B, C, then A.
  EXPECT_EQ(states_[0], 1);
  const int p2 = std::max({a, b, cc});
  EXPECT_EQ(FirstFrameIn(2), p2);
  EXPECT_EQ(FirstFrameIn(10), p2 + 1);
  // Eight bursts, the first at once and then every five frames.
  const std::vector<int> bursts = [&] {
    std::vector<int> f;
    for (const Logged& l : Of(sym::SpawnDelayedEffect)) {
      if (l.args[0] == 2) f.push_back(l.frame);  // the burst's second piece
    }
    return f;
  }();
  ASSERT_EQ(bursts.size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bursts[i], p2 + 2 + 5 * i);
  const int last_burst = p2 + 2 + 35;
  EXPECT_EQ(FirstFrameIn(20), last_burst);
  // 24 frames of waiting, then the brightness climbs by 8 from 128 - 8.
  const int white = FirstFrameIn(25);
  EXPECT_EQ(white, last_burst + 24 + (255 - 120 + 7) / 8);
  EXPECT_EQ(FirstFrameIn(30), white + 17);
  EXPECT_EQ(FirstFrameIn(34), white + 18);
  EXPECT_EQ(FirstFrameIn(35), white + 18 + 19);
  EXPECT_EQ(FirstFrameIn(40), white + 18 + 19 + 73);
  EXPECT_EQ(end, white + 18 + 19 + 73 + 121);
  EXPECT_EQ(Of(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(Of(sym::EnlistObject)[0].args, (Args{static_cast<int32_t>(object_)}));
  EXPECT_EQ(Of(sym::EnlistObject)[0].frame, end);
  EXPECT_EQ(WordAt(sym::SpawnVetoWord), 0u);
  EXPECT_EQ(WordAt(sym::ThirdHoldWord), 0u);
  EXPECT_EQ(Late().brightness.get(), 255);
  EXPECT_EQ(Unit().blocks[0].colour.get(), 0xFFFFFFu);
  EXPECT_EQ(Unit().blocks[1].colour.get(), 0xFFFFFFu);

  // The three parts: B's throw at part 5, C's at part 6, A's at part 12,
  // each followed by its task in the 20-record pool.
  struct Part {
    int frame;
    uint32_t point;
  };
  const Part want[] = {{a, 12}, {b, 5}, {cc, 6}};
  for (const Part& p : want) {
    SCOPED_TRACE(p.point);
    size_t throws = 0;
    for (const Logged& l : Of(sym::SpawnDelayedEffect)) {
      if (l.frame == p.frame && l.args[0] == 400 && l.args[2] == (100 + static_cast<int32_t>(p.point)) * kPx + kPx) {
        ++throws;
        EXPECT_EQ(l.args[1], kL + 2);
      }
    }
    EXPECT_EQ(throws, 1u);
  }
  EXPECT_EQ(Of(sym::SetOwnTaskStateE).size(), 1u);
  EXPECT_EQ(Of(sym::SetOwnTaskStateE)[0].args, (Args{static_cast<int32_t>(manager_), 0}));
  EXPECT_EQ(Of(sym::SetOwnTaskStateE)[0].frame, white + 18 + 19);
  // Only the side object with a key goes.
  EXPECT_EQ(Of(sym::RemoveObjectEmitter).size(), 1u);
  EXPECT_EQ(Of(sym::RemoveObjectEmitter)[0].args, (Args{static_cast<int32_t>(object_), 0x31}));
}

// The first frame: the opening sound, then three throws from the body
// (4 pieces a layer up, then 6 and 6), all linked to the defeating hit; the
// throw that ends the bursts has no links.
TEST_F(LargeUnitWreckTest, BodyThrowsAreLinkedExceptTheLastOne) {
  const uint32_t handle = StartWreck();
  Run5(handle);
  EXPECT_EQ(Of(sym::PushSoundCommandC).at(0).args, (Args{5, 95, 50, 35}));
  std::map<int32_t, std::vector<int32_t>> layers;  // table -> layers of its main pieces
  for (const Logged& l : Of(sym::SpawnDelayedEffect)) {
    if (l.args[0] != 11) layers[l.args[0] / 100].push_back(l.args[1]);
    if (l.args[0] != 11) {  // from the body
      EXPECT_EQ(l.args[2], 100 * kPx + (l.args[0] % 100 + 1) * kPx);
    }
  }
  EXPECT_EQ(layers[1], std::vector<int32_t>(4, kL + 1));
  EXPECT_EQ(layers[2], std::vector<int32_t>(6, kL));
  EXPECT_EQ(layers[3], std::vector<int32_t>(6, kL));
  EXPECT_EQ(Of(sym::SetObjectTarget).size(), 2u * 16u);
  // Straight to the last burst: its throw has no links.
  const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory5, manager_, handle, 0u);
  Poke<int32_t>(block + 0, 10);
  Poke<int32_t>(block + 4, 0);
  Poke<int32_t>(block + 20, 1);
  log_.clear();
  Run5(handle);
  EXPECT_EQ(Block5Word(handle, 0), 20);
  size_t thrown = 0;
  for (const Logged& l : Of(sym::SpawnDelayedEffect)) thrown += l.args[0] / 100 == 4 ? 1 : 0;
  EXPECT_EQ(thrown, 7u);
  EXPECT_TRUE(Of(sym::SetObjectTarget).empty());
}

TEST_F(LargeUnitWreckTest, PartTasksStartInTheirOrder) {
  // Least countdowns: 34, 10, 16; B on frame 10, C on 16, A on 34.
  const uint32_t handle = StartWreck();
  Run5(handle);
  const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory5, manager_, handle, 0u);
  Poke<int32_t>(block + 24, 33);  // A, B, C as the least draws leave them after frame 1
  Poke<int32_t>(block + 28, 9);
  Poke<int32_t>(block + 32, 15);
  std::vector<std::pair<int, uint32_t>> started;
  for (int f = 2; f <= 40; ++f) {
    const size_t before = log_.size();
    Run5(handle);
    for (size_t i = before; i < log_.size(); ++i) {
      if (log_[i].routine == Addr(sym::SpawnDelayedEffect) && log_[i].args[0] == 400) {
        started.emplace_back(frame_, static_cast<uint32_t>(log_[i].args[2]));
      }
    }
  }
  ASSERT_EQ(started.size(), 3u);
  EXPECT_EQ(started[0], std::make_pair(10, static_cast<uint32_t>(106 * kPx)));  // part 5
  EXPECT_EQ(started[1], std::make_pair(16, static_cast<uint32_t>(107 * kPx)));  // part 6
  EXPECT_EQ(started[2], std::make_pair(34, static_cast<uint32_t>(113 * kPx)));  // part 12
  // Each part's task follows its throw, in that order.
  std::vector<uint32_t> tasks;
  for (uint32_t i = 0; i < 20; ++i) {
    const uint32_t record = manager_ + offsetof(TaskManager, pool20) + sizeof(TaskRecord) * i;
    if (Peek<uint16_t>(record + offsetof(TaskRecord, state)) != 0) {
      tasks.push_back(Peek<uint32_t>(record + offsetof(TaskRecord, routine)));
    }
  }
  EXPECT_EQ(tasks, (std::vector<uint32_t>{Addr(sym::ElementBurstStarterC), Addr(sym::ElementBurstStarterB),
                                          Addr(sym::ElementBurstStarterA)}));
}

// The main task is taken over unless it already holds; its memory is freed.
TEST_F(LargeUnitWreckTest, FirstFrameTakesOverTheMainTask) {
  MainTaskRecord& main = *gp<MainTaskRecord>(manager_ + offsetof(TaskManager, main));
  for (bool holding : {false, true}) {
    SCOPED_TRACE(holding);
    main.manager = 0;
    main.routine = 0x1111;
    main.initial = holding ? Addr(sym::G2BRiseStarter) : 0x2222;
    main.memory.address = 0;
    main.memory.count = 0;
    const uint32_t handle = StartWreck();
    Run5(handle);
    EXPECT_EQ(main.routine.get(), holding ? 0x1111u : Addr(sym::G2BRiseStarter));
    EXPECT_EQ(main.initial.get(), Addr(sym::G2BRiseStarter));
    EXPECT_EQ(main.manager.get(), holding ? 0u : manager_);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
  }
  // A main task with memory gives it back.
  main.initial = 0;
  ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemoryUnits, manager_ + offsetof(TaskManager, main) +
                                                          offsetof(MainTaskRecord, memory), 100u),
            0u);
  const uint32_t handle = StartWreck();
  Run5(handle);
  EXPECT_EQ(main.memory.count.get(), 0u);
  EXPECT_EQ(main.memory.address.get(), 0u);
}

// The bursts: the piece and point tables walked in turn, the brightness and
// both colour words rising, the sparks turned to the burst's direction.
TEST_F(LargeUnitWreckTest, BurstsWalkTheirTablesAndBrighten) {
  const uint32_t handle = StartWreck();
  Run5(handle);
  const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory5, manager_, handle, 0u);
  Poke<int32_t>(block + 0, 2);   // straight to the bursts
  Poke<int32_t>(block + 24, 0);
  SetSeed(777);
  Run5(handle);
  HostSeed host{777};
  int32_t position = static_cast<int32_t>(host.Int(7));
  ASSERT_EQ(Block5Word(handle, 0), 10);
  EXPECT_EQ(Block5Word(handle, 12), position);
  EXPECT_EQ(Unit().burst_sound_period.get(), 4);
  log_.clear();
  for (int burst = 0; burst < 8; ++burst) {
    SCOPED_TRACE(burst);
    const size_t before = log_.size();
    const int32_t brightness = Late().brightness.get();
    // The burst frame, then four quiet ones.
    Run5(handle);
    const std::vector<Logged> frame(log_.begin() + static_cast<long>(before), log_.end());
    std::vector<Logged> pieces, sparks, launches;
    for (const Logged& l : frame) {
      if (l.routine == Addr(sym::SpawnDelayedEffect)) pieces.push_back(l);
      if (l.routine == Addr(sym::SpawnPooledEffect)) sparks.push_back(l);
      if (l.routine == Addr(sym::SetVelocityFromAngle)) launches.push_back(l);
    }
    ASSERT_GE(pieces.size(), 2u);
    const int32_t px = (2 * position - 7) * kPx + 1, py = position * kPx;
    EXPECT_EQ(pieces[0].args[0], 500 + burst);
    EXPECT_EQ(pieces[0].args[1], kL);
    EXPECT_EQ(pieces[0].args[2], px / 2 + kUnitX);
    EXPECT_EQ(pieces[0].args[3], py + kUnitY - 10 * kPx);
    EXPECT_EQ(pieces[1].args[0], 2);
    ASSERT_EQ(sparks.size(), 2u);
    // Both pieces and the sparks take the burst's one direction.
    ASSERT_EQ(launches.size(), 2u);
    const int32_t direction = launches[0].args[2];
    EXPECT_EQ(launches[0].args[0], pieces[0].args[6]);
    EXPECT_GE(launches[0].args[1], 16);
    EXPECT_LE(launches[0].args[1], 32);
    EXPECT_EQ(launches[1].args, (Args{pieces[1].args[6], 28, direction}));
    EXPECT_EQ(pieces[1].args[1], kL);
    EXPECT_EQ(pieces[1].args[5], 2);  // the block's type word
    EXPECT_EQ(Peek<int32_t>(static_cast<uint32_t>(pieces[1].args[6]) + 112), 3);
    for (const Logged& s : sparks) {
      EXPECT_EQ(s.args[1], kL + 1);
      EXPECT_EQ(s.args[2], kUnitX + (burst + 1) * kPx);
      EXPECT_EQ(Peek<uint16_t>(static_cast<uint32_t>(s.args[6]) + 26), direction);
    }
    EXPECT_EQ(Peek<uint32_t>(static_cast<uint32_t>(pieces[0].args[6]) + 100), 0x12340000u + burst);
    if (burst < 7) {
      EXPECT_EQ(Late().brightness.get(), brightness + 1);
      const uint32_t v = static_cast<uint32_t>(brightness + 1 + 128);
      EXPECT_EQ(Unit().blocks[0].colour.get(), v << 16 | v << 8 | v);
      EXPECT_EQ(Unit().blocks[1].colour.get(), v << 16 | v << 8 | v);
      for (int q = 0; q < 4; ++q) Run5(handle);
    }
    position = (position + 1) & 7;
  }
  // After the eighth: the body throw without links and the brightness
  // mirrored about 128.
  EXPECT_EQ(Block5Word(handle, 0), 20);
  EXPECT_EQ(Late().brightness.get(), 128 - 8);
  EXPECT_EQ(Block5Word(handle, 24), 24);
}

TEST_F(LargeUnitWreckTest, FinalBlastThrowsItsTableAndFlashes) {
  for (bool beaten_by_player : {true, false}) {
    SCOPED_TRACE(beaten_by_player);
    log_.clear();
    Late().hitter_word_20 = beaten_by_player ? 0 : kHitA;
    Unit().flash_alpha = 0;
    const uint32_t handle = StartWreck();
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory5, manager_, handle, 0u);
    Poke<int32_t>(block + 0, 30);
    Poke<int32_t>(block + 24, 0);
    SetSeed(5);
    Run5(handle);
    EXPECT_EQ(Block5Word(handle, 0), 34);
    EXPECT_EQ(Block5Word(handle, 24), 18);
    int blast = 0, shards = 0, closing = 0;
    for (const Logged& l : Of(sym::SpawnDelayedEffect)) {
      if (l.args[0] >= 200 && l.args[0] < 241) {
        const int32_t i = l.args[0] - 200;
        EXPECT_EQ(l.args[1], kL + 4);
        EXPECT_EQ(l.args[2], kUnitX + i * kPx);
        EXPECT_EQ(l.args[3], kUnitY - 32 * kPx - i * kPx);
        const gp<DebrisRecord> p(static_cast<uint32_t>(l.args[6]));
        EXPECT_EQ(p->look.get(), 4);
        EXPECT_EQ(p->alpha.get(), 112);
        EXPECT_EQ(p->mark.get(), 33u);
        EXPECT_EQ(p->value.get(), static_cast<uint32_t>(0x700 + i));
        ++blast;
      } else if (l.args[0] == 1) {
        EXPECT_EQ(l.args[1], kL + 4);
        EXPECT_EQ(l.args[2], kUnitX);
        EXPECT_EQ(l.args[3], kUnitY - 32 * kPx);
        const gp<DebrisRecord> p(static_cast<uint32_t>(l.args[6]));
        EXPECT_EQ(p->alpha.get(), 80);
        EXPECT_EQ(p->look.get(), 2);
        ++shards;
      } else if (l.args[0] >= 600 && l.args[0] < 612) {
        EXPECT_EQ(l.args[1], kL + 5);
        EXPECT_EQ(l.args[2], kUnitX + (l.args[0] - 599) * kPx);
        ++closing;
      }
    }
    EXPECT_EQ(blast, 41);
    EXPECT_EQ(shards, 14);  // rows 0, 3, ..., 39
    EXPECT_EQ(closing, 12);
    size_t sparks = 0;
    for (const Logged& l : Of(sym::SpawnPooledEffect)) {
      if (l.args[0] != 60) continue;
      ++sparks;
      const uint32_t heading = Peek<uint16_t>(static_cast<uint32_t>(l.args[6]) + 26);
      EXPECT_GE(heading, 480u);
      EXPECT_LT(heading, 544u);
    }
    EXPECT_EQ(sparks, 40u);  // 0 + 1 + 2 for each group of three rows, and 0 + 1
    EXPECT_EQ(Of(sym::SpawnEffect).size(), beaten_by_player ? 1u : 0u);
    EXPECT_EQ(WordAt(sym::CameraTableState, 0), 4u);
    EXPECT_EQ(WordAt(sym::CameraTableState, 1), 0u);
    EXPECT_EQ(WordAt(sym::CameraTableState, 4), 0x5151u);
    EXPECT_EQ(Unit().flash_alpha.get(), 192);
    EXPECT_EQ(Of(sym::PushSoundCommandC).at(0).args, (Args{5, 97, 70, 37}));
    EXPECT_EQ(Of(sym::PushSoundCommandC).at(1).args, (Args{6, 133, 100, 50}));
    // The flash is drawn from this frame on: 80 tiles of sprite 368 in rows
    // of 8, at layer 135.
    const std::vector<Logged> tiles = Of(sym::DrawSpriteById);
    ASSERT_EQ(tiles.size(), 80u);
    EXPECT_EQ(tiles[0].args, (Args{368, 0, 0, 135}));
    EXPECT_EQ(tiles[79].args, (Args{368, 7 * 32 * kPx, 9 * 32 * kPx, 135}));
    // Then it fades by 3 a frame.
    for (int f = 1; f <= 3; ++f) {
      Run5(handle);
      EXPECT_EQ(Unit().flash_alpha.get(), 192 - 3 * f);
    }
    Call<uint32_t>(sym::KillAllTasks5, manager_);
  }
}

// A state the table doesn't name only draws the flash.
TEST_F(LargeUnitWreckTest, UnnamedStatesOnlyDrawTheFlash) {
  for (int32_t state : {3, 39, 41, 1000}) {
    SCOPED_TRACE(state);
    const uint32_t handle = StartWreck();
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory5, manager_, handle, 0u);
    Poke<int32_t>(block + 0, state);
    Unit().flash_alpha = 50;
    log_.clear();
    EXPECT_EQ(Run5(handle), 1u);
    EXPECT_EQ(Block5Word(handle, 0), state);
    EXPECT_EQ(Unit().flash_alpha.get(), 50);
    EXPECT_EQ(Of(sym::DrawSpriteById).size(), 80u);
    EXPECT_EQ(log_.size(), 80u);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
  }
}

// ---- the battle phase and the time limit -------------------------------------------

TEST_F(LargeUnitTest, BattlePhaseWaitsForTheUnitAndStartsItsVariant) {
  struct Case {
    uint32_t variant;
    int pattern;  // the StartSwayPhase letter started, -1 none
  };
  const CodeSymbol patterns[] = {sym::StartSwayPhaseA, sym::StartSwayPhaseB, sym::StartSwayPhaseC};
  for (const Case& k : {Case{0, 0}, Case{1, 2}, Case{2, 1}, Case{3, -1}}) {
    SCOPED_TRACE(k.variant);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    Call<uint32_t>(sym::KillAllTasks20, manager_);
    log_.clear();
    frame_ = 0;
    Unit().mode = k.variant;
    Unit().ready = 0;
    DirtyStack();
    DirtyTaskMemory();
    const uint32_t handle = Start5(sym::StartBattlePhaseTask);
    EXPECT_EQ(Run5(handle), 1u);
    EXPECT_EQ(static_cast<uint32_t>(Block5Word(handle, 8)), kTaskMemoryGarbage);  // left to state 1
    EXPECT_EQ(Peek<uint32_t>(Record5(handle) + offsetof(TaskRecord, routine)), Addr(sym::BattlePhaseTask));
    frame_ = 0;
    for (int f = 0; f < 5; ++f) EXPECT_EQ(Run5(handle), 1u);  // not ready: nothing
    EXPECT_TRUE(Of(sym::CreatePriorityTask).empty());
    Unit().ready = 1;
    frame_ = 0;
    EXPECT_EQ(Run5(handle), 1u);
    EXPECT_EQ(WordAt(sym::SpawnVetoWord), 2u);
    EXPECT_EQ(WordAt(sym::ThirdHoldWord), 1u);
    ASSERT_EQ(Of(sym::CreatePriorityTask).size(), 1u);
    Args want{static_cast<int32_t>(manager_), 30, static_cast<int32_t>(Addr(sym::PriorityControllerA)),
              static_cast<int32_t>(unit_ + 7452)};
    want.resize(23, 0);
    EXPECT_EQ(Of(sym::CreatePriorityTask)[0].args, want);
    EXPECT_EQ(WordAt(sym::AssemblyHandleWords, kAssembly3BaseHandle), kBehaviourHandle);
    EXPECT_EQ(Of(sym::SetOwnTaskStateE).at(0).args, (Args{static_cast<int32_t>(manager_), 1}));
    EXPECT_EQ(Run5(handle), 1u);
    EXPECT_EQ(Of(sym::UnitAccessorA).at(0).args, (Args{static_cast<int32_t>(object_), 1}));
    EXPECT_EQ(Of(sym::TimedCoreAddAttachments).at(0).args, (Args{static_cast<int32_t>(object_)}));
    EXPECT_EQ(Of(sym::UnitAccessorA).at(0).frame, 2);
    EXPECT_NE(Block5Word(handle, 8), 0);  // the fading task's handle
    EXPECT_EQ(TasksAt(sym::StartFadingControllerA), 1u);
    EXPECT_EQ(Run5(handle), 1u);
    EXPECT_EQ(Block5Word(handle, 0), 20);
    EXPECT_EQ(Run5(handle), 0u);  // the fourth frame starts the pattern and ends the phase
    EXPECT_EQ(Record5(handle), 0u);
    for (int p = 0; p < 3; ++p) {
      size_t running = 0;
      for (uint32_t i = 0; i < 5; ++i) {
        const uint32_t record = manager_ + offsetof(TaskManager, pool5) + sizeof(TaskRecord) * i;
        if (Peek<uint16_t>(record + offsetof(TaskRecord, state)) != 0 &&
            Peek<uint32_t>(record + offsetof(TaskRecord, routine)) == Addr(patterns[p])) {
          ++running;
        }
      }
      EXPECT_EQ(running, p == k.pattern ? 1u : 0u) << p;
    }
  }
}

TEST_F(LargeUnitTest, BattlePhaseStarterWithoutTaskMemoryEndsItsTask) {
  FillTaskMemory5();
  const uint32_t handle = Start5(sym::StartBattlePhaseTask);
  EXPECT_EQ(Run5(handle), 0u);
  EXPECT_EQ(Record5(handle), 0u);
}

TEST_F(LargeUnitTest, TimeLimitEndsEveryTaskAfter1200Frames) {
  const uint32_t handle = Start5(sym::StartBattleTimeLimitTask);
  EXPECT_EQ(Run5(handle), 1u);
  EXPECT_EQ(Peek<uint32_t>(Record5(handle) + offsetof(TaskRecord, routine)), Addr(sym::BattleTimeLimitTask));
  const uint32_t other30 = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
  HoldEndFlag(Guest()) = 1;
  SetWord(sym::SpawnVetoWord, 2);
  SetWord(sym::ThirdHoldWord, 1);
  frame_ = 0;
  for (int f = 1; f < 1200; ++f) ASSERT_EQ(Run5(handle), 1u);
  EXPECT_EQ(Late().clock.get(), 1199);
  EXPECT_TRUE(Of(sym::InitMainTaskRecord).empty());
  EXPECT_NE(Record30(other30), 0u);
  DirtyStack();
  EXPECT_EQ(Run5(handle), 1u);
  EXPECT_EQ(Record30(other30), 0u);
  EXPECT_EQ(Record5(handle), 0u);
  EXPECT_EQ(Unit().word_20.get(), 16);
  ASSERT_EQ(Of(sym::InitMainTaskRecord).size(), 1u);
  Args want{static_cast<int32_t>(manager_), static_cast<int32_t>(Addr(sym::G2BMoveStarter)),
            Of(sym::InitMainTaskRecord)[0].args[2], 4, 0x780000, 0x2080000};
  want.resize(23, 0);  // the rest of the block zeroed
  EXPECT_EQ(Of(sym::InitMainTaskRecord)[0].args, want);
  EXPECT_EQ(WordAt(sym::SpawnVetoWord), 0u);
  EXPECT_EQ(WordAt(sym::ThirdHoldWord), 0u);
  EXPECT_EQ(WordAt(sym::BreakUpSignal), 2u);
  EXPECT_EQ(Late().time_up.get(), 1u);
  EXPECT_EQ(Of(sym::UnitAccessorA).at(0).args, (Args{static_cast<int32_t>(object_), 0}));
  EXPECT_EQ(HoldEndFlag(Guest()).get(), 0u);
}

// ---- the attack patterns --------------------------------------------------------

// Every starter's record, with the byte set and clear: the words it
// writes (the others as the dirty block left them), one seed step, the
// target flipped.
TEST_F(LargeUnitTest, StartersFillTheirRecords) {
  struct Case {
    const char* name;
    CodeSymbol starter, worker;
    uint32_t size;
    bool set;
    std::map<uint32_t, int32_t> words;  // offset -> value; -1 marks the drawn bit
  };
  constexpr int32_t kBit = 0x7FFF0001;
  const std::vector<uint32_t> params{7, 30, 5};
  const std::vector<Case> cases = {
      {"twin set", sym::TwinFixedAimStarter, sym::TwinFixedAimWorker, 64, true,
       {{4, 128}, {12, 5}, {20, 7}, {52, 40}, {56, -2}, {60, -2}}},
      {"twin clear", sym::TwinFixedAimStarter, sym::TwinFixedAimWorker, 64, false,
       {{4, 128}, {12, 5}, {20, 3}, {52, 40}, {56, -2}, {60, -2}}},
      {"fan", sym::SingleAimedFanStarter, sym::SingleAimedFanWorker, 56, false,
       {{4, 128}, {12, 4}, {20, 1}, {44, 46}, {48, 9}, {52, 9}}},
      {"cross set", sym::CrossSweepStarter, sym::CrossSweepWorker, 56, true,
       {{4, 128}, {12, 3}, {20, 7}, {44, 58}, {48, -3}, {52, -3}}},
      {"cross clear", sym::CrossSweepStarter, sym::CrossSweepWorker, 56, false,
       {{4, 128}, {12, 9}, {20, 4}, {44, 58}, {48, -3}, {52, -3}}},
      {"side", sym::SideVolleyStarter, sym::SideVolleyWorker, 68, true,
       {{4, 128}, {12, 14}, {20, 1}, {36, kBit}, {40, 12}, {52, 3}, {56, 46}, {60, 0}, {64, 0}}},
      {"spiral set", sym::MirrorSpiralStarter, sym::MirrorSpiralWorker, 68, true,
       {{4, 96}, {12, 1}, {20, 4}, {24, 0}, {28, 0}, {32, kBit}, {36, 0}, {48, 256}, {60, -2}, {64, -2}}},
      {"spiral clear", sym::MirrorSpiralStarter, sym::MirrorSpiralWorker, 68, false,
       {{4, 96}, {12, 2}, {20, 3}, {24, 0}, {28, 0}, {32, kBit}, {36, 0}, {48, 256}, {60, -2}, {64, -2}}},
      {"alternate", sym::AlternateMuzzleBurstStarter, sym::AlternateMuzzleBurstWorker, 96, true,
       {{0, 7}, {4, 20}, {12, 2}, {20, 1}, {32, kBit}, {80, 7}}},
  };
  const int32_t bit = static_cast<int32_t>(((kStarterSeed * 1103515245u + 12345u) >> 16) & 1);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t handle = LaunchStarter(k.starter, k.worker, params, k.set, 0, 1);
    for (uint32_t offset = 0; offset < k.size; offset += 4) {
      const auto it = k.words.find(offset);
      // Every starter writes the six frame words; the unlisted ones are 0.
      const int32_t unwritten = offset < 24 ? 0 : static_cast<int32_t>(kTaskMemoryGarbage);
      const int32_t want = it == k.words.end() ? unwritten : it->second == kBit ? bit : it->second;
      EXPECT_EQ(BlockWord(handle, offset), want) << offset;
    }
  }
}

TEST_F(LargeUnitTest, StartersWithoutTaskMemoryEndTheirTasks) {
  for (CodeSymbol starter : {sym::TwinFixedAimStarter, sym::SingleAimedFanStarter, sym::CrossSweepStarter,
                             sym::SideVolleyStarter, sym::MirrorSpiralStarter, sym::AlternateMuzzleBurstStarter}) {
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    const uint32_t hog = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
    ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemory30, manager_, hog, 399u * 64u), 0u);
    Poke<uint32_t>(object_ + 8, 0);
    SetSeed(3);
    const uint32_t handle = Launch(starter, {1, 2, 3});
    EXPECT_EQ(starter_result_, 0u);
    EXPECT_EQ(Record30(handle), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);  // the owner left as it was
    EXPECT_EQ(Seed(), 3u);
  }
}

// The shots of one kind: (frame, x, y, term, direction).
struct Shot {
  int frame;
  int32_t kind, x, y, term, direction;
  bool operator==(const Shot&) const = default;
};

class LargeUnitPatternTest : public LargeUnitTest {
 protected:
  explicit LargeUnitPatternTest(const BuildDescriptor& build = kSelaRuzareraBuild) : LargeUnitTest(build) {}
  std::vector<Shot> Shots() {
    std::vector<Shot> out;
    for (const Logged& l : Of(sym::FireEnemyBulletChecked)) {
      out.push_back({l.frame, l.args[1], l.args[2], l.args[3], static_cast<int16_t>(l.args[4]), l.args[5]});
    }
    return out;
  }
  // A fixed aim from every point.
  void FixAim(int32_t aim) {
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this, aim](PPCContext& ctx, uint8_t*) {
      log_.push_back({frame_, Addr(sym::AimAtTargetPlayer), {static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)}});
      ctx.r3 = static_cast<uint32_t>(aim);
    });
  }
  int32_t X(int32_t dx) { return kUnitX + dx * kPx; }
  int32_t Y(int32_t dy) { return kUnitY + dy * kPx; }
};

TEST_F(LargeUnitPatternTest, TwinFixedAimKeepsItsFirstAims) {
  FixAim(100);
  const uint32_t handle = LaunchStarter(sym::TwinFixedAimStarter, sym::TwinFixedAimWorker, {3, 0, 4}, true, 0, 1);
  int aims = 0;
  RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [&](PPCContext& ctx, uint8_t*) {
    ctx.r3 = static_cast<uint32_t>(100 + 10 * aims++);  // later aims differ, and are dropped
  });
  EXPECT_EQ(RunToEnd(handle), 12);  // armed on 1, volleys on 2, 7, 12
  std::vector<Shot> want;
  for (int f : {2, 7, 12}) {
    want.push_back({f, 40, X(64), Y(-68), -2, 100});
    want.push_back({f, 40, X(-64), Y(-68), -2, 110});
  }
  EXPECT_EQ(Shots(), want);
}

TEST_F(LargeUnitPatternTest, TwinFixedAimWithTheByteClear) {
  FixAim(100);
  // p0 = 5 while clear: a burst of one, term 10 lower.
  uint32_t handle = LaunchStarter(sym::TwinFixedAimStarter, sym::TwinFixedAimWorker, {5, 0, 4}, false, 1, 1);
  EXPECT_EQ(RunToEnd(handle), 2);
  EXPECT_EQ(Shots(), (std::vector<Shot>{{2, 40, X(64), Y(-68), -12, 100}, {2, 40, X(-64), Y(-68), -12, 100}}));
  // p0 = 4 while clear: no volleys; it re-arms every 129 frames and never
  // ends by itself.
  log_.clear();
  handle = LaunchStarter(sym::TwinFixedAimStarter, sym::TwinFixedAimWorker, {4, 0, 4}, false, 1, 1);
  EXPECT_EQ(RunToEnd(handle, 400), 0);
  EXPECT_TRUE(Shots().empty());
  EXPECT_EQ(BlockWord(handle, 0), 128 - (400 - 388));  // re-armed on frames 1, 130, 259 and 388
}

// With the byte clear this build fires no fan; either way the one volley
// ends the task on its second frame.
TEST_F(LargeUnitPatternTest, SingleAimedFanFiresOnlyWithTheByteSet) {
  FixAim(77);
  for (bool set : {true, false}) {
    SCOPED_TRACE(set);
    log_.clear();
    const uint32_t handle = LaunchStarter(sym::SingleAimedFanStarter, sym::SingleAimedFanWorker, {6}, set, 0, 1);
    EXPECT_EQ(RunToEnd(handle), 2);
    const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
    if (set) {
      ASSERT_EQ(fans.size(), 1u);
      EXPECT_EQ(fans[0].args, (Args{static_cast<int32_t>(object_), 46, X(0), Y(-40), 8, 77, 11, 18, 0}));
      EXPECT_EQ(fans[0].frame, 2);
    } else {
      EXPECT_TRUE(fans.empty());
    }
    EXPECT_TRUE(Of(sym::AllocBullet).empty());
  }
}

// The right muzzle with a fixed aim a: 54 outside, turned by 2, then 18
// inward after each shot: a - 52, a - 32, a - 12, a + 4, a + 20.
TEST_F(LargeUnitPatternTest, CrossSweepTurnsItsStreamsAcross) {
  FixAim(200);
  const uint32_t handle = LaunchStarter(sym::CrossSweepStarter, sym::CrossSweepWorker, {5}, true, 0, 1);
  EXPECT_EQ(RunToEnd(handle), 2 + 4 * 4);
  std::vector<int32_t> right, left;
  for (const Shot& s : Shots()) (s.x > kUnitX ? right : left).push_back(s.direction);
  EXPECT_EQ(right, (std::vector<int32_t>{148, 168, 188, 204, 220}));
  EXPECT_EQ(left, (std::vector<int32_t>{252, 232, 212, 196, 180}));
  EXPECT_EQ(Shots()[0], (Shot{2, 58, X(12), Y(-28), -7, 148}));
  EXPECT_EQ(Shots()[1], (Shot{2, 58, X(-12), Y(-28), -3, 252}));
}

TEST_F(LargeUnitPatternTest, CrossSweepWithTheByteClear) {
  FixAim(200);
  // p0 = 5 - 3: two volleys, 13 frames apart, turning by 6.
  const uint32_t handle = LaunchStarter(sym::CrossSweepStarter, sym::CrossSweepWorker, {5}, false, 0, 1);
  EXPECT_EQ(RunToEnd(handle), 2 + 20);
  EXPECT_EQ(Shots(), (std::vector<Shot>{{2, 58, X(12), Y(-28), -27, 152},
                                        {2, 58, X(-12), Y(-28), -23, 248},
                                        {22, 58, X(12), Y(-28), -27, 176},
                                        {22, 58, X(-12), Y(-28), -23, 224}}));
}

TEST_F(LargeUnitPatternTest, SideVolleysAlternateAndGrowTheirFan) {
  for (bool set : {true, false}) {
    SCOPED_TRACE(set);
    log_.clear();
    FixAim(300);
    // kStarterSeed's first bit is the side of the first volley.
    const uint32_t handle = LaunchStarter(sym::SideVolleyStarter, sym::SideVolleyWorker, {}, set, 0, 1);
    Poke<int32_t>(Block(handle) + 36, 0);  // the first volley from the left
    for (int f = 0; f < 2 + 15 * 4; ++f) ASSERT_EQ(Run(handle), 1u);
    const std::vector<Shot> shots = Shots();
    ASSERT_EQ(shots.size(), 5u * 7u);
    const int32_t step = set ? 8 : 16, extra = set ? 0 : 30, term = set ? -16 : -26;
    const int32_t spreads[] = {12, 12, 8, 8, 4};
    for (int v = 0; v < 5; ++v) {
      for (int k = 0; k < 7; ++k) {
        const Shot& s = shots[static_cast<size_t>(7 * v + k)];
        const bool right = v % 2 == 1;
        const int32_t turn = step * k + spreads[v] + extra;
        EXPECT_EQ(s, (Shot{2 + 15 * v, 46, X(right ? 20 : -20), Y(-74), term, right ? 300 - turn : 300 + turn}))
            << v << "/" << k;
      }
    }
    const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
    ASSERT_EQ(fans.size(), 2u);
    EXPECT_EQ(fans[0].frame, 17);
    EXPECT_EQ(fans[0].args, (Args{static_cast<int32_t>(object_), 19, X(0), Y(-40), set ? 248 : 238, 300,
                                  set ? 3 : 0, set ? 16 : 36, 0}));
    EXPECT_EQ(fans[1].args[4], set ? 253 : 243);
    EXPECT_EQ(fans[1].args[6], set ? 5 : 2);
    // An end request is seen after the next volley.
    end_request_ = 1;
    int end = 0;
    for (int f = 0; f < 20 && end == 0; ++f) {
      if (Run(handle) == 0) end = frame_;
    }
    EXPECT_EQ(end, 2 + 15 * 5);
    end_request_ = 0;
  }
}

TEST_F(LargeUnitPatternTest, SideVolleySpreadClosesToZero) {
  FixAim(300);
  const uint32_t handle = LaunchStarter(sym::SideVolleyStarter, sym::SideVolleyWorker, {}, true, 0, 1);
  Poke<int32_t>(Block(handle) + 36, 1);
  std::vector<int32_t> spreads;
  for (int f = 0; f < 2 + 15 * 5; ++f) {
    Run(handle);
    if (f % 15 == 1) spreads.push_back(BlockWord(handle, 40));
  }
  EXPECT_EQ(spreads, (std::vector<int32_t>{8, 8, 4, 4, 0, 0}));  // only the right muzzle's fans close it
}

TEST_F(LargeUnitPatternTest, MirrorSpiralFiresMirroredPairs) {
  const int8_t offsets[4][2] = {{10, -3}, {20, -6}, {-5, 4}, {7, 0}};
  const int32_t turns[4] = {3, -4, 11, 0};
  for (uint32_t i = 0; i < 4; ++i) {
    Poke<int8_t>(Addr(sym::MirrorSpiralOffsets) + 2 * i, offsets[i][0]);
    Poke<int8_t>(Addr(sym::MirrorSpiralOffsets) + 2 * i + 1, offsets[i][1]);
    SetWord(sym::MirrorSpiralDirections, static_cast<uint32_t>(turns[i]), i);
  }
  for (bool set : {true, false}) {
    SCOPED_TRACE(set);
    log_.clear();
    FixAim(300);
    const uint32_t handle = LaunchStarter(sym::MirrorSpiralStarter, sym::MirrorSpiralWorker, {}, set, 0, 1);
    Poke<int32_t>(Block(handle) + 32, 0);  // the bit 0: the first pair with the second volley
    const int period = set ? 2 : 8;
    for (int f = 0; f < 1 + 4 * period; ++f) ASSERT_EQ(Run(handle), 1u);
    const std::vector<Shot> shots = Shots();
    ASSERT_EQ(shots.size(), 4u);
    const int32_t slant = set ? 0 : 25, term = set ? -2 : -12;
    for (uint32_t pair = 0; pair < 2; ++pair) {
      const int32_t aim = 256 + 2 * static_cast<int32_t>(pair) + 2;  // turned by 1 a volley
      const Shot& a = shots[2 * pair];
      const Shot& b = shots[2 * pair + 1];
      EXPECT_EQ(a.frame, 2 + period * (1 + 2 * static_cast<int>(pair)));
      EXPECT_EQ(a, (Shot{a.frame, 19, X(offsets[pair][0]), Y(offsets[pair][1]), term, aim - turns[pair] + slant}));
      EXPECT_EQ(b, (Shot{a.frame, 19, X(-offsets[pair][0]), Y(offsets[pair][1]), term, aim + turns[pair] - slant}));
    }
    EXPECT_EQ(BlockWord(handle, 36), 0);  // no widening
  }
}

TEST_F(LargeUnitPatternTest, MirrorSpiralWidensUpTo32) {
  FixAim(256);
  Late().spread_widening = 1;
  const uint32_t handle = LaunchStarter(sym::MirrorSpiralStarter, sym::MirrorSpiralWorker, {}, true, 0, 1);
  for (int f = 0; f < 1 + 2 * 40; ++f) Run(handle);
  EXPECT_EQ(BlockWord(handle, 36), 32);
}

TEST_F(LargeUnitPatternTest, AlternateMuzzlesSwitchSidesAndRaiseTheTerm) {
  for (bool set : {true, false}) {
    SCOPED_TRACE(set);
    log_.clear();
    FixAim(260);
    const uint32_t handle =
        LaunchStarter(sym::AlternateMuzzleBurstStarter, sym::AlternateMuzzleBurstWorker, {4, 30}, set, 0, 1);
    Poke<int32_t>(Block(handle) + 32, 1);  // the first burst goes to side 0, the left
    const int gap = set ? 24 : 39;
    for (int f = 0; f < 6 + 2 * gap; ++f) ASSERT_EQ(Run(handle), 1u);
    const std::vector<Shot> shots = Shots();
    const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), set ? 6u : 3u);
    ASSERT_EQ(fans.size(), set ? 6u : 3u);
    for (int v = 0; v < 3; ++v) {
      const bool right = v % 2 == 1;
      const int frame = 6 + gap * v;  // after the first pause of p0 + 1 frames
      const int32_t term = 7 + 7 * v;
      if (set) {
        EXPECT_EQ(shots[static_cast<size_t>(2 * v)], (Shot{frame, 19, X(right ? 20 : -20), Y(-74), term, 260}));
        EXPECT_EQ(shots[static_cast<size_t>(2 * v + 1)], (Shot{frame, 18, X(right ? 20 : -20), Y(-74), term - 4, 260}));
        EXPECT_EQ(fans[static_cast<size_t>(2 * v)].args,
                  (Args{static_cast<int32_t>(object_), 19, X(right ? 24 : -24), Y(-96), term, 260, 2, 80, 0}));
        EXPECT_EQ(fans[static_cast<size_t>(2 * v + 1)].args[4], term - 4);
      } else {
        EXPECT_EQ(shots[static_cast<size_t>(v)], (Shot{frame, 18, X(right ? 20 : -20), Y(-74), term - 9, 260}));
        EXPECT_EQ(fans[static_cast<size_t>(v)].args,
                  (Args{static_cast<int32_t>(object_), 18, X(right ? 24 : -24), Y(-96), term - 19, 260, 2, 100, 0}));
      }
    }
  }
}

// An end request while pausing ends the task on the next frame without
// another volley.
TEST_F(LargeUnitPatternTest, AlternateMuzzlesEndWhilePausing) {
  FixAim(260);
  const uint32_t handle =
      LaunchStarter(sym::AlternateMuzzleBurstStarter, sym::AlternateMuzzleBurstWorker, {4, 30}, true, 0, 1);
  for (int f = 0; f < 10; ++f) Run(handle);  // past the first volley, pausing
  const size_t shots = Shots().size();
  end_request_ = 1;
  EXPECT_EQ(Run(handle), 0u);
  EXPECT_EQ(Record30(handle), 0u);
  EXPECT_EQ(Shots().size(), shots);
}

// ---- the per-library fan -------------------------------------------------------------

class LargeUnitBuildTest : public LargeUnitPatternTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  LargeUnitBuildTest() : LargeUnitPatternTest(*GetParam()) {}
};

// The base library fires through the fan service only while the byte is
// set, with 20 more frames between volleys while clear; the others ask the
// pool directly whatever the byte holds, unless the no-fire word is set.
TEST_P(LargeUnitBuildTest, SingleAimedFanPerLibrary) {
  const bool direct = GetParam() != &kSelaRuzareraBuild;
  FixAim(77);
  for (bool no_fire : {false, true}) {
    SCOPED_TRACE(no_fire);
    log_.clear();
    SetWord(sym::NoFireWord, no_fire ? 1 : 0);
    DirtyStack();
    const uint32_t handle = LaunchStarter(sym::SingleAimedFanStarter, sym::SingleAimedFanWorker, {6}, false, 0, 1);
    EXPECT_EQ(RunToEnd(handle), 2);
    EXPECT_TRUE(Of(sym::FireEnemyBullet).empty());
    const std::vector<Logged> pool = Of(sym::AllocBullet);
    if (!direct || no_fire) {
      EXPECT_TRUE(pool.empty());
      continue;
    }
    ASSERT_EQ(pool.size(), 1u);
    EXPECT_EQ(pool[0].args, (Args{46, X(0), Y(-40), 8, 77}));
    EXPECT_EQ(Peek<uint8_t>(bullet_), 2);
    EXPECT_EQ(Peek<uint16_t>(bullet_ + 18), 11);
    EXPECT_EQ(Peek<uint16_t>(bullet_ + 20), 18);
    ASSERT_EQ(Of(sym::CopyBulletTemplate).size(), 1u);
    Args want{static_cast<int32_t>(bullet_), Of(sym::CopyBulletTemplate)[0].args[1], static_cast<int32_t>(object_)};
    want.resize(20, 0);
    EXPECT_EQ(Of(sym::CopyBulletTemplate)[0].args, want);
  }
  // The shot period: 4 in the others, 24 in the base library while clear,
  // seen in a burst of two.
  SetWord(sym::NoFireWord, 0);
  const uint32_t handle = LaunchStarter(sym::SingleAimedFanStarter, sym::SingleAimedFanWorker, {6}, false, 0, 1);
  Poke<int32_t>(Block(handle) + 20, 2);
  EXPECT_EQ(RunToEnd(handle), direct ? 2 + 5 : 2 + 25);
}

// In every library the ready unit's behaviour task is kept in the assembly
// table's type-3 base word, the one the type's run-state accessor reads.
TEST_P(LargeUnitBuildTest, TheBehaviourTaskIsTheTypeThreeBaseHandle) {
  Unit().mode = 0;
  Unit().ready = 1;
  const uint32_t handle = Start5(sym::StartBattlePhaseTask);
  EXPECT_EQ(Run5(handle), 1u);
  EXPECT_EQ(Run5(handle), 1u);
  ASSERT_EQ(Of(sym::CreatePriorityTask).size(), 1u);
  EXPECT_EQ(WordAt(sym::AssemblyHandleWords, kAssembly3BaseHandle), kBehaviourHandle);
}

INSTANTIATE_TEST_SUITE_P(Libraries, LargeUnitBuildTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
