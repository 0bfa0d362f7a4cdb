// The fourth character's ends of a large unit's phase, and the bullet
// cancels they post. A phase end credits the kill from the unit's score
// table (with the player's pickup bonus outside play mode 1), posts the
// unit's request, ends all the unit's sub-tasks and starts its next stage.
//
// The cancels: a unit posts a request value to the bullet manager,
// crediting the player that ended the phase only in play mode 1 and only
// where the unit's request triple asks for it; a triple of kind 2 cancels
// with the silent flag and credits nobody. Two of the units first clear the
// marks of their target table. The two-block core's cancel and the
// three-phase core's mark clearing and cancel are the cores' own routines,
// which already post the same requests in these libraries.

#include "generated/module/bullets/phase_requests.h"

#include <cstdint>

#include "generated/module/bullets/cancel_request.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace phase_requests {

// The three words a unit keeps for its request.
struct RequestTriple {
  be<uint32_t> kind;      // kSilentKind: cancel silently, credit nobody
  be<uint32_t> credit;    // non-zero: credit the player in play mode 1
  be<uint32_t> player;    // the player record to credit
};
XRT_CHECK_SIZE(RequestTriple, 12);

constexpr uint32_t kSilentKind = 2;
constexpr int32_t kSilentFlag = -1;
constexpr uint32_t kCreditMode = 1;
constexpr uint32_t kMarkEntries = 128;
constexpr uint32_t kMarked = 1;

// Where a unit's work area keeps its mark table: 128 entries of `stride`
// bytes from `first`, the first word of each the mark; `count` (0: none)
// is the table's count word, cleared with the marks.
struct MarkTable {
  uint32_t first, stride, count;
};
constexpr MarkTable kMarksA{1884, 96, 14176};
constexpr MarkTable kMarksB{15784, 80, 0};

void PostRequest(GuestContext& c, gp<RequestTriple> triple, uint32_t value) {
  if (triple->kind.get() == kSilentKind) return ApplyBulletRequest(c, value, static_cast<uint32_t>(kSilentFlag));
  if (triple->credit.get() != 0 && GameBlock::Current(c)->mode.get() == kCreditMode) {
    RequestBulletCancel(c, value, triple->player.get(), 0, 0);
    return;
  }
  ApplyBulletRequest(c, value, 0);
}

void ClearMarks(uint32_t object, const MarkTable& table) {
  const uint32_t work = gp<ObjectRecord>(object)->work_address.get();
  for (uint32_t i = 0; i < kMarkEntries; ++i) {
    be<uint32_t>& mark = *gp<be<uint32_t>>(work + table.first + i * table.stride);
    if (mark.get() == kMarked) mark = 0;
  }
  if (table.count != 0) *gp<be<uint32_t>>(work + table.count) = 0;
}


}  // namespace phase_requests
}  // namespace

// The type 1a-10 unit's request, at its phase-end report's symbol: its
// phase-end records begin with the triple.
void PostPhaseRequestA(GuestContext& c, gp<Type1a10PhaseEndRecord> record) {
  phase_requests::PostRequest(c, gp<phase_requests::RequestTriple>(record.address()), 96);
}

// The request of unit C and of the phased target, at their shared
// request routine's symbol: their request pairs begin with the triple.
void PostPhaseRequestB(GuestContext& c, gp<RequestPair> pair) {
  phase_requests::PostRequest(c, gp<phase_requests::RequestTriple>(pair.address()), 176);
}

// The first unit hands the record that holds its triple after two words.
void ClearMarksPostRequestA(GuestContext& c, uint32_t object, uint32_t holder) {
  using namespace phase_requests;
  ClearMarks(object, kMarksA);
  PostRequest(c, gp<RequestTriple>(holder + 8), 176);
}

// The three-block core's: its table of 80-byte projectiles.
void ClearMarksPostRequestB(GuestContext& c, uint32_t object, uint32_t triple) {
  using namespace phase_requests;
  ClearMarks(object, kMarksB);
  PostRequest(c, gp<RequestTriple>(triple), 176);
}

