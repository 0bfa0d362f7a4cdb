// The three-block composite enemy's part sequences, sub-tasks on its own
// manager: the part animation that opens the enemy in four stages from the
// module's part tables and then hands over to the linked parts' fade, and
// the side burst that sprays effects beside part 1, restarts the fade
// controller and switches the enemy's blocks on.
#include <cstdint>

#include "generated/module/enemies/three_block_core.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/base/logging.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// One row of a part table: the part record, its frame count and the timer
// reload (read by the last stage only).
struct PartAnimRow {
  be<uint32_t> part;
  be<int32_t> frames;
  be<int32_t> reload;
};
XRT_CHECK_SIZE(PartAnimRow, 12);

struct PartAnimMemory {
  be<uint32_t> state;  // PartAnimState
  be<int32_t> countdown;
  uint8_t unused_8[12];
  be<int32_t> ticks;  // the first row's timer run-outs; its low bit is the reload of the opening stage
  be<int32_t> steps;  // the table-driven records' step
};
XRT_CHECK_OFFSET(PartAnimMemory, ticks, 20);
XRT_CHECK_SIZE(PartAnimMemory, 28);

struct SideBurstMemory {
  be<uint32_t> state;  // SideBurstState
  be<int32_t> countdown;
  uint8_t unused_8[12];
  be<uint32_t> last_task;  // the handle of the fade controller's restart
};
XRT_CHECK_SIZE(SideBurstMemory, 24);

// The fade worker's block, of which only the state is set here.
struct LinkedPartsMemory {
  be<uint32_t> state;
  uint8_t fade_owned_4[4];
};
XRT_CHECK_SIZE(LinkedPartsMemory, 8);

enum PartAnimState : uint32_t { kAnimOpen = 0, kAnimDriven = 1, kAnimPause = 2, kAnimClose = 3, kAnimDone = 10 };
enum SideBurstState : uint32_t { kBurstLeft = 0, kBurstRight = 10, kBurstFade = 11, kBurstWait = 20 };

constexpr uint32_t kOpenRows = 4, kDrivenRows = 5, kCloseRows = 8, kDrivenFrames = 22;
constexpr uint32_t kCountedPart = 37, kFollowingPart = 38;  // the table-driven records of the second stage
constexpr uint32_t kSequencePart = 16, kBurstPart = 1, kBurstFlagParts[2] = {12, 13};
constexpr int32_t kDrivenPause = 20, kPause = 8, kClosePause = 12, kDonePause = 32;
constexpr int32_t kBurstSide = 16 * kUnit;
constexpr uint32_t kBurstLeftDirection = 352, kBurstRightDirection = 160;
constexpr int32_t kBurstRightPause = 12, kBurstFadePause = 32;

gp<G2CWorkArea> SequenceWork(const TaskRun& run) { return G2CWorkAreaOf(run.owner()); }

// Counts down; true once the countdown is below 0.
bool SequenceCountdownDue(be<int32_t>& countdown) {
  countdown = SubWrap(countdown, 1);
  return countdown.get() < 0;
}

// The part a row names, or none when it names one past the work area's
// records: such a row is skipped and counts as finished.
gp<UnitPartRecord> RowPart(gp<G2CWorkArea> work, const PartAnimRow& row) {
  const uint32_t part = row.part;
  if (part >= G2CWorkArea::kParts) {
    XRT_LOG_WARN(GameLog(), "part table names part record {}; the row is skipped", part);
    return gp<UnitPartRecord>();
  }
  return work.at<UnitPartRecord>(offsetof(G2CWorkArea, parts) + sizeof(UnitPartRecord) * part);
}

// One row's animation step with the timer reload v: the frame advances when
// the timer runs out, up to the row's last frame. True when it ran out.
bool PartAnimStep(UnitPartRecord& r, const PartAnimRow& row, int32_t v) {
  r.frame_countdown = SubWrap(r.frame_countdown, 1);
  if (r.frame_countdown.get() >= 0) return false;
  r.countdown_reload = v;
  r.frame_countdown = v;
  const int32_t next = AddWrap(r.anim_frame, 1), last = SubWrap(row.frames, 1);
  r.anim_frame = next >= last ? last : next;
  return true;
}

