/*
 * Calls the module's object, layer, script-start and pool-reset routines by symbol and checks the
 * words they leave in guest memory. The fixture publishes one game block and points one object
 * record at it. A test pokes fields at fixed offsets, makes the call, then reads back a result or
 * a field. Positions and offsets are 16.16 fixed point, so 0x10000 is one unit. The script-start
 * and frame-step tests look at the table's first records instead of the fixture's, and the last
 * suite repeats the game-block reads for eight builds whose offsets differ.
 */
#include <gtest/gtest.h>

#include <vector>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// An object record and a game block, with the neighbours the object code
// reaches recording their calls.
class ObjectUtilitiesTest : public ModuleTest {
 protected:
  explicit ObjectUtilitiesTest(const BuildDescriptor& build = kSelaRuzareraBuild)
      : ModuleTest(build) {
    game_block_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, game_block_);
    for (CodeSymbol symbol : {sym::RunCallbackSlotD, sym::ScriptInterpreter}) {
      RegisterRoutine(ThisImage(), symbol);
    }
    // Record 5 leaves the first records untouched. The scripted-start test depends on that: it
    // expects its new object in record 0 and a still empty record 1.
    object_ = Addr(sym::ObjectTable) + 5 * kObjectRecordSize;
    Poke<uint32_t>(object_ + 2300, game_block_);
  }
  // The fixture's record goes in as the first argument, so the arguments written at a call begin
  // with the routine's second. R comes first in the template list so that it can be named while
  // the argument types are deduced.
  template <typename R = uint32_t, typename... A>
  R On(CodeSymbol symbol, const A&... args) {
    return Call<R>(symbol, object_, args...);
  }

  uint32_t game_block_ = 0;
  uint32_t object_ = 0;
};

TEST_F(ObjectUtilitiesTest, FieldAccessorsKeepTheirQuirks) {
  // Only the low byte is kept: 0x1FF is stored as 0xFF.
  EXPECT_EQ(On(sym::SetClassWord, 0x1FFu), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 12), 0xFFu);
  Poke<uint32_t>(object_ + 8, 0);
  // The toggle returns the new value, so two calls from 0 give 1 and then 0.
  EXPECT_EQ(On(sym::TogglePreferredPlayer), 1u);
  EXPECT_EQ(On(sym::TogglePreferredPlayer), 0u);
  // The field at +100 counts layers from one and the index from zero: 3 gives 2, while 0 and
  // anything negative give 0 instead of a negative index.
  for (int32_t layer : {0, -4}) {
    Poke<int32_t>(object_ + 100, layer);
    EXPECT_EQ(On<int32_t>(sym::GetLayerIndex), 0) << layer;
  }
  Poke<int32_t>(object_ + 100, 3);
  EXPECT_EQ(On<int32_t>(sym::GetLayerIndex), 2);
  // A nonzero word is planted at +56 to show that setting a script also clears it.
  Poke<uint32_t>(object_ + 56, 7);
  On<void>(sym::SetScript, 0x1234u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 52), 0x1234u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 56), 0u);
}

// An override of 0 or more replaces the base order at +168, and a negative one means none. The
// second order takes its override 0 and adds 2, giving 2. The third has -1 at +176, falls back to
// 130 and adds 5, giving 135.
TEST_F(ObjectUtilitiesTest, DrawOrderOverridesCountFromZero) {
  Poke<int32_t>(object_ + 168, 130);
  Poke<int32_t>(object_ + 184, 5);
  Poke<int32_t>(object_ + 188, 2);
  Poke<int32_t>(object_ + 172, 0);
  Poke<int32_t>(object_ + 176, -1);
  EXPECT_EQ(On<int32_t>(sym::GetDrawOrder), 135);
  EXPECT_EQ(On<int32_t>(sym::GetDrawOrderB), 2);
  EXPECT_EQ(On<int32_t>(sym::GetDrawOrderC), 135);
}

