// The ranking name entry screen's start, the registration of each player who
// reached a ranking place, and its frame routine: the drawing, the panels,
// the screen's states from the fade-in to the fade-out, and the players'
// ranking entries inserted as it ends.
#include <algorithm>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/events/event_scheduler.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/records/ranking_tables.h"
#include "generated/module/screens/name_entry.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace name_entry_screen {

constexpr int16_t kOpaque = 255;
constexpr uint8_t kSecondFrames = 60;
constexpr int8_t kSeconds = 60;
constexpr uint32_t kWord20 = 18432;
constexpr int32_t kFirstDisplayTime = 60, kFirstNumbers[2] = {60, 59};
constexpr uint32_t kMarkerPhaseStep = 44;
constexpr uint32_t kPulsePhases[2] = {0, 256};
constexpr int16_t kFadeStep = 4, kHoldStep = 12;
constexpr uint32_t kFadeLayer = 250;
constexpr uint32_t kSkipButtons = 0xF0000000;

// The host request that announces the screen, and its request block.
constexpr uint32_t kRequestChannel = 0, kRequestCode = 5, kRequestWord = 44;
constexpr uint32_t kRequestBlock[3] = {1, 5, 0};

struct Sound {
  uint32_t slot, sound, volume, pan;
};
constexpr Sound kEndSound = {6, 66, 55, 90};

gp<EventNode> FindNode(GuestContext& c, uint32_t key) {
  return gp<EventNode>(c.Call<uint32_t>(sym::FindEventNode, key));
}

void SetFade(GuestContext& c, int32_t level) {
  be<uint32_t>* fade = &Word(c, sym::ScreenFadeWords);
  fade[0] = static_cast<uint32_t>(level);
  fade[1] = 0;
  fade[2] = kFadeLayer;
}

// The other kind of 0 and 1.
uint32_t OtherKind(uint32_t kind) { return (kind - 1) & 1; }

void RegisterNameEntryPlayer(GuestContext& c, uint32_t player_block, gp<NameEntryHeader> header) {
  const PlayerBlock r(player_block);
  const NameEntryBlock block(header);
  // The slot number comes from the player block: only the two records exist.
  const int32_t i = r->number;
  if (i < 0 || i > 1) return;
  NameEntryPlayerFields& p = *block.player(static_cast<uint32_t>(i));

  const uint32_t place = c.Call<uint32_t>(sym::FindRankingPlace, player_block);
  if (place == 0) return;
  p.player_block = player_block;
  p.place = static_cast<uint16_t>(place - 1);
  p.state = kPlayerEntering;
  block.key(static_cast<uint32_t>(i)) = c.Call<uint32_t>(sym::GetPlacedEntryKey, player_block);
  p.attribute_a = static_cast<uint16_t>(c.Call<uint32_t>(sym::GetPlacedEntryAttrA, player_block));
  p.attribute_c = static_cast<uint16_t>(c.Call<uint32_t>(sym::GetPlacedEntryAttrC, player_block));
  p.attribute_b = static_cast<uint16_t>(c.Call<uint32_t>(sym::GetPlacedEntryAttrB, player_block));
  p.player_byte = r->ranking_byte;
  p.kind = r->kind;
  p.attribute_d = static_cast<uint16_t>(c.Call<uint32_t>(sym::GetPlacedEntryAttrD, player_block));
  header->players = static_cast<uint8_t>(header->players + 1);
}

void StartNameEntry(GuestContext& c, uint32_t key, uint32_t game_address) {
  const GameBlock game(game_address);
  const NameEntryBlock block = NameEntryBlock::Of(game_address);
  if (const gp<EventNode> node = FindNode(c, key); node) node->argument = block.address();

  std::memset(gp<uint8_t>(block.address()).get(), 0, NameEntryBlock::Size());
  block->game = game_address;
  block->fade = kOpaque;
  block->hold = kOpaque;
  block->frame_countdown = static_cast<int8_t>(kSecondFrames);
  block->frame_reload = kSecondFrames;
  block->seconds = kSeconds;
  NameEntryTail& tail = *block.tail();
  tail.display_timer[0] = kFirstDisplayTime;
  tail.display_timer[1] = 0;
  tail.display_number[0] = kFirstNumbers[0];
  tail.display_number[1] = kFirstNumbers[1];
  tail.active_display = 0;
  block->word_20 = kWord20;
  block->row_base = game->mode.get();

  for (uint32_t i = 0; i < 2; ++i) {
    NameEntryPlayerFields& p = *block.player(i);
    p.length = 0;
    p.column = 0;
    p.row = 0;
    p.cursor_x = 0;
    p.cursor_y = 0;
    for (int8_t& cell : p.cells) cell = kEmptyCell;
    p.cursor_phase = static_cast<uint16_t>((AdvanceRandomSeed(c) >> 16) & kAngleMask);
    p.marker_phase = static_cast<int32_t>(kMarkerPhaseStep * i);
  }

  SetFade(c, kOpaque);

  c.Call(sym::RunCallbackSlotA, game_address, c.Address(sym::RegisterNameEntryPlayer), block.address());
  if (block->players == 0) {
    // Nobody reached a place: the screen ends before it runs.
    if (EventRequest* stop = QueueStop(c, key, c.Address(sym::EmptyRoutineNameEntry)); stop) stop->argument = 0;
    return;
  }

  if (game.sound_hold() == 0) {
    be<uint32_t>* request = &Word(c, sym::HostChannelRequests);
    for (uint32_t k = 0; k < 3; ++k) request[k] = kRequestBlock[k];
    c.Call(sym::HostChannelDispatch, kRequestChannel, kRequestCode, kRequestWord, 0u,
           c.Address(sym::HostChannelRequests));
  }

  // An absent partner takes the other kind of the present player's.
  NameEntryPlayerFields& p0 = *block.player(0);
  NameEntryPlayerFields& p1 = *block.player(1);
  if (p0.player_block == 0) p0.kind = OtherKind(p1.kind);
  if (p1.player_block == 0) p1.kind = OtherKind(p0.kind);
  p0.pulse_phase = kPulsePhases[0];
  p1.pulse_phase = kPulsePhases[1];
  if (p0.player_block != 0) {
    Word(c, sym::NameEntryFirstKind) = p0.kind.get();
  } else if (p1.player_block != 0) {
    Word(c, sym::NameEntryFirstKind) = p1.kind.get();
  }

  if (const gp<EventNode> node = FindNode(c, key); node) {
    node->end_argument = block.address();
    node->end_routine = c.Address(sym::EmptyRoutineNameEntry);
  }
  if (const gp<EventNode> node = FindNode(c, key); node) node->routine = c.Address(sym::RunNameEntryFrame);
}

