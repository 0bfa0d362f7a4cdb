// The ship-type-3 options: start and clear, the hold's start and end with
// its sound, the lock words and their ageing, the paths' points, the
// steering bands, the ring and the charge, the options' states, moves,
// shots and bursts, their sprites, and each library's rules.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/option_units.h"
#include "generated/module/players/type3_hold.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/shot_fixture.h"

namespace orvane::module::type3_options_test {
namespace {

// Positions are 16.16 fixed point, so one pixel is 0x10000 and 0x8000 is half a pixel. Dividing by
// kPx, as the path point checks do, drops the fraction and rounds toward zero.
constexpr int32_t kPx = 0x10000;
// The tests bind side 1 rather than 0, so code that forgets to index by side writes to the wrong
// block and is caught by the checks that Block(0) stays untouched.
constexpr uint32_t kSide = 1;
constexpr uint8_t kFormation = 2;
// The formation's ring radius. SetWord stores it at word 2 * kFormation + 1, here word 5, and the
// ring tests expect offsets of sine times 14 times this value, that is sine times 448.
constexpr int32_t kRadius = 32;
constexpr uint32_t kSideways = 0x4, kOtherSideways = 0x8;

// A request the spawners were handed, read when they were called.
struct Request {
  // The values come from fixed byte offsets in the request: owner at 0, formation at 4, heading at
  // 6, member at 8, strong at 10, x at 16, y at 20 and the two link words at 32 and 36.
  uint32_t owner;
  uint16_t formation;
  int16_t heading, member;
  // For the straight shots this is 1 while the charge lies under the build's threshold and 0 from
  // the threshold on; with a threshold of 50, a charge of 49 gives 1 and 50 gives 0.
  uint16_t strong;
  int32_t x, y;
  uint32_t link;        // where the options have an owner block, the side
  uint32_t owner_link;  // and the link after it
};

// Builds the guest memory the options read: a ship at pixel (200, 300), the formation tables and
// the speed bands. It replaces the spawners, the control read and the sound calls with stubs, so a
// test sets words in the block, calls Step and reads back the block, the sprites and the recorded
// requests.
class Type3OptionsTest : public ShotUnitTest {
 protected:
  // The build decides the layout of the ship's record, so it has to be known here, before the
  // position, the game pointer and the side are written. Derived fixtures choose another build by
  // passing it in.
  explicit Type3OptionsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ShotUnitTest(build) {
    if (build.type3_options == Type3OptionsVersion::kOwn) {
      // The options are bound to the record with sub-entries: the ship's
      // position lies in its side's sub-entry.
      player_ = Alloc(1024);
      // The side is the byte at offset 1 of the record. The block and the sub-entry used below are
      // both chosen by the same side, so the two must agree.
      Poke<uint8_t>(player_ + 1, kSide);
      Owner().owner_game_block() = game_;
      Owner().sub_entry_x(kSide) = 200 * kPx;
      Owner().sub_entry_y(kSide) = 300 * kPx;
      // With the current sub-entry equal to the ship's own side, the straight shots are not held
      // back. The gate test changes this word to reach the other case.
      Owner()->current_sub_entry = kSide;
    } else {
      Owner().game_block() = game_;
      Owner().x() = 200 * kPx;
      Owner().y() = 300 * kPx;
    }
    Owner()->setup_byte = kFormation;
    SetCount(4);
    // The ring offsets are angles on a circle of 512 units, with a separate list for each option
    // count. Four options stand a quarter turn (128) apart, two stand half a turn apart and a
    // single one stands at 0.
    SetWord(sym::Type3RingOffsets, Words({0, 128, 256, 384}), 4);
    SetWord(sym::Type3RingOffsets, Words({0, 256}), 2);
    SetWord(sym::Type3RingOffsets, Words({0}), 1);
    const auto station = [](int32_t heading, int32_t dx, int32_t dy) {
      return std::vector<uint32_t>{static_cast<uint32_t>(heading), static_cast<uint32_t>(dx * kPx),
                                   static_cast<uint32_t>(dy * kPx)};
    };
    std::vector<uint32_t> stations;
    for (int32_t k = 0; k < 4; ++k) {
      // A station is three words: heading, x offset and y offset from the ship. For k = 0 to 3 the
      // headings are 0, 16, 32 and 48 and the x offsets -30, -10, 10 and 30 pixels, all 10 pixels
      // above the ship.
      const auto s = station(16 * k, 20 * k - 30, -10);
      stations.insert(stations.end(), s.begin(), s.end());
    }
    // Four stations of 12 bytes fill the 48 bytes. The entry for a count of one points at the same
    // table, so a lone option takes the first station, at heading 0.
    const uint32_t hold = Alloc(48);
    for (uint32_t i = 0; i < stations.size(); ++i) Poke<uint32_t>(hold + 4 * i, stations[i]);
    SetWord(sym::Type3HoldStations, hold, 4);
    SetWord(sym::Type3HoldStations, hold, 1);
    SetWord(sym::Type3FormationRecords, static_cast<uint32_t>(kRadius), 2 * kFormation + 1);
    // The options arrive at once: speed 0 whatever the distance.
    SetBands({{0x7FFFFFFF, 0}});

    for (const auto& [spawner, shots] :
         {std::pair{sym::SpawnStageObjectsA, &path_shots}, std::pair{sym::SpawnStageObjectsC, &straight_shots}}) {
      // Each spawner gets its own list, so a test can tell path shots from straight ones. The
      // fields are copied during the call, and a later change to the request's memory cannot alter
      // what was recorded.
      RegisterRoutine(ThisImage(), spawner, [this, shots](PPCContext& ctx, uint8_t*) {
        const uint32_t r = static_cast<uint32_t>(ctx.r3);
        shots->push_back({Peek<uint32_t>(r), Peek<uint16_t>(r + 4), Peek<int16_t>(r + 6), Peek<int16_t>(r + 8),
                          Peek<uint16_t>(r + 10), Peek<int32_t>(r + 16), Peek<int32_t>(r + 20), Peek<uint32_t>(r + 32),
                          Peek<uint32_t>(r + 36)});
        // The result register is set to 1 for every request, so the options see each spawn
        // answered the same way.
        ctx.r3 = 1;
      });
    }
    // The stub reads `held` on each call through the captured fixture, so a test can change the
    // buttons between two steps. The second output word is always 0.
    RegisterRoutine(ThisImage(), sym::ReadPlayerControls, [this](PPCContext& ctx, uint8_t*) {
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r4), held);
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r5), 0);
    });
    // The sounds get stubs without a body; the tests look only at the recorded calls and their
    // arguments through CallsOf.
    for (CodeSymbol sound : {sym::PushSoundCommandD, sym::PushSoundCommandE}) RegisterRoutine(ThisImage(), sound);
  }

  // The view is made anew on each use because the constructor may replace player_ with a larger
  // record.
  PlayerBlock Owner() { return PlayerBlock(player_); }
  gp<Type3OptionBlock> Block(uint32_t side = kSide) { return Type3BlockOf(Guest(), side); }
  OptionEntry& Option(uint32_t k) { return Block()->options[k]; }
  // The counts are 16-bit values indexed by formation, hence the two bytes per step. Changing the
  // count after Start affects the next Step, since the start itself sets up all four options.
  void SetCount(int16_t n) { Poke<int16_t>(Addr(sym::Type3OptionCounts) + 2 * kFormation, n); }
  struct Band {
    int32_t threshold;
    int32_t speed;
  };
  // Writes rows of eight bytes: a signed threshold, then a word with the speed in its upper half,
  // so a speed of 5 is stored as 0x00050000. Rows must be given in rising order of threshold,
  // because steering stops at the first one the distance does not pass.
  void SetBands(std::initializer_list<Band> bands) {
    uint32_t at = Addr(sym::Type3DistanceBands);
    for (const Band& b : bands) {
      Poke<int32_t>(at, b.threshold);
      Poke<uint32_t>(at + 4, static_cast<uint32_t>(b.speed) << 16);
      at += 8;
    }
    // A threshold of -1 ends the table. An empty list therefore still writes this one word, which
    // replaces whatever the first row held.
    Poke<int32_t>(at, -1);
  }
  // Builds a start request with the ship at offset 0, the formation at 8 and the side at 12. A
  // failed ASSERT leaves only this helper and not the test that called it, so the test runs on
  // with options that were never started.
  void Start() {
    const uint32_t request = Alloc(36);
    Poke<uint32_t>(request, player_);
    Poke<int16_t>(request + 8, kFormation);
    Poke<uint32_t>(request + 12, kSide);
    ASSERT_EQ(Call<uint32_t>(sym::StartType3Options, request), 1u);
  }
  // Started options stepped into their active state (two frames).
  void StartActive() {
    Start();
    // The first step takes the options from started to appearing, the second from appearing to
    // active. Both are whole frames, so values a test wants to control, such as charge or ring
    // angle, have to be set after this helper.
    Step();
    Step();
    ASSERT_EQ(Option(0).state, kOptionActive);
  }
  void Step() { Call(sym::StepType3Options); }
  uint32_t Flagged() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }
  void Fire(bool on) {
    (Build().type3_options == Type3OptionsVersion::kOwn ? Owner().owner_shot_word() : Owner().option_shot_word()) =
        on ? 1 : 0;
  }
  // A hit entry whose first shape is aimed at (x, y).
  uint32_t Target(int32_t x, int32_t y, bool enabled = true) {
    // Takes fixed-point coordinates, not pixels. The lock words hold the address of such an entry,
    // and the options find the aim point through its first shape.
    const uint32_t entry = Alloc(sizeof(HitEntry));
    const uint32_t shape = Alloc(sizeof(HitShape));
    gp<HitEntry>(entry)->enabled = enabled ? 1 : 0;
    gp<HitEntry>(entry)->first_shape = shape;
    gp<HitShape>(shape)->params.offset_word_x = static_cast<uint32_t>(x);
    gp<HitShape>(shape)->params.offset_word_y = static_cast<uint32_t>(y);
    return entry;
  }
  // The guest address of link k: the links begin 524 bytes into the block and are 24 bytes apart,
  // so link 2 lies at offset 572. The shot requests carry this address.
  uint32_t Link(uint32_t k) { return Block().address() + 524 + 24 * k; }
  // Asks the module's own angle routine, so the tests check which two points are compared and not
  // the arithmetic of the angle. Callers pass the goal first and the option second; swapping them
  // would give the opposite direction. The mask keeps the 16 bits an option stores.
  uint32_t AngleTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return Call<uint32_t>(sym::AngleStep, x1, y1, x2, y2) & 0xFFFF;
  }

  uint32_t held = 0;
  std::vector<Request> path_shots, straight_shots;
};

