/*
 * Runs one object's init, step, update, draw and remove routines on records in module memory and
 * checks the words and calls they leave. The fixture fills a record and replaces the routines the
 * object calls with doubles that log their arguments. Init() stores the work-area address that W()
 * reads, so it has to come before any use of W(). Many tests then set work-area words by hand to
 * reach a state and call one routine or Frame(). The last test puts two real list routines back
 * and lets the frame step drive the object from start to removal.
 */
#include "generated/module/enemies/type_1a9.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

struct DrawnSprite {
  uint32_t id, x, y, layer, entry;
};

// One floating body in an object record, with a game block, a sine table
// and recording doubles at the routines of the other subsystems it calls
// (the angle and distance arithmetic runs as the module has it).
class Type1a9Test : public ModuleTest {
 protected:
  Type1a9Test() {
    game_block_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, game_block_);
    // 512 entries make a full turn in 16.16 values: entry 128 is 0x10000, entry 256 is 0 and entry
    // 384 is -0x10000 in two's complement.
    for (uint32_t a = 0; a < 512; ++a) {
      SetWord(
          sym::SineTable512,
          static_cast<uint32_t>(std::lround(std::sin(a * 3.14159265358979323846 / 256) * 0x10000)),
          a);
    }
    // The nine words are copied during the call, so later reuse of the caller's block can't change
    // what is compared. A serial of 0 plays a full list and stays 0; otherwise each call hands out
    // the next number.
    RegisterRoutine(ThisImage(), sym::AddObjectSubEntry, [this](PPCContext& ctx, uint8_t*) {
      std::vector<uint32_t> words;
      for (uint32_t i = 0; i < 9; ++i)
        words.push_back(Peek<uint32_t>(static_cast<uint32_t>(ctx.r4) + 4 * i));
      sub_entry_blocks_.push_back(words);
      ctx.r3 = sub_entry_serial_ == 0 ? 0 : sub_entry_serial_++;
    });
    // An entry needs real memory, because the draw routine writes into it, up to the word at +48.
    // Its first word starts as 0x11000000 to show whether flags are merged in or replace it.
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t entry = draw_fails_ ? 0 : Alloc(52);
      if (entry) Poke<uint32_t>(entry, 0x11000000);
      drawn_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                        static_cast<uint32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6), entry});
      ctx.r3 = entry;
    });
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& ctx, uint8_t*) {
      std::vector<uint32_t> words;
      for (uint32_t i = 0; i < 11; ++i)
        words.push_back(Peek<uint32_t>(static_cast<uint32_t>(ctx.r6) + 4 * i));
      spawn_blocks_.push_back(words);
      ctx.r3 = 0;
    });
    for (CodeSymbol symbol : {sym::EnlistObject, sym::RequestHostSound})
      RegisterRoutine(ThisImage(), symbol);
    // Uses the fourth record of the table. The 4 at +184 is added to the base layer 130, which
    // gives the 134 expected below.
    object_ = Addr(sym::ObjectTable) + 3 * kObjectRecordSize;
    Poke<uint32_t>(object_, 1);
    Poke<int32_t>(object_ + 32, 100 * kUnit);
    Poke<int32_t>(object_ + 36, 40 * kUnit);
    Poke<int32_t>(object_ + 184, 4);
    Spawn(3, 20);           // fade word
    Spawn(4, 5);            // first frame of sprite B
    Spawn(6, 100 * kUnit);  // target point
    Spawn(7, 200 * kUnit);
  }
  void Spawn(uint32_t word, int32_t value) { Poke<int32_t>(object_ + 120 + 4 * word, value); }
  // Reads the work-area address again after each init, since another block may have been taken. It
  // is 0 when none was free, and W() must not be used then.
  void Init() {
    Call(sym::Type1a9Init, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  gp<Type1a9Work> W() { return gp<Type1a9Work>(work_); }
  // One frame of the frame step's calls: update, then the stage counter.
  void Frame() {
    Call(sym::Type1a9Update, object_);
    // The counter moves after the update, so the first update sees the old value. Starting from 0,
    // steps taken on multiples of four fall on frames 1, 5, 9 and so on.
    SetWord(sym::StageFrameCounter, WordAt(sym::StageFrameCounter) + 1);
  }
  size_t Calls(CodeSymbol symbol) { return CallsTo(Addr(symbol)); }

  uint32_t game_block_ = 0, object_ = 0, work_ = 0;
  uint32_t sub_entry_serial_ = 7;
  bool draw_fails_ = false;
  std::vector<std::vector<uint32_t>> sub_entry_blocks_;
  std::vector<DrawnSprite> drawn_;
  std::vector<std::vector<uint32_t>> spawn_blocks_;
};

TEST_F(Type1a9Test, SetUpFillsTheWorkAreaAndTheRecord) {
  Poke<uint32_t>(Addr(sym::StageFrameCounter), 900);
  Init();
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2320), Addr(sym::Type1a9Init));
  EXPECT_EQ(WordAt(sym::Type1a9LiveObject), object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 130u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Type1a9Update));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::Type1a9Draw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::Type1a9Remove));
  EXPECT_EQ(W()->object.get(), object_);
  EXPECT_EQ(W()->x.get(), 100 * kUnit);
  EXPECT_EQ(W()->y.get(), 40 * kUnit);
  EXPECT_EQ(W()->target_x.get(), 100 * kUnit);
  EXPECT_EQ(W()->target_y.get(), 200 * kUnit);
  EXPECT_EQ(W()->fade_in.get(), 20);
  EXPECT_EQ(W()->frame_b.get(), 5u);
  EXPECT_EQ(W()->frame_a.get(), 7);
  EXPECT_EQ(W()->grey.get(), 128);
  EXPECT_EQ(W()->level.get(), 255u);
  EXPECT_EQ(W()->scale.get(), 256u);
  EXPECT_EQ(W()->layer.get(), 1u);
  EXPECT_EQ(W()->frame_count.get(), 900u);
  EXPECT_EQ(W()->state.get(), 0u);
  EXPECT_EQ(W()->frame_b_reload.get(), 1);

  // Two sub-entries that follow the body's position and heading, the
  // second 32 units the other way and one layer below.
  ASSERT_EQ(sub_entry_blocks_.size(), 2u);
  const uint32_t layer = 130 + 4;
  // Words 1 and 6 are addresses inside the work area, not copies, which is how an entry can follow
  // the body. Word 3 is a signed 16.16 distance: 0x100000 is 16 units and -0x200000 is 32 the
  // other way.
  const std::vector<std::vector<uint32_t>> expected = {
      {2, work_ + 4, 0, 0x100000, layer, layer, work_ + 24, 256, 0},
      {2, work_ + 4, 0, static_cast<uint32_t>(-0x200000), layer - 1, layer - 1, work_ + 24, 256,
       0}};
  EXPECT_EQ(sub_entry_blocks_, expected);
  EXPECT_EQ(W()->sub_entries[0].get(), 7u);
  EXPECT_EQ(W()->sub_entries[1].get(), 8u);
}

