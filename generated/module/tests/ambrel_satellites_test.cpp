// The third character's satellites: their set-up from the spawn words, the
// glowing ball they draw and its dimming near a player, their flight,
// shots and fading, and the burst that follows their parent's phase.
#include "generated/module/enemies/ambrel_satellites.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/enemies/phase_unit.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

// One pixel in 16.16 fixed point: the whole pixels sit in the high half of the word, so 100 * kPx
// is pixel 100.
constexpr int32_t kPx = 0x10000;

// Runs the satellites' guest routines against logged doubles. The constructor builds a live parent
// with a work area; Spawn then lays out the object and runs a set-up routine, and a test calls
// Update or a draw routine and reads the result from the log, the work area or the drawn sprites.
// Stage words set with SetWord outlive a Spawn, so loops put them back themselves.
class AmbrelSatelliteTest : public EnemyTest {
 protected:
  explicit AmbrelSatelliteTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : EnemyTest(build) {
    UseHitEntryDouble();
    parent_ = Alloc(2336);
    parent_work_ = Alloc(PhaseUnitWork::kSize);
    // The parent counts as present while this first word is set and its word +2304 still names the
    // work area the satellite saved at set-up. AGoneParentEndsNothing breaks each in turn.
    Poke<uint32_t>(parent_, 1);
    Poke<uint32_t>(parent_ + 2304, parent_work_);
    // The number is how many arguments the log keeps for the call, and the lambda supplies the
    // guest's return value. The allocators hand out fresh guest memory so that the routines have a
    // real record to write.
    Log(sym::AllocEffectEntry64, 4, [this] { return Alloc(48); });
    Log(sym::AllocEffectListEntry, 3, [this] { return Alloc(96); });
    Log(sym::SetShotVelocity, 3, [] { return 1u; });
    Log(sym::SetVelocityFromAngleB, 3, [] { return 1u; });
    // The lambda reads random_ at call time, so a test can choose the number after construction.
    Log(sym::RandomInt, 1, [this] { return random_; });
    // A request as the pool hands it out, with its word +16 at the pool's 1.
    Log(sym::AllocBullet, 5, [this] {
      // Starting at 1 lets the crossfire and column test tell a routine that writes 2 here from
      // one that leaves the word alone.
      const uint32_t request = Alloc(108);
      Poke<uint16_t>(request + 16, 1);
      return request;
    });
    Log(sym::CopyBulletTemplate, 2, [] { return 1u; });
    // Keeps the newest fragment's address for the burst test to inspect. With fragments_full_ set
    // the routine gets null, and fragment_ still names the previous one.
    Log(sym::AllocEffectRecord, 2, [this] { return fragments_full_ ? 0u : (fragment_ = Alloc(200)); });
    Log(sym::AmbrelSetObjectTarget, 6, [] { return 1u; });
    Log(sym::SpawnEffect, 3);
    // Stands in for an out-parameter call: arguments 1 and 2 are guest addresses for x and y,
    // written only when there is a target. log_.back() is the entry of the call being served.
    Log(sym::FindTargetPlayerPosition, 3, [this] {
      if (!target_) return 0u;
      const std::vector<uint32_t>& a = log_.back().args;
      Poke<int32_t>(a[1], target_x_);
      Poke<int32_t>(a[2], target_y_);
      return 1u;
    });
  }
  // The fixture's object as a fresh spawn: at (100, 100) pixels on layer
  // word 1, heading 0, speed 2, glow offset 5, shot angle 77, turn rate 3
  // (C, D: kind base 3), bullet speed base 50, sub-type or mode `sub`.
  void Spawn(CodeSymbol set_up, int32_t sub, int32_t layer_word = 1) {
    FreeHeaps();
    // Clears the whole object, including the removal word +112 that Enlisted reads and the work
    // pointer at +2304, so nothing from an earlier Spawn in the same test shows through.
    std::memset(HostOf(object_), 0, 2336);
    Poke<uint32_t>(object_, 1);
    Poke<int32_t>(object_ + 32, 100 * kPx);
    Poke<int32_t>(object_ + 36, 100 * kPx);
    Poke<int32_t>(object_ + 100, layer_word);
    // These go to +132 through +160 in this order: parent, heading, speed, glow offset, shot
    // angle, turn rate or kind base, bullet speed base, sub-type or mode.
    const int32_t words[] = {static_cast<int32_t>(parent_), 0, 2, 5, 77, 3, 50, sub};
    for (uint32_t i = 0; i < 8; ++i) Poke<int32_t>(object_ + 132 + 4 * i, words[i]);
    work_ = Init(set_up);
    // Update must run the routine that belongs to the work area just built, since A and B share
    // one layout and C and D another. D is what remains when the first three do not match.
    update_ = Same(set_up, sym::SetUpSatelliteA)   ? sym::UpdateSatelliteA
              : Same(set_up, sym::SetUpSatelliteB) ? sym::UpdateSatelliteB
              : Same(set_up, sym::SetUpSatelliteC) ? sym::UpdateSatelliteC
                                                   : sym::UpdateSatelliteD;
  }
  // The view for A and B; B's area is 168 bytes against A's 184, so fields past B's end, such as
  // those of the hit entry, belong to A alone.
  SatelliteWork& A() { return *gp<SatelliteWork>(work_); }
  SatelliteCdWork& Cd() { return *gp<SatelliteCdWork>(work_); }
  // Record 2 ends satellite A and record 0 ends B, C and D, as the burst test shows.
  PhaseUnitRequest& ParentRecord(uint32_t i) { return gp<PhaseUnitWork>(parent_work_)->requests[i]; }
  // The word is zero after Spawn, so a non-zero value means the object has since been put up for
  // removal. Its work area can still be read then, which the tests use to check A's entry after it
  // has gone.
  bool Enlisted() { return Peek<uint32_t>(object_ + 112) != 0; }
  // Symbols are compared by the address they have in the build under test.
  bool Same(CodeSymbol a, CodeSymbol b) { return Addr(a) == Addr(b); }
  bool Same(DataSymbol a, DataSymbol b) { return Addr(a) == Addr(b); }
  // One frame of the satellite's own update routine.
  void Update() { Call(update_, object_); }

