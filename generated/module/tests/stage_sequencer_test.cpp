#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kKey = 31;
constexpr uint32_t kFirstKey = 501, kDrumKey = 502, kPlayerKey = 503;
constexpr uint32_t kPixel = 0x10000;

// Block offsets.
constexpr uint32_t kState = 4, kCountdown = 6, kFade = 16, kColour = 20, kSegment = 28, kCounter = 32;
constexpr uint32_t kScroll = 280, kKeys = 540, kCoverShown = 552, kAlpha = 556, kStartMode = 560;
// Game record offsets of the base build.
constexpr uint32_t kCurrentPlayer = 68, kSegmentSelector = 92, kWord140 = 140, kStarted = 308;
constexpr uint32_t kSoundHold = 316, kWord320 = 320, kByte371 = 371;
constexpr uint32_t kLatePhases = 1896;

// A frame of the sequencer as the test sees it.
struct SequencerFrame {
  uint16_t state;
  int16_t countdown;
  int32_t alpha;
  int16_t fade;
  bool operator==(const SequencerFrame&) const = default;
};

// The callback list with the sequencer's node second, a drawing double whose
// entries hold the position they were drawn at, and doubles at the event
// starts (keys 501, 502, 503 in turn), the stage table loads (100 + table)
// and the other neighbours.
class StageSequencerTest : public ModuleTest {
 protected:
  explicit StageSequencerTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    const ListedNodes nodes = ListEventNodes(kKey, 4);
    node_ = nodes.node;
    other_node_ = nodes.other;
    game_ = Alloc(4096);
    pool_ = Alloc(52 * 200);
    for (uint32_t i = 0; i < 16; ++i) SetWord(sym::StagePairTable, 0x100 + i, i);
    for (uint32_t i = 0; i < 4; ++i) SetWord(sym::SideRecordPairs, 0x200 + i, i);
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t entry = pool_ + 52 * static_cast<uint32_t>(drawn_.size() % 200);
      Poke<uint32_t>(entry, 0x11000000);
      Poke<uint32_t>(entry + 4, 0x777);
      Poke<uint32_t>(entry + 8, 0x777);
      Poke<uint32_t>(entry + 12, static_cast<uint32_t>(ctx.r4));
      Poke<uint32_t>(entry + 16, static_cast<uint32_t>(ctx.r5));
      drawn_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                        static_cast<uint32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6), entry});
      ctx.r3 = entry;
    });
    RegisterRoutine(ThisImage(), sym::SetEventEntry, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = kFirstKey + started_++;
    });
    RegisterRoutine(ThisImage(), sym::LoadStageTable,
                    [](PPCContext& ctx, uint8_t*) { ctx.r3 = 100 + ctx.r3; });
    for (CodeSymbol symbol : {sym::EndFrameCallback, sym::HostChannelDispatch, sym::DispatchStagePhase,
                              sym::DispatchStagePhaseB, sym::ReleaseStageTableSet,
                              sym::StartStageSegment, sym::ApplyRequestWord}) {
      RegisterRoutine(ThisImage(), symbol);
    }
  }

  uint32_t B() { return Addr(sym::StageSequencerBlock); }
  uint32_t GameLate(uint32_t offset) { return game_ + offset - Build().late_words_shift; }
  void Init(uint32_t start_mode) {
    GameBlock(game_).play_kind() = start_mode;
    Poke<uint32_t>(game_ + kSegmentSelector, 3);
    Call(sym::StageSequencerInit, kKey, game_);
  }
  SequencerFrame Frame() {
    drawn_.clear();
    Call(sym::StageSequencerFrame, kKey);
    return State();
  }
  SequencerFrame State() {
    return {Peek<uint16_t>(B() + kState), static_cast<int16_t>(Peek<uint16_t>(B() + kCountdown)),
            Peek<int32_t>(B() + kAlpha), static_cast<int16_t>(Peek<uint16_t>(B() + kFade))};
  }
  std::vector<uint32_t> Args(CodeSymbol symbol, size_t index) {
    std::vector<uint32_t> out;
    for (const auto& call : CallsOf(symbol)) out.push_back(static_cast<uint32_t>(call.r[index]));
    return out;
  }
  bool EndedSelf() {
    for (const auto& call : CallsOf(sym::EndFrameCallback)) {
      if (call.r[0] == kKey) return true;
    }
    return false;
  }
  // Runs frames until the sequencer ends itself, raising each screen's
  // finished word `wait` frames after that screen was started. Returns the
  // frame state after each frame.
  std::vector<SequencerFrame> RunLeadIn(int wait) {
    std::vector<SequencerFrame> frames;
    std::map<size_t, int> started_at;
    for (int frame = 1; frame <= 400 && !EndedSelf(); ++frame) {
      const size_t starts = static_cast<size_t>(started_);
      frames.push_back(Frame());
      if (static_cast<size_t>(started_) != starts) started_at[static_cast<size_t>(started_)] = frame;
      for (const auto& [count, at] : started_at) {
        if (frame == at + wait) {
          // Sub-process 1, the drum choice and the player choice.
          const uint32_t flag = count == 1 ? 1 : count == 2 ? 0 : 2;
          SetWord(sym::LeadInDoneFlags, 1, flag);
        }
      }
    }
    return frames;
  }

  struct Drawn {
    uint32_t id, x, y, layer, entry;
  };
  uint32_t node_ = 0, other_node_ = 0, game_ = 0, pool_ = 0;
  uint32_t started_ = 0;
  std::vector<Drawn> drawn_;
};

