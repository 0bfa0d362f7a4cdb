// The segmented neck unit's set-up, release, script events, hits and
// drawing: the init against a fixture record by mode and variant, the mends
// for a full heap, a full hit list and a full release stack, the hit
// thresholds and the killer's words, and the segments along the curve.

#include <gtest/gtest.h>

#include <cstdint>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/tests/neck_unit_fixture.h"

namespace orvane::module {
namespace {

// Checks the unit's init, script events, release, hits and drawing by calling each routine
// directly and comparing raw object, hit-entry and work-area words. The init comes first: it
// leaves the work area's address in the object at +2304 and ties the hit entry and the work area
// to each other, and the other routines work on that state. Tests then overwrite single fields to
// reach a limit or a failure path. Parameter tables cover the modes, body kinds and hit
// thresholds, and the last suite repeats the layout-dependent checks for each build.
struct InitRow {
  const char* name;
  uint32_t mode;
  uint32_t kind;
  uint8_t player_state;
  int32_t hit_points;
  // 1, 2 and 3 select the head guns of modes 0, 1 and 2.
  uint32_t gun;  // 0: none
  // Compared only for modes 1 and 2; the zeros in the other rows are not checked.
  int32_t volley_period, launch_period;
};

class NeckInitTest : public NeckUnitTest, public ::testing::WithParamInterface<InitRow> {};

TEST_P(NeckInitTest, SetsUpTheWorkAreaSlotsAndHitBox) {
  const InitRow& r = GetParam();
  Poke<uint8_t>(game_block_ + 144, r.player_state);
  // Marker words: 0x5151 must turn up in the box, 0xDEAD must survive in the gun slot when the
  // mode has no gun, and the signal must be cleared.
  Poke<uint32_t>(entry_ + 24, 0x5151);
  Poke<uint32_t>(object_ + 72, 0xDEAD);
  SetWord(sym::BreakUpSignal, 1);
  Init(r.mode, r.kind, 0x500000, 0x1900000);
  ASSERT_NE(work_, 0u);
  const bool mirrored = r.kind == 65;
  const gp<NeckWork> w = W();
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 1124u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), Addr(sym::Unit28_201_Init));
  EXPECT_EQ(w->owner.get(), object_);
  EXPECT_EQ(w->kind_word.get(), r.kind);
  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 101u);
  EXPECT_EQ(w->pos_x.get(), 0x500000);
  EXPECT_EQ(w->pos_y.get(), 0x1900000);
  EXPECT_EQ(w->layer.get(), 2);
  EXPECT_EQ(w->facing.get(), mirrored ? -1 : 1);
  EXPECT_EQ(w->head_angle.get(), mirrored ? 384 : 128);
  EXPECT_EQ(w->segment_count.get(), mirrored ? 6 : 7);
  EXPECT_EQ(w->rise.get(), 1024);
  EXPECT_EQ(w->chaser_speed.get(), 12);
  // The two bodies' starts are not mirror images: the mirrored head begins straight below the
  // base, by 0x245000, while the long one begins 0x64400 to the side and 0x425000 down.
  EXPECT_EQ(w->chaser_x.get(), mirrored ? 0x500000 : 0x564400);
  EXPECT_EQ(w->chaser_y.get(), mirrored ? 0x1B45000 : 0x1D25000);
  EXPECT_EQ(w->curve_end_x.get(), w->chaser_x.get());
  EXPECT_EQ(w->curve_end_y.get(), w->chaser_y.get());
  for (uint32_t g = 0; g < 5; ++g) EXPECT_EQ(w->sway[g][0].phase.get(), static_cast<int32_t>(256 + 60 * g));
  EXPECT_EQ(w->mode.get(), r.mode);
  EXPECT_EQ(w->hit_points.get(), r.hit_points);
  EXPECT_EQ(w->max_hit_points.get(), r.hit_points);

  // The hit box: the entry's word copied in, the box bytes of its length.
  EXPECT_EQ(w->hit_entry.get(), entry_);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36), work_);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::Unit28_201_OnHit));
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  const uint32_t box = Peek<uint32_t>(entry_ + 28);
  EXPECT_EQ(Peek<uint32_t>(box + 64), 0x5151u);
  // Seven segments read from byte 24 and six from byte 20; four bytes from there are widened into
  // four words of the box.
  const uint32_t first = mirrored ? 21 : 125;  // byte 4 (segments - 1) of its table
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Peek<uint32_t>(box + 32 + 4 * i), first + i) << i;

  ASSERT_EQ(CallsOf(sym::AnimScriptInterpreter).size(), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(sym::Unit28_201_AnimEvent));
  EXPECT_EQ(Peek<uint32_t>(object_ + 96), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Unit28_201_Update));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::Unit28_201_Draw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::Unit28_201_Release));
  EXPECT_EQ(Peek<uint32_t>(object_ + 72), r.gun == 0 ? 0xDEADu : r.gun == 1 ? Addr(sym::Unit28_201_HeadGunMode0)
                                                        : r.gun == 2 ? Addr(sym::Unit28_201_HeadGunMode1)
                                                                     : Addr(sym::Unit28_201_HeadGunMode2));
  EXPECT_EQ(WordAt(sym::BreakUpSignal), 0u);

  // Replays the random draws from the same seed. Mode 0 takes one, giving a first timer of 36 to
  // 44; the other modes must leave the seed as it was, which the last check proves for every row.
  NeckDraws d{kSeed};
  if (r.mode == 0) {
    EXPECT_EQ(w->shot_timer.get(), static_cast<int32_t>(36 + d.Step() % 9));
    EXPECT_EQ(w->shot_period.get(), 64);
    EXPECT_EQ(w->arm_delay.get(), 64);
    EXPECT_EQ(w->shot_count.get(), 4);
    EXPECT_EQ(w->sweep_shot_period.get(), 8);
  } else if (r.gun != 0) {
    EXPECT_EQ(w->launch_timer.get(), 48);
    EXPECT_EQ(w->volley_period.get(), r.volley_period);
    EXPECT_EQ(w->launch_period.get(), r.launch_period);
  }
  EXPECT_EQ(WordAt(sym::RandomSeed), d.seed);
}