// ---- start, clear, hold ----------------------------------------------------

TEST_F(Type3OptionsTest, TheStartBindsTheBlockAndStartsFourOptionsFromThreeDrawsEach) {
  // The locks and two of the option's fields are made nonzero first. Fresh memory could already be
  // zero, and the checks below would then pass without the start clearing anything.
  Block()->lock[0] = 0x1234;
  Block()->lock[1] = 0x5678;
  Option(2).cleared_62 = 7;
  Option(2).lock_target = 9;
  Start();
  uint32_t seed = kSeed;
  for (uint32_t k = 0; k < 4; ++k) {
    uint32_t r[3];
    // Replays the generator beside the module: each draw advances the seed and uses its upper 16
    // bits. The order matters, since the first draw gives the orbit angle, the second the speed
    // and the third its sign.
    for (uint32_t& v : r) v = (seed = NextSeed(seed)) >> 16;
    const OptionEntry& e = Option(k);
    EXPECT_EQ(e.owner.get(), player_);
    EXPECT_EQ(e.state, kOptionStarted);
    EXPECT_EQ(e.index, k);
    EXPECT_EQ(e.formation, kFormation);
    EXPECT_EQ(e.x.get(), 200 * kPx);
    EXPECT_EQ(e.y.get(), 300 * kPx);
    EXPECT_EQ(e.ramp_countdown.get(), 16);
    EXPECT_EQ(e.cleared_62.get(), 0);
    EXPECT_EQ(e.lock_target.get(), 0u);
    EXPECT_EQ(e.orbit_angle.get(), static_cast<int16_t>(r[0] & 511));
    // The two low bits of the draw give a speed of 3 to 6, and bit 0 of the third draw makes it
    // negative. A second draw ending in binary 10 and an odd third draw give -5.
    const int16_t speed = static_cast<int16_t>((r[1] & 3) + 3);
    EXPECT_EQ(e.orbit_speed.get(), (r[2] & 1) ? -speed : speed);
    EXPECT_EQ(e.bob_angle.get(), static_cast<int16_t>(44 * k));
    EXPECT_EQ(Block()->links[k].option_index.get(), static_cast<int32_t>(k));
  }
  // Equal seeds show that the start made exactly twelve draws. One more or fewer would shift every
  // random value drawn after it.
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(Block()->owner.get(), player_);
  EXPECT_EQ(Block()->lock[0].get(), 0u);
  EXPECT_EQ(Block()->lock[1].get(), 0u);
  // The remembered position starts at the ship's own, so the first frame compares against a real
  // place and sees no movement the ship did not make.
  EXPECT_EQ(Block()->last_owner_x.get(), 200 * kPx);
  EXPECT_EQ(Block()->last_owner_y.get(), 300 * kPx);
  EXPECT_EQ(Block(0)->owner.get(), 0u);
}

TEST_F(Type3OptionsTest, TheRingFirstTurnsBackOnTheLeftHalfOfTheField) {
  // The boundary is 0x780000, or 120 pixels: one unit below it gives direction 1, the value itself
  // gives 0. The negative position checks that the comparison is signed.
  for (const auto& [x, direction] : {std::pair<int32_t, int32_t>{0x77FFFF, 1}, {0x780000, 0}, {-kPx, 1}}) {
    Owner().x() = x;
    Start();
    EXPECT_EQ(Block()->turn_direction.get(), direction) << x;
  }
}

TEST_F(Type3OptionsTest, TheClearEndsTheHoldAndFadesEveryLiveOption) {
  Start();
  // The options are put into different states before the clear. A free one must remain free,
  // because fading it would bring back an option that was no longer there, while started and
  // active ones both fade.
  Option(1).state = kOptionFree;
  Option(3).state = kOptionActive;
  Option(3).lock_target = 0x40;
  Block()->hold = 1;
  Block()->lock[1] = 0x99;
  // The routine takes the address of a word that holds the ship, not the ship itself, so the
  // address is wrapped in a one-word table.
  const uint32_t owner_word = Words({player_});
  EXPECT_EQ(Call<uint32_t>(sym::ClearType3Options, owner_word), 1u);
  EXPECT_EQ(Block()->hold.get(), 0);
  EXPECT_EQ(Block()->lock[1].get(), 0u);
  const uint8_t states[] = {kOptionFading, kOptionFree, kOptionFading, kOptionFading};
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(Option(k).state, states[k]) << k;
    EXPECT_EQ(Option(k).lock_target.get(), 0u) << k;
  }
}

