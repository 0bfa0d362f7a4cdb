// The pivot dasher: its init by mode and start word with the mends for a
// full heap and a full collision list, its behaviour from drift to dash, the
// update's break-up, screen box and flash, its two shot routines, its draw,
// its break-up with the seed, and the release and remove family of the
// core's escorts.

#include <gtest/gtest.h>

#include <cstdint>

#include "generated/module/tests/core_escorts_fixture.h"

namespace orvane::module::pivot_dasher_tests {
namespace {

// These are byte offsets into the dasher's work area, as shown by the hit node being expected to
// hold work_ + kX. The tests read them through Work and WorkWord, and a few neighbouring words
// (24, 28, 44, 48) are read by bare number. If the work area's layout changes, both kinds of use
// must be changed.
constexpr uint32_t kParentWork = 0, kParent = 4, kStart = 8, kHidden = 12, kX = 16, kY = 20, kSpeed = 56, kDir = 60,
                   kShotCountdown = 88, kShotReload = 92, kShots = 96, kWobble = 108, kSense = 112, kGauge = 116,
                   kState = 124, kEntry = 136, kTint = 140, kFlashes = 144, kFadeIn = 148, kSideSpeed = 156,
                   kSideDir = 160, kFadeOut = 168, kFadeOutLevel = 176;

class DasherTest : public CoreEscortTest {
 protected:
  // The spawn words set here reappear in the expectations below: 132 is the start word, 136 the
  // first direction (100), 140 the drift speed (5), 148 the dash speed (7), 152 the fixed aim
  // (300) and 156 the word that withholds the mode 0 shot. A test that needs another value must
  // set its spawn word before Init, because the init routine copies them into the work area.
  DasherTest() {
    Poke<int32_t>(object_ + 32, 100 * kPx);
    Poke<int32_t>(object_ + 36, 100 * kPx);
    SetSpawnWord(132, 0);
    SetSpawnWord(136, 100);
    SetSpawnWord(140, 5);
    SetSpawnWord(144, parent_);
    SetSpawnWord(148, 7);
    SetSpawnWord(152, 300);
    SetSpawnWord(156, 0);
  }
  // The mode has to be set before the init routine runs, since the routine chooses gauge, shots
  // and shot routine by it. Word 72 of the object is zeroed first so that a shot routine left by
  // an earlier row can't pass for one installed now. work_ is read again after the call, so
  // anything written to the work area before Init does not carry over.
  void Init(uint32_t mode, bool state_byte = false) {
    SetMode(mode, state_byte);
    FreeHeaps();
    Poke<uint32_t>(object_ + 72, 0);
    Call(sym::PivotDasherInit, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  void Update() { Call(sym::PivotDasherUpdate, object_); }
};

// One row gives the mode, the state byte and spawn word 156, followed by the work words they
// should lead to. The last member is the routine expected in word 72 of the object.
struct InitRow {
  uint32_t mode;
  bool state_byte;
  uint32_t no_mode0_shot;
  int32_t shots, countdown, reload, wobble;
  bool draws;  // draws the wobble's sign
  CodeSymbol shot;
};

TEST_F(DasherTest, InitSetsUpTheDasherByMode) {
  // The init routine's own symbol marks rows in which no shot routine is installed, and the check
  // on word 72 turns it into an expected 0.
  const CodeSymbol none = sym::PivotDasherInit;
  for (const InitRow& row :
       {InitRow{0, false, 0, 1, 0, 2, 0, false, sym::PivotDasherAimedShot},
        InitRow{0, false, 1, 1, 0, 2, 0, false, none}, InitRow{1, true, 0, 0, 2, 2, 0, false, none},
        InitRow{2, true, 0, 1, 2, 4, 1, true, sym::PivotDasherWobbleShot},
        InitRow{2, false, 0, 1, 2, 6, 0, true, sym::PivotDasherWobbleShot},
        InitRow{3, false, 0, 0, 0, 0, 0, false, none}}) {
    SCOPED_TRACE(row.mode * 10 + row.state_byte + 100 * row.no_mode0_shot);
    entries_.clear();
    ClearCalls();
    SetSpawnWord(156, row.no_mode0_shot);
    // The test advances its own copy of the seed only in rows that draw, so the seed comparison
    // after Init shows both that mode 2 draws once and that the other modes leave the random
    // sequence alone. In mode 2 without the state byte the wobble is 0 whatever the sign, so there
    // only the seed reveals the draw.
    uint32_t seed = WordAt(sym::RandomSeed);
    const int32_t sign = row.draws && RandomDraw(seed, 1) == 1 ? -1 : 1;
    Init(row.mode, row.state_byte);
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    EXPECT_EQ(WorkWord(kParentWork), parent_work_);
    EXPECT_EQ(WorkWord(kParent), parent_);
    EXPECT_EQ(Work(kX), 100 * kPx);
    EXPECT_EQ(Work(kDir), 100);
    EXPECT_EQ(Work(kSpeed), 5);
    EXPECT_EQ(Work(kSideDir), 100);
    EXPECT_EQ(Work(kSideSpeed), 5);
    EXPECT_EQ(Work(kSense), 1);
    EXPECT_EQ(Work(kState), 0);
    EXPECT_EQ(WorkWord(kTint), 0x808080u);
    // Modes 0 to 2 start with a gauge of 32, and mode 3 starts with 0.
    EXPECT_EQ(Work(kGauge), row.mode < 3 ? 32 : 0);
    EXPECT_EQ(Work(kShots), row.shots);
    EXPECT_EQ(Work(kShotCountdown), row.countdown);
    EXPECT_EQ(Work(kShotReload), row.reload);
    EXPECT_EQ(Work(kWobble), sign * row.wobble);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), Addr(row.shot) == Addr(none) ? 0u : Addr(row.shot));
    EXPECT_EQ(Peek<int32_t>(object_ + 168), 127);
    ExpectSlots(sym::PivotDasherUpdate, sym::PivotDasherDraw, sym::ReleaseListedEntryA);

    // entries_ is cleared at the top of each row, so this counts the hit entries of a single init.
    ASSERT_EQ(entries_.size(), 1u);
    EXPECT_EQ(WorkWord(kEntry), Entry());
    EXPECT_EQ(CallsOf(sym::RegisterHitEntry)[0].r[1], 20u);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 32), Addr(sym::EmptyRoutinePivotDasher));
    EXPECT_EQ(Peek<uint32_t>(Entry() + 36), object_);
    for (uint32_t k : {32u, 36u, 40u, 44u}) EXPECT_EQ(Peek<uint32_t>(Node() + k), 2u) << k;
    EXPECT_EQ(Peek<uint32_t>(Node() + 24), 1u);
    // The node holds the address of the position in the work area and not a copy of it, so the
    // work area must outlive the node's use.
    EXPECT_EQ(Peek<uint32_t>(Node() + 60), work_ + kX);
    EXPECT_EQ(Enlisted(), 0u);
  }
}