TEST_F(Type1a9Test, SubEntriesAreAddedOnlyWhereNoneIsHeld) {
  // A serial of 0 also marks an empty slot, so a failed add can be tried again. Slot 0 is then
  // given 12 by hand, which has to survive, while slot 1 takes the 40.
  sub_entry_serial_ = 0;  // no room: serials stay 0
  Init();
  EXPECT_EQ(W()->sub_entries[0].get(), 0u);
  sub_entry_serial_ = 40;
  W()->sub_entries[0] = 12;
  sub_entry_blocks_.clear();
  Call(sym::Type1a9AddSubEntries, object_);
  ASSERT_EQ(sub_entry_blocks_.size(), 1u);
  EXPECT_EQ(static_cast<int32_t>(sub_entry_blocks_[0][3]), -0x200000);
  EXPECT_EQ(W()->sub_entries[0].get(), 12u);
  EXPECT_EQ(W()->sub_entries[1].get(), 40u);
}

TEST_F(Type1a9Test, WithoutAWorkAreaTheBodyRemovesItself) {
  // Marks the map's blocks as taken, so init finds none. The object must then ask for its removal
  // and leave its update routine and the live word at 0, or later code would reach a null work
  // area through them.
  std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
  Call(sym::Type1a9Init, object_);
  EXPECT_EQ(Calls(sym::EnlistObject), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304), 0u);
  EXPECT_EQ(WordAt(sym::Type1a9LiveObject), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
  EXPECT_TRUE(sub_entry_blocks_.empty());
}

