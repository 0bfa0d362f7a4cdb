// The small target's init (and without room), its hit flash, its ride with
// its layer and its leaving the screen, its flash sprite, its release (with
// a full release queue) and its hit handler, through their entries on
// synthetic guest memory.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/scripted_unit_fixture.h"

namespace orvane::module {
namespace small_target_test {
namespace {

constexpr int32_t kPx = 0x10000;
uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

// The work area.
constexpr uint32_t kOwner = 0, kX = 4, kY = 8, kHitPoints = 12, kLayer = 16, kSeen = 20, kColour = 24, kHitFrames = 28,
                   kFlashFrame = 32, kEntry = 36;
constexpr uint32_t kNormal = 0x808080, kFlash = 0xC0C000;

class SmallTargetTest : public ScriptedDoublesTest {
 protected:
  explicit SmallTargetTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ScriptedDoublesTest(build, 200) {
    Poke<int32_t>(object_ + 32, 100 * kPx);
    Poke<int32_t>(object_ + 36, 50 * kPx);
    Poke<int32_t>(object_ + 100, 3);
    for (uint32_t k = 0; k < 3; ++k) Poke<int32_t>(object_ + 172 + 4 * k, -1);
    Log(sym::EnlistObject, 1);
    Log(sym::PushSoundCommandC, 4);
    Log(sym::SpawnItem, 3);
    Init();
  }
  void Init() {
    Call(sym::InitSmallTarget, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  void Update() { Call(sym::UpdateSmallTarget, object_); }
  void Draw() {
    drawn_.clear();
    Call(sym::DrawSmallTarget, object_);
  }
  uint32_t OnHit(int32_t damage) { return Call<uint32_t>(sym::HitSmallTarget, Hit(damage), Box(), work_); }
  // The words of layer 2 (the target's): drift and x offset in the game
  // block, the frame's movement in the layer record (here the game block),
  // where the library has them.
  void SetLayerWords(int32_t drift, int32_t move_x, int32_t move_y, int32_t offset) {
    const BuildDescriptor& b = Build();
    SetGameWord(b.layer_step_words + 8, U(drift));
    SetGameWord(b.layer_positions + 16, U(move_x));
    SetGameWord(b.layer_positions + 20, U(move_y));
    SetGameWord(b.layer_x_offsets + 8, U(offset));
  }
};

// ---- init ------------------------------------------------------------------

// The 40-byte work area with the unit tag, 8,192 hit points, the entry
// handed the work area, its 48-pixel box worth the hit points and following
// the position, the layer from the spawn parameter and the slots.
TEST_F(SmallTargetTest, InitSetsUpTheTarget) {
  const struct { int32_t parameter, layer; } rows[] = {{0, 0}, {1, 0}, {3, 2}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.parameter);
    FreeHeaps();
    Poke<int32_t>(object_ + 100, r.parameter);
    Init();
    ASSERT_NE(work_, 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), 0xFEDCBA98u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 40u);
    EXPECT_EQ(W(work_, kOwner), object_);
    EXPECT_EQ(SW(work_, kHitPoints), 8192);
    EXPECT_EQ(SW(work_, kX), 100 * kPx);
    EXPECT_EQ(SW(work_, kY), 50 * kPx);
    EXPECT_EQ(SW(work_, kLayer), r.layer);
    EXPECT_EQ(W(work_, kEntry), entry_);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::HitSmallTarget));
    EXPECT_EQ(Peek<uint32_t>(entry_ + 36), work_);
    const uint32_t box = Box() + 24;
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<int32_t>(box + 8 + 4 * k), 24);
    EXPECT_EQ(Peek<int32_t>(box + 24), 8192);
    EXPECT_EQ(Peek<uint32_t>(box + 36), work_ + kX);
    EXPECT_EQ(Peek<int32_t>(object_ + 168), 130);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::UpdateSmallTarget));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::DrawSmallTarget));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::ReleaseSmallTarget));
  }
}

