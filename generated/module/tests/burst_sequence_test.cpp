/*
 * Drives the burst sequence's guest routines from the host and checks the memory words, particle
 * requests, sprites and sound calls they leave behind. Start makes the object and runs its init,
 * after which a test either steps whole frames with Update or forces state and timer words and
 * calls the run routine directly. Requests collect in pool_a, with a matching list in velocities,
 * so later code compares against counts or clears them first. Random results are checked by
 * setting the guest seed and drawing from a host copy in the same order. Word offsets, table
 * strides and draw order are therefore part of what the tests pin down.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "generated/module/tests/burst_fixture.h"

namespace orvane::module::burst_sequence_test {
namespace {

// Work-area words of the burst sequence.
constexpr uint32_t kX = 4, kY = 8, kSpeed = 12, kJolt = 20, kJoltDirection = 24, kState = 28,
                   kTimer = 32, kLayer = 36, kFrameWait = 40, kFrameWaitReload = 44, kFrame = 48,
                   kReserved = 52, kScreenSpace = 56;

struct Variant {
  const char* name;
  CodeSymbol init, run;
  DataSymbol f0, f2, groups_a, groups_b, offsets_a, offsets_b;
  // True where the variant is expected to push sound commands, mark checkpoint 7 and raise layer
  // 0's motion value; the two-variant test branches on it.
  bool cues;
};
// Order matters. Start defaults to the first entry, and the two-variant test expects layer 0's
// scroll word to be 0 for A, which holds only while B, which pushes that layer, runs after it.
const Variant kVariants[] = {
    {"A", sym::InitBurstSequence, sym::RunBurstSequence, sym::BurstSequenceFragmentsF0,
     sym::BurstSequenceFragmentsF2, sym::BurstSequenceGroupsA, sym::BurstSequenceGroupsB,
     sym::BurstSequenceOffsetsA, sym::BurstSequenceOffsetsB, false},
    {"B", sym::InitBurstSequenceB, sym::RunBurstSequenceB, sym::BurstSequenceBFragmentsF0,
     sym::BurstSequenceBFragmentsF2, sym::BurstSequenceBGroupsA, sym::BurstSequenceBGroupsB,
     sym::BurstSequenceBOffsetsA, sym::BurstSequenceBOffsetsB, true},
};

class BurstSequenceTest : public BurstTest {
 protected:
  explicit BurstSequenceTest(const BuildDescriptor& build = kSelaRuzareraBuild) : BurstTest(build) {
    Poke<uint32_t>(Addr(sym::StageControlBlock) + 32, game_block());  // the stage flow record
    SetWord(sym::CameraTableList, 0xA0A0, 7);  // the rumble's offsets
    // A recognisable marker in slot 6: the schedule test later finds both the table number 6 and
    // 0xB0B0 in the runner's request.
    SetWord(sym::CameraTableList, 0xB0B0, 6);  // the bursts' offsets
  }

  // The object after its first frame (the init).
  void Start(const Variant& v = kVariants[0]) {
    // The one Update here spends itself on the init, so on return the state is still 0 and no
    // opening burst has been made. The next run of the object is the first step of the schedule.
    MakeObject(v.init);
    Update();
    ASSERT_NE(Work(), 0u);
  }
  // A fragment entry of table `table`: kind, speed, direction, lifetime.
  void SetFragment(DataSymbol table, uint32_t i, uint32_t kind, int32_t speed, int32_t direction,
                   int32_t lifetime) {
    // Entries are 40 bytes apart, so entry 3 starts at byte 120. Only four words are written; the
    // rest of the entry keeps what the table already holds.
    const uint32_t e = Addr(table) + 40 * i;
    Poke<uint32_t>(e, kind);
    Poke<int32_t>(e + 16, speed);
    Poke<int32_t>(e + 20, direction);
    Poke<int32_t>(e + 24, lifetime);
  }
  // Counts over everything pool_a has gathered so far, so a caller that wants one frame's requests
  // has to take the difference around an Update.
  uint32_t Requests(uint32_t parameter) {
    uint32_t n = 0;
    for (const Request& r : pool_a) n += r.parameter == parameter;
    return n;
  }
};

// ---- The schedule ----------------------------------------------------------

TEST_F(BurstSequenceTest, TheScheduleRunsOnItsOwnCounters) {
  Start();
  // Every burst table has a kind 1 entry, so that each emission asks the pool.
  for (DataSymbol t : {sym::BurstSequenceBurstS16, sym::BurstSequenceBurstS18, sym::BurstSequenceBurstE1})
    Poke<uint32_t>(Addr(t), 1);

  std::vector<int> host_sound, emissions, second_burst;
  int state2 = -1, state3 = -1, state4 = -1, state5 = -1, final_burst = -1;
  // The last expected change is at call 332, so 340 calls also show that the speed and frame
  // values checked below still hold a few frames after it.
  for (int call = 0; call < 340; ++call) {
    // Taken before the Update, so that a changed count dates the event to this very call.
    const size_t sounds = CallsOf(sym::RequestHostSound).size();
    const uint32_t p62 = Requests(62), p42 = Requests(42) + Requests(39);
    Update();
    if (CallsOf(sym::RequestHostSound).size() != sounds) host_sound.push_back(call);
    if (Requests(62) != p62) emissions.push_back(call);
    // Call 0 is left out because the opening burst asks with the same parameters, 42 and 39, and
    // would be listed as a second burst.
    if (call > 0 && Requests(42) + Requests(39) != p42) second_burst.push_back(call);
    const uint32_t state = static_cast<uint32_t>(WorkWord(kState));
    if (state == 2 && state2 < 0) state2 = call;
    if (state == 3 && state3 < 0) state3 = call;
    if (state == 4 && state4 < 0) state4 = call;
    if (state == 5 && state5 < 0) state5 = call;
    if (WorkWord(kScreenSpace) == 1 && final_burst < 0) final_burst = call;
  }
  // Comparing the whole list checks the count as well as the time: a sound repeated at a later
  // call would fail here.
  EXPECT_EQ(host_sound, std::vector<int>{180});
  EXPECT_EQ(state2, 180);
  EXPECT_EQ(second_burst, std::vector<int>{211});
  EXPECT_EQ(state3, 211);
  // The third emission falls on the same call as the final burst, and state 5 follows 15 calls
  // later.
  EXPECT_EQ(emissions, (std::vector<int>{265, 271, 317}));
  EXPECT_EQ(final_burst, 317);
  EXPECT_EQ(state5, 332);
  EXPECT_EQ(WorkWord(kFrame), 31);
  EXPECT_EQ(WorkWord(kSpeed), 64);
  // The final burst asked the camera tables' runner for table 6.
  const uint32_t request = Addr(sym::CameraTableState);
  EXPECT_EQ(Peek<uint32_t>(request), 6u);
  EXPECT_EQ(Peek<uint32_t>(request + 16), 0xB0B0u);
  // State 4 only has to be seen at some call; unlike the other states, its call number is not
  // fixed here.
  EXPECT_GE(state4, 0);
}

TEST_F(BurstSequenceTest, ItSinksPastTheBottomStartsItsSuccessorAndRemovesItself) {
  Start();
  // Forcing the state skips the 332 calls it would take to get here, and calling the run routine
  // directly leaves the chosen position alone between steps.
  SetWorkWord(kState, 5);
  SetWorkWord(kY, 320 * kPixel);
  Call(sym::RunBurstSequence, object());
  EXPECT_EQ(WorkWord(kState), 5);  // 320.0 itself does not end it
  // The limit is a strict comparison in sub-pixel units, so one unit above 320 pixels is the
  // smallest value that ends the sinking.
  SetWorkWord(kY, 320 * kPixel + 1);
  Call(sym::RunBurstSequence, object());
  EXPECT_EQ(WorkWord(kState), 10);

  std::array<uint32_t, 11> block{};
  std::vector<uint32_t> started;
  RegisterRoutine(ThisImage(), sym::StartListedObject, [&](PPCContext& c, uint8_t*) {
    started = {static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), static_cast<uint32_t>(c.r5)};
    // The eleven words are copied while the call is in progress, since the caller's block need not
    // outlive it.
    for (uint32_t k = 0; k < 11; ++k) block[k] = Peek<uint32_t>(static_cast<uint32_t>(c.r6) + 4 * k);
    c.r3 = 0;  // no free record: the object goes all the same
  });
  DirtyStack();
  // Read before the run because the successor is placed relative to this position: 16 pixels to
  // the left and 80 down. With y at 320 pixels plus one unit it starts at 400 pixels plus one
  // unit.
  const int32_t x = WorkWord(kX), y = WorkWord(kY);
  Call(sym::RunBurstSequence, object());
  EXPECT_EQ(started, (std::vector<uint32_t>{208, static_cast<uint32_t>(x - 16 * kPixel),
                                            static_cast<uint32_t>(y + 80 * kPixel)}));
  EXPECT_EQ(block, (std::array<uint32_t, 11>{}));
  EXPECT_EQ(WorkWord(kState), 20);
  EXPECT_EQ(WorkWord(kTimer), 2);

  // The timer of 2 set above takes two runs to expire: the first leaves the object in place and
  // only the second enlists it.
  Call(sym::RunBurstSequence, object());
  EXPECT_FALSE(Enlisted());
  Call(sym::RunBurstSequence, object());
  EXPECT_TRUE(Enlisted());
}

// ---- Fragment bursts -------------------------------------------------------

TEST_F(BurstSequenceTest, TheOpeningBurstMakesFiveDrawsAnEntryWithOrWithoutParticles) {
  // The second pass gives the pool no free particle. The routine must still make its requests and
  // draws, or later random results would depend on how full the pool was.
  for (int pool : {-1, 0}) {
    SCOPED_TRACE(pool);
    pool_a.clear();
    velocities.clear();
    pool_a_free = pool;
    Start();
    // Seeded after Start so that only the burst's own draws count: 26 entries of 5 draws make 130.
    SetSeed(99);
    Call(sym::RunBurstSequence, object());
    EXPECT_EQ(Seed(), SeedAfter(99, 26 * 5));
    EXPECT_EQ(pool_a.size(), 26u);
    ASSERT_EQ(velocities.size(), 26u);
    if (pool == 0) {
      for (const Velocity& v : velocities) EXPECT_EQ(v.particle, 0u);
    }
  }
}

TEST_F(BurstSequenceTest, TheOpeningBurstScattersItsFragmentsByTheEntries) {
  Start();
  for (uint32_t i = 0; i < 26; ++i) SetFragment(sym::BurstSequenceFragmentsF0, i, 100 + i, 20 + static_cast<int32_t>(i), 3 * static_cast<int32_t>(i), 40 + static_cast<int32_t>(i));
  SetFragment(sym::BurstSequenceFragmentsF0, 0, 100, -7, 0, 40);  // (12 x -7) / 10 is -8
  // The burst's centre lies 32 pixels below the object's own position.
  const int32_t cx = WorkWord(kX), cy = WorkWord(kY) + 32 * kPixel;
  uint32_t s = 4321;
  SetSeed(s);
  Call(sym::RunBurstSequence, object());

  ASSERT_EQ(pool_a.size(), 26u);
  for (uint32_t i = 0; i < 26; ++i) {
    SCOPED_TRACE(i);
    const Request& r = pool_a[i];
    // From here each draw advances s and must keep the guest's order: parameter, x, y, speed,
    // direction. Swapping two of them shifts every later value.
    const uint32_t pick = DrawFrom(s, 1);
    EXPECT_EQ(r.parameter, pick == 0 ? 42u : 39u);
    EXPECT_EQ(r.x, cx + (static_cast<int32_t>(DrawFrom(s, 8)) - 4) * kPixel);
    EXPECT_EQ(r.y, cy + (static_cast<int32_t>(DrawFrom(s, 8)) - 4) * kPixel);
    EXPECT_EQ(r.kind, 100 + i);
    EXPECT_EQ(r.spawn_kind, 100 + i);
    EXPECT_EQ(r.spawn_number, r.parameter);
    const int32_t speed_field = i == 0 ? -7 : 20 + static_cast<int32_t>(i);
    const int32_t factor = i < 10 ? 12 : 11;
    // The first ten entries are scaled by 12/10, the rest by 11/10, and every eighth entry adds
    // one more. Entry 10 has speed 30, giving 11 * 30 / 10 = 33, plus its draw, plus 1.
    const int32_t speed = factor * speed_field / 10 + static_cast<int32_t>(DrawFrom(s, 16)) + static_cast<int32_t>(i / 8);
    // Both ranges spread about 256, half of the 512-step circle; entries from 10 on scatter three
    // times as wide.
    const int32_t d = i < 10 ? 252 + static_cast<int32_t>(DrawFrom(s, 8)) : 244 + static_cast<int32_t>(DrawFrom(s, 24));
    EXPECT_EQ(velocities[i].particle, r.particle);
    EXPECT_EQ(velocities[i].speed, speed);
    EXPECT_EQ(velocities[i].direction, (i == 0 ? 0 : 3 * static_cast<int32_t>(i)) + d);
    EXPECT_EQ(Peek<int32_t>(r.particle + 144), 1);
    // The first six entries get 0 here whatever lifetime the table gives them.
    EXPECT_EQ(Peek<int32_t>(r.particle + 112), i < 6 ? 0 : 40 + static_cast<int32_t>(i));
    EXPECT_EQ(Peek<uint32_t>(r.particle + 140), 128u);
    EXPECT_EQ(Peek<uint32_t>(r.particle + 100), 2u);
    EXPECT_EQ(Peek<uint32_t>(r.particle + 148), 0u);
  }
  // Division drops the fraction toward zero, so -84 / 10 is -8 where rounding down would give -9.
  // Entry 0 adds nothing for i / 8, which leaves the draw as the only other part.
  EXPECT_LE(velocities[0].speed, -8 + 16);
  EXPECT_GE(velocities[0].speed, -8);
}

TEST_F(BurstSequenceTest, TheSecondBurstThrowsAPlainAndAMirroredFan) {
  Start();
  for (uint32_t i = 0; i < 11; ++i) SetFragment(sym::BurstSequenceFragmentsF2, i, 7, 10, 20, 30);
  SetWorkWord(kState, 2);
  SetWorkWord(kTimer, 0);
  const uint32_t spawn = Addr(sym::CreationWords);
  // A marker that survives only if nobody writes the word. It also shows the order: had a mirrored
  // fragment come before a plain one, the plain one would see 7 instead.
  Poke<uint32_t>(spawn + 16, 0xDEAD);
  uint32_t s = 55;
  SetSeed(s);
  Call(sym::RunBurstSequence, object());

  ASSERT_EQ(pool_a.size(), 22u);
  for (uint32_t i = 0; i < 22; ++i) {
    SCOPED_TRACE(i);
    const bool mirrored = i >= 11;
    const uint32_t k = i % 11;
    // These draws are discarded but must be made to reach the direction draw. The comma operator
    // guarantees they run from left to right.
    DrawFrom(s, 1), DrawFrom(s, 32), DrawFrom(s, 32), DrawFrom(s, 16);
    const int32_t d = k < 10 ? 252 + static_cast<int32_t>(DrawFrom(s, 8)) : 244 + static_cast<int32_t>(DrawFrom(s, 24));
    // The table's direction of 20 is added for the plain fan and subtracted for the mirrored one,
    // so the two lean to opposite sides of 256.
    EXPECT_EQ(velocities[i].direction, mirrored ? d - 20 : d + 20);
    const uint32_t p = pool_a[i].particle;
    EXPECT_EQ(Peek<uint32_t>(p + 148), mirrored ? 1u : 0u);
    // The mirrored fan lives longer: a lifetime of 30 becomes 2 * (30 + 2) = 64. The first six
    // entries of either fan still get 0.
    EXPECT_EQ(Peek<int32_t>(p + 112), k < 6 ? 0 : (mirrored ? 2 * (30 + 2) : 30));
    // Only the mirrored fan names its kind in the creation words.
    EXPECT_EQ(pool_a[i].spawn_kind, mirrored ? 7u : 0xDEADu);
  }
  EXPECT_EQ(WorkWord(kState), 3);
  EXPECT_EQ(WorkWord(kJolt), 48);
  EXPECT_EQ(WorkWord(kFrameWait), 2);
}

// ---- Set-up and motion -----------------------------------------------------

class BurstSequenceBuildTest : public BurstSequenceTest,
                               public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // The build has to be known before the base fixture is constructed. GetParam is static, so it
  // can be used here although the parameter base is constructed later.
  BurstSequenceBuildTest() : BurstSequenceTest(*GetParam()) {}
};

TEST_P(BurstSequenceBuildTest, TheInitPlacesItByLayerOnesOffset) {
  // The position of the offsets inside the game block differs by build, so it comes from the
  // descriptor; the extra 4 bytes select layer 1.
  Poke<int32_t>(game_block() + GetParam()->layer_x_offsets + 4, 5 * kPixel);
  Start();
  EXPECT_EQ(WorkWord(0), static_cast<int32_t>(object()));
  EXPECT_EQ(WorkWord(kX), 147 * kPixel);
  EXPECT_EQ(WorkWord(kY), 192 * kPixel);
  EXPECT_EQ(WorkWord(kLayer), 1);
  EXPECT_EQ(WorkWord(kFrameWait), 1);
  EXPECT_EQ(WorkWord(kFrameWaitReload), 1);
  EXPECT_EQ(WorkWord(kReserved), 255);
  EXPECT_EQ(WorkWord(kState), 0);
  EXPECT_EQ(Peek<int32_t>(object() + 168), 40);
  // The init has replaced itself at +64 with the per-frame routine, while +2320 still names the
  // init.
  EXPECT_EQ(Peek<uint32_t>(object() + 64), Addr(sym::UpdateBurstSequence));
  EXPECT_EQ(Peek<uint32_t>(object() + 68), Addr(sym::DrawBurstSequence));
  EXPECT_EQ(Peek<uint32_t>(object() + 84), Addr(sym::EmptyRoutine));
  EXPECT_EQ(Peek<uint32_t>(object() + 2320), Addr(sym::InitBurstSequence));
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, BurstSequenceBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

TEST_F(BurstSequenceTest, AnInitWithoutAWorkAreaStaysInItsSlotAndTriesAgain) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.name);
    FailWorkBlocks();
    MakeObject(v.init);
    Update();
    // With no work area the init must leave itself as the update routine and set no draw routine,
    // so the next frame simply runs it again.
    EXPECT_EQ(Peek<uint32_t>(object() + 64), Addr(v.init));
    EXPECT_EQ(Peek<uint32_t>(object() + 68), 0u);
    EXPECT_EQ(Work(), 0u);
    EXPECT_FALSE(Enlisted());

    // Puts the module's own allocator back, so the second Update can succeed on the same object.
    UseModuleRoutine(sym::AllocWorkBlocks);
    Update();
    EXPECT_NE(Work(), 0u);
    EXPECT_NE(Peek<uint32_t>(object() + 64), Addr(v.init));
    GuestContext c = Guest();
    c.Call(sym::ReleaseObject, object());
  }
}

TEST_F(BurstSequenceTest, WhilePausedItNeitherThinksNorMovesButIsDrawn) {
  Start();
  SetWord(sym::ModulePauseWord, 1);
  const int32_t x = WorkWord(kX), y = WorkWord(kY);
  Update();
  EXPECT_EQ(WorkWord(kState), 0);
  EXPECT_EQ(WorkWord(kX), x);
  EXPECT_EQ(WorkWord(kY), y);
  EXPECT_TRUE(pool_a.empty());
  // Gives frame 0 of group B a single sprite, so that drawing while paused has something to show.
  Poke<uint16_t>(Addr(sym::BurstSequenceGroupsB), 500);
  Poke<uint16_t>(Addr(sym::BurstSequenceGroupsB) + 2, 1);
  Poke<uint32_t>(Addr(sym::BurstSequenceGroupsB) + 4, Alloc(2));
  DrawObject();
  EXPECT_EQ(sprites.size(), 1u);
}

TEST_F(BurstSequenceTest, AnUnknownStateOnlyLetsTheJoltDecay) {
  Start();
  SetWorkWord(kState, 7);
  SetWorkWord(kJolt, 32);
  SetSeed(3);
  Call(sym::RunBurstSequence, object());
  EXPECT_EQ(WorkWord(kJolt), 30);
  EXPECT_EQ(WorkWord(kState), 7);
  // An unchanged seed proves that no random draw was made, and so no burst was started.
  EXPECT_EQ(Seed(), 3u);
}

TEST_F(BurstSequenceTest, AJoltMovesItAtFullStrengthFirstThenTwoLessEachFrame) {
  Start();
  // State 1 with an expired timer moves on at the first Update, which sets the jolt of 32 that the
  // steps below measure.
  SetWorkWord(kState, 1);
  SetWorkWord(kTimer, 0);
  // The second burst's countdown keeps it from setting its own jolt.
  const auto sine = [this](uint32_t i) { return static_cast<int32_t>(WordAt(sym::SineTable512, i & 511)); };
  std::vector<int32_t> steps;
  for (int frame = 0; frame < 18; ++frame) {
    const int32_t y = WorkWord(kY);
    Update();
    steps.push_back(WorkWord(kY) - y);
  }
  for (int frame = 0; frame < 18; ++frame) {
    SCOPED_TRACE(frame);
    // Frame 0 moves with 32 and frame 15 with 2; the last two frames check that the movement stops
    // at 0 and does not turn negative.
    const int32_t jolt = frame < 16 ? 32 - 2 * frame : 0;
    // The quarter turn of 128 picks the vertical part; 496 + 128 = 624 wraps to table index 112.
    EXPECT_EQ(steps[frame], jolt * sine(496 + 128));
  }
}

TEST_F(BurstSequenceTest, ItFollowsLayerOneUntilTheFinalBurstPutsItOnTheScreen) {
  Start();
  // A state the routine does not handle keeps bursts and jolts out of the measured movement.
  SetWorkWord(kState, 7);
  Poke<int32_t>(game_block() + 208 + 4, 3);      // layer 1's drift
  Poke<int32_t>(game_block() + 272 + 8, 100);    // its scroll step pair
  Poke<int32_t>(game_block() + 272 + 12, 200);
  const struct {
    uint32_t screen_space;
    int32_t dx, dy;
  } kRows[] = {{0, 3 - 100, -200}, {1, 3, 0}};
  // The drift of 3 applies to x in both rows, while the scroll step is subtracted only in layer
  // space: 3 - 100 = -97 across and -200 down. Once on the screen, only the 3 remains.
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.screen_space);
    SetWorkWord(kScreenSpace, static_cast<int32_t>(row.screen_space));
    const int32_t x = WorkWord(kX), y = WorkWord(kY);
    Update();
    EXPECT_EQ(WorkWord(kX) - x, row.dx);
    EXPECT_EQ(WorkWord(kY) - y, row.dy);
  }
}

// ---- Drawing ---------------------------------------------------------------

TEST_F(BurstSequenceTest, GroupBIsDrawnAtSixtyFromFrameTenAndGroupAAlwaysAtForty) {
  Start();
  const uint32_t offsets = Alloc(2);
  for (uint32_t f = 0; f < 32; ++f) {
    Poke<uint16_t>(Addr(sym::BurstSequenceGroupsA) + 8 * f, 1000);
    Poke<uint16_t>(Addr(sym::BurstSequenceGroupsA) + 8 * f + 2, 1);
    Poke<uint32_t>(Addr(sym::BurstSequenceGroupsA) + 8 * f + 4, offsets);
    Poke<uint16_t>(Addr(sym::BurstSequenceGroupsB) + 8 * f, 2000);
    Poke<uint16_t>(Addr(sym::BurstSequenceGroupsB) + 8 * f + 2, 1);
    Poke<uint32_t>(Addr(sym::BurstSequenceGroupsB) + 8 * f + 4, offsets);
    // Group A's offsets are two 32-bit words a frame, group B's two signed bytes; the -6 checks
    // that the byte's sign is kept.
    Poke<int32_t>(Addr(sym::BurstSequenceOffsetsA) + 8 * f, 3);
    Poke<int32_t>(Addr(sym::BurstSequenceOffsetsA) + 8 * f + 4, 4);
    Poke<int8_t>(Addr(sym::BurstSequenceOffsetsB) + 2 * f, 5);
    Poke<int8_t>(Addr(sym::BurstSequenceOffsetsB) + 2 * f + 1, -6);
  }
  Poke<int32_t>(object() + 184, 5);
  Poke<int32_t>(game_block() + 160, 10 * kPixel);
  Poke<int32_t>(game_block() + 164, 20 * kPixel);
  SetWorkWord(kX, 100 * kPixel);
  SetWorkWord(kY, 200 * kPixel);
  const struct {
    int32_t frame;
    uint32_t screen_space;
    uint32_t b_layer;
    int32_t sx, sy;
  } kRows[] = {
      {9, 0, 45, 90, 180},
      {10, 0, 60, 90, 180},
      {31, 1, 60, 100, 200},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.frame);
    sprites.clear();
    SetWorkWord(kFrame, row.frame);
    SetWorkWord(kScreenSpace, static_cast<int32_t>(row.screen_space));
    DrawObject();
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(sprites[0].id, 1000u);
    EXPECT_EQ(sprites[0].layer, 40u);
    // Group A adds a fixed 16 across and -52 down to its table offsets. In the first row x is 90 +
    // 3 + 16 = 109 and y is 180 + 4 - 52 = 132, where 90 and 180 are the position less the scroll
    // of 10 and 20.
    EXPECT_EQ(sprites[0].x, (row.sx + 3 + 16) * kPixel);
    EXPECT_EQ(sprites[0].y, (row.sy + 4 - 52) * kPixel);
    EXPECT_EQ(sprites[1].id, 2000u);
    EXPECT_EQ(sprites[1].layer, row.b_layer);
    EXPECT_EQ(sprites[1].x, (row.sx + 5) * kPixel);
    EXPECT_EQ(sprites[1].y, (row.sy - 6) * kPixel);
  }
}

// ---- The two variants ------------------------------------------------------

TEST_F(BurstSequenceTest, VariantBAddsItsCuesTheEventLogAndASecondScrollPush) {
  // The stage layers' motion words, 212 bytes apart.
  const uint32_t records = Addr(sym::StageControlBlock) + 64 + 96;
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.name);
    ClearCalls();
    // Both layers start from 10, so the values checked at the end show each push as a difference:
    // 44 for layer 1, and 4 for layer 0 in variant B.
    for (uint32_t layer = 0; layer < 2; ++layer) {
      Poke<uint32_t>(records + 212 * layer, 0x20080);  // direction 128 after the mask
      Poke<int32_t>(records + 212 * layer + 4, 10);
    }
    // A recording runs: its second entry is open, three frames long.
    Call(sym::StartPlayRecording, 0u, 0u);
    SetWord(sym::PadWords, 0x40, 0);
    for (int frame = 0; frame < 3; ++frame) Call(sym::RunInputStep);
    const uint32_t checkpoint = Addr(sym::PlayRecord) + 0x4C + 8 * 7;
    Poke<uint32_t>(checkpoint, 0);
    Poke<uint16_t>(checkpoint + 4, 0);
    Start(v);
    // Calls 0 to 331 pass the final burst, which the schedule test places at 317, and stop just
    // before state 5.
    for (int call = 0; call < 332; ++call) Update();

    std::vector<std::vector<uint32_t>> c_cues;
    for (const auto& call : CallsOf(sym::PushSoundCommandC)) {
      c_cues.push_back({static_cast<uint32_t>(call.r[0]), static_cast<uint32_t>(call.r[1]),
                        static_cast<uint32_t>(call.r[2]), static_cast<uint32_t>(call.r[3])});
    }
    const size_t b_cues = CallsOf(sym::PushSoundCommandB).size();
    if (v.cues) {
      EXPECT_EQ(c_cues, (std::vector<std::vector<uint32_t>>{
                            {5, 94, 60, 33}, {5, 94, 60, 33}, {5, 95, 50, 35}, {5, 95, 50, 35}, {5, 96, 70, 37}}));
      // The frame counter stands at 0: every frame asks for offsets, and the
      // rumble cue follows while the timer is 69 or more (180 down to 69).
      EXPECT_EQ(b_cues, 112u);
      EXPECT_EQ(CallsOf(sym::PushSoundCommandB)[0].r[0], 6u);
      // The recording's checkpoint 7, as the play record's own checkpoint
      // routine marks it.
      EXPECT_EQ(Peek<uint32_t>(checkpoint), 2u);
      EXPECT_EQ(Peek<uint16_t>(checkpoint + 4), 3u);
      // Clears the slot and marks it again through the recorder's own routine. No input step has
      // run since, so the same entry and frame must come back.
      Poke<uint32_t>(checkpoint, 0);
      Poke<uint16_t>(checkpoint + 4, 0);
      Call(sym::MarkPlayCheckpoint, 7u);
      EXPECT_EQ(Peek<uint32_t>(checkpoint), 2u);
      EXPECT_EQ(Peek<uint16_t>(checkpoint + 4), 3u);
    } else {
      EXPECT_TRUE(c_cues.empty());
      EXPECT_EQ(b_cues, 0u);
      EXPECT_EQ(Peek<uint32_t>(checkpoint), 0u);
    }
    Call(sym::EndPlayRecording, 0u);
    const int32_t sine128 = static_cast<int32_t>(WordAt(sym::SineTable512, 128));
    EXPECT_EQ(Peek<uint32_t>(records + 212), 128u);
    EXPECT_EQ(Peek<int32_t>(records + 212 + 4), 54);
    EXPECT_EQ(Peek<int32_t>(records + 212 + 8), sine128 * 54);
    EXPECT_EQ(Peek<int32_t>(game_block() + 240 + 8), sine128 * 54);
    EXPECT_EQ(Peek<int32_t>(game_block() + 244 + 8), 0);
    EXPECT_EQ(Peek<int32_t>(records + 4), v.cues ? 14 : 10);
    EXPECT_EQ(Peek<int32_t>(game_block() + 240), v.cues ? sine128 * 14 : 0);
    GuestContext c = Guest();
    c.Call(sym::ReleaseObject, object());
    // Clears layer 1's scroll word, so that the next variant's check cannot be met by the value
    // this one left.
    Poke<int32_t>(game_block() + 248, 0);
  }
}

}  // namespace
}  // namespace orvane::module::burst_sequence_test
