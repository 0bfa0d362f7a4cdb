// The third character's forms of three group units: the event runner's
// set-up with its third spawn word and the player picker, the drifter B's
// hit (killer words from the player record, the common debris, no death
// volley, the vanish effect) and the tiled layer's set-up at full
// intensity; and which library runs which form.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kPx = 0x10000;
// With a fixed seed a test can run Step itself to predict each draw, and the seed left behind
// shows how many draws a routine made.
constexpr uint32_t kSeed = 0x13572468;

// The product wraps at 32 bits, which unsigned arithmetic guarantees. The tests take their draws
// from the upper half: Step(3) is 3310558080, whose upper half is 50515, so its bit 0 is 1.
uint32_t Step(uint32_t seed) { return seed * 1103515245u + 12345u; }

bool IsAmbrel(const BuildDescriptor& build) {
  return &build == &kAmbrelRuzareraBuild || &build == &kAmbrelNormalBuild;
}

// An object record with a game block, a work area handed out by a double
// of the block heap, and recording doubles at the removal list.
class AmbrelGroupUnitTest : public ModuleTest {
 protected:
  explicit AmbrelGroupUnitTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : ModuleTest(build) {
    for (uint32_t a = 0; a < 512; ++a) Poke<int32_t>(Addr(sym::SineTable512) + 4 * a, 3 + static_cast<int32_t>(a));
    game_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, game_);
    object_ = Alloc(2336);
    work_ = Alloc(256);
    Poke<uint32_t>(object_ + 2300, game_);
    SetWord(sym::RandomSeed, kSeed);
    // The double hands out the same area each time and fills it with 0xA5 first, so a field the
    // set-up does not write reads 0xA5A5A5A5 and cannot pass for a zero. With heap_full_ it still
    // records the request but returns 0 and leaves the object's work pointer as it was.
    RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t object = static_cast<uint32_t>(ctx.r3);
      work_sizes_.push_back(static_cast<uint32_t>(ctx.r4));
      work_tags_.push_back(static_cast<uint32_t>(ctx.r5));
      if (heap_full_) {
        ctx.r3 = 0;
        return;
      }
      std::memset(HostOf(work_), 0xA5, 256);
      Poke<uint32_t>(object + 2304, work_);
      ctx.r3 = 1;
    });
    // order_ is shared with the effect and sound doubles of the drifter's tests, so it holds the
    // sequence across routines, which the separate lists cannot show.
    RegisterRoutine(ThisImage(), sym::EnlistObject, [this](PPCContext& ctx, uint8_t*) {
      enlisted_.push_back(static_cast<uint32_t>(ctx.r3));
      order_.push_back(Addr(sym::EnlistObject));
    });
  }
  uint32_t W(uint32_t offset) { return Peek<uint32_t>(work_ + offset); }

  uint32_t game_ = 0, object_ = 0, work_ = 0;
  bool heap_full_ = false;
  std::vector<uint32_t> work_sizes_, work_tags_, enlisted_, order_;
};

// ---- the event runner's set-up ------------------------------------------------

struct Pick {
  uint32_t work, choice;
};

class AmbrelRunnerSetUp : public AmbrelGroupUnitTest {
 protected:
  explicit AmbrelRunnerSetUp(const BuildDescriptor& build = kAmbrelRuzareraBuild) : AmbrelGroupUnitTest(build) {
    // The picker answers through the addresses in r4 and r5 and takes the choice in r6. Its answer
    // comes from kind_ and slot_, whatever the choice, so a row can pair any kind with any choice.
    RegisterRoutine(ThisImage(), sym::PickUnitPlayer, [this](PPCContext& ctx, uint8_t*) {
      picks_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r6)});
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r4), kind_);
      Poke<int32_t>(static_cast<uint32_t>(ctx.r5), slot_);
    });
  }
  // The libraries keep this word at different offsets, and late_words_shift is the distance to
  // take off 328. Without it a test over all builds would write to the wrong word.
  void SetChoiceMode(uint32_t mode) { Poke<uint32_t>(Addr(sym::SceneContext) + 328 - Build().late_words_shift, mode); }
  void Init(uint32_t spawn_word) {
    Poke<uint32_t>(object_ + 32, spawn_word);
    Call(sym::InitPlayerEventRunner, object_);
  }
  uint32_t Common(uint32_t index) { return Addr(sym::PlayerEventEntries) + 16 * index; }
  // A pair is two entries of 16 bytes side by side, so kind 1 starts 32 bytes in.
  uint32_t Pair(uint32_t kind) { return Addr(sym::AmbrelChoicePairEntries) + 32 * kind; }

  uint32_t kind_ = 0;
  int32_t slot_ = 1;
  std::vector<Pick> picks_;
};