TEST_F(StageSequencerTest, InitFillsTheBlockAndHooksTheEntry) {
  struct Case {
    uint32_t start_mode, sound_hold;
    uint16_t state;
    int16_t fade;
    uint32_t setting;  // the stage pair table entry in force
    size_t sounds, lead_in_loads, phase_starts;
  };
  for (const Case& k : {Case{0, 0, 0, 255, 4, 1, 1, 0}, Case{0, 5, 0, 255, 4, 0, 1, 0},
                        Case{1, 0, 11, 0, 7, 1, 0, 1}, Case{2, 0, 11, 0, 7, 1, 0, 1}}) {
    SCOPED_TRACE(k.start_mode);
    ClearCalls();
    for (uint32_t i = 0; i < 141; ++i) Poke<uint32_t>(B() + 4 * i, 0xAAAAAAAA);
    Poke<uint32_t>(node_ + 12, 0x1234);
    Poke<uint32_t>(GameLate(kSoundHold), k.sound_hold);
    Poke<uint32_t>(GameLate(kStarted), 0);
    Poke<uint32_t>(GameLate(kLatePhases), 1);
    SetWord(sym::SideFlashLevel, 9);
    Init(k.start_mode);
    EXPECT_EQ(Peek<uint32_t>(B()), game_);
    EXPECT_EQ(State(), (SequencerFrame{k.state, 16, 0, k.fade}));
    EXPECT_EQ(Peek<uint32_t>(B() + kSegment), 3u);
    EXPECT_EQ(Peek<uint32_t>(B() + kCounter), 60u);
    EXPECT_EQ(Peek<uint32_t>(B() + kColour), 0x00FFFFFFu);
    EXPECT_EQ(Peek<uint32_t>(B() + kStartMode), k.start_mode);
    EXPECT_EQ(Peek<uint16_t>(B() + 284), 30u);
    EXPECT_EQ(Peek<uint16_t>(B() + 288), 30u);
    EXPECT_EQ(Peek<uint32_t>(B() + 292), 0x00D98000u);
    EXPECT_EQ(Peek<uint32_t>(B() + kKeys), 0u);
    EXPECT_EQ(WordAt(sym::SideFlashLevel), 0u);
    // The side records: sides 0 and 1 with their pairs of the side table.
    const std::vector<uint32_t> side0 = {0xFFC00000, 0x201, 0x200, 0x201};
    const std::vector<uint32_t> side1 = {0x01300000, 0x201, 0x202, 0x203};
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(Peek<uint32_t>(B() + 92 + 4 * i), side0[i]) << i;
      EXPECT_EQ(Peek<uint32_t>(B() + 184 + 4 * i), side1[i]) << i;
    }
    EXPECT_EQ(Peek<uint16_t>(B() + 92 + 22), 0u);
    EXPECT_EQ(Peek<uint16_t>(B() + 184 + 24), 1u);
    EXPECT_EQ(Peek<uint16_t>(B() + 92 + 34), 384u);
    EXPECT_EQ(Peek<uint16_t>(B() + 184 + 34), 128u);
    EXPECT_EQ(Peek<uint16_t>(B() + 184 + 50), 255u);
    EXPECT_EQ(Peek<uint32_t>(B() + 184 + 60), 0xFFC00000u);
    EXPECT_EQ(Peek<uint32_t>(B() + 184 + 16), 0u);
    // The entry: block as argument, the sequencer's frame and removal routines.
    EXPECT_EQ(Peek<uint32_t>(node_ + 28), B());
    EXPECT_EQ(Peek<uint32_t>(node_ + 12), Addr(sym::StageSequencerFrame));
    EXPECT_EQ(Peek<uint32_t>(node_ + 16), Addr(sym::StageSequencerRemove));
    EXPECT_EQ(Peek<uint32_t>(node_ + 20), B());
    EXPECT_EQ(Peek<uint32_t>(other_node_ + 12), 0u);
    EXPECT_EQ(WordAt(sym::CurrentStagePair), 0x100u + 2 * k.setting);
    EXPECT_EQ(WordAt(sym::CurrentStagePair, 1), 0x101u + 2 * k.setting);
    // The start sound, only while the sound hold is clear.
    ASSERT_EQ(CallsOf(sym::HostChannelDispatch).size(), k.sounds);
    if (k.sounds != 0) {
      EXPECT_EQ(Args(sym::HostChannelDispatch, 2), (std::vector<uint32_t>{32}));
      EXPECT_EQ(WordAt(sym::HostChannelRequests), 1u);
    }
    EXPECT_EQ(CallsOf(sym::LoadStageTable).size(), k.lead_in_loads);
    if (k.lead_in_loads != 0) {
      EXPECT_EQ(Args(sym::LoadStageTable, 0), (std::vector<uint32_t>{2}));
    }
    EXPECT_EQ(CallsOf(sym::DispatchStagePhaseB).size(), k.phase_starts);
    if (k.phase_starts != 0) {
      // The late phases: 10 + the segment selector.
      EXPECT_EQ(Args(sym::DispatchStagePhase, 0), (std::vector<uint32_t>{13}));
      EXPECT_EQ(Peek<uint32_t>(GameLate(kStarted)), 1u);
    }
  }
  // Without an entry of its key it still fills the block, and hooks nothing.
  Poke<uint32_t>(node_ + 12, 0x1234);
  Call(sym::StageSequencerInit, 77u, game_);
  EXPECT_EQ(Peek<uint32_t>(node_ + 12), 0x1234u);
  EXPECT_EQ(Peek<uint32_t>(B()), game_);
}