TEST_F(Type3OptionsTest, TheHoldClearsLocksOnlyOnItsWayInAndSoundsOncePerSide) {
  struct Case {
    int32_t hold;
    bool cleared;
  };
  // The first row enters the hold from outside and loses its lock; the second calls the start
  // again while the hold is on and keeps it. The path curves are reset in both rows, so a repeated
  // start always has the paths set up afresh.
  for (const Case& row : {Case{0, true}, Case{1, false}}) {
    Block()->hold = row.hold;
    Block()->lock[0] = 0x70;
    for (OptionPath& path : Block()->paths) path.curve = 1;
    Call(sym::StartType3Hold, player_);
    EXPECT_EQ(Block()->hold.get(), 1);
    EXPECT_EQ(Block()->lock[0].get(), row.cleared ? 0u : 0x70u) << row.hold;
    for (const OptionPath& path : Block()->paths) EXPECT_EQ(path.curve.get(), 0);
  }
  const auto sounds = CallsOf(sym::PushSoundCommandD);
  // Two starts gave one sound, because the played word for the side was set by the first. For side
  // 1 the first argument is 4 and the last is 74.
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].r[0], kSide + 3);
  EXPECT_EQ(sounds[0].r[1], 88u);
  EXPECT_EQ(sounds[0].r[2], 20u);
  EXPECT_EQ(sounds[0].r[3], kSide + 73);
  EXPECT_EQ(WordAt(sym::Type3SoundPlayed, kSide), 1u);
  EXPECT_EQ(WordAt(sym::Type3SoundPlayed, 0), 0u);
}

TEST_F(Type3OptionsTest, TheHoldEndClearsLocksOnlyOutOfTheModeAndAlwaysSendsTheEndSound) {
  // Leaving the hold drops the lock, while an end call outside it keeps a lock taken outside the
  // hold. The sound goes out for both rows, so no played word guards it as one does at the start.
  for (const auto& [hold, cleared] : {std::pair<int32_t, bool>{1, true}, {0, false}}) {
    Block()->hold = hold;
    Block()->lock[1] = 0x70;
    Call(sym::EndType3Hold, player_);
    EXPECT_EQ(Block()->hold.get(), 0);
    EXPECT_EQ(Block()->lock[1].get(), cleared ? 0u : 0x70u) << hold;
  }
  const auto sounds = CallsOf(sym::PushSoundCommandE);
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[1].r[0], kSide);
}

TEST_F(Type3OptionsTest, TheResetsZeroOneSideOrBoth) {
  // Filling both blocks with 0xA5 makes every untouched word read as 0xA5A5A5A5. After the reset
  // of side 1 alone, that value in side 0 shows that the clear stayed within one block.
  for (uint32_t side = 0; side < 2; ++side) std::memset(Block(side).operator->(), 0xA5, sizeof(Type3OptionBlock));
  Call(sym::ResetType3Block, 1u);
  EXPECT_EQ(Block(1)->charge.get(), 0);
  EXPECT_EQ(Block(1)->burst[3].get(), 0);
  EXPECT_EQ(Block(0)->burst[3].get(), static_cast<int32_t>(0xA5A5A5A5));
  Call(sym::ResetType3Blocks);
  EXPECT_EQ(Block(0)->burst[3].get(), 0);
  EXPECT_EQ(Block(0)->options[0].state, 0);
}

TEST_F(Type3OptionsTest, TheReadsGiveTheOptionsPositionAndTheLockWords) {
  Option(2).x = 5 * kPx;
  Option(2).y = -7 * kPx;
  Block()->lock[0] = 0x11;
  Block()->lock[1] = 0x22;
  const uint32_t out = Words({0, 0});
  Call(sym::GetType3OptionPosition, player_, 2u, out, out + 4);
  EXPECT_EQ(Peek<int32_t>(out), 5 * kPx);
  EXPECT_EQ(Peek<int32_t>(out + 4), -7 * kPx);
  EXPECT_EQ(Call<uint32_t>(sym::GetType3LockTarget, player_), 0x11u);
  EXPECT_EQ(Call<uint32_t>(sym::GetType3LockSlot, player_, 1u), 0x22u);
  // A word index past the two words reads nothing.
  EXPECT_EQ(Call<uint32_t>(sym::GetType3LockSlot, player_, 2u), 0u);
}

// ---- locks ------------------------------------------------------------------

struct LockCase {
  const char* name;
  bool hold_routine;  // LockType3HoldTarget (word `word`), else LockType3Target
  int32_t hold;
  // Also the word the test expects to change. LockType3Target takes no index and works on word 0,
  // so its rows leave this at 0.
  uint32_t word;
  bool taken, enabled;
  // The two results are separate: a call can refresh the timer without storing the entry, which
  // happens when the word is taken, the entry is disabled or none is given.
  bool refreshed, locked;
  bool no_entry = false;  // the call names no entry at all
};