TEST_F(DasherTest, StartWordAndDirectionPickTheStartStateAndSpin) {
  struct Row {
    int32_t start, direction;
    int32_t state, side_speed, sense;
  };
  // Each row sits on one side of two limits at once. Start word 9 begins in state 0 with the
  // drift, while 10 goes straight to state 3 with no side speed and a side direction of 0.
  // Direction 256 still gives a sense of 1, and 257 gives -1.
  for (const Row& row : {Row{9, 256, 0, 5, 1}, Row{10, 257, 3, 0, -1}}) {
    SCOPED_TRACE(row.start);
    SetSpawnWord(132, static_cast<uint32_t>(row.start));
    SetSpawnWord(136, static_cast<uint32_t>(row.direction));
    Init(1);
    EXPECT_EQ(Work(kStart), row.start);
    EXPECT_EQ(Work(kState), row.state);
    EXPECT_EQ(Work(kSideSpeed), row.side_speed);
    EXPECT_EQ(Work(kSideDir), row.state == 3 ? 0 : row.direction);
    EXPECT_EQ(Work(44), row.state == 3 ? 12 : 2);
    EXPECT_EQ(Work(48), row.state == 3 ? 12 : 2);
    EXPECT_EQ(Work(kSense), row.sense);
  }
}

// Without a work area the dasher is enlisted and installs nothing; without
// a collision group it flies on with none.
TEST_F(DasherTest, FullHeapOrFullListMends) {
  // The update slot is loaded with a known address beforehand, so that finding it unchanged after
  // the call proves that nothing was installed.
  Poke<uint32_t>(object_ + 64, Addr(sym::PivotDasherInit));
  SetMode(0, false);
  FreeHeaps();
  FillHeap();
  Call(sym::PivotDasherInit, object_);
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::PivotDasherInit));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
  EXPECT_TRUE(entries_.empty());

  ClearCalls();
  // Init frees the heaps again, so from here on only the collision list is full. The update and
  // the release must both cope with a zero entry word, and the release must queue nothing for it.
  list_full_ = true;
  Init(0);
  EXPECT_EQ(WorkWord(kEntry), 0u);
  EXPECT_EQ(Enlisted(), 0u);
  Update();
  Call(sym::ReleaseListedEntryA, object_);
  EXPECT_EQ(ReleaseCount(), 0u);
  EXPECT_EQ(WorkWord(kTint), 0x808080u);
}

