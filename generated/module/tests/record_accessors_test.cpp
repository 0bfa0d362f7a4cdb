/*
 * Runs small accessor routines of the module in guest memory and checks both what they return and
 * which bytes they change. The largest suite is driven by a table: its fixture fills the memory
 * areas with noise, the test writes the row's seeds, works out the expected memory from the row's
 * changes, puts the seeded bytes back, calls the routine and compares whole snapshots. That order
 * matters, since the snapshots are taken from the same live memory the routine then works on. Two
 * smaller suites run a few routines against other builds, taking offsets from the build descriptor
 * or from a case row instead of the table's fixed base-build numbers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace record_accessors_test {

// These sizes bound what is filled with noise and compared. A stray write beyond them goes unseen
// by the snapshot check, so a row whose field lies past an end needs the size raised first.
constexpr uint32_t kGameBlockBytes = 4908;
constexpr uint32_t kStatusBytes = 132;
constexpr uint32_t kCourseBytes = 72;
constexpr uint32_t kOutBytes = 8;
// Base-build places of the two player records in the game block.
constexpr uint32_t kRecord0 = 1452, kRecord1 = 1648;

// Where a field lies: player record 0 or 1, the game block, the flow status
// block, the course table, or the two words a routine is handed pointers to.
enum Area : uint8_t { kRec, kRec1, kBlk, kFlow, kCourse, kOut, kValue };
// One write to an area, used both for seeding and for expected changes. The offset counts bytes
// from the area's base, and width must be 1, 2 or 4, as Write does nothing for other widths. For
// narrow fields the low bits of value are stored.
struct Field {
  Area area;
  uint32_t offset;
  uint8_t width;
  uint32_t value;
};
// W, H and B fix the width at 4, 2 and 1 bytes, so table rows can't carry a width that Write would
// pass over.
Field W(Area area, uint32_t offset, uint32_t value) { return {area, offset, 4, value}; }
Field H(Area area, uint32_t offset, uint32_t value) { return {area, offset, 2, value}; }
Field B(Area area, uint32_t offset, uint32_t value) { return {area, offset, 1, value}; }

// What the routine is handed first: player record 0, the game block,
// nothing (the other arguments start in r3), or 0 for a record.
enum First : uint8_t { kRecordArg, kBlockArg, kNoArg, kZeroArg };
// Arguments that stand for the two output words.
constexpr uint32_t kP = 0xA5A5F001, kQ = 0xA5A5F002;

// Guest addresses are not known when the table is built, so a row that returns a pointer stores an
// area and an offset, and the test adds the base at run time. Expect{kBlk, kRecord1} thus means
// the block's address plus 1648.
struct Expect {
  Area area;  // kValue: `value` itself; otherwise the area's address plus `value`
  uint32_t value;
};
// For routines that return a plain number. Signed results are written as their 32-bit pattern, so
// -2 is given as 0xFFFFFFFE.
Expect Is(uint32_t value) { return {kValue, value}; }

// One call and its full effect. Without a result the return value is not compared, which suits
// routines that return nothing. An empty after list is still a strict check: the call must leave
// all the compared bytes as they were. Together, first and args may fill at most four argument
// slots.
struct AccessorCase {
  const char* name;
  CodeSymbol symbol;
  First first;
  std::vector<uint32_t> args;
  std::vector<Field> seeds;
  std::optional<Expect> result;
  std::vector<Field> after;  // every other byte of the areas stays as seeded
};

// Values are picked to show width and sign. Byte 0xFE at record +6 must come back as 0xFFFFFFFE,
// while 0x85 at +10 must stay 0x85; storing 0x1FF in byte +7 must leave 0xFF and not touch +8. The
// kind count answers 0 for kinds 0 and 4 even though the words at +144 and +160 are seeded with 10
// and 14. In LowerByWholeScrollUnits, scroll 0xFFFE8000 is -1.5 in 16.16 form and counts as -1, so
// 0x100000 becomes 0x110000; 0x28000 is 2.5 and counts as 2, giving 0xE0000.
const AccessorCase kAccessorCases[] = {
    // The player records.
    {"ClearIdleCounter", sym::ClearRecordIdleCounter, kRecordArg, {}, {W(kRec, 192, 0x1234)}, {}, {W(kRec, 192, 0)}},
    {"Word52", sym::GetRecordWord52, kRecordArg, {}, {W(kRec, 52, 0xCAFE0052)}, Is(0xCAFE0052), {}},
    {"SetSegmentState", sym::SetRecordSegmentState, kRecordArg, {0x77}, {}, {}, {W(kRec, 12, 0x77)}},
    {"SegmentWord", sym::GetRecordSegmentWord, kRecordArg, {}, {W(kRec, 32, 0x32)}, Is(0x32), {}},
    {"JoinCount", sym::GetRecordJoinCount, kRecordArg, {}, {W(kRec, 28, 9)}, Is(9), {}},
    {"OutOfPlay", sym::GetRecordOutOfPlay, kRecordArg, {}, {W(kRec, 136, 5)}, Is(5), {}},
    {"OutOfPlayOfNoRecord", sym::GetRecordOutOfPlay, kZeroArg, {}, {}, Is(1), {}},
    {"SpecialStockSigned", sym::GetRecordSpecialStock, kRecordArg, {}, {B(kRec, 6, 0xFE)}, Is(0xFFFFFFFE), {}},
    {"GaugeHold", sym::GetRecordGaugeHold, kRecordArg, {}, {W(kRec, 180, 0xB4)}, Is(0xB4), {}},
    {"Gauge", sym::GetRecordGauge, kRecordArg, {}, {W(kRec, 176, 48)}, Is(48), {}},
    {"GaugeOfNoRecord", sym::GetRecordGauge, kZeroArg, {}, {}, Is(0), {}},
    {"SetTallyTotal", sym::SetRecordTallyTotal, kRecordArg, {0x1A4}, {}, {}, {W(kRec, 164, 0x1A4)}},
    {"SetTallyTotalOfNoRecord", sym::SetRecordTallyTotal, kZeroArg, {0x1A4}, {}, {}, {}},
    {"TallyTotal", sym::GetRecordTallyTotal, kRecordArg, {}, {W(kRec, 164, 70000)}, Is(70000), {}},
    {"TallyTotalOfNoRecord", sym::GetRecordTallyTotal, kZeroArg, {}, {}, Is(0), {}},
    {"SetTallyValue", sym::SetRecordTallyValue, kRecordArg, {0xA0}, {}, {}, {W(kRec, 160, 0xA0)}},
    {"SetTallyValueOfNoRecord", sym::SetRecordTallyValue, kZeroArg, {0xA0}, {}, {}, {}},
    {"TallyValue", sym::GetRecordTallyValue, kRecordArg, {}, {W(kRec, 160, 0xFFFFFFFF)}, Is(0xFFFFFFFF), {}},
    {"TallyValueTwin", sym::GetRecordTallyValueTwin, kRecordArg, {}, {W(kRec, 160, 17)}, Is(17), {}},
    {"KindCount0IsNotRead", sym::GetRecordKindCount, kRecordArg, {0}, {W(kRec, 144, 10)}, Is(0), {}},
    {"KindCount1", sym::GetRecordKindCount, kRecordArg, {1}, {W(kRec, 148, 11)}, Is(11), {}},
    {"KindCount3", sym::GetRecordKindCount, kRecordArg, {3}, {W(kRec, 156, 13)}, Is(13), {}},
    {"KindCount4", sym::GetRecordKindCount, kRecordArg, {4}, {W(kRec, 160, 14)}, Is(0), {}},
    {"SetOptionByte7", sym::SetRecordOptionByte7, kRecordArg, {0x1FF}, {}, Is(1), {B(kRec, 7, 0xFF)}},
    {"PickUnsigned", sym::GetRecordPick, kRecordArg, {}, {B(kRec, 10, 0x85)}, Is(0x85), {}},
    {"SetPick", sym::SetRecordPick, kRecordArg, {3}, {}, Is(1), {B(kRec, 10, 3)}},
    {"RankingByte", sym::GetRecordRankingByte, kRecordArg, {}, {B(kRec, 9, 0xC9)}, Is(0xC9), {}},
    {"SetRankingByte", sym::SetRecordRankingByte, kRecordArg, {4}, {}, Is(1), {B(kRec, 9, 4)}},
    {"SetChainHold", sym::SetRecordChainHold, kRecordArg, {0x20}, {}, {}, {W(kRec, 20, 0x20)}},
    {"ChainHold", sym::GetRecordChainHold, kRecordArg, {}, {W(kRec, 20, 0x21)}, Is(0x21), {}},
    {"ChainHoldOfNoRecord", sym::GetRecordChainHold, kZeroArg, {}, {}, Is(0), {}},
    {"SetFrameFlag", sym::SetRecordFrameFlag, kRecordArg, {0x16}, {}, {}, {W(kRec, 16, 0x16)}},
    {"Ship", sym::GetRecordShip, kRecordArg, {}, {B(kRec, 8, 0x81)}, Is(0x81), {}},
    {"SetShip", sym::SetRecordShip, kRecordArg, {1}, {}, Is(1), {B(kRec, 8, 1)}},
    {"StockSigned", sym::GetRecordStock, kRecordArg, {}, {H(kRec, 2, 0xFFFD)}, Is(0xFFFFFFFD), {}},
    {"Score", sym::GetRecordScore, kRecordArg, {}, {W(kRec, 24, 3999999999u)}, Is(3999999999u), {}},
    {"SetCountdown", sym::SetRecordCountdown, kRecordArg, {256}, {}, {}, {W(kRec, 112, 256)}},
    {"SetCountdownTwin", sym::SetRecordCountdownTwin, kRecordArg, {257}, {}, {}, {W(kRec, 112, 257)}},
    {"OwnMoveOut", sym::GetRecordOwnMove, kRecordArg, {kP, kQ}, {W(kRec, 72, 0x48), W(kRec, 76, 0x4C)}, Is(1),
     {W(kOut, 0, 0x48), W(kOut, 4, 0x4C)}},
    {"OwnMoveOutToOnePointer", sym::GetRecordOwnMove, kRecordArg, {0, kQ}, {W(kRec, 72, 0x48), W(kRec, 76, 0x4C)},
     Is(1), {W(kOut, 4, 0x4C)}},
    {"SetOwnMove", sym::SetRecordOwnMove, kRecordArg, {0x148, 0x14C}, {}, Is(1), {W(kRec, 72, 0x148), W(kRec, 76, 0x14C)}},
    {"PositionOut", sym::GetRecordPosition, kRecordArg, {kP, kQ}, {W(kRec, 64, 0x780000), W(kRec, 68, 0x320000)},
     Is(1), {W(kOut, 0, 0x780000), W(kOut, 4, 0x320000)}},
    {"SetPosition", sym::SetRecordPosition, kRecordArg, {0x10000, 0x20000}, {}, Is(1),
     {W(kRec, 64, 0x10000), W(kRec, 68, 0x20000)}},
    {"IndexSigned", sym::GetRecordIndex, kRecordArg, {}, {B(kRec, 1, 0xFF)}, Is(0xFFFFFFFF), {}},
    {"InPlayBitOnly", sym::IsRecordInPlay, kRecordArg, {}, {B(kRec, 0, 0xFE)}, Is(0), {}},
    {"InPlay", sym::IsRecordInPlay, kRecordArg, {}, {B(kRec, 0, 0x03)}, Is(1), {}},
    {"ClearFlags", sym::ClearRecordFlags, kRecordArg, {}, {B(kRec, 0, 0xFF)}, {}, {B(kRec, 0, 0)}},
    {"ClearFlagsTwin", sym::ClearRecordFlagsTwin, kRecordArg, {}, {B(kRec, 0, 0x01)}, {}, {B(kRec, 0, 0)}},
    {"ClearOptionByte7", sym::ClearRecordOptionByte7, kRecordArg, {}, {B(kRec, 7, 5)}, {}, {B(kRec, 7, 0)}},
    {"SetWordPair44", sym::SetRecordWordPair44, kRecordArg, {0x44, 0x48}, {}, {}, {W(kRec, 44, 0x44), W(kRec, 48, 0x48)}},
    {"Word48", sym::GetRecordWord48, kRecordArg, {}, {W(kRec, 48, 0x480)}, Is(0x480), {}},
    {"Word44", sym::GetRecordWord44, kRecordArg, {}, {W(kRec, 44, 0x440)}, Is(0x440), {}},
    {"Owner", sym::GetRecordOwner, kRecordArg, {}, {}, Expect{kBlk, 0}, {}},
    {"ContinueWaitAndCountdown", sym::GetRecordContinueWait, kRecordArg, {kP, kQ},
     {B(kBlk, 368, 0xFF), B(kBlk, 369, 0x85), W(kRec, 140, 0x99)}, Is(0x99),
     {W(kOut, 0, 0xFFFFFFFF), W(kOut, 4, 0xFFFFFF85)}},
    {"ContinueWaitOnly", sym::GetRecordContinueWait, kRecordArg, {0, 0}, {W(kRec, 140, 1)}, Is(1), {}},

    // The game block.
    {"PlayKindFlag2", sym::GetPlayKindFlag2, kBlockArg, {}, {W(kBlk, 1896, 2)}, Is(2), {}},
    {"PlayKindFlag1", sym::GetPlayKindFlag1, kBlockArg, {}, {W(kBlk, 1892, 3)}, Is(3), {}},
    {"PlayKindFlag0", sym::GetPlayKindFlag0, kBlockArg, {}, {W(kBlk, 1888, 4)}, Is(4), {}},
    {"PlayKind", sym::GetPlayKind, kBlockArg, {}, {W(kBlk, 1864, 5)}, Is(5), {}},
    {"PlayingWordStaysWhilePairWordIsClear", sym::RaisePlayingWord, kBlockArg, {}, {W(kBlk, 1848, 0)}, {}, {}},
    {"PlayingWordRaised", sym::RaisePlayingWord, kBlockArg, {}, {W(kBlk, 1848, 2)}, {}, {W(kBlk, 1852, 1)}},
    {"SetPlayingPairWord", sym::SetPlayingPairWord, kBlockArg, {7}, {}, {}, {W(kBlk, 1848, 7)}},
    {"PlayerStateByte", sym::GetPlayerStateByte, kBlockArg, {}, {B(kBlk, 144, 0x90)}, Is(0x90), {}},
    {"SegmentJobWord", sym::GetSegmentJobWord, kNoArg, {}, {W(kBlk, 204, 2)}, Is(2), {}},
    {"HighTallyFlag", sym::GetHighTallyFlag, kBlockArg, {}, {W(kBlk, 364, 1)}, Is(1), {}},
    {"ContinueFrames", sym::GetContinueFrames, kBlockArg, {}, {B(kBlk, 369, 0xF0)}, Is(0xF0), {}},
    {"ReloadContinueFrames", sym::ReloadContinueFrames, kBlockArg, {}, {}, {}, {B(kBlk, 370, 90)}},
    {"SetContinueFrames", sym::SetContinueFrames, kBlockArg, {0x134}, {}, {}, {B(kBlk, 369, 0x34)}},
    {"ContinueCountUnsigned", sym::GetContinueCount, kBlockArg, {}, {B(kBlk, 368, 0xFF)}, Is(0xFF), {}},
    {"ResetContinueCount", sym::ResetContinueCount, kBlockArg, {}, {}, {}, {B(kBlk, 368, 9)}},
    {"LevelFrames", sym::GetLevelFrames, kBlockArg, {}, {W(kBlk, 112, 0x70)}, Is(0x70), {}},
    {"TopDimRequest", sym::GetTopDimRequest, kNoArg, {}, {W(kBlk, 1844, 6)}, Is(6), {}},
    {"ClearTopDimRequest", sym::ClearTopDimRequest, kNoArg, {}, {}, {}, {W(kBlk, 1844, 0)}},
    {"RaiseTopDimRequest", sym::RaiseTopDimRequest, kNoArg, {}, {}, {}, {W(kBlk, 1844, 1)}},
    {"SpecialLockOut", sym::GetSpecialLockOut, kBlockArg, {}, {W(kBlk, 168, 63)}, Is(63), {}},
    {"StartSpecialLockOut", sym::StartSpecialLockOut, kBlockArg, {}, {}, {}, {W(kBlk, 168, 64)}},
    {"NoPlayerSegmentState", sym::AnyPlayerSegmentState, kBlockArg, {}, {W(kRec, 12, 0), W(kRec1, 12, 0)}, Is(0), {}},
    {"SecondPlayerSegmentState", sym::AnyPlayerSegmentState, kBlockArg, {}, {W(kRec, 12, 0), W(kRec1, 12, 8)}, Is(1), {}},
    {"ScrollYNegated", sym::GetScrollY, kBlockArg, {}, {W(kBlk, 164, 0x30000)}, Is(0xFFFD0000), {}},
    {"ScrollXNegated", sym::GetScrollX, kBlockArg, {}, {W(kBlk, 160, 0xFFFF0000)}, Is(0x10000), {}},
    {"SetScroll", sym::SetScroll, kBlockArg, {0xA0, 0xA4}, {}, {}, {W(kBlk, 160, 0xA0), W(kBlk, 164, 0xA4)}},
    {"PlayerMode", sym::GetPlayerMode, kBlockArg, {}, {W(kBlk, 72, 2)}, Is(2), {}},
    {"RespawnHold", sym::GetRespawnHold, kBlockArg, {}, {W(kBlk, 148, 3)}, Is(3), {}},
    {"RaiseRespawnHold", sym::RaiseRespawnHold, kBlockArg, {}, {}, {}, {W(kBlk, 148, 1)}},
    {"JoinMask", sym::GetJoinMask, kBlockArg, {}, {W(kBlk, 312, 3)}, Is(3), {}},
    {"MainPlayer", sym::GetMainPlayer, kBlockArg, {}, {W(kBlk, 68, 1)}, Is(1), {}},
    {"PlayersInPlay", sym::GetPlayersInPlay, kNoArg, {}, {W(kBlk, 328, 2)}, Is(2), {}},
    {"JoinedPlayers", sym::GetJoinedPlayers, kNoArg, {}, {W(kBlk, 332, 1)}, Is(1), {}},
    {"ClearDemoWord", sym::ClearDemoWord, kNoArg, {}, {}, {}, {W(kBlk, 316, 0)}},
    {"DemoWord", sym::GetDemoWord, kNoArg, {}, {W(kBlk, 316, 1)}, Is(1), {}},
    {"SetSegmentEntryReload", sym::SetSegmentEntryReload, kNoArg, {0x168}, {}, {}, {W(kBlk, 352, 1), W(kBlk, 360, 0x168)}},
    {"SetSegmentEntryPresent", sym::SetSegmentEntryPresent, kNoArg, {0x15C}, {}, {}, {W(kBlk, 348, 0x15C)}},
    {"SteerHome", sym::GetSteerHome, kNoArg, {}, {W(kBlk, 132, 1)}, Is(1), {}},
    {"ControlLock", sym::GetControlLock, kNoArg, {}, {W(kBlk, 136, 2)}, Is(2), {}},
    {"SetControlLock", sym::SetControlLock, kNoArg, {0x88}, {}, {}, {W(kBlk, 136, 0x88)}},
    {"ControlEnable", sym::GetControlEnable, kNoArg, {}, {W(kBlk, 128, 3)}, Is(3), {}},
    {"SetControlEnable", sym::SetControlEnable, kNoArg, {0x80}, {}, {}, {W(kBlk, 128, 0x80)}},
    {"SetEndingWord", sym::SetEndingWord, kNoArg, {0x134}, {}, {}, {W(kBlk, 308, 0x134)}},
    {"PanelsShown", sym::GetPanelsShown, kNoArg, {}, {W(kBlk, 304, 1)}, Is(1), {}},
    {"StartGate", sym::GetStartGate, kNoArg, {}, {W(kBlk, 140, 1)}, Is(1), {}},
    {"SetTopScore", sym::SetTopScore, kNoArg, {0x158}, {}, {}, {W(kBlk, 344, 0x158)}},
    {"TopScore", sym::GetTopScore, kNoArg, {}, {W(kBlk, 344, 0x159)}, Is(0x159), {}},
    {"FlowCountdown", sym::GetFlowCountdown, kBlockArg, {}, {W(kBlk, 120, 0x78)}, Is(0x78), {}},
    {"ClearSegmentFlags", sym::ClearSegmentFlags, kNoArg, {}, {}, {}, {B(kBlk, 371, 0), W(kBlk, 140, 0), W(kBlk, 320, 0)}},
    {"RequestPlayerSpawn", sym::RequestPlayerSpawn, kNoArg, {1}, {}, {}, {W(kBlk, 64, 1)}},
    {"SetSegmentJobWord", sym::SetSegmentJobWord, kBlockArg, {2}, {}, {}, {W(kBlk, 204, 2)}},
    {"FixedPlayerRecord0", sym::GetFixedPlayerRecord, kNoArg, {0}, {}, Expect{kBlk, kRecord0}, {}},
    {"FixedPlayerRecord1", sym::GetFixedPlayerRecord, kNoArg, {1}, {}, Expect{kBlk, kRecord1}, {}},
    {"PlayerJobSlot", sym::GetPlayerJobSlot, kBlockArg, {1}, {W(kBlk, 56, 0x42)}, Is(0x42), {}},
    {"LowerByWholeScrollUnits", sym::LowerByScrollUnits, kBlockArg, {kP, kQ},
     {W(kBlk, 160, 0xFFFE8000), W(kBlk, 164, 0x28000), W(kOut, 0, 0x100000), W(kOut, 4, 0x100000)}, {},
     {W(kOut, 0, 0x110000), W(kOut, 4, 0xE0000)}},
    {"LowerOnlyThroughAPointer", sym::LowerByScrollUnits, kBlockArg, {0, kQ},
     {W(kBlk, 164, 0x18000), W(kOut, 4, 0x50000)}, {}, {W(kOut, 4, 0x40000)}},
    {"SegmentClockOut", sym::GetSegmentClock, kBlockArg, {kP, 2}, {W(kBlk, 180, 0xB4)}, Is(1), {W(kOut, 0, 0xB4)}},
    {"SegmentClockToNoPointer", sym::GetSegmentClock, kBlockArg, {0, 2}, {}, Is(1), {}},
    {"SetSegmentClock", sym::SetSegmentClock, kBlockArg, {0xB8, 3}, {}, Is(1), {W(kBlk, 184, 0xB8)}},
    {"SetSoundsStopped", sym::SetSoundsStopped, kBlockArg, {1}, {}, {}, {W(kBlk, 124, 1)}},
    {"SetFlowCountdown", sym::SetFlowCountdown, kBlockArg, {0x7FFFFFFF}, {}, {}, {W(kBlk, 120, 0x7FFFFFFF)}},
    {"ScrollStepY", sym::GetScrollStepY, kBlockArg, {1}, {W(kBlk, 252, 0xFC)}, Is(0xFC), {}},
    {"ScrollStepX", sym::GetScrollStepX, kBlockArg, {1}, {W(kBlk, 248, 0xF8)}, Is(0xF8), {}},
    {"LayerPositionOut", sym::GetLayerPosition, kBlockArg, {kP, 2}, {W(kBlk, 288, 0x120), W(kBlk, 292, 0x124)}, Is(1),
     {W(kOut, 0, 0x120), W(kOut, 4, 0x124)}},
    {"SetLayerPosition", sym::SetLayerPosition, kBlockArg, {0x128, 0x12C, 3}, {}, Is(1),
     {W(kBlk, 296, 0x128), W(kBlk, 300, 0x12C)}},
    {"SetScrollStep", sym::SetScrollStep, kBlockArg, {0x100, 0x104, 2}, {}, Is(1),
     {W(kBlk, 256, 0x100), W(kBlk, 260, 0x104)}},
    {"SetLayerXOffset", sym::SetLayerXOffset, kBlockArg, {0xE4, 1}, {}, Is(1), {W(kBlk, 228, 0xE4)}},
    {"SetLayerStep", sym::SetGameLayerStep, kBlockArg, {0xD8, 2}, {}, Is(1), {W(kBlk, 216, 0xD8)}},
    {"LayerXOffset", sym::GetLayerXOffset, kBlockArg, {2}, {W(kBlk, 232, 0xE8)}, Is(0xE8), {}},
    {"LayerStep", sym::GetGameLayerStep, kBlockArg, {3}, {W(kBlk, 220, 0xDC)}, Is(0xDC), {}},
    {"SetSegmentWord104", sym::SetSegmentWord104, kBlockArg, {0x1234}, {}, {}, {W(kBlk, 104, 0x1234), B(kFlow, 8, 0x34)}},
    {"SegmentWord104", sym::GetSegmentWord104, kBlockArg, {}, {W(kBlk, 104, 0x68)}, Is(0x68), {}},
    {"SetStageSegment", sym::SetStageSegment, kBlockArg, {3}, {}, {}, {W(kBlk, 92, 3)}},
    {"StageSegment", sym::GetStageSegment, kBlockArg, {}, {W(kBlk, 92, 4)}, Is(4), {}},
    {"SegmentPairB", sym::GetSegmentPairB, kBlockArg, {}, {W(kBlk, 100, 0x64)}, Is(0x64), {}},
    {"SetSegmentPairB", sym::SetSegmentPairB, kBlockArg, {0x65}, {}, {}, {W(kBlk, 100, 0x65)}},
    {"SegmentPairA", sym::GetSegmentPairA, kBlockArg, {}, {W(kBlk, 96, 0x60)}, Is(0x60), {}},
    {"SegmentInForce", sym::GetSegmentInForce, kBlockArg, {}, {W(kBlk, 88, 2)}, Is(2), {}},
    {"PlayerRecordOf", sym::GetPlayerRecordOf, kBlockArg, {1}, {}, Expect{kBlk, kRecord1}, {}},
    {"CourseIndex", sym::GetCourseIndex, kBlockArg, {}, {W(kBlk, 84, 2)}, Is(2), {}},
    {"SetCourseIndex", sym::SetCourseIndex, kBlockArg, {0x202}, {}, {}, {W(kBlk, 84, 0x202), B(kFlow, 9, 0x02)}},

    // The course table.
    {"CourseWord20", sym::GetCourseWord20, kNoArg, {2}, {W(kCourse, 68, 0x2014)}, Is(0x2014), {}},
    {"CourseWord16", sym::GetCourseWord16, kNoArg, {1}, {W(kCourse, 40, 0x1010)}, Is(0x1010), {}},
    {"CourseWord4", sym::GetCourseWord4, kNoArg, {0}, {W(kCourse, 4, 0x0004)}, Is(0x0004), {}},
};

// Adds to the module fixture the four compared memory areas and the means to save, restore and
// edit them. It uses the base fixture's default build, which the fixed offsets in the table have
// to match.
class RecordAccessorTest : public ModuleTest, public ::testing::WithParamInterface<AccessorCase> {
 protected:
  // Noise instead of zeros makes a wrong offset or a stray clear likely to show up: a routine that
  // writes 0 where it shouldn't would be invisible in zeroed memory. The seed is fixed, so a
  // failing row fails with the same bytes on the next run.
  RecordAccessorTest() {
    // Must come before the first use of Areas(), which hands out out_ as the base of the fourth
    // area.
    out_ = Alloc(kOutBytes);
    std::mt19937 noise(0x5EED0116);
    // The areas take their bytes from one generator in turn, so changing the order or a size in
    // Areas() also changes the noise that later areas get.
    for (const auto& [address, size] : Areas()) {
      for (uint32_t i = 0; i < size; ++i) Poke<uint8_t>(address + i, static_cast<uint8_t>(noise()));
    }
    // The records' owner words name the block, as the game sets them.
    Poke<uint32_t>(block() + kRecord0 + 128, block());
    // Both owner words are written after the noise, which would otherwise overwrite them. The
    // Owner row expects the block's address back, and the ContinueWaitAndCountdown row hands over
    // just a record yet expects bytes from block +368 and +369, so a random owner word would break
    // them.
    Poke<uint32_t>(block() + kRecord1 + 128, block());
  }

  // The two player records lie inside this block, so a kRec field and a kBlk field can name the
  // same byte: kRec +12 is kBlk +1464.
  uint32_t block() { return Addr(sym::PlayerBlock); }
  // Turns a table area into a guest address. An area added to the enum needs a case here, and also
  // an entry in Areas() unless it lies inside one already listed, as the two records do.
  uint32_t AreaBase(Area area) {
    switch (area) {
      case kRec:
        return block() + kRecord0;
      case kRec1:
        return block() + kRecord1;
      case kBlk:
        return block();
      case kFlow:
        return Addr(sym::FlowStatusBlock);
      case kCourse:
        return Addr(sym::CourseTable);
      case kOut:
        return out_;
      case kValue:
        break;
    }
    // Reached for kValue, which has no address. The test looks at the area before it asks for a
    // base, so this 0 is not added to a plain expected value.
    return 0;
  }
  // Address and size of each compared range. Snapshot and Restore both walk this list, so its
  // order must stay the same between the two calls. The records are left out because the block's
  // range already holds them.
  std::vector<std::pair<uint32_t, uint32_t>> Areas() {
    return {{block(), kGameBlockBytes},
            {Addr(sym::FlowStatusBlock), kStatusBytes},
            {Addr(sym::CourseTable), kCourseBytes},
            {out_, kOutBytes}};
  }
  // Joins the areas into one vector of 5120 bytes. When a comparison fails, the index tells the
  // area: the block starts at 0, the flow status at 4908, the course table at 5040 and the output
  // words at 5112. An index of 1464 is therefore block +1464, or record 0 +12.
  std::vector<uint8_t> Snapshot() {
    std::vector<uint8_t> bytes;
    // Takes raw host bytes, not values read with Peek, so Restore can copy them back without any
    // conversion.
    for (const auto& [address, size] : Areas()) bytes.insert(bytes.end(), HostOf(address), HostOf(address) + size);
    return bytes;
  }
  // Expects a vector made by Snapshot in the same test. The length isn't checked, and a shorter
  // vector would be read past its end.
  void Restore(const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    for (const auto& [address, size] : Areas()) {
      std::memcpy(HostOf(address), bytes.data() + at, size);
      at += size;
    }
  }
  // Serves for seeds before the call and for the expected changes, so both go through the same
  // width and byte order handling.
  void Write(const Field& f) {
    // Fields are applied one by one, so where two in a list overlap, the later one wins.
    const uint32_t address = AreaBase(f.area) + f.offset;
    if (f.width == 4) Poke<uint32_t>(address, f.value);
    // The cast keeps the low half: H(kRec, 2, 0xFFFD) stores 0xFFFD, which the signed stock row
    // then expects back as 0xFFFFFFFD.
    if (f.width == 2) Poke<uint16_t>(address, static_cast<uint16_t>(f.value));
    if (f.width == 1) Poke<uint8_t>(address, static_cast<uint8_t>(f.value));
  }

  // Guest address of the two output words. kP stands for this address and kQ for the word 4 bytes
  // further on.
  uint32_t out_ = 0;
};

// Besides the result, the test proves that nothing else in the areas moved. A setter that hits its
// field but also spoils a neighbour fails, and so does a getter that writes at all.
TEST_P(RecordAccessorTest, ReadsOrSetsItsFieldsAndNothingElse) {
  const AccessorCase& row = GetParam();
  // Seeds replace the noise where the routine is expected to read. Fields a setter merely
  // overwrites are mostly left as noise, since their old content has no bearing on the outcome.
  for (const Field& seed : row.seeds) Write(seed);
  std::vector<uint32_t> args;
  // With kNoArg none of these three lines adds anything, so the row's own arguments begin in the
  // first slot. For SegmentClockOut the slots become block, out_, 2 and 0.
  if (row.first == kRecordArg) args.push_back(block() + kRecord0);
  if (row.first == kBlockArg) args.push_back(block());
  if (row.first == kZeroArg) args.push_back(0);
  // The output addresses are known only at run time, so the two marker values are swapped for them
  // here. The swap goes by value, so a row can't pass either marker as ordinary data.
  for (uint32_t arg : row.args) args.push_back(arg == kP ? out_ : arg == kQ ? out_ + 4 : arg);
  // The call below always takes four arguments. Missing ones become 0, and a fifth would be
  // dropped without notice; SetLayerPosition, with the block and three arguments, fills all four.
  args.resize(4, 0);

  // The expected memory: the seeded areas with the row's changes.
  const std::vector<uint8_t> seeded = Snapshot();
  // The expected picture is made by applying the changes to live memory, which spares the test a
  // separate model of the areas. For SetCourseIndex with 0x202 that means the full word at block
  // +84 and the low byte 0x02 at flow status +9.
  for (const Field& change : row.after) Write(change);
  const std::vector<uint8_t> expected = Snapshot();
  // Without this the routine would start from memory that already holds the expected changes, and
  // a setter that does nothing would pass.
  Restore(seeded);

  const uint32_t result = Call<uint32_t>(row.symbol, args[0], args[1], args[2], args[3]);

  if (row.result) {
    // An address result is the area's base plus the row's offset, so FixedPlayerRecord1 wants
    // block + 1648. A plain value is taken as it stands.
    const uint32_t want = row.result->area == kValue ? row.result->value : AreaBase(row.result->area) + row.result->value;
    EXPECT_EQ(result, want);
  }
  // Compares all the areas at once, the output words included. In OwnMoveOutToOnePointer the first
  // output word must therefore keep its noise, since the routine was handed 0 for that pointer.
  EXPECT_EQ(Snapshot(), expected);
}

// The row name becomes part of the test name, and GoogleTest accepts only letters, digits and
// underscores there and wants each name once, so a new row needs its own name.
INSTANTIATE_TEST_SUITE_P(Accessors, RecordAccessorTest, ::testing::ValuesIn(kAccessorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The fields that move between the libraries: the records' places and their
// position words, and the game block's words from +156 on.
class RecordAccessorBuildTest : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // The parameter is a pointer to a build, and the base fixture is set up for that build instead
  // of its default one.
  RecordAccessorBuildTest() : ModuleTest(*GetParam()) {}
};

// Offsets come from the descriptor, so the test shows that the routines follow each layout and not
// the numbers of one build.
TEST_P(RecordAccessorBuildTest, FollowsTheLibrarysLayout) {
  const BuildDescriptor& build = *GetParam();
  const uint32_t block = Addr(sym::PlayerBlock);
  const uint32_t record1 = block + build.player_block_b;
  // Index 1 must pick the second record and index 0 the first. The two calls also cover both
  // routines, one of which is handed the block while the other is not.
  EXPECT_EQ(Call<uint32_t>(sym::GetPlayerRecordOf, block, 1u), record1);
  EXPECT_EQ(Call<uint32_t>(sym::GetFixedPlayerRecord, 0u), block + build.player_block_a);

  // The record with two slots keeps these pairs in its slots (its own test).
  if (&build != &kSelaNormalBuild) {
    // Uses the second record, so a routine that mixed up the records' place with the position's
    // place inside the record would miss the words read below.
    Call(sym::SetRecordPosition, record1, 0x10000u, 0x20000u);
    EXPECT_EQ(Peek<uint32_t>(record1 + build.player_position), 0x10000u);
    EXPECT_EQ(Peek<uint32_t>(record1 + build.player_position + 4), 0x20000u);
    // The own-move pair follows the position pair, so its second word lies 12 bytes after the
    // position: in the base table the position is at 64 and 68 and the pair at 72 and 76, and 64 +
    // 12 = 76.
    Poke<uint32_t>(record1 + build.player_position + 12, 0x4C);
    const uint32_t out = Alloc(8);
    // The first pointer is 0, so just the second word is written out, and the check below covers
    // that one alone.
    Call(sym::GetRecordOwnMove, record1, 0u, out + 4);
    EXPECT_EQ(Peek<uint32_t>(out + 4), 0x4Cu);
  }

  // The demo word sits at +316 in the table's layout, and late_words_shift is how far this build's
  // later words have moved down from there. The getter takes no argument and has to find the same
  // place by itself.
  Poke<uint32_t>(block + 316 - build.late_words_shift, 0x13C);
  EXPECT_EQ(Call<uint32_t>(sym::GetDemoWord), 0x13Cu);
  Call(sym::ResetContinueCount, block);
  // The third character's block keeps the countdown at +376.
  const bool third = &build == &kAmbrelRuzareraBuild || &build == &kAmbrelNormalBuild;
  // The count is moved by two shifts, down with the late words and up by its own amount; with both
  // at 0 the result is the table's 368. The builds with a third character don't follow this sum,
  // so their offset is given outright. The reset value 9 must turn up there.
  const uint32_t countdown = third ? 376 : 368 - build.late_words_shift + build.continue_countdown_shift;
  EXPECT_EQ(Peek<uint8_t>(block + countdown), 9u);
}

// Builds are told apart above by comparing addresses, so AllBuilds has to hand out pointers to the
// shared descriptor objects and not to copies.
INSTANTIATE_TEST_SUITE_P(Builds, RecordAccessorBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The shot flag and the auto-fire pulse that the fire control stores: the
// pair routines take them where the library's status layout keeps them.
struct ShotPairCase {
  const char* name;
  const BuildDescriptor* build;
  // Byte offset of the first word from the start of a player record. The test reaches the second
  // word by adding 4.
  uint32_t shot_word;  // the pulse follows it
};

// Sets up the module for the build named in the row, so the same routines are tried against each
// listed layout.
class RecordShotPairTest : public ModuleTest, public ::testing::WithParamInterface<ShotPairCase> {
 protected:
  RecordShotPairTest() : ModuleTest(*GetParam().build) {}
};

// Setter and getters are each checked against raw memory and not against each other. Writing and
// reading back through the routines alone would also pass if both used the same wrong offset.
TEST_P(RecordShotPairTest, ThePairRoutinesUseTheLibrarysShotWords) {
  const ShotPairCase& row = GetParam();
  const uint32_t record = Addr(sym::PlayerBlock) + row.build->player_block_a;
  Call(sym::SetRecordWordPair44, record, 0x44u, 0x48u);
  EXPECT_EQ(Peek<uint32_t>(record + row.shot_word), 0x44u);
  EXPECT_EQ(Peek<uint32_t>(record + row.shot_word + 4), 0x48u);
  // New values, different from the ones the setter stored, so a getter can't pass by returning
  // what was there before.
  Poke<uint32_t>(record + row.shot_word, 0x440u);
  Poke<uint32_t>(record + row.shot_word + 4, 0x480u);
  EXPECT_EQ(Call<uint32_t>(sym::GetRecordWord44, record), 0x440u);
  EXPECT_EQ(Call<uint32_t>(sym::GetRecordWord48, record), 0x480u);
}

// The routine names carry the base offsets 44 and 48, but with the third character the same
// routines must use 64 and 68.
INSTANTIATE_TEST_SUITE_P(Builds, RecordShotPairTest,
                         ::testing::Values(ShotPairCase{"Base", &kSelaRuzareraBuild, 44},
                                           ShotPairCase{"ThirdCharacter", &kAmbrelRuzareraBuild, 64},
                                           ShotPairCase{"ThirdCharacterNormal", &kAmbrelNormalBuild, 64}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace record_accessors_test
}  // namespace orvane::module