TEST_F(StageSequencerTest, RunsTheThreeScreensThenTheCoverAndEndsItself) {
  Init(0);
  const std::vector<SequencerFrame> f = RunLeadIn(4);
  // Key frames: 16 frames of wait, each start one frame after the previous
  // screen's finished word is seen; the cover rises by 8 for 32 frames,
  // stands 40 frames, waits 16 and falls by 4 until it would go below 0.
  const std::vector<std::pair<size_t, SequencerFrame>> expected = {
      {1, {0, 15, 0, 255}},   {16, {1, 0, 0, 255}},   {17, {2, 0, 0, 255}},
      {21, {2, 0, 0, 255}},   {22, {3, 8, 0, 0}},     {23, {4, 8, 0, 0}},
      {27, {4, 8, 0, 0}},     {28, {5, 8, 0, 0}},     {29, {6, 8, 0, 0}},
      {33, {6, 8, 0, 0}},     {34, {11, 96, 0, 0}},   {35, {11, 96, 8, 0}},
      {65, {11, 96, 248, 0}}, {66, {11, 96, 255, 0}}, {67, {12, 40, 255, 0}},
      {107, {12, 0, 255, 0}}, {108, {13, 16, 255, 0}}, {124, {13, 0, 255, 0}},
      {125, {13, 0, 251, 0}}, {187, {13, 0, 3, 0}},  {188, {13, 0, -1, 0}},
  };
  ASSERT_EQ(f.size(), 188u);
  for (const auto& [frame, want] : expected) EXPECT_EQ(f[frame - 1], want) << frame;
  EXPECT_EQ(Args(sym::SetEventEntry, 0),
            (std::vector<uint32_t>{Addr(sym::InitSelectionScreen), Addr(sym::DrumChoiceInit),
                                   Addr(sym::ChoiceScreenInit)}));
  EXPECT_EQ(Args(sym::SetEventEntry, 1), (std::vector<uint32_t>{49, 49, 51}));
  EXPECT_EQ(Args(sym::SetEventEntry, 2), (std::vector<uint32_t>{game_, game_, game_}));
  // The drum choice ends with the player choice's word, the player choice
  // as the cover completes, the sequencer last.
  EXPECT_EQ(Args(sym::EndFrameCallback, 0), (std::vector<uint32_t>{kDrumKey, kPlayerKey, kKey}));
  EXPECT_EQ(Args(sym::LoadStageTable, 0), (std::vector<uint32_t>{2, 7, 18, 12}));
  const std::vector<uint32_t> tables = {107, 118, 112, 0, 0, 0, 0, 0, 0, 0};
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(WordAt(sym::StagePhaseWords, 3 + i), tables[i]) << i;
  EXPECT_EQ(WordAt(sym::StagePhaseWords), 1u);
  EXPECT_EQ(WordAt(sym::StagePhaseWords, 1), 1u);
  EXPECT_EQ(Args(sym::ReleaseStageTableSet, 0), (std::vector<uint32_t>{2}));
  EXPECT_EQ(Args(sym::StartStageSegment, 0), (std::vector<uint32_t>{game_}));
  EXPECT_EQ(Args(sym::StartStageSegment, 1), (std::vector<uint32_t>{3}));
  // The final frame ends the entry and neither draws nor publishes.
  EXPECT_TRUE(drawn_.empty());
}

