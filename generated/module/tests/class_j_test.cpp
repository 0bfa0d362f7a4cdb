// Class J's set-up, script motion, release and update.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/tests/class_j_fixture.h"

namespace orvane::module {
namespace {

struct InitRow {
  const char* name;
  uint32_t mode;
  uint8_t state;
  int32_t hit_points;
  int32_t a_delay, a_reload, a_interval, a_length, a_level;
  int32_t b_delay, b_reload, b_interval, b_length;
  int weapon;  // 0..2, or -1 for none
};

class ClassJInitTest : public ClassJTest, public ::testing::WithParamInterface<InitRow> {};

TEST_P(ClassJInitTest, SetsUpTheWorkAreaBoxesEmittersAndWeaponsByMode) {
  const InitRow& r = GetParam();
  Init(r.mode, r.state, 0x123456, 0x654321);
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(W()->owner.get(), object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2320), 0xFEDCBA98u);  // the heap tag
  EXPECT_EQ(W()->centre.x.get(), 0x123456);
  EXPECT_EQ(W()->centre.y.get(), 0x654321);
  EXPECT_EQ(Peek<int32_t>(object_ + 168), 130);
  EXPECT_EQ(W()->layer.get(), 1);
  EXPECT_EQ(W()->protection.get(), 48);
  EXPECT_EQ(W()->step_period.get(), 2);
  EXPECT_EQ(W()->core_period.get(), 3);
  EXPECT_EQ(W()->aim.get(), 0);
  for (const UnitJPoint& p : W()->trail) {
    EXPECT_EQ(p.x.get(), 0x123456);
    EXPECT_EQ(p.y.get(), 0x654321);
  }
  const int32_t phases[] = {432, 300, 344, 388, 256, 432, 388, 344, 300, 300, 344, 388, 432, 432, 344, 388, 300, 0};
  for (uint32_t k = 0; k < kUnitJSwayRecords; ++k) EXPECT_EQ(W()->sway[k].e[0].phase.get(), phases[k]) << k;

  // The script runs its first step in the init's frame.
  EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(sym::UnitJScriptMotion));
  EXPECT_EQ(Peek<uint32_t>(object_ + 96), 1u);
  ASSERT_EQ(CallsOf(sym::ScriptInterpreter).size(), 1u);
  EXPECT_EQ(CallsOf(sym::ScriptInterpreter)[0].r[0], object_);

  // The hit entry: two boxes on the centre, the work area as its context.
  EXPECT_EQ(CallsOf(sym::RegisterHitEntry)[0].r[0], 2u);
  EXPECT_EQ(CallsOf(sym::RegisterHitEntry)[0].r[1], 0u);
  EXPECT_EQ(W()->hit_entry.get(), entry_);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::UnitJHit));
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36), work_);
  const uint32_t box0 = Peek<uint32_t>(entry_ + 28), box1 = Peek<uint32_t>(box0);
  struct Box {
    uint32_t node;
    int32_t right, left, down, up;
    uint32_t offset_y;
  };
  for (const Box& b : {Box{box0, 64, 64, 32, 20, 0}, Box{box1, 12, 12, 8, 8, 0xFFEC0000}}) {
    EXPECT_EQ(Peek<uint32_t>(b.node + 24), 1u);
    EXPECT_EQ(Peek<int32_t>(b.node + 32), b.right);
    EXPECT_EQ(Peek<int32_t>(b.node + 36), b.left);
    EXPECT_EQ(Peek<int32_t>(b.node + 40), b.down);
    EXPECT_EQ(Peek<int32_t>(b.node + 44), b.up);
    EXPECT_EQ(Peek<uint32_t>(b.node + 48), 0x7FFFu);  // the power keeps the list's default
    EXPECT_EQ(Peek<uint32_t>(b.node + 52), 0u);
    EXPECT_EQ(Peek<uint32_t>(b.node + 56), b.offset_y);
    EXPECT_EQ(Peek<uint32_t>(b.node + 60), work_ + 4);
  }

  // The two emitters beside the body, first the left one.
  ASSERT_EQ(emitter_blocks_.size(), 2u);
  const std::vector<uint32_t> left = {1, work_ + 4, 0xFFD40000, 0x100000, 130, 0, work_ + 24, 232, 0};
  const std::vector<uint32_t> right = {1, work_ + 4, 0x2C0000, 0x100000, 130, 0, work_ + 24, 280, 0};
  EXPECT_EQ(emitter_blocks_[0], left);
  EXPECT_EQ(emitter_blocks_[1], right);

  EXPECT_EQ(W()->hit_points.get(), r.hit_points);
  EXPECT_EQ(W()->max_hit_points.get(), r.hit_points);
  EXPECT_EQ(W()->weapon_a.countdown.get(), r.a_delay);
  EXPECT_EQ(W()->weapon_a.reload.get(), r.a_reload);
  EXPECT_EQ(W()->weapon_a.shot_interval.get(), r.a_interval);
  EXPECT_EQ(W()->weapon_a.burst_length.get(), r.a_length);
  EXPECT_EQ(W()->a_level.get(), r.a_level);
  EXPECT_EQ(W()->weapon_b.countdown.get(), r.b_delay);
  EXPECT_EQ(W()->weapon_b.reload.get(), r.b_reload);
  EXPECT_EQ(W()->weapon_b.shot_interval.get(), r.b_interval);
  EXPECT_EQ(W()->weapon_b.burst_length.get(), r.b_length);
  const CodeSymbol weapons[] = {sym::UnitJAttackMode0, sym::UnitJAttackMode1, sym::UnitJAttackMode2};
  EXPECT_EQ(Peek<uint32_t>(object_ + 72), r.weapon < 0 ? 0u : Addr(weapons[r.weapon]));
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::UnitJUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::UnitJDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::UnitJRelease));
  // The init draws no random numbers.
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
}

