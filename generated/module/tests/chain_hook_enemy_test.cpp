// The chain-hook enemy's core hit handler, its core and hook bursts, its
// chain drawing and its script hooks, through their entries on synthetic
// guest memory.

#include "generated/module/enemies/chain_hook_enemy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace chain_hook_test {
namespace {

// One pixel in 16.16 fixed point, so 60 * kPx is 0x3C0000. Depths and the pixel numbers in the
// head offset table stay unscaled.
constexpr int32_t kPx = 0x10000;
// Starting random word. The burst tests replay the sequence from this same value with NextSeed, so
// the number and order of draws matter as much as the results.
constexpr uint32_t kSeed = 0x2468ACE1;
// Reinterprets a signed value as a guest word with its bits unchanged: U(-kPx) is 0xFFFF0000.
uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

// Fixture with one enemy in guest memory. The inherited object_ and work_ address the object and
// its private work. Spawner calls are read back with SpawnsOf, logged routines with Logged and
// Count, and both lists grow until a test clears them.
class ChainHookTest : public EnemyTest {
 protected:
  explicit ChainHookTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    // The expected velocities and head positions are computed with GameSine, so the table has to
    // be in place before an entry runs.
    UseGameSineTable();
    SetWord(sym::RandomSeed, kSeed);
    UseSpawnerDoubles({sym::SpawnDelayedEffect, sym::SpawnPooledEffect}, 200);
    // The second argument is how many argument words are kept for a call. The tests compare whole
    // logged vectors, so a different count would break those comparisons.
    Log(sym::AwardKillScore, 3);
    Log(sym::PushSoundCommandC, 4);
    Log(sym::SetObjectTarget, 6);
    Log(sym::SetObjectTargetTwoWords, 3);
    Log(sym::SetRequestWord, 4);
    Log(sym::ApplyRequestWord, 2);
    // The work's first word holds the object's address; BurstCore and DrawChain are called with
    // the work alone.
    Poke<uint32_t>(work_, object_);
    // This value comes back as word 1 of the longer credit call in CoreKillByLibrary.
    Poke<uint32_t>(object_ + 12, 0x51);
    // Effective depth: +172 + +188.
    Poke<int32_t>(object_ + 172, 40);
    // The sum E is 42 here, which gives the later expectations of 45 for core pieces (E + 3) and
    // 43 for chips (E + 1).
    Poke<int32_t>(object_ + 188, 2);
    entry_a_ = NewHitArea(1);
    // Starts at 1 so that a kill, which clears this word, can be told from a hit the core
    // survives.
    Poke<uint32_t>(entry_a_ + 8, 1);
    SetWorkWord(368, entry_a_);
  }

  // A reference into guest memory, so what a test writes is what the entries read, and their
  // writes are visible through it at once.
  ChainHookEnemyWork& Work() { return *gp<ChainHookEnemyWork>(work_); }

  // An attacker whose words +20, +164, +168, +176, +184 and +196 hold
  // 0x1000 plus their offset.
  uint32_t Attacker() {
    const uint32_t k = Alloc(256);
    // Because the value encodes the offset, an expectation shows which word was copied: 0x1014 is
    // +20, 0x10A4 is +164 and 0x10B0 is +176.
    for (uint32_t offset : {20u, 164u, 168u, 176u, 184u, 196u}) Poke<uint32_t>(k + offset, 0x1000 + offset);
    return k;
  }
  // Builds the contact record the handler reads: flags at +0, damage at +4, the dealer's address
  // at +8. A dealer of 0 stands for nobody.
  uint32_t Contact(uint32_t flags, int32_t damage, uint32_t dealer) {
    const uint32_t hit = Alloc(32);
    Poke<uint32_t>(hit, flags);
    Poke<int32_t>(hit + 4, damage);
    Poke<uint32_t>(hit + 8, dealer);
    return hit;
  }
  // Runs the handler on the fixture's object. It returns 0 when the hit destroyed the core and 1
  // otherwise.
  uint32_t OnCoreHit(uint32_t hit) { return Call<uint32_t>(sym::ChainHookEnemy_CoreHitHandler, hit, 0u, object_); }

  // Fills core burst row i: piece kind 30 + i, value 0x70000 + i, offsets
  // (i, -i) pixels, speed 3 + i, direction 16 i, word w = i, chip kind
  // 40 + i, chip pairs `pairs`, mirror word i & 3.
  void CoreRow(uint32_t i, int32_t pairs) {
    // A row is ten words, 40 bytes. Row 4, for example, holds kind 34, offsets (4, -4) pixels,
    // speed 7 and direction 64.
    const uint32_t row = Addr(sym::ChainHookCoreBurstTable) + 40 * i;
    // The signed copy is needed for the negated y offset and the signed multiplication by kPx.
    const int32_t s = static_cast<int32_t>(i);
    const uint32_t words[10] = {30 + i, 0x70000 + i, U(s * kPx), U(-s * kPx), 3 + i,
                                16 * i, i,           40 + i,     U(pairs),    i & 3};
    for (uint32_t k = 0; k < 10; ++k) Poke<uint32_t>(row + 4 * k, words[k]);
  }
  // Fills all 11 rows. With `pairs` at 0 the rows throw no chips, so the pooled spawner's list
  // holds only chips from elsewhere.
  void CoreRows(int32_t pairs) {
    for (uint32_t i = 0; i < 11; ++i) CoreRow(i, pairs);
  }