// Spawn word 0 asks for choice 0 and takes the common entry of the picked kind; mode 2 overrides
// that with two entries from index 2, even for kind 7. Word 1 draws the choice and takes entry 4
// plus the kind, whatever the mode. Word 2 asks for choice 1 and takes the kind's pair. Kinds
// above 1 get no entry outside mode 2, and word 3 does not even pick a player.
TEST_F(AmbrelRunnerSetUp, SpawnWordsPickTheirPlayerAndEntries) {
  // The choice is bit 0 of the new seed's upper half: 0 from kSeed, 1 from
  // kOtherSeed.
  constexpr uint32_t kOtherSeed = 3;
  // These two checks guard the table: if a seed or Step changed, the random rows would otherwise
  // fail with no hint why.
  ASSERT_EQ((Step(kSeed) >> 16) & 1, 0u);
  ASSERT_EQ((Step(kOtherSeed) >> 16) & 1, 1u);
  struct Row {
    const char* name;
    uint32_t spawn, mode, kind;
    bool picks;
    uint32_t choice;
    uint32_t entries;
    uint32_t entry;  // 0: no entry
    uint32_t steps;  // generator steps
    uint32_t seed = kSeed;
  };
  const Row rows[] = {
      {"first player of kind 0", 0, 0, 0, true, 0, 1, Common(0), 0},
      {"first player of kind 1", 0, 0, 1, true, 0, 1, Common(1), 0},
      {"first player of another kind", 0, 0, 2, true, 0, 0, 0, 0},
      {"choice mode", 0, 2, 7, true, 0, 2, Common(2), 0},
      {"random choice 0, kind 0", 1, 0, 0, true, 0, 1, Common(4), 1},
      {"random choice 0, kind 1", 1, 2, 1, true, 0, 1, Common(5), 1},
      {"random choice 1, kind 0", 1, 0, 0, true, 1, 1, Common(4), 1, kOtherSeed},
      {"random choice 1, kind 1", 1, 0, 1, true, 1, 1, Common(5), 1, kOtherSeed},
      {"random choice, another kind", 1, 0, 3, true, 0, 0, 0, 1},
      {"second choice, kind 0", 2, 0, 0, true, 1, 2, Pair(0), 0},
      {"second choice, kind 1", 2, 2, 1, true, 1, 2, Pair(1), 0},
      {"second choice, another kind", 2, 0, 2, true, 1, 0, 0, 0},
      {"no such spawn word", 3, 0, 0, false, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetWord(sym::RandomSeed, row.seed);
    picks_.clear();
    SetChoiceMode(row.mode);
    kind_ = row.kind;
    Init(row.spawn);

    ASSERT_EQ(work_sizes_.back(), 24u);
    EXPECT_EQ(work_tags_.back(), Addr(sym::InitPlayerEventRunner));
    ASSERT_EQ(picks_.size(), row.picks ? 1u : 0u);
    if (row.picks) {
      EXPECT_EQ(picks_[0].work, work_);
      EXPECT_EQ(picks_[0].choice, row.choice);
    }
    EXPECT_EQ(W(0), 0u);
    EXPECT_EQ(W(4), 0u);
    // Word 8 is the number of entries, word 12 the address of the first and word 16 is 1 when
    // there is one. All three are zero when nothing was found.
    EXPECT_EQ(W(8), row.entries);
    EXPECT_EQ(W(12), row.entry);
    EXPECT_EQ(W(16), row.entry ? 1u : 0u);
    EXPECT_EQ(W(20), game_);
    // Only spawn word 1 steps the generator, once, and it does so even when the picked kind then
    // has no entry.
    EXPECT_EQ(WordAt(sym::RandomSeed), row.steps ? Step(row.seed) : row.seed);
    // The routines are installed in each row, also without an entry: a runner with nothing to do
    // is not removed during its set-up.
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::UpdatePlayerEventRunner));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::EmptyRoutinePlayerEventRunner));
    EXPECT_TRUE(enlisted_.empty());
  }
}

