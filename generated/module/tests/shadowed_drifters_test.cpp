// The shadowed drifters: both set-ups against a spawned record (with a full
// heap and a full list), A's script event, the hit flash as a frame
// timeline, the play areas of both types, the animation, the drawing of
// every look and flip with the sprites of each build, and the release.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/drifters_fixture.h"

namespace orvane::module::shadowed_drifter_tests {
namespace {

// Byte offsets into the work record that Work() returns; offsets added to object_ instead lie in
// the spawned object. The entry pointer is the last word of either record: 168 in A's 172 bytes,
// 172 in B's 176.
constexpr uint32_t kX = 0, kY = 4, kFlip = 12, kVariant = 16, kSpeed = 68, kHeading = 76, kFrameTimer = 100,
                   kFramePeriod = 104, kFrame = 108, kHitPoints = 112, kOwner = 116, kTint = 128,
                   kHitFrames = 132, kSeen = 136, kDriftLayer = 140, kMode = 152, kEntryA = 168, kEntryB = 172;
// 1.0 in 16.16 fixed point, one pixel, so kU - 1 or + 1 in a test is the smallest possible step
// beside a limit.
constexpr int32_t kU = 0x10000;

enum class Type { kA, kB };

// What differs between the two types' entry points, so that one test body can run for both.
struct TypeSymbols {
  CodeSymbol init, update, draw, release, hit;
  uint32_t entry;
  uint32_t size;
};
TypeSymbols SymbolsOf(Type t) {
  if (t == Type::kA) {
    return {sym::Unit28_209A_Init, sym::Unit28_209A_Update, sym::Unit28_209A_Draw, sym::Unit28_209A_Release,
            sym::Unit28_209A_OnHit, kEntryA, 172};
  }
  return {sym::Unit28_209B_Init, sym::Unit28_209B_Update, sym::Unit28_209B_Draw, sym::Unit28_209B_Release,
          sym::Unit28_209B_OnHit, kEntryB, 176};
}

class DrifterTypeTest : public DrifterTest {
 protected:
  // Fills the object's spawn words before an Init: position (100, 120), then values that A and B
  // read differently. The 64 at +136 is B's heading, but for A it is a flip word outside 1 to 3,
  // so A starts with flip 0. The 1 at +12 lets a test see Init clear it.
  explicit DrifterTypeTest(const BuildDescriptor& build = kSelaRuzareraBuild) : DrifterTest(build) {
    Poke<int32_t>(object_ + 32, 100 * kU);
    Poke<int32_t>(object_ + 36, 120 * kU);
    Poke<uint32_t>(object_ + 100, 2);
    Poke<int32_t>(object_ + 132, 30);
    Poke<uint32_t>(object_ + 136, 64);
    Poke<int32_t>(object_ + 140, 150);
    Poke<int32_t>(object_ + 184, 4);
    Poke<uint32_t>(object_ + 12, 1);
  }

