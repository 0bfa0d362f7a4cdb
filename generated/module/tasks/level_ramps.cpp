// The level ramps of the large composite and its neighbours: each starter
// binds one worker to one level record, claims the record with its state
// word and hands over; the worker steps the level once per period and ends
// at its bound, or on its first run after another ramp claimed the record.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "generated/module/tasks/large_composite.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace level_ramps {

// The block of most ramps (16 bytes; the scaled ramps' starters ask for 36).
struct RampBlock {
  uint8_t unused_0[4];
  // The absolute address, the owner's work address plus the table's offset, so the worker reaches
  // its record without looking up the work area again.
  be<uint32_t> record;
  // Runs left until the next step. It lives in the block, so the count carries over from frame to
  // frame.
  be<int32_t> countdown;
  be<int32_t> reload;
};
XRT_CHECK_SIZE(RampBlock, 16);
struct ScaledRampBlock {
  // Has to stay first: the starter fills it through a `RampBlock` pointer, and workers 12 and 13
  // read their block as a plain `RampBlock`.
  RampBlock ramp;
  uint8_t unused_16[20];
};
XRT_CHECK_SIZE(ScaledRampBlock, 36);
// The block of the ramps that also set a part's angle.
struct PartRampBlock {
  // Worker 04 shares this layout but has no phases; its starter writes 0 here and the worker
  // doesn't read it.
  be<int32_t> phase;  // the turning ramp: 0 turning, 1 ramping
  be<uint32_t> record;
  be<uint32_t> part;  // its CompositePart, by its word +76
  // Lies 4 bytes later than in `RampBlock`, because the part's address comes first. A part ramp's
  // block read as a `RampBlock` would take that address for its countdown.
  be<int32_t> countdown;
  be<int32_t> reload;
  be<int32_t> start_angle;
};
XRT_CHECK_SIZE(PartRampBlock, 24);

// Serves both tables: in a start it leaves the record unclaimed, in a rule it leaves the state
// standing when the ramp ends.
constexpr int32_t kKeepState = -1;
constexpr int32_t kFromParameter = -1;  // the countdown is parameter word 0 + 1
// The state ramps 01, 05 and 13 leave behind. It is neither 1 nor 2, so a worker that needs one of
// those ends on its next run.
constexpr int32_t kFullyUp = 3;
constexpr int32_t kPartRest = 256;  // the angle a part turns to, and the scale the scaled ramps restore
constexpr uint32_t kPartTurnStep = 4;
constexpr uint32_t kPulseTop = 27;  // a fully-up record pulses between 15 and this

enum class RampBlockKind : uint8_t { kPlain, kScaled, kPart };

// One row per starter. The block kind must be the one the worker reads: workers 4 and 5 take the
// part block, the others a block that begins with a `RampBlock`.
struct RampStart {
  uint8_t worker;  // its number, 1 to 19
  RampBlockKind block;
  uint32_t record;  // work offset
  // Must equal the worker rule's `need`, or the worker ends on its first run. Only the turning
  // ramp's rows keep the state, since that worker makes its claim itself later.
  int32_t state;
  int32_t countdown;
  int32_t reload;
  int32_t part;  // the part the block names, for the part ramps
  bool turn;     // keeps the part's angle and flags it turning
};

// The level is tested after the step. Going down to a bound of 0, `kAtOrBelow` ends as 1 becomes
// 0, while `kBelow` ends one step later, as 0 becomes -1, and the level is then put back to 0.
enum class RampEnd : uint8_t { kAtOrAbove, kAtOrBelow, kBelow };
// What a ramp does besides setting level and state, and only in the run in which it ends. A ramp
// that loses its record earlier skips it.
enum class RampExtra : uint8_t { kNone, kPulseWrap, kPartAngle, kBothScales, kFirstScale };

struct RampRule {
  bool short_record;  // the 48-byte record, state at +44, due at 0 or below
  int32_t need;       // the state it runs under
  int32_t step;
  RampEnd end;
  // Writing the bound also pulls in a level that started beyond it: with a bound of 7 and a step
  // of +1, a level of 20 becomes 21, meets the end test and is set to 7.
  int32_t bound;        // also the level it ends on
  int32_t final_state;  // kKeepState: left as it stands
  RampExtra extra;
};

