// The curve shot's ending burst: its first call (the slowed, turned drift,
// the entry switched off, the burst sound, the hand-over to the first hit
// node), its eight fading frames with the halo of a spent shot, the shots
// without a collision entry or hit node, and the libraries' tints.

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace curve_shot_end_test {

constexpr uint32_t kQueued = 0x11000000;
constexpr uint32_t kPlainColour = 0x808080;
constexpr uint16_t kBurstBase = 700;  // the burst sprites of shot type 2
constexpr uint32_t kWorkTableBSize = 2352;

class CurveShotEndTest : public ModuleTest {
 protected:
  struct Drawn {
    uint32_t id;
    int32_t x, y, layer;
    uint32_t command;
  };

  explicit CurveShotEndTest(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    for (uint32_t i = 0; i < 512; ++i) SetWord(sym::SineTable512, 1000 * i + 7, i);
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
      const uint32_t command = refuse_sprites_ ? 0 : NewDrawCommand();
      if (command) {
        Poke<uint32_t>(command, kQueued);
        Poke<uint32_t>(command + 48, kPlainColour);
      }
      drawn_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                        static_cast<int32_t>(c.r6), command});
      c.r3 = command;
    });
    RegisterRoutine(ThisImage(), sym::PushSoundCommandB);
    // The burst and the hand-over read the stage objects' break tables: the
    // break-up sprites by shot type and the break powers by level.
    Poke<uint16_t>(Addr(sym::BreakSpriteBase) + 2 * 2, kBurstBase);
    for (uint32_t level = 0; level < 8; ++level) {
      SetWord(sym::PatternBreakPowerA, 100 + level, level);
      SetWord(sym::PatternMarkedPowerA, 200 + level, level);
    }
    SetWord(sym::RandomSeed, 0);

    shot_ = Alloc(160);
    entry_ = gp<HitEntry>(Alloc(sizeof(HitEntry)));
    node_ = Alloc(104);
    entry_->enabled = 1;
    entry_->first_shape = node_;
    entry_->copy_word = 0x5151;
    descriptor_ = Alloc(16);
    Poke<uint8_t>(shot_ + 0, 2);
    Poke<uint8_t>(shot_ + 1, 1);  // unit 1
    Poke<uint8_t>(shot_ + 4, 3);  // level 3
    Poke<int32_t>(shot_ + 8, 0x400000);
    Poke<int32_t>(shot_ + 12, 0x800000);
    Poke<int32_t>(shot_ + 68, 41);
    Poke<int32_t>(shot_ + 76, 100);
    Poke<int8_t>(shot_ + 110, 5);
    Poke<int8_t>(shot_ + 112, 9);
    Poke<int8_t>(shot_ + 113, 9);
    Poke<uint32_t>(shot_ + 120, 2);
    Poke<uint32_t>(shot_ + 128, entry_.address());
    Poke<uint32_t>(shot_ + 136, descriptor_);
  }

  uint32_t Run() { return Call<uint32_t>(sym::EndCurveShot, shot_); }
  void WantHandOver(uint32_t unit, bool wanted) {
    SetWord(sym::PlayerWorkTableB, wanted ? 1 : 0, (kWorkTableBSize * unit + 620) / 4);
  }
  void SetListed(uint32_t word) { Poke<uint32_t>(shot_ + 132, word); }
  uint32_t Blended() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }
  uint32_t Header(const Drawn& d) { return Peek<uint32_t>(d.command); }
  uint32_t Colour(const Drawn& d) { return Peek<uint32_t>(d.command + 48); }

  uint32_t shot_ = 0, node_ = 0, descriptor_ = 0;
  gp<HitEntry> entry_;
  std::vector<Drawn> drawn_;
  bool refuse_sprites_ = false;
};