  // Forgets the object's block and empties the block map first, so a test can run Init many times,
  // even after FillHeap. It does not reset the call log or the random seed.
  void Init(Type t) {
    Poke<uint32_t>(object_ + 2304, 0);
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    Call(SymbolsOf(t).init, object_);
  }
  void Update(Type t) { Call(SymbolsOf(t).update, object_); }
  void Draw(Type t) { Call(SymbolsOf(t).draw, object_); }
  int32_t W(uint32_t offset) { return static_cast<int32_t>(Peek<uint32_t>(Work() + offset)); }
  void SetW(uint32_t offset, int32_t v) { Poke<int32_t>(Work() + offset, v); }
  // The two types keep the entry pointer at different offsets, so a fixed offset here would read
  // the wrong word for one of them.
  uint32_t Entry(Type t) { return HitEntry(SymbolsOf(t).entry); }
  // Holds the drifter still: speed 0, no drift.
  void HoldStill() {
    // Must follow Init, which writes B's speed from the spawn word. Layer 3 is the drift layer
    // both Inits set, so its step is the one to zero.
    SetW(kSpeed, 0);
    SetLayerStep(3, 0);
  }
};

const char* Name(Type t) { return t == Type::kA ? "A" : "B"; }

TEST_F(DrifterTypeTest, InitOfAStartsItsScriptAndTakesOneLargeBox) {
  // A nonzero start, so that the 0 expected after Init shows a real write.
  Poke<uint32_t>(object_ + 80, 0x55);
  Init(Type::kA);
  ASSERT_NE(Work(), 0u);
  // The block's header lies 2304 bytes into the object and records the size asked for and the
  // address of the routine that asked.
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 172u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), Addr(sym::Unit28_209A_Init));
  EXPECT_EQ(W(kOwner), static_cast<int32_t>(object_));
  // A uses its own layer 138 and ignores the spawn word at +140, which holds 150; B takes that
  // word.
  EXPECT_EQ(Peek<int32_t>(object_ + 168), 138);
  EXPECT_EQ(W(kX), 100 * kU);
  EXPECT_EQ(W(kY), 120 * kU);
  EXPECT_EQ(Peek<uint32_t>(object_ + 80), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(sym::Unit28_209A_AnimEvent));
  EXPECT_EQ(Peek<uint32_t>(object_ + 96), 1u);
  ASSERT_EQ(Calls(sym::AnimScriptInterpreter), 1u);
  EXPECT_EQ(CallsOf(sym::AnimScriptInterpreter)[0].r[0], object_);
  EXPECT_EQ(W(kDriftLayer), 3);
  // Also A's own value: the spawn word at +184 holds 4, which is what B gets.
  EXPECT_EQ(W(kHitPoints), 4096);
  EXPECT_EQ(W(kFrameTimer), 1);
  EXPECT_EQ(W(kFramePeriod), 1);
  EXPECT_EQ(W(kSeen), 0);

  ASSERT_EQ(Calls(sym::AddCollisionEntry), 1u);
  EXPECT_EQ(CallsOf(sym::AddCollisionEntry)[0].r[0], 1u);
  EXPECT_EQ(CallsOf(sym::AddCollisionEntry)[0].r[1], 21u);
  const uint32_t entry = Entry(Type::kA);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::Unit28_209A_OnHit));
  EXPECT_EQ(Peek<uint32_t>(entry + 36), object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 12), 0u);
  const uint32_t node = Node(entry, 0);
  // The node's seven words from +24 to +48, compared in order.
  const uint32_t words[] = {53, 1, 32, 32, 64, 20, 0};
  for (uint32_t k = 0; k < 7; ++k) EXPECT_EQ(Peek<uint32_t>(node + 24 + 4 * k), words[k]) << k;
  // The node is handed the address of the record's x word, not a copy of the position.
  EXPECT_EQ(Peek<uint32_t>(node + 60), Work() + kX);

  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Unit28_209A_Update));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::Unit28_209A_Draw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::Unit28_209A_Release));
  // Four inline steps, then one RandomInt(32).
  SeedModel model{kSeed};
  // The inline steps advance the seed without a RandomInt call, so they show in the final seed but
  // not in the call count of 1 below.
  for (int i = 0; i < 4; ++i) model.Step();
  model.Draw(32);
  EXPECT_EQ(WordAt(sym::RandomSeed), model.seed);
  ASSERT_EQ(Calls(sym::RandomInt), 1u);
  EXPECT_EQ(CallsOf(sym::RandomInt)[0].r[0], 32u);
}

TEST_F(DrifterTypeTest, FlipModeOfAComesFromItsSpawnWordWhenOneToThree) {
  // The values on both sides of the accepted range: 0 and 4 just outside it, and all ones, which
  // is out of range read as signed or unsigned. Those give flip 0.
  const std::pair<uint32_t, uint32_t> rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {0xFFFFFFFF, 0}};
  for (const auto& [word, flip] : rows) {
    Poke<uint32_t>(object_ + 136, word);
    Init(Type::kA);
    EXPECT_EQ(W(kFlip), static_cast<int32_t>(flip)) << word;
  }
}

