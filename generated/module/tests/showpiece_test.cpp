/*
 * Runs one showpiece unit through set-up, its chain of states, its table of 128 items and its
 * drawing, and checks work area words, routine calls and sprites. The fixture puts an object
 * record in guest memory and registers recorders for the sprite, effect, sound and host routines,
 * while the unit's own code runs unchanged. SetUp calls the unit's set-up and takes the work
 * area's address from the record; tests then force a state and call the step, the item step or the
 * draw. Results depend on the shared seed and frame counter, so tests that count draws or phases
 * fix them first. The last suite repeats the basics for every library build.
 */
#include "generated/module/enemies/showpiece.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/stage/stage_control.h"
#include "generated/module/input/play_words.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// `entry` is 0 for a sprite the recorder refused, so the header and colour helpers may only be
// used on entries that were granted.
struct DrawnSprite {
  uint32_t id;
  int32_t x, y;
  uint32_t priority, entry;
};

// `block` is a copy taken during the call. The creation words are one shared block, so reading
// them after the run would show only what the last writer left.
struct EffectCall {
  uint32_t kind, layer, direction, speed;
  CreationWords block;
};

// Both the fixture's starting seed and the origin from which SeedSteps counts; a test that wants
// to count draws later on has to write it back first.
constexpr uint32_t kSeed = 0x12345678;

// One showpiece unit in an object record of the third character's module,
// with a game block, a sine table, and recording doubles at the routines of
// the other subsystems it calls (the module's own angle arithmetic and
// random generator run as they are).
class ShowpieceTest : public ModuleTest {
 protected:
  explicit ShowpieceTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : ModuleTest(build) {
    game_block_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, game_block_);
    // One turn is 512 entries in 16.16 form, so entry 128 is 0x10000, entry 32 is 25080, and a
    // cosine is the entry 128 further on. Negative sines are stored as their 32-bit wrap.
    for (uint32_t a = 0; a < 512; ++a) {
      SetWord(sym::SineTable512,
              static_cast<uint32_t>(std::lround(std::sin(a * 3.14159265358979323846 / 256) * 0x10000)), a);
    }
    SetWord(sym::RandomSeed, kSeed);
    // Stands in for the sprite routine. The header starts at 0x11000000 so that tests can see that
    // bits are ORed in and not overwritten. The stored position is shifted by 0x50000 and 0x60000
    // from the arguments, which tells code that reads the entry from code that reuses its own
    // numbers.
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      // Counting from 1, every reject_every_-th call fails; 0 switches this off and also avoids a
      // remainder by zero.
      const bool fails = reject_every_ != 0 && (drawn_.size() + 1) % reject_every_ == 0;
      const uint32_t entry = fails ? 0 : Alloc(52);
      if (entry) {
        Poke<uint32_t>(entry, 0x11000000);
        Poke<int32_t>(entry + 12, static_cast<int32_t>(ctx.r4) - 0x50000);
        Poke<int32_t>(entry + 16, static_cast<int32_t>(ctx.r5) - 0x60000);
      }
      // Recorded for failed calls as well, so the size of drawn_ is the number of attempts and not
      // of sprites granted.
      drawn_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                        static_cast<uint32_t>(ctx.r6), entry});
      ctx.r3 = entry;
    });
    // Copies the eleven words behind r6 at the time of the call, since the caller may reuse the
    // block afterwards.
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& ctx, uint8_t*) {
      std::vector<uint32_t> words;
      for (uint32_t i = 0; i < 11; ++i) words.push_back(Peek<uint32_t>(static_cast<uint32_t>(ctx.r6) + 4 * i));
      listed_blocks_.push_back(words);
      ctx.r3 = 0;
    });
    // Logs the four arguments together with the creation words, which therefore have to be filled
    // before this call. With the ring full it answers 0, and the caller has to cope with getting
    // no entry.
    RegisterRoutine(ThisImage(), sym::AllocEffectEntry64, [this](PPCContext& ctx, uint8_t*) {
      effects_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                          static_cast<uint32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6),
                          *gp<CreationWords>(Addr(sym::CreationWords))});
      ctx.r3 = effect_ring_full_ ? 0 : Alloc(48);
    });
    // Reads layer_scroll_ on each call, so a test can change the scroll between two steps.
    RegisterRoutine(ThisImage(), sym::GetLayerScroll,
                    [this](PPCContext& ctx, uint8_t*) { ctx.r3 = static_cast<uint32_t>(layer_scroll_); });
    // Activation marks the record in use.
    RegisterRoutine(ThisImage(), sym::ActivateObjectRecord,
                    [this](PPCContext& ctx, uint8_t*) { Poke<uint32_t>(static_cast<uint32_t>(ctx.r3), 1); });
    for (CodeSymbol symbol : {sym::EnlistObject, sym::PushSoundCommand, sym::HostChannelDispatch}) {
      RegisterRoutine(ThisImage(), symbol);
    }
    // Record 3 is the unit's own. It counts as taken when the activation looks for free records
    // among the first four.
    object_ = Addr(sym::ObjectTable) + 3 * kObjectRecordSize;
    Poke<uint32_t>(object_, 1);
    Poke<int32_t>(object_ + 32, 100 * kUnit);
    Poke<int32_t>(object_ + 36, 40 * kUnit);
    // This word is added to the unit's priority when it draws: 130 + 4 in the drawing tests.
    Poke<int32_t>(object_ + 184, 4);
    Spawn(3, 20);           // fade A
    Spawn(4, 5);            // body frame
    Spawn(6, 100 * kUnit);  // target point
    Spawn(7, 40 * kUnit);
  }
  // Writes word number `word` of the record's spawn parameters, which begin at +120. It is not to
  // be confused with Spawned, which asks the unit for a new item.
  void Spawn(uint32_t word, int32_t value) { Poke<int32_t>(object_ + 120 + 4 * word, value); }
  // Runs after the constructor, so the tables, recorders and spawn words it needs are in place.
  // Clearing the call log keeps the set-up's own calls out of the tests' counts.
  void SetUp() override {
    Call(sym::SetUpShowpieceUnit, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
    ClearCalls();
  }
  // Goes through work_, so a test that runs the set-up again has to read the new address from
  // +2304 before using this.
  gp<ShowpieceWorkArea> W() { return gp<ShowpieceWorkArea>(work_); }
  gp<ShowpieceItem> Item(uint32_t i) {
    return gp<ShowpieceItem>(work_ + offsetof(ShowpieceWorkArea, items) + sizeof(ShowpieceItem) * i);
  }
  void Step() { Call(sym::StepShowpieceUnit, object_); }
  void StepItems() { Call(sym::StepShowpieceItems, object_); }
  void Tick() { SetWord(sym::StageFrameCounter, WordAt(sym::StageFrameCounter) + 1); }
  // One frame of the unit: its step, its items, the next frame count.
  void Frame() {
    // The order matters for expected lifetimes: items placed by the unit's step are already
    // stepped in the same frame, and the frame counter moves only after both.
    Step();
    StepItems();
    Tick();
  }
  // Answers the new item's address, or 0 when the table has no free slot.
  uint32_t Spawned(int32_t kind, int32_t x = 0, int32_t y = 0, int32_t priority = 150, uint32_t angle = 0,
                   int32_t speed = 0, int32_t variant = 0) {
    return Call<uint32_t>(sym::SpawnShowpieceItem, object_, kind, x, y, priority, angle, speed, variant);
  }
  // Fills every slot but `free_slot` (none for 128).
  void FillTable(uint32_t free_slot) {
    // The value 2 makes a slot taken for the search, yet the item step leaves it alone because it
    // acts on 1. The active count is set to match, as the spawn and the draw rely on it.
    for (uint32_t i = 0; i < kShowpieceItemCount; ++i) {
      if (i != free_slot) Item(i)->active = 2;  // taken, never stepped
    }
    W()->active_count = free_slot < kShowpieceItemCount ? 127 : 128;
  }
  // How many steps the seed made since it was kSeed.
  uint32_t SeedSteps() {
    // Replays the generator from kSeed until it meets the present seed, which turns the seed into
    // a count of draws. If 5000 steps do not reach it, the result is ~0, which no expectation
    // equals.
    const uint32_t now = WordAt(sym::RandomSeed);
    for (uint32_t n = 0; n < 5000; ++n) {
      if (SeedAfterSteps(kSeed, n) == now) return n;
    }
    return ~0u;
  }
  uint32_t Recoloured() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }
  uint32_t Header(const DrawnSprite& s) { return Peek<uint32_t>(s.entry); }
  uint32_t Colour(const DrawnSprite& s) { return Peek<uint32_t>(s.entry + 48); }
  be<int32_t>& BlockWord(uint32_t offset) { return *gp<be<int32_t>>(game_block_ + offset); }
  StageControlBlock& Layers() { return *Guest().Data<StageControlBlock>(sym::StageControlBlock); }
  // The stage flow record the layers' scroll step pairs go to: the module's
  // own block.
  GameBlock FlowRecord() {
    // Until a test calls this the flow pointer is not set by the fixture, and one test depends on
    // that to see that no report or scroll pair is written.
    Layers().flow = Addr(sym::PlayerBlock);
    return GameBlock(Addr(sym::PlayerBlock));
  }
  // The words of the play record that the recording hands to the host: the
  // entry count at +156, the run length's low half at +160.
  uint32_t ReportEntries() { return Peek<uint32_t>(Addr(sym::PlayRecord) + 156); }
  uint16_t ReportRunLength() { return Peek<uint16_t>(Addr(sym::PlayRecord) + 160); }
  size_t Calls(CodeSymbol symbol) { return CallsOf(symbol).size(); }

  uint32_t game_block_ = 0, object_ = 0, work_ = 0;
  size_t reject_every_ = 0;
  bool effect_ring_full_ = false;
  int32_t layer_scroll_ = 0;
  std::vector<DrawnSprite> drawn_;
  std::vector<std::vector<uint32_t>> listed_blocks_;
  std::vector<EffectCall> effects_;
};