  uint32_t entry_a_ = 0;
};

// ---- the core hit handler -------------------------------------------------

// A contact without damage changes nothing; a shielded or spent core, or
// damage that leaves hit points, keeps the core but takes the killer; damage
// to exactly 0 or past it destroys it, the surplus going nowhere.
TEST_F(ChainHookTest, CoreHitHandlerCases) {
  // Flag 0x400 alone stops the first row, whose damage is 50, while 0x20 does not prevent a kill.
  // Hit points are not clamped: 10 less 50 leaves -40.
  const struct {
    const char* name;
    uint32_t flags;
    int32_t hit_points, shield, damage;
    bool killer;
    uint32_t result;
    int32_t hit_points_after;
    bool destroyed, killer_taken;
  } rows[] = {
      {"no damage", 0x400, 100, 0, 50, true, 1, 100, false, false},
      {"shielded", 0, 100, 16, 50, true, 1, 100, false, true},
      {"spent", 0, 0, 0, 50, true, 1, 0, false, true},
      {"one left", 0, 51, 0, 50, true, 1, 1, false, true},
      {"exactly 0", 0, 50, 0, 50, true, 0, 0, true, true},
      {"surplus", 0x20, 10, 0, 50, true, 0, -40, true, true},
      {"no killer", 0, 10, 0, 50, false, 0, -40, true, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The lists outlive a row; without clearing, the second kill would count two scores and 22
    // pieces.
    log_.clear();
    effect_spawns_.clear();
    ChainHookEnemyWork& w = Work();
    w.core_hit_points = r.hit_points;
    w.core_shield = r.shield;
    // A marker for the body's hit points. It must survive the surplus rows, which shows that the
    // extra 40 points are not passed on to the body.
    w.body_hit_points = 0xF100;
    w.second_form = 0;
    w.cover_close_request = 0;
    // Markers no attacker produces, so an untouched killer can be told from one overwritten with
    // 0.
    w.killer_word = 0xDEAD;
    w.killer = 0xBEEF;
    // Set again because a destroying row before this one has cleared it.
    Poke<uint32_t>(entry_a_ + 8, 1);
    const uint32_t k = r.killer ? Attacker() : 0;
    const uint32_t hit = Contact(r.flags, r.damage, k);

    EXPECT_EQ(OnCoreHit(hit), r.result);
    EXPECT_EQ(w.core_hit_points, r.hit_points_after);
    EXPECT_EQ(w.body_hit_points, 0xF100);
    if (r.killer_taken) {
      // Without a dealer the killer's words become 0 instead of keeping the markers: the handler
      // overwrites them even when nobody can be credited.
      EXPECT_EQ(w.killer_word, k ? 0x1014u : 0u);
      EXPECT_EQ(w.killer, k);
      // The object keeps two more of the attacker's words, here those at +164 and +176. Other
      // libraries take them from other offsets, which CoreKillByLibrary covers.
      EXPECT_EQ(Peek<uint32_t>(object_ + 2328), k ? 0x10A4u : 0u);
      EXPECT_EQ(Peek<uint32_t>(object_ + 2332), k ? 0x10B0u : 0u);
    } else {
      EXPECT_EQ(w.killer_word, 0xDEADu);
      EXPECT_EQ(w.killer, 0xBEEFu);
    }
    EXPECT_EQ(w.second_form, r.destroyed ? 1u : 0u);
    EXPECT_EQ(w.cover_close_request, r.destroyed ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(entry_a_ + 8), r.destroyed ? 0u : 1u);
    EXPECT_EQ(Count(sym::AwardKillScore), r.destroyed ? 1u : 0u);
    // One delayed piece for each of the 11 rows of the core burst table.
    EXPECT_EQ(SpawnsOf(sym::SpawnDelayedEffect).size(), r.destroyed ? 11u : 0u);
    if (r.destroyed) {
      // The core burst credits every piece to the killer, or to nobody.
      const auto credits = Logged(sym::SetObjectTarget);
      ASSERT_EQ(credits.size(), 11u);
      EXPECT_EQ(credits[0][2], k ? 0x1014u : 0u);
      EXPECT_EQ(credits[0][3], k);
    }
  }
}

// The core's burst in order: the score, the close request, two sounds, the
// burst at the core with depth E + 3 and the debris tag, the effect
// pattern, five chips at the anchor (parameters set before the last).
TEST_F(ChainHookTest, CoreDestructionSteps) {
  ChainHookEnemyWork& w = Work();
  CoreRows(0);
  w.core_hit_points = 5;
  // Core and anchor lie at different points, so the positions below reveal which of the two a
  // spawn was measured from.
  w.core_x = 60 * kPx;
  w.core_y = 90 * kPx;
  w.anchor_x = 64 * kPx;
  w.anchor_y = 70 * kPx;
  w.debris_tag = 3;
  // Entry 6 of the address table. The request must carry both this index and the address found
  // under it.
  SetWord(sym::EffectPatternAddresses, 0xABCD0000, 6);
  const uint32_t k = Attacker();
  const uint32_t hit = Contact(0, 5, k);
  DirtyStack();

  ASSERT_EQ(OnCoreHit(hit), 0u);
  ASSERT_EQ(Count(sym::AwardKillScore), 1u);
  EXPECT_EQ(Logged(sym::AwardKillScore)[0], (std::vector<uint32_t>{object_, hit, 23450}));
  // Comparing the whole list fixes the order of the two sounds and rules out a third.
  EXPECT_EQ(Logged(sym::PushSoundCommandC), (std::vector<std::vector<uint32_t>>{{5, 91, 60, 33}, {6, 102, 60, 50}}));
  // log_ keeps calls to different routines in one sequence, which is how the score is shown to
  // come before the first sound.
  EXPECT_EQ(log_[0].routine, Addr(sym::AwardKillScore));
  EXPECT_EQ(log_[1].routine, Addr(sym::PushSoundCommandC));

  const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
  ASSERT_EQ(pieces.size(), 11u);
  // Row 2 has offsets (2, -2), so from the core at (60, 90) the piece lands at (62, 88).
  EXPECT_EQ(pieces[2].x, 62 * kPx);
  EXPECT_EQ(pieces[2].y, 88 * kPx);
  EXPECT_EQ(pieces[2].depth, 45);
  // Record word +144 carries the work's debris tag.
  EXPECT_EQ(Peek<int32_t>(pieces[2].record + 144), 3);

  const uint32_t request = Addr(sym::EffectPatternRequest);
  EXPECT_EQ(Peek<uint32_t>(request), 6u);
  EXPECT_EQ(Peek<uint32_t>(request + 4), 0u);
  EXPECT_EQ(Peek<uint32_t>(request + 16), 0xABCD0000u);

  const auto chips = SpawnsOf(sym::SpawnPooledEffect);
  // The table's rows were filled without chip pairs, so these five come from the handler itself.
  ASSERT_EQ(chips.size(), 5u);
  const uint32_t kinds[] = {1, 1, 0, 0, 0};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(chips[i].kind, kinds[i]);
    EXPECT_EQ(chips[i].depth, 43);
    EXPECT_EQ(chips[i].x, 64 * kPx);
    EXPECT_EQ(chips[i].y, 70 * kPx);
  }
  // The last chip finds the parameters set: B 0, A E + 1.
  EXPECT_EQ(chips[4].kind_word, 0u);
  EXPECT_EQ(chips[4].number_word, 43u);
  EXPECT_TRUE(Logged(sym::SetRequestWord).empty());
}

