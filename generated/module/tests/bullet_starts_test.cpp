// The start sprite step and the start routines: the direction entry an
// angle picks, the step ahead, the flash and its shared phase, the burst
// sprite, per library; and every start routine in one table (its sprite
// step, base sprite on two direction frames, reload and further writes),
// the shared start frame, and the library rows of the base shift and the
// word +188.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "generated/module/tests/bullet_kinds_b_fixture.h"

namespace orvane::module {
namespace bullet_starts_test {

// Checks how a bullet gets its first sprite. The step picks a direction entry from the angle,
// moves the bullet ahead, draws a flash and sets the burst sprite; a start routine calls that step
// and then replaces the direction frame by the kind's own base sprite and writes its counters. The
// first fixture fills the direction table and runs the real step, while the second replaces the
// step with one that leaves a chosen frame, so the routines can be tested without an angle. Both
// share the bullet and the phase and start-frame counters, and the library tests at the end use
// the two in turn.
constexpr uint32_t kUntouched = 0x5A5A5A5A;
// Distinct enough to be recognised in kind 7, which stores its negative, -5, at +60.
constexpr uint32_t kBonus = 5;

class BulletStartsTest : public BulletKindsBTest {
 protected:
  // The build is a parameter so that the per-library tests can reuse this table and the helpers.
  explicit BulletStartsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : BulletKindsBTest(build) {
    // Direction entry k: frame 10 + k, flip code k (in the low byte).
    for (uint32_t k = 0; k < 64; ++k) {
      // An entry has 4 bytes, the frame first and the flip code second. The frame is not the index
      // itself, so a test can tell the two apart.
      Poke<uint16_t>(Addr(sym::BulletDirectionTable) + 4 * k, static_cast<uint16_t>(10 + k));
      // The 0x100 must not reach the bullet: its flags are expected to equal k alone.
      Poke<uint16_t>(Addr(sym::BulletDirectionTable) + 4 * k + 2, static_cast<uint16_t>(0x100 + k));
    }
    SetWord(sym::BulletSpeedBonus, kBonus);
  }