  CodeSymbol update_ = sym::UpdateSatelliteA;
  uint32_t parent_ = 0, parent_work_ = 0, fragment_ = 0;
  uint32_t random_ = 0;
  bool fragments_full_ = false;
  bool target_ = false;
  int32_t target_x_ = 0, target_y_ = 0;
};

TEST_F(AmbrelSatelliteTest, SetUpCopiesTheSpawnAndStoresTheRoutines) {
  struct Row {
    CodeSymbol set_up, update, draw, release;
    uint32_t size;
  };
  // The work size also tells the rows apart below: 184 is A, 168 is B and 132 is C or D. A alone
  // holds a drawing entry, so A alone has a release routine that does something.
  for (const Row& r :
       {Row{sym::SetUpSatelliteA, sym::UpdateSatelliteA, sym::DrawSatelliteA, sym::ReleaseDrawingEntry, 184},
        Row{sym::SetUpSatelliteB, sym::UpdateSatelliteB, sym::DrawSatelliteB, sym::EmptyRoutine, 168},
        Row{sym::SetUpSatelliteC, sym::UpdateSatelliteC, sym::DrawSatelliteC, sym::EmptyRoutine, 132},
        Row{sym::SetUpSatelliteD, sym::UpdateSatelliteD, sym::DrawSatelliteD, sym::EmptyRoutine, 132}}) {
    SCOPED_TRACE(r.size);
    Spawn(r.set_up, 1, 3);
    const ObjectRecord& o = *gp<ObjectRecord>(object_);
    EXPECT_EQ(o.update.get(), Addr(r.update));
    EXPECT_EQ(o.draw.get(), Addr(r.draw));
    EXPECT_EQ(o.release.get(), Addr(r.release));
    EXPECT_EQ(o.draw_order.get(), 130);
    EXPECT_EQ(o.work_size.get(), r.size);
    // The work area is tagged with the address of the set-up routine that made it.
    EXPECT_EQ(o.work_tag.get(), Addr(r.set_up));
    EXPECT_EQ(W(0), static_cast<int32_t>(parent_work_));
    EXPECT_EQ(W(4), static_cast<int32_t>(parent_));
    EXPECT_EQ(W(8), static_cast<int32_t>(object_));
    EXPECT_EQ(W(12), static_cast<int32_t>(game_block_));
    EXPECT_EQ(W(16), 100 * kPx);
    if (r.size == 132) {
      const SatelliteCdWork& w = Cd();
      // The layer word counts from 1 and the stored index from 0, so the spawn's 3 becomes 2.
      EXPECT_EQ(w.layer.get(), 2);
      EXPECT_EQ(w.speed.get(), 2);
      EXPECT_EQ(w.shot_angle.get(), 77);
      EXPECT_EQ(w.kind_base.get(), 3);
      EXPECT_EQ(w.speed_base.get(), 50);
      EXPECT_EQ(w.mode.get(), 1);
      EXPECT_EQ(w.frame_timer.get(), 1);
      EXPECT_EQ(w.tint_mix.get(), 144);
      EXPECT_EQ(w.tint_level.get(), 64);
      EXPECT_EQ(w.glow.get(), 5);
    } else {
      const SatelliteWork& w = A();
      EXPECT_EQ(w.layer.get(), 2);
      EXPECT_EQ(w.speed.get(), r.size == 184 ? 2 : 16);  // B: the radius in eighths
      EXPECT_EQ(w.start_speed.get(), r.size == 184 ? 2 : 1856);
      EXPECT_EQ(w.turn_rate.get(), 3);
      EXPECT_EQ(w.shot_angle.get(), 77);
      EXPECT_EQ(w.tint_mix.get(), 144);
      if (r.size == 184) {
        // The timer lets 16 updates pass, and the shot comes in the 17th.
        EXPECT_EQ(w.shot_timer.get(), 16);
      }
    }
  }
}

