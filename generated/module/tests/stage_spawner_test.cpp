/*
 * Drives the stage spawner, which works through a table of timed commands, and checks what it
 * leaves in the stage control block, the flow record and the log of recorded calls. A test writes
 * commands to guest memory with Table, which also points a layer's cursor at them; Run then calls
 * the spawner for a given time. Commands that call out to neighbouring routines end in recording
 * doubles, and CallsAt picks their calls out of the log. Loop state, layer words and the log carry
 * over from one Run to the next, so a loop over cases has to reset what its checks rely on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "generated/module/stage/stage_control.h"
#include "generated/module/input/play_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// The sine of a quarter turn in the table the fixture writes, so a speed of 3 straight along an
// axis gives a step of 3 * 4,096 = 12,288.
constexpr int32_t kSineOne = 0x1000;
constexpr int32_t kEndOfTable = -1;

// Table copies this field by field into guest memory, so its layout need not match
// StageTableEntry. Arguments left out of an initialiser are 0, which makes {0, 13} a full command.
struct StageCommand {
  int32_t time, opcode;
  uint32_t a1 = 0, a2 = 0, a3 = 0;
};

// The stage control block with its flow record, a sine table of scale
// 4,096, a table for each layer, and recording doubles at the neighbours
// the commands call.
class StageTest : public ModuleTest {
 protected:
  explicit StageTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    // 512 entries make a full turn: index 128 holds 4,096 and index 384 holds -4,096. Rounding
    // matters, because a plain cast would cut a value such as 4,095.7 down to 4,095.
    for (uint32_t i = 0; i < 512; ++i) {
      const double s = std::sin(2 * std::numbers::pi * i / 512);
      SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(s * kSineOne))), i);
    }
    // A word tells its own index, so a pair read back names the words it came from: selecting pair
    // 2 must give 0x104 and 0x105, from words 4 and 5.
    for (uint32_t i = 0; i < 16; ++i) SetWord(sym::StagePairTable, 0x100 + i, i);
    for (CodeSymbol symbol : {sym::StartListedObject, sym::LoadStageTable, sym::ReleaseStageGroup,
                              sym::PostHostRequest, sym::HostSoundCue}) {
      RegisterRoutine(ThisImage(), symbol);
    }
    flow_ = gp<StageFlowRecord>(Alloc(sizeof(StageFlowRecord)));
    control().flow = flow_.address();
    // Two is fewer than the four layers set up below, which lets the hold-time test show that
    // index -1 reaches layers 2 and 3 as well.
    control().layer_count = 2;
    for (uint32_t k = 0; k < kStageLayers; ++k) {
      StageLayer& layer = control().layers[k];
      layer.index = k;
      layer.control = Addr(sym::StageControlBlock);
      layer.colours[0] = 0x00808080;
      layer.colours[1] = 0x00808080;
    }
  }

  StageControlBlock& control() { return *gp<StageControlBlock>(Addr(sym::StageControlBlock)); }
  StageLayer& layer(uint32_t k = 0) { return control().layers[k]; }
  // The guest address of the same bytes that layer(k) refers to, for passing to guest routines. It
  // relies on the host struct having the guest's offsets and size.
  uint32_t LayerAddress(uint32_t k = 0) {
    return Addr(sym::StageControlBlock) + static_cast<uint32_t>(offsetof(StageControlBlock, layers)) +
           k * static_cast<uint32_t>(sizeof(StageLayer));
  }
  // Gives layer k a table of the commands, ended by the end marker.
  void Table(const std::vector<StageCommand>& commands, uint32_t k = 0) {
    const uint32_t table = Alloc(static_cast<uint32_t>((commands.size() + 1) * sizeof(StageTableEntry)));
    gp<StageTableEntry> e(table);
    for (const StageCommand& command : commands) {
      e->time = command.time;
      e->opcode = command.opcode;
      e->a1 = command.a1;
      e->a2 = command.a2;
      e->a3 = command.a3;
      e = gp<StageTableEntry>(e.address() + sizeof(StageTableEntry));
    }
    e->opcode = kEndOfTable;
    // The cursor restarts at entry 0, but loop_time and loop_counter stay as they were, so a test
    // that loads a second table with a loop command must reset them itself.
    layer(k).cursor.table = table;
    layer(k).cursor.index = 0;
  }
  // Runs layer k's table at a time, with the layer's own number or
  // another as the layer index.
  void Run(int32_t time, uint32_t k = 0) { RunAs(static_cast<int32_t>(k), time, k); }
  // The index passed and the layer whose memory is used are separate, so index -1 can go together
  // with layer 0's table. The time is also stored in last_time, which is part of the control block
  // and so counts in a comparison of its bytes.
  void RunAs(int32_t index, int32_t time, uint32_t k = 0) {
    layer(k).last_time = time;
    Call(sym::StageSpawner, index, time, LayerAddress(k), LayerAddress(k) + 196);
  }
  // Returns copies in call order, so a result stays usable after ClearCalls.
  std::vector<xrt::testkit::RecordedCall> CallsAt(CodeSymbol symbol) {
    std::vector<xrt::testkit::RecordedCall> out;
    for (const auto& call : calls()) {
      if (call.address == Addr(symbol)) out.push_back(call);
    }
    return out;
  }

  // The flow record as the game block the stage update reads.
  GameBlock Flow() const { return GameBlock(flow_.address()); }

  gp<StageFlowRecord> flow_;
};

// An exact-time command and how to see that it acted.
struct ExactCommand {
  const char* name;
  StageCommand command;
  // Picks the expected column of the times table: unsigned_acts when true, signed_acts when false.
  // The two differ in the negative-time row alone.
  bool by_unsigned_time;
  std::function<bool()> acted;
};

class StageTimeTest : public StageTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  StageTimeTest() : StageTest(*GetParam()) {}
};

TEST_P(StageTimeTest, ExactTimeCommandsActOnlyAtTheirTimeBySignedOrUnsignedCompare) {
  const ExactCommand commands[] = {
      {"set position", {0, 8, 12, 34}, false,
       [this] { return layer().x.get() == 12 << 16 && layer().y.get() == 34 << 16; }},
      {"set pair", {0, 9, 1, 5, 6}, false,
       [this] { return layer(1).pair[0].get() == 5 << 16 && layer(1).pair[1].get() == 6 << 16; }},
      {"place layer", {0, 10, 2, 7, 8}, false,
       [this] { return layer(2).x.get() == 7 << 16 && layer(2).y.get() == 8 << 16; }},
      {"load table", {0, 15, 44, 9}, true,
       [this] {
         const auto calls = CallsAt(sym::LoadStageTable);
         // 0x10E and 0x10F are words 14 and 15 of the pair table, so beside passing 44 on, the
         // command must have selected pair 7.
         return calls.size() == 1 && calls[0].r[0] == 44 && calls[0].r[1] == 1 &&
                WordAt(sym::CurrentStagePair, 0) == 0x10E && WordAt(sym::CurrentStagePair, 1) == 0x10F;
       }},
      {"release group", {0, 16, 3}, true,
       [this] {
         const auto calls = CallsAt(sym::ReleaseStageGroup);
         return calls.size() == 1 && calls[0].r[0] == 3;
       }},
      {"select pair", {0, 17, 2}, true,
       [this] { return WordAt(sym::CurrentStagePair, 0) == 0x104 && WordAt(sym::CurrentStagePair, 1) == 0x105; }},
      {"call", {0, 18, 0}, true, [this] { return !CallsAt(sym::HostSoundCue).empty(); }},
      {"post level", {0, 19, 0, 0x1FE}, true,
       [this] {
         const auto calls = CallsAt(sym::PostHostRequest);
         // The level is cut to its low byte: 0x1FE goes in and 0xFE is posted.
         return calls.size() == 1 && calls[0].r[0] == 0xFE;
       }},
      {"spawn", {0, 22, 5, 0x100000, 0x200000}, true,
       [this] {
         const auto calls = CallsAt(sym::StartListedObject);
         return calls.size() == 1 && calls[0].r[0] == 5 && calls[0].r[1] == 0x100000 &&
                calls[0].r[2] == 0x200000 && calls[0].r[3] == 0;
       }},
  };
  // An entry at -4 lies before time 5 as a signed number, but as an unsigned one it is 0xFFFFFFFC,
  // far above 5, so the commands compared unsigned still act. An entry at 3 has passed by either
  // compare.
  const struct {
    const char* when;
    int32_t entry_time, now;
    bool signed_acts, unsigned_acts;
  } times[] = {
      {"exactly due", 5, 5, true, true},
      {"time passed", 3, 5, false, false},
      {"negative time", -4, 5, false, true},
      {"both at zero", 0, 0, true, true},
  };
  for (const ExactCommand& exact : commands) {
    for (const auto& when : times) {
      SCOPED_TRACE(std::string(exact.name) + ", " + when.when);
      // The log and the layers persist from run to run. Without this reset, a command that did
      // nothing would seem to have acted because of the run before it.
      ClearCalls();
      for (uint32_t k = 0; k < kStageLayers; ++k) {
        layer(k).x = 0;
        layer(k).y = 0;
        layer(k).pair[0] = 0;
        layer(k).pair[1] = 0;
      }
      // Zero is a value that no word of the pair table holds, so a selected pair can't be mistaken
      // for the cleared one.
      SetWord(sym::CurrentStagePair, 0, 0);
      SetWord(sym::CurrentStagePair, 0, 1);
      StageCommand command = exact.command;
      command.time = when.entry_time;
      // The routine's guest address depends on the build, so the command list carries 0 and the
      // address is put in here.
      if (command.opcode == 18) command.a1 = Addr(sym::HostSoundCue);
      Table({command});
      Run(when.now);
      EXPECT_EQ(exact.acted(), exact.by_unsigned_time ? when.unsigned_acts : when.signed_acts);
      // Acted or not, the entry is consumed.
      EXPECT_EQ(layer().cursor.index.get(), 1u);
    }
  }
}

TEST_P(StageTimeTest, EntriesRunInOrderUpToTheFirstThatIsNotYetDue) {
  // Run at time 5, the entry at time 0 still takes effect: opcode 11 isn't bound to its exact
  // time, unlike the set-position command, opcode 8.
  Table({{0, 11}, {3, 8, 1, 1}, {5, 8, 2, 3}, {5, 20, 0xAA, 0xBB}, {6, 12}});
  Run(5);
  EXPECT_EQ(layer().display_mode.get(), 1u);
  // The set-position at time 3 is passed over, the one at 5 acts.
  EXPECT_EQ(layer().x.get(), 2 << 16);
  EXPECT_EQ(layer().y.get(), 3 << 16);
  EXPECT_EQ(layer().colours[1].get(), 0xAAu);
  EXPECT_EQ(layer().colours[2].get(), 0xBBu);
  // Four entries are used up, and the cursor rests on index 4, the entry at time 6.
  EXPECT_EQ(layer().cursor.index.get(), 4u);
  // The later entry is looked at again on the next call.
  Run(5);
  EXPECT_EQ(layer().cursor.index.get(), 4u);
  Run(6);
  EXPECT_EQ(layer().display_mode.get(), 2u);
  EXPECT_EQ(layer().cursor.index.get(), 5u);
  // The cursor stays on the end marker.
  Run(100);
  EXPECT_EQ(layer().cursor.index.get(), 5u);
}

INSTANTIATE_TEST_SUITE_P(TwoLibraries, StageTimeTest,
                         ::testing::Values(&kSelaRuzareraBuild, &kSelaNormalBuild), BuildName);

class StageLibraryTest : public StageTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  StageLibraryTest() : StageTest(*GetParam()) {}
};

// Every library: the commands and the burst's push write the layers'
// scroll steps where the stage update reads them (the game block's words,
// which lie lower in some libraries), the hold-time command reads the play
// kind and the fast-forward word where the game flow writes them, and the
// flow-word command sets the segment job word its readers take.
TEST_P(StageLibraryTest, TheCommandsUseTheGameBlockWordsOfTheirLibrary) {
  // The results are read through the GameBlock accessors of the build under test, so a scroll step
  // written at another library's offset would leave the seeded 5 where the check looks.
  const struct {
    const char* what;
    std::function<void()> run;
    std::function<bool()> done;
  } cases[] = {
      {"motion of layer 2 toward +y", [this] { Table({{0, 14, 2, 0, 2}}); Run(0); },
       [this] { return Flow().scroll_x(2).get() == 0 && Flow().scroll_y(2).get() == -2 * kSineOne; }},
      {"halt of layer 1", [this] { Table({{0, 1}}, 1); Run(0, 1); },
       [this] { return Flow().scroll_x(1).get() == 0 && Flow().scroll_y(1).get() == 0; }},
      {"push of layer 0 toward +x",
       [this] {
         // Speed 1 and a push of 2 along direction 128 add up to (1 + 2) * 4,096 = 12,288 on x and
         // nothing on y.
         layer(0).direction = 128;
         layer(0).speed = 1;
         GuestContext c = Guest();
         PushLayerScroll(c, 0, 2);
       },
       [this] { return Flow().scroll_x(0).get() == 3 * kSineOne && Flow().scroll_y(0).get() == 0; }},
      {"hold time in the fast-forward play kind",
       [this] {
         // Play kind 2 together with a non-zero late_phases keeps the layers running, so success
         // here means that end_flag stays at the 0 it had before the run.
         Flow().play_kind() = 2;
         Flow().late_phases() = 5;
         Table({{0, 13}});
         RunAs(-1, 0);
       },
       [this] { return layer(0).end_flag.get() == 0 && layer(3).end_flag.get() == 0; }},
      {"flow word", [this] { Table({{0, 25, 3}}); Run(0); },
       [this] { return Flow().segment_job_word().get() == 3; }},
  };
  for (const auto& [what, run, done] : cases) {
    SCOPED_TRACE(what);
    for (uint32_t k = 0; k < kStageLayers; ++k) {
      // No case expects 5, so a zero read back must have been written by the command.
      Flow().scroll_x(k) = 5;
      Flow().scroll_y(k) = 5;
      layer(k).end_flag = 0;
    }
    run();
    EXPECT_TRUE(done());
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, StageLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// Layer 0 runs the command in each case, while the command's first argument may name another
// layer. The checks look at the named layer and, in places, at a neighbour that has to keep its
// seeded value.
TEST_F(StageTest, CommandsOnLayersAndWordsWriteWhatTheyName) {
  const struct {
    const char* name;
    StageCommand command;
    std::function<bool()> done;
  } cases[] = {
      {"stop", {0, 0},
       [this] {
         return layer().display_mode.get() == 0 && layer().step_x.get() == 0 &&
                layer().step_y.get() == 0 && Flow().scroll_x(0).get() == 0 && Flow().scroll_y(0).get() == 0;
       }},
      {"halt keeps the display mode", {0, 1},
       [this] {
         return layer().display_mode.get() == 2 && layer().step_x.get() == 0 && Flow().scroll_x(0).get() == 0;
       }},
      {"channel 2 of layer 3", {0, 5, 3, 0xFFFF, 2},
       [this] {
         // Both values are shifted up by 16 bits, so 0xFFFF becomes 0xFFFF0000, which is -1 in
         // whole units. Channel 0 keeping its 9 shows that the command stays within its own
         // channel.
         return layer(3).channel_enable[2].get() == 1 && layer(3).channel_first[2].get() == static_cast<int32_t>(0xFFFF0000) &&
                layer(3).channel_second[2].get() == 2 << 16 && layer(3).channel_enable[0].get() == 9;
       }},
      {"clear channels", {0, 7, 1},
       [this] {
         for (uint32_t ch = 0; ch < kStageChannels; ++ch) {
           if (layer(1).channel_enable[ch].get() != 0) return false;
         }
         return layer().channel_enable[0].get() == 9;
       }},
      {"motion of layer 1 toward +x", {0, 14, 1, 128 + 512, 3},
       [this] {
         // The direction wraps at a full turn of 512, so 128 + 512 is stored as 128, and speed 3
         // gives a step of 12,288 on x.
         return layer(1).direction.get() == 128 && layer(1).speed.get() == 3 &&
                layer(1).step_x.get() == 3 * kSineOne && layer(1).step_y.get() == 0 &&
                Flow().scroll_x(1).get() == 3 * kSineOne && Flow().scroll_y(1).get() == 0;
       }},
      {"motion toward +y gives the flow a negated y step", {0, 14, 2, 0, 2},
       [this] {
         // The layer's own y step keeps its sign at +8,192, while the flow record gets -8,192.
         return layer(2).step_y.get() == 2 * kSineOne && Flow().scroll_y(2).get() == -2 * kSineOne;
       }},
      {"jump of layer 2's cursor", {0, 23, 2, 17}, [this] { return layer(2).cursor.index.get() == 17; }},
      {"layer word", {0, 24, 3, 0x1234}, [this] { return layer(3).layer_word.get() == 0x1234; }},
      {"flow word", {0, 25, 0x55}, [this] { return Flow().segment_job_word().get() == 0x55; }},
      {"above the format's commands", {0, 27, 1, 2, 3}, [this] { return layer().x.get() == 0; }},
  };
  // The loop doesn't reset x, though the last case expects it to be 0, so a case that moves layer
  // 0 can't be placed ahead of that one.
  for (const auto& [name, command, done] : cases) {
    SCOPED_TRACE(name);
    for (uint32_t k = 0; k < kStageLayers; ++k) {
      // 9 is neither the 1 that enabling writes nor the 0 that clearing writes, so an untouched
      // channel can be told from both.
      for (auto& enable : layer(k).channel_enable) enable = 9;
      layer(k).display_mode = 2;
      layer(k).step_x = 5;
      layer(k).step_y = 5;
      Flow().scroll_x(k) = 5;
      Flow().scroll_y(k) = 5;
    }
    Table({command});
    Run(0);
    EXPECT_TRUE(done());
    EXPECT_EQ(layer().cursor.index.get(), 1u);
  }
}

// With a non-zero argument, toggle becomes 1 if toggle_flag is set, and nothing changes if it is
// 0. With argument 0, toggle becomes 0 and toggle_flag 1, whatever they held. So {1, 0, 1} stays
// as it is, while {1, 1, 0} ends as 0 and 1.
TEST_F(StageTest, TheToggleCommandRaisesOrResetsTheControlBlocksPair) {
  const struct {
    uint16_t toggle;
    uint32_t flag, a1;
    uint16_t toggle_after;
    uint32_t flag_after;
  } cases[] = {
      {0, 1, 1, 1, 1}, {0, 1, 0, 0, 1}, {0, 0, 0, 0, 1}, {0, 0, 1, 0, 0},
      {1, 1, 0, 0, 1}, {1, 0, 1, 1, 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(testing::Message() << row.toggle << " " << row.flag << " " << row.a1);
    control().toggle = row.toggle;
    control().toggle_flag = row.flag;
    Table({{0, 21, row.a1}});
    Run(0);
    EXPECT_EQ(control().toggle.get(), row.toggle_after);
    EXPECT_EQ(control().toggle_flag.get(), row.flag_after);
    EXPECT_EQ(layer().cursor.index.get(), 1u);
  }
}

TEST_F(StageTest, TheHoldTimeCommandStopsOneLayerOrAllFour) {
  const struct {
    const char* what;
    int32_t index;
    // The values for play_kind and late_phases, in that order. Keeping the layers running takes
    // both play kind 2 and a non-zero late_phases; the rows with one of the two still stop them.
    uint32_t word_1864, word_1896;
    uint32_t flags[kStageLayers];
  } cases[] = {
      {"its own layer", 2, 0, 0, {0, 0, 1, 0}},
      {"all four with a stage of two", -1, 0, 0, {1, 1, 1, 1}},
      {"mode 2 alone still stops", -1, 2, 0, {1, 1, 1, 1}},
      {"a running request without mode 2 still stops", 1, 1, 5, {0, 1, 0, 0}},
      {"mode 2 with the request keeps them running", -1, 2, 5, {0, 0, 0, 0}},
  };
  for (const auto& [what, index, word_1864, word_1896, flags] : cases) {
    SCOPED_TRACE(what);
    for (StageLayer& each : control().layers) each.end_flag = 0;
    Flow().play_kind() = word_1864;
    Flow().late_phases() = word_1896;
    Table({{0, 13}});
    RunAs(index, 0);
    for (uint32_t k = 0; k < kStageLayers; ++k) EXPECT_EQ(layer(k).end_flag.get(), flags[k]) << k;
  }
}

// When the routine called is HostSoundCue, record_mode is 2 and the stage is below 16, the command
// also fills the checkpoint at 2 * stage + 1. Stage 3 gives record 7, stage 15 gives 31, the last
// of the 32, and stage 16 would give 33.
TEST_F(StageTest, TheCallCommandCallsItsRoutineAndNotesTheHostsWordsForTheSoundRequest) {
  const uint32_t other = NewRoutine();
  // The upper half, 0xAAAA, must be dropped: the checkpoint's run_length gets 0x1234, while
  // entry_count keeps its full 32 bits.
  FlowStatus().record_run_length = 0xAAAA1234;
  FlowStatus().record_entry_count = 0xBBBBBBBB;
  const struct {
    const char* what;
    bool sound;
    uint32_t stage, mode;
    bool recorded;
  } cases[] = {
      {"the sound request in stage 3, mode 2", true, 3, 2, true},
      {"the sound request in stage 15, mode 2", true, 15, 2, true},
      {"stage 16 is past the table", true, 16, 2, false},
      {"another mode", true, 3, 1, false},
      {"another routine", false, 3, 2, false},
  };
  for (const auto& [what, sound, stage, mode, recorded] : cases) {
    SCOPED_TRACE(what);
    ClearCalls();
    // Wipes what an earlier case recorded, so the loop below can demand 0 in each record but the
    // expected one.
    std::memset(HostOf(CheckpointAddress(0)), 0, 256);
    flow_->stage = stage;
    FlowStatus().record_mode = mode;
    const uint32_t routine = sound ? Addr(sym::HostSoundCue) : other;
    // Layer 1 and time 4 give the routine's first two arguments different values, so a swap of
    // index and time would show.
    Table({{4, 18, routine}}, 1);
    Run(4, 1);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].address, routine);
    EXPECT_EQ(calls()[0].r[0], 1u);
    EXPECT_EQ(calls()[0].r[1], 4u);
    EXPECT_EQ(calls()[0].r[2], LayerAddress(1));
    for (uint32_t s = 0; s < 32; ++s) {
      const PlayCheckpoint& record = *gp<PlayCheckpoint>(CheckpointAddress(s));
      const bool this_one = recorded && s == 2 * stage + 1;
      EXPECT_EQ(record.entry_count.get(), this_one ? 0xBBBBBBBBu : 0u) << s;
      EXPECT_EQ(record.run_length.get(), this_one ? 0x1234u : 0u) << s;
    }
  }
}

TEST_F(StageTest, TheSpawnCommandStartsNoObjectWhileTheStageIsHeld) {
  control().hold = 1;
  Table({{0, 22, 5, 1, 2}});
  Run(0);
  EXPECT_TRUE(CallsAt(sym::StartListedObject).empty());
  // The held command is used up and not kept for later: the cursor has moved past it.
  EXPECT_EQ(layer().cursor.index.get(), 1u);
}

TEST_F(StageTest, CommandsNamingALayerOutsideTheFourDoNothing) {
  // 4 is the first number past the layers, and 0xFFFFFFFF is -1 when read as signed, which a check
  // of the upper bound alone would let through.
  for (uint32_t bad : {4u, 0xFFFFFFFFu}) {
    for (int32_t opcode : {3, 4, 5, 6, 7, 9, 10, 14, 23, 24}) {
      SCOPED_TRACE(testing::Message() << "opcode " << opcode << ", layer " << bad);
      Table({{0, opcode, bad, 1, 2}});
      const uint32_t cursor_table = layer().cursor.table;
      std::vector<uint8_t> before(sizeof(StageControlBlock) + sizeof(StageFlowRecord));
      // The snapshot comes after Table, whose cursor writes belong in it, and before Run. Run
      // stores its time in last_time inside this block, so the time used has to be the 0 already
      // there.
      std::memcpy(before.data(), &control(), sizeof(StageControlBlock));
      std::memcpy(before.data() + sizeof(StageControlBlock), &*flow_, sizeof(StageFlowRecord));
      Run(0);
      EXPECT_EQ(layer().cursor.index.get(), 1u);
      // The cursor's advance is the one change allowed, so it is undone before the bytes are
      // compared.
      layer().cursor.index = 0;
      EXPECT_EQ(layer().cursor.table.get(), cursor_table);
      EXPECT_EQ(std::memcmp(before.data(), &control(), sizeof(StageControlBlock)), 0);
      EXPECT_EQ(std::memcmp(before.data() + sizeof(StageControlBlock), &*flow_, sizeof(StageFlowRecord)), 0);
    }
  }
}

TEST_F(StageTest, ALoopWithCountThreeRunsItsStretchFourTimesAndIsNotArmedAgain) {
  // In the loop entry a2 is the count and a3 the entry to go back to. Going back ends the call, so
  // one Run makes one pass: the counter reads 3, 2, 1 and then 0, when the cursor moves past the
  // loop to the end marker at index 2.
  Table({{1, 22, 9}, {1, 2, 0, 3, 0}});
  for (int pass = 1; pass <= 4; ++pass) {
    SCOPED_TRACE(pass);
    Run(1);
    EXPECT_EQ(CallsAt(sym::StartListedObject).size(), static_cast<size_t>(pass));
    EXPECT_EQ(layer().loop_counter.get(), pass == 4 ? 0 : 4 - pass);
    EXPECT_EQ(layer().loop_time.get(), 1);
    EXPECT_EQ(layer().cursor.index.get(), pass == 4 ? 2u : 0u);
  }
  // Read again with the counter run out, the loop is passed over.
  layer().cursor.index = 0;
  Run(1);
  EXPECT_EQ(CallsAt(sym::StartListedObject).size(), 5u);
  EXPECT_EQ(layer().cursor.index.get(), 2u);
  EXPECT_EQ(layer().loop_counter.get(), 0);
}

TEST_F(StageTest, LoopsThatArePassedOver) {
  const struct {
    const char* what;
    uint32_t inhibit;
    int32_t loop_time, counter;
    StageCommand loop;
    int32_t now;
  } cases[] = {
      {"the loop inhibit is set", 1, 0, 0, {2, 2, 0, 3, 0}, 2},
      {"the time has passed it", 0, 0, 0, {2, 2, 0, 3, 0}, 3},
      {"a negative time, by the signed compare", 0, 0, 0, {-4, 2, 0, 3, 0}, 5},
      {"its counted run is over", 0, 2, 0, {2, 2, 0, 3, 0}, 2},
      {"the last count runs out", 0, 0, 1, {2, 2, 0, 3, 0}, 2},
  };
  for (const auto& [what, inhibit, loop_time, counter, loop, now] : cases) {
    SCOPED_TRACE(what);
    layer().loop_inhibit = inhibit;
    layer().loop_time = loop_time;
    layer().loop_counter = counter;
    // A replay would overwrite the distance, so 0x777 surviving shows that none took place.
    layer().distance = 0x777;
    Table({loop});
    Run(now);
    EXPECT_EQ(layer().cursor.index.get(), 1u);
    EXPECT_EQ(layer().distance.get(), 0x777);
    EXPECT_EQ(layer().loop_counter.get(), 0);
  }
}

TEST_F(StageTest, TheReplayStepsPositionAndMotionCommandsUpToTheTargetTime) {
  // Recognisable start positions, expected in the rows whose replay meets no set-position command.
  layer().start_x = 0x11 << 16;
  layer().start_y = 0x22 << 16;
  // In the first row three frame steps at speed 256 give a distance of 768. x is the 50 of the
  // second set-position plus one move of 256 * 4,096, which is 16 << 16, so it ends at 66 in whole
  // units.
  const struct {
    const char* what;
    std::vector<StageCommand> table;
    int32_t x, y, distance;
  } cases[] = {
      // Speed 256 is two time units a frame: the set-position at time 3 is
      // met in the third frame step, whose move still applies.
      {"position and motion",
       {{0, 8, 10, 20}, {0, 14, 0, 128, 256}, {3, 8, 50, 60}, {6, 2, 5, 0, 2}},
       (50 << 16) + 256 * kSineOne, 60 << 16, 768},
      {"the first motion after the target",
       {{0, 8, 10, 20}, {9, 14, 0, 128, 256}, {9, 2, 5, 0, 2}}, 10 << 16, 20 << 16, 0},
      {"no position command", {{7, 14, 0, 0, 128}, {9, 2, 5, 0, 2}}, 0x11 << 16, 0x22 << 16, 0},
      // One time unit a frame: ten frame steps reach the loop entry at
      // time 9, after which the walk stands on the end marker.
      {"the end marker stops it", {{0, 14, 0, 256, 128}, {9, 2, 5000, 0, 1}}, 0x11 << 16,
       (0x22 << 16) - 10 * 128 * kSineOne, 1280},
  };
  for (const auto& [what, table, x, y, distance] : cases) {
    SCOPED_TRACE(what);
    // A non-zero loop_time with the counter at 0 means a finished loop, which would be passed over
    // without a replay.
    layer().loop_time = 0;
    layer().loop_counter = 0;
    Table(table);
    // The cursor starts on the loop, the last entry, so the commands before it take effect through
    // the replay and not by being run from the table.
    layer().cursor.index = static_cast<uint32_t>(table.size() - 1);
    Run(table.back().time);
    EXPECT_EQ(layer().x.get(), x);
    EXPECT_EQ(layer().y.get(), y);
    EXPECT_EQ(layer().distance.get(), distance);
    EXPECT_EQ(layer().cursor.index.get(), table.back().a3);
  }
}

TEST_F(StageTest, ATableWhoseJumpHoldsItsCursorOnDueEntriesEndsTheCallAndGoesOnNextTime) {
  // The jump puts the own cursor back before itself, the advance onto the
  // spawn: every pass is two entries.
  Table({{0, 22, 1}, {0, 23, 0, 0xFFFFFFFF}});
  Run(0);
  // The call stops after 65,536 entries, which at two entries a pass makes 32,768 spawns. The
  // number is even, so the cursor is back on the spawn and the next call goes on from there.
  EXPECT_EQ(CallsAt(sym::StartListedObject).size(), 32768u);
  EXPECT_EQ(layer().cursor.index.get(), 0u);
  ClearCalls();
  Run(0);
  EXPECT_EQ(CallsAt(sym::StartListedObject).size(), 32768u);
}

TEST_F(StageTest, TheStepRunsTheSpawnerOnlyWhenTheLayersTimeHasMoved) {
  Table({{0, 22, 1}, {4, 22, 2}, {6, 22, 3}});
  // The step is called directly here, because Run would overwrite last_time, the value under test.
  layer().time = 4;
  layer().last_time = 4;
  Call(sym::StageSpawnerStep, 0, LayerAddress(), LayerAddress() + 196);
  EXPECT_TRUE(CallsAt(sym::StartListedObject).empty());
  layer().last_time = 3;
  Call(sym::StageSpawnerStep, 0, LayerAddress(), LayerAddress() + 196);
  // The spawn at time 0 is passed over without a call, the one at 4 acts, and the one at 6 waits
  // at index 2.
  EXPECT_EQ(layer().last_time.get(), 4);
  ASSERT_EQ(CallsAt(sym::StartListedObject).size(), 1u);
  EXPECT_EQ(CallsAt(sym::StartListedObject)[0].r[0], 2u);
  EXPECT_EQ(layer().cursor.index.get(), 2u);
}

}  // namespace
}  // namespace orvane::module