// ---- Set-up ------------------------------------------------------------------

TEST_F(ShowpieceTest, SetUpFillsTheWorkAreaAndTheRecord) {
  // SetUp has already run the routine once, so it is called again to pick up the frame count of
  // 900, and work_ is read anew because the second run may have got other blocks.
  SetWord(sym::StageFrameCounter, 900);
  Call(sym::SetUpShowpieceUnit, object_);
  work_ = Peek<uint32_t>(object_ + 2304);
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2316), kShowpieceWorkSize);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2320), Addr(sym::SetUpShowpieceUnit));
  EXPECT_EQ(WordAt(sym::ShowpieceInstance), object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 130u);
  // The record's three handlers: update, draw, and the one that forgets the unit.
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::UpdateShowpieceUnit));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::DrawShowpieceUnit));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::ForgetShowpieceUnit));
  EXPECT_EQ(W()->object.get(), object_);
  EXPECT_EQ(W()->x.get(), 100 * kUnit);
  EXPECT_EQ(W()->y.get(), 40 * kUnit);
  EXPECT_EQ(W()->target_x.get(), 100 * kUnit);
  EXPECT_EQ(W()->target_y.get(), 40 * kUnit);
  EXPECT_EQ(W()->frame.get(), 5);
  EXPECT_EQ(W()->fade_a.get(), 20);
  EXPECT_EQ(W()->fade_b.get(), 0);
  EXPECT_EQ(W()->axis.get(), 256u);
  EXPECT_EQ(W()->frame_count.get(), 900u);
  EXPECT_EQ(W()->body_alpha.get(), 255);
  EXPECT_EQ(W()->grey.get(), 128);
  EXPECT_EQ(W()->layer.get(), 1u);
  EXPECT_EQ(W()->tick.get(), 1);
  EXPECT_EQ(W()->tick_reload.get(), 1);
  EXPECT_EQ(W()->state.get(), 0);
  EXPECT_EQ(W()->speed.get(), 0);

  // The first step moves it to state 1, whose fade-in runs at once.
  Step();
  // One step covers two states: state 0 hands over to state 1, whose fade has already added 4 to
  // fade A (20 to 24) by the time the step returns.
  EXPECT_EQ(W()->state.get(), 1);
  EXPECT_EQ(W()->fade_b.get(), 1);
  EXPECT_EQ(W()->fade_a.get(), 24);
  EXPECT_EQ(W()->tick_reload.get(), 2);
  EXPECT_EQ(W()->countdown.get(), 91);
}

TEST_F(ShowpieceTest, SetUpTakesTheStartFrameAsOneOfSixteenAndGivesUpWithoutWorkBlocks) {
  // 21 is beyond the sixteen body frames; its remainder by 16 is 5.
  Spawn(4, 21);
  Call(sym::SetUpShowpieceUnit, object_);
  EXPECT_EQ(gp<ShowpieceWorkArea>(Peek<uint32_t>(object_ + 2304))->frame.get(), 5);

  RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  // The first run filled these words. They are cleared so that a second run that stops for want of
  // work blocks can be seen to have left them alone.
  Poke<uint32_t>(object_ + 64, 0);
  SetWord(sym::ShowpieceInstance, 0);
  ClearCalls();
  Call(sym::SetUpShowpieceUnit, object_);
  ASSERT_EQ(Calls(sym::EnlistObject), 1u);
  EXPECT_EQ(CallsOf(sym::EnlistObject)[0].r[0], object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
  EXPECT_EQ(WordAt(sym::ShowpieceInstance), 0u);
}

// ---- Homing ------------------------------------------------------------------

TEST_F(ShowpieceTest, HomingPicksTheSpeedByDistanceAnimatesAndBobs) {
  struct Row {
    int32_t dx, dy;
    int32_t speed;
  };
  // The distance is the larger difference plus half the smaller.
  for (const Row& row : std::vector<Row>{{16 * kUnit, 0, 4},
                                         {16 * kUnit + 1, 0, 6},
                                         {12 * kUnit, 8 * kUnit, 4},
                                         {12 * kUnit, 8 * kUnit + 2, 6},
                                         {0, -16 * kUnit - 1, 6}}) {
    // Targets are set from the unit's present position in each row, so a row does not depend on
    // the one before it.
    W()->target_x = W()->x.get() + row.dx;
    W()->target_y = W()->y.get() + row.dy;
    Step();
    // 12 units across and 8 down make 12 + 4 = 16 and still count as near, speed 4. Two more in
    // the smaller difference add 1 after halving and give speed 6. The last row shows that the
    // sign of a difference does not matter.
    EXPECT_EQ(W()->speed.get(), row.speed) << row.dx << " " << row.dy;
  }

  // With three ticks a frame the body frame moves on every third step and
  // wraps from 15 to 0; the bob phase and the frame counter move every step.
  W()->frame = 14;
  W()->tick = 2;
  W()->tick_reload = 2;
  W()->bob_phase = 510;
  W()->bob = 0;
  const uint32_t count = W()->frame_count.get();
  std::vector<int32_t> frames;
  for (int i = 0; i < 9; ++i) {
    Step();
    frames.push_back(W()->frame.get());
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{14, 14, 15, 15, 15, 0, 0, 0, 1}));
  EXPECT_EQ(W()->frame_count.get(), count + 9);
  // Nine steps of 6 add 54, and (510 + 54) & 511 is 52.
  EXPECT_EQ(W()->bob_phase.get(), (510u + 54) & 511);
  int32_t bob = 0;
  // k starts at 1 because the phase moves before it is used. The 128 turns the sine into a cosine,
  // and each step adds 64 times that to the bob.
  for (uint32_t k = 1; k <= 9; ++k) bob += 64 * Sine(Guest(), ((510 + 6 * k) & 511) + 128);
  EXPECT_EQ(W()->bob.get(), bob);

  // Homing stopped: none of it.
  W()->homing_stopped = 1;
  // A value homing would not choose by itself, so finding 9 afterwards proves that the speed was
  // not touched.
  W()->speed = 9;
  Step();
  EXPECT_EQ(W()->frame_count.get(), count + 9);
  EXPECT_EQ(W()->speed.get(), 9);
}

// From 1 the next step gives 0 and not -1, and 0 stays 0.
TEST_F(ShowpieceTest, SecondSpeedDecaysByTwoToZero) {
  W()->drift_speed = 5;
  std::vector<int32_t> speeds;
  for (int i = 0; i < 4; ++i) {
    Step();
    speeds.push_back(W()->drift_speed.get());
  }
  EXPECT_EQ(speeds, (std::vector<int32_t>{3, 1, 0, 0}));
}

// ---- Activation --------------------------------------------------------------

