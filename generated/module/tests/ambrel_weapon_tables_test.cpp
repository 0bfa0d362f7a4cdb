// The third character's weapon-table routines: the table-A chains'
// direction (the owner's record while the owner is active, else turned one
// unit a frame by the input, within its limits, with the flags applied
// again every frame), the table-A and table-B draws (the reduced display's
// alternate drawing by player, the glows alternating with the segments, the
// table-B end sprites and end effect), the chain point a table-A hit takes,
// its short near reach and the lock rule, the table-D reach from the owner
// and its two held lock slots, the table-D sprite, the entries without
// owner, and each library's form at the scene groups' symbols.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "generated/module/stage/scene_groups.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Sets up guest records by byte offset, runs the weapon-table routines on them and checks return
// values, written fields and calls to other routines. AmbrelWeaponTablesTest owns the shared
// records and logs awards, locks and holds; the frame and draw fixtures derive from it and add an
// input, an aim and a sprite log. Members such as held_, aim_ and direction_ decide what the
// registered routines answer, so they are set before the call. Logs grow until cleared, which is
// why table-driven tests reset them per row. The last suites repeat key cases through the scene
// groups' symbols for the builds in AllBuilds().
constexpr int32_t kPx = 0x10000;

class AmbrelWeaponTablesTest : public ModuleTest {
 protected:
  explicit AmbrelWeaponTablesTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : ModuleTest(build) {
    mode_block_ = Alloc(2400);
    // The pointer leads 160 bytes into the block, so the words poked at mode_block_ + 472 and +
    // 484 lie 312 and 324 bytes past it.
    SetWord(sym::GameBlockPointer, mode_block_ + 160);
    entry_ = Alloc(sizeof(SceneGroup1Element));  // the entry from its state byte (R)
    points_ = entry_ + offsetof(SceneGroup1Element, points);
    owner_ = Alloc(256);
    target_ = Alloc(sizeof(HitReport));
    hit_ = Alloc(sizeof(HitShapeParams));
    slot_object_ = Alloc(16);
    // A marker that the lock and hold logs must show unchanged as the target.
    Poke<uint32_t>(target_ + 12, 0x7A);
    // The slot number that a table-A lock is expected to pass on.
    Poke<uint32_t>(slot_object_ + 12, 3);
    Poke<uint32_t>(entry_ + 100, owner_);
    Poke<uint32_t>(entry_ + 136, slot_object_);
    Poke<uint8_t>(entry_ + 4, 7);
    Poke<int32_t>(entry_ + 8, 50 * kPx);
    Poke<int32_t>(entry_ + 12, 130 * kPx);
    // A nonzero word here makes the owner active; tests write 0 to get the inactive case.
    Poke<uint32_t>(owner_ + 20, 1);
    RegisterRoutine(ThisImage(), sym::AmbrelAwardScoreWithEffect, [this](PPCContext& ctx, uint8_t*) {
      // The point is passed by address, so its two words are read during the call, while they
      // still hold what the routine put there.
      const uint32_t point = static_cast<uint32_t>(ctx.r6);
      awards_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5),
                         Peek<uint32_t>(point), Peek<uint32_t>(point + 4), static_cast<uint32_t>(ctx.r7)});
    });
    RegisterRoutine(ThisImage(), sym::LockSlotOnTarget, [this](PPCContext& ctx, uint8_t*) {
      locks_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5)});
    });
    RegisterRoutine(ThisImage(), sym::HoldLockSlot, [this](PPCContext& ctx, uint8_t*) {
      holds_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5)});
    });
  }

  // The hit box in whole pixels: x from left to right, y from top to
  // bottom (each widened by 8.0 for the chain).
  void SetBox(int32_t left, int32_t right, int32_t top, int32_t bottom) {
    // These are whole pixels, unlike the 16.16 points and reaches. A box of 40 to 60 by 150 to 330
    // accepts x from 32.0 to 68.0 and y from 142.0 to 338.0 once widened.
    Poke<int32_t>(hit_ + 56, left);
    Poke<int32_t>(hit_ + 52, right);
    Poke<int32_t>(hit_ + 48, top);
    Poke<int32_t>(hit_ + 44, bottom);
  }
  void SetPoints(const std::vector<std::pair<int32_t, int32_t>>& points) {
    // Only the given points are written. Points of an earlier row stay in memory behind them, so
    // the count at hit_ + 60 must be set to match.
    for (uint32_t i = 0; i < points.size(); ++i) {
      Poke<int32_t>(points_ + 8 * i, points[i].first);
      Poke<int32_t>(points_ + 8 * i + 4, points[i].second);
    }
  }
  void Clear() {
    awards_.clear();
    locks_.clear();
    holds_.clear();
  }

  uint32_t mode_block_ = 0, entry_ = 0, points_ = 0, owner_ = 0, target_ = 0, hit_ = 0, slot_object_ = 0;
  std::vector<std::vector<uint32_t>> awards_, locks_, holds_;
};

// One chain against the fixed box. When scored is 0, the fields after it are not read.
struct ChainHitRow {
  const char* what;
  std::vector<std::pair<int32_t, int32_t>> points;
  int32_t count;
  uint32_t continue_word;
  uint32_t scored;
  int32_t point_y;  // the point awarded (and its reach from the entry's y of 130.0)
  uint32_t near;
  bool lock;
};