// The body's length changes the hit points in mode 1, 4608 against 4096, but not in mode 0. Mode 3
// gets neither hit points nor a gun.
INSTANTIATE_TEST_SUITE_P(
    ModesAndVariants, NeckInitTest,
    ::testing::Values(InitRow{"Mode0", 0, 1, 0, 3456, 1, 0, 0}, InitRow{"Mode0Mirrored", 0, 65, 0, 3456, 1, 0, 0},
                      InitRow{"Mode1", 1, 1, 0, 4608, 2, 10, 18}, InitRow{"Mode1Mirrored", 1, 65, 0, 4096, 2, 10, 18},
                      InitRow{"Mode2", 2, 1, 0, 4608, 3, 20, 22}, InitRow{"Mode2Hard", 2, 65, 1, 4096, 3, 4, 14},
                      InitRow{"Mode3", 3, 1, 0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NeckUnitTest, LayerIndexIsTheSpawnLayerLessOneAndNeverNegative) {
  struct Row {
    int32_t spawn_layer, layer;
  };
  // Layers 0 and 1 both give 0, and -5 is held at 0 instead of becoming -6.
  for (const Row& r : {Row{0, 0}, Row{1, 0}, Row{2, 1}, Row{4, 3}, Row{-5, 0}}) {
    Poke<int32_t>(object_ + 100, r.spawn_layer);
    // Cleared so that the address read back below must come from this call.
    Poke<uint32_t>(object_ + 2304, 0);
    Call(sym::Unit28_201_Init, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
    EXPECT_EQ(W()->layer.get(), r.layer) << r.spawn_layer;
  }
}

TEST_F(NeckUnitTest, FullHeapEnlistsTheBodyBeforeAnyWrite) {
  // Marks all 1500 blocks as taken, so the work area can't be allocated.
  for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 1);
  Init(1);
  EXPECT_EQ(work_, 0u);
  ASSERT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_TRUE(CallsOf(sym::AddCollisionEntry).empty());
  EXPECT_TRUE(CallsOf(sym::AnimScriptInterpreter).empty());
  // With neither the update nor the release slot filled, no later call through them can reach a
  // missing work area.
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
}

// Without a hit box the body is set up, can't be shot, and every routine
// that reaches the box leaves it alone.
TEST_F(NeckUnitTest, FullHitListLeavesABodyWithoutABox) {
  entry_ = 0;
  Init(1);
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(W()->hit_entry.get(), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Unit28_201_Update));
  // Code 4 normally switches the box on; here it must still answer 1 without writing through the
  // zero entry.
  EXPECT_EQ(Call<uint32_t>(sym::Unit28_201_AnimEvent, 4u, 0, 0, 0u, object_), 1u);
  Update();
  Draw();
  W()->vulnerable = 1;
  // Zero is the result of a defeating hit, so this goes down the path that otherwise switches the
  // box off.
  EXPECT_EQ(Hit(5000), 0u);
  // Far enough above the view for the update to take its leaving path, which writes to the box
  // when there is one.
  W()->pos_y = -0x700000;
  Update();
  Call(sym::Unit28_201_Release, object_);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::HitRemovalCount)), 0u);
}

