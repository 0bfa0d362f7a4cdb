/*
 * Runs the module's script interpreter on object record 0 and checks what one step does to the
 * record and which call it makes. A test writes script words into guest memory, points the record
 * at them, sets the fields it cares about and calls Step. It then reads the record back by byte
 * offset and takes the event routine's arguments from the fixture's call log. Record and log both
 * persist between steps, so tests with several rows clear the log and reset the fields they depend
 * on before stepping again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "generated/module/objects/object_table.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kEnd = 0xFFFFFFFF;
// Packs the opcode from bit 25 up, the field in bits 16 to 24 and the operand in the low 16 bits,
// so Op(3, 7, 2) is 0x06070002. Nothing is masked: a field above 0x1FF or an operand above 0xFFFF
// would spill into its neighbour.
constexpr uint32_t Op(uint32_t opcode, uint32_t field = 0, uint32_t operand = 0) {
  return opcode << 25 | field << 16 | operand;
}

// What the animation-event routine was given in one call.
struct EventCall {
  // The members stand in the order of r0 to r3. The step passes the record's word at +104 as value
  // and the one at +108 as frame.
  uint32_t code, value, frame, operand;
  bool operator==(const EventCall&) const = default;
};

// Object record 0 with a script, an animation-event routine that records
// its arguments and a recording double at the object utilities' removal.
class ScriptTest : public ModuleTest {
 protected:
  ScriptTest() {
    RegisterRoutine(ThisImage(), sym::EnlistObject);
    event_routine_ = NewRoutine();
    object_ = Addr(sym::ObjectTable);
    Poke<uint32_t>(object_ + 76, event_routine_);
    Poke<uint32_t>(object_ + 96, 1);
    // Entry i holds 0x100 + i, so a stored 0x102 shows that entry 2 was read. Index 9 is the first
    // one past these entries.
    for (uint32_t i = 0; i < 9; ++i) SetWord(sym::ScriptParameterTable, 0x100 + i, i);
  }

  void Script(std::initializer_list<uint32_t> words) { Load(words, 0); }
  // Sets just the script address (+52) and the word index (+56). The countdown at +92 keeps its
  // value, so a caller that needs a word to be read must see that it is not positive.
  void Load(const std::vector<uint32_t>& words, uint32_t index) {
    const uint32_t script = Alloc(static_cast<uint32_t>(words.size() * 4));
    for (uint32_t i = 0; i < words.size(); ++i) Poke<uint32_t>(script + 4 * i, words[i]);
    Poke<uint32_t>(object_ + 52, script);
    Poke<uint32_t>(object_ + 56, index);
  }
  uint32_t Step() { return Call<uint32_t>(sym::ScriptInterpreter, object_); }
  uint32_t At(uint32_t offset) { return Peek<uint32_t>(object_ + offset); }
  std::vector<EventCall> Events() {
    std::vector<EventCall> out;
    for (const auto& call : calls()) {
      if (call.address != event_routine_) continue;
      // The record travels as the fifth argument and is checked here, since EventCall has no
      // member for it.
      EXPECT_EQ(call.r[4], object_);
      out.push_back({static_cast<uint32_t>(call.r[0]), static_cast<uint32_t>(call.r[1]),
                     static_cast<uint32_t>(call.r[2]), static_cast<uint32_t>(call.r[3])});
    }
    return out;
  }

  uint32_t event_routine_ = 0;
  uint32_t object_ = 0;
};

TEST_F(ScriptTest, WithoutAnEventRoutineOrOnceStoppedAStepChangesNothing) {
  const struct {
    const char* what;
    uint32_t routine, running;
  } cases[] = {{"no animation-event routine", 0, 1}, {"script stopped", 1, 0}};
  for (const auto& [what, routine, running] : cases) {
    SCOPED_TRACE(what);
    ClearCalls();
    // If this step ran, the word would set the index to 1, the countdown to 2 and the frame to 7,
    // so the zeros below prove that nothing was executed.
    Script({Op(3, 7, 2), kEnd});
    Poke<uint32_t>(object_ + 76, routine ? event_routine_ : 0);
    Poke<uint32_t>(object_ + 96, running);
    Poke<int32_t>(object_ + 92, 0);
    EXPECT_EQ(Step(), 1u);
    EXPECT_EQ(At(92), 0u);
    EXPECT_EQ(At(56), 0u);
    EXPECT_EQ(At(108), 0u);
    EXPECT_TRUE(calls().empty());
  }
}

TEST_F(ScriptTest, ACountingDownStepReadsNoWordAndReportsNoEvent) {
  Script({Op(3, 7, 2), kEnd});
  Poke<int32_t>(object_ + 92, 5);
  Poke<uint32_t>(object_ + 104, 0x55);
  Poke<uint32_t>(object_ + 108, 0x207);
  EXPECT_EQ(Step(), 1u);
  EXPECT_EQ(At(92), 4u);
  EXPECT_EQ(At(56), 0u);
  // The event routine is called on a waiting step too; code 0 with operand 0 means that no command
  // raised an event.
  EXPECT_EQ(Events(), (std::vector<EventCall>{{0, 0x55, 0x207, 0}}));
}

TEST_F(ScriptTest, AFrameCommandLastsItsCountPlusOneStepsThenTheTerminatorHolds) {
  Script({Op(3, 7, 2), kEnd});
  const struct {
    int32_t countdown;
    uint32_t index;
  } steps[] = {{2, 1}, {1, 1}, {0, 1}, {-1, 1}, {-2, 1}};
  // The countdown drops before it is tested, and a word is read once it falls below zero. Count 2
  // thus covers three steps (2, 1, 0); the fourth reads the terminator, which leaves the index at
  // 1 while the countdown keeps falling.
  for (const auto& [countdown, index] : steps) {
    EXPECT_EQ(Step(), 1u);
    EXPECT_EQ(Peek<int32_t>(object_ + 92), countdown);
    EXPECT_EQ(At(56), index);
  }
  EXPECT_EQ(Events(), std::vector<EventCall>(5, EventCall{0, 0, 7, 0}));
}

TEST_F(ScriptTest, ACommandStepLeavesTheRecordAndTheEventAsTheCommandsSay) {
  // Words after which the step ends on opcode 0 unless a command ends it.
  const struct {
    const char* what;
    std::vector<uint32_t> words;
    uint32_t start;         // the index the step starts at
    uint32_t frame_before;  // +108
    // An ending opcode 0 is not stepped over: Op(4) followed by Op(0) leaves 1, the index of the
    // Op(0) word itself.
    uint32_t index_after;
    // Register n lies at 132 + 4 x n, so register 3 is +144. Field 0x1F3 reaches the same word
    // because its upper bits are ignored.
    std::vector<std::pair<uint32_t, uint32_t>> words_after;  // offset, value
    // Opcode 5 or 6 with a nonzero operand gives code 4, opcode 5 with operand 0 gives code 5, and
    // opcode 10 gives code 3. A later command in the same step replaces the earlier event.
    EventCall event;
  } cases[] = {
      {"flagged frame", {Op(2, 0x1FF, 4)}, 0, 0, 1, {{108, 0x3FF}, {92, 4}, {96, 1}}, {0, 0, 0x3FF, 0}},
      {"frame with count 0 stops the script", {Op(3, 12, 0)}, 0, 0, 1, {{108, 12}, {92, 0}, {96, 0}},
       {0, 0, 12, 0}},
      {"value clears the frame's flag", {Op(4, 0, 0xABCD), Op(0)}, 0, 0xF3FF, 1,
       {{104, 0xABCD}, {108, 0x1FF}}, {0, 0xABCD, 0x1FF, 0}},
      {"value then frame", {Op(4, 0, 0xABCD), Op(3, 5, 1)}, 0, 0, 2, {{104, 0xABCD}, {108, 5}},
       {0, 0xABCD, 5, 0}},
      {"event with operand", {Op(6, 0, 7), Op(0)}, 0, 0, 1, {}, {4, 0, 0, 7}},
      {"event with operand 0", {Op(5, 0, 0), Op(0)}, 0, 0, 1, {}, {5, 0, 0, 0}},
      {"the last event counts", {Op(5, 0, 1), Op(10, 3, 0x44), Op(0)}, 0, 0, 2, {{144, 0x44}},
       {3, 0, 0, 0x44}},
      {"table parameter", {Op(7, 130, 2), Op(0)}, 0, 0, 1, {{172, 0x102}}, {0, 0, 0, 0}},
      {"table parameter index 9 stores nothing", {Op(7, 130, 9), Op(0)}, 0, 0, 1, {{172, 0}},
       {0, 0, 0, 0}},
      {"byte parameter", {Op(7, 153, 0x00F0), Op(0)}, 0, 0, 1, {{188, 0xFFFFFFF0}}, {0, 0, 0, 0}},
      {"other parameter fields store nothing", {Op(7, 140, 3), Op(0)}, 0, 0, 1,
       {{168, 0}, {180, 0}, {184, 0}, {196, 0}}, {0, 0, 0, 0}},
      {"register 3 from field 0x1F3", {Op(10, 0x1F3, 0x9876), Op(0)}, 0, 0, 1, {{144, 0x9876}},
       {3, 0, 0, 0x9876}},
      {"register 9 is none, the event stays", {Op(10, 9, 0x9876), Op(0)}, 0, 0, 1, {{132, 0}},
       {3, 0, 0, 0x9876}},
      {"jump to word 0 in the same step", {Op(3, 5, 3), Op(8, 0, 0)}, 1, 0, 1, {{108, 5}, {92, 3}},
       {0, 0, 5, 0}},
      {"opcode above 10 holds", {Op(11, 1, 1)}, 0, 0, 0, {{92, 0xFFFFFFFF}}, {0, 0, 0, 0}},
      {"terminator holds", {kEnd}, 0, 0, 0, {{92, 0xFFFFFFFF}}, {0, 0, 0, 0}},
  };
  for (const auto& [what, words, start, frame_before, index_after, words_after, event] : cases) {
    SCOPED_TRACE(what);
    ClearCalls();
    // Every row shares one record, so leftovers from the row before must go. The cleared range
    // includes the running word at +96, which has to be set again or the step would do nothing.
    std::memset(HostOf(object_ + 92), 0, 200 - 92);
    Poke<uint32_t>(object_ + 96, 1);
    Poke<uint32_t>(object_ + 108, frame_before);
    Load(words, start);
    EXPECT_EQ(Step(), 1u);
    EXPECT_EQ(At(56), index_after);
    for (const auto& [offset, value] : words_after) EXPECT_EQ(At(offset), value) << "+" << offset;
    EXPECT_EQ(Events(), std::vector<EventCall>{event});
  }
}

TEST_F(ScriptTest, AStoppedScriptNoLongerCallsItsEventRoutine) {
  Script({Op(3, 12, 0), Op(3, 13, 1)});
  Step();
  // The step that reads count 0 still calls the event routine while it clears +96, so that call is
  // dropped from the log first.
  ClearCalls();
  Step();
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(At(56), 1u);
}

TEST_F(ScriptTest, ANullWordAddressEndsTheStepAndStillCallsTheEventRoutine) {
  Poke<uint32_t>(object_ + 52, 0);
  Poke<uint32_t>(object_ + 56, 0);
  EXPECT_EQ(Step(), 1u);
  EXPECT_EQ(Events(), (std::vector<EventCall>{{0, 0, 0, 0}}));
}

TEST_F(ScriptTest, RemovingTheObjectEnlistsItAndSkipsTheEventRoutine) {
  // The event raised by the first word is lost: removal ends the step with result 0, and enlisting
  // the object is the one call logged.
  Script({Op(5, 0, 3), Op(1)});
  EXPECT_EQ(Step(), 0u);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].address, Addr(sym::EnlistObject));
  EXPECT_EQ(calls()[0].r[0], object_);
  EXPECT_EQ(At(56), 1u);
}

TEST_F(ScriptTest, TheLayerShiftMovesTheObjectByItsLayersOffsetFromItsOwnBlock) {
  const uint32_t block = Alloc(4096);
  Poke<uint32_t>(object_ + 2300, block);
  Poke<int32_t>(object_ + 100, 2);
  Poke<int32_t>(object_ + 32, 0x7FFF0000);
  // Layer 2's offset is the block's word at 220 + 4 x 2.
  Poke<int32_t>(block + 228, 0x00030000);
  // Field and operand have all their bits set to show that they do not affect the shift, which
  // comes from the layer at +100 and a fixed 0x00280000.
  Script({Op(9, 0x1FF, 0xFFFF), Op(0)});
  Step();
  // Past the largest position the sum wraps, as the game's does.
  EXPECT_EQ(At(32), 0x7FFF0000u + 0x00030000u + 0x00280000u);
  EXPECT_EQ(At(56), 1u);
}

TEST_F(ScriptTest, AJumpCycleWithoutAnEndingWordEndsTheStepAsOpcodeZeroDoes) {
  const struct {
    const char* what;
    std::vector<uint32_t> words;
    // The value word at +104 is not reset between rows. The row that writes 2 there must stay
    // last, as the others expect 0.
    EventCall event;
  } cases[] = {
      {"a jump to itself", {Op(8, 0, 0)}, {0, 0, 0, 0}},
      {"a two-word cycle with an event", {Op(5, 0, 9), Op(8, 0, 0)}, {4, 0, 0, 9}},
      {"a cycle that writes a register", {Op(10, 1, 6), Op(4, 0, 2), Op(8, 0, 0)}, {3, 2, 0, 6}},
  };
  for (const auto& [what, words, event] : cases) {
    SCOPED_TRACE(what);
    ClearCalls();
    Poke<int32_t>(object_ + 92, 0);
    Load(words, 0);
    EXPECT_EQ(Step(), 1u);
    EXPECT_EQ(Events(), std::vector<EventCall>{event});
    EXPECT_EQ(Peek<int32_t>(object_ + 92), -1);
    // Where in the cycle the step gives up is left open; the index must just stay inside the
    // script.
    EXPECT_LT(At(56), words.size());
    // The next step takes the script up again where this one stopped.
    EXPECT_EQ(Step(), 1u);
    // The log was not cleared between the two steps, so it holds one event call from each.
    EXPECT_EQ(Events().size(), 2u);
  }
}

}  // namespace
}  // namespace orvane::module