using enum RampBlockKind;
using enum RampEnd;
using enum RampExtra;

// clang-format off
constexpr RampRule kRampRules[19] = {
    {false, 1, +1, kAtOrAbove, 15, kFullyUp,   kPulseWrap},   // 01
    {false, 2, -1, kAtOrBelow,  0, 0,          kNone},        // 02
    {false, 1, +1, kAtOrAbove,  7, kKeepState, kNone},        // 03
    {false, 2, -1, kAtOrBelow,  0, 0,          kPartAngle},   // 04
    {false, 1, +1, kAtOrAbove, 15, kFullyUp,   kNone},        // 05, once turned
    {false, 2, -1, kAtOrBelow,  0, 0,          kNone},        // 06
    {false, 1, +1, kAtOrAbove, 11, kKeepState, kNone},        // 07
    {false, 2, -1, kAtOrBelow,  0, 0,          kNone},        // 08
    {false, 1, +1, kAtOrAbove, 10, kKeepState, kNone},        // 09
    {false, 2, +1, kAtOrAbove,  7, 0,          kNone},        // 10
    {false, 1, -1, kBelow,      0, kKeepState, kNone},        // 11
    {false, 2, -1, kAtOrBelow,  0, 0,          kBothScales},  // 12
    {false, 1, +1, kAtOrAbove, 10, kFullyUp,   kFirstScale},  // 13
    {true,  2, -1, kAtOrBelow,  0, 2,          kNone},        // 14
    {true,  1, +1, kAtOrAbove, 15, kKeepState, kNone},        // 15
    {true,  2, -1, kAtOrBelow,  0, 0,          kNone},        // 16
    {true,  1, +1, kAtOrAbove, 15, kKeepState, kNone},        // 17
    {true,  2, -1, kAtOrBelow,  0, 0,          kNone},        // 18
    {true,  1, +1, kAtOrAbove, 15, kKeepState, kNone},        // 19
};

// The row order is fixed by the `StartLevelRamp<N>` registrations, which count from 0. The record
// offsets fall on the work area's strides: 33020 to 33284 are `ramp(0)` to `ramp(3)`, 88 bytes
// apart, and 320 to 512 are `short_record(5)` to `short_record(9)`, as 80 + 48 x 5 = 320. An A and
// B pair runs the same worker on neighbouring records.
constexpr RampStart kRampStarts[29] = {
    {1, kPlain,  33284, 1, 1, 1, 0, false},  // 01
    {2, kPlain,  33196, 2, 1, 1, 0, false},  // 02
    {3, kPlain,  33196, 1, 1, 1, 0, false},  // 03
    {4, kPart,   33108, 2, 1, 1, 1, false},  // 04A
    {4, kPart,   33020, 2, 1, 1, 0, false},  // 04B
    {5, kPart,   33108, kKeepState, 1, 1, 1, true},  // 05A
    {5, kPart,   33020, kKeepState, 1, 1, 0, true},  // 05B
    {6, kPlain,  31436, 2, 1, 1, 0, false},  // 06A
    {6, kPlain,  31348, 2, 1, 1, 0, false},  // 06B
    {7, kPlain,  31436, 1, 1, 1, 0, false},  // 07A
    {7, kPlain,  31348, 1, 1, 1, 0, false},  // 07B
    {8, kPlain,  30556, 2, 1, 1, 0, false},  // 08
    {9, kPlain,  30556, 1, 1, 1, 0, false},  // 09
    {10, kPlain,  30468, 2, 1, 1, 0, false},  // 10
    {11, kPlain,  30468, 1, 1, 1, 0, false},  // 11
    {12, kScaled, 30380, 2, 1, 1, 0, false},  // 12A
    {12, kScaled, 30292, 2, 1, 1, 0, false},  // 12B
    {13, kScaled, 30380, 1, 1, 1, 0, false},  // 13A
    {13, kScaled, 30292, 1, 1, 1, 0, false},  // 13B
    {14, kPlain,  512, 2, 3, 3, 0, false},    // 14
    {15, kPlain,  512, 1, 2, 2, 0, false},    // 15
    {16, kPlain,  464, 2, 2, 2, 0, false},    // 16A
    {16, kPlain,  416, 2, 2, 2, 0, false},    // 16B
    {17, kPlain,  464, 1, kFromParameter, 1, 0, false},  // 17A
    {17, kPlain,  416, 1, 1, 1, 0, false},    // 17B
    {18, kPlain,  368, 2, 2, 2, 0, false},    // 18A
    {18, kPlain,  320, 2, 2, 2, 0, false},    // 18B
    {19, kPlain,  368, 1, 1, 1, 0, false},    // 19A
    {19, kPlain,  320, 1, 1, 1, 0, false},    // 19B
};
// clang-format on

