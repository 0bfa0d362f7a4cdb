// The player entry sequence: its set-up with and without present players,
// the phases as a frame timeline, the tile wrap, the entries' steps and the
// player's return, the flags, the drawing, and the sprites and game block
// words per build.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/tests/heavy_attacker_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kPeTiles = 0, kPeOverlay = 48, kPeBonus = 64, kPePhase = 68, kPePhaseTimer = 72,
                   kPeEntries = 84, kPeEntrySize = 56, kPeDone = 196, kPeTileAlpha = 236, kPePulseStep = 240,
                   kPePulseTimer = 244, kPeOverlayAlpha = 252;
// Entry block words.
constexpr uint32_t kEnActive = 0, kEnKind = 4, kEnHold = 8, kEnSpeed = 12, kEnAngle = 16, kEnX = 20, kEnY = 24,
                   kEnStep = 28, kEnTimer = 32, kEnReload = 36, kEnPlayer = 40, kEnSavedX = 44, kEnSavedY = 48,
                   kEnReturn = 52;

class PlayerEntryTest : public HeavyAttackerTest {
 protected:
  explicit PlayerEntryTest(const BuildDescriptor& build = kSelaRuzareraBuild) : HeavyAttackerTest(build) {
    RegisterRoutine(ThisImage(), sym::GetLayerDrift, [this](PPCContext& c, uint8_t*) { c.r3 = drift_; });
    // The entry table: start y, speed, angle per player.
    const int32_t rows[2][3] = {{300 << 16, 2, 256}, {310 << 16, 3, 250}};
    for (uint32_t i = 0; i < 2; ++i) {
      for (uint32_t k = 0; k < 3; ++k) {
        Poke<int32_t>(Addr(sym::PlayerEntryStarts) + 16 * i + 4 + 4 * k, rows[i][k]);
      }
    }
  }

  uint32_t Player(uint32_t i) { return GameBlock(game_block_).player(i).address(); }
  // Makes player i present, of `kind`, at (x, y) pixels.
  void AddPlayer(uint32_t i, uint8_t kind, int32_t x, int32_t y) {
    const uint32_t p = Player(i);
    Poke<uint8_t>(p, 1);
    Poke<uint8_t>(p + 8, kind);
    Poke<int32_t>(p + Build().player_position, x << 16);
    Poke<int32_t>(p + Build().player_position + 4, y << 16);
  }
  void InitEntry() {
    Call(sym::Unit29_106_Init, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  void UpdateEntry() { Call(sym::Unit29_106_Update, object_); }
  uint32_t EntryWord(uint32_t i, uint32_t offset) { return WorkWord(kPeEntries + kPeEntrySize * i + offset); }
  int32_t PlayerX(uint32_t i) { return Peek<int32_t>(Player(i) + Build().player_position); }
  int32_t PlayerY(uint32_t i) { return Peek<int32_t>(Player(i) + Build().player_position + 4); }

  uint32_t drift_ = 0;
};

TEST_F(PlayerEntryTest, InitDrawsItsLayersAndTakesPresentPlayersOut) {
  AddPlayer(0, 1, 80, 200);
  Poke<uint32_t>(Player(0) + 112, 40);
  const uint32_t ship = Alloc(256);
  Poke<uint32_t>(ship + 120, 2);
  Poke<uint32_t>(Player(0) + 128, ship);
  Poke<uint8_t>(Player(1), 2);  // bit 0 clear: stays where it is
  Poke<int32_t>(Player(1) + 68, 77);
  Poke<uint32_t>(object_ + 100, 3);
  InitEntry();
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 312u);

  HeavyDraws draw{kSeed};
  const uint32_t d1 = draw.Next() >> 16, d2 = draw.Next() >> 16, d3 = draw.Next() >> 16, d4 = draw.Next() >> 16;
  const uint32_t unread[] = {2, 2, d3 & 15, 4, 4, d4 & 15, 2, 0, 1, 5, 5, 80, 96, 128, 64, 80, 112, 1};
  for (uint32_t k = 0; k < 7; ++k) EXPECT_EQ(WorkWord(208 + 4 * k), unread[k]) << 208 + 4 * k;
  for (uint32_t k = 0; k < 10; ++k) EXPECT_EQ(WorkWord(256 + 4 * k), unread[8 + k]) << 256 + 4 * k;
  EXPECT_EQ(WorkWord(304), d1 & 511);
  EXPECT_EQ(WorkWord(308), (d1 & 511) + 31 + (d2 & 31));
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t v = draw.Next() >> 16, m = (draw.Next() >> 16) % 33;
    EXPECT_EQ(WorkWord(kPeTiles + 16 * i), 16 + v % 13);
    EXPECT_EQ(WorkWord(kPeTiles + 16 * i + 4), i == 1 ? 224 + 2 * m : 288 - 2 * m);
  }
  EXPECT_EQ(WorkWord(kPeOverlay), 16 + (draw.Next() >> 16) % 13);
  EXPECT_EQ(WorkWord(kPeOverlay + 4), 192u);
  EXPECT_EQ(WordAt(sym::RandomSeed), draw.seed);

