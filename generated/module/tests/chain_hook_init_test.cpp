// The chain-hook enemy's init by game mode and player-state byte (and
// without room), its body hit handler and the body's destruction, and its
// drawing, through their entries on synthetic guest memory.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/enemies/chain_hook_enemy.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/scripted_unit_fixture.h"

namespace orvane::module {
namespace chain_hook_init_test {
namespace {

constexpr int32_t kPx = 0x10000;
constexpr uint32_t kSeed = 0x2468ACE1;
uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

class ChainHookInitTest : public ScriptedDoublesTest {
 protected:
  explicit ChainHookInitTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ScriptedDoublesTest(build, 200) {
    SetWord(sym::RandomSeed, kSeed);
    Poke<int32_t>(object_ + 32, 100 * kPx);
    Poke<int32_t>(object_ + 36, 40 * kPx);
    Poke<int32_t>(object_ + 100, 3);
    Poke<int32_t>(object_ + 172, -1);
    Poke<int32_t>(object_ + 176, -1);
    Poke<int32_t>(object_ + 180, -1);
    // The hit list hands out entries until its countdown runs out.
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      const bool full = entries_left_ == 0;
      if (entries_left_ > 0) --entries_left_;
      const uint32_t entry = full ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
      entries_.push_back(entry);
      c.r3 = entry;
    });
    Log(sym::ChainHookEnemy_DefaultsSetup, 1);
    Log(sym::ChainHookEnemy_AnimEvent, 5);
    Log(sym::EnlistObject, 1);
    Log(sym::PushSoundCommandC, 4);
    Log(sym::AwardKillScore, 3);
    Log(sym::SetVelocityFromAngle, 3);
    Log(sym::SpawnItem, 3);
    Log(sym::SetObjectTarget, 6);
    Log(sym::SetObjectTargetTwoWords, 3);
    RegisterRoutine(ThisImage(), sym::AddObjectOverlay, [this](PPCContext& c, uint8_t*) {
      std::vector<uint32_t> block;
      for (uint32_t k = 0; k < 7; ++k) block.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r4) + 4 * k));
      overlays_.push_back(block);
      c.r3 = 40 + static_cast<uint32_t>(overlays_.size());
    });
    // The mounts' offsets: mount i at (10 i, -5 i) pixels from the body.
    for (uint32_t i = 0; i < 4; ++i) {
      SetWord(sym::ChainHookMountOffsets, U(10 * static_cast<int32_t>(i) * kPx), 2 * i);
      SetWord(sym::ChainHookMountOffsets, U(-5 * static_cast<int32_t>(i) * kPx), 2 * i + 1);
    }
  }

  ChainHookEnemyWork& Work() { return *gp<ChainHookEnemyWork>(work_); }
  void RunInit(uint32_t mode, bool state) {
    SetMode(mode, state);
    Call(sym::InitLargeEnemy, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  uint32_t Box(uint32_t entry, uint32_t k) {
    uint32_t part = Peek<uint32_t>(entry + 28);
    for (uint32_t i = 0; i < k; ++i) part = Peek<uint32_t>(part);
    return part + 24;
  }

  int entries_left_ = -1;  // below 0: never full
  std::vector<uint32_t> entries_;
  std::vector<std::vector<uint32_t>> overlays_;
};

// ---- init ------------------------------------------------------------------

// The mode's alternate motion, the hit points, the head box's width, the
// hold-fire word and the values that depend on the player-state byte; mode
// 2 draws the volleys' aim-step sign from the seed; modes of 3 and more
// write none of it.
TEST_F(ChainHookInitTest, InitByModeAndPlayerState) {
  const uint32_t motions[] = {Addr(sym::ChainHookEnemy_AttackMode0), Addr(sym::ChainHookEnemy_AttackMode1),
                              Addr(sym::ChainHookEnemy_AttackMode2)};
  const struct {
    uint32_t mode;
    bool state;
    int32_t hook_gun_burst, volley_rest, volley_length, gun_b_burst, gun_a_burst, volley_tick;
    int32_t body, core, reach;
  } rows[] = {
      {0, false, 64, 32, 2, 1, 2, 8, 61696, 24832, 40}, {0, true, 64, 32, 2, 2, 4, 8, 61696, 24832, 40},
      {1, false, 16, 47, 2, 4, 1, 3, 61696, 24832, 40}, {1, true, 16, 32, 5, 4, 1, 3, 61696, 24832, 40},
      {2, false, 8, 32, 6, 2, 1, 1, 51200, 26624, 70},  {2, true, 16, 32, 12, 4, 1, 1, 51200, 26624, 70},
      {3, true, 0, 0, 0, 0, 0, 0, 61696, 24832, 40},
  };
  for (const auto& r : rows) {
    for (uint32_t seed : {kSeed, 3u}) {  // the next seed's bit 16 clear, then set
      SCOPED_TRACE(testing::Message() << r.mode << "/" << r.state << "/" << seed);
      FreeHeaps();
      entries_.clear();
      SetWord(sym::RandomSeed, seed);
      SetWord(sym::HoldFireWordB, 7);
      Poke<uint32_t>(object_ + 72, 0xABCD);
      RunInit(r.mode, r.state);
      ChainHookEnemyWork& w = Work();
      EXPECT_EQ(w.hook_gun_burst_size, r.hook_gun_burst);
      EXPECT_EQ(w.volley_rest, r.volley_rest);
      EXPECT_EQ(w.volley_length, r.volley_length);
      EXPECT_EQ(w.gun_b_burst_size, r.gun_b_burst);
      EXPECT_EQ(w.gun_a_burst_size, r.gun_a_burst);
      EXPECT_EQ(w.volley_tick_interval, r.volley_tick);
      EXPECT_EQ(w.body_hit_points, r.body);
      EXPECT_EQ(w.body_start_hit_points, r.body);
      EXPECT_EQ(w.body_full_hit_points, r.body);
      EXPECT_EQ(w.core_hit_points, r.core);
      EXPECT_EQ(Peek<int32_t>(Box(entries_[0], 0) + 8), r.reach);
      EXPECT_EQ(Peek<int32_t>(Box(entries_[0], 0) + 12), r.reach);
      EXPECT_EQ(Peek<int32_t>(Box(entries_[0], 0) + 16), 32);
      const bool moded = r.mode < 3;
      EXPECT_EQ(Peek<uint32_t>(object_ + 72), moded ? motions[r.mode] : 0xABCDu);
      EXPECT_EQ(WordAt(sym::HoldFireWordB), moded ? 1u : 7u);
      const uint32_t next = Steps(seed, 1);
      const int32_t step = r.mode == 2 ? ((next & 0x10000) != 0 ? -1 : 1) : 0;
      EXPECT_EQ(w.volley_aim_step, step);
      EXPECT_EQ(WordAt(sym::RandomSeed), r.mode == 2 ? next : seed);
    }
  }
}

// The work area, both hit entries and their boxes, the body's starting
// words, the mounts from their offsets, the history, the phases, the script
// started before the side parts and the routine slots.
TEST_F(ChainHookInitTest, InitSetsUpTheBody) {
  // The script's first step sets the body's direction, which the mounts
  // start aimed along.
  RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext& c, uint8_t*) {
    Poke<uint32_t>(Peek<uint32_t>(object_ + 2304) + 16, 77);
    c.r3 = 1;
  });
  RunInit(1, true);
  ChainHookEnemyWork& w = Work();
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), Addr(sym::InitLargeEnemy));  // the work area's tag
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 4484u);
  EXPECT_EQ(w.owner, object_);
  EXPECT_EQ(w.anchor_x, 100 * kPx);
  EXPECT_EQ(w.anchor_y, 40 * kPx);

  ASSERT_EQ(entries_.size(), 2u);
  const uint32_t a = entries_[0], b = entries_[1];
  EXPECT_EQ(w.hit_entry_a, a);
  EXPECT_EQ(w.hit_entry_b, b);
  const struct {
    uint32_t entry, handler;
  } entries[] = {{a, Addr(sym::ChainHookEnemy_CoreHitHandler)}, {b, Addr(sym::HitLargeEnemyCore)}};
  for (const auto& e : entries) {
    EXPECT_EQ(Peek<uint32_t>(e.entry + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(e.entry + 32), e.handler);
    EXPECT_EQ(Peek<uint32_t>(e.entry + 36), object_);
  }
  const struct {
    uint32_t box;
    int32_t extents[4];
    uint32_t y_offset, follows;
  } boxes[] = {
      {Box(a, 0), {40, 40, 32, 32}, 0, work_ + 3640},
      {Box(b, 0), {100, 100, 128, 32}, 0x140000, work_ + 4},
      {Box(b, 1), {60, 60, 64, 24}, 0xFFEC0000, work_ + 4},
  };
  for (const auto& x : boxes) {
    SCOPED_TRACE(x.box);
    EXPECT_EQ(Peek<uint32_t>(x.box), 1u);
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<int32_t>(x.box + 8 + 4 * k), x.extents[k]);
    EXPECT_EQ(Peek<uint32_t>(x.box + 32), x.y_offset);
    EXPECT_EQ(Peek<uint32_t>(x.box + 36), x.follows);
  }

  EXPECT_EQ(Peek<int32_t>(object_ + 168), 130);
  EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(sym::ChainHookEnemy_AnimEvent));
  EXPECT_EQ(Peek<uint32_t>(object_ + 96), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 80), 0u);
  EXPECT_EQ(w.gun_aim_interval, 1);
  EXPECT_EQ(w.cover_timer, 1);
  EXPECT_EQ(w.cover_step_interval, 1);
  EXPECT_EQ(w.cover_angle, 256u);
  EXPECT_EQ(w.core_x, 100 * kPx);
  EXPECT_EQ(w.core_y, 40 * kPx);
  EXPECT_EQ(w.debris_tag, 2);
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const int32_t s = static_cast<int32_t>(i);
    EXPECT_EQ(w.mount[i].x, (100 + 10 * s) * kPx);
    EXPECT_EQ(w.mount[i].y, (40 - 5 * s) * kPx);
    EXPECT_EQ(w.mount[i].aim, 77u);
    EXPECT_EQ(w.mount[i].aim_timer, 1);
  }
  EXPECT_EQ(w.hook_direction, 256u);
  EXPECT_EQ(w.hook_aim, 256u);
  EXPECT_EQ(w.hook_x, 100 * kPx);
  EXPECT_EQ(w.hook_y, 172 * kPx);
  EXPECT_EQ(w.hook_mode, 6u);
  EXPECT_EQ(w.history[0].x, 100 * kPx);
  EXPECT_EQ(w.history[101].y, 40 * kPx);
  const uint32_t phases[17] = {476, 432, 388, 344, 300, 0, 304, 208, 308, 312, 256, 302, 212, 210, 305, 212, 652};
  for (uint32_t k = 0; k < 17; ++k) EXPECT_EQ(w.segment[k].slot[0].phase, phases[k]) << k;
  EXPECT_EQ(w.segment[3].slot[1].phase, 0u);
  for (uint32_t k = 0; k < 9; ++k) EXPECT_EQ(w.hook_segment[k].phase, 212 + 44 * k) << k;

  // The script's one step comes before the side parts, which are handed the
  // object.
  const auto calls = CallsOf(sym::ScriptInterpreter);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].r[0], object_);
  EXPECT_EQ(Logged(sym::ChainHookEnemy_DefaultsSetup), (std::vector<std::vector<uint32_t>>{{object_}}));
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::ChainHookEnemy_Update));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::DrawLargeEnemy));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::ChainHookEnemy_MessageHandler));
  EXPECT_TRUE(Logged(sym::EnlistObject).empty());
}