TEST_F(ObjectUtilitiesTest, LayerScrollAddsTheStepOnlyWhenNotPaused) {
  // The last argument is a word index. Steps take one word a layer and positions two, so layer 2
  // has step word 2 and position words 4 and 5.
  SetWord(sym::LayerStepCopy, 0x30000, 2);
  SetWord(sym::LayerPositionCopy, 0x10000, 4);  // layer 2: x
  SetWord(sym::LayerPositionCopy, 0x20000, 5);  // layer 2: y
  const uint32_t words = Words({0x100000, 0x100000, 0x100000});
  Call(sym::ApplyLayerScroll, 2u, words, words + 4, words + 8);
  // The first word gains the step, 16.0 + 3.0 = 19.0. The others lose the layer's position: 16.0 -
  // 1.0 for x and 16.0 - 2.0 for y.
  EXPECT_EQ(Peek<int32_t>(words), 0x130000);
  EXPECT_EQ(Peek<int32_t>(words + 4), 0xF0000);
  EXPECT_EQ(Peek<int32_t>(words + 8), 0xE0000);
  SetWord(sym::ModulePauseWord, 1);
  // While paused the step is left out but the position is still subtracted, so the second word
  // falls again from 15.0 to 14.0. A zero last pointer leaves the y part out.
  Call(sym::ApplyLayerScroll, 2u, words, words + 4, 0u);
  EXPECT_EQ(Peek<int32_t>(words), 0x130000);
  EXPECT_EQ(Peek<int32_t>(words + 4), 0xE0000);
  // Layer index 1 has a step of 5.0 in the game block, yet the getter gives 0 because the pause
  // word is still set.
  Poke<int32_t>(game_block_ + 208 + 4, 0x50000);
  EXPECT_EQ(Call<int32_t>(sym::GetLayerStep, 1u), 0);
}

TEST_F(ObjectUtilitiesTest, SubtractsTheViewOffsetInWholeUnitsTowardZero) {
  Poke<int32_t>(game_block_ + 160, -0x18000);  // -1.5 → -1.0
  Poke<int32_t>(game_block_ + 164, 0x28000);   // 2.5 → 2.0
  const uint32_t words = Words({0, 0});
  On<void>(sym::SubtractViewOffset, words, words + 4);
  EXPECT_EQ(Peek<int32_t>(words), 0x10000);
  EXPECT_EQ(Peek<int32_t>(words + 4), -0x20000);
  // Unlike the subtraction, the negated view keeps its fraction: -1.5 becomes 1.5.
  EXPECT_EQ(On<int32_t>(sym::GetNegViewX), 0x18000);
}

// Without the layered flag the box must reach strictly inside a field 240 wide and 320 high;
// touching an edge counts as off screen. With the flag, the layer's x offset is added first and
// the x limits widen to -40 and 280.
TEST_F(ObjectUtilitiesTest, OnScreenTestsTheFieldsEdges) {
  struct Case {
    int32_t x, y, w, h;
    uint32_t layered;
    uint32_t expected;
  };
  Poke<int32_t>(object_ + 100, 1);
  Poke<int32_t>(game_block_ + 224, 0x100000);  // layer 1's x offset: 16.0
  const Case cases[] = {
      {0x100000, 0x100000, 0x10000, 0x10000, 0, 1},
      {0x100000, -0x10000, 0x10000, 0x10000, 0, 0},   // y + h exactly 0
      {0x100000, 0x1410000, 0x10000, 0x10000, 0, 0},  // y - h exactly 320.0
      {-0x10000, 0x100000, 0x10000, 0x10000, 0, 0},   // x + w exactly 0
      {0xF10000, 0x100000, 0x10000, 0x10000, 0, 0},   // x - w exactly 240.0
      {-0x300000, 0x100000, 0x10000, 0x10000, 1, 1},  // -48 + 1 + 16 > -40
      {-0x390000, 0x100000, 0x10000, 0x10000, 1, 0},  // -57 + 1 + 16 = -40
      {0x1090000, 0x100000, 0x10000, 0x10000, 1, 0},  // 265 - 1 + 16 = 280
  };
  for (const Case& k : cases) {
    EXPECT_EQ(On(sym::IsObjectOnScreen, k.x, k.y, k.w, k.h, k.layered), k.expected)
        << k.x << "," << k.y << " layered " << k.layered;
  }
}

TEST_F(ObjectUtilitiesTest, ComparesWithTheStageValueSigned) {
  // Stage 1 selects the table's second word, at +4.
  Poke<int32_t>(game_block_ + 88, 1);
  const uint32_t table = Addr(sym::StageValueTable);
  Poke<int32_t>(table + 4, 10);
  EXPECT_EQ(Call<uint32_t>(sym::ExceedsStageValue, 10), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::ExceedsStageValue, 11), 1u);
  // A signed comparison puts 0 above -1. An unsigned one would read the table word as 0xFFFFFFFF
  // and give 0.
  Poke<int32_t>(table + 4, -1);
  EXPECT_EQ(Call<uint32_t>(sym::ExceedsStageValue, 0), 1u);
}

