// The chain-hook enemy's update through its entry: the tint of body and
// core (also without hit entries), the death sequence's timeline (129, 17
// and 1 frames, the blasts, booms, the hook's burst and the segment
// bursts), its bullet request per library, the random draws of each burst
// with the rings full and empty, the body's motion, segments, bounds, body
// points, gun mounts, core shield and cover, and the hook's motion, chain
// and mode machine.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/enemies/chain_hook_enemy.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace chain_hook_update_test {

// Drives the update entry of one enemy object: the fixture fills the object and its work record by
// hand, a test sets the fields that select one path, calls Update once or more, then compares the
// record, the logged calls and the random seed. Routines that the update calls are logged or
// replaced, and aim_ and direction_ supply two of their answers, so the expected numbers follow
// from the inputs. Tests that loop over cases reuse one object, so what an earlier case leaves
// behind has to be set again before the next update.
constexpr int32_t kPx = 0x10000;
// Start of the random sequence. Tests replay the expected draws from this value on a copy of their
// own, and a seed that still equals it after an update shows that the path drew nothing.
constexpr uint32_t kSeed = 0x13579BDF;
// Draw depth S and effective depth E of the fixture's object.
constexpr int32_t kS = 42, kE = 53;
constexpr uint32_t kField = 1;  // the object's layer 2
constexpr uint32_t kKiller = 0x00C0FFEE, kKillerWord = 0x77, kWordB = 0xB0B0, kWordC = 0xC0C0, kClassWord = 0x12;

// Builds a resting, living enemy: inside the bounds, its hook coasting, aim locked on hook and
// mounts, cover at rest. A test then releases just the part it looks at, which keeps the logs
// short enough to compare whole. The build descriptor is a parameter so that the parameterized
// fixture below can run the same setup for other libraries.
class ChainHookTest : public EnemyTest {
 protected:
  explicit ChainHookTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    UseGameSineTable();
    UseSpawnerDoubles({sym::SpawnDelayedEffect, sym::SpawnPooledEffect});
    Log(sym::SetVelocityFromAngle, 3);
    Log(sym::SetObjectTarget, 6);
    Log(sym::PushSoundCommandC, 4);
    Log(sym::SetRequestWord, 4);
    Log(sym::ApplyRequestWord, 2);
    // The lambdas read the members at call time, so a test can change aim_ or direction_ between
    // two updates without registering the routine again.
    Log(sym::AimAtTargetPlayer, 3, [this] { return aim_; });
    Log(sym::AngleStep, 4, [this] { return direction_; });
    // Replaces the hook's own burst, so its pieces and draws stay out of the logs. The first
    // argument is the address of an x, y pair and the second is the depth; both are copied at the
    // call, because the hook may move later.
    RegisterRoutine(ThisImage(), sym::ChainHookEnemy_BurstHook, [this](PPCContext& c, uint8_t*) {
      const auto pair = static_cast<uint32_t>(c.r3);
      hook_bursts_.push_back({Peek<int32_t>(pair), Peek<int32_t>(pair + 4), static_cast<int32_t>(c.r4)});
    });
    SetWord(sym::RandomSeed, kSeed);
    Poke<uint32_t>(object_ + 12, kClassWord);
    // The object holds its layer one higher than the index used for the field words: 2 here for
    // kField = 1.
    Poke<int32_t>(object_ + 100, static_cast<int32_t>(kField + 1));
    // The depths are sums of two object words: 40 + 2 gives kS = 42, and 50 + 3 gives kE = 53.
    // Changing one of these four words shifts the depths expected throughout the tests.
    Poke<int32_t>(object_ + 168, 40);
    Poke<int32_t>(object_ + 184, 2);
    Poke<int32_t>(object_ + 172, 50);
    Poke<int32_t>(object_ + 188, 3);
    // These two words come back as the last two arguments of the long credit call, and the second
    // also as the fourth word of the bullet request.
    Poke<uint32_t>(object_ + 2328, kWordB);
    Poke<uint32_t>(object_ + 2332, kWordC);

    ChainHookEnemyWork& w = W();
    w.owner = object_;
    // Positions are 16.16 fixed point, with kPx as one pixel, so the body starts at (100.0,
    // 300.0), within the bounds.
    w.anchor_x = 100 * kPx;
    w.anchor_y = 300 * kPx;
    // Marks the body as having been inside already, so a position outside the bounds removes it at
    // once. Tests of the way in have to clear this.
    w.entered = 1;
    w.debris_tag = static_cast<int32_t>(kField);
    // Entry b needs two boxes because the body's touch flags are read from box 1; the core uses
    // box 0 of entry a.
    w.hit_entry_b = NewHitArea(2);
    w.hit_entry_a = NewHitArea(1);
    // 256 is the cover's rest angle. There the sine is 0 and the sine a quarter turn on is -4096,
    // so segment 5, which follows the cover, gets offsets of 0 on both axes.
    w.cover_angle = 256;
    w.hook_mode = 5;  // coasting: the mode step does nothing
    // The locks keep the hook and the mounts from asking for the player's direction, so a test
    // that frees one of them can expect exactly one logged aim call.
    w.hook_aim_lock = 1;
    for (ChainHookMount& m : w.mount) m.aim_lock = 1;
    // Well above the 6,656 below which the core starts to blink, so the core stays grey unless a
    // test lowers this.
    w.core_hit_points = 20000;
  }

  // Returns a reference into the emulated memory, not a copy. Tests hold it across Update() and
  // see the new values through it, so anything needed from before the update must be copied out
  // first.
  ChainHookEnemyWork& W() { return *gp<ChainHookEnemyWork>(work_); }
  static void SetPoint(ChainHookPoint& p, int32_t x, int32_t y) {
    p.x = x;
    p.y = y;
  }
  void Update() { Call(sym::ChainHookEnemy_Update, object_); }
  // Word 112 of the object becomes nonzero once the enemy has been put up for removal. Nothing in
  // the fixture clears it, so a test that goes on with the same object has to write 0 there
  // itself.
  bool Enlisted() { return Peek<uint32_t>(object_ + 112) != 0; }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }
  // The scroll of the object's own field, at 208 + 4 = 212 for kField = 1. The field offset below
  // is at 228 in the same way. These places hold for the default build; the parameterized tests
  // take theirs from the descriptor.
  void SetScroll(int32_t scroll) { SetGameWord(208 + 4 * kField, static_cast<uint32_t>(scroll)); }
  void SetFieldOffset(int32_t offset) { SetGameWord(224 + 4 * kField, static_cast<uint32_t>(offset)); }
  // The contact flags of box k of an entry.
  void SetTouch(uint32_t entry, uint32_t k, uint32_t flags) {
    // The boxes form a linked list: word 28 of the entry is the head and the first word of a box
    // leads to the next. k has to be below the number of boxes the entry was made with, since the
    // walk does not check for the end.
    uint32_t box = Peek<uint32_t>(entry + 28);
    for (uint32_t i = 0; i < k; ++i) box = Peek<uint32_t>(box);
    Poke<uint32_t>(box + 20, flags);
  }
  uint32_t Touch(uint32_t entry, uint32_t k) {
    uint32_t box = Peek<uint32_t>(entry + 28);
    for (uint32_t i = 0; i < k; ++i) box = Peek<uint32_t>(box);
    return Peek<uint32_t>(box + 20);
  }
  // Row i of a table of 40-byte rows at `table`: its words in order.
  void SetRow(DataSymbol table, uint32_t size, uint32_t i, std::initializer_list<uint32_t> words) {
    // The row length comes from size, so the helper serves tables of 8, 36 and 40 bytes a row
    // alike. With size 8 and i = 3 the two words land at offsets 24 and 28. Words beyond the given
    // list keep what they held.
    uint32_t k = 0;
    for (uint32_t v : words) Poke<uint32_t>(Addr(table) + size * i + 4 * k++, v);
  }
  std::vector<std::vector<uint32_t>> SoundsOf(uint32_t channel) {
    std::vector<std::vector<uint32_t>> out;
    // The first logged argument is the channel, so the filter keeps the calls of one channel in
    // the order they were made. The sound's number follows at index 1.
    for (const auto& s : Logged(sym::PushSoundCommandC)) {
      if (s[0] == channel) out.push_back(s);
    }
    return out;
  }
  // The delayed pieces spawned at `depth`.
  size_t PiecesAt(int32_t depth) {
    size_t n = 0;
    for (const EffectSpawn& s : SpawnsOf(sym::SpawnDelayedEffect)) n += s.depth == depth ? 1 : 0;
    return n;
  }
  uint32_t BulletManagerAt() {
    // Installs an emulated manager with room for the whole record and returns its address, which
    // lets a test look at the words that follow the bullet records.
    const uint32_t manager = Alloc(BulletManager::Size());
    SetWord(sym::BulletManagerPtr, manager);
    return manager;
  }

  struct HookBurst {
    int32_t x, y, depth;
  };
  std::vector<HookBurst> hook_bursts_;
  uint32_t aim_ = 256, direction_ = 0;
};