TEST_F(Type1a9Test, AStartFrameOutsideTheSixteenIsTakenAsOneOfThem) {
  // The low four bits choose the frame: 0x10000013 & 15 is 3. Clamping the word to the range would
  // give 15 instead.
  Spawn(4, 0x10000013);
  Init();
  EXPECT_EQ(W()->frame_b.get(), 3u);
}

TEST_F(Type1a9Test, FadesInAndAnimatesOverTheFirstFrames) {
  Init();
  std::vector<int32_t> frame_a;
  std::vector<uint32_t> frame_b;
  std::vector<int32_t> grey;
  for (int frame = 0; frame < 130; ++frame) {
    Frame();
    if (frame < 12) frame_b.push_back(W()->frame_b);
    frame_a.push_back(W()->frame_a);
    grey.push_back(W()->grey);
  }
  // 127 frames from 128 to full grey.
  EXPECT_EQ(grey[125], 254);
  EXPECT_EQ(grey[126], 255);
  EXPECT_EQ(grey.back(), 255);
  EXPECT_EQ(W()->state.get(), 1u);
  EXPECT_EQ(W()->fade_in.get(), 255);
  EXPECT_EQ(W()->fade_count.get(), 130);
  // Sprite B: one frame every 3 frames from its start frame.
  EXPECT_EQ(frame_b, (std::vector<uint32_t>{5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8}));
  // Sprite A: one step on every frame whose counter is a multiple of 4,
  // down to 0 and no further.
  EXPECT_EQ(frame_a[0], 6);
  EXPECT_EQ(frame_a[4], 5);
  // The 7 falls by one at counters 0, 4, 8, 12, 16, 20 and 24. These are seven steps, so entry 24
  // is the first 0 and entry 23 still holds 1.
  EXPECT_EQ(frame_a[24], 0);
  EXPECT_EQ(frame_a[23], 1);
  EXPECT_EQ(frame_a.back(), 0);
}

TEST_F(Type1a9Test, SpeedDependsOnTheOctagonalDistance) {
  struct Case {
    int32_t dx, dy, speed;
  };
  // The distance is the larger part plus half the smaller, and 0x100000 itself still counts as
  // near. 0xC0000 with 0x80000 gives 0xC0000 + 0x40000 = 0x100000 and speed 4; two more in dy add
  // one to the sum, which gives 6. The last case shows that the sign is dropped.
  for (const Case& k : {Case{0x100000, 0, 4}, Case{0x100001, 0, 6}, Case{0xC0000, 0x80000, 4},
                        Case{0xC0000, 0x80002, 6}, Case{-0x100000, 0, 4}}) {
    Init();
    W()->hold = 0;
    W()->target_x = W()->x.get() + k.dx;
    W()->target_y = W()->y.get() + k.dy;
    Call(sym::Type1a9Step, object_);
    EXPECT_EQ(W()->speed.get(), k.speed) << k.dx << " " << k.dy;
  }
}

TEST_F(Type1a9Test, HomesOnItsPointFourUnitsAFrameAtMost) {
  Init();
  // The target lies straight down (+y is angle 0): from heading 128 the
  // body turns toward 0, and then keeps turning after its point, at most
  // 4 units a frame.
  W()->heading = 128;
  std::vector<uint32_t> headings;
  for (int i = 0; i < 200; ++i) {
    Frame();
    headings.push_back(W()->heading);
  }
  EXPECT_EQ(headings[0], 124u);
  EXPECT_EQ(headings[31], 0u);
  uint32_t previous = 128;
  for (uint32_t heading : headings) {
    // The mask measures the turn around the 512-step circle. Going from 0 to 508 gives 508, which
    // is 4 backwards, so both ends of the range are accepted.
    const uint32_t turn = (heading - previous) & 511;
    EXPECT_TRUE(turn <= 4 || turn >= 508) << heading;
    previous = heading;
  }
}