TEST_F(DasherTest, DriftsSpinsTurnsToTheFixedAimThenDashes) {
  Init(1);
  SetLayer(1, 0, 0);
  int drift_end = 0, spin_end = 0, dash_start = 0;
  // The limit of 60 frames ends the loop even if the dash doesn't come; the frame numbers would
  // then stay 0 and fail the checks below.
  for (int frame = 1; frame <= 60 && dash_start == 0; ++frame) {
    const int32_t before = Work(kState);
    Update();
    const int32_t after = Work(kState);
    if (before == 0 && after == 1) drift_end = frame;
    if (before == 1 && after == 2) spin_end = frame;
    if (before == 2 && after == 3) dash_start = frame;
    // The dasher stands still for the whole spin, including the frame on which the spin hands over
    // to the turn.
    if (after == 1 || (before == 1 && after == 2)) {
      EXPECT_EQ(Work(kSpeed), 0) << frame;
    }
  }
  EXPECT_EQ(drift_end, 33);
  EXPECT_EQ(spin_end, 33 + 13);
  // 100 + 13 spins of 32 is 4; from there 216 units down to 300 in turns of 32.
  EXPECT_EQ(dash_start, 46 + 7);
  // Six turns of 32 cover 192 of the 216 units, and the seventh has only 24 left, so it must stop
  // exactly on the aim and not overshoot it. Going up from 4 would be 296 units, so the shorter
  // way round the circle of 512 is taken.
  EXPECT_EQ(Work(kDir), 300);
  EXPECT_EQ(Work(kSideDir), 300);
  // On entering the dash both speeds take spawn word 148, and the side direction is set to the aim
  // as well.
  EXPECT_EQ(Work(kSpeed), 7);
  EXPECT_EQ(Work(kSideSpeed), 7);
  // The dash: the main speed grows by 1 every second frame, the side speed
  // dies away by 4 a frame.
  Update();
  EXPECT_EQ(Work(kSpeed), 7);
  EXPECT_EQ(Work(kSideSpeed), 3);
  Update();
  EXPECT_EQ(Work(kSpeed), 8);
  // The side speed is held at 0: 3 less 4 would otherwise turn it negative and push the dasher
  // backwards.
  EXPECT_EQ(Work(kSideSpeed), 0);
}