// Without room in the heap or a hit entry the object is enlisted and
// nothing more is written.
TEST_F(SmallTargetTest, InitWithoutRoomLeaves) {
  for (bool heap_full : {true, false}) {
    SCOPED_TRACE(heap_full);
    FreeHeaps();
    log_.clear();
    ClearCalls();
    if (heap_full) std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
    list_full_ = !heap_full;
    Poke<uint32_t>(object_ + 64, 0x1234);
    Poke<uint32_t>(object_ + 84, 0);
    Poke<int32_t>(object_ + 168, 7);
    Init();
    list_full_ = false;
    EXPECT_EQ(Logged(sym::EnlistObject), (std::vector<std::vector<uint32_t>>{{object_}}));
    EXPECT_EQ(CallsOf(sym::RegisterHitEntry).size(), heap_full ? 0u : 1u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0x1234u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
    EXPECT_EQ(Peek<int32_t>(object_ + 168), 7);
  }
}

// ---- update and draw -------------------------------------------------------

// Frame by frame: the first hit frame does not flash, the second does; a
// frame without hits, or with bits outside the mask only, is normal and
// draws nothing. The colour follows the hits while paused too, but the
// target does not move.
TEST_F(SmallTargetTest, HitFlashFrameByFrame) {
  SetLayerWords(kPx, 0, 0, 0);
  const struct {
    uint32_t bits;
    bool paused;
    uint32_t colour;
    int32_t hit_frames;
    bool drawn;
  } frames[] = {
      {0x001, false, kNormal, 1, false},  {0x800, false, kFlash, 2, true},  {0, false, kNormal, 2, false},
      {0x4000, false, kNormal, 2, false}, {0x002, true, kNormal, 3, false}, {0x400, true, kFlash, 4, true},
  };
  int32_t x = 100 * kPx;
  for (size_t i = 0; i < sizeof(frames) / sizeof(frames[0]); ++i) {
    SCOPED_TRACE(i);
    const auto& f = frames[i];
    Poke<uint32_t>(Box() + 20, f.bits);
    SetWord(sym::ModulePauseWord, f.paused ? 1 : 0);
    Update();
    if (!f.paused) x += kPx;
    EXPECT_EQ(W(work_, kColour), f.colour);
    EXPECT_EQ(SW(work_, kHitFrames), f.hit_frames);
    EXPECT_EQ(Peek<uint32_t>(Box() + 20), 0u);
    EXPECT_EQ(SW(work_, kX), x);
    Draw();
    EXPECT_EQ(drawn_.size(), f.drawn ? 1u : 0u);
  }
}

// The ride with layer 2: its drift less the frame's movement in x, less the
// movement in y; then the screen test with the layer's x offset. Once on
// screen the target goes when it leaves; one that never came on screen
// stays.
TEST_F(SmallTargetTest, RideAndScreenTest) {
  const struct {
    const char* name;
    int32_t x, y, offset;
    uint32_t seen;
    bool inside, removed;
  } rows[] = {
      {"inside", 100, 50, 0, 0, true, false},
      {"just below the top", 100, -31, 0, 0, true, false},
      {"above the top", 100, -32, 0, 1, false, true},
      {"at the bottom", 100, 351, 0, 1, true, false},
      {"below the bottom", 100, 352, 0, 1, false, true},
      {"left, by the offset", 100, 50, -172, 1, false, true},
      {"right edge", 311, 50, 0, 1, true, false},
      {"past the right edge", 312, 50, 0, 1, false, true},
      {"never on screen", 400, 50, 0, 0, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    log_.clear();
    // Moved to (x, y) by this frame's ride: drift 3, movement (1, -2).
    SetW(work_, kX, U((r.x - 2) * kPx));
    SetW(work_, kY, U((r.y - 2) * kPx));
    SetW(work_, kSeen, r.seen);
    Poke<uint32_t>(entry_ + 8, 1);
    SetLayerWords(3 * kPx, kPx, -2 * kPx, r.offset * kPx);
    Update();
    EXPECT_EQ(SW(work_, kX), r.x * kPx);
    EXPECT_EQ(SW(work_, kY), r.y * kPx);
    EXPECT_EQ(W(work_, kSeen), r.inside ? 1u : r.seen);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.removed ? 0u : 1u);
    EXPECT_EQ(Count(sym::EnlistObject), r.removed ? 1u : 0u);
  }
}

class SmallTargetBuildTest : public SmallTargetTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SmallTargetBuildTest() : SmallTargetTest(*GetParam()) {}
};

// Each library's game block has the layer words where its view puts them
// (one word lower in some): the ride and the screen test read them there.
TEST_P(SmallTargetBuildTest, RideByLibrary) {
  const BuildDescriptor& b = *GetParam();
  SetW(work_, kSeen, 1);
  SetLayerWords(3 * kPx, kPx, -2 * kPx, -300 * kPx);
  Update();
  EXPECT_EQ(SW(work_, kX), 102 * kPx);
  EXPECT_EQ(SW(work_, kY), 52 * kPx);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u) << b.library;
}

