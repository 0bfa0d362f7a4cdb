// The five-record starters of the attack-driver family and of the volley and
// barrage cycles: the blocks they fill, the tasks they start, and what the
// other libraries' forms do where the base one reads the player-state byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {
namespace family_task_starters_test {

constexpr uint32_t kHandle = 7;
constexpr uint32_t kSeed = 0x13579BDF;
constexpr uint32_t kSoil = 0xA5A5A5A5;
constexpr uint32_t kBlockBytes = 128;
constexpr uint32_t kGameBlockBytes = 6200;

struct BlockWord {
  uint32_t offset;
  int32_t value;  // kSoil where the starter leaves the word alone
};

struct StartCall {
  uint32_t routine;
  std::vector<uint32_t> words;  // the block's first three words, or none
};

class FamilyFiveRecordStarters : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FamilyFiveRecordStarters() : ModuleTest(*GetParam()) {
    game_block_ = Alloc(kGameBlockBytes);
    std::fill_n(HostOf(game_block_), kGameBlockBytes, 0);
    SetWord(sym::GameBlockPointer, game_block_);
    SetWord(sym::RandomSeed, kSeed);
    manager_ = Alloc(sizeof(TaskManager));
    std::fill_n(HostOf(manager_), sizeof(TaskManager), 0);
    work_ = Alloc(9200);
    std::fill_n(HostOf(work_), 9200, 0);
    owner_ = Alloc(kObjectRecordSize);
    std::fill_n(HostOf(owner_), kObjectRecordSize, 0);
    gp<ObjectRecord>(owner_)->work_address = work_;
    params_ = Alloc(80);
    std::fill_n(HostOf(params_), 80, 0xEE);
    Poke<uint32_t>(params_, 0xFFFFFFFF);  // the first parameter word: -1
    block_ = Alloc(kBlockBytes);
    std::fill_n(HostOf(block_), kBlockBytes, 0xA5);  // task memory is not cleared

    RegisterRoutine(ThisImage(), sym::AllocTaskMemory5, [this](PPCContext& ctx, uint8_t*) {
      sizes_.push_back(static_cast<uint32_t>(ctx.r5));
      EXPECT_EQ(ctx.r3, manager_);
      EXPECT_EQ(ctx.r4, kHandle);
      ctx.r3 = give_block_ ? block_ : 0;
    });
    RegisterRoutine(ThisImage(), sym::SetTaskRoutine5, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(ctx.r4, kHandle);
      switched_.push_back(static_cast<uint32_t>(ctx.r5));
      ctx.r3 = 1;
    });
    RegisterRoutine(ThisImage(), sym::KillTask5, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(ctx.r3, manager_);
      killed_.push_back(static_cast<uint32_t>(ctx.r4));
      ctx.r3 = 1;
    });
    const auto starts = [this](std::vector<StartCall>* log, uint32_t handle) {
      return [this, log, handle](PPCContext& ctx, uint8_t*) {
        const uint32_t b = static_cast<uint32_t>(ctx.r5);
        log->push_back({static_cast<uint32_t>(ctx.r4),
                        b ? std::vector<uint32_t>{Peek<uint32_t>(b), Peek<uint32_t>(b + 4), Peek<uint32_t>(b + 8)}
                          : std::vector<uint32_t>{}});
        ctx.r3 = handle;
      };
    };
    RegisterRoutine(ThisImage(), sym::InitMainTaskRecord, starts(&main_starts_, 1));
    RegisterRoutine(ThisImage(), sym::StartTask20, starts(&starts20_, 3));
    RegisterRoutine(ThisImage(), sym::StartTask30, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t b = static_cast<uint32_t>(ctx.r5);
      starts30_.push_back({static_cast<uint32_t>(ctx.r4), {Peek<uint32_t>(b), Peek<uint32_t>(b + 4), Peek<uint32_t>(b + 8)}});
      ctx.r3 = handle30_;
    });
  }

  uint32_t Start(CodeSymbol starter) { return Call<uint32_t>(starter, owner_, manager_, kHandle, params_); }
  void SetPlayerState(bool set) { Poke<uint8_t>(game_block_ + 144, set ? 1 : 0); }
  int32_t At(uint32_t offset) { return static_cast<int32_t>(Peek<uint32_t>(block_ + offset)); }
  // The bit the starters draw: the seed advanced once, bit 16.
  static int32_t FirstBit() { return static_cast<int32_t>((NextSeed(kSeed) >> 16) & 1); }
  bool Base() const { return GetParam() == &kSelaRuzareraBuild; }
  void ExpectBlock(const std::vector<BlockWord>& words) {
    for (const BlockWord& w : words) EXPECT_EQ(At(w.offset), w.value) << "+" << w.offset;
  }

  uint32_t game_block_ = 0, manager_ = 0, work_ = 0, owner_ = 0, params_ = 0, block_ = 0;
  bool give_block_ = true;
  uint32_t handle30_ = 9;
  std::vector<uint32_t> sizes_, switched_, killed_;
  std::vector<StartCall> main_starts_, starts20_, starts30_;
};