// Sub-types 0 to 3 pick a row of start values, with +68 at 128 times the sub-type; 4 and -1 lie
// outside the table and get zeros. The layer index is the layer word less one, held at 0 from
// below: 2 gives 1, while 0 and -5 both give 0.
TEST_F(AmbrelSatelliteTest, SubTypeRowsAndLayerIndex) {
  struct Row {
    int32_t sub, layer_word;
    int32_t w52, w68, w72, w76, layer;
  };
  for (const Row& r : {Row{0, 0, -1, 0, 2, 50, 0}, Row{1, 1, 0, 128, -1, 0, 0}, Row{2, 2, 1, 256, 1, 150, 1},
                       Row{3, -5, 0, 384, -1, 0, 0}, Row{4, 1, 0, 0, 0, 0, 0}, Row{-1, 1, 0, 0, 0, 0, 0}}) {
    for (CodeSymbol set_up : {sym::SetUpSatelliteA, sym::SetUpSatelliteB}) {
      SCOPED_TRACE(r.sub);
      Spawn(set_up, r.sub, r.layer_word);
      EXPECT_EQ(W(52), r.w52);
      EXPECT_EQ(W(68), r.w68);
      EXPECT_EQ(W(72), r.w72);
      EXPECT_EQ(W(76), r.w76);
      EXPECT_EQ(W(32), r.layer);
      // The sub-type itself is stored as it came, even when it has no row.
      EXPECT_EQ(W(152), r.sub);
    }
  }
}

TEST_F(AmbrelSatelliteTest, SatelliteAFollowsItsHitNodeOrGoesWithoutAnEntry) {
  Spawn(sym::SetUpSatelliteA, 1);
  const gp<HitEntry> entry(A().entry.get());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->handler.get(), Addr(sym::GuestReturnOne));
  EXPECT_EQ(entry->context.get(), object_);
  EXPECT_EQ(entry->enabled.get(), 1u);
  const HitShape& node = *gp<HitShape>(entry->first_shape.get());
  EXPECT_EQ(node.params.flags.get(), 1u);
  EXPECT_EQ(node.params.extent_up.get(), 16);
  // The hit shape points at the work area's own x and y, so it follows the flight without being
  // updated. The work area must therefore stay in place while the entry is enabled.
  EXPECT_EQ(node.params.position.get(), work_ + 16);
  EXPECT_EQ(node.params.copy_word.get(), 1u);

  // A full drawing list: A is set up and flies without an entry; leaving
  // the screen and bursting remove it with nothing to switch off.
  entry_fails_ = true;
  Spawn(sym::SetUpSatelliteA, 1);
  EXPECT_EQ(A().entry.get(), 0u);
  EXPECT_EQ(gp<ObjectRecord>(object_)->update.get(), Addr(sym::UpdateSatelliteA));
  Update();
  // The update before this one saw the satellite on screen, so moving it out now takes the removal
  // path, which must cope with a null entry.
  A().x = -100 * kPx;
  Update();
  EXPECT_TRUE(Enlisted());
  Spawn(sym::SetUpSatelliteA, 1);
  // The second way out with a null entry: the parent's phase ends and the satellite bursts.
  ParentRecord(2).kind = 1;
  Update();
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(Count(sym::AllocEffectRecord), 1u);
}

TEST_F(AmbrelSatelliteTest, NoWorkAreaEnlistsTheSatellite) {
  // The allocator's double returns null, r3 being the return register. The set-up routines are
  // then called directly instead of through Spawn, which needs a work area.
  RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
  for (CodeSymbol set_up : {sym::SetUpSatelliteA, sym::SetUpSatelliteB, sym::SetUpSatelliteC, sym::SetUpSatelliteD}) {
    FreeHeaps();
    // A marker: without a work area the set-up must give up before it writes this word, and must
    // leave the work pointer at +2304 null.
    Poke<uint32_t>(object_ + 64, 0x1111);
    log_.clear();
    Call(set_up, object_);
    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0x1111u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2304), 0u);
  }
}

// ---- drawing --------------------------------------------------------------------

