/*
 * Runs the selection screen's set-up and frame routines on emulated memory and checks the work
 * area, the draws, the sounds and the calls they leave behind. The usual path is Init, then direct
 * writes into the work area to reach the wanted state, then single calls of Frame, each advancing
 * the screen by one step. Neighbouring routines are replaced by doubles that record their calls
 * and return values held in the fixture, so a test can change an answer between two frames. The
 * second half repeats key checks for every build, with the differences between builds gathered in
 * one table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "generated/module/effects/sprite_effect_pool.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Positions are 16.16 fixed point, and this is 1.0. The raw constants in the tests read the same
// way: 0xE40000 is 228 units and 0x380000 is 56.
constexpr int32_t kUnit = 0x10000;
// Header words without their level. The level goes into bits 8 to 15, so kBlendB | 32 << 8 is this
// blend at level 32; the shift binds tighter than the or.
constexpr uint32_t kBlendA = 0x02210000, kBlendB = 0x02230000;
constexpr uint32_t kBlendCount = 9;  // word of FrameTallies
// Both screen routines get this as their first argument, and the slide-out test expects it back
// when the node is ended.
constexpr uint32_t kKey = 0x4D2;

// Work-area offsets.
enum : uint32_t {
  // Byte offsets, and several name the start of an array. The strides used below are 40 for tiles
  // and panels, 24 for slides, 32 for bursts and sparks, 8 for the row positions and 4 for plain
  // words. The grid is 11 rows of 9 words, so cell (5, 2) is word 5 x 9 + 2 = 47.
  kSubA = 0, kOwner = 8, kState = 12, kTimer = 16, kRepeat = 20, kCursor = 24, kDisplay = 28, kRowCount = 36,
  kControl = 40, kParticipants = 44, kCountFrames = 48, kCountdown = 56, kListOffset = 80, kScrollPhase = 84,
  kScrollOffset = 88, kDirection = 92, kCursorLevel = 96, kScrolling = 100, kAutoMoves = 116, kTiles = 292,
  kSlides = 692, kPanels = 764, kRowDelays = 3284, kRowLevels = 3300, kHighlights = 3316, kFlashes = 3332,
  kPulse = 3348, kBounce = 3352, kArrow = 3356, kCursorFlash = 3360, kFrameXY = 3364, kBarXY = 3372,
  kRowXY = 3380, kSlideTime = 3412, kSlideStep = 3416, kConfirming = 3424, kBursts = 3436, kSparks = 4460,
  kResult = 8556, kGlow = 8560, kGrid = 8564, kColumnSweep = 8960, kRowSweep = 8996, kSweepX = 9040,
  kSweepY = 9044, kSweepSpeed = 9048, kSweepFrame = 9056, kWorkSize = 9068
};

// One recorded sprite: the first five arguments' worth of identity and place, plus what the screen
// wrote into the item afterwards. The defaulted comparison covers all members, so whole lists can
// be compared in drawing order.
struct Draw {
  uint32_t id;
  int32_t x, y;
  uint32_t layer, header, colour;
  bool operator==(const Draw&) const = default;
};

// The selection screen on a data block with both player blocks, a sine
// table whose entry a is a, a row table of three rows, an event node for the
// screen and doubles of its neighbours: a sprite drawer handing out a new
// item per sprite, a sprite effect spawn handing out records, and a look-up
// that answers as told.
class SelectionFrameTest : public ModuleTest {
 protected:
  explicit SelectionFrameTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    // With entry a equal to a, any result built from a sine can be worked out by hand from the
    // angle alone. Several expected values below hold only for this table.
    for (uint32_t i = 0; i < 512; ++i) SetWord(sym::SineTable512, i, i);
    for (CodeSymbol s : {sym::CallTableEntryRoutine, sym::PushSoundCommandB, sym::SignalOneShotEvent,
                         sym::SelectionOwnCommit}) {
      RegisterRoutine(ThisImage(), s);
    }
    // Every call gets an item of its own, because the screen writes the header at +0 and the
    // colour at +48 into the item it is given. The addresses are kept in call order, and Draws()
    // relies on that to match them up.
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      items_.push_back(Alloc(64));
      ctx.r3 = items_.back();
    });
    // lookup_ and node_ are read when the call happens, not when the double is registered, so a
    // test can change them between frames.
    RegisterRoutine(ThisImage(), sym::EventTableLookup, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = lookup_; });
    RegisterRoutine(ThisImage(), sym::FindEventNode, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = node_; });
    // Each row gets ids and offsets that can be told apart: id 6000 + 10 x row + n, and for entry
    // n the offset pair (n + 1, -(n + 1)). Row 1's entry 4 is thus sprite 6014 with offset (5,
    // -5).
    for (uint32_t r = 0; r < 3; ++r) {
      const uint32_t ids = Alloc(28), offsets = Alloc(28);
      for (uint32_t n = 0; n < 7; ++n) {
        Poke<uint32_t>(ids + 4 * n, 6000 + 10 * r + n);
        Poke<int16_t>(offsets + 4 * n, static_cast<int16_t>(n + 1));
        Poke<int16_t>(offsets + 4 * n + 2, static_cast<int16_t>(-static_cast<int>(n) - 1));
      }
      Poke<uint32_t>(Addr(sym::SelectionRowTable) + 12 * r, ids);
      Poke<uint32_t>(Addr(sym::SelectionRowTable) + 12 * r + 8, offsets);
    }
    node_ = Alloc(40);
    data_ = Alloc(4096);
    Call(sym::ResetManagerA, data_);
    owner_ = Alloc(128);
    Join(0, true);
  }

  uint32_t W() { return Addr(sym::SelectionScreenWork); }
  int32_t At(uint32_t offset) { return static_cast<int32_t>(Peek<uint32_t>(W() + offset)); }
  void Set(uint32_t offset, int32_t value) { Poke<uint32_t>(W() + offset, static_cast<uint32_t>(value)); }
  uint32_t Player(uint32_t p) {
    // The distance between the two player blocks differs by build, so it is taken from the
    // descriptor instead of being fixed here.
    return data_ + Build().player_block_a + p * (Build().player_block_b - Build().player_block_a);
  }
  void Join(uint32_t p, bool joined) { Poke<uint8_t>(Player(p), joined ? 1 : 0); }
  void Pad(uint32_t p, uint32_t held, uint32_t pressed) {
    // Pad records are 88 bytes apart, with the held bits at +4 and the newly pressed bits at +8.
    // The values stay until the next call of Pad, so a press lasts over several frames unless it
    // is reset.
    Poke<uint32_t>(Addr(sym::PadStates) + 88 * p + 4, held);
    Poke<uint32_t>(Addr(sym::PadStates) + 88 * p + 8, pressed);
  }

  void Init() { Call(sym::InitSelectionScreen, kKey, owner_); }
  void Frame() { Call(sym::RunSelectionScreen, kKey, data_); }
  // A set-up screen whose intro has just ended, the rows shown.
  void ReadyToChoose() {
    Init();
    // Set-up leaves the grid at 255 and the row delays and slides still running. All of them are
    // put at their finished values here, because jumping to state 4 skips the frames that would
    // have brought them there. Init has to come first, since it would overwrite these writes.
    for (uint32_t i = 0; i < 99; ++i) Set(kGrid + 4 * i, 0);
    Set(kState, 4);
    Set(kCursorLevel, 255);
    for (uint32_t i = 0; i < 3; ++i) {
      Set(kRowDelays + 4 * i, 0);
      Set(kRowLevels + 4 * i, 255);
    }
    for (uint32_t i = 0; i < 3; ++i) Set(kSlides + 24 * i + 8, 0);
  }
  std::vector<uint32_t> Sounds() {
    std::vector<uint32_t> out;
    for (const auto& call : CallsOf(sym::PushSoundCommandB)) out.push_back(static_cast<uint32_t>(call.r[1]));
    return out;
  }
  std::vector<Draw> Draws() {
    std::vector<Draw> out;
    const auto calls = CallsOf(sym::DrawSpriteById);
    // items_ grows through the whole test, while ClearCalls empties only the recorded calls. The
    // calls still recorded therefore own the last items: with 30 items and 12 calls, the first
    // call's item is number 18.
    size_t item = items_.size() - calls.size();
    for (const auto& call : calls) {
      const uint32_t address = items_[item++];
      out.push_back({static_cast<uint32_t>(call.r[0]), static_cast<int32_t>(call.r[1]),
                     static_cast<int32_t>(call.r[2]), static_cast<uint32_t>(call.r[3]), Peek<uint32_t>(address),
                     Peek<uint32_t>(address + 48)});
    }
    return out;
  }
  std::vector<Draw> DrawsOf(uint32_t id) {
    std::vector<Draw> out;
    for (const Draw& d : Draws()) {
      if (d.id == id) out.push_back(d);
    }
    return out;
  }

  // The sprite effects in use, in the order the pool handed them out.
  std::vector<uint32_t> Effects() {
    std::vector<uint32_t> out;
    for (uint32_t k = 0; k < Build().sprite_effect_pool_size; ++k) {
      const uint32_t record = Addr(sym::SpriteEffectRecords) + sizeof(SpriteEffectRecord) * k;
      // A nonzero first word marks a record in use. The walk follows the slots, so effects[0] is
      // the lowest used slot.
      if (Peek<uint32_t>(record) != 0) out.push_back(record);
    }
    return out;
  }

  uint32_t node_ = 0, data_ = 0, owner_ = 0, lookup_ = 0;
  std::vector<uint32_t> items_;
};

TEST_F(SelectionFrameTest, SetUpLaysOutTheScreenAndInstallsItsRoutines) {
  // A cursor and a time-up flag left from an earlier run are planted first, so the zeros checked
  // below must come from the set-up itself.
  Set(kCursor, 2);
  SetWord(sym::DrumTimeUpFlag, 1);
  Init();
  EXPECT_EQ(Peek<uint32_t>(node_ + 12), Addr(sym::RunSelectionScreen));
  EXPECT_EQ(Peek<uint32_t>(node_ + 16), Addr(sym::ReleaseSelectionScreen));
  EXPECT_EQ(Peek<uint32_t>(node_ + 20), W());
  EXPECT_EQ(WordAt(sym::DrumTimeUpFlag), 0u);
  EXPECT_EQ(static_cast<uint32_t>(At(kOwner)), owner_);
  EXPECT_EQ(At(kCursor), 0);
  for (uint32_t i = 0; i < 99; ++i) ASSERT_EQ(At(kGrid + 4 * i), 255) << i;
  struct Field {
    uint32_t offset;
    int32_t value;
  };
  for (const Field& f : {Field{kSweepSpeed, 40}, Field{9064, 1}, Field{9060, 1}, Field{72, 2}, Field{68, 2},
                         Field{52, 60}, Field{kCountFrames, 60}, Field{kCountdown, 60}, Field{kParticipants, 1},
                         Field{104, 1}, Field{112, 0xE40000}, Field{32, 0x380000}, Field{kRowCount, 3},
                         Field{120, 4}, Field{124, 2}, Field{128, 4}, Field{kRowDelays + 4, 6},
                         Field{kRowDelays + 12, 18}, Field{kPanels + 40 + 16, 0xFF0040},
                         Field{kPanels + 80 + 28, 2}, Field{kPanels + 20, 64}}) {
    EXPECT_EQ(At(f.offset), f.value) << f.offset;
  }
  // Tile 1 lies along angle -80 as far as speeds 4..64 carry it (sum 544),
  // each slide 3 x (2 + 4 + ... + 128) x 4096 to the right.
  EXPECT_EQ(At(kTiles + 4), 1);
  // The table has 512 entries, so angle -80 reads entry 432. The other component reads a quarter
  // turn further on, at -80 + 128 = 48. With the identity table, these entries are the factors 432
  // and 48 in the next two checks.
  EXPECT_EQ(At(kTiles + 16), 64);
  EXPECT_EQ(At(kTiles + 24), 2 * 544 * 432);
  EXPECT_EQ(At(kTiles + 28), 2 * 544 * 48);
  EXPECT_EQ(At(kTiles + 40 * 9 + 20), 64);
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(At(kSlides + 24 * k), static_cast<int32_t>(1 + 4 * k));
    EXPECT_EQ(At(kSlides + 24 * k + 8), 128);
    // The sum 2 + 4 + ... + 128 is 4160, so each slide starts 3 x 4160 x 4096 = 780 units away.
    EXPECT_EQ(At(kSlides + 24 * k + 16), 3 * 4160 * 4096);
  }

  // Without its node the set-up installs nothing.
  const uint32_t node = node_;
  // The three words written by the first set-up are cleared, otherwise the old values would hide
  // whether the second set-up wrote to the node.
  for (uint32_t i = 12; i < 24; i += 4) Poke<uint32_t>(node + i, 0);
  node_ = 0;
  Init();
  for (uint32_t i = 12; i < 24; i += 4) EXPECT_EQ(Peek<uint32_t>(node + i), 0u);
}

TEST_F(SelectionFrameTest, StatesRunFromTheIntroToTheChoice) {
  Init();
  // An empty grid lets the first frame leave state 0. With cells still showing, the intro would
  // stay there.
  for (uint32_t i = 0; i < 99; ++i) Set(kGrid + 4 * i, 0);
  Set(kDisplay, 77);
  Frame();
  EXPECT_EQ(At(kState), 1);
  EXPECT_EQ(At(kDisplay), 0);
  EXPECT_EQ(At(kTimer), 8);
  Frame();
  EXPECT_EQ(At(kState), 2);
  EXPECT_EQ(At(kTimer), 32);
  int frames = 0;
  // The limit of 100 turns a state that never ends into a failed count instead of an endless loop.
  // The 32 frames match the timer read just before.
  while (At(kState) == 2 && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 32);
  EXPECT_EQ(At(kState), 3);
  EXPECT_NE(At(kPanels), 0);  // panel 0 slides in
  frames = 0;
  while (At(kState) == 3 && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 16);
  EXPECT_EQ(At(kCursorLevel), 255);
  EXPECT_EQ(At(64), 8);
  EXPECT_EQ(Peek<uint16_t>(Addr(sym::StageSequencerBlock) + 16), 0u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::StageSequencerBlock) + 32), 60u);
}

TEST_F(SelectionFrameTest, InputMovesTheCursorAndConfirms) {
  // One frame is run per case. The members up to the countdown are written beforehand and the rest
  // are expected afterwards; a direction of 0 means that it is not checked.
  struct Case {
    const char* name;
    int32_t cursor;
    uint32_t held, pressed;
    int32_t auto_moves, countdown;
    int32_t cursor_after, scrolling, repeat, state, direction;
    std::vector<uint32_t> sounds;
  };
  // Held bit 1 moves back with direction 1, held bit 2 moves on with direction -1, and bit 1 wins
  // when both are held. At either end the direction is still set, but there is no scroll, repeat
  // or sound. An automatic move goes back even though bit 2 is held. Sound 65 goes with a move and
  // 66 with a confirm.
  const std::vector<Case> cases = {
      {"past the first row", 0, 1, 0, 0, 60, 0, 0, 0, 4, 1, {}},
      {"past the last row", 2, 2, 0, 0, 60, 2, 0, 0, 4, -1, {}},
      {"to the next row", 0, 2, 0, 0, 60, 1, 1, 4, 4, -1, {65}},
      {"both bits move back", 2, 3, 0, 0, 60, 1, 1, 4, 4, 1, {65}},
      {"a confirm in the frame of a move", 1, 2, 0x10, 0, 60, 2, 1, 4, 7, -1, {65, 66}},
      {"automatic move ignores confirms", 2, 2, 0x70, 1, 60, 1, 1, 4, 4, 1, {65}},
      {"the countdown's end confirms", 1, 0, 0, 0, 0, 1, 0, 0, 7, 0, {66}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case starts from a fresh set-up, and the calls are cleared after it, so Sounds() holds
    // this one frame's sounds.
    ReadyToChoose();
    ClearCalls();
    Set(kCursor, k.cursor);
    Set(kAutoMoves, k.auto_moves);
    Set(kCountdown, k.countdown);
    Pad(0, k.held, k.pressed);
    Frame();
    EXPECT_EQ(At(kCursor), k.cursor_after);
    EXPECT_EQ(At(kScrolling), k.scrolling);
    EXPECT_EQ(At(kRepeat), k.repeat);
    EXPECT_EQ(At(kState), k.state);
    if (k.direction != 0) {
      EXPECT_EQ(At(kDirection), k.direction);
    }
    EXPECT_EQ(Sounds(), k.sounds);
  }
}

TEST_F(SelectionFrameTest, TheSecondPlayerTakesControlAndJoinsOnce) {
  ReadyToChoose();
  // The countdown starts below 60 and the time-up flag is raised, so both resets caused by the
  // join can be seen. The second pad's press in the same frame also makes player 1 the one in
  // control and the confirming block.
  Set(kCountdown, 30);
  SetWord(sym::DrumTimeUpFlag, 1);
  Join(1, true);
  Pad(1, 0, 0x20);
  Frame();
  EXPECT_EQ(At(kParticipants), 2);
  EXPECT_EQ(At(kCountdown), 60);
  EXPECT_EQ(WordAt(sym::DrumTimeUpFlag), 0u);
  EXPECT_EQ(At(kControl), 1);
  EXPECT_EQ(static_cast<uint32_t>(At(kConfirming)), Player(1));
  // It never goes back to one.
  Join(1, false);
  Frame();
  EXPECT_EQ(At(kParticipants), 2);
}

TEST_F(SelectionFrameTest, TheCommitHandsOnTheRowAndCount) {
  ReadyToChoose();
  Set(kState, 7);
  Set(kCursor, 2);
  Set(kParticipants, 2);
  Set(kCountdown, 12);
  // A commit waits in state 7 as long as a scroll is running. The first frame must leave the state
  // alone, and the second, with the scroll cleared, goes through.
  Set(kScrolling, 1);
  Frame();
  EXPECT_EQ(At(kState), 7);  // waits for the scroll
  Set(kScrolling, 0);
  SetWord(sym::DrumTimeUpFlag, 1);
  Frame();
  EXPECT_EQ(At(kState), 8);
  EXPECT_EQ(Peek<uint32_t>(owner_ + 72), 2u);
  EXPECT_EQ(Peek<uint32_t>(data_ + 84), 2u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::ModuleStatusBytes) + 9), 2u);
  EXPECT_EQ(WordAt(sym::DrumTimeUpFlag), 0u);
  EXPECT_EQ(At(kCountdown), 60);
  // Both flashes start at full and fall by 8 in the same frame.
  EXPECT_EQ(At(kFlashes + 8), 247);
  EXPECT_EQ(At(kCursorFlash), 247);
  Frame();
  EXPECT_EQ(At(kState), 9);
  EXPECT_EQ(At(kTimer), 31);
}

TEST_F(SelectionFrameTest, SubEventsCommitOrGiveTheCursorBack) {
  struct Case {
    uint32_t state, result;
    int32_t state_after, auto_moves;
  };
  // State 5 keeps its event key in the first work word and state 6 in the next, hence the index
  // state - 5. While the look-up finds the event, the state waits. Once it is gone, result 0
  // returns to the choice with 2 or 3 automatic moves, and result 1 goes on to state 8. Key and
  // result are cleared either way.
  for (const Case& k : {Case{5, 0, 4, 2}, Case{6, 0, 4, 3}, Case{5, 1, 8, 0}}) {
    SCOPED_TRACE(k.state);
    ReadyToChoose();
    Set(kState, static_cast<int32_t>(k.state));
    Set(kSubA + 4 * (k.state - 5), 0x99);
    Set(kResult, static_cast<int32_t>(k.result));
    lookup_ = 1;
    Frame();
    EXPECT_EQ(At(kState), static_cast<int32_t>(k.state));
    lookup_ = 0;
    Frame();
    EXPECT_EQ(At(kState), k.state_after);
    EXPECT_EQ(At(kAutoMoves), k.auto_moves);
    EXPECT_EQ(At(kSubA + 4 * (k.state - 5)), 0);
    EXPECT_EQ(At(kResult), 0);
  }
}

TEST_F(SelectionFrameTest, SlideOutMovesTheRowsAndEndsTheNode) {
  ReadyToChoose();
  Set(kState, 10);
  Set(kCursor, 1);
  Frame();
  EXPECT_EQ(At(kSlideStep), 64);
  EXPECT_EQ(At(kSlideTime), 4);
  EXPECT_EQ(At(kFrameXY + 4), 0);
  // Row 1 is the chosen row and moves in x: -64 x 4096 + 524288 / 10 = -262144 + 52428 = -209716.
  // The rows before and after it move in y by the same amount, 157286, with opposite signs.
  EXPECT_EQ(At(kRowXY + 8), -64 * 4096 + (4 << 17) / 10);
  EXPECT_EQ(At(kRowXY + 4), ((8 + 4) << 17) / 10);
  EXPECT_EQ(At(kRowXY + 20), (-12 * (1 << 17)) / 10);
  EXPECT_EQ(WordAt(sym::LeadInDoneFlags, 1), 1u);
  Frame();
  EXPECT_EQ(At(kSlideStep), 62);
  // The frame uses the slide time as it stood before this step: 0 in the first frame, 4 in the
  // second, which gives 1048576 / 10 = 104857 after truncation. The bar moves by the same distance
  // the other way.
  EXPECT_EQ(At(kFrameXY + 4), (4 << 18) / 10);
  EXPECT_EQ(At(kBarXY + 4), -((4 << 18) / 10));
  int frames = 0;
  while (At(kState) == 10 && frames < 200) {
    Frame();
    ++frames;
  }
  ASSERT_EQ(At(kState), 11);
  EXPECT_GT(At(kRowXY + 8), 272 * kUnit);
  EXPECT_EQ(At(kTimer), 32);
  // The timer of 32 has to run out first, and the node is ended in the frame after that, the 33rd.
  // Clearing the calls in between makes both the single call and the empty draw list belong to
  // that last frame.
  for (int i = 0; i < 32; ++i) Frame();
  EXPECT_TRUE(CallsOf(sym::CallTableEntryRoutine).empty());
  ClearCalls();
  Frame();
  ASSERT_EQ(CallsOf(sym::CallTableEntryRoutine).size(), 1u);
  EXPECT_EQ(CallsOf(sym::CallTableEntryRoutine)[0].r[0], kKey);
  EXPECT_EQ(At(kDisplay), 255);
  EXPECT_TRUE(Draws().empty());  // the node's last frame draws nothing
}

TEST_F(SelectionFrameTest, CursorFrameAndRowsDraw) {
  ReadyToChoose();
  Set(kState, 4);
  Set(kCursorLevel, 128);
  Set(kCursorFlash, 0);
  Set(kGlow, 124);
  Set(kHighlights, 0);
  Set(kFrameXY, 2 * kUnit);
  Set(kFrameXY + 4, 3 * kUnit);
  Frame();
  // The glow phase moves on by 4 before it is drawn: 64 + 3 x 128 x 256 / 65536.
  const int32_t x = 120 * kUnit, y = 0xE40000;
  // Order matters here: four shadows come first on layer 240, closing in on the cursor by one unit
  // each while their level rises by 8, then three sprites on layer 241. The last one shows the
  // glow: 64 + 98304 / 65536 is 65.5, cut to 65.
  const std::vector<Draw> cursor = {
      {5733, x + 8 * kUnit, y - 12 * kUnit, 240, kBlendB | 32 << 8, 0},
      {5733, x + 7 * kUnit, y - 11 * kUnit, 240, kBlendB | 40 << 8, 0},
      {5733, x + 6 * kUnit, y - 10 * kUnit, 240, kBlendB | 48 << 8, 0},
      {5733, x + 5 * kUnit, y - 9 * kUnit, 240, kBlendB | 56 << 8, 0},
      {5732, x, y, 241, kBlendA | 128 << 8, 0},
      {5733, x, y - 4 * kUnit, 241, kBlendB | 128 << 8, 0},
      {5733, x, y - 4 * kUnit, 241, kBlendA | 65 << 8, 0},
  };
  std::vector<Draw> drawn = Draws();
  // This has to stop the test when it fails, because the iterator ranges below reach up to 13
  // draws into the list.
  ASSERT_GE(drawn.size(), cursor.size() + 6);
  EXPECT_EQ(std::vector<Draw>(drawn.begin(), drawn.begin() + 7), cursor);
  const std::vector<Draw> frame = {
      {5707, 110 * kUnit, 277 * kUnit, 236, kBlendB | 64 << 8, 0},
      {5707, 109 * kUnit, 278 * kUnit, 236, kBlendB | 72 << 8, 0},
      {5707, 108 * kUnit, 279 * kUnit, 236, kBlendB | 80 << 8, 0},
      {5707, 107 * kUnit, 280 * kUnit, 236, kBlendB | 88 << 8, 0},
      {5707, 98 * kUnit, 289 * kUnit, 241, 0, 0},
      {5725, 100 * kUnit, (9 * kUnit) / 2 + 290 * kUnit, 241, 0, 0},
  };
  EXPECT_EQ(std::vector<Draw>(drawn.begin() + 7, drawn.begin() + 13), frame);
  // Every shown row draws its shadowed label; only the cursor row, whose
  // highlight rose to 8, its highlights and the bar.
  for (uint32_t id : {6000u, 6010u, 6020u}) EXPECT_EQ(DrawsOf(id).size(), 5u) << id;
  EXPECT_EQ(DrawsOf(6005).size(), 1u);
  EXPECT_EQ(DrawsOf(5723).size(), 1u);
  EXPECT_TRUE(DrawsOf(6015).empty());
  // The tally counts the draws that were given a header. The plain sprites with header 0, such as
  // the frame itself, are left out on both sides of the comparison.
  EXPECT_EQ(static_cast<uint32_t>(std::count_if(drawn.begin(), drawn.end(), [](const Draw& d) { return d.header != 0; })),
            WordAt(sym::FrameTallies, kBlendCount));
}

// The arrows of the cursor row: spreading while its highlight rises, then
// closing once with the arrow level.
TEST_F(SelectionFrameTest, ArrowsSpreadThenClose) {
  // The highlight rises by 8 before the arrows are drawn. From 40 it reaches 48, and the three
  // arrows spread at half of that, level 24. From 247 it reaches 255, and the arrow level takes
  // over: 63 falls to 61, with all three arrows at one place. With the arrow level at 0, a single
  // arrow remains at full level.
  struct Case {
    int32_t highlight, arrow;
    std::vector<int32_t> xs;
    uint32_t level;
    int32_t arrow_after;
  };
  // off[4].x is 5; the bar stands at 0; the highlight has risen by 8.
  const std::vector<Case> cases = {
      {40, 0, {5 + 90 - 124, 5 - 90 + 356, 5 + 116}, 24, 63},
      {247, 63, {5 + 116, 5 + 116, 5 + 116}, 61, 61},
      {247, 0, {5 + 116}, 255, 0},
  };
  for (const Case& k : cases) {
    ReadyToChoose();
    ClearCalls();
    Set(kHighlights, k.highlight);
    Set(kArrow, k.arrow);
    Frame();
    std::vector<int32_t> xs;
    const auto arrows = DrawsOf(6004);
    for (const Draw& d : arrows) xs.push_back(d.x / kUnit);
    EXPECT_EQ(xs, k.xs) << k.highlight;
    if (!arrows.empty()) {
      EXPECT_EQ((arrows[0].header >> 8) & 0xFF, k.level);
    }
    EXPECT_EQ(At(kArrow), k.arrow_after);
  }
}

TEST_F(SelectionFrameTest, AScrollLeavesRipplesAndEndsWithBursts) {
  ReadyToChoose();
  Set(kCursor, 1);
  Set(kScrolling, 1);
  Set(kDirection, -1);
  // The phase grows by 16 a frame, so 96 gives one frame of scrolling at 112 and ends the scroll
  // at 128 in the next. At 112 the identity table makes the offset -56 x 112 x 16 = -100352.
  Set(kScrollPhase, 96);
  Frame();
  EXPECT_EQ(At(kScrollPhase), 112);
  EXPECT_EQ(At(kScrollOffset), static_cast<int32_t>(static_cast<uint32_t>(-56 * 112) << 4));
  EXPECT_EQ(At(132), 255 - 32);  // the ripple, drawn in its first frame
  Frame();
  EXPECT_EQ(At(kScrolling), 0);
  EXPECT_EQ(At(kScrollOffset), 0);
  // The list now rests one row spacing further on: cursor row 1 times 56 units, with a negative
  // sign.
  EXPECT_EQ(At(kListOffset), -0x380000);
  EXPECT_EQ(At(132 + 16), 255 - 32);  // the last frame's ripple
  EXPECT_EQ(At(kPulse), 4);           // reset, then moved on by the highlighted row
  // Eight speed-64 glows at the list's new place (the rows' bursts come
  // before them in the pool).
  int glows = 0;
  for (uint32_t i = 0; i < 32; ++i) {
    const uint32_t r = kBursts + 32 * i;
    // Bursts of the rows share this pool, so the glows are picked out by three words: in use, a
    // zero at +4 and a speed of 64 at +12.
    if (At(r) == 0 || At(r + 4) != 0 || At(r + 12) != 64) continue;
    ++glows;
    if (At(r + 28) > 0) {
      EXPECT_EQ(At(r + 24), 0xE40000 - 0x380000);  // not started yet
    }
  }
  EXPECT_EQ(glows, 8);
}

TEST_F(SelectionFrameTest, IntroSweepsSparksAndDissolves) {
  Init();
  // A fixed seed makes the random choices of the spawns the same in every run.
  SetWord(sym::RandomSeed, 12345);
  // A sweep value n acts on cell n - 1 of its line: 11 in column 0 reaches row 10, and 3 in row 5
  // reaches column 2. After the step the column sweep has no row left and becomes -1, while the
  // row sweep goes on to 4.
  Set(kColumnSweep, 11);    // column 0 at its last row
  Set(kGrid + 4 * 90, 40);  // cell (10, 0)
  Set(kRowSweep + 4 * 5, 3);
  Set(kGrid + 4 * (5 * 9 + 2), 48);  // cell (5, 2)
  // All four mode words get the same value, so the check on the effects holds whichever of them an
  // effect picks.
  SetWord(sym::SpriteEffectModeWords, 0x1234, 0);
  SetWord(sym::SpriteEffectModeWords, 0x1234, 1);
  SetWord(sym::SpriteEffectModeWords, 0x1234, 2);
  SetWord(sym::SpriteEffectModeWords, 0x1234, 3);
  Frame();
  EXPECT_EQ(At(kSweepSpeed), 43);
  EXPECT_EQ(At(kSweepX), 43 * 2440);
  EXPECT_EQ(At(kSweepY), 43 * 3289);
  EXPECT_EQ(At(kSweepFrame), 0);  // its timer runs out in the next frame
  EXPECT_EQ(At(kGrid + 4 * 90), 0);
  EXPECT_EQ(At(kColumnSweep), -1);
  EXPECT_EQ(At(kGrid + 4 * 47), 0);
  EXPECT_EQ(At(kRowSweep + 4 * 5), 4);
  // The sweep's own spark and the two of each dissolved cell.
  int sparks = 0;
  for (uint32_t i = 0; i < 128; ++i) sparks += At(kSparks + 32 * i) != 0;
  EXPECT_EQ(sparks, 1 + 4);
  // The sweep sprite first, then the grid's cells.
  const std::vector<Draw> drawn = Draws();
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn[0], (Draw{1815, 43 * 2440 - 0x262000, 43 * 3289 - 0x336400, 252, 0x0221C000, 0x70BF70}));
  // Cells and sparks share one sprite id, so the count is the 99 grid cells plus the 5 sparks
  // counted above.
  EXPECT_EQ(DrawsOf(419).size(), 99u + 5u);  // the cells, drawn before they dissolve, and the sparks
  // Three sprite effects, the first sent along its angle at speed 18; each
  // green with its mode word.
  const std::vector<uint32_t> effects = Effects();
  ASSERT_EQ(effects.size(), 3u);
  for (uint32_t e : effects) {
    EXPECT_EQ(Peek<uint32_t>(e + 80), 0x00FF00u);
    EXPECT_EQ(Peek<uint32_t>(e + 52), 0x1234u);
    EXPECT_EQ(Peek<int32_t>(e + 36), e == effects[0] ? 18 : 0);
  }
  EXPECT_EQ(WordAt(sym::CreationWords, 4), 21u);
  EXPECT_EQ(WordAt(sym::CreationWords, 3), 252u);
  EXPECT_EQ(WordAt(sym::CreationWords, 5), 0u);

  // A full sprite effect pool: nothing is coloured, and the intro goes on.
  SetWord(sym::SpriteEffectCount, Build().sprite_effect_pool_size);
  Frame();
  EXPECT_EQ(At(kState), 0);
}

TEST_F(SelectionFrameTest, TheCountdownRunsOutOnce) {
  struct Case {
    uint32_t enabled, count, guard;
    size_t signals;
    uint32_t pending;
  };
  // The signal needs the event enabled, a count of 40 and key word 78 at 0. With that word set,
  // word 79 is raised instead of signalling. At count 39, or with the event disabled, neither
  // happens, yet the countdown still ends and the time-up flag still rises.
  for (const Case& k : {Case{1, 40, 0, 1, 0}, Case{1, 40, 1, 0, 1}, Case{1, 39, 0, 0, 0}, Case{0, 40, 0, 0, 0}}) {
    SCOPED_TRACE(k.count);
    Init();
    ClearCalls();
    SetWord(sym::OneShotEnabled, k.enabled);
    SetWord(sym::OneShotCount, k.count);
    SetWord(sym::OneShotKeys, k.guard, 78);
    SetWord(sym::OneShotKeys, 0, 79);
    // One second and no frames left: the next frame takes the countdown to 0.
    Set(kCountdown, 1);
    Set(kCountFrames, 0);
    Frame();
    EXPECT_EQ(At(kCountdown), 0);
    EXPECT_EQ(WordAt(sym::DrumTimeUpFlag), 1u);
    EXPECT_EQ(CallsOf(sym::SignalOneShotEvent).size(), k.signals);
    if (k.signals) {
      EXPECT_EQ(CallsOf(sym::SignalOneShotEvent)[0].r[0], 39u);
    }
    EXPECT_EQ(WordAt(sym::OneShotKeys, 79), k.pending);
    // A further frame with the countdown already at 0 must not add a second signal.
    Frame();
    EXPECT_EQ(CallsOf(sym::SignalOneShotEvent).size(), k.signals);
  }
}

class SelectionBuildTest : public SelectionFrameTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SelectionBuildTest() : SelectionFrameTest(*GetParam()) {}
};

struct BuildRow {
  bool time_up_event, own_commit, two_rows, sub_event;
  uint32_t sweep, glow, frame;
  int32_t bounce;  // the cursor's bounce after one frame of three rows
};

// Builds are told apart by the address of their descriptor, so the parameter must point at the
// shared objects themselves and not at copies. A build that is not named falls through to the last
// row; one added later gets those values until it has a branch of its own.
BuildRow RowOf(const BuildDescriptor* build) {
  if (build == &kSelaRuzareraBuild) return {true, false, false, false, 1815, 5733, 5707, 6};
  if (build == &kSelaNormalBuild) return {false, true, false, false, 1815, 5733, 5707, 96};
  if (build == &kAmbrelRuzareraBuild || build == &kAmbrelNormalBuild) {
    return {false, false, false, false, 1831, 5749, 5723, 6};
  }
  if (build == &kVostikRuzareraBuild || build == &kVostikNormalBuild) {
    return {false, false, true, true, 1815, 5731, 5705, 6};
  }
  return {true, false, false, true, 1815, 5733, 5707, 6};  // the tamo modules
}

TEST_P(SelectionBuildTest, EachLibraryRegistersItsVersionAndDrawsItsSprites) {
  const BuildRow row = RowOf(GetParam());
  EXPECT_NE(ThisImage().RoutineOf(sym::InitSelectionScreen), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::RunSelectionScreen), nullptr);
  // This puts every build on the three-row layout, so that one set of expectations fits them all.
  // The set-up reads the word, so it has to be written before Init.
  SetWord(sym::SelectionThreeRowsWord, 1);

  Init();
  SetWord(sym::OneShotEnabled, 1);
  SetWord(sym::OneShotCount, 40);
  Set(kCountdown, 1);
  Set(kCountFrames, 0);
  Frame();
  EXPECT_EQ(CallsOf(sym::SignalOneShotEvent).size(), row.time_up_event ? 1u : 0u);
  EXPECT_EQ(Draws().at(0).id, row.sweep);

  ReadyToChoose();
  ClearCalls();
  Frame();
  EXPECT_FALSE(DrawsOf(row.glow).empty());
  // Five draws are the four faded copies and the frame itself, as listed in the cursor test.
  EXPECT_EQ(DrawsOf(row.frame).size(), 5u);
}

// The third row's commit: at once in the common screen; in the tamo
// modules through a sub-event, or, once the countdown has run out, back to
// the choice with two moves to the previous row.
TEST_P(SelectionBuildTest, TheThirdRowStartsASubEventWhereTheLibraryHasOne) {
  const bool sub_event = RowOf(GetParam()).sub_event;
  SetWord(sym::SelectionThreeRowsWord, 1);
  // A commit runs the library's own commit routine, which is not described.
  if (RowOf(GetParam()).own_commit) ExpectKnownUnreached(sym::SelectionOwnCommit);
  // The double's result is what the screen must keep as the event's key, so 0x77 in the first work
  // word shows that the returned value was stored.
  RegisterRoutine(ThisImage(), sym::SetEventEntry, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0x77; });
  struct Case {
    int32_t cursor;
    uint32_t time_up;
    int32_t state, auto_moves;
    uint32_t key;
  };
  // With a sub-event, row 2 goes to state 5 and keeps the key; after time-up it returns to state 4
  // with two moves and no event started. Row 1 commits directly to state 8. Without one, row 2
  // commits whether or not the time is up.
  const std::vector<Case> cases =
      sub_event ? std::vector<Case>{{2, 0, 5, 0, 0x77}, {2, 1, 4, 2, 0}, {1, 0, 8, 0, 0}}
                : std::vector<Case>{{2, 0, 8, 0, 0}, {2, 1, 8, 0, 0}};
  for (const Case& k : cases) {
    // The trace number joins both inputs: 21 is row 2 with the time up, 10 is row 1 without.
    SCOPED_TRACE(k.cursor * 10 + static_cast<int32_t>(k.time_up));
    ReadyToChoose();
    ClearCalls();
    Set(kState, 7);
    Set(kCursor, k.cursor);
    SetWord(sym::DrumTimeUpFlag, k.time_up);
    Frame();
    EXPECT_EQ(At(kState), k.state);
    EXPECT_EQ(At(kAutoMoves), k.auto_moves);
    EXPECT_EQ(static_cast<uint32_t>(At(kSubA)), k.key);
    const auto starts = CallsOf(sym::SetEventEntry);
    ASSERT_EQ(starts.size(), k.key != 0 ? 1u : 0u);
    if (k.key == 0) continue;
    EXPECT_EQ(starts[0].r[0], Addr(sym::SelectionRowEvent));
    EXPECT_EQ(starts[0].r[1], 50u);
    // The event is handed the address of the confirming player's word, and the owner stands in the
    // word right after it, so the two must stay next to each other in the work area.
    EXPECT_EQ(starts[0].r[2], W() + kConfirming);
    EXPECT_EQ(static_cast<uint32_t>(At(3428)), owner_);
    EXPECT_EQ(Peek<uint32_t>(data_ + 84), 0u);  // nothing committed yet
  }
}

// The vostik modules lay out two rows until their module word asks for
// three; the others always lay out three.
TEST_P(SelectionBuildTest, TheLayoutHasTwoRowsWhereTheModuleWordAsksForNone) {
  const bool two_rows = RowOf(GetParam()).two_rows;
  struct Layout {
    int32_t layout_a, base_y, spacing, rows, second_delay;
  };
  // In units, three rows start at 228 and stand 56 apart, and two rows start at 200 and stand 64
  // apart. The delay of the second row is 6 frames or 8.
  const Layout three{1, 0xE40000, 0x380000, 3, 6}, two{0, 0xC80000, 0x400000, 2, 8};
  for (uint32_t word : {0u, 1u}) {
    SCOPED_TRACE(word);
    SetWord(sym::SelectionThreeRowsWord, word);
    Init();
    const Layout& want = two_rows && word == 0 ? two : three;
    EXPECT_EQ(At(104), want.layout_a);
    EXPECT_EQ(At(112), want.base_y);
    EXPECT_EQ(At(32), want.spacing);
    EXPECT_EQ(At(kRowCount), want.rows);
    EXPECT_EQ(At(kRowDelays + 4), want.second_delay);
  }
}

// The first character's normal module hands the commit to its own routine
// with player 0's block and clears the time-up flag that routine may raise;
// its cursor also bounces 16 times as fast.
TEST_P(SelectionBuildTest, TheCommitAndTheBounceFollowTheLibrary) {
  const BuildRow row = RowOf(GetParam());
  SetWord(sym::SelectionThreeRowsWord, 1);
  // The double raises the flag during the call, so the 0 expected at the end shows that the screen
  // clears it after its own routine has returned, not before.
  RegisterRoutine(ThisImage(), sym::SelectionOwnCommit,
                  [this](PPCContext&, uint8_t*) { SetWord(sym::DrumTimeUpFlag, 1); });
  // The library's own commit routine is not described.
  if (row.own_commit) ExpectKnownUnreached(sym::SelectionOwnCommit);
  ReadyToChoose();
  ClearCalls();
  Set(kState, 7);
  Set(kCursor, 1);
  Frame();
  EXPECT_EQ(At(kState), 8);
  EXPECT_EQ(Peek<uint32_t>(data_ + 84), 1u);
  const auto calls = CallsOf(sym::SelectionOwnCommit);
  ASSERT_EQ(calls.size(), row.own_commit ? 1u : 0u);
  if (row.own_commit) {
    EXPECT_EQ(calls[0].r[0], Player(0));
  }
  EXPECT_EQ(WordAt(sym::DrumTimeUpFlag), 0u);

  ReadyToChoose();
  Set(kBounce, 0);
  Frame();
  EXPECT_EQ(At(kBounce), row.bounce);
  Frame();
  // The second frame adds the same step and stops at 128: 6 becomes 12, while 96 would become 192
  // and is held at the limit.
  EXPECT_EQ(At(kBounce), std::min(2 * row.bounce, 128));
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, SelectionBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