INSTANTIATE_TEST_SUITE_P(Modes, ClassJInitTest,
                         testing::Values(InitRow{"Mode0", 0, 1, 3584, 64, 16, 5, 2, 0, 96, 64, 6, 14, 0},
                                         InitRow{"Mode0Calm", 0, 0, 3584, 64, 16, 5, 2, 0, 96, 64, 6, 14, 0},
                                         InitRow{"Mode1", 1, 1, 3584, 64, 32, 5, 2, 3, 48, 64, 2, 13, 1},
                                         InitRow{"Mode1Calm", 1, 0, 3584, 64, 32, 5, 2, 3, 48, 64, 2, 13, 1},
                                         InitRow{"Mode2", 2, 1, 4608, 64, 16, 5, 2, 5, 64, 64, 2, 23, 2},
                                         InitRow{"Mode2Calm", 2, 0, 4608, 96, 32, 17, 1, 3, 96, 96, 10, 18, 2},
                                         InitRow{"Mode3", 3, 1, 3584, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClassJTest, LayerIndexIsTheSpawnLayerLessOneAndNeverNegative) {
  struct Row {
    int32_t spawn_layer, layer;
  };
  for (const Row& r : {Row{0, 0}, Row{1, 0}, Row{2, 1}, Row{4, 3}, Row{-5, 0}}) {
    FreeHeaps();
    Poke<int32_t>(object_ + 100, r.spawn_layer);
    Call(sym::UnitJInit, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
    EXPECT_EQ(W()->layer.get(), r.layer) << r.spawn_layer;
  }
}

// Without room in the heap, or without a hit entry, the object leaves at
// once: nothing is written through a missing work area or entry.
TEST_F(ClassJTest, FullHeapEnlistsTheObjectBeforeAnyWrite) {
  for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 1);
  Init(1);
  EXPECT_EQ(work_, 0u);
  ASSERT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_TRUE(CallsOf(sym::RegisterHitEntry).empty());
  EXPECT_TRUE(CallsOf(sym::ScriptInterpreter).empty());
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
}

TEST_F(ClassJTest, FullHitListEnlistsTheObjectAtOnce) {
  entry_ = 0;
  Init(1);
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(W()->owner.get(), object_);
  EXPECT_EQ(W()->hit_entry.get(), 0u);
  ASSERT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_TRUE(CallsOf(sym::ScriptInterpreter).empty());
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
}

TEST_F(ClassJTest, ScriptMotionKeepsTheAngleWordAndSwitchesTheEntry) {
  Init(1);
  struct Row {
    uint32_t event;
    int32_t speed, angle;
    int32_t kept_speed;
    uint32_t active;
  };
  const Row rows[] = {{5, 7, 100, 7, 0}, {4, 7, 511, 7, 1}, {5, 9, 512, 0, 0},
                      {0, 9, -1, 9, 0},  {4, 2, 600, 0, 1}, {3, 2, 64, 2, 1}};
  for (const Row& r : rows) {
    EXPECT_EQ(Call<uint32_t>(sym::UnitJScriptMotion, r.event, r.speed, r.angle, 0u, object_), 1u);
    EXPECT_EQ(W()->script_angle.get(), r.angle);
    EXPECT_EQ(W()->script_speed.get(), r.kept_speed) << r.event << " " << r.angle;
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.active) << r.event;
  }
}

TEST_F(ClassJTest, ReleaseQueuesTheEntryOrSwitchesItOffWhenTheQueueIsFull) {
  Init(1);
  Call(sym::UnitJRelease, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 1u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue), entry_);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);

  Poke<uint32_t>(entry_ + 8, 1);
  SetWord(sym::HitRemovalCount, Build().sprite_list_entries);
  Call(sym::UnitJRelease, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), Build().sprite_list_entries);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
}