// Without room in the heap the runner leaves instead of writing through a
// missing work area.
TEST_F(AmbrelRunnerSetUp, AFullHeapRemovesTheRunner) {
  heap_full_ = true;
  Init(2);
  EXPECT_EQ(enlisted_, std::vector<uint32_t>{object_});
  EXPECT_TRUE(picks_.empty());
  // The update routine is still unset, which shows that the set-up stopped right after the failed
  // request.
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
}

class AmbrelRunnerSetUpLibraries : public AmbrelRunnerSetUp,
                                   public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AmbrelRunnerSetUpLibraries() : AmbrelRunnerSetUp(*GetParam()) {}
};

// Only the third character's libraries know the third spawn word.
TEST_P(AmbrelRunnerSetUpLibraries, TheThirdSpawnWordIsTheThirdCharacters) {
  // The double reports kind 0 in each library, so the spawn word is the only thing that can make
  // the results differ.
  Init(2);
  EXPECT_EQ(W(12), IsAmbrel(Build()) ? Pair(0) : 0u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelRunnerSetUpLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- the drifter B's hit ----------------------------------------------------------

struct Spawn {
  uint32_t kind, parameter, record;
};
struct Word4 {
  // Four argument registers of one recorded call. Calls with fewer arguments of interest leave the
  // rest at zero.
  uint32_t r[4];
};

// The drifter starts with its work area already in place, so no set-up runs and a test calls the
// hit routine directly. The doubles record debris, credit, score, effect and sound and count the
// shots, so that a kill can be checked piece by piece.
class AmbrelDrifterHit : public AmbrelGroupUnitTest {
 protected:
  explicit AmbrelDrifterHit(const BuildDescriptor& build = kAmbrelRuzareraBuild) : AmbrelGroupUnitTest(build) {
    Poke<uint32_t>(object_ + 2304, work_);
    Poke<uint32_t>(object_ + 12, 0x1234);
    Poke<int32_t>(work_ + 0, 60 * kPx);
    Poke<int32_t>(work_ + 4, 90 * kPx);
    Poke<int32_t>(work_ + 68, 6);
    Poke<uint32_t>(work_ + 76, 128);
    Poke<int32_t>(work_ + 112, 4);
    Poke<uint32_t>(work_ + 116, object_);
    Poke<uint32_t>(work_ + 152, 2);  // mode 2: the common hit fires as it dies
    entry_ = Alloc(40);
    Poke<uint32_t>(entry_ + 8, 1);
    Poke<uint32_t>(work_ + 172, entry_);
    Poke<uint8_t>(game_ + 144, 1);
    attacker_ = Alloc(216);
    Poke<uint32_t>(attacker_ + 20, 0x20);
    // The values 0x184 and 0x196 echo their offsets, so a swap of the two words would show where
    // they are copied.
    Poke<uint32_t>(attacker_ + 184, 0x184);
    Poke<uint32_t>(attacker_ + 196, 0x196);

    // Each piece gets a record of its own, so the test can tell which piece was linked to the
    // killer.
    RegisterRoutine(ThisImage(), sym::SpawnListObject, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t record = Alloc(160);
      spawns_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), record});
      ctx.r3 = record;
    });
    RegisterRoutine(ThisImage(), sym::SetVelocityFromAngle, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
    // The call takes six arguments, so they are split over two lists that are filled together: the
    // entries at one index belong to the same call.
    RegisterRoutine(ThisImage(), sym::SetObjectTarget, [this](PPCContext& ctx, uint8_t*) {
      targets_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                          static_cast<uint32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6)});
      target_credit_.push_back({static_cast<uint32_t>(ctx.r7), static_cast<uint32_t>(ctx.r8), 0, 0});
    });
    RegisterRoutine(ThisImage(), sym::AwardKillScore, [this](PPCContext& ctx, uint8_t*) {
      scores_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                         static_cast<uint32_t>(ctx.r5), 0});
      ctx.r3 = 1;
    });
    // The position is read out of the creation words during the call, because they are shared
    // memory that a later spawn could overwrite.
    RegisterRoutine(ThisImage(), sym::SpawnEffect, [this](PPCContext& ctx, uint8_t*) {
      effects_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                          Peek<uint32_t>(Addr(sym::CreationWords) + 0), Peek<uint32_t>(Addr(sym::CreationWords) + 8)});
      order_.push_back(Addr(sym::SpawnEffect));
    });
    RegisterRoutine(ThisImage(), sym::PushSoundCommandC, [this](PPCContext& ctx, uint8_t*) {
      sounds_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                         static_cast<uint32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6)});
      order_.push_back(Addr(sym::PushSoundCommandC));
    });
    // Reporting the players as out of reach lets the common hit fire its volley. Without this a
    // count of zero shots would say nothing about the third character's form.
    RegisterRoutine(ThisImage(), sym::PlayersOutsideRadius, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
    RegisterRoutine(ThisImage(), sym::AimAngleToPlayer, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
    // All three ways to fire feed one counter, so it does not matter which of them a volley uses.
    for (CodeSymbol fire : {sym::AllocBullet, sym::FireEnemyBulletChecked, sym::FireEnemyBulletVariant3}) {
      RegisterRoutine(ThisImage(), fire, [this](PPCContext& ctx, uint8_t*) {
        ++shots_;
        ctx.r3 = 0;
      });
    }
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  }
  // The hit record carries the damage at 4 and the attacker at 8, where zero means nobody. The
  // result is 1 while the object stands and 0 when this hit killed it.
  uint32_t Hit(int32_t damage, uint32_t attacker) {
    hit_ = Alloc(36);
    Poke<int32_t>(hit_ + 4, damage);
    Poke<uint32_t>(hit_ + 8, attacker);
    return Call<uint32_t>(sym::Unit28_209B_OnHit, hit_, 0u, object_);
  }
  // As with the choice mode, the clock's offset depends on the library and has to be corrected by
  // the shift.
  void SetClock(int32_t clock) { Poke<int32_t>(game_ + 180 - Build().late_words_shift, clock); }

  uint32_t entry_ = 0, attacker_ = 0, hit_ = 0;
  uint32_t shots_ = 0;
  std::vector<Spawn> spawns_;
  std::vector<Word4> targets_, target_credit_, scores_, effects_, sounds_;
};