// ---- per-library kills ----------------------------------------------------

class ChainHookBuildTest : public ChainHookTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is a static member in GoogleTest, so it can be called here before the
  // WithParamInterface base has been constructed.
  ChainHookBuildTest() : ChainHookTest(*GetParam()) {}
};

// The killer's words each library keeps, its score and credit calls, and
// the request word of the libraries that send one: the killer's with a
// chain word in a mode above 0, else a plain cancel of 64 frames.
TEST_P(ChainHookBuildTest, CoreKillByLibrary) {
  const BuildDescriptor& b = *GetParam();
  CoreRows(0);
  // Stands in for the bullet manager that the cancel path reaches through BulletManagerPtr; its
  // two cancel fields are checked below.
  const uint32_t manager = Alloc(BulletManager::Size());
  SetWord(sym::BulletManagerPtr, manager);
  // The second and third rows fail one condition each: mode 0 with a chain word, and mode 2
  // without one. Both must fall back to the plain cancel.
  const struct {
    uint32_t mode;
    bool chain;
    bool killer_request;
  } rows[] = {{1, true, true}, {0, true, false}, {2, false, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << "/" << r.chain);
    log_.clear();
    SetMode(r.mode);
    ChainHookEnemyWork& w = Work();
    // Refilling the hit points is enough for another kill; second_form and the close request are
    // left as the previous row set them.
    w.core_hit_points = 1;
    const BulletManager m(manager);
    // 0 and 7 differ from the 64 and 0 a cancel writes, so a write and its absence both show.
    m->cancel_countdown = 0;
    m->cancel_value = 7;
    const uint32_t k = Attacker();
    if (!r.chain) Poke<uint32_t>(k + 20, 0);
    const uint32_t hit = Contact(0, 1, k);
    ASSERT_EQ(OnCoreHit(hit), 0u);

    // hit_source_words holds byte offsets into the attacker. They must be among those Attacker
    // fills, or the sum would not match.
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1000u + b.hit_source_words.b);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x1000u + b.hit_source_words.c);
    const uint32_t chain_word = r.chain ? 0x1014u : 0u;
    // These libraries leave the object out of the score call. The log still keeps three words, so
    // only the two that are passed get compared.
    if (b.short_kill_calls) {
      const auto score = Logged(sym::AwardKillScore)[0];
      EXPECT_EQ(score[0], hit);
      EXPECT_EQ(score[1], 23450u);
      ASSERT_EQ(Count(sym::SetObjectTargetTwoWords), 11u);
      EXPECT_EQ(Logged(sym::SetObjectTargetTwoWords)[0][1], chain_word);
      EXPECT_EQ(Logged(sym::SetObjectTargetTwoWords)[0][2], k);
      EXPECT_EQ(Count(sym::SetObjectTarget), 0u);
    } else {
      EXPECT_EQ(Logged(sym::AwardKillScore)[0], (std::vector<uint32_t>{object_, hit, 23450}));
      ASSERT_EQ(Count(sym::SetObjectTarget), 11u);
      const auto credit = Logged(sym::SetObjectTarget)[0];
      EXPECT_EQ(credit[1], 0x51u);
      EXPECT_EQ(credit[2], chain_word);
      EXPECT_EQ(credit[3], k);
      EXPECT_EQ(credit[4], 0x1000u + b.hit_source_words.b);
      EXPECT_EQ(credit[5], 0x1000u + b.hit_source_words.c);
    }

    // A library without the core request does neither: no request word is sent and the manager's
    // fields keep 0 and 7.
    const bool requests = b.chain_hook_core_request;
    const bool killer_request = requests && r.killer_request;
    const bool cancel = requests && !r.killer_request;
    ASSERT_EQ(Count(sym::SetRequestWord), killer_request ? 1u : 0u);
    if (killer_request) {
      EXPECT_EQ(Logged(sym::SetRequestWord)[0],
                (std::vector<uint32_t>{64, k, 0x1014, 0x1000u + b.hit_source_words.c}));
    }
    EXPECT_EQ(m->cancel_countdown, cancel ? 64 : 0);
    EXPECT_EQ(m->cancel_value, cancel ? 0 : 7);
    ASSERT_EQ(Count(sym::ApplyRequestWord), cancel ? 1u : 0u);
    if (cancel) {
      EXPECT_EQ(Logged(sym::ApplyRequestWord)[0], (std::vector<uint32_t>{0, 0}));
    }
  }
}

