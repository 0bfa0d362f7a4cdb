// The common build's pair-drop trail shooter and frame-table trail members,
// the digit-array score drawing and the quad ring's common initialiser:
// their frames against worked timelines, the pool and no-fire cases, the
// trail gates and levels, the digit row, the work layout per mode, and a
// row per library for which version each one registers.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "generated/module/enemies/part_objects.h"
#include "generated/module/tests/bullet_kinds_b_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kU = 0x10000;

// ---- The trail shooter and the frame-table members --------------------------

class CommonTrailShooterSteps : public BulletKindsBTest {
 protected:
  explicit CommonTrailShooterSteps(const BuildDescriptor& build = kSelaNormalBuild) : BulletKindsBTest(build) {
    RegisterRoutine(ThisImage(), sym::AdvanceTimedMotion);
    RegisterRoutine(ThisImage(), sym::DrawPoolEntrySpriteWithFrame);
    bullet_->angle = 40;
    bullet_->vx = 0x1000;
    bullet_->vy = 0x3000;
    bullet_->sprite = 500;
    bullet_->flags = 2;
    SetWord(sym::NoFireWord, 0);
    SetWord(sym::BulletModeWord, 0);
    SetWord(sym::TrailFadeCount, 3);
    SetWord(sym::TrailFadeStep, 3);
    SetWord(sym::TrailFadeBase, 6);
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  }
  void SetCountdown(int32_t countdown, int32_t reload) {
    Words()->word_68 = countdown;
    Words()->word_72 = reload;
  }
  // The trail's images: every draw after the entry's own (which the
  // drawer doubles make here).
  std::vector<Drawn> TrailImages() const { return drawn_; }
};

// The countdown runs out on frames 1, 5 and 9 with reload 3; each time a
// pair of kind 69 from the new position, still, along +50, differing only in
// template word +8; the frame counts up to 3 and wraps.
TEST_F(CommonTrailShooterSteps, FiresPairsStraightFromThePoolOnItsCountdown) {
  SetCountdown(0, 3);
  bullet_->timer_reload = 0;
  std::vector<int> shot_frames;
  for (int frame = 1; frame <= 10; ++frame) {
    const size_t before = requested_.size();
    EXPECT_EQ(Run(sym::TrailShooterStep), 1u);
    if (requested_.size() != before) shot_frames.push_back(frame);
  }
  EXPECT_EQ(shot_frames, (std::vector<int>{1, 5, 9}));
  ASSERT_EQ(requested_.size(), 6u);
  for (size_t k = 0; k < requested_.size(); ++k) {
    SCOPED_TRACE(k);
    const Requested& r = requested_[k];
    const int32_t moved = static_cast<int32_t>(shot_frames[k / 2]);
    EXPECT_EQ(r.kind, 69u);
    EXPECT_EQ(r.x, 0x100000 + moved * 0x1000);
    EXPECT_EQ(r.y, 0x200000 + moved * 0x3000);
    EXPECT_EQ(r.speed, 0);
    EXPECT_EQ(r.direction, 40u);
    ASSERT_TRUE(r.copied);
    EXPECT_EQ(static_cast<uint32_t>(TemplateWord(r, 0)), kOwner);
    EXPECT_EQ(TemplateWord(r, 4), 0);  // +6 and the word before it
    EXPECT_EQ(TemplateWord(r, 8), static_cast<int32_t>(k % 2));
    for (uint32_t offset = 12; offset < 72; offset += 4) EXPECT_EQ(TemplateWord(r, offset), 0) << offset;
  }
  EXPECT_TRUE(fired_.empty());  // no firing routine in between
  EXPECT_EQ(bullet_->frame, 10 % 4);
  EXPECT_EQ(CallsOf(sym::DrawPoolEntrySprite).size(), 10u);
}

// The no-fire word holds both bullets back, a full pool drops them; the
// countdown reloads all the same.
TEST_F(CommonTrailShooterSteps, NoFireWordAndFullPoolDropTheShotsButNotTheCountdown) {
  const struct {
    const char* what;
    uint32_t no_fire;
    bool pool_full;
    size_t requests;
  } kRows[] = {{"no-fire word set", 1, false, 0}, {"pool full", 0, true, 2}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.what);
    requested_.clear();
    SetWord(sym::NoFireWord, row.no_fire);
    pool_full_ = row.pool_full;
    SetCountdown(0, 5);
    Run(sym::TrailShooterStep);
    EXPECT_EQ(requested_.size(), row.requests);
    for (const Requested& r : requested_) EXPECT_EQ(r.request, 0u);
    EXPECT_EQ(Words()->word_68.get(), 5);
  }
}