TEST_F(AmbrelDrifterHit, HitsThatLeaveItStandingChangeOnlyItsHitPoints) {
  struct Row {
    int32_t hit_points, damage, left;
  };
  // The last two rows start at or below zero hit points: a further hit takes nothing off and does
  // not kill a second time, so -2 stays -2.
  const Row rows[] = {{4, 0, 4}, {4, 3, 1}, {0, 5, 0}, {-2, 5, -2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.hit_points << " - " << row.damage);
    Poke<int32_t>(work_ + 112, row.hit_points);
    EXPECT_EQ(Hit(row.damage, attacker_), 1u);
    EXPECT_EQ(static_cast<int32_t>(W(112)), row.left);
    // The attacker is noted only by the hit that kills; one that takes 4 down to 1 leaves no
    // credit behind.
    EXPECT_EQ(W(148), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u);
    EXPECT_TRUE(spawns_.empty());
    EXPECT_TRUE(scores_.empty());
    EXPECT_TRUE(enlisted_.empty());
    EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  }
}

TEST_F(AmbrelDrifterHit, TheKillCreditsThePlayerRecordAndDropsTheCommonDebris) {
  struct Row {
    const char* name;
    bool attacker;
    uint32_t chain_word;
    int32_t clock;
    size_t pieces;
    bool effect;
  };
  // Clock 343 is the last with four pieces and 344 the first with two. The effect depends on the
  // chain word instead: 0x20 suppresses it, while a zero word or no attacker at all lets it
  // appear.
  const Row rows[] = {
      {"credited, early", true, 0x20, 343, 4, false},
      {"credited, late", true, 0x20, 344, 2, false},
      {"credited without a chain word", true, 0, 100, 4, true},
      {"nobody credited", false, 0, 400, 2, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The hit points and the entry's word are used up by each kill, so both are restored here, as
    // a dead drifter would ignore the next row's hit.
    Poke<int32_t>(work_ + 112, 4);
    Poke<uint32_t>(entry_ + 8, 1);
    Poke<uint32_t>(attacker_ + 20, row.chain_word);
    SetClock(row.clock);
    SetWord(sym::RandomSeed, kSeed);
    spawns_.clear();
    targets_.clear();
    target_credit_.clear();
    scores_.clear();
    effects_.clear();
    sounds_.clear();
    enlisted_.clear();
    order_.clear();
    shots_ = 0;
    const uint32_t attacker = row.attacker ? attacker_ : 0;
    // Damage 4 against 4 hit points leaves exactly 0, which already counts as a kill.
    ASSERT_EQ(Hit(4, attacker), 0u);

    EXPECT_EQ(W(144), row.attacker ? row.chain_word : 0u);
    EXPECT_EQ(W(148), attacker);
    // The last row has no attacker but follows rows that stored 0x184 and 0x196 in the same
    // object, so the expected zeros prove that the kill overwrites old credit.
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), row.attacker ? 0x184u : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), row.attacker ? 0x196u : 0u);
    // The score of 75 is awarded only when somebody is credited; a kill without an attacker must
    // not call the routine at all.
    ASSERT_EQ(scores_.size(), row.attacker ? 1u : 0u);
    if (row.attacker) {
      EXPECT_EQ(scores_[0].r[0], object_);
      EXPECT_EQ(scores_[0].r[1], hit_);
      EXPECT_EQ(scores_[0].r[2], 75u);
    }
    // The debris: four pieces early in the stage, two from clock 344 on;
    // the first piece is linked to the killer with the record's words.
    ASSERT_EQ(spawns_.size(), row.pieces);
    EXPECT_EQ(spawns_[0].kind, 18u);
    EXPECT_EQ(spawns_[0].parameter, 135u);
    ASSERT_EQ(targets_.size(), 1u);
    EXPECT_EQ(targets_[0].r[0], spawns_[0].record);
    EXPECT_EQ(targets_[0].r[1], 0x1234u);
    EXPECT_EQ(targets_[0].r[2], W(144));
    EXPECT_EQ(targets_[0].r[3], attacker);
    EXPECT_EQ(target_credit_[0].r[0], Peek<uint32_t>(object_ + 2328));
    EXPECT_EQ(target_credit_[0].r[1], Peek<uint32_t>(object_ + 2332));
    // The debris uses random numbers, but how many is left open here: the check only asks that the
    // seed moved.
    EXPECT_NE(WordAt(sym::RandomSeed), kSeed);

    // Never a death volley, even in mode 2 with players out of reach.
    EXPECT_EQ(shots_, 0u);
    ASSERT_EQ(effects_.size(), row.effect ? 1u : 0u);
    if (row.effect) {
      EXPECT_EQ(effects_[0].r[0], 0u);
      EXPECT_EQ(effects_[0].r[1], 125u);
      EXPECT_EQ(effects_[0].r[2], static_cast<uint32_t>(60 * kPx));
      EXPECT_EQ(effects_[0].r[3], static_cast<uint32_t>(90 * kPx));
    }
    ASSERT_EQ(sounds_.size(), 1u);
    const uint32_t sound[] = {5, 93, 40, 32};
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(sounds_[0].r[k], sound[k]) << k;
    // The kill clears the word the fixture set to 1 in the linked entry, while a hit that leaves
    // the drifter standing keeps it.
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    EXPECT_EQ(enlisted_, std::vector<uint32_t>{object_});
    // Whether or not an effect came first, the sound is the last call but one and the removal is
    // the last, so the object goes on the list only after its other work.
    ASSERT_GE(order_.size(), 2u);
    EXPECT_EQ(order_[order_.size() - 2], Addr(sym::PushSoundCommandC));
    EXPECT_EQ(order_.back(), Addr(sym::EnlistObject));
  }
}