TEST_F(AmbrelWeaponTablesTest, ATableAHitTakesTheHighestChainPointInTheBox) {
  // The entry's y is 130.0, so a point at 146.0 has a reach of exactly 16.0 and is near, while one
  // more unit is not. The kept reach of 200.0 admits y up to 330.0: the point at 331.0 lies in the
  // widened box but is refused for its reach.
  const ChainHitRow rows[] = {
      {"reach of exactly 16.0 is near", {{50 * kPx, 146 * kPx}}, 1, 0, 1, 146 * kPx, 1, true},
      {"reach of 16.0 and a unit is not", {{50 * kPx, 146 * kPx + 1}}, 1, 0, 1, 146 * kPx + 1, 0, true},
      {"the smallest y of the points in the box", {{50 * kPx, 200 * kPx}, {60 * kPx, 180 * kPx}, {10 * kPx, 150 * kPx}},
       3, 0, 1, 180 * kPx, 0, true},
      {"on equal y the later point", {{40 * kPx, 180 * kPx}, {61 * kPx, 180 * kPx}}, 2, 0, 1, 180 * kPx, 0, true},
      {"the box is widened by 8.0", {{68 * kPx, 142 * kPx}}, 1, 0, 1, 142 * kPx, 1, true},
      {"outside the widened box", {{68 * kPx + 1, 150 * kPx}, {50 * kPx, 338 * kPx + 1}}, 2, 0, 0, 0, 0, false},
      {"only the first points count", {{10 * kPx, 150 * kPx}, {50 * kPx, 150 * kPx}}, 1, 0, 0, 0, 0, false},
      {"past the reach already kept", {{50 * kPx, 331 * kPx}}, 1, 0, 0, 0, 0, false},
      {"at 320.0 without continue word: no lock", {{50 * kPx, 320 * kPx}}, 1, 0, 1, 320 * kPx, 0, false},
      {"just above 320.0: lock", {{50 * kPx, 320 * kPx - 1}}, 1, 0, 1, 320 * kPx - 1, 0, true},
      {"at 320.0 with the continue word: lock", {{50 * kPx, 320 * kPx}}, 1, 1, 1, 320 * kPx, 0, true},
  };
  for (const ChainHitRow& row : rows) {
    SCOPED_TRACE(row.what);
    Clear();
    SetBox(40, 60, 150, 330);
    SetPoints(row.points);
    Poke<int32_t>(hit_ + 60, row.count);
    // Rewritten for each row, because a hit replaces it with its own, shorter reach.
    Poke<int32_t>(hit_ + 64, 200 * kPx);  // a reach kept of 200.0: y up to 330.0
    Poke<uint32_t>(mode_block_ + 472, row.continue_word);
    EXPECT_EQ(Call<uint32_t>(sym::AmbrelHitWeaponEntryA, target_, hit_, entry_), row.scored);
    if (row.scored == 0) {
      // A miss must leave the kept reach as it was.
      EXPECT_EQ(Peek<int32_t>(hit_ + 64), 200 * kPx);
      EXPECT_TRUE(awards_.empty());
      EXPECT_TRUE(locks_.empty());
      continue;
    }
    EXPECT_EQ(Peek<int32_t>(hit_ + 64), row.point_y - 130 * kPx);
    ASSERT_EQ(awards_.size(), 1u);
    // The awarded point joins the entry's x to the chain point's y: a hit on the point at 60.0,
    // 180.0 is awarded at 50.0, 180.0.
    EXPECT_EQ(awards_[0], (std::vector<uint32_t>{target_, owner_, 7, static_cast<uint32_t>(50 * kPx),
                                                 static_cast<uint32_t>(row.point_y), row.near}));
    if (row.lock) {
      EXPECT_EQ(locks_, (std::vector<std::vector<uint32_t>>{{owner_, 3, 0x7A}}));
    } else {
      EXPECT_TRUE(locks_.empty());
    }
  }
}

TEST_F(AmbrelWeaponTablesTest, TableAHitsOfAnInactiveOrMissingOwnerAndLongCounts) {
  SetBox(40, 60, 150, 330);
  SetPoints({{50 * kPx, 200 * kPx}});
  Poke<int32_t>(hit_ + 64, 200 * kPx);
  Poke<int32_t>(hit_ + 60, 1);
  // An inactive owner scores but locks nothing.
  Poke<uint32_t>(owner_ + 20, 0);
  EXPECT_EQ(Call<uint32_t>(sym::AmbrelHitWeaponEntryA, target_, hit_, entry_), 1u);
  EXPECT_EQ(awards_.size(), 1u);
  EXPECT_TRUE(locks_.empty());
  // No owner: the reach is kept, nobody scores.
  Clear();
  Poke<uint32_t>(entry_ + 100, 0);
  // The hit above left a reach of 200 - 130 = 70.0. Moving the point up to 190.0 makes the new
  // reach 60.0, so the write can be told from the old value.
  SetPoints({{50 * kPx, 190 * kPx}});
  // A return of 0 here does not mean that nothing was written: the reach is shortened before the
  // owner decides about the score.
  EXPECT_EQ(Call<uint32_t>(sym::AmbrelHitWeaponEntryA, target_, hit_, entry_), 0u);
  EXPECT_EQ(Peek<int32_t>(hit_ + 64), 60 * kPx);
  EXPECT_TRUE(awards_.empty());
  EXPECT_TRUE(locks_.empty());
  // A count beyond the chain's 22 points reads none of the words behind
  // them (the steering history and on): the last point is the highest
  // read, and a negative count reads none.
  Poke<uint32_t>(entry_ + 100, owner_);
  for (uint32_t i = 0; i < 32; ++i) {
    // Of the chain's own points only the last, index 21, has its x in the box, at y 200.0. The
    // words behind it would pass as points at y 160.0, which would win if they were read.
    const bool inside = i + 1 >= kGroup1Points;
    Poke<int32_t>(points_ + 8 * i, inside ? 50 * kPx : 0);
    Poke<int32_t>(points_ + 8 * i + 4, i < kGroup1Points ? 200 * kPx : 160 * kPx);
  }
  for (const int32_t count : {1000, -5}) {
    SCOPED_TRACE(count);
    Clear();
    Poke<int32_t>(hit_ + 64, 200 * kPx);
    Poke<int32_t>(hit_ + 60, count);
    EXPECT_EQ(Call<uint32_t>(sym::AmbrelHitWeaponEntryA, target_, hit_, entry_), count > 0 ? 1u : 0u);
    // 70.0 is the reach of point 21; reading past the chain would give 160 - 130 = 30.0.
    EXPECT_EQ(Peek<int32_t>(hit_ + 64), count > 0 ? 70 * kPx : 200 * kPx);
    EXPECT_EQ(awards_.size(), count > 0 ? 1u : 0u);
  }
}