TEST_F(AmbrelSatelliteTest, SatelliteADrawsTwoTintedBallsAndItsGlow) {
  struct Row {
    uint32_t step, inner;
    int32_t mix, level;  // the tints
    uint32_t outer_colour, inner_colour;
  };
  // The outer ball's red is mix + 16 and its blue 160 - mix, with green fixed at 16: a mix of 100
  // gives 0x74, 0x10, 0x3C. The inner ball's red and green are level + 64 and its blue 128: a
  // level of 10 gives 0x4A, 0x4A, 0x80. The inner frame is never below 1, so steps 1 and 0 both
  // draw frame 1.
  for (const Row& r : {Row{8, 6, 144, 64, 0x00A01010, 0x00808080}, Row{1, 1, 144, 64, 0x00A01010, 0x00808080},
                       Row{0, 1, 100, 10, 0x0074103C, 0x004A4A80}}) {
    SCOPED_TRACE(r.step);
    Spawn(sym::SetUpSatelliteA, 1);
    A().tint_mix = r.mix;
    A().tint_level = r.level;
    // The animation frame indexes the step table, and the step found there is added to sprite 372.
    SetWord(sym::SatelliteFrameStepsA, r.step, 4);
    A().frame = 4;
    A().alpha = 40;
    gp<ObjectRecord>(object_)->draw_order_offset = 3;
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    drawn_.clear();
    Call(sym::DrawSatelliteA, object_);
    ASSERT_EQ(drawn_.size(), 3u);
    EXPECT_EQ(drawn_[0].id, 372 + r.step);
    // The object's draw order 130 plus its offset 3.
    EXPECT_EQ(drawn_[0].layer, 133u);
    EXPECT_EQ(Colour(drawn_[0]), r.outer_colour);
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02210000u | 40u << 8);
    EXPECT_EQ(drawn_[1].id, 372 + r.inner);
    EXPECT_EQ(Colour(drawn_[1]), r.inner_colour);
    // The inner ball is drawn at twice the satellite's alpha, 80 for 40, while the outer ball
    // takes it unchanged.
    EXPECT_EQ(Header(drawn_[1]), kEntryHeader | 0x02210000u | 80u << 8);
    // The glow's sprite is its base plus the spawn word's offset 5. Its grey level repeats its
    // alpha, 40 or 0x28 in each channel.
    EXPECT_EQ(drawn_[2].id, 39333u + 5);
    EXPECT_EQ(drawn_[2].layer, 218u);
    EXPECT_EQ(Colour(drawn_[2]), 0x00282828u);
    EXPECT_EQ(Header(drawn_[2]), kEntryHeader | 0x02130000u | 40u << 8);
    EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 3u);
  }
  // No entry: nothing is written and nothing counted.
  draw_fails_ = true;
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  Call(sym::DrawSatelliteA, object_);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 0u);
}

TEST_F(AmbrelSatelliteTest, DimmingSatellitesFadeTheirGlowNearAPlayer) {
  struct Unit {
    CodeSymbol set_up, draw;
    DataSymbol table;
    // Byte offsets into the work area. B's layout puts each of these fields 36 bytes further on
    // than C's and D's, so the test goes by offset and not by a struct.
    uint32_t alpha, dim, mix, level, frame;
  };
  for (const Unit& u :
       {Unit{sym::SetUpSatelliteB, sym::DrawSatelliteB, sym::SatelliteFrameStepsB, 116, 156, 160, 164, 100},
        Unit{sym::SetUpSatelliteC, sym::DrawSatelliteC, sym::SatelliteFrameStepsC, 80, 120, 124, 128, 64},
        Unit{sym::SetUpSatelliteD, sym::DrawSatelliteD, sym::SatelliteFrameStepsD, 80, 120, 124, 128, 64}}) {
    SCOPED_TRACE(u.alpha);
    Spawn(u.set_up, 1);
    SetWord(u.table, 12, 0);
    SetW(u.alpha, 100);
    // Near (48.0 and 32.0 away: 64.0 by the larger plus half the smaller,
    // still near): the tints fall by 6 to 0, the dim rises by 7 to the
    // alpha, the glow falls to 80 - 60 of 100.
    target_ = true;
    // Draw calls alone do not move the satellite, so it stays at (100, 100) and these distances
    // hold throughout. The limit lies between 64, which still dims, and 65, which does not.
    target_x_ = 148 * kPx;
    target_y_ = 132 * kPx;
    Call(u.draw, object_);
    EXPECT_EQ(W(u.mix), 138);
    EXPECT_EQ(W(u.level), 58);
    EXPECT_EQ(W(u.dim), 7);
    // Thirty calls in all, enough for each value to reach its end and be held there: the mix needs
    // 24 steps of 6, the level 11 and the dim 15 steps of 7. Neither 64 / 6 nor 100 / 7 comes out
    // even, so the clamps are exercised.
    for (int f = 0; f < 29; ++f) Call(u.draw, object_);
    EXPECT_EQ(W(u.mix), 0);
    EXPECT_EQ(W(u.level), 0);
    EXPECT_EQ(W(u.dim), 100);
    drawn_.clear();
    Call(u.draw, object_);
    ASSERT_EQ(drawn_.size(), 3u);
    EXPECT_EQ(drawn_[0].id, 372u + 12);
    EXPECT_EQ(drawn_[2].id, 39333u + 5);
    EXPECT_EQ(Header(drawn_[2]), kEntryHeader | 0x02130000u | 20u << 8);
    EXPECT_EQ(Colour(drawn_[2]), 0x00141414u);
    // No target: nothing changes.
    target_ = false;
    // Losing the target freezes the fade where it is; it does not count as being far away.
    Call(u.draw, object_);
    EXPECT_EQ(W(u.dim), 100);
    // Far (60.0 and 10.0 away: 65.0): back up by 4 to 144 and 64, the dim
    // down by 4 to 0.
    target_ = true;
    target_x_ = 160 * kPx;
    target_y_ = 110 * kPx;
    Call(u.draw, object_);
    EXPECT_EQ(W(u.mix), 4);
    EXPECT_EQ(W(u.dim), 96);
    // Forty-one calls at 4 a step cover the longest way back, 36 steps for the mix, and show that
    // the values stop at their starting points.
    for (int f = 0; f < 40; ++f) Call(u.draw, object_);
    EXPECT_EQ(W(u.mix), 144);
    EXPECT_EQ(W(u.level), 64);
    EXPECT_EQ(W(u.dim), 0);
    drawn_.clear();
    Call(u.draw, object_);
    EXPECT_EQ(Header(drawn_[2]), kEntryHeader | 0x02130000u | 80u << 8);
  }
}