TEST_F(DasherTest, ModeZeroTurnsTowardTheAimedPlayer) {
  Init(0);
  // Starting in state 2 at 40 with an aim of 60 leaves 20 units, less than one turn of 32, so a
  // single update reaches the aim and starts the dash. The fixed aim in the spawn words is 300, so
  // ending on 60 shows that mode 0 asks for the player's direction instead.
  SetWorkWord(kState, 2);
  SetWorkWord(kDir, 40);
  aim_ = 60;
  Update();
  EXPECT_EQ(Work(kDir), 60);
  EXPECT_EQ(Work(kState), 3);
  ASSERT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), 1u);
  EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer)[0].r[0], object_);
}

TEST_F(DasherTest, FadeOutEnlistsButTheFrameRunsOn) {
  Init(1);
  SetWorkWord(kFadeOut, 1);
  // The level falls by 6 a frame. From 7 it reaches 1 and the dasher stays; the next step would
  // pass zero, and that is the frame that enlists the object and switches its hit entry off.
  SetWorkWord(kFadeOutLevel, 7);
  Update();
  EXPECT_EQ(Work(kFadeOutLevel), 1);
  EXPECT_EQ(Enlisted(), 0u);
  Update();
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
  EXPECT_EQ(Work(kState), 0);  // the behaviour still counted the drift
}

// The parent's request, a player's clear-out word or a parent that has gone
// break the dasher up and remove it.
TEST_F(DasherTest, UpdateBreaksUpOnTheParentsRequestOrAClearOut) {
  struct Row {
    uint32_t kind;
    int clear_out;  // player, or -1
    bool parent_gone;
    bool breaks, links;
  };
  // Request kind 0 leaves the dasher alone, kind 1 breaks it up and links the fragment, and kind 2
  // breaks it up without a link. A clear-out by player 1 acts like kind 1, and a parent that has
  // gone acts like kind 2.
  for (const Row& row : {Row{0, -1, false, false, false}, Row{1, -1, false, true, true}, Row{2, -1, false, true, false},
                         Row{0, 1, false, true, true}, Row{0, -1, true, true, false}}) {
    SCOPED_TRACE(row.kind * 10 + row.clear_out + 100 * row.parent_gone);
    pieces_.clear();
    Poke<uint32_t>(parent_, 1);
    Init(1);
    ClearCalls();
    SetRequest(0, row.kind);
    // Both players' words are cleared in each row, because the clear-out set in the fourth row
    // would otherwise also break the dasher up in the fifth and hide the missing parent.
    for (uint32_t p : {0u, 1u}) Poke<uint32_t>(PlayerRecord(p) + 12, 0);
    if (row.clear_out >= 0) ClearOut(static_cast<uint32_t>(row.clear_out));
    if (row.parent_gone) FreeParent();
    Update();
    EXPECT_EQ(pieces_.size(), row.breaks ? 1u : 0u);
    EXPECT_EQ(Enlisted(), row.breaks ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), row.breaks ? 0u : 1u);
    EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), row.links ? 1u : 0u);
    EXPECT_EQ(Work(kState), 0);
  }
}

TEST_F(DasherTest, ScreenBoxKeepsAHalfSizeOfEightAfterTheMotion) {
  struct Row {
    int32_t x, y, layer_offset;
    bool stays;
  };
  // The limits themselves count as outside: y must lie strictly between -8 and 328, and x strictly
  // between -48 and 288. The layer offset is added to x before the test, so -38 with an offset of
  // -10 gives -48 and leaves, and 278 with 10 gives 288 and leaves.
  for (const Row& row : {Row{100 * kPx, -8 * kPx + 1, 0, true}, Row{100 * kPx, -8 * kPx, 0, false},
                         Row{100 * kPx, 328 * kPx - 1, 0, true}, Row{100 * kPx, 328 * kPx, 0, false},
                         Row{-48 * kPx + 1, 100 * kPx, 0, true}, Row{-38 * kPx, 100 * kPx, -10 * kPx, false},
                         Row{288 * kPx - 1, 100 * kPx, 0, true}, Row{278 * kPx, 100 * kPx, 10 * kPx, false}}) {
    SCOPED_TRACE(row.x + row.y);
    Init(1);
    ClearCalls();
    // Both speeds are zeroed because the box is tested after the motion, and these rows lie within
    // one unit of a limit.
    SetWorkWord(kSpeed, 0);
    SetWorkWord(kSideSpeed, 0);
    SetLayer(1, 0, row.layer_offset);
    SetWorkWord(kX, static_cast<uint32_t>(row.x));
    SetWorkWord(kY, static_cast<uint32_t>(row.y));
    Update();
    EXPECT_EQ(Enlisted(), row.stays ? 0u : 1u);
  }
}