TEST_F(NeckUnitTest, AnimEventTakesTheScriptsMoveAndSwitchesTheBox) {
  Init(1);
  struct Row {
    uint32_t code;
    int32_t speed, angle;
    int32_t kept_speed;
    uint32_t active;
  };
  // The speed is kept for angles up to 511 and becomes 0 from 512 on; -1 passes, so there is no
  // lower limit. Code 4 switches the box on and 5 off, while 0 and 3 leave it as the row before
  // did, so the order of the rows matters.
  const Row rows[] = {{4, 7, 100, 7, 1}, {5, 7, 511, 7, 0}, {0, 9, 512, 0, 0}, {4, 9, -1, 9, 1}, {3, 2, 600, 0, 1}};
  for (const Row& r : rows) {
    EXPECT_EQ(Call<uint32_t>(sym::Unit28_201_AnimEvent, r.code, r.speed, r.angle, 0u, object_), 1u);
    // The angle is stored as given, even when it is out of range and costs the speed.
    EXPECT_EQ(W()->script_angle.get(), r.angle);
    EXPECT_EQ(W()->script_speed.get(), r.kept_speed) << r.code << " " << r.angle;
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.active) << r.code;
  }
}

// The script's first step runs inside the init, before the box exists.
TEST_F(NeckUnitTest, ScriptEventsDuringTheInitFindNoBox) {
  // Replaces the interpreter with one that sends an event at once, while the init is still
  // running. Code 5 would switch the box off.
  RegisterRoutine(ThisImage(), sym::AnimScriptInterpreter, [this](PPCContext& c, uint8_t*) {
    Call<uint32_t>(sym::Unit28_201_AnimEvent, 5u, 3, 64, 0u, object_);
    c.r3 = 1;
  });
  Init(1);
  EXPECT_EQ(W()->script_speed.get(), 3);
  // The move is kept, but the box ends up on, because the init links and activates it only after
  // the script step.
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
}

TEST_F(NeckUnitTest, ReleaseGivesTheBoxBackOrSwitchesItOffWhenTheStackIsFull) {
  Init(1);
  SetWord(sym::NeckLowOnScreen, 1);
  Call(sym::Unit28_201_Release, object_);
  EXPECT_EQ(WordAt(sym::NeckLowOnScreen), 0u);
  // The entry goes into the first free place of the removal queue, and its active word is cleared
  // as well.
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::HitRemovalCount)), 1u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue), entry_);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);

  // Switched on again so that the second release has something to clear. With the count already at
  // its bound, the entry must not be queued.
  Poke<uint32_t>(entry_ + 8, 1);
  Poke<uint32_t>(Addr(sym::HitRemovalCount), Build().sprite_list_entries);
  Call(sym::Unit28_201_Release, object_);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::HitRemovalCount)), Build().sprite_list_entries);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
}

// A result of 0 means this hit defeated the body; 1 covers both a survived and an ignored hit.
struct HitRow {
  const char* name;
  int32_t hit_points;
  int32_t pos_y;
  uint32_t vulnerable;
  int32_t damage;
  uint32_t result;
  int32_t left;
};

class NeckHitTest : public NeckUnitTest, public ::testing::WithParamInterface<HitRow> {};