  // The start step for real, from `angle`.
  void StartAt(CodeSymbol step, uint32_t angle) {
    // Needed because a derived fixture may have replaced the step; this brings the module's own
    // routine back for the call.
    UseModuleRoutine(step);
    bullet_->angle = static_cast<uint16_t>(angle);
    Call(step, bullet_.address());
  }
  // The phase is one word shared by the starts of all bullets, not a field of the bullet.
  uint32_t Phase() { return WordAt(sym::BulletAnimPhase); }
};

// --- The start sprite step -------------------------------------------------------

TEST_F(BulletStartsTest, AngleSelectsTheNearestOfSixtyFourDirections) {
  // A direction covers 8 of the 512 angle units, centred on its own angle: entry = ((angle + 4) /
  // 8) mod 64. So 3 gives 0, 4 to 11 give 1, 507 gives 511 / 8 = 63, and 508 rounds up to 64,
  // which is entry 0 again. 0xFFFF counts as 511.
  for (const auto& [angle, entry] : std::vector<std::pair<uint32_t, uint32_t>>{
           {0, 0}, {3, 0}, {4, 1}, {11, 1}, {12, 2}, {508, 0}, {511, 0}, {507, 63}, {256, 32}, {0xFFFF, 0}}) {
    SCOPED_TRACE(angle);
    StartAt(sym::StartBulletSprite, angle);
    EXPECT_EQ(bullet_->sprite.get(), 10 + entry);
    EXPECT_EQ(bullet_->flags, entry);
  }
}

TEST_F(BulletStartsTest, StartStepsAheadDrawsTheFlashAndSetsTheBurstSprite) {
  struct Row {
    CodeSymbol step;
    int32_t layer;
  };
  // Starts at 2 so that the two rows use phases 2 and 3 and the wrap to 0 falls at the end of the
  // loop.
  SetWord(sym::BulletAnimPhase, 2);
  for (const Row& row : {Row{sym::StartBulletSprite, 213}, Row{sym::StartBulletSpriteRaised, 214}}) {
    SCOPED_TRACE(row.layer);
    drawn_.clear();
    // Put back for each row, because the step moves the bullet.
    bullet_->x = 0x100000;
    bullet_->y = 0x200000;
    const uint32_t phase = Phase();
    // The extra turn of 512 has to drop out in both uses: (560 + 4) / 8 = 70, which is entry 6
    // modulo 64, and the sine index 48.
    StartAt(row.step, 512 + 48);  // entry 6, the sine taken at 48
    // Advances 64 times the sine; the fixture's sine is 1000 x index + 7, at 48 for x and at 48 +
    // 128 = 176 for y.
    EXPECT_EQ(static_cast<uint32_t>(bullet_->x.get()), 0x100000u + 48007u * 64);
    EXPECT_EQ(static_cast<uint32_t>(bullet_->y.get()), 0x200000u + 176007u * 64);
    ASSERT_EQ(drawn_.size(), 1u);
    // Each direction frame has four flash sprites, one per phase. Entry 6 carries frame 16, so
    // phase 2 gives 2635 + 64 + 2 = 2701.
    EXPECT_EQ(drawn_[0].id, 2635 + 4 * 16 + phase);
    // The flash is drawn where the bullet stands after the step ahead, so the move has to come
    // first.
    EXPECT_EQ(drawn_[0].x, bullet_->x.get());
    EXPECT_EQ(drawn_[0].y, bullet_->y.get());
    EXPECT_EQ(drawn_[0].layer, row.layer);
    // The flip code goes into the drawing command from bit 26 upwards.
    EXPECT_EQ(Peek<uint32_t>(drawn_[0].command), kHeader | 6u << 26);
    EXPECT_EQ(bullet_->sprite_mode.get(), 2719);
    EXPECT_EQ(Phase(), (phase + 1) & 3);
  }
  // The phase wraps after 3.
  EXPECT_EQ(Phase(), 0u);

  // A refused flash changes nothing else.
  refuse_sprites_ = true;
  // The sprite is refused here, yet the bullet is set up as usual and the phase still moves on by
  // one.
  StartAt(sym::StartBulletSprite, 0);
  EXPECT_EQ(bullet_->sprite.get(), 10);
  EXPECT_EQ(bullet_->sprite_mode.get(), 2719);
  EXPECT_EQ(Phase(), 1u);
}

// Bullets started one after another get consecutive flash phases.
TEST_F(BulletStartsTest, ConsecutiveStartsTakeConsecutivePhases) {
  SetWord(sym::BulletAnimPhase, 1);
  std::vector<uint32_t> ids;
  for (int n = 0; n < 5; ++n) {
    StartAt(sym::StartBulletSprite, 0);
    ids.push_back(drawn_.back().id);
  }
  // Angle 0 has frame 10, so the ids run from 2635 + 40 = 2675; beginning at phase 1 the offsets
  // are 1, 2, 3, 0, 1.
  EXPECT_EQ(ids, (std::vector<uint32_t>{2676, 2677, 2678, 2675, 2676}));
}

// --- The start routines ----------------------------------------------------------

struct Write {
  uint32_t offset;
  // Signed, as some starts write negative words such as -44.
  int32_t value;
};
struct Start {
  CodeSymbol routine;
  // Tells which of the two sprite steps the routine has to call; the other must not be called.
  bool raised;
  // Equal values mean that the kind looks the same in all directions as far as these two frames
  // show.
  uint32_t sprite_at_0, sprite_at_7;  // the base sprite for direction frames 0 and 7
  int8_t reload;
  // A library without the mark leaves the word at +188 at 0, whatever this row says.
  uint32_t word_188;          // in the library that marks it
  std::vector<Write> writes;  // further writes, +40 a byte
  // Set for kinds that take their first animation frame from the shared counter.
  bool start_frame;
};
// The rows stand in kind order, and a later test picks kinds 17 and 18 by position, so a row
// inserted before them would move it to other kinds.
const std::vector<Start>& Starts() {
  const int32_t slowed = -static_cast<int32_t>(kBonus);
  // The last column of sprites shows the formula: 4 x 7 + 3555 = 3583 where the frame counts in
  // full, and 4 x 3 + 2991 = 3003 where frame 7 counts as 3. Kinds 17 and 18 add the frame before
  // multiplying, as in 3 x (7 + 1168) = 3525.
  static const std::vector<Start> starts = {
      {sym::StartBulletKind1,
       false,
       2363,
       4 * 7 + 2363,
       1,
       27,
       {{40, 1}, {68, 0}, {72, 8}, {76, 1}, {80, 0}, {84, 0}, {88, -44}, {92, 1}},
       false},
      {sym::StartBulletKind2,
       false,
       3229,
       3229,
       1,
       27,
       {{40, 1}, {68, 28}, {72, 4}, {76, 7}, {80, 0}, {84, 0}, {88, -30}},
       false},
      {sym::StartBulletKind3, false, 3147, 3147, 1, 16, {{72, 0}, {76, 6}, {80, 3}}, false},
      {sym::StartBulletKind4, false, 3112, 3 * 3 + 3112, 1, 21, {{72, 0}, {76, 6}, {80, 3}}, false},
      {sym::StartBulletKind5, false, 3169, 3169, 1, 27, {{72, 0}, {76, 6}, {80, 3}}, false},
      {sym::StartBulletKind6, false, 3169, 3169, 1, 27, {{56, 0}}, false},
      {sym::StartBulletKind7,
       false,
       3169,
       3169,
       1,
       27,
       {{80, 16}, {76, 16}, {64, 256}, {68, 0}, {72, 2}, {60, slowed}, {88, 4}, {84, 4}},
       false},
      {sym::StartBulletKind8, false, 3847, 3847, 1, 21, {}, false},
      {sym::StartBulletKind9, false, 3843, 3843, 1, 16, {}, false},
      {sym::StartBulletKind10, false, 2991, 4 * 3 + 2991, 2, 16, {}, false},
      {sym::StartBulletKind11, false, 2979, 2979, 2, 16, {}, false},
      {sym::StartBulletKind12, false, 2943, 4 * 3 + 2943, 2, 21, {}, false},
      {sym::StartBulletKind13, false, 2747, 12 * 7 + 2747, 2, 21, {}, false},
      {sym::StartBulletKind14, false, 3112, 3 * 3 + 3112, 2, 21, {}, false},
      {sym::StartBulletKind15, false, 3031, 3 * 3 + 3031, 2, 16, {}, false},
      {sym::StartBulletKind16, false, 3555, 4 * 7 + 3555, 1, 27, {}, false},
      {sym::StartBulletKind17, false, 3 * 1168, 3 * (7 + 1168), 1, 16, {}, false},
      {sym::StartBulletKind18, false, 4 * 859, 4 * (7 + 859), 1, 16, {}, false},
      {sym::StartBulletKind19, false, 3385, 4 * 7 + 3385, 1, 16, {}, false},
      {sym::StartBulletKind20, false, 3759, 4 * 7 + 3759, 1, 21, {}, false},
      {sym::StartBulletKind21, false, 3691, 4 * 7 + 3691, 1, 21, {}, false},
      {sym::StartBulletKind22, false, 3623, 4 * 7 + 3623, 1, 16, {}, false},
      {sym::StartBulletKind23, false, 3317, 4 * 7 + 3317, 1, 21, {}, false},
      {sym::StartBulletKind24, false, 3209, 3209, 0, 21, {}, true},
      {sym::StartBulletKind25, false, 3201, 3201, 0, 16, {}, true},
      {sym::StartBulletKind26, false, 3193, 3193, 0, 16, {}, true},
      {sym::StartBulletKind27, false, 3185, 3185, 0, 21, {}, true},
      {sym::StartBulletKind28, false, 3245, 3245, 1, 21, {}, false},
      {sym::StartBulletKind29, false, 3241, 3241, 1, 21, {}, false},
      {sym::StartBulletKind30, false, 3237, 3237, 1, 16, {}, false},
      {sym::StartBulletKind31, false, 3233, 3233, 1, 27, {}, false},
      {sym::StartBulletKind32, false, 3229, 3229, 1, 21, {}, false},
      {sym::StartBulletKind33, false, 3221, 3221, 1, 16, {}, false},
      {sym::StartBulletKind34, false, 3217, 3217, 1, 16, {}, false},
      {sym::StartBulletKind35, false, 3177, 3177, 1, 21, {}, false},
      {sym::StartBulletKind36, false, 3169, 3169, 1, 27, {}, false},
      {sym::StartBulletKind37, false, 3159, 3159, 1, 21, {}, false},
      {sym::StartBulletKind38, false, 3153, 3153, 1, 16, {}, false},
      {sym::StartBulletKind39, false, 3147, 3147, 1, 16, {}, false},
      {sym::StartBulletKind40, false, 3143, 3143, 1, 27, {}, false},
      {sym::StartBulletKind41, true, 2363, 4 * 7 + 2363, 1, 27, {}, false},
      {sym::StartBulletKind42, true, 2295, 4 * 7 + 2295, 1, 21, {}, false},
      {sym::StartBulletKind43, true, 2431, 4 * 7 + 2431, 1, 16, {}, false},
      {sym::StartBulletKind44, true, 2499, 4 * 7 + 2499, 1, 10, {}, false},
      {sym::StartBulletKind45, true, 1747, 4 * 7 + 1747, 1, 16, {}, false},
      {sym::StartBulletKind46, false, 3139, 3139, 1, 21, {}, false},
  };
  return starts;
}

class StartRoutinesTest : public BulletStartsTest {
 protected:
  explicit StartRoutinesTest(const BuildDescriptor& build = kSelaRuzareraBuild) : BulletStartsTest(build) {
    // The sprite steps leave direction frame `frame_` at +12.
    for (const CodeSymbol step : {sym::StartBulletSprite, sym::StartBulletSpriteRaised}) {
      // Reads frame_ when it is called, so RunStart can change the frame without registering
      // again. The start routine finds the frame at +12, where it then stores its sprite.
      RegisterRoutine(ThisImage(), step,
                      [this](PPCContext& c, uint8_t*) { Poke<uint16_t>(static_cast<uint32_t>(c.r3) + 12, frame_); });
    }
  }