// The record's state word, in either layout.
be<int32_t>& RampState(uint32_t record, bool short_record) {
  // The short layout keeps its state at +44, so a wrong flag would read and claim some other word
  // of the record.
  return short_record ? gp<ShortRampRecord>(record)->state : gp<LevelRampRecord>(record)->state;
}

// Indexed by worker number less 1, in step with `kRampRules`.
constexpr CodeSymbol kRampWorkers[19] = {
    sym::LevelRamp01, sym::LevelRamp02, sym::LevelRamp03, sym::LevelRamp04, sym::LevelRamp05,
    sym::LevelRamp06, sym::LevelRamp07, sym::LevelRamp08, sym::LevelRamp09, sym::LevelRamp10,
    sym::LevelRamp11, sym::LevelRamp12, sym::LevelRamp13, sym::LevelRamp14, sym::LevelRamp15,
    sym::LevelRamp16, sym::LevelRamp17, sym::LevelRamp18, sym::LevelRamp19,
};

// Fills the worker's block and claims the record. `Block` decides which words exist, so the part
// words and the scaled ramps' hold are picked at compile time.
template <typename Block>
uint32_t StartRampWith(const TaskRun& run, uint32_t parameters, const RampStart& s) {
  const LargeComposite work = LargeComposite::Of(run.owner());
  const uint32_t record = work.address() + s.record;
  return StartWorker<Block>(run, kRampWorkers[s.worker - 1], [&](gp<Block> block) {
    // Only start 17A reads the parameters. Its record is a short one, due at 0, so parameter 0
    // gives countdown 1 and a step on the first run, and parameter 4 gives 5 and a first step on
    // the fifth.
    const int32_t countdown =
        s.countdown == kFromParameter ? AddWrap(static_cast<int32_t>(*gp<be<uint32_t>>(parameters)), 1) : s.countdown;
    if constexpr (std::is_same_v<Block, PartRampBlock>) {
      const gp<CompositePart> part = work.part(static_cast<uint32_t>(s.part));
      block->phase = 0;
      block->record = record;
      // Stored as the address of word +76 because `CompositePart::Held` subtracts 76 again. For
      // part 1 that is 804 + 76 = 880 bytes into the work area.
      block->part = part.address() + CompositePart::kHeld;
      block->countdown = countdown;
      block->reload = s.reload;
      // Flags the part at the start, before the worker has turned it at all. Neither the worker's
      // turn nor its ramp clears the flag.
      if (s.turn) {
        block->start_angle = part->turn_angle.get();
        part->swing_flag = 1;
      }
    } else {
      RampBlock& b = *gp<RampBlock>(block.address());
      b.record = record;
      b.countdown = countdown;
      b.reload = s.reload;
      // `StepRamp` doesn't clear this, so the mark outlasts the ramp.
      if constexpr (std::is_same_v<Block, ScaledRampBlock>) gp<LevelRampRecord>(record)->held = 1;
    }
    // This write is the claim: a worker on the same record that needs another state ends on its
    // next run. The level isn't reset, so the new ramp goes on from where the old one left it.
    if (s.state != kKeepState) RampState(record, kRampRules[s.worker - 1].short_record) = s.state;
  });
}

uint32_t StartRamp(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t parameters,
                   const RampStart& s) {
  const TaskRun run(c, object, manager, handle);
  if (s.block == kPart) return StartRampWith<PartRampBlock>(run, parameters, s);
  if (s.block == kScaled) return StartRampWith<ScaledRampBlock>(run, parameters, s);
  return StartRampWith<RampBlock>(run, parameters, s);
}