  EXPECT_EQ(WorkWord(kPePhaseTimer), 64u);
  EXPECT_EQ(WorkWord(kPeBonus), 48u);
  EXPECT_EQ(WorkWord(kPeTileAlpha), 160u);
  EXPECT_EQ(WorkWord(kPePulseStep), 1u);
  EXPECT_EQ(WorkWord(kPePulseTimer), 2u);
  EXPECT_EQ(WorkWord(kPeOverlayAlpha), 16u);

  EXPECT_EQ(GameBlock::Fixed(Guest())->flow_word_136.get(), 1u);
  EXPECT_EQ(Peek<uint32_t>(game_block_ + 124), 1u);
  EXPECT_EQ(GameBlock::Fixed(Guest()).lead_in_started().get(), 1u);

  EXPECT_EQ(EntryWord(0, kEnActive), 1u);
  EXPECT_EQ(EntryWord(0, kEnKind), 1u);
  EXPECT_EQ(EntryWord(0, kEnPlayer), Player(0));
  EXPECT_EQ(EntryWord(0, kEnY), 300u << 16);
  EXPECT_EQ(EntryWord(0, kEnSpeed), 2u);
  EXPECT_EQ(EntryWord(0, kEnAngle), 256u);
  EXPECT_EQ(EntryWord(0, kEnTimer), 21u);
  EXPECT_EQ(EntryWord(0, kEnReload), 2u);
  EXPECT_EQ(EntryWord(0, kEnX), 80u << 16);
  EXPECT_EQ(EntryWord(0, kEnSavedX), 80u << 16);
  EXPECT_EQ(EntryWord(0, kEnSavedY), 200u << 16);
  EXPECT_EQ(EntryWord(0, kEnReturn), 42u);
  EXPECT_EQ(PlayerY(0), -32 * 0x10000);
  EXPECT_EQ(EntryWord(1, kEnActive), 0u);
  EXPECT_EQ(EntryWord(1, kEnPlayer), 0u);
  EXPECT_EQ(Peek<int32_t>(Player(1) + 68), 77);

  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Unit29_106_Update));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::Unit29_106_Draw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::EmptyRoutinePlayerEntry));
}

// A player whose ship record is 0 adds nothing to its entry word.
TEST_F(PlayerEntryTest, PlayerWithoutShipRecordAddsNothing) {
  AddPlayer(1, 0, 60, 100);
  Poke<uint32_t>(Player(1) + 112, 9);
  InitEntry();
  EXPECT_EQ(EntryWord(1, kEnReturn), 9u);
}

TEST_F(PlayerEntryTest, FullHeapLeavesBeforeRaisingFlagsOrMovingPlayers) {
  for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 1);
  Poke<uint32_t>(object_ + 2304, 0);
  AddPlayer(0, 0, 80, 200);
  InitEntry();
  ASSERT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304), 0u);
  EXPECT_EQ(GameBlock::Fixed(Guest())->flow_word_136.get(), 0u);
  EXPECT_EQ(PlayerY(0), 200 * 0x10000);
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
}

TEST_F(PlayerEntryTest, WithoutPlayersTheFirstUpdateClearsTheFlags) {
  Poke<uint32_t>(game_block_ + 120, 5);
  InitEntry();
  EXPECT_EQ(GameBlock::Fixed(Guest()).lead_in_started().get(), 1u);
  UpdateEntry();
  EXPECT_EQ(WorkWord(kPeDone), 1u);
  EXPECT_EQ(GameBlock::Fixed(Guest())->flow_word_136.get(), 0u);
  EXPECT_EQ(Peek<uint32_t>(game_block_ + 120), 0u);
  EXPECT_EQ(Peek<uint32_t>(game_block_ + 124), 0u);
  EXPECT_EQ(GameBlock::Fixed(Guest()).lead_in_started().get(), 0u);
}

