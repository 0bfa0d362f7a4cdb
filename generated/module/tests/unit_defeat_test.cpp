// The unit defeat handlers of the first character's normal module and
// their request routines: the request each message makes, the two-word
// kill score, the layouts with the inserted word, and no one-shot events.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/enemies/gauged_core.h"
#include "generated/module/enemies/part_slot_unit.h"
#include "generated/module/enemies/type_1a10.h"
#include "generated/module/enemies/unit_c.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kGameBlockBytes = 4096;
constexpr uint32_t kPlayer = 0x5000;  // the player record a tied message names

// A game block, a bullet manager and doubles at the routines the requests
// and defeats reach.
class DefeatTest : public ModuleTest {
 protected:
  explicit DefeatTest(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    game_block_ = Alloc(kGameBlockBytes);
    SetWord(sym::GameBlockPointer, game_block_);
    manager_ = Alloc(BulletManager::Size());
    SetWord(sym::BulletManagerPtr, manager_);
    for (CodeSymbol routine :
         {sym::SetRequestWord, sym::ApplyRequestWord, sym::AwardKillScore, sym::SignalOneShotEvent,
          sym::KillAllTasks30, sym::KillAllTasks5, sym::KillAllTasks20, sym::StartTask5, sym::FlagEntriesAndNotify}) {
      RegisterRoutine(ThisImage(), routine);
    }
    // The one-shot table installed and holding every event, none deferred.
    SetWord(sym::OneShotEnabled, 1);
    SetWord(sym::OneShotCount, 64);
    SetWord(sym::OneShotCount, 64);
  }

  void SetMode(uint32_t mode) { Poke<uint32_t>(game_block_ + 84, mode); }
  // A message record: kind, tied word, player.
  uint32_t Message(uint32_t kind, uint32_t tied) {
    const uint32_t m = Alloc(20);
    Poke<uint32_t>(m, kind);
    Poke<uint32_t>(m + 4, tied);
    Poke<uint32_t>(m + 8, kPlayer);
    Poke<uint32_t>(m + 16, 0x99);
    return m;
  }
  int32_t ManagerFlag() { return BulletManager(manager_)->cancel_value; }
  int32_t ManagerValue() { return BulletManager(manager_)->cancel_countdown; }
  void ClearManager() {
    BulletManager(manager_)->cancel_value = 0x7777;
    BulletManager(manager_)->cancel_countdown = 0x7777;
  }
  bool NoEventTouched() {
    for (uint32_t i = 0; i < 128; ++i) {
      if (WordAt(sym::OneShotKeys, i) != 0) return false;
    }
    return CallsOf(sym::SignalOneShotEvent).empty();
  }

  uint32_t game_block_ = 0, manager_ = 0;
};

// ---- The request routines --------------------------------------------------------

struct RequestRoutine {
  const char* name;
  CodeSymbol routine;
  uint32_t value;
  bool cancel_posts;  // a message of kind 2 cancels (else it posts nothing)
};
const RequestRoutine kRequestRoutines[] = {
    {"B", sym::SetRequestWordPairB, 96, true},
    {"pair", sym::SetRequestWordPair, 176, true},
    {"C", sym::SetRequestWordPairC, 304, false},
};

struct RequestCase {
  const char* name;
  uint32_t kind, tied, mode;
  bool manager;
  enum Outcome { kNothing, kCancel, kOrdinary, kThroughRequestWord } outcome;
};
const RequestCase kRequestCases[] = {
    {"a time-out cancels", 2, 5, 1, true, RequestCase::kCancel},
    {"tied, in mode 1", 1, 5, 1, true, RequestCase::kThroughRequestWord},
    {"tied, in mode 0", 1, 5, 0, true, RequestCase::kOrdinary},
    {"untied, in mode 1", 1, 0, 1, true, RequestCase::kOrdinary},
    {"kind 0, untied", 0, 0, 2, true, RequestCase::kOrdinary},
    {"no manager", 1, 0, 0, false, RequestCase::kNothing},
    {"no manager, a time-out", 2, 0, 0, false, RequestCase::kNothing},
};