TEST_F(Type1a9Test, TheScrollLayerStepMovesItSidewaysUnlessPaused) {
  Init();
  // With the hold word set and speed 0 the body's own motion adds nothing, so the change in x
  // comes from the layer step alone.
  W()->hold = 1;
  GameBlock(game_block_).layer_step(1) = 3 * kUnit;
  W()->heading = 0;
  W()->speed = 0;
  const int32_t x0 = W()->x.get();
  Call(sym::Type1a9Update, object_);
  EXPECT_EQ(W()->x.get(), x0 + 3 * kUnit);
  SetWord(sym::ModulePauseWord, 1);
  const uint32_t state = W()->state;
  Call(sym::Type1a9Update, object_);
  EXPECT_EQ(W()->x.get(), x0 + 3 * kUnit);
  EXPECT_EQ(W()->state.get(), state);
}

TEST_F(Type1a9Test, TheHoldWordKeepsHeadingAndSpeedButStopsBobAndAnimation) {
  Init();
  W()->hold = 1;
  W()->heading = 128;
  W()->speed = 4;
  const uint32_t frame_b = W()->frame_b;
  const int32_t x0 = W()->x.get();
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(W()->heading.get(), 128u);
  EXPECT_EQ(W()->bob.get(), 0);
  EXPECT_EQ(W()->bob_angle.get(), 0u);
  EXPECT_EQ(W()->frame_b.get(), frame_b);
  // Heading 128 has the sine 0x10000, so a speed of 4 adds 0x40000 to x each frame, 0x280000 after
  // ten.
  EXPECT_EQ(W()->x.get(), x0 + 10 * 4 * 0x10000);
}

TEST_F(Type1a9Test, TheDriftDecaysByTwoToZero) {
  Init();
  W()->hold = 1;
  // The odd start makes the last step overshoot: 5, 3, 1 and then -1, which has to be stopped at 0
  // or the drift would reverse.
  W()->drift_speed = 5;
  W()->drift_heading = 128;
  std::vector<int32_t> speeds;
  for (int i = 0; i < 4; ++i) {
    Call(sym::Type1a9Step, object_);
    speeds.push_back(W()->drift_speed);
  }
  EXPECT_EQ(speeds, (std::vector<int32_t>{3, 1, 0, 0}));
}

TEST_F(Type1a9Test, LeavesNinetyTwoFramesAfterTheTrigger) {
  Init();
  Frame();        // state 0 becomes 1
  W()->hold = 1;  // keeps it in place
  W()->speed = 0;
  Poke<uint32_t>(game_block_ + 124, 9);
  W()->trigger = 1;
  int leave_frame = -1, spawn_frame = -1, enlist_frame = -1;
  // The loop stops at the first removal request, so the counts below cover exactly one leave. The
  // timer reads 90 after the first frame and 0 after the ninety-first; the next frame leaves, the
  // one after starts the new object, and a wait of two frames comes before the request.
  for (int frame = 1; frame <= 100 && enlist_frame < 0; ++frame) {
    Frame();
    if (leave_frame < 0 && W()->state.get() == 10) leave_frame = frame;
    if (spawn_frame < 0 && !spawn_blocks_.empty()) spawn_frame = frame;
    if (Calls(sym::EnlistObject) != 0) enlist_frame = frame;
  }
  EXPECT_EQ(leave_frame, 92);
  EXPECT_EQ(spawn_frame, 93);
  EXPECT_EQ(enlist_frame, 95);
  EXPECT_EQ(Peek<uint32_t>(game_block_ + 120), 64u);
  EXPECT_EQ(Peek<uint32_t>(game_block_ + 124), 0u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::PlayerBlock) + 128), 1u);  // input back on, at the fixed block
  EXPECT_EQ(Calls(sym::RequestHostSound), 1u);
  const auto sound = std::find_if(calls().begin(), calls().end(), [&](const auto& call) {
    return call.address == Addr(sym::RequestHostSound);
  });
  EXPECT_EQ(sound->r[0], Addr(sym::Type1a9LeaveSound));
  const auto spawn = std::find_if(calls().begin(), calls().end(), [&](const auto& call) {
    return call.address == Addr(sym::StartListedObject);
  });
  EXPECT_EQ(spawn->r[0], 243u);
  EXPECT_EQ(static_cast<uint32_t>(spawn->r[1]), static_cast<uint32_t>(W()->x.get() + 0x20000));
  // The body goes on asking for its removal until the frame step frees it.
  Frame();
  EXPECT_EQ(Calls(sym::EnlistObject), 2u);
}