// Every library starts the driver with a 64-frame second timer; only the
// base one slows it to 112 while the player-state byte is clear.
TEST_P(FamilyFiveRecordStarters, TheDriverStarterFillsItsBlockAndHandsOverToTheDriver) {
  for (const bool players : {true, false}) {
    SetPlayerState(players);
    SetWord(sym::RandomSeed, kSeed);
    std::fill_n(HostOf(block_), kBlockBytes, 0xA5);
    switched_.clear();
    EXPECT_EQ(Start(sym::StartFamilyBDriverTask), 1u);
    ExpectBlock({{0, 0}, {4, 0}, {44, 0}, {48, 64}, {52, FirstBit()}, {56, 4}, {60, 64},
                       {64, !players && Base() ? 112 : 64}, {68, -1}, {40, static_cast<int32_t>(kSoil)}});
    EXPECT_EQ(sizes_.back(), 72u);
    EXPECT_EQ(switched_, std::vector<uint32_t>{Addr(sym::TaskFamilyBDriverA)});
    EXPECT_EQ(WordAt(sym::RandomSeed), NextSeed(kSeed));
  }
  EXPECT_EQ(Addr(sym::TaskFamilyBDriverA), Addr(sym::AttackDriverA));
}

// The volley set-up: the full volleys (four per series, 20 frames apart) in
// every library but the base one with the byte clear (three, 40 apart). The
// block is cleared before it is filled.
TEST_P(FamilyFiveRecordStarters, TheVolleyStarterFillsItsBlockAndHandsOverToTheVolleys) {
  for (const bool players : {true, false}) {
    SetPlayerState(players);
    SetWord(sym::RandomSeed, kSeed);
    std::fill_n(HostOf(block_), kBlockBytes, 0xA5);
    switched_.clear();
    EXPECT_EQ(Start(sym::StartFamilyCWorkerATask), 1u);
    const bool thin = !players && Base();
    ExpectBlock({{0, 0},  {4, 0},  {24, 0},         {28, thin ? 40 : 20}, {32, FirstBit()}, {36, 0},
                       {40, thin ? 3 : 4}, {44, thin ? 3 : 4}, {48, 0}, {52, 64}, {56, 8}, {60, 1}, {64, 1},
                       {68, 0}, {72, 3}, {76, 1}, {80, 0}, {84, -1}, {92, 0},
                       // The set-up writes no other word: the part-frame handle
                       // (+8, written in state 0), +88 and the wander delay
                       // (+96, written before it is read) keep what the block held.
                       {8, static_cast<int32_t>(0xA5A5A5A5)}, {88, static_cast<int32_t>(0xA5A5A5A5)},
                       {96, static_cast<int32_t>(0xA5A5A5A5)}});
    EXPECT_EQ(sizes_.back(), 100u);
    EXPECT_EQ(switched_, std::vector<uint32_t>{Addr(sym::TaskFamilyCWorkerA)});
  }
  EXPECT_EQ(Addr(sym::TaskFamilyCWorkerA), Addr(sym::PatternQuadVolley2));
}

