// The timed call sequences of the composite enemy with the tinted picture
// A: a starter picks a player and the table of the sequence, and the worker
// calls the table's module routines one after another with a wait before
// each, aimed at that player. A guarded entry is called only while its
// player is ready; a player who is not ends the sequence there.
#include "generated/module/enemies/tinted_unit_a.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_score.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module::call_sequences {
namespace {

struct CallSequenceEntry {
  be<int32_t> delay;             // frames to wait before the call
  be<uint32_t> plain_routine;    // called when guarded_routine is 0
  be<uint32_t> guarded_routine;  // called only while the player is ready
};
XRT_CHECK_SIZE(CallSequenceEntry, 12);

struct CallSequenceBlock {
  be<int32_t> call_state;  // 0 started, 1 running
  be<int32_t> call_countdown;
  be<int32_t> call_count;   // entries left
  be<uint32_t> call_entry;  // the current CallSequenceEntry
  be<int32_t> call_player;  // 0 or 1, -1 for none
};
XRT_CHECK_SIZE(CallSequenceBlock, 20);

constexpr int32_t kNoPlayer = -1;
constexpr uint32_t kSelectOnlyMode = 2;
constexpr int32_t kCallRunning = 1;

// In the select-only mode the first player whose select byte is 0 is taken
// (neither: the second's byte stays the select value, with no player);
// otherwise the first ready player and its select byte.
void SelectPlayerRecord(GuestContext& c, gp<TintedUnitAWork> work, gp<be<uint32_t>> select, gp<be<int32_t>> index) {
  const GameBlock block(work->player_block_link.get());
  *select = 0;
  *index = kNoPlayer;
  if (Word(c, sym::SlotModeWord).get() == kSelectOnlyMode) {
    for (int32_t i = 0; i < 2; ++i) {
      *select = block.player(i)->kind;
      if (select->get() == 0) {
        *index = i;
        return;
      }
    }
    return;
  }
  for (int32_t i = 0; i < 2; ++i) {
    const PlayerBlock player = block.player(i);
    if (IsPlayerActive(c, player) == 0) continue;
    *select = player->kind;
    *index = i;
    return;
  }
}

// A starter's row: its entry count, its tables for select values 0 and 1,
// and whether it aims at the first player whoever was picked.
struct CallSequence {
  int32_t count;
  DataSymbol table_0, table_1;
  bool first_player;
};

constexpr CallSequence kSequenceA{1, sym::CallSequenceTableA, sym::CallSequenceTableA, false};
constexpr CallSequence kSequenceB{1, sym::CallSequenceTableB0, sym::CallSequenceTableB1, false};
constexpr CallSequence kSequenceC{1, sym::CallSequenceTableC0, sym::CallSequenceTableC1, true};
constexpr CallSequence kSequenceD{3, sym::CallSequenceTableD0, sym::CallSequenceTableD1, false};

// A select byte other than 0 or 1 names no table: the sequence ends at once
// rather than run on whatever its block held.
template <const CallSequence& S>
uint32_t CallSequenceStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  const gp<CallSequenceBlock> b = run.Take<CallSequenceBlock>();
  if (!b) return run.End();
  b->call_state = 0;
  b->call_countdown = 0;

  // The pick's two words live in the starter's frame.
  xrt::kit::StackFrame frame(c.ctx, c.base, 8);
  const gp<be<uint32_t>> select = frame.Alloc<be<uint32_t>>(1, 4);
  const gp<be<int32_t>> index = frame.Alloc<be<int32_t>>(1, 4);
  SelectPlayerRecord(c, TintedUnitAWorkOf(owner), select, index);
  if (select->get() > 1) return run.End();
  b->call_count = S.count;
  b->call_entry = c.Address(select->get() == 0 ? S.table_0 : S.table_1);
  b->call_player = S.first_player ? 0 : index->get();
  return run.SwitchTo(sym::CallSequenceWorker);
}

uint32_t CallSequenceWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<CallSequenceBlock>(run, [&](gp<CallSequenceBlock> b) -> uint32_t {
    const int32_t player = b->call_player.get();
    if (player == kNoPlayer) return run.End();

    if (b->call_state.get() == 0) {
      b->call_state = kCallRunning;
      b->call_countdown = gp<CallSequenceEntry>(b->call_entry.get())->delay.get();
    } else if (b->call_state.get() != kCallRunning) {
      return 1;
    }

    const int32_t countdown = SubWrap(b->call_countdown.get(), 1);
    b->call_countdown = countdown;
    if (countdown >= 0) return 1;

    const uint32_t entry = b->call_entry.get();
    const CallSequenceEntry& e = *gp<CallSequenceEntry>(entry);
    const uint32_t guarded = e.guarded_routine.get();
    if (guarded == 0) {
      c.Call<uint32_t>(e.plain_routine.get(), b.address(), entry, player);
    } else {
      const GameBlock block(TintedUnitAWorkOf(owner)->player_block_link.get());
      const PlayerBlock record = block.player(static_cast<uint32_t>(player));
      if (c.Call<uint32_t>(sym::EventTableLookupB, record.address()) == 0) return run.End();
      c.Call<uint32_t>(guarded, player, entry, player);
    }

    const uint32_t next = entry + sizeof(CallSequenceEntry);
    b->call_entry = next;
    const int32_t left = SubWrap(b->call_count.get(), 1);
    b->call_count = left;
    if (left <= 0) return run.End();
    b->call_countdown = gp<CallSequenceEntry>(next)->delay.get();
    return 1;
  });
}

}  // namespace

XRT_GUEST_ROUTINE(sym::SelectPlayerRecord, SelectPlayerRecord);
XRT_GUEST_ROUTINE(sym::CallSequenceStarterA, CallSequenceStarter<kSequenceA>);
XRT_GUEST_ROUTINE(sym::CallSequenceStarterB, CallSequenceStarter<kSequenceB>);
XRT_GUEST_ROUTINE(sym::CallSequenceStarterC, CallSequenceStarter<kSequenceC>);
XRT_GUEST_ROUTINE(sym::CallSequenceStarterD, CallSequenceStarter<kSequenceD>);
XRT_GUEST_ROUTINE(sym::CallSequenceWorker, CallSequenceWorker);

}  // namespace orvane::module::call_sequences