// ---- the bursts -----------------------------------------------------------

// Each core burst row's piece and chips; a full pool writes nothing but
// steps the seed all the same.
TEST_F(ChainHookTest, BurstCoreRows) {
  // The second pass repeats everything with full spawners. Calls, arguments and random draws must
  // match the first pass; only the record checks are dropped.
  for (bool full : {false, true}) {
    SCOPED_TRACE(full);
    effect_spawns_.clear();
    log_.clear();
    spawners_full_ = full;
    CoreRows(0);
    // Overwrites row 4 after the general fill, so it alone throws chips: three pairs, six chips.
    CoreRow(4, 3);
    // The first pass has moved the seed on, and the replay below starts from kSeed.
    SetWord(sym::RandomSeed, kSeed);
    ChainHookEnemyWork& w = Work();
    w.killer_word = 0x1014;
    w.killer = 0x7000;
    const uint32_t pair = Alloc(8);
    Poke<int32_t>(pair, 100 * kPx);
    Poke<int32_t>(pair + 4, -20 * kPx);
    Call(sym::ChainHookEnemy_BurstCore, work_, pair, 50u, 9u);

    uint32_t seed = kSeed;
    const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
    const auto chips = SpawnsOf(sym::SpawnPooledEffect);
    ASSERT_EQ(pieces.size(), 11u);
    ASSERT_EQ(chips.size(), 6u);
    // The credit call is made for all 11 pieces even when the pool is full.
    EXPECT_EQ(Count(sym::SetObjectTarget), 11u);
    for (uint32_t i = 0; i < 11; ++i) {
      SCOPED_TRACE(i);
      const auto& p = pieces[i];
      const int32_t s = static_cast<int32_t>(i);
      EXPECT_EQ(p.kind, 30 + i);
      EXPECT_EQ(p.depth, 50);
      EXPECT_EQ(p.x, (100 + s) * kPx);
      EXPECT_EQ(p.y, (-20 - s) * kPx);
      EXPECT_EQ(p.number_word, 50u);
      EXPECT_EQ(p.kind_word, 30 + i);
      seed = NextSeed(seed);
      // The first draw of a row turns its direction by -8 to 8, so row 4's 64 becomes 56 to 72.
      // Row 0 can go negative, hence the U() around it below.
      const int32_t direction = 16 * s + static_cast<int32_t>((seed >> 16) % 17) - 8;
      seed = NextSeed(seed);
      // The second draw is made for every row although only its lowest bit is used.
      const uint32_t h = seed >> 16;
      if (!full) {
        const int32_t speed = 3 + s;
        EXPECT_EQ(Peek<int32_t>(p.record + 108), direction);
        EXPECT_EQ(Peek<int32_t>(p.record + 104), speed);
        EXPECT_EQ(Peek<int32_t>(p.record + 36), GameSine(U(direction)) * speed);
        // A full turn has 512 steps, so adding 128 turns the sine into the cosine.
        EXPECT_EQ(Peek<int32_t>(p.record + 40), GameSine(U(direction) + 128) * speed);
        EXPECT_EQ(Peek<uint32_t>(p.record + 148), i & 3);
        EXPECT_EQ(Peek<int32_t>(p.record + 144), 9);
        EXPECT_EQ(Peek<int32_t>(p.record + 140), 112);
        // The row's word plus a random 0 or 1, doubled: row 4 gives 8 or 10.
        EXPECT_EQ(Peek<uint32_t>(p.record + 112), 2 * (i + (h & 1)));
        EXPECT_EQ(Peek<uint32_t>(p.record + 100), i);
      }
      // Row 4's chips draw their random numbers before row 5 starts, so the replay has to step the
      // seed at this point in the loop.
      if (i == 4) {
        for (const auto& chip : chips) {
          EXPECT_EQ(chip.kind, 44u);
          EXPECT_EQ(chip.depth, 51);
          EXPECT_EQ(chip.number_word, 51u);
          EXPECT_EQ(chip.kind_word, 44u);
          EXPECT_EQ(chip.x, 104 * kPx);
          // One draw per chip, made even when there is no record to receive it.
          seed = NextSeed(seed);
          if (!full) {
            const uint16_t life = Peek<uint16_t>(chip.record + 26);
            // Gives 8 to 88.
            EXPECT_EQ(life, (seed >> 16) % 81 + 8);
          }
        }
      }
    }
    // 22 draws for the rows and 6 for the chips, 28 in all. A missing or extra draw would show
    // here even if no record was written.
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  }
}