TEST_F(DefeatTest, EachRequestRoutinePostsWhatItsMessageAsks) {
  for (const RequestRoutine& r : kRequestRoutines) {
    for (const RequestCase& k : kRequestCases) {
      SCOPED_TRACE(std::string(r.name) + ": " + k.name);
      ClearCalls();
      ClearManager();
      SetMode(k.mode);
      SetWord(sym::BulletManagerPtr, k.manager ? manager_ : 0);
      Call(r.routine, Message(k.kind, k.tied));
      RequestCase::Outcome outcome = k.outcome;
      if (outcome == RequestCase::kCancel && !r.cancel_posts) outcome = RequestCase::kNothing;

      const auto through = CallsOf(sym::SetRequestWord);
      const auto applied = CallsOf(sym::ApplyRequestWord);
      switch (outcome) {
        case RequestCase::kNothing:
          EXPECT_TRUE(through.empty());
          EXPECT_TRUE(applied.empty());
          EXPECT_EQ(ManagerValue(), 0x7777);
          break;
        case RequestCase::kThroughRequestWord:
          ASSERT_EQ(through.size(), 1u);
          EXPECT_EQ(through[0].r[0], r.value);
          EXPECT_EQ(through[0].r[1], kPlayer);
          EXPECT_EQ(through[0].r[2], k.tied);
          EXPECT_TRUE(applied.empty());
          EXPECT_EQ(ManagerValue(), 0x7777);
          break;
        case RequestCase::kCancel:
        case RequestCase::kOrdinary: {
          const int32_t flag = outcome == RequestCase::kCancel ? -1 : 1;
          EXPECT_TRUE(through.empty());
          EXPECT_EQ(ManagerValue(), static_cast<int32_t>(r.value));
          EXPECT_EQ(ManagerFlag(), flag);
          ASSERT_EQ(applied.size(), 1u);
          EXPECT_EQ(static_cast<int32_t>(applied[0].r[0]), flag);
          EXPECT_EQ(applied[0].r[1], 0u);
          break;
        }
      }
    }
  }
}

// A row per library: only the first character's normal module has these
// forms; the others keep the base requests, whose ordinary flag is 0.
class RequestLibraryTest : public DefeatTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  RequestLibraryTest() : DefeatTest(*GetParam()) {}
};