// The trail: gate +36 at 64, copies +43, none while +156 is set; each copy
// one more frame's travel behind, levels 15, 12, 9, ... wrapping as a byte,
// the tint, the blend bits of +10 on the shooter's copies only, and a copy
// the drawer refuses is skipped uncounted.
TEST_F(CommonTrailShooterSteps, TrailGatesLevelsTintAndBlendBits) {
  const struct {
    const char* what;
    int16_t gate;
    int8_t copies;
    uint32_t mark;
    size_t images;
  } kGates[] = {
      {"gate 64", 64, 3, 0, 3},  {"gate 63", 63, 3, 0, 0}, {"no copies", 100, 0, 0, 0},
      {"marked", 100, 3, 1, 0},
  };
  for (const auto& row : kGates) {
    SCOPED_TRACE(row.what);
    drawn_.clear();
    SetCountdown(100, 100);
    bullet_->speed = row.gate;
    bullet_->trail_length = row.copies;
    bullet_->word_156 = row.mark;
    Run(sym::TrailShooterStep);
    EXPECT_EQ(TrailImages().size(), row.images);
  }

  drawn_.clear();
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  bullet_->speed = 64;
  bullet_->trail_length = 7;
  bullet_->word_156 = 0;
  bullet_->frame = 1;
  bullet_->timer = 5;
  refused_draw_ = draws_ + 2;
  Run(sym::TrailShooterStep);
  ASSERT_EQ(drawn_.size(), 7u);
  const int32_t levels[] = {15, 12, 9, 6, 3, 0, -3};
  for (uint32_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawn_[i].id, 501u);
    EXPECT_EQ(drawn_[i].x, bullet_->x.get() - static_cast<int32_t>(i + 1) * 0x1000);
    EXPECT_EQ(drawn_[i].y, bullet_->y.get() - static_cast<int32_t>(i + 1) * 0x3000);
    EXPECT_EQ(drawn_[i].layer, 213);
    if (i == 1) {
      EXPECT_EQ(drawn_[i].command, 0u);
      continue;
    }
    const uint32_t level = static_cast<uint32_t>(levels[i]) & 0xFF;
    EXPECT_EQ(Peek<uint32_t>(drawn_[i].command), kHeader | 0x02210000 | level << 8 | 2u << 26);
    EXPECT_EQ(Peek<uint32_t>(drawn_[i].command + 48), 0x00707080u);
  }
  EXPECT_EQ(Flagged(), 6u);

  // The frame-table member's copies carry no blend bits.
  drawn_.clear();
  bullet_->frame = 0;
  bullet_->timer = 5;
  refused_draw_ = 0;
  bullet_->trail_length = 1;
  SetWord(sym::BulletFrameTable6, 0x00070000);
  Run(sym::TrailEntryStepA);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].id, 507u);
  EXPECT_EQ(Peek<uint32_t>(drawn_[0].command), kHeader | 0x02210000 | 15u << 8);
}

// The frame-table members: the timed motion first, then the move, the
// frame through the table (six 16-bit or eight 32-bit offsets, wrapping
// after the last), drawn through the pool's drawer at the table's offset.
TEST_F(CommonTrailShooterSteps, FrameTableMembersDrawThroughThePoolDrawer) {
  for (uint32_t k = 0; k < 6; ++k) {
    Poke<uint16_t>(Addr(sym::BulletFrameTable6) + 2 * k, static_cast<uint16_t>(10 + k));
  }
  for (uint32_t k = 0; k < 8; ++k) SetWord(sym::BulletFrameTable8, 20 + k, k);
  const struct {
    CodeSymbol step;
    uint32_t frames;
    uint32_t first_offset;
  } kRows[] = {{sym::TrailEntryStepA, 6, 10}, {sym::TrailEntryStepB, 8, 20}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.frames);
    ClearCalls();
    bullet_->x = 0;
    bullet_->y = 0;
    bullet_->frame = 0;
    bullet_->timer = 0;
    bullet_->timer_reload = 0;
    bullet_->trail_length = 0;
    std::vector<uint32_t> offsets;
    for (uint32_t f = 0; f < row.frames + 1; ++f) {
      EXPECT_EQ(Run(row.step), 1u);
      offsets.push_back(static_cast<uint32_t>(CallsOf(sym::DrawPoolEntrySpriteWithFrame).back().r[1]));
    }
    for (uint32_t f = 0; f < offsets.size(); ++f) {
      EXPECT_EQ(offsets[f], row.first_offset + (f + 1) % row.frames) << f;
    }
    EXPECT_EQ(CallsOf(sym::AdvanceTimedMotion).size(), row.frames + 1);
    EXPECT_EQ(static_cast<uint32_t>(CallsOf(sym::DrawPoolEntrySpriteWithFrame)[0].r[0]), bullet_.address());
    EXPECT_EQ(bullet_->x.get(), static_cast<int32_t>(row.frames + 1) * 0x1000);
  }
}