// Each hook burst row's piece, its spark near the hook and its chips; a
// full pool leaves the seed's order as it is.
TEST_F(ChainHookTest, BurstHookRows) {
  for (bool full : {false, true}) {
    SCOPED_TRACE(full);
    effect_spawns_.clear();
    spawners_full_ = full;
    const uint32_t table = Addr(sym::ChainHookHookBurstTable);
    for (uint32_t i = 0; i < 7; ++i) {
      const int32_t s = static_cast<int32_t>(i);
      // Nine words, 36 bytes a row. Word 4 is the speed, word 6 returns at record +112, word 7 is
      // the chip kind and word 8 the chip count, a plain number here and not pairs.
      const uint32_t words[9] = {20 + i, 0x30000 + i, U(-s * kPx), U(2 * s * kPx),  5,
                                 i,      7 + i,       60 + i,      i == 2 ? 2u : 0u};
      for (uint32_t k = 0; k < 9; ++k) Poke<uint32_t>(table + 36 * i + 4 * k, words[k]);
    }
    SetWord(sym::RandomSeed, kSeed);
    const uint32_t pair = Alloc(8);
    Poke<int32_t>(pair, 30 * kPx);
    Poke<int32_t>(pair + 4, 40 * kPx);
    // This entry gets no work, only the position and depth. Its pieces hold 0 at +144, where core
    // pieces hold the debris tag.
    Call(sym::ChainHookEnemy_BurstHook, pair, 20u);

    const auto records = SpawnsOf(sym::SpawnDelayedEffect);
    const auto chips = SpawnsOf(sym::SpawnPooledEffect);
    // Piece and spark alternate, two records for each of 7 rows: row 3's piece is record 6 and its
    // spark record 7.
    ASSERT_EQ(records.size(), 14u);
    ASSERT_EQ(chips.size(), 2u);
    uint32_t seed = kSeed;
    for (uint32_t i = 0; i < 7; ++i) {
      SCOPED_TRACE(i);
      const int32_t s = static_cast<int32_t>(i);
      const auto& piece = records[2 * i];
      const auto& spark = records[2 * i + 1];
      EXPECT_EQ(piece.kind, 20 + i);
      EXPECT_EQ(piece.depth, 20);
      EXPECT_EQ(piece.x, (30 - s) * kPx);
      EXPECT_EQ(piece.y, (40 + 2 * s) * kPx);
      seed = NextSeed(seed);
      // Four draws follow in a fixed order: direction, spark x, spark y, spark heading. Swapping
      // two of them would change all the values after the swap.
      const int32_t direction = 8 * s + static_cast<int32_t>((seed >> 16) % 17) - 8;
      seed = NextSeed(seed);
      // Gives -4 to 4 pixels around the hook's own position; the row's offset is not added to the
      // spark.
      const int32_t dx = static_cast<int32_t>((seed >> 16) % 9) - 4;
      seed = NextSeed(seed);
      const int32_t dy = static_cast<int32_t>((seed >> 16) % 9) - 4;
      seed = NextSeed(seed);
      // The mask keeps one full turn of 512 steps, so the spark may fly any way.
      const uint32_t way = (seed >> 16) & 511;
      EXPECT_EQ(spark.kind, 11u);
      EXPECT_EQ(spark.depth, 21);
      EXPECT_EQ(spark.kind_word, 11u);
      EXPECT_EQ(spark.number_word, 21u);
      EXPECT_EQ(spark.x, (30 + dx) * kPx);
      EXPECT_EQ(spark.y, (40 + dy) * kPx);
      // Placed after the four draws, so the replayed seed stays in step in the full pass too.
      if (full) continue;
      EXPECT_EQ(Peek<int32_t>(piece.record + 108), direction);
      EXPECT_EQ(Peek<int32_t>(piece.record + 36), GameSine(U(direction)) * 5);
      EXPECT_EQ(Peek<uint32_t>(piece.record + 100), i);
      EXPECT_EQ(Peek<int32_t>(piece.record + 144), 0);
      EXPECT_EQ(Peek<int32_t>(piece.record + 140), 112);
      EXPECT_EQ(Peek<int32_t>(piece.record + 112), 7 + s);
      EXPECT_EQ(Peek<uint32_t>(spark.record + 100), 4u);
      EXPECT_EQ(Peek<uint32_t>(spark.record + 108), way);
      EXPECT_EQ(Peek<int32_t>(spark.record + 104), 32);
      EXPECT_EQ(Peek<int32_t>(spark.record + 36), GameSine(way) * 32);
      EXPECT_EQ(Peek<int32_t>(spark.record + 40), GameSine(way + 128) * 32);
      EXPECT_EQ(Peek<int32_t>(spark.record + 140), 80);
    }
    // Four draws for each of 7 rows, 28 in all; unlike the core's chips, these take none.
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    for (const auto& chip : chips) {
      EXPECT_EQ(chip.kind, 62u);
      EXPECT_EQ(chip.depth, 20);
      EXPECT_EQ(chip.number_word, 20u);
      // Only row 2 throws chips, and they start at its offset position: 30 - 2 = 28 and 40 + 4 =
      // 44.
      EXPECT_EQ(chip.x, 28 * kPx);
      EXPECT_EQ(chip.y, 44 * kPx);
    }
  }
}

