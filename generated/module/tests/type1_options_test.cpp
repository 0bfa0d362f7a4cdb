/*
 * Tests for the routines that start, clear, hold, lock, steer, draw and step the type-1 options of
 * one side. The fixture builds a player, lookup tables and live targets in guest memory, and puts
 * recording doubles in place of the angle, controls and shot spawner routines. A test starts a
 * formation, overwrites some option or block fields, usually runs one frame step, and then
 * compares guest memory, recorded sprites, shot requests and angle calls with values worked out by
 * hand. The start has to come before those overwrites, because it fills the same fields. Later
 * fixtures repeat the checks on library builds whose options publish links and glow, and on a
 * build whose owner is a separate block with a shorter history.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/option_steps.h"
#include "generated/module/players/option_units.h"
#include "generated/module/players/player_ship.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/shot_fixture.h"

namespace orvane::module::type1_options_test {
namespace {

// One pixel in 16.16 fixed point; positions, distances and drift are all multiples of it, while
// angles are plain integers on a circle of 512 units.
constexpr int32_t kPx = 0x10000;
constexpr uint32_t kSide = 1;
constexpr int32_t kShipX = 120 * kPx, kShipY = 250 * kPx;
// Stage drift acts on x only. The tests expect it on history and trail points as well as in an
// option's move, so it turns up in many of the expected x values.
constexpr int32_t kDrift = 3 * kPx;
// The constructor stores kDrift under this layer and writes the layer number into the word at
// PlayerBlock, so both must agree for a frame to move things by kDrift.
constexpr uint32_t kDriftLayer = 2;
constexpr uint32_t kAngle = 100;  // what the angle routine's double answers

// Formation numbers and the option counts the table gives them.
constexpr int8_t kTwoOptions = 0, kFourOptions = 1, kFiveOptions = 2;

// A shot request as a spawner double saw it.
struct SeenRequest {
  // The order of these fields must match the brace list in the spawner doubles, which fills the
  // struct by position. A field inserted here without a matching entry there would shift every
  // later value.
  uint32_t owner;
  uint16_t level;
  // At offset 6 the plain and lock shots carry a heading, while the type-0 shots carry their kind
  // value (16 or 1 in the tests). The member keeps the one name for both.
  int16_t heading, member;
  uint16_t word_10, word_12;
  int32_t x, y;
  uint32_t mode, link;
  uint32_t r4;
  uint32_t word_36;  // the owner block's shots carry the link here
};

// Base fixture with a player on side 1 and small tables whose values are easy to trace. It takes
// the library build as an argument, so derived fixtures can run the same helpers against other
// builds.
class Type1OptionTest : public ShotUnitTest {
 protected:
  explicit Type1OptionTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ShotUnitTest(build) {
    // The side byte decides which of the two option blocks the routines use, and Block() looks at
    // that same side.
    Poke<uint8_t>(player_ + 1, kSide);
    const PlayerBlock owner(player_);
    owner.x() = kShipX;
    owner.y() = kShipY;
    owner.game_block() = game_;
    GameBlock(game_).layer_step(kDriftLayer) = kDrift;
    GameBlock(Addr(sym::PlayerBlock)).segment_job_word() = kDriftLayer;

    // Halfword counts indexed by formation. The last one, 5, is deliberately larger than a block's
    // four options, so that the limit to four can be checked.
    const int16_t counts[] = {2, 4, 5};
    for (uint32_t f = 0; f < 3; ++f) Poke<int16_t>(Addr(sym::Type1OptionCounts) + 2 * f, counts[f]);
    // Pointer n leads to n filled records of 8 bytes, each holding 100 + 10 * k and 128 * k.
    // Record 0 is therefore (100, 0), and 100 is the radius that option 0's hold radius shrinks
    // toward in the hold tests.
    for (uint32_t n = 0; n <= kOptionsPerSide; ++n) {
      const uint32_t records = Alloc(8 * kOptionsPerSide);
      for (uint32_t k = 0; k < n; ++k) {
        Poke<int32_t>(records + 8 * k, static_cast<int32_t>(100 + 10 * k));
        Poke<int32_t>(records + 8 * k + 4, static_cast<int32_t>(128 * k));
      }
      SetWord(sym::Type1FormationRecords, records, n);
    }
    // The two band tables share no speed: following gives 2 or 5, holding gives 3. An option's
    // speed after a frame therefore tells which table the step chose.
    Bands(sym::OptionBandTable, {{16 * kPx, 2}, {64 * kPx, 5}, {-1, 0}});
    Bands(sym::OptionHoldBandTable, {{32 * kPx, 3}, {-1, 0}});
    // Byte pairs of x and y offset for direction frames 0 to 32. Frame 3 gives (3, -3) and frame
    // 14 gives (6, -2), the pixel offsets the body cases expect before mirroring.
    for (uint32_t f = 0; f <= 32; ++f) {
      Poke<int8_t>(Addr(sym::OptionDirectionOffsets) + 2 * f, static_cast<int8_t>(f & 7));
      Poke<int8_t>(Addr(sym::OptionDirectionOffsets) + 2 * f + 1, static_cast<int8_t>(-static_cast<int32_t>(f & 3)));
    }
    // Idle frame i maps to sprite offset 2 * i, so a sprite id shows which idle frame was drawn.
    for (uint32_t i = 0; i < 6; ++i) Poke<int8_t>(Addr(sym::OptionIdleFrames) + i, static_cast<int8_t>(2 * i));

    // A constant answer makes each turn plain arithmetic: from 0 with a limit of 32 the result is
    // 32, and from 40 with a limit of 4 it is 44. The geometry is checked through the recorded
    // call arguments instead.
    RegisterRoutine(ThisImage(), sym::AngleToward, [](PPCContext& ctx, uint8_t*) { ctx.r3 = kAngle; });
    UseModuleRoutine(sym::TurnAngleToward);
    UseModuleRoutine(sym::LockType1Option);
    // The lambda reads held when it is called, so a test may set it at any time before Step(). The
    // second output word is kept at 0.
    RegisterRoutine(ThisImage(), sym::ReadPlayerControls, [this](PPCContext& ctx, uint8_t*) {
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r4), held);
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r5), 0);
    });
    // One double serves three spawners, each with its own vector, so a test can tell which kind of
    // shot was fired and that the other kinds were not.
    for (const auto& [spawner, seen_shots] :
         {std::pair{sym::SpawnType1LockShots, &lock_shots}, std::pair{sym::SpawnType1PlainShots, &plain_shots},
          std::pair{sym::SpawnType0OptionShots, &type0_shots}}) {
      // The init-capture copies the vector pointer into the lambda, which has to outlive this
      // loop's variables.
      RegisterRoutine(ThisImage(), spawner, [this, shots = seen_shots](PPCContext& ctx, uint8_t*) {
        const uint32_t r = static_cast<uint32_t>(ctx.r3);
        // The request is copied field by field during the call, so later changes to the guest
        // buffer cannot alter what the test sees. The caller's r4 is not part of the request and
        // is stored along with it.
        shots->push_back({Peek<uint32_t>(r), Peek<uint16_t>(r + 4), Peek<int16_t>(r + 6), Peek<int16_t>(r + 8),
                          Peek<uint16_t>(r + 10), Peek<uint16_t>(r + 12), Peek<int32_t>(r + 16), Peek<int32_t>(r + 20),
                          Peek<uint32_t>(r + 28), Peek<uint32_t>(r + 32), static_cast<uint32_t>(ctx.r4),
                          Peek<uint32_t>(r + 36)});
      });
    }
  }

  // Writes pairs of 8 bytes: a threshold word, then a word with the speed in its upper halfword. A
  // threshold of -1 ends the table, so each list has to finish with one.
  void Bands(DataSymbol table, std::initializer_list<std::array<int32_t, 2>> bands) {
    uint32_t at = Addr(table);
    for (const auto& [threshold, speed] : bands) {
      Poke<int32_t>(at, threshold);
      // The shift is done on the unsigned value, which keeps it well defined for a negative speed
      // too.
      Poke<int32_t>(at + 4, static_cast<int32_t>(static_cast<uint32_t>(speed) << 16));
      at += 8;
    }
  }

  // Derived again on each call from guest memory and the side, so nothing here holds a pointer
  // that could go stale.
  gp<Type1OptionBlock> Block() { return Type1BlockOf(Guest(), kSide); }
  // Relies on the option entries lying at the very start of the block. The owner-block tests use
  // this helper as well, although the rest of their block is laid out differently.
  gp<OptionEntry> Option(uint32_t k) { return gp<OptionEntry>(Block().address() + sizeof(OptionEntry) * k); }
  // Valid only for the full-length block; the short block has its own ShortLink, as the offset of
  // the links comes from the block type.
  uint32_t Link(uint32_t k) { return Block().address() + offsetof(Type1OptionBlock, links) + sizeof(OptionLink) * k; }
  // Guest address of option k's trail. The trails lie one after another, each kType1TrailPoints
  // long, so the stride is a whole trail and not one point.
  uint32_t Trail(uint32_t k) {
    return Block().address() + offsetof(Type1OptionBlock, trails) + sizeof(OptionTrailPoint) * kType1TrailPoints * k;
  }
  // Running count of sprites whose command got extra words written. It is a total, so tests read
  // it before and after a call and compare the difference.
  uint32_t Patched() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }

  // Starts a formation through the module's own routine. The formation goes both into the player
  // and into the request, which must name the same one. A failing ASSERT_EQ leaves only this
  // helper, and the calling test carries on.
  void Start(int8_t formation) {
    Poke<int8_t>(player_ + 7, formation);
    const uint32_t request = Alloc(36);
    Poke<uint32_t>(request, player_);
    Poke<int16_t>(request + 8, formation);
    ASSERT_EQ(Call<uint32_t>(sym::StartType1Options, request), 1u);
  }
  // Started options of `formation`, every one of the first `active` past
  // its fade-in, at (x, y) with heading 0.
  void Active(int8_t formation, uint32_t active = kOptionsPerSide) {
    Start(formation);
    for (uint32_t k = 0; k < active; ++k) {
      Option(k)->state = kOptionActive;
      Option(k)->alpha = 128;
    }
  }
  // A live hit entry whose shape aims at (x, y), positioned by a pair when
  // `pair` is set.
  uint32_t Target(int32_t x, int32_t y, bool pair = false, uint32_t copy_word = 0) {
    const uint32_t entry = Alloc(sizeof(HitEntry));
    const uint32_t shape = Alloc(sizeof(HitShape));
    Poke<uint32_t>(entry + 8, 1);
    Poke<uint32_t>(entry + 24, copy_word);
    Poke<uint32_t>(entry + 28, shape);
    Poke<int32_t>(shape + 24 + 28, pair ? x - 10 * kPx : x);
    Poke<int32_t>(shape + 24 + 32, pair ? y - 20 * kPx : y);
    if (pair)
      Poke<uint32_t>(shape + 24 + 36, Words({static_cast<uint32_t>(10 * kPx), static_cast<uint32_t>(20 * kPx)}));
    return entry;
  }
  // Writes the lock straight into the option and bypasses LockType1Option. The heading stays as it
  // was and no angle call is recorded, which keeps later counts of angle calls exact.
  void Lock(uint32_t k, uint32_t target) {
    Option(k)->lock_target = target;
    Option(k)->locked = 1;
  }
  // Runs one frame. Controls, shot word, states and locks have to be in place before it.
  void Step() { Call(sym::StepType1Options); }
  // Picks out one kind of sprite where bodies, trail, ring and glow are drawn in the same frame.
  std::vector<Sprite> SpritesWithId(uint32_t id) {
    std::vector<Sprite> found;
    for (const Sprite& s : sprites) {
      if (s.id == id) found.push_back(s);
    }
    return found;
  }

  // Control bits the next ReadPlayerControls call reports as held.
  uint32_t held = 0;
  std::vector<SeenRequest> lock_shots, plain_shots, type0_shots;
};

// ---- Start, clear, hold -----------------------------------------------------

TEST_F(Type1OptionTest, StartBindsTheBlockAndPutsAllFourOptionsIntoStateOne) {
  // Fills the block with a pattern first, so a field the start leaves unwritten cannot pass as a
  // correct zero.
  std::memset(Block().operator->(), 0xEE, sizeof(Type1OptionBlock));
  // The test runs its own copy of the random sequence alongside the module's, starting from the
  // same seed.
  uint32_t seed = kSeed;
  Start(kTwoOptions);

  EXPECT_EQ(Block()->owner.get(), player_);
  for (uint32_t k = 0; k < kOptionsPerSide; ++k) {
    SCOPED_TRACE(k);
    std::array<uint32_t, 4> r;
    // Each option takes four draws, and the upper 16 bits of each new seed are the value used. The
    // order matters: a draw added or moved in the start routine shifts every later expectation.
    for (uint32_t& value : r) value = (seed = NextSeed(seed)) >> 16;
    const gp<OptionEntry> option = Option(k);
    EXPECT_EQ(option->state, kOptionStarted);
    EXPECT_EQ(option->index, k);
    EXPECT_EQ(option->formation, kTwoOptions);
    EXPECT_EQ(option->owner.get(), player_);
    EXPECT_EQ(option->x.get(), kShipX);
    EXPECT_EQ(option->y.get(), kShipY);
    EXPECT_EQ(option->hold_radius.get(), 168);
    EXPECT_EQ(option->idle_countdown.get(), 1);
    EXPECT_EQ(option->idle_reload.get(), 1);
    for (int16_t cleared :
         {option->speed.get(), option->direction.get(), option->cleared_54.get(), option->lock_angle.get(),
          option->heading.get(), option->alpha.get(), option->lock_check.get(), option->locked.get()}) {
      EXPECT_EQ(cleared, 0);
    }
    EXPECT_EQ(option->lock_target.get(), 0u);
    EXPECT_EQ(option->orbit_angle.get(), static_cast<int16_t>(r[1] & 511));
    EXPECT_EQ(option->idle_frame.get(), static_cast<int16_t>(r[0] % 6));
    // The orbit speed has a size of 3 to 6, from the low two bits plus 3. The fourth draw's low
    // bit gives its sign, so it is never 0.
    const int16_t orbit = static_cast<int16_t>((r[2] & 3) + 3);
    EXPECT_EQ(option->orbit_speed.get(), (r[3] & 1) ? -orbit : orbit);
    EXPECT_EQ(Block()->links[k].option_index.get(), static_cast<int32_t>(k));
  }
  // Equal seeds at the end show that the start took exactly the sixteen draws replayed here, with
  // none extra.
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  // With every history point on the ship, the options' anchors begin at the ship too, instead of
  // at old positions.
  for (const OptionPoint& point : Block()->history) {
    EXPECT_EQ(point.x.get(), kShipX);
    EXPECT_EQ(point.y.get(), kShipY);
  }
  EXPECT_EQ(Block()->start_word_a.get(), 120u);
  EXPECT_EQ(Block()->start_word_b.get(), 120u);
  // Side 0's block is not touched.
  EXPECT_EQ(Type1BlockOf(Guest(), 0)->owner.get(), 0u);
}

struct ClearCase {
  // An option's state before and after a clear.
  uint8_t state, after;
  // True only for the free option, which the clear passes over, so the old lock word stays in it.
  bool keeps_lock;
};
class Type1ClearTest : public Type1OptionTest, public ::testing::WithParamInterface<ClearCase> {};

// Option 2 is put into each state in turn with a lock set. Live options go to fading rather than
// straight to free, so they can fade out over the next frames. The hold ends whatever the option's
// state.
TEST_P(Type1ClearTest, ClearingFadesEveryLiveOptionAndDropsItsLock) {
  const ClearCase& row = GetParam();
  Start(kFourOptions);
  Block()->hold = 1;
  Option(2)->state = row.state;
  Lock(2, 0x1234);
  // The clear routine takes the address of a word that holds the player, not the player itself as
  // the hold routines do.
  const uint32_t owner_word = Words({player_});
  EXPECT_EQ(Call<uint32_t>(sym::ClearType1Options, owner_word), 1u);
  EXPECT_EQ(Block()->hold.get(), 0);
  EXPECT_EQ(Option(2)->state, row.after);
  EXPECT_EQ(Option(2)->lock_target.get(), row.keeps_lock ? 0x1234u : 0u);
}

INSTANTIATE_TEST_SUITE_P(States, Type1ClearTest,
                         ::testing::Values(ClearCase{kOptionFree, kOptionFree, true},
                                           ClearCase{kOptionStarted, kOptionFading, false},
                                           ClearCase{kOptionAppearing, kOptionFading, false},
                                           ClearCase{kOptionActive, kOptionFading, false},
                                           ClearCase{kOptionFading, kOptionFading, false}));

struct HoldCase {
  const char* name;
  int8_t formation;
  uint32_t prepared;  // options given the hold's ring words
};
class Type1HoldTest : public Type1OptionTest, public ::testing::WithParamInterface<HoldCase> {};

// Follows the hold's random draws in order: first one for each hold record, then one for each
// option of the formation. Options beyond the formation's count must keep their old words.
TEST_P(Type1HoldTest, HoldStartPreparesTheOptionsOfTheFormation) {
  const HoldCase& row = GetParam();
  Start(row.formation);
  Block()->formation_heading = 300;
  // Values the hold start does not produce itself (it writes 168 and 0), so a prepared option can
  // be told from one left alone.
  for (uint32_t k = 0; k < kOptionsPerSide; ++k) {
    Option(k)->hold_radius = 50;
    Option(k)->lock_angle = 77;
  }
  // Read after Start(), which has already moved the seed on by its own draws.
  uint32_t seed = WordAt(sym::RandomSeed);
  Call(sym::StartType1Hold, player_);

  EXPECT_EQ(Block()->hold.get(), 1);
  EXPECT_EQ(Block()->formation_heading.get(), 0u);
  for (const Type1HoldRecord& record : Block()->hold_records) {
    seed = NextSeed(seed);
    EXPECT_EQ(record.random.get(), (seed >> 16) & 15);
    EXPECT_EQ(record.one_a.get(), 1);
    EXPECT_EQ(record.one_b.get(), 1);
  }
  for (uint32_t k = 0; k < kOptionsPerSide; ++k) {
    SCOPED_TRACE(k);
    const gp<OptionEntry> option = Option(k);
    if (k < row.prepared) {
      seed = NextSeed(seed);
      // Six random bits times 8 give a rotation from 0 to 504 in steps of 8, which stays within
      // the 512-unit circle.
      EXPECT_EQ(option->ring_rotation.get(), static_cast<int16_t>(((seed >> 16) & 63) * 8));
      EXPECT_EQ(option->lock_angle.get(), 0);
      EXPECT_EQ(option->hold_radius.get(), 168);
      // The ring begins faint and wide. Later frames raise the alpha by 4 and shrink the radius,
      // which stops at 192.
      EXPECT_EQ(option->ring_alpha.get(), 16);
      EXPECT_EQ(option->ring_radius.get(), 1024);
    } else {
      EXPECT_EQ(option->hold_radius.get(), 50);
      EXPECT_EQ(option->lock_angle.get(), 77);
    }
  }
  // Confirms the number of draws: an option outside the formation must not use one up.
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);

  Call(sym::EndType1Hold, player_);
  EXPECT_EQ(Block()->hold.get(), 0);
}

// The name generator gives each row a readable test name. Such a name may hold only letters,
// digits and underscores and must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Formations, Type1HoldTest,
                         ::testing::Values(HoldCase{"TwoOptions", kTwoOptions, 2},
                                           HoldCase{"FourOptions", kFourOptions, 4},
                                           // The table's count of 5 is held to the block's four.
                                           HoldCase{"FiveHeldToFour", kFiveOptions, 4}),
                         [](const ::testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

// Uses option 3, the last one, with x and y differing from each other and from the ship, so a
// wrong index or swapped outputs would show.
TEST_F(Type1OptionTest, PositionAndTrailResetReadTheOption) {
  Start(kFourOptions);
  Option(3)->x = 7 * kPx;
  Option(3)->y = 9 * kPx;
  const uint32_t x = Alloc(4), y = Alloc(4);
  Call(sym::GetType1OptionPosition, player_, 3u, x, y);
  EXPECT_EQ(Peek<int32_t>(x), 7 * kPx);
  EXPECT_EQ(Peek<int32_t>(y), 9 * kPx);

  // The pattern makes it visible which bytes of a trail point the reset writes and which it
  // leaves.
  std::memset(Block()->trails[3], 0xEE, sizeof(OptionTrailPoint) * kType1TrailPoints);
  Call(sym::ResetOptionTrail, Option(3).address(), Trail(3));
  for (const OptionTrailPoint& point : Block()->trails[3]) {
    // Only the first halfword is cleared; the two bytes after it are kept.
    EXPECT_EQ(point.cleared.get(), 0);
    for (uint8_t byte : point.unit_owned_2) EXPECT_EQ(byte, 0xEE);
    EXPECT_EQ(point.x.get(), 7 * kPx);
    EXPECT_EQ(point.y.get(), 9 * kPx);
    EXPECT_EQ(point.flip, 0);
  }
}

// ---- Locks ------------------------------------------------------------------

struct LockCase {
  const char* name;
  // Conditions of the attempt: whether the option has a lock, whether the target's enable word is
  // set, and whether its aim point is split over a position pair.
  bool already_locked, enabled, pair;
  uint32_t copy_word;
  bool locks;
};
class Type1LockTest : public Type1OptionTest, public ::testing::WithParamInterface<LockCase> {};

// An accepted lock stores the target, sets the flag, copies the entry's word at +24 into the shape
// and turns the heading. A refused one must stop before the angle call and keep the old lock, if
// there was one.
TEST_P(Type1LockTest, ALockTakesAnEnabledTargetOnce) {
  const LockCase& row = GetParam();
  Start(kFourOptions);
  Option(1)->heading = 0;
  const uint32_t target = Target(40 * kPx, 60 * kPx, row.pair, row.copy_word);
  if (!row.enabled) Poke<uint32_t>(target + 8, 0);
  if (row.already_locked) Lock(1, 0x5678);
  Call(sym::LockType1Option, player_, 1u, target);

  const uint32_t shape = Peek<uint32_t>(target + 28);
  if (!row.locks) {
    EXPECT_EQ(Option(1)->lock_target.get(), row.already_locked ? 0x5678u : 0u);
    // No angle call at all means the refusal came before the aiming, not after it.
    EXPECT_TRUE(CallsOf(sym::AngleToward).empty());
    return;
  }
  EXPECT_EQ(Option(1)->lock_target.get(), target);
  EXPECT_EQ(Option(1)->locked.get(), 1);
  EXPECT_EQ(Peek<uint32_t>(shape + 24 + 40), row.copy_word);
  const auto angles = CallsOf(sym::AngleToward);
  ASSERT_EQ(angles.size(), 1u);
  // The angle routine gets the aim point first and the option's position second. The option still
  // stands on the ship here, since no frame has run.
  EXPECT_EQ(static_cast<int32_t>(angles[0].r[0]), 40 * kPx);
  EXPECT_EQ(static_cast<int32_t>(angles[0].r[1]), 60 * kPx);
  EXPECT_EQ(static_cast<int32_t>(angles[0].r[2]), kShipX);
  EXPECT_EQ(static_cast<int32_t>(angles[0].r[3]), kShipY);
  // Turned toward the target by at most 32.
  EXPECT_EQ(Option(1)->heading.get(), 32);
}

// The first three rows lead to the same aim point by different data, so they share one set of
// expectations; the last two are refusals.
INSTANTIATE_TEST_SUITE_P(Targets, Type1LockTest,
                         ::testing::Values(LockCase{"ShapeOffsets", false, true, false, 0, true},
                                           LockCase{"FromThePositionPair", false, true, true, 0, true},
                                           LockCase{"CopyWordToTheShape", false, true, false, 0x77, true},
                                           LockCase{"AlreadyLocked", true, true, false, 0, false},
                                           LockCase{"Disabled", false, false, false, 0, false}),
                         [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

// ---- Steering ---------------------------------------------------------------

struct SteerCase {
  const char* name;
  int32_t dx, dy;  // the point's offset from the option
  int16_t speed;   // after
  // The steer routine's return value: 0 when the point lies within the first band, 1 when the
  // search went beyond it.
  uint32_t fast;
};
class Type1SteerTest : public Type1OptionTest, public ::testing::WithParamInterface<SteerCase> {};

// Walks the band table with an estimated distance and takes the speed of the last band it reached.
// Both steer routines are held to the same results.
TEST_P(Type1SteerTest, TheDistanceBandSetsTheSpeed) {
  const SteerCase& row = GetParam();
  Start(kFourOptions);
  for (CodeSymbol steer : {sym::SteerOptionToPoint, sym::SteerOptionToPointB}) {
    // An impossible speed before each call, so the second routine cannot pass on the value the
    // first one left.
    Option(0)->speed = -9;
    EXPECT_EQ(Call<uint32_t>(steer, Option(0).address(), kShipX + row.dx, kShipY + row.dy, Addr(sym::OptionBandTable)),
              row.fast);
    EXPECT_EQ(Option(0)->speed.get(), row.speed);
    EXPECT_EQ(Option(0)->direction.get(), static_cast<int16_t>(kAngle));
  }
}

// With bands at 16 and 64 pixels, 4 pixels gives speed 2, and exactly 16 already gives 5. The
// diagonal comes to 64, which equals the second threshold, runs into the end mark and keeps 5,
// just as 100 pixels does.
INSTANTIATE_TEST_SUITE_P(Distances, Type1SteerTest,
                         ::testing::Values(SteerCase{"Near", 4 * kPx, 0, 2, 0},
                                           // A distance equal to a threshold goes on to the next band.
                                           SteerCase{"AtTheFirstThreshold", 0, -16 * kPx, 5, 1},
                                           // The larger difference plus half the smaller: 48 + 16.
                                           SteerCase{"Diagonal", -48 * kPx, 32 * kPx, 5, 1},
                                           SteerCase{"BeyondEveryBand", 100 * kPx, 0, 5, 1}),
                         [](const ::testing::TestParamInfo<SteerCase>& info) { return std::string(info.param.name); });

// With the end mark as the first entry no speed is written, so the option keeps 6, and the return
// value is 1 as for a distant point.
TEST_F(Type1OptionTest, ATableThatEndsAtOnceKeepsTheSpeed) {
  Start(kFourOptions);
  Bands(sym::OptionBandTable, {{-1, 0}});
  Option(0)->speed = 6;
  EXPECT_EQ(Call<uint32_t>(sym::SteerOptionToPoint, Option(0).address(), 0, 0, Addr(sym::OptionBandTable)), 1u);
  EXPECT_EQ(Option(0)->speed.get(), 6);
}

// ---- Drawing ----------------------------------------------------------------

TEST_F(Type1OptionTest, TheTrailMovesUpAPointAndDrawsSevenFadingSprites) {
  Start(kFourOptions);
  const gp<OptionEntry> option = Option(0);
  option->alpha = 128;
  option->x = 50 * kPx;
  option->y = 70 * kPx;
  OptionTrailPoint* trail = Block()->trails[0];
  for (uint32_t i = 0; i < kType1TrailPoints; ++i) {
    // Distinct values for each point, so the shift shows: point 0 ends at x = 1 + 3 = 4 pixels and
    // y = 101.
    trail[i].x = static_cast<int32_t>(i) * kPx;
    trail[i].y = static_cast<int32_t>(100 + i) * kPx;
    // A single mirrored point. After the shift it is point 3, which the second sprite draws,
    // because sprite j shows point 3 * j.
    trail[i].flip = i == 4 ? 1 : 0;
  }
  const uint32_t patched = Patched();
  Call(sym::DrawOptionTrail, option.address(), Trail(0), static_cast<uint32_t>(kDrift));

  for (uint32_t i = 0; i + 1 < kType1TrailPoints; ++i) {
    EXPECT_EQ(trail[i].x.get(), static_cast<int32_t>(i + 1) * kPx + kDrift);
    EXPECT_EQ(trail[i].y.get(), static_cast<int32_t>(101 + i) * kPx);
  }
  // The newest point takes the option's position as it is, with no drift added.
  EXPECT_EQ(trail[20].x.get(), 50 * kPx);
  EXPECT_EQ(trail[20].y.get(), 70 * kPx);

  // For an option alpha of 128, from the oldest point to the newest, in steps of 14, so the trail
  // grows fainter away from the option.
  const uint32_t alphas[] = {25, 39, 53, 67, 81, 95, 109};
  ASSERT_EQ(sprites.size(), 7u);
  for (uint32_t j = 0; j < 7; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(sprites[j].id, 394 + 2 * j);
    EXPECT_EQ(sprites[j].layer, 154u);
    EXPECT_EQ(sprites[j].x, trail[3 * j].x.get());
    // The sprites are drawn 2 pixels above their trail points.
    EXPECT_EQ(sprites[j].y, trail[3 * j].y.get() - 2 * kPx);
    // Point 3 took point 4's mirror bit.
    EXPECT_EQ(Header(sprites[j].command), 0x02210000u | alphas[j] << 8 | (j == 1 ? 1u << 26 : 0u));
    EXPECT_EQ(Peek<uint32_t>(sprites[j].command + 48), 0x00202050u);
  }
  // One count for each command that got its colour word, seven in all.
  EXPECT_EQ(Patched(), patched + 7);
}

TEST_F(Type1OptionTest, ALockedTrailTakesItsOwnColourAndAMissingCommandIsNotCounted) {
  Start(kFourOptions);
  Option(0)->alpha = 128;
  Lock(0, 0x1234);
  // This double returns no command for sprite 398, the third of the seven. The trail must then
  // skip writing to the command and leave it out of the tally, while still drawing the rest.
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t command = ctx.r3 == 398 ? 0 : Alloc(52);
    // Recorded even without a command, so the list still has seven entries while the tally rises
    // by only six.
    sprites.push_back({static_cast<uint32_t>(ctx.r3), 0, 0, 0, command});
    ctx.r3 = command;
  });
  const uint32_t patched = Patched();
  Call(sym::DrawOptionTrail, Option(0).address(), Trail(0), 0u);
  ASSERT_EQ(sprites.size(), 7u);
  for (const Sprite& s : sprites) {
    if (s.command != 0) {
      EXPECT_EQ(Peek<uint32_t>(s.command + 48), 0x00108020u);
    }
  }
  EXPECT_EQ(Patched(), patched + 6);
}

// ---- The frame step: formation, history, states -----------------------------

TEST_F(Type1OptionTest, OnlyTheFormationsOptionsTakePart) {
  Start(kTwoOptions);
  Step();
  EXPECT_EQ(Option(0)->state, kOptionAppearing);
  EXPECT_EQ(Option(1)->state, kOptionAppearing);
  EXPECT_EQ(Option(2)->state, kOptionStarted);
  EXPECT_EQ(Option(3)->state, kOptionStarted);
  EXPECT_EQ(sprites.size(), 2u);  // one body each
}

// The count of 5 has to be cut to four here too; a fifth step would run past the option entries
// into the data behind them.
TEST_F(Type1OptionTest, AFormationCountOfFiveStepsTheFourOptions) {
  Start(kFiveOptions);
  Step();
  for (uint32_t k = 0; k < kOptionsPerSide; ++k) EXPECT_EQ(Option(k)->state, kOptionAppearing);
  EXPECT_EQ(sprites.size(), 4u);
}

struct HistoryCase {
  const char* name;
  // Held control bits; 0x4 is a direction, 0x30 are buttons that must not move the history.
  uint32_t held;
  int32_t hold;
  bool lead_locked;
  // Whether the history shifts by a point; in either case its older points drift.
  bool advances;
};
class Type1HistoryTest : public Type1OptionTest, public ::testing::WithParamInterface<HistoryCase> {};

// Shifting puts the ship's position at point 0 and moves every other point one place back. Without
// a shift the same points stay in place and only drift, so the options do not close in on a ship
// that stands still.
TEST_P(Type1HistoryTest, TheHistoryMovesOnDirectionsOrAnUnlockedHold) {
  const HistoryCase& row = GetParam();
  Start(kFourOptions);
  for (uint32_t i = 0; i < kType1HistoryPoints; ++i) {
    Block()->history[i].x = static_cast<int32_t>(i) * kPx;
    // Twice the x value, so a mix-up of x and y cannot pass.
    Block()->history[i].y = static_cast<int32_t>(i) * 2 * kPx;
  }
  Block()->hold = row.hold;
  if (row.lead_locked) Lock(0, Target(100 * kPx, 100 * kPx));
  held = row.held;
  Step();

  // Offset between a point's new and old place. After a shift, point 26 holds old point 25 plus
  // the drift; without one, point 25 holds its own old value plus the drift.
  const uint32_t moved = row.advances ? 1 : 0;
  if (row.advances) {
    EXPECT_EQ(Block()->history[0].x.get(), kShipX);
    EXPECT_EQ(Block()->history[0].y.get(), kShipY);
  }
  for (uint32_t i = moved; i < kType1HistoryPoints; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Block()->history[i].x.get(), static_cast<int32_t>(i - moved) * kPx + kDrift);
    EXPECT_EQ(Block()->history[i].y.get(), static_cast<int32_t>(i - moved) * 2 * kPx);
  }
  // The anchors follow every 25th point.
  for (uint32_t k = 0; k < kOptionsPerSide; ++k) {
    // Points 25, 50, 75 and 100 for options 0 to 3, read after the shift and the drift have been
    // applied.
    EXPECT_EQ(Option(k)->anchor_x.get(), Block()->history[25 * (k + 1)].x.get());
    EXPECT_EQ(Option(k)->anchor_y.get(), Block()->history[25 * (k + 1)].y.get());
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, Type1HistoryTest,
                         ::testing::Values(HistoryCase{"StandingStill", 0, 0, false, false},
                                           HistoryCase{"ButtonsOnly", 0x30, 0, false, false},
                                           HistoryCase{"ADirection", 0x4, 0, false, true},
                                           HistoryCase{"HoldWithTheLeadFree", 0, 1, false, true},
                                           HistoryCase{"HoldWithTheLeadLocked", 0, 1, true, false}),
                         [](const ::testing::TestParamInfo<HistoryCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(Type1OptionTest, TheOptionsDriftWithTheStageWhileTheShipStandsStill) {
  Start(kFourOptions);
  // Here the ship moves by itself, and the history must then stay where it is: the drift applies
  // only while the ship's own move is zero. No direction is held, so there is no shift either.
  PlayerBlock(player_).own_move_x() = kPx;
  Step();
  for (const OptionPoint& point : Block()->history) EXPECT_EQ(point.x.get(), kShipX);
}

struct StateCase {
  const char* name;
  uint8_t state;
  int16_t alpha;
  uint8_t state_after;
  int16_t alpha_after;
  bool drawn;
};
class Type1StateTest : public Type1OptionTest, public ::testing::WithParamInterface<StateCase> {};

// One frame adds 8 to the alpha while appearing and takes 16 away while fading, so a fade-in from
// 0 to 128 takes 16 frames and a fade-out 8.
TEST_P(Type1StateTest, StatesFadeInAndOut) {
  const StateCase& row = GetParam();
  Start(kTwoOptions);
  Option(0)->state = row.state;
  Option(0)->alpha = row.alpha;
  Step();
  EXPECT_EQ(Option(0)->state, row.state_after);
  EXPECT_EQ(Option(0)->alpha.get(), row.alpha_after);
  // Option 1 goes from started to appearing in each row and draws one body, so a second sprite
  // means that option 0 was drawn.
  EXPECT_EQ(sprites.size(), row.drawn ? 2u : 1u);
}

// An option that reaches alpha 0 while fading becomes free in that frame and is not drawn any
// more. A state outside the known ones keeps its alpha and is drawn.
INSTANTIATE_TEST_SUITE_P(States, Type1StateTest,
                         ::testing::Values(StateCase{"Free", kOptionFree, 0, kOptionFree, 0, false},
                                           StateCase{"StartedAppears", kOptionStarted, 0, kOptionAppearing, 0, true},
                                           StateCase{"Appearing", kOptionAppearing, 64, kOptionAppearing, 72, true},
                                           StateCase{"AppearedInSixteenFrames", kOptionAppearing, 120, kOptionActive,
                                                     128, true},
                                           StateCase{"Fading", kOptionFading, 128, kOptionFading, 112, true},
                                           StateCase{"FadedOut", kOptionFading, 16, kOptionFree, 0, false},
                                           StateCase{"UnknownStateIsLeft", 9, 40, 9, 40, true}),
                         [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

// The old trail is overwritten with a pattern, so drawing from stale points after a restart would
// show at once.
TEST_F(Type1OptionTest, AStartedOptionResetsItsTrailToItsPosition) {
  Start(kTwoOptions);
  std::memset(Block()->trails[1], 0xEE, sizeof(OptionTrailPoint) * kType1TrailPoints);
  Step();
  // Outside the hold mode the trail follows the option after its move too.
  for (const OptionTrailPoint& point : Block()->trails[1]) {
    EXPECT_EQ(point.x.get(), Option(1)->x.get());
    EXPECT_EQ(point.y.get(), Option(1)->y.get());
  }
}

struct DestinationCase {
  const char* name;
  int32_t hold;
  bool locked;
  // The follow table gives 2 or 5 and the hold table 3, so this value also checks which table the
  // mode uses.
  int16_t speed;  // from the table of the case
};
class Type1DestinationTest : public Type1OptionTest, public ::testing::WithParamInterface<DestinationCase> {};

// Recomputes the goal of option 0 for each mode and compares it with the arguments of the last
// angle call, then checks the move made from the returned direction and the band speed.
TEST_P(Type1DestinationTest, AnOptionSteersToItsAnchorItsFormationPointOrItsStation) {
  const DestinationCase& row = GetParam();
  Start(kTwoOptions);
  // With option 1 free, the last angle call of the frame belongs to option 0.
  Option(1)->state = kOptionFree;
  const gp<OptionEntry> option = Option(0);
  option->state = kOptionAppearing;
  // The orbit angle advances before it is used: 0 plus a speed of 10 gives 10, and both wobble
  // terms are taken at that angle.
  option->orbit_angle = 0;
  option->orbit_speed = 10;
  Block()->hold = row.hold;
  const int32_t aim_x = 100 * kPx, aim_y = 100 * kPx;
  if (row.locked) Lock(0, Target(aim_x, aim_y));
  Step();

  // A quarter of the 512-unit circle is 128, so adding it turns the horizontal term into the
  // vertical one.
  const int32_t wobble_x = 40 * SineAt(10), wobble_y = 40 * SineAt(10 + 128);
  int32_t x = 0, y = 0;
  if (row.hold == 0) {
    // The anchor: history point 25, which drifted with the stage.
    x = kShipX + kDrift + wobble_x;
    y = kShipY + wobble_y;
  } else if (!row.locked) {
    // The formation heading turned by 4 toward the double's angle; the
    // radius contracts by 2 toward the record's 100.
    EXPECT_EQ(Block()->formation_heading.get(), 4u);
    EXPECT_EQ(option->hold_radius.get(), 166);
    x = kShipX + SineAt(4) * (166 << 4) + wobble_x;
    y = kShipY + SineAt(4 + 128) * (166 << 4) + wobble_y;
  } else {
    // The lock angle turned toward the formation heading (6 after the lead's
    // locked turn); the station lies opposite it.
    EXPECT_EQ(option->lock_angle.get(), 6);
    // Flipping bit 8 adds half a circle: 6 becomes 262, the point opposite the lock angle.
    const uint32_t b = 6 ^ 256;
    // The station lies a fixed 1024 / 3 from the aim point plus one step of 512, both scaled by
    // the sine; option 0 gets one step in this unit.
    x = aim_x + (SineAt(b) << 10) / 3 + (SineAt(b) << 9) + wobble_x;
    y = aim_y + (SineAt(b + 128) << 10) / 3 + (SineAt(b + 128) << 9) + wobble_y;
  }
  const auto angles = CallsOf(sym::AngleToward);
  ASSERT_FALSE(angles.empty());
  EXPECT_EQ(static_cast<int32_t>(angles.back().r[0]), x);
  EXPECT_EQ(static_cast<int32_t>(angles.back().r[1]), y);
  EXPECT_EQ(option->speed.get(), row.speed);
  // The move follows the new direction and speed, plus the drift.
  EXPECT_EQ(option->x.get(), kShipX + SineAt(kAngle) * row.speed + kDrift);
  EXPECT_EQ(option->y.get(), kShipY + SineAt(kAngle + 128) * row.speed);
}

INSTANTIATE_TEST_SUITE_P(Modes, Type1DestinationTest,
                         ::testing::Values(DestinationCase{"Following", 0, false, 2},
                                           DestinationCase{"HoldFormation", 1, false, 3},
                                           DestinationCase{"LockedStation", 1, true, 5}),
                         [](const ::testing::TestParamInfo<DestinationCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- The frame step: shots and locks ----------------------------------------

TEST_F(Type1OptionTest, NoShotWithoutTheShotWord) {
  Active(kTwoOptions);
  Step();
  EXPECT_TRUE(plain_shots.empty());
  EXPECT_TRUE(lock_shots.empty());
  // An active option records its position.
  EXPECT_EQ(Block()->positions[0][0].x.get(), kShipX);
}

// Option 1 gets its own heading and x, so its request can be told from the other three.
TEST_F(Type1OptionTest, OutsideTheHoldModeEveryActiveOptionFiresAPlainShot) {
  Active(kFourOptions);
  Option(1)->heading = 40;
  Option(1)->x = 10 * kPx;
  Poke<uint32_t>(player_ + 44, 1);
  Step();
  ASSERT_EQ(plain_shots.size(), 4u);
  EXPECT_TRUE(lock_shots.empty());
  const SeenRequest& shot = plain_shots[1];
  EXPECT_EQ(shot.owner, player_);
  EXPECT_EQ(shot.level, kFourOptions);
  EXPECT_EQ(shot.member, 1);
  // The heading turned toward the ship's line by at most 4 first.
  EXPECT_EQ(shot.heading, 44);
  // Still the x set above. The request is filled before the move, which would have added at least
  // the drift.
  EXPECT_EQ(shot.x, 10 * kPx);
  EXPECT_EQ(shot.y, kShipY);
  EXPECT_EQ(shot.mode, 0u);
  EXPECT_EQ(shot.link, 0u);
}

// The heading turns toward 0 by at most 8, from 20 to 12, and the shot uses the turned value. The
// lock angle ends with the heading from before the turn.
TEST_F(Type1OptionTest, InTheHoldModeAFreeOptionFiresALockShotAndTurnsHome) {
  Active(kTwoOptions, 1);
  Block()->hold = 1;
  Option(0)->heading = 20;
  Poke<uint32_t>(player_ + 44, 1);
  Step();
  ASSERT_EQ(lock_shots.size(), 1u);
  EXPECT_TRUE(plain_shots.empty());
  // Mode 2 marks a lock shot from an option without a target; a locked option sends mode 1.
  EXPECT_EQ(lock_shots[0].mode, 2u);
  EXPECT_EQ(lock_shots[0].link, Link(0));
  EXPECT_EQ(lock_shots[0].heading, 12);
  EXPECT_EQ(Option(0)->heading.get(), 12);
  EXPECT_EQ(Option(0)->lock_angle.get(), 20);
}

struct LockCheckCase {
  const char* name;
  // The option's check word before the frame: 0 means this shot frame checks the lock, 1 means it
  // does not. The frame flips it either way.
  int16_t toggle;
  bool enabled;
  int32_t x, y;  // the target's aim point
  bool still_locked;
  int16_t toggle_after;
};
class Type1LockCheckTest : public Type1OptionTest, public ::testing::WithParamInterface<LockCheckCase> {};

// A check drops a lock when the target is disabled or its aim point lies outside the picture's
// limits. The shot of the same frame already reflects the result through its mode.
TEST_P(Type1LockCheckTest, ALockIsCheckedOnEveryOtherShotFrame) {
  const LockCheckCase& row = GetParam();
  Active(kTwoOptions, 1);
  Block()->hold = 1;
  const uint32_t target = Target(row.x, row.y);
  if (!row.enabled) Poke<uint32_t>(target + 8, 0);
  Lock(0, target);
  Option(0)->lock_check = row.toggle;
  Option(0)->heading = 0;
  Poke<uint32_t>(player_ + 44, 1);
  Step();

  EXPECT_EQ(Option(0)->lock_target.get(), row.still_locked ? target : 0u);
  EXPECT_EQ(Option(0)->lock_check.get(), row.toggle_after);
  ASSERT_EQ(lock_shots.size(), 1u);
  EXPECT_EQ(lock_shots[0].mode, row.still_locked ? 1u : 2u);
  EXPECT_EQ(lock_shots[0].link, Link(0));
  // A check that found the target enabled turned the heading to it.
  const bool checked = row.toggle == 0 && row.enabled;
  if (row.still_locked) {
    // The check sets the heading to the target's angle at once, 0 to 100, without the limit of 32
    // that applies when a lock is first taken.
    EXPECT_EQ(lock_shots[0].heading, checked ? static_cast<int16_t>(kAngle) : 0);
  }
}

// The limits are 336 pixels for y and 256 for x, both inclusive, and 16 pixels beyond the top and
// left. The outside rows exceed them by one fixed-point unit, as in 0x1500001 against 0x1500000.
INSTANTIATE_TEST_SUITE_P(Checks, Type1LockCheckTest,
                         ::testing::Values(
                             // A disabled target is dropped at the next check, not at once.
                             LockCheckCase{"DisabledBetweenChecks", 1, false, 100 * kPx, 100 * kPx, true, 0},
                             LockCheckCase{"DisabledAtACheck", 0, false, 100 * kPx, 100 * kPx, false, 1},
                             LockCheckCase{"InView", 0, true, 100 * kPx, 100 * kPx, true, 1},
                             LockCheckCase{"BelowThePicture", 0, true, 100 * kPx, 0x1500001, false, 1},
                             LockCheckCase{"AboveThePicture", 0, true, 100 * kPx, -0x100001, false, 1},
                             LockCheckCase{"RightOfThePicture", 0, true, 0x1000001, 100 * kPx, false, 1},
                             LockCheckCase{"LeftOfThePicture", 0, true, -0x100001, 100 * kPx, false, 1},
                             LockCheckCase{"OnTheEdge", 0, true, 0x1000000, 0x1500000, true, 1}),
                         [](const ::testing::TestParamInfo<LockCheckCase>& info) {
                           return std::string(info.param.name);
                         });

// The lock goes without any check of its target, which is enabled and in view, and the option
// fires a plain shot in that same frame.
TEST_F(Type1OptionTest, OutsideTheHoldModeLocksAreDroppedEveryFrame) {
  Active(kTwoOptions, 1);
  Lock(0, Target(100 * kPx, 100 * kPx));
  Poke<uint32_t>(player_ + 44, 1);
  Step();
  EXPECT_EQ(Option(0)->lock_target.get(), 0u);
  EXPECT_EQ(Option(0)->locked.get(), 0);
  EXPECT_EQ(plain_shots.size(), 1u);
}

TEST_F(Type1OptionTest, ALockedOptionDrawsItsTrailAndRing) {
  Active(kTwoOptions, 1);
  Block()->hold = 1;
  // Leaves option 0 as the only one drawn, so every ring and trail sprite counted below is its
  // own.
  Option(1)->state = kOptionFree;
  Lock(0, Target(100 * kPx, 100 * kPx));
  Option(0)->ring_alpha = 32;
  // Close enough to the lower limit that one frame's shrinking would pass it, so the result is
  // 192.
  Option(0)->ring_radius = 200;
  const uint32_t patched = Patched();
  Step();

  EXPECT_EQ(Option(0)->ring_radius.get(), 192);  // not below 192
  EXPECT_EQ(Option(0)->ring_alpha.get(), 36);
  uint32_t ring = 0;
  for (uint32_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const auto arm = SpritesWithId(382 - i);
    // The ring has seven sprite ids, 382 down to 376, with four sprites each, which makes 28.
    ASSERT_EQ(arm.size(), 4u);
    ring += 4;
    for (const Sprite& s : arm) {
      EXPECT_EQ(s.layer, 155u);
      EXPECT_EQ(Header(s.command), 0x02210000u | ((2 * i + 16) & 255) << 8);
      EXPECT_EQ(Peek<uint32_t>(s.command + 48), i << 20 | 0x80C0u);
    }
  }
  EXPECT_EQ(SpritesWithId(394).size(), 1u);  // the trail
  // The 28 ring sprites and the 7 trail sprites are counted, 35 in all; the plain body does not
  // add to the tally.
  EXPECT_EQ(Patched(), patched + ring + 7);
}

// ---- Per library ------------------------------------------------------------

struct BodyCase {
  const char* name;
  int16_t heading;
  // Heading to frame is (heading + 4) / 8, so 20 gives 3 and 64 gives 8. Past half a circle the
  // angle is taken from the other side: 400 is 112 back from 512, which gives frame 14, mirrored.
  uint32_t frame;  // added to the library's first body sprite
  bool idle, mirrored;
  int32_t dx, dy;  // pixels
};
class Type1BodyTest : public Type1OptionTest, public ::testing::WithParamInterface<BodyCase> {};

// A heading that rounds to frame 0 shows the idle animation, and others show a direction sprite
// with its offset. Mirroring sets the header's flag and turns the x offset round, so frame 14's 6
// becomes -6.
TEST_P(Type1BodyTest, TheBodyShowsTheHeading) {
  const BodyCase& row = GetParam();
  Start(kTwoOptions);
  Option(0)->state = kOptionAppearing;
  Option(0)->heading = row.heading;
  Option(0)->idle_frame = 5;
  // A countdown of 0 lets the animation advance in this frame: frame 5 goes to 6, wraps to 0, and
  // the countdown is loaded again with 3.
  Option(0)->idle_countdown = 0;
  Option(0)->idle_reload = 3;
  Step();
  // Option 0 is stepped first and has no ring or trail outside the hold mode, so its body is the
  // first sprite recorded.
  const Sprite& body = sprites[0];
  EXPECT_EQ(body.layer, 155u);
  if (row.idle) {
    // The idle animation steps on and wraps at 6.
    EXPECT_EQ(body.id, Build().type1_idle_sprite);
    EXPECT_EQ(Option(0)->idle_frame.get(), 0);
    EXPECT_EQ(Option(0)->idle_countdown.get(), 3);
    return;
  }
  EXPECT_EQ(body.id, Build().type1_body_sprite + row.frame);
  // The offset is added to the position after the move, since the body is drawn last.
  EXPECT_EQ(body.x, Option(0)->x.get() + row.dx * kPx);
  EXPECT_EQ(body.y, Option(0)->y.get() + row.dy * kPx);
  EXPECT_EQ(Header(body.command), row.mirrored ? 1u << 26 : 0u);
}

INSTANTIATE_TEST_SUITE_P(Headings, Type1BodyTest,
                         ::testing::Values(BodyCase{"Down", 3, 0, true, false, 0, 0},
                                           BodyCase{"Right", 64, 8, false, false, 0, 0},
                                           BodyCase{"SlightlyRight", 20, 3, false, false, 3, -3},
                                           BodyCase{"Left", 400, 14, false, true, -6, -2},
                                           BodyCase{"Up", 256, 32, false, true, 0, 0}),
                         [](const ::testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

class Type1BuildTest : public Type1OptionTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam() is static, so it can be called here although the WithParamInterface base is
  // constructed only after Type1OptionTest.
  Type1BuildTest() : Type1OptionTest(*GetParam()) {}
};

// Runs once for each library build. It checks that the routines are registered, that the sprite
// bases fit the library and that the resets respect the library's block size.
TEST_P(Type1BuildTest, EachLibraryRegistersItsOwnVersionsOrNone) {
  const std::string library = GetParam()->library;
  const bool owner_block = library == "orvane_sela_normal";
  const bool ambrel = library.find("ambrel") != std::string::npos;
  const bool vostik = library.find("vostik") != std::string::npos;

  for (CodeSymbol routine : {sym::StartType1Options, sym::ClearType1Options, sym::StartType1Hold, sym::EndType1Hold,
                             sym::GetType1OptionPosition, sym::StepType1Options, sym::LockType1Option}) {
    EXPECT_NE(ThisImage().RoutineOf(routine), nullptr);
  }
  EXPECT_EQ(Build().type1_body_sprite, vostik ? 42718u : ambrel ? 42927u : 42720u);
  EXPECT_EQ(Build().type1_idle_sprite, vostik ? 42681u : ambrel ? 42890u : 42683u);

  // The resets clear a side's block at the library's own size.
  const uint32_t blocks = Addr(sym::Type1OptionBlock);
  const uint32_t size = Build().type1_option_block_size;
  // Fills both side blocks and one word behind them, so a reset that uses another library's size
  // shows at either border.
  std::memset(gp<uint8_t>(blocks).get(), 0xEE, 2 * size + 4);
  // Side 1's block covers bytes `size` to 2 * size - 1. The byte before and the byte after must
  // keep the pattern.
  Call(sym::ResetType1Block, 1u);
  EXPECT_EQ(Peek<uint8_t>(blocks + size - 1), 0xEE);
  EXPECT_EQ(Peek<uint8_t>(blocks + size), 0);
  EXPECT_EQ(Peek<uint8_t>(blocks + 2 * size - 1), 0);
  EXPECT_EQ(Peek<uint8_t>(blocks + 2 * size), 0xEE);
  Call(sym::ResetType1Blocks);
  EXPECT_EQ(Peek<uint8_t>(blocks), 0);
  EXPECT_EQ(Peek<uint8_t>(blocks + 2 * size), 0xEE);

  if (owner_block) return;  // its owner comes through the owner block: stepped below
  Start(kTwoOptions);
  Option(0)->state = kOptionAppearing;
  Option(0)->heading = 64;
  Step();
  // Heading 64 is direction frame 8, which is added to the library's first body sprite.
  EXPECT_EQ(sprites[0].id, (vostik ? 42718u : ambrel ? 42927u : 42720u) + 8);
  // Only the publishing options glow over their bodies.
  EXPECT_EQ(SpritesWithId(402).size(), ambrel ? 2u : 0u);
}

// The builds come from the shared list, so a library added there is tested here as well and has to
// fit the sprite expectations above.
INSTANTIATE_TEST_SUITE_P(Libraries, Type1BuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- The publishing options -------------------------------------------------

class Type1PublishingTest : public Type1OptionTest {
 protected:
  // One publishing library stands for this group; its options write their position into their
  // links and draw a glow.
  Type1PublishingTest() : Type1OptionTest(kAmbrelNormalBuild) {}
};

struct GlowCase {
  const char* name;
  int16_t heading;
  uint32_t colour;
};
class Type1GlowTest : public Type1PublishingTest, public ::testing::WithParamInterface<GlowCase> {};

// Each option in the step writes its link before it moves, including a free one, so the link shows
// where the option stood when the frame began.
TEST_P(Type1GlowTest, AnOptionShowsItselfInItsLinkAndGlowsOverItsBody) {
  const GlowCase& row = GetParam();
  Start(kTwoOptions);
  Option(1)->state = kOptionFree;
  Option(0)->state = kOptionAppearing;
  Option(0)->heading = row.heading;
  Option(0)->x = 30 * kPx;
  Option(0)->y = 40 * kPx;
  const gp<OptionLink> link(Link(0));
  // A leftover value, which an option without a lock has to set back to 0.
  link->circle_angle = 9;
  const uint32_t patched = Patched();
  Step();

  // Published before the move, and also by an option that is not drawn.
  EXPECT_EQ(link->took_part.get(), 1);
  EXPECT_EQ(link->circle_angle.get(), 0);
  EXPECT_EQ(link->x.get(), 30 * kPx);
  EXPECT_EQ(link->y.get(), 40 * kPx);
  EXPECT_EQ(gp<OptionLink>(Link(1))->took_part.get(), 1);

  // One body and one glow, in this order, so the glow lies over the body at the same position.
  ASSERT_EQ(sprites.size(), 2u);
  const Sprite &body = sprites[0], &glow = sprites[1];
  EXPECT_EQ(glow.id, 402u);
  EXPECT_EQ(glow.layer, 155u);
  EXPECT_EQ(glow.x, body.x);
  EXPECT_EQ(glow.y, body.y);
  EXPECT_EQ(Header(glow.command), 0x02217000u);
  EXPECT_EQ(Peek<uint32_t>(glow.command + 48), row.colour);
  // Only the glow gets extra command words, so the tally rises by one and not by two.
  EXPECT_EQ(Patched(), patched + 1);
}

// Heading 20 selects a direction sprite and 0 the idle one, and the glow's colour depends on which
// of the two is shown.
INSTANTIATE_TEST_SUITE_P(Bodies, Type1GlowTest,
                         ::testing::Values(GlowCase{"Idle", 0, 0x307050}, GlowCase{"Directional", 20, 0x308040}),
                         [](const ::testing::TestParamInfo<GlowCase>& info) { return std::string(info.param.name); });

struct PublishingShotCase {
  const char* name;
  int32_t hold;
  bool locked;
  int16_t toggle;
  // A pulse of 1 gives the shot kind 1; without it the kind is 16.
  uint32_t held, pulse;
  // What the type-0 shot carries: its kind value, its lock flag and r4.
  int16_t kind;
  uint16_t lock_flag;
  uint32_t r4;
  bool lock_shot;
  int16_t heading;  // after the frame, from 20
};
class Type1PublishingShotTest : public Type1PublishingTest, public ::testing::WithParamInterface<PublishingShotCase> {};

// The type-0 shot is fired in all modes, and a locked option adds a lock shot only on frames that
// do not check the lock. The request tells of the lock in word_12 and of the hold mode in r4.
TEST_P(Type1PublishingShotTest, EveryOptionFiresTheType0ShotsAndALockedOneAddsItsLockShots) {
  const PublishingShotCase& row = GetParam();
  Active(kTwoOptions, 1);
  Option(1)->state = kOptionFree;
  Block()->hold = row.hold;
  const uint32_t target = Target(100 * kPx, 100 * kPx);
  if (row.locked) Lock(0, target);
  Option(0)->lock_check = row.toggle;
  Option(0)->heading = 20;
  // A value no turn from 20 could reach in one frame, so a heading of 77 can come only from the
  // ship's spread.
  ShipOf(Guest(), kSide)->spread_offset = 77;
  held = row.held;
  // The third character's status layout keeps the shot word and the pulse
  // at +64 and +68; its +44 and +48 say nothing of the shot.
  Poke<uint32_t>(player_ + 64, 1);
  Poke<uint32_t>(player_ + 68, row.pulse);
  Poke<uint32_t>(player_ + 44, 0);
  // Set to the opposite of the real pulse, so code that reads the pulse from the other layout's
  // offset gets the wrong kind and fails.
  Poke<uint32_t>(player_ + 48, row.pulse == 1 ? 0 : 1);
  Step();

  ASSERT_EQ(type0_shots.size(), 1u);
  const SeenRequest& shot = type0_shots[0];
  EXPECT_EQ(shot.owner, player_);
  EXPECT_EQ(shot.level, kTwoOptions);
  EXPECT_EQ(shot.heading, row.kind);
  EXPECT_EQ(shot.member, 0);
  EXPECT_EQ(shot.word_10, 1);
  EXPECT_EQ(shot.word_12, row.lock_flag);
  EXPECT_EQ(shot.x, kShipX);
  EXPECT_EQ(shot.link, Link(0));
  EXPECT_EQ(shot.r4, row.r4);
  EXPECT_TRUE(plain_shots.empty());
  ASSERT_EQ(lock_shots.size(), row.lock_shot ? 1u : 0u);
  if (row.lock_shot) {
    EXPECT_EQ(lock_shots[0].mode, 1u);
    EXPECT_EQ(lock_shots[0].heading, row.heading);
  }
  EXPECT_EQ(Option(0)->heading.get(), row.heading);
}

// From heading 20, one step home gives 19 and one step toward 100 gives 21. A lock check sets 100
// at once, and a lock shot frame leaves 20 as it is.
INSTANTIATE_TEST_SUITE_P(
    Shots, Type1PublishingShotTest,
    ::testing::Values(
        // Outside the hold mode the heading turns home by 1, or toward the
        // ship's line by 1 while up or down is held.
        PublishingShotCase{"Following", 0, false, 0, 0, 0, 16, 0, 0, false, 19},
        PublishingShotCase{"FollowingUpHeld", 0, false, 0, 4, 0, 16, 0, 0, false, 21},
        PublishingShotCase{"FollowingSidewaysHeld", 0, false, 0, 1, 1, 1, 0, 0, false, 19},
        // In the hold mode a free option takes the ship's spread.
        PublishingShotCase{"HoldFree", 1, false, 0, 0, 0, 16, 0, 1, false, 77},
        // A locked option checks its lock on every other shot frame and
        // adds its lock shots on the frames between.
        PublishingShotCase{"LockCheckFrame", 1, true, 0, 0, 0, 16, 1, 1, false, static_cast<int16_t>(kAngle)},
        PublishingShotCase{"LockShotFrame", 1, true, 1, 0, 0, 16, 1, 1, true, 20}),
    [](const ::testing::TestParamInfo<PublishingShotCase>& info) { return std::string(info.param.name); });

// Two frames: the first with a free lead, the second with a locked one. The second needs heading,
// lock angle and position set back, as the first frame changed them.
TEST_F(Type1PublishingTest, TheFormationTurnsAwayWhileTheLeadIsFreeAndALockedLeadStandsOnePlaceBack) {
  Start(kTwoOptions);
  Option(1)->state = kOptionFree;
  Option(0)->state = kOptionAppearing;
  Option(0)->orbit_angle = 0;
  // With no orbit speed the wobble stays at angle 0, so its terms are the same in both frames.
  Option(0)->orbit_speed = 0;
  Block()->hold = 1;
  Step();
  // The double's angle is 100: a free lead turns the formation toward 412.
  EXPECT_EQ(Block()->formation_heading.get(), 508u);

  Block()->formation_heading = 0;
  Lock(0, Target(100 * kPx, 100 * kPx));
  Option(0)->lock_angle = 0;
  Option(0)->x = kShipX;
  Option(0)->y = kShipY;
  Step();
  // A locked lead turns the formation toward the angle itself, by 6 a frame.
  EXPECT_EQ(Block()->formation_heading.get(), 6u);
  // The station of option 0 lies two steps out, where the base unit puts
  // option 1's.
  const uint32_t b = 6 ^ 256;
  const auto angles = CallsOf(sym::AngleToward);
  ASSERT_FALSE(angles.empty());
  EXPECT_EQ(static_cast<int32_t>(angles.back().r[0]),
            100 * kPx + (SineAt(b) << 10) / 3 + (SineAt(b) << 9) * 2 + 40 * SineAt(0));
  EXPECT_EQ(static_cast<int32_t>(angles.back().r[1]),
            100 * kPx + (SineAt(b + 128) << 10) / 3 + (SineAt(b + 128) << 9) * 2 + 40 * SineAt(128));
}

// ---- The owner-block unit's lock --------------------------------------------

struct OwnerBlockLockCase {
  const char* name;
  bool already_locked, enabled, locks;
};
// In this build the lock routine takes the target and the option's address, rather than player,
// index and target, so no started block is needed.
class Type1OwnerBlockLockTest : public Type1OptionTest, public ::testing::WithParamInterface<OwnerBlockLockCase> {
 protected:
  Type1OwnerBlockLockTest() : Type1OptionTest(kSelaNormalBuild) {}
};

// Unlike the base unit, an option that has a lock accepts a new one. Only a disabled target is
// refused, and then the old lock stays.
TEST_P(Type1OwnerBlockLockTest, ALockOnTheOptionItselfReplacesTheOldOne) {
  const OwnerBlockLockCase& row = GetParam();
  const gp<OptionEntry> option = Option(2);
  option->x = kShipX;
  option->y = kShipY;
  const uint32_t target = Target(40 * kPx, 60 * kPx);
  if (!row.enabled) Poke<uint32_t>(target + 8, 0);
  if (row.already_locked) Lock(2, 0x5678);
  Call(sym::LockType1Option, target, option.address());

  // Covers three outcomes: the new target, the old lock after a refusal, or 0 if there was none.
  EXPECT_EQ(option->lock_target.get(), row.locks ? target : row.already_locked ? 0x5678u : 0u);
  if (!row.locks) return;
  EXPECT_EQ(option->locked.get(), 1);
  const auto angles = CallsOf(sym::AngleToward);
  ASSERT_EQ(angles.size(), 1u);
  EXPECT_EQ(static_cast<int32_t>(angles[0].r[0]), 40 * kPx);
  EXPECT_EQ(static_cast<int32_t>(angles[0].r[1]), 60 * kPx);
  EXPECT_EQ(option->heading.get(), 32);
}

INSTANTIATE_TEST_SUITE_P(Targets, Type1OwnerBlockLockTest,
                         ::testing::Values(OwnerBlockLockCase{"Free", false, true, true},
                                           OwnerBlockLockCase{"AlreadyLocked", true, true, true},
                                           OwnerBlockLockCase{"Disabled", true, false, false}),
                         [](const ::testing::TestParamInfo<OwnerBlockLockCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- The owner-block unit ---------------------------------------------------

// The first character's normal module: the owner word is its owner block,
// the position lies in the side's sub-entry and the block's history is 75
// points long.
class Type1OwnerBlockTest : public Type1OptionTest {
 protected:
  // The owner block is built by hand, as the base fixture sets up only the player. Both
  // sub-entries get positions, and the other side's differ, so reading the wrong one shows.
  Type1OwnerBlockTest() : Type1OptionTest(kSelaNormalBuild) {
    owner_ = Alloc(1024);
    Poke<uint8_t>(owner_ + 1, kSide);
    for (uint32_t side = 0; side < 2; ++side) {
      Owner().sub_entry_x(side) = side == kSide ? kShipX : 10 * kPx;
      Owner().sub_entry_y(side) = side == kSide ? kShipY : 20 * kPx;
    }
    Owner().owner_game_block() = game_;
  }
  PlayerBlock Owner() { return PlayerBlock(owner_); }
  // The same side block seen through the short layout. Fields behind the option entries have to be
  // reached through this type.
  gp<ShortType1OptionBlock> ShortBlock() { return Type1BlockOf<ShortType1OptionBlock>(Guest(), kSide); }
  uint32_t ShortLink(uint32_t k) {
    return ShortBlock().address() + offsetof(ShortType1OptionBlock, links) + sizeof(OptionLink) * k;
  }
  // The side travels in the request at offset 12, separate from the owner's own side byte, so a
  // test can make the two disagree.
  void StartOwnerBlock(int8_t formation, uint32_t side = kSide) {
    Poke<int8_t>(owner_ + 7, formation);
    const uint32_t request = Alloc(36);
    Poke<uint32_t>(request, owner_);
    Poke<int16_t>(request + 8, formation);
    Poke<uint16_t>(request + 12, static_cast<uint16_t>(side));
    ASSERT_EQ(Call<uint32_t>(sym::StartType1Options, request), 1u);
  }
  // Options 0..n-1 of `formation` appearing (or active), unmoving, the rest free.
  void Options(int8_t formation, uint32_t n, uint8_t state) {
    // The start runs first, since it would overwrite the states and orbit words set below.
    StartOwnerBlock(formation);
    for (uint32_t k = 0; k < kOptionsPerSide; ++k) {
      Option(k)->state = k < n ? state : kOptionFree;
      Option(k)->alpha = 64;
      // With orbit angle and speed both 0 the wobble is the same for every option and frame, and
      // the random values from the start play no part.
      Option(k)->orbit_angle = 0;
      Option(k)->orbit_speed = 0;
    }
  }

  uint32_t owner_ = 0;
};

// The owner's side byte says 0 and the request says 1; the request has to win. The pattern covers
// both blocks and a word behind them, so writes to side 0 or past the short block show.
TEST_F(Type1OwnerBlockTest, TheStartTakesTheSideFromTheRequestAndFillsTheShortHistory) {
  std::memset(Type1BlockOf(Guest(), 0).operator->(), 0xEE, 2 * Build().type1_option_block_size + 4);
  Poke<uint8_t>(owner_ + 1, 0);  // the block's own number names the other side
  StartOwnerBlock(kTwoOptions);

  const gp<ShortType1OptionBlock> block = ShortBlock();
  EXPECT_EQ(block->owner.get(), owner_);
  EXPECT_EQ(Type1BlockOf(Guest(), 0)->owner.get(), 0xEEEEEEEEu);
  for (uint32_t k = 0; k < kOptionsPerSide; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Option(k)->owner.get(), owner_);
    EXPECT_EQ(Option(k)->x.get(), kShipX);
    EXPECT_EQ(Option(k)->y.get(), kShipY);
    EXPECT_EQ(Option(k)->state, kOptionStarted);
    EXPECT_EQ(gp<OptionLink>(ShortLink(k))->option_index.get(), static_cast<int32_t>(k));
  }
  for (const OptionPoint& point : block->history) {
    EXPECT_EQ(point.x.get(), kShipX);
    EXPECT_EQ(point.y.get(), kShipY);
  }
  // The trails follow at once, the start words close the block.
  EXPECT_EQ(block->trails[0][0].x.get(), static_cast<int32_t>(0xEEEEEEEE));
  EXPECT_EQ(block->start_word_a.get(), 120u);
  EXPECT_EQ(block->start_word_b.get(), 120u);
  EXPECT_EQ(Peek<uint8_t>(block.address() + Build().type1_option_block_size), 0xEE);
}

// The call still returns 1, as the helper asserts, but no byte of the two blocks or the space of a
// third may change.
TEST_F(Type1OwnerBlockTest, AStartForASidePastTheTwoBlocksStartsNothing) {
  // Both blocks and what would be a third block's place after them.
  const uint32_t bytes = 3 * Build().type1_option_block_size;
  std::memset(Type1BlockOf(Guest(), 0).operator->(), 0xEE, bytes);
  StartOwnerBlock(kTwoOptions, 2);
  for (uint32_t i = 0; i < bytes; ++i) ASSERT_EQ(Peek<uint8_t>(Type1BlockOf(Guest(), 0).address() + i), 0xEE) << i;
}

// The anchors are points 15, 30, 45 and 60, which fit the 75-point history. The goals are read
// from the arguments of the angle calls, one for each option in order.
TEST_F(Type1OwnerBlockTest, TheOptionsFollowEveryFifteenthPointPublishAndGlow) {
  Options(kFourOptions, kOptionsPerSide, kOptionAppearing);
  const gp<ShortType1OptionBlock> block = ShortBlock();
  for (uint32_t i = 0; i < kShortType1HistoryPoints; ++i) {
    block->history[i].x = static_cast<int32_t>(i) * kPx;
    block->history[i].y = static_cast<int32_t>(2 * i) * kPx;
  }
  Step();

  const auto angles = CallsOf(sym::AngleToward);
  ASSERT_EQ(angles.size(), kOptionsPerSide);
  for (uint32_t k = 0; k < kOptionsPerSide; ++k) {
    SCOPED_TRACE(k);
    const int32_t point = static_cast<int32_t>(15 * (k + 1));
    // For option 0 that is x = 15 + 3 pixels plus the wobble. The drift is applied before the
    // anchor is read, and y gets none.
    EXPECT_EQ(static_cast<int32_t>(angles[k].r[0]), point * kPx + kDrift + 40 * SineAt(0));
    EXPECT_EQ(static_cast<int32_t>(angles[k].r[1]), 2 * point * kPx + 40 * SineAt(128));
    const gp<OptionLink> link(ShortLink(k));
    EXPECT_EQ(link->took_part.get(), 1);
    EXPECT_EQ(link->x.get(), kShipX);  // before the move
  }
  // Each body (the base module's idle sprites) carries the glow.
  EXPECT_EQ(SpritesWithId(402).size(), kOptionsPerSide);
  // The idle frame is random from the start, so the expected id is worked out from the frame the
  // option holds, through the table's 2 * i.
  EXPECT_EQ(sprites[0].id, 42683u + 2 * static_cast<uint32_t>(Option(0)->idle_frame.get()));
}

// A move in y alone is enough to stop the drift in x. Options() starts the formation again on each
// pass, which puts the history back on the ship.
TEST_F(Type1OwnerBlockTest, TheOptionsDriftWhileTheOwnerStandsAndNotWhileItMoves) {
  for (const int32_t move : {0, kPx}) {
    SCOPED_TRACE(move);
    Options(kTwoOptions, 1, kOptionAppearing);
    Owner().owner_move_y() = move;
    Step();
    EXPECT_EQ(ShortBlock()->history[0].x.get(), kShipX + (move == 0 ? kDrift : 0));
  }
}

struct OwnerBlockDestinationCase {
  const char* name;
  int32_t hold;
  bool locked;
  uint32_t heading;  // the formation heading after the frame
};
class Type1OwnerBlockDestinationTest : public Type1OwnerBlockTest,
                                       public ::testing::WithParamInterface<OwnerBlockDestinationCase> {};

// The free formation is an ellipse, full width but half height. A locked station keeps both axes
// alike and lies two steps of 512 out, where the base unit gives option 0 only one.
TEST_P(Type1OwnerBlockDestinationTest, TheHoldFormationIsHalfAsHighAndAStationLiesOnePlaceBack) {
  const OwnerBlockDestinationCase& row = GetParam();
  Options(kTwoOptions, 1, kOptionAppearing);
  ShortBlock()->hold = row.hold;
  const int32_t aim_x = 100 * kPx, aim_y = 100 * kPx;
  if (row.locked) Lock(0, Target(aim_x, aim_y));
  Step();

  EXPECT_EQ(ShortBlock()->formation_heading.get(), row.heading);
  const int32_t wobble_x = 40 * SineAt(0), wobble_y = 40 * SineAt(128);
  int32_t x = 0, y = 0;
  // The radius is 168 - 2 = 166 after the frame. The products are taken in the same order as the
  // scaling by percent, so the integer division rounds alike.
  if (!row.locked) {
    // The radius contracts by 2 toward the record's 100; the heading the
    // unlocked lead turned by 1.
    const uint32_t a = row.heading;
    x = kShipX + SineAt(a) * (166 << 4) * 100 / 100 + wobble_x;
    y = kShipY + SineAt(a + 128) * (166 << 4) * 50 / 100 + wobble_y;
  } else {
    // Lock angle and formation heading both stand at 6 after the locked turn, and 262 is the angle
    // opposite.
    const uint32_t b = 6 ^ 256;
    x = aim_x + (SineAt(b) << 10) / 3 + (SineAt(b) << 9) * 2 + wobble_x;
    y = aim_y + (SineAt(b + 128) << 10) / 3 + (SineAt(b + 128) << 9) * 2 + wobble_y;
  }
  const auto angles = CallsOf(sym::AngleToward);
  ASSERT_FALSE(angles.empty());
  EXPECT_EQ(static_cast<int32_t>(angles.back().r[0]), x);
  EXPECT_EQ(static_cast<int32_t>(angles.back().r[1]), y);
}

// A free lead turns the heading by 1 and a locked one by 6, so the expected heading also shows
// which turn was taken.
INSTANTIATE_TEST_SUITE_P(Modes, Type1OwnerBlockDestinationTest,
                         ::testing::Values(OwnerBlockDestinationCase{"HoldFormation", 1, false, 1},
                                           OwnerBlockDestinationCase{"LockedStation", 1, true, 6}),
                         [](const ::testing::TestParamInfo<OwnerBlockDestinationCase>& info) {
                           return std::string(info.param.name);
                         });

struct OwnerBlockShotCase {
  const char* name;
  int32_t hold;
  bool locked, enabled;
  int16_t toggle;
  uint32_t pulse;
  bool type0_shot;  // else a lock shot, or none
  bool lock_shot;
  int16_t kind;  // the type-0 shot's kind value
  // Follows the hold mode: 0 outside it, 1 within it.
  uint32_t r4;
  int16_t heading;  // after the frame, from 20
};
class Type1OwnerBlockShotTest : public Type1OwnerBlockTest, public ::testing::WithParamInterface<OwnerBlockShotCase> {};

// In this unit the two kinds of shot exclude each other: a locked option sends lock shots only,
// and none on the frame that checks its lock.
TEST_P(Type1OwnerBlockShotTest, AFreeOptionFiresTheType0ShotsAndALockedOneOnlyItsLockShots) {
  const OwnerBlockShotCase& row = GetParam();
  Options(kTwoOptions, 1, kOptionActive);
  ShortBlock()->hold = row.hold;
  const uint32_t target = Target(100 * kPx, 100 * kPx);
  if (!row.enabled) Poke<uint32_t>(target + 8, 0);
  if (row.locked) Lock(0, target);
  Option(0)->lock_check = row.toggle;
  Option(0)->heading = 20;
  // A position away from the ship, so the request must take it from the option and from before the
  // move.
  Option(0)->x = 30 * kPx;
  Option(0)->y = 40 * kPx;
  Owner().owner_shot_word() = 1;
  Owner().owner_fire_pulse() = row.pulse;
  // The base player's shot word lies at this offset. It is cleared so that a read through that
  // layout would fire nothing and fail the test.
  Poke<uint32_t>(owner_ + 44, 0);  // not the owner block's shot word
  Step();

  EXPECT_TRUE(plain_shots.empty());
  ASSERT_EQ(type0_shots.size(), row.type0_shot ? 1u : 0u);
  ASSERT_EQ(lock_shots.size(), row.lock_shot ? 1u : 0u);
  for (const SeenRequest& shot : type0_shots) {
    EXPECT_EQ(shot.owner, owner_);
    EXPECT_EQ(shot.level, kTwoOptions);
    EXPECT_EQ(shot.heading, row.kind);
    EXPECT_EQ(shot.member, 0);
    EXPECT_EQ(shot.word_10, 1);
    EXPECT_EQ(shot.word_12, 0);
    EXPECT_EQ(shot.x, 30 * kPx);
    EXPECT_EQ(shot.y, 40 * kPx);
    EXPECT_EQ(shot.r4, row.r4);
  }
  for (const SeenRequest& shot : lock_shots) {
    EXPECT_EQ(shot.heading, 20);
    EXPECT_EQ(shot.word_10, 1);
    EXPECT_EQ(shot.word_12, 1);
    EXPECT_EQ(shot.mode, 1u);
  }
  // Both kinds of request share this layout: the side number stands where the other units put the
  // link, and the link's address follows at offset 36.
  for (const std::vector<SeenRequest>* shots : {&type0_shots, &lock_shots}) {
    for (const SeenRequest& shot : *shots) {
      EXPECT_EQ(shot.link, kSide);  // the side, and the link behind it
      EXPECT_EQ(shot.word_36, ShortLink(0));
    }
  }
  EXPECT_EQ(Option(0)->heading.get(), row.heading);
}

// The pulse again picks kind 1 over 16. When the check finds a disabled target, the lock is gone
// before the shot is chosen, so the type-0 shot goes out with the heading still at 20.
INSTANTIATE_TEST_SUITE_P(
    Shots, Type1OwnerBlockShotTest,
    ::testing::Values(
        // Outside the hold mode the heading turns home by 1; in it a free
        // option turns by 1 toward the line from far down the picture.
        OwnerBlockShotCase{"Following", 0, false, true, 0, 0, true, false, 16, 0, 19},
        OwnerBlockShotCase{"FollowingOnThePulse", 0, false, true, 0, 1, true, false, 1, 0, 19},
        OwnerBlockShotCase{"HoldFree", 1, false, true, 0, 0, true, false, 16, 1, 21},
        // A locked option checks its lock on every other shot frame and
        // fires only its lock shots, on the frames between.
        OwnerBlockShotCase{"LockCheckFrame", 1, true, true, 0, 0, false, false, 0, 0, static_cast<int16_t>(kAngle)},
        OwnerBlockShotCase{"LockShotFrame", 1, true, true, 1, 0, false, true, 0, 0, 20},
        // A lock its check drops fires the type-0 shots in the same frame.
        OwnerBlockShotCase{"LockDropped", 1, true, false, 0, 0, true, false, 16, 1, 20}),
    [](const ::testing::TestParamInfo<OwnerBlockShotCase>& info) { return std::string(info.param.name); });

// The position reader alone takes the unit number (the side) itself.
TEST_F(Type1OwnerBlockTest, ClearAndHoldFindTheBlockFromTheOwnersSideByteAndThePositionReaderTakesTheSide) {
  StartOwnerBlock(kTwoOptions);
  Option(1)->x = 7 * kPx;
  Option(1)->y = 8 * kPx;
  Call(sym::StartType1Hold, owner_);
  EXPECT_EQ(ShortBlock()->hold.get(), 1);
  EXPECT_EQ(Option(0)->ring_radius.get(), 1024);
  // One allocation for both results; the second output goes to the word right behind the first.
  const uint32_t xy = Alloc(8);
  Call(sym::GetType1OptionPosition, kSide, 1u, xy, xy + 4);
  EXPECT_EQ(Peek<int32_t>(xy), 7 * kPx);
  EXPECT_EQ(Peek<int32_t>(xy + 4), 8 * kPx);
  Call(sym::EndType1Hold, owner_);
  EXPECT_EQ(ShortBlock()->hold.get(), 0);
  // The hold is set again by hand, so the clear's own ending of it can be seen after EndType1Hold
  // has already reset it.
  ShortBlock()->hold = 1;
  Call<uint32_t>(sym::ClearType1Options, Words({owner_}));
  EXPECT_EQ(ShortBlock()->hold.get(), 0);
  EXPECT_EQ(Option(0)->state, kOptionFading);
}

}  // namespace
}  // namespace orvane::module::type1_options_test