TEST_F(DasherTest, MovesWithTheScrollAndBothSpeeds) {
  Init(1);
  SetLayer(2, 3 * kPx, 0);
  SetWorkWord(kDir, 128);
  SetWorkWord(kSideDir, 0);
  SetWorkWord(kSideSpeed, 10);
  Update();
  // The side speed is slowed by 4 before it moves the dasher.
  EXPECT_EQ(Work(kX), 100 * kPx + 3 * kPx + 5 * SineOf(128) + 6 * SineOf(0));
  // The vertical part uses the same sine a quarter turn (128 of 512) further on, for the main and
  // the side direction alike.
  EXPECT_EQ(Work(kY), 100 * kPx + 5 * SineOf(256) + 6 * SineOf(128));
  EXPECT_EQ(Work(24), 1536 * SineOf(206));
  EXPECT_EQ(Work(28), 1536 * SineOf(206 + 128));
  SetWord(sym::ModulePauseWord, 1);
  const int32_t x = Work(kX);
  // With both speeds at 0 the scroll is the only motion left, so an unchanged x shows that the
  // pause word holds back the scroll too.
  SetWorkWord(kSpeed, 0);
  SetWorkWord(kSideSpeed, 0);
  Update();
  EXPECT_EQ(Work(kX), x);
}

TEST_F(DasherTest, HitFramesFlashOnEverySecondFrameAndALowGaugeBlinks) {
  Init(1);
  SetWorkWord(kSpeed, 0);
  SetWorkWord(kSideSpeed, 0);
  struct Row {
    uint32_t flags, counter;
    int32_t gauge;
    uint32_t tint;
  };
  // The rows run on one dasher without a new Init, so the flash count carries over and their order
  // matters. Flags 0x1 and 0x800 count as hits and 0x40 doesn't: the first hit keeps the plain
  // tint, the second flashes, the third is plain again. The last three rows have no hit; a gauge
  // of 7 turns red or not with the stage frame counter, and a gauge of 8 stays plain.
  for (const Row& row :
       {Row{0x1, 0, 32, 0x808080}, Row{0x800, 0, 32, 0xC0C000}, Row{0x40, 0, 32, 0x808080}, Row{0x1, 0, 32, 0x808080},
        Row{0, 0x10, 7, 0xFF1010}, Row{0, 0x2, 7, 0x808080}, Row{0, 0, 8, 0x808080}}) {
    SCOPED_TRACE(row.flags + row.counter);
    Contact(row.flags);
    SetWord(sym::StageFrameCounter, row.counter);
    SetWorkWord(kGauge, static_cast<uint32_t>(row.gauge));
    Update();
    EXPECT_EQ(WorkWord(kTint), row.tint);
    // The contact word must be cleared by each update, or one hit would be counted again on the
    // next frame.
    EXPECT_EQ(Peek<uint32_t>(Node() + 20), 0u);
  }
  EXPECT_EQ(Work(kFlashes), 3);
}