// Without room in the heap, or without either hit entry, the object is
// enlisted and the init goes no further: no script step, no slot, and an
// entry already taken is handed back switched off.
TEST_F(ChainHookInitTest, InitWithoutRoomLeaves) {
  const struct {
    const char* name;
    bool heap_full;
    int entries;
  } rows[] = {{"heap full", true, -1}, {"no entry A", false, 0}, {"no entry B", false, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    FreeHeaps();
    log_.clear();
    entries_.clear();
    ClearCalls();
    if (r.heap_full) std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
    entries_left_ = r.entries;
    Poke<uint32_t>(object_ + 64, 0x1234);
    RunInit(1, true);
    entries_left_ = -1;
    EXPECT_EQ(Logged(sym::EnlistObject), (std::vector<std::vector<uint32_t>>{{object_}}));
    EXPECT_TRUE(CallsOf(sym::ScriptInterpreter).empty());
    EXPECT_TRUE(Logged(sym::ChainHookEnemy_DefaultsSetup).empty());
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0x1234u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
    EXPECT_EQ(entries_.size(), r.heap_full ? 0u : static_cast<size_t>(r.entries + 1));
    if (r.entries == 1) {
      const uint32_t a = entries_[0];
      EXPECT_EQ(Peek<uint32_t>(a + 8), 0u);
      EXPECT_EQ(WordAt(sym::HitRemovalCount), 1u);
      EXPECT_EQ(WordAt(sym::HitRemovalQueue), a);
    }
  }
}

// ---- body hit handler ------------------------------------------------------

class ChainHookBodyHitTest : public ChainHookInitTest {
 protected:
  explicit ChainHookBodyHitTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ChainHookInitTest(build) {
    RunInit(0, true);
    ClearCalls();
    log_.clear();
    effect_spawns_.clear();
    Work().second_form = 1;
  }
  uint32_t OnBodyHit(uint32_t hit) { return Call<uint32_t>(sym::HitLargeEnemyCore, hit, 0u, object_); }
  uint32_t Contact(uint32_t flags, int32_t damage, uint32_t attacker) {
    const uint32_t hit = Hit(damage, attacker);
    Poke<uint32_t>(hit, flags);
    return hit;
  }
};

// No damage changes nothing, not even the attacker words; in the first
// form, shielded or spent the body keeps its hit points but takes the
// attacker; damage to exactly 0 or past it destroys it.
TEST_F(ChainHookBodyHitTest, HitCases) {
  const struct {
    const char* name;
    uint32_t flags, second_form;
    int32_t hit_points, shield, damage;
    bool attacker;
    uint32_t result;
    int32_t after;
  } rows[] = {
      {"no damage", 0x400, 1, 100, 0, 50, true, 1, 100}, {"first form", 0, 0, 100, 0, 50, true, 1, 100},
      {"shielded", 0, 1, 100, 3, 50, true, 1, 100},      {"spent", 0, 1, 0, 0, 50, true, 1, 0},
      {"one left", 0, 1, 51, 0, 50, true, 1, 1},         {"exactly 0", 0, 1, 50, 0, 50, true, 0, 0},
      {"no attacker", 0, 1, 10, 0, 50, false, 0, -40},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    log_.clear();
    effect_spawns_.clear();
    ChainHookEnemyWork& w = Work();
    w.body_hit_points = r.hit_points;
    w.core_shield = r.shield;
    w.second_form = r.second_form;
    w.body_down = 0;
    w.killer_word = 0xDEAD;
    w.killer = 0xBEEF;
    Poke<uint32_t>(w.hit_entry_b + 8, 1);
    const uint32_t attacker = r.attacker ? NumberedAttacker() : 0;

    EXPECT_EQ(OnBodyHit(Contact(r.flags, r.damage, attacker)), r.result);
    EXPECT_EQ(w.body_hit_points, r.after);
    const bool taken = r.flags == 0;
    EXPECT_EQ(w.killer, taken ? attacker : 0xBEEFu);
    EXPECT_EQ(w.killer_word, taken ? (attacker ? 0x1014u : 0u) : 0xDEADu);
    if (taken) {
      EXPECT_EQ(Peek<uint32_t>(object_ + 2328), attacker ? 0x10A4u : 0u);
      EXPECT_EQ(Peek<uint32_t>(object_ + 2332), attacker ? 0x10B0u : 0u);
    }
    const bool destroyed = r.result == 0;
    EXPECT_EQ(w.body_down, destroyed ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(w.hit_entry_b + 8), destroyed ? 0u : 1u);
    EXPECT_EQ(Count(sym::AwardKillScore), destroyed ? 1u : 0u);
  }
}

// The destruction in order: the hold-fire word, four sounds, the score, the
// body entry off; per mount a piece on the debris layer, a thrown piece
// (its direction drawn whether or not it was made) and four chips; four
// wreck overlays (x drawn before y); the core burst at the core; the effect
// pattern; five chips at the anchor; the director's kind-2 record with the
// player-state byte clear. Full pools skip only the records' words.
TEST_F(ChainHookBodyHitTest, Destruction) {
  for (bool full : {false, true}) {
    for (bool state : {false, true}) {
      SCOPED_TRACE(testing::Message() << full << "/" << state);
      log_.clear();
      effect_spawns_.clear();
      overlays_.clear();
      ChainHookEnemyWork& w = Work();
      w.body_hit_points = 5;
      w.body_down = 0;
      w.death_state = 0;
      w.debris_tag = 2;
      w.core_x = 60 * kPx;
      w.core_y = 90 * kPx;
      Poke<int32_t>(object_ + 168, 130);
      Poke<int32_t>(object_ + 184, 4);
      Poke<int32_t>(object_ + 172, 20);
      Poke<int32_t>(object_ + 188, 3);  // the layer value: 23
      Poke<uint8_t>(game_block_ + 144, state ? 1 : 0);
      SetWord(sym::HoldFireWordB, 1);
      SetWord(sym::EffectPatternAddresses, 0xABCD0000, 6);
      SetWord(sym::RandomSeed, kSeed);
      spawners_full_ = full;
      const uint32_t hit = Contact(0, 5, 0);
      DirtyStack();

      ASSERT_EQ(OnBodyHit(hit), 0u);
      spawners_full_ = false;
      EXPECT_EQ(WordAt(sym::HoldFireWordB), 0u);
      EXPECT_EQ(
          Logged(sym::PushSoundCommandC),
          (std::vector<std::vector<uint32_t>>{{5, 96, 70, 37}, {6, 100, 110, 50}, {5, 91, 60, 33}, {6, 102, 60, 50}}));
      EXPECT_EQ(Logged(sym::AwardKillScore), (std::vector<std::vector<uint32_t>>{{object_, hit, 58450}}));
      EXPECT_EQ(log_[4].routine, Addr(sym::AwardKillScore));

      uint32_t seed = kSeed;
      const auto velocities = Logged(sym::SetVelocityFromAngle);
      const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
      ASSERT_EQ(velocities.size(), 4u);
      ASSERT_GE(pieces.size(), 8u);
      for (uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& mount = pieces[2 * i];
        const auto& thrown = pieces[2 * i + 1];
        EXPECT_EQ(mount.kind, 1u);
        EXPECT_EQ(thrown.kind, 7u);
        EXPECT_EQ(mount.depth, 26);
        EXPECT_EQ(thrown.x, w.mount[i].x);
        EXPECT_EQ(thrown.y, w.mount[i].y);
        EXPECT_EQ(mount.kind_word, 0u);
        EXPECT_EQ(velocities[i], (std::vector<uint32_t>{thrown.record, 16, 8 * EnemyTest::Draw(seed, 63)}));
        if (full) continue;
        EXPECT_EQ(Peek<int32_t>(mount.record + 140), 112);
        EXPECT_EQ(Peek<int32_t>(mount.record + 100), 2);
        EXPECT_EQ(Peek<int32_t>(mount.record + 144), 2);
        EXPECT_EQ(Peek<int32_t>(thrown.record + 144), 1);
        EXPECT_EQ(Peek<int32_t>(thrown.record + 112), 2);
        EXPECT_EQ(Peek<int32_t>(thrown.record + 140), 112);
        EXPECT_EQ(Peek<int32_t>(thrown.record + 100), 2);
      }
      const auto chips = SpawnsOf(sym::SpawnPooledEffect);
      ASSERT_GE(chips.size(), 16u);
      EXPECT_EQ(chips[0].depth, 24);
      EXPECT_EQ(chips[0].number_word, 24u);
      EXPECT_EQ(chips[15].x, w.mount[3].x);

      ASSERT_EQ(overlays_.size(), 4u);
      const int32_t bases[4][2] = {{-40, 64}, {40, 64}, {-32, -4}, {32, -4}};
      const int32_t signs[4] = {1, -1, 1, -1};
      for (uint32_t n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        const int32_t rx = static_cast<int32_t>(EnemyTest::Draw(seed, 4));
        const int32_t ry = static_cast<int32_t>(EnemyTest::Draw(seed, 8));
        EXPECT_EQ(overlays_[n],
                  (std::vector<uint32_t>{0, 0, 0, work_ + 4380 + 8 * n, U((bases[n][0] + signs[n] * rx) * kPx),
                                         U((bases[n][1] + ry) * kPx), 135}));
      }
      EXPECT_EQ(w.part_link, 44u);
      EXPECT_EQ(w.death_state, 1);

      // The core burst's pieces start at the core, on layer value + 3.
      ASSERT_EQ(pieces.size(), 8u + 11u);
      EXPECT_EQ(pieces[8].x, 60 * kPx);
      EXPECT_EQ(pieces[8].depth, 26);
      const uint32_t request = Addr(sym::EffectPatternRequest);
      EXPECT_EQ(Peek<uint32_t>(request), 6u);
      EXPECT_EQ(Peek<uint32_t>(request + 16), 0xABCD0000u);

      ASSERT_EQ(chips.size(), 16u + 5u);
      const uint32_t kinds[5] = {1, 1, 0, 0, 0};
      for (uint32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(chips[16 + k].kind, kinds[k]);
        EXPECT_EQ(chips[16 + k].x, w.anchor_x);
        EXPECT_EQ(chips[16 + k].y, w.anchor_y);
        EXPECT_EQ(chips[16 + k].depth, 24);
      }
      EXPECT_EQ(chips[20].kind_word, 0u);
      EXPECT_EQ(chips[20].number_word, 24u);
      const std::vector<std::vector<uint32_t>> director = {{2, U(w.anchor_x), U(w.anchor_y)}};
      EXPECT_EQ(Logged(sym::SpawnItem), state ? std::vector<std::vector<uint32_t>>{} : director);
      // The burst draws two values per row after the mounts and overlays.
      EXPECT_EQ(WordAt(sym::RandomSeed), Steps(seed, 22));
    }
  }
}

class ChainHookBodyHitBuildTest : public ChainHookBodyHitTest,
                                  public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ChainHookBodyHitBuildTest() : ChainHookBodyHitTest(*GetParam()) {}
};