// The barrage root: the side word alternates, the owner moves to (120, 360)
// unless it already moves to a point, the counter reset gets 1 or 2 and
// the side toggle's handle (or 0) is kept at +40.
TEST_P(FamilyFiveRecordStarters, TheBarrageStarterAlternatesTheSideAndStartsItsTasks) {
  struct Row {
    bool players;
    bool already_moving;
    uint32_t handle30;
  };
  for (const Row& row : {Row{true, false, 9}, Row{false, true, 0}}) {
    SetPlayerState(row.players);
    SetWord(sym::RandomSeed, kSeed);
    std::fill_n(HostOf(block_), kBlockBytes, 0xA5);
    switched_.clear();
    main_starts_.clear();
    starts20_.clear();
    starts30_.clear();
    handle30_ = row.handle30;
    gp<TaskManager>(manager_)->main.initial = row.already_moving ? Addr(sym::MoveToPointStarter) : 0u;
    Poke<uint32_t>(work_ + 9100, 0);
    EXPECT_EQ(Start(sym::StartFamilyCWorkerBTask), 1u);
    EXPECT_EQ(Peek<uint32_t>(work_ + 9100), 1u);
    const bool eased = !row.players && Base();
    ExpectBlock({{0, 0}, {4, 0}, {8, 2}, {16, 32}, {20, 64}, {24, eased ? 3 : 6}, {28, eased ? 6 : 4},
                       {40, static_cast<int32_t>(row.handle30)}, {44, 16}, {48, 0},
                       {12, static_cast<int32_t>(kSoil)}, {32, static_cast<int32_t>(kSoil)}});
    EXPECT_EQ(sizes_.back(), 52u);
    if (row.already_moving) {
      EXPECT_TRUE(main_starts_.empty());
    } else {
      ASSERT_EQ(main_starts_.size(), 1u);
      EXPECT_EQ(main_starts_[0].routine, Addr(sym::MoveToPointStarter));
      EXPECT_EQ(main_starts_[0].words, (std::vector<uint32_t>{2, 0x780000, 0x1680000}));
    }
    const uint32_t pick = static_cast<uint32_t>(FirstBit()) + 1;
    ASSERT_EQ(starts20_.size(), 1u);
    EXPECT_EQ(starts20_[0].routine, Addr(sym::CounterResetStarter));
    // The block's third word is the move's y where the move was ordered.
    const uint32_t third = row.already_moving ? 0 : 0x1680000;
    EXPECT_EQ(starts20_[0].words, (std::vector<uint32_t>{pick, 0, third}));
    ASSERT_EQ(starts30_.size(), 1u);
    EXPECT_EQ(starts30_[0].routine, Addr(sym::ToggleSideStarter));
    EXPECT_EQ(starts30_[0].words, (std::vector<uint32_t>{pick, 0, third}));
    EXPECT_EQ(switched_, std::vector<uint32_t>{Addr(sym::TaskFamilyCWorkerB)});
    // A second start turns the side word back.
    Start(sym::StartFamilyCWorkerBTask);
    EXPECT_EQ(Peek<uint32_t>(work_ + 9100), 0u);
  }
  EXPECT_EQ(Addr(sym::TaskFamilyCWorkerB), Addr(sym::PatternCycleBarrage2));
}

// Without task memory a starter writes nothing, draws nothing, starts
// nothing, installs no worker and ends its own task, returning 0.
TEST_P(FamilyFiveRecordStarters, AStarterWithoutTaskMemoryEndsItsTask) {
  give_block_ = false;
  for (CodeSymbol starter : {sym::StartFamilyBDriverTask, sym::StartFamilyCWorkerATask, sym::StartFamilyCWorkerBTask}) {
    Poke<uint32_t>(work_ + 9100, 1);
    killed_.clear();
    EXPECT_EQ(Start(starter), 0u);
    EXPECT_EQ(killed_, std::vector<uint32_t>{kHandle});
    EXPECT_TRUE(switched_.empty());
    EXPECT_TRUE(main_starts_.empty() && starts20_.empty() && starts30_.empty());
    EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
    EXPECT_EQ(Peek<uint32_t>(work_ + 9100), 1u);
    for (uint32_t k = 0; k < kBlockBytes; k += 4) EXPECT_EQ(Peek<uint32_t>(block_ + k), kSoil);
  }
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, FamilyFiveRecordStarters, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace family_task_starters_test
}  // namespace
}  // namespace orvane::module