// An entry steps first after 22 frames and then every 3; on step 23 the
// player is put at the animation's point (kind 1: 4 pixels up and left),
// on 24 it ends, and the frame after that the flags clear and the players
// get their entry words back.
TEST_F(PlayerEntryTest, EntryTimelineAndPlayerReturn) {
  AddPlayer(0, 0, 80, 200);
  AddPlayer(1, 1, 160, 200);
  Poke<uint32_t>(Player(0) + 112, 7);
  Poke<uint32_t>(Player(1) + 112, 8);
  InitEntry();
  Poke<uint32_t>(Player(0) + 112, 0);
  std::vector<int> steps;
  int placed = -1, ended = -1, cleared = -1;
  for (int f = 0; f < 100 && cleared < 0; ++f) {
    const uint32_t step = EntryWord(0, kEnStep);
    UpdateEntry();
    if (EntryWord(0, kEnStep) != step) steps.push_back(f);
    if (placed < 0 && PlayerY(0) != -32 * 0x10000) placed = f;
    if (ended < 0 && EntryWord(0, kEnActive) == 0) ended = f;
    if (GameBlock::Fixed(Guest()).lead_in_started().get() == 0) cleared = f;
  }
  ASSERT_EQ(steps.size(), 24u);
  EXPECT_EQ(steps[0], 21);
  EXPECT_EQ(steps[1], 24);
  EXPECT_EQ(placed, steps[22]);
  EXPECT_EQ(ended, steps[23]);
  EXPECT_EQ(cleared, ended + 1);
  // The entries moved along their headings each frame: x 80 + 2 sin(256), y
  // from 300 pixels by 2 cos(256) per frame, until placed.
  const int32_t frames = placed + 1;
  EXPECT_EQ(PlayerX(0), 80 * 0x10000 + frames * 2 * GameSine(256));
  EXPECT_EQ(PlayerY(0), 300 * 0x10000 + frames * 2 * GameSine(384));
  EXPECT_EQ(PlayerX(1), 160 * 0x10000 + frames * 3 * GameSine(250) - 4 * 0x10000);
  EXPECT_EQ(PlayerY(1), 310 * 0x10000 + frames * 3 * GameSine(378) - 4 * 0x10000);
  EXPECT_EQ(Peek<uint32_t>(Player(0) + 112), 7u);
  EXPECT_EQ(Peek<uint32_t>(Player(1) + 112), 8u);
}

TEST_F(PlayerEntryTest, HeldEntryStandsStill) {
  AddPlayer(0, 0, 80, 200);
  InitEntry();
  SetWorkWord(kPeEntries + kEnHold, 1);
  for (int f = 0; f < 40; ++f) UpdateEntry();
  EXPECT_EQ(EntryWord(0, kEnStep), 0u);
  EXPECT_EQ(EntryWord(0, kEnY), 300u << 16);
  EXPECT_EQ(WorkWord(kPeDone), 0u);
}

// Phases 0 to 3 on the sequence clock: 64 frames (then the stage layers'
// end flags clear), 32 more, the tile fade, the pulse between 32 and 160
// once the clock is 64, and the fade-out from 536 that removes the object.
TEST_F(PlayerEntryTest, PhaseTimeline) {
  InitEntry();
  const uint32_t stage = Addr(sym::StageControlBlock);
  for (uint32_t k = 0; k < 4; ++k) Poke<uint32_t>(stage + 64 + 212 * k + 192, 1);
  for (int f = 0; f < 63; ++f) UpdateEntry();
  EXPECT_EQ(WorkWord(kPePhase), 0u);
  EXPECT_EQ(Peek<uint32_t>(stage + 64 + 192), 1u);
  UpdateEntry();
  EXPECT_EQ(WorkWord(kPePhase), 1u);
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<uint32_t>(stage + 64 + 212 * k + 192), 0u) << k;
  for (int f = 0; f < 32; ++f) UpdateEntry();
  EXPECT_EQ(WorkInt(kPeTileAlpha), 160);
  for (int f = 0; f < 159; ++f) UpdateEntry();
  EXPECT_EQ(WorkInt(kPeTileAlpha), 1);
  EXPECT_EQ(WorkWord(kPePhase), 1u);
  UpdateEntry();
  EXPECT_EQ(WorkInt(kPeTileAlpha), 0);
  EXPECT_EQ(WorkWord(kPePhase), 2u);

  // Below clock 64 the overlay keeps its alpha.
  for (int f = 0; f < 10; ++f) UpdateEntry();
  EXPECT_EQ(WorkInt(kPeOverlayAlpha), 16);
  SetClock(64);
  std::vector<int32_t> alphas;
  for (int f = 0; f < 9; ++f) {
    UpdateEntry();
    alphas.push_back(WorkInt(kPeOverlayAlpha));
  }
  EXPECT_EQ(alphas, (std::vector<int32_t>{16, 16, 17, 17, 17, 18, 18, 18, 19}));
  // At the top the step turns back, at the bottom forward again.
  SetWorkWord(kPeOverlayAlpha, 159);
  SetWorkWord(kPePulseTimer, 0);
  UpdateEntry();
  EXPECT_EQ(WorkInt(kPeOverlayAlpha), 160);
  EXPECT_EQ(WorkInt(kPePulseStep), -1);
  SetWorkWord(kPeOverlayAlpha, 33);
  SetWorkWord(kPePulseTimer, 0);
  UpdateEntry();
  EXPECT_EQ(WorkInt(kPeOverlayAlpha), 32);
  EXPECT_EQ(WorkInt(kPePulseStep), 1);

  SetClock(536);
  UpdateEntry();
  EXPECT_EQ(WorkWord(kPePhase), 3u);
  SetWorkWord(kPeOverlayAlpha, 2);
  UpdateEntry();
  EXPECT_TRUE(CallsOf(sym::EnlistObject).empty());
  UpdateEntry();
  EXPECT_EQ(WorkInt(kPeOverlayAlpha), 0);
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
}