// One frame of a ramp on `record` under `rule`, with its countdown words;
// its result.
uint32_t StepRamp(const TaskRun& run, uint32_t record, be<int32_t>& countdown, int32_t reload, uint32_t part,
                  const RampRule& rule) {
  // A reference into the record, so the check below sees a claim made since the last run and the
  // final state goes straight back to the record.
  be<int32_t>& state = RampState(record, rule.short_record);
  // Checked before anything is written. If start 03 sets state 1 while ramp 02 is under way, ramp
  // 02 leaves here without touching the level or the new state.
  if (state.get() != rule.need) return run.End();
  const int32_t left = SubWrap(countdown, 1);
  countdown = left;
  // The two layouts count differently. A reload of 1 steps a long record on every second run (1,
  // 0, then -1 is due) but a short record on each run (1, then 0 is due). Ramp 14, with 3 and 3,
  // therefore takes 45 runs from 15 down to 0.
  if (rule.short_record ? left > 0 : left >= 0) return 1;
  countdown = reload;
  be<int32_t>& level = *gp<be<int32_t>>(record);  // +0 in both layouts
  const int32_t value = AddWrap(level, rule.step);
  level = value;
  const bool ended = rule.end == kAtOrAbove   ? value >= rule.bound
                     : rule.end == kAtOrBelow ? value <= rule.bound
                                              : value < rule.bound;
  if (!ended) return 1;
  // Ramp 01 may pass its bound. Started on a level of 15 it steps to 16, ends and keeps 16;
  // further starts climb by one each up to 27, and the next makes 28, which falls back to 15.
  if (rule.extra != kPulseWrap || static_cast<uint32_t>(value) > kPulseTop) level = rule.bound;
  if (rule.final_state != kKeepState) state = rule.final_state;
  // Formed for short records too, but their rules have no extra, so it isn't dereferenced for
  // them.
  const gp<LevelRampRecord> r(record);
  switch (rule.extra) {
    case kPartAngle:
      CompositePart::Held(part)->turn_angle = kPartRest;
      break;
    case kBothScales:
      r->angle = kPartRest;
      // Ramp 12 restores the angle and then the scale as well; ramp 13 restores the scale alone.
      [[fallthrough]];
    case kFirstScale:
      r->scale = kPartRest;
      break;
    case kNone:
    case kPulseWrap:
      break;
  }
  return run.End();
}

uint32_t RunRamp(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, const RampRule& rule) {
  const TaskRun run(c, object, manager, handle);
  // Among the rules run through here only 04 has this extra, so it also tells which block layout
  // the starter filled.
  if (rule.extra == kPartAngle) {
    return RunWorker<PartRampBlock>(
        run, [&](gp<PartRampBlock> m) { return StepRamp(run, m->record, m->countdown, m->reload, m->part, rule); });
  }
  // Passing 0 for the part is harmless only because `StepRamp` uses it for `kPartAngle` alone.
  return RunWorker<RampBlock>(
      run, [&](gp<RampBlock> m) { return StepRamp(run, m->record, m->countdown, m->reload, 0, rule); });
}

template <size_t N>
uint32_t StartLevelRamp(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t parameters) {
  return StartRamp(c, object, manager, handle, parameters, kRampStarts[N]);
}

template <size_t N>
uint32_t LevelRamp(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  // Worker numbers count from 1, unlike the starters' indexes.
  return RunRamp(c, object, manager, handle, kRampRules[N - 1]);
}