bool RowFinished(gp<G2CWorkArea> work, const PartAnimRow& row) {
  const gp<UnitPartRecord> r = RowPart(work, row);
  return !r || r->anim_frame.get() >= SubWrap(row.frames, 1);
}
bool RowsFinished(gp<G2CWorkArea> work, gp<PartAnimRow> rows, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    if (!RowFinished(work, rows[i])) return false;
  }
  return true;
}

// The animation step over a table's rows, the first row counting the ticks;
// `reload` gives a row's timer reload.
template <typename Reload>
void StepRows(gp<G2CWorkArea> work, gp<PartAnimRow> rows, uint32_t count, PartAnimMemory& m, Reload&& reload) {
  for (uint32_t i = 0; i < count; ++i) {
    const gp<UnitPartRecord> r = RowPart(work, rows[i]);
    if (!r) continue;
    if (PartAnimStep(*r, rows[i], reload(rows[i])) && i == 0) m.ticks = AddWrap(m.ticks, 1);
  }
}

void ActivatePartEntries(gp<G2CWorkArea> work) {
  SetTwinBlocksActive(TriBlockCoreBlocks(work), G2CWorkArea::kBlocks, 1);
}

// A sub-task on the enemy's own manager (the one at work-area +24); nothing
// without one.
uint32_t StartEnemySubTask(GuestContext& c, gp<G2CWorkArea> work, CodeSymbol starter) {
  const uint32_t manager = work->task_manager;
  if (manager == 0) return 0;
  return c.Call<uint32_t>(sym::StartTask20, manager, c.Address(starter), 0u);
}

uint32_t PartAnimSequenceWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle);
  return RunWorker<PartAnimMemory>(run, [&](gp<PartAnimMemory> block) -> uint32_t {
    PartAnimMemory& m = *block;
    const gp<G2CWorkArea> work = SequenceWork(run);
    switch (m.state.get()) {
      case kAnimOpen: {
        if (!SequenceCountdownDue(m.countdown)) return 1;
        const gp<PartAnimRow> rows(c.Address(sym::PartAnimTableA));
        StepRows(work, rows, kOpenRows, m, [&](const PartAnimRow&) { return m.ticks.get() & 1; });
        if (RowsFinished(work, rows, kOpenRows)) {
          m.countdown = kDrivenPause;
          m.state = kAnimDriven;
        }
        return 1;
      }
      case kAnimDriven: {
        if (!SequenceCountdownDue(m.countdown)) return 1;
        const gp<PartAnimRow> rows(c.Address(sym::PartAnimTableB));
        const gp<be<int32_t>> driven(c.Address(sym::PartAnimTableD));
        for (uint32_t i = 0; i < kDrivenRows; ++i) {
          const uint32_t part = rows[i].part;
          if (part == kCountedPart) m.steps = AddWrap(m.steps, 1);
          if (part == kCountedPart || part == kFollowingPart) {
            const int32_t step = m.steps;
            if (step < static_cast<int32_t>(kDrivenFrames)) work->parts[part].anim_frame = driven[step].get();
            continue;
          }
          const gp<UnitPartRecord> r = RowPart(work, rows[i]);
          if (r && PartAnimStep(*r, rows[i], 0) && i == 0) m.ticks = AddWrap(m.ticks, 1);
        }
        if (RowsFinished(work, rows, kDrivenRows)) {
          m.countdown = kPause;
          m.state = kAnimPause;
        }
        return 1;
      }
      case kAnimPause:
        if (!SequenceCountdownDue(m.countdown)) return 1;
        m.countdown = kClosePause;
        m.state = kAnimClose;
        return 1;
      case kAnimClose: {
        if (!SequenceCountdownDue(m.countdown)) return 1;
        const gp<PartAnimRow> rows(c.Address(sym::PartAnimTableC));
        StepRows(work, rows, kCloseRows, m, [](const PartAnimRow& row) { return row.reload.get(); });
        if (RowsFinished(work, rows, kCloseRows)) {
          StartEnemySubTask(c, work, sym::LinkedPartsStarter);
          SetPartNodeBoxWide(c, object);
          m.countdown = kDonePause;
          m.state = kAnimDone;
        }
        return 1;
      }
      case kAnimDone:
        if (!SequenceCountdownDue(m.countdown)) return 1;
        return run.End();
      default:
        return 1;
    }
  });
}