TEST_F(Type1a9Test, TheNewObjectGetsAZeroedBlockWhateverTheStackHeld) {
  Init();
  W()->state = 10;
  W()->timer = 0;
  const uint32_t sp = static_cast<uint32_t>(ctx().r1);
  // Fills the kilobyte below the stack pointer, where the step builds its frame. A parameter block
  // left uncleared there would carry 0xDEADBEEF into the eleven words.
  for (uint32_t a = sp - 1024; a < sp; a += 4) Poke<uint32_t>(a, 0xDEADBEEF);
  Call(sym::Type1a9Step, object_);
  ASSERT_EQ(spawn_blocks_.size(), 1u);
  EXPECT_EQ(spawn_blocks_[0], std::vector<uint32_t>(11, 0));
  EXPECT_EQ(W()->state.get(), 20u);
  EXPECT_EQ(W()->timer.get(), 2);
}

TEST_F(Type1a9Test, TheLeaveNotesTheHostWordsOnlyWhileTheHostRecords) {
  const uint32_t record = CheckpointAddress(10);
  // The record is zeroed on every pass, since mode 2 runs first and its values would otherwise
  // still stand there for modes 1 and 0.
  for (uint32_t mode : {2u, 1u, 0u}) {
    FlowStatus().record_mode = mode;
    FlowStatus().record_run_length = 0x12345678;
    FlowStatus().record_entry_count = 0xCAFEF00D;
    Poke<uint32_t>(record, 0);
    Poke<uint16_t>(record + 4, 0);
    Init();
    W()->state = 1;
    W()->trigger = 1;
    W()->timer = 0;
    Call(sym::Type1a9Step, object_);
    EXPECT_EQ(W()->state.get(), 10u);
    EXPECT_EQ(Peek<uint32_t>(record), mode == 2 ? 0xCAFEF00Du : 0u) << mode;
    EXPECT_EQ(Peek<uint16_t>(record + 4), mode == 2 ? 0x5678 : 0) << mode;
  }
}

TEST_F(Type1a9Test, ATriggerClearedAgainStopsTheCountdownWhereItIs) {
  Init();
  W()->trigger = 1;  // set before state 1: counts from the first state-1 frame
  Frame();
  EXPECT_EQ(W()->timer.get(), 90);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(W()->timer.get(), 80);
  W()->trigger = 0;
  for (int i = 0; i < 50; ++i) Frame();
  EXPECT_EQ(W()->timer.get(), 80);
  EXPECT_EQ(W()->state.get(), 1u);
}

TEST_F(Type1a9Test, DrawsBothSpritesWithOffsetsBobAndGrey) {
  Init();
  // Each frame has two signed bytes, x and then y: frame 2 of sprite A reads bytes 4 and 5, frame
  // 9 of sprite B reads bytes 18 and 19.
  W()->frame_a = 2;
  W()->frame_b = 9;
  W()->grey = 0x90;
  // -25 / 10 is cut toward zero to -2, where rounding down would give -3. The result goes into the
  // fixed-point y without being scaled to units.
  W()->bob = -25;  // two and a half tenths: the sprites hang -2 lower
  Poke<int8_t>(Addr(sym::Type1a9OffsetsA) + 4, 3);
  Poke<int8_t>(Addr(sym::Type1a9OffsetsA) + 5, -1);
  Poke<int8_t>(Addr(sym::Type1a9OffsetsB) + 18, -2);
  Poke<int8_t>(Addr(sym::Type1a9OffsetsB) + 19, 5);
  SetWord(sym::FrameTallies, 10, kFlaggedSpriteTally);
  Call(sym::Type1a9Draw, object_);
  ASSERT_EQ(drawn_.size(), 2u);
  const uint32_t x = 100 * kUnit, y = 40 * kUnit;
  EXPECT_EQ(drawn_[0].id, 39096u);
  EXPECT_EQ(drawn_[0].x, x + 3 * kUnit + 0x20000);
  EXPECT_EQ(drawn_[0].y, y - kUnit + 0x40000 - 2);
  EXPECT_EQ(drawn_[0].layer, 134u);
  EXPECT_EQ(drawn_[1].id, 39307u);
  EXPECT_EQ(drawn_[1].x, x - 2 * kUnit + 0x20000);
  EXPECT_EQ(drawn_[1].y, y + 5 * kUnit - 2);
  EXPECT_EQ(drawn_[1].layer, 136u);
  for (const DrawnSprite& s : drawn_) {
    // The flags are merged with what the entry held, which makes 0x1323FF00. The grey level 0x90
    // is repeated in three bytes at +48.
    EXPECT_EQ(Peek<uint32_t>(s.entry), 0x11000000u | 0x02230000u | 0xFF00u);
    EXPECT_EQ(Peek<uint32_t>(s.entry + 48), 0x909090u);
  }
  // Starting from 10 shows that the tally is added to, once for each sprite drawn. A failed draw
  // returns entry 0, and then the tally must stay as it is.
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 12u);

  draw_fails_ = true;
  Call(sym::Type1a9Draw, object_);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 12u);
}