TEST_F(DasherTest, WobbleShotAlternatesAroundTheHeadingInTheDash) {
  struct Row {
    bool state_byte;
    int32_t speed, step;  // the shots' speed, and their offset from the heading
    int period;
  };
  // The step is 8 times the wobble set by Init, which is 1 with the state byte and 0 without. The
  // period is one more than the reload, since the frame that fires comes after the countdown has
  // reached 0: reload 4 gives 5 frames and reload 6 gives 7.
  for (const Row& row : {Row{true, -36, 8, 5}, Row{false, -40, 0, 7}}) {
    SCOPED_TRACE(row.state_byte);
    ClearCalls();
    // This has to come before Init, which draws the sign.
    SetWord(sym::RandomSeed, 1);  // RandomInt(1) gives 0: the wobble keeps its sign
    Init(2, row.state_byte);
    SetWorkWord(kDir, 200);
    Call(sym::PivotDasherWobbleShot, object_);
    EXPECT_TRUE(CallsOf(sym::FireEnemyBulletChecked).empty());  // not before the dash
    SetWorkWord(kState, 3);
    std::vector<int> frames;
    for (int frame = 1; frame <= 13; ++frame) {
      const size_t before = CallsOf(sym::FireEnemyBulletChecked).size();
      Call(sym::PivotDasherWobbleShot, object_);
      if (CallsOf(sym::FireEnemyBulletChecked).size() > before) frames.push_back(frame);
    }
    ASSERT_GE(frames.size(), 2u);
    // The countdown starts at 2, so two calls use it up and the third fires. The call made before
    // the dash did not count, or the first shot would come on frame 2.
    EXPECT_EQ(frames[0], 3);
    EXPECT_EQ(frames[1], 3 + row.period);
    const auto shots = CallsOf(sym::FireEnemyBulletChecked);
    EXPECT_EQ(shots[0].r[1], 28u);
    EXPECT_EQ(static_cast<int32_t>(shots[0].r[4]), row.speed);
    EXPECT_EQ(static_cast<int32_t>(shots[0].r[5]), 200 + row.step);
    EXPECT_EQ(static_cast<int32_t>(shots[1].r[5]), 200 - row.step);
    EXPECT_EQ(static_cast<int32_t>(shots[0].r[6]), -1);
  }
}

TEST_F(DasherTest, AimedShotTriesOnceOnTheFirstDashFrame) {
  for (const bool state_byte : {true, false}) {
    SCOPED_TRACE(state_byte);
    ClearCalls();
    Init(0, state_byte);
    SetWorkWord(kState, 3);
    aim_ = 77;
    // The shot countdown starts at 0 in mode 0, so the first call in the dash acts at once and
    // uses up the only shot; the other five calls do nothing. Without the state byte the aim is
    // still taken and the shot still spent, but no bullet is fired.
    for (int frame = 0; frame < 6; ++frame) Call(sym::PivotDasherAimedShot, object_);
    EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), 1u);
    const auto shots = CallsOf(sym::FireEnemyBulletChecked);
    ASSERT_EQ(shots.size(), state_byte ? 1u : 0u);
    if (state_byte) {
      EXPECT_EQ(shots[0].r[1], 51u);
      EXPECT_EQ(static_cast<int32_t>(shots[0].r[4]), -24);
      EXPECT_EQ(shots[0].r[5], 77u);
      EXPECT_EQ(shots[0].r[6], 0u);
    }
    EXPECT_EQ(Work(kShots), 0);
  }
}