// ---- the update -------------------------------------------------------------

TEST_F(ClassJTest, TintFlashesOnHitsAndBlinksRedAtLowHitPoints) {
  Init(0);
  const uint32_t box0 = Peek<uint32_t>(entry_ + 28), box1 = Peek<uint32_t>(box0);
  struct Row {
    uint32_t bits0, bits1;  // the boxes' hit bits this frame
    int32_t hit_points;
    uint32_t frame;
    uint32_t tint;
  };
  const Row rows[] = {
      {0x1, 0, 3584, 0, 0x808080},    // the first frame with hits: counter 0
      {0, 0x400, 3584, 0, 0xC0C000},  // counter 1
      {0x800, 0, 3584, 0, 0x808080},  // counter 2
      {0x1000, 0, 895, 0, 0xFF1010},  // bits outside 0xC3F don't count
      {0, 0, 895, 1, 0xFF1010},       // frames 0 and 1 of every 16
      {0, 0, 895, 2, 0x808080},       // frame 2
      {0, 0, 895, 16, 0xFF1010},      // frame 16
      {0, 0, 896, 0, 0x808080},       // not below a quarter
      {0x20, 0, 100, 0, 0xC0C000},    // counter 3: a frame with hits doesn't blink
  };
  for (const Row& r : rows) {
    Poke<uint32_t>(box0 + 20, r.bits0);
    Poke<uint32_t>(box1 + 20, r.bits1);
    W()->hit_points = r.hit_points;
    SetWord(sym::StageFrameCounter, r.frame);
    Update();
    EXPECT_EQ(W()->tint.get(), r.tint) << r.bits0 << " " << r.hit_points << " " << r.frame;
    EXPECT_EQ(Peek<uint32_t>(box0 + 20), 0u);
    EXPECT_EQ(Peek<uint32_t>(box1 + 20), 0u);
  }
}

// The centre moves by the script's speed and angle and with its layer's
// scroll; every stored trail position moves with the scroll too.
TEST_F(ClassJTest, CentreAndTrailFollowTheScriptAndTheLayerScroll) {
  const int32_t x0 = 0xA00000, y0 = 0x800000;
  Init(3, 1, x0, y0);
  Call<uint32_t>(sym::UnitJScriptMotion, 0u, 3, 128 + 512 * 2, 0u, object_);  // angle word past 512: still
  Update();
  EXPECT_EQ(W()->centre.x.get(), x0);

  const int32_t d = 0x8000;
  Poke<int32_t>(game_block_ + Build().layer_step_words + 4, d);  // layer index 1
  Call<uint32_t>(sym::UnitJScriptMotion, 0u, 3, 128 + 64, 0u, object_);
  int32_t x = x0, y = y0;
  std::vector<std::pair<int32_t, int32_t>> path = {{x, y}};
  for (int f = 0; f < 3; ++f) {
    Update();
    x += 3 * GameSine(192) + d;
    y += 3 * GameSine(192 + 128);
    EXPECT_EQ(W()->centre.x.get(), x);
    EXPECT_EQ(W()->centre.y.get(), y);
    path.insert(path.begin(), {x, y});
  }
  // Pair i is the centre of i frames before, carried along with the scroll
  // since.
  for (uint32_t i = 0; i < kUnitJTrailLength; ++i) {
    const uint32_t age = std::min<uint32_t>(i, 3);
    EXPECT_EQ(W()->trail[i].x.get(), path[age].first + static_cast<int32_t>(age) * d) << i;
    EXPECT_EQ(W()->trail[i].y.get(), path[age].second) << i;
  }

  // While the module is paused the layer doesn't carry it.
  SetWord(sym::ModulePauseWord, 1);
  Call<uint32_t>(sym::UnitJScriptMotion, 0u, 0, 0, 0u, object_);
  const int32_t held = W()->centre.x.get();
  Update();
  EXPECT_EQ(W()->centre.x.get(), held);
}