TEST_F(ObjectUtilitiesTest, RegistersOnlyPlayerNumbersZeroAndOne) {
  const uint32_t block = Alloc(196);
  Poke<uint8_t>(block + 1, 1);
  Call(sym::RegisterPlayerBlock, block);
  EXPECT_EQ(WordAt(sym::PlayerBlockByNumber, 1), block);
  Poke<uint8_t>(block + 1, 0xFF);  // -1: no word of its own
  // This clears word 1, which the first registration filled, so that a write made for player
  // number -1 would show in either word.
  SetWord(sym::PlayerBlockByNumber, 0, 1);
  Call(sym::RegisterPlayerBlock, block);
  EXPECT_EQ(WordAt(sym::PlayerBlockByNumber, 0), 0u);
  EXPECT_EQ(WordAt(sym::PlayerBlockByNumber, 1), 0u);
}

TEST_F(ObjectUtilitiesTest, StartingAScriptRunsItsFirstStepAtOnce) {
  // The 9 planted at +80 shows that starting a script resets that word.
  Poke<uint32_t>(object_ + 80, 9);
  RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
  EXPECT_EQ(On(sym::StartObjectScript, 0x4444u), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 76), 0x4444u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 96), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 80), 0u);
}

TEST_F(ObjectUtilitiesTest, StartsScriptedObjectsAtTheirSpawnPoint) {
  const uint32_t setup = NewRoutine();
  SetWord(sym::ObjectTypeTable, setup, 12);
  Poke<int32_t>(game_block_ + 224 + 8, 0x50000);  // layer 3's x offset
  // Spawn point: x 100, y -20.
  const uint32_t script = Words({0xFFEC0064u, 0xAAAA});
  ASSERT_EQ(Call<uint32_t>(sym::StartScriptedObject, 12u, 0x11u, 4, 6, 0, 0x22u, script), 1u);
  const uint32_t object = Addr(sym::ObjectTable);
  EXPECT_EQ(Peek<uint32_t>(object), 1u);
  EXPECT_EQ(Peek<int32_t>(object + 100), 3);
  // The x works out as 100 + 4 - 40 = 64.0, less the layer's 5.0, which is 59.0. The y has no such
  // correction: -20 + 6 = -14.0.
  EXPECT_EQ(Peek<int32_t>(object + 32), ((100 + 4 - 40) << 16) - 0x50000);
  EXPECT_EQ(Peek<int32_t>(object + 36), (-20 + 6) * 0x10000);
  // The object's script begins after the spawn word, which has been consumed.
  EXPECT_EQ(Peek<uint32_t>(object + 52), script + 4);
  EXPECT_EQ(Peek<uint32_t>(object + 116), 0x11u);
  EXPECT_EQ(Peek<uint32_t>(object + 164), 0x22u);
  EXPECT_EQ(Peek<uint32_t>(object + 64), setup);

  // A spawn word of all ones means no spawn point. Type 12 is valid here, so that word alone
  // refuses the start, and record 1 stays free.
  const uint32_t none = Words({0xFFFFFFFFu});
  EXPECT_EQ(Call<uint32_t>(sym::StartScriptedObject, 12u, 0u, 0, 0, 1, 0u, none), 0u);
  EXPECT_EQ(Peek<uint32_t>(object + kObjectRecordSize), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::StartScriptedObject, 13u, 0u, 0, 0, 1, 0u, script), 0u);
  // A type past the table is no type.
  EXPECT_EQ(Call<uint32_t>(sym::StartScriptedObject, 256u, 0u, 0, 0, 1, 0u, script), 0u);
  EXPECT_EQ(Peek<uint32_t>(object + kObjectRecordSize + 64), 0u);
}