TEST_F(DrifterTypeTest, InitOfBTakesItsFlightAndLookFromSpawnWordsAndDraws) {
  // Game word 84 is where B's mode comes from; the 2 is expected back in kMode below.
  SetGameWord(84, 2);
  Init(Type::kB);
  ASSERT_NE(Work(), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 176u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), Addr(sym::Unit28_209B_Init));
  EXPECT_EQ(W(kOwner), static_cast<int32_t>(object_));
  EXPECT_EQ(W(kSpeed), 30);
  EXPECT_EQ(W(kHeading), 64);
  EXPECT_EQ(Peek<int32_t>(object_ + 168), 150);
  EXPECT_EQ(W(kDriftLayer), 3);
  EXPECT_EQ(W(kHitPoints), 4);
  EXPECT_EQ(W(kMode), 2);
  EXPECT_EQ(Peek<uint32_t>(object_ + 12), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 76), 0u);

  // The RandomInt arguments in call order. The order is part of the contract, because the draws
  // share one seed: the fifth (3) becomes the flip and the sixth (2) the look, and moving a draw
  // would shift the values after it.
  const std::vector<uint32_t> ranges = {3, 1, 16, 32, 3, 2, 1};
  const auto draws = CallsOf(sym::RandomInt);
  ASSERT_EQ(draws.size(), ranges.size());
  SeedModel model{kSeed};
  std::vector<uint32_t> values;
  for (size_t k = 0; k < ranges.size(); ++k) {
    EXPECT_EQ(draws[k].r[0], ranges[k]) << k;
    // The model draws with the same ranges from the same seed, so values[k] is what the k-th call
    // must have returned.
    values.push_back(model.Draw(ranges[k]));
  }
  EXPECT_EQ(W(kFlip), static_cast<int32_t>(values[4]));
  EXPECT_EQ(W(kVariant), static_cast<int32_t>(values[5]));
  EXPECT_EQ(WordAt(sym::RandomSeed), model.seed);

  const uint32_t entry = Entry(Type::kB);
  // B passes 2 as the first argument where A passes 1.
  EXPECT_EQ(CallsOf(sym::AddCollisionEntry)[0].r[0], 2u);
  EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::Unit28_209B_OnHit));
  EXPECT_EQ(Peek<uint32_t>(entry + 36), object_);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
  // B has two boxes, a small one on node 0 and a larger one on node 1. Their first words differ
  // (53 and 52), and both nodes point at the same x word.
  const uint32_t boxes[2][7] = {{53, 1, 8, 8, 8, 8, 0}, {52, 1, 28, 28, 24, 24, 0}};
  for (uint32_t n = 0; n < 2; ++n) {
    const uint32_t node = Node(entry, n);
    for (uint32_t k = 0; k < 7; ++k) EXPECT_EQ(Peek<uint32_t>(node + 24 + 4 * k), boxes[n][k]) << n << " " << k;
    EXPECT_EQ(Peek<uint32_t>(node + 60), Work() + kX);
  }
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Unit28_209B_Update));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::Unit28_209B_Draw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::Unit28_209B_Release));
}

TEST_F(DrifterTypeTest, FullHeapOrFullListAreSurvived) {
  for (Type t : {Type::kA, Type::kB}) {
    SCOPED_TRACE(Name(t));
    ClearCalls();
    Poke<uint32_t>(object_ + 2304, 0);
    // Cleared so that the 0 checked after the failed Init proves the update routine was not
    // installed.
    Poke<uint32_t>(object_ + 64, 0);
    FillHeap();
    // Called directly, because the Init helper would empty the block map and undo FillHeap.
    Call(SymbolsOf(t).init, object_);
    EXPECT_EQ(Work(), 0u);
    EXPECT_EQ(Calls(sym::EnlistObject), 1u);
    EXPECT_EQ(Calls(sym::AddCollisionEntry), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);

    // Without an entry the drifter flies, flashes never, and leaves
    // without touching one.
    list_full_ = true;
    // The helper frees the heap again, so here the record is allocated and just the collision
    // entry is refused.
    Init(t);
    EXPECT_EQ(Peek<uint32_t>(Work() + SymbolsOf(t).entry), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(SymbolsOf(t).update));
    // Seen and far below both areas (A ends at y 384, B at 356), so this Update takes the leaving
    // path with a null entry pointer. The count of 2 below includes the enlisting from the failed
    // Init.
    SetW(kSeen, 1);
    SetW(kY, 500 * kU);
    Update(t);
    EXPECT_EQ(Calls(sym::EnlistObject), 2u);
    const uint32_t released = Released();
    // With no entry to give back, the count of released entries must stay as it was.
    Call(SymbolsOf(t).release, object_);
    EXPECT_EQ(Released(), released);
    list_full_ = false;
  }
}