TEST_P(NeckHitTest, CountsHitsOnlyOnTheScreenAndOnceVulnerable) {
  const HitRow& r = GetParam();
  Init(0);
  W()->hit_points = r.hit_points;
  W()->pos_y = r.pos_y;
  W()->vulnerable = r.vulnerable;
  EXPECT_EQ(Hit(r.damage), r.result);
  EXPECT_EQ(W()->hit_points.get(), r.left);
  // State, score and box change together, and only on the defeating hit.
  EXPECT_EQ(W()->state.get(), r.result == 0 ? 1 : 0);
  EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), r.result == 0 ? 1u : 0u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.result == 0 ? 0u : 1u);
}

// A height of exactly 240 pixels still counts and one unit more does not, while a negative height
// is accepted. Hit points are not held at 0: 100 less 500 leaves -400. A body already at 0 ignores
// the hit, so its score can't be awarded twice.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, NeckHitTest,
    ::testing::Values(HitRow{"Survives", 100, 0xF00000, 1, 99, 1, 1}, HitRow{"ExactlyZero", 100, 0xF00000, 1, 100, 0, 0},
                      HitRow{"BelowTheScreen", 100, 0xF00001, 1, 500, 1, 100},
                      HitRow{"NotYetVulnerable", 100, 0x100000, 0, 500, 1, 100},
                      HitRow{"AlreadyDefeated", 0, 0x100000, 1, 500, 1, 0},
                      HitRow{"Overkill", 100, -0x100000, 1, 500, 0, -400}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NeckUnitTest, DefeatWithoutAnAttackerCancelsTheBulletsThroughThePool) {
  Init(1);
  W()->vulnerable = 1;
  // Stands in for the bullet manager, whose countdown the defeat writes directly.
  const uint32_t pool = Alloc(400000);
  SetWord(sym::BulletManagerPtr, pool);
  Poke<uint32_t>(game_block_ + 84, 1);
  EXPECT_EQ(Hit(5000), 0u);
  EXPECT_EQ(W()->defeated.get(), 1u);
  EXPECT_EQ(WordAt(sym::BreakUpSignal), 1u);
  // With no attacker these words stay 0, as does the object's word at +2328 that otherwise
  // receives the first killer copy.
  for (uint32_t f : {252u, 256u, 260u, 264u}) EXPECT_EQ(Peek<uint32_t>(work_ + f), 0u) << f;
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u);
  const auto score = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  EXPECT_EQ(score[0].r[0], object_);
  EXPECT_EQ(score[0].r[2], 0x2008u);
  EXPECT_TRUE(CallsOf(sym::SetRequestWord).empty());
  // Without an attacker the 96 goes straight into the manager, followed by a request of 0. With a
  // chaining attacker the same 96 is passed to SetRequestWord instead.
  EXPECT_EQ(static_cast<uint32_t>(BulletManager(pool)->cancel_countdown.get()), 96u);
  ASSERT_EQ(CallsOf(sym::ApplyRequestWord).size(), 1u);
  EXPECT_EQ(CallsOf(sym::ApplyRequestWord)[0].r[0], 0u);
}

TEST_F(NeckUnitTest, DefeatByAChainingAttackerInMode1GoesThroughTheRequestWord) {
  Init(1);
  W()->vulnerable = 1;
  // The three values come back as killer_word, killer_copy_a and killer_copy_b; the two copies are
  // also written to the object.
  const uint32_t attacker = NewAttacker(7, 0xA1, 0xB2);
  Poke<uint32_t>(game_block_ + 84, 1);
  EXPECT_EQ(Hit(5000, attacker), 0u);
  EXPECT_EQ(W()->killer_word.get(), 7u);
  EXPECT_EQ(W()->killer.get(), attacker);
  EXPECT_EQ(W()->killer_copy_a.get(), 0xA1u);
  EXPECT_EQ(W()->killer_copy_b.get(), 0xB2u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0xA1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0xB2u);
  const auto request = CallsOf(sym::SetRequestWord);
  ASSERT_EQ(request.size(), 1u);
  EXPECT_EQ(request[0].r[0], 96u);
  EXPECT_EQ(request[0].r[1], attacker);
  EXPECT_EQ(request[0].r[2], 7u);
  EXPECT_EQ(request[0].r[3], 0xB2u);
  EXPECT_TRUE(CallsOf(sym::ApplyRequestWord).empty());
}