TEST_F(AmbrelWeaponTablesTest, ATableDHitIsNearByTheOwnersPositionAndHoldsBothSlots) {
  struct Row {
    const char* what;
    int32_t kept, limit_px, owner_y;
    uint32_t scored, near;
  };
  // The limit is 200.0 throughout. An owner at y 140.0 is 60.0 away and near; one unit further up
  // is not. A limit equal to the kept one still scores, but with the kept one a single unit
  // smaller it does not.
  const Row rows[] = {
      {"60.0 from the owner: near", 300 * kPx, 200, 140 * kPx, 1, 1},
      {"60.0 and a unit: not near", 300 * kPx, 200, 140 * kPx - 1, 1, 0},
      {"a limit equal to the kept one", 200 * kPx, 200, 0, 1, 0},
      {"short of the limit", 200 * kPx - 1, 200, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Clear();
    // Table D keeps its 16.16 limit in the word that table A uses for its point count, and takes
    // the new limit from the box's top in whole pixels.
    Poke<int32_t>(hit_ + 60, row.kept);
    Poke<int32_t>(hit_ + 48, row.limit_px);
    Poke<int32_t>(owner_ + 88, row.owner_y);
    EXPECT_EQ(Call<uint32_t>(sym::AmbrelHitWeaponEntryD, target_, hit_, entry_), row.scored);
    if (row.scored == 0) {
      EXPECT_EQ(Peek<int32_t>(hit_ + 60), row.kept);
      EXPECT_TRUE(awards_.empty());
      EXPECT_TRUE(holds_.empty());
      continue;
    }
    EXPECT_EQ(Peek<int32_t>(hit_ + 60), row.limit_px * kPx);
    EXPECT_EQ(awards_, (std::vector<std::vector<uint32_t>>{
                           {target_, owner_, 7, static_cast<uint32_t>(50 * kPx),
                            static_cast<uint32_t>(row.limit_px * kPx), row.near}}));
    // One hit holds slot 0 and then slot 1; the comparison fixes that order too.
    EXPECT_EQ(holds_, (std::vector<std::vector<uint32_t>>{{owner_, 0x7A, 0}, {owner_, 0x7A, 1}}));
  }
  // No owner: the limit is kept, no award, no slot held.
  Clear();
  Poke<uint32_t>(entry_ + 100, 0);
  Poke<int32_t>(hit_ + 60, 300 * kPx);
  EXPECT_EQ(Call<uint32_t>(sym::AmbrelHitWeaponEntryD, target_, hit_, entry_), 0u);
  // As with table A, the kept value drops from 300.0 to 200.0 although the result is 0.
  EXPECT_EQ(Peek<int32_t>(hit_ + 60), 200 * kPx);
  EXPECT_TRUE(awards_.empty());
  EXPECT_TRUE(holds_.empty());
}

TEST_F(AmbrelWeaponTablesTest, TheReducedDisplayDrawsTableDOnAlternateFramesByPlayer) {
  struct Row {
    const char* what;
    uint32_t display, frame, player;
    int32_t direction;
    bool drawn, mirrored;
  };
  // In display mode 2 the sprite is drawn when frame plus player is even: 4 + 0 and 5 + 1 draw, 4
  // + 1 and 5 + 0 do not. Mode 0 draws on an odd sum as well.
  const Row rows[] = {
      {"full display, odd phase", 0, 1, 0, 0, true, false},
      {"reduced, even frame, player 0", 2, 4, 0, 0, true, false},
      {"reduced, even frame, player 1", 2, 4, 1, 0, false, false},
      {"reduced, odd frame, player 1", 2, 5, 1, 300, true, true},
      {"reduced, odd frame, player 0", 2, 5, 0, 0, false, false},
      {"mirrored from 256", 1, 0, 0, 256, true, true},
      {"255 is not mirrored", 1, 0, 0, 255, true, false},
  };
  const uint32_t sprite = Alloc(64);
  std::vector<std::vector<uint32_t>> draws;
  // Captured by reference, so setting it to 0 later makes the same routine report that nothing was
  // queued.
  uint32_t queued = sprite;
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [&](PPCContext& ctx, uint8_t*) {
    draws.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5),
                     static_cast<uint32_t>(ctx.r6)});
    ctx.r3 = queued;
  });
  // The base 1200 and the byte 5 below add up to the sprite id 1205.
  Poke<uint16_t>(entry_ + 56, 1200);
  Poke<uint8_t>(entry_ + 114, 5);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    draws.clear();
    // Reset for each row, since a mirrored draw adds 0x04000000 to the header. The 0x100 shows
    // that bits already there survive.
    Poke<uint32_t>(sprite, 0x100);
    Poke<uint32_t>(mode_block_ + 484, row.display);
    SetWord(sym::StageFrameCounter, row.frame);
    Poke<uint8_t>(entry_ + 1, static_cast<uint8_t>(row.player));
    Poke<int32_t>(entry_ + 76, row.direction);
    Call(sym::AmbrelDrawWeaponSpriteD, entry_);
    if (!row.drawn) {
      EXPECT_TRUE(draws.empty());
      continue;
    }
    EXPECT_EQ(draws, (std::vector<std::vector<uint32_t>>{
                         {1205, static_cast<uint32_t>(50 * kPx), static_cast<uint32_t>(130 * kPx), 151}}));
    EXPECT_EQ(Peek<uint32_t>(sprite), row.mirrored ? 0x04000100u : 0x100u);
  }
  // Nothing queued: nothing written.
  queued = 0;
  Poke<uint32_t>(mode_block_ + 484, 0);
  // A mirrored direction, so this draw would write the header if a command had been queued.
  Poke<int32_t>(entry_ + 76, 300);
  Call(sym::AmbrelDrawWeaponSpriteD, entry_);
  // The last row left one entry in draws and this call adds the second, so the routine did try to
  // draw.
  EXPECT_EQ(draws.size(), 2u);
}