TEST_F(ShowpieceTest, ActivationWaitsNinetyTwoStepsThenStartsChildrenSoundsAndTurnsTheLayers) {
  const uint32_t table = Addr(sym::ObjectTable);
  // Type 41 has no init; records 0 and 1 are free, the rest of the first
  // four taken.
  SetWord(sym::ObjectTypeInitTable, 0x8F001000, 47);
  SetWord(sym::ObjectTypeInitTable, 0, 41);
  SetWord(sym::ObjectTypeInitTable, 0x8F002000, 42);
  // Record 2 is taken and record 3 is the unit, which leaves 0 and 1 for three attempts. This
  // works out only because the type without an init gives its record up again.
  Poke<uint32_t>(table + 2 * kObjectRecordSize, 1);
  BlockWord(Build().layer_x_offsets) = 10 * kUnit;
  // More than a whole turn, to show that the direction is cut to its low 9 bits: 640 becomes 128.
  Layers().layers[2].direction = 128 + 512;
  Layers().layers[2].speed = 100;
  const GameBlock record = FlowRecord();
  // A recording runs: its second entry is open, three frames long.
  Call(sym::StartPlayRecording, 0u, 0u);
  SetWord(sym::PadWords, 0x40, 0);
  for (int frame = 0; frame < 3; ++frame) Call(sym::RunInputStep);
  // Marker words at +196 and +200. The report must be read from +156 and +160, and these two must
  // come through the activation unchanged.
  Poke<uint32_t>(Addr(sym::PlayRecord) + 196, 0xDEAD);
  Poke<uint16_t>(Addr(sym::PlayRecord) + 200, 0xBEEF);

  Step();  // state 0, then 1
  W()->activation = 1;
  // The countdown stands at 91 after the first step. These 91 steps bring it to 0, and the step
  // after them, which finds 0, moves the unit on.
  for (int i = 0; i < 91; ++i) Step();
  EXPECT_EQ(W()->state.get(), 1);
  EXPECT_EQ(Calls(sym::PushSoundCommand), 0u);
  Step();  // the 92nd step after the activation
  EXPECT_EQ(W()->state.get(), 10);
  EXPECT_EQ(W()->activation.get(), 1);

  // Type 47 in record 0; type 41 writes its empty init into record 1 and
  // starts nothing; type 42 then takes record 1.
  const auto activated = CallsOf(sym::ActivateObjectRecord);
  // Two activations for three types: the one without an init is skipped, so the third type's
  // record is the second one activated.
  ASSERT_EQ(activated.size(), 2u);
  EXPECT_EQ(activated[0].r[0], table);
  EXPECT_EQ(activated[1].r[0], table + kObjectRecordSize);
  EXPECT_EQ(Peek<uint32_t>(table + 4), 47u);
  EXPECT_EQ(Peek<int32_t>(table + 32), 0);
  EXPECT_EQ(Peek<uint32_t>(table + 64), 0x8F001000u);
  const uint32_t third = table + kObjectRecordSize;
  EXPECT_EQ(Peek<uint32_t>(third + 4), 42u);
  EXPECT_EQ(Peek<uint32_t>(third + 64), 0x8F002000u);
  EXPECT_EQ(Peek<int32_t>(third + 32), 46 * kUnit);
  EXPECT_EQ(Peek<int32_t>(third + 36), 0);
  EXPECT_EQ(Peek<uint32_t>(third + 164), 2u);

  const auto sounds = CallsOf(sym::PushSoundCommand);
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ((std::vector<uint64_t>{sounds[0].r[0], sounds[0].r[1], sounds[0].r[2], sounds[0].r[3]}),
            (std::vector<uint64_t>{6, 215, 125, 254}));
  EXPECT_EQ((std::vector<uint64_t>{sounds[1].r[0], sounds[1].r[1], sounds[1].r[2], sounds[1].r[3]}),
            (std::vector<uint64_t>{4, 251, 125, 254}));

  // The three stage layers turn to direction 128 (sine 1.0, cosine 0): the
  // first at the third's old speed, the others 4 faster; the first is placed
  // and drawn, the first two get their second channel.
  const StageControlBlock& control = Layers();
  EXPECT_EQ(control.layers[0].y.get(), 0x11900000);
  EXPECT_EQ(control.layers[0].display_mode.get(), 1u);
  EXPECT_EQ(control.layers[0].direction.get(), 128u);
  // The first layer copies the third layer's old speed of 100, and the other two get 100 + 4. The
  // third layer's speed has to be read before it is overwritten, or the first layer would end up
  // with 104.
  EXPECT_EQ(control.layers[0].speed.get(), 100);
  EXPECT_EQ(control.layers[0].step_x.get(), 100 * 0x10000);
  EXPECT_EQ(control.layers[0].step_y.get(), 0);
  EXPECT_EQ(control.layers[1].speed.get(), 104);
  EXPECT_EQ(control.layers[1].step_x.get(), 104 * 0x10000);
  EXPECT_EQ(control.layers[2].direction.get(), 128u);
  EXPECT_EQ(control.layers[2].speed.get(), 104);
  EXPECT_EQ(control.layers[2].step_x.get(), 104 * 0x10000);
  EXPECT_EQ(record.scroll_x(0).get(), 100 * 0x10000);
  EXPECT_EQ(record.scroll_x(1).get(), 104 * 0x10000);
  EXPECT_EQ(record.scroll_x(2).get(), 104 * 0x10000);
  EXPECT_EQ(record.scroll_y(2).get(), 0);
  for (uint32_t k = 0; k < 2; ++k) {
    EXPECT_EQ(control.layers[k].channel_enable[1].get(), 1u);
    EXPECT_EQ(control.layers[k].channel_first[1].get(), 0x15300000);
    EXPECT_EQ(control.layers[k].channel_second[1].get(), 0x01400000);
  }
  // The stage's accessor of a layer's motion reads what the unit set.
  const uint32_t heading = Alloc(4), speed = Alloc(4);
  // Reads the motion back through the stage's own routine, which shows that the words the unit
  // wrote are the ones other code sees.
  Call(sym::GetLayerMotion, 1u, heading, speed);
  EXPECT_EQ(Peek<uint32_t>(heading), 128u);
  EXPECT_EQ(Peek<int32_t>(speed), 104);

  // The host's report gets the host's words, and the record's +196 and
  // +200 stay as they were.
  EXPECT_EQ(ReportEntries(), 2u);
  EXPECT_EQ(ReportRunLength(), 3u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::PlayRecord) + 196), 0xDEADu);
  EXPECT_EQ(Peek<uint16_t>(Addr(sym::PlayRecord) + 200), 0xBEEF);
}

TEST_F(ShowpieceTest, ActivationOffTheAxisGivesTheLayersBothStepsAndTheFlowPairsTheNegatedCosine) {
  // Angle 32: sine 25080, cosine 60547 (16.16), so neither term is 0 and a
  // swapped pair or a lost sign shows.
  Layers().layers[2].direction = 32;
  Layers().layers[2].speed = 10;
  const GameBlock record = FlowRecord();
  // The first step takes the unit into state 1. A countdown of 0 with the activation set then lets
  // the second step go straight to state 10.
  Step();
  W()->activation = 1;
  W()->countdown = 0;
  Step();
  ASSERT_EQ(W()->state.get(), 10);
  const int32_t speeds[] = {10, 14, 14};
  for (uint32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const StageLayer& layer = Layers().layers[k];
    EXPECT_EQ(layer.direction.get(), 32u);
    EXPECT_EQ(layer.speed.get(), speeds[k]);
    // For speed 10 the steps are 250800 in x and 605470 in y. The flow record gets the same x but
    // the negated y, -605470.
    EXPECT_EQ(layer.step_x.get(), speeds[k] * 25080);
    EXPECT_EQ(layer.step_y.get(), speeds[k] * 60547);
    EXPECT_EQ(record.scroll_x(k).get(), speeds[k] * 25080);
    EXPECT_EQ(record.scroll_y(k).get(), -speeds[k] * 60547);
  }
}

// FlowRecord is not called here and no recording is started, so the activation finds nowhere to
// put the scroll pairs and nothing to report. The layers are still set: the third goes from 7 to
// 11.
TEST_F(ShowpieceTest, ActivationWithoutAFlowRecordOrRequestWritesNeither) {
  Layers().layers[2].speed = 7;
  // The effect pattern request is not the host's request.
  SetWord(sym::ModuleRequestWords, 2, 0);
  SetWord(sym::ModuleRequestWords, 777, 2);
  Step();
  W()->activation = 1;
  W()->countdown = 0;
  Step();
  EXPECT_EQ(W()->state.get(), 10);
  EXPECT_EQ(Layers().layers[2].speed.get(), 11);
  EXPECT_EQ(ReportEntries(), 0u);
}

// ---- The sequence ------------------------------------------------------------

TEST_F(ShowpieceTest, SequenceRunsFromTheEmitterThroughTheOverlayToRemoval) {
  // Thirteen positions as x and y pairs, and a delay of 2 for each, which makes every star after
  // the first come 3 steps after the one before.
  for (uint32_t n = 0; n < 13; ++n) {
    SetWord(sym::ShowpieceItemPositions, 10 * n, 2 * n);
    SetWord(sym::ShowpieceItemPositions, 20, 2 * n + 1);
    SetWord(sym::ShowpieceItemDelays, 2, n);
  }
  for (uint32_t k = 0; k < 5; ++k) SetWord(sym::ShowpieceDropVariants, 10 + k, k);
  // Values unlike the expected 128 and 0, so the checks at the end prove that the sequence wrote
  // both words.
  BlockWord(120) = 5;
  BlockWord(124) = 6;
  W()->state = 1;
  W()->activation = 1;
  W()->countdown = 0;

  std::vector<std::pair<int32_t, int>> states;  // each state with the frame it began in
  int frame = 0;
  // Runs until the unit is enlisted for removal, with 2000 frames as a stop. The counter still
  // goes up after the frame that did it, so the removal happened in frame - 1.
  for (; frame < 2000 && Calls(sym::EnlistObject) == 0; ++frame) {
    Frame();
    if (states.empty() || states.back().first != W()->state.get()) states.push_back({W()->state.get(), frame});
  }
  ASSERT_EQ(states.size(), 6u);
  EXPECT_EQ(states[0], std::make_pair(10, 0));
  EXPECT_EQ(states[1], std::make_pair(15, 1));
  // The emitter lives 234 steps from its first, in frame 1; state 15 moves
  // on in the frame after it ended, and 20 runs straight into 30.
  EXPECT_EQ(states[2], std::make_pair(20, 1 + 234));
  EXPECT_EQ(states[3], std::make_pair(30, 1 + 234 + 1));
  // The procession lives 1 + 12 x 3 + 41 + 33 steps from its first, in the
  // frame state 30 began; then 49 frames of sparks.
  const int overlay_end = states[3].second + 111;
  EXPECT_EQ(states[4], std::make_pair(40, overlay_end));
  EXPECT_EQ(states[5], std::make_pair(50, overlay_end + 49));
  // The body had faded out by then (255 down by 8 from state 40 on): 64
  // more steps to the removal.
  EXPECT_EQ(frame - 1, states[5].second + 64);

  EXPECT_EQ(W()->overlay.get(), 1);
  EXPECT_EQ(W()->homing_stopped.get(), 1);
  EXPECT_EQ(W()->body_alpha.get(), 0);
  EXPECT_EQ(W()->go.get(), 1);
  EXPECT_EQ(BlockWord(120).get(), 128);
  EXPECT_EQ(BlockWord(124).get(), 0);
  EXPECT_EQ(BlockWord(128).get(), 1);
  for (const StageLayer& layer : Layers().layers) EXPECT_EQ(layer.end_flag.get(), 0u);
  // The request words are those of host channel 0, which the dispatch hands over.
  EXPECT_EQ(WordAt(sym::HostChannelRequests, 0), 1u);
  EXPECT_EQ(WordAt(sym::HostChannelRequests, 1), 20u);
  EXPECT_EQ(WordAt(sym::HostChannelRequests, 2), 0u);
  const auto requests = CallsOf(sym::HostChannelDispatch);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ((std::vector<uint64_t>{requests[0].r[0], requests[0].r[1], requests[0].r[2], requests[0].r[3]}),
            (std::vector<uint64_t>{0, 20, 56, 0}));
  // The closing effect object below the unit, with a cleared block.
  ASSERT_EQ(Calls(sym::StartListedObject), 1u);
  const auto listed = CallsOf(sym::StartListedObject)[0];
  EXPECT_EQ(listed.r[0], 248u);
  EXPECT_EQ(static_cast<int32_t>(listed.r[1]), AddWrap(W()->x.get(), 4 * kUnit));
  EXPECT_EQ(static_cast<int32_t>(listed.r[2]), AddWrap(W()->y.get(), 8 * kUnit));
  EXPECT_EQ(listed_blocks_[0], std::vector<uint32_t>(11, 0));
  // Two of the four sound commands belong to the activation; the other two come later in the
  // sequence.
  EXPECT_EQ(CallsOf(sym::PushSoundCommand).size(), 4u);
}