TEST_F(StageSequencerTest, NeighbourCallsComeInTheirOrder) {
  Init(0);
  ClearCalls();
  RunLeadIn(1);
  std::vector<uint32_t> order;
  const std::vector<uint32_t> watched = {
      Addr(sym::SetEventEntry),      Addr(sym::DispatchStagePhaseB), Addr(sym::LoadStageTable),
      Addr(sym::ReleaseStageTableSet), Addr(sym::StartStageSegment),  Addr(sym::EndFrameCallback)};
  for (uint32_t address : CalledAddresses()) {
    if (std::find(watched.begin(), watched.end(), address) != watched.end()) order.push_back(address);
  }
  EXPECT_EQ(order, (std::vector<uint32_t>{
                       Addr(sym::SetEventEntry), Addr(sym::SetEventEntry), Addr(sym::SetEventEntry),
                       Addr(sym::EndFrameCallback), Addr(sym::DispatchStagePhaseB),
                       Addr(sym::LoadStageTable), Addr(sym::LoadStageTable), Addr(sym::LoadStageTable),
                       Addr(sym::EndFrameCallback), Addr(sym::ReleaseStageTableSet),
                       Addr(sym::StartStageSegment), Addr(sym::EndFrameCallback)}));
}

TEST_F(StageSequencerTest, ClearsTheSegmentWordsAndTheSoundHoldOnTheWay) {
  Init(0);
  Poke<uint32_t>(GameLate(kSoundHold), 7);
  Poke<uint32_t>(game_ + kWord140, 7);
  Poke<uint32_t>(GameLate(kWord320), 7);
  Poke<uint8_t>(GameLate(kByte371), 7);
  Poke<uint8_t>(Addr(sym::ModuleStatusBytes), 7);
  SetWord(sym::StageCoverWord, 7);
  Poke<uint16_t>(B() + kState, 11);
  Poke<int32_t>(B() + kAlpha, 255);
  EXPECT_EQ(Frame(), (SequencerFrame{12, 40, 255, 255}));
  EXPECT_EQ(Peek<uint32_t>(GameLate(kSoundHold)), 0u);
  EXPECT_EQ(WordAt(sym::StageCoverWord), 0u);
  // Start mode 0 never raises the state byte.
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::ModuleStatusBytes)), 7u);
  Poke<uint16_t>(B() + kCountdown, 0);
  Frame();
  EXPECT_EQ(Peek<uint32_t>(game_ + kWord140), 0u);
  EXPECT_EQ(Peek<uint32_t>(GameLate(kWord320)), 0u);
  EXPECT_EQ(Peek<uint8_t>(GameLate(kByte371)), 0u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::ModuleStatusBytes)), 0u);
}