class AmbrelDrifterHitLibraries : public AmbrelDrifterHit,
                                  public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AmbrelDrifterHitLibraries() : AmbrelDrifterHit(*GetParam()) {}
};

// The third character's libraries run their own hit; the others the common
// one, with its volley and its own effect.
TEST_P(AmbrelDrifterHitLibraries, OnlyTheThirdCharactersHitHoldsItsFire) {
  // Clock 400 is past 344, and a kill without an attacker brings out the effect in both forms, so
  // their effect numbers can be compared.
  SetClock(400);
  ASSERT_EQ(Hit(4, 0), 0u);
  const bool ambrel = IsAmbrel(Build());
  // This checks both directions: the third character's libraries must not fire, and the others
  // must fire at least once.
  EXPECT_EQ(shots_ == 0, ambrel);
  ASSERT_EQ(effects_.size(), 1u);
  EXPECT_EQ(effects_[0].r[1], ambrel ? 125u : 140u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelDrifterHitLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- the tiled layer's set-up ---------------------------------------------------------

class AmbrelTiledLayerSetUp : public AmbrelGroupUnitTest {
 protected:
  explicit AmbrelTiledLayerSetUp(const BuildDescriptor& build = kAmbrelRuzareraBuild) : AmbrelGroupUnitTest(build) {
    Poke<uint32_t>(object_ + 100, 3);
    Poke<uint32_t>(game_ + 84, 2);
    // Both module words start above zero, since the set-up is expected to clear them and a word
    // that was zero already would prove nothing.
    SetWord(sym::Unit29XPRequest, 3);
    SetWord(sym::BurstChainCount, 7);
  }
  // The layer reads its spawn word at 4, not at 32 as the event runner does.
  void Init(uint32_t spawn_word) {
    Poke<uint32_t>(object_ + 4, spawn_word);
    Call(sym::Unit29XP_Init, object_);
  }
};

TEST_F(AmbrelTiledLayerSetUp, FullIntensityWhateverTheSpawnWord) {
  // The two spawn words must lead to the same state; the word is only stored, at 96. Seed and
  // module words are set anew because the first pass changes them.
  for (const uint32_t spawn : {0u, 94u}) {
    SCOPED_TRACE(spawn);
    SetWord(sym::RandomSeed, kSeed);
    SetWord(sym::Unit29XPRequest, 3);
    SetWord(sym::BurstChainCount, 7);
    Init(spawn);
    // The set-up draws three times. The first draw gives word 100, the second the distance from
    // there to word 104, and the third both words 40 and 52, from different bits.
    const uint32_t first = Step(kSeed), second = Step(first), third = Step(second);

    ASSERT_EQ(work_sizes_.back(), 116u);
    EXPECT_EQ(work_tags_.back(), Addr(sym::Unit29XP_Init));
    EXPECT_EQ(WordAt(sym::RandomSeed), third);  // three steps
    for (const uint32_t offset : {0u, 4u, 8u, 12u}) EXPECT_EQ(static_cast<int32_t>(W(offset)), -128 * kPx) << offset;
    for (const uint32_t offset : {16u, 20u, 112u}) EXPECT_EQ(W(offset), 0u) << offset;
    EXPECT_EQ(W(32), 2u);
    EXPECT_EQ(W(36), 2u);
    EXPECT_EQ(W(44), 4u);
    EXPECT_EQ(W(48), 4u);
    EXPECT_EQ(W(40), (third >> 16) & 15);
    EXPECT_EQ(W(52), (third >> 24) & 15);
    EXPECT_EQ(W(56), 2u);  // the object's layer 3, less one
    EXPECT_EQ(W(60), 240u);
    for (const uint32_t offset : {64u, 68u, 72u, 76u}) EXPECT_EQ(W(offset), 1u) << offset;
    EXPECT_EQ(W(96), spawn);
    EXPECT_EQ(W(100), (first >> 16) & 511);
    // The second draw adds 0 to 31 on top of a fixed 31, so word 104 lies 31 to 62 above word 100.
    // The sum is not wrapped at 512: 511 + 62 gives 573.
    EXPECT_EQ(W(104), ((first >> 16) & 511) + ((second >> 16) & 31) + 31);
    EXPECT_EQ(W(108), 2u);
    EXPECT_EQ(WordAt(sym::Unit29XPRequest), 0u);
    EXPECT_EQ(WordAt(sym::BurstChainCount), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Unit29XP_Update));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::Unit29XP_Draw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::Unit29XP_Release));
  }
}