// The first call: the shot turns into a burst (state 3, frame 0 reloading
// at once) at a quarter of its speed, and its entry is switched off while
// the unit's work table asks for no hand-over.
TEST_F(CurveShotEndTest, TheFirstCallStartsTheBurstWithTheEntrySwitchedOff) {
  WantHandOver(1, false);
  EXPECT_EQ(Run(), 1u);
  EXPECT_EQ(Peek<uint8_t>(shot_ + 0), 3u);
  EXPECT_EQ(Peek<uint8_t>(shot_ + 2), 1u);
  EXPECT_EQ(Peek<int32_t>(shot_ + 68), 10);
  EXPECT_EQ(entry_->enabled.get(), 0u);
  EXPECT_EQ(Peek<uint32_t>(node_ + 48), 0u);
  EXPECT_EQ(Peek<uint32_t>(node_ + 64), 0u);
  // Frame 0 shown, the countdown ran out at once: frame 1 and reload 0.
  EXPECT_EQ(Peek<int8_t>(shot_ + 110), 1);
  EXPECT_EQ(Peek<int8_t>(shot_ + 112), 0);
  EXPECT_EQ(Peek<int8_t>(shot_ + 113), 0);
  // Moved once by the new velocity.
  EXPECT_EQ(Peek<int32_t>(shot_ + 8), 0x400000 + Peek<int32_t>(shot_ + 16));
  EXPECT_EQ(Peek<int32_t>(shot_ + 12), 0x800000 + Peek<int32_t>(shot_ + 20));
}

// The speed is quartered toward zero; the burst drifts at an even offset
// from 8 below to 10 above the heading, the way round the circle included.
TEST_F(CurveShotEndTest, TheBurstDriftsAQuarterAsFastSlightlyOffItsHeading) {
  struct Row {
    int32_t speed, quarter, heading;
  };
  for (const Row& row : std::vector<Row>{{41, 10, 100}, {-10, -2, 3}, {7, 1, 508}}) {
    std::vector<bool> seen(10, false);
    for (uint32_t seed = 1; seed < 200; seed += 3) {
      SetWord(sym::RandomSeed, seed);
      Poke<uint8_t>(shot_ + 2, 0);
      Poke<int32_t>(shot_ + 68, row.speed);
      Poke<int32_t>(shot_ + 76, row.heading);
      Run();
      ASSERT_EQ(Peek<int32_t>(shot_ + 68), row.quarter);
      const int32_t vx = Peek<int32_t>(shot_ + 16);
      const int32_t vy = Peek<int32_t>(shot_ + 20);
      const int32_t angle = (vx / row.quarter - 7) / 1000;
      EXPECT_EQ(vy, row.quarter * (1000 * ((angle + 128) & 511) + 7));
      const int32_t offset = ((angle - row.heading + 8) & 511);  // 0 to 18, even
      ASSERT_LE(offset, 18);
      ASSERT_EQ(offset % 2, 0);
      seen[offset / 2] = true;
      // The draw came from the seed word, stepped once.
      EXPECT_EQ(WordAt(sym::RandomSeed), seed * 1103515245u + 12345u);
    }
    for (size_t k = 0; k < seen.size(); ++k) EXPECT_TRUE(seen[k]) << "offset " << 2 * k;
  }
}

// The hand-over, when the work table of the shot's unit asks for it: the
// entry's word to the node's +64 (when set) and the value for the shot's
// level to the node's hit block, from the table of the spent shots when the
// shot was spent on a listed entry; the entry is switched on again.
TEST_F(CurveShotEndTest, TheHandOverFillsTheFirstNodeAndSwitchesTheEntryOn) {
  struct Row {
    const char* what;
    uint32_t copy_word, listed;
    uint32_t node_64, node_48;
  };
  for (const Row& row : std::vector<Row>{
           {"flight ended", 0x5151, 0, 0x5151, 103},
           {"spent on a listed entry", 0x5151, 0x9000, 0x5151, 203},
           {"the entry's word unset", 0, 0, 0xAAAA, 103},
       }) {
    SCOPED_TRACE(row.what);
    WantHandOver(1, true);
    WantHandOver(0, false);
    Poke<uint8_t>(shot_ + 2, 0);
    Poke<uint32_t>(node_ + 64, 0xAAAA);
    entry_->copy_word = row.copy_word;
    entry_->enabled = 0;
    SetListed(row.listed);
    Run();
    EXPECT_EQ(Peek<uint32_t>(node_ + 64), row.node_64);
    EXPECT_EQ(Peek<uint32_t>(node_ + 48), row.node_48);
    EXPECT_EQ(entry_->enabled.get(), 1u);
  }
  // Another unit's table decides nothing for this shot.
  WantHandOver(1, false);
  WantHandOver(0, true);
  Poke<uint8_t>(shot_ + 2, 0);
  Poke<uint32_t>(node_ + 48, 0);
  Run();
  EXPECT_EQ(entry_->enabled.get(), 0u);
  EXPECT_EQ(Peek<uint32_t>(node_ + 48), 0u);
}