// Created outside the screen bounds, the object stays until it has been
// inside them once; leaving them afterwards removes it.
TEST_F(ClassJTest, LeavesTheScreenOnlyAfterHavingBeenInside) {
  Init(3, 1, 0xA00000, -0x500000);  // 80 pixels above the top
  Poke<int32_t>(game_block_ + Build().layer_x_offsets + 4, 0x100000);
  Call<uint32_t>(sym::UnitJScriptMotion, 0u, 256, 0, 0u, object_);  // down, 16 pixels a frame
  Update();
  EXPECT_EQ(W()->on_screen.get(), 0u);
  EXPECT_TRUE(CallsOf(sym::EnlistObject).empty());
  Update();  // y = -48
  EXPECT_EQ(W()->on_screen.get(), 1u);

  // Sideways out: x + offset past 344 (the layer's offset counts).
  Call<uint32_t>(sym::UnitJScriptMotion, 0u, 0, 0, 0u, object_);
  struct Row {
    int32_t x, y;
    bool inside;
  };
  const Row rows[] = {{0x1470000, 0x100000, true},  {0x1480000, 0x100000, false}, {-0x770000, 0x100000, true},
                      {-0x780000, 0x100000, false}, {0, -0x3F0000, true},         {0, -0x400000, false},
                      {0, 0x17F0000, true},         {0, 0x1800000, false}};
  for (const Row& r : rows) {
    ClearCalls();
    W()->on_screen = 1;
    W()->protection = 5;
    W()->centre.x = r.x;
    W()->centre.y = r.y;
    Poke<uint32_t>(entry_ + 8, 1);
    Update();
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), r.inside ? 0u : 1u) << r.x << " " << r.y;
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.inside ? 1u : 0u);
    // A removed object's update ends before the aim and the countdowns.
    EXPECT_EQ(W()->protection.get(), r.inside ? 4 : 5);
  }
}

TEST_F(ClassJTest, AimTurnsByTwoTowardTheClampedTarget) {
  struct Row {
    int32_t aim;
    uint32_t target;
    int32_t next;
  };
  const Row rows[] = {
      {0, 300, 510},                     // 300 is more than half a turn ahead: down through 510
      {0, 100, 2},                       // clamped to 192: up
      {190, 192, 192},                   // within 2: takes the target
      {193, 0, 192},   {320, 400, 320},  // clamped to 320: stays
      {500, 320, 498}, {322, 511, 320}, {256, 250, 254},
  };
  for (const Row& r : rows) {
    Init(3);
    aim_ = r.target;
    W()->aim = r.aim;
    Update();
    EXPECT_EQ(W()->aim.get(), r.next) << r.aim << " " << r.target;
    ASSERT_FALSE(CallsOf(sym::AimAtTargetPlayer).empty());
    EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).back().r[1], static_cast<uint32_t>(W()->centre.x.get()));
    FreeHeaps();
  }
}

// The step phase advances every 3 frames through 22, the core phase every 4
// through 14, both first on the first frame (their countdowns start at 0);
// the protection counts down to 0 and stays there.
TEST_F(ClassJTest, AnimationPhasesAndProtectionCountDown) {
  Init(3);
  int32_t step = 0, core = 0;
  for (int f = 1; f <= 100; ++f) {
    Update();
    if (f % 3 == 1) step = (step + 1) % 22;
    if (f % 4 == 1) core = (core + 1) % 14;
    ASSERT_EQ(W()->step_phase.get(), step) << f;
    ASSERT_EQ(W()->core_phase.get(), core) << f;
    ASSERT_EQ(W()->protection.get(), std::max(48 - f, 0)) << f;
  }
}