// ---- motion ---------------------------------------------------------------------

TEST_F(AmbrelSatelliteTest, SatelliteASpeedsUpTurnsAndFiresTwinShotsEvery17Frames) {
  Spawn(sym::SetUpSatelliteA, 2);  // sub-type 2 turns
  random_ = 5;
  // A full turn is 512 units, so 128 is a quarter turn. The x motion follows the sine of the
  // heading.
  A().heading = 128;  // along +x, above the screen: never seen, never removed
  A().y = -100 * kPx;
  for (int f = 1; f <= 16; ++f) Update();
  EXPECT_EQ(Count(sym::AllocEffectEntry64), 0u);
  // From the spawn's 2 the speed grows by 2 an update, and the heading by the turn rate of 3.
  EXPECT_EQ(A().speed.get(), 2 + 32);
  EXPECT_EQ(A().heading.get(), 128 + 48);
  Update();
  ASSERT_EQ(Count(sym::AllocEffectEntry64), 1u);
  // The 17th update turns before it fires, so the shot sees 17 turns of 3, not 16: 128 + 51 = 179.
  const int32_t h = 128 + 51;
  EXPECT_EQ(Logged(sym::AllocEffectEntry64)[0], (std::vector<uint32_t>{15, 131, static_cast<uint32_t>(h), 0}));
  EXPECT_EQ(Logged(sym::SetShotVelocity)[0][1], 16u);
  // Both shots of the pair leave at the heading plus the drawn 5 plus 240, here 424, which points
  // nearly backwards along the flight.
  EXPECT_EQ(Logged(sym::SetShotVelocity)[0][2], static_cast<uint32_t>(h + 5 + 240));
  EXPECT_EQ(Logged(sym::AllocEffectListEntry)[0], (std::vector<uint32_t>{14, 132, 5}));
  EXPECT_EQ(Logged(sym::SetVelocityFromAngleB)[0][2], static_cast<uint32_t>(h + 5 + 240));
  // The second pair comes in update 34, so the timer restarts with the same 17-frame spacing.
  for (int f = 0; f < 17; ++f) Update();
  EXPECT_EQ(Count(sym::AllocEffectEntry64), 2u);
  // Animation: a new frame every third frame; the fade-in by 3 a frame.
  EXPECT_EQ(A().frame.get(), 11);
  // After 34 updates the alpha is 34 * 3 = 102 and the frame 34 / 3 = 11, rounded down.
  EXPECT_EQ(A().alpha.get(), 102);
}

TEST_F(AmbrelSatelliteTest, LeavingTheScreenRemovesOnlyASatelliteOnceSeen) {
  for (CodeSymbol set_up : {sym::SetUpSatelliteA, sym::SetUpSatelliteC, sym::SetUpSatelliteD}) {
    SCOPED_TRACE(Same(set_up, sym::SetUpSatelliteA) ? "A" : "C or D");
    // Holds C's and D's fire, so this test sees flight and removal alone.
    SetWord(sym::NoFireTimer, 1);
    // Spawned above the screen and staying there: never removed.
    Spawn(set_up, 1);
    SetW(20, -40 * kPx);
    if (Same(set_up, sym::SetUpSatelliteA))
      A().speed = 0;
    else
      Cd().speed = 0;
    for (int f = 0; f < 5; ++f) Update();
    EXPECT_FALSE(Enlisted());
    // Seen once, then outside: removed in that frame; A's entry goes off.
    Spawn(set_up, 1);
    // This update at (100, 100) is what marks the satellite as seen; without it the jump below
    // would remove nothing.
    Update();
    EXPECT_FALSE(Enlisted());
    SetW(16, 300 * kPx);
    Update();
    EXPECT_TRUE(Enlisted());
    if (Same(set_up, sym::SetUpSatelliteA)) {
      EXPECT_EQ(gp<HitEntry>(A().entry.get())->enabled.get(), 0u);
    }
    SetWord(sym::NoFireTimer, 0);
  }
}