TEST_F(ShowpieceTest, OverlayEndHoldsTheHostRequestWhileTheBlockSaysSo) {
  // This word of the game block holds the request back. The state still moves on and +128 is still
  // set, so only the hand-over to the host is left out.
  BlockWord(312) = 1;
  W()->state = 30;
  W()->overlay_alpha = 194;
  Step();
  EXPECT_EQ(W()->overlay_alpha.get(), 192);  // stops at 192 exactly
  EXPECT_EQ(W()->state.get(), 40);
  EXPECT_EQ(Calls(sym::HostChannelDispatch), 0u);
  EXPECT_EQ(WordAt(sym::ModuleRequestRecord, 1), 0u);
  EXPECT_EQ(BlockWord(128).get(), 1);
  // Four rings of four sparks below the unit, slower ring by ring.
  std::vector<int32_t> speeds, angles;
  // Slots 1 and 2 hold the step's two drops.
  EXPECT_EQ(Item(1)->kind.get(), kShowpieceDrop);
  EXPECT_EQ(Item(2)->kind.get(), kShowpieceDrop);
  for (uint32_t i = 0; i < 16; ++i) {
    // The search starts after the cursor, which is 0 in a fresh work area: slots 1 and 2 went to
    // the drops, so the sixteen sparks lie in 3 to 18.
    const gp<ShowpieceItem> spark = Item(i + 3);
    ASSERT_EQ(spark->kind.get(), kShowpieceSpark);
    speeds.push_back(spark->speed);
    angles.push_back(spark->angle);
    EXPECT_EQ(spark->y.get(), W()->y.get() + 16 * kUnit);
    EXPECT_EQ(spark->level.get(), 64);
    EXPECT_EQ(spark->priority.get(), 161);
    EXPECT_EQ(spark->timer.get(), 30);
    EXPECT_LE(spark->variant.get(), 3);
  }
  // Each ring is 2 slower than the one before it, and the sparks of a ring lie a quarter turn
  // apart.
  EXPECT_EQ(speeds, (std::vector<int32_t>{48, 48, 48, 48, 46, 46, 46, 46, 44, 44, 44, 44, 42, 42, 42, 42}));
  EXPECT_EQ(angles[4], 63);
  EXPECT_EQ(angles[5], 63 + 128);
  // The following state uses this as its countdown. Since 0 still counts as a step, 48 makes it
  // last 49 steps.
  EXPECT_EQ(W()->countdown.get(), 48);
}

TEST_F(ShowpieceTest, SparkStateSpawnsFourSparksInEachOfItsFortyNineSteps) {
  W()->state = 40;
  W()->countdown = 48;
  W()->body_alpha = 20;
  // The ring's starting angle depends on the frame counter, so it is fixed before the step.
  SetWord(sym::StageFrameCounter, 3);
  Step();
  // Frame phase 3: angles 65 + 128 j at speed 42.
  for (uint32_t j = 0; j < 4; ++j) {
    EXPECT_EQ(Item(j + 1)->kind.get(), kShowpieceSpark);
    EXPECT_EQ(Item(j + 1)->angle.get(), 65 + 128 * static_cast<int32_t>(j));
    EXPECT_EQ(Item(j + 1)->speed.get(), 42);
  }
  EXPECT_EQ(W()->body_alpha.get(), 12);
  StepItems();
  Tick();
  // The step above counts as the first, with its item step and frame tick done by hand, so the
  // loop adds the remaining 48.
  int steps = 1;
  while (W()->state.get() == 40 && steps < 100) {
    Frame();
    ++steps;
  }
  EXPECT_EQ(steps, 49);
  EXPECT_EQ(W()->countdown.get(), 64);
  // 4 sparks x 49 steps is 196 draws, one for each spark's sprite.
  EXPECT_EQ(SeedSteps(), 4u * 49);  // a RandomInt(3) for every spark
  EXPECT_EQ(Calls(sym::StartListedObject), 1u);
}

TEST_F(ShowpieceTest, OverlayDropsDrawFourTimesEachEvenWithTheTableFull) {
  struct Row {
    uint32_t free_slot;
    uint32_t seed_steps;
  };
  // Two drops of four inline draws, and a RandomInt(16) for each drop
  // that got an item.
  for (const Row& row : std::vector<Row>{{128, 8}, {77, 9}}) {
    W()->state = 30;
    W()->countdown = 10;
    W()->watched = 0;
    FillTable(row.free_slot);
    SetWord(sym::RandomSeed, kSeed);
    Step();
    EXPECT_EQ(SeedSteps(), row.seed_steps);
    if (row.free_slot < 128) {
      const gp<ShowpieceItem> drop = Item(row.free_slot);
      uint32_t seed = kSeed;
      std::vector<uint32_t> r;
      // Each draw is the seed's upper half modulo n + 1. That gives a column of 0 to 10 and a row
      // of 0 to 13, both times 24 units, and a speed of 1 to 25.
      for (uint32_t n : {10u, 13u, 24u, 4u}) {
        seed = NextSeed(seed);
        r.push_back((seed >> 16) % (n + 1));
      }
      EXPECT_EQ(drop->kind.get(), kShowpieceDrop);
      EXPECT_EQ(drop->x.get(), static_cast<int32_t>(r[0]) * 24 * kUnit);
      EXPECT_EQ(drop->y.get(), static_cast<int32_t>(r[1]) * 24 * kUnit);
      EXPECT_EQ(drop->speed.get(), static_cast<int32_t>(r[2]) + 1);
      EXPECT_EQ(drop->priority.get(), 166);
      // The alpha is 47 plus a draw of 0 to 16.
      EXPECT_GE(drop->level.get(), 47);
      EXPECT_LE(drop->level.get(), 63);
    }
    // Frees the slots that FillTable marked, so the next row starts from a table without
    // leftovers.
    for (uint32_t i = 0; i < kShowpieceItemCount; ++i) Item(i)->active = 0;
  }
}

// When the spawn fails, the watched item is 0. State 15 has to treat that as an item already
// ended, or the sequence would wait forever for an emitter that does not exist.
TEST_F(ShowpieceTest, AFullTableLeavesNoWatchedItemAndTheWaitEndsAtOnce) {
  FillTable(128);
  W()->state = 10;
  Step();
  EXPECT_EQ(W()->watched.get(), 0u);
  EXPECT_EQ(W()->state.get(), 15);
  Step();
  EXPECT_EQ(W()->state.get(), 20);
}

// The first step only dims the body from 16 to 8. The second brings it to 0 and counts 2 down to
// 1, and the third reaches 0 and removes the unit. The countdown thus stands still while anything
// of the body is visible.
TEST_F(ShowpieceTest, FadeOutMustEmptyTheBodyBeforeTheLastCountdown) {
  W()->state = 50;
  W()->body_alpha = 16;
  W()->countdown = 2;
  Step();
  Step();
  EXPECT_EQ(W()->body_alpha.get(), 0);
  EXPECT_EQ(W()->countdown.get(), 1);
  Step();
  EXPECT_EQ(Calls(sym::EnlistObject), 1u);
}

// ---- The item table ----------------------------------------------------------