// ---- the chain drawing ----------------------------------------------------

class ChainDrawTest : public ChainHookTest {
 protected:
  // Gives head frame f the signed byte pair (f + 1, -f - 2), for example (6, -7) for frame 5. The
  // pairs all differ, so a wrong frame or swapped axes would move the head.
  explicit ChainDrawTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ChainHookTest(build) {
    const uint32_t offsets = Addr(sym::ChainHookHeadOffsets);
    for (uint32_t f = 0; f < 17; ++f) {
      Poke<int8_t>(offsets + 2 * f, static_cast<int8_t>(f + 1));
      Poke<int8_t>(offsets + 2 * f + 1, static_cast<int8_t>(-static_cast<int32_t>(f) - 2));
    }
    ChainHookEnemyWork& w = Work();
    w.body_tint = kChainHookNormalTint;
    // The middle of the aim range: frame 0, not mirrored.
    w.hook_aim = 256;
  }
  // Writes whole pixel points into slot 0 of the links in order. The draw tests pass four, the
  // control points of the chain's curve.
  void Links(std::initializer_list<ChainHookPoint> pairs) {
    uint32_t i = 0;
    for (const ChainHookPoint& p : pairs) {
      Work().link[i].pair[0].x = p.x.get();
      Work().link[i].pair[0].y = p.y.get();
      ++i;
    }
  }
  void DrawChain(int32_t depth) { Call(sym::ChainHookEnemy_DrawChain, work_, depth); }
};

// Stores the numbers as given. The tests use it for whole pixel links and for 16.16 expected
// points alike.
ChainHookPoint Pt(int32_t x, int32_t y) {
  ChainHookPoint p;
  p.x = x;
  p.y = y;
  return p;
}