// The turning ramp: turns the part to rest while nobody claims the record,
// then claims it and ramps it up.
uint32_t LevelRamp05(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle);
  return RunWorker<PartRampBlock>(run, [&](gp<PartRampBlock> m) -> uint32_t {
    const gp<LevelRampRecord> r(m->record);
    switch (m->phase.get()) {
      case 0: {
        // The starter left the state alone, so any claim made before or during the turn ends this
        // ramp, with the part left at the angle it had reached.
        if (r->state.get() != 0) return run.End();
        const gp<CompositePart> part = CompositePart::Held(m->part);
        part->turn_angle =
            static_cast<int32_t>(c.Call<uint32_t>(sym::TurnAngleToward, static_cast<uint32_t>(kPartRest),
                                                  static_cast<uint32_t>(part->turn_angle.get()), kPartTurnStep));
        // Needs an exact match with 256. The claim waits until now, and the countdown hasn't been
        // touched during the turn, so with the starter's 1 the level first moves on the second run
        // after this one.
        if (part->turn_angle.get() == kPartRest) {
          m->phase = 1;
          r->state = 1;
        }
        return 1;
      }
      case 1:
        // Rule 05, which needs the state 1 set above. It has no extra, so the part isn't passed.
        return StepRamp(run, m->record, m->countdown, m->reload, 0, kRampRules[4]);
      default:
        return 1;
    }
  });
}

}  // namespace level_ramps
using namespace level_ramps;
}  // namespace

// The index is the row in `kRampStarts`, not the number in the name: the A and B rows push them
// apart, so 05A is row 5 but 19B is row 28. A row inserted in the table shifts the indexes after
// it.
XRT_GUEST_ROUTINE(sym::StartLevelRamp01, StartLevelRamp<0>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp02, StartLevelRamp<1>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp03, StartLevelRamp<2>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp04A, StartLevelRamp<3>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp04B, StartLevelRamp<4>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp05A, StartLevelRamp<5>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp05B, StartLevelRamp<6>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp06A, StartLevelRamp<7>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp06B, StartLevelRamp<8>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp07A, StartLevelRamp<9>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp07B, StartLevelRamp<10>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp08, StartLevelRamp<11>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp09, StartLevelRamp<12>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp10, StartLevelRamp<13>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp11, StartLevelRamp<14>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp12A, StartLevelRamp<15>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp12B, StartLevelRamp<16>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp13A, StartLevelRamp<17>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp13B, StartLevelRamp<18>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp14, StartLevelRamp<19>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp15, StartLevelRamp<20>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp16A, StartLevelRamp<21>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp16B, StartLevelRamp<22>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp17A, StartLevelRamp<23>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp17B, StartLevelRamp<24>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp18A, StartLevelRamp<25>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp18B, StartLevelRamp<26>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp19A, StartLevelRamp<27>);
XRT_GUEST_ROUTINE(sym::StartLevelRamp19B, StartLevelRamp<28>);
XRT_GUEST_ROUTINE(sym::LevelRamp01, LevelRamp<1>);
XRT_GUEST_ROUTINE(sym::LevelRamp02, LevelRamp<2>);
XRT_GUEST_ROUTINE(sym::LevelRamp03, LevelRamp<3>);
XRT_GUEST_ROUTINE(sym::LevelRamp04, LevelRamp<4>);
// Has its own routine: `LevelRamp<5>` would skip the turn and read the part block as a
// `RampBlock`.
XRT_GUEST_ROUTINE(sym::LevelRamp05, LevelRamp05);
XRT_GUEST_ROUTINE(sym::LevelRamp06, LevelRamp<6>);
XRT_GUEST_ROUTINE(sym::LevelRamp07, LevelRamp<7>);
XRT_GUEST_ROUTINE(sym::LevelRamp08, LevelRamp<8>);
XRT_GUEST_ROUTINE(sym::LevelRamp09, LevelRamp<9>);
XRT_GUEST_ROUTINE(sym::LevelRamp10, LevelRamp<10>);
XRT_GUEST_ROUTINE(sym::LevelRamp11, LevelRamp<11>);
XRT_GUEST_ROUTINE(sym::LevelRamp12, LevelRamp<12>);
XRT_GUEST_ROUTINE(sym::LevelRamp13, LevelRamp<13>);
XRT_GUEST_ROUTINE(sym::LevelRamp14, LevelRamp<14>);
XRT_GUEST_ROUTINE(sym::LevelRamp15, LevelRamp<15>);
XRT_GUEST_ROUTINE(sym::LevelRamp16, LevelRamp<16>);
XRT_GUEST_ROUTINE(sym::LevelRamp17, LevelRamp<17>);
XRT_GUEST_ROUTINE(sym::LevelRamp18, LevelRamp<18>);
XRT_GUEST_ROUTINE(sym::LevelRamp19, LevelRamp<19>);

}  // namespace orvane::module