// ---- tint ----------------------------------------------------------------------

struct TintCase {
  const char* name;
  // Touch flags and flash counts as they stand before the update; the fields ending in _after, and
  // the two tints, are what it must leave.
  uint32_t body_touch, body_count;
  uint32_t core_touch, core_count;
  int32_t core_hit_points;
  uint32_t frame;
  int32_t death_state;
  uint32_t body_tint, body_count_after, core_tint, core_count_after;
};

// The body flashes when its count was odd before this frame's step, the core when its count is odd
// after it. With both at 4 and both touched, the body stays grey and the core turns yellow, so the
// two alternate. Bits 0 and 11 count as a touch here, bit 10 does not. A dying body is white
// whatever its count, yet the count still goes up.
TEST_F(ChainHookTest, TintsBodyAndCoreByTheirTouchesAHalfFlashApart) {
  const TintCase cases[] = {
      {"untouched", 0, 4, 0, 4, 20000, 0, 0, 0x808080, 4, 0x808080, 4},
      {"body count even before", 1, 4, 0, 0, 20000, 0, 0, 0x808080, 5, 0x808080, 0},
      {"body count odd before", 1, 5, 0, 0, 20000, 0, 0, 0xC0C000, 6, 0x808080, 0},
      {"core count odd after", 0, 0, 0x800, 4, 20000, 0, 0, 0x808080, 0, 0xC0C000, 5},
      {"core count even after", 0, 0, 0x800, 5, 20000, 0, 0, 0x808080, 0, 0x808080, 6},
      {"bits outside the mask", 0x400, 5, 0x400, 4, 20000, 0, 0, 0x808080, 5, 0x808080, 4},
      {"core at 6,656 does not blink", 0, 0, 0, 0, 6656, 0, 0, 0x808080, 0, 0x808080, 0},
      {"core at 6,655 blinks", 0, 0, 0, 0, 6655, 0, 0, 0x808080, 0, 0xFF1010, 0},
      {"core blinks two frames in sixteen", 0, 0, 0, 0, 6655, 2, 0, 0x808080, 0, 0x808080, 0},
      {"touched core flashes instead of blinking", 0, 0, 1, 0, 100, 0, 0, 0x808080, 0, 0xC0C000, 1},
      {"dying body is white", 1, 5, 0, 0, 20000, 0, 7, 0xFFFFFF, 6, 0x808080, 0},
  };
  // All cases run on one object, so each row writes both counts, the hit points, the state and the
  // flags before its update.
  for (const TintCase& t : cases) {
    SCOPED_TRACE(t.name);
    ChainHookEnemyWork& w = W();
    w.body_flash_count = t.body_count;
    w.core_flash_count = t.core_count;
    w.core_hit_points = t.core_hit_points;
    w.death_state = t.death_state;
    SetWord(sym::StageFrameCounter, t.frame);
    SetTouch(w.hit_entry_b, 1, t.body_touch);
    SetTouch(w.hit_entry_a, 0, t.core_touch);
    Update();
    EXPECT_EQ(w.body_tint.get(), t.body_tint);
    EXPECT_EQ(w.body_flash_count.get(), t.body_count_after);
    EXPECT_EQ(w.core_tint.get(), t.core_tint);
    EXPECT_EQ(w.core_flash_count.get(), t.core_count_after);
    // The flags are consumed by the update: they read 0 afterwards in all cases, also for 0x400,
    // which counts as no touch. Otherwise one hit would flash again in the next frame.
    EXPECT_EQ(Touch(w.hit_entry_b, 1), 0u);
    EXPECT_EQ(Touch(w.hit_entry_a, 0), 0u);
  }
}

// An entry address of 0 must be skipped, not followed. The tints are still written, white for
// state 7 and grey for the core, while the odd counts of 3 stay as they were because no touch can
// be read.
TEST_F(ChainHookTest, WithoutHitEntriesTheTintStepTouchesNothing) {
  ChainHookEnemyWork& w = W();
  w.hit_entry_a = 0;
  w.hit_entry_b = 0;
  w.body_flash_count = 3;
  w.core_flash_count = 3;
  w.death_state = 7;
  Update();
  EXPECT_EQ(w.body_tint.get(), 0xFFFFFFu);
  EXPECT_EQ(w.core_tint.get(), 0x808080u);
  EXPECT_EQ(w.body_flash_count.get(), 3u);
  EXPECT_EQ(w.core_flash_count.get(), 3u);
}

// ---- death -------------------------------------------------------------------

TEST_F(ChainHookTest, InertUnitOnlyTints) {
  ChainHookEnemyWork& w = W();
  w.death_state = 7;
  // Each of these would leave a trace if a later step ran: the debris stage would advance, the
  // anim value would move the body, and the position would get it removed.
  w.debris_stage = 1;
  w.anim_value = 100;
  w.anchor_y = -500 * kPx;  // far outside: the bounds would remove it
  Update();
  EXPECT_EQ(w.body_tint.get(), 0xFFFFFFu);
  EXPECT_EQ(w.debris_stage.get(), 1);
  EXPECT_EQ(w.anchor_y.get(), -500 * kPx);
  EXPECT_EQ(w.hook_segment_count.get(), 0u);
  EXPECT_FALSE(Enlisted());
  // An unchanged seed shows that no burst ran, since the bursts draw random numbers.
  EXPECT_EQ(Seed(), kSeed);
}