// Which library has which: the trail shooter in the seven others (their
// variant gates the trail on the mode's speed and gives no tint, and draws
// marked entries' trails), the frame-table members only in the first
// character's normal module.
struct TrailLibrary {
  const BuildDescriptor* build;
  bool base;
  bool own_trail_members;
};
const std::vector<TrailLibrary>& TrailLibraries() {
  static const std::vector<TrailLibrary> rows = {
      {&kSelaRuzareraBuild, true, false},   {&kSelaNormalBuild, false, true},
      {&kTamoRuzareraBuild, false, false},  {&kTamoNormalBuild, false, false},
      {&kAmbrelRuzareraBuild, false, false}, {&kAmbrelNormalBuild, false, false},
      {&kVostikRuzareraBuild, false, false}, {&kVostikNormalBuild, false, false},
  };
  return rows;
}

class CommonTrailShooterLibraries : public CommonTrailShooterSteps,
                                    public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CommonTrailShooterLibraries() : CommonTrailShooterSteps(*GetParam()) {}
};

TEST_P(CommonTrailShooterLibraries, VersionsAndTrailRulesFollowTheLibrary) {
  const TrailLibrary& library = LibraryRow(TrailLibraries(), GetParam());
  RegisterRoutine(ThisImage(), sym::FireEnemyBulletBasic);
  SetWord(sym::BulletModeWord, 1);  // the shared trail then starts at 66
  SetCountdown(0, 3);
  bullet_->speed = 64;
  bullet_->trail_length = 2;
  bullet_->word_156 = 1;
  Run(sym::TrailShooterStep);
  if (library.base) {
    // The base member fires through its firing routine instead.
    EXPECT_TRUE(requested_.empty());
    EXPECT_EQ(CallsOf(sym::FireEnemyBulletBasic).size(), 2u);
  } else {
    EXPECT_EQ(requested_.size(), 2u);
    const bool tinted = GetParam() == &kSelaNormalBuild;
    // The tinted trail is held back by the mark; the shared one waits for
    // speed 66 in mode 1.
    EXPECT_TRUE(drawn_.empty());
    drawn_.clear();
    bullet_->word_156 = 0;
    bullet_->speed = 66;
    Run(sym::TrailShooterStep);
    ASSERT_EQ(drawn_.size(), 2u);
    EXPECT_EQ(Peek<uint32_t>(drawn_[0].command + 48), tinted ? 0x00707080u : 0u);
  }
  // The frame-table members draw themselves unless the library has its own.
  ClearCalls();
  drawn_.clear();
  bullet_->trail_length = 0;
  Run(sym::UpdateTrailBullet15);
  EXPECT_EQ(CallsOf(sym::DrawPoolEntrySpriteWithFrame).size(), library.own_trail_members ? 1u : 0u);
  EXPECT_EQ(drawn_.size(), library.own_trail_members ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, CommonTrailShooterLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- The digit-array score --------------------------------------------------

class ScoreDigitArrayDrawing : public BulletKindsBTest {
 protected:
  explicit ScoreDigitArrayDrawing(const BuildDescriptor& build = kSelaNormalBuild) : BulletKindsBTest(build) {
    digits_ = Alloc(16);
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  }
  void SetDigits(const std::array<uint8_t, 11>& d) {
    for (uint32_t k = 0; k < 11; ++k) Poke<uint8_t>(digits_ + k, d[k]);
  }
  void Draw(int32_t x, int32_t y, uint32_t colour) {
    Call(sym::DrawScoreDigitArray, digits_, 1000u, static_cast<uint32_t>(x), static_cast<uint32_t>(y), colour);
  }
  uint32_t digits_ = 0;
};

TEST_F(ScoreDigitArrayDrawing, DrawsTheSignificantDigitsRightAligned) {
  const struct {
    const char* what;
    std::array<uint8_t, 11> digits;
    std::vector<uint32_t> ids;
  } kRows[] = {
      {"zero", {}, {}},
      {"1,000", {0, 0, 0, 1}, {1000, 1000, 1000, 1001}},
      {"inner zeros", {7, 0, 3}, {1007, 1000, 1003}},
      {"eleven digits", {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 9},
       {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1000, 1009}},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.what);
    drawn_.clear();
    SetWord(sym::FrameTallies, 5, kFlaggedSpriteTally);
    SetDigits(row.digits);
    Draw(20 * kU, 30 * kU, 0x1234);
    ASSERT_EQ(drawn_.size(), row.ids.size());
    for (uint32_t i = 0; i < drawn_.size(); ++i) {
      EXPECT_EQ(drawn_[i].id, row.ids[i]);
      EXPECT_EQ(drawn_[i].x, 20 * kU + 110 * kU - static_cast<int32_t>(i + 1) * 11 * kU);
      EXPECT_EQ(drawn_[i].y, 30 * kU);
      EXPECT_EQ(drawn_[i].layer, 241);
      EXPECT_EQ(Peek<uint32_t>(drawn_[i].command), kHeader | 0x02230000 | 0x34u << 8);
    }
    EXPECT_EQ(Flagged(), 5u + row.ids.size());
  }
}

// A digit the drawer refuses is not counted, but the pen moves on.
TEST_F(ScoreDigitArrayDrawing, RefusedDigitMovesThePenUncounted) {
  SetDigits({1, 2, 3});
  refused_draw_ = 2;
  Draw(0, 0, 0);
  ASSERT_EQ(drawn_.size(), 3u);
  EXPECT_EQ(drawn_[1].command, 0u);
  EXPECT_EQ(drawn_[2].x, 110 * kU - 33 * kU);
  EXPECT_EQ(Flagged(), 2u);
}

struct DigitLibrary {
  const BuildDescriptor* build;
  bool carried;
  int32_t units_x, step;  // where the units digit goes right of x, and the step
};
const std::vector<DigitLibrary>& DigitLibraries() {
  static const std::vector<DigitLibrary> rows = {
      {&kSelaRuzareraBuild, false, 0, 0},        {&kSelaNormalBuild, true, 99 * kU, 11 * kU},
      {&kTamoRuzareraBuild, false, 0, 0},        {&kTamoNormalBuild, false, 0, 0},
      {&kAmbrelRuzareraBuild, true, 117 * kU, 13 * kU}, {&kAmbrelNormalBuild, true, 117 * kU, 13 * kU},
      {&kVostikRuzareraBuild, false, 0, 0},      {&kVostikNormalBuild, false, 0, 0},
  };
  return rows;
}

class ScoreDigitArrayLibraries : public ScoreDigitArrayDrawing,
                                 public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ScoreDigitArrayLibraries() : ScoreDigitArrayDrawing(*GetParam()) {}
};