TEST_F(StageSequencerTest, AStartModeBeginsWithTheCoverOverTheTileGrid) {
  struct Case {
    uint32_t start_mode, progress;
    uint8_t state_byte;      // after the cover completes
    size_t waiting_frames;   // frames of state 12 with the countdown at 0
  };
  for (const Case& k : {Case{1, 0, 0, 0}, Case{2, 63, 1, 5}, Case{2, 64, 0, 0}}) {
    SCOPED_TRACE(k.start_mode * 100 + k.progress);
    ClearCalls();
    started_ = 0;
    Poke<uint8_t>(Addr(sym::ModuleStatusBytes), 0);
    Init(k.start_mode);
    SetWord(sym::StagePhaseWords, 1, 1);
    SetWord(sym::StagePhaseWords, k.progress, 13);
    std::vector<SequencerFrame> f;
    for (int i = 0; i < 32; ++i) {
      f.push_back(Frame());
      if (i == 0) {
        // The grid of 80 tiles, by their corners, then the cover.
        ASSERT_EQ(drawn_.size(), 82u);
        EXPECT_EQ(drawn_[9].id, 368u);
        EXPECT_EQ(drawn_[9].x, 32 * kPixel);
        EXPECT_EQ(drawn_[9].y, 32 * kPixel);
        EXPECT_EQ(Peek<uint32_t>(drawn_[9].entry + 4), 32 * kPixel);
      }
    }
    EXPECT_EQ(f[0], (SequencerFrame{11, 16, 8, 0}));
    EXPECT_EQ(f[31], (SequencerFrame{11, 16, 255, 0}));
    EXPECT_EQ(Frame(), (SequencerFrame{12, 40, 255, 0}));
    EXPECT_EQ(Peek<uint8_t>(Addr(sym::ModuleStatusBytes)), k.state_byte);
    // No screen started; the unset player choice key ends nothing; no
    // lead-in table to release.
    EXPECT_TRUE(CallsOf(sym::SetEventEntry).empty());
    EXPECT_EQ(Args(sym::EndFrameCallback, 0), (std::vector<uint32_t>{0}));
    EXPECT_TRUE(CallsOf(sym::ReleaseStageTableSet).empty());
    // In state 12 only the cover is drawn.
    EXPECT_EQ(drawn_.size(), 2u);
    for (int i = 0; i < 40; ++i) Frame();
    for (size_t i = 0; i < k.waiting_frames; ++i) EXPECT_EQ(Frame().state, 12u);
    SetWord(sym::StagePhaseWords, 64, 13);
    EXPECT_EQ(Frame().state, 13u);
  }
}