// Runs the whole death from its start and notes the frame of each event by comparing the record
// before and after the update. The events are seen through side effects: a changed drift speed is
// a blast, a new sound 94 or 91 on channel 5 is a boom, and a debris timer that rises within stage
// 10 is a segment burst.
TEST_F(ChainHookTest, DeathSequenceRunsItsPhasesBlastsBoomsAndDebrisOnTime) {
  ChainHookEnemyWork& w = W();
  w.death_state = 1;
  w.hook_x = 11 * kPx;
  w.hook_y = 22 * kPx;

  std::vector<int> blasts, booms, segment_bursts;
  int second_phase_from = 0, final_from = 0, burst_frame = 0, hook_burst_frame = 0, stopped_frame = 0;
  int32_t drift_at_second = 0, drift_at_final = 0;
  // The sequence ends in frame 147; the limit of 160 makes a sequence that never finishes fail on
  // the numbers below instead of running forever.
  for (int frame = 1; frame <= 160 && !Enlisted(); ++frame) {
    // The start sets the drift speed to 384 before the first blast.
    const int32_t drift = frame == 1 ? 384 : w.drift_speed.get();
    // Remembers how many sounds are logged so far, so that just those added by this update are
    // assigned to this frame.
    const size_t sounds = SoundsOf(5).size();
    const int32_t stage = w.debris_stage, debris_timer = w.debris_timer;
    const int32_t state = w.death_state;
    Update();
    if (w.drift_speed != drift) blasts.push_back(frame);
    for (size_t s = sounds; s < SoundsOf(5).size(); ++s) {
      const uint32_t id = SoundsOf(5)[s][1];
      if (id == 94 || id == 91) booms.push_back(frame);
    }
    // Between bursts the timer counts down, so a higher value after the update means it was
    // reloaded. The stage must be 10 on both sides, or setting the timer on entry to the stage
    // would pass for a burst.
    if (stage == 10 && w.debris_stage == 10 && w.debris_timer > debris_timer) segment_bursts.push_back(frame);
    if (hook_burst_frame == 0 && !hook_bursts_.empty()) hook_burst_frame = frame;
    if (stopped_frame == 0 && w.debris_stage == 20) stopped_frame = frame;
    if (state == 2 && w.death_state == 3) {
      // The state changes at the end of the phase's last frame, so the next phase has its first
      // frame one later: a change in frame 129 gives 130, one in frame 146 gives 147. The second
      // phase thus lasts 17 frames.
      second_phase_from = frame + 1;
      drift_at_second = w.drift_speed;
    }
    if (state == 3 && w.death_state == 4) {
      final_from = frame + 1;
      drift_at_final = w.drift_speed;
    }
    if (Enlisted()) burst_frame = frame;
  }

  // 129 frames of the first phase, 17 of the second, then the final burst.
  EXPECT_EQ(second_phase_from, 130);
  EXPECT_EQ(final_from, 147);
  EXPECT_EQ(burst_frame, 147);
  // A first-phase blast costs 2 of drift speed and there are 49 + 6 = 55 of them: 384 - 110 = 274.
  // The four of the second phase cost 8 each: 274 - 32 = 242.
  EXPECT_EQ(drift_at_second, 274);
  EXPECT_EQ(drift_at_final, 242);
  EXPECT_EQ(w.anim_value.get(), 242 / 16);
  EXPECT_EQ(w.anim_cell.get(), 272u);  // the body was left of 120.0

  // A blast comes every second frame up to frame 97, then every fifth. The second phase starts its
  // own series with a blast in its first frame, 130, not five frames after the one in 127.
  std::vector<int> expected_blasts;
  for (int f = 1; f <= 97; f += 2) expected_blasts.push_back(f);
  for (int f = 102; f <= 127; f += 5) expected_blasts.push_back(f);
  for (int f = 130; f <= 145; f += 5) expected_blasts.push_back(f);
  EXPECT_EQ(blasts, expected_blasts);
  ASSERT_FALSE(booms.empty());
  EXPECT_EQ(booms.front(), 5);
  // Frames 5, 14, 23 and so on: the booms keep their own timer, independent of the change in blast
  // rate.
  for (size_t i = 1; i < booms.size(); ++i) EXPECT_EQ(booms[i] - booms[i - 1], 9);

  // The hook bursts in frame 17 from the hook, the segments from frame 54
  // on, from the last toward the first, until the second phase begins.
  EXPECT_EQ(hook_burst_frame, 17);
  ASSERT_EQ(hook_bursts_.size(), 1u);
  EXPECT_EQ(hook_bursts_[0].x, 11 * kPx);
  EXPECT_EQ(hook_bursts_[0].y, 22 * kPx);
  EXPECT_EQ(hook_bursts_[0].depth, kE + 11);
  EXPECT_EQ(w.hook_burst.get(), 1u);
  ASSERT_FALSE(segment_bursts.empty());
  EXPECT_EQ(segment_bursts.front(), 54);
  // The timer is reloaded with a random 6 to 8 and fires in the frame after it has run out, which
  // makes the gaps 7 to 9 frames. The exact frames depend on the draws, so a range is checked.
  for (size_t i = 1; i < segment_bursts.size(); ++i) {
    EXPECT_GE(segment_bursts[i] - segment_bursts[i - 1], 7);
    EXPECT_LE(segment_bursts[i] - segment_bursts[i - 1], 9);
  }
  // The debris stops in the very frame that ends the first phase, so no segment bursts once the
  // second one has begun.
  EXPECT_EQ(stopped_frame, 129);
  EXPECT_EQ(w.hook_segment[8].loose.get(), 1u);
  EXPECT_EQ(w.wreck.get(), 1u);

  // The final burst: the wreck's screen effect, its two sounds and the
  // removal; no step after it runs.
  EXPECT_EQ(WordAt(sym::EffectPatternRequest, 0), 4u);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest, 1), 0u);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest, 4), WordAt(sym::EffectPatternAddresses, 4));
  const auto last = Logged(sym::PushSoundCommandC);
  ASSERT_GE(last.size(), 2u);
  EXPECT_EQ(last[last.size() - 2], (std::vector<uint32_t>{5, 96, 70, 37}));
  EXPECT_EQ(last.back(), (std::vector<uint32_t>{6, 133, 100, 50}));
  EXPECT_EQ(SoundsOf(5).front(), (std::vector<uint32_t>{5, 92, 70, 34}));
}

TEST_F(ChainHookTest, DriftSideFollowsTheAnchorAt120) {
  // 0x780000 is 120.0, which still belongs to the left side; one unit more belongs to the right.
  // The directions lie 16 on either side of 256: the sine of 272 is negative and carries the body
  // to lower x, that of 240 is positive and carries it to higher x.
  for (const auto& [x, cell] : {std::pair{0x780000, 272u}, std::pair{0x780001, 240u}}) {
    SCOPED_TRACE(x);
    ChainHookEnemyWork& w = W();
    w.death_state = 1;
    w.anchor_x = x;
    Update();
    EXPECT_EQ(w.anim_cell.get(), cell);
    // The start and the first step of the phase share one update: the new drift speed of 384
    // already shows as 384 / 16 = 24, and the timer already reads 127.
    EXPECT_EQ(w.anim_value.get(), 24);
    EXPECT_EQ(w.death_timer.get(), 127);
  }
}

// The start's bullet request: through the request word for a chain kill
// (the killer's word set, mode 1, or any mode above 0 where the library
// chains in every mode), else the direct cancel.
struct RequestRow {
  const BuildDescriptor* build;
  // The number the cancel carries: the first request word for a chain kill, or the word written
  // beside the bullets for a direct cancel.
  uint32_t value;
  uint32_t request_words;  // the words of the request its library reads
  bool any_mode;
};

// Runs the whole chain-hook setup once per library. The base class takes the descriptor by
// reference, so the parameter is dereferenced in the constructor, before a test body runs.
class ChainHookRequestTest : public ChainHookTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ChainHookRequestTest() : ChainHookTest(*GetParam()) {}
};

TEST_P(ChainHookRequestTest, StartRequestsTheCancelInTheLibrarysForm) {
  static const std::vector<RequestRow> rows = {
      {&kSelaRuzareraBuild, 256, 4, false},  {&kSelaNormalBuild, 256, 3, false},
      {&kTamoRuzareraBuild, 256, 4, false},  {&kTamoNormalBuild, 256, 4, false},
      {&kAmbrelRuzareraBuild, 256, 4, true}, {&kAmbrelNormalBuild, 256, 4, true},
      {&kVostikRuzareraBuild, 64, 2, false}, {&kVostikNormalBuild, 64, 2, false},
  };
  const RequestRow& row = LibraryRow(rows, GetParam());
  const uint32_t manager = BulletManagerAt();
  // The manager's own words begin after its kBullets records, whose size depends on the library,
  // so the address is computed instead of being a fixed offset.
  const uint32_t words = manager + kBullets * BulletManager::RecordSize();
  struct Case {
    uint32_t mode, killer_word;
    bool request;
  };
  // Mode 1 with a killer word gives a request in all libraries, mode 2 just where any_mode is set.
  // Without a killer word, or in mode 0, the direct cancel is taken.
  const Case cases[] = {{1, kKillerWord, true}, {2, kKillerWord, row.any_mode}, {1, 0, false}, {0, kKillerWord, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode * 1000 + k.killer_word);
    // Without clearing, the calls of the earlier cases would still be in the log and the exact
    // counts below would fail.
    log_.clear();
    // Marker values in the two words the direct cancel writes. After a request the second must
    // still read 0xBBBB, which shows that one kill does not take both ways.
    Poke<uint32_t>(words + 16, 0xAAAA);
    Poke<uint32_t>(words + 20, 0xBBBB);
    SetMode(k.mode);
    ChainHookEnemyWork& w = W();
    w.death_state = 1;
    w.killer_word = k.killer_word;
    w.killer = kKiller;
    Update();
    if (k.request) {
      std::vector<uint32_t> args = {row.value, kKiller, kKillerWord, kWordC};
      const auto logged = Logged(sym::SetRequestWord);
      ASSERT_EQ(logged.size(), 1u);
      // Four arguments are logged in all builds, but a library that reads fewer leaves the rest
      // undefined. Only the leading request_words of them are compared, for instance three in the
      // second row.
      EXPECT_EQ(std::vector<uint32_t>(logged[0].begin(), logged[0].begin() + row.request_words),
                std::vector<uint32_t>(args.begin(), args.begin() + row.request_words));
      EXPECT_EQ(Count(sym::ApplyRequestWord), 0u);
      EXPECT_EQ(Peek<uint32_t>(words + 20), 0xBBBBu);
    } else {
      EXPECT_EQ(Count(sym::SetRequestWord), 0u);
      EXPECT_EQ(Peek<uint32_t>(words + 20), row.value);
      EXPECT_EQ(Peek<uint32_t>(words + 16), GetParam()->unit_cancel_flag);
      EXPECT_EQ(Logged(sym::ApplyRequestWord), (std::vector<std::vector<uint32_t>>{{GetParam()->unit_cancel_flag, 0}}));
    }
  }
}

TEST_P(ChainHookRequestTest, WithoutAManagerTheDirectCancelIsSkipped) {
  SetWord(sym::BulletManagerPtr, 0);
  W().death_state = 1;
  Update();
  EXPECT_EQ(Count(sym::ApplyRequestWord), 0u);
  // A missing manager cancels nothing, yet the death must still go on to its first phase.
  EXPECT_EQ(W().death_state.get(), 2);
}