// ---- Table A frame ------------------------------------------------------------

constexpr uint32_t kShipSize = 252;  // the third character's direction records
// Byte offset of the signed 16-bit base direction within a record.
constexpr uint32_t kBaseDirection = 162;
// Without kFull a positive direction is halved; kNegate then changes its sign.
constexpr uint32_t kFull = 1, kNegate = 2;  // the chain's flags

class AmbrelChainFrameTest : public AmbrelWeaponTablesTest {
 protected:
  explicit AmbrelChainFrameTest(const BuildDescriptor& build = kAmbrelRuzareraBuild)
      : AmbrelWeaponTablesTest(build) {
    RegisterRoutine(ThisImage(), sym::GetOwnerInput,
                    [this](PPCContext& ctx, uint8_t*) { Poke<uint32_t>(static_cast<uint32_t>(ctx.r4), held_); });
    RegisterRoutine(ThisImage(), sym::DirectionToward, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = aim_; });
    // A positive and a negative record: 100 shows the halving, and -40 shows that negative values
    // escape it.
    Poke<int16_t>(Addr(sym::PlayerShipRecords) + kBaseDirection, 100);
    Poke<int16_t>(Addr(sym::PlayerShipRecords) + kShipSize + kBaseDirection, -40);
    Poke<int32_t>(owner_ + 84, 70 * kPx);
    chain_ = Live(2);
  }
  // A live chain of slot k, owned by the fixture's owner, in state 2.
  gp<SceneGroup1Element> Live(uint32_t k) {
    // Pool records are 668 bytes apart and the element starts 4 bytes in, after a word that is set
    // to 1 here. Slot 2 thus has its element at pool + 1340.
    const gp<SceneGroup1Element> o(Addr(sym::SceneGroup1Pool) + 668 * k + 4);
    Poke<uint32_t>(o.address() - 4, 1);
    o->live_count = 1;
    o->head.state = 2;
    o->head.routine = routine_;
    o->head.entry = Alloc(sizeof(HitEntry));
    o->head.owner = owner_;
    o->linger = 1000;  // the chain outlasts every test
    o->keep_x = 30 * kPx;
    o->keep_y = 200 * kPx;
    return o;
  }
  int16_t Step() {
    // Updates the whole table for one frame. The steering is carried over, so repeated steps
    // continue from the last result.
    Call(sym::AmbrelUpdateWeaponTableA);
    return chain_->head.steering.get();
  }

  // Member initialisers run before the constructor body, so the routine already exists when Live()
  // stores it in the chain.
  uint32_t routine_ = NewRoutine([](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
  gp<SceneGroup1Element> chain_{0};
  uint32_t held_ = 0;
  uint32_t aim_ = 0;
};

TEST_F(AmbrelChainFrameTest, AnActiveOwnersChainTakesTheRecordsDirectionWhateverTheInput) {
  struct Row {
    const char* what;
    uint32_t record, flags;
    int16_t direction;
  };
  // Halving comes before negation: 100 becomes 50 and then -50. Record 1 holds -40, which passes
  // through unhalved.
  const Row rows[] = {
      {"full value", 0, kFull, 100},
      {"halved", 0, 0, 50},
      {"negated", 0, kFull | kNegate, -100},
      {"halved and negated", 0, kNegate, -50},
      {"a negative value is not halved", 1, 0, -40},
      // Only the two records exist: a chain naming a third keeps its direction.
      {"no third record", 2, 0, 7},
  };
  // A horizontal input is held to show that an active owner's chain ignores it.
  held_ = 0x8;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    chain_->side = row.record;
    chain_->steering_flags = row.flags;
    // A start value that no record produces, so a direction left untouched shows up as 7.
    chain_->head.steering = 7;
    EXPECT_EQ(Step(), row.direction);
  }
  EXPECT_TRUE(CallsOf(sym::GetOwnerInput).empty());
  EXPECT_TRUE(CallsOf(sym::DirectionToward).empty());
}