TEST_F(AmbrelSatelliteTest, SatelliteBCirclesTurnsAndFiresOnTheBarrageTimers) {
  struct Row {
    int32_t sub, turn;
    uint32_t frame_counter;
    int32_t heading_after;
    uint32_t kind;
    int32_t speed, angle;
  };
  // Sub-type 0 turned with the frame counter at 0 but not at 1, sub-type 2 turns at 1, and
  // sub-type 1 neither turns nor fires. The shot leaves 192 units to the side for sub-type 0 and
  // 160 for sub-type 2, the sign taken from the turn rate. A rate of 0 counts as negative for
  // sub-type 0 and as positive for sub-type 2: 100 - 192 + 512 = 420 against 100 + 160 = 260.
  for (const Row& r : {Row{0, 3, 0, 103, 45, -47, 103 + 192}, Row{0, 3, 1, 100, 45, -47, 100 + 192},
                       Row{0, 0, 0, 100, 45, -47, 100 - 192 + 512}, Row{2, 0, 1, 100, 35, -44, 260},
                       Row{2, -4, 1, 96, 35, -44, 96 - 160 + 512}, Row{1, 3, 0, 100, 0, 0, 0}}) {
    SCOPED_TRACE(r.sub * 100 + r.turn);
    Spawn(sym::SetUpSatelliteB, r.sub);
    A().heading = 100;
    A().turn_rate = r.turn;
    SetWord(sym::StageFrameCounter, r.frame_counter);
    // With this flag clear B fades out, as the next test shows, so it must be set while B is to
    // fire.
    SetWord(sym::VolleyFlagWord, 1);
    log_.clear();
    Update();
    // The position uses the heading from before this update's turn, 100 in each row. The centre is
    // at x 120 pixels, and 16 is the radius in eighths of a pixel scale kept in the speed field.
    EXPECT_EQ(A().x.get(), 120 * kPx + 16 * static_cast<int32_t>(WordAt(sym::SineTable512, 100)));
    EXPECT_EQ(A().heading.get(), r.heading_after);
    if (r.kind == 0) {
      EXPECT_EQ(Count(sym::AllocBullet), 0u);
      continue;
    }
    ASSERT_EQ(Count(sym::AllocBullet), 1u);
    const std::vector<uint32_t> a = Logged(sym::AllocBullet)[0];
    EXPECT_EQ(a[0], r.kind);
    EXPECT_EQ(static_cast<int32_t>(a[3]), r.speed);
    EXPECT_EQ(a[4], static_cast<uint32_t>(r.angle));
    // The computed angle is also written back to the work area, over the spawn's 77.
    EXPECT_EQ(A().shot_angle.get(), r.angle);
    EXPECT_EQ(Logged(sym::CopyBulletTemplate).size(), 1u);
    // A running timer holds the shot.
    SetWord(r.sub == 0 ? sym::BarrageTimerA : sym::BarrageTimerB, 255);
    Update();
    EXPECT_EQ(Count(sym::AllocBullet), 1u);
    SetWord(r.sub == 0 ? sym::BarrageTimerA : sym::BarrageTimerB, 0);
  }
}

TEST_F(AmbrelSatelliteTest, SatelliteBFadesOutWithoutAVolley) {
  Spawn(sym::SetUpSatelliteB, 1);
  SetWord(sym::VolleyFlagWord, 0);
  // A low alpha keeps the fade short: the satellite must outlast two updates and go in the third.
  A().alpha = 5;
  Update();
  Update();
  EXPECT_FALSE(Enlisted());
  Update();
  EXPECT_TRUE(Enlisted());
}

TEST_F(AmbrelSatelliteTest, SatellitesCAndDFireOnTheirTimerWords) {
  struct Row {
    CodeSymbol set_up;
    int32_t mode;
    DataSymbol timer;
    uint32_t kind;
    int32_t angle;
    uint16_t word_16;
  };
  SetWord(sym::CrossfireSweepWord, 5);
  // Mode 1 reads the first timer of its pair and mode 0 the second. The sweep word 5 shifts only
  // C's mode 0, from 77 to 82, and mode 0 of either satellite sets the request's word +16 to 2.
  for (const Row& r : {Row{sym::SetUpSatelliteC, 1, sym::CrossfireTimerA, 3 + 27, 77, 1},
                       Row{sym::SetUpSatelliteC, 0, sym::CrossfireTimerB, 3 + 33, 82, 2},
                       Row{sym::SetUpSatelliteD, 1, sym::ColumnTimerA, 3 + 17, 77, 1},
                       Row{sym::SetUpSatelliteD, 0, sym::ColumnTimerB, 3 + 17, 77, 2}}) {
    SCOPED_TRACE(r.kind * 10 + r.mode);
    // All four timers are held first, so the shot that follows the release of one proves which
    // timer the row reads.
    for (DataSymbol t : {sym::CrossfireTimerA, sym::CrossfireTimerB, sym::ColumnTimerA, sym::ColumnTimerB}) {
      SetWord(t, 255);
    }
    SetWord(sym::CrossfireFlagWord, 1);
    Spawn(r.set_up, r.mode);
    log_.clear();
    Update();
    EXPECT_EQ(Count(sym::AllocBullet), 0u);
    SetWord(r.timer, 0);
    Update();
    ASSERT_EQ(Count(sym::AllocBullet), 1u);
    const std::vector<uint32_t> a = Logged(sym::AllocBullet)[0];
    EXPECT_EQ(a[0], r.kind);
    // The bullet speed is the spawn's base less 44, here 6.
    EXPECT_EQ(static_cast<int32_t>(a[3]), 50 - 44);
    EXPECT_EQ(a[4], static_cast<uint32_t>(r.angle));
    const uint32_t request = Logged(sym::CopyBulletTemplate)[0][0];
    EXPECT_EQ(Peek<uint16_t>(request + 16), r.word_16);  // the pool's default is 1
    // The crossfire sweep turns the other way with its flag clear.
    if (Same(r.timer, sym::CrossfireTimerB)) {
      SetWord(sym::CrossfireFlagWord, 0);
      Update();
      EXPECT_EQ(Logged(sym::AllocBullet)[1][4], 72u);
    }
    // No bullets while fire is held.
    SetWord(sym::NoFireTimer, 1);
    // The count differs by row, since the sweep row has fired a second time by now.
    const size_t before = Count(sym::AllocBullet);
    Update();
    EXPECT_EQ(Count(sym::AllocBullet), before);
    SetWord(sym::NoFireTimer, 0);
    SetWord(r.timer, 255);
  }
}