// The credit of a piece: the short form in the common build.
TEST_P(ChainHookRequestTest, CreditsPiecesInTheLibrarysForm) {
  ChainHookEnemyWork& w = W();
  // Enters the first phase directly with the blast timer at rest, so this single update fires one
  // blast.
  w.death_state = 2;
  w.death_timer = 50;
  w.killer_word = kKillerWord;
  w.killer = kKiller;
  Update();
  const auto credits = Logged(sym::SetObjectTarget);
  // One credit for the blast: the delayed piece gets it, the two pooled chips do not.
  ASSERT_EQ(credits.size(), 1u);
  const uint32_t piece = SpawnsOf(sym::SpawnDelayedEffect).at(0).record;
  if (GetParam()->short_kill_calls) {
    EXPECT_EQ(std::vector<uint32_t>(credits[0].begin(), credits[0].begin() + 3),
              (std::vector<uint32_t>{piece, kKillerWord, kKiller}));
  } else {
    EXPECT_EQ(credits[0], (std::vector<uint32_t>{piece, kClassWord, kKillerWord, kKiller, kWordB, kWordC}));
  }
}

// The field words lie four bytes lower outside the first character's
// modules: the body and the hook ride the library's scroll word, and the
// bounds take the library's offset word.
TEST_P(ChainHookRequestTest, RidesTheLibrarysFieldWords) {
  const BuildDescriptor& b = *GetParam();
  // Written through the descriptor's offset instead of SetScroll, whose place fits the default
  // build. A wrong offset in a library shows up as a body and hook that stay where they were.
  SetGameWord(b.layer_step_words + 4 * kField, 3 * kPx);
  ChainHookEnemyWork& w = W();
  w.hook_x = 10 * kPx;
  const int32_t x = w.anchor_x;
  Update();
  EXPECT_EQ(w.anchor_x.get(), x + 3 * kPx);
  EXPECT_EQ(w.hook_x.get(), 13 * kPx);
  EXPECT_FALSE(Enlisted());

  // An offset that puts the body past the right edge removes it.
  SetGameWord(b.layer_x_offsets + 4 * kField, 400 * kPx);
  Update();
  EXPECT_TRUE(Enlisted());
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, ChainHookRequestTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// A first-phase blast: two chips at the anchor, the row's piece at the
// spot with its words, its value only while the phase is young.
TEST_F(ChainHookTest, FirstPhaseBlastThrowsTheRowsPieceAtTheSpot) {
  // Spot row 3 is (5.0, -3.0), the second word being negative in two's complement. Piece row 2
  // carries a kind of 9, a value word whose low half is 0x1234, and a last word of 7 that must
  // arrive in word 148 of the piece.
  SetRow(sym::ChainHookBlastSpots, 8, 3, {0x50000, 0xFFFD0000});
  SetRow(sym::ChainHookBlastPieces, 40, 2, {9, 0xABCD1234, 0, 0, 5, 300, 0, 0, 0, 7});
  // The boundary of a young phase: with the timer at 33 the piece still gets the low half of the
  // row's value word, with 32 it gets 0.
  for (const auto& [timer, value] : {std::pair{33, 0x1234u}, std::pair{32, 0u}}) {
    SCOPED_TRACE(timer);
    effect_spawns_.clear();
    log_.clear();
    ChainHookEnemyWork& w = W();
    w.death_state = 2;
    w.death_timer = timer;
    w.blast_timer = 0;
    // Far from running out, so no boom adds to what the blast does.
    w.boom_timer = 100;
    w.blast_spot_index = 3;
    w.piece_index = 2;
    w.drift_speed = 300;
    // Read before the update, because the blast is placed from the position at the start of the
    // frame and the body moves afterwards.
    const int32_t x = w.anchor_x, y = w.anchor_y;
    Update();
    const auto chips = SpawnsOf(sym::SpawnPooledEffect);
    ASSERT_EQ(chips.size(), 2u);
    for (const EffectSpawn& chip : chips) {
      EXPECT_EQ(chip.kind, 1u);
      EXPECT_EQ(chip.depth, kE + 1);
      EXPECT_EQ(chip.x, x);
      EXPECT_EQ(chip.y, y);
    }
    const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
    ASSERT_EQ(pieces.size(), 1u);
    const EffectSpawn& p = pieces[0];
    EXPECT_EQ(p.kind, 9u);
    EXPECT_EQ(p.depth, kS + 1);
    EXPECT_EQ(p.x, x + 0x50000);
    EXPECT_EQ(p.y, y - 0x30000);
    EXPECT_EQ(p.number_word, static_cast<uint32_t>(kS + 1));
    EXPECT_EQ(p.kind_word, 9u);
    EXPECT_EQ(Peek<uint32_t>(p.record + 140), 192u);
    EXPECT_EQ(Peek<uint32_t>(p.record + 148), 7u);
    EXPECT_EQ(Peek<uint32_t>(p.record + 100), value);
    EXPECT_EQ(Peek<uint32_t>(p.record + 144), kField);
    EXPECT_EQ(Logged(sym::SetVelocityFromAngle).at(0), (std::vector<uint32_t>{p.record, 20, 300}));
    EXPECT_EQ(w.blast_spot_index.get(), 4u);
    EXPECT_EQ(w.piece_index.get(), 3u);
    EXPECT_EQ(w.drift_speed.get(), 298);
    EXPECT_EQ(w.blast_timer.get(), timer >= 33 ? 1 : 0);
  }
}

TEST_F(ChainHookTest, BlastIndicesWrapAtTheirTables) {
  ChainHookEnemyWork& w = W();
  w.death_state = 2;
  w.death_timer = 50;
  w.boom_timer = 100;
  // The last rows of the two tables: 16 spots and 8 pieces. Both indices go back to 0 after use,
  // so the next blast does not read past the end.
  w.blast_spot_index = 15;
  w.piece_index = 7;
  Update();
  EXPECT_EQ(w.blast_spot_index.get(), 0u);
  EXPECT_EQ(w.piece_index.get(), 0u);
}

// Each burst draws the same numbers whether the rings give records or
// not, so the seed ends the same; with records the chips take their lives.
struct DrawCase {
  const char* name;
  int32_t death_state, debris_stage;
  int draws;  // RandomInt draws and inline steps
};

// The seed is shared state, so a burst that skipped its draws when no record was free would change
// all later random results. Running the same state with free and with full rings and comparing the
// end of the seed catches that.
TEST_F(ChainHookTest, BurstsDrawTheSameNumbersWithRingsFullOrEmpty) {
  // Word 8 of a row is its number of chips. The 3 here accounts for 6 of the 10 draws of a
  // second-phase blast, and the 1 in the rows of the final burst for 45 of its 64.
  for (uint32_t i = 0; i < 8; ++i) SetRow(sym::ChainHookBlastPieces, 40, i, {1, 2, 0, 0, 3, 4, 0, 5, 3, 6});
  for (uint32_t i = 0; i < 45; ++i) SetRow(sym::ChainHookFinalBurst, 40, i, {1, 2, 0, 0, 3, 4, 0, 5, 1, 6});
  // A second-phase blast: piece (2), smoke (2), three chips (2 each); the
  // final burst: 2 chip kinds, 2 slabs, 15 sparks, 45 chips; a segment
  // burst: its timer, 2 + 2 + 1 for its pieces, 1 + 3 for its chips.
  const DrawCase cases[] = {
      {"second-phase blast", 3, 0, 10},
      {"final burst", 4, 0, 64},
      {"segment burst", 0, 10, 10},
  };
  for (const DrawCase& k : cases) {
    for (const bool full : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + (full ? " full" : " empty"));
      effect_spawns_.clear();
      spawners_full_ = full;
      // Both runs of a case start from the same seed and the same timers, since the update before
      // has changed them all.
      SetWord(sym::RandomSeed, kSeed);
      ChainHookEnemyWork& w = W();
      w.death_state = k.death_state;
      w.death_timer = 10;
      w.blast_timer = 0;
      w.boom_timer = 100;
      w.piece_index = 0;
      w.debris_stage = k.debris_stage;
      w.debris_timer = 0;
      w.debris_count = 0;
      Update();
      EXPECT_EQ(Seed(), Steps(kSeed, k.draws));
      // With full rings there are no records, so there are no lives to look at.
      if (full) continue;
      for (const EffectSpawn& chip : SpawnsOf(sym::SpawnPooledEffect)) {
        const uint16_t life = Peek<uint16_t>(chip.record + 26);
        if (k.death_state == 3) {
          EXPECT_LE(life, 268);
        }
        // Kind 5 comes from word 7 of the rows, and together with the depth it singles out the
        // rows' chips from the burst's own.
        if (k.death_state == 4 && chip.depth == kE + 1 && chip.kind == 5) {
          EXPECT_GE(life, 480);
          EXPECT_LE(life, 543);
        }
      }
    }
  }
}