TEST_F(ShowpieceTest, SearchBeginsAfterTheCursorAndWraps) {
  // From 126 the next probes are 127 and then 0, so this pair crosses the end of the table.
  W()->cursor = 126;
  EXPECT_EQ(Spawned(kShowpieceStar), Item(127).address());
  EXPECT_EQ(Spawned(kShowpieceStar), Item(0).address());
  EXPECT_EQ(W()->active_count.get(), 2);

  for (uint32_t i = 0; i < kShowpieceItemCount; ++i) Item(i)->active = 0;
  FillTable(40);
  // Slot 40 lies before the cursor and is found only after passing 127 and starting again at 0.
  // The search that follows fails on every slot and comes back round to 40, so the cursor stays.
  W()->cursor = 90;
  EXPECT_EQ(Spawned(kShowpieceStar), Item(40).address());
  EXPECT_EQ(W()->active_count.get(), 128);
  EXPECT_EQ(Spawned(kShowpieceStar), 0u);
  EXPECT_EQ(W()->cursor.get(), 40);
}

TEST_F(ShowpieceTest, SpawnFillsTheItemByKind) {
  struct Row {
    int32_t kind;
    std::vector<int32_t> words;  // +20 .. +48
  };
  const std::vector<Row> rows = {
      {kShowpieceEmitter, {0, 0, 0, 0, 0, 0, 7, 0}},
      {kShowpieceCharge, {40, 9, 0, 1, 1, 1, 7, 0}},
      {kShowpieceProcession, {40, 9, 0, 1, 1, 1, 7, 0}},
      {kShowpieceStar, {40, 9, 0x1FF, 0, 0, 0, 7, 0}},
  };
  for (const Row& row : rows) {
    // The angle 512 + 40 is one turn too many and must be stored as 40. An emitter keeps only the
    // priority of 7 from these arguments, and a charge or procession drops the variant, whereas a
    // star keeps it whole as 0x1FF.
    const gp<ShowpieceItem> item(Spawned(row.kind, 3, 4, 7, 512 + 40, 9, 0x1FF));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->active.get(), 1);
    EXPECT_EQ(item->kind.get(), row.kind);
    EXPECT_EQ(item->x.get(), 3);
    EXPECT_EQ(item->y.get(), 4);
    std::vector<int32_t> words;
    for (uint32_t k = 0; k < 8; ++k) words.push_back(Peek<int32_t>(item.address() + 20 + 4 * k));
    EXPECT_EQ(words, row.words) << row.kind;
  }
  // A spark draws its sprite and takes its alpha from the variant's low byte;
  // a drop draws its alpha.
  const gp<ShowpieceItem> spark(Spawned(kShowpieceSpark, 0, 0, 7, 0, 9, 0x1FF));
  // The variant argument is not kept as the variant here: its low byte becomes the alpha, 0x1FF
  // giving 0xFF, and the sprite number is drawn from 0 to 3.
  EXPECT_EQ(spark->level.get(), 0xFF);
  EXPECT_EQ(spark->timer.get(), 30);
  EXPECT_LE(spark->variant.get(), 3);
  SetWord(sym::RandomSeed, kSeed);
  const gp<ShowpieceItem> drop(Spawned(kShowpieceDrop, 0, 0, 7, 0, 9, 2));
  EXPECT_EQ(drop->variant.get(), 2);
  EXPECT_EQ(drop->level.get(), static_cast<int32_t>((NextSeed(kSeed) >> 16) % 17) + 47);

  // A kind without a handler gets its kind word alone and is never stepped.
  const gp<ShowpieceItem> stray = Item(static_cast<uint32_t>(W()->cursor.get() + 1));
  stray->x = 55;
  ASSERT_EQ(Spawned(12, 3, 4), stray.address());
  EXPECT_EQ(stray->x.get(), 55);
  for (int i = 0; i < 5; ++i) StepItems();
  EXPECT_EQ(stray->active.get(), 1);
  EXPECT_EQ(stray->x.get(), 55);
}

TEST_F(ShowpieceTest, ItemLifetimesInSteps) {
  for (uint32_t n = 0; n < 13; ++n) SetWord(sym::ShowpieceItemDelays, 2, n);
  struct Row {
    int32_t kind;
    int32_t level;  // after the spawn
    int steps;
  };
  // The counts follow from the level's change per step. A spark at 64 losing 4 is at 0 after 16
  // steps and ends in the 17th, and 66 also needs 17. A drop losing 2 ends on reaching 0: 25 steps
  // from 50, 26 from 51. An outward spark needs 26 steps of 8 to use up 207, and a star fades out
  // in 255 / 5 = 51.
  const std::vector<Row> rows = {
      {kShowpieceSpark, 64, 17},        // a level of exactly 0 lasts one step more
      {kShowpieceSpark, 66, 17},
      {kShowpieceDrop, 50, 25},
      {kShowpieceDrop, 51, 26},
      {2, 0, 16 + 1 + 32},               // in by 8 to 127, one step, out by 4
      {kShowpieceInwardSpark, 0, 16 + 1 + 32},
      {kShowpieceOutwardSpark, 0, 26},   // from 207 down by 8
      {kShowpieceStar, 0, 32 + 1 + 51},  // in by 8, the go flag, out by 5
      {kShowpieceEmitter, 0, 1 + 33 + 33 + 33 + 37 + 97},
      {kShowpieceCharge, 1, 25 + 9 + 37 + 1},
      {kShowpieceProcession, 1, 1 + 12 * 3 + 41 + 33},
  };
  for (const Row& row : rows) {
    for (uint32_t i = 0; i < kShowpieceItemCount; ++i) Item(i)->active = 0;
    W()->active_count = 0;
    // A star holds its place until the flag is set, so without it the star's row would run into
    // the limit of 1000 steps.
    W()->go = row.kind == kShowpieceStar ? 1 : 0;
    const gp<ShowpieceItem> item(Spawned(row.kind));
    ASSERT_TRUE(item);
    // Set after the spawn, because the spawn gives some kinds a level of their own, partly by a
    // random draw.
    item->level = row.level;
    int steps = 0;
    while (item->active.get() == 1 && steps < 1000) {
      StepItems();
      ++steps;
    }
    EXPECT_EQ(steps, row.steps) << row.kind << " " << row.level;
    EXPECT_EQ(item->active.get(), 0);
  }
}

TEST_F(ShowpieceTest, UnitRidersMoveWithTheUnitAndTheLayerSparksWithTheLayer) {
  W()->speed = 6;
  W()->heading = 128;  // along +x
  layer_scroll_ = 3;
  const gp<ShowpieceItem> part(Spawned(2, 0, 0, 7, 0, 16, 0));
  const gp<ShowpieceItem> spark(Spawned(kShowpieceSpark, 0, 0, 7, 0, 2, 100));
  const gp<ShowpieceItem> drop(Spawned(kShowpieceDrop, 0, 0, 7, 0, 2, 0));
  StepItems();
  // The part takes over the unit's step of 6 along x plus the layer's scroll of 3. Its own speed
  // of 16 does not show while it fades in, as the unchanged y proves.
  EXPECT_EQ(part->x.get(), 6 * 0x10000 + 3);
  EXPECT_EQ(part->y.get(), 0);
  EXPECT_EQ(spark->x.get(), 3);
  EXPECT_EQ(spark->y.get(), 2 * 0x10000);
  // A drop follows neither the unit nor the layer and moves by its own speed alone. That is why
  // only two scroll calls are counted for three items.
  EXPECT_EQ(drop->x.get(), 0);
  EXPECT_EQ(drop->y.get(), 2 * 0x10000);
  for (const auto& call : CallsOf(sym::GetLayerScroll)) EXPECT_EQ(call.r[0], 1u);
  EXPECT_EQ(Calls(sym::GetLayerScroll), 2u);

  // Leaving, off the axes (angle 40): a part moves out by 8, an inward
  // spark back by 12, an outward spark out by 36, the unit standing still.
  W()->speed = 0;
  layer_scroll_ = 0;
  struct Leaving {
    int32_t kind, sub_state, step;
  };
  const GuestContext c = Guest();
  for (const Leaving& l : {Leaving{2, 20, 8}, Leaving{kShowpieceInwardSpark, 20, -12},
                           Leaving{kShowpieceOutwardSpark, 20, 36}}) {
    SCOPED_TRACE(l.kind);
    const gp<ShowpieceItem> item(Spawned(l.kind, 0, 0, 7, 40, 0, 0));
    item->sub_state = l.sub_state;
    // High enough that the fade of one step does not end the item before its movement can be
    // checked.
    item->level = 100;
    StepItems();
    EXPECT_EQ(item->x.get(), l.step * Sine(c, 40));
    // 168 is 40 + 128, the sine a quarter turn on, and so the cosine of the item's angle.
    EXPECT_EQ(item->y.get(), l.step * Sine(c, 168));
  }
}