INSTANTIATE_TEST_SUITE_P(Libraries, SmallTargetBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The flash sprite: its frame counter steps on odd play frames; sprite 901
// plus the counter's low bits, flagged and counted; a sprite that could not
// be drawn is left alone.
TEST_F(SmallTargetTest, FlashSprite) {
  SetW(work_, kColour, kFlash);
  SetW(work_, kX, U(30 * kPx));
  SetW(work_, kY, U(-4 * kPx));
  Poke<uint16_t>(work_ + kFlashFrame, 0xFFFF);
  const struct {
    uint32_t counter, frame, id;
    bool fails;
  } rows[] = {{1, 0, 901, false}, {2, 0, 901, false}, {3, 1, 902, false}, {5, 2, 903, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.counter);
    SetWord(sym::StageFrameCounter, r.counter);
    SetWord(sym::FrameTallies, 0, 9);
    draw_fails_ = r.fails;
    Draw();
    draw_fails_ = false;
    EXPECT_EQ(Peek<uint16_t>(work_ + kFlashFrame), r.frame);
    ASSERT_EQ(drawn_.size(), 1u);
    EXPECT_EQ(drawn_[0].id, r.id);
    EXPECT_EQ(drawn_[0].x, 30 * kPx);
    EXPECT_EQ(drawn_[0].y, -4 * kPx);
    EXPECT_EQ(drawn_[0].layer, 218u);
    EXPECT_EQ(WordAt(sym::FrameTallies, 9), r.fails ? 0u : 1u);
    if (!r.fails) {
      EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x2232000u);
    }
  }
}

// The release hands the entry back; with the release queue full the entry
// is switched off and loses its handler all the same.
TEST_F(SmallTargetTest, Release) {
  for (uint32_t queued : {0u, 2999u, 3000u}) {
    SCOPED_TRACE(queued);
    SetWord(sym::HitRemovalCount, queued);
    Poke<uint32_t>(entry_ + 8, 1);
    Poke<uint32_t>(entry_ + 32, Addr(sym::HitSmallTarget));
    Call(sym::ReleaseSmallTarget, object_);
    const bool full = queued == 3000;
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), full ? 3000u : queued + 1);
    if (full) {
      EXPECT_EQ(Peek<uint32_t>(entry_ + 32), 0u);
    } else {
      EXPECT_EQ(WordAt(sym::HitRemovalQueue, queued), entry_);
    }
  }
}

// ---- hit -------------------------------------------------------------------

// Hit points already gone or left after the damage keep the box; damage to
// exactly 0 or past it destroys the target: its sound, the kind-3 record,
// the burst piece on layer value + 2 following the target's layer (none
// with the pool full, the target destroyed all the same), the entry off
// and the object enlisted.
TEST_F(SmallTargetTest, HitCases) {
  Poke<int32_t>(object_ + 172, 20);
  Poke<int32_t>(object_ + 188, 5);  // the layer value: 25
  const struct {
    const char* name;
    int32_t hit_points, damage;
    bool full;
    uint32_t result;
    int32_t after;
  } rows[] = {
      {"gone", 0, 10, false, 1, 0},      {"one left", 11, 10, false, 1, 1}, {"exactly 0", 10, 10, false, 0, 0},
      {"past 0", 10, 40, false, 0, -30}, {"pool full", 10, 10, true, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    log_.clear();
    effect_spawns_.clear();
    SetW(work_, kHitPoints, U(r.hit_points));
    Poke<uint32_t>(entry_ + 8, 1);
    spawners_full_ = r.full;
    EXPECT_EQ(OnHit(r.damage), r.result);
    spawners_full_ = false;
    EXPECT_EQ(SW(work_, kHitPoints), r.after);
    const bool destroyed = r.result == 0;
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), destroyed ? 0u : 1u);
    EXPECT_EQ(Count(sym::EnlistObject), destroyed ? 1u : 0u);
    if (!destroyed) {
      EXPECT_TRUE(log_.empty());
      continue;
    }
    EXPECT_EQ(Logged(sym::PushSoundCommandC), (std::vector<std::vector<uint32_t>>{{5, 93, 40, 32}}));
    EXPECT_EQ(Logged(sym::SpawnItem), (std::vector<std::vector<uint32_t>>{{3, U(100 * kPx), U(50 * kPx)}}));
    const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].kind, 4u);
    EXPECT_EQ(pieces[0].depth, 27);
    EXPECT_EQ(pieces[0].kind_word, 4u);
    EXPECT_EQ(pieces[0].number_word, 27u);
    EXPECT_EQ(pieces[0].x, 100 * kPx);
    EXPECT_EQ(pieces[0].y, 50 * kPx);
    if (!r.full) {
      EXPECT_EQ(Peek<int32_t>(pieces[0].record + 144), 2);
    }
  }
}

}  // namespace
}  // namespace small_target_test
}  // namespace orvane::module