TEST_P(ScoreDigitArrayLibraries, PenAndRegistrationFollowTheLibrary) {
  const DigitLibrary& library = LibraryRow(DigitLibraries(), GetParam());
  ASSERT_EQ(ThisImage().RoutineOf(sym::DrawScoreDigitArray) != nullptr, library.carried);
  // The pick-up digits keep their own symbol everywhere.
  EXPECT_NE(ThisImage().RoutineOf(sym::DrawScoreDigits), nullptr);
  if (!library.carried) return;
  SetDigits({4, 5});
  Draw(kU, 0, 0);
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[0].x, kU + library.units_x);
  EXPECT_EQ(drawn_[1].x, kU + library.units_x - library.step);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ScoreDigitArrayLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- The quad ring's common initialiser --------------------------------------

class CommonQuadRingInitialiser : public ModuleTest,
                                  public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  explicit CommonQuadRingInitialiser(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    game_block_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, game_block_);
    object_ = Alloc(2336);
    parent_ = Alloc(2336);
    parent_work_ = Alloc(64);
    Poke<uint32_t>(parent_ + 2304, parent_work_);
    Poke<int32_t>(object_ + 32, 100 * kU);
    Poke<int32_t>(object_ + 36, 150 * kU);
    Poke<uint32_t>(object_ + 132, parent_);
    Poke<uint32_t>(object_ + 136, 7);
    RegisterRoutine(ThisImage(), sym::EnlistObject);
    RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [this](PPCContext& c, uint8_t*) {
      if (refuse_work_) {
        c.r3 = 0;
        return;
      }
      const uint32_t work = Alloc(static_cast<uint32_t>(c.r4));
      // Stale contents that the initialiser clears.
      for (uint32_t k = 0; k < static_cast<uint32_t>(c.r4); k += 4) Poke<uint32_t>(work + k, 0xABABABAB);
      Poke<uint32_t>(static_cast<uint32_t>(c.r3) + 2304, work);
      tag_ = static_cast<uint32_t>(c.r5);
      c.r3 = 1;
    });
  }
  uint32_t Init(uint32_t mode, uint8_t state_byte) {
    Poke<uint32_t>(game_block_ + 84, mode);
    Poke<uint8_t>(game_block_ + 144, state_byte);
    Poke<uint32_t>(object_ + 72, 0);
    Call(sym::ThreeModePartInit, object_);
    return Peek<uint32_t>(object_ + 2304);
  }
  int32_t W(uint32_t offset) { return static_cast<int32_t>(Peek<uint32_t>(Peek<uint32_t>(object_ + 2304) + offset)); }

  uint32_t game_block_ = 0, object_ = 0, parent_ = 0, parent_work_ = 0, tag_ = 0;
  bool refuse_work_ = false;
};