TEST_F(AmbrelChainFrameTest, WithoutHorizontalInputTheChainTurnsBackOneUnitAFrameWithTheFlagsAppliedAgain) {
  struct Row {
    const char* what;
    uint32_t owner_active, held, flags;
    int16_t start;
    std::vector<int16_t> frames;
  };
  // The flags act on the stored result, so halving compounds: 20 turns to 19 and halves to 9, then
  // 8 gives 4, 3 gives 1, and 1 gives 0. At 0 the chain stays put. Negation turns 19 into -19.
  const Row rows[] = {
      {"full value", 0, 0, kFull, 20, {19, 18, 17, 16}},
      {"vertical input only", 0, 0x1 | 0x2 | 0x10, kFull, 3, {2, 1, 0, 0}},
      {"halved every frame", 0, 0, 0, 20, {9, 4, 1, 0, 0}},
      {"negated", 0, 0, kFull | kNegate, 20, {-19}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Poke<uint32_t>(owner_ + 20, row.owner_active);
    held_ = row.held;
    chain_->steering_flags = row.flags;
    chain_->head.steering = row.start;
    // The steering is not reseeded between these steps, since each expected value builds on the
    // one before.
    for (const int16_t expected : row.frames) EXPECT_EQ(Step(), expected);
  }
  const auto reads = CallsOf(sym::GetOwnerInput);
  ASSERT_FALSE(reads.empty());
  EXPECT_EQ(reads[0].r[0], owner_);
  EXPECT_TRUE(CallsOf(sym::DirectionToward).empty());
}

TEST_F(AmbrelChainFrameTest, AChainWithoutOwnerReadsNoInputAndTurnsBack) {
  // With no owner there is nobody to ask for input, so the turn back to 0 must work without that
  // call.
  chain_->head.owner = 0;
  chain_->steering_flags = kFull;
  chain_->head.steering = 2;
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(Step(), 0);
  EXPECT_TRUE(CallsOf(sym::GetOwnerInput).empty());
  EXPECT_TRUE(CallsOf(sym::DirectionToward).empty());
}

TEST_F(AmbrelChainFrameTest, HorizontalInputTurnsTheChainOneUnitTowardTheAimWithinItsLimits) {
  struct Row {
    const char* what;
    uint32_t held, flags;
    int16_t current;
    uint32_t aim;
    int16_t direction;
  };
  // Directions are nine-bit values on a circle of 512, and the turn takes the shorter way: from 10
  // to 300 is 290 up but 222 down, so 9. From 500 to 20 is 32 up through 0, so 501. The allowed
  // arc is 480 to 511 and 0 to 32; 40 is pulled to 32 at once, not by single units. -3 counts as
  // 509 and steps to 510.
  const Row rows[] = {
      {"one unit toward the aim", 0x8, kFull, 0, 10, 1},
      {"either horizontal direction", 0x4, kFull, 0, 10, 1},
      {"the other way round", 0x8, kFull, 10, 300, 9},
      {"across 0", 0x8, kFull, 500, 20, 501},
      {"a target one unit up is taken", 0x8, kFull, 5, 6, 6},
      {"a target one unit down is taken", 0x8, kFull, 5, 4, 4},
      {"on target", 0x8, kFull, 12, 12, 12},
      {"only the aim's low nine bits count", 0x8, kFull, 12, 512 + 12, 12},
      {"held at 32", 0x8, kFull, 32, 100, 32},
      {"pulled back to 32", 0x8, kFull, 40, 100, 32},
      {"held at 480", 0x8, kFull, 480, 400, 480},
      {"pulled back to 480", 0x8, kFull, 300, 400, 480},
      {"a negative direction by its low nine bits", 0x8, kFull, -3, 0, 510},
      {"halved after the turn", 0x8, 0, 8, 100, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // An active owner would take the record's direction and leave the aim unused.
    Poke<uint32_t>(owner_ + 20, 0);
    held_ = row.held;
    aim_ = row.aim;
    chain_->steering_flags = row.flags;
    chain_->head.steering = row.current;
    EXPECT_EQ(Step(), row.direction);
  }
  // The aim is sighted from the owner's x on the line 304.0 toward the
  // chain's aim position, which the frame copies from the entry.
  const auto aims = CallsOf(sym::DirectionToward);
  // One call per row: the aim is looked up even when the chain is already on target or at a limit.
  ASSERT_EQ(aims.size(), std::size(rows));
  EXPECT_EQ(aims[0].r[0], static_cast<uint32_t>(70 * kPx));
  EXPECT_EQ(aims[0].r[1], static_cast<uint32_t>(304 * kPx));
  EXPECT_EQ(aims[0].r[2], static_cast<uint32_t>(30 * kPx));
  EXPECT_EQ(aims[0].r[3], static_cast<uint32_t>(200 * kPx));
}

TEST_F(AmbrelChainFrameTest, HeldInputNeverTakesTheChainBeyondItsLimits) {
  Poke<uint32_t>(owner_ + 20, 0);
  held_ = 0x4;
  chain_->steering_flags = kFull;
  // From 0, an aim of 200 is nearer upward and ends at 32, while 300 is nearer downward and ends
  // at 480. 256 is exactly opposite, and the tie goes downward.
  for (const uint32_t aim : {256u, 200u, 300u}) {
    SCOPED_TRACE(aim);
    aim_ = aim;
    chain_->head.steering = 0;
    // Either limit is 32 steps from 0, so 80 frames also show that the chain stays there.
    for (int frame = 0; frame < 80; ++frame) {
      const int32_t d = Step();
      EXPECT_TRUE((d >= 0 && d <= 32) || (d >= 480 && d <= 511)) << d;
    }
    EXPECT_EQ(chain_->head.steering.get(), aim < 256 ? 32 : 480);
  }
}

// The rest of the frame is the common walk: the aim copied, the frame count,
// the countdown and the routine, twice in state 1.
TEST_F(AmbrelChainFrameTest, TheRestOfTheFrameIsTheCommonWalk) {
  chain_->head.state = 1;
  // One below 180, so a single frame in state 1 brings both the chain's count and the shared word
  // to 180.
  chain_->spawn_frames = 179;
  Step();
  EXPECT_EQ(chain_->head.reference_x.get(), 30 * kPx);
  EXPECT_EQ(chain_->head.reference_y.get(), 200 * kPx);
  EXPECT_EQ(chain_->spawn_frames.get(), 180u);
  EXPECT_EQ(WordAt(sym::SceneGroup1SpawnFrames), 180u);
  EXPECT_EQ(CallsTo(routine_), 2u);
  // State 1 leaves the countdown alone; it starts to fall only in state 2, where the spawn count
  // in turn stands still.
  EXPECT_EQ(chain_->linger.get(), 1000);
  chain_->head.state = 2;
  Step();
  EXPECT_EQ(chain_->spawn_frames.get(), 180u);
  EXPECT_EQ(chain_->linger.get(), 999);
  // The call count runs on from the first step: two calls in state 1 plus one in state 2.
  EXPECT_EQ(CallsTo(routine_), 3u);
}

// ---- Draws ----------------------------------------------------------------------

struct DrawnSprite {
  uint32_t id;
  int32_t x, y;
  uint32_t layer;
  uint32_t command;
};

class AmbrelChainDrawTest : public AmbrelWeaponTablesTest {
 protected:
  AmbrelChainDrawTest() {
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      // A new command for each sprite, so their headers and colours can be checked separately
      // after the whole draw.
      const uint32_t command = NewDrawCommand();
      sprites_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                          static_cast<uint32_t>(ctx.r6), command});
      ctx.r3 = command;
    });
    RegisterRoutine(ThisImage(), sym::DirectionToward, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = direction_; });
    RegisterRoutine(ThisImage(), sym::AllocEffectEntry64);
  }
  // A live chain's first cell, as the collision list leaves it.
  gp<HitShape> Cell(SceneElement& head, uint32_t live_at) {
    // The live word's address is passed in because the two chain types keep it at different
    // offsets.
    Poke<uint32_t>(live_at, 1);
    const uint32_t entry = Alloc(sizeof(HitEntry));
    const uint32_t cell = Alloc(sizeof(HitShape));
    gp<HitEntry>(entry)->enabled = 1;
    gp<HitEntry>(entry)->first_shape = cell;
    head.entry = entry;
    return gp<HitShape>(cell);
  }
  void Display(uint32_t mode, uint32_t frame) {
    Poke<uint32_t>(mode_block_ + 484, mode);
    SetWord(sym::StageFrameCounter, frame);
  }
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const DrawnSprite& s : sprites_) ids.push_back(s.id);
    return ids;
  }
  uint32_t Header(const DrawnSprite& s) { return Peek<uint32_t>(s.command); }
  uint32_t Colour(const DrawnSprite& s) { return Peek<uint32_t>(s.command + 48); }

  std::vector<DrawnSprite> sprites_;
  // Frame 1 adds 4 to a chain sprite's id; the mirrored direction 300 used further down reaches
  // frame 6 and adds 24.
  uint32_t direction_ = 4;  // frame 1, not mirrored
};