TEST_P(RequestLibraryTest, OrdinaryRequestsCarryTheLibrarysFlag) {
  const bool common = GetParam() == &kSelaNormalBuild;
  EXPECT_EQ(Build().unit_defeat == UnitDefeatVersion::kCommon, common);
  for (const RequestRoutine& r : kRequestRoutines) {
    SCOPED_TRACE(r.name);
    ClearManager();
    Call(r.routine, Message(1, 0));
    EXPECT_EQ(ManagerValue(), static_cast<int32_t>(r.value));
    EXPECT_EQ(ManagerFlag(), common ? 1 : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, RequestLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- The single-part three-phase enemy's defeat --------------------------------

// Its work area on the first character's normal module's layout: the phase
// words a word further on than in the base build.
class Type1a10DefeatTest : public DefeatTest {
 protected:
  static constexpr uint32_t kT1 = 9944, kT2 = 9948, kDone = 9980, kRecords = 9992;

  Type1a10DefeatTest() {
    object_ = Alloc(2336);
    work_ = Alloc(kType1a10WorkSize + 4);
    Poke<uint32_t>(object_ + 2304, work_);
    Poke<uint32_t>(work_, object_);
    Poke<uint32_t>(work_ + 24, 0x4400);  // the task manager
    Poke<uint32_t>(work_ + 28, 1);       // mode 1's scores
    Poke<int32_t>(work_ + kT1, 3000);
    Poke<int32_t>(work_ + kT2, 2000);
    Poke<int32_t>(work_ + 9836, 10);  // health
    for (uint32_t i = 0; i < 12; ++i) SetWord(sym::Type1a10KillScores, 1000 + i, i);
    hit_ = Alloc(32);
  }
  uint32_t Record(uint32_t phase) { return work_ + kRecords + 20 * phase; }

  uint32_t object_ = 0, work_ = 0, hit_ = 0;
};

TEST_F(Type1a10DefeatTest, EndsItsPhasesWithTheTwoWordScoreItsRequestsAndNoEvents) {
  struct Case {
    uint32_t end;
    int32_t health;
    uint32_t points;
    CodeSymbol controller;
    bool by_player = false;  // the hit credits a player, at stage 4
  };
  // The player's pick-up total and, from stage 4 on, its lifetime total (+164
  // and +168 of this library's player record) give the bonus.
  const uint32_t player = Alloc(868);
  Poke<uint32_t>(player + 164, 3);
  Poke<uint32_t>(player + 168, 5);
  const Case cases[] = {{1, 3000, 1001, sym::Type1a10ControllerPhaseB},
                        {2, 2000, 1005, sym::Type1a10ControllerPhaseC},
                        {3, 0, 1009, sym::Type1a10ControllerDefeat},
                        {1, 3000, 1001 + 100 * 5, sym::Type1a10ControllerPhaseB, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.end);
    ClearCalls();
    ClearManager();
    SetMode(0);
    Poke<uint32_t>(game_block_ + 88, k.by_player ? 4 : 0);
    Poke<uint32_t>(hit_ + 8, k.by_player ? player : 0);
    Poke<uint32_t>(Record(k.end - 1), 1);  // ended by damage, untied
    Call(sym::HandleUnitDefeatA, k.end, work_, hit_);
    const auto awards = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(awards.size(), 1u);
    EXPECT_EQ(awards[0].r[0], hit_);
    EXPECT_EQ(awards[0].r[1], k.points);
    EXPECT_EQ(Peek<int32_t>(work_ + 9836), k.health);
    EXPECT_EQ(Peek<uint32_t>(work_ + kDone + 4 * (k.end - 1)), 1u);
    EXPECT_EQ(ManagerValue(), 96);
    EXPECT_EQ(ManagerFlag(), 1);
    const auto started = CallsOf(sym::StartTask5);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].r[1], Addr(k.controller));
    EXPECT_TRUE(NoEventTouched());
  }
  EXPECT_EQ(Peek<uint32_t>(work_ + 9888), 1u);  // defeated, in its place
  // The base layout's last ended flag (here the third time limit) is left
  // alone.
  EXPECT_EQ(Peek<uint32_t>(work_ + 9976), 0u);
}

TEST_F(Type1a10DefeatTest, ATiedEndInMode1GoesThroughTheRequestWord) {
  SetMode(1);
  Poke<uint32_t>(Record(0), 1);
  Poke<uint32_t>(Record(0) + 4, 7);
  Poke<uint32_t>(Record(0) + 8, kPlayer);
  ClearManager();
  Call(sym::HandleUnitDefeatA, 1u, work_, hit_);
  const auto through = CallsOf(sym::SetRequestWord);
  ASSERT_EQ(through.size(), 1u);
  EXPECT_EQ(through[0].r[0], 96u);
  EXPECT_EQ(through[0].r[1], kPlayer);
  EXPECT_EQ(through[0].r[2], 7u);
  EXPECT_EQ(ManagerValue(), 0x7777);
}

// ---- Unit C's phase ends by damage -----------------------------------------------

TEST_F(DefeatTest, UnitCsPhaseEndsScoreWithTheTwoWordAwardAndRaiseNoEvent) {
  RegisterRoutine(ThisImage(), sym::RequestAndMarkEntries);
  const uint32_t owner = Alloc(2336);
  const uint32_t work = Alloc(G2AWorkArea::Size());
  Poke<uint32_t>(owner + 2304, work);
  G2AWorkArea& w = *gp<G2AWorkArea>(work);
  w.owner = owner;
  w.unit_task_manager = 0x4400;
  w.unit_mode = 1;
  SetWord(sym::UnitCPhaseScores1, 7000, 1);
  SetWord(sym::UnitCPhaseScores3, 9000, 1);
  const uint32_t kill = Alloc(32);
  SetMode(0);
  for (const uint32_t end : {1u, 3u}) {
    SCOPED_TRACE(end);
    ClearCalls();
    ClearManager();
    w.Tail().phase_results[end - 1].mode = 1;
    Call(sym::HandleUnitDefeatB, end, work, kill);
    const auto awards = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(awards.size(), 1u);
    EXPECT_EQ(awards[0].r[0], kill);
    EXPECT_EQ(awards[0].r[1], end == 1 ? 7000u : 9000u);
    EXPECT_EQ(ManagerValue(), 176);
    EXPECT_EQ(ManagerFlag(), 1);
    EXPECT_TRUE(NoEventTouched());
  }
  EXPECT_EQ(w.defeated.get(), 1);
}

// Unit C's words from its first health threshold on lie 4 bytes further in
// the first character's normal module: a phase end by damage takes the
// health from the threshold there, marks the phase done there and posts
// the phase result record from there, in every library; the orbit pair
// reads its parent's end code at that record.
TEST_P(RequestLibraryTest, UnitCsPhaseWordsLieWhereTheLibraryKeepsThem) {
  const uint32_t shift = GetParam() == &kSelaNormalBuild ? 4 : 0;
  RegisterRoutine(ThisImage(), sym::SetRequestWordPair);
  const uint32_t owner = Alloc(2336);
  const uint32_t work = Alloc(G2AWorkArea::kSize + 4);
  Poke<uint32_t>(owner + 2304, work);
  Poke<uint32_t>(work, owner);
  Poke<uint32_t>(work + 24, 0x4400);  // the task manager
  Poke<int32_t>(work + 15404 + shift, 5000);  // the first threshold
  const uint32_t kill = Alloc(32);
  Call(sym::HandleUnitDefeatB, 1u, work, kill);
  EXPECT_EQ(Peek<int32_t>(work + offsetof(G2AWorkArea, main_part) + offsetof(Type1a3Part, health)), 5000);
  EXPECT_EQ(Peek<uint32_t>(work + 15440 + shift), 1u);  // phase 0 done
  // The fourth character's libraries end the phase with their own routine,
  // which posts the same record through their own request routine, at the
  // request routine's symbol.
  const auto posts = CallsOf(sym::SetRequestWordPair);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].r[0], work + 15452 + shift);
  EXPECT_EQ(Build().orbit_parent_end, 15452 + shift);
  EXPECT_EQ(G2AWorkArea::Size(), 15544 + shift);
}