TEST_F(ShowpieceTest, UpdateStepsTheUnitMovesItThenStepsItsItems) {
  // Keeps homing from replacing the speed of 9 that the expected x is built on.
  W()->homing_stopped = 1;
  W()->speed = 9;
  W()->heading = 128;  // along +x
  W()->drift_speed = 6;
  W()->drift_heading = 0;  // along +y; the step takes it down to 4 first
  W()->layer = 5;
  layer_scroll_ = 3;
  const int32_t x = W()->x, y = W()->y;
  const gp<ShowpieceItem> spark(Spawned(kShowpieceSpark, 0, 0, 7, 0, 2, 100));

  // Paused, nothing moves and nothing steps.
  SetWord(sym::ModulePauseWord, 1);
  Call(sym::UpdateShowpieceUnit, object_);
  EXPECT_EQ(W()->x.get(), x);
  EXPECT_EQ(W()->drift_speed.get(), 6);
  EXPECT_EQ(spark->y.get(), 0);
  EXPECT_EQ(Calls(sym::GetLayerScroll), 0u);

  SetWord(sym::ModulePauseWord, 0);
  Call(sym::UpdateShowpieceUnit, object_);
  EXPECT_EQ(W()->drift_speed.get(), 4);
  // The unit moves after its step, so the drift counts with the lowered speed of 4. Moving first
  // would give 6 x 0x10000 in y. The x takes the layer's scroll of 3 as well as 9 x 0x10000 along
  // the heading.
  EXPECT_EQ(W()->x.get(), x + 3 + 9 * 0x10000);
  EXPECT_EQ(W()->y.get(), y + 4 * 0x10000);
  ASSERT_FALSE(CallsOf(sym::GetLayerScroll).empty());
  // The first scroll call is for the unit, with its own layer 5. This shows that the unit is moved
  // before its items are stepped, since the spark asks about the scroll too.
  EXPECT_EQ(CallsOf(sym::GetLayerScroll).front().r[0], 5u);
  EXPECT_EQ(spark->y.get(), 2 * 0x10000);
}

TEST_F(ShowpieceTest, EmitterPlacesFourPartsWithDropRingsAndACharge) {
  W()->x = 100 * kUnit;
  W()->y = 50 * kUnit;
  const gp<ShowpieceItem> emitter(Spawned(kShowpieceEmitter, 0, 0, 163));
  std::vector<std::vector<int32_t>> parts;  // kind, x, y, angle, variant
  std::vector<int32_t> ring_variants;
  int32_t charges = 0;
  // The emitter lives 234 steps, so 240 is enough to see its end and still bounds the loop.
  for (int step = 0; step < 240 && emitter->active.get() == 1; ++step) {
    // Only the emitter runs: everything it spawns is set aside at once.
    StepItems();
    for (uint32_t i = 0; i < kShowpieceItemCount; ++i) {
      const gp<ShowpieceItem> item = Item(i);
      if (item.address() == emitter.address() || item->active.get() != 1) continue;
      const int32_t kind = item->kind;
      if (kind >= 2 && kind <= 5) {
        parts.push_back({kind, (item->x - W()->x) / kUnit, (item->y - W()->y) / kUnit, item->angle, item->variant});
        EXPECT_EQ(item->speed.get(), 16);
        EXPECT_EQ(item->priority.get(), 163);
      } else if (kind == kShowpieceDrop) {
        // A variant is noted only when it differs from the last one, so a ring of many drops with
        // the same variant leaves a single entry.
        if (ring_variants.empty() || ring_variants.back() != item->variant.get()) {
          ring_variants.push_back(item->variant);
        }
        EXPECT_EQ(item->priority.get(), 162);
        EXPECT_EQ(item->speed.get(), 24);
      } else if (kind == kShowpieceCharge) {
        ++charges;
        EXPECT_EQ(item->reload.get(), 1);
        EXPECT_EQ(item->priority.get(), 163);
      }
      item->active = 0;
      // The item was switched off by hand, so the unit's count has to be lowered by hand too or
      // the table would seem to fill up.
      W()->active_count = W()->active_count.get() - 1;
    }
  }
  // Each part starts 48 units from the unit and its angle points away from it: 0 is +y, 256 is -y,
  // 384 is -x and 128 is +x.
  EXPECT_EQ(parts, (std::vector<std::vector<int32_t>>{
                       {2, 0, 48, 0, 0}, {3, 0, -48, 256, 1}, {4, -48, 0, 384, 2}, {5, 48, 0, 128, 3}}));
  EXPECT_EQ(ring_variants, (std::vector<int32_t>{3, 4, 5, 6}));
  EXPECT_EQ(charges, 1);
}

TEST_F(ShowpieceTest, ChargeQuickensItsTurnAndBurstsWithThreeDrawsAParticle) {
  // With no effect entry granted, the burst must still make all its calls and all its draws, so
  // the seed moves on by the same amount as with a free ring.
  effect_ring_full_ = true;
  const gp<ShowpieceItem> charge(Spawned(kShowpieceCharge, 0, 0, 150, 0, 16, 0));
  // The turn per step grows by one every second step and stops at 16.
  std::vector<int32_t> turns;
  for (int i = 0; i < 25; ++i) {
    const int32_t before = charge->variant;
    StepItems();
    // A charge keeps its rotation in `variant`. The mask gives the right difference even when the
    // angle passes 511 and starts again at 0.
    turns.push_back((charge->variant - before) & 511);
  }
  EXPECT_EQ(turns[0], 1);
  EXPECT_EQ(turns[1], 1);
  EXPECT_EQ(turns[2], 2);
  EXPECT_EQ(turns[3], 2);
  // Two steps per value give 1 + 24 / 2 = 13 for the 25th step, the one that ends this phase.
  EXPECT_EQ(turns[24], 13);
  EXPECT_EQ(charge->sub_state.get(), 10);
  charge->level = 16;
  charge->counter = -1;
  // Through sub-state 10 to the burst.
  while (charge->sub_state.get() != 30) StepItems();
  EXPECT_EQ(effects_.size(), 64u);
  for (const EffectCall& e : effects_) {
    EXPECT_EQ(e.kind, 11u);
    EXPECT_EQ(e.layer, 151u);
    EXPECT_EQ(e.speed, 8u);
    EXPECT_EQ(e.block.kind.get(), 11u);
    EXPECT_EQ(e.block.extra.get(), 8u);
    EXPECT_EQ(e.block.number.get(), 151u);
    // The direction is handed over twice, as an argument and in the shared block, and both have to
    // agree for every particle.
    EXPECT_EQ(e.block.value.get(), e.direction);
  }
  // The burst's seed steps: three a particle, with the ring full.
  effects_.clear();
  // Puts the charge back into the burst with nothing left to wait for, after the seed count has
  // been made measurable: 64 particles x 3 draws is 192.
  charge->sub_state = 20;
  charge->timer = 0;
  SetWord(sym::RandomSeed, kSeed);
  StepItems();
  EXPECT_EQ(effects_.size(), 64u);
  EXPECT_EQ(SeedSteps(), 192u);
}

TEST_F(ShowpieceTest, ChargeDrawsSparksInFrom768AndThrowsThemOutFrom128TurningBack32APass) {
  W()->x = 100 * kUnit;
  W()->y = 50 * kUnit;
  // The charge takes the last slot, so its sparks (from slot 0 on) are not
  // stepped in the step that places them.
  W()->cursor = 126;
  const gp<ShowpieceItem> charge(Spawned(kShowpieceCharge, 0, 0, 150, 0, 16, 0));
  ASSERT_EQ(charge.address(), Item(127).address());
  struct Placed {
    int32_t kind, angle, dx, dy, speed, variant;  // dx, dy from the unit
  };
  // Collects what the charge placed in slots 0 to 126 and frees those slots, so the next call sees
  // only new sparks. The charge in slot 127 is left out of the loop.
  auto sparks = [&] {
    std::vector<Placed> placed;
    for (uint32_t i = 0; i < 127; ++i) {
      const gp<ShowpieceItem> item = Item(i);
      if (item->active.get() != 1) continue;
      placed.push_back({item->kind, item->angle, item->x - W()->x, item->y - W()->y, item->speed, item->variant});
      item->active = 0;
      W()->active_count = W()->active_count.get() - 1;
    }
    return placed;
  };
  auto expect = [](const std::vector<Placed>& got, const std::vector<Placed>& want) {
    // Returns from the lambda when the sizes differ, so the loop does not read past the shorter
    // list; the test itself goes on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t n = 0; n < want.size(); ++n) {
      EXPECT_EQ(got[n].kind, want[n].kind) << n;
      EXPECT_EQ(got[n].angle, want[n].angle) << n;
      EXPECT_EQ(got[n].dx, want[n].dx) << n;
      EXPECT_EQ(got[n].dy, want[n].dy) << n;
      EXPECT_EQ(got[n].speed, want[n].speed) << n;
      EXPECT_EQ(got[n].variant, want[n].variant) << n;
    }
  };
  // Sines of the angles used (16.16): 32 and its quarter turns, 0, -32, -64.
  constexpr int32_t s32 = 25080, c32 = 60547, s64 = 46341, one = 0x10000;

  // Inward: four sparks a quarter turn apart, 768 out, from the rotation angle.
  charge->variant = 32;
  StepItems();
  // Spark j has the angle 32 + 128 j, with dx from its sine and dy from its cosine. For 160 the
  // sine is the cosine of 32, and the cosine is the negated sine of 32.
  expect(sparks(), {{7, 32, 768 * s32, 768 * c32, 24, 0},
                    {7, 160, 768 * c32, -768 * s32, 24, 1},
                    {7, 288, -768 * s32, -768 * c32, 24, 2},
                    {7, 416, -768 * c32, 768 * s32, 24, 3}});

  // Outward: four passes of four, 128 out, each pass 32 further back.
  charge->sub_state = 30;
  charge->timer = 0;
  charge->variant = 32;
  StepItems();
  expect(sparks(), {{8, 32, 128 * s32, 128 * c32, 32, 0},
                    {8, 160, 128 * c32, -128 * s32, 32, 1},
                    {8, 288, -128 * s32, -128 * c32, 32, 2},
                    {8, 416, -128 * c32, 128 * s32, 32, 3},
                    {8, 0, 0, 128 * one, 32, 0},
                    {8, 128, 128 * one, 0, 32, 1},
                    {8, 256, 0, -128 * one, 32, 2},
                    {8, 384, -128 * one, 0, 32, 3},
                    {8, 480, -128 * s32, 128 * c32, 32, 0},
                    {8, 96, 128 * c32, 128 * s32, 32, 1},
                    {8, 224, 128 * s32, -128 * c32, 32, 2},
                    {8, 352, -128 * c32, -128 * s32, 32, 3},
                    {8, 448, -128 * s64, 128 * s64, 32, 0},
                    {8, 64, 128 * s64, 128 * s64, 32, 1},
                    {8, 192, 128 * s64, -128 * s64, 32, 2},
                    {8, 320, -128 * s64, -128 * s64, 32, 3}});
  // The passes begin at 32, 0, 480 and 448. Turning back after the last one as well leaves 448 -
  // 32 = 416.
  EXPECT_EQ(charge->variant.get(), 416);
  EXPECT_EQ(charge->active.get(), 0);
}