TEST_F(StageSequencerTest, DrawsTheScrollingBackdropWithTheCounter) {
  Init(0);
  Frame();
  // Ten rows of three panels, the counter frame, the two digits of 60.
  ASSERT_EQ(drawn_.size(), 35u);
  EXPECT_EQ(drawn_[0].id, 5675u);
  EXPECT_EQ(drawn_[0].x, static_cast<uint32_t>(-8 * static_cast<int32_t>(kPixel)));
  EXPECT_EQ(drawn_[0].y, 288 * kPixel);
  EXPECT_EQ(drawn_[0].layer, 130u);
  EXPECT_EQ(Peek<uint32_t>(drawn_[0].entry + 8), 288 * kPixel);
  EXPECT_EQ(drawn_[29].id, 5684u);
  EXPECT_EQ(drawn_[29].x, 472 * kPixel);
  EXPECT_EQ(drawn_[29].y, 0u);
  EXPECT_EQ(drawn_[28].id, 5694u);
  EXPECT_EQ(drawn_[28].x, 232 * kPixel);
  EXPECT_EQ(drawn_[30].id, 5706u);
  EXPECT_EQ(Peek<uint32_t>(drawn_[30].entry), 0x11000000u | 0x0206FF00u);
  EXPECT_EQ(drawn_[31].layer, 242u);
  EXPECT_EQ(drawn_[32].id, 5705u);
  EXPECT_EQ(Peek<uint32_t>(drawn_[32].entry), 0x11000000u);
  EXPECT_EQ(Peek<uint32_t>(drawn_[32].entry + 4), 0x777u);
  EXPECT_EQ(drawn_[33].id, 5701u);
  EXPECT_EQ(drawn_[34].id, 5695u);
  EXPECT_EQ(drawn_[34].x, 224 * kPixel);
  EXPECT_EQ(Peek<uint32_t>(B() + kScroll), static_cast<uint32_t>(-0x8000));
  // The fade request: level, colour, layer.
  EXPECT_EQ(WordAt(sym::ScreenFadeWords), 255u);
  EXPECT_EQ(WordAt(sym::ScreenFadeWords, 1), 0x00FFFFFFu);
  EXPECT_EQ(WordAt(sym::ScreenFadeWords, 2), 249u);
  // Exactly -480.0 stays; below it wraps by 480.0.
  struct Case {
    int32_t scroll, after;
  };
  for (const Case& k : {Case{-0x1E00000 + 0x8000, -0x1E00000}, Case{-0x1E00000, -0x8000}}) {
    Poke<int32_t>(B() + kScroll, k.scroll);
    Frame();
    EXPECT_EQ(Peek<int32_t>(B() + kScroll), k.after) << k.scroll;
  }
  // The counter as the sub-processes set it, and a fade level of theirs.
  Call(sym::SetStageCounterDisplay, 47u);
  EXPECT_EQ(Call<uint32_t>(sym::SetStageFadeLevel, 0x1FFC0u), 0x1FFC0u);
  Frame();
  EXPECT_EQ(drawn_[33].id, 5699u);
  EXPECT_EQ(drawn_[34].id, 5702u);
  EXPECT_EQ(WordAt(sym::ScreenFadeWords), 0xFFFFFFC0u);
}