class AmbrelChainDrawATest : public AmbrelChainDrawTest {
 protected:
  AmbrelChainDrawATest() {
    for (uint32_t i = 0; i < 8; ++i) {
      // Distinct steps per table make an id show where it came from: frame 2 adds 2000 to segments
      // and heads but 200 to glows.
      Poke<uint16_t>(Addr(sym::SceneGroup1FrameOffsets) + 2 * i, static_cast<uint16_t>(1000 * i));
      Poke<uint16_t>(Addr(sym::SceneGroup1GlowOffsets) + 2 * i, static_cast<uint16_t>(100 * i));
    }
    Poke<uint16_t>(Addr(sym::SceneGroup1SegmentBases) + 2 * 3, 30000);
    Poke<uint16_t>(Addr(sym::SceneGroup1HeadBases) + 2 * 3, 40000);
    Poke<uint16_t>(Addr(sym::SceneGroup1GlowBases) + 2 * 3, 50000);
    chain_->head.frame = 2;
    chain_->head.sprite_set = 3;
    // The points are 16.0 apart from y 5.0, so the third and last one in use is at 37.0.
    for (uint32_t i = 0; i < kGroup1Points; ++i) chain_->points[i].Set(10 * kPx, static_cast<int32_t>(16 * i + 5) * kPx);
    cell_ = Cell(chain_->head, chain_.address() + offsetof(SceneGroup1Element, live_count));
    // A stopped chain of 3 points: two segments, the head and its glow.
    cell_->params.accepted = 1;
    cell_->params.chain_length = 40 * kPx;
  }
  void Draw() { Call(sym::AmbrelDrawWeaponGroupA, 1u); }

  // Slot 5 lies in group 1, which is why Draw() passes 1. The other groups' chains are not made
  // live here.
  gp<SceneGroup1Element> chain_{Addr(sym::SceneGroup1Pool) + 668 * 5 + 4};  // group 1's second chain
  gp<HitShape> cell_{0};
};

// Base of set 3, plus the offset of frame 2, plus 4 for the direction frame: 30000 + 2000 + 4 for
// a segment.
constexpr uint32_t kSegment = 32000 + 4, kGlow = 50000 + 200 + 4, kHead = 42000 + 4;