// A shot without a collision entry bursts all the same; an entry without a
// hit node is switched on with nothing handed over. A unit number outside
// the two units' tables asks for no hand-over.
TEST_F(CurveShotEndTest, AMissingEntryOrNodeOrUnitTableSkipsOnlyTheirWrites) {
  WantHandOver(1, true);
  Poke<uint32_t>(shot_ + 128, 0);
  EXPECT_EQ(Run(), 1u);
  EXPECT_EQ(Peek<uint8_t>(shot_ + 0), 3u);
  EXPECT_EQ(Peek<uint32_t>(node_ + 48), 0u);
  // The rest of its life runs without the entry too (frame 1 switches it off).
  EXPECT_EQ(Run(), 1u);

  Poke<uint32_t>(shot_ + 128, entry_.address());
  entry_->first_shape = 0;
  entry_->enabled = 0;
  Poke<uint8_t>(shot_ + 2, 0);
  Run();
  EXPECT_EQ(entry_->enabled.get(), 1u);
  EXPECT_EQ(Peek<uint32_t>(node_ + 48), 0u);
  EXPECT_EQ(Peek<uint32_t>(node_ + 64), 0u);

  entry_->first_shape = node_;
  entry_->enabled = 1;
  Poke<uint8_t>(shot_ + 1, 2);
  Poke<uint8_t>(shot_ + 2, 0);
  Run();
  EXPECT_EQ(entry_->enabled.get(), 0u);
  EXPECT_EQ(Peek<uint32_t>(node_ + 48), 0u);
}

// Eight calls: frame k - 1 at call k, the eighth returns 0. A shot that
// wasn't spent shows the burst on even frames only, fading by 32 a step;
// the entry handed over stays on for the first frame only.
TEST_F(CurveShotEndTest, EightFadingFramesThenTheEnd) {
  WantHandOver(1, true);
  for (int call = 1; call <= 8; ++call) {
    SCOPED_TRACE(call);
    drawn_.clear();
    EXPECT_EQ(Run(), call < 8 ? 1u : 0u);
    EXPECT_EQ(entry_->enabled.get(), call == 1 ? 1u : 0u);
    const int frame = call - 1;
    if (frame % 2 != 0) {
      EXPECT_TRUE(drawn_.empty());
      continue;
    }
    ASSERT_EQ(drawn_.size(), 1u);
    EXPECT_EQ(drawn_[0].id, kBurstBase + static_cast<uint32_t>(frame));
    EXPECT_EQ(drawn_[0].x, Peek<int32_t>(shot_ + 8));
    EXPECT_EQ(drawn_[0].y, Peek<int32_t>(shot_ + 12));
    EXPECT_EQ(drawn_[0].layer, 152);
    EXPECT_EQ(Header(drawn_[0]), kQueued | 0x02210000u | static_cast<uint32_t>(128 - 16 * frame) << 8);
    EXPECT_EQ(Colour(drawn_[0]), kPlainColour);
  }
  EXPECT_EQ(Blended(), 4u);
}