TEST_F(ChainHookTest, SecondPhaseBlastThrowsPieceSmokeAndChips) {
  // Word 7 is the kind of the chips, 4, word 8 their number, 2, and word 9 goes to word 148 of the
  // piece, 7. Row 0 is used because the piece index starts at 0.
  SetRow(sym::ChainHookBlastPieces, 40, 0, {9, 0, 0, 0, 5, 300, 0, 4, 2, 7});
  ChainHookEnemyWork& w = W();
  w.death_state = 3;
  w.death_timer = 10;
  w.boom_timer = 100;
  // A copy of the seed that is advanced in step with the code under test: the piece's two draws,
  // the smoke's two, then depth and life for each chip. Moving one expectation that draws shifts
  // all that follow.
  uint32_t seed = kSeed;
  Update();
  const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].kind, 9u);
  EXPECT_EQ(pieces[0].depth, kS + 1);
  EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 148), 7u);
  EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 144), kField);
  EXPECT_EQ(pieces[1].kind, 6u);
  EXPECT_EQ(pieces[1].depth, kS);
  EXPECT_EQ(pieces[1].kind_word, 6u);
  EXPECT_EQ(Peek<uint32_t>(pieces[1].record + 144), kField);
  const auto v = Logged(sym::SetVelocityFromAngle);
  ASSERT_EQ(v.size(), 2u);
  // Separate declarators are evaluated from left to right, which fixes the speed draw before the
  // direction draw. As arguments of one function call their order would be unspecified.
  const uint32_t s0 = Draw(seed, 16) + 16, d0 = Draw(seed, 511);
  EXPECT_EQ(v[0], (std::vector<uint32_t>{pieces[0].record, s0, d0}));
  const uint32_t s1 = Draw(seed, 16) + 16, d1 = Draw(seed, 511);
  EXPECT_EQ(v[1], (std::vector<uint32_t>{pieces[1].record, s1, d1}));
  const auto chips = SpawnsOf(sym::SpawnPooledEffect);
  ASSERT_EQ(chips.size(), 2u);
  for (const EffectSpawn& chip : chips) {
    const int32_t depth = kE + static_cast<int32_t>(Draw(seed, 2));
    EXPECT_EQ(chip.kind, 4u);
    EXPECT_EQ(chip.depth, depth);
    EXPECT_EQ(chip.number_word, static_cast<uint32_t>(depth));
    EXPECT_EQ(Peek<uint16_t>(chip.record + 26), Draw(seed, 268));
  }
  // The piece is credited to the killer, the smoke is not.
  EXPECT_EQ(Count(sym::SetObjectTarget), 1u);
  EXPECT_EQ(w.drift_speed.get(), -8);
}

TEST_F(ChainHookTest, FinalBurstCreditsEveryFourthRowAndSparksEveryThird) {
  ChainHookEnemyWork& w = W();
  w.death_state = 4;
  spawners_full_ = false;
  Update();
  EXPECT_TRUE(Enlisted());
  const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
  // Two slabs, 45 rows, 15 sparks.
  ASSERT_EQ(pieces.size(), 2u + 45u + 15u);
  // Both slabs are credited, and of the 45 rows those with index 0, 4 and so on up to 44, which
  // makes 12. The sparks come with every third row, 45 / 3 = 15, and get no credit.
  EXPECT_EQ(Count(sym::SetObjectTarget), 2u + 12u);
  size_t sparks = 0;
  for (const EffectSpawn& p : pieces) sparks += p.kind == 11 ? 1 : 0;
  EXPECT_EQ(sparks, 15u);
  EXPECT_EQ(pieces[0].kind, 3u);
  // The first slab sits 32.0 left of the anchor and 24.0 further in y. The anchor can be read
  // after the update because the burst ends it before the body would move.
  EXPECT_EQ(pieces[0].x, w.anchor_x - 0x200000);
  EXPECT_EQ(pieces[0].y, w.anchor_y + 0x180000);
  EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 148), 1u);
  EXPECT_EQ(Peek<uint32_t>(pieces[1].record + 112), 6u);
  EXPECT_EQ(Peek<uint32_t>(pieces[1].record + 100), 10u);
  // The table is left at zero here, so the rows throw no chips and the four found are the burst's
  // own.
  EXPECT_EQ(SpawnsOf(sym::SpawnPooledEffect).size(), 4u);
  EXPECT_EQ(W().hook_segment_count.get(), 0u);  // nothing after the burst runs
}

TEST_F(ChainHookTest, SegmentBurstsLoosenFromTheLastSegmentAndStayAtTheFirst) {
  SetRow(sym::ChainHookDebrisBurst, 36, 2, {8, 0x10005, 0x10000, 0x20000});
  ChainHookEnemyWork& w = W();
  w.hook_segment[0].x = 5 * kPx;
  w.hook_segment[0].y = 6 * kPx;
  // The segment is 8 minus the count: 0 takes the last one, 2 takes segment 6, 8 takes segment 0.
  // At 8 the count stops rising, so further bursts stay at segment 0 and the index cannot go below
  // it.
  for (const auto& [count, segment] : {std::pair{0, 8}, std::pair{2, 6}, std::pair{8, 0}}) {
    SCOPED_TRACE(count);
    effect_spawns_.clear();
    w.debris_stage = 10;
    w.debris_timer = 0;
    w.debris_count = count;
    // A marker in the word that new chips copy as their number: a chip made before the code writes
    // the depth there shows 0xDEAD.
    SetWord(sym::CreationWords, 0xDEAD, 3);  // the spawn depth word
    Update();
    EXPECT_EQ(w.hook_segment[segment].loose.get(), 1u);
    EXPECT_EQ(w.debris_count.get(), count == 8 ? 8 : count + 1);
    EXPECT_GE(w.debris_timer.get(), 6);
    EXPECT_LE(w.debris_timer.get(), 8);
    const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[2].kind, 0u);
    // The depth falls by one with each count, from 65 at the last segment to 57 at the first.
    for (const EffectSpawn& p : pieces) EXPECT_EQ(p.depth, kE - count + 12);
    const auto chips = SpawnsOf(sym::SpawnPooledEffect);
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_EQ(chips[0].kind, 0u);
    EXPECT_EQ(chips[1].kind, 24u);
    EXPECT_EQ(chips[2].kind, 24u);
    EXPECT_EQ(chips[0].kind_word, 24u);
    // Only the third chip has the spawn depth set before it.
    EXPECT_EQ(chips[0].number_word, 0xDEADu);
    EXPECT_EQ(chips[1].number_word, 0xDEADu);
    EXPECT_EQ(chips[2].number_word, static_cast<uint32_t>(kE - count + 12));
    if (count == 8) {
      // Debris row 2 at segment 0.
      EXPECT_EQ(pieces[0].kind, 8u);
      // Segment 0 at (5.0, 6.0) plus the row's offset of (1.0, 2.0). The value below is 5 because
      // the low half of 0x10005 is used.
      EXPECT_EQ(pieces[0].x, 6 * kPx);
      EXPECT_EQ(pieces[0].y, 8 * kPx);
      EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 100), 5u);
    }
  }
}

// ---- body ----------------------------------------------------------------------

TEST_F(ChainHookTest, BodyMovesWithItsAnimWordsAndTheFieldAndKeepsItsHistory) {
  ChainHookEnemyWork& w = W();
  w.anim_value = 3 * kPx / 4096;  // 3 pixels with the game's sine table
  w.anim_cell = 512 + 128;        // along +x, masked
  SetPoint(w.history[0], 10 * kPx, 20 * kPx);
  SetPoint(w.history[100], 1, 2);
  SetScroll(0x8000);
  const int32_t x = w.anchor_x, y = w.anchor_y;
  Update();
  // The sine table peaks at 4096 for angle 128, a quarter of its 512 steps. The anim value is 48,
  // and 48 x 4096 is 3.0 pixels, so with the scroll of 0.5 the body ends at 103.5.
  const int32_t moved = x + MulWrap(GameSine(128), 3 * kPx / 4096) + 0x8000;
  EXPECT_EQ(w.anchor_x.get(), moved);
  EXPECT_EQ(w.anchor_y.get(), y + MulWrap(GameSine(256), 3 * kPx / 4096));
  EXPECT_EQ(w.history[0].x.get(), moved);
  // The history moves up one entry per frame, and each old x takes the scroll as well, so the
  // trail stays fixed to the ground. The y values are passed on unchanged, and entry 0 receives
  // the position after the move.
  EXPECT_EQ(w.history[1].x.get(), 10 * kPx + 0x8000);
  EXPECT_EQ(w.history[1].y.get(), 20 * kPx);
  EXPECT_EQ(w.history[101].x.get(), 1 + 0x8000);

  // Paused, the field does not scroll the body.
  SetWord(sym::ModulePauseWord, 1);
  w.anim_value = 0;
  const int32_t before = w.anchor_x;
  Update();
  EXPECT_EQ(w.anchor_x.get(), before);
  // Entry 1 holds the last position without an added scroll: the pause holds the trail as well as
  // the body, though the history still moves up.
  EXPECT_EQ(w.history[1].x.get(), before);
}