TEST_F(CommonQuadRingInitialiser, FillsThePartsWorkPerMode) {
  const CodeSymbol kMotions[] = {sym::QuadRingMotionA, sym::QuadRingMotionB, sym::QuadRingMotionC};
  const struct {
    uint32_t mode;
    int32_t pause_countdown, pause_period, volley_interval, set_size;
  } kRows[] = {
      {0, 16, 32, 8, 4}, {1, 64, 64, 2, 3}, {2, 64, 96, 16, 3}, {3, 0, 0, 0, 0}, {0xFFFFFFFF, 0, 0, 0, 0},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.mode);
    // The player-state byte no longer matters: cleared here throughout.
    ASSERT_NE(Init(row.mode, 0), 0u);
    const QuadRingWork& w = *gp<QuadRingWork>(Peek<uint32_t>(object_ + 2304));
    EXPECT_EQ(tag_, Addr(sym::QuadRingInit));
    EXPECT_EQ(Peek<int32_t>(object_ + 168), 130);
    EXPECT_EQ(w.parent_work.get(), parent_work_);
    EXPECT_EQ(w.parent_object.get(), parent_);
    EXPECT_EQ(w.centre_x.get(), 100 * kU);
    EXPECT_EQ(w.centre_y.get(), 150 * kU - 0x80000);
    EXPECT_EQ(w.side.get(), 7u);
    EXPECT_EQ(w.owner.get(), object_);
    const bool moded = row.mode < 3;
    EXPECT_EQ(w.pause_countdown.get(), row.pause_countdown);
    EXPECT_EQ(w.pause_period.get(), row.pause_period);
    EXPECT_EQ(w.volley_interval.get(), row.volley_interval);
    EXPECT_EQ(w.set_size.get(), row.set_size);
    EXPECT_EQ(w.shot_speed.get(), moded ? 32 : 0);
    const bool one = row.mode == 1;
    EXPECT_EQ(w.burst_pause.get(), one ? 64 : 0);
    EXPECT_EQ(w.burst_pause_reload.get(), one ? 128 : 0);
    EXPECT_EQ(w.track_interval_reload.get(), one ? 2 : 0);
    EXPECT_EQ(w.burst_length.get(), one ? 20 : 0);
    EXPECT_EQ(w.burst_param.get(), one ? -8 : 0);
    EXPECT_EQ(w.burst_param_start.get(), one ? -8 : 0);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), moded ? Addr(kMotions[row.mode]) : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::QuadRingUpdate));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::QuadRingDraw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::EmptyModuleRoutine));
    // Every other word was cleared.
    EXPECT_EQ(w.glow_level.get(), 0);
  }
}

// Without a work area the part leaves at once and sets nothing up.
TEST_F(CommonQuadRingInitialiser, LeavesWithoutAWorkArea) {
  refuse_work_ = true;
  Poke<uint32_t>(object_ + 2304, 0);
  Init(1, 0);
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
  EXPECT_EQ(Peek<int32_t>(object_ + 168), 0);
}

class CommonQuadRingLibraries : public CommonQuadRingInitialiser {
 protected:
  CommonQuadRingLibraries() : CommonQuadRingInitialiser(*GetParam()) {}
};

// The base library keeps its mode-1 burst of 5 without the player-state
// byte and its mode-0 sets of none; the seven others the common ones.
TEST_P(CommonQuadRingLibraries, StartsFollowTheLibrary) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  ASSERT_NE(Init(1, 0), 0u);
  EXPECT_EQ(gp<QuadRingWork>(Peek<uint32_t>(object_ + 2304))->burst_length.get(), base ? 5 : 20);
  ASSERT_NE(Init(0, 0), 0u);
  EXPECT_EQ(gp<QuadRingWork>(Peek<uint32_t>(object_ + 2304))->set_size.get(), base ? 0 : 4);
  ASSERT_NE(Init(1, 0), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 72), Addr(sym::QuadRingMotionB));
}

INSTANTIATE_TEST_SUITE_P(Libraries, CommonQuadRingLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