// The attacker's words each library keeps in the record, and its form of
// the score call.
TEST_P(ChainHookBodyHitBuildTest, BodyKillByLibrary) {
  const BuildDescriptor& b = *GetParam();
  Work().body_hit_points = 1;
  const uint32_t hit = Contact(0, 1, NumberedAttacker());
  ASSERT_EQ(OnBodyHit(hit), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1000u + b.hit_source_words.b);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x1000u + b.hit_source_words.c);
  const std::vector<uint32_t> score =
      b.short_kill_calls ? std::vector<uint32_t>{hit, 58450, 0} : std::vector<uint32_t>{object_, hit, 58450};
  ASSERT_EQ(Count(sym::AwardKillScore), 1u);
  const auto logged = Logged(sym::AwardKillScore)[0];
  for (size_t k = 0; k < (b.short_kill_calls ? 2u : 3u); ++k) EXPECT_EQ(logged[k], score[k]) << k;
}

INSTANTIATE_TEST_SUITE_P(Libraries, ChainHookBodyHitBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- drawing ---------------------------------------------------------------

class ChainHookDrawTest : public ChainHookInitTest {
 protected:
  explicit ChainHookDrawTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ChainHookInitTest(build) {
    RunInit(0, true);
    ChainHookEnemyWork& w = Work();
    w.hook_burst = 1;  // the chain and the hook draw nothing
    w.body_tint = 0x112233;
    w.core_tint = 0x445566;
    Poke<int32_t>(object_ + 168, 130);
    Poke<int32_t>(object_ + 184, 4);
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& c, uint8_t*) {
      angle_points_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), static_cast<uint32_t>(c.r5),
                               static_cast<uint32_t>(c.r6)});
      c.r3 = angle_;
    });
  }
  void Draw() {
    drawn_.clear();
    angle_points_.clear();
    Call(sym::DrawLargeEnemy, object_);
  }
  // Slot n's offsets, given at ten times their value.
  void SetJoint(uint32_t n, int32_t x, int32_t y) {
    ChainHookSegmentSlot& s = Work().segment[n / 6].slot[n % 6];
    s.x_offset = 10 * x;
    s.y_offset = 10 * y;
  }
  std::vector<uint32_t> Ids() {
    std::vector<uint32_t> ids;
    for (const DrawnSprite& s : drawn_) ids.push_back(s.id);
    return ids;
  }
  bool Mirrored(const DrawnSprite& s) { return (Header(s) & 0x4000000) != 0; }

  uint32_t angle_ = 256;
  std::vector<std::vector<uint32_t>> angle_points_;
};