// ---- The seven-part-slot unit's defeat -------------------------------------------

TEST_F(DefeatTest, TheSlotUnitsDefeatScoresRequestsAndRaisesNoEvent) {
  const uint32_t owner = Alloc(2336);
  const uint32_t work = Alloc(PartSlotUnitWork::Size());
  Poke<uint32_t>(owner + 2304, work);
  const gp<PartSlotUnitWork> w(work);
  w->owner = owner;
  w->mode = 2;
  w->task_manager = 0x4400;
  w->slots[0].health = 5;
  SetWord(sym::PartSlotDefeatScores, 150000, 2);
  const gp<ParentLinkRecord> link = BodyLink(w);
  link->enabled = 1;
  const uint32_t report = Alloc(32);
  SetMode(0);
  Call(sym::HandleUnitDefeatC, work, report);
  const auto awards = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(awards.size(), 1u);
  EXPECT_EQ(awards[0].r[0], report);
  EXPECT_EQ(awards[0].r[1], 150000u);
  EXPECT_EQ(w->defeated.get(), 1u);
  EXPECT_EQ(w->slots[0].health.get(), 0);
  EXPECT_EQ(ManagerValue(), 304);
  EXPECT_EQ(ManagerFlag(), 1);
  EXPECT_EQ(CallsOf(sym::StartTask5).size(), 1u);
  EXPECT_TRUE(NoEventTouched());
}

// ---- The gauged core's defeat and its target link ---------------------------------

// The core on the first character's normal module's layout: the words of
// the deciding hit from +7136 on.
class GaugedCoreDefeatTest : public DefeatTest {
 protected:
  static constexpr uint32_t kKillerInfo = 7136, kKiller = 7140, kShotDown = 7144;