TEST_F(ShowpieceTest, ProcessionUsesEachDelayAfterItsStarAndSetsTheGoFlag) {
  // The 99 comes first because the delay at index 0 must not be used. Star n follows the one
  // before it after delays[n] + 1 steps, so the stars come in steps 1, 3, 6, 10 and so on up to
  // 91.
  const std::vector<int32_t> delays = {99, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  for (uint32_t n = 0; n < 13; ++n) {
    SetWord(sym::ShowpieceItemDelays, static_cast<uint32_t>(delays[n]), n);
    SetWord(sym::ShowpieceItemPositions, n, 2 * n);
    // The y values run from -1 to -13, unlike any x, so a swapped pair shows.
    SetWord(sym::ShowpieceItemPositions, static_cast<uint32_t>(-1 - static_cast<int32_t>(n)), 2 * n + 1);
  }
  const gp<ShowpieceItem> procession(Spawned(kShowpieceProcession, 0, 0, 166));
  std::vector<int> star_steps;
  std::vector<int32_t> star_y;
  int go_step = 0;
  for (int step = 1; step < 400 && procession->active.get() == 1; ++step) {
    StepItems();
    for (uint32_t i = 0; i < kShowpieceItemCount; ++i) {
      const gp<ShowpieceItem> item = Item(i);
      if (item->active.get() == 1 && item->kind.get() == kShowpieceStar) {
        star_steps.push_back(step);
        star_y.push_back(item->y);
        EXPECT_EQ(item->x.get(), item->variant.get() * kUnit);
        // Stars are taken away as soon as they are noted, which keeps each one from being counted
        // again in the next step.
        item->active = 0;
        W()->active_count = W()->active_count.get() - 1;
      }
    }
    if (go_step == 0 && W()->go.get() == 1) go_step = step;
  }
  std::vector<int> expected = {1};
  for (uint32_t n = 1; n < 13; ++n) expected.push_back(expected.back() + delays[n] + 1);
  EXPECT_EQ(star_steps, expected);
  EXPECT_EQ(star_y.back(), -13 * kUnit);
  // The flag goes up 41 steps after the last star: 91 + 41 = 132.
  EXPECT_EQ(go_step, expected.back() + 41);
}

TEST_F(ShowpieceTest, FlyingStarsLeaveTrailsOnlyOnEveryEighthFrame) {
  W()->go = 1;
  const gp<ShowpieceItem> star(Spawned(kShowpieceStar, 10 * kUnit, 20 * kUnit, 100));
  star->sub_state = 10;
  // At 5 less per step, 255 lasts 51 steps, well past the 16 flying frames looked at here.
  star->level = 255;
  SetWord(sym::StageFrameCounter, 5);
  StepItems();  // takes off
  ASSERT_EQ(star->sub_state.get(), 20);
  EXPECT_GE(star->angle.get(), 248);
  EXPECT_LE(star->speed.get(), 16);
  for (uint32_t frame = 6; frame < 22; ++frame) {
    SetWord(sym::StageFrameCounter, frame);
    StepItems();
  }
  // A trail appears when the frame counter is a multiple of 8. The range 6 to 21 holds two of
  // these, and the take-off in frame 5 adds none.
  ASSERT_EQ(effects_.size(), 2u);  // frames 8 and 16
  for (const EffectCall& e : effects_) {
    EXPECT_EQ(e.kind, 13u);
    EXPECT_EQ(e.layer, 105u);
    EXPECT_EQ(e.speed, 0u);
    EXPECT_EQ(e.block.kind.get(), 13u);
    EXPECT_EQ(e.block.extra.get(), 0u);
    EXPECT_EQ(e.block.number.get(), 105u);
  }
}

// ---- Drawing -----------------------------------------------------------------

TEST_F(ShowpieceTest, BodyIsDrawnWithItsAfterimagesAndEveryEntryRecoloured) {
  for (uint32_t f = 0; f < 16; ++f) {
    // Two signed bytes per body frame. The first differs from frame to frame, so taking another
    // frame's pair would move the expected x.
    Poke<int8_t>(Addr(sym::ShowpieceAfterimageOffsets) + 2 * f, static_cast<int8_t>(f));
    Poke<int8_t>(Addr(sym::ShowpieceAfterimageOffsets) + 2 * f + 1, static_cast<int8_t>(-1));
  }
  W()->frame = 5;
  W()->fade_a = 255;
  // Only the low byte may reach the header: 0x1F0 must come out as the alpha 0xF0.
  W()->fade_b = 0x1F0;
  W()->body_alpha = 200;
  W()->grey = 0x40;
  // A tenth of the bob, 100, is what the expected y below contains.
  W()->bob = 100 * 10;
  W()->frame_count = 16;  // n = 0 first
  // One turn too many again: the axis counts as 128, so the afterimages spread along x alone.
  W()->axis = 512 + 128;
  Call(sym::DrawShowpieceUnit, object_);
  // Eight pairs of afterimages for n = 0, 2 and so on to 14, then the body and one more copy of it
  // over the top.
  ASSERT_EQ(drawn_.size(), 18u);
  EXPECT_EQ(Recoloured(), 18u);
  const int32_t x = W()->x + 3 * kUnit, y = W()->y + 100 + 11 * kUnit;
  for (const DrawnSprite& s : drawn_) {
    EXPECT_EQ(s.id, 39306u);
    EXPECT_EQ(s.priority, 130u + 4);
  }
  // The nearest pair (n = 0) on the body at full factor 111, the last
  // (n = 14) at 255 x 7 / 255.
  EXPECT_EQ(drawn_[0].x, x);
  EXPECT_EQ(drawn_[0].y, y);
  EXPECT_EQ(Header(drawn_[0]), 0x11000000u | 0x02210000u | 111u << 8);
  EXPECT_EQ(Colour(drawn_[0]), 0x404040u);
  EXPECT_EQ(drawn_[14].x, x - 48 * 14 * 0x10000);
  EXPECT_EQ(drawn_[15].x, x + 48 * 14 * 0x10000);
  EXPECT_EQ(Header(drawn_[15]), 0x11000000u | 0x02210000u | 7u << 8);
  EXPECT_EQ(Header(drawn_[16]), 0x11000000u | 0x02230000u | 200u << 8);
  EXPECT_EQ(Colour(drawn_[16]), 0x404040u);
  EXPECT_EQ(Header(drawn_[17]), 0x11000000u | 0x02210000u | 0xF0u << 8);
  EXPECT_EQ(Colour(drawn_[17]), 0u);

  // The overlay: the body at priority 163 and 80 tiles placed by their
  // corners; every tile counted.
  drawn_.clear();
  W()->overlay = 1;
  W()->overlay_alpha = 255;
  Call(sym::DrawShowpieceUnit, object_);
  ASSERT_EQ(drawn_.size(), 98u);
  // The tally is not reset between the two draws, so the second draw's 98 come on top of the first
  // 18.
  EXPECT_EQ(Recoloured(), 18u + 98u);
  EXPECT_EQ(drawn_[0].priority, 163u);
  // Tile 9 at (32, 32) means lines of eight tiles, each 32 units apart: it is the second tile of
  // the second line.
  const DrawnSprite& tile = drawn_[18 + 9];
  EXPECT_EQ(tile.id, 368u);
  EXPECT_EQ(tile.priority, 162u);
  EXPECT_EQ(tile.x, 32 * kUnit);
  EXPECT_EQ(tile.y, 32 * kUnit);
  // The corner words must come from the position the sprite routine left in the entry, hence the
  // recorder's shifts of 0x50000 and 0x60000 in the expected values.
  EXPECT_EQ(Peek<int32_t>(tile.entry + 4), 32 * kUnit - 0x50000);
  EXPECT_EQ(Peek<int32_t>(tile.entry + 8), 32 * kUnit - 0x60000);
  EXPECT_EQ(Header(tile), 0x11000000u | 0x02230000u | 0xFFu << 8);
}

TEST_F(ShowpieceTest, OverlayColourDeepensWithItsAlpha) {
  struct Row {
    int32_t alpha;
    uint32_t colour;
  };
  W()->overlay = 1;
  // From 192 to 255 the red part runs evenly from 0x20 to 0x80: for 223 it is 32 + 31 x 96 / 63,
  // rounded down to 79, which is 0x4F. At 191, just below that range, it is 0xFF.
  for (const Row& row : std::vector<Row>{{192, 0x200808}, {255, 0x800808}, {223, 0x4F0808}, {191, 0xFF0808}}) {
    drawn_.clear();
    W()->overlay_alpha = row.alpha;
    Call(sym::DrawShowpieceUnit, object_);
    ASSERT_EQ(drawn_.size(), 98u);
    EXPECT_EQ(Colour(drawn_[50]), row.colour) << row.alpha;
  }
}

TEST_F(ShowpieceTest, RejectedSpritesAreLeftAloneAndNotCounted) {
  reject_every_ = 3;
  W()->overlay = 1;
  W()->overlay_alpha = 200;
  Call(sym::DrawShowpieceUnit, object_);
  ASSERT_EQ(drawn_.size(), 98u);
  // Of 98 attempts the 3rd, 6th and so on up to the 96th fail, 32 in all. A refused sprite has no
  // entry to write to and must not be tallied.
  EXPECT_EQ(Recoloured(), 98u - 32u);
}

TEST_F(ShowpieceTest, ItemsDrawTheirSpritesByKind) {
  struct Sprite {
    uint32_t id;
    uint32_t header;  // the bits ORed in
    uint32_t colour;
    uint32_t priority;
  };
  struct Row {
    int32_t kind;
    std::vector<Sprite> sprites;  // without the trail pairs
    size_t trails;                // trail sprites before the main one
  };
  // Frame counter 9: glow phase 1, core phase 3; level 100, variant 2,
  // priority 150.
  const uint32_t blend = 0x02210000;
  const std::vector<Row> rows = {
      {kShowpieceSpark, {{39303, blend | 100 << 8, 0, 150}}, 0},
      {kShowpieceDrop, {{39335, blend | 100 << 8, 0, 150}}, 0},
      {3,
       {{45414, blend | 50 << 8, 0xFF1010, 150},
        {45406, 0x02070000 | 255 << 8, 0x646464, 150},
        {39338, blend | 100 << 8, 0, 150}},
       8},
      {kShowpieceInwardSpark,
       {{45410, blend | 50 << 8, 0xFF1010, 150},
        {45402, 0x02070000 | 255 << 8, 0x646464, 150},
        {39338, blend | 100 << 8, 0, 150},
        {45390, blend | 50 << 8, 0xFFFFFF, 150}},
       8},
      {kShowpieceOutwardSpark, {{39338, blend | 50 << 8, 0, 150}, {45405, blend | 100 << 8, 0xFFFFFF, 150}}, 8},
      {kShowpieceStar,
       {{45406, blend | 50 << 8, 0xFF1010, 149},
        {45398, 0x02070000 | 255 << 8, 0x646464, 149},
        {39335, blend | 100 << 8, 0, 150}},
       8},
      {kShowpieceEmitter, {}, 0},
      {kShowpieceCharge, {}, 0},
      {kShowpieceProcession, {}, 0},
  };
  SetWord(sym::StageFrameCounter, 9);
  for (const Row& row : rows) {
    for (uint32_t i = 0; i < kShowpieceItemCount; ++i) Item(i)->active = 0;
    // The items are set up without the spawn, so the count that the draw looks at has to be set by
    // hand.
    W()->active_count = 1;
    const gp<ShowpieceItem> item = Item(0);
    item->active = 1;
    item->kind = row.kind;
    item->variant = 2;
    item->level = 100;
    item->priority = 150;
    item->speed = 16;
    item->x = 50 * kUnit;
    item->y = 60 * kUnit;
    drawn_.clear();
    Call(sym::DrawShowpieceItems, object_);
    ASSERT_EQ(drawn_.size(), row.sprites.size() + row.trails) << row.kind;
    size_t k = 0;
    for (size_t d = 0; d < drawn_.size(); ++d) {
      const DrawnSprite& s = drawn_[d];
      // The eight trail sprites come after the first two sprites of an item, or right at the start
      // for an outward spark. Only their priority is checked here; the next test covers their
      // places and alphas.
      const bool trail = row.trails != 0 && d >= (row.kind == kShowpieceOutwardSpark ? 0u : 2u) &&
                         d < (row.kind == kShowpieceOutwardSpark ? 8u : 10u);
      if (trail) {
        EXPECT_EQ(s.priority, 150u);
        continue;
      }
      // k moves on only for sprites outside the trail, so it stays in step with the row's list.
      const Sprite& want = row.sprites[k++];
      EXPECT_EQ(s.id, want.id) << row.kind << " " << d;
      EXPECT_EQ(Header(s), 0x11000000u | want.header) << row.kind << " " << d;
      EXPECT_EQ(Colour(s), want.colour) << row.kind << " " << d;
      EXPECT_EQ(s.priority, want.priority) << row.kind << " " << d;
      EXPECT_EQ(s.x, 50 * kUnit);
      EXPECT_EQ(s.y, 60 * kUnit);
    }
  }
  // No active items: nothing at all.
  drawn_.clear();
  // The item in slot 0 is still active. That nothing is drawn shows that the count decides before
  // any slot is looked at.
  W()->active_count = 0;
  Call(sym::DrawShowpieceItems, object_);
  EXPECT_TRUE(drawn_.empty());
}

TEST_F(ShowpieceTest, TrailPairsFadeWithDistanceTheNearOneAtHalfTheOffset) {
  W()->active_count = 1;
  const gp<ShowpieceItem> item = Item(0);
  item->active = 1;
  item->kind = kShowpieceOutwardSpark;
  item->angle = 128;  // along +x: sine 1.0
  item->speed = 16;
  item->level = 255;
  item->priority = 150;
  // The lowest bit of the frame counter chooses between even and odd distances, so the trail
  // alternates from frame to frame.
  SetWord(sym::StageFrameCounter, 1);  // n = 1, 3, 5, 7
  Call(sym::DrawShowpieceItems, object_);
  ASSERT_EQ(drawn_.size(), 10u);
  for (uint32_t i = 0; i < 4; ++i) {
    const int32_t n = 1 + 2 * static_cast<int32_t>(i);
    // Speed 16 x 4096 is exactly 65536, so d is -16 n. For n = 1 the near sprite lies 8 x 0x10000
    // behind the item and its partner 16 x 0x10000 on the other side.
    const int32_t d = 16 * ((-n * 16 * 4096) / 65536);
    // The alpha falls with distance: 14 x 143 / 15 is 133 for n = 1, and 8 x 143 / 15 is 76 for n
    // = 7, both rounded down.
    const uint32_t alpha = static_cast<uint32_t>(255 * ((15 - n) * 143 / 15) / 255);
    EXPECT_EQ(drawn_[2 * i].x, 0x10000 * d / 2);
    EXPECT_EQ(drawn_[2 * i + 1].x, -0x10000 * d);
    EXPECT_EQ(drawn_[2 * i].y, 0);
    EXPECT_EQ(Header(drawn_[2 * i]), 0x11000000u | 0x02210000u | alpha << 8);
    EXPECT_EQ(Header(drawn_[2 * i + 1]), 0x11000000u | 0x02210000u | alpha << 8);
  }
}

// ---- A row per library -------------------------------------------------------

class ShowpieceLibraryTest : public ShowpieceTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // Hands the row's build to the fixture, whose SetUp then runs that library's own set-up before
  // the test body begins.
  ShowpieceLibraryTest() : ShowpieceTest(*GetParam()) {}
};