TEST_F(AmbrelChainDrawATest, SegmentsAndGlowsByPhaseDisplayAndGlowAlternation) {
  struct Row {
    const char* what;
    uint32_t display, frame, player, alternation;
    std::vector<uint32_t> ids;
    uint32_t segment_mode;
  };
  // The phase is the parity of frame plus player. On the full display phase 1 drops the segments
  // but keeps the glows; with alternation the glows appear in phase 1 only. The reduced display
  // has no glows and draws segments in phase 0 alone. The head and the two sprites after it come
  // in all rows.
  const Row rows[] = {
      {"full, phase 0", 0, 4, 0, 0, {kSegment, kGlow, kSegment, kGlow, kHead, 403, 388}, 0x0221E000},
      {"full, phase 1", 0, 5, 0, 0, {kGlow, kGlow, kHead, 403, 388}, 0},
      {"alternating, phase 0", 0, 4, 0, 1, {kSegment, kSegment, kHead, 403, 388}, 0x0221E000},
      {"alternating, phase 1 by the player", 0, 4, 1, 1, {kGlow, kGlow, kHead, 403, 388}, 0},
      {"reduced, phase 0", 2, 4, 0, 0, {kSegment, kSegment, kHead, 403, 388}, 0x0221C000},
      {"reduced, player 1 waits", 2, 4, 1, 0, {kHead, 403, 388}, 0},
      {"reduced, next frame player 1 draws", 2, 5, 1, 0, {kSegment, kSegment, kHead, 403, 388}, 0x0221C000},
      {"reduced, next frame player 0 waits", 2, 5, 0, 1, {kHead, 403, 388}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    sprites_.clear();
    Display(row.display, row.frame);
    chain_->head.side = static_cast<uint8_t>(row.player);
    chain_->head.glow_alternation = static_cast<uint16_t>(row.alternation);
    Draw();
    ASSERT_EQ(Ids(), row.ids);
    for (const DrawnSprite& s : sprites_) {
      if (s.id == kSegment) {
        // The reduced display also changes the segment's header, 0x0221C000 in place of
        // 0x0221E000.
        EXPECT_EQ(Header(s), row.segment_mode);
        EXPECT_EQ(Colour(s), 0x00202080u);
        EXPECT_EQ(s.layer, 150u);
      } else if (s.id == kGlow) {
        EXPECT_EQ(Header(s), 0x0221FF00u);
        EXPECT_EQ(Colour(s), 0x000000F0u);
        EXPECT_EQ(s.layer, 150u);
      }
    }
    // The head and the stopped chain's glow and core, as the common draw
    // has them, at the last point; no effect there.
    const size_t head = row.ids.size() - 3;
    // The last three sprites are fixed, so the head is found from the end of the list whatever
    // precedes it. Its y is that of point 2: 16 * 2 + 5 = 37.
    EXPECT_EQ(sprites_[head].y, 37 * kPx);
    EXPECT_EQ(sprites_[head].layer, 165u);
    EXPECT_EQ(Header(sprites_[head]), 0u);
    EXPECT_EQ(Header(sprites_[head + 1]), 0x02218000u);
    EXPECT_EQ(Colour(sprites_[head + 1]), 0x00000080u);
    EXPECT_EQ(Colour(sprites_[head + 2]), 0x00808080u);
  }
  EXPECT_TRUE(CallsOf(sym::AllocEffectEntry64).empty());
  EXPECT_TRUE(CallsOf(sym::SpawnRingEffect).empty());
}

// The head takes its frame from the last segment's direction also when the
// phase leaves the segments out.
TEST_F(AmbrelChainDrawATest, AWaitingChainsHeadStillFollowsTheLastSegment) {
  // Player 0 on an odd frame is the waiting phase of the reduced display.
  Display(2, 5);
  direction_ = 300;  // mirrored, frame (515 - 300) / 7 capped at 6
  Draw();
  ASSERT_EQ(Ids(), (std::vector<uint32_t>{42000 + 24, 403, 388}));
  EXPECT_EQ(Header(sprites_[0]), 0x04000000u);
  // Both segments' directions are computed although neither is drawn; the head needs the last one.
  EXPECT_EQ(CallsOf(sym::DirectionToward).size(), 2u);
}

class AmbrelChainDrawBTest : public AmbrelChainDrawTest {
 protected:
  AmbrelChainDrawBTest() {
    // Byte 2 is entry 1 of these 16-bit tables, matching the sprite_set of 1 set below.
    Poke<uint16_t>(Addr(sym::SceneGroup3HeadSprites) + 2, 7000);
    Poke<uint16_t>(Addr(sym::SceneGroup3ChainSprites) + 2, 8000);
    Poke<uint16_t>(Addr(sym::SceneGroup3GlowSprites) + 2, 9000);
    for (uint32_t i = 0; i < 4; ++i) {
      Poke<uint16_t>(Addr(sym::SceneGroup3GlowOffsets) + 2 * i, static_cast<uint16_t>(10 * i));
    }
    chain_->head.sprite_set = 1;
    chain_->head.frame = 1;
    cell_ = Cell(chain_->head, chain_.address() + offsetof(SceneGroup3Element, live_count));
    cell_->params.extent_down = 40;  // 21 points: a sprite at points 0, 8 and 16, the end at point 21
    Points(1000);
  }
  // Points down the field from y 40.0; from `lowest` on below its bottom.
  void Points(int32_t lowest) {
    for (uint32_t i = 0; i < kGroup3Points; ++i) {
      // 0x1500001 is 336.0 plus one unit, the first value past the limit for point sprites. The
      // other points lie at y = index + 40, which puts point 21 at 61.0.
      const int32_t y = static_cast<int32_t>(i) >= lowest ? 0x1500001 : static_cast<int32_t>(i + 40) * kPx;
      chain_->points[i].Set(static_cast<int32_t>(i) * kPx, y);
    }
  }
  void Draw() { Call(sym::AmbrelDrawWeaponGroupB, 0u); }

  gp<SceneGroup3Element> chain_{Addr(sym::SceneGroup3Pool) + 2528 * 2 + 4};  // group 0's third chain
  gp<HitShape> cell_{0};
};

// The overlay adds 10 for frame 1 from the glow offsets and, like the point sprite, 4 for the
// direction.
constexpr uint32_t kPoint = 8000 + 4, kOverlay = 9000 + 10 + 4;
constexpr uint32_t kEnd = 7001, kEndGlow = 403 - 10, kEndCore = 393 - 10;

TEST_F(AmbrelChainDrawBTest, EveryEighthPointTheEndAndTheEffectByDisplayAndPhase) {
  struct Row {
    const char* what;
    uint32_t display, frame, player;
    int32_t lowest;  // points from here on lie below the field
    std::vector<uint32_t> ids;
    bool effect;
  };
  const std::vector<uint32_t> full = {kPoint, kOverlay, kPoint, kOverlay, kPoint, kOverlay, kEnd, kEndGlow, kEndCore};
  const std::vector<uint32_t> plain = {kPoint, kPoint, kPoint, kEnd, kEndGlow, kEndCore};
  // The effect depends on the frame alone, not on the phase: frame 16 makes it even when player 1
  // draws nothing. With points from 10 on below the field, only points 0 and 8 remain; with 21,
  // all three points are drawn and just the end and its effect drop out.
  const Row rows[] = {
      {"full display", 0, 3, 1, 1000, full, false},
      {"full display, every eighth frame the effect", 0, 16, 1, 1000, full, true},
      {"reduced, phase 0", 2, 3, 1, 1000, plain, false},
      {"reduced, phase 1 draws nothing", 2, 4, 1, 1000, {}, false},
      {"reduced, phase 1 still makes the effect", 2, 16, 1, 1000, {}, true},
      {"reduced, phase 0 with the effect", 2, 16, 0, 1000, plain, true},
      {"points below 336.0 are skipped", 2, 3, 1, 10, {kPoint, kPoint}, false},
      {"an end below 330.0 draws no end and no effect", 0, 16, 1, 21,
       {kPoint, kOverlay, kPoint, kOverlay, kPoint, kOverlay}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    sprites_.clear();
    // The effect is counted per row, so calls from earlier rows must go.
    ClearCalls();
    Display(row.display, row.frame);
    chain_->head.side = static_cast<uint8_t>(row.player);
    Points(row.lowest);
    Draw();
    ASSERT_EQ(Ids(), row.ids);
    for (const DrawnSprite& s : sprites_) {
      if (s.id == kPoint) {
        EXPECT_EQ(s.layer, 152u);
        // Only the reduced display recolours the point sprites; on the full display the colour
        // word keeps its 0.
        EXPECT_EQ(Colour(s), row.display == 2 ? 0x007070FFu : 0u);
      }
      if (s.id == kEnd) {
        EXPECT_EQ(s.y, 61 * kPx);
      }
    }
    // The end ring's effect is one spawn of the effect ring (the ring effect's
    // other name reaches the same routine).
    EXPECT_EQ(CallsOf(sym::AllocEffectEntry64).size(), row.effect ? 1u : 0u);
  }
}

TEST_F(AmbrelChainDrawBTest, TheReducedPointSpritesAreMirroredAndRecolouredAndTheEffectSitsAtTheEnd) {
  // Frame 8 with player 0 is both a drawing phase and an effect frame, so one call covers sprites
  // and effect.
  Display(2, 8);
  direction_ = 300;  // mirrored
  // This fixture does not zero the tally, so the count is compared with its value before the draw.
  const uint32_t counted = Peek<uint32_t>(Addr(sym::FrameTallies) + 4 * 9);
  Draw();
  ASSERT_EQ(sprites_.size(), 6u);
  EXPECT_EQ(sprites_[0].id, 8000u + 24);
  EXPECT_EQ(Header(sprites_[0]), 0x04000000u);
  EXPECT_EQ(Colour(sprites_[0]), 0x007070FFu);
  // The three recoloured points and the two flagged end sprites are counted.
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::FrameTallies) + 4 * 9), counted + 5);
  const auto effects = CallsOf(sym::AllocEffectEntry64);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].r[0], 16u);
  EXPECT_EQ(effects[0].r[1], 155u);
  EXPECT_EQ(effects[0].r[2], 300u);
  EXPECT_EQ(effects[0].r[3], 16u);
  const uint32_t block = Addr(sym::EffectSpawnBlock);
  // The spawn block starts with the end point's x, 21.0 for point 21, and has its y in the third
  // word; the mirrored direction 300 sits between them.
  EXPECT_EQ(Peek<uint32_t>(block), static_cast<uint32_t>(21 * kPx));
  EXPECT_EQ(Peek<uint32_t>(block + 4), 300u);
  EXPECT_EQ(Peek<uint32_t>(block + 8), static_cast<uint32_t>(61 * kPx));
  EXPECT_EQ(Peek<uint32_t>(block + 12), 155u);
  EXPECT_EQ(Peek<uint32_t>(block + 16), 16u);
  EXPECT_EQ(Peek<uint32_t>(block + 20), 16u);
}