TEST_F(NeckUnitTest, DrawsTheBaseAndTheSegmentsAlongTheCurve) {
  Init(1);
  const gp<NeckWork> w = W();
  // Fractions are dropped towards zero on both axes, so a negative offset is not rounded down to
  // -3.
  Poke<int32_t>(game_block_ + Build().view_offsets, 0x38000);      // 3.5 pixels: 3
  Poke<int32_t>(game_block_ + Build().view_offsets + 4, -0x28000);  // -2.5 pixels: -2
  // Added to the object's 101: the turning segments draw at 105 and the base one above, at 106.
  Poke<int32_t>(object_ + 184, 4);
  w->curve_start_x = 100;
  w->curve_start_y = 50;
  w->curve_bend_x = 90;
  w->curve_bend_y = 120;
  w->curve_end_x = 60;
  w->curve_end_y = 200;
  w->head_angle = 160;
  w->tint = 0x808080;
  w->sway[0][3].sway_y = 45;  // segment 3's sway record: 4 units down
  const uint32_t offsets = Alloc(64);
  // Each frame has two signed bytes, x then y, so frame 2 starts at byte 4.
  Poke<int8_t>(offsets + 4, 3);   // frame 2 of the last segment
  Poke<int8_t>(offsets + 5, -5);
  Poke<uint32_t>(Addr(sym::NeckSegmentsLong) + 40 * 6 + 4, offsets);
  // Segment 3 also sways with record 8 (group 1, record 2) by halves;
  // segment 4 names a record past the 42, which adds nothing.
  Poke<int32_t>(Addr(sym::NeckSegmentsLong) + 40 * 3 + 28, 8);
  Poke<int32_t>(Addr(sym::NeckSegmentsLong) + 40 * 3 + 32, 2);
  w->sway[1][2].sway_x = 10;
  w->sway[1][2].sway_y = 21;
  // Seven groups of six records end at index 41. A value is planted where record 42 would lie, so
  // reading it would visibly shift segment 4.
  Poke<int32_t>(Addr(sym::NeckSegmentsLong) + 40 * 4 + 24, 42);
  Poke<int32_t>(work_ + 276 + 12 * 42 + 8, 0x1000);
  Draw();
  // The base and seven segments.
  ASSERT_EQ(drawn_.size(), 8u);
  EXPECT_EQ(drawn_[0].id, 15803u);
  EXPECT_EQ(drawn_[0].x, w->pos_x.get() - 3 * 0x10000);
  EXPECT_EQ(drawn_[0].y, w->pos_y.get() + 2 * 0x10000);
  EXPECT_EQ(drawn_[0].layer, 106u);
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02060000u);
  EXPECT_EQ(Colour(drawn_[0]), kEntryColour);
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), 1u);

  // The start, end and bend points, each moved by 128 on both axes; the same 128 is taken off
  // again below. For example, the start at (100, 50) becomes (228, 178).
  const NeckPoint a{228, 178}, b{188, 328}, c{218, 248};
  for (uint32_t k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    // The bend serves as both middle control points, and each segment lies 20 further along the
    // curve, from 0 to 120.
    const NeckPoint p = Curve(20 * k, a, c, c, b);
    // The first two segments don't turn with the head. The others show one frame per 16 units past
    // 128, so 160 gives frame 2.
    const int32_t frame = k >= 2 ? 32 / 16 : 0;
    int32_t x = (p.x - 3 - 128) * 0x10000 + static_cast<int32_t>(k) * 0x10000;
    int32_t y = (p.y + 2 - 128) * 0x10000 + 0x20000;
    // The box takes the last segment's position before the frame's own offset is added, so it
    // doesn't jump with the artwork.
    if (k == 6) {
      const uint32_t box = Peek<uint32_t>(entry_ + 28);
      EXPECT_EQ(Peek<int32_t>(box + 52), x);
      EXPECT_EQ(Peek<int32_t>(box + 56), y);
      x += 3 * 0x10000;
      y += -5 * 0x10000;
    }
    if (k == 3) {
      // The segment's own record gives 4, and half of record 8's 21 gives 10; half of its x of 10
      // gives 5.
      y += 4 + 10;
      x += 5;
    }
    const DrawnSprite& s = drawn_[1 + k];
    EXPECT_EQ(s.id, 20000 + 100 * k + static_cast<uint32_t>(frame));
    EXPECT_EQ(s.x, x);
    EXPECT_EQ(s.y, y);
    EXPECT_EQ(s.layer, k < 2 ? 80u : 105u);
    // At the tint 0x808080 each segment keeps the colour from its own table record.
    EXPECT_EQ(Colour(s), 0x100000 + k);
    EXPECT_EQ(Header(s), kEntryHeader);
  }
}