// The entry a present player leaves in the ranking: the placed entry's key
// and attributes, the player and the name. The name entry runs where the
// rankings keep scores as words (its frame routine is built there alone),
// whose insert takes this 16-byte entry; the libraries whose rankings keep
// decimal digits insert a 21-byte entry of digits.
void InsertEntry(GuestContext& c, NameEntryBlock block, uint32_t i) {
  const NameEntryPlayerFields& p = *block.player(i);
  StackFrame frame(c.ctx, c.base, sizeof(RankingEntry));
  const gp<RankingEntry> entry = frame.Alloc<RankingEntry>();
  entry->key = block.key(i).get();
  entry->player = static_cast<uint8_t>(i);
  entry->kind = static_cast<uint8_t>(p.kind.get());
  entry->attributes = static_cast<uint8_t>(p.attribute_b << 4 | (p.attribute_a & 15));
  entry->attribute_c = static_cast<uint8_t>(p.attribute_c.get());
  entry->player_byte = static_cast<uint8_t>(p.player_byte.get());
  entry->attribute_d = static_cast<uint8_t>(p.attribute_d.get());
  std::memcpy(entry->name, p.name, sizeof entry->name);
  c.Call(sym::InsertRankingEntry, block->row_base.get() + 3 * p.kind.get(), entry.address());
}

void StepScreen(GuestContext& c, uint32_t key, NameEntryBlock block) {
  NameEntryHeader& h = *block.operator->();
  switch (h.state.get()) {
    case kNameEntryFadeIn:
      h.fade = static_cast<int16_t>(h.fade - kFadeStep);
      if (h.fade <= 0) {
        h.fade = 0;
        h.state = kNameEntryEntering;
      }
      break;
    case kNameEntryEntering:
      HandleNameEntryInput(c, gp<NameEntryHeader>(block.address()));
      break;
    case kNameEntryHold:
      h.hold = static_cast<int16_t>(std::max(h.hold - kHoldStep, 0));
      if (h.hold == 0) {
        if ((Pad(c, h.input_selector == 0 ? 0 : 1).pressed.get() & kSkipButtons) != 0) h.seconds = 0;
        if (h.seconds == 0) {
          h.state = kNameEntryFadeOut;
          c.Call(sym::PushSoundCommandB, kEndSound.slot, kEndSound.sound, kEndSound.volume, kEndSound.pan);
        }
      }
      break;
    case kNameEntryFadeOut:
      h.fade = static_cast<int16_t>(h.fade + kFadeStep);
      if (h.fade >= kOpaque) {
        h.fade = kOpaque;
        h.state = kNameEntryEnded;
        for (uint32_t i = 0; i < 2; ++i) {
          if (block.player(i)->state != kPlayerAbsent) InsertEntry(c, block, i);
        }
        c.Call(sym::CallTableEntryRoutine, key);
      }
      break;
    default:
      break;
  }
}

void RunNameEntryFrame(GuestContext& c, uint32_t key) {
  const gp<EventNode> node = FindNode(c, key);
  // The routine runs from its node; without one there is no block to run.
  if (!node) return;
  const NameEntryBlock block(node->argument.get());
  DrawNameEntryScreen(c, block);
  DrawNameEntryPanels(c, gp<NameEntryHeader>(block.address()));
  StepScreen(c, key, block);
  SetFade(c, block->fade);
}

}  // namespace name_entry_screen
}  // namespace

XRT_GUEST_ROUTINE(sym::StartNameEntry, name_entry_screen::StartNameEntry);
// The libraries whose rankings keep decimal digits register their players
// and build their entries in their own layout; those versions are not built
// yet.
ORVANE_ROUTINE_VERSIONS(sym::RegisterNameEntryPlayer, &BuildDescriptor::ranking_scores,
                        &name_entry_screen::RegisterNameEntryPlayer, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::RunNameEntryFrame, &BuildDescriptor::ranking_scores, &name_entry_screen::RunNameEntryFrame,
                        kNotBuilt);

}  // namespace orvane::module