TEST_F(AmbrelSatelliteTest, BurstsFollowTheParentsPhaseAndCreditTheKill) {
  struct Row {
    CodeSymbol set_up;
    // A burst needs the right record: index 2 for A, 0 for the others. The test first fills the
    // opposite one, 2 - phase, and expects the satellite to live on.
    uint32_t phase;  // the ending phase's record
    uint32_t source_word;
    bool full;
    // A layer of 0 or more is used with the offset 5 added, 20 giving 25 and 0 giving 5; at -1 the
    // fragment goes on the default layer 130.
    int32_t own_layer;  // object +172: the fragment's layer when not negative
    uint32_t layer;
  };
  for (const Row& r : {Row{sym::SetUpSatelliteA, 2, 0, false, 20, 25}, Row{sym::SetUpSatelliteA, 2, 9, true, -1, 130},
                       Row{sym::SetUpSatelliteB, 0, 9, false, -1, 130}, Row{sym::SetUpSatelliteC, 0, 0, true, 0, 5},
                       Row{sym::SetUpSatelliteD, 0, 0, false, -1, 130}}) {
    SCOPED_TRACE(r.phase * 10 + (r.full ? 1 : 0));
    // Spawn leaves the parent's records alone, so an ended phase from the previous row would burst
    // this satellite at once.
    std::memset(HostOf(parent_work_), 0, PhaseUnitWork::kSize);
    Spawn(r.set_up, 1);
    SetWord(sym::VolleyFlagWord, 1);
    gp<ObjectRecord>(object_)->class_word = 0x44;
    gp<ObjectRecord>(object_)->draw_order_overrides[0] = r.own_layer;
    gp<ObjectRecord>(object_)->draw_order_offsets[0] = 5;
    log_.clear();
    // The other phase's record ends nothing.
    ParentRecord(2 - r.phase).kind = 1;
    Update();
    EXPECT_FALSE(Enlisted());
    PhaseUnitRequest& p = ParentRecord(r.phase);
    p.kind = 1;
    p.source_word = r.source_word;
    p.source = 0x5000;
    p.word_12 = 7;
    p.word_16 = 8;
    fragments_full_ = r.full;
    // The spread's two draws: q = 2 first, then n = 11.
    uint32_t draws = 0;
    // Two different numbers reveal the order of the draws: swapping them would change both the
    // speed and the angle checked below.
    Log(sym::RandomInt, 1, [&draws] { return draws++ == 0 ? 2u : 11u; });
    // Taken before the update because the burst uses the position the satellite had on entry,
    // ahead of any movement in that frame.
    const int32_t x = W(16), y = W(20);
    log_.clear();
    Update();
    EXPECT_TRUE(Enlisted());
    ASSERT_EQ(Count(sym::AllocEffectRecord), 1u);
    EXPECT_EQ(Logged(sym::AllocEffectRecord)[0], (std::vector<uint32_t>{1, r.layer}));
    EXPECT_EQ(WordAt(sym::CreationWords, 4), r.source_word == 0 ? 0u : 1u);
    const bool a = Same(r.set_up, sym::SetUpSatelliteA);
    // B, C and D draw their two numbers with or without a fragment.
    EXPECT_EQ(Count(sym::RandomInt), a ? 0u : 2u);
    if (r.full) {
      // No fragment: no credit on a record that is not there.
      EXPECT_EQ(Count(sym::AmbrelSetObjectTarget), 0u);
    } else {
      // The credit call passes the new fragment, the satellite's class word and the four source
      // words of the parent's record unchanged.
      EXPECT_EQ(Logged(sym::AmbrelSetObjectTarget)[0],
                (std::vector<uint32_t>{fragment_, 0x44, r.source_word, 0x5000, 7, 8}));
      // With q = 2 and n = 11, B's fragment gets speed 3 * 2 + 32 = 38 and C's and D's 3 * 2 + 1 =
      // 7, all at angle 3 * (11 - 8) = 9. A's is fixed at speed 32 and angle 0.
      const int32_t speed = a ? 32 : Same(r.set_up, sym::SetUpSatelliteB) ? 3 * 2 + 32 : 3 * 2 + 1;
      const int32_t angle = a ? 0 : 3 * (11 - 8);
      EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(fragment_ + 104)), speed);
      EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(fragment_ + 108)), angle);
      const GuestContext c = Guest();
      // The sine a quarter turn on is the cosine, so +40 holds the cosine part of the velocity and
      // +36 the sine part.
      EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(fragment_ + 40)), Sine(c, angle + 128) * speed);
      EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(fragment_ + 36)), Sine(c, angle) * speed);
      EXPECT_EQ(Peek<uint32_t>(fragment_ + 100), 2u);
      EXPECT_EQ(Peek<uint32_t>(fragment_ + 140), 128u);
    }
    // The extra effect belongs to a burst whose record names no source; the creation words then
    // carry the satellite's position.
    EXPECT_EQ(Count(sym::SpawnEffect), r.source_word == 0 ? 1u : 0u);
    if (r.source_word == 0) {
      EXPECT_EQ(Logged(sym::SpawnEffect)[0], (std::vector<uint32_t>{0, 125, 0}));
      EXPECT_EQ(WordAt(sym::CreationWords, 0), static_cast<uint32_t>(x));
      EXPECT_EQ(WordAt(sym::CreationWords, 2), static_cast<uint32_t>(y));
    }
    if (a && !entry_fails_) {
      EXPECT_EQ(gp<HitEntry>(A().entry.get())->enabled.get(), 0u);
    }
  }
}