  GaugedCoreDefeatTest() {
    for (CodeSymbol routine : {sym::AddScore, sym::SetObjectTargetTwoWords, sym::SetObjectTarget}) {
      RegisterRoutine(ThisImage(), routine);
    }
    object_ = Alloc(2336);
    work_ = Alloc(GaugedCoreWorkSize());
    Poke<uint32_t>(object_, 1);
    Poke<uint32_t>(object_ + 2304, work_);
    Poke<uint32_t>(object_ + 2312, 112);
    Poke<uint32_t>(work_, object_);
    Poke<uint32_t>(work_ + 28, 0x4400);  // the task manager
    SetWord(sym::CoreScores, 5000, 0);
    player_ = game_block_ + Build().player_block_a;
    Poke<uint32_t>(player_ + 20, 0x21);   // the killer's info
    Poke<uint32_t>(player_ + 168, 0x68);  // its lifetime pick-ups
    Poke<uint32_t>(player_ + 184, 0x84);
    hit_ = Alloc(32);
    Poke<uint32_t>(hit_ + 8, player_);
  }

  uint32_t object_ = 0, work_ = 0, player_ = 0, hit_ = 0;
};

TEST_F(GaugedCoreDefeatTest, ScoresItselfKeepsTheKillersWordsAndPostsItsRequest) {
  struct Case {
    const char* name;
    uint32_t flags;
    bool scores;
    uint32_t points;
  };
  const Case cases[] = {{"a plain hit", 0, true, 5000},
                        {"a weakened hit scores a tenth", 0x20, true, 500},
                        {"a hit that scores nothing", 0x420, false, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ClearCalls();
    ClearManager();
    SetMode(0);
    Poke<uint32_t>(hit_, k.flags);
    Poke<uint32_t>(work_ + kShotDown, kCoreShotDown);
    Call(sym::HandleUnitDefeatD, work_, hit_);
    EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
    const auto scores = CallsOf(sym::AddScore);
    ASSERT_EQ(scores.size(), k.scores ? 1u : 0u);
    if (k.scores) {
      EXPECT_EQ(scores[0].r[0], player_);
      EXPECT_EQ(scores[0].r[1], k.points);
    }
    EXPECT_EQ(Peek<uint32_t>(work_ + kKillerInfo), 0x21u);
    EXPECT_EQ(Peek<uint32_t>(work_ + kKiller), player_);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x68u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x84u);
    // The base layout's killer words are left alone.
    EXPECT_EQ(Peek<uint32_t>(work_ + 7132), 0u);
    EXPECT_EQ(ManagerValue(), 176);
    EXPECT_EQ(ManagerFlag(), 1);
    ASSERT_EQ(CallsOf(sym::StartTask5).size(), 1u);
    EXPECT_TRUE(NoEventTouched());
  }
  // In mode 1 a killer with info goes through the request word.
  ClearCalls();
  ClearManager();
  SetMode(1);
  Call(sym::HandleUnitDefeatD, work_, hit_);
  const auto through = CallsOf(sym::SetRequestWord);
  ASSERT_EQ(through.size(), 1u);
  EXPECT_EQ(through[0].r[0], 176u);
  EXPECT_EQ(through[0].r[1], player_);
  EXPECT_EQ(through[0].r[2], 0x21u);
  EXPECT_EQ(ManagerValue(), 0x7777);
}

TEST_F(GaugedCoreDefeatTest, TheTargetLinkWaitsForTheCoreToBeShotDown) {
  SetWord(sym::LiveCoreWord, 0);
  Call(sym::LinkPrimaryUnitTarget, 0x100u);
  SetWord(sym::LiveCoreWord, object_);
  // The base layout's shot-down word is not the one read.
  Poke<uint32_t>(work_ + 7140, kCoreShotDown);
  Call(sym::LinkPrimaryUnitTarget, 0x100u);
  EXPECT_TRUE(CallsOf(sym::SetObjectTargetTwoWords).empty());
  Poke<uint32_t>(work_ + kKillerInfo, 0x21);
  Poke<uint32_t>(work_ + kKiller, player_);
  Poke<uint32_t>(work_ + kShotDown, kCoreShotDown);
  Call(sym::LinkPrimaryUnitTarget, 0x100u);
  const auto links = CallsOf(sym::SetObjectTargetTwoWords);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].r[0], 0x100u);
  EXPECT_EQ(links[0].r[1], 0x21u);
  EXPECT_EQ(links[0].r[2], player_);
  EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
}