TEST_F(ObjectUtilitiesTest, StartFrameStepResetsThePoolsAndBecomesTheFrameStep) {
  GuestContext c = Guest();
  Scheduler(c).serial = 5;
  const uint32_t serial = SetEventEntry(c, Addr(sym::StartFrameStep), 10, game_block_);
  Call(sym::CallTableRoutines);
  // The event has already run one reset, so the pools are dirtied again before the direct call.
  // Bytes and words far into each map show that more than the first entries are cleared.
  Poke<uint32_t>(Addr(sym::ObjectTable), 1);
  Poke<uint8_t>(Addr(sym::WorkBlockMap) + 1499, 1);
  Poke<uint8_t>(Addr(sym::TaskMemoryMap) + 399, 1);
  SetWord(sym::RemovalCount, 3);
  SetWord(sym::RandomSeed, 0);
  SetWord(sym::SharedGameWords, 9, 21);
  SetWord(sym::BulletBurstSignal, 1);
  SetWord(sym::StatusPanelBlock, 4);
  // The event ran StartFrameStep; its second pass runs the frame step.
  EXPECT_EQ(gp<EventNode>(FindEventNode(c, serial))->routine.get(), Addr(sym::RunFrameStep));
  // With the pointer zeroed, finding the block there afterwards proves that the routine publishes
  // its argument.
  SetWord(sym::GameBlockPointer, 0);
  Call(sym::StartFrameStep, serial, game_block_);
  EXPECT_EQ(WordAt(sym::GameBlockPointer), game_block_);
  EXPECT_EQ(WordAt(sym::RemovalCount), 0u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::ObjectTable)), 0u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::WorkBlockMap) + 1499), 0u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::TaskMemoryMap) + 399), 0u);
  EXPECT_EQ(WordAt(sym::SharedGameWords, 21), 0u);
  EXPECT_EQ(WordAt(sym::BulletBurstSignal), 0u);
  EXPECT_EQ(WordAt(sym::RandomSeed), 12345u);
  EXPECT_EQ(WordAt(sym::CreationCounter), 0u);  // bit 16 of 12345
  EXPECT_EQ(WordAt(sym::SharedStateRecord, 4), 241u);
  EXPECT_EQ(WordAt(sym::SharedStateRecord, 8), 2u);
  EXPECT_EQ(WordAt(sym::StatusPanelBlock), 0u);  // the panel's bump state

  // A seed whose next value has bit 16 set (and which has it clear itself):
  // the counter leaves its start value 0.
  SetWord(sym::RandomSeed, 3);
  Call(sym::ResetGamePools, game_block_);
  // The step is 3 * 1103515245 + 12345, cut to 32 bits: 0xC5531B80. Its upper half 0xC553 is odd,
  // so bit 16 is 1 and the counter becomes 1.
  EXPECT_EQ(WordAt(sym::RandomSeed), 0xC5531B80u);
  EXPECT_EQ(WordAt(sym::CreationCounter), 1u);
}

TEST_F(ObjectUtilitiesTest, ClearDeferredCallsEmptiesThePool) {
  SetWord(sym::DeferredCallLevels, 0x1234, 1023);
  SetWord(sym::DeferredCallNodes, 0x1234, 89999);
  SetWord(sym::DeferredCallCount, 7);
  EXPECT_EQ(Call<uint32_t>(sym::ClearDeferredCalls), 1u);
  EXPECT_EQ(WordAt(sym::DeferredCallLevels, 1023), 0u);
  EXPECT_EQ(WordAt(sym::DeferredCallNodes, 89999), 0u);
  EXPECT_EQ(WordAt(sym::DeferredCallCount), 0u);
}

// The layer x offsets and view offsets lie 4 bytes lower in six libraries.
struct GameBlockRow {
  const BuildDescriptor* build;
  uint32_t view_offsets;
  uint32_t layer_x_offsets;
};
const GameBlockRow kGameBlockRows[] = {
    {&kSelaRuzareraBuild, 160, 224},   {&kSelaNormalBuild, 160, 224},
    {&kTamoRuzareraBuild, 156, 220},   {&kTamoNormalBuild, 156, 220},
    {&kAmbrelRuzareraBuild, 156, 220}, {&kAmbrelNormalBuild, 156, 220},
    {&kVostikRuzareraBuild, 156, 220}, {&kVostikNormalBuild, 156, 220},
};

class ObjectUtilitiesBuildTest : public ObjectUtilitiesTest,
                                 public ::testing::WithParamInterface<GameBlockRow> {
 protected:
  // GetParam is static and gtest sets the parameter before it constructs the test, so it can
  // already choose the build for the base class.
  ObjectUtilitiesBuildTest() : ObjectUtilitiesTest(*GetParam().build) {}
};

TEST_P(ObjectUtilitiesBuildTest, ReadsTheGameBlockAtItsLibrarysOffsets) {
  Poke<int32_t>(game_block_ + GetParam().view_offsets + 4, 0x30000);
  Poke<int32_t>(game_block_ + GetParam().layer_x_offsets + 4, 0x70000);
  EXPECT_EQ(On<int32_t>(sym::GetNegViewY), -0x30000);
  // This getter takes a zero-based index, unlike the object's field at +100, so index 1 reads the
  // second offset word.
  EXPECT_EQ(Call<int32_t>(sym::GetLayerOffset, 1u), 0x70000);
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, ObjectUtilitiesBuildTest,
                         ::testing::ValuesIn(kGameBlockRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