TEST_F(ChainHookTest, SegmentsSwayAndKeepFiveFramesOfSlots) {
  ChainHookEnemyWork& w = W();
  w.segment[9].slot[0].phase = 508;
  w.segment[9].slot[0].x_offset = 100;
  w.segment[9].slot[0].y_offset = 200;
  w.segment[9].slot[4].y_offset = 44;
  w.segment[0].slot[0].phase = 0;
  w.cover_angle = 256 + 32;
  Update();
  const ChainHookSegment& s9 = w.segment[9];
  // The phase advances by 8 and wraps at 512: 508 + 8 = 516, which is 4. The sway is then added
  // with the new phase, while slot 1 keeps the old phase and offsets.
  EXPECT_EQ(s9.slot[0].phase.get(), 4u);
  EXPECT_EQ(s9.slot[0].x_offset.get(), 100 + 28 * GameSine(4));
  EXPECT_EQ(s9.slot[0].y_offset.get(), 200 + 56 * GameSine(132));
  EXPECT_EQ(s9.slot[1].x_offset.get(), 100);
  EXPECT_EQ(s9.slot[1].phase.get(), 508u);
  EXPECT_EQ(s9.slot[5].y_offset.get(), 44);
  EXPECT_EQ(w.segment[0].slot[0].x_offset.get(), 0);  // sways up and down only
  EXPECT_EQ(w.segment[0].slot[0].y_offset.get(), 52 * GameSine(136));
  // Segment 5 follows the cover.
  EXPECT_EQ(w.segment[5].slot[0].x_offset.get(), 5120 * GameSine(288));
  // Unlike the swaying segments, this one is set, not added to: both offsets come straight from
  // the cover angle, 288 here, and its phase stays 0.
  EXPECT_EQ(w.segment[5].slot[0].y_offset.get(), 5120 * (GameSine(288 + 128) + 4096));
  EXPECT_EQ(w.segment[5].slot[0].phase.get(), 0u);

  // The odd body points mirror last frame's x offset.
  EXPECT_EQ(w.part_anchor[0].x.get(), w.anchor_x + s9.slot[0].x_offset / 10);
  // Slot offsets are ten times the distance on screen. Last frame's x offset of 100 gives 100 / 10
  // = 10, subtracted here because this is the mirrored side; the y offset of 200 gives 20.
  EXPECT_EQ(w.part_anchor[1].x.get(), w.anchor_x - 10);
  EXPECT_EQ(w.part_anchor[1].y.get(), w.anchor_y + 20);
  EXPECT_EQ(w.part_anchor[4].y.get(), w.anchor_y + w.segment[6].slot[0].y_offset / 10);
}

struct BoundsCase {
  const char* name;
  int32_t x, y, field_offset;
  uint32_t entered;
  bool removed;
  uint32_t entered_after;
};

// An enemy that starts outside must not be removed on its way in, so the bounds act just once the
// entered flag is set. The flag is raised on the first frame inside and is not cleared by leaving.
TEST_F(ChainHookTest, LeavesOnlyOnceItHasBeenInside) {
  const BoundsCase cases[] = {
      {"inside", 100 * kPx, 100 * kPx, 0, 0, false, 1},
      {"y at -160.0 is outside", 100 * kPx, -160 * kPx, 0, 1, true, 1},
      {"y one unit below -160.0 is inside", 100 * kPx, -160 * kPx + 1, 0, 0, false, 1},
      {"x + F at 344.0 is outside", 300 * kPx, 100 * kPx, 44 * kPx, 1, true, 1},
      {"x + F just short of 344.0", 300 * kPx, 100 * kPx, 44 * kPx - 1, 0, false, 1},
      {"still coming in", 100 * kPx, 600 * kPx, 0, 0, false, 0},
  };
  for (const BoundsCase& k : cases) {
    SCOPED_TRACE(k.name);
    // A removal in the case before leaves the object marked and counted; both are undone so that
    // the next case starts clean.
    Poke<uint32_t>(object_ + 112, 0);
    SetWord(sym::RemovalCount, 0);
    ChainHookEnemyWork& w = W();
    w.anchor_x = k.x;
    w.anchor_y = k.y;
    w.entered = k.entered;
    w.hook_segment_count = 0;
    // The word that marks the hit entry as live. Removal has to clear it, so that the area does
    // not outlast its owner.
    Poke<uint32_t>(w.hit_entry_b + 8, 1);
    SetFieldOffset(k.field_offset);
    Update();
    EXPECT_EQ(Enlisted(), k.removed);
    EXPECT_EQ(w.entered.get(), k.entered_after);
    EXPECT_EQ(Peek<uint32_t>(w.hit_entry_b + 8), k.removed ? 0u : 1u);
    // The hook step fills this to 9, so 0 shows that a removal ends the update before that step.
    EXPECT_EQ(w.hook_segment_count.get(), k.removed ? 0u : 9u);
  }
}

TEST_F(ChainHookTest, GunMountsFollowTheBodyAimAndRecover) {
  // Mount 2 gets an offset of (16.0, -16.0), measured from the body.
  SetRow(sym::ChainHookMountOffsets, 8, 2, {0x100000, 0xFFF00000});
  ChainHookEnemyWork& w = W();
  w.gun_aim_interval = 3;
  w.mount[2].aim_lock = 0;
  w.mount[2].aim_timer = 0;
  w.mount[2].aim = 250;
  w.mount[2].recoil = 5;
  w.mount[1].recoil = 20;
  w.mount[1].aim = 250;
  w.mount[1].aim_timer = 0;
  // Masked to 9 bits this is 300, so the aim turns up from 250 by its step of 4 to 254. Used
  // unmasked, the value would lie outside the 512 steps of a turn.
  aim_ = 0x10000 + 300;  // only the low 9 bits count
  Update();
  EXPECT_EQ(w.mount[2].x.get(), w.anchor_x + 0x100000);
  EXPECT_EQ(w.mount[2].y.get(), w.anchor_y - 0x100000);
  EXPECT_EQ(w.mount[2].aim.get(), 254u);
  EXPECT_EQ(w.mount[2].aim_timer.get(), 3);
  // Recoil falls by 8 a frame and stops at 0: 5 becomes 0 instead of -3, and 20 on the locked
  // mount becomes 12. The lock holds the aim, not the recovery.
  EXPECT_EQ(w.mount[2].recoil.get(), 0);
  const auto aims = Logged(sym::AimAtTargetPlayer);
  ASSERT_EQ(aims.size(), 1u);
  EXPECT_EQ(aims[0], (std::vector<uint32_t>{object_, static_cast<uint32_t>(w.mount[2].x.get()),
                                            static_cast<uint32_t>(w.mount[2].y.get())}));
  // A locked mount keeps its aim and its timer.
  EXPECT_EQ(w.mount[1].aim.get(), 250u);
  EXPECT_EQ(w.mount[1].aim_timer.get(), 0);
  EXPECT_EQ(w.mount[1].recoil.get(), 12);
  // Timer 3 runs out in the fourth frame after.
  for (int f = 0; f < 3; ++f) Update();
  EXPECT_EQ(w.mount[2].aim.get(), 254u);
  Update();
  EXPECT_EQ(w.mount[2].aim.get(), 258u);
}

TEST_F(ChainHookTest, CoreShieldRunsDownToZero) {
  // Runs down by one a frame. A value already below 0 is brought back to 0 and not counted further
  // down.
  for (const auto& [shield, after] : {std::pair{5, 4}, std::pair{1, 0}, std::pair{0, 0}, std::pair{-3, 0}}) {
    W().core_shield = shield;
    Update();
    EXPECT_EQ(W().core_shield.get(), after) << shield;
  }
}