// One link's point is link 0's pair; nine run along the curve, the last
// (a = 127) stopping short of link 3. x may lie up to 128 pixels left of
// the field; the y sum is shifted without its sign, so a pair above the
// field wraps far below it.
TEST_F(ChainDrawTest, SegmentPoints) {
  // With nine segments, segment k sits at a = 127 * k / 8 rounded down. Only link 3 is off zero in
  // that row, so its cubic weight stands alone: k = 1 gives a = 15, and 15^3 * 100 * 65536 / 128^3
  // is 10546 after truncation.
  const struct {
    const char* name;
    uint32_t n;
    std::vector<ChainHookPoint> links;
    std::vector<ChainHookPoint> points;  // 16.16, before the segments' offsets
  } rows[] = {
      {"one", 1, {Pt(30, 50), Pt(100, 100), Pt(0, 0), Pt(7, 7)}, {Pt(30 * kPx, 50 * kPx)}},
      {"nine",
       9,
       {Pt(0, 0), Pt(0, 0), Pt(0, 0), Pt(100, 100)},
       {Pt(0, 0), Pt(10546, 10546), Pt(93096, 93096), Pt(324446, 324446), Pt(781396, 781396), Pt(1540746, 1540746),
        Pt(2679296, 2679296), Pt(4273846, 4273846), Pt(6401196, 6401196)}},
      {"left of the field", 1, {Pt(-50, 10), Pt(-50, 10), Pt(-50, 10), Pt(-50, 10)}, {Pt(-50 * kPx, 10 * kPx)}},
      {"above the field", 1, {Pt(10, -3), Pt(10, -3), Pt(10, -3), Pt(10, -3)}, {Pt(10 * kPx, 0x07FD0000)}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    drawn_.clear();
    ChainHookEnemyWork& w = Work();
    w.hook_segment_count = r.n;
    Links({r.links[0], r.links[1], r.links[2], r.links[3]});
    for (uint32_t k = 0; k < 9; ++k) {
      // Without swing the y value is the bare curve point.
      w.hook_segment[k].swing = 0;
      w.hook_segment[k].loose = 0;
    }
    DrawChain(10);
    for (uint32_t k = 0; k < r.n; ++k) {
      SCOPED_TRACE(k);
      // Segments are shifted 2 pixels to the right of the curve.
      EXPECT_EQ(w.hook_segment[k].x, r.points[k].x + 2 * kPx);
      // For y = -3 the sum is -3 * 2^21, or 0xFFA00000. Shifted right by 5 with zeros coming in,
      // it becomes 0x07FD0000, far below the field.
      EXPECT_EQ(w.hook_segment[k].y, r.points[k].y);
    }
    EXPECT_EQ(DrawnWithIds(15719, 1).size(), r.n);
  }
}

// Each segment's swing divided by 28 - 2k (toward zero), its shadow up and
// to the right of it, its sprite graded from 0x404040 with the normal tint
// and in the body's tint otherwise; loose segments are placed but not
// drawn; a failed draw flags nothing.
TEST_F(ChainDrawTest, SegmentSprites) {
  const struct {
    uint32_t tint;
    bool loose_3;
    bool draw_fails;
  } rows[] = {{kChainHookNormalTint, false, false}, {0x00FF1010, true, false}, {kChainHookNormalTint, false, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.tint << r.loose_3 << r.draw_fails);
    drawn_.clear();
    draw_fails_ = r.draw_fails;
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    ChainHookEnemyWork& w = Work();
    w.body_tint = r.tint;
    // Leaves out the head and its plate, so the tally at the end counts segments alone.
    w.hook_burst = 1;
    w.hook_segment_count = 9;
    // Four equal links put all segments at one curve point; what differs between them then comes
    // from their index.
    Links({Pt(20, 30), Pt(20, 30), Pt(20, 30), Pt(20, 30)});
    for (uint32_t k = 0; k < 9; ++k) {
      // The extra 5 leaves a remainder, which makes the rounding direction visible.
      w.hook_segment[k].swing = -(29 * kPx + 5);
      w.hook_segment[k].loose = r.loose_3 && k == 3 ? 1 : 0;
    }
    DrawChain(100);
    const auto shadows = DrawnWithIds(15721, 1);
    const auto segments = DrawnWithIds(15719, 1);
    const size_t drawn = r.loose_3 ? 8 : 9;
    ASSERT_EQ(shadows.size(), drawn);
    ASSERT_EQ(segments.size(), drawn);
    size_t i = 0;
    for (int32_t k = 0; k < 9; ++k) {
      SCOPED_TRACE(k);
      const ChainHookHookSegment& s = w.hook_segment[k];
      EXPECT_EQ(s.x, 22 * kPx);
      // For k = 0, 1900549 / 28 is 67876.75 and the swing moves the segment up by 67876; rounding
      // down would give 67877. The divisor falls to 12 at k = 8, so the tip swings furthest.
      EXPECT_EQ(s.y, 30 * kPx - (29 * kPx + 5) / (28 - 2 * k));
      // A loose segment has its position checked but no sprite, so i must not advance; from here
      // on it lags one behind k.
      if (r.loose_3 && k == 3) continue;
      // The shadow drifts away along the chain: none at k = 0, 6 pixels right and 22 up at k = 2.
      EXPECT_EQ(shadows[i].x, s.x + 3 * kPx * k);
      EXPECT_EQ(shadows[i].y, s.y - 11 * kPx * k);
      // One layer below its own segment, which is the layer of the segment before it.
      EXPECT_EQ(shadows[i].layer, U(99 + k));
      EXPECT_EQ(segments[i].x, s.x);
      EXPECT_EQ(segments[i].y, s.y);
      EXPECT_EQ(segments[i].layer, U(100 + k));
      if (!r.draw_fails) {
        EXPECT_EQ(Colour(shadows[i]), 0xC0C0C0u);
        EXPECT_EQ(Header(shadows[i]), kEntryHeader | 0x2060000u);
        // Runs from 0x404040 at k = 0 to 0x808080 at k = 8.
        const uint32_t grade = U(8 * k + 64) * 0x010101u;
        EXPECT_EQ(Colour(segments[i]), r.tint == kChainHookNormalTint ? grade : r.tint);
        EXPECT_EQ(Header(segments[i]), kEntryHeader);
      }
      ++i;
    }
    // Nine and not eighteen for a full chain: the segments are tallied, their shadows are not.
    EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), r.draw_fails ? 0u : drawn);
  }
  draw_fails_ = false;
}