TEST_F(NeckUnitTest, TintOverridesEverySegmentAndTheMirroredBodyFlips) {
  Init(1, 65);
  W()->tint = 0xC0C000;
  Draw();
  ASSERT_EQ(drawn_.size(), 7u);
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02060000u | 0x04000000u);
  // The tint reaches the segments but not the base, which keeps its colour; the flip bit applies
  // to both.
  EXPECT_EQ(Colour(drawn_[0]), kEntryColour);
  for (size_t k = 1; k < drawn_.size(); ++k) {
    EXPECT_EQ(Colour(drawn_[k]), 0xC0C000u) << k;
    EXPECT_EQ(Header(drawn_[k]), kEntryHeader | 0x04000000u) << k;
  }
  // Six segments: the short table's, with the x offsets turned.
  EXPECT_EQ(drawn_[6].id, 20000u + 500 + (384 - 384) / 16);
}

class NeckUnitBuilds : public NeckUnitTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // Hands the build under test to the fixture, so its memory layout is in place before the test
  // body runs.
  NeckUnitBuilds() : NeckUnitTest(*GetParam()) {}
};

// What differs by library: where the view origin lies, which words of the
// attacker the hit keeps, the release stack's bound and the base sprite.
TEST_P(NeckUnitBuilds, ReadsTheLibrarysWords) {
  const BuildDescriptor& b = *GetParam();
  const bool sela = &b == &kSelaRuzareraBuild || &b == &kSelaNormalBuild;
  const bool ambrel = &b == &kAmbrelRuzareraBuild || &b == &kAmbrelNormalBuild;
  EXPECT_EQ(b.view_offsets, sela ? 160u : 156u);
  EXPECT_EQ(b.sprite_list_entries, &b == &kSelaNormalBuild ? 10000u : 3000u);

  Init(1);
  // A decoy: reading the wrong word would shift the base by 5 pixels instead of 2.
  Poke<int32_t>(game_block_ + (sela ? 156 : 160), 0x50000);  // the other layout's word
  Poke<int32_t>(game_block_ + b.view_offsets, 0x20000);
  Draw();
  ASSERT_FALSE(drawn_.empty());
  EXPECT_EQ(drawn_[0].x, W()->pos_x.get() - 0x20000);
  EXPECT_EQ(drawn_[0].id, 15803u);

  W()->vulnerable = 1;
  // The other layouts' first word holds something else: +164 in the third
  // character's modules and in the first character's normal module, +184
  // elsewhere.
  const uint32_t attacker = NewAttacker(0, 0x11, 0x22);
  // Another decoy: a hit that reads the wrong offset would keep 0x99 instead of 0x11.
  Poke<uint32_t>(attacker + (ambrel || &b == &kSelaNormalBuild ? 164 : 184), 0x99);
  Hit(5000, attacker);
  EXPECT_EQ(W()->killer_copy_a.get(), 0x11u);
  EXPECT_EQ(W()->killer_copy_b.get(), 0x22u);

  // One below the bound is the last free place, so this release must still be queued and bring the
  // count exactly to the bound.
  Poke<uint32_t>(Addr(sym::HitRemovalCount), b.sprite_list_entries - 1);
  Call(sym::Unit28_201_Release, object_);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::HitRemovalCount)), b.sprite_list_entries);
}

INSTANTIATE_TEST_SUITE_P(Builds, NeckUnitBuilds, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