struct CoverCase {
  const char* name;
  uint32_t state;
  int32_t step, timer, interval;
  uint32_t request, angle, aim;
  int frames;
  uint32_t state_after;
  int32_t step_after;
  uint32_t angle_after, request_after;
};

// Each row starts from a full set of cover fields and runs a number of frames. Opening raises the
// step to 7, and the eighth frame enters state 3 and turns by 2 in that same frame. The signed row
// matters because -256 clamps to 192 and turns down to 254; masked it would be 256, and unsigned
// it would clamp to 320. When closing is requested the cover turns by up to 10 a frame toward 256,
// so 240 gives 250, and 250 arrives and begins to close at once.
TEST_F(ChainHookTest, CoverOpensAimsAndCloses) {
  const CoverCase cases[] = {
      {"opening, one step a frame: seven frames", 1, 0, 0, 0, 0, 256, 256, 7, 1, 7, 256, 0},
      {"opening ends on the eighth", 1, 0, 0, 0, 0, 256, 300, 8, 3, 7, 258, 0},
      {"opening waits out its timer", 1, 0, 2, 2, 0, 256, 256, 3, 1, 1, 256, 0},
      {"open aim clamped to 320", 3, 7, 0, 0, 0, 256, 400, 1, 3, 7, 258, 0},
      {"open aim clamped to 192", 3, 7, 0, 0, 0, 256, 100, 1, 3, 7, 254, 0},
      {"aim taken signed", 3, 7, 0, 0, 0, 256, 0xFFFFFF00u, 1, 3, 7, 254, 0},
      {"close request turns back to rest, then closes", 3, 7, 0, 0, 1, 250, 300, 1, 2, 6, 256, 0},
      {"close request still turning", 3, 7, 0, 0, 1, 240, 300, 1, 3, 7, 250, 1},
      {"close request waits for the open cover", 1, 3, 5, 5, 1, 256, 300, 1, 1, 3, 256, 1},
      {"closing ends at step 0", 2, 1, 0, 0, 0, 256, 300, 1, 0, 0, 256, 0},
      {"closed stays idle", 0, 0, 0, 0, 0, 256, 300, 1, 0, 0, 256, 0},
  };
  for (const CoverCase& k : cases) {
    SCOPED_TRACE(k.name);
    ChainHookEnemyWork& w = W();
    w.cover_state = k.state;
    w.cover_step = k.step;
    w.cover_timer = k.timer;
    w.cover_step_interval = k.interval;
    w.cover_close_request = k.request;
    w.cover_angle = k.angle;
    aim_ = k.aim;
    // The aim answer stays the same for all frames of a case, so the angles depend on the number
    // of frames alone.
    for (int f = 0; f < k.frames; ++f) Update();
    EXPECT_EQ(w.cover_state.get(), k.state_after);
    EXPECT_EQ(w.cover_step.get(), k.step_after);
    EXPECT_EQ(w.cover_angle.get(), k.angle_after);
    EXPECT_EQ(w.cover_close_request.get(), k.request_after);
  }
}

// ---- hook ----------------------------------------------------------------------

TEST_F(ChainHookTest, HookMovesSwingsIsPushedAndAimsAtThePlayer) {
  ChainHookEnemyWork& w = W();
  w.hook_x = 50 * kPx;
  w.hook_y = 60 * kPx;
  w.hook_direction = 128;
  // Speed 16 along angle 128 is 16 x 4096 = 0x10000, one pixel in x a frame.
  w.hook_speed = 16;
  w.hook_push_speed = 5;
  w.hook_push_direction = 0;
  w.hook_segment[3].phase = 120;
  w.hook_segment[3].swing = 7;
  w.hook_aim_lock = 0;
  w.hook_aim = 256;
  SetScroll(0x30000);
  // Three updates on one hook: it turns 2 a frame, from 256 to 254, back to 256 and to 254 again.
  // The last aim is -16 when taken signed and so lies below; masked to 496 it would have turned
  // the hook up to 258.
  for (const auto& [aim, after] : {std::pair{100u, 254u}, std::pair{450u, 256u}, std::pair{0xFFFFFFF0u, 254u}}) {
    SCOPED_TRACE(aim);
    aim_ = aim;
    Update();
    EXPECT_EQ(w.hook_aim.get(), after);
  }
  // Three frames: 16 x sin 128 each, the scroll, the push (5, 2, 0).
  EXPECT_EQ(w.hook_x.get(), 50 * kPx + 3 * (16 * GameSine(128) + 0x30000));
  // The push acts with its present speed and then loses 3, so it contributes 5, then 2, then
  // nothing. It stops at 0 and does not turn into a pull.
  EXPECT_EQ(w.hook_y.get(), 60 * kPx + 3 * 16 * GameSine(256) + (5 + 2) * GameSine(128));
  EXPECT_EQ(w.hook_push_speed.get(), 0);
  EXPECT_EQ(w.hook_segment[3].phase.get(), 144u);
  // The phase grows by 8 a frame from 120 to 128, 136 and 144, and the swing adds the sine a
  // quarter turn further on, hence 256, 264 and 272.
  EXPECT_EQ(w.hook_segment[3].swing.get(), 7 + 50 * (GameSine(256) + GameSine(264) + GameSine(272)));
}

TEST_F(ChainHookTest, ChainLinksFillFirstThenTrailTheirAnchors) {
  ChainHookEnemyWork& w = W();
  w.anchor_x = 100 * kPx + 0x8000;
  w.anchor_y = 200 * kPx;
  SetPoint(w.history[5], 90 * kPx, 190 * kPx);  // entry 6 once this frame has shifted it
  w.hook_x = -30 * kPx - 0x8000;
  w.hook_y = 250 * kPx;
  w.hook_aim = 256 + 128;
  // Slot n - 1 now is slot n once the segments have shifted.
  w.segment[12].slot[1].y_offset = 100 * kPx;
  w.segment[15].slot[0].y_offset = -50 * kPx;
  w.segment[15].slot[1].y_offset = 30 * kPx;
  w.segment[16].slot[1].y_offset = 20 * kPx;
  // A link counts as empty when its newest pair is (0, 0). With y at 9 this one is in use, so it
  // must trail instead of being filled, although its x is 0.
  SetPoint(w.link[1].pair[0], 0, 9);  // (0, y): shifted, not refilled
  SetPoint(w.link[1].pair[4], 40, 41);
  SetScroll(2 * kPx);
  Update();
  EXPECT_EQ(w.hook_segment_count.get(), 9u);

  // Body at 102.5, hook at -28.5 (whole pixels toward zero); the hook's face
  // 32 pixels along +x at aim 384.
  struct Pair {
    int32_t x, y;
  };
  // Worked out for link 0: x is 102.5 cut to 102, and y is 200, plus 100 / 10 = 10 from segment
  // 12, plus 124. Entry 1 is a placeholder, since the loop skips that link and the lines after it
  // check it.
  const Pair filled[] = {{102, 200 + 10 + 124}, {0, 0}, {-28 + 32, 252 + 0 + 3}, {-28, 250 + 2}};
  for (uint32_t m : {0u, 2u, 3u}) {
    for (uint32_t j = 0; j < 6; ++j) {
      SCOPED_TRACE(m * 10 + j);
      EXPECT_EQ(w.link[m].pair[j].x.get(), filled[m].x);
      EXPECT_EQ(w.link[m].pair[j].y.get(), filled[m].y);
    }
  }
  // The anchor comes from history entry 6, 90 + 2 of scroll = 92, and segment 15 adds -50 / 10 =
  // -5 in y. The older pairs move up one place and take the scroll in x: 40 becomes 42 in the last
  // place.
  EXPECT_EQ(w.link[1].pair[0].x.get(), 92);
  EXPECT_EQ(w.link[1].pair[0].y.get(), 190 - 5 + 172);
  EXPECT_EQ(w.link[1].pair[1].x.get(), 0 + 2);
  EXPECT_EQ(w.link[1].pair[1].y.get(), 9);
  EXPECT_EQ(w.link[1].pair[5].x.get(), 40 + 2);
  EXPECT_EQ(w.link[1].pair[5].y.get(), 41);
}

struct HookModeCase {
  const char* name;
  uint32_t mode;
  int32_t target_dx, speed, step_timer, acceleration, half_distance, field_offset;
  uint32_t mode_after;
  int32_t speed_after;
};

