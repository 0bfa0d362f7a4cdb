// The fourth character's start of the stage event that runs the two large
// twin routines: it lays out the event's 71,200-byte work block in physical
// memory, picks the player whose selection the stage follows, loads the
// stage tables for that selection and hands the block, the release and the
// frame routine to the event's node.
#include <cstdint>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/events/event_scheduler.h"
#include "generated/module/objects/game_block.h"

namespace orvane::module {
namespace {
namespace vostik_stage_event_block {

constexpr uint32_t kRecords = 1024, kRecordSize = 32;
constexpr uint32_t kBlockAlignment = 16;

// The work block, as far as this start lays it out.
struct TwinWorkBlock {
  be<uint32_t> game_block;
  uint8_t twin_owned_4[12880];
  be<uint32_t> stage_entry;     // 1 when the stage is entered in the entry mode
  uint8_t twin_owned_12888[2];
  be<uint16_t> resume_state;    // 2 while the game block's state word is set
  be<uint16_t> word_12892;
  uint8_t twin_owned_12894[6];
  be<uint16_t> word_12900;
  be<uint16_t> word_12902;
  uint8_t twin_owned_12904[21216];
  be<uint32_t> first_table;     // the handle of stage table 3 or 4
  be<uint32_t> second_table;    // the handle of stage table 6
  uint8_t selection[4];         // the chosen player's selection byte, then 0s
  uint8_t twin_owned_34132[28];
  be<uint32_t> word_34160;
  uint8_t twin_owned_34164[4];
  be<uint32_t> word_34168;
  uint8_t records[kRecords][kRecordSize];
  uint8_t twin_owned_66940[4];
  be<uint32_t> record_ring[kRecords];
  be<uint32_t> ring_cursors[2];
  uint8_t twin_owned_71048[152];
};
XRT_CHECK_OFFSET(TwinWorkBlock, stage_entry, 12884);
XRT_CHECK_OFFSET(TwinWorkBlock, resume_state, 12890);
XRT_CHECK_OFFSET(TwinWorkBlock, word_12892, 12892);
XRT_CHECK_OFFSET(TwinWorkBlock, word_12900, 12900);
XRT_CHECK_OFFSET(TwinWorkBlock, word_12902, 12902);
XRT_CHECK_OFFSET(TwinWorkBlock, first_table, 34120);
XRT_CHECK_OFFSET(TwinWorkBlock, second_table, 34124);
XRT_CHECK_OFFSET(TwinWorkBlock, selection, 34128);
XRT_CHECK_OFFSET(TwinWorkBlock, word_34160, 34160);
XRT_CHECK_OFFSET(TwinWorkBlock, word_34168, 34168);
XRT_CHECK_OFFSET(TwinWorkBlock, records, 34172);
XRT_CHECK_OFFSET(TwinWorkBlock, record_ring, 66944);
XRT_CHECK_OFFSET(TwinWorkBlock, ring_cursors, 71040);
XRT_CHECK_SIZE(TwinWorkBlock, 71200);

// A row of the entry-mode table, one per play mode.
struct EntryModeRow {
  be<uint32_t> kind;
  uint8_t row_owned_4[20];
};
XRT_CHECK_SIZE(EntryModeRow, 24);
constexpr uint32_t kEntryModeRows = 3;
constexpr uint32_t kEntryKind = 5;
constexpr uint32_t kEntryProgress = 2;

// A row of the table runs a selection copies into the stage work area.
struct TableRun {
  be<uint32_t> table;
  be<uint32_t> count;
  uint8_t row_owned_8[8];
};
XRT_CHECK_SIZE(TableRun, 16);

struct Selection {
  uint32_t first_table;  // stage table number
  DataSymbol runs;
  uint32_t run_count;
};
const Selection kSelections[] = {{3, sym::StageTableRunsA, 19}, {4, sym::StageTableRunsB, 17}};
constexpr uint32_t kSecondTable = 6;
constexpr uint32_t kLoadNow = 1;
constexpr uint32_t kPlayers = 2;

// The player whose selection the stage follows: the current one while its
// event is alive and it scores, else the other, whose index is the low bit
// of the current index inverted.
PlayerBlock ChosenPlayer(GuestContext& c, const GameBlock& block) {
  const uint32_t index = static_cast<uint32_t>(block->current_player.get());
  // Only players 0 and 1 have records, so any other current index counts
  // as player 1.
  const uint32_t current = index == 0 ? 0 : 1;
  const PlayerBlock player = block.player(current);
  const GameBlock own(player.game_block());
  const uint32_t key = own->player_jobs[static_cast<uint32_t>(player->number) & 1];
  if (c.Call<uint32_t>(sym::EventTableLookup, key) != 0 && player.event_hold().get() == 0) return player;
  return block.player(~index & 1);
}

void LoadStageTables(GuestContext& c, gp<TwinWorkBlock> w) {
  const uint8_t selection = w->selection[0];
  if (selection < std::size(kSelections)) {
    const Selection& s = kSelections[selection];
    w->first_table = c.Call<uint32_t>(sym::LoadStageTable, s.first_table, kLoadNow);
    const gp<TableRun> runs(c.Address(s.runs));
    for (uint32_t k = 0; k < s.run_count; ++k) c.Call(sym::CopyStageTableRun, runs[k].table.get(), runs[k].count.get());
  }
  for (uint32_t k = 0; k < 2; ++k) Word(c, sym::StageTwinLiveWords, k) = Word(c, sym::StageTwinWordSources, k).get();
  w->second_table = c.Call<uint32_t>(sym::LoadStageTable, kSecondTable, kLoadNow);
}

gp<EventNode> Node(GuestContext& c, uint32_t id) { return gp<EventNode>(c.Call<uint32_t>(sym::FindEventNode, id)); }

void InitStageEventBlock(GuestContext& c, uint32_t id, uint32_t game_block) {
  const gp<TwinWorkBlock> w(c.Call<uint32_t>(sym::AllocPhysicalBlock, static_cast<uint32_t>(sizeof(TwinWorkBlock)),
                                             kBlockAlignment));
  // Without physical memory there is no block: the event's node is left as
  // it stands, and nothing is laid out or loaded.
  if (!w) return;
  if (const gp<EventNode> node = Node(c, id)) node->argument = w.address();

  std::memset(HostOf(w.address()), 0, sizeof(TwinWorkBlock));
  w->game_block = game_block;
  for (uint32_t k = 0; k < kRecords; ++k) {
    w->record_ring[k] = w.address() + static_cast<uint32_t>(offsetof(TwinWorkBlock, records)) + kRecordSize * k;
  }
  w->word_12902 = 0;
  w->ring_cursors[0] = 0;
  w->ring_cursors[1] = 0;

  const GameBlock block(game_block);
  const bool resuming = block.fourth_stage_state().get() != 0;
  w->resume_state = resuming ? 2 : 0;
  w->word_12892 = 0;
  w->word_12900 = 0;
  w->stage_entry = 0;
  // The play mode picks the row: a mode past the table has no entry kind.
  const uint32_t mode = block->mode;
  if (!resuming && block->segment_word_104.get() >= kEntryProgress && mode < kEntryModeRows &&
      gp<EntryModeRow>(c.Address(sym::StageEntryModeTable))[mode].kind.get() == kEntryKind) {
    w->stage_entry = 1;
  }

  w->selection[0] = ChosenPlayer(c, block)->kind;
  if (!resuming) LoadStageTables(c, w);
  w->word_34160 = 0;
  w->word_34168 = 255;

  if (const gp<EventNode> node = Node(c, id)) {
    node->end_argument = w.address();
    node->end_routine = c.Address(sym::StageEventBlockRelease);
  }
  if (const gp<EventNode> node = Node(c, id)) node->routine = c.Address(sym::StageTwinDriver);
}

}  // namespace vostik_stage_event_block
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::InitStageEventBlock, &BuildDescriptor::stage_event_routines, kNotBuilt,
                        &vostik_stage_event_block::InitStageEventBlock);

}  // namespace orvane::module