TEST_F(AmbrelTiledLayerSetUp, AFullHeapRemovesTheLayerAndLeavesTheModuleWords) {
  heap_full_ = true;
  Init(0);
  EXPECT_EQ(enlisted_, std::vector<uint32_t>{object_});
  // Seed and request are unchanged, so the heap's answer has to be checked before the first draw
  // and before the module words are cleared.
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
  EXPECT_EQ(WordAt(sym::Unit29XPRequest), 3u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
}

class AmbrelTiledLayerSetUpLibraries : public AmbrelTiledLayerSetUp,
                                       public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AmbrelTiledLayerSetUpLibraries() : AmbrelTiledLayerSetUp(*GetParam()) {}
};

TEST_P(AmbrelTiledLayerSetUpLibraries, TheThirdCharactersLayerStartsBright) {
  Init(0);
  const bool ambrel = IsAmbrel(Build());
  EXPECT_EQ(W(60), ambrel ? 240u : 160u);
  // The common form leaves both module words at the 3 and 7 the fixture gave them; only the third
  // character's form clears them.
  EXPECT_EQ(WordAt(sym::Unit29XPRequest), ambrel ? 0u : 3u);
  EXPECT_EQ(WordAt(sym::BurstChainCount), ambrel ? 0u : 7u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelTiledLayerSetUpLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
