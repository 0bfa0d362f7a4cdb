/*
 * Drives one chain group through its setup, spawn, update, draw and hit routines and checks the
 * memory, sprites, sounds and calls they leave behind. The fixture seeds two kinds and one sprite
 * set, runs Setup, then makes an owner and a spawn record on side 1. A game frame is a spawn call
 * followed by an update, and a chain lives only while those calls keep coming, so an update on its
 * own ends it. The spawn, the update and the hit share the pool element and its use count, and the
 * chain reaches the hit code through the cell of its layer entry. Sound flags and the random seed
 * are global words, so the order of writes around each call matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/chain_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kStraightKind = 1;
constexpr uint32_t kStraightOtherKind = 4;
constexpr uint32_t kStraightSeed = 777;
constexpr uint32_t kStraightSet = 2;
// Positions are 16.16 fixed point: the owner stands at 64 pixels across and 48 down.
constexpr int32_t kStraightOwnerX = 0x400000, kStraightOwnerY = 0x300000;

const ChainTables kStraightTables = {sym::SceneGroup4KindTable, sym::SceneGroup4ValueTable,
                                     sym::SceneGroup4PositionTable, sym::SceneGroup4SpriteTable,
                                     sym::SceneGroup4BoxTable};

class StraightChainsTest : public ChainTest {
 protected:
  StraightChainsTest() {
    // The first values are the growth per frame in pixels (16), the use limit (3) and the value
    // copied to the hit cell (0xAB). The next three are the x offset, y offset and angle: 2
    // pixels, 5 pixels and 0x300.
    SeedKind(kStraightTables, kStraightKind,
             {16, 3, 0xAB, 0x20000, 0x50000, 0x300, kStraightSet, 5, 7});
    SeedKind(kStraightTables, kStraightOtherKind, {4, 3, 0xCD, 0, 0, 0, kStraightSet, 2, 2});
    // Each sprite table gets its own hundred at the set's index, so an id in a failed check tells
    // which table it came from. Overlays add 20 per frame number on top of 900.
    SetHalf(sym::SceneGroup4EmitterSprites, kStraightSet, 600);
    SetHalf(sym::SceneGroup4TipSprites, kStraightSet, 700);
    SetHalf(sym::SceneGroup4SegmentSprites, kStraightSet, 800);
    SetHalf(sym::SceneGroup4OverlaySprites, kStraightSet, 900);
    for (uint32_t f = 0; f < 8; ++f)
      SetHalf(sym::SceneGroup4OverlayOffsets, f, static_cast<uint16_t>(20 * f));
    // The seed has to be in place before Setup, which draws one random number for each side.
    SetWord(sym::RandomSeed, kStraightSeed);
    Call(sym::SceneGroup4Setup);
    owner_ = Owner(1, kStraightOwnerX, kStraightOwnerY);
    record_ = SpawnRecord(owner_, kStraightKind);
  }

  // A pool slot is 212 bytes: a use count word, then the element. For side 1 the count is at pool
  // + 212 and the element at pool + 216.
  uint32_t Element(uint32_t side) { return Addr(sym::SceneGroup4Pool) + 212 * side + 4; }
  gp<SceneGroup4Element> Chain(uint32_t side = 1) { return gp<SceneGroup4Element>(Element(side)); }
  uint32_t UseCount(uint32_t side = 1) { return Peek<uint32_t>(Element(side) - 4); }
  gp<HitShape> Cell(uint32_t side = 1) { return CellOf(Chain(side)->head.entry); }

  uint32_t Spawn(uint32_t record) { return Call<uint32_t>(sym::SceneGroup4Spawn, record); }
  void Update() { Call(sym::SceneGroup4Update); }
  // The spawn call must come first, because the update ends a chain that had no call since the
  // previous one.
  void Frame(uint32_t record) {
    Spawn(record);
    Update();
  }
  // The sound commands pushed so far: start commands as their first
  // argument (the command byte), stops as the side + 100.
  std::vector<uint32_t> SoundCommands() {
    std::vector<uint32_t> out;
    for (const auto& call : calls()) {
      if (call.address == Addr(sym::PushSoundCommandD))
        out.push_back(static_cast<uint32_t>(call.r[0]));
      if (call.address == Addr(sym::PushSoundCommandE))
        out.push_back(100 + static_cast<uint32_t>(call.r[0]));
    }
    return out;
  }

  uint32_t owner_ = 0;
  uint32_t record_ = 0;
};

TEST_P(StraightChainsTest, SetupGivesEachSideAnEntryAndARandomFlickerPhase) {
  EXPECT_EQ(added_layers_, (std::vector<uint32_t>{6, 11}));
  uint32_t seed = kStraightSeed;
  for (uint32_t side = 0; side < 2; ++side) {
    // Replays the generator step by step: side 0 uses the first number after the seed and side 1
    // the second. The phase is the upper half of the new seed modulo 3, so it lies in 0..2.
    seed = seed * 1103515245u + 12345u;
    EXPECT_EQ(Chain(side)->phase.get(), static_cast<uint16_t>(seed >> 16) % 3u);
    EXPECT_EQ(Chain(side)->head.entry.get(), added_entries_[side]);
    EXPECT_EQ(EntryAt(added_entries_[side])->handler.get(), Addr(sym::SceneGroup4Hit));
    EXPECT_EQ(EntryAt(added_entries_[side])->context.get(), Element(side));
    // The common build's pools point each beam at its point block, as the
    // other pools do; the base build's clip beams are left without one.
    EXPECT_EQ(Chain(side)->points_address.get(),
              Build().beam_pools == BeamPoolVersion::kCommon ? Element(side) + 164 : 0u);
  }
}

TEST_P(StraightChainsTest, AChainGrowsToItsHeldLengthWithItsSoundAndEndsWithATrail) {
  const gp<SceneGroup4Element> e = Chain();
  std::vector<int32_t> lengths, extents;
  // At 16 pixels a frame the twentieth frame reaches 320. The two frames after it show that the
  // length is held there.
  for (int frame = 0; frame < 22; ++frame) {
    Frame(record_);
    lengths.push_back(e->head.length);
    extents.push_back(Cell()->params.extent_down);
  }
  for (int frame = 0; frame < 20; ++frame) {
    EXPECT_EQ(lengths[frame], 16 * (frame + 1)) << "frame " << frame;
    EXPECT_EQ(extents[frame], 16 * (frame + 1)) << "frame " << frame;
  }
  EXPECT_EQ(lengths[21], 320);
  EXPECT_EQ(extents[21], 320);
  // The origin follows the owner; the cell's end lies the length below it.
  EXPECT_EQ(e->head.x.get(), kStraightOwnerX + 0x20000);
  EXPECT_EQ(e->head.y.get(), kStraightOwnerY + 0x50000);
  // The end is 48 pixels for the owner, 5 for the kind's offset and 320 of length, which makes 373
  // pixels in fixed point.
  EXPECT_EQ(Cell()->params.chain_points.get(), (320 << 16) + kStraightOwnerY + 0x50000);
  // The cell holds an address inside the element, not a copy of the position.
  EXPECT_EQ(Cell()->params.position.get(), Element(1) + 8);
  EXPECT_EQ(Cell()->params.value.get(), 0xABu);
  // The height the chain started at is the kind's offset alone.
  EXPECT_EQ(e->spawn_y.get(), 5);
  // The flag of side 1 stays set while the sound is held, which is why 22 frames of calls push a
  // single start command.
  EXPECT_EQ(WordAt(sym::HeldSoundFlags, 1), 1u);
  EXPECT_EQ(SoundCommands(), std::vector<uint32_t>{4});
  const auto& start = *std::find_if(calls().begin(), calls().end(), [&](const auto& call) {
    return call.address == Addr(sym::PushSoundCommandD);
  });
  EXPECT_EQ(start.r[1], 82u);
  EXPECT_EQ(start.r[2], 25u);
  EXPECT_EQ(start.r[3], 74u);

  // The owner rises to 40 pixels above the top; then the calls stop. The
  // trail reaches from the emitter down to where the chain started: three
  // segments.
  Poke<int32_t>(owner_ + 68, -40 * 0x10000);
  drawn_.clear();
  // Zeroing the tally here lets the later count of three cover the trail alone.
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  Update();
  EXPECT_EQ(SoundCommands(), (std::vector<uint32_t>{4, 101}));
  const std::vector<DrawnSprite> trail = DrawnOn(149);
  ASSERT_EQ(trail.size(), 3u);
  for (uint32_t k = 0; k < 3; ++k) {
    // The emitter is at -40 + 5 = -35 pixels and the start at 5. Segments lie 16 pixels apart, at
    // -35, -19 and -3.
    EXPECT_EQ(trail[k].y, -35 * 0x10000 + static_cast<int32_t>(k) * 0x100000);
    EXPECT_EQ(Peek<uint32_t>(trail[k].entry), kSpriteCommandHeader | 0x02233000u);
  }
  EXPECT_EQ(FlaggedSprites(), 3u);
  EXPECT_EQ(e->head.state, kElementFree);
  EXPECT_EQ(e->live_count.get(), 0u);
  EXPECT_EQ(UseCount(), 0u);
  EXPECT_EQ(EntryAt(e->head.entry)->enabled.get(), 0u);
}

// After two frames the length is twice the growth, so 0 or -10 pixels. The cell's end follows that
// raw length, even to above the origin, while the extent is held at 1.
TEST_P(StraightChainsTest, AChainThatDoesNotGrowKeepsAnExtentOfOnePixel) {
  for (int16_t growth : {0, -5}) {
    SeedKind(kStraightTables, 6, {growth, 3, 0, 0, 0, 0, kStraightSet, 1, 1});
    Call(sym::SceneGroup4Setup);
    const uint32_t record = SpawnRecord(owner_, 6);
    Frame(record);
    Frame(record);
    EXPECT_EQ(Chain()->head.length.get(), 2 * growth);
    EXPECT_EQ(Cell()->params.extent_down.get(), 1) << growth;
    EXPECT_EQ(Cell()->params.chain_points.get(), Chain()->head.y.get() + 2 * growth * 0x10000) << growth;
  }
}

struct StraightTrailRow {
  uint32_t frames;  // since the spawn, as the group's word holds them
  int32_t rise;     // pixels above the top the owner rose to before the end
  size_t segments;
};
// A trail has one segment more than the whole 16-pixel steps between emitter and start: a rise of
// 0 gives 1, 16 gives 2 and 100 gives 7. Up to 60 frames after the spawn the count is capped at
// three, so the first two rows differ only in crossing that limit.
const StraightTrailRow kStraightTrailRows[] = {
    {60, 100, 3},
    {61, 100, 7},
    {180, 0, 1},
    {61, 16, 2},
};

TEST_P(StraightChainsTest, AnEarlyTrailHasAtMostThreeSegments) {
  for (const StraightTrailRow& row : kStraightTrailRows) {
    Frame(record_);
    Poke<int32_t>(owner_ + 68, -row.rise * 0x10000);
    // The update adds one to the word before the trail is chosen, so the stored value is one below
    // the row's.
    Chain()->spawn_frames = row.frames - 1;
    drawn_.clear();
    Update();
    EXPECT_EQ(DrawnOn(149).size(), row.segments) << row.frames << " frames, " << row.rise;
    Poke<int32_t>(owner_ + 68, kStraightOwnerY);
    // A further update without a call separates the rows, since a call in a frame the element ran
    // starts nothing.
    Update();
  }
}

TEST_P(StraightChainsTest, ARestartWhileTheSideSoundStillPlaysStartsNoSecondSound) {
  Frame(record_);
  Frame(record_);
  // The kind switches: the old chain ends and its stop is pushed.
  const uint32_t other = SpawnRecord(owner_, kStraightOtherKind);
  Frame(other);
  EXPECT_EQ(Chain()->head.state, kElementFree);
  // Something starts the side's sound again before the new chain.
  SetWord(sym::HeldSoundFlags, 1, 1);
  Frame(other);
  Frame(other);
  EXPECT_EQ(Chain()->head.state, kElementRunning);
  EXPECT_EQ(Chain()->head.kind, kStraightOtherKind);
  EXPECT_EQ(SoundCommands(), (std::vector<uint32_t>{4, 101}));
}

TEST_P(StraightChainsTest, ACallInAFrameTheElementRanOrAtTheUseLimitStartsNothing) {
  Frame(record_);
  const gp<SceneGroup4Element> e = Chain();
  const uint32_t counter = e->counter;
  // The refused call still records the kind asked for and keeps the running chain alive, but
  // leaves the counter as it was.
  EXPECT_EQ(Spawn(SpawnRecord(owner_, kStraightOtherKind)), 0u);
  EXPECT_EQ(e->latest_kind.get(), static_cast<int32_t>(kStraightOtherKind));
  EXPECT_EQ(e->keep_alive.get(), 1u);
  EXPECT_EQ(e->counter.get(), counter);

  // Side 0 at its kind's limit: the 0..7 counter still advances.
  const gp<SceneGroup4Element> held = Chain(0);
  // The count of 3 equals the kind's limit, so no chain may start. The call still returns 1, wraps
  // the counter from 7 to 0 and clears the frame word; a result of 1 is thus no proof that a chain
  // began.
  Poke<uint32_t>(Element(0) - 4, 3);
  held->counter = 7;
  held->spawn_frames = 9;
  EXPECT_EQ(Spawn(SpawnRecord(Owner(0), kStraightKind)), 1u);
  EXPECT_EQ(held->head.state, kElementFree);
  EXPECT_EQ(held->counter.get(), 0u);
  EXPECT_EQ(held->spawn_frames.get(), 0u);
  EXPECT_EQ(WordAt(sym::HeldSoundFlags, 0), 0u);
}

TEST_P(StraightChainsTest, ASideOutsideThePoolWritesNothingAndASideWithoutAnEntryNeverStarts) {
  // The two slots take 424 bytes. The 1024 compared also span the place where a slot for side 2
  // would lie.
  std::vector<uint8_t> before(HostOf(Addr(sym::SceneGroup4Pool)),
                              HostOf(Addr(sym::SceneGroup4Pool)) + 1024);
  EXPECT_EQ(Spawn(SpawnRecord(Owner(2), kStraightKind)), 0u);
  EXPECT_EQ(Spawn(SpawnRecord(Owner(255), kStraightKind)), 0u);
  std::vector<uint8_t> after(HostOf(Addr(sym::SceneGroup4Pool)),
                             HostOf(Addr(sym::SceneGroup4Pool)) + 1024);
  EXPECT_EQ(before, after);

  // With a single entry left, side 0 takes it and side 1 is set up with a null entry. Spawning on
  // side 1 must then leave the element free, the use count at zero and the sound silent.
  entries_left_ = 1;
  Call(sym::SceneGroup4Setup);
  EXPECT_EQ(Chain(1)->head.entry.get(), 0u);
  for (int frame = 0; frame < 3; ++frame) Frame(record_);
  EXPECT_EQ(Chain(1)->head.state, kElementFree);
  EXPECT_EQ(UseCount(), 0u);
  EXPECT_TRUE(SoundCommands().empty());
}

struct StraightContactRow {
  const char* what;
  int32_t top;  // the contact's top edge, pixels below the origin
  uint32_t result;
  int32_t end;  // the chain's end after, pixels below the origin
};
// The chain is 32 pixels long in each row. Equality counts as a contact, so 32 returns 1 without
// moving the end, while 10 shortens the chain to 10.
const StraightContactRow kStraightContactRows[] = {
    {"a top edge below the chain's end leaves it", 40, 0, 32},
    {"a top edge at the end cuts there", 32, 1, 32},
    {"a top edge above the end moves the end up to it", 10, 1, 10},
};

TEST_P(StraightChainsTest, HitMovesTheEndUpToTheContactsTopEdge) {
  Frame(record_);
  Frame(record_);  // length 32
  const int32_t origin = Chain()->head.y;
  for (const StraightContactRow& row : kStraightContactRows) {
    const gp<HitShape> cell = Cell();
    // The hit routine rewrites the end, so each row puts it back to 32 pixels first. The box edge
    // is in whole pixels while the end is fixed point: with the origin at 53, a top of 10 is
    // stored as 63.
    cell->params.chain_points = origin + (32 << 16);
    cell->params.recorded_box[1] = static_cast<uint32_t>((origin >> 16) + row.top);
    ClearCalls();
    const uint32_t contact = Alloc(32);
    EXPECT_EQ(Call<uint32_t>(sym::SceneGroup4Hit, contact, cell.address() + 24, Element(1)),
              row.result)
        << row.what;
    EXPECT_EQ(cell->params.chain_points.get(), origin + (row.end << 16)) << row.what;
    // The score routine is called exactly when the hit returns 1, with the contact, the owner and
    // the chain's kind as its first arguments.
    EXPECT_EQ(CallsTo(Addr(sym::AwardScoreWithEffect)), row.result) << row.what;
    if (row.result) {
      EXPECT_EQ(calls().back().r[0], contact);
      EXPECT_EQ(calls().back().r[1], owner_);
      EXPECT_EQ(calls().back().r[2], kStraightKind);
    }
  }
}

class StraightChainDrawTest : public StraightChainsTest {
 protected:
  // A chain 48 pixels long, drawn.
  gp<SceneGroup4Element> Drawn(uint32_t stage_frame = 1, bool cut = false) {
    // The frames draw sprites and record calls of their own, so the lists and the tally are reset
    // after them and just before the direct draw of side 1. A cut is simulated by setting the
    // cell's accepted word.
    for (int frame = 0; frame < 3; ++frame) Frame(record_);
    if (cut) Cell()->params.accepted = 1;
    SetWord(sym::StageFrameCounter, stage_frame);
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    drawn_.clear();
    ClearCalls();
    Call(sym::SceneGroup4Draw, 1u);
    return Chain();
  }
};

TEST_P(StraightChainDrawTest, SegmentsWithOverlaysRunDownToTheTipAndItsGlow) {
  const gp<SceneGroup4Element> e = Drawn();
  const int32_t origin = e->head.y;
  const uint32_t frame = e->head.frame;
  const std::vector<DrawnSprite> chain = DrawnOn(150);
  // 48 pixels: four segments, each with its overlay, then the tip.
  ASSERT_EQ(chain.size(), 9u);
  // The segment picture starts one step behind the scroll phase and counts down by one per
  // segment, wrapping from 0 to 19. Adding 19 before the modulo is that step back without going
  // below zero.
  uint32_t p = (e->head.scroll_phase.get() / 16 + 19) % 20;
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(chain[2 * k].id, 800 + p) << k;
    EXPECT_EQ(chain[2 * k].y, origin + static_cast<int32_t>(k) * 0x100000);
    EXPECT_EQ(chain[2 * k + 1].id, 900 + 20 * frame);
    EXPECT_EQ(Peek<uint32_t>(chain[2 * k + 1].entry + 48), 0x00004080u);
    EXPECT_EQ(Peek<uint32_t>(chain[2 * k + 1].entry), kSpriteCommandHeader | 0x0221FF00u);
    p = p == 0 ? 19 : p - 1;
  }
  EXPECT_EQ(chain[8].id, 700 + frame);
  // The tip sits 4 pixels above the chain's end, while the glow sits on the end itself.
  EXPECT_EQ(chain[8].y, origin + (48 << 16) - 0x40000);
  const std::vector<DrawnSprite> glow = DrawnOn(152);
  ASSERT_EQ(glow.size(), 1u);
  EXPECT_EQ(glow[0].id, 409 + 2 * kStraightSet);
  EXPECT_EQ(glow[0].y, origin + (48 << 16));
  EXPECT_EQ(Peek<uint32_t>(glow[0].entry + 48), 0x00303080u);
  EXPECT_EQ(FlaggedSprites(), 5u);
  EXPECT_EQ(e->head.length.get(), 48);
  EXPECT_EQ(CallsTo(Addr(sym::StartEffectRecord)), 0u);
}

TEST_P(StraightChainDrawTest, ThePlainPlayModeLeavesTheOverlaysOut) {
  SetPlayMode(2);
  Drawn();
  // Four segments and the tip remain. Without the four overlays the flagged count falls from five
  // to one.
  EXPECT_EQ(DrawnOn(150).size(), 5u);
  EXPECT_EQ(FlaggedSprites(), 1u);
}

TEST_P(StraightChainDrawTest, ACutChainStartsAContactObjectOnEvenStageFrames) {
  Drawn(3, true);
  EXPECT_EQ(CallsTo(Addr(sym::StartEffectRecord)), 0u);

  // The seed is set again so that the two numbers taken by the next draw can be replayed.
  SetWord(sym::RandomSeed, 99);
  const gp<SceneGroup4Element> e = Drawn(4, true);
  uint32_t seed = 99;
  seed = seed * 1103515245u + 12345u;
  // Both numbers lie in 0..8. The first less 4 moves the object -4 to 4 pixels sideways; the
  // second is added to a tip 4 pixels above the end, so the height also varies by 4 pixels either
  // way around the end.
  const uint32_t a = static_cast<uint16_t>(seed >> 16) % 9;
  seed = seed * 1103515245u + 12345u;
  const uint32_t b = static_cast<uint16_t>(seed >> 16) % 9;
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  // The length is read back from the element because the second Drawn call runs three more frames
  // on the same chain.
  const int32_t tip = e->head.y.get() + (e->head.length.get() << 16) - 0x40000;
  EXPECT_EQ(static_cast<int32_t>(WordAt(sym::CreationWords, 0)),
            e->head.x.get() + static_cast<int32_t>(a << 16) - 0x40000);
  EXPECT_EQ(WordAt(sym::CreationWords, 1), 256u + 256);
  EXPECT_EQ(static_cast<int32_t>(WordAt(sym::CreationWords, 2)),
            tip + static_cast<int32_t>(b << 16));
  EXPECT_EQ(WordAt(sym::CreationWords, 3), 153u);
  EXPECT_EQ(WordAt(sym::CreationWords, 4), 5u);
  EXPECT_EQ(WordAt(sym::CreationWords, 5), 104u);
  ASSERT_EQ(CallsTo(Addr(sym::StartEffectRecord)), 1u);
  const auto& start = calls().back();
  EXPECT_EQ(start.r[0], 5u);
  EXPECT_EQ(start.r[1], 153u);
  EXPECT_EQ(start.r[2], 256u + 256);
  EXPECT_EQ(start.r[3], 104u);
}

TEST_P(StraightChainDrawTest, TheEmitterMirrorsFromAngle256) {
  // 255 and 256 are the two sides of the threshold. Setup runs again after each table change,
  // before the chain is spawned.
  for (uint32_t angle : {255u, 256u}) {
    KindWords(sym::SceneGroup4PositionTable, kStraightOtherKind, {0, 0, angle});
    Call(sym::SceneGroup4Setup);
    drawn_.clear();
    Frame(SpawnRecord(owner_, kStraightOtherKind));
    const std::vector<DrawnSprite> emitter = DrawnOn(151);
    ASSERT_EQ(emitter.size(), 1u);
    EXPECT_EQ(emitter[0].id, 600u + Chain()->phase.get());
    EXPECT_EQ(Peek<uint32_t>(emitter[0].entry) & (1u << 26), angle >= 256 ? 1u << 26 : 0u) << angle;
  }
}

TEST_P(StraightChainsTest, ClearingASidesSceneAreasLeavesTheOtherSideAndRefusesOtherSides) {
  const struct {
    DataSymbol area;
    uint32_t half;
  } areas[] = {
      {sym::Type0OptionBlock, 628},
      {sym::Type1OptionBlock, GetParam()->type1_option_block_size},
      {sym::Type3OptionBlock, 2352}};
  // Each area is two equal halves, side 0 first. The fill value is nonzero, so a cleared byte can
  // be told from an untouched one.
  for (const auto& a : areas) std::fill_n(HostOf(Addr(a.area)), 2 * a.half, 0x5A);
  // Side 2 must be refused: its half would begin just past the area, and side 0 must keep its fill
  // after both calls.
  Call(sym::ClearSceneAreasOfSide, 2u);
  Call(sym::ClearSceneAreasOfSide, 1u);
  for (const auto& a : areas) {
    const uint8_t* p = HostOf(Addr(a.area));
    EXPECT_TRUE(std::all_of(p, p + a.half, [](uint8_t v) { return v == 0x5A; }));
    EXPECT_TRUE(std::all_of(p + a.half, p + 2 * a.half, [](uint8_t v) { return v == 0; }));
  }
}

INSTANTIATE_TEST_SUITE_P(PlacedAndUnplaced, StraightChainsTest,
                         ::testing::ValuesIn(kPlacedAndUnplaced), BuildName);
// GoogleTest ties a parameterised test to the fixture it names, so the derived class needs its own
// instantiation and does not repeat the tests of its base.
INSTANTIATE_TEST_SUITE_P(PlacedAndUnplaced, StraightChainDrawTest,
                         ::testing::ValuesIn(kPlacedAndUnplaced), BuildName);

}  // namespace
}  // namespace orvane::module