uint32_t PartAnimSequenceStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle);
  return StartWorker<PartAnimMemory>(run, sym::PartAnimSequenceWorker, [&](gp<PartAnimMemory> m) {
    m->state = 0;
    m->countdown = 0;
    m->ticks = 0;
    m->steps = 0;
    SequenceWork(run)->parts[kSequencePart].anim_state = 1;
  });
}

// Effects sprayed from beside part 1, `side` to its right (negative: left).
void SprayBesideBurstPart(GuestContext& c, uint32_t object, gp<G2CWorkArea> work, int32_t side,
                          uint32_t direction) {
  const UnitPartRecord& p = work->parts[kBurstPart];
  c.Call(sym::SprayEffectsA, object, AddWrap(p.pos_x, side), p.pos_y.get(), direction);
}

uint32_t SideBurstWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle);
  return RunWorker<SideBurstMemory>(run, [&](gp<SideBurstMemory> block) -> uint32_t {
    SideBurstMemory& m = *block;
    const gp<G2CWorkArea> work = SequenceWork(run);
    switch (m.state.get()) {
      case kBurstLeft:
        if (!SequenceCountdownDue(m.countdown)) return 1;
        SprayBesideBurstPart(c, object, work, -kBurstSide, kBurstLeftDirection);
        StartEnemySubTask(c, work, sym::PartStepStarterK);
        m.countdown = kBurstRightPause;
        m.state = kBurstRight;
        return 1;
      case kBurstRight:
        if (!SequenceCountdownDue(m.countdown)) return 1;
        SprayBesideBurstPart(c, object, work, kBurstSide, kBurstRightDirection);
        StartEnemySubTask(c, work, sym::PartStepStarterL);
        m.countdown = kBurstFadePause;
        m.state = kBurstFade;
        return 1;
      case kBurstFade:
        if (!SequenceCountdownDue(m.countdown)) return 1;
        m.last_task = 0;
        m.last_task = c.Call<uint32_t>(sym::StartTask20, manager, c.Address(sym::RestartFadeControllerB), 0u);
        m.countdown = 0;
        m.state = kBurstWait;
        ActivatePartEntries(work);
        return 1;
      case kBurstWait:
        if (c.Call<uint32_t>(sym::HasRunningTask20, manager, m.last_task.get()) != 0) return 1;
        if (!SequenceCountdownDue(m.countdown)) return 1;
        return run.End();
      default:
        return 1;
    }
  });
}

uint32_t SideBurstStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle);
  return StartWorker<SideBurstMemory>(run, sym::SideBurstWorker, [&](gp<SideBurstMemory> m) {
    m->state = 0;
    m->countdown = 0;
    G2CWorkArea& w = *SequenceWork(run);
    w.parts[kBurstPart].anim_state = 1;
    for (uint32_t part : kBurstFlagParts) w.parts[part].hidden_flag = 1;
  });
}

uint32_t LinkedPartsStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle);
  return StartWorker<LinkedPartsMemory>(run, sym::TripleFadeWorker, [&](gp<LinkedPartsMemory> m) {
    m->state = 0;
    ActivatePartEntries(SequenceWork(run));
  });
}

}  // namespace

XRT_GUEST_ROUTINE(sym::SideBurstWorker, SideBurstWorker);
XRT_GUEST_ROUTINE(sym::LinkedPartsStarter, LinkedPartsStarter);
XRT_GUEST_ROUTINE(sym::SideBurstStarter, SideBurstStarter);
XRT_GUEST_ROUTINE(sym::PartAnimSequenceWorker, PartAnimSequenceWorker);
XRT_GUEST_ROUTINE(sym::PartAnimSequenceStarter, PartAnimSequenceStarter);

}  // namespace orvane::module