// With a zero sine table nothing moves, so the mode step sees the hook and
// its target as set.
TEST_F(ChainHookTest, HookModeMachine) {
  for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, 0, a);
  const HookModeCase cases[] = {
      {"accelerate: speeds up as the step timer runs out", 1, 100 * kPx, 8, 0, 3, 20 * kPx, 0, 1, 11},
      {"accelerate: within half the distance, brake", 1, 20 * kPx, 8, 0, 3, 20 * kPx, 0, 2, 8},
      {"accelerate: within 8.0, brake after the step", 1, 8 * kPx, 8, 0, 3, 0, 0, 2, 11},
      {"accelerate: past 8.0 keeps on", 1, 8 * kPx + 1, 8, 0, 3, 0, 0, 1, 11},
      {"accelerate: the target is x less the field offset", 1, 30 * kPx, 8, 5, 3, 20 * kPx, 10 * kPx, 2, 8},
      {"brake: slows as the step timer runs out", 2, 100 * kPx, 8, 0, 3, 0, 0, 2, 5},
      {"brake: speed used up", 2, 100 * kPx, 3, 0, 3, 0, 0, 3, 4},
      {"brake: no acceleration keeps the speed", 2, 100 * kPx, 8, 0, 0, 0, 0, 2, 8},
      {"brake: within 4.0, stop", 2, 4 * kPx - 1, 8, 5, 3, 0, 0, 3, 4},
      {"brake: at 4.0 keeps braking", 2, 4 * kPx, 8, 5, 3, 0, 0, 2, 8},
      {"coast", 5, 3 * kPx, 8, 0, 3, 0, 0, 5, 8},
      {"unknown mode", 9, 3 * kPx, 8, 0, 3, 0, 0, 9, 8},
  };
  for (const HookModeCase& k : cases) {
    SCOPED_TRACE(k.name);
    ChainHookEnemyWork& w = W();
    w.hook_mode = k.mode;
    w.hook_x = 100 * kPx;
    w.hook_y = 100 * kPx;
    // The target is stored in field coordinates. With dx 30 and a field offset of 10 the hook sees
    // it 20 pixels away, which just reaches the half distance of 20 and starts the brake.
    w.hook_target_x = 100 * kPx + k.target_dx;
    w.hook_target_y = 100 * kPx;
    w.hook_speed = k.speed;
    w.hook_step_timer = k.step_timer;
    w.hook_step_interval = 2;
    w.hook_acceleration = k.acceleration;
    w.hook_half_distance = k.half_distance;
    // Written for every case, because an offset left by the row before would move the target of
    // the next one.
    SetFieldOffset(k.field_offset);
    Update();
    EXPECT_EQ(w.hook_mode.get(), k.mode_after);
    EXPECT_EQ(w.hook_speed.get(), k.speed_after);
  }
}

TEST_F(ChainHookTest, SendingTheHookSetsOffInTheSameFrame) {
  SetRow(sym::ChainHookSpeedTable, 8, 0, {3, 2});
  ChainHookEnemyWork& w = W();
  w.hook_x = 50 * kPx;
  w.hook_y = 60 * kPx;
  w.hook_mode = 0;
  w.hook_target_x = 150 * kPx;
  w.hook_target_y = 60 * kPx;
  w.anim_value = 0;
  direction_ = 128;
  SetFieldOffset(10 * kPx);
  Update();
  // An anim value of 0 is raised to 1 on sending; the test after this one shows that 5 is kept.
  EXPECT_EQ(w.anim_value.get(), 1);
  EXPECT_EQ(w.hook_step_interval.get(), 3);
  EXPECT_EQ(w.hook_step_timer.get(), 2);  // set, then stepped in mode 1
  EXPECT_EQ(w.hook_acceleration.get(), 2);
  // The target at 150 less the field offset of 10 is 140, which is 90 from the hook at 50, so half
  // is 45. That is the distance at which braking will begin.
  EXPECT_EQ(w.hook_half_distance.get(), 45 * kPx);
  EXPECT_EQ(w.hook_mode.get(), 1u);
  EXPECT_EQ(w.hook_direction.get(), 128u);
  const std::vector<uint32_t> course = {static_cast<uint32_t>(140 * kPx), static_cast<uint32_t>(60 * kPx),
                                        static_cast<uint32_t>(50 * kPx), static_cast<uint32_t>(60 * kPx)};
  // The course is asked for twice with the same words, target first and hook second, because
  // sending runs straight on into mode 1 within the update and the hook has not moved in between.
  EXPECT_EQ(Logged(sym::AngleStep), (std::vector<std::vector<uint32_t>>{course, course}));
}

TEST_F(ChainHookTest, SendingTheHookToNothingMakesItBrakeAtOnce) {
  ChainHookEnemyWork& w = W();
  w.hook_x = 50 * kPx;
  w.hook_y = 60 * kPx;
  w.hook_mode = 0;
  w.anim_value = 5;
  Update();
  // A target left at (0, 0) is replaced by the hook's own position. The distance and its half are
  // then 0, so mode 1 finds itself at the target and goes on to the brake in the same frame.
  EXPECT_EQ(w.hook_target_x.get(), 50 * kPx);
  EXPECT_EQ(w.hook_target_y.get(), 60 * kPx);
  EXPECT_EQ(w.hook_half_distance.get(), 0);
  EXPECT_EQ(w.hook_mode.get(), 2u);
  EXPECT_EQ(w.anim_value.get(), 5);
}

TEST_F(ChainHookTest, StoppedHookHoversAboutItsSpot) {
  ChainHookEnemyWork& w = W();
  w.hook_x = 50 * kPx;
  w.hook_y = 60 * kPx;
  w.hook_mode = 3;
  SetFieldOffset(10 * kPx);
  Update();
  uint32_t seed = kSeed;
  seed = NextSeed(seed);
  // The remainder of 49 less 24 gives -24 to 24 whole pixels. The x offset is drawn first and the
  // y offset second.
  const int32_t p = static_cast<int32_t>((seed >> 16) % 49) - 24;
  seed = NextSeed(seed);
  const int32_t q = static_cast<int32_t>((seed >> 16) % 49) - 24;
  EXPECT_EQ(w.hook_mode.get(), 4u);
  // The hover spot is kept in field coordinates: the hook at 50 plus the field offset of 10. It
  // stays fixed while new points are drawn about it.
  EXPECT_EQ(w.hook_anchor_x.get(), 60 * kPx);
  EXPECT_EQ(w.hook_anchor_y.get(), 60 * kPx);
  EXPECT_EQ(w.hook_target_x.get(), 60 * kPx + p * kPx);
  EXPECT_EQ(w.hook_target_y.get(), 60 * kPx + q * kPx);
  EXPECT_EQ(Seed(), seed);

  // Farther than 16.0 from its point it only turns toward it.
  w.hook_target_x = 90 * kPx;
  direction_ = 140;
  w.hook_direction = 128;
  Update();
  EXPECT_EQ(w.hook_direction.get(), 132u);
  EXPECT_EQ(Seed(), seed);
}

TEST_F(ChainHookTest, RecalledHookFollowsTheBody) {
  ChainHookEnemyWork& w = W();
  // The body moves to y 302 in this update and the hook's point lies 132 below it, at (100, 434).
  // The hook is then 3 away in x and at most 8 in y, inside the 16.0 that calls for a new point.
  w.hook_x = (100 - 3) * kPx;
  w.hook_y = (300 + 140) * kPx;
  w.hook_mode = 6;
  w.anim_value = 2 * kPx / 4096;
  w.anim_cell = 0;  // along +y
  SetFieldOffset(-4 * kPx);
  // Computed beforehand, because the hook aims below the body's new position, not the one it had
  // when the frame began.
  const int32_t body_y = 300 * kPx + MulWrap(GameSine(128), 2 * kPx / 4096);
  Update();
  // Within 16.0 of its point under the body: a new point at once.
  uint32_t seed = kSeed;
  seed = NextSeed(seed);
  const int32_t p = static_cast<int32_t>((seed >> 16) % 49) - 24;
  seed = NextSeed(seed);
  const int32_t q = static_cast<int32_t>((seed >> 16) % 49) - 24;
  EXPECT_EQ(w.hook_mode.get(), 7u);
  EXPECT_EQ(w.hook_speed.get(), 4);
  // The body's x of 100 plus the field offset of -4 gives 96 in field coordinates, and 0x840000 in
  // the next line is 132.0.
  EXPECT_EQ(w.hook_target_x.get(), 96 * kPx + p * kPx);
  EXPECT_EQ(w.hook_target_y.get(), body_y + 0x840000 + q * kPx);
  // Carried with the body on top of its own motion (speed 0 this frame).
  EXPECT_EQ(w.hook_y.get(), 440 * kPx + MulWrap(GameSine(128), 2 * kPx / 4096));
}

}  // namespace chain_hook_update_test
}  // namespace orvane::module