TEST_F(DrifterTypeTest, AnimEventSteersAFromTheScriptFrame) {
  Init(Type::kA);
  struct Row {
    int32_t value, flags;
    uint32_t heading;
    int32_t speed;
  };
  // The heading takes the flags word unmasked, and the speed takes the value while flags is below
  // 512. The comparison is signed: -1 has bit 512 set, yet it keeps speed 7, which a bit test
  // would turn into 0.
  const Row rows[] = {{20, 128, 128, 20}, {20, 511, 511, 20}, {20, 512, 512, 0}, {-5, 0x3FF, 0x3FF, 0},
                      {7, -1, 0xFFFFFFFF, 7}};
  for (const Row& row : rows) {
    EXPECT_EQ(Call<uint32_t>(sym::Unit28_209A_AnimEvent, 3u, row.value, row.flags, 9u, object_), 1u);
    EXPECT_EQ(static_cast<uint32_t>(W(kHeading)), row.heading) << row.flags;
    EXPECT_EQ(W(kSpeed), row.speed) << row.flags;
  }
}

// The frames run in sequence on one record, so a row depends on those before it. The count goes up
// on hit frames alone, and an odd count gives the flash tint: hits 1 and 3 flash, 2 and 4 do not.
// Row 4 has an odd count of 3 but no hit, and shows the plain tint.
TEST_F(DrifterTypeTest, HitFramesFlashEveryOtherFrame) {
  struct Frame {
    uint32_t node, flags;
    uint32_t tint;
    int32_t hit_frames;
  };
  // Bits outside 0xC3F are no hit.
  const std::vector<Frame> frames = {
      {0, 0x001, 0xC0C000, 1}, {0, 0x800, 0x808080, 2}, {0, 0, 0x808080, 2},
      {1, 0x400, 0xC0C000, 3}, {0, 0x3C0, 0x808080, 3}, {1, 0x020, 0x808080, 4},
  };
  for (Type t : {Type::kA, Type::kB}) {
    SCOPED_TRACE(Name(t));
    Init(t);
    HoldStill();
    const uint32_t entry = Entry(t);
    for (size_t f = 0; f < frames.size(); ++f) {
      // A's single box takes B's second-box flags on its first.
      const uint32_t node = Node(entry, t == Type::kA ? 0 : frames[f].node);
      Poke<uint32_t>(node + 20, frames[f].flags);
      Update(t);
      EXPECT_EQ(static_cast<uint32_t>(W(kTint)), frames[f].tint) << "frame " << f;
      EXPECT_EQ(W(kHitFrames), frames[f].hit_frames) << "frame " << f;
      // Update must consume the flags, or one hit would be counted again on the next frame.
      EXPECT_EQ(Peek<uint32_t>(node + 20), 0u);
    }
  }
}