TEST_F(StageSequencerTest, TheCoverFollowsThePlayersKindAndBlendsByItsAlpha) {
  struct Case {
    uint32_t player;
    uint8_t kind;
    uint32_t first, second;
  };
  for (const Case& k : {Case{0, 0, 825, 826}, Case{1, 2, 823, 824}, Case{0, 1, 823, 824}}) {
    Init(1);
    Poke<uint32_t>(game_ + kCurrentPlayer, k.player);
    Poke<uint8_t>(game_ + Build().player_block_a + 196 * k.player + 8, k.kind);
    Poke<uint8_t>(game_ + Build().player_block_a + 196 * (1 - k.player) + 8, 0);
    const uint32_t blended = WordAt(sym::FrameTallies, 9);
    Frame();
    ASSERT_EQ(drawn_.size(), 82u);
    const Drawn& a = drawn_[80];
    const Drawn& b = drawn_[81];
    EXPECT_EQ(a.id, k.first);
    EXPECT_EQ(b.id, k.second);
    EXPECT_EQ(a.y, 64 * kPixel);
    EXPECT_EQ(b.y, 0u);
    EXPECT_EQ(a.x, static_cast<uint32_t>(-8 * static_cast<int32_t>(kPixel)));
    EXPECT_EQ(a.layer, 242u);
    EXPECT_EQ(Peek<uint32_t>(a.entry), 0x11000000u | 0x02230000u | 8u << 8);
    EXPECT_EQ(Peek<uint32_t>(b.entry + 4), static_cast<uint32_t>(-8 * static_cast<int32_t>(kPixel)));
    EXPECT_EQ(WordAt(sym::FrameTallies, 9), blended + 2);
  }
}

TEST_F(StageSequencerTest, RemovalEndsTheScreensAndResetsTheRequests) {
  Init(0);
  Poke<uint32_t>(B() + kKeys, kFirstKey);
  Poke<uint32_t>(B() + kKeys + 4, kDrumKey);
  Poke<uint32_t>(B() + kKeys + 8, kPlayerKey);
  SetWord(sym::StageCoverWord, 3);
  const uint32_t manager = Alloc(0x48460);
  SetWord(sym::BulletManagerPtr, manager);
  Call(sym::StageSequencerRemove, kKey, 0u);
  EXPECT_EQ(Args(sym::EndFrameCallback, 0), (std::vector<uint32_t>{kFirstKey, kDrumKey}));
  EXPECT_EQ(WordAt(sym::StageCoverWord), 0u);
  EXPECT_EQ(Peek<uint32_t>(manager + 0x48450), 0xFFFFFFFFu);
  EXPECT_EQ(Peek<uint32_t>(manager + 0x48454), 8u);
  EXPECT_EQ(Args(sym::ApplyRequestWord, 0), (std::vector<uint32_t>{0xFFFFFFFF}));
  // Without a request manager nothing is applied; without its entry
  // nothing happens at all.
  ClearCalls();
  SetWord(sym::BulletManagerPtr, 0);
  Call(sym::StageSequencerRemove, kKey, 0u);
  EXPECT_TRUE(CallsOf(sym::ApplyRequestWord).empty());
  ClearCalls();
  SetWord(sym::StageCoverWord, 3);
  Call(sym::StageSequencerRemove, 77u, 0u);
  EXPECT_TRUE(CallsOf(sym::EndFrameCallback).empty());
  EXPECT_EQ(WordAt(sym::StageCoverWord), 3u);
  // A frame without its entry does nothing either.
  const SequencerFrame before = State();
  Call(sym::StageSequencerFrame, 77u);
  EXPECT_EQ(State(), before);
}

// A row per library: the number of lead-in screens, the backdrop's sprite
// shift, the moved game record words and the request manager's words.
class StageSequencerBuildTest : public StageSequencerTest,
                                public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  StageSequencerBuildTest() : StageSequencerTest(*GetParam()) {}
};