TEST_F(DasherTest, DrawFadesInAndDrawsFourLayersOfTheDirectionsSprite) {
  Init(1);
  SetWorkWord(kDir, 20);  // direction entry (20 + 4) >> 3 = 3
  // Each direction entry takes 4 bytes, so entry 3 starts at byte 12. Its first half, 5, is added
  // to the base sprite number, and its second half, 1, appears as bit 26 of the drawn header.
  Poke<uint16_t>(Addr(sym::DirectionFrames) + 12, 5);
  Poke<uint16_t>(Addr(sym::DirectionFrames) + 14, 1);
  SetWorkWord(kTint, 0xC0C000);
  SetWorkWord(kHidden, 1);
  // The fade-in rises by 12 a call even while the dasher is hidden, so 13 calls give 156 with
  // nothing drawn. The next step would be 168 and is held at 160.
  for (int call = 1; call <= 13; ++call) Call(sym::PivotDasherDraw, object_);
  EXPECT_EQ(Work(kFadeIn), 156);
  EXPECT_TRUE(drawn_.empty());
  SetWorkWord(kHidden, 0);
  const uint32_t flagged = WordAt(sym::FrameTallies, 9);
  Call(sym::PivotDasherDraw, object_);
  EXPECT_EQ(Work(kFadeIn), 160);
  ASSERT_EQ(drawn_.size(), 4u);
  const uint32_t a = 160, f = 1u << 26;
  struct Row {
    uint32_t layer, colour, header;
  };
  // Three of the layers are drawn 32 above the fade level, at 192, and the second at the level
  // itself, 160. Only the last two take the dasher's tint; the first two have fixed colours.
  const Row rows[] = {{211, 0x806010, ((a + 32) << 8) | f | 0x2210000},
                      {211, 0x808080, (a << 8) | f | 0x2210000},
                      {210, 0xC0C000, ((a + 32) << 8) | f | 0x2230000},
                      {218, 0xC0C000, ((a + 32) << 8) | f | 0x2210000}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawn_[i].id, 44292u + 5);
    EXPECT_EQ(drawn_[i].x, Work(kX));
    EXPECT_EQ(drawn_[i].layer, rows[i].layer);
    EXPECT_EQ(Colour(drawn_[i]), rows[i].colour);
    EXPECT_EQ(Header(drawn_[i]), kEntryHeader | rows[i].header);
  }
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), flagged + 4);
}

// w1 is the second word of the parent's request. It is handed on to the link, and a value other
// than 0 suppresses the effect.
struct BreakRow {
  uint32_t kind, w1;
  bool pool_full;
  bool links, effect;
};

TEST_F(DasherTest, BreakUpThrowsAFragmentLinksItAndSpawnsTheEffect) {
  // In the last row the pool is full and the fragment's record is 0. The fragment's fields are
  // then skipped below, but the link and the effect are still expected.
  for (const BreakRow& row : {BreakRow{1, 0, false, true, true}, BreakRow{1, 9, false, true, false},
                              BreakRow{2, 0, false, false, false}, BreakRow{1, 0, true, true, true}}) {
    SCOPED_TRACE(row.kind * 10 + row.w1 + 100 * row.pool_full);
    pieces_.clear();
    effects_.clear();
    Init(1);
    ClearCalls();
    pool_full_ = row.pool_full;
    Poke<int32_t>(object_ + 184, 3);
    Poke<uint32_t>(object_ + 12, 0x55);
    SetRequest(0, row.kind, row.w1, 0x61, 0x62, 0x63);
    SetWorkWord(kSpeed, 6);
    SetWorkWord(kDir, 40);
    uint32_t seed = WordAt(sym::RandomSeed);
    // The test repeats the random step by hand, and the seed check after the call allows exactly
    // one draw. The remainder m of 0 to 14 becomes -11 to -5 or 4 to 11, so the fragment always
    // leaves the heading by at least 16 units. With m = 0, d is -11 and the direction is 40 - 44 =
    // -4; with m = 7, d is 4 and the direction is 56.
    seed = seed * 1103515245u + 12345u;
    const uint32_t m = (seed >> 16) % 15;
    const int32_t d = m < 7 ? static_cast<int32_t>(m) - 11 : static_cast<int32_t>(m) - 3;
    // The break-up takes the work area as its argument, unlike the init, update, draw and shot
    // routines, which take the object.
    Call(sym::PivotDasherBreakUp, work_);
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    ASSERT_EQ(pieces_.size(), 1u);
    EXPECT_EQ(pieces_[0].kind, 4u);
    EXPECT_EQ(pieces_[0].parameter, 130u);
    EXPECT_EQ(pieces_[0].parameter_word, 130u);
    EXPECT_EQ(pieces_[0].kind_word, 4u);
    EXPECT_EQ(pieces_[0].x, 100 * kPx);
    if (const uint32_t f = pieces_[0].record) {
      const int32_t direction = 40 + 4 * d;
      EXPECT_EQ(Peek<uint32_t>(f + 100), 2u);
      EXPECT_EQ(Peek<int32_t>(f + 104), 6);
      EXPECT_EQ(Peek<int32_t>(f + 108), direction);
      // The fragment keeps the dasher's speed of 6 along its new direction, split into the same
      // sine pair as the dasher's own motion. A direction such as -4 is stored with its sign and
      // converted to unsigned only for the sine.
      EXPECT_EQ(Peek<int32_t>(f + 36), 6 * SineOf(static_cast<uint32_t>(direction)));
      EXPECT_EQ(Peek<int32_t>(f + 40), 6 * SineOf(static_cast<uint32_t>(direction) + 128));
      EXPECT_EQ(Peek<uint32_t>(f + 140), 144u);
    }
    const auto links = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(links.size(), row.links ? 1u : 0u);
    if (row.links) {
      EXPECT_EQ(links[0].r[0], pieces_[0].record);
      EXPECT_EQ(links[0].r[1], 0x55u);
      EXPECT_EQ(links[0].r[2], row.w1);
      EXPECT_EQ(links[0].r[3], 0x61u);
      EXPECT_EQ(links[0].r[5], 0x63u);
    }
    ASSERT_EQ(effects_.size(), row.effect ? 1u : 0u);
    if (row.effect) {
      EXPECT_EQ(effects_[0].kind, 0u);
      EXPECT_EQ(effects_[0].parameter, 140u);
      EXPECT_EQ(effects_[0].parameter_word, 140u);
      EXPECT_EQ(effects_[0].kind_word, 0u);
    }
  }
}