// Tile positions wrap into -256.0..256.0: exactly -256.0 and 256.0 become 0.
TEST_F(PlayerEntryTest, TileLayersWrap) {
  InitEntry();
  struct Row {
    int32_t start_x;
    int32_t after;  // x after one frame of angle 0 (no x motion) and no drift
  };
  const int32_t u = 0x10000;
  const Row rows[] = {{-256 * u, 0}, {256 * u, 0}, {-256 * u + 1, -256 * u + 1}, {256 * u - 1, 256 * u - 1},
                      {-300 * u, -44 * u}};
  for (const Row& r : rows) {
    SetWorkWord(kPeTiles + 4, 0);
    SetWorkWord(kPeTiles + 8, static_cast<uint32_t>(r.start_x));
    SetWorkWord(kPeOverlay + 4, 0);
    SetWorkWord(kPeOverlay + 8, static_cast<uint32_t>(r.start_x));
    UpdateEntry();
    EXPECT_EQ(WorkInt(kPeTiles + 8), r.after) << r.start_x;
    EXPECT_EQ(WorkInt(kPeOverlay + 8), r.after) << r.start_x;
  }
}

TEST_F(PlayerEntryTest, TileLayersTakeTheLayerDriftAndTheOverlayTheBlockWord) {
  InitEntry();
  drift_ = 0x30000;
  SetGameWord(216 - Build().late_words_shift, 0x50000);
  for (uint32_t i = 0; i < 3; ++i) {
    SetWorkWord(kPeTiles + 16 * i + 4, 0);
    SetWorkWord(kPeTiles + 16 * i + 8, 0);
    SetWorkWord(kPeTiles + 16 * i + 12, 0);
  }
  SetWorkWord(kPeOverlay + 4, 0);
  SetWorkWord(kPeOverlay + 8, 0);
  UpdateEntry();
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(WorkInt(kPeTiles + 16 * i + 8), 0x30000);
    EXPECT_EQ(WorkInt(kPeTiles + 16 * i + 12), static_cast<int32_t>(WorkWord(kPeTiles + 16 * i) + 48) * 4096);
  }
  EXPECT_EQ(WorkInt(kPeOverlay + 8), 0x50000);
  EXPECT_EQ(CallsOf(sym::GetLayerDrift).size(), 3u);
  EXPECT_EQ(CallsOf(sym::GetLayerDrift)[0].r[0], 2u);
  // While paused the overlay takes no drift.
  SetWord(sym::ModulePauseWord, 1);
  SetWorkWord(kPeOverlay + 8, 0);
  UpdateEntry();
  EXPECT_EQ(WorkInt(kPeOverlay + 8), 0);
}

class PlayerEntryBuilds : public PlayerEntryTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  PlayerEntryBuilds() : PlayerEntryTest(*GetParam()) {}
};