TEST_P(StageSequencerBuildTest, RunsItsBuildsScreens) {
  const bool two = GetParam() == &kSelaNormalBuild || GetParam() == &kAmbrelRuzareraBuild ||
                   GetParam() == &kAmbrelNormalBuild;
  Poke<uint32_t>(GameLate(kSoundHold), 1);
  Init(0);
  EXPECT_TRUE(CallsOf(sym::HostChannelDispatch).empty());
  const std::vector<SequencerFrame> f = RunLeadIn(4);
  drawn_.clear();
  Call(sym::DrawStageBackdrop, B());
  const int32_t shift = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild ? 16
                        : GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild ? -2
                                                                                                    : 0;
  EXPECT_EQ(drawn_[0].id, static_cast<uint32_t>(5675 + shift));
  EXPECT_EQ(drawn_[33].id, static_cast<uint32_t>(5701 + shift));
  EXPECT_EQ(drawn_[32].id, static_cast<uint32_t>(5705 + shift));
  std::vector<uint32_t> routines = {Addr(sym::InitSelectionScreen), Addr(sym::DrumChoiceInit)};
  if (!two) routines.push_back(Addr(sym::ChoiceScreenInit));
  EXPECT_EQ(Args(sym::SetEventEntry, 0), routines);
  if (two) {
    // The drum choice's word goes straight on: fade 0, countdown 32, the
    // player choice's word raised; it is not ended by the sequencer.
    EXPECT_EQ(f[27], (SequencerFrame{6, 32, 0, 0}));
    EXPECT_EQ(WordAt(sym::LeadInDoneFlags, 2), 1u);
    EXPECT_EQ(f[28], (SequencerFrame{11, 96, 0, 0}));
    EXPECT_EQ(Args(sym::EndFrameCallback, 0), (std::vector<uint32_t>{0, kKey}));
  } else {
    EXPECT_EQ(f[27], (SequencerFrame{5, 8, 0, 0}));
    EXPECT_EQ(Args(sym::EndFrameCallback, 0), (std::vector<uint32_t>{kDrumKey, kPlayerKey, kKey}));
  }
  EXPECT_EQ(Peek<uint32_t>(GameLate(kSoundHold)), 0u);
  EXPECT_EQ(f.size(), two ? 183u : 188u);
  // The removal's request words.
  const uint32_t words = GetParam() == &kSelaNormalBuild ? 0x69790u : 0x48450u;
  const uint32_t manager = Alloc(0x697A0);
  SetWord(sym::BulletManagerPtr, manager);
  Call(sym::StageSequencerRemove, kKey, 0u);
  EXPECT_EQ(Peek<uint32_t>(manager + words), 0xFFFFFFFFu);
  EXPECT_EQ(Peek<uint32_t>(manager + words + 4), 8u);
}

// The start mode is the play kind the game flow (or the two-slot flow's
// state 1) writes, and the late phases its flag beside it, at the library's
// own places in its game block.
TEST_P(StageSequencerBuildTest, TakesTheStartModeFromTheLibrarysPlayKind) {
  struct Place {
    const BuildDescriptor* build;
    uint32_t play_kind, late_phases;
  };
  const std::vector<Place> places = {{&kSelaRuzareraBuild, 1864, 1896},   {&kSelaNormalBuild, 3452, 3484},
                                     {&kTamoRuzareraBuild, 1860, 1888},   {&kTamoNormalBuild, 1860, 1888},
                                     {&kAmbrelRuzareraBuild, 2136, 2168}, {&kAmbrelNormalBuild, 2136, 2168},
                                     {&kVostikRuzareraBuild, 1844, 1872}, {&kVostikNormalBuild, 1844, 1872}};
  const Place& place = LibraryRow(places, GetParam());
  Poke<uint32_t>(game_ + place.play_kind, 2);
  Poke<uint32_t>(game_ + place.late_phases, 1);
  Poke<uint32_t>(game_ + kSegmentSelector, 3);
  Call(sym::StageSequencerInit, kKey, game_);
  EXPECT_EQ(Peek<uint32_t>(B() + kStartMode), 2u);
  // The stage starts at once, in its late phases: 10 + the segment.
  EXPECT_EQ(Args(sym::DispatchStagePhase, 0), std::vector<uint32_t>{13});
}

INSTANTIATE_TEST_SUITE_P(Builds, StageSequencerBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