// Every member hands its group to the release list while it has room; with
// the list full the group is switched off all the same.
TEST_F(DasherTest, ReleaseFamilyQueuesOrSwitchesOffTheEntryAtItsOffset) {
  struct Row {
    CodeSymbol release, remove;
    uint32_t offset;
  };
  // The routines differ in where the work area holds the hit entry: 136, 164 or 144. The twins
  // must behave like the routine whose offset they share.
  for (const Row& row : {Row{sym::ReleaseListedEntryA, sym::RemoveWithEntryA, 136},
                         Row{sym::ReleaseListedEntryATwin1, sym::RemoveWithEntryA, 136},
                         Row{sym::ReleaseListedEntryATwin2, sym::RemoveWithEntryA, 136},
                         Row{sym::ReleaseListedEntryB, sym::RemoveWithEntryB, 164},
                         Row{sym::ReleaseListedEntryC, sym::RemoveWithEntryC, 144},
                         Row{sym::ReleaseListedEntryCTwin1, sym::RemoveWithEntryC, 144}}) {
    SCOPED_TRACE(row.offset);
    // The counts cover an empty queue, the last free slot and a full queue. With 2999 queued the
    // entry goes into slot 2999 and the count becomes 3000; at 3000 nothing may be written, but
    // the entry is still switched off.
    for (const uint32_t count : {0u, 2999u, 3000u}) {
      SCOPED_TRACE(count);
      const uint32_t entry = NewHitArea(1);
      Poke<uint32_t>(entry + 8, 1);
      SetWorkWord(row.offset, entry);
      SetReleaseCount(count);
      Call(row.release, object_);
      EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
      EXPECT_EQ(ReleaseCount(), count < 3000 ? count + 1 : 3000u);
      if (count < 3000) {
        EXPECT_EQ(WordAt(sym::HitRemovalQueue, count), entry);
      }
    }
    // A zero entry word means there is nothing to release, so the count of 5 must stay as it is.
    SetWorkWord(row.offset, 0);
    SetReleaseCount(5);
    Call(row.release, object_);
    EXPECT_EQ(ReleaseCount(), 5u);

    ClearCalls();
    const uint32_t entry = NewHitArea(1);
    Poke<uint32_t>(entry + 8, 1);
    SetWorkWord(row.offset, entry);
    // The remove routine does the release's switching off and also enlists the object itself.
    Call(row.remove, object_);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
    EXPECT_EQ(Enlisted(), 1u);
    SetWorkWord(row.offset, 0);
  }
}

}  // namespace
}  // namespace orvane::module::pivot_dasher_tests