// The grids of tiles, then each entry's frame by its kind, with the
// sprites of the build.
TEST_P(PlayerEntryBuilds, DrawsTilesOverlayAndEntries) {
  const BuildDescriptor* b = GetParam();
  const bool third = b == &kAmbrelRuzareraBuild || b == &kAmbrelNormalBuild;
  const bool fourth = b == &kVostikRuzareraBuild || b == &kVostikNormalBuild;
  const uint32_t first[2] = {third ? 49772u : fourth ? 49563u : 49565u, third ? 49748u : fourth ? 49539u : 49541u};
  AddPlayer(0, 0, 80, 200);
  AddPlayer(1, 1, 160, 200);
  InitEntry();
  Poke<int8_t>(Addr(sym::PlayerEntryFramesA) + 2 * 5, -3);
  Poke<int8_t>(Addr(sym::PlayerEntryFramesA) + 2 * 5 + 1, 4);
  Poke<int8_t>(Addr(sym::PlayerEntryFramesB) + 2 * 5, 6);
  Poke<int8_t>(Addr(sym::PlayerEntryFramesB) + 2 * 5 + 1, -7);
  for (uint32_t i = 0; i < 2; ++i) SetWorkWord(kPeEntries + kPeEntrySize * i + kEnStep, 5);
  SetWorkWord(kPeTiles + 8, static_cast<uint32_t>(10 << 16));
  SetWorkWord(kPeTiles + 12, static_cast<uint32_t>(20 << 16));
  SetWorkWord(kPeTileAlpha, 0x1A0);
  const uint32_t flagged = WordAt(sym::FrameTallies, 9);
  Call(sym::Unit29_106_Draw, object_);
  ASSERT_EQ(drawn_.size(), 3u * 12 + 12 + 2);
  for (uint32_t r = 0; r < 4; ++r) {
    for (uint32_t c = 0; c < 3; ++c) {
      const DrawnSprite& s = drawn_[3 * r + c];
      EXPECT_EQ(s.id, 1221u);
      EXPECT_EQ(s.x, (10 - 128 + 256 * static_cast<int32_t>(c)) * 0x10000);
      EXPECT_EQ(s.y, (20 - 128 + 256 * static_cast<int32_t>(r)) * 0x10000);
      EXPECT_EQ(s.layer, 130u);
      EXPECT_EQ(Header(s), 0x11000000u | 0x02210000u | 0xA000u);
    }
  }
  EXPECT_EQ(drawn_[36].layer, 119u);
  EXPECT_EQ(Header(drawn_[36]), 0x11000000u | 0x02210000u | (16u << 8));
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), flagged + 48);
  const DrawnSprite& e0 = drawn_[48];
  const DrawnSprite& e1 = drawn_[49];
  EXPECT_EQ(e0.id, first[0] + 5);
  EXPECT_EQ(e0.x, (80 - 3) * 0x10000);
  EXPECT_EQ(e0.y, (300 + 4) * 0x10000);
  EXPECT_EQ(e0.layer, 131u);
  EXPECT_EQ(e1.id, first[1] + 5);
  EXPECT_EQ(e1.x, (160 + 6) * 0x10000);
  EXPECT_EQ(e1.y, (310 - 7) * 0x10000);
  EXPECT_EQ(Header(e0), 0x11000000u);

  // Kinds other than 0 and 1 and ended entries draw nothing; nor do layers
  // whose alpha is 0.
  SetWorkWord(kPeEntries + kEnKind, 2);
  SetWorkWord(kPeEntries + kPeEntrySize + kEnActive, 0);
  SetWorkWord(kPeTileAlpha, 0);
  SetWorkWord(kPeOverlayAlpha, 0);
  drawn_.clear();
  Call(sym::Unit29_106_Draw, object_);
  EXPECT_TRUE(drawn_.empty());
}

// The sequence clock and the overlay's drift word lie 4 bytes lower in the
// other characters' modules; the player blocks lie where the build has them.
TEST_P(PlayerEntryBuilds, GameBlockWordsOfTheBuild) {
  AddPlayer(1, 0, 50, 60);
  InitEntry();
  EXPECT_EQ(EntryWord(1, kEnPlayer), Player(1));
  EXPECT_EQ(PlayerY(1), -32 * 0x10000);
  SetWorkWord(kPePhase, 2);
  SetGameWord(180, 600);
  SetGameWord(176, 0);
  UpdateEntry();
  EXPECT_EQ(WorkWord(kPePhase), Build().late_words_shift == 0 ? 3u : 2u);
}

// The entry's ending word is the flow's: while the players enter the flow
// is busy (no player joins), and it is free again once they are in.
TEST_P(PlayerEntryBuilds, WhileThePlayersEnterTheFlowIsBusy) {
  InitEntry();
  EXPECT_EQ(Call<uint32_t>(sym::IsFlowBusy), 1u);
  UpdateEntry();
  EXPECT_EQ(Call<uint32_t>(sym::IsFlowBusy), 0u);
}

INSTANTIATE_TEST_SUITE_P(Builds, PlayerEntryBuilds, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