// The oscillators against their rule worked out apart, and the histories
// keep the states of the five frames before.
TEST_F(ClassJTest, OscillatorsSwayAndKeepTheirHistory) {
  Init(3);
  aim_ = 100;
  struct Rule {
    int32_t phase, gain_b, gain_a, divisor;
  };
  const Rule rules[17] = {{432, 50, 0, 0},  {300, 49, 49, 4}, {344, 49, 49, 4}, {388, 49, 49, 4}, {256, 52, 0, 0},
                          {432, 50, 50, 3}, {388, 50, 50, 3}, {344, 50, 50, 3}, {300, 50, 50, 3}, {300, 53, 0, 0},
                          {344, 53, 0, 0},  {388, 53, 0, 0},  {432, 50, 0, 0},  {432, 51, 51, 3}, {344, 51, 51, 3},
                          {388, 51, 51, 3}, {300, 51, 51, 3}};
  struct State {
    int32_t phase, a, b;
  };
  std::vector<std::vector<State>> history(17);
  for (uint32_t k = 0; k < 17; ++k) history[k].push_back({rules[k].phase, 0, 0});
  int32_t aim = 0;
  std::vector<State> aim_history = {{0, 0, 0}};
  for (int f = 0; f < 70; ++f) {
    Update();
    for (uint32_t k = 0; k < 17; ++k) {
      State s = history[k].back();
      s.phase = (s.phase + 8) & 511;
      s.b += GameSine(static_cast<uint32_t>(s.phase) + 128) * rules[k].gain_b;
      if (rules[k].divisor != 0) s.a += GameSine(static_cast<uint32_t>(s.phase)) * rules[k].gain_a / rules[k].divisor;
      history[k].push_back(s);
    }
    aim_history.push_back(
        {0, GameSine(static_cast<uint32_t>(aim)) * 1280, (GameSine(static_cast<uint32_t>(aim) + 128) + 4096) * 1280});
    aim = (aim + 2 > 192) ? 192 : aim + 2;  // the aim turns after the offset is taken
    const size_t n = history[0].size();
    for (uint32_t k = 0; k < 17; ++k) {
      for (uint32_t j = 0; j < kUnitJSwayAges && j < n; ++j) {
        const State& s = history[k][n - 1 - j];
        const UnitJSwayState& e = W()->sway[k].e[j];
        ASSERT_EQ(e.phase.get(), s.phase) << f << " " << k << " " << j;
        ASSERT_EQ(e.a.get(), s.a) << f << " " << k << " " << j;
        ASSERT_EQ(e.b.get(), s.b) << f << " " << k << " " << j;
      }
    }
    for (uint32_t j = 0; j < kUnitJSwayAges && j < n; ++j) {
      ASSERT_EQ(W()->sway[kUnitJAimRecord].e[j].a.get(), aim_history[n - 1 - j].a) << f << " " << j;
      ASSERT_EQ(W()->sway[kUnitJAimRecord].e[j].b.get(), aim_history[n - 1 - j].b) << f << " " << j;
    }
  }
}

// ---- the builds -------------------------------------------------------------

class ClassJBuilds : public ClassJTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ClassJBuilds() : ClassJTest(*GetParam()) {}
};

TEST_P(ClassJBuilds, ReadsTheLibrarysWordsAndRegistersItsOwnVersions) {
  const BuildDescriptor& b = *GetParam();
  const bool base = &b == &kSelaRuzareraBuild;
  const bool sela = base || &b == &kSelaNormalBuild;

  // Mode 2 with the player state byte 0 is calmer only in the base build.
  Init(2, 0);
  EXPECT_EQ(W()->weapon_a.countdown.get(), base ? 96 : 64);
  EXPECT_EQ(W()->weapon_b.burst_length.get(), base ? 18 : 23);
  EXPECT_EQ(Peek<uint32_t>(object_ + 72), Addr(sym::UnitJAttackMode2));

  // The layer's scroll and offset words lie where the build keeps them.
  EXPECT_EQ(b.layer_step_words, sela ? 208u : 204u);
  EXPECT_EQ(b.layer_x_offsets, sela ? 224u : 220u);
  Poke<int32_t>(game_block_ + b.layer_step_words + 4, 0x30000);
  const int32_t x = W()->centre.x.get();
  Update();
  EXPECT_EQ(W()->centre.x.get(), x + 0x30000);

  // The release queue's limit.
  EXPECT_EQ(b.sprite_list_entries, &b == &kSelaNormalBuild ? 10000u : 3000u);
  SetWord(sym::HitRemovalCount, b.sprite_list_entries - 1);
  Call(sym::UnitJRelease, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), b.sprite_list_entries);

  // Every build has its weapons: the base build its own, the others the
  // common build's. The first character's normal-style module has its own
  // hit routine too.
  for (CodeSymbol s : {sym::UnitJAttackMode0, sym::UnitJAttackMode1, sym::UnitJAttackMode2}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
  EXPECT_NE(ThisImage().RoutineOf(sym::UnitJHit), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::UnitJUpdate), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::UnitJDraw), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Builds, ClassJBuilds, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