// A spent shot adds the halo every frame (dim or bright by level) and, on
// even frames, the glow over the burst; each sprite drawn counts once, and
// a sprite that can't be queued is skipped with its count.
TEST_F(CurveShotEndTest, ASpentShotDrawsItsHaloEveryFrameAndTheGlowOnEvenFrames) {
  SetListed(0x9000);
  Run();  // frame 0
  ASSERT_EQ(drawn_.size(), 3u);
  EXPECT_EQ(drawn_[0].id, 403u);
  EXPECT_EQ(Header(drawn_[0]), kQueued | 0x02218000u);
  EXPECT_EQ(Colour(drawn_[0]), 0x802020u);
  EXPECT_EQ(drawn_[1].id, kBurstBase + 0u);
  EXPECT_EQ(Header(drawn_[1]), kQueued | 0x02218000u);
  EXPECT_EQ(drawn_[2].id, 387u);
  EXPECT_EQ(Header(drawn_[2]), kQueued | 0x0221C000u);
  EXPECT_EQ(Colour(drawn_[2]), 0x807070u);
  EXPECT_EQ(Blended(), 3u);

  drawn_.clear();
  Poke<uint8_t>(shot_ + 4, 5);
  Run();  // frame 1: the halo alone, bright from level 5 on
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(Colour(drawn_[0]), 0xFF2020u);
  EXPECT_EQ(Blended(), 4u);

  refuse_sprites_ = true;
  Run();
  EXPECT_EQ(Blended(), 4u);
}

// The burst sound, on the first call only: for a shot of the first curve
// entry while sound gate B is open, which it then holds for 3.
TEST_F(CurveShotEndTest, TheBurstSoundPlaysOnceWhileTheGateIsOpen) {
  struct Row {
    const char* what;
    bool descriptor;
    uint32_t curve_entry, gate;
    bool sound;
  };
  for (const Row& row : std::vector<Row>{
           {"first curve entry, gate open", true, 0, 0, true},
           {"curve entry 1", true, 1, 0, false},
           {"gate held", true, 0, 2, false},
           {"no descriptor", false, 0, 0, false},
       }) {
    SCOPED_TRACE(row.what);
    ClearCalls();
    Poke<uint8_t>(shot_ + 2, 0);
    Poke<uint32_t>(shot_ + 136, row.descriptor ? descriptor_ : 0);
    Poke<uint32_t>(descriptor_ + 12, row.curve_entry);
    SetWord(sym::SoundGateB, row.gate);
    Run();
    Run();
    const auto calls = CallsOf(sym::PushSoundCommandB);
    ASSERT_EQ(calls.size(), row.sound ? 1u : 0u);
    if (row.sound) {
      EXPECT_EQ(calls[0].r[0], 4u);  // unit 1 + 3
      EXPECT_EQ(calls[0].r[1], 87u);
      EXPECT_EQ(calls[0].r[2], 22u);
      EXPECT_EQ(calls[0].r[3], 17u);
    }
    EXPECT_EQ(WordAt(sym::SoundGateB), row.sound ? 3u : row.gate);
  }
}

// --- Libraries -------------------------------------------------------------------

class CurveShotEndBuildTest : public CurveShotEndTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CurveShotEndBuildTest() : CurveShotEndTest(*GetParam()) {}
};

// The libraries with the decimal scores tint red and play the burst sound;
// the others tint blue, silently. Both find the work table of unit (or
// player) 1 by the shot's byte.
TEST_P(CurveShotEndBuildTest, TintAndSoundFollowTheLibrary) {
  const BuildDescriptor* b = GetParam();
  const bool red = b == &kSelaNormalBuild || b == &kAmbrelRuzareraBuild || b == &kAmbrelNormalBuild;
  SetListed(0x9000);
  WantHandOver(1, true);
  Run();
  ASSERT_EQ(drawn_.size(), 3u);
  EXPECT_EQ(Colour(drawn_[0]), red ? 0x802020u : 0x202080u);
  EXPECT_EQ(Colour(drawn_[2]), red ? 0x807070u : 0x707080u);
  EXPECT_EQ(CallsOf(sym::PushSoundCommandB).size(), red ? 1u : 0u);
  EXPECT_EQ(entry_->enabled.get(), 1u);
  EXPECT_EQ(Peek<uint32_t>(node_ + 48), 203u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, CurveShotEndBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace curve_shot_end_test
}  // namespace orvane::module