class Type3LockTest : public Type3OptionsTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(Type3LockTest, ALockCallRefreshesTheTimerAndFillsOnlyAnEmptyWordWithAnEnabledEntry) {
  const LockCase& row = GetParam();
  const uint32_t entry = row.no_entry ? 0u : Target(0, 0, row.enabled);
  Block()->hold = row.hold;
  for (uint32_t j = 0; j < 2; ++j) {
    // Both words begin alike, with 0x500 standing for a lock already taken and a timer of 3 that
    // differs from the refreshed 16. A write to the wrong word, or an overwritten lock, then shows
    // up.
    Block()->lock[j] = row.taken ? 0x500 : 0;
    Block()->lock_timer[j] = 3;
  }
  if (row.hold_routine) {
    Call(sym::LockType3HoldTarget, player_, entry, row.word);
  } else {
    Call(sym::LockType3Target, player_, entry);
  }
  for (uint32_t j = 0; j < 2; ++j) {
    // For the row with word 2 this is false for both words, so the test expects the whole lock
    // state to stay as it was.
    const bool named = j == row.word;
    EXPECT_EQ(Block()->lock_timer[j].get(), named && row.refreshed ? 16 : 3) << j;
    const uint32_t expected = named && row.locked ? entry : (row.taken ? 0x500u : 0u);
    EXPECT_EQ(Block()->lock[j].get(), expected) << j;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Type3LockTest,
    ::testing::Values(LockCase{"OutOfHoldTakes", false, 0, 0, false, true, true, true},
                      LockCase{"OutOfHoldInTheModeIgnored", false, 1, 0, false, true, false, false},
                      LockCase{"TakenWordOnlyRefreshes", false, 0, 0, true, true, true, false},
                      LockCase{"DisabledEntryOnlyRefreshes", false, 0, 0, false, false, true, false},
                      LockCase{"NoEntryOnlyRefreshes", false, 0, 0, false, true, true, false, true},
                      LockCase{"HoldNoEntryOnlyRefreshes", true, 1, 1, false, true, true, false, true},
                      LockCase{"HoldWordOneTakes", true, 1, 1, false, true, true, true},
                      LockCase{"HoldWordZeroTakes", true, 1, 0, false, true, true, true},
                      LockCase{"HoldOutOfTheModeIgnored", true, 0, 1, false, true, false, false},
                      LockCase{"HoldTakenWordOnlyRefreshes", true, 1, 1, true, true, true, false},
                      LockCase{"HoldDisabledEntryOnlyRefreshes", true, 1, 0, false, false, true, false},
                      // The word index reaches the routine from the module's
                      // tables: one past the two words changes nothing.
                      LockCase{"HoldWordPastTheBlockIgnored", true, 1, 2, false, true, false, false}),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

struct AgeCase {
  const char* name;
  int32_t x, y;  // the aim point, pixels
  bool enabled;
  // The timer before the step. It is lowered first and the lock is dropped once it falls below
  // zero: 1 becomes 0 and the lock survives, 0 becomes -1 and the lock goes.
  int32_t timer;
  bool kept;
};

class Type3LockAgeTest : public Type3OptionsTest, public ::testing::WithParamInterface<AgeCase> {};

// The ship stands at y = 300, so an aim point at 300 is kept and one at 299 is dropped. To the
// sides, x = 280 is kept while 281 and -41 are dropped, and y = 361 is past the bottom.
TEST_P(Type3LockAgeTest, AStepDropsALockThatIsDisabledExpiredOutOfBoundsOrAboveTheShip) {
  const AgeCase& row = GetParam();
  Start();
  const uint32_t entry = Target(row.x * kPx, row.y * kPx, row.enabled);
  Block()->lock[1] = entry;
  Block()->lock_timer[1] = row.timer;
  Step();
  EXPECT_EQ(Block()->lock[1].get(), row.kept ? entry : 0u);
  // For a disabled entry only the dropped lock is checked; what its timer holds afterwards is left
  // open.
  if (row.enabled) {
    EXPECT_EQ(Block()->lock_timer[1].get(), row.timer - 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Type3LockAgeTest,
    ::testing::Values(AgeCase{"Kept", 100, 320, true, 5, true}, AgeCase{"AtTheShipsY", 100, 300, true, 5, true},
                      AgeCase{"Disabled", 100, 320, false, 5, false}, AgeCase{"TimerRunsOut", 100, 320, true, 0, false},
                      AgeCase{"LastFrame", 100, 320, true, 1, true}, AgeCase{"AboveTheShip", 100, 299, true, 5, false},
                      AgeCase{"PastTheBottom", 100, 361, true, 5, false},
                      AgeCase{"PastTheRight", 281, 320, true, 5, false},
                      AgeCase{"PastTheLeft", -41, 320, true, 5, false}, AgeCase{"AtTheRight", 280, 320, true, 5, true}),
    [](const ::testing::TestParamInfo<AgeCase>& info) { return std::string(info.param.name); });

// ---- paths ------------------------------------------------------------------

TEST_F(Type3OptionsTest, APathRunsFromItsFirstPointToItsLastWithTheSignKept) {
  struct Case {
    const char* name;
    int32_t x[4], y[4];
    // The parameter runs from 0 at the first point to 128 at the last. The points and the results
    // are whole pixels, not fixed point.
    uint32_t t;
    int32_t px, py;
  };
  const Case cases[] = {
      {"Start", {10, 50, 90, 130}, {-20, 40, 60, 200}, 0, 10, -20},
      {"End", {10, 50, 90, 130}, {-20, 40, 60, 200}, 128, 130, 200},
      {"FlatAtMinus10Start", {-10, -10, -10, -10}, {0, 0, 0, 0}, 0, -10, 0},
      {"FlatAtMinus10Middle", {-10, -10, -10, -10}, {-40, -40, -40, -40}, 37, -10, -40},
      {"FlatAtMinus10End", {-10, -10, -10, -10}, {0, 0, 0, 0}, 128, -10, 0},
      {"Middle", {0, 0, 128, 128}, {0, 0, 128, 128}, 64, 64, 64},
  };
  for (const Case& row : cases) {
    OptionPath& path = Block()->paths[3];
    path.curve = 1;
    for (uint32_t i = 0; i < 4; ++i) {
      path.points[i].x = row.x[i];
      path.points[i].y = row.y[i];
    }
    const uint32_t out = Words({0, 0});
    EXPECT_EQ(Call<uint32_t>(sym::EvalPathSegment, player_, 3u, row.t, out), 1u) << row.name;
    // The rows at -10 are curves whose four points coincide, so each t must give exactly that
    // point. A sign lost in a product or a shift would show here, where positive coordinates would
    // hide it. In the last row symmetry puts t = 64 at the midpoint, 64.
    EXPECT_EQ(Peek<int32_t>(out), row.px) << row.name;
    EXPECT_EQ(Peek<int32_t>(out + 4), row.py) << row.name;
  }
}

TEST_F(Type3OptionsTest, APathWithoutACurveOrPastTheFourPathsGivesNothing) {
  // A curve value of 2 is refused just like 0, so a path needs the value 1 here to give a point.
  Block()->paths[0].curve = 2;
  const uint32_t out = Words({0x55, 0x66});
  EXPECT_EQ(Call<uint32_t>(sym::EvalPathSegment, player_, 0u, 0u, out), 0u);
  // The index comes from the launched object's link: one past the block's
  // paths (there the ring's position histories lie) has no curve.
  Poke<int32_t>(Block().address() + 636 + 36 * 4, 1);
  // A path takes 36 bytes, a curve word and four points of two words, so index 4 would read its
  // curve at 636 + 144 = 780. The 1 just written there would make an unchecked index succeed and
  // overwrite the output words.
  EXPECT_EQ(Call<uint32_t>(sym::EvalPathSegment, player_, 4u, 0u, out), 0u);
  EXPECT_EQ(Peek<uint32_t>(out), 0x55u);
  EXPECT_EQ(Peek<uint32_t>(out + 4), 0x66u);
}

// ---- steering ---------------------------------------------------------------

TEST_F(Type3OptionsTest, SteeringStopsAtTheFirstBandTheDistanceDoesNotPass) {
  struct Case {
    const char* name;
    int32_t dx;  // pixels to the right of the option
    int16_t speed;
    uint32_t fast;
  };
  // Traced through these bands, 11 pixels passes 10 but not 20 and gets speed 5; exactly 10 does
  // not pass and gets 2. At 100 pixels all three are passed and the last speed, 9, stays. The
  // result is 0 only when the first band already holds the distance.
  SetBands({{10 * kPx, 2}, {20 * kPx, 5}, {40 * kPx, 9}});
  const Case cases[] = {
      {"Below", 5, 2, 0},        {"AtTheThreshold", 10, 2, 0}, {"Past", 11, 5, 1},
      {"AtTheSecond", 20, 5, 1}, {"PastAll", 100, 9, 1},
  };
  const gp<OptionEntry> e(Block().address());
  for (const Case& row : cases) {
    e->x = 50 * kPx;
    e->y = 60 * kPx;
    // An impossible speed from before the call, so a speed left unwritten cannot be mistaken for
    // the right one.
    e->speed = -1;
    EXPECT_EQ(Call<uint32_t>(sym::SteerType3Option, e.address(), (50 + row.dx) * kPx, 60 * kPx), row.fast) << row.name;
    EXPECT_EQ(e->speed.get(), row.speed) << row.name;
    EXPECT_EQ(static_cast<uint16_t>(e->direction.get()), AngleTo((50 + row.dx) * kPx, 60 * kPx, 50 * kPx, 60 * kPx))
        << row.name;
  }
  // A table that starts with its end keeps the old speed.
  SetBands({});
  e->speed = 6;
  EXPECT_EQ(Call<uint32_t>(sym::SteerType3Option, e.address(), 0, 0), 1u);
  EXPECT_EQ(e->speed.get(), 6);
}

// ---- the frame step ---------------------------------------------------------

TEST_F(Type3OptionsTest, AnUnboundSideIsSkipped) {
  // Start is not called, so the block has no owner. Had the step run for it outside the hold, the
  // gauge would have dropped from 40 to 36.
  Block(0)->gauge = 40;
  Step();
  EXPECT_EQ(Block(0)->gauge.get(), 40);
  EXPECT_TRUE(sprites.empty());
  EXPECT_TRUE(CallsOf(sym::ReadPlayerControls).empty());
}

TEST_F(Type3OptionsTest, StartedOptionsAppearThenTurnActiveAndFadedOnesFreeAfterEightFrames) {
  Start();
  Option(0).offset_x = 3;
  Step();
  EXPECT_EQ(Option(0).state, kOptionAppearing);
  EXPECT_EQ(Option(0).offset_x.get(), 0);
  Step();
  EXPECT_EQ(Option(0).state, kOptionActive);
  // The offset ramp takes one step a frame, sixteen frames long.
  Option(0).ramp_speed = 2;
  Option(0).ramp_angle = 128;
  for (int frame = 1; frame <= 2; ++frame) {
    Step();
    // The countdown did not move in the started and appearing states, so the first active frame
    // brings it from 16 to 15. The ramp speed and angle may therefore be set here and still get
    // the full run.
    EXPECT_EQ(Option(0).ramp_countdown.get(), 16 - frame) << frame;
    EXPECT_EQ(Option(0).offset_x.get(), SineAt(128) * 2 * frame) << frame;
  }

  Option(1).state = kOptionFading;
  Option(1).ramp_countdown = 0;
  Option(1).alpha = 40;
  Option(1).heading = 20;
  Option(1).ramp_speed = 2;
  Option(1).ramp_angle = 128;
  Option(1).offset_x = 0;
  // Fading undoes the ramp at twice its speed: each frame takes off sine times ramp speed times 2.
  // A ramp of sixteen frames is thus taken back in the eight frames an option needs to fade.
  const int32_t push = 2 * SineAt(128) * 2;
  for (int frame = 1; frame <= 8; ++frame) {
    Step();
    EXPECT_EQ(Option(1).state, frame < 8 ? kOptionFading : kOptionFree) << frame;
    // The fade and the unlit glow each take 16 a frame.
    EXPECT_EQ(Option(1).alpha.get(), std::max(40 - 32 * frame, 0)) << frame;
    EXPECT_EQ(Option(1).heading.get(), std::max(20 - 8 * frame, 0)) << frame;
    EXPECT_EQ(Option(1).offset_x.get(), -push * frame) << frame;
  }
}

TEST_F(Type3OptionsTest, OnlyTheFormationsCountOfOptionsTakesPartAndNeverMoreThanFour) {
  // A count of 9 is cut to the four options a block has, and 0 steps none. Options past the count
  // stay in the started state, and every stepped one draws two sprites.
  for (const auto& [count, stepped] : {std::pair<int16_t, uint32_t>{2, 2}, {9, 4}, {0, 0}}) {
    SetCount(count);
    Start();
    sprites.clear();
    Step();
    for (uint32_t k = 0; k < 4; ++k) {
      EXPECT_EQ(Option(k).state, k < stepped ? kOptionAppearing : kOptionStarted) << count << " " << k;
    }
    EXPECT_EQ(sprites.size(), 2 * stepped) << count;
  }
}

TEST_F(Type3OptionsTest, OnTheRingEachOptionTakesItsPlaceAroundTheShip) {
  StartActive();
  Block()->ring_angle = 40;
  Step();
  for (uint32_t k = 0; k < 4; ++k) {
    // The places use the ring angle as it stood when the frame began. Option 3 sits at 384 + 40 =
    // 424; the mask wraps any sum past 511. The sine gives x, and the sine a quarter turn (128)
    // further on gives y.
    const uint32_t a = (128 * k + 40) & 511;
    EXPECT_EQ(Option(k).x.get(), 200 * kPx + SineAt(a) * 14 * kRadius) << k;
    EXPECT_EQ(Option(k).y.get(), 300 * kPx + SineAt(a + 128) * 14 * kRadius) << k;
  }
}

TEST_F(Type3OptionsTest, OnTheRingAMovingOptionGoesHalfAsFarSidewaysAndFasterWhileCharged) {
  for (const int16_t charge : {0, 3}) {
    StartActive();
    SetBands({{0x7FFFFFFF, 4}});
    Block()->charge = charge;
    OptionEntry& e = Option(0);
    e.x = 100 * kPx;
    e.y = 250 * kPx;
    // Option 0 has ring offset 0, so its goal lies straight in line with the ship: x is the ship's
    // own and only y gets the radius.
    const int32_t tx = 200 * kPx, ty = 300 * kPx + SineAt(128) * 14 * kRadius;
    const uint32_t g = AngleTo(tx, ty, e.x, e.y);
    // The band speed of 4 is doubled to 8 without a charge and tripled to 12 with one. The x part
    // is then halved, so a ring move is not a straight line along the angle.
    const int32_t m = (charge != 0 ? 3 : 2) * 4;
    Step();
    EXPECT_EQ(e.x.get(), 100 * kPx + SineAt(g) * m / 2) << charge;
    EXPECT_EQ(e.y.get(), 250 * kPx + SineAt(g + 128) * m) << charge;
  }
}

TEST_F(Type3OptionsTest, TheDriftMovesAStillShipsOptionsAndTheirHistories) {
  StartActive();
  GameBlock(game_).layer_step(0) = 3 * kPx;
  SetBands({{0x7FFFFFFF, 4}});
  const int32_t ring_y = 300 * kPx + SineAt(128) * 14 * kRadius;
  struct Case {
    const char* name;
    int32_t own_move, drift;
  };
  for (const Case& row : {Case{"Still", 0, 3 * kPx}, Case{"Moving", kPx, 0}}) {
    Owner().own_move_x() = row.own_move;
    Option(0).x = 100 * kPx;
    Option(0).y = 300 * kPx;
    Block()->positions[0][0].x = 7 * kPx;
    Block()->positions[0][0].y = 8 * kPx;
    Step();
    // Each frame pushes the history down one slot, and the older position drifts along with the
    // options. Only x drifts; y is handed on unchanged.
    EXPECT_EQ(Block()->positions[0][1].x.get(), 7 * kPx + row.drift) << row.name;
    EXPECT_EQ(Block()->positions[0][1].y.get(), 8 * kPx) << row.name;
    // The newest history slot takes the option's place from before the drift and the move, in both
    // rows. Recording it later would put the trail ahead of where the option was.
    EXPECT_EQ(Block()->positions[0][0].x.get(), 100 * kPx) << row.name;
    // The drift comes first, the move toward the ring from there.
    const int32_t drifted = 100 * kPx + row.drift;
    const uint32_t g = AngleTo(200 * kPx, ring_y, drifted, 300 * kPx);
    EXPECT_EQ(Option(0).x.get(), drifted + SineAt(g) * 8 / 2) << row.name;
  }
}

TEST_F(Type3OptionsTest, ShotsOutsideTheHoldLeaveStraightFromTheRing) {
  StartActive();
  Block()->ring_angle = 8;
  // A burst left over from the hold. A shot frame outside the hold must set it back to zero, or a
  // later hold would begin in the middle of a burst.
  Block()->burst[1] = 5;
  Block()->charge = 49;
  Fire(true);
  Step();
  ASSERT_EQ(straight_shots.size(), 4u);
  EXPECT_TRUE(path_shots.empty());
  for (uint32_t k = 0; k < 4; ++k) {
    const Request& r = straight_shots[k];
    EXPECT_EQ(r.owner, player_);
    EXPECT_EQ(r.formation, kFormation);
    // With the ring angle at 8 the four headings are 8, 136, 264 and 392: each option fires
    // outward along its own place on the ring.
    EXPECT_EQ(r.heading, static_cast<int16_t>((128 * k + 8) & 511)) << k;
    EXPECT_EQ(r.member, static_cast<int16_t>(k));
    EXPECT_EQ(r.strong, 1u);
    EXPECT_EQ(r.link, Link(k));
    EXPECT_EQ(Option(k).heading.get(), r.heading);
    EXPECT_EQ(Option(k).glow_timer.get(), 15);  // 16, then the frame's glow step
  }
  // The shots left from where the options were before their move.
  EXPECT_EQ(straight_shots[0].x, Block()->positions[0][0].x.get());
  EXPECT_EQ(straight_shots[0].y, Block()->positions[0][0].y.get());
  EXPECT_EQ(Block()->burst[1].get(), 0);

  Block()->charge = 50;
  straight_shots.clear();
  Step();
  ASSERT_EQ(straight_shots.size(), 4u);
  EXPECT_EQ(straight_shots[0].strong, 0u);
  Fire(false);
  straight_shots.clear();
  Step();
  EXPECT_TRUE(straight_shots.empty());
}

TEST_F(Type3OptionsTest, HoldShotsFireInBurstsOfEightOnlyWhileTheirPairHoldsALock) {
  StartActive();
  Call(sym::StartType3Hold, player_);
  Fire(true);
  const uint32_t target = Target(150 * kPx, 320 * kPx);

  // No lock: the paths are set up, no object leaves.
  Step();
  EXPECT_TRUE(path_shots.empty());
  EXPECT_TRUE(straight_shots.empty());

  Block()->lock[0] = target;
  // Long enough that the timer cannot run out during the test, so the lock ends only where the
  // test clears it.
  Block()->lock_timer[0] = 1000;
  uint32_t fired = 0;
  for (int frame = 1; frame <= 9; ++frame) {
    path_shots.clear();
    Step();
    // Options 0 and 1 share lock word 0; 2 and 3 have none.
    ASSERT_EQ(path_shots.size(), 2u) << frame;
    EXPECT_EQ(path_shots[0].member, 0);
    EXPECT_EQ(path_shots[1].member, 1);
    EXPECT_EQ(path_shots[0].link, Link(0));
    fired += 1;
    // An empty burst is loaded with 8 and loses one per frame. Frame 1 leaves 7, frame 8 leaves 0,
    // and frame 9 loads it again and leaves 7, because the lock is still held.
    EXPECT_EQ(Block()->burst[0].get(), frame <= 8 ? 8 - frame : 7) << frame;
  }
  EXPECT_EQ(fired, 9u);

  // The lock gone, the burst runs out and stops.
  Block()->lock[0] = 0;
  uint32_t after = 0;
  for (int frame = 0; frame < 10; ++frame) {
    path_shots.clear();
    Step();
    // The two options of the pair fire together, so two requests count as one frame of fire. The
    // seven frames left in the burst still go out after the lock is gone.
    after += static_cast<uint32_t>(path_shots.size()) / 2;
  }
  EXPECT_EQ(after, 7u);
  EXPECT_EQ(Block()->burst[0].get(), 0);
}

TEST_F(Type3OptionsTest, AHoldShotSetsThePathUpOnceFromOneDrawAndTheHeadingTurnsTowardTheStation) {
  StartActive();
  Call(sym::StartType3Hold, player_);
  Fire(true);
  for (uint32_t k = 0; k < 4; ++k) Option(k).heading = 500;
  // The start has already used the generator, so the seed is put back to count only the draws of
  // the shot frame.
  SetWord(sym::RandomSeed, kSeed);
  Step();
  uint32_t seed = kSeed;
  for (uint32_t k = 0; k < 4; ++k) seed = NextSeed(seed);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  for (uint32_t k = 0; k < 4; ++k) {
    const OptionPath& path = Block()->paths[k];
    EXPECT_EQ(path.curve.get(), 1) << k;
    // The path's first point follows the option.
    EXPECT_EQ(path.points[0].x.get(), Option(k).x.get() / kPx) << k;
    EXPECT_EQ(path.points[0].y.get(), Option(k).y.get() / kPx) << k;
  }
  // The station headings 0, 16, 32, 48 are reached from 500 by 24 a frame.
  EXPECT_EQ(Option(0).heading.get(), 0);
  EXPECT_EQ(Option(1).heading.get(), 12);
  EXPECT_EQ(Option(3).heading.get(), 12);
  // The next shot frame draws nothing.
  Step();
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(Option(3).heading.get(), 36);
}

TEST_F(Type3OptionsTest, InTheHoldTheOptionsHeadForTheirStationsAndThePathsEndCatchesTheLock) {
  StartActive();
  // The hold word is set directly because the hold start would reset the curve, and without a
  // curve the path would not be followed here.
  Block()->hold = 1;
  SetBands({{0x7FFFFFFF, 2}});
  OptionPath& path = Block()->paths[0];
  path.curve = 1;
  const int32_t aim_x = 150 * kPx, aim_y = 320 * kPx;
  Block()->lock[0] = Target(aim_x, aim_y);
  Block()->lock_timer[0] = 100;

  // Option 0's station lies 30 pixels left of and 10 above the ship.
  Option(0).x = 100 * kPx + 0x8000;
  Option(0).y = 250 * kPx;
  const uint32_t m = AngleTo(170 * kPx, 290 * kPx, Option(0).x, Option(0).y);
  // In the hold the band speed is used as it is, without the ring's doubling or its halved x. The
  // extra half pixel in the start position makes sure the path's first point is checked against a
  // fraction that gets cut off.
  const int32_t x = 100 * kPx + 0x8000 + SineAt(m) * 2, y = 250 * kPx + SineAt(m + 128) * 2;
  // Within 32 pixels the end point sits on the target.
  path.points[3].x = 140;
  path.points[3].y = 320;
  Step();
  EXPECT_EQ(Option(0).x.get(), x);
  EXPECT_EQ(Option(0).y.get(), y);
  EXPECT_EQ(path.points[0].x.get(), x / kPx);
  EXPECT_EQ(path.points[0].y.get(), y / kPx);
  // The end point was 10 pixels from the aim point, inside the 32, so it is set on the target
  // instead of stepping past it.
  EXPECT_EQ(path.points[3].x.get(), 150);
  EXPECT_EQ(path.points[3].y.get(), 320);

  // Farther away it closes in by twice its distance in pixels.
  path.points[3].x = 50;
  const uint32_t a = AngleTo(aim_x, aim_y, 50 * kPx, 320 * kPx);
  const int32_t e = EstimatedDistance(aim_x, aim_y, 50 * kPx, 320 * kPx);
  // The distance is cut to whole pixels before it is doubled, so the step shrinks as the end point
  // comes nearer: 100 pixels would give a factor of 200 on the sine.
  const int32_t s = 2 * (e / 65536);
  Step();
  EXPECT_EQ(path.points[3].x.get(), (50 * kPx + SineAt(a) * s) / kPx);
  EXPECT_EQ(path.points[3].y.get(), (320 * kPx + SineAt(a + 128) * s) / kPx);
}

TEST_F(Type3OptionsTest, TheGaugeRisesInTheHoldAndFallsOutOfIt) {
  Start();
  struct Case {
    int32_t hold, before, after;
  };
  // The gauge moves by 4 a frame and stays within 0 and 128: 126 stops at 128 rather than reaching
  // 130, and 2 stops at 0.
  for (const Case& row : {Case{1, 0, 4}, Case{1, 126, 128}, Case{0, 10, 6}, Case{0, 2, 0}}) {
    Block()->hold = row.hold;
    Block()->gauge = row.before;
    Step();
    EXPECT_EQ(Block()->gauge.get(), row.after) << row.hold << " " << row.before;
  }
}

TEST_F(Type3OptionsTest, TheOptionsGlowAndBobAndTheirGlowShowsTheGaugeByTheCharge) {
  StartActive();
  struct Case {
    int16_t charge;
    int32_t gauge;
    uint32_t colour;
  };
  for (const Case& row : {Case{0, 40, 36 | 0x8000u}, Case{49, 40, 36 | 0x8000u}, Case{50, 40, (36u << 8) | 0x80}}) {
    Block()->charge = row.charge;
    Block()->gauge = row.gauge;
    Option(0).alpha = 100;
    Option(0).glow_timer = 0;
    Option(0).bob_angle = 126;
    sprites.clear();
    const uint32_t flagged = Flagged();
    Step();
    ASSERT_GE(sprites.size(), 2u);
    // The bob angle moves 2 a frame, so 126 is at 128 when the sprites are drawn. The same offset
    // is added to both sprite numbers, which keeps the glow and the option on the same picture
    // step.
    const int32_t b = SineAt(128) * 112 / 65536;
    EXPECT_EQ(Option(0).alpha.get(), 84);
    EXPECT_EQ(sprites[0].id, 396u + b);
    EXPECT_EQ(sprites[0].layer, 155u);
    EXPECT_EQ(sprites[0].x, Option(0).x.get());
    // The glow is drawn at half the option's alpha: 100 falls to 84 this frame, the first sprite
    // gets 42 and the second the full 84.
    EXPECT_EQ(Header(sprites[0].command), 0x02210000u | (42u << 8));
    EXPECT_EQ(Peek<uint32_t>(sprites[0].command + 48), row.colour) << row.charge;
    EXPECT_EQ(sprites[1].id, 380u + b);
    EXPECT_EQ(Header(sprites[1].command), 0x02210000u | (84u << 8));
    // Four active options with two sprites each add eight to the tally, so every sprite drawn here
    // is a flagged one.
    EXPECT_EQ(Flagged(), flagged + 8);
  }
  // A shot lights the glow: it rises by 8 a frame up to 255.
  Option(0).alpha = 250;
  Fire(true);
  Step();
  // From 250 a rise of 8 would give 258, which does not fit the byte-sized range, so the value
  // stops at 255.
  EXPECT_EQ(Option(0).alpha.get(), 255);
  EXPECT_EQ(Option(0).glow_timer.get(), 15);
}

TEST_F(Type3OptionsTest, TheShipsMoveSetsTheRingsTurnDirection) {
  Start();
  struct Case {
    int32_t dx, dy, direction;
  };
  // A sideways move decides the direction alone: 1 right with 5 up gives 0, as any move right
  // does. The vertical move counts only when x has not changed. A single unit, far less than a
  // pixel, is enough.
  for (const Case& row : {Case{-1, 0, 1}, Case{1, -5, 0}, Case{0, -1, 1}, Case{0, 1, 0}, Case{0, 0, 0}}) {
    Owner().x() = Owner().x() + row.dx;
    Owner().y() = Owner().y() + row.dy;
    Step();
    EXPECT_EQ(Block()->turn_direction.get(), row.direction) << row.dx << " " << row.dy;
    EXPECT_EQ(Block()->last_owner_x.get(), Owner().x().get());
    EXPECT_EQ(Block()->last_owner_y.get(), Owner().y().get());
  }
}

// ---- each library's rules
// -----------------------------------------------------

class Type3BuildTest : public Type3OptionsTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Type3BuildTest() : Type3OptionsTest(*GetParam()) {}
  Type3OptionsVersion Version() const { return GetParam()->type3_options; }
};

TEST_P(Type3BuildTest, EachLibraryChargesAndTurnsTheRingByItsRules) {
  Start();
  const bool no_input = Version() == Type3OptionsVersion::kNoInput;
  const bool short_charge = Version() == Type3OptionsVersion::kShortCharge;
  // The charge rises by one a frame up to the build's limit. After the 20 frames below, the short
  // version has stopped at 12, while the others stand at 20, well under their 82.
  const int16_t top = short_charge ? 12 : 82;
  const int32_t back = Version() == Type3OptionsVersion::kBase ? 5 : 4;

  held = kSideways;
  Block()->turn_direction = 0;
  Block()->ring_angle = 0;
  // Twenty frames at 4 units each bring the ring from 0 to 80. Turning the other way takes 4 a
  // frame as well, except in the base version, where it takes 5 and leaves 75.
  for (int frame = 0; frame < 20; ++frame) Step();
  EXPECT_EQ(Block()->charge.get(), std::min<int16_t>(20, top));
  EXPECT_EQ(Block()->ring_angle.get(), 80u);
  held = kOtherSideways;
  Block()->turn_direction = 1;
  Step();
  EXPECT_EQ(Block()->ring_angle.get(), static_cast<uint32_t>(80 - back));
  EXPECT_EQ(CallsOf(sym::ReadPlayerControls).empty(), no_input);
  if (no_input) {
    // Without input the ring turns and the charge rises every frame.
    held = 0;
    Step();
    EXPECT_EQ(Block()->ring_angle.get(), static_cast<uint32_t>(80 - 2 * back));
    EXPECT_EQ(Block()->charge.get(), 22);
    return;
  }

  // Released, the charge falls and only then the ring turns home.
  held = 0;
  Block()->charge = short_charge ? 12 : 10;
  Block()->ring_angle = 10;
  // The short charge falls by one until it reaches 4 and then drops to 0. In the other versions 10
  // falls to 6 and then straight to 0. The ring waits at 10 throughout, even in the frame where
  // the charge reaches 0.
  const std::vector<int16_t> falls =
      short_charge ? std::vector<int16_t>{11, 10, 9, 8, 7, 6, 5, 4, 0} : std::vector<int16_t>{6, 0};
  for (const int16_t charge : falls) {
    Step();
    EXPECT_EQ(Block()->charge.get(), charge);
    EXPECT_EQ(Block()->ring_angle.get(), 10u);
  }
  // The ring turns home by 4 a frame and stops at 0. From 2 it does not go to -2, which would wrap
  // to nearly a full turn on the circle.
  for (const uint32_t ring : {6u, 2u, 0u, 0u}) {
    Step();
    EXPECT_EQ(Block()->ring_angle.get(), ring);
  }
}

TEST_P(Type3BuildTest, EachLibrarySendsItsShotsAndMarksStrongOnesByItsThreshold) {
  SetCount(1);
  StartActive();
  held = 0;
  Fire(true);
  const bool no_input = Version() == Type3OptionsVersion::kNoInput;
  const bool owner_block = Version() == Type3OptionsVersion::kOwn;
  const int16_t threshold = Version() == Type3OptionsVersion::kShortCharge ? 10 : owner_block ? 20 : 50;
  // The third character's own spawner, through which its options send every
  // shot, is not described.
  if (no_input) ExpectKnownUnreached(sym::SpawnStageObjectsA);
  // One charge above and one below the limit, such as 51 and 48 for a threshold of 50. The block's
  // charge is set anew before each step because the step itself changes it.
  for (const int16_t charge : {static_cast<int16_t>(threshold + 1), static_cast<int16_t>(threshold - 2)}) {
    Block()->charge = charge;
    path_shots.clear();
    straight_shots.clear();
    sprites.clear();
    Step();
    const std::vector<Request>& shots = no_input ? path_shots : straight_shots;
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE((no_input ? straight_shots : path_shots).empty());
    const Request& r = shots[0];
    if (no_input) {
      // All shots follow the paths: heading 0, 16 pixels above the option,
      // never strong outside the hold, and a fixed glow colour.
      EXPECT_EQ(r.heading, 0);
      EXPECT_EQ(r.strong, 0u);
      EXPECT_EQ(r.y, Block()->positions[0][0].y.get() - 16 * kPx);
      EXPECT_EQ(Peek<uint32_t>(sprites[0].command + 48), 0x801010u);
    } else {
      // The charge is below the threshold where it started this frame's
      // shot, the colour is taken after it fell.
      EXPECT_EQ(r.strong, charge < threshold ? 1u : 0u) << charge;
      EXPECT_EQ(r.y, Block()->positions[0][0].y.get());
    }
    // With an owner block the request carries the side at offset 32 and the link moves to offset
    // 36. In the other builds the link sits at 32 and the word after it is 0.
    EXPECT_EQ(r.link, owner_block ? kSide : Link(0));
    EXPECT_EQ(r.owner_link, owner_block ? Link(0) : 0u);
  }
}

TEST_P(Type3BuildTest, EachLibraryRegistersTheRoutinesItHas) {
  const Type3OptionsVersion version = Version();
  // One version has no plain lock routine, so a caller has to check that it is there before using
  // it. The start and the path evaluation exist in every build.
  EXPECT_EQ(ThisImage().RoutineOf(sym::LockType3Target) != nullptr, version != Type3OptionsVersion::kNoInput);
  EXPECT_NE(ThisImage().RoutineOf(sym::StartType3Options), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::EvalPathSegment), nullptr);
  if (version != Type3OptionsVersion::kOwn) return;

  // The module's own start takes the side from the request and the ship's
  // position from the side's record; its hold routines take the side.
  Owner().sub_entry_x(kSide) = 90 * kPx;
  Owner().sub_entry_y(kSide) = 80 * kPx;
  Start();
  EXPECT_EQ(Block()->owner.get(), player_);
  EXPECT_EQ(Option(0).x.get(), 90 * kPx);
  EXPECT_EQ(Option(0).y.get(), 80 * kPx);
  // In this version the argument is the side number and not the ship's address. Passing the ship
  // would be taken as a side past the two and do nothing.
  Call(sym::StartType3Hold, kSide);
  EXPECT_EQ(Block()->hold.get(), 1);
  const uint32_t entry = Target(0, 0);
  Call(sym::LockType3HoldTarget, kSide, entry, 1u);
  EXPECT_EQ(Block()->lock[1].get(), entry);
  // A side past the two is ignored: what lies behind the second side's
  // block stays as it was.
  const uint8_t* past = HostOf(Type3BlockOf(Guest(), 0).address() + 2 * sizeof(Type3OptionBlock));
  // A copy of the memory where a block for side 2 would lie, taken before the calls. Comparing it
  // afterwards shows any write made through an index that was not checked.
  const std::vector<uint8_t> before(past, past + sizeof(Type3OptionBlock));
  Call(sym::StartType3Hold, 2u);
  Call(sym::LockType3HoldTarget, 2u, entry, 0u);
  const uint32_t request = Alloc(36);
  Poke<uint32_t>(request, player_);
  Poke<uint32_t>(request + 12, 2);
  // The start answers 1 even for a side it ignores, so its result does not tell a caller that
  // options were started.
  EXPECT_EQ(Call<uint32_t>(sym::StartType3Options, request), 1u);
  EXPECT_EQ(std::vector<uint8_t>(past, past + sizeof(Type3OptionBlock)), before);
  EXPECT_EQ(CallsOf(sym::PushSoundCommandD).size(), 1u);
}

// The hold start and the hold lock the ships and the weapon entries ask
// for reach the owner's side in every library, whichever form its routines
// take.
TEST_P(Type3BuildTest, TheHoldStartAndLockReachTheOwnersSideInEveryLibrary) {
  Start();
  GuestContext g = Guest();
  // These wrappers take the ship in every build and find the side themselves, which is why code
  // outside the options can use them without knowing whether the routine wants a ship or a side.
  StartType3OptionHold(g, player_);
  EXPECT_EQ(Block()->hold.get(), 1);
  EXPECT_EQ(Block(0)->hold.get(), 0);
  const uint32_t entry = Target(0, 0);
  LockType3OptionHold(g, player_, entry, 1);
  EXPECT_EQ(Block()->lock[1].get(), entry);
  EXPECT_EQ(Block()->lock_timer[1].get(), 16);
}

INSTANTIATE_TEST_SUITE_P(Libraries, Type3BuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- the module with its own owner block --------------------------------------

class Type3OwnerBlockTest : public Type3OptionsTest {
 protected:
  Type3OwnerBlockTest() : Type3OptionsTest(kSelaNormalBuild) {}
};

TEST_F(Type3OwnerBlockTest, ItsStraightShotsAreHeldBackOnlyWhenAllThreeWordsSaySo) {
  struct Case {
    const char* name;
    uint32_t current, side_gate, owner_gate;
    bool spawned;
  };
  // The first row is the one combination that holds a shot back: the current side is another one,
  // the side's gate is set and the owner's gate is clear. Each further row changes one of the
  // three words, and the shot leaves again.
  const Case cases[] = {
      {"AllThree", 0, 1, 0, false},
      {"CurrentSideIsTheOwn", kSide, 1, 0, true},
      {"SideGateClear", 0, 0, 0, true},
      {"OwnerGateSet", 0, 1, 1, true},
  };
  SetCount(1);
  StartActive();
  Fire(true);
  for (const Case& row : cases) {
    Owner()->current_sub_entry = row.current;
    Owner().sub_entry_shot_gate(kSide) = row.side_gate;
    Owner().owner_shot_gate() = row.owner_gate;
    straight_shots.clear();
    Step();
    EXPECT_EQ(straight_shots.size(), row.spawned ? 1u : 0u) << row.name;
    // The rest of the shot frame runs either way.
    EXPECT_EQ(Option(0).glow_timer.get(), 15) << row.name;
  }

  // The hold mode's shots are not held back.
  Owner()->current_sub_entry = 0;
  Owner().sub_entry_shot_gate(kSide) = 1;
  Call(sym::StartType3Hold, kSide);
  Block()->lock[0] = Target(150 * kPx, 320 * kPx);
  Block()->lock_timer[0] = 100;
  Step();
  EXPECT_EQ(path_shots.size(), 1u);
}

TEST_F(Type3OwnerBlockTest, ItsHoldShotsAreAlwaysMarkedLowAndBurstInFives) {
  SetCount(1);
  StartActive();
  Fire(true);
  Call(sym::StartType3Hold, kSide);
  Block()->charge = 60;
  Block()->lock[0] = Target(150 * kPx, 320 * kPx);
  Block()->lock_timer[0] = 100;
  Step();
  ASSERT_EQ(path_shots.size(), 1u);
  // The charge of 60 is well above this version's threshold of 20, and a straight shot would carry
  // 0 here. In the hold the charge is not consulted and the word is 1.
  EXPECT_EQ(path_shots[0].strong, 1u);
  EXPECT_EQ(path_shots[0].link, kSide);
  EXPECT_EQ(path_shots[0].owner_link, Link(0));
  // The burst is loaded with 5 here instead of 8 and the first shot has already taken one.
  EXPECT_EQ(Block()->burst[0].get(), 4);
}

TEST_F(Type3OwnerBlockTest, ItsDriftFollowsTheOwnerBlocksMovementWords) {
  SetCount(1);
  StartActive();
  GameBlock(game_).layer_step(0) = 3 * kPx;
  for (const auto& [move, drift] : {std::pair<int32_t, int32_t>{0, 3 * kPx}, {kPx, 0}}) {
    // Any movement in the owner block's words stops the drift, even a vertical one, although the
    // drift itself runs only along x.
    Owner().owner_move_y() = move;
    Block()->positions[0][0].x = 7 * kPx;
    Step();
    EXPECT_EQ(Block()->positions[0][1].x.get(), 7 * kPx + drift) << move;
  }
}

}  // namespace
}  // namespace orvane::module::type3_options_test