class ChainHookDrawBuildTest : public ChainHookDrawTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ChainHookDrawBuildTest() : ChainHookDrawTest(*GetParam()) {}
};

// Alive, destroyed and with the upper body hidden: which sprites in which
// order, the same in every library.
TEST_P(ChainHookDrawBuildTest, SpritesByState) {
  const std::vector<uint32_t> shadow = {15803};
  const std::vector<uint32_t> lower_alive = {15718, 15718, 15717, 15717, 15716, 15716, 15642, 15642, 15715, 15715,
                                             15720, 15714, 15720, 15714, 15695, 15695, 15694, 15694, 15692, 15692};
  const std::vector<uint32_t> lower_wreck = {15717, 15717, 15716, 15716, 15715, 15715, 15720, 15714,
                                             15720, 15714, 15696, 15696, 15694, 15694, 15693, 15693};
  const std::vector<uint32_t> upper = {15691, 15691, 15658, 15658, 15658, 15560, 15560, 15601, 15601};
  const std::vector<uint32_t> mounts = {15307, 15307, 15307, 15307};
  const auto join = [](std::initializer_list<const std::vector<uint32_t>*> parts) {
    std::vector<uint32_t> out;
    for (const auto* p : parts) out.insert(out.end(), p->begin(), p->end());
    return out;
  };
  const struct {
    const char* name;
    uint32_t down, wreck;
    std::vector<uint32_t> ids;
  } rows[] = {
      {"alive", 0, 0, join({&shadow, &lower_alive, &upper, &mounts})},
      {"destroyed", 1, 0, join({&shadow, &lower_wreck, &upper})},
      {"upper body hidden", 1, 1, join({&shadow, &lower_wreck})},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Work().body_down = r.down;
    Work().wreck = r.wreck;
    Draw();
    EXPECT_EQ(Ids(), r.ids);
    EXPECT_EQ(angle_points_.size(), r.wreck ? 0u : 3u);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, ChainHookDrawBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// Paired parts on their slots, the mirrored one with the slot's x negated;
// the cannons add their frame and its offsets; colour A on the body, B (or
// the damageable grey) on the upper body; the shadow is flagged and
// counted, one layer below.
TEST_F(ChainHookDrawTest, PairedPartsAndColours) {
  ChainHookEnemyWork& w = Work();
  w.anchor_x = 100 * kPx;
  w.anchor_y = 50 * kPx;
  SetJoint(84, 3 * kPx, 5 * kPx);
  SetJoint(85, 7 * kPx, -2 * kPx);
  SetJoint(66, 1 * kPx, 2 * kPx);
  SetJoint(67, -4 * kPx, 6 * kPx);
  w.cannon_frame_a = 2;
  w.cannon_frame_b = 5;
  SetWord(sym::ChainHookCannonOffsets, 0x0AFE0000, 1);  // frame 2: (10, -2)
  SetWord(sym::ChainHookCannonOffsets, 0x0000F103, 2);  // frame 5: (241, 3)
  for (uint32_t second_form : {0u, 1u}) {
    SCOPED_TRACE(second_form);
    w.second_form = second_form;
    SetWord(sym::FrameTallies, 0, 9);
    Draw();
    ASSERT_GE(drawn_.size(), 9u);
    EXPECT_EQ(drawn_[0].x, 126 * kPx);
    EXPECT_EQ(drawn_[0].y, 50 * kPx - 88 * kPx);
    EXPECT_EQ(drawn_[0].layer, 133u);
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x2060000u);
    EXPECT_EQ(WordAt(sym::FrameTallies, 9), 1u);

    const struct {
      size_t index;
      uint32_t id;
      int32_t x, y;
      bool mirrored;
    } parts[] = {
        {1, 15718, 102 + 3 - 28, 50 + 5 - 28, false},
        {2, 15718, 102 - 7 + 24, 50 - 2 - 28, true},
        {7, 15642 + 2, 102 + 1 + 10 - 36, 50 + 2 - 2 - 24, false},
        {8, 15642 + 5, 102 + 4 + 32 - 241, 50 + 6 + 3 - 24, true},
    };
    for (const auto& p : parts) {
      SCOPED_TRACE(p.index);
      const DrawnSprite& s = drawn_[p.index];
      EXPECT_EQ(s.id, p.id);
      EXPECT_EQ(s.x, p.x * kPx);
      EXPECT_EQ(s.y, p.y * kPx);
      EXPECT_EQ(s.layer, 134u);
      EXPECT_EQ(Mirrored(s), p.mirrored);
      EXPECT_EQ(Colour(s), 0x112233u);
    }
    const auto upper = DrawnWithIds(15691, 1);
    ASSERT_EQ(upper.size(), 2u);
    EXPECT_EQ(Colour(upper[0]), second_form ? 0x404040u : 0x445566u);
    EXPECT_TRUE(Mirrored(upper[1]));
  }
}

// The turning parts' frame and mirroring by angle: 256 is the unmirrored
// frame 0, 257 mirrored and 4 pixels left, 0 and 511 the ends of the table.
TEST_F(ChainHookDrawTest, TurningPartsByAngle) {
  ChainHookEnemyWork& w = Work();
  w.anchor_x = 100 * kPx;
  w.anchor_y = 50 * kPx;
  SetJoint(18, 2 * kPx, 3 * kPx);
  SetJoint(35, 4 * kPx, 8 * kPx);   // divided by 40: (1, 2)
  SetJoint(33, 2 * kPx, -2 * kPx);  // divided by 20: (1, -1)
  SetJoint(31, 5 * kPx, 6 * kPx);
  const struct {
    uint32_t angle, frame;
    bool mirrored;
    int32_t shift;
  } rows[] = {{256, 0, false, 0}, {257, 0, true, -4}, {0, 128, false, 0}, {511, 127, true, -4}, {300, 22, true, -4}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.angle);
    angle_ = r.angle;
    SetWord(sym::ChainHookArmOffsets, 0, r.frame / 2);
    Poke<uint16_t>(Addr(sym::ChainHookArmOffsets) + 2 * r.frame, 0x06FB);  // (6, -5)
    Draw();
    // The three parts follow the two upper-body halves.
    size_t first = 0;
    while (first < drawn_.size() && drawn_[first].id != 15691) ++first;
    ASSERT_LE(first + 5, drawn_.size());
    const std::vector<DrawnSprite> parts(drawn_.begin() + static_cast<std::ptrdiff_t>(first) + 2,
                                         drawn_.begin() + static_cast<std::ptrdiff_t>(first) + 5);
    const int32_t s = r.mirrored ? -1 : 1;
    EXPECT_EQ(parts[0].id, 15658 + r.frame);
    EXPECT_EQ(Mirrored(parts[0]), r.mirrored);
    EXPECT_EQ(parts[0].x, (102 + 6 * s + 2 + 1 + r.shift) * kPx);
    EXPECT_EQ(parts[0].y, (50 - 5 - 60 + 3 + 2) * kPx);
    EXPECT_EQ(parts[1].x, (102 + 6 * s + 0 + 1 + r.shift) * kPx);
    EXPECT_EQ(parts[2].x, (102 + 6 * s + 0 + 5 + r.shift) * kPx);
    EXPECT_EQ(parts[2].y, (50 - 5 - 88 + 0 + 6) * kPx);
    EXPECT_EQ(Colour(parts[1]), 0x445566u);
  }
  // The three angles: from the two points below the top slot toward it,
  // then from the first part's hanging point toward the third's; the angle
  // routine takes the point looked toward first.
  ASSERT_EQ(angle_points_.size(), 3u);
  EXPECT_EQ(angle_points_[0], (std::vector<uint32_t>{U(103 * kPx), U(-25 * kPx), U(102 * kPx), U(20 * kPx)}));
  EXPECT_EQ(angle_points_[1], (std::vector<uint32_t>{U(103 * kPx), U(-25 * kPx), U(102 * kPx), U(6 * kPx)}));
  EXPECT_EQ(angle_points_[2], (std::vector<uint32_t>{U(107 * kPx), U(-32 * kPx), U(103 * kPx), U(-8 * kPx)}));
}