TEST_F(AmbrelSatelliteTest, AGoneParentEndsNothing) {
  for (bool freed : {true, false}) {
    Spawn(sym::SetUpSatelliteB, 1);
    SetWord(sym::VolleyFlagWord, 1);
    ParentRecord(0).kind = 1;
    if (freed) {
      // The record still reports an ended phase, but a parent whose first word is clear must not
      // be believed.
      Poke<uint32_t>(parent_, 0);
    } else {
      Poke<uint32_t>(parent_ + 2304, parent_work_ + 64);  // its record reused by another
    }
    Update();
    EXPECT_FALSE(Enlisted());
    EXPECT_EQ(Count(sym::AllocEffectRecord), 0u);
    // Both words and the record are put back by hand, since Spawn does not touch the parent and
    // the next pass needs it whole.
    Poke<uint32_t>(parent_, 1);
    Poke<uint32_t>(parent_ + 2304, parent_work_);
    ParentRecord(0).kind = 0;
  }
}

class AmbrelSatelliteLibraries : public AmbrelSatelliteTest,
                                 public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AmbrelSatelliteLibraries() : AmbrelSatelliteTest(*GetParam()) {}
};

TEST_P(AmbrelSatelliteLibraries, CarriedByTheThirdCharacterOnly) {
  // Builds are told apart by the address of their descriptor, not by its contents.
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  for (CodeSymbol s :
       {sym::SetUpSatelliteA,       sym::SetUpSatelliteB,       sym::SetUpSatelliteC,      sym::SetUpSatelliteD,
        sym::DrawSatelliteA,        sym::DrawSatelliteB,        sym::DrawSatelliteC,       sym::DrawSatelliteD,
        sym::UpdateSatelliteA,      sym::UpdateSatelliteB,      sym::UpdateSatelliteC,     sym::UpdateSatelliteD,
        sym::BurstSatelliteA,       sym::BurstSatelliteB,       sym::BurstSatelliteC,      sym::BurstSatelliteD,
        sym::StartPhaseUnitDrawing, sym::StartPhaseUnitOverlay, sym::DrawPhaseUnitBody,    sym::DrawSpriteWithGlow,
        sym::DrawSpriteTinted,      sym::DrawPhaseUnitExtras,   sym::DrawPhaseUnitItems,   sym::DrawBurstRings,
        sym::AmbrelIdlePhaseTask1,  sym::AmbrelIdlePhaseTask2,  sym::AmbrelIdlePhaseTask3, sym::AmbrelIdlePhaseTask4,
        sym::AmbrelIdlePhaseTask5,  sym::AmbrelIdlePhaseTask6,  sym::AmbrelIdlePhaseTask7}) {
    EXPECT_EQ(ThisImage().RoutineOf(s) != nullptr, ambrel);
  }
  // The other builds have no satellite routines to run, so for them the test ends with the lookup.
  if (!ambrel) return;
  Spawn(sym::SetUpSatelliteC, 0);
  EXPECT_EQ(Cd().mode.get(), 0);
  EXPECT_EQ(Cd().speed_base.get(), 50);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(AllLibraries, AmbrelSatelliteLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace orvane::module