TEST_F(DrifterTypeTest, FliesAlongItsHeadingAndDriftsUnlessPaused) {
  for (Type t : {Type::kA, Type::kB}) {
    SCOPED_TRACE(Name(t));
    Init(t);
    // The extra 512 is a full turn, so the heading must act as 128, a quarter turn whose sine is
    // 4096. At speed 3 that moves x by 12288 a frame, with the layer's 2.0 on top.
    SetW(kHeading, 128 + 512);
    SetW(kSpeed, 3);
    SetLayerStep(3, 2 * kU);
    Update(t);
    EXPECT_EQ(W(kX), 100 * kU + 3 * 4096 + 2 * kU);
    EXPECT_EQ(W(kY), 120 * kU + 3 * GameSine(256));
    // The pause stops the drift but not the flight: the second frame adds another 3 * 4096 to x
    // and no further 2.0.
    SetWord(sym::ModulePauseWord, 1);
    Update(t);
    EXPECT_EQ(W(kX), 100 * kU + 6 * 4096 + 2 * kU);
    // Cleared for the next pass of the loop, which expects the drift in its first frame.
    SetWord(sym::ModulePauseWord, 0);
  }
}

// The limits themselves count as outside, so the rows come in pairs one fixed-point unit apart: A
// is out at y = -64.0 and in at -64.0 plus 1.
TEST_F(DrifterTypeTest, PlayAreasOfBothTypes) {
  struct Row {
    Type type;
    int32_t x, y;
    bool inside;
  };
  // A's area moves with its layer (layer 2's offset 8.0), B's does not.
  const Row rows[] = {
      {Type::kA, 100 * kU, -64 * kU, false},      {Type::kA, 100 * kU, -64 * kU + 1, true},
      {Type::kA, 100 * kU, 384 * kU, false},      {Type::kA, 100 * kU, 384 * kU - 1, true},
      {Type::kA, -112 * kU, 100 * kU, false},     {Type::kA, -112 * kU + 1, 100 * kU, true},
      {Type::kA, 336 * kU, 100 * kU, false},      {Type::kA, 336 * kU - 1, 100 * kU, true},
      {Type::kB, 100 * kU, -36 * kU, false},      {Type::kB, 100 * kU, -36 * kU + 1, true},
      {Type::kB, 100 * kU, 356 * kU, false},      {Type::kB, 100 * kU, 356 * kU - 1, true},
      {Type::kB, -36 * kU, 100 * kU, false},      {Type::kB, -36 * kU + 1, 100 * kU, true},
      {Type::kB, 276 * kU, 100 * kU, false},      {Type::kB, 276 * kU - 1, 100 * kU, true},
  };
  for (const Row& row : rows) {
    // A drifter may start outside and fly in, so it must be kept until it has been inside once;
    // both states are tried at each position.
    for (uint32_t seen : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << Name(row.type) << " " << row.x << "," << row.y << " seen " << seen);
      Init(row.type);
      HoldStill();
      SetLayerOffset(1, 8 * kU);
      // Set after Init, which copies the position from the spawn words.
      SetW(kX, row.x);
      SetW(kY, row.y);
      SetW(kSeen, static_cast<int32_t>(seen));
      // The call log grows across the rows, so the test compares the difference.
      const size_t enlisted = Calls(sym::EnlistObject);
      Update(row.type);
      // Outside, only a drifter that has been inside leaves.
      const bool leaves = !row.inside && seen == 1;
      EXPECT_EQ(Calls(sym::EnlistObject) - enlisted, leaves ? 1u : 0u);
      // Leaving switches the collision entry off at once, through its word at +8.
      EXPECT_EQ(Peek<uint32_t>(Entry(row.type) + 8), leaves ? 0u : 1u);
      EXPECT_EQ(W(kSeen), row.inside ? 1 : static_cast<int32_t>(seen));
      // Init leaves the timer at 1. A drifter that stays counts it down to 0, while one that
      // leaves returns before the animation and keeps the 1.
      EXPECT_EQ(W(kFrameTimer), leaves ? 1 : 0);
    }
  }
}