// The cover and crown: open, one sprite on a circle of 32 pixels about slot
// 30 turned by the cover's angle; otherwise two mirrored halves by the
// cover's step. Hit entry A's box moves to the cover, and stays where it
// was while the upper body is hidden.
TEST_F(ChainHookDrawTest, CoverAndHeadBox) {
  ChainHookEnemyWork& w = Work();
  UseGameSineTable();
  w.anchor_x = 100 * kPx;
  w.anchor_y = 200 * kPx;
  SetJoint(0, 4 * kPx, -6 * kPx);
  SetJoint(30, 1 * kPx, 2 * kPx);
  w.cover_step = 3;
  // Entry n of the cover's offsets (20, -10), of the crown's (0xF0, 0x05).
  for (uint32_t n : {3u, 8u + 32u}) {
    Poke<uint16_t>(Addr(sym::ChainHookHeadSpriteOffsets) + 2 * n, 0x14F6);
    Poke<uint16_t>(Addr(sym::ChainHookCrownOffsets) + 2 * n, 0xF005);
  }
  const struct {
    const char* name;
    uint32_t state, angle;
  } rows[] = {{"closed", 0, 192}, {"open", 3, 192}, {"open, mirrored", 3, 320}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    w.cover_state = r.state;
    w.cover_angle = r.angle;
    Draw();
    const auto cover = DrawnWithIds(15560, 41);
    const auto crown = DrawnWithIds(15601, 41);
    const int32_t hx = 102 + 4, hy = 200 - 6;
    if (r.state == 3) {
      // 192 and 320: frame 32 + 8, the second mirrored and 4 pixels left.
      const bool mirrored = r.angle > 256;
      const int32_t sign = mirrored ? -1 : 1, shift = mirrored ? -4 : 0;
      ASSERT_EQ(cover.size(), 1u);
      EXPECT_EQ(cover[0].id, 15560u + 40);
      EXPECT_EQ(Mirrored(cover[0]), mirrored);
      const int32_t ox = GameSine(r.angle) * 512, oy = (GameSine(r.angle + 128) + 0x1000) * 512;
      EXPECT_EQ(cover[0].x, (hx + 1 + sign * (20 - 16) + shift) * kPx + ox);
      EXPECT_EQ(cover[0].y, (hy + 2 - 10 - 140) * kPx + oy);
      ASSERT_EQ(crown.size(), 1u);
      EXPECT_EQ(Mirrored(crown[0]), mirrored);
      EXPECT_EQ(crown[0].x, (hx + sign * (-16 - 28) + shift) * kPx);
      EXPECT_EQ(crown[0].y, (hy - 124 + 5) * kPx);
    } else {
      ASSERT_EQ(cover.size(), 2u);
      EXPECT_EQ(cover[0].id, 15563u);
      EXPECT_EQ(cover[0].x, (hx + 20 - 16) * kPx);
      EXPECT_EQ(cover[1].x, (hx + 12 - 20) * kPx);
      EXPECT_EQ(cover[1].y, (hy - 10 - 140) * kPx);
      EXPECT_TRUE(Mirrored(cover[1]));
      ASSERT_EQ(crown.size(), 2u);
      // The first half reads x signed and y unsigned, the second the other
      // way round.
      EXPECT_EQ(crown[0].x, (hx - 16 - 28) * kPx);
      EXPECT_EQ(crown[0].y, (hy + 5 - 124) * kPx);
      EXPECT_EQ(crown[1].x, (hx + 24 - 240) * kPx);
      EXPECT_EQ(crown[1].y, (hy + 5 - 124) * kPx);
      EXPECT_TRUE(Mirrored(crown[1]));
    }
    EXPECT_EQ(w.core_x, 104 * kPx);
    EXPECT_EQ(w.core_y, (200 - 6 - 124) * kPx);
  }
  w.wreck = 1;
  w.core_x = 7;
  w.anchor_x = 0;
  Draw();
  EXPECT_EQ(w.core_x, 7);
}