TEST_P(ShowpieceLibraryTest, TheThirdCharactersLibrariesRunTheShowpieceInTheFloatingBodysPlace) {
  const bool ambrel = std::string(GetParam()->library).find("ambrel") != std::string::npos;
  // The floating body's set-up gives the showpiece's work area there, the
  // body's own elsewhere.
  EXPECT_EQ(Peek<uint32_t>(object_ + 2316), ambrel ? kShowpieceWorkSize : 7832u);
  // The item routines exist only where the showpiece does, so their lookup must answer null in the
  // other libraries. The Type1a9 routines and the forget handler have to be found in all of them.
  EXPECT_EQ(ThisImage().RoutineOf(sym::StepShowpieceItems) != nullptr, ambrel);
  EXPECT_EQ(ThisImage().RoutineOf(sym::SpawnShowpieceItem) != nullptr, ambrel);
  EXPECT_EQ(ThisImage().RoutineOf(sym::DrawShowpieceItems) != nullptr, ambrel);
  EXPECT_NE(ThisImage().RoutineOf(sym::Type1a9Update), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::Type1a9Step), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::Type1a9Draw), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::ForgetShowpieceUnit), nullptr);

  // The step: the showpiece's state 0 moves to 1 with 91 to count; the
  // body's keeps its own words (its state 1 with the countdown at +44 too,
  // but its fade word at +72 rises by 4 and its +68 stays).
  SetWord(sym::StageFrameCounter, 1);
  Step();
  // The showpiece's work area layout applies only in the first branch. The other unit's words are
  // read by plain offsets, because W() would put the wrong names on them.
  if (ambrel) {
    EXPECT_EQ(W()->state.get(), 1);
    EXPECT_EQ(W()->fade_b.get(), 1);
    EXPECT_EQ(W()->fade_a.get(), 24);
  } else {
    EXPECT_EQ(Peek<int32_t>(work_ + 72), 24);
    EXPECT_EQ(Peek<int32_t>(work_ + 64), 7);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, ShowpieceLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