// The hook head by its aim: clamped to 128..384, mirrored past 256 with
// its x offset negated and 4 pixels taken off; its four ghosts and plate
// 24 pixels right and 88 up; none of them once the hook has burst. With
// no segments the head keeps the chain's depth.
TEST_F(ChainDrawTest, HookHead) {
  // The frame is the clamped aim's distance from 256 divided by 8: aim 300 gives 44 / 8 = 5, and
  // both limits give 16.
  const struct {
    uint32_t aim;
    uint32_t t, frame;
    bool flip;
    uint32_t segments;
    uint32_t burst;
  } rows[] = {
      {100, 128, 16, false, 9, 0}, {300, 300, 5, true, 9, 0}, {256, 256, 0, false, 0, 0},
      {500, 384, 16, true, 9, 0},  {300, 300, 5, true, 9, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.aim << "/" << r.burst);
    drawn_.clear();
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    ChainHookEnemyWork& w = Work();
    w.hook_aim = r.aim;
    w.hook_burst = r.burst;
    w.hook_segment_count = r.segments;
    w.hook_x = 80 * kPx;
    w.hook_y = 200 * kPx;
    w.body_tint = 0x00C0C000;
    // The head hangs lower by this offset, whose odd 7 is dropped: 200 + 8 gives the 208 pixels
    // expected below.
    w.segment[16].slot[0].y_offset = -(8 * kPx + 7);
    DrawChain(30);

    const auto heads = DrawnWithIds(15697, 17);
    const auto plates = DrawnWithIds(15802, 1);
    if (r.burst != 0) {
      EXPECT_TRUE(heads.empty());
      EXPECT_TRUE(plates.empty());
      continue;
    }
    const int32_t dx = static_cast<int32_t>(r.frame) + 1;
    const int32_t dy = -static_cast<int32_t>(r.frame) - 2;
    const int32_t x = 82 * kPx + GameSine(r.t) * 256;
    const int32_t y = 208 * kPx + GameSine(r.t + 128) * 256;
    // Frame 5 mirrored goes 6 + 4 = 10 pixels left; frame 16 unmirrored goes 17 right.
    const int32_t hx = r.flip ? x - dx * kPx - 4 * kPx : x + dx * kPx;
    const int32_t hy = y + dy * kPx - kPx;
    // The head lies one layer above the last segment: 39 with nine of them.
    const uint32_t depth = 30 + r.segments;
    const uint32_t mirror = r.flip ? 1u << 26 : 0u;
    // Four ghosts and the head share one sprite number and are drawn in that order, so the head is
    // entry 4.
    ASSERT_EQ(heads.size(), 5u);
    ASSERT_EQ(plates.size(), 1u);
    for (int32_t k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(heads[k].id, 15697 + r.frame);
      // The ghosts step towards the head: 24 right and 88 up for the first, 21 right and 85 up for
      // the last.
      EXPECT_EQ(heads[k].x, hx + (24 - k) * kPx);
      EXPECT_EQ(heads[k].y, hy + (k - 88) * kPx);
      EXPECT_EQ(heads[k].layer, depth - 1);
      EXPECT_EQ(Colour(heads[k]), 0u);
      EXPECT_EQ(Header(heads[k]), kEntryHeader | 0x2230000u | U(24 + 8 * k) << 8 | mirror);
    }
    EXPECT_EQ(plates[0].x, hx + 24 * kPx);
    EXPECT_EQ(plates[0].y, hy - 88 * kPx);
    EXPECT_EQ(plates[0].layer, depth - 1);
    // The plate's header has no mirror bit even when the head is flipped.
    EXPECT_EQ(Header(plates[0]), kEntryHeader | 0x2060000u);
    EXPECT_EQ(Colour(plates[0]), kEntryColour);
    const DrawnSprite& head = heads[4];
    EXPECT_EQ(head.x, hx);
    EXPECT_EQ(head.y, hy);
    EXPECT_EQ(head.layer, depth);
    EXPECT_EQ(Colour(head), 0x00C0C000u);
    EXPECT_EQ(Header(head), kEntryHeader | mirror);
    // The head, its ghosts and the plate make six sprites, of which five are tallied; the nine
    // segments add to that, their shadows do not.
    EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 5u + (r.segments ? 9u : 0u));
  }
}

class ChainDrawBuildTest : public ChainDrawTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ChainDrawBuildTest() : ChainDrawTest(*GetParam()) {}
};

// Each library's shadow, segment, head and plate sprites.
TEST_P(ChainDrawBuildTest, SpritesByLibrary) {
  // One shift applies to all the chain's sprite numbers in a library.
  const int32_t shift = LibrarySpriteShift(*GetParam());
  Work().hook_segment_count = 1;
  DrawChain(10);
  std::vector<uint32_t> ids;
  for (const DrawnSprite& s : drawn_) ids.push_back(s.id);
  const uint32_t d = U(shift);
  // The whole list is compared, so it also fixes the draw order: shadow, segment, four ghosts,
  // plate, head.
  EXPECT_EQ(ids, (std::vector<uint32_t>{15721 + d, 15719 + d, 15697 + d, 15697 + d, 15697 + d, 15697 + d, 15802 + d,
                                        15697 + d}));
}

// Without these two lines the TEST_P bodies would run for no library.
INSTANTIATE_TEST_SUITE_P(Libraries, ChainHookBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);
INSTANTIATE_TEST_SUITE_P(Libraries, ChainDrawBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- the script hooks -----------------------------------------------------

TEST_F(ChainHookTest, ScriptHooks) {
  ChainHookEnemyWork& w = Work();
  // Starting values other than 6 and 0, so that the writes by the hooks below can be seen.
  w.hook_mode = 3;
  w.hook_speed_row = 5;
  Call(sym::ChainHookEnemy_SetHookMode6, object_);
  EXPECT_EQ(w.hook_mode, 6u);
  // Sending the hook also returns the mode from 6 to 0 and the speed row from 5 to 0. The negative
  // x checks that the target keeps its sign.
  Call(sym::ChainHookEnemy_SendHook, object_, U(-12 * kPx), U(150 * kPx), 9u);
  EXPECT_EQ(w.hook_target_x, -12 * kPx);
  EXPECT_EQ(w.hook_target_y, 150 * kPx);
  EXPECT_EQ(w.hook_speed, 9);
  EXPECT_EQ(w.hook_speed_row, 0u);
  EXPECT_EQ(w.hook_mode, 0u);
  Call(sym::ChainHookEnemy_RequestCoverClose, object_);
  EXPECT_EQ(w.cover_close_request, 1u);
  Call(sym::ChainHookEnemy_OpenCover, object_);
  EXPECT_EQ(w.cover_state, 1u);
}

}  // namespace
}  // namespace chain_hook_test
}  // namespace orvane::module