TEST_F(Type1a9Test, RemovalClearsTheLiveWordEvenWhenASecondBodyOwnsIt) {
  Init();
  const uint32_t second = Addr(sym::ObjectTable) + 4 * kObjectRecordSize;
  std::memcpy(HostOf(second + 120), HostOf(object_ + 120), 44);
  Call(sym::Type1a9Init, second);
  EXPECT_EQ(WordAt(sym::Type1a9LiveObject), second);
  // The live word is a single slot that the latest init takes over. Removal writes 0 there without
  // comparing it with its own record.
  Call(sym::Type1a9Remove, object_);
  EXPECT_EQ(WordAt(sym::Type1a9LiveObject), 0u);
}

TEST_F(Type1a9Test, TheFrameStepRunsTheBodyFromItsSetUpToItsRemoval) {
  // The doubles just log their calls, but here the object has to be really listed, run and freed.
  UseModuleRoutine(sym::StartListedObject);
  UseModuleRoutine(sym::EnlistObject);
  // The frame step refreshes each object's target through a routine of
  // the module's other parts.
  RegisterRoutine(ThisImage(), sym::RunCallbackSlotD);
  constexpr uint32_t kType = 7;
  SetWord(sym::ObjectTypeTable, Addr(sym::Type1a9Init), kType);
  const uint32_t parameters = Alloc(44);
  // Bytes +24 and +28 are spawn words 6 and 7, so the target point equals the start position.
  Poke<int32_t>(parameters + 24, 50 * kUnit);
  Poke<int32_t>(parameters + 28, 60 * kUnit);
  // Frees the record the constructor filled, so the body under test is the one the list routine
  // starts.
  Poke<uint32_t>(object_, 0);
  const uint32_t handle =
      Call<uint32_t>(sym::StartListedObject, kType, 50 * kUnit, 60 * kUnit, parameters);
  ASSERT_NE(handle, 0u);
  const uint32_t body = handle;
  Call(sym::RunFrameStep);
  EXPECT_EQ(WordAt(sym::Type1a9LiveObject), body);
  work_ = Peek<uint32_t>(body + 2304);
  for (int i = 0; i < 10; ++i) Call(sym::RunFrameStep);
  EXPECT_EQ(W()->state.get(), 1u);
  EXPECT_FALSE(drawn_.empty());
  // Other code sets the trigger through the live-object word.
  Poke<uint32_t>(Peek<uint32_t>(WordAt(sym::Type1a9LiveObject) + 2304) + 84, 1);
  int frames = 0;
  while (Peek<uint32_t>(body) != 0 && frames < 200) {
    Call(sym::RunFrameStep);
    ++frames;
  }
  // 92 frames to the leave, 1 to the new object, 2 to the removal request
  // and the frame step's next pass frees the record.
  EXPECT_EQ(frames, 96);
  EXPECT_EQ(WordAt(sym::Type1a9LiveObject), 0u);
}

}  // namespace
}  // namespace orvane::module