namespace {
namespace phase_requests {

// ---- the phase ends ----

constexpr uint32_t kBonusScale = 100;
constexpr uint32_t kKinds = 3;

// Where a unit's work area keeps the words of its phase end.
// A kind's score table: the unit's table of points by its score index,
// the same tables the base module's ends of these units read (for unit A
// three rows of one table).
struct ScoreRow {
  DataSymbol table;
  uint32_t first_word;
};

struct PhaseEndLayout {
  uint32_t flags;                 // F: ended word, phase number, entry word
  uint32_t done[kKinds];          // per kind
  uint32_t source[2];             // kinds 1 and 2
  uint32_t target;
  uint32_t last_words[2];         // set by kind 3
  uint32_t links[3];              // 0: none
  uint32_t triples[kKinds];
  // The unit's request routine, whose symbol runs this library's request:
  // given the triple, or, where it clears the unit's marks first, the
  // object and the triple.
  CodeSymbol request;
  bool clears_marks;
  ScoreRow scores[kKinds];
  CodeSymbol next_stage[kKinds];
};

// The unit's own words: its object record and task area, and the index of
// its score tables.
struct PhaseUnitWork {
  be<uint32_t> object;
  uint8_t owned_4[20];
  be<uint32_t> task_area;
  be<uint32_t> score_index;
};
XRT_CHECK_OFFSET(PhaseUnitWork, task_area, 24);
XRT_CHECK_OFFSET(PhaseUnitWork, score_index, 28);

struct KillRecordCredit {
  be<uint32_t> flags;
  be<uint32_t> owned_4;
  be<uint32_t> player;
};
XRT_CHECK_OFFSET(KillRecordCredit, player, 8);

const PhaseEndLayout kPhaseEndA{9892,  {9976, 9980, 9984},    {9940, 9944},  9836,
                                {9888, 9852}, {9736, 0, 0},   {9988, 10008, 10028},
                                sym::Type1a10ReportPhaseEnd, false,
                                {{sym::Type1a10KillScores, 0},
                                 {sym::Type1a10KillScores, 4},
                                 {sym::Type1a10KillScores, 8}},
                                {sym::LargeUnitAStageTwoTask, sym::LargeUnitAStageThreeTask, sym::LargeUnitAFinalStageTask}};
const PhaseEndLayout kPhaseEndB{15356, {15440, 15444, 15448}, {15404, 15408}, 15300,
                                {15352, 15316}, {15200, 0, 0}, {15452, 15472, 15492},
                                sym::SetRequestWordPair, false,
                                {{sym::UnitCPhaseScores1, 0}, {sym::UnitCPhaseScores2, 0}, {sym::UnitCPhaseScores3, 0}},
                                {sym::LargeUnitBStageTwoTask, sym::LargeUnitBStageThreeTask, sym::LargeUnitBFinalStageTask}};
const PhaseEndLayout kPhaseEndC{15596, {15684, 15688, 15692}, {15648, 15652}, 15252,
                                {15592, 15268}, {15152, 15296, 15440}, {15696, 15716, 15736},
                                sym::TriBlockCoreRequest, true,
                                {{sym::TriBlockCoreScores1, 0},
                                 {sym::TriBlockCoreScores2, 0},
                                 {sym::TriBlockCoreScores3, 0}},
                                {sym::LargeUnitCStageTwoTask, sym::LargeUnitCStageThreeTask, sym::LargeUnitCFinalStageTask}};

be<uint32_t>& WorkWord(uint32_t work, uint32_t offset) { return *gp<be<uint32_t>>(work + offset); }

void EndUnitPhase(GuestContext& c, const PhaseEndLayout& l, uint32_t kind, uint32_t work, uint32_t kill) {
  WorkWord(work, l.flags + 8) = 1;
  if (kind < 1 || kind > kKinds) return;
  const uint32_t k = kind - 1;
  WorkWord(work, l.flags) = 1;
  WorkWord(work, l.done[k]) = 1;
  if (kind != kKinds) WorkWord(work, l.flags + 4) = kind;

  const gp<PhaseUnitWork> unit(work);
  const uint32_t index = unit->score_index.get();
  const ScoreRow& row = l.scores[k];
  const uint32_t entry = AddWrap(row.first_word, index);
  uint32_t points = gp<be<uint32_t>>(AddWrap(c.Address(row.table), MulWrap(entry, 4u)))->get();
  if (GameBlock::Current(c)->mode.get() != kCreditMode) {
    const uint32_t player = gp<KillRecordCredit>(kill)->player.get();
    if (player != 0) {
      const uint32_t value = static_cast<uint32_t>(PlayerBlock(player).item_value().get());
      points = AddWrap(points, MulWrap(kBonusScale, value));
    }
  }
  AwardKill(c, unit->object.get(), kill, points);

  if (kind != kKinds) {
    WorkWord(work, l.target) = WorkWord(work, l.source[k]).get();
  } else {
    WorkWord(work, l.last_words[0]) = 1;
    WorkWord(work, l.last_words[1]) = 1;
    WorkWord(work, l.target) = 0;
    for (uint32_t link : l.links) {
      if (link == 0) continue;
      const uint32_t linked = WorkWord(work, link).get();
      if (linked != 0) WorkWord(linked, 8) = 0;
    }
  }
  const uint32_t triple = work + l.triples[k];
  if (l.clears_marks) {
    c.Call(l.request, unit->object.get(), triple);
  } else {
    c.Call(l.request, triple);
  }
  if (kind == kKinds) c.Call(sym::AllocTaskMemoryForEntry);

  const uint32_t tasks = unit->task_area.get();
  c.Call(sym::KillAllTasks30, tasks);
  c.Call(sym::KillAllTasks5, tasks);
  c.Call(sym::KillAllTasks20, tasks);
  c.Call<uint32_t>(sym::StartTask5, tasks, c.Address(l.next_stage[k]), 0u);
}

}  // namespace phase_requests
}  // namespace

void EndUnitPhaseA(GuestContext& c, uint32_t kind, uint32_t work, uint32_t kill) {
  phase_requests::EndUnitPhase(c, phase_requests::kPhaseEndA, kind, work, kill);
}
void EndUnitPhaseB(GuestContext& c, uint32_t kind, uint32_t work, uint32_t kill) {
  phase_requests::EndUnitPhase(c, phase_requests::kPhaseEndB, kind, work, kill);
}
void EndUnitPhaseC(GuestContext& c, uint32_t kind, uint32_t work, uint32_t kill) {
  phase_requests::EndUnitPhase(c, phase_requests::kPhaseEndC, kind, work, kill);
}


}  // namespace orvane::module