// ---- The orb ring's end burst in the first character's normal module, its hit-and-link step ----

class HitAndLinkTest : public DefeatTest {
 protected:
  static constexpr uint32_t kRecord = 0x7700;  // what the hit step returns

  HitAndLinkTest() {
    RegisterRoutine(ThisImage(), sym::ObjectHitTest, [this](PPCContext& ctx, uint8_t*) {
      const CreationWords& words = *gp<CreationWords>(Addr(sym::CreationWords));
      hit_words.push_back({words.x.get(), words.y.get(), words.number.get(), words.kind.get()});
      ctx.r3 = kRecord;
    });
    RegisterRoutine(ThisImage(), sym::SpawnEffect, [this](PPCContext&, uint8_t*) {
      const CreationWords& words = *gp<CreationWords>(Addr(sym::CreationWords));
      effect_words.push_back({words.x.get(), words.y.get(), words.number.get(), words.kind.get()});
    });
    RegisterRoutine(ThisImage(), sym::SetObjectTargetTwoWords);
    hitter_ = Alloc(2336);
    work_ = Alloc(1608);
    hit_ = Words({work_, hitter_, static_cast<uint32_t>(30 * kUnit), static_cast<uint32_t>(40 * kUnit)});
  }
  struct Spawn {
    int32_t x, y;
    uint32_t number, kind;
    bool operator==(const Spawn&) const = default;
  };
  std::vector<Spawn> hit_words, effect_words;
  uint32_t hitter_ = 0, work_ = 0, hit_ = 0;
};

TEST_F(HitAndLinkTest, HitsAndLinksAsTheUnitAsks) {
  struct Case {
    const char* name;
    int32_t order_172;  // the hitter's draw order override
    uint32_t request, link_word;
    uint32_t value;  // of the hit step
    bool links, effect;
  };
  // The hitter's draw order: +172 + +188 (10 + 5), or +184 + +168 (7 + 100)
  // for a negative override.
  const Case cases[] = {{"no link asked", 10, 0, 0, 17, false, false},
                        {"linked, no link word: the effect", 10, 1, 0, 17, true, true},
                        {"linked with a link word", 10, 1, 9, 17, true, false},
                        {"a negative override", -1, 0, 0, 109, false, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ClearCalls();
    hit_words.clear();
    effect_words.clear();
    Poke<int32_t>(hitter_ + 168, 100);
    Poke<int32_t>(hitter_ + 172, k.order_172);
    Poke<int32_t>(hitter_ + 184, 7);
    Poke<int32_t>(hitter_ + 188, 5);
    Poke<uint32_t>(work_ + 1596, k.request);
    Poke<uint32_t>(work_ + 1600, k.link_word);
    Poke<uint32_t>(work_ + 1604, 3);
    Call(sym::HitAndLinkUnit, hit_);
    ASSERT_EQ(hit_words.size(), 1u);
    EXPECT_EQ(hit_words[0], (Spawn{30 * kUnit, 40 * kUnit, k.value, 1}));
    EXPECT_EQ(CallsOf(sym::ObjectHitTest)[0].r[1], k.value);
    const auto links = CallsOf(sym::SetObjectTargetTwoWords);
    ASSERT_EQ(links.size(), k.links ? 1u : 0u);
    if (k.links) {
      EXPECT_EQ(links[0].r[0], kRecord);
      EXPECT_EQ(links[0].r[1], k.link_word);
      EXPECT_EQ(links[0].r[2], 3u);
    }
    ASSERT_EQ(effect_words.size(), k.effect ? 1u : 0u);
    if (k.effect) {
      EXPECT_EQ(effect_words[0], (Spawn{30 * kUnit, 40 * kUnit, 125, 0}));
      EXPECT_EQ(CallsOf(sym::SpawnEffect)[0].r[1], 125u);
    }
  }
}

}  // namespace
}  // namespace orvane::module