TEST_F(DrifterTypeTest, AnimationLoopsSixteenOrTwentyFourFrames) {
  struct Row {
    Type type;
    int32_t frame, next;
  };
  // Frame 15 is A's last but not B's, so the same frame goes to 0 for A and to 16 for B.
  const Row rows[] = {{Type::kA, 14, 15}, {Type::kA, 15, 0}, {Type::kB, 15, 16}, {Type::kB, 23, 0}};
  for (const Row& row : rows) {
    Init(row.type);
    HoldStill();
    SetW(kFrame, row.frame);
    // A timer already at 0 makes this Update step the frame and reload the timer from the period.
    SetW(kFrameTimer, 0);
    SetW(kFramePeriod, 2);
    Update(row.type);
    EXPECT_EQ(W(kFrame), row.next) << Name(row.type) << row.frame;
    EXPECT_EQ(W(kFrameTimer), 2);
  }
}

TEST_F(DrifterTypeTest, ReleaseGivesBackTheEntryOrSwitchesItOff) {
  // A's entry pointer lies at offset 168, so the shared release for that offset must do the same
  // as A's own.
  for (CodeSymbol release : {sym::Unit28_209A_Release, sym::ReleaseHitEntryAt168}) {
    Init(Type::kA);
    const uint32_t entry = Entry(Type::kA);
    // Released entries form a stack: with 5 on it the entry lands in slot 5 and the count becomes
    // 6.
    SetReleased(5);
    Call(release, object_);
    EXPECT_EQ(Released(), 6u);
    EXPECT_EQ(ReleasedEntry(5), entry);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
  }
  Init(Type::kB);
  const uint32_t entry = Entry(Type::kB);
  // With the stack full the entry stays, switched off.
  SetReleased(3000);
  Call(sym::Unit28_209B_Release, object_);
  EXPECT_EQ(Released(), 3000u);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
}

// ---- drawing ------------------------------------------------------------

struct Look {
  // body is the sprite of frame 0, to which the frame number is added; shadow is one sprite for
  // all frames, and alpha goes into bits 8 to 15 of its header.
  uint32_t body, shadow, alpha;
  DataSymbol offsets;
  uint32_t table;  // the byte offset of the look's pairs in the table
};
// A's and B's third look's pairs are the twin children's second and first
// tables of 48 bytes.
const Look kLookA{10894, 419, 160, sym::TwinChildFrameOffsets, 48};
// Indexed by the record's kVariant word.
const Look kLooksB[3] = {{11014, 404, 144, sym::DrifterOffsetsB0, 0},
                         {10990, 416, 160, sym::DrifterOffsetsB1, 0},
                         {10966, 419, 160, sym::TwinChildFrameOffsets, 0}};