  // Runs `s` from direction frame `frame` on a bullet whose words +40 to
  // +95 are all 0x5A.
  uint32_t RunStart(const Start& s, uint16_t frame) {
    frame_ = frame;
    // A fill of 0 would hide the many starts that write a 0; with 0x5A in each byte a written 0
    // and an untouched word differ.
    for (uint32_t offset = 40; offset < 96; offset += 4) Poke<uint32_t>(bullet_.address() + offset, kUntouched);
    bullet_->frame = 0;
    bullet_->word_188 = 0;
    // Drops the calls of earlier runs, so the counts below belong to this routine alone.
    ClearCalls();
    return Run(s.routine);
  }
  // What a start wrote at `offset` (+40 a byte), or the fill.
  int32_t Written(const Start& s, uint32_t offset, int32_t fill) {
    // A row lists just what its routine writes; for other offsets the caller's fill comes back as
    // the expected value.
    for (const Write& w : s.writes) {
      if (w.offset == offset) return w.value;
    }
    return fill;
  }

  uint16_t frame_ = 0;
};

TEST_F(StartRoutinesTest, EveryStartRoutineSetsItsSpriteReloadAndWords) {
  for (const Start& s : Starts()) {
    SCOPED_TRACE(testing::Message() << "start at 0x" << std::hex << Addr(s.routine));
    // Frame 0 yields the bare base and frame 7 the direction's share, which together pin the
    // formula.
    for (const auto& [frame, sprite] : {std::pair{uint16_t{0}, s.sprite_at_0}, std::pair{uint16_t{7}, s.sprite_at_7}}) {
      EXPECT_EQ(RunStart(s, frame), 1u);
      EXPECT_EQ(CallsOf(sym::StartBulletSprite).size(), s.raised ? 0u : 1u);
      EXPECT_EQ(CallsOf(sym::StartBulletSpriteRaised).size(), s.raised ? 1u : 0u);
      EXPECT_EQ(bullet_->sprite.get(), sprite) << "direction frame " << frame;
    }
    EXPECT_EQ(bullet_->timer_reload, s.reload);
    // The timer is the byte at +40, so an untouched one reads 0x5A and not the whole fill word.
    EXPECT_EQ(bullet_->timer, Written(s, 40, 0x5A));
    // Compares untouched words as well, so a start that writes a word missing from its row fails
    // here.
    for (uint32_t offset = 52; offset < 96; offset += 4) {
      EXPECT_EQ(Peek<uint32_t>(bullet_.address() + offset),
                static_cast<uint32_t>(Written(s, offset, static_cast<int32_t>(kUntouched))))
          << "word +" << offset;
    }
    // The start-frame kinds are left out because their value depends on the counter, which the
    // next test follows.
    if (!s.start_frame) {
      EXPECT_EQ(bullet_->frame, 0);
    }
    EXPECT_EQ(bullet_->word_188.get(), 0u);
  }
}

// Four bullets of the start-frame kinds created one after another start at
// consecutive frames, modulo 8 from wherever the counter stood.
TEST_F(StartRoutinesTest, StartFrameKindsTakeConsecutiveFrames) {
  // Near the end of its range, so that four starts cross the wrap from 7 to 0.
  SetWord(sym::BulletStartFrame, 6);
  std::vector<int> frames;
  for (const Start& s : Starts()) {
    if (!s.start_frame) continue;
    RunStart(s, 3);
    frames.push_back(bullet_->frame);
  }
  EXPECT_EQ(frames, (std::vector<int>{6, 7, 0, 1}));
  // 6 + 4 = 10, which is 2 modulo 8: the counter itself is stored wrapped.
  EXPECT_EQ(WordAt(sym::BulletStartFrame), 2u);
}

// The largest direction frame still gives bases below 65,536.
TEST_F(StartRoutinesTest, FormulaBasesStaySixteenBitUpToDirectionFrame63) {
  // Index 16 is kind 17. Frame 63 is the highest of the 64 directions and gives 3 x 1231 = 3693.
  RunStart(Starts()[16], 63);
  EXPECT_EQ(bullet_->sprite.get(), 3 * (63 + 1168));
  RunStart(Starts()[17], 63);
  EXPECT_EQ(bullet_->sprite.get(), 4 * (63 + 859));
}

// --- Libraries -------------------------------------------------------------------

struct Library {
  const BuildDescriptor* build;
  uint32_t flash, burst;  // the start step's constants
  // Added to the base of each start routine; in the rows with 16, flash and burst are higher by
  // the same 16.
  uint32_t shift;         // of the start routines' bases
  bool marks_188;
};
const std::vector<Library>& Libraries() {
  static const std::vector<Library> libraries = {
      {&kSelaRuzareraBuild, 2635, 2719, 0, false},    {&kSelaNormalBuild, 2635, 2719, 0, true},
      {&kTamoRuzareraBuild, 2635, 2719, 0, false},    {&kTamoNormalBuild, 2635, 2719, 0, false},
      {&kAmbrelRuzareraBuild, 2651, 2735, 16, false}, {&kAmbrelNormalBuild, 2651, 2735, 16, false},
      {&kVostikRuzareraBuild, 2635, 2719, 0, false},  {&kVostikNormalBuild, 2635, 2719, 0, false},
  };
  return libraries;
}

// Inherits the replaced sprite steps, so the routines can be run first and the real step
// afterwards.
class BulletStartsBuildTest : public StartRoutinesTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  BulletStartsBuildTest() : StartRoutinesTest(*GetParam()) {}
};

TEST_P(BulletStartsBuildTest, StartConstantsBasesAndWord188FollowTheLibrary) {
  const Library& library = LibraryRow(Libraries(), GetParam());

  for (const Start& s : Starts()) {
    SCOPED_TRACE(testing::Message() << "start at 0x" << std::hex << Addr(s.routine));
    RunStart(s, 7);
    // One shift for the whole table: kind 16 at frame 7 is 3583, or 3599 in a library with the
    // shift of 16.
    EXPECT_EQ(bullet_->sprite.get(), s.sprite_at_7 + library.shift);
    EXPECT_EQ(bullet_->word_188.get(), library.marks_188 ? s.word_188 : 0u);
  }

  SetWord(sym::BulletAnimPhase, 3);
  // Comes after the loop, since this call swaps the real step back in and the loop needs the
  // replacement. Angle 16 gives (16 + 4) / 8 = 2.
  StartAt(sym::StartBulletSprite, 16);  // entry 2, frame 12
  // The replaced steps of the loop draw nothing, so the flash of this one start is the sole
  // sprite.
  ASSERT_EQ(drawn_.size(), 1u);
  // With a flash base of 2635 this is 2635 + 48 + 3 = 2686.
  EXPECT_EQ(drawn_[0].id, library.flash + 4 * 12 + 3);
  EXPECT_EQ(bullet_->sprite_mode.get(), library.burst);
}

INSTANTIATE_TEST_SUITE_P(Libraries, BulletStartsBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace bullet_starts_test
}  // namespace orvane::module