// ---- Libraries ------------------------------------------------------------------

class AmbrelWeaponTablesBuildTest : public AmbrelWeaponTablesTest,
                                    public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AmbrelWeaponTablesBuildTest() : AmbrelWeaponTablesTest(*GetParam()) {}
};

// The hits and the table-D sprite take the scene groups' symbols: the third
// character's libraries lock and hold the owner's slots and draw the sprite
// on alternate frames, the others run their own forms.
TEST_P(AmbrelWeaponTablesBuildTest, EachLibraryRunsItsOwnFormOfTheHitsAndTheTableDSprite) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  // The other libraries' forms run on this target too, so the marker is replaced by the address of
  // a real entry.
  Poke<uint32_t>(target_ + 12, Alloc(sizeof(HitEntry)));  // a struck entry, disabled
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  // The other forms award without a point: only the calls are counted.
  RegisterRoutine(ThisImage(), sym::AwardScoreWithEffect);

  SetBox(40, 60, 150, 330);
  SetPoints({{50 * kPx, 200 * kPx}});
  Poke<int32_t>(hit_ + 60, 1);
  Poke<int32_t>(hit_ + 64, 200 * kPx);
  // The calls go through the scene groups' symbols, so the build decides which form answers.
  EXPECT_EQ(Call<uint32_t>(sym::SceneGroup1Hit, target_, hit_, entry_), 1u);
  EXPECT_EQ(CallsOf(sym::AwardScoreWithEffect).size(), 1u);
  EXPECT_EQ(locks_.size(), ambrel ? 1u : 0u);

  Clear();
  // The word that was the point count becomes table D's kept limit, so it must be rewritten
  // between the two hits.
  Poke<int32_t>(hit_ + 60, 300 * kPx);
  EXPECT_EQ(Call<uint32_t>(sym::SceneGroup4Hit, target_, hit_, entry_), 1u);
  // Table D's limit is the box's top from SetBox above, 150 pixels.
  EXPECT_EQ(Peek<int32_t>(hit_ + 60), 150 * kPx);
  // The calls add up: one award from the table-A hit and one from this hit.
  EXPECT_EQ(CallsOf(sym::AwardScoreWithEffect).size(), 2u);
  EXPECT_EQ(holds_.size(), ambrel ? 2u : 0u);

  // The reduced display on player 0's waiting frame.
  Poke<uint32_t>(mode_block_ + 484, 2);
  SetWord(sym::StageFrameCounter, 1);
  Call(sym::SceneGroup4DrawElement, entry_);
  // The others draw on this frame, since alternate drawing of this sprite belongs to the third
  // character's libraries.
  EXPECT_EQ(CallsOf(sym::DrawSpriteById).size(), ambrel ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelWeaponTablesBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The table-A frame takes the scene group's symbol: the third character's
// libraries turn an inactive owner's chain back toward 0, the others steer
// it by the owner's record.
class AmbrelChainFrameBuildTest : public AmbrelChainFrameTest,
                                  public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AmbrelChainFrameBuildTest() : AmbrelChainFrameTest(*GetParam()) {}
};

TEST_P(AmbrelChainFrameBuildTest, EachLibraryStepsTheChainsWithItsOwnForm) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  Poke<int16_t>(Addr(sym::PlayerShipRecords) + kBaseDirection, 100);
  // An inactive owner is the case in which the forms differ; an active one would send the third
  // character's chain to the record as well.
  Poke<uint32_t>(owner_ + 20, 0);
  chain_->steering_flags = kFull;
  chain_->head.steering = 20;
  // 20 turned back by one unit gives 19; the others take 100 from record 0, unhalved because kFull
  // is set.
  EXPECT_EQ(Step(), ambrel ? 19 : 100);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelChainFrameBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