class DrifterDrawBuilds : public DrifterTypeTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static in GoogleTest, so it can be used here before the parameter interface base
  // has been constructed.
  DrifterDrawBuilds() : DrifterTypeTest(*GetParam()) {}

  // Frame 3 of a look lies (5, -2) pixels from the drifter.
  void SetOffsets(const Look& look) {
    // The pairs are two signed bytes per frame, x then y, so frame 3 starts at byte 6.
    Poke<int8_t>(Addr(look.offsets) + look.table + 6, 5);
    Poke<int8_t>(Addr(look.offsets) + look.table + 7, -2);
  }
  // Draws frame 3 once and checks the three sprites in order: the shadow, an untinted copy of the
  // body set apart from it, and the body itself. sx and sy are the signs the flip gives the
  // frame's offset, mirror the expected header bits from bit 26 up.
  void CheckDraw(Type t, const Look& look, uint32_t flip, int32_t sx, int32_t sy, uint32_t mirror) {
    const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
    // The Ambrel builds number the body sprites 19 higher and keep the shadow ids: A's frame 3 is
    // 10897, or 10916 there.
    const uint32_t body = look.body + (ambrel ? 19 : 0) + 3;
    drawn_.clear();
    SetW(kFlip, static_cast<int32_t>(flip));
    SetW(kFrame, 3);
    SetW(kTint, 0xC0C000);
    const uint32_t flagged = FlaggedSprites();
    Draw(t);
    ASSERT_EQ(drawn_.size(), 3u);
    // With sx = -1 the x offset of 5 turns round, giving 95 instead of 105.
    const int32_t px = 100 * kU + sx * 5 * kU, py = 120 * kU + sy * -2 * kU;
    // A draws its body on 138 + 4 = 142, with the first two sprites one layer below on 141.
    const uint32_t layer = static_cast<uint32_t>(Peek<int32_t>(object_ + 168) + 4);
    EXPECT_EQ(drawn_[0].id, look.shadow);
    EXPECT_EQ(drawn_[0].x, px);
    EXPECT_EQ(drawn_[0].y, py);
    EXPECT_EQ(drawn_[0].layer, layer - 1);
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02210000u | look.alpha << 8);
    EXPECT_EQ(Colour(drawn_[0]), 0x308070u);
    EXPECT_EQ(drawn_[1].id, body);
    // This copy lies 4 right and 88 up whatever the flip, as the signs apply just to the frame's
    // own offset.
    EXPECT_EQ(drawn_[1].x, px + 4 * kU);
    EXPECT_EQ(drawn_[1].y, py - 88 * kU);
    EXPECT_EQ(drawn_[1].layer, layer - 1);
    EXPECT_EQ(Header(drawn_[1]), kEntryHeader | (t == Type::kA ? 0x02234000u : 0x02236000u) | mirror << 26);
    EXPECT_EQ(Colour(drawn_[1]), 0u);
    EXPECT_EQ(drawn_[2].id, body);
    EXPECT_EQ(drawn_[2].x, px);
    EXPECT_EQ(drawn_[2].y, py);
    EXPECT_EQ(drawn_[2].layer, layer);
    EXPECT_EQ(Header(drawn_[2]), kEntryHeader | mirror << 26);
    EXPECT_EQ(Colour(drawn_[2]), 0xC0C000u);
    // Two of the three drawn sprites get flagged.
    EXPECT_EQ(FlaggedSprites(), flagged + 2);
  }
};

TEST_P(DrifterDrawBuilds, AMirrorsOnlyWithFlipOne) {
  Init(Type::kA);
  SetOffsets(kLookA);
  struct Row {
    uint32_t flip;
    int32_t sx;
    uint32_t mirror;
  };
  // Init accepts flips 1 to 3 for A, but drawing compares with 1, so 2 and 3 look like 0 and bit 0
  // of 3 does not mirror.
  for (const Row& row : {Row{0, 1, 0}, Row{1, -1, 1}, Row{2, 1, 0}, Row{3, 1, 0}}) {
    SCOPED_TRACE(row.flip);
    CheckDraw(Type::kA, kLookA, row.flip, row.sx, 1, row.mirror);
  }
}

TEST_P(DrifterDrawBuilds, BMirrorsAndFlipsByItsBitsInEachLook) {
  Init(Type::kB);
  for (uint32_t variant = 0; variant < 3; ++variant) {
    SetOffsets(kLooksB[variant]);
    // Replaces the look Init drew at random.
    SetW(kVariant, static_cast<int32_t>(variant));
    for (uint32_t flip = 0; flip < 4; ++flip) {
      SCOPED_TRACE(testing::Message() << "look " << variant << " flip " << flip);
      // For B bit 0 mirrors in x and bit 1 flips in y, so flip 3 does both and negates both
      // offsets.
      CheckDraw(Type::kB, kLooksB[variant], flip, (flip & 1) ? -1 : 1, (flip & 2) ? -1 : 1, flip);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, DrifterDrawBuilds, testing::ValuesIn(AllBuilds()), BuildName);

TEST_F(DrifterTypeTest, UndrawnSpritesAreLeftAlone) {
  Init(Type::kB);
  // The failed draws are still attempted and recorded, three in all, but with no sprite handed
  // back there must be nothing to flag.
  draw_fails_ = true;
  const uint32_t flagged = FlaggedSprites();
  Draw(Type::kB);
  EXPECT_EQ(drawn_.size(), 3u);
  EXPECT_EQ(FlaggedSprites(), flagged);
}

}  // namespace
}  // namespace orvane::module::shadowed_drifter_tests