// The mounts: pushed along their recoil direction by whole pixels of the
// product, on the left (even) or right (odd) cannon slot, frame from aim.
TEST_F(ChainHookDrawTest, Mounts) {
  ChainHookEnemyWork& w = Work();
  UseGameSineTable();
  SetJoint(48, 3 * kPx, 4 * kPx);
  SetJoint(49, 5 * kPx, -6 * kPx);
  const struct {
    int32_t recoil;
    uint32_t direction, aim, frame;
  } rows[] = {{256, 128, 0, 0}, {-256, 0, 7, 0}, {257, 384, 503, 31}, {512, 64 + 512, 24, 2}};
  for (uint32_t i = 0; i < 4; ++i) {
    ChainHookMount& m = w.mount[i];
    m.x = static_cast<int32_t>(10 * (i + 1)) * kPx;
    m.y = 100 * kPx;
    m.recoil = rows[i].recoil;
    m.recoil_direction = rows[i].direction;
    m.aim = rows[i].aim;
  }
  SetWord(sym::DirectionOffsetsA, 0x0102FF00, 0);  // frames 0 (1, 2) and 1 (255, 0)
  Draw();
  const auto mounts = DrawnWithIds(15307, 32);
  ASSERT_EQ(mounts.size(), 4u);
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto& r = rows[i];
    const int32_t px = r.recoil * GameSine(r.direction) / kPx;
    const int32_t py = r.recoil * GameSine(r.direction + 128) / kPx;
    const int32_t slot_x = i % 2 == 0 ? 3 : -5, slot_y = i % 2 == 0 ? 4 : -6;
    const int32_t tx = r.frame == 0 ? 1 : 0, ty = r.frame == 0 ? 2 : 0;
    EXPECT_EQ(mounts[i].id, 15307 + r.frame);
    EXPECT_EQ(mounts[i].x, (static_cast<int32_t>(10 * (i + 1)) + px + slot_x + tx) * kPx);
    EXPECT_EQ(mounts[i].y, (100 + py + slot_y + ty) * kPx);
    EXPECT_EQ(mounts[i].layer, 134u);
    EXPECT_EQ(Colour(mounts[i]), 0x112233u);
    EXPECT_FALSE(Mirrored(mounts[i]));
  }
}

// A sprite that cannot be drawn is left alone and the steps after it still
// run: the shadow is not counted, the head box still moves.
TEST_F(ChainHookDrawTest, UndrawnSpritesAreLeftAlone) {
  ChainHookEnemyWork& w = Work();
  SetWord(sym::FrameTallies, 0, 9);
  draw_fails_ = true;
  w.core_x = 1;
  Draw();
  draw_fails_ = false;
  EXPECT_EQ(drawn_.size(), 1u + 20u + 9u + 4u);
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), 0u);
  EXPECT_EQ(w.core_x, w.anchor_x);
}

}  // namespace
}  // namespace chain_hook_init_test
}  // namespace orvane::module
